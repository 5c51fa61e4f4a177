/*
 * Lists processed purchase orders that have goods received but no booked invoice, printed or as a
 * sheet. The options window calls one of two report functions; both build the same table report
 * and hand it to ovlogic::run_report. For an order from the view, the filter looks for received
 * lines, and the row step computes the value and number shown. These steps read the shared table
 * buffers, so IKO must hold the current order when received_value_in_base is called.
 */
#include "ovtrade/purchasing/invoices_to_receive.h"

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/report_customer.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/picture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/open_view.h"
#include "runtime/report/page.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace to_receive {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// The computed figures of the current order. The columns bind to these fields, so the row must
// live as long as the report; the lambdas that capture its shared pointer see to that.
struct OrderRow {
  Decimal value;
  std::string number;
};

// 0 means no date and gives an empty text.
std::string date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

// An order whose invoice came: booked on it, or its row of the invoices to receive booked.
bool invoice_booked() { return IKO.FACTUUR.value() != 0 || TOF.BOEKSTUK.value() != 0; }

// Declares the print columns and the sheet columns side by side; a column added to one does not
// appear in the other by itself.
ovlogic::TableReport report(std::int32_t supplier) {
  using rt::report::mm;
  using ui::bind;
  auto row = std::make_shared<OrderRow>();
  ovlogic::TableReport t;
  t.procedure = "ReportTeOntvangenFacturen";
  t.access = Access::INKOOPORDER;
  t.relate = Relate::INKOOPORDER;
  t.plural = "nog te ontvangen facturen";
  t.caption = "Nog te ontvangen facturen";
  t.title = "Nog te ontvangen facturen";
  t.when_empty = ovlogic::WhenEmpty::Notice;
  t.order = &IKO.StatusKey;
  // The second table, found by the order's ID, supplies BOEKSTUK, which invoice_booked tests in
  // the filter.
  t.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}},
             {.table = Access::TEONTVANGENFACTUREN, .key = &TOF.InkoopKey, .fields = {"ID"}}};
  t.arrange = [supplier](rt::View& view) {
    view.order(&IKO.StatusKey);
    // What the order itself can tell narrows the reading here; the linked booking and the received
    // lines need other tables and are left to t.filter.
    view.filter(0, "STATUS", Op::Eq, std::int64_t{status_processed});
    view.filter(0, "FACTUUR", Op::Eq, std::int64_t{0});
    if (supplier != 0) view.filter(0, "RELATIE", Op::Eq, std::int64_t{supplier});
  };
  // Every variant asks for goods received: an order without a received line owes no invoice.
  t.filter = [] { return !invoice_booked() && received_value_in_base().has_value(); };
  // The value is worked out again here, as the filter keeps just its yes or no.
  t.on_row = [row] {
    row->value = received_value_in_base().value_or(Decimal(0));
    row->number = shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value());
  };
  if (supplier != 0) {
    // The name is fetched once, while the report is built, and kept in the header text. If the
    // file does not open or the number is not found, the header shows the number without a name.
    const std::string who = "Crediteur: " + std::to_string(supplier) + "  " + [supplier] {
      const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
      REL.clear();
      REL.NUMMER = supplier;
      return open && Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok ? trimmed(REL.NAAM.str())
                                                                                      : std::string();
    }();
    t.header_lines = {[who] { return who; }};
  }
  t.columns = {
      {.title = "Ordernr.", .value = bind(row->number), .width = mm(22)},
      {.title = "Datum", .value = bind(IKO.DATUM), .picture = "@d06-b", .width = mm(22)},
      {.title = "Crediteur", .value = bind(IKO.RELATIE), .picture = "@n8", .width = mm(20), .align = ui::Align::Right},
      {.title = "Naam", .value = bind(REL.NAAM), .width = mm(80)},
      {.title = "Totaal", .value = bind(row->value), .picture = "@n-14.2", .width = mm(26), .align = ui::Align::Right},
  };
  // Columns count from 0 here: the label stands under Naam (3), the sum under Totaal (4). The
  // sheet's totals below count from 1, so there the amount is column 6.
  t.total = ovlogic::ReportTotal{.label = [] { return "Totaal " + trimmed(GLO::ADMINMUNT.get()); },
                                 .label_column = 3,
                                 .sums = {{.column = 4, .of = bind(row->value), .picture = "@n-14.2"}}};
  t.sheet = {
      {.title = "Order", .width = 12, .value = [row] { return row->number; }, .cell_format = "A"},
      {.title = "Datum", .width = 12, .value = [] { return date_text(IKO.DATUM); }, .cell_format = "A"},
      {.title = "Leverdatum", .width = 12, .value = [] { return date_text(IKO.LEVERDATUM); }, .cell_format = "A"},
      {.title = "Crediteur", .width = 12, .value = [] { return std::to_string(IKO.RELATIE.value()); }},
      {.title = "Naam", .width = 30, .value = [] { return trimmed(REL.NAAM.str()); }, .cell_format = "A"},
      {.title = "Totaal in " + trimmed(GLO::ADMINMUNT.get()), .width = 12, .format = "#.##0,00",
       .value = [row] { return row->value.to_string(); }, .cell_format = "D2b"},
  };
  t.sheet_titles = [](std::int32_t ole) { Ovlogic::EXCELRIJVET(ole, 1); };
  t.sheet_totals = {{.column = 6, .sum = true}};
  t.sheet_totals_bold = true;
  return t;
}

