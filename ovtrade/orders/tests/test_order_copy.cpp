// The order copy and the price refresh of an order's lines, on both stores: the header and the
// status of a copy, each line as copied (left behind, reversed, priced again, drawing on a
// contract, VAT and account for another customer), the free-stock questions before anything is
// written, the claims of a credit copy; the price refresh's walk, its customer and currency
// rules; and both all of it or nothing when the store refuses a write.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/order_copy.h"
#include "ovtrade/orders/order_price_refresh.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/orders/tests/processing_world.h"

namespace ovtrade::orders::testing {
namespace {

// Checks copying a sales order and repricing its lines by running the real functions against a
// seeded database and comparing what is stored afterwards. The first two tests are plain tables
// that need no database; the others run once per store through a bool parameter. In most of them
// `source` writes order 1 directly, `copy` or `refresh_line_prices` acts on it, and `stored` reads
// the lines back as text. Records travel through shared global buffers (`VKO`, `REG`, `REL`), so a
// buffer must be filled or fetched again before it is relied on. Loops that write order 1 anew
// call `start_again` first, because its number is fixed.
TEST(OrderCopyRules, AQuoteStaysAQuoteWebStaysWebAndEveryOtherOrderBecomesAnOrder) {
  // Only 0 (quote) and 2 keep their status; 3, 4, 5 and 9 all become 4, so a finished order copies
  // as an open one. With `to_quote` set, the result is 0 whatever the source was.
  const struct {
    std::uint8_t from;
    bool to_quote;
    std::uint8_t status;
  } cases[] = {{0, false, 0}, {2, false, 2}, {3, false, 4}, {4, false, 4}, {5, false, 4},
               {9, false, 4}, {4, true, 0},  {9, true, 0},  {0, true, 0}};
  for (const auto& c : cases) EXPECT_EQ(copied_status(c.from, c.to_quote), c.status) << int(c.from) << c.to_quote;
}

// An error replaces the whole message and changes the title, passing its text on as it stands. The
// backorder variant speaks of an order alone, without "offerte", which fits the rule that a
// quote's stock is not checked.
TEST(OrderCopyRules, TheClosingMessageNamesTheNumberAndTheBackorder) {
  const struct {
    CopyOutcome outcome;
    const char* title;
    const char* text;
  } cases[] = {
      {{.number = 12}, "Voltooid", "De order/offerte is gekopieerd naar nummer 12"},
      {{.number = 12, .back_orders = true}, "Voltooid",
       "De order is gekopieerd naar nummer 12|Eén of meer regels zijn in backorder gezet"},
      {{.error = "Regel 2 kon niet worden gekopieerd."}, "Fout", "Regel 2 kon niet worden gekopieerd."},
  };
  for (const auto& c : cases) {
    const rt::Message m = copy_closing_message(c.outcome);
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.text, c.text);
  }
}

// `other` is seeded as a debtor and `prospect` as a prospect, both in group 20, so a line that
// takes over their VAT code and account shows as v1 a8100 instead of v2 a0.
constexpr std::int32_t other = 200, prospect = 300;

// A line as stored: what the copy and the refresh read.
struct Stored {
  // The defaults make a consistent line, 10 bolts at 4 giving 40, so a case states just what
  // differs. Nothing recalculates these values on the way in: a case that overrides `ordered`
  // alone still stores an amount of 40.
  const char* number = "1";
  std::string article = bolts;
  const char* ordered = "10";
  const char* delivered = "10";
  const char* back_order = "0";
  const char* price = "4";
  const char* amount = "40";
  std::int32_t slip = 0;
  std::uint8_t hidden = 0;
  std::uint16_t contract = 0;
};

class OrderCopy : public Processing {
protected:
  // Opens the extra files and seeds what the tests share. The expected texts depend on these
  // numbers: list price 6 against a stored 4, VAT code 1 and account 8100 for group 20, settings 2
  // and 3 for shipping and payment. Changing one of them means changing the expectations with it.
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::RELATIE, Access::ARTIKEL, Access::PRIJSVERKOOP, Access::PRIJSAFSPRAAK,
                                  Access::VERKOOPAFROEPCONTRACT, Access::VERKOOPAFROEPREGEL, Access::GROEP})
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    user_ = GLO::USER.get();
    GLO::BOEKINGSDATUM = day(2026, 3, 10);
    // Past this point there is only seeding, which is left out when `copied()` holds; opening the
    // files and setting the booking date must happen in either case and so stand above it.
    if (copied()) return;
    // The other customers' group books on its own VAT code and revenue account.
    GRP.clear();
    GRP.NUMMER = 20;
    GRP.SOORT = "D";
    GRP.BTWCODE = 1;
    GRP.REKENINGOPBRENGST = 8100;
    seed(*Access::GROEP);
    REL.clear();
    REL.NUMMER = customer;
    ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
    // The update needs the row as it was, so the clone has to be taken after the fetch and before
    // `SOORT` is changed in the same buffer.
    const std::unique_ptr<rt::Record> before = REL.clone();
    REL.SOORT = "D";
    ASSERT_EQ(Access::RELATIE->table_store()->update(Access::RELATIE->position().row, REL, before.get()), Status::Ok);
    // The zeros are deliberate gaps: this customer has no shipping method and the prospect below
    // has no payment condition, which makes the header test reach both fallbacks.
    relation(other, "D", "AB", 0, 1, 5);
    relation(prospect, "P", "CD", 1, 0, 0);
    Ovlogic::PUTBASISVAR(1, "Verzendwijze", "2");
    Ovlogic::PUTBASISVAR(1, "Betalingsconditie", "3");
    PRV.clear();
    PRV.ARTIKEL = bolts;
    PRV.VALUTA = "EUR";
    PRV.STAFFELS = "G";
    PRV.PRIJS = dec("6");
    seed(*Access::PRIJSVERKOOP);
  }
  // These globals outlive a single test, so a stock check, region restriction, user or date left
  // behind would alter the outcome of the next one.
  void TearDown() override {
    GLO::VOORRAADCONTROLE = "";
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    GLO::USER = user_;
    GLO::BOEKINGSDATUM = 0;
    Processing::TearDown();
  }

  static void relation(std::int32_t number, const char* kind, const char* region, std::uint8_t post,
                       std::uint8_t condition, std::uint8_t discount) {
    REL.clear();
    REL.NUMMER = number;
    REL.SOORT = kind;
    REL.NAAM = kind;
    REL.GROEP = 20;
    REL.RAYON = region;
    REL.VERZENDWIJZE = post;
    REL.BETALINGSCONDITIE = condition;
    REL.KORTINGORDERFACTUUR = discount;
    seed(*Access::RELATIE);
  }

  // A contract of the customer for bolts at 3.00.
  static void contract() {
    call_off_contract();
    call_off_line(11, bolts, "3", "0");
  }

  // Stores order 1 with discount 2 and inserts its lines straight into the table, leaving account
  // and unit price unset. That is why an untouched line reads back as "a0 u0". As the inserts
  // bypass the order logic, the stock row of bolts is brought up to date at the end; without that,
  // the claims and the index check would start from wrong sums.
  static void source(std::uint8_t status, const std::vector<Stored>& lines) {
    order({.number = 1, .status = status, .discount = 2, .lines = {}});
    for (const Stored& l : lines) {
      REG.clear();
      REG.VERKOOPORDER = 1;
      REG.VERKOOPORDERREGEL = dec(l.number);
      REG.ARTIKEL = l.article;
      REG.MAGAZIJN = l.article == bolts ? 1 : 0;
      REG.BESTELD = dec(l.ordered);
      REG.GELEVERD = dec(l.delivered);
      REG.BACKORDER = dec(l.back_order);
      REG.PRIJS = dec(l.price);
      REG.BEDRAG = dec(l.amount);
      REG.BTWCODE = 2;
      REG.VERKOOPPAKBON = l.slip;
      if (l.slip != 0) REG.VERKOOPPAKBONREGEL = dec(l.number);
      REG.VERBERGEN = l.hidden;
      REG.AFROEPCONTRACT = l.contract;
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    }
    ASSERT_TRUE(ovlogic::refresh_stock_row(bolts, 1));
  }

  // Runs the copy of order 1 with scripted answers. Each question takes the front of `answers_`,
  // and once the list is empty the answer is No, so a test that expects no question should also
  // check the size of `asked_`.
  CopyOutcome copy(const CopyChoices& c) {
    return copy_sales_order(1, c, [this](const rt::Message& q) {
      asked_.push_back(q.text);
      const bool yes = !answers_.empty() && answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return yes;
    });
  }

  // "number:ordered/backorder/delivered price amount vVAT aAccount uUnit", and "cContract".
  static std::vector<std::string> stored(std::int32_t order) {
    std::vector<std::string> out;
    REG.clear();
    REG.VERKOOPORDER = order;
    Access::REGEL->set_from(REG.OrderKey);
    const auto n = [](const rt::Decimal& d) { return d.normalized().to_string(); };
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == order) {
      std::string line = n(REG.VERKOOPORDERREGEL.value()) + ":" + n(REG.BESTELD.value()) + "/" +
                         n(REG.BACKORDER.value()) + "/" + n(REG.GELEVERD.value()) + " " + n(REG.PRIJS.value()) + " " +
                         n(REG.BEDRAG.value()) + " v" + std::to_string(REG.BTWCODE.value()) + " a" +
                         std::to_string(REG.REKENING.value()) + " u" + n(REG.EENHEIDPRIJS.value());
      if (REG.AFROEPCONTRACT.value() != 0) line += " c" + std::to_string(REG.AFROEPCONTRACT.value());
      out.push_back(line);
    }
    return out;
  }

  // `write` refused at each of its store writes in turn, each time in a fresh `world` on a
  // failing store of its own (it must answer false), `failed` checking what was left; first it
  // runs on a store that fails nothing (it must answer true).
  void refused_at_each_write(const std::function<void()>& world, const std::function<bool()>& write,
                             const std::function<void()>& failed) {
    // The bound starts out huge because the number of writes is not known yet. Pass 0 sets a
    // failure point that is not reached, counts the writes and lowers the bound to that count:
    // with 5 writes, passes 1 to 5 follow, failing at write 1, 2 and so on. The fatal assertions
    // in pass 0 also keep a broken dry run from looping a million times.
    int writes = 1 << 20;
    for (int at = 0; at <= writes; ++at) {
      SCOPED_TRACE(at);
      start_again();
      world();
      const auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
      use_store(failing);
      failing->fail_at(at == 0 ? 1 << 20 : at);
      const bool written = write();
      // The working store goes back before `failed` runs, since that callback reads the tables and
      // may even make a second copy that has to succeed.
      use_store(store_);
      if (at == 0) {
        ASSERT_TRUE(written);
        writes = failing->writes();
        // At least two writes are needed, or there would be no pass in which an earlier write has
        // to be undone.
        ASSERT_GE(writes, 2);
        continue;
      }
      EXPECT_FALSE(written);
      failed();
    }
  }

  static bool stock_index_sound() { return ovlogic::testing::index_rows() == ovlogic::testing::sums_over_lines(); }

  std::vector<bool> answers_;
  std::string user_;
};

