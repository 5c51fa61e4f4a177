// The ageing of the open items of all debtors or all creditors at a reference date: each item's
// whole balance in one of four columns by its age, a line per relation with its four sums, and
// the totals; printed or as a sheet with a row per item. The options window gathers the items
// into a work table of its own run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/receivable_reports.h"
#include "ovlogic/open_items.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovledger::receivables {

// Date 0 counts as no date and gives an empty text. Other dates get a two-digit day and month, so
// 5 March 2024 becomes "05-03-2024".
std::string day_text(rt::DateNum d) {
  if (d == 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", rt::day_of(d), rt::month_of(d), rt::year_of(d));
  return text;
}

// Tests the limits from the highest down, so the first one exceeded decides, and an age equal to a
// limit stays in the younger column. With 30, 60 and 90, an age of 30 gives column 1, 31 gives 2,
// 90 gives 3 and 91 gives 4. The order of the tests relies on limits that increase.
int age_column(std::int32_t age, std::int16_t limit2, std::int16_t limit3, std::int16_t limit4) {
  if (age > limit4) return 4;
  if (age > limit3) return 3;
  if (age > limit2) return 2;
  return 1;
}

namespace ageing_detail {

namespace ui = rt::ui;
using rt::Decimal;
using ui::bind;
using ui::Window;

constexpr std::string_view setting_key = "Ouderdomsanalyse";

// The state of one run. The callbacks of the report share it through a shared_ptr: take_item
// writes the fields of the current item and adds to the sums, and the printed bands and sheet
// columns read them back.
struct Ageing {
  bool debtors = true;
  rt::DateNum date = 0;
  std::int16_t limit2 = 30, limit3 = 60, limit4 = 90;
  // 'N' sorts by name, anything else by the relation key; ageing() lets only 'N' and 'U' through.
  char sort = 'U';
  std::string territory, territory_name, currency;
  // The item's columns and sum; the relation's run of items; all items.
  std::int32_t age = 0;
  int column = 1;
  std::array<Decimal, 4> item{};
  Decimal item_total;
  // Starts at -1 so that the first item opens a run of its own, even for relation number 0.
  std::int64_t group = -1;
  std::array<Decimal, 4> group_sums{};
  Decimal group_total;
  std::array<Decimal, 4> sums{};
  Decimal total;
};

// Runs for each row as the report's on_row. The age must be known before the column, and the
// column before any sum is touched, because the column number less one is the index into all three
// arrays.
void take_item(Ageing& a) {
  a.age = static_cast<std::int32_t>(a.date - static_cast<rt::DateNum>(OPP.DATUM.value()));
  a.column = age_column(a.age, a.limit2, a.limit3, a.limit4);
  const Decimal balance = OPP.SALDO.value();
  // All four columns are cleared first, since the previous item may have filled another one. With
  // limits 30, 60 and 90, a balance of 250.00 at 45 days leaves 0, 250.00, 0, 0.
  a.item.fill(Decimal(0));
  a.item[static_cast<std::size_t>(a.column - 1)] = balance;
  a.item_total = balance;
  // A relation's items that follow each other make its line: two relations of one name that
  // interleave by invoice make a line per run.
  if (OPP.RELATIE.value() != a.group) {
    // Only the sums of the relation restart here; sums and total run on over the whole list. The
    // reset has to come before the additions below, or the first item of the run would be lost
    // from its own line.
    a.group = OPP.RELATIE.value();
    a.group_sums.fill(Decimal(0));
    a.group_total = Decimal(0);
  }
  a.group_sums[static_cast<std::size_t>(a.column - 1)] += balance;
  a.group_total += balance;
  a.sums[static_cast<std::size_t>(a.column - 1)] += balance;
  a.total += balance;
}

std::string trimmed(const rt::FieldBase& f) { return rt::rtrimmed(f.to_display()); }

// The name of territory `code`; empty for none or one that is not there.
std::string territory_name(std::string_view code) {
  // A blank code returns before the file is opened. For other codes a file that does not open and
  // a code that is not found both give the empty name, which the options window takes as
  // "unknown".
  if (rt::rtrimmed(std::string(code)).empty()) return {};
  const rt::OpenGuard use(*Access::RAYON, {.report = false, .keep_position = true});
  RAY.clear();
  RAY.CODE = std::string(code);
  if (!use || Access::RAYON->try_fetch(RAY.CodeKey) != rt::data::Status::Ok) return {};
  return rt::rtrimmed(RAY.NAAM.str());
}

// The territory of a debtor's item: its invoice's, else the debtor's own.
std::string item_territory() {
  std::string code;
  {
    // The inner block closes this guard before territory_name opens its own table. Invoice number
    // 0 is not looked up; that case, a missing invoice and an invoice without a territory all fall
    // through to the territory of the joined relation.
    const rt::OpenGuard use(*Access::VERKOOPFACTUUR, {.report = false, .keep_position = true});
    VKF.clear();
    VKF.NUMMER = OPP.FACTUUR.value();
    if (use && OPP.FACTUUR.value() != 0 && Access::VERKOOPFACTUUR->try_fetch(VKF.NummerKey) == rt::data::Status::Ok)
      code = rt::rtrimmed(VKF.RAYON.str());
  }
  if (code.empty()) code = rt::rtrimmed(REL.RAYON.str());
  return territory_name(code);
}

// Joins the relation to each open item, which fills the REL fields that the filter, the columns
// and item_territory read. Without the join they would not belong to the current item.
void arrange(rt::View& view, const Ageing& a) {
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
  // The field numbers count from 1 and the order parts from 0, hence the subtraction.
  const auto field = [](rt::FieldBase& f) { return f.number() - 1; };
  const rt::data::OrderPart relation{.field = field(OPP.RELATIE)}, invoice{.field = field(OPP.FACTUUR)};
  // Sorting by name ignores case. The relation number comes before the invoice, so that items with
  // an equal name are still gathered per relation, which is what the run in take_item depends on.
  if (a.sort == 'N') view.order({{.field = field(OPP.NAAM), .nocase = true}, relation, invoice});
  else view.order(&OPP.RelatieKey);
}

std::string days_title(const char* before, std::int16_t limit) { return before + std::to_string(limit) + " dagen"; }

// Describes both outputs in one object: the flag changes the procedure name, the caption and what
// happens when nothing is found, while the paper columns and the sheet columns are both filled in.
// The callbacks hold their own shared_ptr to the state, so it outlives this function for as long
// as they do.
ovlogic::TableReport report(std::shared_ptr<Ageing> a, bool sheet) {
  using rt::report::mm;
  ovlogic::TableReport t;
  t.procedure = sheet ? "ExcelOuderdomsanalyse" : "ReportOuderdomsanalyse";
  t.access = Access::OPENPOSTEN;
  t.relate = Relate::OPENPOSTEN;
  t.plural = "ouderdomsanalyse";
  t.caption = sheet ? "Exporteren naar Microsoft Excel" : "Ouderdomsanalyse afdrukken";
  t.title = std::string("Ouderdomsanalyse") + (a->debtors ? " debiteuren" : " crediteuren");
  t.name = "Openstaandeposten";
  if (a->sort != 'N') t.order = &OPP.RelatieKey;
  t.arrange = [a](rt::View& view) { arrange(view, *a); };
  // An empty territory lets each item pass. The comparison uses the relation's own territory and
  // so needs the join made in arrange.
  t.filter = [a] { return a->territory.empty() || rt::rtrimmed(REL.RAYON.str()) == a->territory; };
  t.on_row = [a] { take_item(*a); };
  // Paper says that nothing was found; a sheet is simply not made.
  t.when_empty = sheet ? ovlogic::WhenEmpty::Silent : ovlogic::WhenEmpty::Notice;
  t.header_lines = {[a] { return "Peildatum: " + day_text(a->date); }};
  if (a->debtors && !a->territory.empty())
    t.header_lines.push_back([a] { return "Rayon/verkoper: " + a->territory_name; });

  const ui::Align right = ui::Align::Right;
  const char* amount = "@n-14`2b";
  const std::vector<int> widths = {17, 50, 23, 23, 23, 23, 25};
  t.columns = {
      {.title = a->debtors ? "Debiteur" : "Crediteur", .value = bind(OPP.RELATIE), .picture = "@n_8",
       .width = mm(widths[0])},
      {.title = "Naam", .value = bind(REL.NAAM), .width = mm(widths[1])},
      {.title = days_title("=< ", a->limit2), .value = bind(a->item[0]), .picture = amount, .width = mm(widths[2]),
       .align = right},
      {.title = days_title("> ", a->limit2), .value = bind(a->item[1]), .picture = amount, .width = mm(widths[3]),
       .align = right},
      {.title = days_title("> ", a->limit3), .value = bind(a->item[2]), .picture = amount, .width = mm(widths[4]),
       .align = right},
      {.title = days_title("> ", a->limit4), .value = bind(a->item[3]), .picture = amount, .width = mm(widths[5]),
       .align = right},
      {.title = "Totaal " + a->currency, .value = bind(a->item_total), .picture = amount, .width = mm(widths[6]),
       .align = right},
  };
  // The left edges of the columns, each the sum of the widths before it, plus the right edge of
  // the last: eight values for seven columns. The bands below place their controls by these edges,
  // so they stay under the titles when a width changes.
  std::vector<int> x = {0};
  for (int w : widths) x.push_back(x.back() + mm(w));
  t.shape = [a, x](rt::report::Report& page) {
    using namespace rt::report;
    // A line per relation and the totals; the items themselves print nothing.
    std::vector<Control> line_of_relation = {value(bind(OPP.RELATIE), "@n_8", at(cell(x, 0), 20)),
                                             value(bind(REL.NAAM), "@s40", at(cell(x, 1), 20))};
    std::vector<Control> totals = {text("Totaal:", at(cell(x, 0), 60)).bold(),
                                   value(bind(a->currency), "", at(cell(x, 1), 60)).bold()};
    // Index c runs over the four age columns, which are printed columns 2 to 5, after number and
    // name. Column 6 holds the sum of the four and is added after the loop.
    for (std::size_t c = 0; c < 4; ++c) {
      line_of_relation.push_back(value(bind(a->group_sums[c]), "@n-14`2b", at(cell(x, 2 + c), 20)).right());
      totals.push_back(line(cell(x, 2 + c).x, 30, cell(x, 2 + c).x + cell(x, 2 + c).width, 30));
      totals.push_back(value(bind(a->sums[c]), "@n-14`2b", at(cell(x, 2 + c), 60)).right().bold());
    }
    line_of_relation.push_back(value(bind(a->group_total), "@n-14`2b", at(cell(x, 6), 20)).right());
    totals.push_back(line(cell(x, 6).x, 30, cell(x, 6).x + cell(x, 6).width, 30));
    totals.push_back(value(bind(a->total), "@n-14`2b", at(cell(x, 6), 60)).right().bold());
    // The value of this group is the constant "1", so it does not change between rows and its
    // footer holds the totals of the whole list. It is added before the relation group, which lies
    // inside it.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}),
                                band("TOTALEN", 320, std::move(totals))));
    page.groups.push_back(group("RELATIE", bind(OPP.RELATIE), band("", 0, {}), band("RELATIE", 220, std::move(line_of_relation))));
    page.band("DETAIL").hidden = true;
  };

  const auto text = [](rt::FieldBase& f) { return [&f] { return trimmed(f); }; };
  // Gives the balance only in the column that take_item chose for the current item and an empty
  // text in the others. An item in column 2 therefore fills the second amount and leaves the
  // first, third and fourth blank.
  const auto bucket = [a](int column) {
    return [a, column] { return a->column == column ? OPP.SALDO.value().to_string() : std::string(); };
  };
  // The position of a column matters: the four amounts are the tenth to thirteenth, J to M in the
  // sheet. Inserting a column before them means changing the numbers in sheet_totals and the
  // letters in sheet_closing too.
  t.sheet = {
      {.title = a->debtors ? "Debiteur" : "Crediteur", .width = 9,
       .value = [] { return std::to_string(OPP.RELATIE.value()); }},
      {.title = "Naam", .width = 28, .format = "@", .value = text(REL.NAAM)},
      {.title = "Adres", .width = 28, .format = "@", .value = text(REL.ADRES)},
      {.title = "Postcode", .width = 9, .format = "@", .value = text(REL.POSTCODE)},
      {.title = "Plaats", .width = 28, .format = "@", .value = text(REL.PLAATS)},
      {.title = "Telefoon", .width = 20, .format = "@", .value = text(REL.TELEFOON)},
      {.title = "Factuur", .width = 9, .value = [] { return std::to_string(OPP.FACTUUR.value()); }},
      {.title = "Datum", .width = 9, .value = [] { return std::to_string(OPP.DATUM.value()); }, .cell_format = "D"},
      {.title = "Oud", .width = 6,
       .value = [a] { return a->age == 0 ? std::string() : std::to_string(std::abs(a->age)); }},
      {.title = days_title("<= ", a->limit2), .width = 10, .format = "#.##0,00", .value = bucket(1), .cell_format = "D2"},
      {.title = days_title("> ", a->limit2), .width = 10, .format = "#.##0,00", .value = bucket(2), .cell_format = "D2"},
      {.title = days_title("> ", a->limit3), .width = 10, .format = "#.##0,00", .value = bucket(3), .cell_format = "D2"},
      {.title = days_title("> ", a->limit4), .width = 10, .format = "#.##0,00", .value = bucket(4), .cell_format = "D2"},
  };
  // Added at the end so that the amounts keep their positions; a list of creditors has one column
  // less.
  if (a->debtors)
    t.sheet.push_back({.title = "Rayon/verkoper", .width = 28, .format = "@", .value = item_territory});
  t.sheet_titles = [](std::int32_t ole) { Ovlogic::EXCELRIJVET(ole, 1); };
  t.sheet_totals = {{.column = 8, .text = [] { return std::string("Totaal"); }},
                    {.column = 10, .sum = true},
                    {.column = 11, .sum = true},
                    {.column = 12, .sum = true},
                    {.column = 13, .sum = true}};
  t.sheet_totals_bold = true;
  // Adds the four column totals into one amount, taking them from the row directly above. For row
  // 40 the formula is "=SOM(J39:M39)".
  t.sheet_closing = [](std::int32_t ole, std::int32_t row) {
    Ovlogic::EXCELRIJVET(ole, row);
    Ovlogic::EXCELCEL(ole, row, 8, "Totaal generaal", "A");
    Ovlogic::EXCELCEL(ole, row, 13, Ovlogic::Formula("=SOM(J" + std::to_string(row - 1) + ":M" + std::to_string(row - 1) + ")"));
  };
  return t;
}

