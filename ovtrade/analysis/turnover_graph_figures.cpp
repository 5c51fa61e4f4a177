#include "ovtrade/analysis/turnover_graph_figures.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovtrade::analysis {

namespace {

using rt::Decimal;
using rt::data::Condition;
using rt::data::Status;
using Op = Condition::Op;

constexpr int graph_page = 2048;
// VKF:Koers 1 as the store holds it (six decimals): the invoices in the administration currency.
constexpr std::int64_t rate_one = 1'000'000;

bool read_to_end(Status st) { return st == Status::Ok || st == Status::NoRecord || st == Status::RecordNotAvailable; }

template <class Each>
bool each_graph_row(rt::View& view, Each&& each) {
  Status st = view.first(graph_page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) each(view.row(i));
    if (view.size() < graph_page) break;
    st = view.after(view.position(view.size() - 1), graph_page);
  }
  return read_to_end(st);
}

bool month_or_quarter(const GraphAsk& a) { return a.periods != 'J'; }

// The first period of the pre-filled entries and how many there are.
std::pair<std::int32_t, std::int32_t> period_range(const GraphAsk& a) {
  if (a.periods == 'K') return {1, 4};
  if (a.periods == 'J') return {1, 0};
  return {a.kind == 'G' && a.account_kind == 'B' ? 0 : 1, 12};
}

void cumulate(PeriodQueue& q) {
  Decimal total;
  for (auto& [period, saldo] : q) {
    total += saldo;
    saldo = total;
  }
}

// The customers of a country, by number.
std::optional<std::set<std::int32_t>> customers_of(std::string_view country) {
  std::set<std::int32_t> out;
  rt::View view(*Access::RELATIE);
  view.filter(0, REL.LAND.name(), Op::Eq, std::string(country), true);
  view.fields({&REL.NUMMER});
  if (!each_graph_row(view, [&](const rt::Record& r) { out.insert(static_cast<std::int32_t>(r.field(REL.NUMMER.number()).get_int())); }))
    return std::nullopt;
  return out;
}

// The invoices the graph counts: numbered, of the kind's customer and in its years.
void invoice_selection(rt::View& view, const GraphAsk& a) {
  view.order(&VKF.DatumKey);
  view.filter(0, VKF.NUMMER.name(), Op::Ne, std::int64_t{0});
  if (a.kind == 'K') view.filter(0, VKF.RELATIE.name(), Op::Eq, std::int64_t{a.relation});
  if (month_or_quarter(a)) {
    view.filter(0, VKF.DATUM.name(), Op::Ge, std::int64_t{rt::make_date(a.previous ? a.year - 1 : a.year, 1, 1)});
    view.filter(0, VKF.DATUM.name(), Op::Le, std::int64_t{rt::make_date(a.year, 12, 31)});
  }
}

}  // namespace

char period_length(std::string_view letter) {
  const char c = letter.empty() ? 'V' : static_cast<char>(std::toupper(static_cast<unsigned char>(letter.front())));
  return c == 'K' || c == 'J' ? c : 'V';
}

std::int32_t invoice_period(rt::DateNum date, char periods) {
  if (periods == 'J') return rt::year_of(date);
  const int month = rt::month_of(date);
  return periods == 'K' ? (month + 2) / 3 : month;
}

std::int32_t line_period(std::int32_t period, std::int16_t fiscal_year, char periods) {
  if (periods == 'J') return fiscal_year;
  if (periods == 'K') return period <= 0 ? 1 : (period + 2) / 3;
  return period;
}

Decimal invoice_turnover(const Decimal& excluding, const Decimal& shipping, const Decimal& rate) {
  return ovlogic::ROUND((excluding - shipping) * rate, Decimal::from_scaled(1, 2));
}

Decimal line_amount(const Decimal& amount, char account_kind) { return account_kind == 'W' ? -amount : amount; }

PeriodQueue prefilled(const GraphAsk& a) {
  PeriodQueue q;
  const auto [first, count] = period_range(a);
  for (std::int32_t p = first; p <= count; ++p) q[p] = Decimal();
  return q;
}

