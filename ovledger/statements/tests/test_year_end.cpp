// The year transition: the opening balance worked out from the year's balance-sheet lines (a
// table of cases, no store), and the run on both stores: the result, a concept and a final run
// that replace the entries of the run before, what is refused before anything is written, every
// failing write of a run leaving the journal as it was, and random years carried over whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/statements/year_end.h"
#include "ovledger/statements/year_end_window.h"
#include "ovlogic/ledger.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/driver.h"

namespace ovledger::statements {
namespace year_end_test {
namespace {

using rt::Decimal;
using rt::data::Status;

Decimal d(const char* text) { return *Decimal::parse(text); }

// An opening line as "number account relation invoice amount foreign origin date description".
std::string line_text(const ovlogic::LedgerLine& l) {
  return l.number.to_string() + " " + std::to_string(l.account) + " " + std::to_string(l.relation) + " " +
         std::to_string(l.invoice) + " " + l.amount.normalized().to_string() + " " +
         l.foreign.normalized().to_string() + " " + std::to_string(l.origin) + " " + std::to_string(l.date) + " " +
         l.description;
}

constexpr std::int32_t bank = 1100, dollars = 1200, debtors = 1300, creditors = 1600, capital = 500, stock = 3000,
                       costs = 4000, revenue = 8000;

OpeningRules rules_of(std::map<std::int32_t, std::int32_t> booking = {}) {
  OpeningRules r;
  r.booking_rules = std::move(booking);
  r.balance_accounts = {bank, dollars, debtors, creditors, capital, stock};
  r.collective_accounts = {debtors, creditors};
  // Relation 11's group moved to the account 1310 since it was booked; 12 has lost its group.
  r.relation_accounts = {{10, debtors}, {11, 1310}, {20, creditors}};
  r.balance_accounts.insert(1310);
  return r;
}

TEST(OpeningPlanner, CarriesEachGroupAsTheRulesSay) {
  const std::int32_t jan = rt::make_date(2025, 1, 1), mar = rt::make_date(2025, 3, 4);
  struct Case {
    const char* name;
    std::vector<BalanceLine> lines;
    std::map<std::int32_t, std::int32_t> booking;
    std::vector<std::string> expected;  // line_text of each opening line
    std::string counter;                // "amount foreign", empty: no line 0
    std::vector<std::int32_t> invalid;
  } cases[] = {
      {"two partly paid invoices of one debtor, on the group's current account",
       {{.entry = 5, .account = debtors, .relation = 11, .invoice = 701, .period = 2, .date = mar, .description = "Factuur 701", .amount = d("100")},
        {.entry = 6, .account = debtors, .relation = 11, .invoice = 702, .period = 3, .description = "Factuur 702", .amount = d("80")},
        {.entry = 9, .account = debtors, .relation = 11, .invoice = 701, .period = 4, .description = "Betaling", .amount = d("-60")},
        {.entry = 9, .account = debtors, .relation = 11, .invoice = 702, .period = 4, .description = "Betaling", .amount = d("-30")},
        {.entry = 9, .account = bank, .period = 4, .description = "Betaling", .amount = d("90")},
        {.entry = 1, .account = capital, .period = 1, .description = "Inbreng", .amount = d("-180")}},
       {},
       {"1 500 0 0 -180 0 0 0 Openingsbalans", "2 1100 0 0 90 0 0 0 Openingsbalans",
        "3 1310 11 701 40 0 5 0 Factuur 701", "4 1310 11 702 50 0 6 0 Factuur 702"},
       "",
       {}},
      {"an account that sums to zero carries nothing",
       {{.entry = 1, .account = bank, .period = 1, .description = "In", .amount = d("25")},
        {.entry = 2, .account = bank, .period = 2, .description = "Uit", .amount = d("-25")}},
       {},
       {},
       "",
       {}},
      {"a rule to a profit-and-loss account is not followed",
       {{.entry = 1, .account = stock, .period = 1, .description = "Voorraad", .amount = d("10")},
        {.entry = 2, .account = stock, .period = 2, .description = "Voorraad", .amount = d("5")},
        {.entry = 2, .account = capital, .period = 2, .description = "Inbreng", .amount = d("-15")}},
       {{stock, costs}},
       {"1 500 0 0 -15 0 0 0 Openingsbalans", "2 3000 0 0 15 0 0 0 Openingsbalans"},
       "",
       {stock}},
      {"a rule to a balance account merges into its group under the first line's description",
       {{.entry = 1, .account = stock, .period = 1, .description = "Eerst", .amount = d("10")},
        {.entry = 3, .account = bank, .period = 1, .description = "Bank", .amount = d("7")},
        {.entry = 2, .account = capital, .period = 1, .description = "Inbreng", .amount = d("-17")}},
       {{stock, bank}, {costs, bank}},
       {"1 500 0 0 -17 0 0 0 Openingsbalans", "2 1100 0 0 17 0 0 0 Openingsbalans"},
       "",
       {}},
      {"without a booked result line 0 carries it, a profit as a credit",
       {{.entry = 1, .account = bank, .period = 5, .description = "Omzet", .amount = d("400")},
        {.entry = 2, .account = capital, .period = 1, .description = "Inbreng", .amount = d("-100")},
        {.entry = 2, .account = bank, .period = 1, .description = "Inbreng", .amount = d("100")}},
       {},
       {"1 500 0 0 -100 0 0 0 Openingsbalans", "2 1100 0 0 500 0 0 0 Openingsbalans"},
       "-400 0",
       {}},
      {"an opening line of an invoice without origin keeps its date; one with an origin keeps that",
       {{.entry = 40, .account = creditors, .relation = 20, .invoice = 88, .period = 0, .date = mar, .description = "Oud", .amount = d("-70")},
        {.entry = 41, .account = creditors, .relation = 20, .invoice = 89, .period = 0, .date = jan, .origin = 17, .description = "Ouder", .amount = d("-30")},
        {.entry = 41, .account = bank, .period = 0, .date = jan, .description = "Bank", .amount = d("100")}},
       {},
       {"1 1100 0 0 100 0 0 0 Openingsbalans", "2 1600 20 88 -70 0 0 " + std::to_string(mar) + " Oud",
        "3 1600 20 89 -30 0 17 0 Ouder"},
       "",
       {}},
      {"a collective account's own balance is left out, and a relation without group keeps the account",
       {{.entry = 1, .account = debtors, .period = 3, .description = "Memoriaal", .amount = d("12")},
        {.entry = 2, .account = debtors, .relation = 12, .invoice = 5, .period = 3, .description = "F5", .amount = d("20")},
        {.entry = 2, .account = capital, .period = 3, .description = "Inbreng", .amount = d("-32")}},
       {},
       {"1 500 0 0 -32 0 0 0 Openingsbalans", "2 1300 12 5 20 0 2 0 F5"},
       "12 0",
       {}},
      {"foreign items of two currencies keep their amounts; the entry balances in the base amounts, no line 0",
       {{.entry = 3, .account = debtors, .relation = 10, .invoice = 1, .period = 6, .description = "USD", .amount = d("50"), .foreign = d("100")},
        {.entry = 4, .account = debtors, .relation = 10, .invoice = 2, .period = 6, .description = "GBP", .amount = d("60"), .foreign = d("40")},
        {.entry = 4, .account = capital, .period = 6, .description = "Inbreng", .amount = d("-110")}},
       {},
       {"1 500 0 0 -110 0 0 0 Openingsbalans", "2 1300 10 1 50 100 3 0 USD", "3 1300 10 2 60 40 4 0 GBP"},
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OpeningRules rules = rules_of(c.booking);
    const OpeningPlan plan = plan_opening(c.lines, rules, "Openingsbalans");
    std::vector<std::string> got;
    for (const ovlogic::LedgerLine& l : plan.lines) got.push_back(line_text(l));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(plan.counter ? plan.counter->amount.normalized().to_string() + " " + plan.counter->foreign.normalized().to_string()
                           : std::string(),
              c.counter);
    EXPECT_EQ(plan.invalid_rules, c.invalid);
    Decimal total(0);
    for (const BalanceLine& l : c.lines) total += l.amount;
    EXPECT_EQ(plan.run_total, total);
    EXPECT_TRUE(plan.any_line);
  }
  EXPECT_FALSE(plan_opening({}, rules_of(), "Openingsbalans").any_line);
}

}  // namespace

// The chart (balance accounts, costs and revenue, a result account), a memorial and a balance
// journal, a debtor and a creditor in groups with their collective accounts, the fiscal years
// 2025 and 2026 and "RekeningSluit"; entries of 2025 booked through the core.
class YearEnd : public ovledger::testing::JournalWorld, public ::testing::WithParamInterface<const char*> {
protected:
  static constexpr std::uint8_t memorial = 6, balance_journal = 7;
  static constexpr std::int32_t closing = 1900, result_account = 9000, debtor = 1001, creditor = 2001;

