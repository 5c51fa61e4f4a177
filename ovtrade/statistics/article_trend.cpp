/*
 * Builds the sales of each article over twelve months, for all articles, one group or one
 * customer, as a printed list or a sheet. Two options windows keep their choices in a shared
 * Choices object and end in ReportOmzetDebiteurVerloop. That function has the figures computed,
 * writes only the article codes to a work table and keeps the figures in a Run. The report then
 * walks the work table, and take_row copies each article's figures from the Run into the fields
 * the columns read. Record buffers such as REL, GRP and OPP are shared throughout, so a lookup
 * overwrites what they held.
 */
#include "ovtrade/statistics/article_trend.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovadmin/maintenance/stock_index.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/trade/groep.h"
#include "ovlogic/address_label.h"
#include "ovlogic/documents.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/table_report.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::statistics {

namespace article_trend_detail {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

// Turns a blank first character into a zero, so that a day of one digit still lines up as two; an
// empty text stays empty.
std::string dated(rt::DateNum d) {
  std::string t = rt::format_date("@d6-", d);
  if (!t.empty() && t[0] == ' ') t[0] = '0';
  return t;
}

// The colour of a flag in the sheet's classic palette.
int flag_colour(int flag) {
  // The sheet's fill handler answers 0 for flag 0 itself and calls this only for other flags, so
  // the default colour 3 covers 6 and above and negative numbers.
  switch (flag) {
    case 1: return 39;
    case 2: return 33;
    case 3: return 43;
    case 4: return 6;
    case 5: return 46;
    default: return 3;
  }
}

// Holds the state of one report run. The report's handlers share it through a shared_ptr and its
// columns are bound to its fields, so it has to stay at one address until the report is done. The
// upper fields are set once before the run; those under the row mark are overwritten for every
// row.
struct Run {
  std::int32_t customer = 0;
  int year = 0, month = 12;
  bool last_price = false, stock = false, regular = false;
  std::int16_t group = 0;
  ovlogic::TrendPeriod period;
  // Keyed by article code. take_row searches with trailing blanks removed, so a key that kept them
  // would not be found and its row would show no quantities.
  std::map<std::string, ovlogic::ArticleTrend> trends;
  std::string customer_name, address, group_name;
  // The row at hand.
  std::array<std::string, 12> months;
  std::string total;
  Decimal price, discount;
  ovlogic::StockFigures figures;
  std::string supplier_name;
  std::int32_t order_quantity = 0, lead_time = 0;
};

// A zero becomes an empty text, which leaves months without sales blank instead of filling the row
// with noughts.
std::string quantity_text(const Decimal& d) { return d.is_zero() ? std::string() : Ovlogic::DECIMAALNAARSTRING(d); }

// The supplier's name and its purchase terms for the article, the relation buffer left as it
// was.
void supplier_terms(Run& r) {
  // Emptied before anything else, because the fields still hold the previous row's supplier and an
  // article without one returns right below.
  r.supplier_name.clear();
  r.order_quantity = r.lead_time = 0;
  if (ART.LEVERANCIER.value() == 0) return;
  // The fetch below overwrites the shared REL buffer, so a copy is set aside here and put back at
  // the end. PRI is not kept: its old contents are lost.
  const std::unique_ptr<rt::Record> kept = REL.clone();
  REL.clear();
  REL.NUMMER = ART.LEVERANCIER.value();
  if (Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) {
    r.supplier_name = rt::rtrimmed(REL.NAAM);
    // The purchase price is looked up by relation, article and currency together. A supplier
    // without a currency of its own is searched in the administration's currency.
    const std::string currency = rt::rtrimmed(REL.VALUTA).empty() ? GLO::ADMINVALUTA.get() : rt::rtrimmed(REL.VALUTA);
    PRI.clear();
    PRI.RELATIE = REL.NUMMER.value();
    PRI.ARTIKEL = rt::rtrimmed(ART.CODE);
    PRI.VALUTA = currency;
    if (Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey) == Status::Ok) {
      r.order_quantity = PRI.BESTELAANTAL.value();
      r.lead_time = PRI.LEVERTIJD.value();
    }
    // The article's own lead time goes first; the supplier's general one fills in when there is no
    // price record or it says 0. With 0 on the price and 14 on the supplier the row shows 14. The
    // order quantity has no such fallback and stays 0.
    if (r.lead_time == 0) r.lead_time = REL.LEVERTIJD.value();
  }
  REL.copy_from(*kept);
}

