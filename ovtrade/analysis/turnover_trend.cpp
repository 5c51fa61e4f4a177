/*
 * Collects turnover per relation and month over at most five years and shows it in a window as
 * tables or charts, with two exports to a sheet. Mode 'C' reads purchase orders and their lines,
 * the other mode reads sales invoices. The window's controls, lists and buttons share one
 * TrendState: Start lets run_trend fill its amounts, rows and run_span, and picking a row in the
 * years list sets chosen, from which the other views are built. Results are read with run_span,
 * not with the years being edited, so changing the span leaves them intact until the next Start.
 */
#include "ovtrade/analysis/turnover_trend.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/trade/groep.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/trade/rayon.h"
#include "ovlogic/addresses.h"
#include "ovlogic/lookups.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/kit/process_window.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

// Named apart from the other analysis windows, which share this library's unity batches.
namespace trend_local {

using rt::ui::ChoiceLookup;
using rt::ui::ControlSpec;
using rt::ui::ListColumn;
using rt::ui::ListRow;
using rt::ui::ViewChoice;
using rt::ui::ViewDecl;
using rt::ui::Window;
using Op = rt::data::Condition::Op;
using rt::ui::Align;
using Status = rt::data::Status;

// These names serve both as the views' declared names and as the ids by which show_mode and
// head_years find them, so the two uses must stay equal.
constexpr const char* years_view = "?Jaren";
constexpr const char* quarters_view = "?Kwartalen";
constexpr const char* months_view = "?Maanden";
constexpr const char* year_chart = "?GrafiekJaren";
constexpr const char* quarter_chart = "?GrafiekKwartalen";
constexpr const char* month_chart = "?GrafiekMaanden";
constexpr const char* wrong_group = "U heeft een ongeldige groep opgegeven.";
constexpr std::int32_t sheet_number = 121;
constexpr int page = 500;

// Reads every row of `view` a page at a time into the buffers, `each` per row.
bool walk(rt::View& view, const std::function<void()>& each) {
  Status st = view.first(page);
  while (st == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      view.load(i);
      each();
    }
    // A page that is not full is the last one. When the rows are an exact multiple of 500, one
    // more read is made and finds nothing.
    if (view.size() < page) return true;
    // The next page continues after the position of the last row read, so the callback must not be
    // relied on to move the view.
    st = view.after(view.position(view.size() - 1), page);
  }
  // Running out of rows counts as success, also when there were none at all; another status is a
  // read failure, on which callers drop what they gathered.
  return st == Status::Ok || st == Status::RecordNotAvailable || st == Status::NoRecord;
}

// The relations a group or country filter leaves, or none for no such filter.
std::optional<std::set<std::int32_t>> relations_of(const TrendFilters& f) {
  // No value and an empty set mean opposite things to the callers: without a value no relation is
  // held back, with an empty set none gets through.
  if (f.group == 0 && rt::stripped(f.country).empty()) return std::nullopt;
  std::set<std::int32_t> out;
  const rt::OpenGuard use({Access::RELATIE}, {.report = true, .keep_position = true});
  // If the relations cannot be opened, the empty set lets nobody through, so a filtered run does
  // not fall back to the figures of everyone.
  if (!use) return out;
  rt::View view(*Access::RELATIE);
  if (f.group != 0) view.filter(0, REL.GROEP.name(), Op::Eq, std::int64_t{f.group});
  if (!rt::stripped(f.country).empty()) view.filter(0, REL.LAND.name(), Op::Eq, rt::upper(rt::stripped(f.country)), true);
  view.fields({&REL.NUMMER});
  walk(view, [&] { out.insert(static_cast<std::int32_t>(REL.NUMMER.value())); });
  return out;
}

void add(std::map<std::int32_t, TrendYears>& out, std::int32_t relation, int year_index, int month, const rt::Decimal& amount) {
  // Keeps the indexes inside the grid of five years by twelve months; what falls outside is
  // dropped silently. With a span from 2021, March 2023 lands in [2][2].
  if (year_index < 0 || year_index >= 5 || month < 1 || month > 12) return;
  // The first amount of a relation creates its entry, so a relation without invoices or order
  // lines in the span gets no row.
  out[relation][static_cast<std::size_t>(year_index)][static_cast<std::size_t>(month - 1)] += amount;
}

// One month of numbered invoices, chosen by their date.
bool invoices_of_month(const TrendFilters& f, TrendSpan span, int year, int month, const std::optional<std::set<std::int32_t>>& allowed,
                       std::map<std::int32_t, TrendYears>& out) {
  rt::View view(*Access::VERKOOPFACTUUR);
  view.filter(0, VKF.NUMMER.name(), Op::Gt, std::int64_t{0});
  view.filter(0, VKF.DATUM.name(), Op::Ge, std::int64_t{rt::make_date(year, month, 1)});
  // The last day is computed per month, so February 2024 runs to the 29th. Both bounds are
  // inclusive.
  view.filter(0, VKF.DATUM.name(), Op::Le, std::int64_t{rt::make_date(year, month, rt::days_in_month(year, month))});
  if (!rt::stripped(f.rayon).empty()) view.filter(0, VKF.RAYON.name(), Op::Eq, rt::upper(rt::stripped(f.rayon)), true);
  view.fields({&VKF.RELATIE, &VKF.TOTAALEXCLUSIEF, &VKF.VERZENDKOSTEN, &VKF.KOERS});
  return walk(view, [&] {
    const auto relation = static_cast<std::int32_t>(VKF.RELATIE.value());
    // The group and country filter is applied here, against the set of relations read once before
    // the first slice.
    if (allowed && !allowed->contains(relation)) return;
    add(out, relation, year - span.from, month,
        ovlogic::invoice_turnover({.total_excluding = VKF.TOTAALEXCLUSIEF.value(), .shipping = VKF.VERZENDKOSTEN.value(),
                                   .rate = VKF.KOERS.value()}));
  });
}

