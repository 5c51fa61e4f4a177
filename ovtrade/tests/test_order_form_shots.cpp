// The sales order form as the Qt front end draws it, on Qt's offscreen platform: a quote, an
// order, a backorder, a portal order with a new delivery address and a price deviation, and an
// order of the one-time debtor. The screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include "ovcodes/tests/screens_support.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace {

using OrderFormShots = OrderWorld<ovcodes::testing::ScreensOn<TradeTest>>;

TEST_F(OrderFormShots, AQuoteAnOrderABackorderAndAPortalOrder) {
  const struct {
    StoredOrder order;
    const char* file;
  } documents[] = {
      {{.number = 1, .status = 0, .reference = "Offerte voorjaar"}, "ovtrade_verkooporder_offerte.png"},
      {{.number = 2, .status = 4, .reference = "Bestelling 1184"}, "ovtrade_verkooporder_order.png"},
      {{.number = 3, .status = 5, .reference = "Restant"}, "ovtrade_verkooporder_backorder.png"},
      {{.number = 4, .status = 3, .blocked = 1, .online = 88, .reference = "Portaal 88"},
       "ovtrade_verkooporder_portaal.png"},
  };
  for (const auto& d : documents) {
    store_order(d.order);
    store_line(d.order.number, "1", "KAS-27N", "Kalkammonsalpeter 27% N, big bag", "12", d.order.status == 5 ? "4" : "0",
               "312.50");
    store_line(d.order.number, "2", "VOER-RS", "Rundveebrok standaard 25 kg", "40", "0", "11.85");
  }
  insert(Access::VERKOOPORDEREXTENSIE, [] {
    VKE.VERKOOPORDER = 4;
    VKE.BERICHTINDICATOR[1] = 3;
    VKE.BERICHT = "<Order><NieuwAdres><NAME>Maatschap De Hoeve</NAME><STREET>Dijkweg</STREET><NUMBER>14</NUMBER>"
                  "<SUFFIX/><POSTALCODE>8251 PA</POSTALCODE><CITY>Dronten</CITY><COUNTRY>NL</COUNTRY></NieuwAdres>"
                  "<PrijsAfwijking>KAS-27N: 305,00 in plaats van 312,50</PrijsAfwijking></Order>";
  });
  for (const auto& d : documents) {
    SCOPED_TRACE(d.file);
    auto run = form(2, d.order.number);
    rt::ui::testing::Screen s = run.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), d.file));
    if (d.order.status == 3) {
      EXPECT_EQ(s.tooltip("?LOC:ONLINE:AFLEVERADRES"), "Dijkweg 14  Dronten (NL)");
      EXPECT_EQ(s.tooltip("?LOC:ONLINE:PRIJSAFWIJKING"), "KAS-27N: 305,00 in plaats van 312,50");
      EXPECT_TRUE(s.enabled("?LOC:ONLINE:AFLEVERADRES"));
      EXPECT_FALSE(s.enabled("?LOC:ONLINE:ACCEPTATIE"));
    }
    cancel(run);
  }
  // The one-time debtor's order: its customer chosen at once, "Eenmalige debiteur" in place of
  // the delivery address.
  Ovlogic::PUTBASISVAR(1, "EenmaligeDebiteur", std::to_string(klant));
  insert(Access::AFLEVERADRES, [] {
    AFL.RELATIE = klant;
    AFL.NUMMER = 1;
    AFL.NAAM = "Passant Piet";
  });
  store_order({.number = 5, .status = 4, .reference = "Toonbank"});
  auto run = form(2, 5);
  rt::ui::testing::Screen list = run.screen();
  ASSERT_EQ(list.caption(), "Selecteer een eenmalige debiteur");
  list.open_row("?Browse", 0);
  rt::ui::testing::Screen s = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_verkooporder_eenmalig.png"));
  EXPECT_FALSE(s.hidden("?CALLLOOKUP:EENMALIGEDEBITEUR"));
  cancel(run);
}

}  // namespace
}  // namespace ovtrade::testing
