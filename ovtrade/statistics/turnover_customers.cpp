/*
 * Works out the turnover per customer over a period, optionally narrowed by group, territory,
 * country and branch, and delivers it as a printed report or a spreadsheet. The options window
 * keeps its state in one shared Options object that its callbacks read and change, and its report
 * callback passes those values to ProcessOmzetDebiteuren. That function first collects the whole
 * answer, then fills a work table on OPENPOSTEN, and only then prints or exports from that table.
 * Lookups go through the shared record buffers GRP, RAY, LND, BRN and REL, so what a lookup found
 * must be taken from its buffer before the next one overwrites it.
 */
#include "ovtrade/statistics/turnover_customers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/general/contact.h"
#include "ovcodes/trade/groep.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/trade/rayon.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::statistics {

namespace turnover_customers_detail {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

// The number handed to GETBEVOEGDHEID for the margin. A result of 0 counts as permission, both
// when the window is built and again when the run starts.
constexpr std::int16_t right_margin = 255;

// The function-local static is created on first use and starts out empty, which is why the run
// tests it before calling it.
std::function<void(const std::string&)>& probe() {
  static std::function<void(const std::string&)> p;
  return p;
}

// A leading blank in the formatted day becomes a zero, so " 5-03-2024" would print as
// "05-03-2024". The empty test comes first because an empty text has no first character to look
// at.
std::string date_text(rt::DateNum d) {
  std::string t = rt::format_date("@d6-", d);
  if (!t.empty() && t[0] == ' ') t[0] = '0';
  return t;
}

// The name of a code in its table (read while the table is open), and whether it is there.
struct Named {
  bool found = false;
  // kind is filled for groups only, in upper case; the other three lookups leave it empty.
  std::string kind, name;
};
// Opens the file just for this lookup and runs fetch while the guard holds it open. fetch returns
// copies of the texts, so the result outlives the guard. A file that can't be opened gives the
// same empty result as an unknown code; callers see found as false in both cases.
template <class Fetch>
Named named(rt::FileManager* file, Fetch fetch) {
  const rt::OpenGuard open(*file, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  return fetch();
}
Named group_named(std::int16_t number) {
  // 0 stands for no group, so it is answered without opening the file.
  if (number == 0) return {};
  return named(Access::GROEP, [number]() -> Named {
    // The record is cleared before the key field is set, so nothing of an earlier group is left in
    // it when the fetch runs.
    GRP.clear();
    GRP.NUMMER = number;
    if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) return {};
    return {true, rt::upper(rt::rtrimmed(GRP.SOORT)), rt::rtrimmed(GRP.NAAM)};
  });
}
Named territory_named(const std::string& code) {
  if (code.empty()) return {};
  return named(Access::RAYON, [&code]() -> Named {
    RAY.clear();
    RAY.CODE = code;
    if (Access::RAYON->try_fetch(RAY.CodeKey) != Status::Ok) return {};
    return {true, {}, rt::rtrimmed(RAY.NAAM)};
  });
}
Named country_named(const std::string& code) {
  if (code.empty()) return {};
  return named(Access::LAND, [&code]() -> Named {
    LND.clear();
    LND.CODE = code;
    if (Access::LAND->try_fetch(LND.CodeKey) != Status::Ok) return {};
    return {true, {}, rt::rtrimmed(LND.NAAM)};
  });
}
Named branch_named(std::int32_t number) {
  if (number == 0) return {};
  return named(Access::BRANCHE, [number]() -> Named {
    BRN.clear();
    BRN.NUMMER = number;
    if (Access::BRANCHE->try_fetch(BRN.NummerKey) != Status::Ok) return {};
    return {true, {}, rt::rtrimmed(BRN.OMSCHRIJVING)};
  });
}

// The answer's rows into the work table in customer number order; all of them or none.
bool write_rows(const ovlogic::CustomerTurnoverAnswer& answer) {
  rt::Transaction tx({Access::OPENPOSTEN});
  bool written = tx.status() == Status::Ok;
  // The rows keep the order of the answer. The first failed insert ends the loop, and written then
  // steers the code past the commit to the rollback.
  for (const ovlogic::CustomerTurnover& c : answer.customers) {
    if (!written) break;
    OPP.clear();
    // The work table borrows the layout of OPENPOSTEN: RELATIE holds the customer number, SALDO
    // the turnover and DEBET the cost. The sheet and the report read them back with these
    // meanings, so a change here must be made there too.
    OPP.RELATIE = c.customer;
    OPP.SALDO = c.turnover;
    OPP.DEBET = c.cost;
    written = Access::OPENPOSTEN->try_insert() == Status::Ok;
  }
  if (written) written = tx.commit() == Status::Ok;
  // Reached alike by a transaction that did not start, a failed insert and a failed commit. The
  // user is told here, so the caller can simply stop on false.
  if (!written) {
    tx.rollback();
    ovlogic::tell({.title = "Fout", .text = "Het overzicht kan niet worden bijgewerkt.", .icon = rt::MessageIcon::Exclamation});
  }
  return written;
}

// Loads the customer into REL for the cells that follow. When the number isn't found the record is
// cleared again, so the row gets a blank name and place instead of leftovers.
void read_customer(std::int32_t number) {
  REL.clear();
  REL.NUMMER = number;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
}

// The sheet: titles in row 1, a row per customer from row 2 by number, the totals under them;
// the cost and margin columns with `margin`.
void write_sheet(const Decimal& total, bool margin) {
  constexpr std::int32_t ole = 1;
  Ovlogic::EXCELWERKBLAD(ole, 1);
  struct Column {
    const char* title;
    std::int32_t width;
    const char* format;
  };
  // The order matters: the first five columns are on each sheet and the last three belong to the
  // margin, so showing fewer columns means cutting off the end of this array.
  const Column columns[] = {{"Klant", 10, "@"},           {"Naam", 30, "@"},          {"Plaats", 30, "@"},
                            {"Omzet ex.BTW", 13, "#.##0,00"}, {"Omzet in %", 10, "#.##0,00"}, {"Kostprijs", 13, "#.##0,00"},
                            {"Marge", 13, "#.##0,00"},      {"Marge in %", 10, "#.##0,00"}};
  const std::int32_t shown = margin ? 8 : 5;
  // Sheet columns count from 1 and the array from 0, so column 4 takes columns[3], the turnover.
  for (std::int32_t c = 1; c <= shown; ++c) {
    Ovlogic::EXCELKOLOM(ole, c, "", columns[c - 1].width, columns[c - 1].format);
    Ovlogic::EXCELCEL(ole, 1, c, columns[c - 1].title, "A");
  }
  Ovlogic::EXCELRIJVET(ole, 1);
  // Starts on the title row and is raised before a customer is written, so the first one lands in
  // row 2. After the loop it is the last row filled, which the formulas below rely on.
  std::int32_t row = 1;
  rt::View view(*Access::OPENPOSTEN);
  view.order({{.field = OPP.RELATIE.number() - 1}});
  // Rows are read in pages of 512. With 600 customers the second page holds 88, fewer than a full
  // page, and ends the loop. With exactly 1024 both pages are full, and a third, empty one ends
  // it.
  constexpr int page = 512;
  Status st = view.open();
  if (st == Status::Ok) st = view.first(page);
  // The length of the sheet is tested once per page, not per row, so a page that has been started
  // is written out in full.
  while (st == Status::Ok && view.size() > 0 && !ovlogic::sheet_too_long(ole)) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& o = static_cast<const OPENPOSTEN&>(view.row(i));
      ++row;
      // Must come before the name and place cells, which read REL.
      read_customer(o.RELATIE.value());
      const Decimal turnover = o.SALDO.value(), cost = o.DEBET.value();
      Ovlogic::EXCELCEL(ole, row, 1, std::to_string(o.RELATIE.value()), "A");
      Ovlogic::EXCELCEL(ole, row, 2, rt::rtrimmed(REL.NAAM), "A");
      Ovlogic::EXCELCEL(ole, row, 3, rt::rtrimmed(REL.PLAATS), "A");
      Ovlogic::EXCELCEL(ole, row, 4, turnover.to_string(), "D2b");
      Ovlogic::EXCELCEL(ole, row, 5, ovlogic::turnover_share(turnover, total).to_string(), "D2b");
      if (margin) {
        Ovlogic::EXCELCEL(ole, row, 6, cost.to_string(), "D2b");
        Ovlogic::EXCELCEL(ole, row, 7, ovlogic::margin(turnover, cost).to_string(), "D2b");
        Ovlogic::EXCELCEL(ole, row, 8, ovlogic::turnover_margin_percentage(turnover, cost).to_string(), "D2b");
      }
    }
    if (view.size() < page) break;
    // The next page continues behind the last row of this one.
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  // n is the last customer row and t the row of totals under it. Three customers fill rows 2 to 4,
  // so n is "4", t is "5" and the turnover total becomes =SOM(D2:D4) in D5. The formulas use Dutch
  // function names and semicolons between arguments.
  const std::string n = std::to_string(row), t = std::to_string(row + 1);
  Ovlogic::EXCELCEL(ole, row + 1, 3, "Totaal in " + GLO::ADMINMUNT.get(), "A");
  Ovlogic::EXCELCEL(ole, row + 1, 4, Ovlogic::Formula("=SOM(D2:D" + n + ")"));
  // The total percentage is worked out from the totals, not by adding up the percentages of the
  // rows. With a turnover of 200 and a cost of 150 it is (200 - 150) / 200 * 100 = 25.
  if (margin) {
    Ovlogic::EXCELCEL(ole, row + 1, 6, Ovlogic::Formula("=SOM(F2:F" + n + ")"));
    Ovlogic::EXCELCEL(ole, row + 1, 7, Ovlogic::Formula("=SOM(G2:G" + n + ")"));
    // Guarded as each row's percentage is: 0 without turnover.
    Ovlogic::EXCELCEL(ole, row + 1, 8, Ovlogic::Formula("=ALS(D" + t + "=0;0;AFRONDEN((D" + t + "-F" + t + ")/D" + t + "*100;2))"));
  }
  Ovlogic::EXCELRIJVET(ole, row + 1);
  Ovlogic::EXCELWERKBLAD(ole, 255);
}

