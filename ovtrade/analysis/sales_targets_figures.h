#pragma once
// The sales targets' figures: a target row beside the turnover and cost the turnover queue
// holds for its year, per year, quarter and month. Realised amounts are rounded to whole units
// where they are shown; a margin is the rounded turnover less the rounded cost, never the
// rounded difference; a quarter rounds the unrounded sum of its three months.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ovlogic/trade_figures.h"
#include "runtime/core/decimal.h"

namespace ovtrade::analysis {

// One target row (VERKOOPDOEL) as the window lists it.
struct TargetRow {
  std::int16_t year = 0;
  std::int32_t relation = 0;
  std::string rayon;
  std::string country;
  std::array<std::int64_t, 12> turnover{};  // VKD:Omzet, January first
  std::array<std::int64_t, 12> margin{};    // VKD:Marge
};

// One line of a list: target, realised and deviation (per cent, one decimal) of the turnover
// and of the margin.
struct TargetFigures {
  int period = 0;  // the year, the quarter 1-4 or the month 1-12
  std::int64_t turnover_target = 0;
  std::int64_t turnover_realised = 0;
  rt::Decimal turnover_deviation;
  std::int64_t margin_target = 0;
  std::int64_t margin_realised = 0;
  rt::Decimal margin_deviation;
  friend bool operator==(const TargetFigures&, const TargetFigures&) = default;
};

// (realised - target) / (target / 100), rounded to one decimal; 0 for a target of 0.
rt::Decimal target_deviation(std::int64_t realised, std::int64_t target);

// The deviation's text colour (0x00BBGGRR): red below 0, green above, -1 (the list's own) at 0.
std::int32_t deviation_colour(const rt::Decimal& deviation);

// The figures of `row` over the queue entry whose year index 1 is `from_year`; a year outside
// the entry's three realises nothing.
TargetFigures year_figures(const TargetRow& row, const ovlogic::TurnoverQueueEntry& realised, int from_year);
std::vector<TargetFigures> quarter_figures(const TargetRow& row, const ovlogic::TurnoverQueueEntry& realised, int from_year);
std::vector<TargetFigures> month_figures(const TargetRow& row, const ovlogic::TurnoverQueueEntry& realised, int from_year);

// The span the window shows: the from-year not below the lowest fiscal year nor after the
// to-year, the to-year not above the highest nor past the three years the queue holds.
struct TargetSpan {
  std::int16_t from = 0;
  std::int16_t to = 0;
};
TargetSpan kept_span(TargetSpan asked, std::int16_t lowest, std::int16_t highest, bool to_changed);

// A whole amount as the lists show it: with a sign and thousands dots, empty for 0.
std::string whole_text(std::int64_t amount);
// A deviation as the lists show it ("-12,5 %"), empty for 0.
std::string deviation_text(const rt::Decimal& deviation);
// As the sheet holds it: one decimal with a comma, empty for 0.
std::string deviation_sheet_text(const rt::Decimal& deviation);

}  // namespace ovtrade::analysis