bool look_up_creditor() {
  return ovlogic::call_window([] { SelectRelatie("C"); }, ui::Request::Select) == ui::Response::Completed;
}

struct Choices {
  ovlogic::ReportCustomer supplier;
};

}  // namespace to_receive

std::optional<rt::Decimal> received_value_in_base() {
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(IKO.VALUTA.str(), IKO.KOERS.value());
  // A currency without a rate leaves the order at 0, as the list has always shown it.
  const ovlogic::CurrencyRate used = rate ? *rate : ovlogic::CurrencyRate{.rate = rt::Decimal(0)};
  rt::FileManager& lines = *Access::REGEL;
  // This runs in the middle of reading the orders, hence the request to keep the position. A
  // failed open gives none, the same answer as no received line, so the filter drops the order.
  const rt::OpenGuard open(lines, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return std::nullopt;
  rt::View view(lines);
  view.order(&REG.InkoopKey);
  view.filter(0, "INKOOPID", rt::data::Condition::Op::Eq, std::int64_t{IKO.ID.value()});
  // A line counts as received once its MAGAZIJNDATUM is set: of lines of 100.00 and 40.00 with a
  // date and 25.00 without, the first two are added.
  view.filter(0, "MAGAZIJNDATUM", rt::data::Condition::Op::Ne, std::int64_t{0});
  view.fields({&REG.BEDRAG});
  const rt::OpenView reading(view);
  // Stays empty until a line is added, which keeps received lines of amount 0 (total 0, listed)
  // apart from no received lines (none, left out).
  std::optional<rt::Decimal> total;
  constexpr int page = 256;
  rt::data::Status st = view.first(page);
  while (st == rt::data::Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& line = static_cast<const REGEL&>(view.row(i));
      total = total.value_or(rt::Decimal(0)) + ovlogic::to_base(line.BEDRAG.value(), used);
    }
    // A short page is the last: 300 lines come as 256 and 44, and the loop stops there. With
    // exactly 256, a second read finds nothing and ends it.
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  return total;
}

rt::ui::PrintOptionsDecl invoices_to_receive_options() {
  namespace ui = rt::ui;
  // Shared by the callbacks below, which run after this function has returned.
  auto c = std::make_shared<to_receive::Choices>();
  ui::PrintOptionsDecl d;
  d.procedure = "PresetTeOntvangenFacturen";
  d.caption = "Afdrukken nog te ontvangen facturen";
  d.keep_position = true;
  d.options_before = {
      ui::prompt("De functie is gekoppeld aan de module inkoop. Dit overzicht"),
      ui::prompt("toont u de inkooporders die zijn binnengemeld waarvan de"),
      ui::prompt("facturen nog niet zijn ingeboekt (of gekoppeld)."),
  };
  d.options = ovlogic::customer_option(c->supplier, "Toon overzicht voor slechts één crediteur");
  d.before_show = [c](ui::Window& w) {
    ovlogic::show_customer_option(w, c->supplier);
    w.set_text(w.id_of("?Klant:Prompt"), "Crediteur:");
    w.set_tooltip(w.id_of("?Button:Relatie"), "Selecteer een crediteur");
    w.set_tooltip(w.id_of("?LOC:Relatie"), "Geef hier een geldig crediteurennummer op");
  };
  d.on_accepted = [c](ui::Window& w, std::string_view control, std::string_view) {
    ovlogic::customer_option_accepted(w, c->supplier, control, to_receive::look_up_creditor);
  };
  d.report = [c](std::string_view output) {
    // A number left in the field counts only while the option for one creditor is on; otherwise 0
    // is passed.
    const std::int32_t supplier = c->supplier.only_one != 0 ? c->supplier.number : 0;
    if (output == ui::output_sheet) ExcelTeOntvangenFacturen(supplier);
    else ReportTeOntvangenFacturen(supplier);
  };
  return d;
}

}  // namespace ovtrade::purchasing

void PresetTeOntvangenFacturen() {
  ovlogic::run_print_options(ovtrade::purchasing::invoices_to_receive_options(), Ovtrade::settings());
}

void ReportTeOntvangenFacturen(std::int32_t supplier) {
  ovlogic::run_report(ovtrade::purchasing::to_receive::report(supplier), "P", Ovtrade::settings());
}

// Takes the printed report's declaration and changes its procedure name and caption; the output
// passed to run_report makes it a sheet.
void ExcelTeOntvangenFacturen(std::int32_t supplier) {
  auto t = ovtrade::purchasing::to_receive::report(supplier);
  t.procedure = "ExcelTeOntvangenFacturen";
  t.caption = "Exporteren naar Microsoft Excel";
  ovlogic::run_report(t, rt::ui::output_sheet, Ovtrade::settings());
}
