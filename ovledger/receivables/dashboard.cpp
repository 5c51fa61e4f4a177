/*
 * Builds the two dashboard windows and fills them with figures. Each run makes its own
 * DashboardState first, because the controls are bound to its fields; the window callbacks hold it
 * by shared pointer. The refresh functions fetch figures, write them into that state, adjust the
 * controls and redraw through busy(). The paged window opens without fetching and waits for its
 * refresh buttons, while the one-page window fetches on opening and after a new date. Rights kept
 * in the state decide which pages can be used and which figures and buttons are enabled.
 */
#include "ovledger/receivables/dashboard.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/procedures.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/receivables/dashboard_figures.h"
#include "ovledger/ovledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/ui/chart.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger::receivables {

using rt::Decimal;
using rt::ui::Colour;
using rt::ui::ControlSpec;
using rt::ui::Window;
using reports::limit_year;
using reports::spin_of;

namespace {

// Colours as 0x00BBGGRR.
constexpr Colour first_period = 0xEF4836;   // 54, 72, 239
constexpr Colour second_period = 0xF7A198;  // 152, 161, 247
// Red sits in the lowest byte, so 0x0000FF is full red and not blue, as it would be in
// red-green-blue order.
constexpr Colour negative = 0x0000FF;       // red
constexpr Colour positive = 0x008000;       // green
constexpr Colour selected_text = 0xFFFFFF;

constexpr const char* amount_picture = "@n-14`2";
constexpr const char* ini_section = "Dashboard";
// Names of procedures that may be absent: has_procedure is asked about each before its button is
// enabled.
constexpr std::string_view open_items = ovlogic::procedures::BrowseOpenposten;
constexpr std::string_view sales_orders = ovlogic::procedures::BrowseVerkoopOrder;
constexpr std::string_view portal_figures = ovlogic::procedures::B2BgetDashboard2;

// These four decide whether a whole page of the paged window can be used. The three below gate
// parts of a page: 250 the button to the orders, 204 and 254 the day's invoiced and intake
// figures.
constexpr std::int16_t right_financial = 998, right_sales = 997, right_portfolio = 996, right_portal = 995;
constexpr std::int16_t right_late_orders = 250, right_invoiced_day = 204, right_intake_day = 254;

}  // namespace

