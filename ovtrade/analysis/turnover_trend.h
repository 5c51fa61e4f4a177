#pragma once
// The turnover per customer (from the numbered sales invoices) or the purchase volume per
// supplier (from purchase orders of status 3 and up) over up to five fiscal years: one row per
// relation with a column per year and the total, the relation with the highest total first;
// its quarters and months as lists or as column charts; both exported to a sheet.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/views.h"

void WindowOmzetverloopDebiteuren(std::string_view mode);

namespace ovtrade::analysis {

// Amounts per year index (0 the from-year) and month (0 January).
using TrendYears = std::array<std::array<rt::Decimal, 12>, 5>;

// The years of a span the trend shows: the to-year at most four after the from-year.
struct TrendSpan {
  std::int16_t from = 0;
  std::int16_t to = 0;
  int years() const { return to < from ? 0 : to - from + 1; }
};
TrendSpan kept_trend_span(TrendSpan asked, std::int16_t lowest, std::int16_t highest, bool to_changed);

// What a run collects: by relation, its amounts. Customers' months are whole units (rounded
// after collecting), suppliers' keep cents.
struct TrendFilters {
  char mode = 'D';             // 'D' customers, 'C' suppliers
  std::int16_t group = 0;      // 0: every group
  std::string country;         // empty: every country
  std::string rayon;           // customers only; empty: every territory
  std::uint8_t by_delivery = 0;  // suppliers: 1 by the lines' receipt date, 0 by order date
};

// Each year index's colour (0x00BBGGRR): blue, green, red, grey, orange.
inline constexpr std::array<std::int32_t, 5> trend_colours = {0xFF0000, 0x008000, 0x0000FF, 0x808080, 0x0080FF};

struct TrendState {
  char mode = 'D';
  std::int16_t from = 0, to = 0;
  std::uint8_t group_filter = 0, country_filter = 0, rayon_filter = 0;
  std::int16_t group = 0;
  std::string country, rayon;
  std::uint8_t by_delivery = 0;
  std::string group_name, country_name, rayon_name;
  std::string sign;
  // The last run: its span and filters, the amounts by relation, the list's rows by total.
  TrendSpan run_span;
  std::map<std::int32_t, TrendYears> amounts;
  struct Row {
    std::int32_t relation = 0;
    std::string name;
    std::array<rt::Decimal, 5> years{};
    rt::Decimal total;
  };
  std::vector<Row> rows;
  int chosen = -1;
  bool charts = false;  // "Grafiek" shown
};

std::shared_ptr<TrendState> trend_state(std::string_view mode);
rt::ui::ViewsDecl turnover_trend_window(const std::shared_ptr<TrendState>& state);

// Collects the amounts of `filters` over `span` a slice at a time (a month of invoices, a
// year of orders), `progress` told after each (false stops: nothing is kept). False when
// stopped or a read failed.
bool collect_trend(const TrendFilters& filters, TrendSpan span, std::map<std::int32_t, TrendYears>& out,
                   const std::function<bool(int done, int of)>& progress = {});

// The rows of the amounts: one per relation, its years and total, the highest total first.
std::vector<TrendState::Row> trend_rows(const std::map<std::int32_t, TrendYears>& amounts);

// The sheets: every relation, and the chosen one.
void export_trend_all(const TrendState& state, std::int32_t ole);
void export_trend_relation(const TrendState& state, std::int32_t ole);

}  // namespace ovtrade::analysis