// A supplier, an unknown number and zero are refused even without the region restriction. With it
// on, user "ABJ" may use `other`, whose region is "AB", but not `customer`, who is accepted when
// it is off.
TEST_P(OrderCopy, TheCustomerIsADebtorOrProspectOfTheUsersOwnRegion) {
  if (IsSkipped()) return;
  const struct {
    std::int32_t relation;
    bool own_orders;
    bool refused;
  } cases[] = {{customer, false, false}, {prospect, false, false}, {ovlogic::testing::supplier, false, true},
               {999, false, true},      {0, false, true},         {other, true, false},
               {customer, true, true}};
  GLO::USER = "ABJ";
  for (const auto& c : cases) {
    GLO::ALLEENEIGENORDERSFACTUREN = c.own_orders ? 1 : 0;
    EXPECT_EQ(copy_customer_refusal(c.relation), c.refused ? "U heeft een ongeldig nummer opgegeven." : "")
        << c.relation << " " << c.own_orders;
  }
}

// Without preferences the region stays empty and the rest comes from the source (1/1/2), although
// `other` has a region and discount of its own. The source has status 9, so these copies become
// orders, even the one for a prospect.
TEST_P(OrderCopy, TheHeaderComesFromTheSourceOrFromTheCustomersPreferences) {
  if (IsSkipped()) return;
  source(9, {Stored{}});
  const struct {
    std::int32_t relation;
    bool preferences;
    const char* header;  // region/shipping/payment/discount
  } cases[] = {
      {other, false, "/1/1/2"},
      // No shipping method of its own: the setting's; payment condition 1: the setting's.
      {other, true, "AB/2/3/5"},
      // No payment condition of its own: the source's.
      {prospect, true, "CD/1/1/0"},
  };
  // Order 1 is the source and the loop does not start again, so the copies must be numbered 2, 3
  // and 4 without a gap.
  std::int32_t expected = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const CopyOutcome o = copy({.relation = c.relation, .preferences = c.preferences});
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(o.number, expected++);
    VKO.clear();
    VKO.NUMMER = o.number;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    EXPECT_EQ(trimmed(VKO.RAYON) + "/" + std::to_string(VKO.VERZENDWIJZE.value()) + "/" +
                  std::to_string(VKO.BETALINGSCONDITIE.value()) + "/" + std::to_string(VKO.KORTING.value()),
              c.header);
    EXPECT_EQ(VKO.RELATIE.value(), c.relation);
    EXPECT_EQ(trimmed(VKO.REFERENTIE), "Ref 1");
    EXPECT_EQ(rt::DateNum(VKO.DATUM), day(2026, 3, 10));
    EXPECT_EQ(VKO.STATUS.value(), status_order);
  }
  // A quote stays a quote, also for a prospect.
  start_again();
  source(0, {Stored{}});
  const CopyOutcome o = copy({.relation = prospect});
  ASSERT_EQ(o.error, "");
  EXPECT_EQ(stored_status(o.number), status_quote);
  EXPECT_EQ(stored(o.number), std::vector<std::string>{"1:10/0/10 4 40 v1 a8100 u1"});
}