namespace {

std::string sign() { return rt::stripped(GLO::ADMINMUNT.get()); }
// Falls back on ADMINVALUTA when there is no sign, so the remark under the figures can still name
// a currency where the column heading leaves it out.
std::string currency_name() {
  const std::string s = sign();
  return s.empty() ? rt::stripped(GLO::ADMINVALUTA.get()) : s;
}

// Bound to a field of the state, so a refresh only has to change that field and redraw.
ControlSpec figure(std::string name, Decimal& value) { return rt::ui::string(std::move(name), rt::ui::bind(value), amount_picture); }

template <class T>
ControlSpec count(std::string name, T& value) {
  return rt::ui::string(std::move(name), rt::ui::bind(value), "@n-_9");
}

void colour_figure(Window& w, std::string_view name, const Decimal& value) {
  // Zero counts as positive: 0.00 is green, -0.01 is red.
  w.change(w.id_of(name)).colours.text = value.sign() < 0 ? negative : positive;
}

// A figure the user may not see: 0 and disabled, with its prompt and its button.
void refuse_figure(Window& w, std::string_view name, bool shown, std::string_view prompt, std::string_view button = {}) {
  // Also called with shown true, which enables the controls again when a later refresh allows the
  // figure.
  w.enable(w.id_of(name), shown);
  w.enable(w.id_of(prompt), shown);
  // The button needs the right and the procedure both, so it can stay disabled beside a figure
  // that is shown.
  if (!button.empty()) w.enable(w.id_of(button), shown && ovbase::has_procedure(open_items));
}

// The fill is a callable of its own, so an early return inside it leaves only the fill: the busy
// state is still ended and the window redrawn.
template <class Fill>
void busy(Window& w, Fill&& fill) {
  w.set_busy(true);
  fill();
  w.set_busy(false);
  w.display();
}

// The financial group, the same on both dashboards.
std::vector<ControlSpec> financial_controls(DashboardState& s) {
  // Both windows use these same control names, which is what lets refresh_financial serve either
  // of them.
  return {
      rt::ui::row({rt::ui::prompt("Liquide middelen:", "?LiquidePrompt"), figure("?LOC:SALDOLIQUIDEMIDDELEN", s.liquid)}),
      rt::ui::row({rt::ui::prompt("Debiteuren:", "?DebiteurenPrompt"), figure("?LOC:SALDODEBITEUREN", s.debtors),
                   rt::ui::button("?OpenpostenDebiteuren", "").icon("Icons\\coins_green.ico").tip("Toon openstaande posten debiteuren")}),
      rt::ui::row({rt::ui::prompt("Crediteuren:", "?CrediteurenPrompt"), figure("?LOC:SALDOCREDITEUREN", s.creditors),
                   rt::ui::button("?OpenpostenCrediteuren", "").icon("~Icons\\coins_red.ico").tip("Toon openstaande posten crediteuren")}),
  };
}

void refresh_financial(Window& w, DashboardState& s) {
  busy(w, [&] {
    const std::int16_t year = GLO::BOEKJAAR.load();
    const auto f = financial_figures(year, s.allowed);
    // Without figures the state and the controls keep what the last refresh gave them.
    if (!f) return;
    s.liquid = f->liquid;
    s.debtors = f->debtors;
    s.creditors = f->creditors;
    s.year_line = "Boekjaar " + std::to_string(year) + " in " + sign();
    // Looked up with find because only the paged window has this line; the one-page window carries
    // the year in its group heading. The line starts hidden and appears at the first successful
    // refresh.
    if (const rt::ui::ControlId line = w.find("?LOC:JaarRegel")) w.unhide(line);
    refuse_figure(w, "?LOC:SALDOLIQUIDEMIDDELEN", f->liquid_shown, "?LiquidePrompt");
    refuse_figure(w, "?LOC:SALDODEBITEUREN", f->debtors_shown, "?DebiteurenPrompt", "?OpenpostenDebiteuren");
    refuse_figure(w, "?LOC:SALDOCREDITEUREN", f->creditors_shown, "?CrediteurenPrompt", "?OpenpostenCrediteuren");
    colour_figure(w, "?LOC:SALDOLIQUIDEMIDDELEN", s.liquid);
    colour_figure(w, "?LOC:SALDODEBITEUREN", s.debtors);
    colour_figure(w, "?LOC:SALDOCREDITEUREN", s.creditors);
  });
}

// The period fields a kind of period takes, and the comparison's beside them.
void period_states(Window& w, const DashboardState& s) {
  // An empty kind is treated as a day, here and in refresh_sales, so the enabled fields match the
  // period that is calculated.
  const char kind = s.kind.empty() ? 'D' : s.kind[0];
  // The year belongs to every kind but the day. With 'W' the year and week fields are enabled and
  // month and date disabled; with 'J' only the year is left.
  const bool year = kind != 'D', month = kind == 'M', week = kind == 'W', date = kind == 'D';
  for (const auto& [suffix, on] : {std::pair{"Jaar", year}, std::pair{"Maand", month}, std::pair{"Week", week}, std::pair{"Datum", date}})
    for (const char* second : {"", "2"}) {
      // Must match the names made by period_row: "Jaar" with "2" gives "?LOC:Jaar2" and its prompt
      // "?LOC:Jaar2Prompt".
      const std::string field = std::string("?LOC:") + suffix + second;
      w.enable(w.id_of(field), on);
      w.enable(w.id_of(field + "Prompt"), on);
    }
  // The whole second row goes when no comparison is asked; its fields still follow the kind, so
  // they are right when the row returns.
  w.hide(w.id_of("?TweedePeriode"), s.compare == 0);
}

rt::ui::ListCell cell(std::string text, Colour colour) {
  rt::ui::ListCell c;
  c.text = std::move(text);
  c.colours.text = colour;
  c.colours.selected_text = selected_text;
  return c;
}

rt::ui::ListRow sales_row(const std::string& label, const Decimal& total, std::int32_t count, const Decimal& average, Colour label_colour,
                          Colour total_colour, Colour count_colour, Colour average_colour) {
  rt::ui::ListRow r;
  // The order of the cells is the order of the columns declared for "?Lijst": label, total, count,
  // average.
  r.cells = {cell(label, label_colour), cell(rt::format("@N-_15.B", total), total_colour),
             cell(rt::format("@N-10.B", Decimal(count)), count_colour), cell(rt::format("@N-_10.B", average), average_colour)};
  return r;
}

Colour sign_colour(const Decimal& d) { return d.sign() < 0 ? negative : positive; }

// The rows of one figure: its first period, and with a comparison its second and the difference.
bool sales_rows(std::vector<rt::ui::ListRow>& rows, const char* label, const std::optional<SalesFigure>& first,
                const std::optional<SalesFigure>& second, std::vector<std::string>& missing) {
  // False tells the caller to give up the refresh; nothing has been added to rows or missing at
  // this point. A missing second figure is no failure and just leaves one row.
  if (!first) return false;
  missing.insert(missing.end(), first->missing.begin(), first->missing.end());
  rows.push_back(sales_row(label, first->total, first->count, first->average, first_period, first_period, first_period, first_period));
  if (!second) return true;
  missing.insert(missing.end(), second->missing.begin(), second->missing.end());
  rows.push_back(sales_row(label, second->total, second->count, second->average, second_period, second_period, second_period, second_period));
  // First minus second, so a fall against the comparison is negative and red: 1000 against 1200
  // gives -200. The average is the difference of the two averages, not the total difference
  // divided by the count difference: averages of 100 and 150 give -50, whatever the counts are.
  const Decimal total = first->total - second->total, average = first->average - second->average;
  const std::int32_t count = first->count - second->count;
  rows.push_back(sales_row("Verschil", total, count, average, sign_colour(total), sign_colour(total), sign_colour(Decimal(count)),
                           sign_colour(average)));
  return true;
}

void refresh_sales(Window& w, DashboardState& s) {
  const rt::ui::ControlId chart_id = w.id_of("?Grafiek");
  // Hidden before anything is fetched and shown again only at the very end, so a chart of an
  // earlier comparison never stands beside new rows.
  w.hide(chart_id);
  busy(w, [&] {
    const char kind = s.kind.empty() ? 'D' : s.kind[0];
    // Both periods use the same kind; only their fields differ, so a week is compared with a week
    // and a month with a month.
    const Period first = sales_period(kind, s.year, s.month, s.week, s.date);
    const Period second = sales_period(kind, s.year2, s.month2, s.week2, s.date2);
    const bool compare = s.compare != 0;
    std::vector<rt::ui::ListRow> rows;
    std::vector<std::string> missing;
    const auto invoiced = invoiced_turnover(first);
    // Without a comparison the second period is not fetched at all; the empty value makes
    // sales_rows stop after one row.
    const auto invoiced2 = compare ? invoiced_turnover(second) : std::nullopt;
    const auto intake = order_intake(first);
    const auto intake2 = compare ? order_intake(second) : std::nullopt;
    // Rows are gathered in a local list first. If either first-period figure is missing, the list
    // on screen keeps its old rows instead of getting half a set.
    if (!sales_rows(rows, "Gefactureerd *", invoiced, invoiced2, missing) || !sales_rows(rows, "Order intake *", intake, intake2, missing))
      return;
    rt::ui::Control& list = w.change(w.id_of("?Lijst"));
    list.list.rows = std::move(rows);
    list.list.selected = -1;
    // A currency without a rate is named, its documents left out of the figures.
    std::sort(missing.begin(), missing.end());
    // unique drops only neighbouring duplicates, so the sort above has to come first. The same
    // code can arrive from up to four figures: USD, GBP, USD becomes "GBP, USD" in the tip.
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    std::string tip;
    for (const std::string& code : missing) tip += (tip.empty() ? "" : ", ") + code;
    // Set on an empty tip as well, which removes the warning left by an earlier refresh.
    w.set_tooltip(w.id_of("?Lijst"), tip.empty() ? std::string() : "Zonder koers, niet meegeteld: " + tip);
    // The rows are already in place here; without a complete comparison only the chart and its
    // texts are skipped.
    if (!compare || !invoiced2 || !intake2) return;
    s.invoiced_text = difference_text(invoiced->total, invoiced2->total, "% gefactureerd");
    s.intake_text = difference_text(intake->total, intake2->total, "% orderintake");
    // The order matters below: invoiced first and second period, then intake first and second.
    // Series one therefore takes bars 0 and 2, series two bars 1 and 3.
    const std::vector<int> bars = bar_heights({invoiced->total, invoiced2->total, intake->total, intake2->total});
    rt::ui::Chart& chart = w.change(chart_id).chart;
    // The chart control lives as long as the window, so the series and clusters of the previous
    // refresh have to go before new ones are added.
    chart.clear_data();
    const std::size_t one = chart.add_series("Periode 1", first_period), two = chart.add_series("Periode 2", second_period);
    // The clusters are numbered in the order they are added: invoiced is 0 and intake 1 in the set
    // calls.
    chart.add_cluster("Gefactureerd", s.invoiced_text);
    chart.add_cluster("Order intake", s.intake_text);
    chart.set(one, 0, bars[0]);
    chart.set(two, 0, bars[1]);
    chart.set(one, 1, bars[2]);
    chart.set(two, 1, bars[3]);
    w.unhide(chart_id);
  });
}

void refresh_portfolio(Window& w, DashboardState& s) {
  busy(w, [&] {
    const auto p = portfolio_figures(rt::today());
    if (!p) return;
    s.orders = p->orders;
    s.late = p->late;
    s.backorders = p->backorders;
    s.quotes = p->quotes;
    s.orders_value = p->orders_value;
    s.backorders_value = p->backorders_value;
    s.quotes_value = p->quotes_value;
    const rt::ui::ControlId go = w.id_of("?NaarOrders");
    // Hiding follows the count and enabling follows the right and the procedure. With 3 late
    // orders and no right the button is visible but disabled; with none late it is hidden.
    w.hide(go, s.late == 0);
    w.enable(go, s.allowed(right_late_orders) && ovbase::has_procedure(sales_orders));
  });
}

void refresh_day(Window& w, DashboardState& s) {
  // Runs to its end, with its own busy state and redraw, before the second busy block starts, so
  // the two are not nested. The financial figures thus stay even when the day's figures fail.
  refresh_financial(w, s);
  busy(w, [&] {
    const auto d = day_figures(s.day);
    if (!d) return;
    const bool invoiced = s.allowed(right_invoiced_day), intake = s.allowed(right_intake_day);
    // Without the right the amount and the count are replaced by 0 before they reach the state, so
    // the disabled controls do not show the real figures. The deliveries depend on neither right.
    s.invoiced_day = invoiced ? d->invoiced : Decimal(0);
    s.invoices_day = invoiced ? d->invoices : 0;
    s.deliveries_day = d->deliveries;
    s.intake_day = intake ? d->intake : Decimal(0);
    s.orders_day = intake ? d->orders : 0;
    for (const char* name : {"?LOC:SALDOGEFACTUREERD", "?LOC:AANTALGEFACTUREERD", "?GefactureerdPrompt"}) w.enable(w.id_of(name), invoiced);
    for (const char* name : {"?LOC:SALDOORDERINTAKE", "?LOC:AANTALORDERINTAKE", "?OrderIntakePrompt"}) w.enable(w.id_of(name), intake);
  });
}

void open_items_of(const char* kind) { (void)ovbase::call_procedure(open_items, {kind, "", ""}); }

std::string month_choices() {
  std::string out;
  static constexpr const char* months[] = {"Januari", "Februari", "Maart",     "April",   "Mei",      "Juni",
                                           "Juli",    "Augustus", "September", "Oktober", "November", "December"};
  // Makes "Januari|#1|Februari|#2" and so on up to "#12": each name is followed by the value
  // stored in the month field. Months count from 1, the array from 0.
  for (int m = 1; m <= 12; ++m) out += std::string(m > 1 ? "|" : "") + months[m - 1] + "|#" + std::to_string(m);
  return out;
}

// One period's four fields, the second's named with "2".
ControlSpec period_row(DashboardState& s, bool second) {
  const std::string n = second ? "2" : "";
  // The second period's prompts have no text but still get their names, because period_states
  // looks up and sets both rows alike.
  auto prompt = [&](const char* text, const char* field) { return rt::ui::prompt(second ? "" : text, std::string("?LOC:") + field + n + "Prompt"); };
  return rt::ui::row({prompt("&Jaar:", "Jaar"),
                      spin_of("?LOC:Jaar" + n, rt::ui::bind(second ? s.year2 : s.year), "@n4", 1900, 9999),
                      prompt("&Maand:", "Maand"),
                      rt::ui::drop_list("?LOC:Maand" + n, rt::ui::bind(second ? s.month2 : s.month), month_choices()),
                      prompt("&Week:", "Week"), spin_of("?LOC:Week" + n, rt::ui::bind(second ? s.week2 : s.week), "@n2", 1, 53),
                      prompt("&Datum:", "Datum"), rt::ui::entry("?LOC:Datum" + n, rt::ui::bind(second ? s.date2 : s.date), "@d6-b")});
}

std::string remark() { return "* In " + currency_name() + " excl. BTW, verzendkosten en order-/factuurkorting"; }

}  // namespace

