// The rules of a sales document on both stores: what OK asks and writes under each stock
// control, the status transitions, the lines in and out of backorder, room for a line, a new
// order numbered and given up (all of it or nothing), the checks before processing, and a
// portal order's acknowledgements.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/reservations.h"
#include "ovlogic/sales_orders.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/date.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/data/transaction.h"

namespace ovlogic::testing {
namespace {

using rt::data::Status;

const std::string bolts = "BOUT";

// By default a line orders ten and delivers ten from warehouse 1, with nothing in backorder and no
// slip. Ordered and deliver are separate, so a test that lowers one has to lower the other as
// well.
struct OrderLine {
  const char* number = "1";
  const char* ordered = "10";
  const char* deliver = "10";
  const char* back_order = "0";
  std::int32_t slip = 0;
  std::uint8_t warehouse = 1;
};

// Adds the managers a sales order needs to those of the base, and keeps a log of the questions and
// notices so that a test can compare their exact text and order.
class SalesOrders : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (IsSkipped()) return;
    for (rt::FileManager* file : opened())
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
  }
  void TearDown() override {
    // These settings are globals that outlive a test, so they are emptied here, also after a
    // skipped test, or the next test would start under this one's stock control.
    GLO::VOORRAADCONTROLE = "";
    GLO::VOORRAADCONTROLENEGATIEF = "";
    // A test skipped in SetUp (no data server) has no managers on its thread.
    if (!IsSkipped())
      for (rt::FileManager* file : opened())
        if (file->opened()) file->close();
    TradeTest::TearDown();
  }

