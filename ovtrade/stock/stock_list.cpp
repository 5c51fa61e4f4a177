/*
 * Builds the stock list as a table report and declares the options window that starts it.
 * PresetVoorraad runs the window, whose report step calls ReportVoorraad or, for the current list
 * to a sheet, the matrix of all warehouses. ReportVoorraad packs its arguments into a
 * StockListChoice, opens the tables read for every article and runs stock_list_report. The
 * report's callbacks share one ListState: the filter works out an article's stock and sets it
 * aside, the row step picks it up and adds mark, price and total, and the columns read the result.
 */
#include "ovtrade/stock/stock_list.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/stock.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/all_warehouses.h"
#include "ovtrade/stock/price_history.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/arguments.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// Without this right the window starts with the value switched off and its box disabled.
constexpr std::int16_t right_values = 404;
constexpr const char* output_key = "VoorraadTechnisch";
// The leading "!" is the mark take() puts on a row, so this text serves as its legend.
constexpr const char* no_stock_note = " ! artikel is geen voorraad artikel meer";

// Any answer other than 0 is a refusal, the reverse of a permission flag.
bool refused(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

std::string list_date_text(rt::DateNum date) { return rt::format_date("@d06-", date); }

// Gives an empty name for number 0, for a table that could not be opened and for a number without
// a row. The lookup goes through the table's own buffer MAG.
std::string warehouse_name(std::uint8_t number) {
  if (number == 0) return {};
  const rt::OpenGuard use(*Access::MAGAZIJN, {.report = false, .keep_position = true});
  MAG.clear();
  MAG.NUMMER = number;
  if (!use || Access::MAGAZIJN->try_fetch(MAG.NummerKey) != rt::data::Status::Ok) return {};
  return rt::rtrimmed(MAG.NAAM);
}

// What the report keeps of the article at hand, and of the run.
struct ListState {
  // Copied once when the report is built. The walks below are set up from it on first use, so it
  // must not change during a run.
  StockListChoice choice;
  std::string warehouse;  // its name, for the headings
  // Empty until stock_of() needs it for the first article, then kept for the whole run.
  ovlogic::StockWalk walk;
  // The historical list's prices on its date, through one read of the price history.
  WarehousePriceWalk prices;
  // Stock figures between taken() and take(), by trimmed article code.
  ovlogic::ArticleFigures<Decimal> waiting;
  // These describe the row being output. Without the financial value, price, unit and total keep
  // these starting values.
  Decimal stock{0}, price{0}, unit{1}, total{0};
  std::string quantity, mark;
  bool multiply = false;
  bool marked = false;  // a mark was printed
};

// The stock of the article in the buffer, through one walk of the lines in code order.
Decimal stock_of(ListState& s) {
  // One walk serves every article, so the lines are not searched again from the start for each of
  // them.
  if (!s.walk) s.walk = ovlogic::restarting_stock_walk(s.choice.warehouse, s.choice.date, true);
  // An article for which the walk has no figures counts as stock 0, and so is listed only where
  // zero stock is asked for.
  const std::optional<ovlogic::StockFigures> f = s.walk(rt::rtrimmed(ART.CODE));
  return f ? f->technical : Decimal(0);
}

// The view sifts a page of rows before any of them is output: the stock each one was taken
// with waits for it by its code.
bool taken(ListState& s) {
  const Decimal stock = stock_of(s);
  const StockListChoice& c = s.choice;
  // With the default choice (positive and negative on, zero off) a stock of 5 or -2 is taken and 0
  // is not. VERVALLEN is looked at only for zero stock: an expired article that still has stock
  // stays on the list.
  const bool take = stock > Decimal(0)   ? c.positive
                    : stock < Decimal(0) ? c.negative
                                         : c.zero && ART.VERVALLEN.value() == 0;
  // Only rows that pass are kept, because rejected ones never reach take() to collect their
  // figure.
  if (take) s.waiting.keep(rt::rtrimmed(ART.CODE), stock);
  return take;
}

// Prepares the shared state for the row being output. ART must hold that row, and the columns and
// sheet cells rely on this having run before they are read.
void take(ListState& s) {
  // The code is trimmed exactly as in taken(); a different spelling would miss the waiting figure.
  s.stock = s.waiting.take(rt::rtrimmed(ART.CODE), [&s] { return stock_of(s); });
  s.quantity = Ovlogic::DECIMAALNAARSTRING(s.stock);
  // The current list needs no mark, since its view already leaves out articles whose VOORRAAD is
  // 0.
  const bool no_longer = s.choice.date != 0 && ART.VOORRAAD.value() == 0;
  s.mark = no_longer ? "!" : "";
  if (no_longer) s.marked = true;
  // Without the value the price history is never opened for reading and the totals stay 0.
  if (!s.choice.value) return;
  // The price walk is made at the first row that needs it, and only for the historical list; the
  // current list takes the price straight from the article.
  if (s.choice.date != 0 && !s.prices) s.prices = warehouse_price_walk(s.choice.date);
  s.price = s.choice.date != 0 ? s.prices(ART.CODE.get_text(), ART.MAGAZIJNPRIJS.value()) : ART.MAGAZIJNPRIJS.value();
  // A price unit of 0 is read as 1, which leaves a price unchanged whether it is multiplied or
  // divided by it.
  s.unit = ART.EENHEIDPRIJS.value() == Decimal(0) ? Decimal(1) : ART.EENHEIDPRIJS.value();
  s.multiply = ART.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0;
  // Only the printed list uses this total. The sheet is given the price, the unit and the flag
  // instead.
  s.total = ovlogic::warehouse_value(s.price, s.stock, s.unit, s.multiply);
}

}  // namespace