// Runs for each row of the work table and fills the Run's row fields, which the bound columns and
// sheet handlers read afterwards. OPP and ART must therefore stand on that row when it is called.
void take_row(Run& r) {
  const auto at = r.trends.find(rt::rtrimmed(OPP.ARTIKEL));
  // Stands in for an article missing from the map, so the row gets the figures of a default trend
  // and not those of the row before.
  const ovlogic::ArticleTrend empty;
  const ovlogic::ArticleTrend& t = at == r.trends.end() ? empty : at->second;
  for (std::size_t m = 0; m < 12; ++m) r.months[m] = quantity_text(t.months[m]);
  r.total = quantity_text(t.total);
  r.price = t.last_price;
  r.discount = t.last_discount;
  // The stock figures and supplier terms cost extra lookups per article, so they are fetched only
  // when the sheet will show them.
  if (r.stock) {
    r.figures = Ovlogic::GETVOORRAADINDEXNEW(rt::rtrimmed(OPP.ARTIKEL), 0, r.regular ? 1 : 0);
    supplier_terms(r);
  }
}

std::string number_or_blank(std::int64_t n) { return n == 0 ? std::string() : std::to_string(n); }

// Declares the report on the work table: one set of columns for paper, another for the sheet.
// Which columns and heading lines are added is decided here, once, from the Run, so its choices
// and the address must be filled in before this is called. The names and period are read later,
// when the lines are produced.
ovlogic::TableReport report(const std::shared_ptr<Run>& r) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportOmzetDebiteurVerloop";
  t.access = Access::OPENPOSTEN;
  t.relate = Relate::OPENPOSTEN;
  t.plural = "omzetverloop artikelen";
  t.title = r->customer != 0 ? "Omzetverloop artikel per klant" : "Omzet verloop artikelen";
  t.landscape = true;
  // The work table holds no more than article codes, so the description, flag and stock limits
  // come from the joined article record. Rows are sorted by article code.
  t.arrange = [](rt::View& view) {
    view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
    view.order({{.field = OPP.ARTIKEL.number() - 1}});
  };
  t.on_row = [r] { take_row(*r); };
  const ui::Align right = ui::Align::Right;
  t.columns = {{.title = "Code", .value = bind(OPP.ARTIKEL), .picture = "@s14", .width = mm(22)},
               {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .picture = "@s40", .width = mm(44)}};
  // The twelve months end with the chosen one. For March (3) the first column asks for the name of
  // period 4, April, and the last for period 15, March again, so the name function must accept
  // numbers past 12, up to 24. Column i reads months[i - 1].
  for (int i = 1; i <= 12; ++i)
    t.columns.push_back({.title = Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(r->month + i), "V"),
                         .value = bind(r->months[static_cast<std::size_t>(i - 1)]), .width = mm(13), .align = right});
  t.columns.push_back({.title = "Totaal", .value = bind(r->total), .width = mm(18), .align = right});
  if (r->last_price) {
    t.columns.push_back({.title = "Laatste prijs", .value = bind(r->price), .picture = "@n9`2b", .width = mm(24), .align = right});
    // The discount has an empty title because it belongs to the price column just before it.
    t.columns.push_back({.title = "", .value = bind(r->discount), .picture = "@n6`2~%~b", .width = mm(12), .align = right});
  }
  t.header_lines.push_back([r] { return "Tijdvak: " + dated(r->period.from) + " t/m " + dated(r->period.to); });
  if (r->customer != 0) {
    t.header_lines.push_back([r] { return "Klant: " + std::to_string(r->customer) + " " + r->customer_name; });
    std::size_t start = 0;
    while (start < r->address.size()) {
      // Where no further line break follows, find gives npos and min brings it back to the text's
      // length, so the last line is taken too. For "A\nB" the first pass takes 0 to 1 and the
      // second 2 to 3; start then becomes 4, past the end, and the loop stops.
      const std::size_t end = std::min(r->address.find('\n', start), r->address.size());
      const std::string l = rt::rtrimmed(r->address.substr(start, end - start));
      // The line is captured by copy, since the local text is gone by the time the heading is
      // printed. Blank address lines are dropped.
      if (!l.empty()) t.header_lines.push_back([l] { return l; });
      start = end + 1;
    }
  }
  if (r->group != 0) t.header_lines.push_back([r] { return "Groep: " + std::to_string(r->group) + " " + r->group_name; });

  // The sheet: a flag column, the article, the months and their total, then the last price or
  // the stock and purchase figures.
  t.sheet = {{.title = "", .width = 1, .value = [] { return number_or_blank(ART.VLAG.value()); },
              .fill = [] { return ART.VLAG.value() == 0 ? 0 : flag_colour(ART.VLAG.value()); }},
             {.title = "Artikel", .width = 12, .format = "@", .value = [] { return rt::rtrimmed(OPP.ARTIKEL); }},
             {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); }}};
  // Three columns come before these, so the months fill sheet columns 4 to 15, the letters D to O.
  // The row formula further down relies on that: a column added before or among them means
  // changing its letters and the column number of the total.
  for (int i = 1; i <= 12; ++i)
    t.sheet.push_back({.title = Ovlogic::GETPERIODENAAM(static_cast<std::int16_t>(r->month + i), "V"), .width = 10,
                       .value = [r, i] { return r->months[static_cast<std::size_t>(i - 1)]; }, .cell_format = "D2"});
  // Left empty on purpose: the handler for the finished row writes a formula into this cell.
  t.sheet.push_back({.title = "Totaal", .width = 12, .value = [] { return std::string(); }});
  // The last price and the stock figures exclude each other, and the price wins. The discount
  // appears on paper only.
  if (r->last_price) {
    t.sheet.push_back({.title = "Laatste prijs", .width = 12, .value = [r] { return r->price.to_string(); }, .cell_format = "D2"});
  } else if (r->stock) {
    const auto figure = [](Decimal (*of)(const ovlogic::StockFigures&)) { return of; };
    struct StockColumn {
      const char* title;
      Decimal (*of)(const ovlogic::StockFigures&);
    };
    const StockColumn stock[] = {
        {"Technisch", [](const ovlogic::StockFigures& f) { return f.technical; }},
        {"Verkopen", [](const ovlogic::StockFigures& f) { return f.sold; }},
        {"Beschikbaar", [](const ovlogic::StockFigures& f) { return f.available(); }},
        {"Inkopen", [](const ovlogic::StockFigures& f) { return f.on_order; }},
        {"Economisch", [](const ovlogic::StockFigures& f) { return f.economic(); }}};
    // Each handler takes its own copy of the function pointer, because the local table of columns
    // no longer exists when the sheet is written.
    for (const StockColumn& c : stock)
      t.sheet.push_back({.title = c.title, .width = 11, .value = [r, of = figure(c.of)] { return of(r->figures).to_string(); },
                         .cell_format = "D2"});
    t.sheet.push_back({.title = "Minimum", .width = 10, .value = [] { return number_or_blank(ART.MINIMUMVOORRAAD.value()); }});
    t.sheet.push_back({.title = "Maximum", .width = 10, .value = [] { return number_or_blank(ART.MAXIMUMVOORRAAD.value()); }});
    t.sheet.push_back({.title = "Bestelaantal", .width = 12, .value = [r] { return number_or_blank(r->order_quantity); }});
    t.sheet.push_back({.title = "Levertijd (dgn)", .width = 13, .value = [r] { return number_or_blank(r->lead_time); }});
    t.sheet.push_back({.title = "Leverancier", .width = 40, .format = "@", .value = [r] { return r->supplier_name; }});
  }
  // The total of each row as the sheet's own sum of its months.
  t.sheet_row = [](std::int32_t ole, std::int32_t row) {
    const std::string n = std::to_string(row);
    // Column 16 is P, the total. Row 5 gets =SOM(D5:O5), where SOM is the Dutch name of SUM, so
    // the total follows when a user changes a month in the sheet.
    Ovlogic::EXCELCEL(ole, row, 16, Ovlogic::Formula("=SOM(D" + n + ":O" + n + ")"));
  };
  // Two rows under the last article: the first free row after the (empty) totals row.
  t.sheet_closing = [r](std::int32_t ole, std::int32_t row) {
    const std::int32_t at = row;
    // One label at most goes in the first column, the customer before the group. The period goes
    // in the third column, beside it on the same row.
    if (r->customer != 0) Ovlogic::EXCELCEL(ole, at, 1, "Klant: " + std::to_string(r->customer) + " " + r->customer_name, "A");
    else if (r->group != 0) Ovlogic::EXCELCEL(ole, at, 1, "Groep: " + std::to_string(r->group) + " " + r->group_name, "A");
    Ovlogic::EXCELCEL(ole, at, 3, "Tijdvak: " + dated(r->period.from) + " t/m " + dated(r->period.to), "A");
  };
  // ReportOmzetDebiteurVerloop has already dealt with an empty result before it gets to the
  // report, so a second message here would be one too many, above all when a whole group is
  // printed.
  t.when_empty = ovlogic::WhenEmpty::Silent;
  return t;
}