  static std::vector<rt::FileManager*> opened() {
    // SetUp, TearDown and use() all go through this list, so a manager added here is opened,
    // closed and moved between stores together with the others.
    return {Access::RELATIE, Access::VERKOOPORDEREXTENSIE, Access::AFLEVERADRES, Access::VERZENDWIJZE,
            Access::PERSOON, Access::GROEP};
  }
  // Order `number` of the customer with `lines` of bolts, left in VKO's buffer.
  static void order(std::int32_t number, std::uint8_t status, const std::vector<OrderLine>& lines) {
    // A fatal assertion in this helper ends the helper but not the calling test, which goes on
    // with an incomplete order; the first reported failure is the one to read.
    sales_order(number, status);
    for (const OrderLine& l : lines) {
      REG.clear();
      REG.VERKOOPORDER = number;
      REG.VERKOOPORDERREGEL = dec(l.number);
      REG.ARTIKEL = bolts;
      REG.MAGAZIJN = l.warehouse;
      REG.BESTELD = dec(l.ordered);
      REG.GELEVERD = dec(l.deliver);
      REG.BACKORDER = dec(l.back_order);
      REG.VERKOOPPAKBON = l.slip;
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    }
    // The lines were inserted directly, so the claims on warehouse 1 are brought up to date here.
    // Without it sold() would not reflect the new lines.
    ASSERT_TRUE(refresh_stock_claims(bolts, 1));
    // Reads the header back so that the caller can change VKO and update it from the stored
    // record.
    read_order(number);
  }
  // `quantity` bolts came into warehouse 1.
  static void stock(const char* quantity) {
    // A receipt is a line without an order number. Its warehouse date is filled, as for goods that
    // have moved, and the stock row is refreshed afterwards so that the quantity counts as stock.
    REG.clear();
    REG.ARTIKEL = bolts;
    REG.MAGAZIJN = 1;
    REG.GELEVERD = dec(quantity);
    REG.MAGAZIJNDATUM = rt::make_date(2026, 1, 2);
    ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    ASSERT_TRUE(refresh_stock_row(bolts, 1));
  }
  static void read_order(std::int32_t number) {
    VKO.clear();
    VKO.NUMMER = number;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  }
  // "number:ordered/back order/deliver" of each line.
  static std::vector<std::string> lines(std::int32_t number) {
    std::vector<std::string> out;
    // SalesLine supplies the number and the ordered quantity, while back order and delivery are
    // read from the stored record. REG is left on the last line read.
    for (const SalesLine& l : sales_order_lines(number)) {
      REG.clear();
      REG.VERKOOPORDER = number;
      REG.VERKOOPORDERREGEL = l.number;
      // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
      // value.
      EXPECT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
      out.push_back(l.number.normalized().to_string() + ":" + l.ordered.normalized().to_string() + "/" +
                    REG.BACKORDER.value().normalized().to_string() + "/" +
                    REG.GELEVERD.value().normalized().to_string());
    }
    return out;
  }
  // "sold/back orders" of bolts in warehouse 1 as the index holds them.
  static std::string sold() {
    const std::optional<StockFigures> f = stock_from_index(bolts, 1);
    return f ? f->sold.normalized().to_string() + "/" + f->back_orders.normalized().to_string() : "?";
  }
  // An asker that records every message and answers from `answers` (No once they run out).
  Asker asker(std::vector<bool> answers = {}) {
    // Making an asker empties the log, so asked_ holds the questions of the latest asker alone.
    asked_.clear();
    // The answers sit behind a shared pointer so that copies of the asker use up one common list,
    // and so that the const call operator can still remove an answer. The asker also holds this
    // fixture, so it must not outlive the test.
    return [this, answers = std::make_shared<std::vector<bool>>(std::move(answers))](const rt::Message& m) {
      asked_.push_back(m.title + ": " + m.text);
      if (answers->empty()) return false;
      const bool a = answers->front();
      answers->erase(answers->begin());
      return a;
    };
  }
  // OK as the form runs it: the questions, then header and confirmation in one transaction.
  bool ok(std::int32_t number, const OkChoices& choices, std::vector<bool> answers = {}) {
    // Confirming works on the header in VKO, so the order is read afresh first. That drops changes
    // a test made in the buffer without updating.
    read_order(number);
    const Confirmation c = confirm_sales_order(choices, asker(std::move(answers)));
    told_.clear();
    for (const rt::Message& m : c.notices) told_.push_back(m.title + ": " + m.text);
    // The transaction starts after the last question has been answered. The chain below stops at
    // the first step that fails, so a failed header update or confirmation never reaches the
    // commit and ok() returns false.
    rt::Transaction tx({Access::VERKOOPORDER, Access::REGEL, Access::VOORRAAD});
    return tx.status() == Status::Ok && Access::VERKOOPORDER->try_update() == Status::Ok &&
           write_sales_confirmation(c) && tx.commit() == Status::Ok;
  }
  void use(const std::shared_ptr<rt::data::Store>& store) {
    // The managers of the base and those opened by this fixture move together, so that reads and
    // writes during a test go to one and the same store.
    std::vector<rt::FileManager*> held = opened();
    for (rt::FileManager* file : {Access::REGEL, Access::VERKOOPORDER, Access::INKOOPORDER, Access::REPARATIE,
                                  Access::VOORRAAD, Access::VOORRAADSUB})
      held.push_back(file);
    use_store(store, held);
  }
  // `write` once on a store that counts its writes, then failing at each of them in turn on a
  // world made again: every failure must leave the tables as they were.
  void all_or_nothing(const std::function<void()>& world, const std::function<bool()>& write) {
    // Expects empty tables, because the first world is made without start_again. World must also
    // build the same content each time, as every later round is compared with this one snapshot.
    world();
    const std::string before = tables_text({Access::VERKOOPORDER, Access::REGEL, Access::VOORRAAD});
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use(failing);
    // A position of 1,048,576 lies far beyond the writes made here, so this run succeeds and
    // merely counts them.
    failing->fail_at(1 << 20);
    ASSERT_TRUE(write());
    const int writes = failing->writes();
    use(store_);
    // With a single write there would be no half-done state to detect, so at least two are
    // required.
    ASSERT_GE(writes, 2);
    // For three writes this runs three rounds, failing at write 1, 2 and 3. Each round has a new
    // world and a new failing store, so the count starts at the beginning again.
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(at);
      start_again();
      world();
      failing = std::make_shared<rt::data::testing::FailingStore>(store_);
      use(failing);
      failing->fail_at(at);
      EXPECT_FALSE(write());
      // Back to the real store before the comparison, and before the next round clears and
      // rebuilds the tables.
      use(store_);
      EXPECT_EQ(tables_text({Access::VERKOOPORDER, Access::REGEL, Access::VOORRAAD}), before);
    }
  }

  // The asker fills asked_, ok() fills told_; a test compares them right after the call that
  // filled them.
  std::vector<std::string> asked_, told_;
};