// ---- The report --------------------------------------------------------------------------

struct Printing {
  // The values the report's callbacks read while it runs. They are held through a shared pointer
  // that each callback copies, so they live as long as the report definition does.
  rt::DateNum from = 0, to = 0;
  Decimal total;
  std::vector<std::string> filters;  // the header's line per filter given
  // Holds the share of the current row only: on_row sets it anew for each row and the percentage
  // column is bound to it.
  Decimal share;
};

// The header's lines of the filters given, with the names of their codes.
std::vector<std::string> filter_lines(std::int16_t group, const std::string& territory, const std::string& country,
                                      std::int32_t branch) {
  // Filters left at 0 or empty get no line. A code that isn't in its table still gets its line,
  // with an empty name after the code, so the header shows what was filtered on.
  std::vector<std::string> lines;
  if (group != 0) lines.push_back("Groep: " + std::to_string(group) + " " + group_named(group).name);
  if (!territory.empty()) lines.push_back("Rayon/verkoper: " + territory + " " + territory_named(territory).name);
  if (!country.empty()) lines.push_back("Land: " + country + " " + country_named(country).name);
  if (branch != 0) lines.push_back("Branche: " + std::to_string(branch) + " " + branch_named(branch).name);
  return lines;
}

// Builds the definition of the printed list over the work table. Unlike the sheet it runs from the
// highest turnover down and shows neither cost nor margin.
ovlogic::TableReport report(const std::shared_ptr<Printing>& p) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportOmzetDebiteuren";
  t.access = Access::OPENPOSTEN;
  t.relate = Relate::OPENPOSTEN;
  t.plural = "omzet klanten";
  t.title = "Omzet klanten";
  t.arrange = [](rt::View& view) {
    // The join brings in the customer's record, which the name and place columns are bound to.
    view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false);
    view.order({{.field = OPP.SALDO.number() - 1, .descending = true}});
  };
  // Relies on OPP holding the row about to be printed; the total is that of the whole answer,
  // handed in through Printing.
  t.on_row = [p] { p->share = ovlogic::turnover_share(OPP.SALDO.value(), p->total); };
  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Klant", .value = bind(OPP.RELATIE), .picture = "@n_8", .width = mm(20)},
      {.title = "Naam", .value = bind(REL.NAAM), .picture = "@s40", .width = mm(62)},
      {.title = "Plaats", .value = bind(REL.PLAATS), .picture = "@s30", .width = mm(44)},
      {.title = "Omzet ex.BTW in " + GLO::ADMINMUNT.get(), .value = bind(OPP.SALDO), .picture = "@n-14`2",
       .width = mm(38), .align = right},
      {.title = "Omzet in %", .value = bind(p->share), .picture = "@n7`2~%~", .width = mm(24), .align = right},
  };
  t.header_lines.push_back([p] { return "Tijdvak: " + date_text(p->from) + " t/m " + date_text(p->to); });
  // The index is captured by value, so each line keeps its own filter after the loop has moved on.
  for (std::size_t i = 0; i < p->filters.size(); ++i) t.header_lines.push_back([p, i] { return p->filters[i]; });
  // Columns count from 0 here: the label goes in column 2, the place, and the sum in column 3, the
  // turnover. Inserting a column before these means shifting both numbers. The picture of the sum
  // is one position wider than that of the rows.
  t.total = ovlogic::ReportTotal{.label = [] { return std::string("Totaal:"); },
                                 .label_column = 2,
                                 .sums = {{.column = 3, .of = bind(OPP.SALDO), .picture = "@n-15`2"}}};
  return t;
}