TEST_P(OrderCopy, EachLineAsCopied) {
  if (IsSkipped()) return;
  const struct {
    const char* what;
    std::vector<Stored> lines;
    CopyChoices choices;
    std::vector<std::string> copied;
  } cases[] = {
      {"a delivered line comes whole, one with a backorder stays behind",
       {{.number = "1", .delivered = "0", .slip = 500},
        {.number = "2", .delivered = "6", .back_order = "4", .slip = 500},
        {.number = "3", .article = service, .ordered = "2", .delivered = "2", .price = "50", .amount = "100"}},
       {.relation = customer},
       {"1:10/0/10 4 40 v2 a0 u1", "3:2/0/2 50 100 v2 a0 u1"}},
      {"reversed: the quantity and its amount, or the amount alone",
       {{.number = "1", .ordered = "5", .delivered = "5", .price = "10", .amount = "50"},
        {.number = "2", .article = "", .ordered = "0", .delivered = "0", .price = "0", .amount = "25"}},
       {.relation = customer, .reverse = true},
       {"1:-5/0/-5 10 -50 v2 a0 u1", "2:0/0/0 0 -25 v2 a0 u0"}},
      {"prices refreshed from the list, a hidden line not",
       {{.number = "1"}, {.number = "2", .price = "0", .amount = "0", .hidden = 1}},
       {.relation = customer, .refresh_prices = true},
       {"1:10/0/10 6 60 v2 a0 u1", "2:10/0/10 0 0 v2 a0 u0"}},
      {"another customer: VAT code and account only where there is a price or an amount",
       {{.number = "1"}, {.number = "2", .article = "", .ordered = "0", .delivered = "0", .price = "0", .amount = "0"}},
       {.relation = other},
       {"1:10/0/10 4 40 v1 a8100 u1", "2:0/0/0 0 0 v2 a0 u0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_again();
    source(9, c.lines);
    const CopyOutcome o = copy(c.choices);
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(stored(o.number), c.copied);
    EXPECT_TRUE(stock_index_sound());
  }
}

// The source line names no contract; the copy finds contract 11 by itself, and its price of 3 wins
// over the list price of 6, giving 10 x 3 = 30.
TEST_P(OrderCopy, ALineOfAnArticleUnderContractDrawsOnItAtItsPrice) {
  if (IsSkipped()) return;
  contract();
  source(9, {Stored{}});
  const CopyOutcome o = copy({.relation = customer, .refresh_prices = true});
  ASSERT_EQ(o.error, "");
  EXPECT_EQ(stored(o.number), std::vector<std::string>{"1:10/0/10 3 30 v2 a0 u1 c11"});
}

// Ten bolts free; the source is done, so its lines claim nothing.
TEST_P(OrderCopy, TheFreeStockIsAskedAboutBeforeAnythingIsWrittenOneStockPerArticleInLineOrder) {
  if (IsSkipped()) return;
  const struct {
    const char* control;
    std::vector<bool> answers;
    std::vector<std::string> copied;
    std::size_t questions;
    bool back_orders;
  } cases[] = {
      {"G", {}, {"1:6/0/6", "2:6/0/6", "3:5/0/5"}, 0, false},
      {"B", {}, {"1:6/0/6", "2:6/6/0", "3:5/5/0"}, 0, true},
      // Yes sends every later short line to backorder without asking again.
      {"S", {true}, {"1:6/0/6", "2:6/6/0", "3:5/5/0"}, 1, true},
      // No lets the line draw on the stock, and the next short line is asked about again.
      {"S", {false, false}, {"1:6/0/6", "2:6/0/6", "3:5/0/5"}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.answers.size()));
    start_again();
    stock(bolts, "10");
    source(9, {{.number = "1", .ordered = "6"}, {.number = "2", .ordered = "6"}, {.number = "3", .ordered = "5"}});
    GLO::VOORRAADCONTROLE = c.control;
    answers_ = c.answers;
    asked_.clear();
    const CopyOutcome o = copy({.relation = customer});
    ASSERT_EQ(o.error, "");
    std::vector<std::string> lines;
    // Cuts each line at its first blank, leaving number and quantities, as prices play no part
    // here.
    for (const std::string& l : stored(o.number)) lines.push_back(l.substr(0, l.find(' ')));
    EXPECT_EQ(lines, c.copied);
    EXPECT_EQ(asked_.size(), c.questions);
    for (const std::string& q : asked_) EXPECT_EQ(q, "Wilt u orderregel in backorder zetten?");
    EXPECT_EQ(o.back_orders, c.back_orders);
    EXPECT_TRUE(stock_index_sound());
  }
  // A quote is not checked.
  start_again();
  // The stored line still has the default delivered 10 and amount 40. The copy shows 60 and 60 x 4
  // = 240, so both are worked out afresh from the ordered quantity.
  source(0, {{.number = "1", .ordered = "60"}});
  GLO::VOORRAADCONTROLE = "B";
  const CopyOutcome o = copy({.relation = customer});
  EXPECT_FALSE(o.back_orders);
  EXPECT_EQ(stored(o.number), std::vector<std::string>{"1:60/0/60 4 240 v2 a0 u1"});
}

// The open source claims 10. The reversed copy adds -10, which brings the total to 0, and a normal
// copy adds 10 again, so a credit copy must release stock and not claim it a second time.
TEST_P(OrderCopy, ACreditCopyClaimsAsItsSignedLinesSay) {
  if (IsSkipped()) return;
  source(4, {Stored{}});
  EXPECT_EQ(sold(bolts), "10/0");
  ASSERT_EQ(copy({.relation = customer, .reverse = true}).error, "");
  EXPECT_EQ(sold(bolts), "0/0");
  ASSERT_EQ(copy({.relation = customer}).error, "");
  EXPECT_EQ(sold(bolts), "10/0");
  EXPECT_TRUE(stock_index_sound());
}

TEST_P(OrderCopy, AFailedWriteLeavesNoOrderAndUsesNoNumber) {
  if (IsSkipped()) return;
  std::string before;
  refused_at_each_write(
      [&] {
        source(4, {{.number = "1"}, {.number = "2", .article = service, .ordered = "1", .delivered = "1"}});
        // Taken anew in every pass, after the world is rebuilt, and shared by reference with the
        // check that follows the failed write.
        before = tables_text();
      },
      [&] {
        const CopyOutcome o = copy({.relation = other, .refresh_prices = true});
        return o.error.empty();
      },
      [&] {
        EXPECT_EQ(tables_text(), before);
        const CopyOutcome o = copy({.relation = other});
        EXPECT_EQ(o.error, "");
        // Number 2 directly after a failed attempt proves that the attempt did not use up a
        // number.
        EXPECT_EQ(o.number, 2);
      });
}

// No order 42 exists, so the copy ends with the general error and number 0, which callers can tell
// from a real order number.
TEST_P(OrderCopy, AMissingSourceIsTold) {
  if (IsSkipped()) return;
  const CopyOutcome o = copy_sales_order(42, {.relation = customer}, [](const rt::Message&) { return false; });
  EXPECT_EQ(o.error, "De order/offerte kan niet worden gekopieerd");
  EXPECT_EQ(o.number, 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderCopy, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

// ---- The price refresh ------------------------------------------------------------------------

class PriceRefresh : public OrderCopy {
protected:
  // Order 1 with a line to price, a delivered one, a hidden one with an amount, a text line
  // with an amount and a line on the customer's contract.
  void world(std::uint8_t status = 4) {
    contract();
    source(status, {{.number = "1"},
                    {.number = "2", .slip = 500},
                    {.number = "3", .price = "0", .amount = "12.50", .hidden = 1},
                    {.number = "4", .article = "", .ordered = "0", .delivered = "0", .price = "0", .amount = "5"},
                    {.number = "5", .price = "3", .amount = "30", .contract = 11}});
    // The refresh is given just a customer and a currency and takes the order itself from the
    // `VKO` buffer, so the header must be loaded before each call.
    read_order();
  }
  static void read_order() {
    VKO.clear();
    VKO.NUMMER = 1;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  }
};

TEST_P(PriceRefresh, OnlyTheLinesStillToDeliverArePricedAgainAndAHiddenLineLosesItsAmount) {
  if (IsSkipped()) return;
  const struct {
    std::int32_t relation;
    const char* first;  // line 1 after the refresh
  } cases[] = {{customer, "1:10/0/10 6 60 v2 a0 u1"}, {other, "1:10/0/10 6 60 v1 a8100 u1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relation);
    start_again();
    world();
    const RefreshOutcome o = refresh_line_prices(c.relation, "EUR");
    ASSERT_TRUE(o.written) << o.refused;
    EXPECT_EQ(o.changed, c.relation != customer);
    EXPECT_EQ(VKO.RELATIE.value(), c.relation) << "left in the buffer for the form";
    EXPECT_EQ(stored(1), (std::vector<std::string>{c.first, "2:10/0/10 4 40 v2 a0 u0", "3:10/0/10 0 0 v2 a0 u0",
                                                   "4:0/0/0 0 5 v2 a0 u0", "5:10/0/10 3 30 v2 a0 u0 c11"}));
  }
}

// The status is read from the `VKO` buffer, so no order needs to be stored. A prospect passes with
// status 0 and is refused with status 4, which is stricter than the check for a copy.
TEST_P(PriceRefresh, AQuoteMayGoToAProspectAnOrderOnlyToADebtorOfTheOwnRegion) {
  if (IsSkipped()) return;
  const struct {
    std::uint8_t status;
    std::int32_t relation;
    bool own_orders;
    bool refused;
  } cases[] = {{0, prospect, false, false}, {4, prospect, false, true}, {4, other, false, false},
               {0, ovlogic::testing::supplier, false, true},  {4, 999, false, true},      {4, other, true, false},
               {4, customer, true, true}};
  GLO::USER = "ABJ";
  for (const auto& c : cases) {
    VKO.clear();
    VKO.STATUS = c.status;
    GLO::ALLEENEIGENORDERSFACTUREN = c.own_orders ? 1 : 0;
    EXPECT_EQ(refresh_customer_refusal(c.relation), c.refused ? "U heeft ongeldige debiteur (of prospect) opgegeven." : "")
        << int(c.status) << " " << c.relation << " " << c.own_orders;
  }
}

TEST_P(PriceRefresh, AnotherCurrencyIsRefusedWhileASkippedLineKeepsAPriceOrAnAmount) {
  if (IsSkipped()) return;
  const auto dollars = [] {
    VAL.clear();
    VAL.CODE = "USD";
    VAL.KOERS = dec("0.9");
    seed(*Access::VALUTA);
  };
  dollars();
  world();
  const std::string before = tables_text();
  const RefreshOutcome refused = refresh_line_prices(customer, "USD");
  EXPECT_FALSE(refused.written);
  EXPECT_EQ(refused.refused, "De valuta kan niet worden gewijzigd: regel 2 behoudt zijn prijs en bedrag in de huidige valuta.");
  EXPECT_EQ(tables_text(), before);
  EXPECT_EQ(trimmed(VKO.VALUTA), "EUR");
  // With only lines it prices (and the hidden one, zeroed), the currency changes.
  start_again();
  dollars();
  source(4, {{.number = "1"}, {.number = "3", .price = "0", .amount = "12.50", .hidden = 1}});
  read_order();
  const RefreshOutcome o = refresh_line_prices(customer, "USD");
  ASSERT_TRUE(o.written) << o.refused;
  EXPECT_TRUE(o.changed);
  EXPECT_EQ(trimmed(VKO.VALUTA), "USD");
}

TEST_P(PriceRefresh, ALineThatCannotBeWrittenLeavesEveryLineAsItWas) {
  if (IsSkipped()) return;
  std::string before;
  refused_at_each_write(
      [&] {
        world();
        before = tables_text();
      },
      [&] {
        read_order();
        const RefreshOutcome o = refresh_line_prices(other, "EUR");
        // On failure the header buffer must show the old customer again; otherwise a later save of
        // the form could store a customer whose prices were not written.
        if (!o.written) {
          EXPECT_FALSE(o.refused.empty());
          EXPECT_EQ(VKO.RELATIE.value(), customer);
        }
        return o.written;
      },
      [&] { EXPECT_EQ(tables_text(), before); });
}

// A derived fixture is a suite of its own in GoogleTest and does not inherit the instantiation
// above; without this one its tests would not run.
INSTANTIATE_TEST_SUITE_P(Drivers, PriceRefresh, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