// A quote of three lines, 12 in stock: line 1 (10) fits, lines 2 (5) and 3 (1) draw on what is
// left of the same free stock.
TEST_P(SalesOrders, AQuoteBecomesAnOrderWithTheStockQuestionsOfEachControl) {
  if (IsSkipped()) return;
  const struct {
    const char* control;
    std::vector<bool> answers;
    std::vector<std::string> asked, told, lines;
    const char* sold;
  } cases[] = {
      {"G", {false}, {"Bevestiging: Wilt u de offerte-/orderdatum op vandaag zetten?"}, {},
       {"1:10/0/10", "2:5/0/5", "3:1/0/1"}, "16/0"},
      // Asked: line 2 kept (No) leaves nothing for line 3, which goes (Yes).
      {"S", {false, true, false},
       {"Onvoldoende voorraad: Wilt u orderregel 2 in backorder zetten?",
        "Onvoldoende voorraad: Wilt u orderregel 3 in backorder zetten?",
        "Bevestiging: Wilt u de offerte-/orderdatum op vandaag zetten?"},
       {}, {"1:10/0/10", "2:5/0/5", "3:1/1/0"}, "16/1"},
      // Blocked: line 2 goes, which leaves 2 for line 3; told once written.
      {"B", {false}, {"Bevestiging: Wilt u de offerte-/orderdatum op vandaag zetten?"},
       {"Onvoldoende voorraad: Orderregel 2 is in backorder gezet"}, {"1:10/0/10", "2:5/5/0", "3:1/0/1"}, "16/5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    // Each case needs its own stock and quote, because the previous one left an order with claims
    // behind.
    start_again();
    stock("12");
    order(1, sales_status_quote, {{.number = "1", .ordered = "10", .deliver = "10"},
                           {.number = "2", .ordered = "5", .deliver = "5"},
                           {.number = "3", .ordered = "1", .deliver = "1"}});
    ASSERT_EQ(sold(), "0/0");  // a quote claims nothing
    GLO::VOORRAADCONTROLE = c.control;
    // Set and stored beforehand so that the check for 0 below shows that becoming an order resets
    // it.
    VKO.SLUITEN = 1;
    ASSERT_EQ(Access::VERKOOPORDER->try_update(), Status::Ok);
    // The last answer in each case is No to the date question, which does not stop the quote from
    // becoming an order.
    ASSERT_TRUE(ok(1, {.quote_to_order = true}, c.answers));
    EXPECT_EQ(asked_, c.asked);
    EXPECT_EQ(told_, c.told);
    read_order(1);
    EXPECT_EQ(VKO.STATUS.value(), sales_status_order);
    EXPECT_EQ(VKO.SLUITEN.value(), 0);
    EXPECT_EQ(lines(1), c.lines);
    EXPECT_EQ(sold(), c.sold);
  }
}

TEST_P(SalesOrders, EachTransitionAsksItsQuestionAndNoChangesNothing) {
  if (IsSkipped()) return;
  GLO::VOORRAADCONTROLE = "G";
  // The first two cases answer No and still become an order, because accepting a web or portal
  // order asks nothing. Moving to backorder or closing a backorder does depend on the answer. A
  // choice that belongs to another status is ignored even with Yes.
  const struct {
    std::uint8_t from;
    OkChoices choices;
    bool yes;
    std::uint8_t to;
  } cases[] = {
      {sales_status_web, {.approve_web = true}, false, sales_status_order},
      {sales_status_portal, {.accept_portal = true}, false, sales_status_order},
      {sales_status_portal, {.approve_web = true}, true, sales_status_portal},  // another status's choice
      {sales_status_order, {.to_backorder = true}, true, sales_status_backorder},
      {sales_status_order, {.to_backorder = true}, false, sales_status_order},
      {sales_status_backorder, {.lines_empty = true}, true, sales_status_done},
      {sales_status_backorder, {.lines_empty = true}, false, sales_status_backorder},
      {sales_status_backorder, {.lines_empty = false}, true, sales_status_backorder},
      {sales_status_quote, {.quote_to_order = false}, true, sales_status_quote},
  };
  std::int32_t number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    // The tables are not cleared between cases, so each takes the next number. The orders have no
    // lines at all: whether a backorder is closed follows from the lines_empty choice, as the case
    // with false shows.
    order(++number, c.from, {});
    // Every order starts blocked, so that the check below can tell a transition that lifts the
    // block from one that leaves it alone.
    VKO.BLOKKADE = 1;
    ASSERT_EQ(Access::VERKOOPORDER->try_update(), Status::Ok);
    ASSERT_TRUE(ok(number, c.choices, {c.yes}));
    read_order(number);
    EXPECT_EQ(VKO.STATUS.value(), c.to);
    // Only a closed backorder is unblocked.
    EXPECT_EQ(VKO.BLOKKADE.value(), c.to == sales_status_done ? 0 : 1);
  }
}