// ---- The options window ------------------------------------------------------------------

struct Options {
  rt::DateNum from = 0, to = 0;
  // Flags bound to the check boxes, 0 for off. Switching a filter off also clears its code in
  // refresh, and the run looks at the codes alone.
  std::uint8_t group_filter = 0, territory_filter = 0, country_filter = 0, branch_filter = 0, margin = 0;
  std::int16_t group = 0;
  std::string territory, country;
  std::int32_t branch = 0;
  // For display only: refresh derives these from the codes, and they are not passed to the run.
  std::string group_name, territory_name, country_name, branch_name;
  bool may_see_margin = false;
};

// These names are used to create the controls, to enable them and to recognise which one was
// accepted, so they are kept in one place.
constexpr std::string_view group_check = "?LOC:GROEPFILTER", territory_check = "?LOC:RAYONFILTER",
                           country_check = "?LOC:LANDFILTER", branch_check = "?LOC:BRANCHEFILTER",
                           group_entry = "?LOC:Groep", territory_entry = "?LOC:Rayon", country_entry = "?LOC:Land",
                           branch_entry = "?LOC:BRANCHE", group_button = "?Button:Groep",
                           territory_button = "?Button:Rayon", country_button = "?Button:Land",
                           branch_button = "?Button:Branche", margin_check = "?LOC:MARGE";

