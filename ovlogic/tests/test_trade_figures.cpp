// The sales views' figures: an invoice's turnover, ledger amounts by account kind, periods by
// kind, and the turnover graph's grouped question asked of the store and walked, against the
// rows of a seeded world counted one by one by those rules.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/tests/trade_world.h"
#include "ovlogic/trade_figures.h"

namespace ovlogic::testing {
namespace {

using rt::Decimal;

// The parse result is dereferenced without a check, so the text must be a valid decimal literal.
Decimal dec(const char* text) { return *Decimal::parse(text); }

TEST(TradeFigures, AnInvoiceCountsItsTotalLessShippingAtItsRateInCents) {
  // Each row works out (total - shipping) x rate, rounded to the cent with halves away from zero.
  // For the credit, -250.00 less -10.00 is -240.00, and times 1.1 that gives -264.00.
  struct Case {
    const char* total;
    const char* shipping;
    const char* rate;
    const char* turnover;
  } cases[] = {
      {"1000.00", "25.00", "1.000000", "975.00"},
      {"100.00", "0.00", "1.234565", "123.46"},     // 123.4565: the half goes up
      {"-100.00", "0.00", "1.234565", "-123.46"},   // a credit: the half away from zero
      {"100.00", "10.00", "0.876543", "78.89"},     // 78.88887
      {"-250.00", "-10.00", "1.100000", "-264.00"}, // a credit's shipping comes off it too
      {"99.99", "0.00", "0.000000", "0.00"},        // no rate
      {"999999999.99", "0.00", "999.999999", "999999998990.00"},  // past DECIMAL(11,2), exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    EXPECT_EQ(invoice_turnover({dec(c.total), dec(c.shipping), dec(c.rate)}), dec(c.turnover));
  }
}

TEST(TradeFigures, RevenueShowsPositiveAndPeriodsFollowTheirKind) {
  // Only kind 'W' turns the sign here, so a credit balance of -120.50 reads as 120.50; 'V' and 'B'
  // keep the sign they were booked with.
  EXPECT_EQ(ledger_amount({dec("-120.50"), 'W'}), dec("120.50"));
  EXPECT_EQ(ledger_amount({dec("-120.50"), 'V'}), dec("-120.50"));
  EXPECT_EQ(ledger_amount({dec("75.00"), 'B'}), dec("75.00"));

  const rt::DateNum new_year = rt::make_date(2024, 1, 1), end_march = rt::make_date(2024, 3, 31),
                    start_april = rt::make_date(2024, 4, 1), new_years_eve = rt::make_date(2023, 12, 31);
  // The dates sit on both sides of a quarter and a year boundary: 31 March is still quarter 1 and
  // 1 April is quarter 2. The empty date 0 gives 0 for each kind of period.
  struct DateCase {
    rt::DateNum date;
    int month, quarter, year;
  } dates[] = {{new_year, 1, 1, 2024}, {end_march, 3, 1, 2024}, {start_april, 4, 2, 2024}, {new_years_eve, 12, 4, 2023}, {0, 0, 0, 0}};
  for (const DateCase& c : dates) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(period_of_date(c.date, PeriodKind::Month), c.month);
    EXPECT_EQ(period_of_date(c.date, PeriodKind::Quarter), c.quarter);
    EXPECT_EQ(period_of_date(c.date, PeriodKind::Year), c.year);
  }
  // A ledger period can be 0, which no calendar date gives. By month it stays a period of its own,
  // by quarter it falls in quarter 1, and by year the fiscal year of the row counts.
  struct LedgerCase {
    int period, month, quarter;
  } periods[] = {{0, 0, 1}, {1, 1, 1}, {3, 3, 1}, {4, 4, 2}, {9, 9, 3}, {10, 10, 4}, {12, 12, 4}};
  for (const LedgerCase& c : periods) {
    SCOPED_TRACE(c.period);
    EXPECT_EQ(period_of_ledger({2024, c.period}, PeriodKind::Month), c.month);
    EXPECT_EQ(period_of_ledger({2024, c.period}, PeriodKind::Quarter), c.quarter);
    EXPECT_EQ(period_of_ledger({2024, c.period}, PeriodKind::Year), 2024);
  }
  EXPECT_EQ(period_kind('V'), PeriodKind::Month);
  EXPECT_EQ(period_kind('K'), PeriodKind::Quarter);
  EXPECT_EQ(period_kind('J'), PeriodKind::Year);
  // An unknown letter gives no kind at all, not a default one.
  EXPECT_EQ(period_kind('X'), std::nullopt);
  // Puts both bounds in a pair, so that one expectation compares them together.
  const auto entries = [](PeriodKind k, bool balance) {
    const PeriodEntries e = pre_filled_periods(k, balance);
    return std::pair{e.first, e.last};
  };
  EXPECT_EQ(entries(PeriodKind::Month, false), (std::pair{1, 12}));
  EXPECT_EQ(entries(PeriodKind::Month, true), (std::pair{0, 12}));
  // A balance adds period 0 by month only; by quarter the range stays 1 to 4, as period 0 already
  // counts in quarter 1.
  EXPECT_EQ(entries(PeriodKind::Quarter, true), (std::pair{1, 4}));
  // First past last is an empty range: by year nothing is filled in beforehand.
  EXPECT_GT(entries(PeriodKind::Year, false).first, entries(PeriodKind::Year, false).second);
}

constexpr std::int32_t revenue_account = 8010;

// Each test on this fixture runs once per driver and starts from a freshly seeded world. The
// expected figures come from counted(), which reads the same tables row by row, so a changed
// counting rule has to be changed there as well.
class TurnoverGraph : public TradeTest {
protected:
  // Customers 7001 (NL), 7002 (BE), 7003 (NL) and 7004 (NL) without invoices; invoices over
  // 2022 to 2024, numbered and drafts, in euros and at foreign rates, credits among them; ledger
  // lines of a revenue account over those fiscal years and every period.
  void SetUp() override {
    TradeTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the seeding
    // would go on after it.
    if (IsSkipped()) return;
    std::uint32_t seed_value = 20261226;
    std::printf("turnover graph world, seed %u\n", seed_value);
    // Each draw moves the shared state on, with unsigned arithmetic that wraps at 32 bits. Adding,
    // dropping or moving a draw therefore changes the rows seeded after it.
    auto next = [&seed_value] { return seed_value = seed_value * 1103515245u + 12345u; };
    for (const auto& [number, country] : std::vector<std::pair<int, const char*>>{{7001, "NL"}, {7002, "BE"}, {7003, "NL"}, {7004, "NL"}}) {
      // The record is a global buffer reused for each row; clearing it keeps values of the row
      // before out of this one.
      REL.clear();
      REL.NUMMER = number;
      REL.NAAM = "Klant " + std::to_string(number);
      REL.LAND = country;
      seed(*Access::RELATIE);
    }
    // Rate 1 is listed twice, so two of the five indexes give it. An invoice at rate 0 adds
    // nothing to the sum but still makes its period appear in counted().
    const char* rates[] = {"1.000000", "1.000000", "1.234565", "0.876543", "0.000000"};
    for (int id = 1; id <= 90; ++id) {
      VKF.clear();
      VKF.ID = 90000 + id;
      // A draw divisible by 5 leaves the number at 0, which marks the draft that the counting
      // passes over.
      VKF.NUMMER = next() % 5 == 0 ? 0 : 24000 + id;
      // The remainder is 0 to 2, so customers 7001 to 7003 get invoices and 7004 never does.
      VKF.RELATIE = 7001 + static_cast<std::int32_t>(next() % 3);
      // Days stop at 28, so that each month drawn gives a valid date, February included.
      VKF.DATUM = rt::make_date(2022 + static_cast<int>(next() % 3), 1 + static_cast<int>(next() % 12),
                                1 + static_cast<int>(next() % 28));
      VKF.KOERS = dec(rates[next() % 5]);
      // From -4000.00 to 16000.00, in cents. The cast comes before the subtraction because the
      // draw is unsigned and would wrap instead of going negative.
      VKF.TOTAALEXCLUSIEF = Decimal::from_scaled(static_cast<std::int64_t>(next() % 2000001) - 400000, 2);
      VKF.VERZENDKOSTEN = Decimal::from_scaled(static_cast<std::int64_t>(next() % 3) * 1250, 2);
      VKF.RAYON = next() % 2 ? "NO" : "ZU";
      seed(*Access::VERKOOPFACTUUR);
      // Lines at their warehouse value; those of invoice 90090 + 1 have no invoice.
      for (int l = static_cast<int>(next() % 4); l > 0; --l) {
        REG.clear();
        REG.VERKOOPFACTUUR = id == 90 ? 90091 : 90000 + id;
        REG.VERKOOPPAKBONREGEL = Decimal(l);
        REG.MAGAZIJNPRIJS = Decimal::from_scaled(static_cast<std::int64_t>(next() % 100001) - 20000, 2);
        seed(*Access::REGEL);
      }
    }
    for (int n = 1; n <= 120; ++n) {
      GBJ.clear();
      GBJ.ID = 95000 + n;
      GBJ.REGEL = Decimal(1);
      GBJ.BOEKJAAR = static_cast<std::int16_t>(2022 + next() % 3);
      GBJ.PERIODE = static_cast<std::uint8_t>(next() % 13);
      // One remainder in four books on another account, so that the filter on the account has
      // lines to leave out.
      GBJ.REKENING = next() % 4 == 0 ? 8020 : revenue_account;
      // From -1500.00 to 500.00, so most of the range is negative and shows positive once kind 'W'
      // turns the sign.
      GBJ.BEDRAG = Decimal::from_scaled(static_cast<std::int64_t>(next() % 200001) - 150000, 2);
      seed(*Access::GROOTBOEKJOURNAAL);
    }
  }

