/*
 * Shows, edits and exports the yearly turnover and margin targets of one customer, rayon or
 * country beside the realised figures. WindowVerkoopdoelen creates one shared TargetsState, and
 * sales_targets_window binds the entry fields and callbacks to it. Only the years list loads data:
 * its rows callback runs load_targets, which fills the target rows and the realised turnover. The
 * quarter and month lists, both charts and the export then compute from these for the chosen year.
 * A change of key, span or target therefore has to rebuild the years list before the other views
 * are right. Editing goes through the global record buffers, which must be primed before the
 * target form opens.
 */
#include "ovtrade/analysis/sales_targets.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/trade/rayon.h"
#include "ovcodes/trade/verkoopdoel.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

// Named apart from the other analysis windows, which share this library's unity batches.
namespace targets_local {

using rt::ui::ChoiceLookup;
using rt::ui::ControlSpec;
using rt::ui::ListCell;
using rt::ui::ListColumn;
using rt::ui::ListRow;
using rt::ui::ViewChoice;
using rt::ui::ViewDecl;
using rt::ui::Window;
using Op = rt::data::Condition::Op;
using rt::ui::Align;

// The view names serve both as the names of the declared views and as the targets of rebuild and
// drive lists, so the strings must stay the same in each use.
constexpr const char* years_view = "?Jaren";
constexpr const char* quarters_view = "?Kwartalen";
constexpr const char* months_view = "?Maanden";
constexpr const char* quarter_chart = "?GrafiekKwartalen";
constexpr const char* month_chart = "?GrafiekMaanden";
constexpr const char* wrong_customer = "U heeft een ongeldig klantnummer opgegeven.";
// For 45 and 10 a nonzero answer from GETBEVOEGDHEID makes the window read-only. For 222 a zero
// answer ties the user to one rayon.
constexpr std::int16_t right_customers = 45, right_rayons = 10, right_own_rayon = 222;
constexpr std::int32_t sheet_number = 120;

// Anything other than RAY or LND counts as a customer, so the switches on this letter treat K as
// their default case.
char dim(const TargetsState& s) { return s.dimension == "RAY" ? 'R' : s.dimension == "LND" ? 'L' : 'K'; }

// Looks only at the key that belongs to the dimension. While it is empty no target rows are loaded
// and adding a target is disabled.
bool key_empty(const TargetsState& s) {
  switch (dim(s)) {
    case 'R': return rt::stripped(s.rayon).empty();
    case 'L': return rt::stripped(s.country).empty();
    default: return s.relation == 0;
  }
}

// Finds a name by its code through a filtered one-row view. The code is stripped and put in upper
// case first, so " nl" is looked up as "NL". A blank code, a table that does not open and a code
// without a record all give nullopt, while a record with a blank name gives an empty string and so
// still counts as found.
std::optional<std::string> code_name(rt::FileManager& table, const rt::FieldBase& code, const rt::FieldBase& name,
                                     std::string_view value) {
  if (rt::stripped(value).empty()) return std::nullopt;
  const rt::OpenGuard use({&table}, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  rt::View view(table);
  view.filter(0, code.name(), Op::Eq, rt::upper(rt::stripped(value)), true);
  view.fields({&name});
  if (view.first(1) != rt::data::Status::Ok || view.size() == 0) return std::nullopt;
  return rt::stripped(view.row(0).field(name.number()).get_text());
}

std::optional<std::string> rayon_name(std::string_view code) { return code_name(*Access::RAYON, RAY.CODE, RAY.NAAM, code); }
std::optional<std::string> country_name(std::string_view code) { return code_name(*Access::LAND, LND.CODE, LND.NAAM, code); }

// The names of the chosen key, read again; a customer that is no debtor is refused.
void take_key(Window* w, TargetsState& s) {
  switch (dim(s)) {
    // An unknown code only clears the name shown; the code itself stays in the field, unlike a
    // refused customer number.
    case 'R': s.key_name = rayon_name(s.rayon).value_or(std::string()); break;
    case 'L': s.key_name = country_name(s.country).value_or(std::string()); break;
    default:
      s.key_name.clear();
      if (s.relation == 0) break;
      // The lookup's own check asks for the relation without "D", so a number can pass there and
      // still be refused here.
      if (const auto name = ovlogic::relation_name(s.relation, "D")) {
        s.key_name = *name;
      } else {
        Ovlogic::FOUTIEVEINVOER(wrong_customer);
        // Back to 0, so that key_empty holds and the next load shows no targets for the refused
        // number.
        s.relation = 0;
        // The window pointer is null when on_open calls this, and then no field is selected.
        if (w != nullptr) w->select(w->id_of("?LOC:Relatie"));
      }
  }
}

// The queue for the chosen key and the target rows of the window's dimension in the span.
void load_targets(TargetsState& s) {
  // Cleared before the early returns below, so that an empty key or a table that does not open
  // leaves no rows or turnover of the previous key. The chosen index is not reset here; chosen_row
  // checks it against the new size.
  s.rows.clear();
  s.highest = 0;
  s.realised = {};
  // The branch follows whichever key is filled, with country before rayon before customer, and not
  // the dimension. The window offers an entry field for one of the three only. The result is taken
  // from the shared turnover queue straight after it is processed, and the views work from the
  // state's own realised figures afterwards.
  if (!rt::stripped(s.country).empty()) {
    Ovlogic::PROCESSOMZETQUEUE("LND", rt::stripped(s.country), s.from, s.to);
    s.realised = ovlogic::turnover_queue().buffer;
  } else if (!rt::stripped(s.rayon).empty()) {
    Ovlogic::PROCESSOMZETQUEUE("RAY", rt::stripped(s.rayon), s.from, s.to);
    s.realised = ovlogic::turnover_queue().buffer;
  } else if (s.relation != 0) {
    Ovlogic::PROCESSOMZETQUEUE("REL", std::to_string(s.relation), s.from, s.to);
    s.realised = ovlogic::turnover_queue().buffer;
  }
  if (key_empty(s)) return;
  const rt::OpenGuard use({Access::VERKOOPDOEL}, {.report = true, .keep_position = true});
  if (!use) return;
  rt::View view(*Access::VERKOOPDOEL);
  // Each dimension pairs its own sort key with an equality filter on the same field. The two year
  // filters that follow include both ends of the span.
  switch (dim(s)) {
    case 'R':
      view.order(&VKD.RayonKey);
      view.filter(0, VKD.RAYON.name(), Op::Eq, rt::upper(rt::stripped(s.rayon)), true);
      break;
    case 'L':
      view.order(&VKD.LandKey);
      view.filter(0, VKD.LAND.name(), Op::Eq, rt::upper(rt::stripped(s.country)), true);
      break;
    default:
      view.order(&VKD.RelatieKey);
      view.filter(0, VKD.RELATIE.name(), Op::Eq, std::int64_t{s.relation});
      break;
  }
  view.filter(0, VKD.BOEKJAAR.name(), Op::Ge, std::int64_t{s.from});
  view.filter(0, VKD.BOEKJAAR.name(), Op::Le, std::int64_t{s.to});
  // Reads in pages of 100. With 230 rows the pages hold 100, 100 and 30, and the short page ends
  // the loop. With exactly 200 a third read is made, and the loop condition ends it when that read
  // brings no rows. Each next page starts after the position of the last row of the page before.
  for (rt::data::Status st = view.first(100); st == rt::data::Status::Ok && view.size() > 0;) {
    for (int i = 0; i < view.size(); ++i) {
      // Puts the row in the global VKD buffer, from which the fields below are read, so whatever
      // VKD held before the load is overwritten.
      view.load(i);
      TargetRow r{.year = static_cast<std::int16_t>(VKD.BOEKJAAR.value()), .relation = static_cast<std::int32_t>(VKD.RELATIE.value()),
                  .rayon = rt::stripped(VKD.RAYON.str()), .country = rt::stripped(VKD.LAND.str())};
      for (std::size_t m = 0; m < 12; ++m) {
        // The table's month fields count from 1 and the arrays from 0: m = 0 takes field 1 and m =
        // 11 takes field 12.
        r.turnover[m] = VKD.OMZET[static_cast<int>(m) + 1];
        r.margin[m] = VKD.MARGE[static_cast<int>(m) + 1];
      }
      // The latest year that has a target within the span, or 0 without rows. keep_target hands it
      // to the target form.
      s.highest = std::max(s.highest, r.year);
      s.rows.push_back(std::move(r));
    }
    if (view.size() < 100) break;
    st = view.after(view.position(view.size() - 1), 100);
  }
}

ListCell deviation_cell(const rt::Decimal& d) {
  const std::int32_t colour = deviation_colour(d);
  // The selected text gets the same colour, so that the sign of a deviation stays visible on the
  // highlighted row.
  return {.text = deviation_text(d), .colours = {.text = colour, .selected_text = colour}};
}

// The seven cells must stay in the order of the columns in columns_of, since they are matched by
// position. The same layout serves years, quarters and months; only the first cell differs.
ListRow row_of(std::string first, const TargetFigures& f) {
  return {.cells = {{.text = std::move(first)},
                    {.text = whole_text(f.turnover_target)},
                    {.text = whole_text(f.turnover_realised)},
                    deviation_cell(f.turnover_deviation),
                    {.text = whole_text(f.margin_target)},
                    {.text = whole_text(f.margin_realised)},
                    deviation_cell(f.margin_deviation)}};
}

std::vector<ListColumn> columns_of(std::string first, int width, Align align) {
  auto amount = [](std::string header) {
    return ListColumn{.header = std::move(header), .width = 40, .align = Align::Right, .header_align = Align::Right};
  };
  auto deviation = [](std::string header) {
    // The colours flag belongs with the cells of deviation_cell, which carry their own colour; the
    // amount columns have none.
    return ListColumn{.header = std::move(header), .width = 38, .align = Align::Right, .header_align = Align::Right, .colours = true};
  };
  return {{.header = std::move(first), .width = width, .align = align, .header_align = align},
          amount("Omzet doel"),
          amount("Gerealiseerd"),
          deviation("Afwijking"),
          amount("Marge doel"),
          amount("Gerealiseerd"),
          deviation("Afwijking")};
}

// Returns null for a negative index and for one past the end, which can remain after a reload with
// fewer rows. The pointer refers into the rows of the state, so it must not be kept across
// load_targets.
const TargetRow* chosen_row(const TargetsState& s) {
  return s.chosen >= 0 && s.chosen < static_cast<int>(s.rows.size()) ? &s.rows[static_cast<std::size_t>(s.chosen)] : nullptr;
}

// Adds the four series first, because the numbers they return are needed to place the values. Each
// period then becomes one cluster with a target and a realised value for turnover and for margin.
// Only months get a name beside their number; quarters get an empty one.
void chart_of(rt::ui::Chart& c, const std::vector<TargetFigures>& figures, bool months) {
  const std::size_t tt = c.add_series("OmzetDoel", turnover_target_colour);
  const std::size_t t = c.add_series("Omzet", turnover_colour);
  const std::size_t mt = c.add_series("MargeDoel", margin_target_colour);
  const std::size_t m = c.add_series("Marge", margin_colour);
  for (const TargetFigures& f : figures) {
    const std::size_t k = c.add_cluster(std::to_string(f.period),
                                        months ? Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(f.period), "V") : std::string());
    c.set(tt, k, static_cast<double>(f.turnover_target));
    c.set(t, k, static_cast<double>(f.turnover_realised));
    c.set(mt, k, static_cast<double>(f.margin_target));
    c.set(m, k, static_cast<double>(f.margin_realised));
  }
}

// The target row in the buffer for a change or delete, or a new one under the window's key.
bool prime_target(const TargetsState& s, const TargetRow* row) {
  // Emptied first, so that a new target holds nothing but its key and no figures from the row last
  // loaded.
  VKD.clear();
  if (row == nullptr) {
    switch (dim(s)) {
      case 'R': VKD.RAYON = rt::upper(rt::stripped(s.rayon)); break;
      case 'L': VKD.LAND = rt::upper(rt::stripped(s.country)); break;
      default: VKD.RELATIE = s.relation; break;
    }
    return true;
  }
  const rt::OpenGuard use({Access::VERKOOPDOEL}, {.report = true, .keep_position = false});
  if (!use) return false;
  // The full key is set before the fetch, with MERK and GROEP at 0. The fetch fails when the row
  // has been removed since the list was loaded, and keep_target then opens no form.
  VKD.BOEKJAAR = row->year;
  VKD.RELATIE = row->relation;
  VKD.RAYON = row->rayon;
  VKD.LAND = row->country;
  VKD.MERK = 0;
  VKD.GROEP = 0;
  return Access::VERKOOPDOEL->try_fetch(VKD.BOEKJAARKEY) == rt::data::Status::Ok;
}

// The subject's record in its buffer, for the form's caption.
void prime_subject(const TargetsState& s) {
  switch (dim(s)) {
    case 'R':
      RAY.CODE = rt::upper(rt::stripped(s.rayon));
      RAY.NAAM = s.key_name;
      break;
    case 'L':
      LND.CODE = rt::upper(rt::stripped(s.country));
      LND.NAAM = s.key_name;
      break;
    default:
      REL.NUMMER = s.relation;
      REL.NAAM = s.key_name;
      break;
  }
}

// Runs the target form for an insert, change or delete. An insert ignores the selected row and
// starts from an empty record under the window's key; the other two do nothing without a row. The
// order matters: first the target in VKD, then the subject in its own buffer, then the scope that
// ties the two, and only then the form.
void keep_target(Window& w, TargetsState& s, rt::ui::Request request) {
  const TargetRow* row = request == rt::ui::Request::Insert ? nullptr : chosen_row(s);
  if (request != rt::ui::Request::Insert && row == nullptr) return;
  if (!prime_target(s, row)) return;
  prime_subject(s);
  // Taken as copies, so that the call below depends neither on the state nor on the row pointer.
  const std::int16_t highest = s.highest;
  const std::string dimension = s.dimension;
  // A new target starts under the window's key, which its form's priming would clear.
  std::pair<rt::FieldBase*, const rt::FieldBase*> key{&VKD.RELATIE, &REL.NUMMER};
  if (dim(s) == 'R') key = {&VKD.RAYON, &RAY.CODE};
  if (dim(s) == 'L') key = {&VKD.LAND, &LND.CODE};
  const rt::ui::PrimeScope primed(*Access::VERKOOPDOEL, {key});
  ovlogic::call_window([highest, dimension] { UpdateVerkoopDoel(highest, dimension); }, request);
  // Done whatever the form answered, also after a cancel. The rebuild loads the targets again,
  // which renews the row list and the highest year.
  rt::ui::rebuild_view(w, years_view);
}

// True only when the list was completed with a choice. The caller then reads the chosen code from
// the table's buffer, so nothing may overwrite that buffer in between.
bool chosen_in(void (*list)()) {
  return ovlogic::call_window(list, rt::ui::Request::Select) == rt::ui::Response::Completed;
}

// Both ends go through kept_span with the lowest and highest fiscal year, and to_changed tells it
// which end the user has just edited. The corrected years are written back and displayed, as
// either field may have changed.
void keep_span(Window& w, TargetsState& s, bool to_changed) {
  const TargetSpan span = kept_span({s.from, s.to}, Ovlogic::GETBOEKJAARLAAG(), Ovlogic::GETBOEKJAARHOOG(), to_changed);
  s.from = span.from;
  s.to = span.to;
  w.display();
}

ControlSpec year_spin(std::string name, std::int16_t& value) {
  ControlSpec spin(rt::ui::ControlKind::Spin, std::move(name));
  // A wide first range; on_open narrows it to the fiscal years of the administration when these
  // are known. The spin is bound to the caller's variable, which must outlive the window.
  spin.bind(rt::ui::bind(value)).picture("@n04").range(1900, 9999);
  return spin;
}

// Used under the lists and on the sheet. The window splits this text at " Marge ", so that word
// with its spaces has to stay in it.
std::string note_text(const TargetsState& s) {
  return "Opmerking: Bedragen zijn afgerond in " + s.sign +
         " exclusief BTW en automatische verzendkosten, inclusief order-/factuurkortingen. Marge berekend op basis van de "
         "magazijnprijs v.v.p.";
}

}  // namespace targets_local