// Returns 0 when the currency is unknown or its table cannot be opened; orders_of multiplies by
// this, so such lines then add nothing.
rt::Decimal currency_rate(std::string_view currency) {
  const rt::OpenGuard use({Access::VALUTA}, {.report = false, .keep_position = true});
  if (!use) return rt::Decimal(0);
  VAL.CODE = currency;
  return Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok ? VAL.KOERS.value() : rt::Decimal(0);
}

// The orders of status 3 and up dated in one year (by order date) or all of them (by the
// lines' receipt date, year 0).
bool orders_of(const TrendFilters& f, TrendSpan span, int year, const std::optional<std::set<std::int32_t>>& allowed,
               std::map<std::int32_t, TrendYears>& out) {
  struct Order {
    std::int32_t id, relation;
    rt::DateNum date;
    rt::Decimal rate;
  };
  // The orders are gathered in memory first and their lines read afterwards, when the order view's
  // block has ended, so the two walks do not run inside each other.
  std::vector<Order> orders;
  const std::string own = rt::upper(rt::stripped(GLO::ADMINVALUTA.get()));
  {
    rt::View view(*Access::INKOOPORDER);
    view.filter(0, IKO.STATUS.name(), Op::Ge, std::int64_t{3});
    // By receipt date there is no limit on the order date, as a line can be received in a later
    // year than its order was placed. The lines are then sorted into years one by one below.
    if (year != 0) {
      view.filter(0, IKO.DATUM.name(), Op::Ge, std::int64_t{rt::make_date(year, 1, 1)});
      view.filter(0, IKO.DATUM.name(), Op::Le, std::int64_t{rt::make_date(year, 12, 31)});
    }
    view.fields({&IKO.ID, &IKO.RELATIE, &IKO.DATUM, &IKO.VALUTA, &IKO.KOERS});
    if (!walk(view, [&] {
          const auto relation = static_cast<std::int32_t>(IKO.RELATIE.value());
          if (allowed && !allowed->contains(relation)) return;
          const std::string currency = rt::upper(rt::stripped(IKO.VALUTA.str()));
          rt::Decimal rate(1);
          // An order without a currency, or in the administration's own, keeps rate 1. A foreign
          // order uses the rate stored on it and only when that is zero the one from the currency
          // table.
          if (!currency.empty() && currency != own) rate = IKO.KOERS.value().is_zero() ? currency_rate(currency) : IKO.KOERS.value();
          orders.push_back({static_cast<std::int32_t>(IKO.ID.value()), relation, static_cast<rt::DateNum>(IKO.DATUM), rate});
        }))
      return false;
  }
  for (const Order& o : orders) {
    rt::View lines(*Access::REGEL);
    lines.filter(0, REG.INKOOPID.name(), Op::Eq, std::int64_t{o.id});
    lines.fields({&REG.BEDRAG, &REG.MAGAZIJNDATUM});
    if (!walk(lines, [&] {
          // By delivery, the line's own receipt date decides, so one order can spread over several
          // months; otherwise its lines all follow the order date.
          const rt::DateNum day = f.by_delivery != 0 ? static_cast<rt::DateNum>(REG.MAGAZIJNDATUM) : o.date;
          // A line without a receipt date is not counted, and to_ymd is not asked to split an
          // empty date.
          if (day <= 0) return;
          const rt::Ymd d = rt::to_ymd(day);
          // This check is needed besides the one in add, which allows five years whatever the
          // span: with 2022 to 2023, a line from 2024 would get index 2 and be stored in a column
          // that is not shown.
          if (d.year < span.from || d.year > span.to) return;
          // Conversion is rounded to cents per line, before summing: 12.55 at 0.92 is 11.546 and
          // adds 11.55.
          add(out, o.relation, d.year - span.from, d.month, (REG.BEDRAG.value() * o.rate).round(2));
        }))
      return false;
  }
  return true;
}

std::string amount_text(const rt::Decimal& d) {
  // An amount that rounds to zero is shown as blank, so 0.40 leaves the cell empty.
  return d.round(0).is_zero() ? std::string() : rt::stripped(rt::format("@n-14", d.round(0)));
}
// For the sheet the amount is written as bare digits without a display picture, again blank for
// zero.
std::string sheet_amount(const rt::Decimal& d) { return d.round(0).is_zero() ? std::string() : std::to_string(d.round(0).to_int()); }

const TrendState::Row* chosen_row(const TrendState& s) {
  // The index is checked against the rows because it is -1 before a choice. The pointer goes into
  // s.rows and is valid only until these are replaced.
  return s.chosen >= 0 && s.chosen < static_cast<int>(s.rows.size()) ? &s.rows[static_cast<std::size_t>(s.chosen)] : nullptr;
}
const TrendYears* chosen_amounts(const TrendState& s) {
  const TrendState::Row* r = chosen_row(s);
  if (r == nullptr) return nullptr;
  // Looked up by relation number and not by row index, since the rows are sorted on total while
  // the amounts are keyed on relation.
  const auto it = s.amounts.find(r->relation);
  return it == s.amounts.end() ? nullptr : &it->second;
}

rt::Decimal quarter_of(const TrendYears& a, int y, int q) {
  rt::Decimal sum;
  // q counts from 1 and the month index from 0: quarter 2 sums indexes 3, 4 and 5, April to June.
  for (int m = (q - 1) * 3; m < q * 3; ++m) sum += a[static_cast<std::size_t>(y)][static_cast<std::size_t>(m)];
  return sum;
}

// The year columns of a list: headed by their year, hidden beyond the span.
void head_years(Window& w, const char* list, std::size_t first, const TrendSpan& span) {
  std::vector<ListColumn>& columns = w.change(w.id_of(list)).list.columns;
  // `first` is the index of the list's first year column: 2 in the years list, after number and
  // name, and 1 in the quarter and month lists. Width 0 hides a column, so the five columns and
  // their cells can stay in place whatever the span.
  for (int i = 0; i < 5 && first + static_cast<std::size_t>(i) < columns.size(); ++i) {
    ListColumn& c = columns[first + static_cast<std::size_t>(i)];
    c.header = std::to_string(span.from + i);
    c.width = i < span.years() ? 44 : 0;
  }
}