// ---- The options windows ------------------------------------------------------------------

constexpr const char* month_choices =
    "Januari|#1|Februari|#2|Maart|#3|April|#4|Mei|#5|Juni|#6|Juli|#7|Augustus|#8|September|#9|Oktober|#10|"
    "November|#11|December|#12";

// The choices of one options window. The controls are bound to these fields and the handlers share
// the object, so the refresh functions can correct a field and then redraw the window. A group or
// customer of 0 means none chosen.
struct Choices {
  // Text and not a number, because the drop list hands back the value behind the # of the month
  // picked.
  std::string month;  // "1" to "12"
  std::int16_t year = 0;
  std::uint8_t stock = 0, regular = 0, hidden = 0, group_filter = 0, customer_filter = 0, last_price = 0;
  std::int16_t group = 0;
  std::int32_t customer = 0;
  std::string group_name, customer_name;
};

std::shared_ptr<Choices> first_choices() {
  auto c = std::make_shared<Choices>();
  // Starts from the booking date of the session, or from today when none is set.
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load() != 0 ? GLO::BOEKINGSDATUM.load() : rt::today();
  c->month = std::to_string(rt::month_of(booking));
  c->year = static_cast<std::int16_t>(rt::year_of(booking));
  return c;
}

std::uint8_t month_of(const Choices& c) {
  // atoi gives 0 for an empty or unreadable text, and whatever falls outside 1 to 12 becomes
  // December.
  const int m = std::atoi(c.month.c_str());
  return static_cast<std::uint8_t>(m >= 1 && m <= 12 ? m : 12);
}

