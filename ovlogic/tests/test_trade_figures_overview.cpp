#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ovlogic/trade_figures.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovlogic::testing {
namespace {

rt::Decimal overview_dec(const char* text) { return *rt::Decimal::parse(text); }
rt::DateNum overview_day(int y, int m, int d) { return rt::make_date(y, m, d); }
std::string overview_shown(rt::DateNum d) {
  const rt::Ymd ymd = rt::to_ymd(d);
  return std::to_string(ymd.day) + "-" + std::to_string(ymd.month) + "-" + std::to_string(ymd.year);
}

// Each range on its own: its first and last day, and the days just outside it.
TEST(OverviewRanges, EachRangeHasItsOwnBounds) {
  struct Case {
    rt::DateNum reference;
    DayRange week, month, quarter, year, previous;
  };
  const Case cases[] = {
      // Wednesday 15 May 2024: the week from Sunday 12 May.
      {overview_day(2024, 5, 15), {overview_day(2024, 5, 12), overview_day(2024, 5, 15)}, {overview_day(2024, 5, 1), overview_day(2024, 5, 15)},
       {overview_day(2024, 4, 1), overview_day(2024, 5, 15)}, {overview_day(2024, 1, 1), overview_day(2024, 5, 15)},
       {overview_day(2023, 1, 1), overview_day(2023, 12, 31)}},
      // Tuesday 2 January 2024: the week reaches back into the previous year.
      {overview_day(2024, 1, 2), {overview_day(2023, 12, 31), overview_day(2024, 1, 2)}, {overview_day(2024, 1, 1), overview_day(2024, 1, 2)},
       {overview_day(2024, 1, 1), overview_day(2024, 1, 2)}, {overview_day(2024, 1, 1), overview_day(2024, 1, 2)},
       {overview_day(2023, 1, 1), overview_day(2023, 12, 31)}},
      // A Sunday is the first day of its own week.
      {overview_day(2024, 9, 29), {overview_day(2024, 9, 29), overview_day(2024, 9, 29)}, {overview_day(2024, 9, 1), overview_day(2024, 9, 29)},
       {overview_day(2024, 7, 1), overview_day(2024, 9, 29)}, {overview_day(2024, 1, 1), overview_day(2024, 9, 29)},
       {overview_day(2023, 1, 1), overview_day(2023, 12, 31)}},
      // Saturday 31 December 2022, the last day of the fourth quarter; 2021 was no leap year.
      {overview_day(2022, 12, 31), {overview_day(2022, 12, 25), overview_day(2022, 12, 31)}, {overview_day(2022, 12, 1), overview_day(2022, 12, 31)},
       {overview_day(2022, 10, 1), overview_day(2022, 12, 31)}, {overview_day(2022, 1, 1), overview_day(2022, 12, 31)},
       {overview_day(2021, 1, 1), overview_day(2021, 12, 31)}},
  };
  for (const Case& c : cases) {
    const OverviewRanges r = overview_ranges(c.reference);
    const std::pair<const DayRange*, const DayRange*> pairs[] = {
        {&r.week, &c.week}, {&r.month, &c.month}, {&r.quarter, &c.quarter}, {&r.year, &c.year},
        {&r.previous, &c.previous}};
    const char* names[] = {"week", "month", "quarter", "year", "previous"};
    for (int i = 0; i < 5; ++i) {
      const DayRange& got = *pairs[i].first;
      const DayRange& want = *pairs[i].second;
      SCOPED_TRACE(overview_shown(c.reference) + " " + names[i]);
      EXPECT_EQ(overview_shown(got.from), overview_shown(want.from));
      EXPECT_EQ(overview_shown(got.to), overview_shown(want.to));
      EXPECT_TRUE(got.holds(want.from));
      EXPECT_TRUE(got.holds(want.to));
      EXPECT_FALSE(got.holds(want.from - 1));
      EXPECT_FALSE(got.holds(want.to + 1));
    }
  }
}

// Where one invoice of a quantity of 1 counts, as the five figures show it.
TEST(OverviewRanges, AnInvoiceCountsInEachRangeThatHoldsIt) {
  struct Case {
    rt::DateNum reference, invoice;
    const char* counts;  // week, month, quarter, year, previous: 1 counted, 0 not
  };
  const Case cases[] = {
      {overview_day(2024, 5, 15), overview_day(2024, 5, 12), "11110"},  // Sunday of the week
      {overview_day(2024, 5, 15), overview_day(2024, 5, 15), "11110"},  // the reference date itself
      {overview_day(2024, 5, 15), overview_day(2024, 5, 11), "01110"},  // the Saturday before
      {overview_day(2024, 5, 15), overview_day(2024, 5, 1), "01110"},
      {overview_day(2024, 5, 15), overview_day(2024, 4, 2), "00110"},
      {overview_day(2024, 5, 15), overview_day(2024, 1, 10), "00010"},
      {overview_day(2024, 5, 15), overview_day(2023, 7, 4), "00001"},
      {overview_day(2024, 5, 15), overview_day(2023, 12, 31), "00001"},
      {overview_day(2024, 5, 15), overview_day(2024, 5, 16), "00000"},  // after the reference date
      {overview_day(2024, 5, 15), overview_day(2022, 12, 31), "00000"},  // two years back
      // The week of 2 January 2024 starts on Sunday 31 December 2023: that invoice counts in
      // the week and the previous year only, not in the month, quarter or year of 2024.
      {overview_day(2024, 1, 2), overview_day(2023, 12, 31), "10001"},
      {overview_day(2024, 1, 2), overview_day(2024, 1, 1), "11110"},
      {overview_day(2024, 1, 2), overview_day(2023, 12, 30), "00001"},
  };
  for (const Case& c : cases) {
    SoldQuantities sold;
    const OverviewRanges ranges = overview_ranges(c.reference);
    count_sold(sold, ranges, c.invoice, overview_dec("1"));
    const rt::Decimal figures[] = {sold.week, sold.month, sold.quarter, sold.year, sold.previous};
    std::string got, bits;
    for (const rt::Decimal& f : figures) got += f.is_zero() ? '0' : '1';
    const unsigned in = ranges_holding(ranges, c.invoice);
    for (const unsigned bit : {in_week, in_month, in_quarter, in_year, in_previous}) bits += (in & bit) != 0 ? '1' : '0';
    EXPECT_EQ(got, c.counts) << overview_shown(c.invoice) << " with reference " << overview_shown(c.reference);
    EXPECT_EQ(bits, c.counts) << overview_shown(c.invoice) << " with reference " << overview_shown(c.reference);
  }
}

TEST(OverviewRanges, QuantitiesAddUpAndCreditsTakeOff) {
  const OverviewRanges r = overview_ranges(overview_day(2024, 5, 15));
  SoldQuantities sold;
  count_sold(sold, r, overview_day(2024, 5, 13), overview_dec("10.5"));
  count_sold(sold, r, overview_day(2024, 5, 2), overview_dec("4"));
  count_sold(sold, r, overview_day(2024, 5, 14), overview_dec("-2.5"));  // a credit line
  count_sold(sold, r, overview_day(2023, 3, 3), overview_dec("99999999.99"));
  count_sold(sold, r, overview_day(2023, 3, 4), overview_dec("99999999.99"));  // past DECIMAL(9,2), kept exact
  EXPECT_EQ(sold, (SoldQuantities{.week = overview_dec("8"), .month = overview_dec("12"), .quarter = overview_dec("12"),
                                  .year = overview_dec("12"), .previous = overview_dec("199999999.98")}));
}

TEST(OverviewPrices, NetAndPerStockUnitRoundToTheCentAtEachStep) {
  struct Case {
    const char* price;
    const char* discount;
    const char* rate;
    std::int64_t ratio;
    const char* per_unit;
  };
  const Case cases[] = {
      {"10.00", "10", "1", 0, "9.00"},
      {"10.00", "10", "1", 1, "9.00"},
      {"10.00", "10", "1", 4, "2.25"},
      {"10.00", "0", "1.5", 4, "3.75"},
      {"10.00", "0", "24", 12, "20.00"},
      {"9.99", "0", "1", 7, "1.43"},          // 1.427...
      {"3.33", "0", "1.5", 0, "5.00"},        // 4.995 to 5.00: halves away from zero
      {"1.00", "0", "0.125", 2, "0.07"},      // 0.13 / 2 = 0.065; rounded once it would be 0.06
      {"1.00", "0", "0.375", 2, "0.19"},      // 0.38 / 2; rounded once 0.1875 is 0.19 as well
      {"1.01", "0", "1.005", 3, "0.34"},      // 1.01505 to 1.02, then 0.34
      {"0.75", "0", "1", 2, "0.38"},          // 0.375 up
      {"-10.00", "10", "1.5", 4, "-3.38"},    // -13.50 / 4 = -3.375, away from zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(purchase_price_per_stock_unit(overview_dec(c.price), overview_dec(c.discount), overview_dec(c.rate), c.ratio),
              overview_dec(c.per_unit))
        << c.price << " -" << c.discount << "% x" << c.rate << " /" << c.ratio;

  // The sales price: the discount off, to the cent.
  EXPECT_EQ(net_price(overview_dec("19.95"), overview_dec("12.5")), overview_dec("17.46"));  // 17.45625
  EXPECT_EQ(net_price(overview_dec("0.05"), overview_dec("50")), overview_dec("0.03"));     // 0.025 up
  EXPECT_EQ(net_price(overview_dec("19.95"), overview_dec("0")), overview_dec("19.95"));
  // A line amount in the administration currency.
  struct Rated {
    const char* amount;
    const char* rate;
    const char* admin;
  };
  const Rated rated[] = {
      {"100.00", "1.123456", "112.35"}, {"-0.05", "0.9", "-0.05"},  // -0.045 away from zero
      {"0.05", "0.9", "0.05"},          {"0.01", "0.5", "0.01"},    // 0.005 up
      {"-0.01", "0.5", "-0.01"},        {"19.99", "1", "19.99"},
      {"9999999.99", "0.000001", "10.00"},
      {"9999999.99", "999.999999", "9999999980.00"},  // past DECIMAL(9,2), kept exact
      {"12.34", "0", "0.00"},
  };
  for (const Rated& c : rated) {
    EXPECT_EQ(in_admin_currency(overview_dec(c.amount), overview_dec(c.rate)), overview_dec(c.admin))
        << c.amount << " x " << c.rate;
  }
}

TEST(OverviewMargins, MarginsAndAveragesGiveZeroForADivisionByZero) {
  struct MarginCase {
    const char* sales;
    const char* cost;
    const char* margin;
  };
  const MarginCase margins[] = {
      {"10.00", "6.00", "40.0"},  {"9.00", "5.00", "44.4"}, {"3.00", "2.00", "33.3"},
      {"8.00", "10.00", "-25.0"}, {"0.00", "5.00", "0.0"},  {"6.00", "0.00", "100.0"},
      {"2.00", "1.99", "0.5"},  // 0.5 exactly
      {"16.00", "15.99", "0.1"},  // 0.0625
  };
  for (const MarginCase& c : margins)
    EXPECT_EQ(margin_percent(overview_dec(c.sales), overview_dec(c.cost)), overview_dec(c.margin))
        << c.sales << " over " << c.cost;

  struct AverageCase {
    const char* turnover;
    const char* quantity;
    const char* value;
    SalesAverages averages;
  };
  const AverageCase averages[] = {
      // Two lines of 10 with cost values 40,00 and 60,00 and amounts 80,00 and 100,00.
      {"180.00", "20", "100.00", {overview_dec("9.00"), overview_dec("5.00"), overview_dec("44.4")}},
      {"10.00", "3", "5.00", {overview_dec("3.33"), overview_dec("1.67"), overview_dec("49.8")}},
      {"180.00", "0", "100.00", {}},  // nothing invoiced: all 0
      {"0.00", "5", "10.00", {overview_dec("0"), overview_dec("2.00"), overview_dec("0")}},  // sales 0
      {"-50.00", "-5", "-20.00", {overview_dec("10.00"), overview_dec("4.00"), overview_dec("60.0")}},  // credits
  };
  for (const AverageCase& c : averages)
    EXPECT_EQ(sales_averages(overview_dec(c.turnover), overview_dec(c.quantity), overview_dec(c.value)), c.averages)
        << c.turnover << " / " << c.quantity << ", " << c.value;
}

TEST(OverviewAdvice, BelowTheMinimumUpToTheMaximumOrTheMinimum) {
  struct Case {
    const char* economic;
    std::int64_t minimum, maximum, advice;
  };
  const Case cases[] = {
      {"3", 10, 25, 22}, {"3", 10, 0, 7},     {"10", 10, 25, 0},  {"11", 10, 25, 0},
      {"9.75", 10, 25, 15},                                        // 15.25 cut to 15
      {"-4.5", 10, 0, 14},                                         // 14.5 cut to 14
      {"0", 0, 0, 0},                                              // nothing set
      {"-3", 0, 20, 23},                                           // below a minimum of 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(overview_advice(overview_dec(c.economic), c.minimum, c.maximum), c.advice)
        << c.economic << " min " << c.minimum << " max " << c.maximum;
}

}  // namespace
}  // namespace ovlogic::testing