GraphQueues invoice_queues(const GraphAsk& a, const std::vector<DaySum>& sums) {
  GraphQueues out;
  out.current = prefilled(a);
  if (a.previous && month_or_quarter(a)) out.previous = prefilled(a);
  for (const DaySum& s : sums) {
    if (!month_or_quarter(a)) {
      out.current[rt::year_of(s.day)] += s.amount;
      continue;
    }
    const int year = rt::year_of(s.day);
    PeriodQueue* target = year == a.year ? &out.current : year == a.year - 1 && a.previous ? &out.previous : nullptr;
    if (target == nullptr) continue;
    const auto it = target->find(invoice_period(s.day, a.periods));
    if (it != target->end()) it->second += s.amount;
  }
  return out;
}

GraphQueues ledger_queues(const GraphAsk& a, const std::vector<LedgerSum>& sums) {
  GraphQueues out;
  const bool by_year = !month_or_quarter(a);
  const bool previous = a.previous && !by_year;
  out.current = prefilled(a);
  if (previous) out.previous = prefilled(a);
  for (const LedgerSum& s : sums) {
    PeriodQueue* target = by_year || s.year == a.year ? &out.current : previous && s.year == a.year - 1 ? &out.previous : nullptr;
    if (target == nullptr) continue;
    const std::int32_t period = line_period(s.period, s.year, a.periods);
    const auto it = target->find(period);
    // A period the graph has no entry for stands after the last one, under its fiscal year.
    if (it != target->end()) it->second += s.amount;
    else (*target)[s.year] += s.amount;
  }
  if (a.cumulative && !by_year) {
    cumulate(out.current);
    cumulate(out.previous);
  }
  return out;
}

std::string period_label(std::int32_t period, const GraphAsk& a) {
  const auto [first, count] = period_range(a);
  if (a.periods != 'J' && (period < first || period > count)) return std::to_string(period);
  // The opening balance of a balance-sheet account before the months, named as the ledger names it.
  if (period == 0) return Ovlogic::GETPERIODENAAM(0, "M");
  return Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(period), std::string(1, a.periods));
}

void fill_chart(rt::ui::Chart& chart, const GraphAsk& a, const GraphQueues& q, std::string_view sign) {
  auto cluster_of = [&chart](std::int32_t period) {
    const std::string name = std::to_string(period);
    for (std::size_t i = 0; i < chart.clusters.size(); ++i)
      if (chart.clusters[i].name == name) return i;
    return chart.add_cluster(name);
  };
  if (a.previous && a.periods != 'J') {
    const std::size_t s = chart.add_series(std::to_string(a.year - 1), previous_colour);
    for (const auto& [period, saldo] : q.previous) chart.set(s, cluster_of(period), saldo.to_double());
  }
  const std::string name = a.periods == 'J' ? "Netto omzet in " + std::string(sign) : std::to_string(a.year);
  const std::size_t s = chart.add_series(name, current_colour);
  for (const auto& [period, saldo] : q.current) {
    const std::size_t c = cluster_of(period);
    chart.clusters[c].label = period_label(period, a);
    chart.set(s, c, saldo.to_double());
  }
}