  void SetUp() override {
    if (!start_ledger(std::string(GetParam()) == "postgres")) return;
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKJAAR = 2026;
    for (const auto& [number, kind] : std::vector<std::pair<std::int32_t, const char*>>{
             {capital, "B"}, {bank, "B"}, {dollars, "B"}, {debtors, "B"}, {1310, "B"}, {creditors, "B"},
             {closing, "B"}, {stock, "B"}, {costs, "V"}, {revenue, "W"}, {result_account, "W"}})
      put(Access::SCHEMA, [number, kind] {
        SCH.NUMMER = number;
        SCH.NAAM = "Rekening " + std::to_string(number);
        SCH.SOORT = kind;
      });
    journals({{memorial, "Memoriaal", "M"}, {balance_journal, "Balans", "O"}});
    put(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "D";
      GRP.REKENING = debtors;
    });
    put(Access::GROEP, [] {
      GRP.NUMMER = 2;
      GRP.SOORT = "C";
      GRP.REKENING = creditors;
    });
    put(Access::RELATIE, [] {
      REL.NUMMER = debtor;
      REL.SOORT = "D";
      REL.GROEP = 1;
    });
    put(Access::RELATIE, [] {
      REL.NUMMER = creditor;
      REL.SOORT = "C";
      REL.GROEP = 2;
    });
    for (const std::int16_t year : {2025, 2026})
      put(Access::BASISJAAR, [year] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = year;
      });
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", std::to_string(closing));
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    JournalWorld::TearDown();
  }

  // An entry of `year` in the memorial journal, in `period`; its ID.
  static std::int32_t book(std::int16_t year, std::uint8_t period, const std::vector<ovlogic::LedgerLine>& lines,
                           const char* currency = "EUR", Decimal rate = Decimal(1)) {
    const rt::OpenGuard open({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::SCHEMA});
    EXPECT_TRUE(open.all_open());
    rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
    DBJ.clear();
    DBJ.BOEKJAAR = year;
    DBJ.DAGBOEK = memorial;
    DBJ.PERIODE = period;
    DBJ.DATUM = rt::make_date(year, period == 0 ? 1 : period, 1);
    DBJ.VALUTA = currency;
    DBJ.KOERS = rate;
    DBJ.OMSCHRIJVING = "Boeking";
    std::vector<ovlogic::LedgerLine> numbered = lines;
    for (std::size_t i = 0; i < numbered.size(); ++i) numbered[i].number = Decimal(static_cast<long long>(i + 1));
    const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(numbered);
    EXPECT_TRUE(id) << id.message;
    EXPECT_EQ(tx.commit(), Status::Ok);
    return id ? *id : 0;
  }