std::vector<ListColumn> year_columns() {
  std::vector<ListColumn> out;
  for (int i = 0; i < 5; ++i) out.push_back({.header = "", .width = 44, .align = Align::Right, .header_align = Align::Right});
  return out;
}

// True only if the user completed the choice. The callers then take the chosen code from the
// table's record buffer.
bool chosen_in(void (*list)()) { return ovlogic::call_window(list, rt::ui::Request::Select) == rt::ui::Response::Completed; }

std::optional<std::string> named(rt::FileManager& table, const rt::FieldBase& key, const rt::FieldBase& name, std::string_view code) {
  // A blank code, a table that does not open and a code that is not found give the same empty
  // result. Lookups use this as a test for existence, take_filters for the name to show.
  if (rt::stripped(code).empty()) return std::nullopt;
  const rt::OpenGuard use({&table}, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  rt::View view(table);
  view.filter(0, key.name(), Op::Eq, rt::upper(rt::stripped(code)), true);
  view.fields({&name});
  if (view.first(1) != Status::Ok || view.size() == 0) return std::nullopt;
  return rt::stripped(view.row(0).field(name.number()).get_text());
}

// The group's kind, or nothing when there is no such group.
std::optional<std::pair<std::string, char>> group_row(std::int16_t group) {
  if (group == 0) return std::nullopt;
  const rt::OpenGuard use({Access::GROEP}, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  // The key field must be filled before the fetch, which searches on it.
  GRP.NUMMER = group;
  if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) return std::nullopt;
  const std::string kind = rt::stripped(GRP.SOORT.str());
  // A blank kind becomes a space, which equals neither 'C' nor 'D', so take_filters refuses such a
  // group.
  return std::pair{rt::stripped(GRP.NAAM.str()), kind.empty() ? ' ' : kind.front()};
}

// The filters' names read again; a group of another kind than the mode's is refused.
void take_filters(TrendState& s) {
  // An unticked filter loses its value here, so the collecting code can go by the value alone and
  // needs no knowledge of the tick boxes.
  if (s.group_filter == 0) s.group = 0;
  if (s.country_filter == 0) s.country.clear();
  if (s.rayon_filter == 0) s.rayon.clear();
  s.group_name.clear();
  if (const auto g = group_row(s.group)) {
    // Customer groups and supplier groups share one table, told apart by their kind. A number
    // without a group is not refused here; it keeps its value and only has a blank name.
    if (g->second != s.mode) {
      ovlogic::tell({.title = "Fout", .text = wrong_group, .icon = rt::MessageIcon::Exclamation});
      s.group = 0;
    } else {
      s.group_name = g->first;
    }
  }
  s.country_name = rt::stripped(s.country).empty() ? std::string()
                                                    : named(*Access::LAND, LND.CODE, LND.NAAM, rt::upper(rt::stripped(s.country))).value_or("");
  s.rayon_name = rt::stripped(s.rayon).empty() ? std::string()
                                                : named(*Access::RAYON, RAY.CODE, RAY.NAAM, rt::upper(rt::stripped(s.rayon))).value_or("");
}

void filter_states(Window& w, const TrendState& s) {
  const struct {
    std::uint8_t on;
    const char* entry;
    const char* lookup;
  } filters[] = {{s.group_filter, "?LOC:Groep", "?LookupGroep"},
                 {s.country_filter, "?LOC:Land", "?LookupLand"},
                 {s.rayon_filter, "?LOC:Rayon", "?LookupRayon"}};
  // The entry and its lookup button follow the tick box together, so a value can be picked only
  // where it will be kept.
  for (const auto& f : filters) {
    w.enable(w.id_of(f.entry), f.on != 0);
    w.enable(w.id_of(f.lookup), f.on != 0);
  }
}

void result_buttons(Window& w, const TrendState& s) {
  const bool any = !s.rows.empty();
  for (const char* b : {"?Grafiek", "?Tabel", "?ExporterenAlle", "?ExporterenKlant"}) w.enable(w.id_of(b), any);
}

// "Start": the amounts collected on the window's thread a slice at a time under a progress
// window the user can stop; a stopped run keeps nothing.
void run_trend(Window& w, TrendState& s) {
  // The order matters: filters are settled first, then the old result is cleared before anything
  // is read, so a run that fails or is stopped leaves an empty list and not the previous figures
  // under new settings.
  take_filters(s);
  s.amounts.clear();
  s.rows.clear();
  s.chosen = -1;
  result_buttons(w, s);
  // A copy of the settings as they stand at Start; the steps work from this and not from the
  // window's fields. In mode 'C' the territory controls are hidden, so its value is left out.
  const TrendFilters f{.mode = s.mode, .group = s.group, .country = s.country, .rayon = s.mode == 'C' ? std::string() : s.rayon,
                       .by_delivery = s.by_delivery};
  const TrendSpan span{s.from, s.to};
  // The closures below capture by value and may be copied, so the map and the counter are held by
  // shared pointers: the copies then fill the same map, and it can still be read here after the
  // window has closed.
  auto collected = std::make_shared<std::map<std::int32_t, TrendYears>>();
  auto slice = std::make_shared<int>(0);
  auto allowed = std::make_shared<std::optional<std::set<std::int32_t>>>(relations_of(f));
  // The work is cut up for progress and stopping: invoices go by month, so three years make 36
  // slices, and orders by year. By delivery there is one slice, since the order date cannot divide
  // it.
  const int slices = f.mode == 'C' ? (f.by_delivery != 0 ? 1 : span.years()) : span.years() * 12;
  rt::ui::ProcessWindowDecl d{.procedure = "WindowOmzetverloopDebiteuren", .caption = "Omzetverloop", .start_at_once = true,
                              .busy_status = "Bezig met verzamelen...", .failed_status = "Verzamelen mislukt",
                              .stopped_status = "Gestopt", .stop_title = "Omzetverloop",
                              .stop_question = "Wilt u het verzamelen stoppen?", .failure_title = "Fout"};
  d.prepare = [=](Window&) {
    rt::ui::ProcessWork work;
    work.steps = slices;
    work.step = [=](std::string& error) {
      // The counter starts at 0. For invoices, 14 means the second year (14 / 12 = 1) and March
      // (14 % 12 + 1 = 3).
      const int i = (*slice)++;
      bool ok = true;
      {
        // The tables are opened anew for the step and the guard's block ends before the step
        // returns.
        const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::INKOOPORDER, Access::REGEL}, {.report = false, .keep_position = true});
        if (!use) ok = false;
        else if (f.mode == 'C') ok = orders_of(f, span, f.by_delivery != 0 ? 0 : span.from + i, *allowed, *collected);
        else ok = invoices_of_month(f, span, span.from + i / 12, i % 12 + 1, *allowed, *collected);
      }
      if (!ok) {
        // Slices already done are thrown away too, because a total over part of the span would
        // look like a complete one.
        collected->clear();
        error = "De facturen en orders konden niet worden gelezen.";
        return false;
      }
      // True asks for another step; the last slice returns false without an error text.
      return *slice < slices;
    };
    return work;
  };
  // A stop by the user and a failure are treated alike: whatever is not completed leaves no
  // amounts. The call returns only once the process window is done, so the map can be read below.
  if (slices > 0 && rt::ui::run_process_window(d, rt::ui::Call{}) != rt::ui::Response::Completed) collected->clear();
  if (f.mode != 'C')
    for (auto& [relation, years] : *collected)
      for (auto& months : years)
        for (rt::Decimal& m : months) m = m.round(0);
  // Amounts, span and rows change together, as the headers and charts read run_span to interpret
  // the amounts.
  s.amounts = std::move(*collected);
  s.run_span = span;
  s.rows = trend_rows(s.amounts);
  const rt::OpenGuard use({Access::RELATIE}, {.report = false, .keep_position = true});
  // Names are filled in after sorting, which goes by total and does not need them. A relation
  // without a name stays in the list with a blank one.
  for (TrendState::Row& r : s.rows) r.name = ovlogic::relation_name(r.relation).value_or(std::string());
  result_buttons(w, s);
}