// Turns the loose arguments into a state with fixed values: a kind other than "C" means debtors,
// and a sort that does not begin with 'N' becomes 'U'. The limits are taken as they come, so the
// caller must pass them increasing.
std::shared_ptr<Ageing> ageing(std::string_view kind, rt::DateNum date, std::int16_t limit2, std::int16_t limit3,
                               std::int16_t limit4, std::string_view sort, std::string_view territory) {
  auto a = std::make_shared<Ageing>();
  a->debtors = kind != "C";
  a->date = date;
  a->limit2 = limit2;
  a->limit3 = limit3;
  a->limit4 = limit4;
  a->sort = !sort.empty() && sort.front() == 'N' ? 'N' : 'U';
  // A territory narrows debtors only.
  a->territory = a->debtors ? rt::rtrimmed(std::string(territory)) : std::string();
  a->territory_name = territory_name(a->territory);
  a->currency = rt::rtrimmed(GLO::ADMINMUNT.get());
  return a;
}

// The guard holds the relation table open until run_report returns, because the view joins it for
// each item.
void run(std::shared_ptr<Ageing> a, bool sheet) {
  const rt::OpenGuard tables({*Access::RELATIE}, {.report = false});
  ovlogic::run_report(report(std::move(a), sheet), sheet ? "E" : "P", Ovledger::settings());
}