std::shared_ptr<TargetsState> targets_state(std::string_view dimension) {
  using namespace targets_local;
  auto s = std::make_shared<TargetsState>();
  const std::string d = rt::upper(rt::stripped(dimension));
  // An unknown or blank dimension falls back to customers.
  s->dimension = d == "RAY" || d == "LND" ? d : "REL";
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  // The year of the booking date goes first; without a booking date the current fiscal year
  // setting is used.
  s->to = static_cast<std::int16_t>(booking > 0 ? rt::year_of(booking) : GLO::BOEKJAAR.load());
  // Three years by default: a last year of 2024 gives 2022 to 2024. With 2023 as the lowest fiscal
  // year the start moves up to 2023, and with 2026 as the lowest it stops at 2024, so that the
  // start never passes the end.
  s->from = static_cast<std::int16_t>(s->to - 2);
  const std::int16_t lowest = Ovlogic::GETBOEKJAARLAAG();
  if (lowest > 0 && s->from < lowest) s->from = std::min(lowest, s->to);
  const std::string user = GLO::USER.get();
  switch (dim(*s)) {
    case 'R':
      s->read_only = Ovlogic::GETBEVOEGDHEID(user, right_rayons) != 0;
      // Such a user sees one rayon only, whose code is the first two characters of the user name
      // in upper case. A shorter name is used whole. on_open disables the rayon field, so that
      // this code can't be changed in the window.
      if (Ovlogic::GETBEVOEGDHEID(user, right_own_rayon) == 0) {
        s->own_territory = true;
        s->rayon = rt::upper(rt::stripped(user.substr(0, std::min<std::size_t>(2, user.size()))));
      }
      break;
    // Countries have no right of their own here, so read_only keeps its initial value.
    case 'L': break;
    default: s->read_only = Ovlogic::GETBEVOEGDHEID(user, right_customers) != 0; break;
  }
  s->sign = rt::stripped(GLO::ADMINMUNT.get());
  return s;
}

