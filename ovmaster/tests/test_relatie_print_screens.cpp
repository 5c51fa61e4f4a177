// The relation list's print options as the Qt front end draws them, offscreen, both tabs; the
// screenshots are kept beside the test program for a person to look at
// (ovmaster_relatie_preset_algemeen.png, ovmaster_relatie_preset_filter.png).
#include <gtest/gtest.h>

#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"
#include "ovmaster/relations/relatie_print.h"
#include "ovmaster/tests/persoon_world.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;

// Joins the PersoonTest data fixture to the Qt screens: the test below uses the driver, app_ and
// the data helpers from these two bases and adds nothing of its own.
class RelatiePresetScreens : public ovcodes::testing::ScreensOn<PersoonTest> {};

TEST_F(RelatiePresetScreens, BothTabsOfTheDebtorsPrintOptions) {
  relations({{1001, "D", "Melkveebedrijf De Hoeve", "HOEVE", "Rijssen"}});
  for (const auto& [code, naam] : {std::pair{"BE", "België"}, std::pair{"DE", "Duitsland"}})
    insert(Access::LAND, [&] {
      LND.CODE = code;
      LND.NAAM = naam;
    });
  for (const auto& [nummer, naam] : {std::pair{4, "Agrarisch"}, std::pair{5, "Loonwerkers"}, std::pair{6, "Zuivel"}})
    insert(Access::GROEP, [&] {
      GRP.NUMMER = nummer;
      GRP.SOORT = "D";
      GRP.NAAM = naam;
    });
  for (const auto& [code, naam] : {std::pair{"NO", "Noord - Henk Bulten"}, std::pair{"ZU", "Zuid - Marieke Brink"}})
    insert(Access::RAYON, [&] {
      RAY.CODE = code;
      RAY.NAAM = naam;
    });
  // The counter is raised before it is used, so the names run from Selectie_1 for
  // "Grootverbruiker" to Selectie_5 for "Biologisch". The box ?LOC:SELECTIE_2 ticked further down
  // therefore belongs to "Kerstpakket".
  int i = 0;
  for (const char* text : {"Grootverbruiker", "Kerstpakket", "Nieuwsbrief", "Beurs 2026", "Biologisch"})
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_" + std::to_string(++i), text), 0);
  // The rights table is global and outlives the test, which is why the last line puts this entry
  // back to 0.
  GLO::USERBEVOEGDHEID[257] = 1;

  auto run = driver_->start("PresetRelatie", [] {
    PresetRelatie("D", 4);
    return int{GLOBALRESPONSE};
  });
  Screen s = run.screen();
  s.choose("?Uitvoer", "Etiketten");
  s.check("?LOC:CONTACTPERSOON", true);
  // The window is left to finish drawing before the picture is taken; the screenshot would
  // otherwise catch it halfway through the changes just made.
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_relatie_preset_algemeen.png"));
  s.choose_tab("?CurrentTab", "&Filter");
  s.check("?LOC:SELECTIE_2", true);
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_relatie_preset_filter.png"));
  s.press("?Annuleren");
  // The window was cancelled, and its answer is then 1.
  EXPECT_EQ(run.result(), 1);
  GLO::USERBEVOEGDHEID[257] = 0;
}

}  // namespace
}  // namespace ovmaster::testing
