/*
 * Lists the purchase order lines still to be placed or received, as a full list, as a summary of
 * one line per order, or as a sheet. The options window passes its choices to
 * ReportLopendeInkoopOrders, which builds a table report over the view set up by
 * open_purchase_orders_view. For each line read, take_line brings one shared Running up to date,
 * and the columns, footers and sheet cells read their values from it or from the table buffers.
 * The totals per order depend on the view delivering an order's lines one after another.
 */
#include "ovtrade/purchasing/open_purchase_orders.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace open_orders {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// The view's tables after the lines (0).
constexpr int table_order = 1;

// What the report keeps while it reads: the line's figures, its order's and the grand total.
struct Running {
  // Starts at a value meant to match no order, so that the first line read opens a new one.
  std::int32_t last_order = -1;
  bool first_line = false;
  bool foreign = false;
  std::string number;    // LOC:Nummer, "12345-01"
  std::string status;    // LOC:Status, 'P' or 'O'
  std::string quantity;  // LOC:Aantal: what is still to come
  Decimal line_base;     // the line's amount in the administration's currency
  // These two are in different currencies: order_total in the order's own, grand_total in the
  // administration's, since orders in several currencies can only be added up after conversion.
  Decimal order_total, grand_total;
  // The order's columns of the full list, on its first line only.
  std::string shown_number, shown_status, supplier;
  rt::DateNum date = 0, delivery = 0;
};

// A blank currency is the administration's own.
bool foreign_order() {
  // Blanks and letter case do not count in the comparison: "eur" against an administration in
  // "EUR" is not foreign.
  const std::string code = trimmed(IKO.VALUTA.str());
  return !code.empty() && rt::collate_nocase(code, trimmed(GLO::ADMINVALUTA.get())) != 0;
}

// Always the currency table's rate, rounded to cents line by line; an order whose currency the
// table lacks converts at 0.
Decimal in_base(const Decimal& amount, bool foreign) {
  // The rate multiplies: 33.33 at 0.9 is 29.997, so 30.00. Three such lines add up to 90.00, where
  // converting their sum of 99.99 would give 89.99; the grand total thus agrees with the line
  // amounts on the sheet.
  return foreign ? ovlogic::ROUND(amount * VAL.KOERS.value(), ovlogic::cent()) : amount;
}

std::string status_letter(std::int64_t status) {
  // The view selects a range of statuses, so one lying between these two would be listed with a
  // blank letter.
  return status == status_to_place ? "P" : status == status_to_receive ? "O" : "";
}

// Runs once for each line, with IKO, REG, REL and VAL holding that line and its joined rows. A
// change of order is seen by comparing with the previous line's order, so lines of one order that
// came apart would start its total afresh.
void take_line(Running& r) {
  const std::int32_t id = IKO.ID.value();
  r.first_line = id != r.last_order;
  if (r.first_line) {
    r.last_order = id;
    // Must come before this line's amount is added below; the grand total is never reset.
    r.order_total = Decimal(0);
  }
  r.number = shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value());
  r.status = status_letter(IKO.STATUS.value());
  // Ordered less already delivered: 10 ordered and 4 delivered shows 6. The sheet shows the
  // ordered 10 instead.
  r.quantity = Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value() - REG.REEDSGELEVERD.value());
  r.foreign = foreign_order();
  r.line_base = in_base(REG.BEDRAG.value(), r.foreign);
  // Kept unconverted because the footer prints it beside the order's own currency sign. Lines of
  // 100.00 and 50.00 at 0.9 make an order total of 150.00 and add 135.00 to the grand total.
  r.order_total += REG.BEDRAG.value();
  r.grand_total += r.line_base;
  // From the second line on, the order's columns are emptied, the dates by 0, which their picture
  // prints as blank. The plain number and status stay filled for the sheet and the summary.
  r.shown_number = r.first_line ? r.number : std::string();
  r.shown_status = r.first_line ? r.status : std::string();
  r.supplier = r.first_line ? trimmed(REL.NAAM.str()) : std::string();
  r.date = r.first_line ? IKO.DATUM : 0;
  r.delivery = r.first_line ? IKO.LEVERDATUM : 0;
}

std::string date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

std::string figure(const Decimal& d) { return d.to_string(); }

// The number text without the blanks a picture puts before it.
std::string bare(const std::string& text) {
  // Without the npos test, a text of blanks alone would make substr throw.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : trimmed(text.substr(first));
}