// Builds the whole declaration without running it. The callbacks capture the shared pointer, while
// the entry fields are bound to members of the state by reference, so the state must live as long
// as the window does.
rt::ui::ViewsDecl sales_targets_window(const std::shared_ptr<TargetsState>& state) {
  using namespace targets_local;
  TargetsState& s = *state;
  const char d = dim(s);
  const std::string caption = std::string("Verkoopdoelen") + (d == 'R' ? " rayon/verkoper" : d == 'L' ? " land" : " klant");
  rt::ui::ViewsDecl decl{.procedure = "WindowVerkoopdoelen", .caption = caption, .icon = "Icons\\chart_bar.ico"};
  const std::vector<std::string> years = {years_view};

  std::optional<ControlSpec> key_control;
  std::string key_prompt, key_prompt_name;
  std::optional<ChoiceLookup> key_lookup;
  switch (d) {
    case 'R':
      key_prompt = "&Rayon/verkoper:";
      key_prompt_name = "?RayonPrompt";
      key_control = rt::ui::entry("?LOC:Rayon", rt::ui::bind(s.rayon), "@s2").tip("Geef hier een rayon of verkoper op");
      key_lookup = ChoiceLookup{.button = "?LookupRayon", .tip = "Selecteer een rayon of verkoper",
                                .found = [state] { return rt::stripped(state->rayon).empty() || rayon_name(state->rayon).has_value(); },
                                .choose = [state] {
                                  // The RAY buffer passes the code both ways: the present code
                                  // goes in before the list opens, and the chosen one is read back
                                  // after it completes. A cancelled list leaves the state as it
                                  // was. Country and customer work the same way with their own
                                  // buffers.
                                  RAY.CODE = state->rayon;
                                  if (!chosen_in(BrowseRayon)) return false;
                                  state->rayon = rt::stripped(RAY.CODE.str());
                                  return true;
                                }};
      break;
    case 'L':
      key_prompt = "&Land:";
      key_prompt_name = "?LandPrompt";
      key_control = rt::ui::entry("?LOC:Land", rt::ui::bind(s.country), "@s2").tip("Geef hier een land op");
      key_lookup = ChoiceLookup{.button = "?LookupLand", .tip = "Selecteer een land",
                                .found = [state] { return rt::stripped(state->country).empty() || country_name(state->country).has_value(); },
                                .choose = [state] {
                                  LND.CODE = state->country;
                                  if (!chosen_in(BrowseLand)) return false;
                                  state->country = rt::stripped(LND.CODE.str());
                                  return true;
                                }};
      break;
    default:
      key_prompt = "&Klant:";
      key_prompt_name = "?KlantPrompt";
      key_control = rt::ui::entry("?LOC:Relatie", rt::ui::bind(s.relation), "@n_8b").tip("Geef hier een geldig klantnummer op");
      key_lookup = ChoiceLookup{.button = "?LookupKlant", .tip = "Selecteer een klant",
                                .found = [state] { return state->relation == 0 || ovlogic::relation_name(state->relation).has_value(); },
                                .choose = [state] {
                                  REL.NUMMER = state->relation;
                                  if (ovlogic::call_window([] { SelectRelatie("K"); }, rt::ui::Request::Select) !=
                                      rt::ui::Response::Completed)
                                    return false;
                                  state->relation = static_cast<std::int32_t>(REL.NUMMER.value());
                                  return true;
                                }};
      break;
  }
  // Each case of the switch above fills key_control, so the dereference has a value. A new case
  // must fill it as well.
  ViewChoice key{.prompt = key_prompt, .prompt_name = key_prompt_name, .control = *key_control, .lookup = key_lookup,
                 .after = {rt::ui::string("?LOC:Naam", rt::ui::bind(s.key_name)).width(160)}, .rebuilds = years,
                 .accepted = [state](Window& w) {
                   take_key(&w, *state);
                   return true;
                 }};
  decl.choices = {
      {.prompt = "&Van boekjaar:", .control = year_spin("?LOC:Van", s.from), .rebuilds = years,
       .accepted = [state](Window& w) {
         keep_span(w, *state, false);
         return true;
       }},
      {.prompt = "&t/m:", .control = year_spin("?LOC:Tot", s.to), .same_line = true, .rebuilds = years,
       .accepted = [state](Window& w) {
         keep_span(w, *state, true);
         return true;
       }},
      key,
  };

  // These four views take their figures from the chosen year row, so the years list drives them
  // when its selection changes.
  const std::vector<std::string> driven = {quarters_view, months_view, quarter_chart, month_chart};
  ViewDecl year_list{.name = years_view, .kind = rt::ui::ViewKind::Rows, .width = 300, .lines = 4};
  year_list.columns = columns_of("Jaar", 30, Align::Center);
  year_list.sortable = true;
  year_list.rows = [state](Window&) {
    TargetsState& st = *state;
    // The load has to come first, as the rows below and the dependent views read what it leaves in
    // the state. The start year is passed along with the realised figures because the queue was
    // built from that year; the two must always belong to the same load.
    load_targets(st);
    std::vector<ListRow> out;
    for (const TargetRow& r : st.rows) out.push_back(row_of(std::to_string(r.year), year_figures(r, st.realised, st.from)));
    return out;
  };
  year_list.selected = [state](Window& w, int row) {
    state->chosen = row;
    w.enable(w.id_of("?Exporteren"), !state->rows.empty());
  };
  year_list.drives = driven;
  // Adding needs a key but no row, since a key without targets must be able to get its first one.
  // Changing and deleting need a selected row instead.
  const auto may_write = [state](int) { return !state->read_only && !key_empty(*state); };
  year_list.menu = {
      {.text = "&Toevoegen", .chosen = [state](Window& w, int) { keep_target(w, *state, rt::ui::Request::Insert); },
       .enabled = may_write},
      {.text = "&Wijzigen", .chosen = [state](Window& w, int) { keep_target(w, *state, rt::ui::Request::Change); },
       .enabled = [state](int row) { return !state->read_only && row >= 0; }},
      {.text = "&Verwijderen", .chosen = [state](Window& w, int) { keep_target(w, *state, rt::ui::Request::Delete); },
       .enabled = [state](int row) { return !state->read_only && row >= 0; }},
      {.text = "&Exporteren", .chosen = [state](Window&, int) { export_target_year(*state, sheet_number); },
       .enabled = [](int row) { return row >= 0; }},
  };

  ViewDecl quarter_list{.name = quarters_view, .kind = rt::ui::ViewKind::Rows, .width = 270, .lines = 4};
  quarter_list.columns = columns_of("Kwartaal", 36, Align::Center);
  quarter_list.rows = [state](Window&) {
    std::vector<ListRow> out;
    // Without a chosen year the list stays empty; the month list and the charts do the same.
    if (const TargetRow* r = chosen_row(*state))
      for (const TargetFigures& f : quarter_figures(*r, state->realised, state->from)) out.push_back(row_of(std::to_string(f.period), f));
    return out;
  };
  ViewDecl month_list{.name = months_view, .kind = rt::ui::ViewKind::Rows, .width = 290, .lines = 12, .same_line = true};
  month_list.columns = columns_of("Maand", 50, Align::Left);
  month_list.rows = [state](Window&) {
    std::vector<ListRow> out;
    if (const TargetRow* r = chosen_row(*state))
      for (const TargetFigures& f : month_figures(*r, state->realised, state->from))
        out.push_back(row_of(Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(f.period), "M"), f));
    return out;
  };
  auto chart_view = [](const char* name, const char* x_title, int width) {
    ViewDecl v{.name = name, .width = width, .lines = 8};
    v.chart.type = rt::ui::ChartType::Columns;
    v.chart.types = {rt::ui::ChartType::Columns, rt::ui::ChartType::Bars};
    v.chart.x_title = x_title;
    v.chart.legend = rt::ui::LegendPlace::Bottom;
    v.chart.grid = rt::ui::GridLines::Values;
    return v;
  };
  ViewDecl quarters = chart_view(quarter_chart, "Kwartaal", 270);
  quarters.build = [state](Window&, rt::ui::Chart& c) {
    if (const TargetRow* r = chosen_row(*state)) chart_of(c, quarter_figures(*r, state->realised, state->from), false);
  };
  ViewDecl months = chart_view(month_chart, "Maand", 290);
  months.same_line = true;
  months.build = [state](Window&, rt::ui::Chart& c) {
    if (const TargetRow* r = chosen_row(*state)) chart_of(c, month_figures(*r, state->realised, state->from), true);
  };
  decl.views = {year_list, quarter_list, month_list, quarters, months};
  // The note on two lines, at its sentence, so that it fits under the lists.
  const std::string note = note_text(s);
  // The cut falls on the space before the word, so the first line ends with the full stop and the
  // second begins at "Marge". If the text lost that word, cut would be npos, cut + 1 would wrap to
  // 0, and both lines would show the whole note.
  const std::size_t cut = note.find(" Marge ");
  decl.below = {rt::ui::string("?Opmerking", note.substr(0, cut)), rt::ui::string("?OpmerkingMarge", note.substr(cut + 1))};
  decl.buttons = {{.control = rt::ui::button("?Exporteren", "&Exporteren")
                                  .tip("Exporteer het geselecteerde boekjaar naar Microsoft Excel")
                                  .icon("Icons\\page_excel.ico"),
                   .pressed = [state](Window&) { export_target_year(*state, sheet_number); }}};

  decl.on_open = [state](Window& w) {
    TargetsState& st = *state;
    const std::int16_t lowest = Ovlogic::GETBOEKJAARLAAG(), highest = Ovlogic::GETBOEKJAARHOOG();
    for (const char* name : {"?LOC:Van", "?LOC:Tot"}) {
      rt::ui::Control& spin = w.change(w.id_of(name));
      // A lowest or highest year of 0 leaves that bound as year_spin set it. The upper bound is
      // never put under the lower one: with 2020 as the lowest and 2018 as the highest, both
      // become 2020.
      if (lowest > 0) spin.low = lowest;
      if (highest > 0) spin.high = std::max<int>(spin.low, highest);
    }
    if (dim(st) == 'K') w.set_picture(w.id_of("?LOC:Relatie"), Ovlogic::SETRELATIENUMMERSTRING());
    if (st.own_territory)
      for (const char* name : {"?RayonPrompt", "?LOC:Rayon", "?LookupRayon"}) w.disable(w.id_of(name));
    // Shows the name of a key that was already set before opening, such as the user's own rayon.
    // There is no field to return to yet, hence the null window.
    take_key(nullptr, st);
  };
  return decl;
}