  // What the graph shows, the rows read one by one and counted by the rules.
  static std::vector<PeriodTurnover> counted(const TurnoverGraphQuestion& q) {
    // Keyed by year and period. The map's order puts the result in ascending order, which the
    // tests need because they compare whole vectors; a period without rows gets no entry.
    std::map<std::pair<int, int>, Decimal> sums;
    // By year the question's own year is ignored and all years count. Otherwise 2024 with the year
    // before reads 2023 to 2024, and without it 2024 alone.
    const int from = q.periods == PeriodKind::Year ? 0 : q.previous_year ? q.year - 1 : q.year;
    const int to = q.periods == PeriodKind::Year ? 9999 : q.year;
    if (q.kind == 'G') {
      for_each(*Access::GROOTBOEKJOURNAAL, [&] {
        const int year = GBJ.BOEKJAAR.value();
        if (GBJ.REKENING.value() != q.account || year < from || year > to) return;
        const LedgerPeriodRow line{year, static_cast<int>(GBJ.PERIODE.value())};
        // The ledger goes by the fiscal year and period on the line, not by a date.
        sums[{line.fiscal_year, period_of_ledger(line, q.periods)}] += ledger_amount({GBJ.BEDRAG.value(), q.account_kind});
      });
    } else {
      std::map<std::int32_t, std::string> countries;
      // Read before the invoices, because an invoice carries only its customer's number and kind
      // 'L' needs the country.
      for_each(*Access::RELATIE, [&] { countries[REL.NUMMER.value()] = REL.LAND.str(); });
      for_each(*Access::VERKOOPFACTUUR, [&] {
        const rt::DateNum date = static_cast<rt::DateNum>(VKF.DATUM);
        const int year = rt::year_of(date);
        if (VKF.NUMMER.value() == 0 || year < from || year > to) return;
        // Kind 'T' meets neither this filter nor the next, so it takes every numbered invoice in
        // the years.
        if (q.kind == 'K' && VKF.RELATIE.value() != q.relation) return;
        if (q.kind == 'L' && countries[VKF.RELATIE.value()] != q.country) return;
        const int period = q.periods == PeriodKind::Year ? year : period_of_date(date, q.periods);
        // Each invoice is rounded before it is added. Two of 100.00 at 1.234565 give 123.46 +
        // 123.46 = 246.92, where rounding their sum of 246.913 would give 246.91.
        sums[{year, period}] +=
            invoice_turnover({VKF.TOTAALEXCLUSIEF.value(), VKF.VERZENDKOSTEN.value(), VKF.KOERS.value()});
      });
    }
    std::vector<PeriodTurnover> out;
    for (const auto& [at, amount] : sums) out.push_back({at.first, at.second, amount});
    return out;
  }