// The group (of kind `kind`) or relation of a number: whether it is there, its kind, its name.
struct Known {
  // The default object, with found false, is the answer for number 0, for a table that does not
  // open and for a record that is not there; callers cannot tell these apart.
  bool found = false;
  std::string kind, name;
};
Known group_known(std::int16_t number) {
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::GROEP, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  // A lookup by a number other than 0 leaves the GRP buffer changed, whether it succeeds or not,
  // so callers use the returned copy of the kind and name.
  GRP.clear();
  GRP.NUMMER = number;
  if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) return {};
  // The kind is returned in capitals, so that callers can compare it with a capital letter however
  // it was stored.
  return {true, rt::upper(rt::rtrimmed(GRP.SOORT)), rt::rtrimmed(GRP.NAAM)};
}
Known relation_known(std::int32_t number) {
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  // Overwrites the shared REL buffer in the same way as the group lookup does with GRP.
  REL.clear();
  REL.NUMMER = number;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) return {};
  return {true, rt::upper(rt::rtrimmed(REL.SOORT)), rt::rtrimmed(REL.NAAM)};
}

bool look_up_group(Choices& c, const char* kind) {
  GRP.clear();
  // The current number is put in the buffer before the window opens, and the chosen one is read
  // back from that same buffer. A cancelled window returns before c.group is touched.
  GRP.NUMMER = c.group;
  if (ovlogic::call_window([kind] { BrowseGroep(kind); }, ui::Request::Select) != ui::Response::Completed) return false;
  c.group = static_cast<std::int16_t>(GRP.NUMMER.value());
  return true;
}
bool look_up_customer(Choices& c) {
  REL.clear();
  // Same exchange through the record buffer as for the group, here with REL.
  REL.NUMMER = c.customer;
  if (ovlogic::call_window([] { SelectRelatie("K"); }, ui::Request::Select) != ui::Response::Completed) return false;
  c.customer = REL.NUMMER.value();
  return true;
}

ui::ControlSpec period_row(const std::shared_ptr<Choices>& c) {
  using ui::bind;
  return ui::row({ui::prompt("T/m:"), ui::drop_list("?LOC:Maand", bind(c->month), month_choices),
                  ui::entry("?LOC:Jaar", bind(c->year), "@n4").width(6)});
}

