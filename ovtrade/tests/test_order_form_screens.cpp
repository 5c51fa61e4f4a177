// The sales order form as the order list opens it, through the headless driver: what opening
// refuses, the reservation that lasts as long as the window, a new order stored at once and
// removed again by "Annuleren", the controls the rights and the status decide, the relation's
// defaults taken over, and OK turning a quote into an order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovtrade/orders/order_form.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/data/relation_manager.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

constexpr std::int32_t klant = 100;

class OrderFormScreen : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (::testing::Test::IsSkipped()) return;
    GLO::ADMINVALUTA = "EUR";
    // Right 257 allowed means held to one's own orders: this user is not.
    refuse(257);
    insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.NAAM = "Euro";
      VAL.KOERS = dec("1");
    });
    for (const auto& [code, verkoop] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 0}})
      insert(Access::BETALINGSCONDITIE, [&] {
        BTC.CODE = code;
        BTC.OMSCHRIJVING = "Conditie " + std::to_string(code);
        BTC.VERKOOP = verkoop;
      });
    for (const auto& [nummer, handmatig] : {std::pair{1, 0}, std::pair{2, 1}})
      insert(Access::VERZENDWIJZE, [&] {
        VZW.NUMMER = nummer;
        VZW.OMSCHRIJVING = "Wijze " + std::to_string(nummer);
        VZW.VERZENDKOSTENHANDMATIG = handmatig;
      });
    insert(Access::RELATIE, [] {
      REL.NUMMER = klant;
      REL.SOORT = "D";
      REL.NAAM = "Boer Jansen";
      REL.VALUTA = "EUR";
      REL.BETALINGSCONDITIE = 2;
      REL.VERZENDWIJZE = 2;
      REL.KORTINGORDERFACTUUR = 3;
    });
  }
  void TearDown() override {
    for (int right : refused_) GLO::USERBEVOEGDHEID[right] = 0;
    GLO::ADMINVALUTA = "";
    TradeTest::TearDown();
  }

  // Stores one row past the table's rules, which ask for more than these tests need.
  template <class Fill>
  static void insert(rt::FileManager* file, Fill fill) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    rt::data::RowId id = 0;
    EXPECT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok) << file->label();
    file->close();
  }

  void refuse(int right) {
    GLO::USERBEVOEGDHEID[right] = 1;
    refused_.push_back(right);
  }

  struct Stored {
    std::int32_t number = 0;
    std::uint8_t status = 0;
    std::uint8_t blocked = 0;
    std::uint8_t production = 0;
  };
  static void store_order(const Stored& o) {
    insert(Access::VERKOOPORDER, [&] {
      VKO.NUMMER = o.number;
      VKO.RELATIE = klant;
      VKO.VALUTA = "EUR";
      VKO.BETALINGSCONDITIE = 1;
      VKO.VERZENDWIJZE = 1;
      VKO.STATUS = o.status;
      VKO.BLOKKADE = o.blocked;
      VKO.PRODUCTIEORDER = o.production;
    });
  }

  // The form as the order list opens it: the order `number` read (0: a new one, primed with
  // `relatie`), `request` in GLOBALREQUEST, mode 0.
  rt::ui::testing::Run<int> form(int request, std::int32_t number, std::int32_t relatie = 0) {
    return driver_->start("UpdateVerkoopOrder", [request, number, relatie] {
      Relate::VERKOOPORDER->open();
      VKO.clear();
      if (number != 0) {
        VKO.NUMMER = number;
        Access::VERKOOPORDER->fetch(VKO.NummerKey);
      } else {
        VKO.RELATIE = relatie;
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerkoopOrder(0);
      Relate::VERKOOPORDER->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The stored orders as "number|status|relation|payment|shipping|discount".
  std::vector<std::string> orders() {
    return driver_
        ->start("Lezen",
                [] {
                  std::vector<std::string> out;
                  rt::FileManager& file = *Access::VERKOOPORDER;
                  if (file.open() != rt::Severity::Benign) return out;
                  file.set(&VKO.NummerKey);
                  while (file.try_next() == rt::data::Status::Ok)
                    out.push_back(std::to_string(VKO.NUMMER.value()) + "|" + std::to_string(VKO.STATUS.value()) +
                                  "|" + std::to_string(VKO.RELATIE.value()) + "|" +
                                  std::to_string(VKO.BETALINGSCONDITIE.value()) + "|" +
                                  std::to_string(VKO.VERZENDWIJZE.value()) + "|" +
                                  std::to_string(VKO.KORTING.value()));
                  file.close();
                  return out;
                })
        .result();
  }

  std::vector<int> refused_;
};

TEST_F(OrderFormScreen, AProductionOrderNeedsItsRightAndAFinishedOrderOnlyShows) {
  store_order({.number = 1, .status = 4, .production = 1});
  store_order({.number = 2, .status = 9});
  refuse(256);
  {
    auto run = form(2, 1);
    Screen s = run.screen();
    EXPECT_EQ(s.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(s.message().title, "Geen toegang");
    EXPECT_EQ(s.message().text, "U bent niet bevoegd om productieorders te bewerken.");
    s.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  auto run = form(2, 2);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Raadplegen order 2");
  EXPECT_TRUE(s.read_only("?VKO:RELATIE"));
  EXPECT_TRUE(s.hidden("?VKO:BLOKKADE"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 2);
}

TEST_F(OrderFormScreen, TheOrderIsReservedFromBeforeTheWindowUntilAfterIt) {
  store_order({.number = 1, .status = 4});
  auto first = form(2, 1);
  Screen f = first.screen();
  EXPECT_EQ(f.caption(), "Wijzigen order 1");
  auto second = form(2, 1);
  Screen s = second.screen();
  ASSERT_EQ(s.kind(), rt::ui::WindowKind::Message);
  s.answer(MessageAnswer::Ok);
  EXPECT_EQ(second.result(), 2);
  f.press("?Annuleren");
  EXPECT_EQ(first.result(), 2);
  // Released: it opens again.
  auto third = form(2, 1);
  Screen t = third.screen();
  EXPECT_EQ(t.caption(), "Wijzigen order 1");
  t.press("?Annuleren");
  EXPECT_EQ(third.result(), 2);
}

// A new order with its customer primed: stored at once as an order under the floor's number
// with the customer's defaults, and gone again with "Annuleren"; kept with OK.
TEST_F(OrderFormScreen, ANewOrderIsStoredAtOnceAndAnnulerenRemovesIt) {
  Ovlogic::PUTBASISVAR(1, "EersteVerkooporder", "500");
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    auto run = form(1, 0, klant);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Aanmaken nieuwe order 500");
    EXPECT_EQ(strip(s.value("?VKO:BETALINGSCONDITIE")), "2");
    EXPECT_EQ(strip(s.value("?VKO:VERZENDWIJZE")), "2");
    EXPECT_EQ(strip(s.value("?VKO:VALUTA")), "EUR");
    // The shipping method takes its costs by hand.
    EXPECT_FALSE(s.hidden("?VKO:VERZENDKOSTEN"));
    // Stored as primed, before the customer's defaults are saved.
    EXPECT_EQ(orders(), std::vector<std::string>{"500|4|100|0|0|0"});
    s.press(keep ? "?OK" : "?Annuleren");
    if (!keep && !run.ended() && run.screen().kind() == rt::ui::WindowKind::Message)
      run.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), keep ? 1 : 2);
    EXPECT_EQ(orders(), keep ? std::vector<std::string>{"500|4|100|2|2|3"} : std::vector<std::string>{});
  }
}

TEST_F(OrderFormScreen, RightsAndStatusDecideTheControls) {
  store_order({.number = 1, .status = 4, .blocked = 1});
  store_order({.number = 2, .status = 0});
  store_order({.number = 3, .status = 2});
  {
    auto run = form(2, 1);
    Screen s = run.screen();
    EXPECT_TRUE(s.enabled("?VKO:BETALINGSCONDITIE"));
    EXPECT_TRUE(s.enabled("?VKO:VERZENDWIJZE"));
    EXPECT_TRUE(s.enabled("?VKO:BLOKKADE"));
    EXPECT_TRUE(s.hidden("?LOC:OFFERTENAARORDER"));
    EXPECT_TRUE(s.hidden("?VKO:VERZENDKOSTEN"));
    s.press("?Annuleren");
    run.result();
  }
  refuse(217);
  refuse(218);
  refuse(253);
  {
    auto run = form(2, 1);
    Screen s = run.screen();
    EXPECT_FALSE(s.enabled("?VKO:BETALINGSCONDITIE"));
    EXPECT_FALSE(s.enabled("?VKO:VERZENDWIJZE"));
    EXPECT_FALSE(s.enabled("?VKO:BLOKKADE"));
    s.press("?Annuleren");
    run.result();
  }
  {
    auto run = form(2, 2);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Wijzigen offerte 2");
    EXPECT_FALSE(s.hidden("?LOC:OFFERTENAARORDER"));
    EXPECT_FALSE(s.hidden("?VKO:SLUITEN"));
    EXPECT_TRUE(s.hidden("?VKO:BLOKKADE"));
    s.press("?Annuleren");
    run.result();
  }
  {
    // A web order not approved is blocked, and its block cannot be cleared.
    auto run = form(2, 3);
    Screen s = run.screen();
    EXPECT_FALSE(s.hidden("?LOC:WEBORDERFIATTEREN"));
    EXPECT_EQ(s.value("?VKO:BLOKKADE"), "1");
    EXPECT_FALSE(s.enabled("?VKO:BLOKKADE"));
    s.press("?Annuleren");
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
    run.result();
  }
}

TEST_F(OrderFormScreen, AQuoteBecomesAnOrderOnOkAndADeliveryDateIsNeverBeforeTheOrderDate) {
  store_order({.number = 2, .status = 0});
  auto run = form(2, 2);
  Screen s = run.screen();
  s.type("?VKO:DATUM", "10-03-26");
  s.type("?VKO:LEVERDATUM", "01-03-26");
  EXPECT_EQ(strip(s.value("?VKO:LEVERDATUM")), "10-03-2026");
  s.check("?LOC:OFFERTENAARORDER", true);
  s.press("?OK");
  Screen q = run.screen();
  ASSERT_EQ(q.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(q.message().text, "Wilt u de offerte-/orderdatum op vandaag zetten?");
  q.answer(MessageAnswer::No);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(orders(), std::vector<std::string>{"2|4|100|1|1|0"});
}

}  // namespace
}  // namespace ovtrade::testing