  // Calls take with no arguments after each row is read, so take finds the row in the table's
  // global record. The function returns void because ASSERT_EQ needs that, and a failed open
  // leaves only this function, not its caller.
  template <class Take>
  static void for_each(rt::FileManager& file, Take take) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    file.set(nullptr);
    while (file.try_next() == rt::data::Status::Ok) take();
    file.close();
  }
};

TEST_P(TurnoverGraph, EachKindAndPeriodAskedOnceGivesWhatTheRowsCount) {
  // Three period kinds, with and without the year before, for four kinds of question: 24
  // questions, each answered in two ways.
  std::vector<TurnoverGraphQuestion> questions;
  for (const PeriodKind periods : {PeriodKind::Month, PeriodKind::Quarter, PeriodKind::Year})
    for (const bool previous : {false, true}) {
      questions.push_back({.kind = 'T', .periods = periods, .year = 2024, .previous_year = previous});
      questions.push_back({.kind = 'K', .periods = periods, .year = 2023, .previous_year = previous, .relation = 7002});
      questions.push_back({.kind = 'L', .periods = periods, .year = 2024, .previous_year = previous, .country = "NL"});
      questions.push_back({.kind = 'G', .periods = periods, .year = 2024, .previous_year = previous,
                           .account = revenue_account, .account_kind = 'W'});
    }
  for (const TurnoverGraphQuestion& q : questions) {
    SCOPED_TRACE(std::string(1, q.kind) + static_cast<char>(q.periods) + (q.previous_year ? " with the year before" : ""));
    const std::vector<PeriodTurnover> expected = counted(q);
    // Without this, an empty expectation could match an empty answer and prove nothing.
    ASSERT_FALSE(expected.empty());
    for (const bool walked : {false, true}) {
      SCOPED_TRACE(walked ? "walked" : "asked");
      TurnoverGraphAnswer answer;
      // Passing a row condition makes the call walk the rows instead of asking the store for
      // groups. This one accepts every row, so both ways must give the same periods.
      const auto every_row = [] { return true; };
      ASSERT_EQ(turnover_per_period(q, answer, {}, walked ? std::function<bool()>(every_row) : nullptr), rt::data::Status::Ok);
      // Shows that the intended way was really taken, since the periods alone would look the same.
      EXPECT_EQ(answer.walked, walked);
      EXPECT_FALSE(answer.cancelled);
      EXPECT_EQ(answer.periods, expected);
    }
  }
}