  // Every row of both journal tables, and the run's markers.
  static std::string journal_state() {
    std::string out;
    for (rt::FileManager* file : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) {
      EXPECT_EQ(file->open(), rt::Severity::Benign);
      file->set();
      while (file->try_next() == Status::Ok) {
        for (const rt::FieldBase* f : file->buffer().fields()) out += std::string(f->name()) + "=" + f->to_display() + "|";
        out += "\n";
      }
      file->close();
    }
    for (const char* key : {"ResultaatpostID2025", "BalanspostID2026", "BalanspostConcept2026"})
      out += std::string(key) + "=" + Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key) + "\n";
    return out;
  }

  // The entries of `year` with `status`: "description|period|date" each.
  static std::vector<std::string> entries_with(std::int16_t year, std::uint8_t status) {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    f.set(&DBJ.IDkey);
    while (f.try_next() == Status::Ok)
      if (DBJ.BOEKJAAR.value() == year && DBJ.STATUS.value() == status)
        out.push_back(rt::rtrimmed(DBJ.OMSCHRIJVING.str()) + "|" + std::to_string(DBJ.PERIODE.value()) + "|" +
                      std::to_string(static_cast<std::int32_t>(DBJ.DATUM)));
    f.close();
    return out;
  }

  // The balance of every account over `year`'s periods `from` to `to`, accounts with lines only.
  static std::map<std::int32_t, Decimal> balances(std::int16_t year, std::uint8_t from, std::uint8_t to) {
    std::map<std::int32_t, Decimal> out;
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    f.set();
    while (f.try_next() == Status::Ok)
      if (GBJ.BOEKJAAR.value() == year && GBJ.PERIODE.value() >= from && GBJ.PERIODE.value() <= to)
        out[GBJ.REKENING.value()] += GBJ.BEDRAG.value();
    f.close();
    std::erase_if(out, [](const auto& kv) { return kv.second.is_zero(); });
    return out;
  }

  // A small year: capital brought in, revenue and costs through the bank, a debtor's invoice
  // partly paid, a creditor's unpaid.
  static void small_year() {
    book(2025, 1, {{.account = bank, .amount = d("1000")}, {.account = capital, .amount = d("-1000")}});
    book(2025, 3, {{.account = debtors, .amount = d("605"), .relation = debtor, .invoice = 31},
                   {.account = revenue, .amount = d("-605")}});
    book(2025, 4, {{.account = bank, .amount = d("400")},
                   {.account = debtors, .amount = d("-400"), .relation = debtor, .invoice = 31}});
    book(2025, 5, {{.account = costs, .amount = d("150")},
                   {.account = creditors, .amount = d("-150"), .relation = creditor, .invoice = 77}});
  }

  static YearTransition concept_with_result(const Decimal& result) {
    return {.year = 2025, .journal = balance_journal, .is_concept = true, .book_result = true, .result = result,
            .result_account = result_account, .capital_account = capital, .result_journal = memorial};
  }
};

TEST_P(YearEnd, TheResultCountsEveryAccountButTheBalanceSheetAndLeavesItsOwnEntryOut) {
  if (!started_) return;
  small_year();
  // A line on an account the chart no longer has counts as profit and loss.
  put(Access::GROOTBOEKJOURNAAL, [] {
    GBJ.ID = 900;
    GBJ.REGEL = Decimal(1);
    GBJ.BOEKJAAR = 2025;
    GBJ.PERIODE = 6;
    GBJ.REKENING = 7777;
    GBJ.BEDRAG = d("5");
  });
  put(Access::GROOTBOEKJOURNAAL, [] {
    GBJ.ID = 900;
    GBJ.REGEL = Decimal(2);
    GBJ.BOEKJAAR = 2025;
    GBJ.PERIODE = 6;
    GBJ.REKENING = bank;
    GBJ.BEDRAG = d("-5");
  });
  EXPECT_EQ(year_result(2025), d("-450"));  // -605 + 150 + 5: a profit
  EXPECT_EQ(year_result(2026), Decimal(0));
  const ovlogic::Outcome<Transitioned> run = run_year_transition(concept_with_result(d("-450")));
  ASSERT_TRUE(run) << run.message;
  // The result entry moves it from the result account onto capital; the result stays as it was.
  EXPECT_EQ(year_result(2025), d("-450"));
  EXPECT_EQ(balances(2025, 12, 12), (std::map<std::int32_t, Decimal>{{capital, d("-450")}, {result_account, d("450")}}));
  EXPECT_EQ(entries_with(2025, result_status),
            std::vector<std::string>{"Resultaat boekjaar (concept)|12|" + std::to_string(rt::make_date(2025, 12, 31))});
}

