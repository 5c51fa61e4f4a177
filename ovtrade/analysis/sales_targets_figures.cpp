/*
 * Sets the monthly targets of a row against the turnover and cost in a queue entry, and turns the
 * outcome into lines, texts and colours. The year, quarter and month functions differ in the
 * months and period number they pass to figures_of, which adds up the targets and has realised_of
 * do the same for the entry. Deviations are worked out from the amounts already rounded, so they
 * agree with what a line shows. No state is kept between calls: the caller passes the from_year
 * that belongs to the entry. kept_span stands apart and trims a chosen pair of years to what can
 * be shown.
 */
#include "ovtrade/analysis/sales_targets_figures.h"

#include <algorithm>

#include "runtime/core/picture.h"
#include "runtime/core/text.h"

namespace ovtrade::analysis {

namespace {

constexpr std::int32_t red = 0x0000FF, green = 0x008000;

std::int64_t whole(const rt::Decimal& d) { return d.round(0).to_int(); }

// The realised figures of months [first, last] (1-based) of year index `y` (0-based, may be
// outside the entry): turnover and cost each summed unrounded, then rounded.
std::pair<std::int64_t, std::int64_t> realised_of(const ovlogic::TurnoverQueueEntry& e, int y, int first, int last) {
  // With from_year 2022, a row of 2025 gives index 3 and one of 2021 gives -1; both stop here,
  // before the cast to an unsigned index. Cost is read with the same index, so it must hold as
  // many years as turnover.
  if (y < 0 || y >= static_cast<int>(e.turnover.size())) return {0, 0};
  rt::Decimal turnover, cost;
  for (int m = first; m <= last; ++m) {
    turnover += e.turnover[static_cast<std::size_t>(y)][static_cast<std::size_t>(m - 1)];
    cost += e.cost[static_cast<std::size_t>(y)][static_cast<std::size_t>(m - 1)];
  }
  const std::int64_t t = whole(turnover);
  // Turnover 100.4 and cost 50.6 give 100 - 51 = 49, where rounding the difference 49.8 would give
  // 50.
  return {t, t - whole(cost)};
}

TargetFigures figures_of(const TargetRow& row, const ovlogic::TurnoverQueueEntry& e, int from_year, int period, int first,
                         int last) {
  TargetFigures f{.period = period};
  for (int m = first; m <= last; ++m) {
    f.turnover_target += row.turnover[static_cast<std::size_t>(m - 1)];
    f.margin_target += row.margin[static_cast<std::size_t>(m - 1)];
  }
  // Rounding happens once per range, so month lines need not add up to their quarter: three months
  // of 0.4 show 0 each, the quarter 1.
  const auto [turnover, margin] = realised_of(e, row.year - from_year, first, last);
  f.turnover_realised = turnover;
  f.margin_realised = margin;
  f.turnover_deviation = target_deviation(turnover, f.turnover_target);
  f.margin_deviation = target_deviation(margin, f.margin_target);
  return f;
}

}  // namespace

rt::Decimal target_deviation(std::int64_t realised, std::int64_t target) {
  // Without a target there is nothing to divide by; the 0 returned also leaves the deviation text
  // empty.
  if (target == 0) return rt::Decimal(0).round(1);
  // Realised 875 against a target of 1000 gives -125 * 100 / 1000 = -12.5.
  return (rt::Decimal(static_cast<long long>(realised - target)) * rt::Decimal(100) / rt::Decimal(static_cast<long long>(target)))
      .round(1);
}

std::int32_t deviation_colour(const rt::Decimal& deviation) {
  return deviation.sign() < 0 ? red : deviation.sign() > 0 ? green : -1;
}

TargetFigures year_figures(const TargetRow& row, const ovlogic::TurnoverQueueEntry& realised, int from_year) {
  return figures_of(row, realised, from_year, row.year, 1, 12);
}

std::vector<TargetFigures> quarter_figures(const TargetRow& row, const ovlogic::TurnoverQueueEntry& realised, int from_year) {
  std::vector<TargetFigures> out;
  // The first months 1, 4, 7 and 10 give the quarter numbers 1 to 4 through (m + 2) / 3.
  for (int m = 1; m <= 10; m += 3) out.push_back(figures_of(row, realised, from_year, (m + 2) / 3, m, m + 2));
  return out;
}

std::vector<TargetFigures> month_figures(const TargetRow& row, const ovlogic::TurnoverQueueEntry& realised, int from_year) {
  std::vector<TargetFigures> out;
  for (int m = 1; m <= 12; ++m) out.push_back(figures_of(row, realised, from_year, m, m, m));
  return out;
}

TargetSpan kept_span(TargetSpan asked, std::int16_t lowest, std::int16_t highest, bool to_changed) {
  TargetSpan s = asked;
  // A limit of 0 counts as no limit. Asked for 2018 to 2024 without limits, the result is 2022 to
  // 2024 when the to-year was changed, and 2018 to 2020 otherwise.
  if (lowest > 0) s.from = std::max(s.from, lowest);
  if (highest > 0) s.to = std::min(s.to, highest);
  // The queue holds three years: the year not chosen last gives way.
  if (to_changed) {
    s.from = std::min(s.from, s.to);
    s.from = std::max<std::int16_t>(s.from, static_cast<std::int16_t>(s.to - 2));
    // Following a to-year below the lowest can pull the from-year under the limit again. With
    // lowest 2020 and 2021 to 2019 asked, from drops to 2019 and is put back to 2020 here; the
    // last check then lifts to to 2020.
    if (lowest > 0 && s.from < lowest) s.from = lowest;
  } else {
    s.to = std::max(s.to, s.from);
    s.to = std::min<std::int16_t>(s.to, static_cast<std::int16_t>(s.from + 2));
  }
  if (s.to < s.from) s.to = s.from;
  return s;
}

std::string whole_text(std::int64_t amount) {
  return amount == 0 ? std::string() : std::string(rt::stripped(rt::format("@n-14", rt::Decimal(static_cast<long long>(amount)))));
}

std::string deviation_text(const rt::Decimal& deviation) {
  // Tested on the rounded value: 9999 against 10000 is -0.01 per cent, rounds to 0.0 and shows
  // nothing.
  return deviation.is_zero() ? std::string() : std::string(rt::stripped(rt::format("@n-7`1", deviation))) + " %";
}

std::string deviation_sheet_text(const rt::Decimal& deviation) {
  return deviation.is_zero() ? std::string() : std::string(rt::stripped(rt::format("@n-7`1", deviation)));
}

}  // namespace ovtrade::analysis
