// The price agreement copy's window as the Qt front end draws it, on Qt's offscreen platform,
// with a target typed. The screenshot is kept beside the test program.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/relations/afspraken_kopie.h"
#include "ovmaster/tests/ovmaster_fixture.h"

namespace ovmaster::testing {
namespace {

class AfsprakenKopieScreens : public ovcodes::testing::ScreensOn<RelationTest> {};

TEST_F(AfsprakenKopieScreens, TheWindowWithBothCustomers) {
  insert(Access::LAND, [] {
    LND.CODE = "NL";
    LND.NAAM = "Nederland";
  });
  insert(Access::GROEP, [] {
    GRP.NUMMER = 1;
    GRP.SOORT = "D";
    GRP.NAAM = "Debiteuren";
  });
  for (auto [nummer, naam] : {std::tuple{10045, "Akkerbouwbedrijf Van der Meer"}, std::tuple{10112, "Loonbedrijf Hoekstra"}})
    insert(Access::RELATIE, [&] {
      REL.NUMMER = nummer;
      REL.SOORT = "D";
      REL.NAAM = naam;
      REL.GROEP = 1;
      REL.LAND = "NL";
    });
  auto run = driver_->start("ProcessCopyAfspraken", [] {
    GLOBALREQUEST = 0;
    ProcessCopyAfspraken("10045");
  });
  rt::ui::testing::Screen w = run.screen();
  w.type("?LOC:NAAR", "10112");
  EXPECT_EQ(w.text("?REL:NAAM"), "Loonbedrijf Hoekstra");
  settle();
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovmaster_afspraken_kopie.png"));
  w.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