TEST_P(YearEnd, AConceptAndThenAFinalRunLeaveOneResultAndOneOpeningBalance) {
  if (!started_) return;
  small_year();
  const ovlogic::Outcome<Transitioned> first = run_year_transition(concept_with_result(d("-455")));
  ASSERT_TRUE(first) << first.message;
  const std::string jan = std::to_string(rt::make_date(2026, 1, 1));
  EXPECT_EQ(entries_with(2026, opening_status), std::vector<std::string>{"Concept openingsbalans|0|" + jan});
  // The result booked, the balance-sheet lines sum to 0: no line 0. The open items carry their
  // relation, invoice and the entry they came from.
  EXPECT_EQ(entry_lines(first->opening, [] {
              return GBJ.REGEL.value().normalized().to_string() + ":" + std::to_string(GBJ.REKENING.value()) + ":" +
                     std::to_string(GBJ.RELATIE.value()) + ":" + std::to_string(GBJ.FACTUUR.value()) + ":" +
                     GBJ.BEDRAG.value().normalized().to_string() + ":" + std::to_string(GBJ.PERIODE.value()) + ":" +
                     (GBJ.ORGID.value() != 0 ? "org" : "-");
            }),
            (std::vector<std::string>{"1:500:0:0:-1455:0:-", "2:1100:0:0:1400:0:-", "3:1300:1001:31:205:0:org",
                                      "4:1600:2001:77:-150:0:org"}));
  EXPECT_EQ(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "BalanspostConcept2026"), "Ja");
  EXPECT_EQ(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "BalanspostID2026"), std::to_string(first->opening));

  // A lost marker: the run finds the concept by its status all the same.
  Ovlogic::DELBASISVAR(GLO::ADMIN.load(), "BalanspostID2026");
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ResultaatpostID2025", "123456");
  const EarlierRun earlier = earlier_run(2025);
  EXPECT_EQ(earlier.result, first->result);
  EXPECT_EQ(earlier.opening, first->opening);
  EXPECT_FALSE(earlier.opening_final);

  YearTransition final_run = concept_with_result(d("-455"));
  final_run.is_concept = false;
  final_run.undo_result = earlier.result;
  final_run.undo_opening = earlier.opening;
  const ovlogic::Outcome<Transitioned> done = run_year_transition(final_run);
  ASSERT_TRUE(done) << done.message;
  EXPECT_EQ(entries_with(2025, result_status),
            std::vector<std::string>{"Resultaat boekjaar|12|" + std::to_string(rt::make_date(2025, 12, 31))});
  EXPECT_EQ(entries_with(2026, opening_status), std::vector<std::string>{"Openingsbalans|0|" + jan});
  EXPECT_TRUE(earlier_run(2025).opening_final);
  EXPECT_EQ(earlier_run(2025).opening, done->opening);
  // The year's balance-sheet balances are the next year's opening.
  std::map<std::int32_t, Decimal> year_end = balances(2025, 0, 12);
  std::erase_if(year_end, [](const auto& kv) { return kv.first == costs || kv.first == revenue || kv.first == result_account; });
  EXPECT_EQ(balances(2026, 0, 0), year_end);
}

TEST_P(YearEnd, ARunIsRefusedBeforeWritingWithoutAClosingAccountOrBesideAnEarlierEntry) {
  if (!started_) return;
  small_year();
  const std::string before = journal_state();
  // Without the booked result the opening balance has a difference, which needs "RekeningSluit".
  for (const char* setting : {"", "1950"}) {
    SCOPED_TRACE(setting);
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", setting);
    const ovlogic::Outcome<Transitioned> run =
        run_year_transition({.year = 2025, .journal = balance_journal, .is_concept = true});
    ASSERT_FALSE(run);
    EXPECT_NE(run.message.find("RekeningSluit"), std::string::npos) << run.message;
    EXPECT_EQ(journal_state(), before);
  }
  // With it, line 0 carries the unbooked profit as a credit.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", std::to_string(closing));
  const ovlogic::Outcome<Transitioned> run = run_year_transition({.year = 2025, .journal = balance_journal, .is_concept = true});
  ASSERT_TRUE(run) << run.message;
  EXPECT_EQ(entry_lines(run->opening, line_account_amount).front(), "0:1900:-455");
  // A run that does not undo the opening balance there is, and so would write a second, is
  // refused; as is a second result entry.
  const std::string once = journal_state();
  for (const YearTransition& again : {YearTransition{.year = 2025, .journal = balance_journal, .is_concept = false},
                                      concept_with_result(d("-455"))}) {
    EXPECT_FALSE(run_year_transition(again));
    EXPECT_EQ(journal_state(), once);
  }
  YearTransition with_result = concept_with_result(d("-455"));
  with_result.undo_opening = run->opening;
  ASSERT_TRUE(run_year_transition(with_result));
  with_result.undo_opening = earlier_run(2025).opening;
  const ovlogic::Outcome<Transitioned> second_result = run_year_transition(with_result);
  ASSERT_FALSE(second_result);
  EXPECT_NE(second_result.message.find("resultaatboeking"), std::string::npos) << second_result.message;

  // Rules: one that cannot be followed and whose account has lines is told; one whose account
  // has none is not.
  put(Access::BOEKINGSREGEL, [] {
    BKR.REKENINGVAN = debtors;
    BKR.REKENINGNAAR = costs;
  });
  put(Access::BOEKINGSREGEL, [] {
    BKR.REKENINGVAN = stock;
    BKR.REKENINGNAAR = 4711;
  });
  EXPECT_EQ(invalid_booking_rules(2025), std::vector<std::int32_t>{debtors});
}