void chart_per(rt::ui::Chart& c, const TrendState& s, int clusters, bool months) {
  const TrendYears* a = chosen_amounts(s);
  for (int k = 1; k <= clusters; ++k)
    c.add_cluster(std::to_string(k), months ? Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(k), "V") : std::string());
  for (int i = 0; i < s.run_span.years(); ++i) {
    // The series are added even with no relation chosen, so the legend still lists the years while
    // the chart has no values.
    const std::size_t series = c.add_series("= " + std::to_string(s.run_span.from + i), trend_colours[static_cast<std::size_t>(i)]);
    if (a == nullptr) continue;
    for (int k = 1; k <= clusters; ++k) {
      // Months come straight from the stored amounts, quarters are summed as they are needed; k
      // counts from 1 and the cluster index from 0.
      const rt::Decimal v = months ? (*a)[static_cast<std::size_t>(i)][static_cast<std::size_t>(k - 1)] : quarter_of(*a, i, k);
      c.set(series, static_cast<std::size_t>(k - 1), v.to_double());
    }
  }
}

void keep_span(Window& w, TrendState& s, bool to_changed) {
  // The flag tells which of the two years was just edited, so that the other one is adjusted. The
  // window is then redisplayed to show the corrected pair.
  const TrendSpan k = kept_trend_span({s.from, s.to}, Ovlogic::GETBOEKJAARLAAG(), Ovlogic::GETBOEKJAARHOOG(), to_changed);
  s.from = k.from;
  s.to = k.to;
  w.display();
}

ControlSpec year_spin(std::string name, std::int16_t& value) {
  ControlSpec spin(rt::ui::ControlKind::Spin, std::move(name));
  // Binds to a field of the shared state, which must therefore outlive the control. The wide range
  // is a starting point that on_open narrows to the known book years.
  spin.bind(rt::ui::bind(value)).picture("@n04").range(1900, 9999);
  return spin;
}

void show_mode(Window& w, TrendState& s, bool charts) {
  s.charts = charts;
  w.hide(w.id_of("?Grafiek"), charts);
  w.hide(w.id_of("?Tabel"), !charts);
  // The year chart has a place of its own below the years list, which stays visible as the means
  // of choosing a relation, so it is hidden and shown by hand. The quarter and month charts share
  // their places with the tables, and showing one replaces the other.
  w.hide(w.id_of(year_chart), !charts);
  if (charts) {
    rt::ui::show_view(w, year_chart);
    rt::ui::show_view(w, quarter_chart);
    rt::ui::show_view(w, month_chart);
  } else {
    rt::ui::show_view(w, quarters_view);
    rt::ui::show_view(w, months_view);
  }
  // The button just pressed is now hidden, so the selection moves to the years list.
  w.select(w.id_of(years_view));
}

}  // namespace trend_local

TrendSpan kept_trend_span(TrendSpan asked, std::int16_t lowest, std::int16_t highest, bool to_changed) {
  TrendSpan s = asked;
  // A limit of 0 means that no lowest or highest book year is known and leaves the year as asked.
  if (lowest > 0) s.from = std::max(s.from, lowest);
  if (highest > 0) s.to = std::min(s.to, highest);
  // Five years at most: the year not chosen last gives way.
  if (to_changed) {
    // First the start is pulled back to the end year if it lies after it, then up to four years
    // before it. Asked 2018 to 2024 with the end just changed, the result is 2020 to 2024.
    s.from = std::min(s.from, s.to);
    s.from = std::max<std::int16_t>(s.from, static_cast<std::int16_t>(s.to - 4));
  } else {
    // The mirror case: 2018 to 2024 with the start just changed becomes 2018 to 2022.
    s.to = std::max(s.to, s.from);
    s.to = std::min<std::int16_t>(s.to, static_cast<std::int16_t>(s.from + 4));
  }
  if (s.to < s.from) s.to = s.from;
  return s;
}