// Used by both options windows. group_typed and the refresh functions find these controls by their
// names, so the names must stay the same in all of them.
ui::ControlSpec group_row(const std::shared_ptr<Choices>& c, const char* tip) {
  using ui::bind;
  return ui::row({ui::prompt("Groep:", "?Groep:Prompt"), ui::entry("?LOC:Groep", bind(c->group), "@n_4b").width(8),
                  ui::button("?Button:Groep", "").icon("Icons\\magnifier.ico").tip(tip),
                  ui::string("?GRP:Naam", bind(c->group_name), "@s30")});
}

// The group field's rule: a number of no group opens the lookup; none chosen keeps the user
// in the field.
bool group_typed(ui::Window& w, Choices& c, std::string_view control, const char* kind) {
  // The tests run from cheap to costly: the table is read only for a number other than 0, and the
  // lookup opens only when no such group exists. A cancelled lookup gives false, and the callers
  // then stop before refreshing. Only existence is tested here, not the group's kind.
  if (control == "?LOC:Groep" && c.group != 0 && !group_known(c.group).found && !look_up_group(c, kind)) {
    w.select(w.id_of("?LOC:Groep"));
    return false;
  }
  // Cancelling the lookup from the button is no error: the old number stays and the caller
  // refreshes as usual.
  if (control == "?Button:Groep") look_up_group(c, kind);
  return true;
}

void trend_refresh(ui::Window& w, Choices& c, std::string_view output) {
  const auto enable = [&w](std::string_view n, bool on) { w.enable(w.id_of(n), on); };
  const bool sheet = output == ui::output_sheet;
  // The order matters, because each choice depends on the one before: leaving the sheet clears the
  // stock choice, which in turn clears the regular warehouses. Both are settled before the
  // controls are switched on or off by them.
  if (!sheet) c.stock = 0;
  if (c.stock == 0) c.regular = 0;
  enable("?LOC:Voorraad", sheet);
  enable("?LOC:Regulier", c.stock != 0);
  for (const char* n : {"?Noot:Index", "?Button:Index"}) w.hide(w.id_of(n), c.stock == 0);
  w.hide(w.id_of("?Noot:Verborgen"), c.hidden == 0);
  // The report is given the group number without the tick box, so unticking has to reset the
  // number or the list would still be limited to that group.
  if (c.group_filter == 0) c.group = 0;
  for (const char* n : {"?Groep:Prompt", "?LOC:Groep", "?Button:Groep"}) enable(n, c.group_filter != 0);
  const Known g = group_known(c.group);
  c.group_name = g.found ? g.name : std::string();
  w.display();
}

// The stock indexes of the regular warehouses (every warehouse when the choice asks), each
// quietly, then "Klaar".
void check_indexes(ui::Window& w, const Choices& c) {
  // The default answer is No, so pressing Enter by accident does not start the indexing.
  if (!ovlogic::ask({.title = "Bevestiging",
                     .text = "Weet u zeker dat u de indexen wilt controleren?",
                     .icon = rt::MessageIcon::Question,
                     .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::No}))
    return;
  // The numbers are collected first and the view and table closed again, so no view stands open on
  // the warehouses while the indexing runs.
  std::vector<std::uint8_t> warehouses;
  {
    const rt::OpenGuard open(*Access::MAGAZIJN, rt::OpenGuard::Options{.report = false, .keep_position = true});
    if (open) {
      rt::View view(*Access::MAGAZIJN);
      view.order(&MAG.NummerKey);
      if (view.open() == Status::Ok && view.first(256) == Status::Ok)
        for (int i = 0; i < view.size(); ++i) {
          const auto& m = static_cast<const MAGAZIJN&>(view.row(i));
          if (c.regular != 0 || m.REGULIER.value() != 0) warehouses.push_back(m.NUMMER.value());
        }
      view.close();
    }
  }
  for (const std::uint8_t warehouse : warehouses) ProcessVoorraadIndexeren("", warehouse, 1);
  ovlogic::tell({.title = "Informatie", .text = "Klaar", .icon = rt::MessageIcon::Information});
  w.select(w.id_of("?OK"));
}