// The sheet's columns: one row per line, the ordered quantity, the amounts in the
// administration's currency and, for a foreign order, in its own with its rate.
std::vector<ovlogic::SheetColumn> sheet_columns(const std::shared_ptr<Running>& r) {
  const std::string base = trimmed(GLO::ADMINMUNT.get());
  // Wraps a cell so that it stays empty for an order in the administration's currency. The test is
  // made when the cell is written, after take_line has set the flag for that line.
  const auto foreign_only = [r](std::function<std::string()> value) {
    return [r, value] { return r->foreign ? value() : std::string(); };
  };
  return {
      {.title = "Order", .width = 11, .value = [r] { return r->number; }, .cell_format = "A"},
      {.title = "Status", .width = 6, .value = [r] { return r->status; }, .cell_format = "A"},
      {.title = "Datum", .width = 11, .value = [] { return date_text(IKO.DATUM); }, .cell_format = "A"},
      {.title = "Leverdatum", .width = 11, .value = [] { return date_text(IKO.LEVERDATUM); }, .cell_format = "A"},
      {.title = "Leverancier", .width = 30, .format = "@", .value = [] { return trimmed(REL.NAAM.str()); }},
      {.title = "Plaats", .width = 30, .format = "@", .value = [] { return trimmed(REL.PLAATS.str()); }},
      {.title = "Referentie", .width = 30, .format = "@", .value = [] { return trimmed(IKO.REFERENTIE.str()); }},
      {.title = "Opmerking", .width = 30, .format = "@", .value = [] { return trimmed(IKO.OPMERKING.str()); }},
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return trimmed(REG.ARTIKEL.str()); }},
      {.title = "Omschrijving", .width = 30, .format = "@", .value = [] { return trimmed(REG.OMSCHRIJVING.str()); }},
      {.title = "Aantal", .width = 8, .value = [] { return bare(Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value())); }},
      {.title = "Prijs in " + base, .width = 11, .format = "#.##0,00",
       .value = [r] { return figure(in_base(REG.PRIJS.value(), r->foreign)); }, .cell_format = "D2b"},
      {.title = "Korting in %", .width = 11, .value = [] { return figure(REG.KORTING.value()); }, .cell_format = "D2b"},
      {.title = "Totaal in " + base, .width = 11, .format = "#.##0,00", .value = [r] { return figure(r->line_base); },
       .cell_format = "D2b"},
      {.title = "", .width = 2},
      {.title = "Prijs in v.v.", .width = 11, .format = "#.##0,00",
       .value = foreign_only([] { return figure(REG.PRIJS.value()); }), .cell_format = "D2b"},
      {.title = "Totaal v.v.", .width = 11, .format = "#.##0,00",
       .value = foreign_only([] { return figure(REG.BEDRAG.value()); }), .cell_format = "D2b"},
      {.title = "", .width = 1, .value = foreign_only([] { return trimmed(VAL.MUNT.str()); }), .cell_format = "A"},
      {.title = "Koers", .width = 11, .format = "##0,000000",
       .value = foreign_only([] { return figure(VAL.KOERS.value()); }), .cell_format = "D6b"},
  };
}

