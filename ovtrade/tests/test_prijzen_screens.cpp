// The price list's print options, a relation's agreement form and the bulk price change as the
// Qt front end draws them, on Qt's offscreen platform. The screenshots are kept beside the test
// program.
#include <gtest/gtest.h>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/prices/prijs_bulk.h"
#include "ovtrade/prices/prijslijst_preset.h"
#include "ovtrade/prices/relatie_prijsafspraak.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/relation_manager.h"

namespace ovtrade::testing {
namespace {

// Drives three windows in one run: seed() fills the tables, then each window is started through
// driver_, worked through its Screen, saved as a picture and cancelled. The result of one window
// is taken before the next starts, so they do not overlap. The windows find their rows in the
// seeded tables, and the administration's currency reaches them through a global that seed() sets
// and TearDown() empties.
class PriceScreens : public ovcodes::testing::ScreensOn<TradeTest> {
protected:
  void TearDown() override {
    // A global outlives the test, unlike the fixture, so it is emptied here for whatever test runs
    // next.
    GLO::ADMINVALUTA = "";
    ovcodes::testing::ScreensOn<TradeTest>::TearDown();
  }
  // A row stored past the table's rules (the relation's group, the article's): what the test
  // needs of it and nothing more.
  template <class Fill>
  static void stored_raw(rt::FileManager* file, Fill fill) {
    // A fatal assert only leaves this helper: the rest of seed() still runs, and the failure shows
    // in the test's report.
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    // fill() writes through the global record (REL, ART, PRV), which is this buffer; without the
    // clear, fields of an earlier row would go into the new one.
    file->buffer().clear();
    fill();
    rt::data::RowId id = 0;
    // The row goes straight to the table store, past the manager. A failure here is not fatal, so
    // the close below still runs.
    EXPECT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok);
    file->close();
  }
  void seed() {
    GLO::ADMINVALUTA = "EUR";
    for (const auto& [code, naam] : {std::pair{"EUR", "Euro"}, std::pair{"USD", "Amerikaanse dollar"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.NAAM = naam;
        VAL.KOERS = 1;
      });
    // Group 3 is the one the article belongs to and the one that the price list and the bulk
    // change are started with.
    for (const auto& [nummer, naam] : {std::pair{3, "Meststoffen"}, std::pair{4, "Zaaizaden"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = nummer;
        GRP.NAAM = naam;
        GRP.SOORT = "A";
      });
    insert(Access::MERK, [] {
      MRK.NUMMER = 1;
      MRK.NAAM = "Yara";
    });
    insert(Access::MAGAZIJN, [] {
      MAG.NUMMER = 1;
      MAG.NAAM = "Hoofdmagazijn";
    });
    stored_raw(Access::RELATIE, [] {
      REL.NUMMER = 10;
      REL.SOORT = "D";
      REL.NAAM = "Loonbedrijf De Vries";
    });
    stored_raw(Access::ARTIKEL, [] {
      ART.CODE = "KAS-27N";
      ART.OMSCHRIJVING = "Kalkammonsalpeter 27% N";
      ART.GROEP = 3;
    });
    stored_raw(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "KAS-27N";
      PRV.VALUTA = "EUR";
      PRV.PRIJS = 20;
      PRV.STAFFELS = "K";
      PRV.STAFFEL2 = 25;
      PRV.STAFFEL3 = 100;
    });
  }
};

TEST_F(PriceScreens, PrintOptionsAgreementAndBulk) {
  seed();
  // The 10 and the 3 are the numbers of the relation and the group that seed() stored.
  auto preset = driver_->start("PresetPrijslijst", [] { PresetPrijslijst("EUR", 10, 3, 0); });
  rt::ui::testing::Screen p = preset.screen();
  EXPECT_EQ(p.caption(), "Afdrukken conditionele prijslijst");
  p.choose("?Uitvoer", "Excel");
  p.check("?LOC:Voorraad", true);
  // Comes after the last input and before the picture, so that the picture shows the choices made
  // above.
  settle();
  EXPECT_TRUE(app_->save_screenshot(p.ref().id(), "ovtrade_prijslijst_afdrukken.png"));
  p.press("?Annuleren");
  preset.result();

  // The form works on global records too, so they are made ready first: the relation is fetched
  // into REL, PRA is emptied and GLOBALREQUEST is set. The files stay open around the call and are
  // closed in reverse order.
  auto form = driver_->start("UpdateRelatiePrijsAfspraak", [] {
    Relate::PRIJSAFSPRAAK->open();
    Access::RELATIE->open();
    REL.clear();
    REL.NUMMER = 10;
    Access::RELATIE->fetch(REL.NummerKey);
    PRA.clear();
    GLOBALREQUEST = 1;
    UpdateRelatiePrijsAfspraak(10, "KAS-27N", "EUR", 0);
    Access::RELATIE->close();
    Relate::PRIJSAFSPRAAK->close();
  });
  rt::ui::testing::Screen f = form.screen();
  f.type("?PRA:PRIJS", "18,50");
  f.choose("?LOC:STAFFELS", "Ja");
  f.type("?PRA:STAFFEL2", "25");
  f.type("?PRA:PRIJS2", "17,25");
  settle();
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovtrade_relatie_prijsafspraak.png"));
  f.press("?Annuleren");
  // Cancelling after input raises a question, so the run is asked for its screen again; f was
  // taken when the form itself was in front.
  form.screen().answer(rt::MessageAnswer::Yes);
  form.result();

  auto bulk = driver_->start("PresetPrijsVerkoopBulk", [] { PresetPrijsVerkoopBulk("EUR", 3); });
  rt::ui::testing::Screen b = bulk.screen();
  b.type("?LOC:Percentage", "10");
  b.key(rt::ui::ctrl(rt::ui::letter('B')));
  settle();
  EXPECT_TRUE(app_->save_screenshot(b.ref().id(), "ovtrade_prijswijzigingen_bulk.png"));
  b.press("?Annuleren");
  bulk.result();
}

}  // namespace
}  // namespace ovtrade::testing