// The window's values.
struct AgeingChoice {
  std::string kind;
  rt::DateNum date = 0;
  std::int16_t limit2 = 30, limit3 = 60, limit4 = 90;
  std::string sort = "U";
  std::string territory, territory_name;
};

constexpr std::string_view territory_entry = "?LOC:Rayon", territory_button = "?Button:Rayon";

// The limits stay increasing: each spin reaches no further than its neighbours allow.
void limit_spins(Window& w, const AgeingChoice& c) {
  const auto range = [&w](std::string_view name, int low, int high) {
    ui::Control& spin = w.change(w.id_of(name));
    spin.low = low;
    // Keeps the range from turning round: with a third limit of 0 the upper bound of the second
    // would be -1, and it becomes 0 instead.
    spin.high = std::max(low, high);
  };
  range("?LOC:Kolom2", 0, c.limit3 - 1);
  range("?LOC:Kolom3", c.limit2 + 1, c.limit4 - 1);
  range("?LOC:Kolom4", c.limit3 + 1, 9999);
}

// The RAY record carries the code both ways: the current code is put in before the browse opens,
// and the chosen one is read from it afterwards. When the browse is left without a choice, the
// value in the window stays as it was.
bool look_up_territory(AgeingChoice& c) {
  RAY.clear();
  RAY.CODE = c.territory;
  if (ovlogic::call_window([] { (void)ovbase::call_procedure(ovlogic::procedures::BrowseRayon, {}); },
                           ui::Request::Select) != ui::Response::Completed)
    return false;
  c.territory = rt::rtrimmed(RAY.CODE.str());
  return true;
}