// Brings codes, enabled controls and names in line with the check boxes and the chosen output. It
// runs before the window shows, when the output changes and after a control is accepted.
void refresh(ui::Window& w, Options& o, std::string_view output) {
  const auto enable = [&w](std::string_view name, bool on) { w.enable(w.id_of(name), on); };
  // Clearing comes before the name lookups below, so a filter that is off shows no name either.
  if (o.group_filter == 0) o.group = 0;
  if (o.territory_filter == 0) o.territory.clear();
  if (o.country_filter == 0) o.country.clear();
  if (o.branch_filter == 0) o.branch = 0;
  for (std::string_view n : {group_entry, group_button}) enable(n, o.group_filter != 0);
  for (std::string_view n : {territory_entry, territory_button}) enable(n, o.territory_filter != 0);
  for (std::string_view n : {country_entry, country_button}) enable(n, o.country_filter != 0);
  for (std::string_view n : {branch_entry, branch_button}) enable(n, o.branch_filter != 0);
  const bool sheet = output == ui::output_sheet;
  // The margin is dropped as soon as the output isn't the sheet. Ticking it, switching to the
  // printer and back to the sheet therefore leaves it unticked.
  if (!sheet || !o.may_see_margin) o.margin = 0;
  enable(margin_check, sheet && o.may_see_margin);
  const Named group = group_named(o.group);
  // Only groups of kind D may be used here. A number that isn't in the table passes this test,
  // because found is false, and stays with an empty name; accepted deals with that case when the
  // number is typed.
  if (group.found && group.kind != "D") {
    o.group = 0;
    GRP.clear();
    ovlogic::tell({.title = "Fout", .text = "U heeft een ongeldige groep opgegeven.", .icon = rt::MessageIcon::Exclamation});
  }
  // Tests o.group and not the lookup result, because a group refused just above is reset there
  // while the local result still holds its name.
  o.group_name = o.group != 0 ? group.name : std::string();
  o.territory_name = territory_named(o.territory).name;
  o.country_name = country_named(o.country).name;
  o.branch_name = branch_named(o.branch).name;
  w.display();
}

