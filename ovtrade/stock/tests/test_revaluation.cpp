// The revaluation at new warehouse prices without its window, on both stores: which articles
// take part and at what price, the differences per stock account balanced on the price
// differences, a concept run that writes nothing, a definitive run kept whole or not at all,
// its refusals before any write, a stop part-way, and the stock accounts holding the stock's
// value through it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/import_posting.h"
#include "ovtrade/stock/mutation.h"
#include "ovtrade/stock/price_history.h"
#include "ovtrade/stock/revaluation.h"
#include "ovtrade/stock/tests/held_lines.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "tests/program.h"
#include "tests/seed.h"

namespace ovtrade::stock::revaluation_testing {
namespace {

using testing::HeldLines;

using orders::testing::cost_account;
using orders::testing::day;
using orders::testing::memo_journal;
using orders::testing::stock_account;
using ovlogic::testing::dec;
using rt::Decimal;
using rt::data::Status;

// 8000 is the balancing account of the runs; stock_balance() leaves it out, so a revaluation shows
// there as a rise or fall of the three stock accounts.
constexpr std::int32_t second_stock = 3001, third_stock = 3002, differences = 8000;
// Groups: 10 and 40 book on 3000, 20 on 3001, 30 on 3002, 60 on an account not in the chart,
// 70 on none.
constexpr std::int32_t missing_account = 3999;

// Prices and quantities are text so that each case reads as it would be typed; put() turns them
// into decimals. A negative stock is brought in as a removal.
struct Article {
  const char* code;
  std::int16_t group;
  const char* price;    // ART:Magazijnprijs
  // "0" leaves the article out of a run, "-1" sets its warehouse price to 0.
  const char* pending;  // ART:Mutatieprijs
  const char* stock;    // in warehouse 1
  // The number of pieces the price is for: 250 pieces at a difference of 2.50 per 100 give 250 *
  // 2.50 / 100 = 6.25. With multiply set it is a factor instead: 3 pieces at 1.00 with unit 10
  // give 30.00.
  const char* unit = "1";
  bool multiply = false;
};

// Fixture for runs of revalue() on a small administration. put() books an article's stock on its
// group's account, so that the ledger and the stock's value agree before a run; the readers below
// turn tables and results into short strings that a case can list literally.
class Revaluing : public orders::testing::Processing {
protected:
  // Some tests call TearDown() and SetUp() themselves to start a case afresh, so all that a case
  // relies on has to be set here again.
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    GLO::BOEKINGSDATUM = day(2026, 3, 10);
    GLO::BOEKJAAR = 2026;
    // The runs raise this flag to 1 while they work; the tests check that it is back at 0 after
    // success, refusal and failure alike.
    GLO::WEBSYNCEXCLUDE = 0;
    // The tables exist, as in an administration: made at their first opening, they would wait
    // for another's transaction as any other write.
    for (rt::FileManager* file : {Access::ARTIKELMUTATIEMAGAZIJNPRIJS, Access::GROEP, Access::SCHEMA}) {
      ASSERT_EQ(file->open(), rt::Severity::Benign);
      file->close();
    }
    // The globals above are set on every call; the rows and settings below are skipped when
    // copied() holds.
    if (copied()) return;
    for (const auto& [account, name] : std::vector<std::pair<std::int32_t, const char*>>{
             {second_stock, "Voorraad B"}, {third_stock, "Voorraad C"}, {differences, "Prijsverschillen"}}) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = name;
      seed(*Access::SCHEMA);
    }
    // These accounts must agree with account_of(), which put() uses to book the opening stock.
    // Group 10 is not among the rows seeded here.
    for (const auto& [group, account] : std::vector<std::pair<std::int16_t, std::int32_t>>{
             {20, second_stock}, {30, third_stock}, {40, stock_account}, {60, missing_account}, {70, 0}}) {
      GRP.clear();
      GRP.NUMMER = group;
      GRP.NAAM = "Groep " + std::to_string(group);
      GRP.SOORT = "A";
      GRP.REKENING = account;
      seed(*Access::GROEP);
    }
    // The account that the header of a booked entry is expected to carry.
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", std::to_string(orders::testing::closing_account));
    // With "1" a definitive run books its entry; with "0" it changes the prices but leaves the
    // journal alone.
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "VoorraadCorrectBoeking", "1");
  }
  // The article at its warehouse price with its stock brought in by a mutation (its value
  // booked on the group's stock account against the cost account), then its pending price.
  static void put(const Article& a) {
    ART.clear();
    ART.CODE = a.code;
    ART.OMSCHRIJVING = std::string("Artikel ") + a.code;
    ART.GROEP = a.group;
    // Marks the article as one that stock_value() counts.
    ART.VOORRAAD = 1;
    ART.MAGAZIJNPRIJS = dec(a.price);
    ART.EENHEIDPRIJS = dec(a.unit);
    ART.EENHEIDPRIJSVERMENIGVULDIGING = a.multiply ? 1 : 0;
    seed(*Access::ARTIKEL);
    const Decimal stock = dec(a.stock);
    // Without stock there is nothing to bring in, and the article starts with no entry of its own.
    if (!stock.is_zero()) {
      StockMutation m;
      // The sign goes into the kind of mutation and the quantity is passed as an absolute value:
      // "-3" becomes a removal of 3.
      m.kind = stock < Decimal(0) ? remove_stock : add_stock;
      m.article = a.code;
      m.warehouse = 1;
      (m.kind == add_stock ? m.to : m.from) = 1;
      m.quantity = stock.abs();
      // Before the runs' date of 15 March, so the stock is there when they take place.
      m.date = day(2026, 3, 2);
      m.description = "Beginstand";
      m.journal = memo_journal;
      m.stock_account = account_of(a.group);
      m.correction_account = cost_account;
      // A group without a usable account takes its stock unbooked.
      m.correction_booking = m.stock_account == stock_account || m.stock_account == second_stock ||
                             m.stock_account == third_stock;
      // Groups 60 and 70 come here with 3999 and 0. The mutation gets an existing account although
      // nothing is booked, so their stock has value without a ledger balance; a test that gives
      // them stock cannot compare stock_balance() with stock_value().
      if (!m.correction_booking) m.stock_account = stock_account;
      const ovlogic::Outcome<MutationPosted> posted = post_mutation(m);
      ASSERT_TRUE(posted) << a.code << ": " << posted.message;
    }
    // The article is fetched again after the mutation, so that the update rewrites the row as it
    // is now stored and changes nothing but the pending price.
    ART.clear();
    ART.CODE = a.code;
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.MUTATIEPRIJS = dec(a.pending);
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    Access::ARTIKEL->close();
  }
  // Mirrors the accounts of the group rows; a group added in SetUp() needs its case here too, or
  // its stock comes in unbooked.
  static std::int32_t account_of(std::int16_t group) {
    switch (group) {
      case 10: case 40: return stock_account;
      case 20: return second_stock;
      case 30: return third_stock;
      case 60: return missing_account;
      default: return 0;
    }
  }

  // The starting point of the runs: every group and article, prices taken from the pending ones. A
  // case changes just the fields it is about. The date differs from the booking date in the
  // globals, so a history row or entry dated wrongly shows.
  static RevaluationRun definitive_run() {
    return {.definitive = true, .date = day(2026, 3, 15), .journal = memo_journal, .account = differences,
            .description = "Mutatie magazijnprijs"};
  }

  // "code price/pending" of every article the test made, in code order.
  static std::vector<std::string> prices() {
    // The three articles of the underlying world are left out, so that a case lists its own. "A6
    // 3.00/4.00" is an article still waiting for its new price, "A6 4.00/0.00" one that has been
    // done.
    std::vector<std::string> out;
    const rt::OpenGuard use(*Access::ARTIKEL);
    Access::ARTIKEL->set(&ART.CodeKey);
    while (Access::ARTIKEL->try_next() == Status::Ok)
      if (const std::string code = rt::stripped(ART.CODE.get_text());
          code != orders::testing::bolts && code != orders::testing::drill && code != orders::testing::service)
        out.push_back(code + " " + ART.MAGAZIJNPRIJS.value().to_string() + "/" +
                    ART.MUTATIEPRIJS.value().to_string());
    return out;
  }
  // "code old>new on date" of every history row.
  static std::vector<std::string> history() {
    // Rows come in article order, whatever order the run handled them in.
    std::vector<std::string> out;
    const rt::OpenGuard use(*Access::ARTIKELMUTATIEMAGAZIJNPRIJS);
    Access::ARTIKELMUTATIEMAGAZIJNPRIJS->set(&AMM.ArtikelKey);
    while (Access::ARTIKELMUTATIEMAGAZIJNPRIJS->try_next() == Status::Ok)
      out.push_back(rt::stripped(AMM.ARTIKEL.get_text()) + " " + AMM.MAGAZIJNPRIJSOUD.value().to_string() + ">" +
                    AMM.MAGAZIJNPRIJSNIEUW.value().to_string() + " " + shown_date(AMM.DATUM));
    return out;
  }
  // The lines of entry `id`: "line account:amount".
  static std::vector<std::string> entry_lines(std::int32_t id) {
    std::vector<std::string> out;
    // Positions on the first line with this id and reads on until the id changes, so lines of
    // later entries stay out.
    GBJ.clear();
    GBJ.ID = id;
    Access::GROOTBOEKJOURNAAL->set_from(GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok && GBJ.ID.value() == id)
      out.push_back(GBJ.REGEL.value().normalized().to_string() + " " + std::to_string(GBJ.REKENING.value()) + ":" +
                    GBJ.BEDRAG.value().to_string());
    return out;
  }
  // Besides listing the lines it checks each one: the amount is debit less credit and at least one
  // side is zero, so -100.00 stands for a credit of 100.00.
  static std::vector<std::string> journal_of(const Revaluation& r) {
    std::vector<std::string> out;
    for (const RevaluationEntryLine& l : r.journal) {
      out.push_back(std::to_string(l.account) + ":" + l.amount.to_string());
      EXPECT_EQ(l.debit - l.credit, l.amount);
      EXPECT_TRUE(l.debit.is_zero() || l.credit.is_zero());
    }
    return out;
  }
  // Keeps the order of the run, which goes by group, unlike prices() and history(), which go by
  // article code.
  static std::vector<std::string> shown_of(const Revaluation& r) {
    std::vector<std::string> out;
    for (const RevaluedArticle& a : r.articles)
      if (a.shown) out.push_back(rt::stripped(a.code) + ":" + a.difference.to_string());
    return out;
  }
  // A picture of the four tables that a run is checked on; equal text before and after means
  // nothing in them changed. A change to another table would not show here.
  static std::string all_tables() {
    return ovlogic::testing::tables_text({Access::ARTIKEL, Access::ARTIKELMUTATIEMAGAZIJNPRIJS,
                                          Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
  }
  // The stock accounts' balance and the stock's value at the articles' warehouse prices.
  static Decimal stock_balance() {
    // Adds up the balances of 2026 over periods 0 to 13. An unreadable balance counts as 999999,
    // so that it breaks the comparison instead of passing for an empty account.
    Decimal sum;
    for (const std::int32_t account : {stock_account, second_stock, third_stock})
      sum += ovlogic::ledger_balance(2026, account, 0, 13).value_or(Decimal(999999));
    return sum;
  }
  // Worked out from the articles and their stock, without the ledger, so that it is an independent
  // check on stock_balance().
  static Decimal stock_value() {
    Decimal sum;
    const ovlogic::StockWalk walk = ovlogic::stock_walk(0, 0, true);
    const rt::OpenGuard use(*Access::ARTIKEL);
    Access::ARTIKEL->set(&ART.CodeKey);
    // The articles are copied out first and valued after the loop, so nothing read while valuing
    // can move the position in ARTIKEL or change the ART record under it.
    std::vector<std::tuple<std::string, Decimal, Decimal, bool>> articles;
    while (Access::ARTIKEL->try_next() == Status::Ok)
      if (ART.VOORRAAD.value() != 0)
        articles.emplace_back(ART.CODE.str(), ART.MAGAZIJNPRIJS.value(), ART.EENHEIDPRIJS.value(),
                              ART.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0);
    for (const auto& [code, price, unit, multiply] : articles)
      sum += ovlogic::warehouse_value(price, walk(code).value_or(ovlogic::StockFigures{}).technical, unit, multiply);
    return sum;
  }
};

// Each case runs twice on the same rows, first as a concept and then definitively. That works
// because the concept leaves the tables untouched, which is checked in between.
TEST_P(Revaluing, EachCaseTakesItsArticlesAtTheirNewPriceAndBooksTheDifferences) {
  const auto with = [](const std::function<void(RevaluationRun&)>& change) {
    RevaluationRun run = definitive_run();
    change(run);
    return run;
  };
  const auto as_is = [](RevaluationRun&) {};
  // The amounts follow from price difference times stock. For B1 to B4: 10.00 and 5.00 land
  // together on 3000, while 5.00 and -5.00 on 3001 cancel and give no line, which leaves
  // 3000:15.00 against 8000:-15.00.
  const struct {
    const char* name;
    std::vector<Article> articles;
    RevaluationRun run;
    std::vector<std::string> shown, journal, prices, history;
    // False where no line is left to book: no stock, equal prices, or no article taking part. The
    // prices may have changed all the same.
    bool booked;
  } cases[] = {
      {"old 10.00, new 12.50 on 40 pieces: 100.00 on the stock account, credited on the differences",
       {{"A1", 10, "10.00", "12.50", "40"}}, with(as_is), {"A1:100.00"}, {"3000:100.00", "8000:-100.00"},
       {"A1 12.50/0.00"}, {"A1 10.00>12.50 15-03-2026"}, true},
      {"a price per 100 pieces, 250 pieces: 6.25; multiplied per 10, 3 pieces: 30.00",
       {{"A2", 10, "10.00", "12.50", "250", "100"}, {"A3", 10, "1.00", "2.00", "3", "10", true}}, with(as_is),
       {"A2:6.25", "A3:30.00"}, {"3000:36.25", "8000:-36.25"}, {"A2 12.50/0.00", "A3 2.00/0.00"},
       {"A2 10.00>12.50 15-03-2026", "A3 1.00>2.00 15-03-2026"}, true},
      {"a pending price equal to the price: not shown, cleared, no history",
       {{"A4", 10, "5.00", "5.00", "7"}}, with(as_is), {}, {}, {"A4 5.00/0.00"}, {}, false},
      {"no stock: the new price and its history, no line", {{"A5", 10, "3.00", "4.00", "0"}}, with(as_is),
       {"A5:0.00"}, {}, {"A5 4.00/0.00"}, {"A5 3.00>4.00 15-03-2026"}, false},
      {"zero stock only: an article with stock keeps its price and its pending price",
       {{"A6", 10, "3.00", "4.00", "5"}, {"A7", 10, "3.00", "4.00", "0"}},
       with([](RevaluationRun& r) { r.zero_stock_only = true; }), {"A7:0.00"}, {},
       {"A6 3.00/4.00", "A7 4.00/0.00"}, {"A7 3.00>4.00 15-03-2026"}, false},
      {"two groups on one stock account share a line; a group whose differences cancel has none",
       {{"B1", 10, "1.00", "2.00", "10"}, {"B2", 40, "1.00", "1.50", "10"}, {"B3", 20, "1.00", "2.00", "5"},
        {"B4", 20, "2.00", "1.00", "5"}},
       // In group order: 10, 20, then 40.
       with(as_is), {"B1:10.00", "B3:5.00", "B4:-5.00", "B2:5.00"}, {"3000:15.00", "8000:-15.00"},
       {"B1 2.00/0.00", "B2 1.50/0.00", "B3 2.00/0.00", "B4 1.00/0.00"},
       {"B1 1.00>2.00 15-03-2026", "B2 1.00>1.50 15-03-2026", "B3 1.00>2.00 15-03-2026",
        "B4 2.00>1.00 15-03-2026"},
       true},
      {"a pending price of -1 sets the price to 0", {{"C1", 20, "2.00", "-1", "10"}}, with(as_is), {"C1:-20.00"},
       {"3001:-20.00", "8000:20.00"}, {"C1 0.00/0.00"}, {"C1 2.00>0.00 15-03-2026"}, true},
      {"a caller's price replaces the pending one; -1 is 0; a pending price of 0 takes no part",
       {{"C2", 10, "2.00", "7.00", "10"}, {"C3", 10, "2.00", "0", "10"}},
       with([](RevaluationRun& r) { r.article = "C2"; r.price = dec("-1"); }), {"C2:-20.00"},
       {"3000:-20.00", "8000:20.00"}, {"C2 0.00/0.00", "C3 2.00/0.00"}, {"C2 2.00>0.00 15-03-2026"}, true},
      {"a caller's price for an article without a pending price changes nothing",
       {{"C3", 10, "2.00", "0", "10"}}, with([](RevaluationRun& r) { r.article = "C3"; r.price = dec("9.00"); }),
       {}, {}, {"C3 2.00/0.00"}, {}, false},
      {"one group: the others keep their pending prices",
       {{"D1", 10, "1.00", "2.00", "1"}, {"D2", 30, "1.00", "3.00", "2"}},
       with([](RevaluationRun& r) { r.group = 30; }), {"D2:4.00"}, {"3002:4.00", "8000:-4.00"},
       {"D1 1.00/2.00", "D2 3.00/0.00"}, {"D2 1.00>3.00 15-03-2026"}, true},
      {"one article, its code in other letters", {{"E1", 10, "1.00", "2.00", "1"}, {"E2", 10, "1.00", "2.00", "1"}},
       with([](RevaluationRun& r) { r.article = "e2"; }), {"E2:1.00"}, {"3000:1.00", "8000:-1.00"},
       {"E1 1.00/2.00", "E2 2.00/0.00"}, {"E2 1.00>2.00 15-03-2026"}, true},
      {"the price differences on a stock account: its own balancing line",
       {{"F1", 10, "1.00", "3.00", "1"}}, with([](RevaluationRun& r) { r.account = stock_account; }),
       {"F1:2.00"}, {"3000:2.00", "3000:-2.00"}, {"F1 3.00/0.00"}, {"F1 1.00>3.00 15-03-2026"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case. The framework has already called SetUp() once and calls
    // TearDown() at the end, so the pair in this order keeps the calls balanced.
    TearDown();
    SetUp();
    for (const Article& a : c.articles) put(a);
    const Decimal value_before = stock_value();
    // Checks the world itself before the run, so that a difference found afterwards can be laid to
    // the run.
    ASSERT_EQ(stock_balance(), value_before);

    // The concept prints what the definitive run books, and writes nothing.
    RevaluationRun trial_run = c.run;
    trial_run.definitive = false;
    const std::string before = all_tables();
    const ovlogic::Outcome<Revaluation> trial = revalue(trial_run);
    ASSERT_TRUE(trial) << trial.message;
    EXPECT_EQ(all_tables(), before);
    // A concept has no closing text and no entry number, because nothing was booked.
    EXPECT_EQ(trial->closing, "");
    EXPECT_EQ(trial->entry, 0);

    const ovlogic::Outcome<Revaluation> done = revalue(c.run);
    ASSERT_TRUE(done) << done.message;
    EXPECT_EQ(shown_of(*trial), c.shown);
    EXPECT_EQ(shown_of(*done), c.shown);
    EXPECT_EQ(journal_of(*trial), c.journal);
    EXPECT_EQ(journal_of(*done), c.journal);
    EXPECT_EQ(prices(), c.prices);
    EXPECT_EQ(history(), c.history);
    EXPECT_EQ(done->entry != 0, c.booked);
    if (c.booked) {
      EXPECT_EQ(done->closing, "Geboekt in dagboek 90 boekstuknummer " + std::to_string(done->document));
      std::vector<std::string> want;
      // The stored lines are numbered from 1 in the order of the run's journal: "3000:100.00" is
      // expected as "1 3000:100.00".
      for (std::size_t i = 0; i < c.journal.size(); ++i) want.push_back(std::to_string(i + 1) + " " + c.journal[i]);
      EXPECT_EQ(entry_lines(done->entry), want);
    } else {
      EXPECT_EQ(done->closing, "Journaalpost niet geboekt");
    }
    // The stock accounts follow the stock's value at the new prices (unless the differences
    // went to a stock account themselves).
    if (c.run.account == differences) {
      EXPECT_EQ(stock_balance(), stock_value());
    }
    EXPECT_EQ(GLO::WEBSYNCEXCLUDE, 0);
  }
}

// G1 gives 3 * 1.00 and G2 1 * -1.00, so group 10 totals 2.00; G3 gives 2 * 1.00 for group 20.
// Together that is 4.00, credited in one line.
TEST_P(Revaluing, GroupFootersAndTheEntryAsTheReportShowsThem) {
  for (const Article& a : {Article{"G1", 10, "1.00", "2.00", "3"}, Article{"G2", 10, "2.00", "1.00", "1"},
                           Article{"G3", 20, "4.00", "5.00", "2"}})
    put(a);
  const ovlogic::Outcome<Revaluation> done = revalue(definitive_run());
  ASSERT_TRUE(done) << done.message;
  ASSERT_EQ(done->groups.size(), 2u);
  EXPECT_EQ(done->groups[0].group, 10);
  EXPECT_EQ(done->groups[0].account, stock_account);
  EXPECT_EQ(done->groups[0].total, dec("2.00"));
  EXPECT_EQ(done->groups[1].name, "Groep 20");
  EXPECT_EQ(done->groups[1].total, dec("2.00"));
  EXPECT_EQ(done->total, dec("4.00"));
  // One line for each of the two stock accounts, then the balancing line last.
  ASSERT_EQ(done->journal.size(), 3u);
  EXPECT_EQ(done->journal[2].name, "Prijsverschillen");
  EXPECT_EQ(done->journal[2].credit, dec("4.00"));
  // The header as a memorial entry made in the entry form.
  DBJ.clear();
  DBJ.ID = done->entry;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), Status::Ok);
  EXPECT_EQ(DBJ.DAGBOEK.value(), memo_journal);
  // The period follows from the run's date in March.
  EXPECT_EQ(DBJ.PERIODE.value(), 3);
  EXPECT_EQ(DBJ.DATUM, day(2026, 3, 15));
  EXPECT_EQ(rt::stripped(DBJ.OMSCHRIJVING.get_text()), "Mutatie magazijnprijs");
  EXPECT_EQ(DBJ.REKENING.value(), orders::testing::closing_account);
}

TEST_P(Revaluing, WithoutCorrectionBookingsThePricesChangeAndNoEntryIsBooked) {
  put({"H1", 10, "1.00", "2.00", "4"});
  // The opening stock is already booked by then; the setting changes just what the run itself
  // does.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "VoorraadCorrectBoeking", "0");
  const std::string journal_before =
      ovlogic::testing::tables_text({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
  const ovlogic::Outcome<Revaluation> done = revalue(definitive_run());
  ASSERT_TRUE(done) << done.message;
  EXPECT_EQ(done->closing, "Journaalpost niet geboekt");
  EXPECT_EQ(journal_of(*done), (std::vector<std::string>{"3000:4.00", "8000:-4.00"}));  // printed all the same
  // Compares the two journal tables alone, since the article and its history are meant to change
  // in this run.
  EXPECT_EQ(ovlogic::testing::tables_text({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}), journal_before);
  EXPECT_EQ(prices(), (std::vector<std::string>{"H1 2.00/0.00"}));
  EXPECT_EQ(history().size(), 1u);
}

// K2 and K3 have stock in groups without a usable account, K4 has none. The first three cases keep
// to group 10, whose account is in order, so that the refusal comes from the field they spoil. The
// run over all groups meets 60 before 70 and names that one.
TEST_P(Revaluing, AMissingAccountOrJournalRefusesTheRunBeforeAnyWrite) {
  put({"K1", 10, "1.00", "2.00", "4"});
  put({"K2", 60, "1.00", "2.00", "4"});
  put({"K3", 70, "1.00", "2.00", "4"});
  put({"K4", 70, "1.00", "2.00", "0"});
  const auto with = [](const std::function<void(RevaluationRun&)>& change) {
    RevaluationRun run = definitive_run();
    change(run);
    return run;
  };
  const struct {
    RevaluationRun run;
    std::string text;
  } cases[] = {
      {with([](RevaluationRun& r) { r.group = 10; r.account = 0; }),
       "U bent verplicht een grootboekrekening op te geven."},
      {with([](RevaluationRun& r) { r.group = 10; r.account = 8888; }),
       "De rekening prijsverschillen 8888 bestaat niet."},
      {with([](RevaluationRun& r) { r.group = 10; r.journal = 7; }),
       "U bent verplicht een memoriaal dagboek op te geven."},
      {with([](RevaluationRun& r) { r.group = 60; }),
       "De voorraadrekening 3999 van artikelgroep 60 bestaat niet."},
      {with([](RevaluationRun& r) { r.article = "K3"; }), "Artikelgroep 70 heeft geen voorraadrekening."},
      {with([](RevaluationRun&) {}), "De voorraadrekening 3999 van artikelgroep 60 bestaat niet."},
  };
  // One picture serves all cases: since each refusal must leave the tables as they were, a write
  // by an earlier case would also show in the later ones.
  const std::string before = all_tables();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ovlogic::Outcome<Revaluation> done = revalue(c.run);
    EXPECT_FALSE(done);
    EXPECT_EQ(done.message, c.text);
    EXPECT_EQ(all_tables(), before);
    EXPECT_EQ(GLO::WEBSYNCEXCLUDE, 0);
  }
  // Without a difference to book on it, a group needs no stock account.
  const ovlogic::Outcome<Revaluation> done = revalue(with([](RevaluationRun& r) { r.article = "K4"; }));
  ASSERT_TRUE(done) << done.message;
  EXPECT_EQ(done->closing, "Journaalpost niet geboekt");
}

TEST_P(Revaluing, AFailedWriteOverThreeGroupsLeavesPricesHistoryAndJournalAsTheyWere) {
  std::string before;
  // Seeds the rows and takes the picture again for each pass, because each pass starts on a new
  // world.
  const auto world = [&] {
    put({"M1", 10, "1.00", "2.00", "3"});
    put({"M2", 20, "1.00", "1.50", "2"});
    put({"M3", 30, "2.00", "1.00", "1"});
    put({"M4", 30, "2.00", "2.00", "1"});
    before = all_tables();
  };
  // Each write of the run fails in turn, on a store that fails that one alone.
  int writes = 0;
  // Pass 0 lets the run succeed and counts its writes; passes 1 up to that count each fail one of
  // them. The bound therefore gets its real value during the first pass.
  for (int at = 0; at == 0 || at <= writes; ++at) {
    SCOPED_TRACE(at);
    if (at > 0) start_again();
    world();
    // Put in place after the seeding, so that its count holds the writes of the run and not those
    // of world().
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing);
    // 1 << 20 is 1048576, far beyond the writes of this run, so in pass 0 none of them fails.
    failing->fail_at(at == 0 ? 1 << 20 : at);
    const ovlogic::Outcome<Revaluation> done = revalue(definitive_run());
    // The plain store comes back before any check, so that the reads below and the next pass do
    // not go through the failing one.
    use_store(store_);
    if (at == 0) {
      ASSERT_TRUE(done) << done.message;
      // 3000 gets 3.00, 3001 gets 1.00 and 3002 gets -1.00, balanced by -3.00 on 8000. M4 has
      // equal prices: its pending price is cleared, which is a write, but it adds no history row
      // and no amount.
      ASSERT_EQ(done->journal.size(), 4u);
      writes = failing->writes();
      ASSERT_GE(writes, 8);  // four articles, three history rows, the entry
      continue;
    }
    EXPECT_FALSE(done);
    // One Dutch message.
    EXPECT_FALSE(done.message.empty());
    EXPECT_EQ(done.message.find('\n'), std::string::npos);
    // Holds for each write in turn, also for a late one such as the entry, when the new prices had
    // already been written within the transaction.
    EXPECT_EQ(all_tables(), before);
    EXPECT_EQ(stock_balance(), stock_value());
    EXPECT_EQ(GLO::WEBSYNCEXCLUDE, 0);
  }
}

// Stopping is not a failure: the articles handled so far keep their new prices, and the entry
// covers just those.
TEST_P(Revaluing, AStopPartWayKeepsTheArticlesDoneWithTheirEntry) {
  put({"N1", 10, "1.00", "2.00", "1"});
  put({"N2", 10, "1.00", "3.00", "1"});
  put({"N3", 20, "1.00", "4.00", "1"});
  std::vector<std::uint8_t> excluded;
  const ovlogic::Outcome<Revaluation> done = revalue(definitive_run(), [&](std::size_t at, std::size_t total) {
    EXPECT_EQ(total, 3u);
    excluded.push_back(GLO::WEBSYNCEXCLUDE);
    // The positions run 0, 1, 2, and the call comes before its article is handled. Answering false
    // at 2 therefore leaves N3 untouched, although the callback was called three times.
    return at < 2;
  });
  ASSERT_TRUE(done) << done.message;
  EXPECT_TRUE(done->cancelled);
  EXPECT_EQ(excluded, (std::vector<std::uint8_t>{1, 1, 1}));
  EXPECT_EQ(GLO::WEBSYNCEXCLUDE, 0);
  EXPECT_EQ(prices(), (std::vector<std::string>{"N1 2.00/0.00", "N2 3.00/0.00", "N3 1.00/4.00"}));
  // N1 gives 1.00 and N2 gives 2.00, so 3.00 on 3000; no line for 3001, as N3 was not reached.
  EXPECT_EQ(entry_lines(done->entry), (std::vector<std::string>{"1 3000:3.00", "2 8000:-3.00"}));
  EXPECT_EQ(stock_balance(), stock_value());
  // The rest follows in a next run.
  const ovlogic::Outcome<Revaluation> rest = revalue(definitive_run());
  ASSERT_TRUE(rest) << rest.message;
  // N1 and N2 lost their pending prices in the first run, so they are not revalued twice.
  EXPECT_EQ(shown_of(*rest), (std::vector<std::string>{"N3:3.00"}));
  EXPECT_EQ(stock_balance(), stock_value());
}

// Runs one after another, each kind of the window's choices: after each the stock accounts hold
// the stock's value, and a concept run changes nothing.
TEST_P(Revaluing, RunAfterRunTheStockAccountsHoldTheStockValue) {
  // With pending prices of 0 none of the three takes part until a step gives it a price.
  put({"P1", 10, "1.00", "0", "5"});
  put({"P2", 20, "2.00", "0", "0"});
  put({"P3", 30, "3.00", "0", "7", "10"});
  const auto pending = [](const char* code, const char* price) {
    ART.clear();
    ART.CODE = code;
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.MUTATIEPRIJS = dec(price);
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    Access::ARTIKEL->close();
  };
  // The steps build on each other and their order matters: a pending price that one run leaves
  // alone stays for the next. P1 gets 0.75 in the third step, is passed over by the group, article
  // and zero stock runs, and is taken by the last.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> pending;
    std::function<void(RevaluationRun&)> change;
  } steps[] = {
      {"a concept", {{"P1", "1.50"}}, [](RevaluationRun& r) { r.definitive = false; }},
      {"every article", {{"P2", "2.50"}, {"P3", "4.00"}}, [](RevaluationRun&) {}},
      {"one group", {{"P1", "0.75"}, {"P3", "3.30"}}, [](RevaluationRun& r) { r.group = 30; }},
      {"one article at a caller's price", {{"P2", "9.00"}},
       [](RevaluationRun& r) { r.article = "P2"; r.price = dec("2.20"); }},
      {"zero stock only", {{"P2", "3.00"}}, [](RevaluationRun& r) { r.zero_stock_only = true; }},
      {"to 0", {{"P3", "-1"}}, [](RevaluationRun&) {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    for (const auto& [code, price] : s.pending) pending(code, price);
    RevaluationRun run = definitive_run();
    s.change(run);
    // Taken after the new pending prices are set, so that the comparison for the concept sees the
    // run's own writes and not these.
    const std::string before = all_tables();
    const ovlogic::Outcome<Revaluation> done = revalue(run);
    ASSERT_TRUE(done) << done.message;
    if (!run.definitive) {
      EXPECT_EQ(all_tables(), before);
    }
    EXPECT_EQ(stock_balance(), stock_value());
    // The history is complete: on the run's date the price is the new one.
    for (const RevaluedArticle& a : done->articles)
      if (run.definitive) {
        // All runs bear the same date, so an article revalued more than once, such as P3, has
        // several history rows on that day; the price found must be the one of the latest run.
        EXPECT_EQ(GETMAGAZIJNPRIJS(a.code, a.new_price, run.date), a.new_price);
      }
  }
  EXPECT_EQ(prices(), (std::vector<std::string>{"P1 0.75/0.00", "P2 3.00/0.00", "P3 0.00/0.00"}));
}

// Another workstation's transaction holds the tables: a definitive run waits a second at most,
// then writes nothing; a concept run does not wait.
TEST_P(Revaluing, ADefinitiveRunWaitsASecondAtMost) {
  put({"Q1", 10, "1.00", "2.00", "1"});
  const std::string before = all_tables();
  HeldLines other;
  RevaluationRun trial_run = definitive_run();
  trial_run.definitive = false;
  // Done while the other transaction is still open, which is what shows that a concept does not
  // wait.
  EXPECT_TRUE(revalue(trial_run));
  const auto start = std::chrono::steady_clock::now();
  const ovlogic::Outcome<Revaluation> refused = revalue(definitive_run());
  // Measured before the release, so that the time is that of the refused run alone.
  const auto waited = std::chrono::steady_clock::now() - start;
  other.release();
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.message, "Er kan geen transactieframe worden opgezet.");
  // The limits are wider than the second itself: a little under it for the timer's grain, well
  // over it for a slow machine.
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::seconds(4));
  EXPECT_EQ(all_tables(), before);
  EXPECT_EQ(GLO::WEBSYNCEXCLUDE, 0);
  // The same run succeeds once the tables are free, so the refusal left nothing behind that blocks
  // it.
  EXPECT_TRUE(revalue(definitive_run()));
}