// Writes the chosen year to one sheet, from the same rows and realised figures the lists use, so
// it needs a loaded state. Without a chosen row it returns before any sheet call. Column A holds
// the subject, B the labels, C to F the turnover and G to J the margin.
void export_target_year(const TargetsState& s, std::int32_t ole) {
  using namespace targets_local;
  const TargetRow* row = chosen_row(s);
  if (row == nullptr) return;
  using namespace Ovlogic;
  EXCELWERKBLAD(ole, 1, 1);
  const struct {
    const char* title;
    int width;
    const char* format;
  } columns[] = {{"", 30, ""}, {"", 10, ""}, {"", 9, "#.##0"}, {"", 9, "#.##0"}, {"", 9, "#.##0"}, {"", 6, "0,0"},
                 {"", 9, ""},  {"", 9, ""},  {"", 9, ""},      {"", 6, ""}};
  // The array counts from 0 and the sheet from 1. Only the second column, which holds the labels,
  // gets the "R" argument.
  for (int c = 0; c < 10; ++c) {
    const auto& col = columns[c];
    EXCELKOLOM(ole, c + 1, col.title, col.width, col.format, c == 1 ? "R" : "");
  }
  EXCELRIJVET(ole, 1);
  EXCELRIJVET(ole, 2);
  EXCELCEL(ole, 1, 1, "Verkoopdoelen " + std::to_string(row->year));
  EXCELSAMENVOEGEN(ole, 1, 3, 1, 6);
  EXCELSAMENVOEGEN(ole, 1, 7, 1, 10);
  EXCELCEL(ole, 1, 3, "Omzetdoel");
  EXCELCEL(ole, 1, 7, "Margedoel");
  const char* heads[] = {"Doel", "Omzet", "Afwijking", "In %", "Doel", "Marge", "Afwijking", "In %"};
  // The eight heads start at the third column: the first four belong to turnover and the last four
  // to margin, which is also where the colour changes.
  for (int c = 0; c < 8; ++c) {
    EXCELCEL(ole, 2, c + 3, heads[c]);
    EXCELUITLIJNING(ole, 2, c + 3, "C");
    EXCELFONTKLEUR(ole, 2, c + 3, c < 4 ? 9 : 10);
  }
  EXCELUITLIJNING(ole, 1, 3, "C");
  EXCELUITLIJNING(ole, 1, 7, "C");
  EXCELCELKLEUR(ole, 1, 3, 9);
  EXCELFONTKLEUR(ole, 1, 3, 2);
  EXCELCELKLEUR(ole, 1, 7, 10);
  EXCELFONTKLEUR(ole, 1, 7, 2);
  // One line of figures: its label in B, the turnover in C-F and the margin in G-J.
  auto line = [&](int r, const std::string& label, const TargetFigures& f, bool whole_year) {
    EXCELCEL(ole, r, 2, label);
    EXCELFONTKLEUR(ole, r, 2, 16);
    const struct {
      int column;
      std::int64_t target, realised;
      const rt::Decimal& deviation;
    } blocks[] = {{3, f.turnover_target, f.turnover_realised, f.turnover_deviation},
                  {7, f.margin_target, f.margin_realised, f.margin_deviation}};
    for (const auto& b : blocks) {
      EXCELCEL(ole, r, b.column, std::to_string(b.target));
      // A quarter or month without realised value keeps this cell empty, while the year line
      // writes its 0. The deviation is still written: a month with target 1000 and nothing
      // realised shows -1000.
      if (whole_year || b.realised != 0) EXCELCEL(ole, r, b.column + 1, std::to_string(b.realised));
      EXCELCEL(ole, r, b.column + 2, std::to_string(b.realised - b.target));
      EXCELCEL(ole, r, b.column + 3, deviation_sheet_text(b.deviation), "A");
      // The year line goes by the sign of the percentage, the others by the amounts. A quarter
      // with target 500 and 450 realised shows -50 in colour 9; with 500 realised it is not below
      // and gets colour 10.
      const bool below = whole_year ? b.deviation.sign() < 0 : b.realised < b.target;
      EXCELFONTKLEUR(ole, r, b.column + 2, below ? 9 : 10);
      EXCELFONTKLEUR(ole, r, b.column + 3, below ? 9 : 10);
    }
  };
  // The year stands on row 3, quarters 1 to 4 on rows 5 to 8 and months 1 to 12 on rows 10 to 21.
  // Rows 4 and 9 separate the blocks, and the note on row 23 stays clear of them.
  line(3, std::to_string(row->year), year_figures(*row, s.realised, s.from), true);
  for (const TargetFigures& f : quarter_figures(*row, s.realised, s.from))
    line(f.period + 4, GETPERIODENAAM(static_cast<std::int16_t>(f.period), "K"), f, false);
  for (const TargetFigures& f : month_figures(*row, s.realised, s.from))
    line(f.period + 9, GETPERIODENAAM(static_cast<std::int16_t>(f.period), "M"), f, false);
  switch (dim(s)) {
    case 'R': EXCELCEL(ole, 3, 1, s.key_name); break;
    case 'L': EXCELCEL(ole, 3, 1, s.key_name); break;
    default: {
      const rt::OpenGuard use({Access::RELATIE}, {.report = false, .keep_position = true});
      // The customer is read again because the sheet also shows the address, which the state does
      // not hold. When the table does not open or the number is not found, column A stays empty
      // and the figures are still exported.
      REL.NUMMER = s.relation;
      if (use && Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok) {
        EXCELCEL(ole, 3, 1, rt::stripped(REL.NAAM.str()));
        EXCELCEL(ole, 4, 1, rt::stripped(REL.ADRES.str()));
        EXCELCEL(ole, 5, 1, rt::stripped(REL.POSTCODE.str()) + " " + rt::stripped(REL.PLAATS.str()), "A");
        EXCELUITLIJNING(ole, 5, 1, "L");
        EXCELCEL(ole, 6, 1, country_name(REL.LAND.str()).value_or(std::string()));
      }
      break;
    }
  }
  EXCELCEL(ole, 23, 1, note_text(s));
  EXCELFONTKLEUR(ole, 23, 1, 16);
  EXCELFONTGROOTTE(ole, 23, 1, 8);
  EXCELWERKBLAD(ole, 255, 23);
}

}  // namespace ovtrade::analysis

// The local pointer keeps the state alive while the window runs. The turnover queue is shared and
// is filled by each load, so it is freed only after the window has closed, when no callback can
// ask for it any more.
void WindowVerkoopdoelen(std::string_view dimension) {
  const auto state = ovtrade::analysis::targets_state(dimension);
  ovlogic::set_response(rt::ui::run_views(ovtrade::analysis::sales_targets_window(state), ovlogic::take_call(Ovtrade::settings())));
  ovlogic::free_turnover_queue();
}