// Handles an accepted control: codes are normalised, a typed code is checked, a lookup button
// opens its browse window, and refresh then updates the rest. The browse windows take the current
// code and hand back the choice through the shared record buffer.
void accepted(ui::Window& w, Options& o, std::string_view control, std::string_view output) {
  const auto group_lookup = [&o] {
    GRP.clear();
    GRP.NUMMER = o.group;
    // The browse gets the same kind, D, that refresh accepts. Any answer but Completed leaves the
    // option as it was.
    if (ovlogic::call_window([] { BrowseGroep("D"); }, ui::Request::Select) != ui::Response::Completed) return false;
    o.group = static_cast<std::int16_t>(GRP.NUMMER.value());
    return true;
  };
  const auto territory_lookup = [&o] {
    RAY.clear();
    RAY.CODE = o.territory;
    if (ovlogic::call_window([] { BrowseRayon(); }, ui::Request::Select) != ui::Response::Completed) return false;
    o.territory = rt::rtrimmed(RAY.CODE);
    return true;
  };
  const auto country_lookup = [&o] {
    LND.clear();
    LND.CODE = o.country;
    if (ovlogic::call_window([] { BrowseLand(); }, ui::Request::Select) != ui::Response::Completed) return false;
    o.country = rt::rtrimmed(LND.CODE);
    return true;
  };
  const auto branch_lookup = [&o] {
    BRN.clear();
    BRN.NUMMER = o.branch;
    if (ovlogic::call_window([] { BrowseBranche(); }, ui::Request::Select) != ui::Response::Completed) return false;
    o.branch = BRN.NUMMER.value();
    return true;
  };
  // A code of none opens the lookup; none chosen there keeps the user in the field.
  const auto typed = [&](std::string_view entry, bool given, bool found, const std::function<bool()>& look) {
    // The order of the tests matters: look opens a window, so it comes last and runs only when
    // this very field was accepted, holds a code and that code wasn't found. A group number 12
    // that doesn't exist opens the group browse; an emptied field passes straight through.
    if (control != entry || !given || found || look()) return true;
    // The window is brought up to date before the focus goes back to the field. The false result
    // makes accepted return, so refresh isn't run a second time.
    refresh(w, o, output);
    w.select(w.id_of(entry));
    return false;
  };
  // Done before the lookups, so that "nl" is looked up, shown and passed on as "NL".
  o.territory = rt::upper(rt::rtrimmed(o.territory));
  o.country = rt::upper(rt::rtrimmed(o.country));
  if (!typed(group_entry, o.group != 0, group_named(o.group).found, group_lookup)) return;
  if (!typed(territory_entry, !o.territory.empty(), territory_named(o.territory).found, territory_lookup)) return;
  if (!typed(country_entry, !o.country.empty(), country_named(o.country).found, country_lookup)) return;
  if (!typed(branch_entry, o.branch != 0, branch_named(o.branch).found, branch_lookup)) return;
  // The result isn't needed here: when nothing is chosen the old code stays, and refresh runs
  // either way.
  if (control == group_button) group_lookup();
  if (control == territory_button) territory_lookup();
  if (control == country_button) country_lookup();
  if (control == branch_button) branch_lookup();
  refresh(w, o, output);
}

// Builds one filter line: check box, code field, lookup button and the name that goes with the
// code. The bindings are moved into the controls, so the caller passes a fresh one for each.
ui::ControlSpec filter_row(std::string_view check, const char* text, const char* check_tip, std::shared_ptr<ui::Binding> flag,
                           ui::ControlSpec entry, std::string_view button, const char* button_tip, const char* name_control,
                           std::shared_ptr<ui::Binding> name) {
  // The box stands behind its text as a prompt, so that the entries line up under each other.
  return ui::row({ui::prompt(text), ui::check(std::string(check), "", std::move(flag)).tip(check_tip), std::move(entry),
                  ui::button(std::string(button), "").icon("Icons\\magnifier.ico").tip(button_tip),
                  ui::string(name_control, std::move(name), "@s40")});
}

}  // namespace turnover_customers_detail