// A customer without invoices and a year without any have no periods; a cancel after the first
// slice gives none either, asked or walked.
TEST_P(TurnoverGraph, EmptyGroupsHaveNoPeriodsAndACancelGivesNone) {
  TurnoverGraphAnswer answer;
  ASSERT_EQ(turnover_per_period({.kind = 'K', .year = 2024, .previous_year = true, .relation = 7004}, answer),
            rt::data::Status::Ok);
  EXPECT_TRUE(answer.periods.empty());
  // 2030 lies outside the seeded years 2022 to 2024.
  ASSERT_EQ(turnover_per_period({.kind = 'T', .periods = PeriodKind::Quarter, .year = 2030}, answer), rt::data::Status::Ok);
  EXPECT_TRUE(answer.periods.empty());
  // An unknown kind is an error, unlike a known kind that finds no rows, which is Ok with no
  // periods.
  ASSERT_EQ(turnover_per_period({.kind = 'X', .year = 2024}, answer), rt::data::Status::StoreError);

  for (const bool walked : {false, true}) {
    SCOPED_TRACE(walked ? "walked" : "asked");
    std::vector<std::pair<int, int>> told;
    // Notes the progress it is told and returns false, which asks for the cancel. The status stays
    // Ok, so a caller has to look at cancelled to tell this from an empty result.
    const auto stop = [&](int done, int of) {
      told.emplace_back(done, of);
      return false;
    };
    const auto every_row = [] { return true; };
    ASSERT_EQ(turnover_per_period({.kind = 'T', .year = 2024, .previous_year = true}, answer, stop,
                                  walked ? std::function<bool()>(every_row) : nullptr),
              rt::data::Status::Ok);
    EXPECT_TRUE(answer.cancelled);
    EXPECT_TRUE(answer.periods.empty());
    // Two years by quarters: eight slices, stopped after the first.
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 8}}));
  }
}