std::shared_ptr<DashboardState> dashboard_state() {
  auto s = std::make_shared<DashboardState>();
  const PeriodFields first = first_period_defaults(GLO::BOEKINGSDATUM.load(), GLO::BOEKJAAR.load());
  // Derived from the first period's defaults, so the first must be worked out before it.
  const PeriodFields second = comparison_defaults(first);
  s->year = static_cast<std::int16_t>(first.year);
  s->month = static_cast<std::uint8_t>(first.month);
  s->week = static_cast<std::uint8_t>(first.week);
  s->date = first.date;
  s->year2 = static_cast<std::int16_t>(second.year);
  s->month2 = static_cast<std::uint8_t>(second.month);
  s->week2 = static_cast<std::uint8_t>(second.week);
  s->date2 = second.date;
  const std::string kept = rt::default_ini().get(ini_section, "Periodiek", "D");
  // Only the three other kinds are taken over from the ini file. Any other text, such as "X" or an
  // empty value, falls back on the day, so the drop list always starts on one of its own choices.
  s->kind = kept == "W" || kept == "M" || kept == "J" ? kept : "D";
  s->day = rt::today();
  return s;
}

rt::ui::PagesDecl dashboard_window(const std::shared_ptr<DashboardState>& state) {
  // The controls bind to fields through this reference, while the callbacks below copy the shared
  // pointer and so keep the state alive as long as they exist.
  DashboardState& s = *state;
  rt::ui::PagesDecl d{.procedure = "WindowDashboard", .caption = "Dashboard", .icon = "Icons\\dashboard.ico"};
  const std::string in = sign().empty() ? std::string() : " in " + sign();
  std::vector<ControlSpec> financial = financial_controls(s);
  // Put in front of the shared controls, and hidden because its text stays empty until
  // refresh_financial fills it.
  financial.insert(financial.begin(), rt::ui::string("?LOC:JaarRegel", rt::ui::bind(s.year_line)).hidden());
  financial.push_back(rt::ui::row({rt::ui::button("?VernieuwFinancieel", "Vernieuwen").icon("Icons\\arrow_refresh.ico")}));

  // Four columns for the four cells of sales_row; a column added here needs a cell there, in the
  // same place.
  std::vector<rt::ui::ListColumn> columns = {
      {.header = "", .width = 70, .colours = true},
      {.header = "Totaal" + in, .width = 60, .align = rt::ui::Align::Right, .header_align = rt::ui::Align::Right, .colours = true},
      {.header = "Aantal", .width = 40, .align = rt::ui::Align::Right, .header_align = rt::ui::Align::Right, .colours = true},
      {.header = "Gemiddeld", .width = 50, .align = rt::ui::Align::Right, .header_align = rt::ui::Align::Right, .colours = true}};
  ControlSpec list(rt::ui::ControlKind::List, "?Lijst");
  list.lines(6);
  list.control.list.columns = columns;
  rt::ui::Chart bars;
  bars.type = rt::ui::ChartType::Columns;
  bars.legend = rt::ui::LegendPlace::None;
  bars.grid = rt::ui::GridLines::None;
  bars.scale = false;
  std::vector<ControlSpec> sales = {
      rt::ui::drop_list("?LOC:Periodiek", rt::ui::bind(s.kind), "Dag|#D|Week|#W|Maand|#M|Jaar|#J"),
      period_row(s, false),
      rt::ui::check("?LOC:VERGELIJK", "Vergelijk met periode", rt::ui::bind(s.compare)),
      rt::ui::row({period_row(s, true)}),
      list,
      rt::ui::chart("?Grafiek", bars).width(220).lines(8).hidden(),
      rt::ui::string("?Opmerking", remark()),
      rt::ui::row({rt::ui::button("?VernieuwVerkoop", "Vernieuwen").icon("Icons\\arrow_refresh.ico")}),
  };
  // Index 3 is the row around the second period: the kind, the first period and the check box come
  // before it. An entry inserted above it shifts the index, and period_states would then hide the
  // wrong control.
  sales[3].control.name = "?TweedePeriode";

  const std::string value_prompt = "waarde in " + sign();
  std::vector<ControlSpec> portfolio = {
      rt::ui::row({rt::ui::prompt("Aantal verkooporders:"), count("?LOC:VERKOOPORDERSAANTAL", s.orders), rt::ui::prompt(value_prompt),
                   figure("?LOC:VERKOOPORDERSWAARDE", s.orders_value)}),
      rt::ui::row({rt::ui::prompt("aantal te laat:"), count("?LOC:VERKOOPORDERSTELAAT", s.late),
                   rt::ui::button("?NaarOrders", "").icon("Icons\\door_out.ico").tip("Ga naar de orders").hidden()}),
      rt::ui::row({rt::ui::prompt("Aantal backorders:"), count("?LOC:VERKOOPBACKORDERSAANTAL", s.backorders), rt::ui::prompt(value_prompt),
                   figure("?LOC:VERKOOPBACKORDERSWAARDE", s.backorders_value)}),
      rt::ui::row({rt::ui::prompt("Aantal offertes:"), count("?LOC:OFFERTESAANTAL", s.quotes), rt::ui::prompt(value_prompt),
                   figure("?LOC:OFFERTESWAARDE", s.quotes_value)}),
      rt::ui::string("?OpmerkingPortefeuille", remark()),
      rt::ui::row({rt::ui::button("?VernieuwPortefeuille", "Vernieuwen").icon("Icons\\arrow_refresh.ico")}),
  };

  ControlSpec portal(rt::ui::ControlKind::List, "?PortaalLijst");
  portal.lines(10);
  portal.control.list.columns = {{.header = "Datum", .width = 50, .picture = "@d6-b"},
                                 {.header = "Inlog pagina", .width = 50, .picture = "@n_6b", .align = rt::ui::Align::Right},
                                 {.header = "Aanmeldingen", .width = 50, .picture = "@n_6b", .align = rt::ui::Align::Right},
                                 {.header = "Bekeken pagina's", .width = 60, .picture = "@n_6b", .align = rt::ui::Align::Right},
                                 {.header = "Ontvangen orders", .width = 60, .picture = "@n_6b", .align = rt::ui::Align::Right},
                                 {.header = "Aantal orderregels", .width = 60, .picture = "@n_6b", .align = rt::ui::Align::Right}};
  std::vector<ControlSpec> online = {portal, rt::ui::row({rt::ui::button("?VernieuwPortaal", "Vernieuwen").icon("Icons\\arrow_refresh.ico")})};

  // Copied into each page's test, so those tests do not depend on the state object.
  const RightCheck allowed = s.allowed;
  d.pages = {{.name = "Financieel", .tooltip = {}, .controls = std::move(financial), .usable = [allowed] { return allowed(right_financial); }},
             {.name = "Verkoop", .tooltip = {}, .controls = std::move(sales), .usable = [allowed] { return allowed(right_sales); }},
             {.name = "Portefeuille", .tooltip = {}, .controls = std::move(portfolio), .usable = [allowed] { return allowed(right_portfolio); }},
             {.name = "Onlinebestelsysteem", .tooltip = {}, .controls = std::move(online), .usable = [allowed] { return allowed(right_portal); }}};
  // Only the financial and the sales page open where the user left them.
  d.start_page = [] {
    const std::string kept = rt::default_ini().get(ini_section, "Tab", "Financieel");
    // The page shown last is stored whichever it is, so the filter is applied on reading: a kept
    // "Portefeuille" gives an empty name here.
    return kept == "Financieel" || kept == "Verkoop" ? kept : std::string();
  };
  d.page_shown = [state](Window& w, const std::string& page) {
    (void)rt::default_ini().put(ini_section, "Tab", page);
    if (page == "Verkoop") period_states(w, *state);
  };
  // Sets up the fields and buttons only; no figures are fetched until the user presses a refresh
  // button.
  d.on_open = [state](Window& w) {
    DashboardState& st = *state;
    limit_year(w, "?LOC:Jaar");
    period_states(w, st);
    for (const char* name : {"?OpenpostenDebiteuren", "?OpenpostenCrediteuren"}) w.enable(w.id_of(name), ovbase::has_procedure(open_items));
    // The portal's figures come through the web-service connector; without it the page stays empty.
    w.enable(w.id_of("?VernieuwPortaal"), ovbase::has_procedure(portal_figures));
    w.display();
  };
  // A new kind or a switched comparison only rearranges the fields. The rows and chart keep the
  // earlier period until the sales button is pressed.
  d.on_accepted = [state](Window& w, const std::string& name) {
    DashboardState& st = *state;
    if (name == "?VernieuwFinancieel") refresh_financial(w, st);
    else if (name == "?VernieuwVerkoop") refresh_sales(w, st);
    else if (name == "?VernieuwPortefeuille") refresh_portfolio(w, st);
    else if (name == "?OpenpostenDebiteuren") open_items_of("D");
    else if (name == "?OpenpostenCrediteuren") open_items_of("C");
    else if (name == "?NaarOrders") (void)ovbase::start_procedure(sales_orders, {"D"});
    else if (name == "?LOC:Periodiek") {
      (void)rt::default_ini().put(ini_section, "Periodiek", st.kind);
      period_states(w, st);
    } else if (name == "?LOC:VERGELIJK") {
      period_states(w, st);
    }
  };
  return d;
}