// Builds the window's declaration. All callbacks share one Options object through a shared
// pointer, which keeps the bound values alive after this function has returned.
rt::ui::PrintOptionsDecl turnover_customers_options() {
  using namespace turnover_customers_detail;
  using ui::bind;
  auto o = std::make_shared<Options>();
  // The period runs from 1 January of the booking year up to the booking date, or today when no
  // booking date is set. A booking date of 15 March 2024 proposes 1 January to 15 March 2024.
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load() != 0 ? GLO::BOEKINGSDATUM.load() : rt::today();
  o->from = rt::make_date(rt::year_of(booking), 1, 1);
  o->to = booking;
  o->may_see_margin = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_margin) == 0;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetOmzetDebiteuren";
  d.caption = "Omzet klanten";
  d.plural = "omzet klanten";
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::prompt("Tijdvak:"), ui::entry("?LOC:Van", bind(o->from), "@d6-b").width(13),
               ui::calendar_button("?LOC:Van", std::string(CON::SELECTDATE)), ui::prompt("t/m:"),
               ui::entry("?LOC:Tot", bind(o->to), "@d6-b").width(13),
               ui::calendar_button("?LOC:Tot", std::string(CON::SELECTDATE))}),
      filter_row(group_check, "Filter klantgroep:", "Filter klanten uit één groep", bind(o->group_filter),
                 ui::entry(std::string(group_entry), bind(o->group), "@n_4b").width(8), group_button,
                 "Selecteer een klantgroep", "?GRP:Naam", bind(o->group_name)),
      filter_row(territory_check, "Filter rayon/verkoper:", "Filter klanten van één rayon of verkoper",
                 bind(o->territory_filter),
                 ui::entry(std::string(territory_entry), bind(o->territory), "@s2").width(8).tip("Geef hier een geldige rayon verkoper op"),
                 territory_button, "Selecteer een rayon of verkoper", "?RAY:Naam", bind(o->territory_name)),
      filter_row(country_check, "Filter land:", "Filter klanten uit één land", bind(o->country_filter),
                 ui::entry(std::string(country_entry), bind(o->country), "@s2").width(8).tip("Geef hier een geldige landcode op"),
                 country_button, "Selecteer een land", "?LND:Naam", bind(o->country_name)),
      filter_row(branch_check, "Filter branche: **", "Filter klanten uit één branche|LET OP dubbeltelling",
                 bind(o->branch_filter), ui::entry(std::string(branch_entry), bind(o->branch), "@n_6b").width(8),
                 branch_button, "Selecteer een branche", "?BRN:Omschrijving", bind(o->branch_name)),
  };
  d.options = {
      ui::check(std::string(margin_check), "Marge tonen *", bind(o->margin)).tip("Toon behaalde marge op basis van de v.v.p."),
      ui::string("?Voetnoot1", "*    Op basis van de v.v.p."),
      ui::string("?Voetnoot2", "**  Let op mogelijke dubbeltelling"),
  };
  // The window opens as if the printer were chosen, so the margin box starts out disabled.
  d.before_show = [o](ui::Window& w) { refresh(w, *o, ui::output_printer); };
  d.on_output = [o](ui::Window& w, std::string_view output) { refresh(w, *o, output); };
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view output) {
    accepted(w, *o, control, output);
  };
  d.report = [o](std::string_view output) {
    ProcessOmzetDebiteuren(o->from, o->to, o->group, o->territory, o->country, o->branch, output, o->margin);
  };
  return d;
}

// Replaces the earlier probe; passing an empty function switches it off again.
void set_turnover_customers_probe(std::function<void(const std::string&)> p) {
  turnover_customers_detail::probe() = std::move(p);
}

}  // namespace ovtrade::statistics

void PresetOmzetDebiteuren() {
  // Keeps the four code tables open for as long as the window runs, around the short opens of the
  // single lookups. If they can't be opened the window isn't shown.
  const rt::OpenGuard tables({Access::GROEP, Access::RAYON, Access::LAND, Access::BRANCHE});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::statistics::turnover_customers_options(), Ovtrade::settings());
}

