/*
 * Shows a window with a chart of net turnover, in total, per customer or per country, or of a
 * ledger account's balance. The caller's three texts and the user's kept preferences become one
 * shared state, to which the window's controls are bound and which its callbacks change. Each
 * build of the chart turns that state into an ask, reads the figures for it and fills the chart
 * from both. Which controls are visible, and which choices are cleared because they no longer
 * apply, is settled in one place, which has to run at opening and after a change of kind, account
 * or period length. On closing, the period length and two flags go back to the preferences.
 */
#include "ovtrade/analysis/turnover_graph.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/trade/land.h"
#include "ovlogic/address_label.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/window.h"

namespace ovtrade::analysis {

namespace {

using rt::ui::ChoiceLookup;
using rt::ui::ControlSpec;
using rt::ui::ViewChoice;
using rt::ui::Window;
using Op = rt::data::Condition::Op;

// The view's name, which the choices also give as the view they rebuild; both must stay the same
// text.
constexpr const char* graph_view = "?Grafiek";
constexpr const char* wrong_customer = "U heeft een ongeldig klantnummer opgegeven.";
constexpr const char* read_failed = "De gegevens voor de grafiek konden niet worden gelezen.";

// Controls that are shown and hidden together. The names are looked up in the window, so they have
// to match those declared in turnover_graph_window, prompts and lookup buttons included.
const std::vector<std::string> customer_group = {"?KlantPrompt", "?LOC:Relatie", "?LookupKlant", "?LOC:Adres"};
const std::vector<std::string> country_group = {"?LandPrompt", "?LOC:Land", "?LookupLand"};
const std::vector<std::string> account_group = {"?RekeningPrompt", "?LOC:Rekening", "?LookupRekening", "?LOC:RekeningNaam",
                                                "?LOC:Cumulatief"};
const std::vector<std::string> year_group = {"?JaarPrompt", "?LOC:Jaar", "?LOC:VorigJaar"};

// An empty choice gives a blank, which no case matches, so the switches below fall to their
// default.
char letter(const std::string& s) { return s.empty() ? ' ' : s.front(); }

// One row of a code table by its text code, or nothing.
std::optional<std::string> country_name(std::string_view code) {
  if (rt::stripped(code).empty()) return std::nullopt;
  // Opens without reporting and asks for the position to be kept, since this lookup runs in the
  // midst of other work. A table that can't be opened counts as a code not found.
  const rt::OpenGuard use({Access::LAND}, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  rt::View view(*Access::LAND);
  view.filter(0, LND.CODE.name(), Op::Eq, rt::stripped(code), true);
  view.fields({&LND.NAAM});
  // A read can succeed and still find no row, so the size is tested as well before row 0 is
  // touched.
  if (view.first(1) != rt::data::Status::Ok || view.size() == 0) return std::nullopt;
  return rt::stripped(view.row(0).field(LND.NAAM.number()).get_text());
}

// The account's name and kind, or nothing.
std::optional<std::pair<std::string, char>> account_row(std::int32_t account) {
  // 0 means no account chosen and is answered without a read.
  if (account == 0) return std::nullopt;
  const rt::OpenGuard use({Access::SCHEMA}, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  rt::View view(*Access::SCHEMA);
  view.filter(0, SCH.NUMMER.name(), Op::Eq, std::int64_t{account});
  view.fields({&SCH.NAAM, &SCH.SOORT});
  if (view.first(1) != rt::data::Status::Ok || view.size() == 0) return std::nullopt;
  const rt::Record& r = view.row(0);
  // A blank kind becomes a space, the same value control_states sets when there is no account at
  // all.
  const std::string kind = rt::stripped(r.field(SCH.SOORT.number()).get_text());
  return std::pair{rt::stripped(r.field(SCH.NAAM.number()).get_text()), kind.empty() ? ' ' : kind.front()};
}

// The administration currency's sign: VAL:Munt of its currency, else the session's.
std::string currency_sign() {
  // Each step that yields nothing, a blank code, a table that won't open, no such row or a blank
  // sign, falls through to the session's sign at the end.
  const std::string code = rt::stripped(GLO::ADMINVALUTA.get());
  if (!code.empty()) {
    const rt::OpenGuard use({Access::VALUTA}, {.report = false, .keep_position = true});
    if (use) {
      rt::View view(*Access::VALUTA);
      view.filter(0, VAL.CODE.name(), Op::Eq, code, true);
      view.fields({&VAL.MUNT});
      if (view.first(1) == rt::data::Status::Ok && view.size() > 0) {
        const std::string sign = rt::stripped(view.row(0).field(VAL.MUNT.number()).get_text());
        if (!sign.empty()) return sign;
      }
    }
  }
  return rt::stripped(GLO::ADMINMUNT.get());
}

std::string title_of(const GraphState& s) {
  // A country without a name leaves its place in the title empty. The account's title uses the
  // name that control_states looked up, so that must have run first. A customer's graph gets the
  // title of the total.
  switch (letter(s.kind)) {
    case 'L': return "Netto omzet " + country_name(s.country).value_or(std::string()) + " in " + s.sign;
    case 'G': return s.account_name + " (saldo in " + s.sign + ")";
    default: return "Netto omzet in " + s.sign;
  }
}

void show_all(Window& w, const std::vector<std::string>& names, bool shown) {
  for (const std::string& n : names) w.hide(w.id_of(n), !shown);
}

// The states the kind and the period length decide, run at opening and after each change of
// either.
void control_states(Window& w, GraphState& s) {
  // The mode is set once, from the caller's arguments, and does not change while the window is
  // open; the kind does. With an account the kind selector is hidden, and since its list offers
  // just T, K and L, kind G can't be reached by choosing.
  const bool account_mode = s.mode == 'G';
  show_all(w, account_group, account_mode);
  show_all(w, {"?SoortPrompt", "?LOC:Soort"}, !account_mode);
  switch (letter(s.kind)) {
    case 'L':
      show_all(w, country_group, true);
      // A country graph always starts from some country: the administration's own is filled in
      // when the entry is blank.
      if (rt::stripped(s.country).empty()) s.country = ovlogic::own_country();
      show_all(w, customer_group, false);
      // graph_ask copies customer and country whatever the kind, so the one that doesn't apply is
      // cleared here. Switching from customer to country and back therefore loses the customer
      // number.
      s.relation = 0;
      break;
    case 'K':
      show_all(w, customer_group, true);
      // Without a customer there is no address to show, and the cursor goes to the number entry.
      // In mode K that entry is disabled, so it is not selected.
      if (s.relation == 0) {
        s.address.clear();
        if (s.mode != 'K') w.select(w.id_of("?LOC:Relatie"));
      }
      show_all(w, country_group, false);
      s.country.clear();
      break;
    case 'G':
      show_all(w, customer_group, false);
      show_all(w, country_group, false);
      // The account is read again on each call, which is how a newly entered number gets its name
      // and kind. An unknown number clears both, so nothing of the previous account remains.
      if (const auto a = account_row(s.account)) {
        s.account_name = a->first;
        s.account_kind = a->second;
      } else {
        s.account_name.clear();
        s.account_kind = ' ';
      }
      break;
    default:
      show_all(w, customer_group, false);
      s.relation = 0;
      show_all(w, country_group, false);
      s.country.clear();
      break;
  }
  const bool by_year = letter(s.periods) == 'J';
  show_all(w, year_group, !by_year);
  // With whole years as periods there is no single year to pick, and its controls are hidden. The
  // previous-year flag is cleared too, and it is this 0 that keep_choices then stores.
  if (by_year) s.previous = 0;
  w.display();
}

// A customer number taken: one that is no debtor's is refused, the graph then counts nothing.
void take_customer(Window& w, GraphState& s) {
  // The "D" restricts the lookup to debtors. On a refusal the number becomes 0 and the cursor
  // returns to the entry; the last line of the function then empties the address as well.
  if (letter(s.kind) == 'K' && s.relation != 0 && !ovlogic::relation_name(s.relation, "D")) {
    Ovlogic::FOUTIEVEINVOER(wrong_customer);
    s.relation = 0;
    w.select(w.id_of("?LOC:Relatie"));
  }
  s.address = s.relation != 0 ? Ovlogic::GETADRESLABEL(s.relation, "T", 0, "") : std::string();
}

void build_graph(rt::ui::Chart& chart, GraphState& s) {
  s.title = title_of(s);
  chart.title = s.title;
  // One ask serves both the reading and the filling, so the figures and the chart's layout follow
  // the same choices. No queues at all means the read failed: the user is told and fill_chart is
  // not reached.
  const GraphAsk ask = graph_ask(s);
  const std::optional<GraphQueues> queues = graph_queues(ask);
  if (!queues) {
    ovlogic::tell({.title = "Grafiek", .text = read_failed, .icon = rt::MessageIcon::Stop});
    return;
  }
  fill_chart(chart, ask, *queues, s.sign);
}

// The period length last kept for this user, or the setting's default when no preferences file is
// named. The text is raw; graph_state passes it through period_length.
std::string kept_periods() {
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return std::string(ovlogic::user_setting("GrafiekPeriodiek").default_value);
  const rt::IniFile ini{std::filesystem::path(file)};
  return ovlogic::read_user_setting(ini, GLO::USER.get(), "GrafiekPeriodiek");
}

void keep_choices(const GraphState& s) {
  // The period length is written only when a preferences file is named, and as a single letter,
  // the form the drop list uses too. The section and key must match those kept_periods reads.
  if (!CON::VOORKEUREN.get().empty())
    rt::IniFile(CON::VOORKEUREN.get()).put(ovlogic::user_section(GLO::USER.get()), "GrafiekPeriodiek", std::string(1, letter(s.periods)));
  ovlogic::keep_user_flag("GrafiekVorigBoekjaar", s.previous);
  ovlogic::keep_user_flag("GrafiekAutoRefresh", s.at_once);
}

// Runs a list window to pick a row and tells whether one was picked. The row itself comes back in
// the table's record fields, so a caller reads those straight after a true.
bool chosen_in(void (*list)(), rt::ui::Request request = rt::ui::Request::Select) {
  return ovlogic::call_window(list, request) == rt::ui::Response::Completed;
}

// The picture given here serves until the window opens; on_open then replaces it, for both number
// entries, by the one from the settings.
ControlSpec number_entry(std::string name, std::shared_ptr<rt::ui::Binding> value, std::string picture, std::string tip) {
  return rt::ui::entry(std::move(name), std::move(value), std::move(picture)).tip(std::move(tip));
}

}  // namespace

std::shared_ptr<GraphState> graph_state(std::string_view relation, std::string_view account, std::string_view year) {
  auto s = std::make_shared<GraphState>();
  // The upper bounds fit the types cast to: 999,999,999 is below the limit of 32 bits, and 9999
  // below the 32767 of 16.
  s->relation = static_cast<std::int32_t>(rt::ui::number_argument(relation, 0, 99'999'999));
  s->account = static_cast<std::int32_t>(rt::ui::number_argument(account, 0, 999'999'999));
  s->year = static_cast<std::int16_t>(rt::ui::number_argument(year, 0, 9999));
  // No year given means the session's fiscal year.
  if (s->year == 0) s->year = GLO::BOEKJAAR.load();
  // The mode depends on which text was given, not on its number, and a customer goes before an
  // account. With both blank the mode is a space and the user chooses the kind freely.
  s->mode = !rt::stripped(relation).empty() ? 'K' : !rt::stripped(account).empty() ? 'G' : ' ';
  if (s->mode == 'K') s->kind = "K";
  if (s->mode == 'G') s->kind = "G";
  // Kept period length and previous-year flag apply to the turnover graphs; an account's graph
  // starts with the values GraphState itself has.
  if (s->mode != 'G') {
    s->periods = std::string(1, period_length(kept_periods()));
    s->previous = ovlogic::user_flag("GrafiekVorigBoekjaar");
  }
  s->at_once = ovlogic::user_flag("GrafiekAutoRefresh");
  s->sign = currency_sign();
  return s;
}

GraphAsk graph_ask(const GraphState& s) {
  GraphAsk a;
  a.kind = letter(s.kind);
  a.relation = s.relation;
  // Upper case and stripped, so "be " typed in the entry asks for BE.
  a.country = rt::upper(rt::stripped(s.country));
  a.account = s.account;
  a.account_kind = s.account_kind;
  a.year = s.year;
  a.periods = period_length(s.periods);
  // Previous year and cumulative are dropped when the periods are years, whatever their boxes say.
  // Cumulative also needs an account: kind G by quarter with the box ticked gives true, the same
  // box with kind T gives false.
  a.previous = s.previous != 0 && a.periods != 'J';
  a.cumulative = a.kind == 'G' && s.cumulative != 0 && a.periods != 'J';
  return a;
}

rt::ui::ViewsDecl turnover_graph_window(const std::shared_ptr<GraphState>& state) {
  // The controls are bound to fields of this state, while the callbacks hold the shared pointer.
  // The callbacks thus keep the fields alive as long as the declaration exists.
  GraphState& s = *state;
  rt::ui::ViewsDecl d{.procedure = "WindowGrafiekOmzet", .caption = "Grafiek", .icon = "Icons\\chart_bar.ico"};
  const std::vector<std::string> graph = {graph_view};

  // 0 passes as no customer. Any existing relation is found here; whether it is a debtor is left
  // to take_customer.
  ChoiceLookup customer{.button = "?LookupKlant", .tip = "Selecteer een klant",
                        .found = [state] { return state->relation == 0 || ovlogic::relation_name(state->relation).has_value(); },
                        .choose = [state] {
                          // The current number goes into the record first, as the list's starting
                          // point, and the chosen one is read from the same field. When nothing is
                          // chosen the state stays as it was.
                          REL.NUMMER = state->relation;
                          if (!chosen_in([] { SelectRelatie("K"); })) return false;
                          state->relation = static_cast<std::int32_t>(REL.NUMMER.value());
                          return true;
                        }};
  ChoiceLookup country{.button = "?LookupLand", .tip = "Selecteer een land",
                       .found = [state] { return rt::stripped(state->country).empty() || country_name(state->country).has_value(); },
                       .choose = [state] {
                         LND.CODE = state->country;
                         if (!chosen_in(BrowseLand)) return false;
                         state->country = rt::stripped(LND.CODE.str());
                         return true;
                       }};
  // Takes over just the number; name and kind follow when the entry's accepted step calls
  // control_states.
  ChoiceLookup account{.button = "?LookupRekening", .tip = "Selecteer een grootboekrekening",
                       .found = [state] { return state->account == 0 || account_row(state->account).has_value(); },
                       .choose = [state] {
                         SCH.NUMMER = state->account;
                         if (!chosen_in([] { BrowseSchema(""); })) return false;
                         state->account = static_cast<std::int32_t>(SCH.NUMMER.value());
                         return true;
                       }};

  ControlSpec address = rt::ui::string("?LOC:Adres", rt::ui::bind(s.address));
  address.lines(4).width(120);
  ControlSpec year(rt::ui::ControlKind::Spin, "?LOC:Jaar");
  // A wide range to begin with, narrowed in on_open to the administration's fiscal years.
  year.bind(rt::ui::bind(s.year)).picture("@n04b").range(1900, 9999);
  ControlSpec show = rt::ui::button("?Toon", "Toon grafiek").icon("Icons\\chart_bar.ico");

  d.choices = {
      {.prompt = "Klant:", .prompt_name = "?KlantPrompt",
       .control = number_entry("?LOC:Relatie", rt::ui::bind(s.relation), "@n_8b", "Geef hier een geldig klantnummer op"),
       .lookup = customer, .after = {address}, .rebuilds = graph,
       .accepted = [state](Window& w) {
         take_customer(w, *state);
         return true;
       }},
      {.prompt = "Land:", .prompt_name = "?LandPrompt",
       .control = rt::ui::entry("?LOC:Land", rt::ui::bind(s.country), "@s2"), .lookup = country, .rebuilds = graph},
      {.prompt = "&Selecteer grafiek:", .prompt_name = "?SoortPrompt",
       .control = rt::ui::drop_list("?LOC:Soort", rt::ui::bind(s.kind), "Totale omzet|#T|Omzet per klant|#K|Omzet per land|#L"),
       .rebuilds = graph,
       .accepted = [state](Window& w) {
         GraphState& st = *state;
         // Has to come before the test below: for a country graph it fills in the own country, and
         // for a customer graph the number is often 0 by now because another kind cleared it.
         control_states(w, st);
         // A customer's or a country's graph without either: an empty graph, not a total.
         if ((letter(st.kind) == 'K' && st.relation == 0) || (letter(st.kind) == 'L' && rt::stripped(st.country).empty())) {
           // Emptied directly and answered with false, in place of the true that lets the rebuild
           // go on. A rebuild would ask for customer 0 or a blank country.
           rt::ui::Chart& chart = w.change(w.id_of(graph_view)).chart;
           chart.clear_data();
           chart.title = title_of(st);
           return false;
         }
         return true;
       }},
      {.prompt = "&Grootboekrekening:", .prompt_name = "?RekeningPrompt",
       .control = number_entry("?LOC:Rekening", rt::ui::bind(s.account), "@n_6b", "Geef hier een geldig grootboeknummer op"),
       .lookup = account, .after = {rt::ui::string("?LOC:RekeningNaam", rt::ui::bind(s.account_name))}, .rebuilds = graph,
       .accepted = [state](Window& w) {
         // Needed before the rebuild, since the ask carries the account's kind and the title its
         // name.
         control_states(w, *state);
         return true;
       }},
      {.prompt = "&Boekjaar:", .prompt_name = "?JaarPrompt", .control = year, .rebuilds = graph},
      {.control = rt::ui::check("?LOC:VorigJaar", "Toon vorig boekjaar", rt::ui::bind(s.previous)), .same_line = true,
       .rebuilds = graph},
      {.prompt = "&Periodiek:", .prompt_name = "?PeriodiekPrompt",
       .control = rt::ui::drop_list("?LOC:Periodiek", rt::ui::bind(s.periods), "Maand|#V|Kwartaal|#K|Jaar|#J"), .rebuilds = graph,
       .accepted = [state](Window& w) {
         // Changing to or from years hides or shows the fiscal year and its previous-year box.
         control_states(w, *state);
         return true;
       }},
      {.control = rt::ui::check("?LOC:Cumulatief", "Cumulatieve weergave", rt::ui::bind(s.cumulative)).tip("Saldo vorige periodes  meenemen"),
       .same_line = true, .rebuilds = graph},
      {.control = show, .rebuilds = graph, .always = true},
      {.control = rt::ui::check("?LOC:AutoRefresh", "Grafiek direct bijwerken", rt::ui::bind(s.at_once)), .same_line = true,
       .accepted = [state](Window& w) {
         // With direct updating on, the show button has no use and disappears. The figures don't
         // change by this, hence the false.
         w.hide(w.id_of("?Toon"), state->at_once != 0);
         return false;
       }},
  };

  rt::ui::ViewDecl chart{.name = graph_view, .width = 360, .lines = 16};
  chart.chart.type = rt::ui::ChartType::Columns;
  chart.chart.types = {rt::ui::ChartType::Columns, rt::ui::ChartType::StackedColumns, rt::ui::ChartType::Bars,
                       rt::ui::ChartType::StackedBars};
  chart.chart.legend = rt::ui::LegendPlace::Bottom;
  chart.chart.legend_frame = false;
  chart.chart.grid = rt::ui::GridLines::Both;
  chart.chart.axis_titles = true;
  chart.chart.scale = true;
  chart.build = [state](Window&, rt::ui::Chart& c) { build_graph(c, *state); };
  d.views = {chart};

  // Asked through a function, not copied, so ticking the box takes effect while the window is
  // open.
  d.at_once = [state] { return state->at_once != 0; };
  d.on_open = [state](Window& w) {
    GraphState& st = *state;
    rt::ui::Control& spin = w.change(w.id_of("?LOC:Jaar"));
    spin.low = Ovlogic::GETBOEKJAARLAAG();
    // The highest year is never let below the lowest, which would leave the spin an impossible
    // range: 2020 with a highest of 0 gives 2020-2020.
    spin.high = std::max<int>(spin.low, Ovlogic::GETBOEKJAARHOOG());
    w.set_picture(w.id_of("?LOC:Relatie"), Ovlogic::SETRELATIENUMMERSTRING());
    w.set_picture(w.id_of("?LOC:Rekening"), Ovlogic::SETSCHEMANUMMERSTRING());
    // A window opened for one customer keeps to it: both the number and the kind of graph are
    // locked.
    if (st.mode == 'K')
      for (const char* name : {"?KlantPrompt", "?LOC:Relatie", "?LookupKlant", "?SoortPrompt", "?LOC:Soort"}) w.disable(w.id_of(name));
    w.hide(w.id_of("?Toon"), st.at_once != 0);
    control_states(w, st);
    // After control_states, which may set the customer to 0; the address is fetched only for a
    // number that is still there.
    if (st.relation != 0) st.address = Ovlogic::GETADRESLABEL(st.relation, "T", 0, "");
  };
  d.on_close = [state](Window&) { keep_choices(*state); };
  return d;
}

}  // namespace ovtrade::analysis

void WindowGrafiekOmzet(std::string_view relation, std::string_view account, std::string_view year) {
  // The state outlives the window's run, as this pointer is held until the procedure ends.
  const auto state = ovtrade::analysis::graph_state(relation, account, year);
  // It answers nothing: its caller sees it cancelled, as any window that ends without an answer.
  ovlogic::set_response(rt::ui::run_views(ovtrade::analysis::turnover_graph_window(state), ovlogic::take_call(Ovtrade::settings())));
}
