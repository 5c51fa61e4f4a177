// The rules of the sales order form's header, on both stores: the caption, a portal order's
// tooltips, numbering a new document, giving a new document up, and what OK asks and writes
// under each stock check, all of it or nothing when a write fails.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovlogic/reservations.h"
#include "ovtrade/orders/order_form.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/data/transaction.h"

namespace ovtrade::orders::testing {
namespace {

using rt::ui::Request;

TEST(OrderCaption, FollowsTheRequestAndTheStatus) {
  const struct {
    Request request;
    std::uint8_t status;
    const char* caption;
  } cases[] = {
      {Request::View, 9, "Raadplegen order 12"},        {Request::Insert, 0, "Aanmaken nieuwe offerte 12"},
      {Request::Change, 5, "Wijzigen backorder 12"},   {Request::Change, 3, "Wijzigen order 12"},
      {Request::Delete, 4, " order 12"},
  };
  for (const auto& c : cases) EXPECT_EQ(order_caption(c.request, c.status, 12), c.caption);
}

TEST(PortalTips, ComeFromTheFirstAddressRecordAndTheFirstPriceDeviation) {
  const struct {
    const char* message;
    const char* address;
    const char* price;
  } cases[] = {
      {"<Order><NewAddress><NAME>Boer</NAME><STREET>Dorpsstraat  </STREET><NUMBER>12</NUMBER><SUFFIX>a</SUFFIX>"
       "<POSTALCODE>1234 AB</POSTALCODE><CITY>Ede</CITY><COUNTRY>NL</COUNTRY></NewAddress>"
       "<Regel><PrijsAfwijking>Prijs 4,10 in plaats van 4,25</PrijsAfwijking></Regel>"
       "<Regel><PrijsAfwijking>tweede</PrijsAfwijking></Regel></Order>   ",
       "Dorpsstraat 12a Ede (NL)", "Prijs 4,10 in plaats van 4,25"},
      // Without an addition a blank stands in its place.
      {"<Order><Adres><STREET>Laan</STREET><NUMBER>3</NUMBER><SUFFIX/><CITY>Zeist</CITY><COUNTRY>NL</COUNTRY>"
       "</Adres></Order>",
       "Laan 3  Zeist (NL)", ""},
      {"<Order><Regel>geen afwijking</Regel></Order>", "", ""},
      {"<Order><NewAddress><STREET>Laan", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const PortalTips tips = portal_tips(c.message);
    EXPECT_EQ(tips.address, c.address);
    EXPECT_EQ(tips.price, c.price);
  }
}

class OrderForm : public Processing {
protected:
  // The order's header as the form left it in the buffer, read again.
  static void read_order(std::int32_t number) {
    VKO.clear();
    VKO.NUMMER = number;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  }

  // OK on the stored order: the questions, then the writes in one transaction, as the form does.
  bool ok(std::int32_t number, const OkChoices& choices, std::vector<bool> answers = {}) {
    read_order(number);
    asked_.clear();
    const Confirmation c = ovlogic::confirm_sales_order(choices, [this, &answers](const rt::Message& m) {
      asked_.push_back(m.title + ": " + m.text);
      if (answers.empty()) return false;
      const bool a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
    told_.clear();
    for (const rt::Message& m : c.notices) told_.push_back(m.title + ": " + m.text);
    rt::Transaction tx({Access::VERKOOPORDER, Access::REGEL, Access::VOORRAAD});
    if (tx.status() != Status::Ok) return false;
    if (Access::VERKOOPORDER->try_update() != Status::Ok || !ovlogic::write_sales_confirmation(c)) return false;
    return tx.commit() == Status::Ok;
  }

  std::vector<std::string> told_;  // what OK tells once it has written
};

TEST_P(OrderForm, ANewDocumentIsNumberedFromTheFloorAndIsAnOrderWithARelationInModeZero) {
  if (IsSkipped()) return;
  order({.number = 7, .status = 4});
  GLO::BOEKINGSDATUM = day(2026, 3, 9);
  const struct {
    const char* floor;
    std::int32_t relation;
    std::uint8_t mode;
    std::int64_t number;
    std::uint8_t status;
  } cases[] = {
      {"", 0, 0, 8, 0},         // the next free number, a quote as primed
      {"5", customer, 0, 9, 4}, // a floor below it changes nothing; a relation makes an order
      {"100", customer, 1, 100, 0},
      {"50", 0, 0, 101, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Ovlogic::PUTBASISVAR(1, "EersteVerkooporder", c.floor);
    VKO.clear();
    VKO.RELATIE = c.relation;
    const ovlogic::Outcome<std::int64_t> n = ovlogic::insert_sales_order(c.mode);
    ASSERT_TRUE(n) << n.message;
    EXPECT_EQ(*n, c.number);
    read_order(static_cast<std::int32_t>(c.number));
    EXPECT_EQ(VKO.STATUS.value(), c.status);
    EXPECT_EQ(VKO.DATUM.get_int(), day(2026, 3, 9));
  }
  GLO::BOEKINGSDATUM = 0;
}

TEST_P(OrderForm, AGivenUpOrderLeavesNoLineAndNoClaimAndAFailedRemovalLeavesAll) {
  if (IsSkipped()) return;
  const auto world = [this] {
    stock(bolts, "100");
    order({.number = 1, .status = 4, .lines = {{.number = "1", .ordered = "10", .deliver = "0"},
                                               {.number = "2", .ordered = "5", .deliver = "0"}}});
    order({.number = 2, .status = 4, .lines = {{.number = "1", .ordered = "3", .deliver = "0"}}});
    ASSERT_TRUE(ovlogic::refresh_stock_claims(bolts, 1));
  };
  world();
  ASSERT_EQ(sold(bolts), "18/0");
  const std::string before = tables_text();
  start_again();
  each_failed_write(world, [] { return ovlogic::discard_sales_order(1); }, [&before] { EXPECT_EQ(tables_text(), before); });

  ASSERT_TRUE(ovlogic::discard_sales_order(1));
  EXPECT_TRUE(lines(1).empty());
  VKO.NUMMER = 1;
  EXPECT_NE(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  EXPECT_EQ(lines(2), std::vector<std::string>{"1:3/0/0"});
  EXPECT_EQ(sold(bolts), "3/0");
}

// A quote of three lines of one article, 12 in stock: the first line (10) fits, the second (5)
// and the third (1) draw on what is left of the same free stock.
TEST_P(OrderForm, AQuoteBecomesAnOrderWithTheStockQuestionsOfEachSetting) {
  if (IsSkipped()) return;
  const struct {
    const char* control;
    std::vector<bool> answers;
    std::vector<std::string> asked;
    std::vector<std::string> told;
    std::vector<std::string> lines;
    const char* sold;
  } cases[] = {
      {"G", {true}, {"Bevestiging: Wilt u de offerte-/orderdatum op vandaag zetten?"}, {},
       {"1:10/0/10", "2:5/0/5", "3:1/0/1"}, "16/0"},
      // Signalled: line 2 kept (No), so line 3 finds nothing left either, and goes (Yes).
      {"S", {false, true, false},
       {"Onvoldoende voorraad: Wilt u orderregel 2 in backorder zetten?",
        "Onvoldoende voorraad: Wilt u orderregel 3 in backorder zetten?",
        "Bevestiging: Wilt u de offerte-/orderdatum op vandaag zetten?"},
       {},
       {"1:10/0/10", "2:5/0/5", "3:1/1/0"}, "16/1"},
      // Blocked: line 2 goes to backorder, which leaves 2 for line 3; that is told once written.
      {"B", {false},
       {"Bevestiging: Wilt u de offerte-/orderdatum op vandaag zetten?"},
       {"Onvoldoende voorraad: Orderregel 2 is in backorder gezet"},
       {"1:10/0/10", "2:5/5/0", "3:1/0/1"}, "16/5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    start_again();
    stock(bolts, "12");
    order({.number = 1, .status = 0, .lines = {{.number = "1", .ordered = "10", .deliver = "10"},
                                               {.number = "2", .ordered = "5", .deliver = "5"},
                                               {.number = "3", .ordered = "1", .deliver = "1"}}});
    ASSERT_TRUE(ovlogic::refresh_stock_claims(bolts, 1));
    ASSERT_EQ(sold(bolts), "0/0");  // a quote claims nothing
    GLO::VOORRAADCONTROLE = c.control;
    read_order(1);
    VKO.SLUITEN = 1;
    ASSERT_EQ(Access::VERKOOPORDER->try_update(), Status::Ok);
    ASSERT_TRUE(ok(1, {.quote_to_order = true}, c.answers));
    EXPECT_EQ(asked_, c.asked);
    EXPECT_EQ(told_, c.told);
    read_order(1);
    EXPECT_EQ(VKO.STATUS.value(), 4);
    EXPECT_EQ(VKO.SLUITEN.value(), 0);
    EXPECT_EQ(lines(1), c.lines);
    EXPECT_EQ(sold(bolts), c.sold);
    GLO::VOORRAADCONTROLE = "";
  }
}

TEST_P(OrderForm, TheOtherTransitionsAskTheirQuestionAndNoMeansNoChange) {
  if (IsSkipped()) return;
  GLO::VOORRAADCONTROLE = "G";
  const struct {
    std::uint8_t from;
    OkChoices choices;
    bool yes;
    std::uint8_t to;
  } cases[] = {
      {2, {.approve_web = true}, false, 4},
      {3, {.accept_portal = true}, false, 4},
      {4, {.to_backorder = true}, true, 5},
      {4, {.to_backorder = true}, false, 4},
      {5, {.lines_empty = true}, true, 9},
      {5, {.lines_empty = true}, false, 5},
      {5, {.lines_empty = false}, true, 5},
      {0, {.quote_to_order = false}, true, 0},
  };
  std::int32_t number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    order({.number = ++number, .status = c.from, .lines = {}});
    read_order(number);
    VKO.BLOKKADE = 1;
    ASSERT_EQ(Access::VERKOOPORDER->try_update(), Status::Ok);
    ASSERT_TRUE(ok(number, c.choices, {c.yes}));
    read_order(number);
    EXPECT_EQ(VKO.STATUS.value(), c.to);
    EXPECT_EQ(VKO.BLOKKADE.value(), c.to == 9 ? 0 : 1);
  }
  GLO::VOORRAADCONTROLE = "";
}

// OK of a quote under 'B' with a line put in backorder: a write that fails at any point leaves
// the header, the lines and the claims as they were.
TEST_P(OrderForm, AFailedWriteOfOkLeavesEverythingUnchanged) {
  if (IsSkipped()) return;
  const auto world = [this] {
    stock(bolts, "4");
    order({.number = 1, .status = 0, .lines = {{.number = "1", .ordered = "10", .deliver = "10"}}});
    ASSERT_TRUE(ovlogic::refresh_stock_claims(bolts, 1));
  };
  GLO::VOORRAADCONTROLE = "B";
  world();
  const std::string before = tables_text();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  use_store(failing);
  failing->fail_at(1 << 20);
  ASSERT_TRUE(ok(1, {.quote_to_order = true}));
  const int writes = failing->writes();
  ASSERT_GE(writes, 3);
  use_store(store_);
  EXPECT_EQ(lines(1), std::vector<std::string>{"1:10/10/0"});
  EXPECT_EQ(sold(bolts), "10/10");
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE(at);
    start_again();
    GLO::VOORRAADCONTROLE = "B";
    world();
    failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing);
    failing->fail_at(at);
    EXPECT_FALSE(ok(1, {.quote_to_order = true}));
    EXPECT_TRUE(failing->failed());
    use_store(store_);
    EXPECT_EQ(tables_text(), before);
  }
  GLO::VOORRAADCONTROLE = "";
}

// A new order is stored before it is reserved. Given up while another session (a thread of its
// own, on a connection of its own) has it reserved, it stays that session's; once released, it goes.
TEST_P(OrderForm, AnOrderAnotherSessionHasReservedIsNotDiscarded) {
  if (IsSkipped()) return;
  order({.number = 1, .status = 4, .lines = {{.number = "1", .ordered = "3", .deliver = "0"}}});
  std::promise<std::uint8_t> reserved;
  std::promise<void> done;
  std::thread other([&reserved, &done] {
    reserved.set_value(Ovlogic::UPDATEIPHOLD("VKO", 1, 1));
    done.get_future().wait();
    Ovlogic::UPDATEIPHOLD("VKO", 1, 3);
  });
  ASSERT_EQ(reserved.get_future().get(), 0);
  EXPECT_FALSE(ovlogic::discard_sales_order(1));
  EXPECT_EQ(lines(1), std::vector<std::string>{"1:3/0/0"});
  done.set_value();
  other.join();
  EXPECT_TRUE(ovlogic::discard_sales_order(1));
  EXPECT_TRUE(lines(1).empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderForm, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