void customer_refresh(ui::Window& w, Choices& c) {
  const auto enable = [&w](std::string_view n, bool on) { w.enable(w.id_of(n), on); };
  // The two filters exclude each other; should both be set, the group wins. The customer filter is
  // cleared before the customer number is tested against it, so the number goes with it in the
  // same pass.
  if (c.group_filter != 0) c.customer_filter = 0;
  if (c.group_filter == 0) c.group = 0;
  if (c.customer_filter == 0) c.customer = 0;
  for (const char* n : {"?Groep:Prompt", "?LOC:Groep", "?Button:Groep"}) enable(n, c.group_filter != 0);
  for (const char* n : {"?Relatie:Prompt", "?LOC:Relatie", "?Button:Relatie"}) enable(n, c.customer_filter != 0);
  // Each filter locks the other one's tick box, so the user must untick one before choosing the
  // other.
  enable("?LOC:Filterelatie", c.group_filter == 0);
  enable("?LOC:FilterGroep", c.customer_filter == 0);
  // A group's customers are printed one after the other, without preview: no output to choose.
  enable("?Uitvoer", c.customer_filter != 0);
  const Known g = group_known(c.group);
  c.group_name = g.found ? g.name : std::string();
  const Known r = relation_known(c.customer);
  c.customer_name = r.found ? r.name : std::string();
  w.display();
}

// OK: every customer of the group, printed without preview; or the one customer.
bool customer_run(ui::Window& w, Choices& c, std::string_view output) {
  const std::uint8_t month = month_of(c);
  if (c.group_filter != 0) {
    const Known g = group_known(c.group);
    // The group field itself accepts any existing group, so the kind is checked here: only a group
    // of kind D can be printed.
    if (!g.found || g.kind != "D") {
      w.select(w.id_of("?LOC:Groep"));
      return false;
    }
    // All numbers are gathered before the first report starts, since each report opens the
    // relation table and fills the REL buffer itself.
    std::vector<std::int32_t> customers;
    {
      const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
      if (!open) return false;
      rt::View view(*Access::RELATIE);
      view.order(&REL.GroepKey);
      view.filter(0, REL.GROEP.name(), rt::data::Condition::Op::Eq, std::int64_t{c.group});
      constexpr int page = 512;
      Status st = view.open();
      if (st == Status::Ok) st = view.first(page);
      // Reads on from the last row of each page until a page is not full. 1100 customers come as
      // 512, 512 and 76; with exactly 512 a second, empty page ends the loop.
      while (st == Status::Ok && view.size() > 0) {
        for (int i = 0; i < view.size(); ++i) customers.push_back(static_cast<const RELATIE&>(view.row(i)).NUMMER.value());
        if (view.size() < page) break;
        st = view.after(view.position(view.size() - 1), page);
      }
      view.close();
    }
    // Output "B" prints straight away without preview and shows no message for a customer without
    // sales.
    for (const std::int32_t customer : customers) ReportOmzetDebiteurVerloop(customer, c.year, month, c.last_price, "B");
    return true;
  }
  if (c.customer_filter != 0) {
    const Known r = relation_known(c.customer);
    if (!r.found || r.kind != "D") {
      w.select(w.id_of("?LOC:Relatie"));
      return false;
    }
    ReportOmzetDebiteurVerloop(c.customer, c.year, month, c.last_price, output);
    return true;
  }
  w.select(w.id_of("?LOC:Relatie"));
  return false;
}

}  // namespace article_trend_detail

rt::ui::PrintOptionsDecl article_trend_options() {
  using namespace article_trend_detail;
  using ui::bind;
  // One object serves the controls and all handlers; each handler holds a shared_ptr to it, so it
  // outlives this function.
  auto c = first_choices();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetOmzetArtikelVerloop";
  d.caption = "Omzetverloop artikelen";
  d.plural = "omzetverloop artikelen";
  d.keep_position = true;
  d.options_before = {
      ui::string("?Tekst1", "Dit overzicht geeft u inzage in het omzetverloop van uw"),
      ui::string("?Tekst2", "artikelen over de 12 voorgaande maanden."),
      period_row(c),
      ui::check("?LOC:Voorraad", "Voorraad informatie tonen *", bind(c->stock)),
      ui::check("?LOC:Regulier", "Alleen voorraad uit reguliere magazijnen", bind(c->regular)),
      ui::check("?LOC:Verborgen", "Verborgen factuurregels opnemen in overzicht **", bind(c->hidden)),
      ui::check("?LOC:FilterGroep", "Toon verloop van slechts één artikelgroep", bind(c->group_filter)),
      group_row(c, "Selecteer een artikelgroep"),
  };
  d.options = {
      ui::row({ui::string("?Noot:Index", "* geïndexeerd"), ui::button("?Button:Index", "Index controleren")}),
      ui::string("?Noot:Verborgen", "** let op voor dubbeltelling bij samengestelde producten"),
  };
  // The window opens in the printer state, which leaves the stock choice locked until the user
  // picks the sheet.
  d.before_show = [c](ui::Window& w) { trend_refresh(w, *c, ui::output_printer); };
  d.on_output = [c](ui::Window& w, std::string_view output) { trend_refresh(w, *c, output); };
  d.on_accepted = [c](ui::Window& w, std::string_view control, std::string_view output) {
    // Checking the indexes changes none of the choices, so no refresh follows and the focus stays
    // where check_indexes put it.
    if (control == "?Button:Index") {
      check_indexes(w, *c);
      return;
    }
    if (!group_typed(w, *c, control, "A")) return;
    trend_refresh(w, *c, output);
  };
  d.report = [c](std::string_view output) {
    // Customer 0 means all customers. The last price is not offered in this window, hence the
    // fixed 0.
    ReportOmzetDebiteurVerloop(0, c->year, month_of(*c), 0, output, c->group, c->stock, c->regular, c->hidden);
  };
  return d;
}