void ProcessOmzetDebiteuren(rt::DateNum from, rt::DateNum to, std::int16_t group, std::string_view territory_text,
                            std::string_view country_text, std::int32_t branch, std::string_view output,
                            std::uint8_t margin) {
  using namespace ovtrade::statistics::turnover_customers_detail;
  const rt::OpenGuard tables({Access::VERKOOPFACTUUR, Access::REGEL, Access::RELATIE, Access::RELATIEBRANCHE,
                              Access::GROEP, Access::RAYON, Access::LAND, Access::BRANCHE});
  if (!tables) return;
  const bool sheet = output == ui::output_sheet;
  // The margin is a sheet's, and only for who may see it.
  const bool with_margin = sheet && margin != 0 && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_margin) == 0;
  // Trailing blanks are removed because an empty text means no filter, both for the header lines
  // and for the name lookups.
  const std::string territory = rt::rtrimmed(territory_text), country = rt::rtrimmed(country_text);
  ovlogic::CustomerTurnoverAnswer answer;
  Status st = Status::Ok;
  {
    // Lives in a block of its own, so the progress window is gone before any message, sheet or
    // report appears.
    ui::WorkProgress progress(sheet ? std::string(CON::EXPORTEXCEL) : std::string("Voorbereiden overzicht"),
                              ui::WorkProgress::Cancellable{.tip = "Annuleer Verwerking", .percent_suffix = "% Voltooid"});
    progress.report(0, 1);
    // The cost is asked for only when the margin will be shown. The callback passes the progress
    // on and returns false once the user has cancelled.
    st = ovlogic::turnover_per_customer({.from = from, .to = to, .group = group, .territory = territory,
                                         .country = country, .branch = branch, .cost = with_margin},
                                        answer, [&progress](int done, int of) {
                                          progress.report(done, of);
                                          return !progress.cancelled();
                                        });
  }
  // Tested before the status, so a cancelled run gets its own message whatever status came back
  // with it.
  if (answer.cancelled) {
    ovlogic::tell({.title = "Omzet klanten", .text = "De verwerking is afgebroken; er is geen overzicht gemaakt.",
                   .icon = rt::MessageIcon::Exclamation});
    return;
  }
  if (st != Status::Ok) {
    Access::VERKOOPFACTUUR->report(rt::FileManager::Operation::Read, st);
    return;
  }
  // An empty answer stops here, before a work table is made.
  if (answer.customers.empty()) {
    ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                   .icon = rt::MessageIcon::Exclamation});
    return;
  }
  // Must stay in scope until the end of the function, because the sheet and the report both read
  // from this work table.
  rt::WorkTable work(*Access::OPENPOSTEN);
  if (work.status() != Status::Ok) {
    Access::OPENPOSTEN->report(rt::FileManager::Operation::Open, work.status());
    return;
  }
  // write_rows has already told the user about a failure, so no second message follows.
  if (!write_rows(answer)) return;
  if (probe()) probe()(work.name());
  // The sheet reads the work table itself and needs only the total and the margin flag; the period
  // and filter lines go on the printed report alone.
  if (sheet) {
    write_sheet(answer.total, with_margin);
    return;
  }
  auto p = std::make_shared<Printing>();
  p->from = from;
  p->to = to;
  p->total = answer.total;
  p->filters = filter_lines(group, territory, country, branch);
  ovlogic::run_report(report(p), ui::output_printer, Ovtrade::settings());
}

void ReportOmzetDebiteuren(rt::DateNum from, rt::DateNum to, std::int16_t group, std::string_view territory,
                           std::string_view country, std::int32_t branch, double total) {
  using namespace ovtrade::statistics::turnover_customers_detail;
  // Only over the work table of a run: the layout has no file of its own.
  if (Access::OPENPOSTEN->temporary_name().empty()) return;
  auto p = std::make_shared<Printing>();
  p->from = from;
  p->to = to;
  // The total arrives as a double and is turned into a decimal with two places, the type the share
  // calculation works with.
  p->total = rt::Decimal::from_double(total, 2);
  p->filters = filter_lines(group, rt::rtrimmed(territory), rt::rtrimmed(country), branch);
  ovlogic::run_report(report(p), ui::output_printer, Ovtrade::settings());
}