// Three lines: one without a warehouse, one that the free stock cannot cover, one on a packing
// slip (which keeps what it delivered). In backorder they keep their delivery back; out again
// under each stock control.
TEST_P(SalesOrders, LinesGoIntoBackorderAndComeOutAsTheFreeStockAllows) {
  if (IsSkipped()) return;
  const struct {
    const char* control;
    std::vector<bool> answers;
    std::vector<std::string> asked, lines;
  } cases[] = {
      {"G", {}, {}, {"1:3/0/3", "2:5/0/5", "3:2/0/2"}},
      {"S", {false}, {"Bevestiging: Er is onvoldoende voorraad, wilt u regel 2 uit backorder halen?"},
       {"1:3/0/3", "2:5/5/0", "3:2/0/2"}},
      {"S", {true}, {"Bevestiging: Er is onvoldoende voorraad, wilt u regel 2 uit backorder halen?"},
       {"1:3/0/3", "2:5/0/5", "3:2/0/2"}},
      {"B", {}, {"Onvoldoende voorraad: Regel 2 kan niet uit backorder worden gehaald."},
       {"1:3/0/3", "2:5/5/0", "3:2/0/2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    start_again();
    stock("8");
    order(1, sales_status_order, {{.number = "1", .ordered = "3", .deliver = "3", .warehouse = 0},
                           {.number = "2", .ordered = "5", .deliver = "5"},
                           {.number = "3", .ordered = "2", .deliver = "2", .slip = 70}});
    order(2, sales_status_order, {{.number = "1", .ordered = "5", .deliver = "5"}});  // 8 - 5 - 5 leaves -2 free
    ASSERT_TRUE(sales_lines_to_backorder(1).written);
    EXPECT_EQ(lines(1), (std::vector<std::string>{"1:3/3/0", "2:5/5/0", "3:2/0/2"}));
    EXPECT_EQ(sold(), "10/5");
    GLO::VOORRAADCONTROLE = c.control;
    const LinesWritten w = sales_lines_from_backorder(1, asker(c.answers));
    // A line that stays in backorder is not a failure: written is true in all four cases, also
    // where No was answered or the control blocked it.
    EXPECT_TRUE(w.written) << w.refused;
    EXPECT_EQ(asked_, c.asked);
    EXPECT_EQ(lines(1), c.lines);
  }
}

TEST_P(SalesOrders, TheBackorderWritesAreAllOrNothing) {
  if (IsSkipped()) return;
  const auto world = [this] {
    stock("20");
    order(1, sales_status_order, {{.number = "1", .ordered = "3", .deliver = "3"},
                           {.number = "2", .ordered = "5", .deliver = "5"}});
  };
  all_or_nothing(world, [] { return sales_lines_to_backorder(1).written; });
  // The first run ends with its last world still in the tables, while the helper expects to start
  // with none.
  start_again();
  // Going into backorder is now part of the world, so it runs on the real store and just the way
  // out is made to fail. The asker says Yes to whatever comes, so a question cannot be what stops
  // the write.
  all_or_nothing([&world] { world(); ASSERT_TRUE(sales_lines_to_backorder(1).written); },
                 [] { return sales_lines_from_backorder(1, [](const rt::Message&) { return true; }).written; });
}

TEST_P(SalesOrders, RoomIsMadeAfterALineAndItsSubLinesUpTo999) {
  if (IsSkipped()) return;
  order(1, sales_status_order, {{.number = "1"}, {.number = "2"}, {.number = "2.01"}, {.number = "3"}, {.number = "4.01"}});
  ASSERT_TRUE(make_room_in_sales_order(1, dec("2")).written);
  EXPECT_EQ(lines(1), (std::vector<std::string>{"1:10/0/10", "2:10/0/10", "2.01:10/0/10", "4:10/0/10",
                                                "5.01:10/0/10"}));
  // After the last line nothing moves.
  ASSERT_TRUE(make_room_in_sales_order(1, dec("5")).written);
  order(2, sales_status_order, {{.number = "1"}, {.number = "999"}});
  const LinesWritten w = make_room_in_sales_order(2, dec("1"));
  EXPECT_FALSE(w.written);
  EXPECT_EQ(w.refused, "Er is geen ruimte voor een nieuwe regel: de laatste regel heeft al nummer 999.");
  EXPECT_EQ(lines(2), (std::vector<std::string>{"1:10/0/10", "999:10/0/10"}));
}

TEST_P(SalesOrders, ANewOrderIsNumberedFromTheFloorAndGivenUpWithItsLinesAndClaims) {
  if (IsSkipped()) return;
  // Order 7 is the highest number, which makes 8 the next one for the first case below.
  sales_order(7, sales_status_order);
  GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 9);
  // The cases build on each other and their order matters. After 7 comes 8; the floor of 5 is
  // below the next number, so 9 follows; the floor of 100 is above it, so the number jumps to 100.
  // With the same customer, mode 0 gives an order and mode 1 a quote.
  const struct {
    const char* floor;
    std::int32_t relation;
    std::uint8_t mode;
    std::int64_t number;
    std::uint8_t status;
  } cases[] = {
      {"", 0, 0, 8, sales_status_quote},           // the next number; no relation: a quote as primed
      {"5", customer, 0, 9, sales_status_order},   // a floor below it changes nothing; a relation makes an order
      {"100", customer, 1, 100, sales_status_quote},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Ovlogic::PUTBASISVAR(1, "EersteVerkooporder", c.floor);
    VKO.clear();
    VKO.RELATIE = c.relation;
    const Outcome<std::int64_t> n = insert_sales_order(c.mode);
    ASSERT_TRUE(n) << n.message;
    EXPECT_EQ(*n, c.number);
    // Read back from the table, so that status and date are checked as stored and not as left in
    // the buffer.
    read_order(static_cast<std::int32_t>(c.number));
    EXPECT_EQ(VKO.STATUS.value(), c.status);
    EXPECT_EQ(VKO.DATUM.get_int(), rt::make_date(2026, 3, 9));
  }
  // TearDown resets the two stock controls but not this date, so the test clears it itself.
  GLO::BOEKINGSDATUM = 0;

  // The form holds the reservation of the order it gives up.
  start_again();
  ASSERT_TRUE(reserve_quietly("VKO", 1));
  // The second order is there to survive: its line and its claim of 3 must remain when the first
  // order goes with its own. World also leaves order 2 in VKO, so the discard has to go by the
  // number it is given.
  const auto world = [] {
    stock("100");
    order(1, sales_status_order, {{.number = "1", .ordered = "10"}, {.number = "2", .ordered = "5", .deliver = "5"}});
    order(2, sales_status_order, {{.number = "1", .ordered = "3", .deliver = "3"}});
  };
  all_or_nothing(world, [] { return discard_sales_order(1); });
  // The last failing round left a complete world behind, so the order can now be given up on the
  // real store and the result examined.
  ASSERT_TRUE(discard_sales_order(1));
  EXPECT_TRUE(lines(1).empty());
  VKO.NUMMER = 1;
  EXPECT_NE(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  EXPECT_EQ(lines(2), std::vector<std::string>{"1:3/0/3"});
  // The 15 claimed by order 1 are gone and the 3 of order 2 remain.
  EXPECT_EQ(sold(), "3/0");
  Ovlogic::UPDATEIPHOLD("VKO", 1, 3);
}

// Processing asks the checks in their order: negative stock first (its refusal waits for the
// others), the delivery stop, partial deliveries, then the credit room.
TEST_P(SalesOrders, ProcessingIsRefusedByTheFirstCheckThatFails) {
  if (IsSkipped()) return;
  // Each row changes as little as possible from the first one, which passes. A production order
  // refuses partial deliveries just as the customer's setting does, and with back orders of 0 that
  // setting does no harm. The blocked row records two messages, since the negative stock does not
  // end the checks at once.
  const struct {
    const char* what;
    const char* negative;
    std::vector<bool> answers;
    bool stop, no_partial, production;
    const char* back_orders;
    std::uint8_t credit;
    bool allowed;
    std::vector<std::string> asked;
  } cases[] = {
      {"all well", "", {}, false, false, false, "0", 0, true, {}},
      {"credit room", "", {}, false, false, false, "0", 1, false, {}},
      {"negative asked, yes", "S", {true}, false, false, false, "0", 0, true,
       {"Voorraadcontrole: Er ontstaat een negatieve voorraad voor artikel BOUT op regel 1. Wilt u doorgaan?"}},
      {"negative asked, no", "S", {false}, false, false, false, "0", 0, false,
       {"Voorraadcontrole: Er ontstaat een negatieve voorraad voor artikel BOUT op regel 1. Wilt u doorgaan?"}},
      {"negative blocked, then the stop", "B", {}, true, false, false, "0", 0, false,
       {"Voorraadcontrole: Er ontstaat een negatieve voorraad voor artikel BOUT op regel 1",
        "Leveringsstop: Er geldt een (tijdelijke) leveringsstop voor deze klant."}},
      {"no partial deliveries", "", {}, false, true, false, "2", 0, false,
       {"Deellevering: Deelleveringen niet toegestaan bij deze klant."}},
      {"no partial deliveries, none kept back", "", {}, false, true, false, "0", 0, true, {}},
      {"a production order", "", {}, false, false, true, "2", 0, false,
       {"Deellevering: Deelleveringen niet toegestaan bij deze klant."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_again();
    stock("4");
    // Two lines of 3 each fit alone, not together.
    order(1, sales_status_order, {{.number = "1", .ordered = "3", .deliver = "3"}, {.number = "2", .ordered = "3", .deliver = "3"}});
    // The order's customer as the case has him.
    REL.clear();
    REL.NUMMER = 200;
    REL.LEVERINGSSTOP = c.stop ? 1 : 0;
    REL.GEENDEELLEVERING = c.no_partial ? 1 : 0;
    seed(*Access::RELATIE);
    read_order(1);
    // These changes stay in VKO's buffer and are not stored, so may_process must find them there.
    // The relation has its own number 200 so that the credit check can be seen to receive the
    // order's customer.
    VKO.RELATIE = 200;
    VKO.PRODUCTIEORDER = c.production ? 1 : 0;
    GLO::VOORRAADCONTROLENEGATIEF = c.negative;
    std::vector<std::string> credit_asked;
    // The back orders and the total are passed in by the caller. The lines of this order hold no
    // back orders, so the 2 in some cases comes from this argument alone.
    const bool allowed = may_process(
        {.back_orders = dec(c.back_orders), .total_incl = dec("121")}, asker(c.answers),
        [&](std::int32_t relation, const rt::Decimal& amount) {
          // Records each call, so that the test sees whether the credit room was asked and with
          // what relation and amount. A result other than 0 refuses the order.
          credit_asked.push_back(std::to_string(relation) + " " + amount.normalized().to_string());
          return c.credit;
        });
    EXPECT_EQ(allowed, c.allowed);
    EXPECT_EQ(asked_, c.asked);
    // The credit room is asked last, in the base currency, only when everything else passed.
    const bool reached = c.allowed || (c.credit != 0);
    EXPECT_EQ(credit_asked, reached ? std::vector<std::string>{"200 121"} : std::vector<std::string>{});
  }
}

TEST(SalesLineFigures, TheAmountBasisIsTheLargerOfTheDeliveryAndWhatIsStillToCome) {
  // Still to come is ordered less earlier: 10 - 2 = 8 beats a delivery of 4, and a delivery of 12
  // beats 10. For negative quantities the larger means further from zero, so -7 wins over -5, and
  // -5 over -3.
  const struct {
    const char *ordered, *delivered, *earlier, *basis;
  } cases[] = {
      {"10", "4", "2", "8"}, {"10", "12", "0", "12"}, {"-5", "-7", "0", "-7"}, {"-5", "-3", "0", "-5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(amount_basis(dec(c.ordered), dec(c.delivered), dec(c.earlier)), dec(c.basis)) << c.ordered << " " << c.delivered;
}

// The article is in ART's buffer already, as the grid leaves it: nothing is read.
TEST(SalesLineFigures, TheCostIsWhatTheLineRecordedElseTheArticlesWarehousePriceAtTheRate) {
  // A recorded cost is for the whole line and is not multiplied: 40 - 2.50 = 37.50, or 93.8
  // percent. An open line costs price times quantity divided by the price unit: 2.50 x 10 / 1 =
  // 25.00, or 2.50 with a unit of 10. A delivery of 12 counts as 12 and gives 30.00. At rate 2 the
  // 25.00 becomes 12.50. An amount of 0 gives 0 percent, since there is nothing to divide by.
  const struct {
    const char* what;
    rt::DateNum moved;
    std::int32_t slip;
    const char *recorded, *article_price, *price_unit, *delivered, *amount, *rate;
    const char *cost, *margin, *percent;
  } cases[] = {
      {"moved: as recorded", 1, 0, "2.50", "9", "1", "10", "40", "1", "2.50", "37.50", "93.8"},
      {"on a slip: as recorded", 0, 70, "3", "9", "1", "10", "40", "1", "3.00", "37.00", "92.5"},
      {"open: the article's", 0, 0, "0", "2.50", "1", "10", "40", "1", "25.00", "15.00", "37.5"},
      {"a delivery above the order", 0, 0, "0", "2.50", "1", "12", "40", "1", "30.00", "10.00", "25.0"},
      {"priced per ten", 0, 0, "0", "2.50", "10", "10", "40", "1", "2.50", "37.50", "93.8"},
      {"no warehouse price", 0, 0, "0", "0", "1", "10", "40", "1", "0.00", "40.00", "100.0"},
      {"nothing to earn", 0, 0, "0", "2.50", "1", "10", "0", "1", "25.00", "-25.00", "0.0"},
      {"another currency", 0, 0, "0", "2.50", "1", "10", "40", "2", "12.50", "27.50", "68.8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ART.clear();
    ART.CODE = "BOUT";
    ART.MAGAZIJNPRIJS = dec(c.article_price);
    ART.EENHEIDPRIJS = dec(c.price_unit);
    REG.clear();
    REG.ARTIKEL = "BOUT";
    REG.BESTELD = dec("10");
    REG.GELEVERD = dec(c.delivered);
    REG.MAGAZIJNDATUM = c.moved;
    REG.VERKOOPPAKBON = c.slip;
    REG.MAGAZIJNPRIJS = dec(c.recorded);
    REG.BEDRAG = dec(c.amount);
    const bool base = std::string(c.rate) == "1";
    const Margin m = line_margin({.code = base ? "" : "USD", .rate = dec(c.rate), .rounding = cent(), .base = base});
    // Compared as text, so the number of decimals counts too: two for the amounts and one for the
    // percentage.
    EXPECT_EQ(m.cost.to_string(), c.cost);
    EXPECT_EQ(m.margin.to_string(), c.margin);
    EXPECT_EQ(m.percent.to_string(), c.percent);
  }
}

// A reset of the form settles the header: each case changes one thing from an order that needs
// nothing settled (shipping by hand, its own contact, a delivery after its date).
TEST_P(SalesOrders, AResetSettlesShippingCostsBlockContactAndDeliveryDate) {
  if (IsSkipped()) return;
  // Shipping method 1 leaves the costs to the user and method 2 does not, so a typed amount
  // survives only under method 1.
  for (const auto& [number, by_hand] : {std::pair{1, 1}, std::pair{2, 0}}) {
    VZW.clear();
    VZW.NUMMER = number;
    VZW.VERZENDKOSTENHANDMATIG = by_hand;
    seed(*Access::VERZENDWIJZE);
  }
  // Contact 7 belongs to the customer and contact 8 to the supplier, which makes 8 a contact that
  // an order of the customer may not keep.
  for (const auto& [number, relation] : {std::pair{7, customer}, std::pair{8, supplier}}) {
    PER.clear();
    PER.NUMMER = number;
    PER.RELATIE = relation;
    seed(*Access::PERSOON);
  }
  const rt::DateNum day = rt::make_date(2026, 3, 9);
  // A delivery date before the order date is raised to the order date, while an empty one stays
  // empty. Web and portal orders are blocked until approved. Without a shipping method the costs
  // become 0, and a contact goes if it is not the relation's own, also when there is no relation.
  const struct {
    const char* what;
    std::uint8_t status;
    bool approved;
    std::int32_t relation, method, contact;
    rt::DateNum delivery;
    const char* costs;
    std::int32_t blocked, kept_contact;
    rt::DateNum kept_delivery;
  } cases[] = {
      {"nothing to settle", sales_status_order, false, customer, 1, 7, day + 3, "12.5", 0, 7, day + 3},
      {"costs not by hand", sales_status_order, false, customer, 2, 7, day + 3, "0", 0, 7, day + 3},
      {"no method", sales_status_order, false, customer, 0, 7, day + 3, "0", 0, 7, day + 3},
      {"web order unapproved", sales_status_web, false, customer, 1, 7, day + 3, "12.5", 1, 7, day + 3},
      {"web order approved", sales_status_web, true, customer, 1, 7, day + 3, "12.5", 0, 7, day + 3},
      {"portal order unapproved", sales_status_portal, false, customer, 1, 7, day + 3, "12.5", 1, 7, day + 3},
      {"another relation's contact", sales_status_order, false, customer, 1, 8, day + 3, "12.5", 0, 0, day + 3},
      {"no relation, no contact", sales_status_order, false, 0, 1, 7, day + 3, "12.5", 0, 0, day + 3},
      {"delivery before the order", sales_status_order, false, customer, 1, 7, day - 1, "12.5", 0, 7, day},
      {"no delivery date", sales_status_order, false, customer, 1, 7, 0, "12.5", 0, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The order exists in the buffer alone. Clearing it for each case matters because settling
    // changes the same fields that the next case starts from.
    VKO.clear();
    VKO.STATUS = c.status;
    VKO.RELATIE = c.relation;
    VKO.VERZENDWIJZE = c.method;
    VKO.VERZENDKOSTEN = dec("12.5");
    VKO.PERSOON = c.contact;
    VKO.DATUM = day;
    VKO.LEVERDATUM = c.delivery;
    settle_sales_header(c.approved);
    EXPECT_EQ(VKO.VERZENDKOSTEN.value(), dec(c.costs));
    EXPECT_EQ(VKO.BLOKKADE.value(), c.blocked);
    EXPECT_EQ(VKO.PERSOON.value(), c.kept_contact);
    EXPECT_EQ(VKO.LEVERDATUM.get_int(), c.kept_delivery);
    // The relation's buffer follows the document.
    EXPECT_EQ(REL.NUMMER.value(), c.relation);
  }
}

TEST_P(SalesOrders, TheRelationsGroupNamesTheAdvanceInvoicesAccountOfAnOrder) {
  if (IsSkipped()) return;
  // Group 2 exists without an account and group 3, used by relation 203 below, does not exist.
  // Both must give 0, as must an order without a relation.
  for (const auto& [group, account] : {std::pair{1, 1800}, std::pair{2, 0}}) {
    GRP.clear();
    GRP.NUMMER = group;
    GRP.REKENINGVOORSCHOTNOTA = account;
    seed(*Access::GROEP);
  }
  for (const auto& [relation, group] : {std::pair{201, 1}, std::pair{202, 2}, std::pair{203, 3}}) {
    REL.clear();
    REL.NUMMER = relation;
    REL.GROEP = group;
    seed(*Access::RELATIE);
  }
  // Relation 201 has an account in its group and still gives 0 for a quote or a backorder: the
  // status has to be order.
  const struct {
    std::int32_t relation;
    std::uint8_t status;
    std::int32_t account;
  } cases[] = {
      {201, sales_status_order, 1800}, {201, sales_status_quote, 0}, {201, sales_status_backorder, 0},
      {202, sales_status_order, 0},    {203, sales_status_order, 0},  {0, sales_status_order, 0},
  };
  for (const auto& c : cases) {
    VKO.clear();
    VKO.RELATIE = c.relation;
    VKO.STATUS = c.status;
    EXPECT_EQ(advance_invoice_account(), c.account) << c.relation << " " << int(c.status);
  }
}

// After a price refresh for another relation the header takes what that relation names, and
// keeps its own where the relation names nothing.
TEST_P(SalesOrders, RepricingForAnotherRelationTakesItsValuesWhereItHasThem) {
  if (IsSkipped()) return;
  // Condition, method and region are replaced only if the relation has a value. The contact
  // follows the setting instead: "0" takes the relation's 44 and "1" leaves 0, so the old contact
  // 9 goes either way.
  const struct {
    const char* setting;
    std::int32_t condition, method;
    const char* region;
    std::int32_t kept_condition, kept_method, contact;
    const char* kept_region;
  } cases[] = {
      {"0", 2, 3, "NO", 2, 3, 44, "NO"},
      {"1", 0, 0, "", 1, 1, 0, "ZU"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    Ovlogic::PUTBASISVAR(1, "PresetContactPersoonOfferte", c.setting);
    VKO.clear();
    VKO.BETALINGSCONDITIE = 1;
    VKO.VERZENDWIJZE = 1;
    VKO.RAYON = "ZU";
    VKO.PERSOON = 9;
    REL.clear();
    REL.BETALINGSCONDITIE = c.condition;
    REL.VERZENDWIJZE = c.method;
    REL.RAYON = c.region;
    REL.AFLEVERADRES = 5;
    REL.KORTINGORDERFACTUUR = 3;
    REL.CONTACTPERSOON = 44;
    take_relation_after_repricing();
    EXPECT_EQ(VKO.BETALINGSCONDITIE.value(), c.kept_condition);
    EXPECT_EQ(VKO.VERZENDWIJZE.value(), c.kept_method);
    EXPECT_EQ(rt::rtrimmed(VKO.RAYON), c.kept_region);
    // Address and discount come from the relation in both cases, as the order had neither to begin
    // with.
    EXPECT_EQ(VKO.AFLEVERADRES.value(), 5);
    EXPECT_EQ(VKO.KORTING.value(), 3);
    EXPECT_EQ(VKO.PERSOON.value(), c.contact);
  }
}

TEST(PortalMessages, TheNewAddressAndThePostcodeAsADeliveryAddressKeepsThem) {
  const PortalAddress a = portal_address(
      "<Order><NewAddress><NAME>Boer</NAME><STREET>Dorpsstraat</STREET><NUMBER>12</NUMBER><SUFFIX>a</SUFFIX>"
      "<POSTALCODE>1234ab</POSTALCODE><CITY>Ede</CITY><COUNTRY>NL</COUNTRY></NewAddress></Order>  ");
  EXPECT_EQ(a.name + "|" + a.street + "|" + a.number + "|" + a.suffix + "|" + a.postcode + "|" + a.city + "|" + a.country,
            "Boer|Dorpsstraat|12|a|1234ab|Ede|NL");
  // Text that breaks off inside the element gives an empty street and not the part that was read,
  // and empty input gives the same.
  EXPECT_EQ(portal_address("<Order><NewAddress><STREET>Laan").street, "");
  EXPECT_EQ(portal_address("").street, "");
  const PortalTips tips = portal_tips("<Order><Adres><STREET>Laan</STREET><NUMBER>3</NUMBER><CITY>Zeist</CITY>"
                                      "<COUNTRY>NL</COUNTRY></Adres><Regel><PrijsAfwijking>4,10</PrijsAfwijking>"
                                      "</Regel></Order>");
  // The parts left out of this address still leave their blank, hence the two spaces before the
  // city. The price remains text with its decimal comma.
  EXPECT_EQ(tips.address, "Laan 3  Zeist (NL)");
  EXPECT_EQ(tips.price, "4,10");
  // A Dutch postcode gets one blank between digits and letters and keeps the case of its letters;
  // without letters just the blanks go. The German one is cut at its first blank, which drops the
  // city.
  const struct {
    const char* country;
    const char* given;
    const char* kept;
  } postcodes[] = {
      {"NL", "1234ab", "1234 ab"}, {"NL", "1234 AB ", "1234 AB"}, {"NL", "12 34", "1234"},
      {"DE", "D-12345 Berlin", "D-12345"}, {"BE", "1000", "1000"},
  };
  for (const auto& p : postcodes) EXPECT_EQ(delivery_postcode(p.country, p.given), p.kept) << p.given;
}

// Both acknowledgements land in the one extension row, which the first one makes; the address
// goes to the order's relation.
TEST_P(SalesOrders, APortalOrdersAcknowledgementsAreStoredInItsExtension) {
  if (IsSkipped()) return;
  order(1, sales_status_portal, {});
  // Nothing is flagged yet, since the order has no acknowledgement.
  EXPECT_EQ(portal_state().flagged, 0);
  const std::int32_t address =
      accept_portal_address({.name = "Boer", .street = "Laan", .number = "3", .postcode = "3701ab", .city = "Zeist",
                             .country = "NL"});
  // A result of 0 would mean that no address was made; otherwise it is the number of the new
  // address, which VKO takes over.
  ASSERT_NE(address, 0);
  EXPECT_EQ(VKO.AFLEVERADRES.value(), address);
  AFL.clear();
  AFL.NUMMER = address;
  // Fetching by relation and number together proves that the address was filed under the order's
  // customer.
  AFL.RELATIE = customer;
  ASSERT_EQ(Access::AFLEVERADRES->try_fetch(AFL.RelatieKey), Status::Ok);
  EXPECT_EQ(rt::rtrimmed(AFL.POSTCODE) + " " + rt::rtrimmed(AFL.PLAATS), "3701 ab Zeist");
  // The house number arrives as text and is stored as a number, while the postcode above has been
  // given its blank.
  EXPECT_EQ(AFL.HUISNUMMER.value(), 3);
  EXPECT_EQ(portal_state().acknowledged, 1);
  ASSERT_TRUE(accept_portal_price());
  // The acknowledgements add up: 1 for the address and 2 for the price make 3, so storing the
  // second must keep the first.
  EXPECT_EQ(portal_state().acknowledged, 3);
}

// Applies to the TEST_P cases, which run once per store with the store's name in the test name.
// The plain TEST cases above need no store and run once.
INSTANTIATE_TEST_SUITE_P(Stores, SalesOrders, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