// Each call makes a fresh ListState, held by the callbacks through a shared pointer so that it
// outlives this function. Walks, waiting figures and the marked flag belong to one run, so build a
// new report for every run.
ovlogic::TableReport stock_list_report(const StockListChoice& choice) {
  using rt::report::mm;
  using ui::bind;
  auto s = std::make_shared<ListState>();
  s->choice = choice;
  // Looked up once here rather than each time a heading is printed.
  s->warehouse = warehouse_name(choice.warehouse);
  const bool value = choice.value;
  const bool historical = choice.date != 0;

  ovlogic::TableReport t;
  t.procedure = "ReportVoorraad";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "voorraad";
  t.title = historical ? "Historische voorraadlijst per " + list_date_text(choice.date) : "Voorraadlijst";
  t.order = &ART.CodeKey;
  ovlogic::stock_report(t);
  t.arrange = [choice](rt::View& view) {
    // The order must stay on the code: stock_of() goes through the lines in code order alongside
    // this view.
    view.order(&ART.CodeKey);
    // The historical list also shows what has stopped being a stock article since.
    if (choice.date == 0) view.filter(0, "VOORRAAD", Op::Ne, std::int64_t{0});
    if (choice.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{choice.group});
  };
  // Stock is worked out from the lines and is not a field of the article, so its sign cannot be a
  // view filter and is tested row by row.
  t.filter = [s] { return taken(*s); };
  t.on_row = [s] { take(*s); };
  // The location in the chosen warehouse; all warehouses together have none.
  t.joins = {{.table = Access::VOORRAAD, .key = &VRD.ArtikelKey, .fields = {"CODE"},
              .after = {std::int64_t{choice.warehouse}}}};

  t.header_lines = {
      [s] {
        return s->choice.warehouse == 0 ? std::string("Magazijn: alle magazijnen")
                                        : "Magazijn: " + std::to_string(s->choice.warehouse) + "  " + s->warehouse;
      },
  };
  if (choice.group != 0) t.header_lines.push_back([group = choice.group] { return ovlogic::group_heading(group); });
  t.header_lines.push_back([s] {
    // A ticked or an empty box. With the default choice only the middle one, for zero stock, is
    // empty.
    const auto box = [](bool on) { return std::string(on ? "\u2611" : "\u2610"); };
    return "Filter:  " + box(s->choice.positive) + " +   " + box(s->choice.zero) + " o   " + box(s->choice.negative) +
           " -";
  });

  const ui::Align right = ui::Align::Right;
  // The description gives up 41 mm (95 to 54) for the two value columns of 51 mm together, so with
  // the mark column a row is 182 mm wide without the value and 192 mm with it.
  t.columns = {
      {.title = "Artikel", .value = bind(ART.CODE), .width = mm(30)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(value ? 54 : 95)},
      {.title = "Locatie", .value = bind(VRD.LOCATIE), .width = mm(25)},
      {.title = "Aantal", .value = bind([s] { return s->quantity + " " + rt::rtrimmed(ART.EENHEID); }, nullptr),
       .width = mm(27), .align = right},
  };
  if (value) {
    t.columns.push_back({.title = "Magazijnprijs", .value = bind(s->price), .picture = "@n10.2b", .width = mm(26),
                         .align = right});
    // The picture has room for a minus sign, because negative stock gives a negative total.
    t.columns.push_back({.title = "Totaal", .value = bind(s->total), .picture = "@n-14.2b", .width = mm(25),
                         .align = right});
    // These columns count from 0: 4 is Magazijnprijs, where the label goes, and 5 is Totaal.
    // Inserting a column before them means changing both numbers.
    t.total = ovlogic::ReportTotal{.label = [] { return std::string("Totaal:"); },
                                   .label_column = 4,
                                   .sums = {{.column = 5, .of = bind(s->total), .picture = "@n-14.2b"}}};
    // The note on the marks under the total, where a mark was printed.
    t.shape = [s](rt::report::Report& page) {
      // This band belongs to the total set above, which is why the note is added inside the value
      // branch.
      rt::report::Band& band = page.band("TOTAAL");
      // The text is an expression, not a fixed string, because whether a mark was printed is known
      // only after the rows have gone through take().
      band.controls.push_back(rt::report::expression([s] { return s->marked ? std::string(no_stock_note) : std::string(); },
                                                     "", {rt::report::inset, band.height + 40, mm(120), 0}));
      // Raised after the control is placed, since the note's position is taken from the old
      // height: it starts 40 below it, inside the 260 added here.
      band.height += 260;
    };
  }
  // Added after the value columns, so that the total's column numbers 4 and 5 hold.
  t.columns.push_back({.title = "", .value = bind(s->mark), .width = mm(5)});

  t.sheet_heading = [s, historical] {
    std::vector<std::string> row{historical ? "Historische voorraadlijst per " + list_date_text(s->choice.date)
                                            : std::string("Voorraadlijst"),
                                 s->choice.warehouse == 0
                                     ? std::string("Alle magazijnen")
                                     : s->warehouse + " (" + std::to_string(s->choice.warehouse) + ")"};
    if (s->choice.group != 0)
      row.push_back(ovlogic::article_group_name(s->choice.group) + " (" + std::to_string(s->choice.group) + ")");
    return row;
  };
  t.sheet_heading_gap = 1;  // the titles in row 3
  // The heading is row 1 and the gap row 2. Changing the gap moves the titles and with them the 3
  // used here.
  t.sheet_titles = [](std::int32_t ole) {
    Ovlogic::EXCELRIJVET(ole, 1);
    Ovlogic::EXCELRIJVET(ole, 3);
  };
  // The "@" format keeps codes as text, so that a code like 00123 does not lose its zeros. The
  // quantity goes without it and stays a number to calculate with.
  t.sheet = {
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(ART.CODE); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); },
       .cell_format = "A"},
      {.title = "Locatie", .width = 12, .format = "@", .value = [] { return rt::rtrimmed(VRD.LOCATIE); }, .cell_format = "A"},
      {.title = "Aantal", .width = 12, .value = [s] { return s->stock.to_string(); }},
  };
  // Here columns count from 1: 4 is Aantal, the last of those above.
  if (value)
    ovlogic::add_stock_value_columns(t, {.quantity_column = 4,
                                         .price = [s] { return s->price.to_string(); },
                                         .unit = [s] { return s->unit.to_string(); },
                                         .multiply = [s] { return s->multiply; }});
  t.sheet.push_back({.title = "", .width = 1, .value = [s] { return s->mark; }, .cell_format = "A"});
  // Also a callback, read once the rows have set the flag; it is added with or without the value
  // columns.
  t.sheet_totals.push_back({.column = 2, .text = [s] { return s->marked ? std::string(no_stock_note) : std::string(); },
                            .format = "A"});
  return t;
}

