#pragma once
// Figures of the sales views over row structs: pure functions, no record buffers, so that a
// grouped question of the store and a walk over the rows come to the same figures.

#include <cstdint>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovlogic {

// ---- Article total overview: the sold quantities per range, prices, margins, advice -------

// The days from `from` up to and with `to`.
struct DayRange {
  rt::DateNum from = 0, to = 0;
  bool holds(rt::DateNum day) const { return day >= from && day <= to; }
};

// The five ranges of a reference date, each on its own: an invoice counts in every range that
// holds its date, so one of the last days of December may count in the week of a reference
// date in January and in the previous year, and in neither the month nor the year.
struct OverviewRanges {
  DayRange week;      // the Sunday on or before the reference date, up to it
  DayRange month;     // the first day of its month, up to it
  DayRange quarter;   // the first day of its quarter (1 January, 1 April, 1 July, 1 October), up to it
  DayRange year;      // 1 January of its year, up to it
  DayRange previous;  // the whole calendar year before
};
OverviewRanges overview_ranges(rt::DateNum reference);

// The quantities sold in each range.
struct SoldQuantities {
  rt::Decimal week{0}, month{0}, quarter{0}, year{0}, previous{0};
  friend bool operator==(const SoldQuantities&, const SoldQuantities&) = default;
};
// Adds an invoiced quantity of `day` to each range that holds the day.
void count_sold(SoldQuantities& sold, const OverviewRanges& ranges, rt::DateNum day, const rt::Decimal& quantity);
// The ranges that hold `day`, one bit each: 1 week, 2 month, 4 quarter, 8 year, 16 previous
// year (for a walk over many lines that sums scaled integers).
inline constexpr unsigned in_week = 1, in_month = 2, in_quarter = 4, in_year = 8, in_previous = 16;
unsigned ranges_holding(const OverviewRanges& ranges, rt::DateNum day);

// A price less its discount per cent, rounded to the cent.
rt::Decimal net_price(const rt::Decimal& price, const rt::Decimal& discount);

// The purchase price per stock unit in the administration currency: the net price times the
// rate, rounded to the cent, then divided by the order ratio (stock units per order unit; 0
// leaves the price as it is) and rounded to the cent again.
rt::Decimal purchase_price_per_stock_unit(const rt::Decimal& price, const rt::Decimal& discount,
                                          const rt::Decimal& rate, std::int64_t ratio);

// An amount in a document's currency in the administration currency: times the rate, rounded
// to the cent.
rt::Decimal in_admin_currency(const rt::Decimal& amount, const rt::Decimal& rate);
// The same on scaled integers: cents at a rate in millionths (a DECIMAL(9,6) as stored), in
// cents, halves away from zero.
std::int64_t in_admin_cents(std::int64_t cents, std::int64_t rate_millionths);

// The margin per cent of a sales price over a cost price, with one decimal; 0 for a sales
// price of 0.
rt::Decimal margin_percent(const rt::Decimal& sales, const rt::Decimal& cost);

// The averages over the invoiced history: the sales price and the warehouse price per unit
// (to the cent) and the margin between them; all 0 without an invoiced quantity.
struct SalesAverages {
  rt::Decimal sales{0}, warehouse{0}, margin{0};
  friend bool operator==(const SalesAverages&, const SalesAverages&) = default;
};
SalesAverages sales_averages(const rt::Decimal& turnover, const rt::Decimal& quantity,
                             const rt::Decimal& warehouse_value);

// The order advice: below the minimum, what brings the economic stock up to the maximum (the
// minimum where no maximum is set), the fraction cut off; else 0.
std::int64_t overview_advice(const rt::Decimal& economic, std::int64_t minimum, std::int64_t maximum);

}  // namespace ovlogic