// An opening balance of as many groups as the line number takes is booked; one more group and
// the run is refused before it writes, naming the limit, the earlier concept left as it was.
TEST_P(YearEnd, AnOpeningBalanceOfMoreLinesThanTheLineNumberTakesIsRefusedWhole) {
  if (!started_) return;
  // Invoices `from` up to `to` of the debtor, a cent each, in one entry against revenue.
  const auto invoices = [](std::int32_t from, std::int32_t to) {
    std::vector<ovlogic::LedgerLine> lines{{.account = revenue, .amount = Decimal::from_scaled(-(to - from + 1), 2)}};
    for (std::int32_t invoice = from; invoice <= to; ++invoice)
      lines.push_back({.account = debtors, .amount = d("0.01"), .relation = debtor, .invoice = invoice});
    book(2025, 3, lines);
  };
  invoices(1, 5000);
  invoices(5001, 9999);
  const ovlogic::Outcome<Transitioned> first = run_year_transition({.year = 2025, .journal = balance_journal, .is_concept = true});
  ASSERT_TRUE(first) << first.message;
  const std::vector<std::string> lines = entry_lines(first->opening, line_account_amount);
  ASSERT_EQ(lines.size(), 10000u);
  EXPECT_EQ(lines.front(), "0:1900:-99.99");
  EXPECT_EQ(lines.back(), "9999:1300:0.01");

  invoices(10000, 10000);
  const std::string before = journal_state();
  const ovlogic::Outcome<Transitioned> second =
      run_year_transition({.year = 2025, .journal = balance_journal, .is_concept = true, .undo_opening = first->opening});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.message, "Een boeking kan ten hoogste 9999 regels hebben.");
  EXPECT_EQ(journal_state(), before);
}

// A final run that undoes an earlier concept, each of its writes failing in turn, up to and with
// the commit: nothing of the journal or the markers changes. (The markers are written after
// the commit; a run whose marker is lost is found again by status, as tested above.)
TEST_P(YearEnd, EachFailingWriteOfAFinalRunLeavesTheConceptAsItWas) {
  if (!started_) return;
  small_year();
  ASSERT_TRUE(run_year_transition(concept_with_result(d("-455"))));
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  // The test holds the run's reservation, so that the run takes it again without a write.
  ASSERT_TRUE(ovlogic::reserve_quietly("JOV", 2025));
  const auto final_run = [] {
    const EarlierRun earlier = earlier_run(2025);
    YearTransition run = concept_with_result(d("-455"));
    run.is_concept = false;
    run.undo_result = earlier.result;
    run.undo_opening = earlier.opening;
    return run_year_transition(run);
  };
  // How many writes a whole run takes; then the concept again, as it was.
  failing->fail_at(0);
  ASSERT_TRUE(final_run());
  const int writes = failing->writes();
  // What the three markers take of them, written as the run writes them.
  failing->fail_at(0);
  for (const char* key : {"ResultaatpostID2025", "BalanspostID2026", "BalanspostConcept2026"})
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), key, Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key));
  const int markers = failing->writes();
  YearTransition concept_again = concept_with_result(d("-455"));
  concept_again.undo_result = earlier_run(2025).result;
  concept_again.undo_opening = earlier_run(2025).opening;
  ASSERT_TRUE(run_year_transition(concept_again));
  ASSERT_GT(writes, markers + 8);
  const std::string before = journal_state();
  for (int n = 1; n <= writes - markers; ++n) {
    SCOPED_TRACE(n);
    failing->fail_at(n);
    const ovlogic::Outcome<Transitioned> done = final_run();
    EXPECT_TRUE(failing->failed());
    failing->fail_at(0);
    EXPECT_FALSE(done);
    EXPECT_EQ(journal_state(), before);
  }
  // Past them the run goes through and replaces the concept.
  ASSERT_TRUE(final_run());
  EXPECT_EQ(entries_with(2025, result_status).size(), 1u);
  EXPECT_EQ(entries_with(2026, opening_status),
            std::vector<std::string>{"Openingsbalans|0|" + std::to_string(rt::make_date(2026, 1, 1))});
  Ovlogic::UPDATEIPHOLD("JOV", 2025, 3);
}

// A final run that undoes an earlier concept, stopped by the user at each point it asks, in
// turn: nothing of the journal or the markers changes, and it says so. Past the last point the
// run goes through.
TEST_P(YearEnd, ARunStoppedFromItsProgressWindowWritesNothing) {
  if (!started_) return;
  small_year();
  ASSERT_TRUE(run_year_transition(concept_with_result(d("-455"))));
  const std::string before = journal_state();
  const auto final_run = [](std::function<bool()> stopped) {
    const EarlierRun earlier = earlier_run(2025);
    YearTransition run = concept_with_result(d("-455"));
    run.is_concept = false;
    run.undo_result = earlier.result;
    run.undo_opening = earlier.opening;
    run.stopped = std::move(stopped);
    return run_year_transition(run);
  };
  int stops = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 20);
    int asked = 0;
    const ovlogic::Outcome<Transitioned> done = final_run([&asked, n] { return ++asked == n; });
    if (done) {
      EXPECT_LT(asked, n);
      break;
    }
    ++stops;
    EXPECT_EQ(done.message, stopped_message);
    EXPECT_EQ(journal_state(), before);
  }
  // Before the first write, after the result entry, after the lines are read, before the commit.
  EXPECT_EQ(stops, 4);
  EXPECT_EQ(entries_with(2025, result_status),
            std::vector<std::string>{"Resultaat boekjaar|12|" + std::to_string(rt::make_date(2025, 12, 31))});
  EXPECT_EQ(entries_with(2026, opening_status).size(), 1u);
}