namespace {

// The window's values, as the report takes them.
struct Options {
  // Chosen in the drop list by number, where 0 stands for all warehouses together.
  std::int32_t warehouse = 0;
  std::uint8_t positive = 1, zero = 0, negative = 1, value = 1;
  // Decides whether `group` counts. The number may remain filled in while this is off.
  std::uint8_t one_group = 0;
  std::int16_t group = 0;
  rt::DateNum date = 0;
  std::uint8_t all_warehouses = 0;
  // Fixed by the caller's date argument when the window opens, not by `date`, which the user can
  // clear.
  bool historical = false;
};

// Drop-list choices ("name|#number|..."), by name.
std::string choices_by_name(std::vector<std::pair<std::string, std::int64_t>> rows) {
  // A stable sort keeps warehouses with equal names in the order they were read, and case makes no
  // difference.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return rt::collate_nocase(a.first, b.first) < 0; });
  std::string out;
  for (const auto& [name, number] : rows) {
    if (!out.empty()) out += "|";
    // Warehouses 2 "Noord" and 1 "Hoofd" become "Hoofd|#1|Noord|#2".
    out += name + "|#" + std::to_string(number);
  }
  return out;
}

std::string warehouse_choices(bool with_all) {
  std::vector<std::pair<std::string, std::int64_t>> rows;
  {
    // The block closes the guard before the list is sorted. If the table does not open, no
    // warehouses are added.
    const rt::OpenGuard use(*Access::MAGAZIJN, {.report = false, .keep_position = true});
    if (use) {
      MAG.clear();
      Access::MAGAZIJN->set(&MAG.NummerKey);
      while (Access::MAGAZIJN->try_next() == rt::data::Status::Ok) rows.emplace_back(rt::rtrimmed(MAG.NAAM), MAG.NUMMER.value());
    }
  }
  // Sorted before "Alle magazijnen" is put in front, so that entry heads the list wherever its
  // name would sort. The separator is left out when there are no warehouses.
  std::string out = choices_by_name(std::move(rows));
  // Without a default warehouse the list runs over all of them together.
  if (with_all) out = "Alle magazijnen|#0" + std::string(out.empty() ? "" : "|") + out;
  return out;
}

// The callers pass 99 for a warehouse, 32767, the top of a 16-bit number, for a group, and
// 99999999 for a date.
std::int64_t number_in(std::string_view text, std::int64_t high) { return ui::number_argument(text, 0, high); }

}  // namespace

