// The price list as the Qt front end draws it, on Qt's offscreen platform: the plain list and
// a customer's conditional list with the panel of the selected article, and the picking list of
// a new order with two articles picked. The screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/prices/price_list.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace {

using PriceListShots = OrderWorld<ovcodes::testing::ScreensOn<TradeTest>>;

// One set of rows serves all three shots: the articles, prices, stock and agreement are written
// once, then the list is opened, drawn and closed per shot.
TEST_F(PriceListShots, BothListsWithThePanelAndThePickingList) {
  insert(Access::GROEP, [] {
    GRP.NUMMER = 7;
    GRP.SOORT = "A";
    GRP.NAAM = "Kunstmest";
    GRP.AFSPRAAKKORTING = dec("5");
  });
  // The packing is what one plus adds, as in the picking below; 0 stands for an article without a
  // packing unit.
  const struct {
    const char* code;
    const char* text;
    const char* price;
    std::int32_t packing;
  } articles[] = {{"KAS-27N", "Kalkammonsalpeter 27% N, big bag", "312.50", 0},
                  {"VOER-RS", "Rundveebrok standaard 25 kg", "11.85", 40},
                  {"ZOUT-LK", "Liksteen 10 kg", "8.40", 6}};
  for (const auto& a : articles) {
    insert(Access::ARTIKEL, [&] {
      ART.CODE = a.code;
      ART.OMSCHRIJVING = a.text;
      ART.GROEP = 7;
      ART.EENHEID = "st";
      ART.EENHEIDPRIJS = dec("1");
      ART.EENHEIDVERPAKKING = a.packing;
      ART.VOORRAAD = 1;
      ART.WEB = 1;
      ART.OMSCHRIJVINGUITGEBREID = std::string("Uitgebreide omschrijving van ") + a.text;
    });
    // Both derived prices come from the list price: for 8.40 the advice price is 10.08 and the
    // price from 10 pieces is 7.98.
    insert(Access::PRIJSVERKOOP, [&] {
      PRV.ARTIKEL = a.code;
      PRV.VALUTA = "EUR";
      PRV.PRIJS = dec(a.price);
      PRV.ADVIESPRIJS = dec(a.price) * dec("1.2");
      PRV.STAFFELS = "P";
      PRV.STAFFEL2 = 10;
      PRV.PRIJS2 = dec(a.price) * dec("0.95");
    });
    // Each panel shows 120 less 35 sold, so 85 available, and with the 50 on order 135 economic.
    insert(Access::VOORRAAD, [&] {
      VRD.ARTIKEL = a.code;
      VRD.MAGAZIJN = 1;
      VRD.AANTAL = dec("120");
      VRD.VERKOPEN = dec("35");
      VRD.INKOPEN = dec("50");
      VRD.LOCATIE = "A-01-03";
    });
  }
  // Only KAS-27N gets net terms of its own; for the other two articles the group's 5 % is what a
  // customer can get.
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = klant;
    PRA.VALUTA = "EUR";
    PRA.ARTIKEL = "KAS-27N";
    PRA.PRIJS = dec("298.00");
    PRA.STAFFELS = "P";
    PRA.STAFFEL2 = 20;
    PRA.PRIJS2 = dec("289.00");
    PRA.MUTATIEDATUM = rt::make_date(2026, 11, 2);
  });
  GLO::MAGAZIJN = 1;
  // No relation gives the plain list, a relation the conditional one, and document "V" with it the
  // list that picks for an order.
  const struct {
    const char* relation;
    const char* document;
    const char* file;
  } shots[] = {{"", "", "ovtrade_prijslijst.png"},
               {"100", "", "ovtrade_prijslijst_conditioneel.png"},
               {"100", "V", "ovtrade_prijslijst_picking.png"}};
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.file);
    auto run = driver_->start("BrowsePrijslijst", [shot] {
      GLOBALREQUEST = 0;
      return static_cast<int>(BrowsePrijslijst("", shot.relation, shot.document));
    });
    rt::ui::testing::Screen s = run.screen();
    s.select_row("?Browse", 0);
    // Column 0 is the plus: the first row is picked once, the second twice. Selecting row 0 again
    // puts the panel back on the article the other shots show.
    if (std::string(shot.document) == "V") {
      s.click_cell("?Browse", 0, 0);
      s.click_cell("?Browse", 1, 0);
      s.click_cell("?Browse", 1, 0);
      s.select_row("?Browse", 0);
    }
    settle();
    // An expectation, not an assertion: after a failed save the window must still be closed and
    // its run ended before the next one starts.
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), shot.file));
    s.close();
    run.result();
  }
}

}  // namespace
}  // namespace ovtrade::testing