// The wide range is only the starting point; limit_spins narrows it before the window shows. The
// spin is bound to the caller's variable, which must live as long as the window.
ui::ControlSpec limit_row(const char* prompt, const char* name, std::int16_t& limit) {
  ui::ControlSpec spin(ui::ControlKind::Spin, name);
  spin.picture("@n4").range(0, 9999).bind(bind(limit));
  return ui::row({ui::prompt(prompt), std::move(spin), ui::prompt("dagen")});
}

}  // namespace ageing_detail

rt::ui::PrintOptionsDecl ageing_options(std::string_view kind) {
  using namespace ageing_detail;
  auto c = std::make_shared<AgeingChoice>();
  c->kind = kind == "C" ? "C" : "D";
  const bool debtors = c->kind == "D";
  c->date = GLO::BOEKINGSDATUM.load();
  // A stored value other than "N" counts as "U". The report callback writes the choice back under
  // the same two names.
  c->sort = rt::default_ini().get("Sortering", setting_key, "U") == "N" ? "N" : "U";
  ui::PrintOptionsDecl d;
  d.procedure = "PresetOuderdomsanalyse";
  d.caption = std::string("Afdrukken ouderdomsanalyse") + (debtors ? " debiteuren" : " crediteuren");
  d.keep_position = true;
  d.kept_output = std::string(setting_key);
  d.options_before = {
      ui::row({ui::prompt("&Peildatum:"), ui::entry("?LOC:Datum", bind(c->date), "@d6-b").width(60),
               ui::calendar_button("?LOC:Datum", std::string(CON::SELECTDATE))}),
      limit_row("Kolom &2 ouder dan:", "?LOC:Kolom2", c->limit2),
      limit_row("Kolom &3 ouder dan:", "?LOC:Kolom3", c->limit3),
      limit_row("Kolom &4 ouder dan:", "?LOC:Kolom4", c->limit4),
      ui::row({ui::prompt("&Sorteren op:"), ui::drop_list("?LOC:Sorteer", bind(c->sort), "Nummer|#U|Naam|#N").width(80)}),
  };
  if (debtors)
    d.options_before.push_back(
        ui::row({ui::prompt("&Rayon/verkoper:", "?LOC:Rayon:Prompt"),
                 ui::entry(std::string(territory_entry), bind(c->territory), "@s2").width(20),
                 ui::button(std::string(territory_button), "").icon("Icons\\magnifier.ico").tip("Selecteer een rayon of verkoper"),
                 ui::string("?RAY:Naam", bind(c->territory_name), "@s40")}));
  d.before_show = [c](Window& w) { limit_spins(w, *c); };
  d.on_accepted = [c](Window& w, std::string_view control, std::string_view) {
    if (control == territory_entry) {
      c->territory = rt::rtrimmed(c->territory);
      // The browse opens only for a code that is filled in but unknown. If it is left without a
      // choice, the name is cleared, the entry is selected again and the rest is skipped, so the
      // unknown code stays visible for correction.
      if (!c->territory.empty() && territory_name(c->territory).empty() && !look_up_territory(*c)) {
        c->territory_name.clear();
        w.select(w.id_of(territory_entry));
        return;
      }
    }
    if (control == territory_button) (void)look_up_territory(*c);
    c->territory_name = territory_name(c->territory);
    limit_spins(w, *c);
  };
  // The work file is named first, then filled with the open items at the chosen date, then
  // reported on, and removed last. BST::OPENPOSTEN is set again after the filling, so the report
  // reads the file of this run whatever that call left in it.
  d.report = [c](std::string_view output) {
    const std::string work = Ovlogic::GETTEMPFILENAME(1);
    BST::OPENPOSTEN = work;
    Ovlogic::PROCESSOPENPOSTEN(c->kind, std::to_string(c->date), work);
    BST::OPENPOSTEN = work;
    if (output == ui::output_sheet)
      ExcelOuderdomsanalyse(c->kind, c->date, c->limit2, c->limit3, c->limit4, c->sort, c->territory);
    else
      ReportOuderdomsanalyse(c->kind, c->date, c->limit2, c->limit3, c->limit4, c->sort, c->territory);
    ovlogic::OpenItemsFile file(work);
    if (file.usable()) file.remove();
    BST::OPENPOSTEN.clear();
    (void)rt::default_ini().put("Sortering", setting_key, c->sort);
  };
  return d;
}

}  // namespace ovledger::receivables

void PresetOuderdomsanalyse(std::string_view kind) {
  ovlogic::run_window({Relate::RAYON}, Ovledger::settings(), [&](const rt::ui::Call& call) {
    return rt::ui::run_print_options(ovledger::receivables::ageing_options(kind), call);
  });
}

// Reads the open items from the file that BST::OPENPOSTEN names, so the caller must have filled it
// and set the name first. The sheet variant below differs only in the flag it passes.
void ReportOuderdomsanalyse(std::string_view kind, rt::DateNum date, std::int16_t limit2, std::int16_t limit3,
                            std::int16_t limit4, std::string_view sort, std::string_view territory) {
  using namespace ovledger::receivables::ageing_detail;
  run(ageing(kind, date, limit2, limit3, limit4, sort, territory), false);
}

void ExcelOuderdomsanalyse(std::string_view kind, rt::DateNum date, std::int16_t limit2, std::int16_t limit3,
                           std::int16_t limit4, std::string_view sort, std::string_view territory) {
  using namespace ovledger::receivables::ageing_detail;
  run(ageing(kind, date, limit2, limit3, limit4, sort, territory), true);
}