// The queue's entry of a key as the rows count it: the numbered invoices of the years by month,
// their turnover by the invoice's rule and the warehouse value of their lines.
TurnoverQueueEntry counted_entry(const std::string& kind, const std::string& value, int from, int to) {
  TurnoverQueueEntry e;
  e.key = value;
  std::map<std::int32_t, std::string> countries;
  std::map<std::int32_t, std::pair<int, int>> counted_invoices;  // ID -> year index, month
  // The fixture's for_each is protected and this function stands outside the class, so it has its
  // own walk.
  const auto each = [](rt::FileManager& file, const auto& take) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    file.set(nullptr);
    while (file.try_next() == rt::data::Status::Ok) take();
    file.close();
  };
  // The order of the three walks matters: invoices need the countries, and lines need the invoices
  // already counted.
  each(*Access::RELATIE, [&] { countries[static_cast<std::int32_t>(REL.NUMMER.value())] = REL.LAND.str(); });
  each(*Access::VERKOOPFACTUUR, [&] {
    const rt::DateNum date = static_cast<rt::DateNum>(VKF.DATUM);
    const int year = rt::year_of(date), customer = static_cast<int>(VKF.RELATIE.value());
    if (VKF.NUMMER.value() == 0 || year < from || year > to) return;
    // A kind other than these three would filter nothing here. Customer numbers are compared as
    // text, so 7002 matches "7002".
    if ((kind == "REL" && std::to_string(customer) != value) || (kind == "RAY" && VKF.RAYON.str() != value) ||
        (kind == "LND" && countries[customer] != value))
      return;
    // Years count from the first one and months from 0 in the arrays: March 2023 with from 2022
    // lands in [1][2]. The span must fit the years an entry holds.
    const int index = year - from, month = rt::month_of(date);
    counted_invoices[static_cast<std::int32_t>(VKF.ID.value())] = {index, month};
    e.turnover[index][month - 1] +=
        invoice_turnover({VKF.TOTAALEXCLUSIEF.value(), VKF.VERZENDKOSTEN.value(), VKF.KOERS.value()});
  });
  each(*Access::REGEL, [&] {
    // A line has no date of its own and takes the year and month of its invoice. Lines of drafts,
    // of other keys or without an invoice are not found and add no cost.
    const auto it = counted_invoices.find(static_cast<std::int32_t>(REG.VERKOOPFACTUUR.value()));
    if (it != counted_invoices.end()) e.cost[it->second.first][it->second.second - 1] += REG.MAGAZIJNPRIJS.value();
  });
  return e;
}

TEST_P(TurnoverGraph, TheQueueHoldsEachKeysTurnoverAndCostPerYearAndMonth) {
  struct Case {
    const char* kind;
    const char* value;
  } cases[] = {{"REL", "7002"}, {"RAY", "NO"}, {"LND", "NL"}};
  for (const bool walked : {false, true}) {
    SCOPED_TRACE(walked ? "walked" : "asked");
    // Empties the queue before each pass, so that the walked pass cannot succeed on entries the
    // asked pass left.
    free_turnover_queue();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.kind);
      const TurnoverQueueEntry expected = counted_entry(c.kind, c.value, 2022, 2024);
      const auto every_row = [] { return true; };
      ASSERT_EQ(fill_turnover_queue(c.kind, c.value, 2022, 2024, walked ? std::function<bool()>(every_row) : nullptr),
                rt::data::Status::Ok);
      const TurnoverQueueEntry& got = turnover_queue().buffer;
      EXPECT_EQ(got.key, c.value);
      EXPECT_EQ(got.turnover, expected.turnover);
      EXPECT_EQ(got.cost, expected.cost);
      // Guards against zeros matching zeros: the seeded rows must give each key some turnover and
      // cost.
      EXPECT_NE(got.turnover, TurnoverQueueEntry{}.turnover);
      EXPECT_NE(got.cost, TurnoverQueueEntry{}.cost);
    }
    EXPECT_EQ(turnover_queue().entries.size(), 3u);
  }
  // Asked again, a key's entry is replaced, not added; a span past three years keeps the first
  // three; the procedure fills the same queue.
  Ovlogic::PROCESSOMZETQUEUE("RAY", "NO", 2022, 2026);
  // Still three, as RAY with NO was already filled in the loop above.
  EXPECT_EQ(turnover_queue().entries.size(), 3u);
  EXPECT_EQ(turnover_queue().buffer.turnover, counted_entry("RAY", "NO", 2022, 2024).turnover);
  // A number that names no customer, a customer without invoices and a kind unknown: empty.
  for (const auto& [kind, value] : std::vector<std::pair<const char*, const char*>>{{"REL", "12a"}, {"REL", "7004"}, {"XYZ", "1"}}) {
    SCOPED_TRACE(value);
    // Such a key is no error but gives zero figures. The buffer still held those of NO before the
    // first of these calls, so it must have been overwritten.
    ASSERT_EQ(fill_turnover_queue(kind, value, 2022, 2024), rt::data::Status::Ok);
    EXPECT_EQ(turnover_queue().buffer.turnover, TurnoverQueueEntry{}.turnover);
    EXPECT_EQ(turnover_queue().buffer.cost, TurnoverQueueEntry{}.cost);
  }
  free_turnover_queue();
  EXPECT_TRUE(turnover_queue().entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, TurnoverGraph, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