bool collect_trend(const TrendFilters& filters, TrendSpan span, std::map<std::int32_t, TrendYears>& out,
                   const std::function<bool(int done, int of)>& progress) {
  using namespace trend_local;
  // The same collection as run_trend without a window of its own. `out` is emptied at the start
  // and again on failure or a stop, so a false result comes with no partial amounts, while true
  // with an empty map means that nothing matched.
  out.clear();
  const auto allowed = relations_of(filters);
  const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::INKOOPORDER, Access::REGEL}, {.report = true, .keep_position = true});
  if (!use) return false;
  // This division into slices and the rounding at the end mirror run_trend; a change to one has to
  // be made in the other, or the two give different figures.
  const int slices = filters.mode == 'C' ? (filters.by_delivery != 0 ? 1 : span.years()) : span.years() * 12;
  for (int i = 0; i < slices; ++i) {
    const bool ok = filters.mode == 'C' ? orders_of(filters, span, filters.by_delivery != 0 ? 0 : span.from + i, allowed, out)
                                        : invoices_of_month(filters, span, span.from + i / 12, i % 12 + 1, allowed, out);
    // Progress is reported after a slice with the number done, so the last call has done equal to
    // of. Returning false there still discards the result. The function may be empty.
    if (!ok || (progress && !progress(i + 1, slices))) {
      out.clear();
      return false;
    }
  }
  if (filters.mode != 'C')
    for (auto& [relation, years] : out)
      for (auto& months : years)
        for (rt::Decimal& m : months) m = m.round(0);
  return true;
}

std::vector<TrendState::Row> trend_rows(const std::map<std::int32_t, TrendYears>& amounts) {
  std::vector<TrendState::Row> rows;
  for (const auto& [relation, years] : amounts) {
    TrendState::Row r{.relation = relation};
    // Runs over the five years regardless of the span; the years beyond it hold zeros and do not
    // affect the total.
    for (std::size_t y = 0; y < 5; ++y) {
      for (const rt::Decimal& m : years[y]) r.years[y] += m;
      r.total += r.years[y];
    }
    rows.push_back(std::move(r));
  }
  // Largest total first. The map supplies relations in ascending number, and the stable sort keeps
  // that order among equal totals.
  std::stable_sort(rows.begin(), rows.end(), [](const TrendState::Row& a, const TrendState::Row& b) { return b.total < a.total; });
  return rows;
}

std::shared_ptr<TrendState> trend_state(std::string_view mode) {
  auto s = std::make_shared<TrendState>();
  // Only "C", in either case and with blanks around it, selects suppliers; other text, also an
  // empty one, gives customers.
  s->mode = rt::upper(rt::stripped(mode)) == "C" ? 'C' : 'D';
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  // The booking date's year is used if there is one, else the current book year.
  s->to = static_cast<std::int16_t>(booking > 0 ? rt::year_of(booking) : GLO::BOEKJAAR.load());
  // Three years by default: with 2024 as the end, 2022 to 2024.
  s->from = static_cast<std::int16_t>(s->to - 2);
  const std::int16_t lowest = Ovlogic::GETBOEKJAARLAAG();
  // The start is raised to the lowest book year but not past the end year, so the span stays valid
  // even if that lowest year is later.
  if (lowest > 0 && s->from < lowest) s->from = std::min(lowest, s->to);
  s->sign = rt::stripped(GLO::ADMINMUNT.get());
  return s;
}