std::optional<std::vector<DaySum>> invoice_sums(const GraphAsk& a) {
  std::vector<DaySum> out;
  const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::RELATIE}, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  std::optional<std::set<std::int32_t>> country;
  if (a.kind == 'L') {
    country = customers_of(a.country);
    if (!country) return std::nullopt;
  }
  auto counted = [&](std::int64_t relation) { return !country || country->contains(static_cast<std::int32_t>(relation)); };
  // The invoices at rate 1 in one question, per day (and per customer for a country).
  {
    rt::View view(*Access::VERKOOPFACTUUR);
    invoice_selection(view, a);
    std::vector<const rt::FieldBase*> by = {&VKF.DATUM};
    if (country) by.push_back(&VKF.RELATIE);
    const rt::data::SumFigure figures[] = {
        {.first = {.plus = VKF.TOTAALEXCLUSIEF.number() - 1, .minus = VKF.VERZENDKOSTEN.number() - 1},
         .when = {{.field = VKF.KOERS.number() - 1, .op = Op::Eq, .value = rate_one}}}};
    std::vector<rt::data::FigureGroup> groups;
    const Status st = view.sum_grouped(by, figures, groups);
    if (st == Status::Ok) {
      for (const rt::data::FigureGroup& g : groups)
        if (g.totals[0] != 0 && (!country || counted(g.values[1])))
          out.push_back({.day = static_cast<rt::DateNum>(g.values[0]), .amount = Decimal::from_scaled(g.totals[0], 2)});
    } else if (st == Status::StoreError) {
      // A store that cannot group: every invoice walked, each at its own rate.
      const bool read = each_graph_row(view, [&](const rt::Record& row) {
        const auto& r = static_cast<const VERKOOPFACTUUR&>(row);
        if (!counted(r.RELATIE.value())) return;
        out.push_back({.day = static_cast<rt::DateNum>(r.DATUM.get_int()),
                       .amount = invoice_turnover(r.TOTAALEXCLUSIEF.value(), r.VERZENDKOSTEN.value(), r.KOERS.value())});
      });
      return read ? std::optional(std::move(out)) : std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // The invoices at another rate, each rounded at its own.
  rt::View view(*Access::VERKOOPFACTUUR);
  invoice_selection(view, a);
  view.filter(0, VKF.KOERS.name(), Op::Ne, rate_one);
  view.fields({&VKF.DATUM, &VKF.RELATIE, &VKF.KOERS, &VKF.TOTAALEXCLUSIEF, &VKF.VERZENDKOSTEN});
  const bool read = each_graph_row(view, [&](const rt::Record& row) {
    const auto& r = static_cast<const VERKOOPFACTUUR&>(row);
    if (r.KOERS.value() == Decimal(1) || !counted(r.RELATIE.value())) return;
    out.push_back({.day = static_cast<rt::DateNum>(r.DATUM.get_int()),
                   .amount = invoice_turnover(r.TOTAALEXCLUSIEF.value(), r.VERZENDKOSTEN.value(), r.KOERS.value())});
  });
  if (!read) return std::nullopt;
  return out;
}

std::optional<std::vector<LedgerSum>> ledger_sums(const GraphAsk& a) {
  std::vector<LedgerSum> out;
  const rt::OpenGuard use({Access::GROOTBOEKJOURNAAL}, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  rt::View view(*Access::GROOTBOEKJOURNAAL);
  if (month_or_quarter(a)) {
    view.order(&GBJ.BoekjaarRekeningKey);
    view.filter(0, GBJ.BOEKJAAR.name(), Op::Ge, std::int64_t{a.previous ? a.year - 1 : a.year});
    view.filter(0, GBJ.BOEKJAAR.name(), Op::Le, std::int64_t{a.year});
  } else {
    view.order(&GBJ.RekeningKey);
  }
  view.filter(0, GBJ.REKENING.name(), Op::Eq, std::int64_t{a.account});
  const rt::FieldBase* by[] = {&GBJ.BOEKJAAR, &GBJ.PERIODE};
  const rt::data::SumFigure figures[] = {{.first = {.plus = GBJ.BEDRAG.number() - 1}}};
  std::vector<rt::data::FigureGroup> groups;
  const Status st = view.sum_grouped(by, figures, groups);
  if (st == Status::Ok) {
    for (const rt::data::FigureGroup& g : groups)
      out.push_back({.year = static_cast<std::int16_t>(g.values[0]), .period = static_cast<std::int32_t>(g.values[1]),
                     .amount = line_amount(Decimal::from_scaled(g.totals[0], 2), a.account_kind)});
    return out;
  }
  if (st != Status::StoreError) return std::nullopt;
  const bool read = each_graph_row(view, [&](const rt::Record& row) {
    const auto& r = static_cast<const GROOTBOEKJOURNAAL&>(row);
    out.push_back({.year = static_cast<std::int16_t>(r.BOEKJAAR.value()), .period = static_cast<std::int32_t>(r.PERIODE.value()),
                   .amount = line_amount(r.BEDRAG.value(), a.account_kind)});
  });
  return read ? std::optional(std::move(out)) : std::nullopt;
}

std::optional<GraphQueues> graph_queues(const GraphAsk& a) {
  if ((a.kind == 'K' && a.relation == 0) || (a.kind == 'L' && rt::stripped(a.country).empty())) return GraphQueues{};
  if (a.kind == 'G') {
    const auto sums = ledger_sums(a);
    if (!sums) return std::nullopt;
    return ledger_queues(a, *sums);
  }
  const auto sums = invoice_sums(a);
  if (!sums) return std::nullopt;
  return invoice_queues(a, *sums);
}

}  // namespace ovtrade::analysis
