#include "ovlogic/trade_figures.h"

namespace ovlogic {

using rt::Decimal;

// ---- Article total overview ---------------------------------------------------------------

OverviewRanges overview_ranges(rt::DateNum reference) {
  OverviewRanges r;
  if (reference <= 0) return r;
  const int year = rt::year_of(reference);
  const int month = rt::month_of(reference);
  r.week = {reference - rt::weekday_of(reference), reference};
  r.month = {rt::make_date(year, month, 1), reference};
  r.quarter = {rt::make_date(year, (month - 1) / 3 * 3 + 1, 1), reference};
  r.year = {rt::make_date(year, 1, 1), reference};
  r.previous = {rt::make_date(year - 1, 1, 1), rt::make_date(year - 1, 12, 31)};
  return r;
}

unsigned ranges_holding(const OverviewRanges& ranges, rt::DateNum day) {
  return (ranges.week.holds(day) ? in_week : 0u) | (ranges.month.holds(day) ? in_month : 0u) |
         (ranges.quarter.holds(day) ? in_quarter : 0u) | (ranges.year.holds(day) ? in_year : 0u) |
         (ranges.previous.holds(day) ? in_previous : 0u);
}

void count_sold(SoldQuantities& sold, const OverviewRanges& ranges, rt::DateNum day, const Decimal& quantity) {
  const unsigned in = ranges_holding(ranges, day);
  if ((in & in_week) != 0) sold.week += quantity;
  if ((in & in_month) != 0) sold.month += quantity;
  if ((in & in_quarter) != 0) sold.quarter += quantity;
  if ((in & in_year) != 0) sold.year += quantity;
  if ((in & in_previous) != 0) sold.previous += quantity;
}

Decimal net_price(const Decimal& price, const Decimal& discount) {
  return (price * (Decimal(100) - discount) / Decimal(100)).round(2);
}

Decimal purchase_price_per_stock_unit(const Decimal& price, const Decimal& discount, const Decimal& rate,
                                      std::int64_t ratio) {
  const Decimal net = (price * (Decimal(100) - discount) * rate / Decimal(100)).round(2);
  return ratio == 0 ? net : (net / Decimal(static_cast<long long>(ratio))).round(2);
}

Decimal in_admin_currency(const Decimal& amount, const Decimal& rate) { return (amount * rate).round(2); }

std::int64_t in_admin_cents(std::int64_t cents, std::int64_t rate_millionths) {
  const rt::Int128 product = static_cast<rt::Int128>(cents) * rate_millionths;
  const rt::Int128 half = 500000;
  return static_cast<std::int64_t>(product >= 0 ? (product + half) / 1000000 : (product - half) / 1000000);
}

Decimal margin_percent(const Decimal& sales, const Decimal& cost) {
  if (sales.is_zero()) return Decimal(0).round(1);
  return ((sales - cost) * Decimal(100) / sales).round(1);
}

SalesAverages sales_averages(const Decimal& turnover, const Decimal& quantity, const Decimal& warehouse_value) {
  SalesAverages a{.sales = Decimal(0).round(2), .warehouse = Decimal(0).round(2), .margin = Decimal(0).round(1)};
  if (quantity.is_zero()) return a;
  a.sales = (turnover / quantity).round(2);
  a.warehouse = (warehouse_value / quantity).round(2);
  a.margin = margin_percent(a.sales, a.warehouse);
  return a;
}

std::int64_t overview_advice(const Decimal& economic, std::int64_t minimum, std::int64_t maximum) {
  if (economic >= Decimal(static_cast<long long>(minimum))) return 0;
  const Decimal level(static_cast<long long>(maximum != 0 ? maximum : minimum));
  return (level - economic).truncate(0).to_int();
}

}  // namespace ovlogic
