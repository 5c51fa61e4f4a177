// The article's price agreement form as the Qt front end draws it, on Qt's offscreen platform:
// a price agreement with breaks and a discount agreement. The screenshots are kept beside the
// test program.
#include <gtest/gtest.h>

#include <tuple>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/articles/artikel_prijsafspraak.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/relation_manager.h"

namespace ovmaster::testing {
namespace {

// Puts the relation fixture on the offscreen front end. The test fills the relation, currency and
// sales price tables, runs the form on the driver's thread and works it through a Screen. The form
// shares its data through global record buffers.
class AfspraakScreens : public ovcodes::testing::ScreensOn<RelationTest> {
protected:
  void TearDown() override {
    // The currency is a global that outlives the fixture, so it is emptied here before the base
    // fixture goes down.
    GLO::ADMINVALUTA = "";
    ovcodes::testing::ScreensOn<RelationTest>::TearDown();
  }
};

TEST_F(AfspraakScreens, APriceAndADiscountAgreement) {
  GLO::ADMINVALUTA = "EUR";
  ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
  REL.clear();
  REL.NUMMER = 10045;
  REL.SOORT = "D";
  REL.NAAM = "Akkerbouwbedrijf Van der Meer";
  rt::data::RowId id = 0;
  // The relation goes into the table store directly, with only its number, kind and name filled.
  ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, id), rt::data::Status::Ok);
  Access::RELATIE->close();
  insert(Access::VALUTA, [] {
    VAL.CODE = "EUR";
    VAL.NAAM = "Euro";
    VAL.KOERS = 1;
  });
  insert(Access::PRIJSVERKOOP, [] {
    PRV.ARTIKEL = "KAS-27N";
    PRV.VALUTA = "EUR";
    PRV.STAFFELS = "P";
    PRV.PRIJS = 18;
    // The article's ordinary price: 18, and 17 from 25 pieces. The agreement typed below sets
    // 16,75, 16,25 and 15,90 against it.
    PRV.STAFFEL2 = 25;
    PRV.PRIJS2 = 17;
  });
  auto run = driver_->start("UpdateArtikelPrijsAfspraak", [] {
    Relate::PRIJSAFSPRAAK->open();
    PRA.clear();
    PRA.ARTIKEL = "KAS-27N";
    GLOBALREQUEST = 1;
    UpdateArtikelPrijsAfspraak();
    Relate::PRIJSAFSPRAAK->close();
  });
  rt::ui::testing::Screen f = run.screen();
  f.type("?PRA:RELATIE", "10045");
  f.type("?PRA:PRIJS", "16,75");
  f.choose("?LOC:STAFFELS", "Ja");
  f.type("?PRA:STAFFEL2", "50");
  f.type("?PRA:PRIJS2", "16,25");
  f.type("?PRA:STAFFEL3", "200");
  f.type("?PRA:PRIJS3", "15,90");
  settle();
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovmaster_artikel_prijsafspraak_prijs.png"));
  // The same form turns from prices to discounts. The quantities 50 and 200 are not typed again,
  // so 7,5 and 10 belong to the breaks entered above.
  f.choose("?LOC:SOORT", " &Korting");
  f.type("?PRA:KORTING", "5");
  f.type("?PRA:KORTING2", "7,5");
  f.type("?PRA:KORTING3", "10");
  settle();
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovmaster_artikel_prijsafspraak_korting.png"));
  f.press("?OK");
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
