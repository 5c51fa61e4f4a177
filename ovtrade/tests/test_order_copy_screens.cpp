// The order copy and price refresh windows as a person meets them through the headless driver,
// drawn by the Qt front end offscreen (the pictures are kept beside the test program): what each
// shows for an order and a quote, the rights that force refreshed prices, a customer refused,
// and what OK stores or leaves.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/orders/order_copy.h"
#include "ovtrade/orders/order_price_refresh.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::orders::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;
using ovtrade::testing::dec;
using ovtrade::testing::strip;

// The fixture stores 10112 as kind D and 10200 as kind P. The orders themselves start out on
// relation 100, so a stored 10112 or 10200 shows that the copy took the number typed in the
// window.
constexpr std::int32_t contractor = 10112, prospect = 10200;

// Each window runs as a procedure started on the driver. A test steers it through the screens of
// its run, takes its response from result(), and then reads the outcome back from storage with
// stored().
class OrderCopyScreens : public ovtrade::testing::OrderWorld<ovcodes::testing::ScreensOn<ovtrade::testing::TradeTest>> {
protected:
  // The base world comes first, since the relations and orders below are inserted into it.
  void SetUp() override {
    OrderWorld::SetUp();
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
    for (auto [number, kind, name] : {std::tuple{contractor, "D", "Loonbedrijf Hoekstra"},
                                      std::tuple{prospect, "P", "Kwekerij De Linde"}})
      insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.NAAM = name;
      });
    // Order 5 and quote 6 of the customer, each with a line of 4 bags at 25.00.
    for (auto [number, status] : {std::pair{5, 4}, std::pair{6, 0}}) {
      // Status 4 makes number 5 an order and status 0 makes number 6 a quote. With 5 and 6 taken,
      // the tests expect the next copy under number 7.
      store_order({.number = number, .status = static_cast<std::uint8_t>(status), .reference = "Pootgoed voorjaar"});
      // 4 bags at 25 make a line amount of 100, the figure that stored() reports and that a
      // reversed copy turns into -100.
      store_line(number, "1", "", "Zakken pootgoed", "4", "0", "25");
    }
  }
  // The booking date is a global that outlives the test object, so it is cleared here.
  void TearDown() override {
    GLO::BOEKINGSDATUM = 0;
    OrderWorld::TearDown();
  }

  rt::ui::testing::Run<int> copy(std::int32_t number) {
    // The number is captured by value because the procedure is still waiting at its window after
    // this helper has returned. The run ends with 1 after OK and 2 after "Annuleren".
    return driver_->start("CopyVerkoopOrder", [number] {
      GLOBALREQUEST = 0;
      CopyVerkoopOrder(number);
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The price window over order `number`, held in the buffer as the order form holds it.
  rt::ui::testing::Run<int> refresh(std::int32_t number) {
    return driver_->start("UpdateVerkoopOrderRegelPrijzen", [number] {
      // The guard lives until the lambda ends, which keeps the order file open for as long as the
      // window is up.
      const rt::OpenGuard open({Access::VERKOOPORDER});
      VKO.clear();
      VKO.NUMMER = number;
      (void)Access::VERKOOPORDER->try_fetch(VKO.NummerKey);
      GLOBALREQUEST = 2;
      UpdateVerkoopOrderRegelPrijzen();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // "relation: amount of line 1" of a stored document, or "-" when there is none.
  std::string stored(std::int32_t number) {
    return driver_
        ->start("Lezen",
                [number] {
                  const rt::OpenGuard open({Access::VERKOOPORDER, Access::REGEL});
                  VKO.clear();
                  VKO.NUMMER = number;
                  if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != rt::data::Status::Ok) return std::string("-");
                  REG.clear();
                  REG.VERKOOPORDER = number;
                  // Order number and line number are both set before the fetch, because together
                  // they pick out the line.
                  REG.VERKOOPORDERREGEL = dec("1");
                  const bool line = Access::REGEL->try_fetch(REG.OrderKey) == rt::data::Status::Ok;
                  return std::to_string(VKO.RELATIE.value()) + " " + std::to_string(VKO.STATUS.value()) + ": " +
                         (line ? REG.BEDRAG.value().normalized().to_string() : std::string("none"));
                })
        .result();
  }
};

// An order offers the reversal and hides the prospect box; a quote does the opposite. The last two
// checks belong together: the copy has the new customer and -100, while order 5 keeps its own
// customer and 100.
TEST_F(OrderCopyScreens, AnOrderCopiedReversedToAnotherCustomer) {
  auto run = copy(5);
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Kopiëren order 5");
  EXPECT_EQ(w.text("?LOC:Naam"), "Boer Jansen");
  EXPECT_EQ(w.text("?VKO:Referentie"), "Pootgoed voorjaar");
  EXPECT_TRUE(w.hidden("?LOC:Prospect"));
  EXPECT_FALSE(w.hidden("?LOC:Omkeren"));
  EXPECT_TRUE(w.enabled("?LOC:PrijzenActualiseren"));
  w.type("?LOC:Relatie", "10112");
  EXPECT_EQ(w.text("?REL:Naam"), "Loonbedrijf Hoekstra");
  w.check("?LOC:Omkeren", true);
  settle();
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovtrade_order_kopieren.png"));
  w.press("?OK");
  Screen done = run.screen();
  EXPECT_EQ(done.message().text, "De order/offerte is gekopieerd naar nummer 7");
  done.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(7), "10112 4: -100");
  EXPECT_EQ(stored(5), "100 4: 100");
}

// The supplier's number is typed and OK pressed before the refusal is read. The window then stays
// open with the focus back on the relation, so the same run can go on with 10200. The copy keeps
// status 0 and is therefore still a quote.
TEST_F(OrderCopyScreens, AQuoteMayGoToAProspectAndASupplierIsRefused) {
  insert(Access::RELATIE, [] {
    REL.NUMMER = 2001;
    REL.SOORT = "C";
    REL.NAAM = "Leverancier";
  });
  auto run = copy(6);
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Kopiëren offerte 6");
  EXPECT_FALSE(w.hidden("?LOC:Prospect"));
  EXPECT_TRUE(w.hidden("?LOC:Omkeren"));
  EXPECT_TRUE(w.hidden("?LOC:Offerte"));
  // "Prospect" has F7 list the prospects.
  w.check("?LOC:Prospect", true);
  w.key("?LOC:Relatie", rt::ui::plain(rt::ui::KeyCode::F7));
  Screen lookup = run.screen();
  EXPECT_EQ(lookup.caption(), "Selecteer een prospect");
  lookup.close();
  w.type("?LOC:Relatie", "2001");
  w.press("?OK");
  Screen refused = run.screen();
  EXPECT_EQ(refused.message().text, "U heeft een ongeldig nummer opgegeven.");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:Relatie");
  w.type("?LOC:Relatie", "10200");
  w.press("?OK");
  // The closing message has to be answered before the run can end.
  run.screen().answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(7), "10200 0: 100");
}

TEST_F(OrderCopyScreens, WithoutTheRightToChangeAPriceThePricesAreAlwaysRefreshed) {
  // Lacking any one of the three rights is enough to tick the box and lock it.
  for (const int right : {208, 209, 210}) {
    SCOPED_TRACE(right);
    refuse(right);
    auto run = copy(5);
    Screen w = run.screen();
    EXPECT_EQ(w.value("?LOC:PrijzenActualiseren"), "1");
    EXPECT_FALSE(w.enabled("?LOC:PrijzenActualiseren"));
    w.press("?Annuleren");
    EXPECT_EQ(run.result(), 2);
    // Back to 0, so that the next pass tests its own right alone.
    GLO::USERBEVOEGDHEID[right] = 0;
  }
  // All three passes were cancelled, so number 7 was never used.
  EXPECT_EQ(stored(7), "-");
}

// Here the prospect is refused as soon as it is typed, without OK, and the field returns to 100.
TEST_F(OrderCopyScreens, TheRefreshOfAnOrderRefusesAProspectAndNoChangesNothing) {
  auto run = refresh(5);
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Actualiseer prijzen voor order 5");
  EXPECT_TRUE(w.enabled("?LOC:RelatieWijzigen"));
  EXPECT_FALSE(w.enabled("?LOC:Relatie"));
  EXPECT_EQ(strip(w.value("?LOC:Relatie")), "100");
  w.check("?LOC:RelatieWijzigen", true);
  EXPECT_TRUE(w.enabled("?LOC:Relatie"));
  w.type("?LOC:Relatie", "10200");
  Screen refused = run.screen();
  EXPECT_EQ(refused.message().text, "U heeft ongeldige debiteur (of prospect) opgegeven.");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(strip(w.value("?LOC:Relatie")), "100");
  w.type("?LOC:Relatie", "10112");
  EXPECT_EQ(w.text("?REL:Naam"), "Loonbedrijf Hoekstra");
  settle();
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovtrade_prijzen_actualiseren.png"));
  w.press("?OK");
  Screen question = run.screen();
  EXPECT_EQ(question.message().text, "Weet u zeker dat u prijzen op de orderregels wilt aanpassen?");
  question.answer(MessageAnswer::No);
  // Answering No still ends with 1, as a completed OK does, so the response does not tell whether
  // prices changed. The stored order does: it keeps customer 100 although 10112 was on the screen.
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored(5), "100 4: 100");
}

// Status 5 locks both change boxes, where order 5 with status 4 leaves the customer box open.
TEST_F(OrderCopyScreens, ABackorderKeepsItsCustomerAndCurrency) {
  store_order({.number = 8, .status = 5});
  auto run = refresh(8);
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Actualiseer prijzen voor order 8");
  EXPECT_FALSE(w.enabled("?LOC:RelatieWijzigen"));
  EXPECT_FALSE(w.enabled("?LOC:ValutaWijzigen"));
  w.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);
}

}  // namespace
}  // namespace ovtrade::orders::testing