rt::ui::PrintOptionsDecl customer_article_trend_options() {
  using namespace article_trend_detail;
  using ui::bind;
  auto c = first_choices();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetOmzetArtikelDebiteurVerloop";
  d.caption = "Omzetverloop artikelen per klant";
  d.plural = "omzetverloop artikelen per klant";
  d.keep_position = true;
  d.options_before = {
      ui::string("?Tekst1", "Dit overzicht brengt u het aankoopgedrag van uw klanten"),
      ui::string("?Tekst2", "in kaart over de 12 voorgaande maanden."),
      period_row(c),
      ui::check("?LOC:Prijs", "Laatste prijs weergeven", bind(c->last_price)),
      ui::check("?LOC:FilterGroep", "Afdrukken voor alle klanten uit een groep", bind(c->group_filter)),
      group_row(c, "Selecteer een klantgroep"),
      ui::check("?LOC:Filterelatie", "Afdrukken voor slechts één klant", bind(c->customer_filter)),
      ui::row({ui::prompt("Klant:", "?Relatie:Prompt"), ui::entry("?LOC:Relatie", bind(c->customer), "@n_6b").width(8),
               ui::button("?Button:Relatie", "").icon("Icons\\magnifier.ico").tip("Selecteer een klant"),
               ui::string("?REL:Naam", bind(c->customer_name), "@s40")}),
  };
  d.before_show = [c](ui::Window& w) { customer_refresh(w, *c); };
  d.on_accepted = [c](ui::Window& w, std::string_view control, std::string_view) {
    if (!group_typed(w, *c, control, "D")) return;
    // Same rule as for the group: an unknown number opens the lookup, and cancelling that brings
    // the user back to the field without a refresh.
    if (control == "?LOC:Relatie" && c->customer != 0 && !relation_known(c->customer).found && !look_up_customer(*c)) {
      w.select(w.id_of("?LOC:Relatie"));
      return;
    }
    if (control == "?Button:Relatie") look_up_customer(*c);
    customer_refresh(w, *c);
  };
  // The printing itself happens in this step, because it may take many reports and can refuse with
  // false, having put the user on the field to correct. That is why the report handler below is
  // empty.
  d.before_report = [c](ui::Window& w, std::string_view output) { return customer_run(w, *c, output); };
  d.report = [](std::string_view) {};
  return d;
}

}  // namespace ovtrade::statistics

void PresetOmzetArtikelVerloop() {
  // Held until the window closes, so the tables stay open for the lookups made while it is up.
  const rt::OpenGuard tables({Access::GROEP, Access::MAGAZIJN});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::statistics::article_trend_options(), Ovtrade::settings());
}

void PresetOmzetArtikelDebiteurVerloop() {
  const rt::OpenGuard tables({Access::GROEP, Access::RELATIE});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::statistics::customer_article_trend_options(), Ovtrade::settings());
}

