/*
 * Turns a graph's ask into one grouped question, sorts the answered sums into period-keyed queues,
 * and paints those queues as chart series. graph_queues asks and hands the sums to place_periods;
 * fill_chart later draws the result with labels from period_label. The pre-filled range from
 * period_range is shared by prefilled and period_label, so a key outside it is both stored and
 * labelled as a year number. Nothing is kept between calls.
 */
#include "ovtrade/analysis/turnover_graph_figures.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "ovlogic/lookups.h"
#include "runtime/core/text.h"

namespace ovtrade::analysis {

namespace {

using rt::Decimal;

bool month_or_quarter(const GraphAsk& a) { return a.periods != 'J'; }

// A letter that period_kind does not know counts as month, so the later steps need no failure path
// for it.
ovlogic::PeriodKind kind_of(const GraphAsk& a) { return ovlogic::period_kind(a.periods).value_or(ovlogic::PeriodKind::Month); }

ovlogic::PeriodEntries period_range(const GraphAsk& a) {
  return ovlogic::pre_filled_periods(kind_of(a), a.kind == 'G' && a.account_kind == 'B');
}

// Relies on the map's ascending keys: 0 (opening balance) comes first and an entry keyed by a year
// comes last. Entries 0: 100, 1: 20, 2: -5 become 100, 120, 115.
void cumulate(PeriodQueue& q) {
  Decimal total;
  for (auto& [period, saldo] : q) {
    total += saldo;
    saldo = total;
  }
}

}  // namespace

char period_length(std::string_view letter) {
  const char c = letter.empty() ? 'V' : static_cast<char>(std::toupper(static_cast<unsigned char>(letter.front())));
  return c == 'K' || c == 'J' ? c : 'V';
}

PeriodQueue prefilled(const GraphAsk& a) {
  PeriodQueue q;
  const ovlogic::PeriodEntries e = period_range(a);
  for (int p = e.first; p <= e.last; ++p) q[p] = Decimal();
  return q;
}

GraphQueues place_periods(const GraphAsk& a, const std::vector<ovlogic::PeriodTurnover>& sums) {
  GraphQueues out;
  const bool by_year = !month_or_quarter(a);
  // Year mode puts every year in one queue, so the previous year's flag has no effect there.
  const bool previous = a.previous && !by_year;
  out.current = prefilled(a);
  if (previous) out.previous = prefilled(a);
  for (const ovlogic::PeriodTurnover& s : sums) {
    // In year mode each sum goes to the current queue. Otherwise, for 2024, sums of 2024 go to
    // current, those of 2023 to previous if asked, and sums of other years are skipped.
    PeriodQueue* target = by_year || s.year == a.year ? &out.current : previous && s.year == a.year - 1 ? &out.previous : nullptr;
    if (target == nullptr) continue;
    if (by_year) {
      (*target)[s.period] += s.amount;
      continue;
    }
    // A period the graph has no entry for stands after the last one, under its year.
    const auto it = target->find(s.period);
    if (it != target->end()) it->second += s.amount;
    else (*target)[s.year] += s.amount;
  }
  // Must run after all sums are placed, since a running balance cannot take later additions to an
  // earlier period.
  if (a.kind == 'G' && a.cumulative && !by_year) {
    cumulate(out.current);
    cumulate(out.previous);
  }
  return out;
}

std::string period_label(std::int32_t period, const GraphAsk& a) {
  const ovlogic::PeriodEntries e = period_range(a);
  if (month_or_quarter(a) && (period < e.first || period > e.last)) return std::to_string(period);
  // The opening balance of a balance-sheet account before the months, named as the ledger names it.
  if (period == 0) return Ovlogic::GETPERIODENAAM(0, "M");
  return Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(period), std::string(1, a.periods));
}

void fill_chart(rt::ui::Chart& chart, const GraphAsk& a, const GraphQueues& q, std::string_view sign) {
  // Finds a cluster by its period number before adding one, so that both years' columns for period
  // 3 stand side by side.
  auto cluster_of = [&chart](std::int32_t period) {
    const std::string name = std::to_string(period);
    for (std::size_t i = 0; i < chart.clusters.size(); ++i)
      if (chart.clusters[i].name == name) return i;
    return chart.add_cluster(name);
  };
  if (a.previous && month_or_quarter(a)) {
    const std::size_t s = chart.add_series(std::to_string(a.year - 1), previous_colour);
    for (const auto& [period, saldo] : q.previous) chart.set(s, cluster_of(period), saldo.to_double());
  }
  const std::string name = month_or_quarter(a) ? std::to_string(a.year) : "Netto omzet in " + std::string(sign);
  const std::size_t s = chart.add_series(name, current_colour);
  for (const auto& [period, saldo] : q.current) {
    const std::size_t c = cluster_of(period);
    chart.clusters[c].label = period_label(period, a);
    chart.set(s, c, saldo.to_double());
  }
}

std::optional<GraphQueues> graph_queues(const GraphAsk& a) {
  // A customer's or a country's graph without either counts nothing, rather than the total.
  if ((a.kind == 'K' && a.relation == 0) || (a.kind == 'L' && rt::stripped(a.country).empty())) return GraphQueues{};
  const ovlogic::TurnoverGraphQuestion question{.kind = a.kind, .periods = kind_of(a), .year = a.year,
                                                .previous_year = a.previous && month_or_quarter(a), .relation = a.relation,
                                                .country = rt::stripped(a.country), .account = a.account,
                                                .account_kind = a.account_kind};
  ovlogic::TurnoverGraphAnswer answer;
  // A cancelled question counts as a failure, so a partly read answer is not drawn.
  if (ovlogic::turnover_per_period(question, answer) != rt::data::Status::Ok || answer.cancelled) return std::nullopt;
  return place_periods(a, answer.periods);
}

}  // namespace ovtrade::analysis
