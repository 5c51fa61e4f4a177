// The sales price form as the Qt front end draws it, on Qt's offscreen platform: a price with
// discount breaks and a promotion, and one with price breaks. The screenshots are kept beside
// the test program.
#include <gtest/gtest.h>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/relation_manager.h"

namespace ovtrade::testing {
namespace {

// Drives one new price through the three break modes and saves a screenshot of the form in each.
// The currency row and the ART and PRV buffers are filled first, since the form takes its figures
// from them. A single form stays open throughout, so each picture builds on the values typed
// before it.
class SalesPriceScreens : public ovcodes::testing::ScreensOn<TradeTest> {
protected:
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    ovcodes::testing::ScreensOn<TradeTest>::TearDown();
  }
};

TEST_F(SalesPriceScreens, DiscountBreaksAndPriceBreaks) {
  GLO::ADMINVALUTA = "EUR";
  insert(Access::VALUTA, [] {
    VAL.CODE = "EUR";
    VAL.NAAM = "Euro";
    VAL.KOERS = 1;
    VAL.AFRONDING = *rt::Decimal::parse("0.01");
  });
  auto run = driver_->start("UpdateArtikelPrijsVerkoop", [] {
    Relate::PRIJSVERKOOP->open();
    ART.clear();
    ART.CODE = "KAS-27N";
    // Gives the form a margin to show: 18.50 less 2% is 18.13, which leaves 5.73 over 12.40.
    ART.MAGAZIJNPRIJS = *rt::Decimal::parse("12.40");
    PRV.clear();
    PRV.ARTIKEL = "KAS-27N";
    GLOBALREQUEST = 1;
    UpdateArtikelPrijsVerkoop();
    Relate::PRIJSVERKOOP->close();
  });
  rt::ui::testing::Screen f = run.screen();
  f.type("?PRV:PRIJS", "18,50");
  f.type("?PRV:KORTING", "2");
  f.choose("?PRV:STAFFELS", "Kortingen");
  f.type("?PRV:STAFFEL2", "25");
  f.type("?PRV:KORTING2", "5");
  f.type("?PRV:STAFFEL3", "100");
  f.type("?PRV:KORTING3", "8");
  f.type("?PRV:ADVIESPRIJS", "22,95");
  f.type("?PRV:ACTIEPRIJS", "16,95");
  settle();
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovtrade_artikel_prijs_verkoop_kortingen.png"));
  f.choose("?PRV:STAFFELS", "Prijzen");
  // The quantities 25 and 100 stay when the mode changes, so the prices of breaks 2 and 3 can be
  // typed straight away.
  f.type("?PRV:PRIJS2", "17,50");
  f.type("?PRV:PRIJS3", "16,80");
  settle();
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovtrade_artikel_prijs_verkoop_prijzen.png"));
  f.choose("?PRV:STAFFELS", "Geen");
  settle();
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovtrade_artikel_prijs_verkoop_geen.png"));
  f.press("?OK");
  // Waits for the form's run to end; the answer is not checked.
  run.result();
}

}  // namespace
}  // namespace ovtrade::testing