void ReportOmzetDebiteurVerloop(std::int32_t customer, std::int16_t year, std::uint8_t month, std::uint8_t last_price,
                                std::string_view output_text, std::int16_t group, std::uint8_t stock,
                                std::uint8_t regular, std::uint8_t hidden) {
  using namespace ovtrade::statistics::article_trend_detail;
  const std::string output = rt::upper(rt::rtrimmed(output_text));
  // "B" prints without preview and "E" makes the sheet; any other text means the printer with a
  // preview.
  const bool batch = output == "B", sheet = output == "E";
  const rt::OpenGuard tables({Access::REGEL, Access::VERKOOPFACTUUR, Access::ARTIKEL, Access::RELATIE, Access::GROEP,
                              Access::PRIJSINKOOP});
  if (!tables) return;
  auto r = std::make_shared<Run>();
  r->customer = customer;
  r->year = year;
  r->month = month >= 1 && month <= 12 ? month : 12;
  r->last_price = last_price != 0;
  // Stock figures exist on the sheet only and give way to the last price, matching the choice of
  // columns in report.
  r->stock = sheet && stock != 0 && !r->last_price;
  r->regular = regular != 0;
  r->group = group;
  r->period = ovlogic::trend_period(r->year, r->month);
  ovlogic::ArticleTrendAnswer answer;
  Status st = Status::Ok;
  {
    ui::WorkProgress progress(sheet ? std::string(CON::EXPORTEXCEL) : std::string("Voorbereiden overzicht"),
                              ui::WorkProgress::Cancellable{.tip = "Annuleer Verwerking", .percent_suffix = "% Voltooid"});
    progress.report(0, 1);
    st = ovlogic::article_trend({.year = r->year, .month = r->month, .customer = customer, .group = group,
                                 .hidden = hidden != 0, .last_price = r->last_price},
                                answer, [&progress](int done, int of) {
                                  progress.report(done, of);
                                  // Returning false asks the computation to stop; it is passed
                                  // each time progress is reported.
                                  return !progress.cancelled();
                                });
  }
  // Tested before the status, so that an interruption by the user is told as such and not as a
  // read error.
  if (answer.cancelled) {
    ovlogic::tell({.title = "Omzetverloop artikelen", .text = "De verwerking is afgebroken; er is geen overzicht gemaakt.",
                   .icon = rt::MessageIcon::Exclamation});
    return;
  }
  if (st != Status::Ok) {
    Access::REGEL->report(rt::FileManager::Operation::Read, st);
    return;
  }
  // Nothing to show prints no empty group.
  if (answer.articles.empty()) {
    if (!batch)
      ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                     .icon = rt::MessageIcon::Exclamation});
    return;
  }
  // Must stay in scope until run_report is done, because the report reads its rows from this
  // table.
  rt::WorkTable work(*Access::OPENPOSTEN);
  if (work.status() != Status::Ok) {
    Access::OPENPOSTEN->report(rt::FileManager::Operation::Open, work.status());
    return;
  }
  {
    // The article codes go in as a whole or not at all. After the first failed insert the loop
    // stops, the commit is skipped, and the rollback removes the rows already added; a failed
    // commit ends the same way.
    rt::Transaction tx({Access::OPENPOSTEN});
    bool written = tx.status() == Status::Ok;
    for (const ovlogic::ArticleTrend& a : answer.articles) {
      if (!written) break;
      OPP.clear();
      OPP.ARTIKEL = a.article;
      written = Access::OPENPOSTEN->try_insert() == Status::Ok;
    }
    if (written) written = tx.commit() == Status::Ok;
    if (!written) {
      tx.rollback();
      ovlogic::tell({.title = "Fout", .text = "Het overzicht kan niet worden bijgewerkt.", .icon = rt::MessageIcon::Exclamation});
      return;
    }
  }
  // Has to follow the insert loop, as it moves the figures out of the answer. The key is copied
  // before the trend is moved, because the pair builds its first member first. Of two trends with
  // the same code the first would stay.
  for (ovlogic::ArticleTrend& a : answer.articles) r->trends.emplace(a.article, std::move(a));
  if (customer != 0) {
    REL.clear();
    REL.NUMMER = customer;
    if (Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) r->customer_name = rt::rtrimmed(REL.NAAM);
    // report cuts this label into heading lines at the moment it is built, so it must be filled
    // before the call below.
    r->address = Ovlogic::GETADRESLABEL(customer, "T", 0, "");
  }
  if (group != 0) {
    GRP.clear();
    GRP.NUMMER = group;
    if (Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok) r->group_name = rt::rtrimmed(GRP.NAAM);
  }
  ovlogic::TableReport t = report(r);
  t.preview = !batch;
  ovlogic::run_report(t, sheet ? ui::output_sheet : ui::output_printer, Ovtrade::settings());
}