// A movement that read the article before a run committed its new price is booked at the new
// price: what it books is read again inside its own transaction, which waits for the run's.
TEST_P(Revaluing, AMovementWaitingForARunIsValuedAtTheNewPrice) {
  // Returns the entry's number, or -1 on failure, and makes no assertion of its own: it runs on
  // another thread, and the test judges the number afterwards.
  const auto mutation = [] {
    StockMutation m;
    m.kind = remove_stock;
    m.article = "S1";
    m.warehouse = m.from = 1;
    m.quantity = Decimal(4);
    m.date = day(2026, 3, 20);
    m.description = "Breuk";
    m.journal = memo_journal;
    m.stock_account = stock_account;
    m.correction_account = cost_account;
    const ovlogic::Outcome<MutationPosted> posted = post_mutation(m);
    return posted ? posted->entry : -1;
  };
  const auto import = [] {
    // The row valued as the trial list showed it, before the run.
    StockImport run{.warehouse = 1, .date = day(2026, 3, 20), .journal = memo_journal,
                    .counter_account = cost_account, .description = "Telling"};
    // The row is made before the pause, while the run has not yet committed, and so holds the old
    // price of 1.00; posting has to value it again at 2.00.
    if (const std::optional<ImportRow> row = import_row("S1", Decimal(-4))) run.rows.push_back(*row);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const ovlogic::Outcome<ImportPosted> posted = post_import(run);
    return posted ? posted->entry : -1;
  };
  // Four of them delivered on an order: their value from stock onto the group's costs.
  const auto delivery = [] {
    const orders::ProcessOutcome out = orders::process_sales_order(
        {.order = 1, .slip = 500, .date = day(2026, 3, 20)}, [](const rt::Message&) { return false; });
    if (!out.error.empty()) return -1;
    // Stays 0 if no entry is found, which the check for a number above 0 then catches.
    std::int32_t last = 0;
    const rt::OpenGuard use(*Access::DAGBOEKJOURNAAL);
    // Read in order of number, so the last one seen is the newest entry, which is the one of this
    // delivery.
    Access::DAGBOEKJOURNAAL->set(&DBJ.IDkey);
    while (Access::DAGBOEKJOURNAAL->try_next() == Status::Ok) last = DBJ.ID.value();
    return last;
  };
  // Four pieces at the new price of 2.00 are 8.00; valued at the old price the lines would show
  // 4.00. An expected line without a leading number asks for a comparison without line numbers.
  const struct {
    const char* name;
    std::function<std::int32_t()> move;
    std::vector<std::string> entry;
  } cases[] = {
      {"a stock mutation", mutation, {"1 3000:-8.00", "2 7000:8.00"}},
      {"a stock import", import, {"1 3000:-8.00", "2 7000:8.00"}},
      {"a delivery", delivery, {"3000:-8.00", "7000:8.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    put({"S1", 10, "1.00", "2.00", "10"});
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Dagboekmemo", std::to_string(memo_journal));
    order({.lines = {orders::testing::Line{.article = "S1", .ordered = "4", .deliver = "4"}}});
    // Declared outside the callback because the destructor of a future from std::async waits for
    // its task. Inside it, the run would wait for the movement while the movement waits for the
    // run's transaction.
    std::future<std::int32_t> moved;
    // S1 is the one article with a pending price, so the callback comes once. A second call would
    // assign to moved and block there until the first movement ended.
    const ovlogic::Outcome<Revaluation> done = revalue(definitive_run(), [&](std::size_t, std::size_t) {
      // The launch policy is needed: a deferred task would start at get(), after the commit, and
      // would have nothing to wait for.
      moved = std::async(std::launch::async, [&c] {
        ovbase::init_thread_managers(ovtest::program_errors());
        // Held in an optional so that the tables can be closed by reset() before the thread's
        // managers are taken down; a plain guard would outlive them to the end of the lambda.
        std::optional<rt::OpenGuard> use;
        use.emplace(std::initializer_list<rt::OpenGuard::Table>{Access::REGEL, Access::VOORRAAD,
                                                                Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
        const std::int32_t entry = c.move();
        use.reset();
        ovbase::kill_thread_managers();
        return entry;
      });
      // The movement reads the old price and then waits for this transaction.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // The 300 ms just before this exceed the 50 ms that the import pauses, so its row is read
      // and its posting begun before the run goes on.
      return true;
    });
    ASSERT_TRUE(done) << done.message;
    // Fetched after the run has returned and its transaction has ended; asking earlier would wait
    // for a movement that is itself waiting.
    const std::int32_t entry = moved.get();
    ASSERT_GT(entry, 0);
    std::vector<std::string> lines = entry_lines(entry);
    // Dropping the numbers also loses the order, so the lines are sorted to match the expected
    // ones, which are listed in sorted order.
    if (c.entry.front().find(' ') == std::string::npos) {
      // The processing numbers its lines as it gathers them: compared without their numbers.
      for (std::string& l : lines) l.erase(0, l.find(' ') + 1);
      std::sort(lines.begin(), lines.end());
    }
    EXPECT_EQ(lines, c.entry);
    // Six pieces of S1 remain at 2.00, so its 12.00 must be on the account: the run's rise of
    // 10.00 and the movement's 8.00 have to fit together.
    EXPECT_EQ(stock_balance(), stock_value());
  }
}

// Each test runs once with false, named sqlite, and once with true, named postgres.
INSTANTIATE_TEST_SUITE_P(Drivers, Revaluing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::revaluation_testing