rt::ui::PagesDecl older_dashboard_window(const std::shared_ptr<DashboardState>& state) {
  DashboardState& s = *state;
  rt::ui::PagesDecl d{.procedure = "WindowDashboardOud", .caption = "Dashboard", .icon = "Icons\\dashboard.ico"};
  const std::string in = sign();
  // The year and the currency are put into the heading once, when the window is declared; a
  // refresh renews the figures but not this text.
  ControlSpec money = rt::ui::group("Financieel " + std::to_string(GLO::BOEKJAAR.load()) + " in " + in, financial_controls(s));
  ControlSpec sales = rt::ui::group(
      "Verkoop in " + in + " exclusief BTW",
      {rt::ui::row({rt::ui::prompt("&Datum:"), rt::ui::entry("?LOC:Datum", rt::ui::bind(s.day), "@d6-b")}),
       rt::ui::row({rt::ui::prompt("Gefactureerd:", "?GefactureerdPrompt"), figure("?LOC:SALDOGEFACTUREERD", s.invoiced_day),
                    rt::ui::string("?Ster", "*"), count("?LOC:AANTALGEFACTUREERD", s.invoices_day)}),
       rt::ui::row({rt::ui::prompt("Leveringen:"), count("?LOC:AANTALPAKBONNEN", s.deliveries_day)}),
       rt::ui::row({rt::ui::prompt("Order intake:", "?OrderIntakePrompt"), figure("?LOC:SALDOORDERINTAKE", s.intake_day),
                    rt::ui::string("?Sterren", "**"), count("?LOC:AANTALORDERINTAKE", s.orders_day)}),
       rt::ui::string("?Voetnoot", "* Excl. btw, incl. verzendkosten en order-/factuurkorting"),
       rt::ui::string("?Voetnoot2", "** Excl. btw, verzendkosten en order-/factuurkorting")});
  d.pages = {{.name = "Dashboard", .tooltip = {}, .controls = {money, sales,
                                                              rt::ui::row({rt::ui::button("?Vernieuw", "Vernieuwen").icon("Icons\\arrow_refresh.ico")})}}};
  d.start_page = [] { return std::string("Dashboard"); };
  d.on_open = [state](Window& w) {
    // One page: its button says nothing a user needs.
    w.hide(w.id_of(rt::ui::page_button("Dashboard")));
    // The date starts as today, set by dashboard_state, so the window opens with today's sales.
    refresh_day(w, *state);
  };
  d.on_accepted = [state](Window& w, const std::string& name) {
    // A new date renews everything, the financial figures included, since both go through
    // refresh_day.
    if (name == "?Vernieuw" || name == "?LOC:Datum") refresh_day(w, *state);
    else if (name == "?OpenpostenDebiteuren") open_items_of("D");
    else if (name == "?OpenpostenCrediteuren") open_items_of("C");
  };
  return d;
}

}  // namespace ovledger::receivables

void WindowDashboard() {
  // A fresh state for each run: of the user's choices, only the page and the kind of period come
  // back next time, through the ini file.
  const auto state = ovledger::receivables::dashboard_state();
  (void)rt::ui::run_pages(ovledger::receivables::dashboard_window(state), ovlogic::take_call(Ovledger::settings()));
}

void WindowDashboardOud() {
  const auto state = ovledger::receivables::dashboard_state();
  (void)rt::ui::run_pages(ovledger::receivables::older_dashboard_window(state), ovlogic::take_call(Ovledger::settings()));
}