rt::ui::ViewsDecl turnover_trend_window(const std::shared_ptr<TrendState>& state) {
  using namespace trend_local;
  // The controls bind to fields through this reference, while the closures copy the shared pointer
  // and so keep the state alive for as long as the declaration is in use.
  TrendState& s = *state;
  const bool suppliers = s.mode == 'C';
  rt::ui::ViewsDecl decl{.procedure = "WindowOmzetverloopDebiteuren",
                         .caption = suppliers ? "Omzetverloop leveranciers" : "Omzetverloop klanten",
                         .icon = "Icons\\chart_bar.ico"};
  // Shared by the tick boxes and entries. It refreshes names and enabled states but does not
  // collect; the figures stay those of the last Start.
  const auto filters_taken = [state](Window& w) {
    take_filters(*state);
    filter_states(w, *state);
    return false;
  };
  const std::string kind(1, s.mode);
  ChoiceLookup group{.button = "?LookupGroep", .tip = "Selecteer een groep",
                     .found = [state] { return state->group == 0 || group_row(state->group).has_value(); },
                     .choose = [state, kind] {
                       // The current number is put in the record buffer before the browse window
                       // is called, and the choice is read back from the same field. If the user
                       // cancels, the state is left as it was.
                       GRP.NUMMER = state->group;
                       if (ovlogic::call_window([kind] { BrowseGroep(kind); }, rt::ui::Request::Select) != rt::ui::Response::Completed)
                         return false;
                       state->group = static_cast<std::int16_t>(GRP.NUMMER.value());
                       return true;
                     }};
  ChoiceLookup country{.button = "?LookupLand", .tip = "Selecteer een land",
                       .found = [state] {
                         // A blank code counts as found, since it stands for no filter; otherwise
                         // leaving the entry empty would not be accepted.
                         return rt::stripped(state->country).empty() ||
                                named(*Access::LAND, LND.CODE, LND.NAAM, rt::upper(rt::stripped(state->country))).has_value();
                       },
                       .choose = [state] {
                         LND.CODE = state->country;
                         if (!chosen_in(BrowseLand)) return false;
                         state->country = rt::stripped(LND.CODE.str());
                         return true;
                       }};
  ChoiceLookup rayon{.button = "?LookupRayon", .tip = "Selecteer een rayon of verkoper",
                     .found = [state] {
                       return rt::stripped(state->rayon).empty() ||
                              named(*Access::RAYON, RAY.CODE, RAY.NAAM, rt::upper(rt::stripped(state->rayon))).has_value();
                     },
                     .choose = [state] {
                       RAY.CODE = state->rayon;
                       if (!chosen_in(BrowseRayon)) return false;
                       state->rayon = rt::stripped(RAY.CODE.str());
                       return true;
                     }};
  decl.choices = {
      {.prompt = "&Van boekjaar:", .control = year_spin("?LOC:Van", s.from),
       .accepted = [state](Window& w) {
         // False marks the start year as the one just edited, so the end year gives way; the other
         // spin passes true.
         keep_span(w, *state, false);
         return false;
       }},
      {.prompt = "&t/m:", .control = year_spin("?LOC:Tot", s.to), .same_line = true,
       .accepted = [state](Window& w) {
         keep_span(w, *state, true);
         return false;
       }},
      {.control = rt::ui::check("?LOC:GroepFilter", suppliers ? "Filter één &leveranciersgroep uit:" : "Filter één &klantgroep uit:",
                                rt::ui::bind(s.group_filter)),
       .accepted = filters_taken},
      {.control = rt::ui::entry("?LOC:Groep", rt::ui::bind(s.group), "@n_5b"), .lookup = group,
       .after = {rt::ui::string("?LOC:GroepNaam", rt::ui::bind(s.group_name)).width(120)}, .same_line = true,
       .accepted = filters_taken},
      {.control = rt::ui::check("?LOC:LandFilter", "Filter klanten uit één &land uit:", rt::ui::bind(s.country_filter)),
       .accepted = filters_taken},
      {.control = rt::ui::entry("?LOC:Land", rt::ui::bind(s.country), "@s2"), .lookup = country,
       .after = {rt::ui::string("?LOC:LandNaam", rt::ui::bind(s.country_name)).width(120)}, .same_line = true,
       .accepted = filters_taken},
      {.control = rt::ui::check("?LOC:RayonFilter", "Filter één &rayon/verkoper uit:", rt::ui::bind(s.rayon_filter)),
       .accepted = filters_taken},
      {.control = rt::ui::entry("?LOC:Rayon", rt::ui::bind(s.rayon), "@s2"), .lookup = rayon,
       .after = {rt::ui::string("?LOC:RayonNaam", rt::ui::bind(s.rayon_name)).width(120)}, .same_line = true,
       .accepted = filters_taken},
      {.prompt = "&Bestelling/levering:", .prompt_name = "?LeveringPrompt",
       .control = rt::ui::drop_list("?LOC:Levering", rt::ui::bind(s.by_delivery), "Besteldatum|#0|Leverdatum|#1")},
      {.control = rt::ui::button("?Start", "Start").tip("Selectie toepassen"), .rebuilds = {years_view}, .always = true,
       .accepted = [state](Window& w) {
         // The only place that collects. Afterwards the years list is rebuilt from the new rows,
         // and with it the views it drives.
         run_trend(w, *state);
         return true;
       }},
  };

  // The views that show the chosen relation and so have to follow the selection in the years list.
  const std::vector<std::string> driven = {year_chart, quarters_view, months_view, quarter_chart, month_chart};
  ViewDecl years{.name = years_view, .kind = rt::ui::ViewKind::Rows, .width = 420, .lines = 8};
  years.columns = {{.header = suppliers ? "Leverancier" : "Klant", .width = 36, .align = Align::Right, .header_align = Align::Right},
                   {.header = "Naam", .width = 120}};
  // The year columns start without a heading; the rows closure has head_years fill them in from
  // the last run's span.
  for (const ListColumn& c : year_columns()) years.columns.push_back(c);
  years.columns.push_back({.header = "Totaal", .width = 50, .align = Align::Right, .header_align = Align::Right});
  years.columns.push_back({.header = "", .width = 4});
  years.sortable = true;
  years.rows = [state](Window& w) {
    head_years(w, years_view, 2, state->run_span);
    std::vector<ListRow> out;
    for (const TrendState::Row& r : state->rows) {
      ListRow row{.cells = {{.text = std::to_string(r.relation)}, {.text = r.name}}};
      // Five year cells are pushed whatever the span, so that the total lands under its own
      // column; the surplus ones sit in columns of width 0.
      for (const rt::Decimal& y : r.years) row.cells.push_back({.text = amount_text(y)});
      row.cells.push_back({.text = amount_text(r.total)});
      row.cells.push_back({});
      out.push_back(std::move(row));
    }
    return out;
  };
  // The row number indexes state->rows, which is why the rows closure above adds the list rows in
  // that same order.
  years.selected = [state](Window&, int row) { state->chosen = row; };
  years.drives = driven;

  ViewDecl quarters{.name = quarters_view, .kind = rt::ui::ViewKind::Rows, .width = 260, .lines = 4, .place = "kwartalen"};
  quarters.columns = {{.header = "Kwartaal", .width = 36, .align = Align::Center, .header_align = Align::Center}};
  for (const ListColumn& c : year_columns()) quarters.columns.push_back(c);
  quarters.rows = [state](Window& w) {
    head_years(w, quarters_view, 1, state->run_span);
    std::vector<ListRow> out;
    // Without a chosen relation the list stays empty instead of showing four blank quarters; the
    // months list does the same.
    if (const TrendYears* a = chosen_amounts(*state))
      for (int q = 1; q <= 4; ++q) {
        ListRow row{.cells = {{.text = std::to_string(q)}}};
        for (int y = 0; y < 5; ++y) row.cells.push_back({.text = amount_text(quarter_of(*a, y, q))});
        out.push_back(std::move(row));
      }
    return out;
  };
  ViewDecl months{.name = months_view, .kind = rt::ui::ViewKind::Rows, .width = 280, .lines = 12, .place = "maanden", .same_line = true};
  months.columns = {{.header = "Maand", .width = 50}};
  for (const ListColumn& c : year_columns()) months.columns.push_back(c);
  months.rows = [state](Window& w) {
    head_years(w, months_view, 1, state->run_span);
    std::vector<ListRow> out;
    if (const TrendYears* a = chosen_amounts(*state))
      for (int m = 1; m <= 12; ++m) {
        ListRow row{.cells = {{.text = Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(m), "M")}}};
        // Year and month indexes both start at 0, while m counts from 1 for the name.
        for (int y = 0; y < 5; ++y) row.cells.push_back({.text = amount_text((*a)[static_cast<std::size_t>(y)][static_cast<std::size_t>(m - 1)])});
        out.push_back(std::move(row));
      }
    return out;
  };
  // Builds the settings the three charts share. A chart given the place of a table, "kwartalen" or
  // "maanden", takes turns with it in show_mode.
  auto chart_view = [](const char* name, const char* x_title, std::string place, int width) {
    ViewDecl v{.name = name, .width = width, .lines = 7, .place = std::move(place)};
    v.chart.type = rt::ui::ChartType::Columns;
    v.chart.types = {rt::ui::ChartType::Columns, rt::ui::ChartType::Bars};
    v.chart.x_title = x_title;
    v.chart.legend = rt::ui::LegendPlace::Bottom;
    v.chart.grid = rt::ui::GridLines::Values;
    return v;
  };
  ViewDecl year_graph = chart_view(year_chart, "Jaar", "jaren", 420);
  year_graph.build = [state](Window&, rt::ui::Chart& c) {
    const TrendState& st = *state;
    const TrendState::Row* r = chosen_row(st);
    for (int i = 0; i < st.run_span.years(); ++i) {
      // A series and a cluster are added per year and only their crossing gets a value, so a year
      // is a single column in its own colour.
      const std::size_t series = c.add_series("Jaar" + std::to_string(i + 1), trend_colours[static_cast<std::size_t>(i)]);
      const std::size_t cluster = c.add_cluster(std::to_string(st.run_span.from + i));
      if (r != nullptr) c.set(series, cluster, r->years[static_cast<std::size_t>(i)].to_double());
    }
  };
  ViewDecl quarter_graph = chart_view(quarter_chart, "Kwartaal", "kwartalen", 260);
  quarter_graph.build = [state](Window&, rt::ui::Chart& c) { chart_per(c, *state, 4, false); };
  ViewDecl month_graph = chart_view(month_chart, "Maand", "maanden", 280);
  month_graph.same_line = true;
  month_graph.build = [state](Window&, rt::ui::Chart& c) { chart_per(c, *state, 12, true); };
  decl.views = {years, year_graph, quarters, months, quarter_graph, month_graph};
  decl.below = {rt::ui::string("?Opmerking", "Opmerking: Bedragen zijn afgerond in " + s.sign +
                                                  " exclusief BTW en automatische verzendkosten, inclusief order-/factuurkortingen")};
  decl.buttons = {
      {.control = rt::ui::button("?Grafiek", "&Grafiek").tip("Toon tabellen als grafiek").icon("Icons\\chart_bar.ico"),
       .pressed = [state](Window& w) { show_mode(w, *state, true); }},
      {.control = rt::ui::button("?Tabel", "&Tabel").tip("Toon grafiek in tabelvorm"),
       .pressed = [state](Window& w) { show_mode(w, *state, false); }},
      {.control = rt::ui::button("?ExporterenAlle", "&Exporteren").tip("Afdrukken of exporteren").icon("Icons\\page_excel.ico"),
       .pressed = [state](Window&) { export_trend_all(*state, sheet_number); }},
      {.control = rt::ui::button("?ExporterenKlant", "E&xporteren").tip("Exporteer gegevens van geselecteerde klant")
                      .icon("Icons\\page_excel.ico"),
       .pressed = [state](Window&) { export_trend_relation(*state, sheet_number); }},
  };
  decl.on_open = [state](Window& w) {
    TrendState& st = *state;
    const std::int16_t lowest = Ovlogic::GETBOEKJAARLAAG(), highest = Ovlogic::GETBOEKJAARHOOG();
    for (const char* name : {"?LOC:Van", "?LOC:Tot"}) {
      rt::ui::Control& spin = w.change(w.id_of(name));
      // The upper limit is kept at or above the lower one, in case the highest book year is below
      // the lowest.
      if (lowest > 0) spin.low = lowest;
      if (highest > 0) spin.high = std::max<int>(spin.low, highest);
    }
    // Gives the lists a span to head their columns with before the first run.
    st.run_span = {st.from, st.to};
    const bool supplier_mode = st.mode == 'C';
    // Territory applies to customers only, the choice between order and delivery date to suppliers
    // only; the controls of the other mode are hidden.
    for (const char* name : {"?LOC:RayonFilter", "?LOC:Rayon", "?LookupRayon", "?LOC:RayonNaam"}) w.hide(w.id_of(name), supplier_mode);
    for (const char* name : {"?LeveringPrompt", "?LOC:Levering"}) w.hide(w.id_of(name), !supplier_mode);
    // The window opens with the tables, so the button back to them and the year chart start
    // hidden, in line with show_mode without charts.
    w.hide(w.id_of("?Tabel"));
    w.hide(w.id_of(year_chart));
    filter_states(w, st);
    result_buttons(w, st);
  };
  return decl;
}