// Two runs of one year at once, on two threads: one holds the year, the other is refused with
// a Dutch message and writes nothing; started together, one books and the other is refused,
// whichever comes first, and the year has one result entry and one opening balance.
TEST_P(YearEnd, TwoRunsOfOneYearAtOnceNeverBookTwice) {
  if (!started_) return;
  small_year();
  const std::string before = journal_state();
  {
    // Another workstation's run holds 2025 until the test lets it go.
    auto held = std::make_shared<std::promise<bool>>();
    auto release = std::make_shared<std::promise<void>>();
    auto ended = std::make_shared<std::promise<void>>();
    rt::start("Jaarovergang elders", [held, release, ended] {
      held->set_value(ovlogic::reserve_quietly("JOV", 2025));
      release->get_future().wait();
      Ovlogic::UPDATEIPHOLD("JOV", 2025, 3);
      ended->set_value();
    });
    ASSERT_TRUE(held->get_future().get());
    const ovlogic::Outcome<Transitioned> refused = run_year_transition(concept_with_result(d("-455")));
    release->set_value();
    ended->get_future().wait();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message, "De jaarovergang van 2025 wordt al door een andere gebruiker of proces uitgevoerd.");
    EXPECT_EQ(journal_state(), before);
  }
  struct Both {
    std::mutex mutex;
    std::condition_variable go;
    int ready = 0;
    std::vector<std::string> answers;  // "ok", or the refusal
  };
  auto both = std::make_shared<Both>();
  std::vector<std::future<void>> ends;
  for (int i = 0; i < 2; ++i) {
    auto ended = std::make_shared<std::promise<void>>();
    ends.push_back(ended->get_future());
    rt::start("Jaarovergang " + std::to_string(i), [both, ended] {
      {
        std::unique_lock lock(both->mutex);
        ++both->ready;
        both->go.notify_all();
        both->go.wait(lock, [&] { return both->ready == 2; });
      }
      const ovlogic::Outcome<Transitioned> done = run_year_transition(concept_with_result(d("-455")));
      {
        const std::scoped_lock lock(both->mutex);
        both->answers.push_back(done ? std::string("ok") : done.message);
      }
      ended->set_value();
    });
  }
  for (std::future<void>& f : ends) ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  ASSERT_EQ(both->answers.size(), 2u);
  std::sort(both->answers.begin(), both->answers.end());
  const std::string& refusal = both->answers.front() == "ok" ? both->answers.back() : both->answers.front();
  EXPECT_EQ(std::count(both->answers.begin(), both->answers.end(), "ok"), 1) << refusal;
  EXPECT_TRUE(refusal == "De jaarovergang van 2025 wordt al door een andere gebruiker of proces uitgevoerd." ||
              refusal.starts_with("Er bestaat al een resultaatboeking voor 2025"))
      << refusal;
  EXPECT_EQ(entries_with(2025, result_status).size(), 1u);
  EXPECT_EQ(entries_with(2026, opening_status).size(), 1u);
}

// Random balanced years with foreign open items and booking rules, run as a concept, final, and
// final again: every entry balances, every open item and every account no rule touches carries
// its year-end amount into period 0, and one opening balance and one result entry exist.
TEST_P(YearEnd, RandomYearsCarryOverWhole) {
  if (!started_) return;
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  // Stock is carried onto the bank by a rule.
  put(Access::BOEKINGSREGEL, [] {
    BKR.REKENINGVAN = stock;
    BKR.REKENINGNAAR = bank;
  });
  std::map<std::pair<std::int32_t, std::int32_t>, Decimal> items;  // (relation, invoice) -> amount
  const std::int32_t balance_side[] = {bank, dollars, stock, capital};
  const std::int32_t result_side[] = {costs, revenue};
  for (int e = 0; e < 30; ++e) {
    const Decimal amount = Decimal::from_scaled(pick(1, 200000), 2);
    const auto period = static_cast<std::uint8_t>(pick(1, 12));
    const int kind = pick(0, 2);
    if (kind == 0) {
      // An invoice of the debtor, in dollars at 2 half the time.
      const std::int32_t invoice = pick(1, 6);
      const bool usd = pick(0, 1) == 1;
      const Decimal foreign = usd ? Decimal::from_scaled(pick(1, 100000), 2) : Decimal(0);
      const Decimal base = usd ? foreign * Decimal(2) : amount;
      book(2025, period,
           {{.account = debtors, .amount = base, .foreign = foreign, .relation = debtor, .invoice = invoice},
            {.account = revenue, .amount = -base, .foreign = -foreign}},
           usd ? "USD" : "EUR", usd ? Decimal(2) : Decimal(1));
      items[{debtor, invoice}] += base;
    } else {
      const std::int32_t from = balance_side[pick(0, 3)];
      const std::int32_t to = kind == 1 ? result_side[pick(0, 1)] : balance_side[pick(0, 3)];
      book(2025, period, {{.account = from, .amount = amount}, {.account = to, .amount = -amount}});
    }
  }
  const std::map<std::int32_t, Decimal> year_end = balances(2025, 0, 12);
  for (const bool as_concept : {true, false, false}) {
    SCOPED_TRACE(as_concept ? "concept" : "final");
    const EarlierRun earlier = earlier_run(2025);
    const std::optional<Decimal> result = year_result(2025);
    ASSERT_TRUE(result);
    YearTransition run = concept_with_result(*result);
    run.is_concept = as_concept;
    run.undo_result = earlier.result;
    run.undo_opening = earlier.opening;
    const ovlogic::Outcome<Transitioned> done = run_year_transition(run);
    ASSERT_TRUE(done) << done.message;
    EXPECT_EQ(entries_with(2025, result_status).size(), 1u);
    EXPECT_EQ(entries_with(2026, opening_status).size(), 1u);
    // Every entry sums to 0.
    std::map<std::int32_t, Decimal> per_entry;
    {
      rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
      ASSERT_EQ(f.open(), rt::Severity::Benign);
      f.set();
      std::map<std::pair<std::int32_t, std::int32_t>, Decimal> opened;
      while (f.try_next() == Status::Ok) {
        per_entry[GBJ.ID.value()] += GBJ.BEDRAG.value();
        if (GBJ.BOEKJAAR.value() == 2026 && GBJ.RELATIE.value() != 0)
          opened[{GBJ.RELATIE.value(), GBJ.FACTUUR.value()}] += GBJ.BEDRAG.value();
      }
      f.close();
      for (const auto& [id, sum] : per_entry) EXPECT_TRUE(sum.is_zero()) << "entry " << id << " " << sum.to_string();
      std::map<std::pair<std::int32_t, std::int32_t>, Decimal> open_items = items;
      std::erase_if(open_items, [](const auto& kv) { return kv.second.is_zero(); });
      EXPECT_EQ(opened, open_items);
    }
    // Accounts no rule touches carry their balance; the bank takes the stock as well; capital
    // takes the result.
    const std::map<std::int32_t, Decimal> opening = balances(2026, 0, 0);
    const auto at = [](const std::map<std::int32_t, Decimal>& m, std::int32_t k) {
      const auto it = m.find(k);
      return it == m.end() ? Decimal(0) : it->second;
    };
    EXPECT_EQ(at(opening, dollars), at(year_end, dollars));
    EXPECT_EQ(at(opening, debtors), at(year_end, debtors));
    EXPECT_EQ(at(opening, bank), at(year_end, bank) + at(year_end, stock));
    EXPECT_EQ(at(opening, stock), Decimal(0));
    EXPECT_EQ(at(opening, capital), at(year_end, capital) + *result);
    EXPECT_EQ(at(opening, closing), Decimal(0));
  }
}