ovlogic::TableReport report(std::uint8_t status, bool summary, std::int32_t supplier) {
  using rt::report::mm;
  using ui::bind;
  auto r = std::make_shared<Running>();
  // Status 0 selects both kinds by spanning the range from one to the other; another status
  // becomes a range of one, so 4 gives 4 to 4.
  const std::uint8_t low = status == 0 ? status_to_place : status;
  const std::uint8_t high = status == 0 ? status_to_receive : status;
  ovlogic::TableReport t;
  t.procedure = "ReportLopendeInkoopOrders";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "lopende inkooporders";
  t.caption = "Voortgang ...";
  t.title = "Lopende inkooporders";
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.order = &REG.InkoopKey;
  t.arrange = [low, high, supplier](rt::View& view) { open_purchase_orders_view(view, low, high, supplier); };
  t.on_row = [r] { take_line(*r); };
  t.sheet = sheet_columns(r);
  // Sheet columns count from 1: the word goes under "Korting in %" and the sum under the converted
  // total. A column inserted before them in sheet_columns shifts both numbers.
  t.sheet_totals = {{.column = 13, .text = [] { return std::string("Totaal"); }}, {.column = 14, .sum = true}};

  const auto rate_label = [r] { return std::string(r->foreign ? "Koers:" : ""); };
  const auto rate = [r] {
    static const rt::Picture picture = *rt::Picture::parse("@n12.6");
    return r->foreign ? trimmed(picture.format(VAL.KOERS.value())) : std::string();
  };
  const ui::Align right = ui::Align::Right;
  std::vector<int> x;  // each column's left edge, then the right edge of the last
  // Turns widths into edges: 16, 10 and 17 mm give 0, 16, 26 and 43 mm, one more edge than there
  // are columns. The footers are placed by these edges, so each list must repeat the widths of the
  // columns declared after it.
  const auto place = [&x](const std::vector<int>& widths) {
    x = {0};
    for (int w : widths) x.push_back(x.back() + mm(w));
  };
  if (!summary) {
    // Within the page's 190 mm, the title "Status" clear of "Datum".
    place({16, 10, 17, 17, 26, 17, 32, 13, 16, 8, 18});
    t.columns = {
        {.title = "Order", .value = bind(r->shown_number), .width = mm(16)},
        {.title = "Status", .value = bind(r->shown_status), .width = mm(10)},
        {.title = "Datum", .value = bind(r->date), .picture = "@d06-b", .width = mm(17)},
        {.title = "Leverdatum", .value = bind(r->delivery), .picture = "@d06-b", .width = mm(17)},
        {.title = "Leverancier", .value = bind(r->supplier), .width = mm(26)},
        {.title = "Artikel", .value = bind(REG.ARTIKEL), .width = mm(17)},
        {.title = "Omschrijving", .value = bind(REG.OMSCHRIJVING), .width = mm(32)},
        {.title = "Aantal", .value = bind(r->quantity), .width = mm(13), .align = right},
        {.title = "Prijs", .value = bind(REG.PRIJS), .picture = "@n-12.2b", .width = mm(16), .align = right},
        {.title = "", .value = bind(REG.KORTING), .picture = "@n3b", .width = mm(8), .align = right},
        {.title = "Bedrag", .value = bind(REG.BEDRAG), .picture = "@n-14.2", .width = mm(18), .align = right},
    };
  } else {
    // The order's own line; the lines are read and totalled but not shown.
    place({16, 10, 17, 17, 40, 40, 20, 6, 18});
    // Binds the plain number and status, as these are printed in the order's footer, after its
    // last line, when the shown_ fields are already empty for an order of several lines.
    t.columns = {
        {.title = "Order", .value = bind(r->number), .width = mm(16)},
        {.title = "Status", .value = bind(r->status), .width = mm(10)},
        {.title = "Datum", .value = bind(IKO.DATUM), .picture = "@d06-b", .width = mm(17)},
        {.title = "Leverdatum", .value = bind(IKO.LEVERDATUM), .picture = "@d06-b", .width = mm(17)},
        {.title = "Leverancier", .value = bind(REL.NAAM), .width = mm(40)},
        {.title = "Referentie", .value = bind(IKO.REFERENTIE), .width = mm(40)},
        {.title = "", .value = bind(rate, nullptr), .width = mm(20), .align = right},
        {.title = "", .value = bind(VAL.MUNT), .width = mm(6)},
        {.title = "Bedrag", .value = bind(r->order_total), .picture = "@n-14.2", .width = mm(18), .align = right},
    };
  }

  // Copies x, so it has to be set after place has filled the edges.
  t.shape = [r, x, summary, rate_label, rate](rt::report::Report& page) {
    using namespace rt::report;
    // The index of the amount column: 12 edges give 10 in the full list, 10 edges give 8 in the
    // summary. Counting back from it lets both layouts share the code for the closing totals.
    const std::size_t last = x.size() - 2;
    std::vector<Control> order_footer;
    // The dates fit their columns in the smaller size.
    page.font.size = 8;
    if (summary) {
      for (Band& b : page.bands)
        if (b.name == "DETAIL") {
          // The detail controls move to the order's footer and the detail band is hidden, so an
          // order prints once, when its total is complete.
          order_footer = b.controls;
          b.hidden = true;
        }
      // The rate's prompt before the rate, at the top of the band.
      order_footer.push_back(value(bind(rate_label, nullptr), "", cell(x, 5)).right());
      // x[6] is the left edge of the rate, at 140 mm. The prompt runs from 126 to 139 mm, over the
      // end of the reference column, leaving 1 mm before the rate.
      order_footer.back().at.x = x[6] - mm(14);
      order_footer.back().at.width = mm(13);
    } else {
      order_footer = {
          value(bind(rate_label, nullptr), "", cell(x, 5)).right(),
          value(bind(rate, nullptr), "", cell(x, 6)).right(),
          text("Totaal", cell(x, last - 3, 2)).right().bold(),
          value(bind(VAL.MUNT), "", cell(x, last - 1)).right().bold(),
          value(bind(r->order_total), "@n-14.2", cell(x, last)).right().bold(),
      };
      // Lowers the texts below the rule at 20; the rule is added after the loop so that it keeps
      // its own height.
      for (Control& c : order_footer) c.at.y = 60;
      order_footer.push_back(line(x[last - 3], 20, x.back(), 20));
    }
    Band footer = band("ORDERTOTAAL", summary ? 200 : 300, std::move(order_footer));
    Band end = band("EINDE", 400, {
        line(x[last - 3], 40, x.back(), 40),
        text(summary ? "Totaal" : "Totaal generaal", {cell(x, last - 3, 2).x, 100, cell(x, last - 3, 2).width, 0}).bold(),
        value(bind([] { return trimmed(GLO::ADMINMUNT.get()); }, nullptr), "",
              {cell(x, last - 1).x, 100, cell(x, last - 1).width, 0}).right().bold(),
        value(bind(r->grand_total), "@n-14.2", {cell(x, last).x, 100, cell(x, last).width, 0}).right().bold(),
    });
    // The whole run is one group, whose footer closes the list.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
    // Added after the group of the whole run, so it lies inside it and the last order's total
    // comes before the grand total. It breaks on the same ID by which take_line resets
    // order_total.
    page.groups.push_back(group("ORDER", bind(IKO.ID), band("", 0, {}), std::move(footer)));
  };
  return t;
}