void export_trend_all(const TrendState& s, std::int32_t ole) {
  using namespace trend_local;
  using namespace Ovlogic;
  if (s.rows.empty()) return;
  EXCELWERKBLAD(ole, 1, 1);
  const struct {
    const char* title;
    int width;
  } columns[] = {{"Klant", 8}, {"Naam", 30}, {"Adres", 30}, {"Postcode", 9}, {"Plaats", 30}, {"Land", 6}, {"Totaal", 10}};
  for (int c = 0; c < 7; ++c) EXCELKOLOM(ole, c + 1, columns[c].title, columns[c].width);
  const int years = std::min(s.run_span.years(), 5);
  // The year columns follow the seven fixed ones, so the first year is column 8.
  for (int y = 0; y < years; ++y) EXCELKOLOM(ole, 8 + y, std::to_string(s.run_span.from + y), 10);
  const rt::OpenGuard use({Access::RELATIE}, {.report = false, .keep_position = true});
  int row = 2;
  for (const TrendState::Row& r : s.rows) {
    REL.NUMMER = r.relation;
    // Without the clear, a relation that cannot be read would be printed with the name and address
    // of the one before it. Its number and amounts come from r and are still written.
    if (!use || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
    EXCELCEL(ole, row, 1, std::to_string(r.relation));
    EXCELCEL(ole, row, 2, rt::stripped(REL.NAAM.str()));
    EXCELCEL(ole, row, 3, FORMATADRESREGEL(REL.ADRES.str(), static_cast<std::int32_t>(REL.HUISNUMMER.value()), REL.TOEVOEGING.str()));
    EXCELCEL(ole, row, 4, rt::stripped(REL.POSTCODE.str()), "A");
    EXCELCEL(ole, row, 5, rt::stripped(REL.PLAATS.str()));
    EXCELCEL(ole, row, 6, rt::stripped(REL.LAND.str()));
    EXCELCEL(ole, row, 7, sheet_amount(r.total));
    for (int y = 0; y < years; ++y) EXCELCEL(ole, row, 8 + y, sheet_amount(r.years[static_cast<std::size_t>(y)]));
    ++row;
  }
  // Relations start in row 2, below the headings: three of them fill rows 2 to 4, last is 4 and
  // the totals go in row 5.
  const int last = row - 1;
  EXCELCEL(ole, row, 6, "Totaal");
  for (int c = 7; c < 8 + years; ++c) {
    // Column 7 becomes 'G' and with five years the last is column 12, 'L', so a single letter is
    // enough.
    const std::string letter(1, static_cast<char>('A' + c - 1));
    // SOM is the Dutch name of the sum function, so the sheet expects a Dutch Excel. For three
    // relations the first formula is =SOM(G2:G4).
    EXCELCEL(ole, row, c, Formula("=SOM(" + letter + "2:" + letter + std::to_string(last) + ")"));
  }
  EXCELWERKBLAD(ole, 255, row);
}

void export_trend_relation(const TrendState& s, std::int32_t ole) {
  using namespace trend_local;
  using namespace Ovlogic;
  const TrendState::Row* r = chosen_row(s);
  const TrendYears* a = chosen_amounts(s);
  // Exports the relation chosen in the years list; with none chosen, nothing is opened or written.
  if (r == nullptr || a == nullptr) return;
  EXCELWERKBLAD(ole, 1, 1);
  EXCELKOLOM(ole, 1, "", 40);
  EXCELKOLOM(ole, 2, "", 10);
  EXCELCEL(ole, 1, 1, "Klantanalyse");
  EXCELCEL(ole, 2, 1, "Klantnummer: " + std::to_string(r->relation));
  {
    const rt::OpenGuard use({Access::RELATIE, Access::LAND, Access::PERSOON}, {.report = false, .keep_position = true});
    REL.NUMMER = r->relation;
    // If the relation cannot be read, only the address block stays blank; the figures below come
    // from the state and are still written.
    if (use && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) {
      EXCELCEL(ole, 4, 1, rt::stripped(REL.NAAM.str()) + " " + rt::stripped(REL.NAAMEXTRA.str()));
      EXCELCEL(ole, 5, 1, FORMATADRESREGEL(REL.ADRES.str(), static_cast<std::int32_t>(REL.HUISNUMMER.value()), REL.TOEVOEGING.str()));
      EXCELCEL(ole, 6, 1, rt::stripped(REL.POSTCODE.str()) + "  " + rt::stripped(REL.PLAATS.str()), "A");
      EXCELCEL(ole, 7, 1, named(*Access::LAND, LND.CODE, LND.NAAM, rt::stripped(REL.LAND.str())).value_or(""));
      // A contact person of 0 means there is none. Name and e-mail are written only after the
      // person's record has been fetched.
      if (REL.CONTACTPERSOON.value() != 0) {
        PER.NUMMER = REL.CONTACTPERSOON.value();
        if (Access::PERSOON->try_fetch(PER.NummerKey) == Status::Ok) {
          EXCELCEL(ole, 9, 1, GETCONTACTPERSOON());
          EXCELCEL(ole, 10, 1, rt::stripped(PER.EMAIL.str()));
        }
      }
    }
  }
  EXCELCEL(ole, 2, 2, "Jaar");
  const int years = std::min(s.run_span.years(), 5);
  for (int y = 0; y < years; ++y) {
    // Years start in column 3, with their totals in row 2, beside the customer's details in column
    // 1 and the row labels in column 2.
    EXCELKOLOM(ole, 3 + y, std::to_string(s.run_span.from + y), 10);
    EXCELCEL(ole, 2, 3 + y, sheet_amount(r->years[static_cast<std::size_t>(y)]));
  }
  for (int q = 1; q <= 4; ++q) {
    // Quarters take rows 4 to 7 and months rows 9 to 20, leaving row 8 blank between them. A
    // change to one offset must keep the blocks apart.
    EXCELCEL(ole, q + 3, 2, "Kwartaal " + std::to_string(q));
    // Five years are written although only those of the span have a heading; the others hold
    // zeros, which sheet_amount turns into blanks.
    for (int y = 0; y < 5; ++y) EXCELCEL(ole, q + 3, 3 + y, sheet_amount(quarter_of(*a, y, q)));
  }
  for (int m = 1; m <= 12; ++m) {
    EXCELCEL(ole, m + 8, 2, Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(m), "M"));
    for (int y = 0; y < 5; ++y) EXCELCEL(ole, m + 8, 3 + y, sheet_amount((*a)[static_cast<std::size_t>(y)][static_cast<std::size_t>(m - 1)]));
  }
  EXCELWERKBLAD(ole, 255, 1);
}

}  // namespace ovtrade::analysis

void WindowOmzetverloopDebiteuren(std::string_view mode) {
  // A fresh state per call, so a reopened window starts with the default years and no results. The
  // window's response is passed on to the caller through set_response.
  const auto state = ovtrade::analysis::trend_state(mode);
  ovlogic::set_response(rt::ui::run_views(ovtrade::analysis::turnover_trend_window(state), ovlogic::take_call(Ovtrade::settings())));
}