TEST(YearTransitionWindow, ProposesTheYearBeforeTheBookingYearWhileTodayIsInIt) {
  struct Case {
    int today_year;
    std::int16_t booking_year, proposed;
  } cases[] = {{2024, 2024, 2023}, {2024, 2023, 2023}, {2026, 2027, 2027}};
  for (const Case& c : cases)
    EXPECT_EQ(proposed_year(rt::make_date(c.today_year, 6, 1), c.booking_year), c.proposed) << c.today_year;
}

// The window over the small year: its settings, the result box, the checks of OK that refuse
// before anything is written, and a concept run with the result booked.
TEST_P(YearEnd, TheWindowChecksFirstThenBooksTheResultAndTheOpeningBalance) {
  if (!started_) return;
  using rt::MessageAnswer;
  using rt::ui::testing::Screen;
  small_year();
  for (const auto& [key, value] : {std::pair{"DagboekBalans", "7"}, std::pair{"RekeningResultaat", "9000"},
                                   std::pair{"RekeningBalans", "500"}, std::pair{"DagboekResultaat", "6"}})
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), key, value);
  GLO::BOEKJAAR = static_cast<std::int16_t>(rt::year_of(rt::today()));
  auto run = driver_->start("PresetJaarovergang", [] {
    PresetJaarovergang();
    return 0;
  });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Automatische jaarovergang");
  EXPECT_EQ(rt::stripped(w.value("?LOC:Dagboek")), "7");
  EXPECT_EQ(w.text("?LOC:Dagboek:Naam"), "Balans");
  EXPECT_EQ(w.tooltip("?LOC:RekeningResultaat"), "Geef hier de grootboekrekening op waar het resultaat wordt geboekt");
  EXPECT_FALSE(w.enabled("?LOC:RekeningResultaat"));
  w.type("?LOC:Boekjaar", "2025");
  // The first tick computes the result and enables its fields; another year unticks it.
  w.check("?LOC:ResultaatBoeking", true);
  EXPECT_TRUE(w.enabled("?LOC:RekeningResultaat"));
  EXPECT_EQ(rt::stripped(w.value("?LOC:Resultaat")), "-455,00");
  w.type("?LOC:Boekjaar", "2024");
  EXPECT_EQ(w.value("?LOC:ResultaatBoeking"), "0");
  EXPECT_FALSE(w.enabled("?LOC:RekeningResultaat"));
  const std::string before = journal_state();

  // 2024 closes into 2025, which exists, but has no lines; the year without a next is refused.
  w.type("?LOC:Boekjaar", "2026");
  w.press("?OK");
  Screen refused = run.screen();
  EXPECT_EQ(refused.caption(), "Boekjaar niet actief");
  EXPECT_EQ(refused.message().text, "Het boekjaar 2027 is nog niet geactiveerd.");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:Boekjaar");

  // A result account that is a balance account is refused with the profit-and-loss message.
  w.type("?LOC:Boekjaar", "2025");
  w.check("?LOC:ResultaatBoeking", true);
  w.type("?LOC:RekeningResultaat", "1100");
  w.press("?OK");
  Screen wrong = run.screen();
  EXPECT_EQ(wrong.message().text, "U bent verplicht een verlies- of winstrekening op te geven.");
  wrong.answer(MessageAnswer::Ok);
  EXPECT_EQ(w.focus(), "?LOC:RekeningResultaat");
  EXPECT_EQ(journal_state(), before);

  w.type("?LOC:RekeningResultaat", "9000");
  w.press("?OK");
  run.result();
  EXPECT_EQ(entries_with(2025, result_status).size(), 1u);
  EXPECT_EQ(entries_with(2026, opening_status).size(), 1u);
  EXPECT_EQ(balances(2026, 0, 0).count(closing), 0u);
  EXPECT_EQ(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "RekeningResultaat"), "9000");
}