// The window's choices, bound to its controls; status 0 stands for both kinds.
struct Options {
  std::uint8_t summary = 0;
  std::uint8_t status = 0;
};

}  // namespace open_orders

// The order's conditions go with the reading of the orders, so that only selected orders have
// their lines read.
void open_purchase_orders_view(rt::View& view, std::uint8_t low, std::uint8_t high, std::int32_t supplier) {
  using open_orders::Op;
  using open_orders::table_order;
  // Has to be the first join: table_order is its number, and the two joins below find the supplier
  // and currency through the order's fields.
  view.join(*Access::INKOOPORDER, IKO.IDkey, {"INKOOPID"}, true);
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, table_order);
  view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"}, false, table_order);
  // Sorts by the order's status key first and the lines' purchase key within it, which keeps an
  // order's lines together for take_line and the ORDER group.
  view.order_through(table_order, *Access::INKOOPORDER->def().find_key("StatusKey"),
                     *Access::REGEL->def().find_key("InkoopKey"), 0);
  // Leaves out lines that already have a MAGAZIJNDATUM, so a partly received order appears with
  // its remaining lines.
  view.filter(0, "MAGAZIJNDATUM", Op::Eq, std::int64_t{0});
  view.filter(table_order, "STATUS", Op::Ge, std::int64_t{low});
  view.filter(table_order, "STATUS", Op::Le, std::int64_t{high});
  if (supplier != 0) view.filter(table_order, "RELATIE", Op::Eq, std::int64_t{supplier});
}

rt::ui::PrintOptionsDecl open_purchase_orders_options(std::int32_t supplier) {
  namespace ui = rt::ui;
  auto o = std::make_shared<open_orders::Options>();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetLopendeInkoopOrders";
  d.caption = "Lopende inkooporders";
  d.output_prompt = "Uitvoer:";
  d.options_before = {
      ui::row({ui::prompt("Status:"),
               ui::drop_list("?LOC:STATUS", ui::bind(o->status), "Beide|#0|Nog te plaatsen|#2|Nog te ontvangen|#4")
                   .width(80)}),
      ui::check("?LOC:VERKORT", "Verkorte lijst afdrukken", ui::bind(o->summary)).tip("Alleen ordertotalen tonen"),
  };
  // Choosing the sheet clears the tick as well as disabling the box; on returning to print, the
  // box is enabled again but stays unticked.
  d.on_output = [o](ui::Window& w, std::string_view output) {
    // The summary is only ever printed.
    if (output == ui::output_sheet) o->summary = 0;
    w.enable(w.id_of("?LOC:VERKORT"), output != ui::output_sheet);
  };
  d.report = [o, supplier](std::string_view output) {
    ReportLopendeInkoopOrders(o->status, o->summary, supplier, output);
  };
  return d;
}

}  // namespace ovtrade::purchasing

void PresetLopendeInkoopOrders(std::int32_t supplier) {
  ovlogic::run_print_options(ovtrade::purchasing::open_purchase_orders_options(supplier), Ovtrade::settings());
}

void ReportLopendeInkoopOrders(std::uint8_t status, std::uint8_t summary, std::int32_t supplier,
                               std::string_view output) {
  // The summary is dropped for a sheet here too, for callers that do not come through the options
  // window. An output other than the sheet is passed on as "P".
  const bool sheet = output == rt::ui::output_sheet;
  ovlogic::run_report(ovtrade::purchasing::open_orders::report(status, summary != 0 && !sheet, supplier),
                      sheet ? output : std::string_view("P"), Ovtrade::settings());
}
