// The economic stock list: per stock article of the run the figures over every warehouse,
// through one walk of the lines in code order, with the economic quantity valued at the
// warehouse price; printed with its total, or as a sheet whose available, economic and value
// columns are formulas over the quantities and the price.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/stock.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/table_report.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/economic_stock.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"

namespace ovtrade::stock {

namespace {

using rt::Decimal;
using Op = rt::data::Condition::Op;

// State of one run, shared by the report's callbacks. The figure columns are bound to these
// fields, so take() overwrites them in place for each row. The callbacks hold the struct by shared
// pointer, which keeps the bound fields alive after economic_stock_report has returned.
struct EconomicRun {
  std::int16_t group = 0;
  ovlogic::StockWalk walk = ovlogic::restarting_stock_walk(0);
  // Figures that taken() worked out and take() has yet to pick up, by article code, so that a
  // listed article need not be worked out twice.
  ovlogic::ArticleFigures<ovlogic::StockFigures> waiting;
  ovlogic::StockFigures figures;
  std::string technical, sold, ordered, economic;
  Decimal price{0}, unit{1}, value{0};
  bool multiply = false;
};

ovlogic::StockFigures figures_of(EconomicRun& s) {
  const std::string code = rt::rtrimmed(ART.CODE);
  // The walk can come back without an answer for a code; that one article is then asked for
  // separately. ART has to hold the article before this is called.
  const std::optional<ovlogic::StockFigures> f = s.walk(code);
  return f ? *f : Ovlogic::GETVOORRAADNEW(0, code, 0, 0);
}

// An article without stock, sales or purchases has nothing to show.
bool taken(EconomicRun& s) {
  // The three quantities are tested one by one and not their outcome: with 5 in stock, 5 sold and
  // nothing ordered the economic quantity is 5 - 5 + 0 = 0, yet the article is listed.
  const ovlogic::StockFigures f = figures_of(s);
  if (f.technical.is_zero() && f.sold.is_zero() && f.on_order.is_zero()) return false;
  s.waiting.keep(rt::rtrimmed(ART.CODE), f);
  return true;
}

void take(EconomicRun& s) {
  // Picks up what taken() kept for this code; figures_of is handed along as the way to get the
  // figures when none are waiting.
  s.figures = s.waiting.take(rt::rtrimmed(ART.CODE), [&s] { return figures_of(s); });
  s.technical = Ovlogic::DECIMAALNAARSTRING(s.figures.technical);
  s.sold = Ovlogic::DECIMAALNAARSTRING(s.figures.sold);
  s.ordered = Ovlogic::DECIMAALNAARSTRING(s.figures.on_order);
  s.economic = Ovlogic::DECIMAALNAARSTRING(s.figures.economic());
  s.price = ART.MAGAZIJNPRIJS.value();
  // A price unit of 0 counts as 1. The sheet reads the same s->unit, so the printed value and the
  // sheet's value columns start from one unit.
  s.unit = ART.EENHEIDPRIJS.value().is_zero() ? Decimal(1) : ART.EENHEIDPRIJS.value();
  s.multiply = ART.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0;
  s.value = ovlogic::warehouse_value(s.price, s.figures.economic(), s.unit, s.multiply);
}

}  // namespace

ovlogic::TableReport economic_stock_report(std::int16_t group) {
  using rt::report::mm;
  using rt::ui::bind;
  auto s = std::make_shared<EconomicRun>();
  s->group = group;

  ovlogic::TableReport t;
  t.procedure = "ReportVoorraadEconomisch";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = "voorraad";
  t.title = "Economische voorraadlijst";
  t.order = &ART.CodeKey;
  ovlogic::stock_report(t);
  // Both conditions are on fields of the article itself; what depends on computed figures is left
  // to taken(). The order by code has to stay, because the walk behind figures_of goes through the
  // lines in that order.
  t.arrange = [group](rt::View& view) {
    view.order(&ART.CodeKey);
    view.filter(0, "VOORRAAD", Op::Ne, std::int64_t{0});
    if (group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{group});
  };
  // The two work as a pair on the same article: the filter computes and keeps the figures, the row
  // callback takes them and fills the bound fields.
  t.filter = [s] { return taken(*s); };
  t.on_row = [s] { take(*s); };
  if (group != 0) t.header_lines = {[group] { return ovlogic::group_heading(group); }};

  const rt::ui::Align right = rt::ui::Align::Right;
  t.columns = {
      {.title = "Artikel", .value = bind(ART.CODE), .width = mm(26)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(36)},
      {.title = "Technisch", .value = bind(s->technical), .width = mm(20), .align = right},
      {.title = "Verkopen", .value = bind(s->sold), .width = mm(20), .align = right},
      {.title = "Inkopen", .value = bind(s->ordered), .width = mm(20), .align = right},
      {.title = "Economisch", .value = bind(s->economic), .width = mm(22), .align = right},
      {.title = "Magazijnprijs", .value = bind(s->price), .picture = "@n10.2b", .width = mm(26), .align = right},
      {.title = "Waarde", .value = bind(s->value), .picture = "@n-13.2b", .width = mm(22), .align = right},
  };
  // Columns count from 0 here: 6 is Magazijnprijs, where the label stands, and 7 is Waarde, which
  // is summed. Inserting a column before these means moving both numbers.
  t.total = ovlogic::ReportTotal{.label = [] { return "Totaal: " + rt::rtrimmed(GLO::ADMINMUNT.get()); },
                                 .label_column = 6,
                                 .sums = {{.column = 7, .of = bind(s->value), .picture = "@n-14.2b"}}};

  t.sheet_heading = [group] {
    std::vector<std::string> row{"Economische voorraadlijst", ""};
    if (group != 0) row.push_back(ovlogic::article_group_name(group) + " (" + std::to_string(group) + ")");
    return row;
  };
  t.sheet_heading_gap = 1;  // the titles in row 3
  // Row 1 is the heading and row 3 the column titles, pushed down by the gap of one; a different
  // gap changes the 3.
  t.sheet_titles = [](std::int32_t ole) {
    Ovlogic::EXCELRIJVET(ole, 1);
    Ovlogic::EXCELRIJVET(ole, 3);
  };
  // These become the sheet's columns A to H. Beschikbaar (E) and Economisch (G) have no value here
  // because sheet_row puts formulas in them.
  t.sheet = {
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(ART.CODE); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); },
       .cell_format = "A"},
      {.title = "Technisch", .width = 12, .value = [s] { return s->figures.technical.to_string(); }},
      {.title = "Verkopen", .width = 12, .value = [s] { return s->figures.sold.to_string(); }},
      {.title = "Beschikbaar", .width = 12},
      {.title = "Inkopen", .width = 12, .value = [s] { return s->figures.on_order.to_string(); }},
      {.title = "Economisch", .width = 12},
      {.title = "Eenheid", .width = 8, .format = "@", .value = [] { return rt::rtrimmed(ART.EENHEID); }, .cell_format = "A"},
  };
  // The sheet computes what follows from the quantities and the price, so that a changed
  // figure counts through.
  t.sheet_row = [](std::int32_t ole, std::int32_t row) {
    // Cell columns count from 1, unlike those of the printed total. For row 4 this gives E4
    // =(C4-D4) and G4 =(C4-D4+F4): with 10 in stock, 4 sold and 3 ordered, 6 and 9. The letters
    // depend on the column order above.
    const std::string r = std::to_string(row);
    Ovlogic::EXCELCEL(ole, row, 5, Ovlogic::Formula("=(C" + r + "-D" + r + ")"));
    Ovlogic::EXCELCEL(ole, row, 7, Ovlogic::Formula("=(C" + r + "-D" + r + "+F" + r + ")"));
  };
  // The value of the economic stock, its seventh column.
  ovlogic::add_stock_value_columns(t, {.quantity_column = 7,
                                       .price = [s] { return s->price.to_string(); },
                                       .unit = [s] { return s->unit.to_string(); },
                                       .multiply = [s] { return s->multiply; }});
  return t;
}

}  // namespace ovtrade::stock

// The guard is a local made before the run, so the tables stay open until run_report has returned.
void ReportVoorraadEconomisch(std::int16_t group, std::string_view output) {
  // The lines, read for every article, open for the run.
  const rt::OpenGuard tables({*Access::REGEL, *Access::VOORRAAD, *Access::GROEP}, {.report = false});
  (void)ovlogic::run_report(ovtrade::stock::economic_stock_report(group), output, Ovtrade::settings());
}