// The rule form stores a rule between two balance-sheet accounts only, and keeps the values
// of one it refuses.
TEST_P(YearEnd, TheRuleFormRefusesAnAccountThatIsMissingOrNoBalanceAccount) {
  if (!started_) return;
  using rt::ui::testing::Screen;
  auto form = run("UpdateBoekingsregel", [] { UpdateBoekingsregel(); }, 1, [] {
    Relate::BOEKINGSREGEL->open();
    BKR.clear();
  });
  Screen f = form.screen();
  EXPECT_EQ(f.caption(), "Aanmaken nieuwe boekingsregel");
  f.type("?BKR:REKENINGVAN", std::to_string(stock));
  f.type("?BKR:REKENINGNAAR", std::to_string(costs));
  f.press("?OK");
  Screen refused = form.screen();
  ASSERT_EQ(refused.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(refused.message().text, "Grootboekrekening 4000 is geen balansrekening.");
  refused.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?BKR:REKENINGNAAR");
  EXPECT_EQ(rt::stripped(f.value("?BKR:REKENINGVAN")), "003000");
  f.type("?BKR:REKENINGNAAR", std::to_string(bank));
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);
  std::vector<std::string> rules;
  rt::FileManager& file = *Access::BOEKINGSREGEL;
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  file.set();
  while (file.try_next() == Status::Ok)
    rules.push_back(std::to_string(BKR.REKENINGVAN.value()) + ">" + std::to_string(BKR.REKENINGNAAR.value()));
  file.close();
  EXPECT_EQ(rules, std::vector<std::string>{"3000>1100"});
  EXPECT_EQ(booking_rule_refusal(9999, bank), "Grootboekrekening 9999 bestaat niet.");
  EXPECT_EQ(booking_rule_refusal(costs, bank), "Grootboekrekening 4000 is geen balansrekening.");
  EXPECT_EQ(booking_rule_refusal(stock, bank), "");
}

// The rules' tab of the window: OK off while it is shown, the rules with both accounts' names,
// added, changed and deleted through the rule form, each written at once, so that "Annuleren"
// keeps them.
TEST_P(YearEnd, TheRulesTabKeepsTheRulesThroughTheirFormAndOkIsOffThere) {
  if (!started_) return;
  using rt::ui::testing::Screen;
  const auto stored_rules = [] {
    std::vector<std::string> rules;
    rt::FileManager& file = *Access::BOEKINGSREGEL;
    EXPECT_EQ(file.open(), rt::Severity::Benign);
    file.set();
    while (file.try_next() == Status::Ok)
      rules.push_back(std::to_string(BKR.REKENINGVAN.value()) + ">" + std::to_string(BKR.REKENINGNAAR.value()));
    file.close();
    return rules;
  };
  const auto shown = [](const Screen& w) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& row : w.rows("?BoekingsRegels")) {
      std::string line;
      for (const std::string& cell : row) line += rt::stripped(cell) + "|";
      out.push_back(line);
    }
    return out;
  };
  put(Access::BOEKINGSREGEL, [] {
    BKR.REKENINGVAN = debtors;
    BKR.REKENINGNAAR = bank;
  });
  auto run = driver_->start("PresetJaarovergang", [] {
    PresetJaarovergang();
    return 0;
  });
  Screen w = run.screen();
  EXPECT_TRUE(w.enabled("?OK"));
  w.choose_tab("?Sheet", "Boekingsregels");
  EXPECT_FALSE(w.enabled("?OK"));
  EXPECT_EQ(shown(w), std::vector<std::string>{"001300|Rekening 1300|001100|Rekening 1100|"});
  EXPECT_EQ(w.tooltip("?BoekingsRegelsToevoegen"), "Een nieuwe boekingsregel toevoegen");
  EXPECT_EQ(w.tooltip("?BoekingsRegelsWijzigen"), "Geselecteerde boekingsregel wijzigen");
  EXPECT_EQ(w.tooltip("?BoekingsRegelsVerwijderen"), "Verwijder de geselecteerde boekingsregel");

  w.press("?BoekingsRegelsToevoegen");
  Screen add = run.screen();
  EXPECT_EQ(add.caption(), "Aanmaken nieuwe boekingsregel");
  add.type("?BKR:REKENINGVAN", std::to_string(stock));
  add.type("?BKR:REKENINGNAAR", std::to_string(bank));
  add.press("?OK");
  EXPECT_EQ(shown(w), (std::vector<std::string>{"001300|Rekening 1300|001100|Rekening 1100|",
                                                "003000|Rekening 3000|001100|Rekening 1100|"}));
  w.select_row("?BoekingsRegels", 1);
  w.press("?BoekingsRegelsWijzigen");
  Screen change = run.screen();
  EXPECT_EQ(change.caption(), "Wijzigen boekingsregel");
  change.type("?BKR:REKENINGNAAR", std::to_string(dollars));
  change.press("?OK");
  EXPECT_EQ(shown(w).at(1), "003000|Rekening 3000|001200|Rekening 1200|");
  w.select_row("?BoekingsRegels", 0);
  w.press("?BoekingsRegelsVerwijderen");
  Screen ask = run.screen();
  ASSERT_EQ(ask.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(ask.caption(), "Bevestig verwijderen");
  ask.answer(rt::MessageAnswer::Yes);
  EXPECT_EQ(shown(w), std::vector<std::string>{"003000|Rekening 3000|001200|Rekening 1200|"});
  w.choose_tab("?Sheet", "Algemeen");
  EXPECT_TRUE(w.enabled("?OK"));
  w.press("?Annuleren");
  run.result();
  EXPECT_EQ(stored_rules(), std::vector<std::string>{"3000>1200"});
}

INSTANTIATE_TEST_SUITE_P(Stores, YearEnd, ::testing::Values("sqlite", "postgres"));

}  // namespace year_end_test
}  // namespace ovledger::statements