// The window's controls and callbacks all work on one shared Options, which therefore lives as
// long as the declaration.
ui::PrintOptionsDecl stock_list_options(std::string_view warehouse, std::string_view date, std::string_view group) {
  auto o = std::make_shared<Options>();
  o->warehouse = static_cast<std::int32_t>(number_in(warehouse, 99));
  // An empty or zero argument falls back to the default warehouse from the settings. If that is 0
  // too, the drop list gets its entry for all warehouses.
  if (o->warehouse == 0)
    o->warehouse = static_cast<std::int32_t>(number_in(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn"), 99));
  o->group = static_cast<std::int16_t>(number_in(group, 32767));
  o->one_group = o->group != 0 ? 1 : 0;
  // Any text that is not blank asks for the historical list. A date of "0" thus opens it without a
  // date, and the user has to enter one.
  o->historical = !rt::rtrim(date).empty();
  if (o->historical) o->date = static_cast<rt::DateNum>(number_in(date, 99999999));
  // The value is cleared here and its box disabled in before_show. Disabling alone would leave the
  // default of 1 in force.
  const bool values_refused = refused(right_values);
  if (values_refused) o->value = 0;

  using ui::bind;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetVoorraad";
  d.keep_position = true;
  d.caption = o->historical ? "Afdrukken historische voorraadlijst" : "Afdrukken voorraadlijst";
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::row({ui::prompt("&Magazijn:", "?Magazijn:Prompt"),
               ui::drop_list("?LOC:Magazijn", bind(o->warehouse), warehouse_choices(o->warehouse == 0))
                   .width(120)
                   .striped()
                   .tip("Selecteer een magazijn")}),
      ui::check("?LOC:Positief", "Artikelen met een positieve voorraadpositie tonen", bind(o->positive)),
      ui::check("?LOC:Nul", "Artikelen zonder voorraadpositie tonen", bind(o->zero)),
      ui::check("?LOC:Negatief", "Artikelen met een negatieve voorraadpositie tonen", bind(o->negative)),
      ui::check("?LOC:Waarde", "Financiële waarde tonen", bind(o->value)),
      ui::with_calendar(ui::row({ui::prompt("&Peildatum:", "?LOC:Peildatum:Prompt"),
                                 ui::entry("?LOC:Peildatum", bind(o->date), "@d6-b").width(50).tip(
                                     "Geef hier de peildatum op")}),
                        std::string(CON::SELECTDATE)),
  };
  // One group or all, between the value and the reference date.
  d.group = ovlogic::article_group_choice(o->one_group, o->group);
  // Counted from 0, entry 5 is the reference date, after the warehouse and the four boxes.
  d.group.before = 5;
  d.options = {
      ui::check("?LOC:AlleMagazijnen", "Toon voorraad alle magazijnen", bind(o->all_warehouses)),
  };
  d.first_output = [] { return rt::default_ini().get("Uitvoer", output_key, "P"); };
  d.before_show = [o, values_refused](ui::Window& w) {
    // The prompt, the entry and the calendar button are shown or hidden together.
    for (const char* c : {"?LOC:Peildatum:Prompt", "?LOC:Peildatum", "?LOC:PeildatumKalender"})
      w.hide(w.id_of(c), !o->historical);
    // The matrix of all warehouses shows the stock of now only.
    w.hide(w.id_of("?LOC:AlleMagazijnen"), o->historical);
    if (values_refused) w.disable(w.id_of("?LOC:Waarde"));
  };
  d.on_output = [o](ui::Window& w, std::string_view output) {
    const bool sheet = output == ui::output_sheet && !o->historical;
    // A tick made while the sheet was chosen must not survive a switch to the printer, where the
    // box is disabled and the user could not remove it.
    if (!sheet) o->all_warehouses = 0;
    w.enable(w.id_of("?LOC:AlleMagazijnen"), sheet);
  };
  // The historical list needs its date: without one it would be the current list.
  d.before_report = [o](ui::Window& w, std::string_view) {
    // Only the historical list is held back; the current one runs with date 0.
    if (!o->historical || o->date != 0) return true;
    Ovlogic::FOUTIEVEINVOER("Geef een peildatum op.");
    w.select(w.id_of("?LOC:Peildatum"));
    return false;
  };
  d.report = [o](std::string_view output) {
    const std::int16_t group = o->one_group != 0 ? o->group : std::int16_t{0};
    // The matrix replaces the list, hence the return. It is not given the chosen warehouse, since
    // it covers them all.
    if (o->all_warehouses != 0 && !o->historical && output == ui::output_sheet) {
      ProcessVoorraadAlleMagazijnen(group, o->positive, o->zero, o->negative, o->value);
      return;
    }
    ReportVoorraad(static_cast<std::uint8_t>(o->warehouse), group, o->positive, o->zero, o->negative, o->value, output,
                   o->historical ? o->date : 0);
  };
  return d;
}

}  // namespace ovtrade::stock

void PresetVoorraad(std::string_view warehouse, std::string_view date, std::string_view group) {
  // The tables of the drop lists, open while the window shows them.
  const rt::OpenGuard tables({*Access::GROEP, *Access::MAGAZIJN}, {.report = false});
  ovlogic::run_print_options(ovtrade::stock::stock_list_options(warehouse, date, group), Ovtrade::settings());
}

void ReportVoorraad(std::uint8_t warehouse, std::int16_t group, std::uint8_t positive, std::uint8_t zero,
                    std::uint8_t negative, std::uint8_t value, std::string_view output, rt::DateNum date) {
  // The flags arrive as bytes, and any value other than 0 means on.
  const ovtrade::stock::StockListChoice choice{.warehouse = warehouse, .group = group, .positive = positive != 0,
                                               .zero = zero != 0, .negative = negative != 0, .value = value != 0,
                                               .date = date};
  // The lines and the price history, read for every article, open for the run.
  const rt::OpenGuard tables({*Access::REGEL, *Access::ARTIKELMUTATIEMAGAZIJNPRIJS, *Access::VOORRAAD}, {.report = false});
  (void)ovlogic::run_report(ovtrade::stock::stock_list_report(choice), output, Ovtrade::settings());
}
