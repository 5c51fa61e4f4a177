/*
 * Lists invoice lines of one status on paper or in a sheet by filling in a declarative
 * ovlogic::TableReport. The two global procedures take the status from the VERKOOPFACTUUR buffer;
 * from there it travels as a parameter through the options window, or directly, to report(). The
 * callbacks of a run share one ToInvoice: arrange() reads the selection from it, take_line()
 * updates its figures as rows arrive, and the columns, sheet cells and bands show them beside the
 * dictionary buffers. The totals depend on rows arriving grouped by invoice, so the view's order
 * and the report's groups must agree.
 */
#include "ovtrade/invoicing/to_invoice_report.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/report_customer.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::invoicing {

namespace to_invoice_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// The view's invoices, after the lines (0).
constexpr int table_invoice = 1;

// A blank currency is the administration's own.
bool foreign_invoice() {
  // Trailing blanks and case are ignored, so a code "eur " does not count as foreign when the
  // administration's currency is "EUR".
  const std::string_view code = rt::rtrim(VKF.VALUTA.str());
  return !code.empty() && rt::collate_nocase(code, rt::rtrimmed(GLO::ADMINVALUTA.get())) != 0;
}

// Takes the rate from the VALUTA buffer, so it is valid only while the invoice's own currency row
// is loaded there, as it is during take_line().
Decimal in_base(const Decimal& amount, bool foreign) {
  return ovlogic::to_base(amount, ovlogic::CurrencyRate{.code = rt::rtrimmed(VKF.VALUTA), .rate = VAL.KOERS.value(),
                                                        .rounding = Decimal(0), .base = !foreign});
}

// What the report keeps while it reads: the line's figures, the invoice's total and the grand
// total.
struct ToInvoice {
  // Status and customer are set before the view is arranged. Zero means different things in them:
  // status 0 is a real selection, customer 0 means no selection.
  std::uint8_t status = 0;
  std::int32_t customer = 0;
  // Invoice of the previous line; -1 before the first, so that the first line counts as a new
  // invoice.
  std::int32_t last_invoice = -1;
  bool foreign = false;
  std::string quantity;  // LOC:Aantal
  // The two base amounts and the grand total are in the administration's currency, invoice_total
  // in the invoice's own.
  Decimal price_base, amount_base, invoice_total, grand_total;
};

// Runs per row, after the buffers hold the line with its invoice and currency. Lines of 10 and 20
// on one invoice and 7 on the next, all in the home currency, make invoice_total 10, 30, 7 and
// grand_total 10, 30, 37.
void take_line(ToInvoice& r) {
  const std::int32_t id = VKF.ID.value();
  if (id != r.last_invoice) {
    r.last_invoice = id;
    r.invoice_total = Decimal(0);
  }
  r.quantity = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value()), 11);
  r.foreign = foreign_invoice();
  r.price_base = in_base(REG.PRIJS.value(), r.foreign);
  r.amount_base = in_base(REG.BEDRAG.value(), r.foreign);
  // Added unconverted, because the footer prints it beside the invoice's currency; the grand total
  // mixes invoices and therefore needs the converted amount.
  r.invoice_total += REG.BEDRAG.value();
  r.grand_total += r.amount_base;
}

// The lines of the invoices of the status, each invoice's together in its line order.
void arrange(rt::View& view, const ToInvoice& r) {
  // This join must stay first: its place makes the invoice table 1, the number the next two joins
  // hang on and the filters below refer to.
  view.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, table_invoice);
  view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"}, false, table_invoice);
  // The lines in the order of their invoices and, within each, of the invoice: the open
  // invoices' status 0 is in no status key.
  view.order(&REG.FactuurKey);
  // The status is the caller's, never what the buffer happens to hold when the run starts.
  view.filter(table_invoice, "STATUS", Op::Eq, std::int64_t{r.status});
  // Customer 0 leaves the condition out altogether instead of looking for a relation numbered 0.
  if (r.customer != 0) view.filter(table_invoice, "RELATIE", Op::Eq, std::int64_t{r.customer});
  if (GLO::ALLEENEIGENORDERSFACTUREN.load() != 0)
    view.filter(table_invoice, "RAYON", Op::Eq, ovlogic::own_region(), true);
}

std::string figure(const Decimal& d) { return d.to_string(); }

ovlogic::TableReport report(std::uint8_t status, std::int32_t customer) {
  using rt::report::mm;
  using ui::bind;
  // Shared because the callbacks run after report() has returned; their copies of the pointer keep
  // it alive. A new one for each call also gives the grand total its zero, as nothing else resets
  // it.
  auto r = std::make_shared<ToInvoice>();
  r->status = status;
  r->customer = customer;
  ovlogic::TableReport t;
  t.procedure = "ReportNogTeFactureren";
  t.access = Access::REGEL;
  t.relate = Relate::REGEL;
  t.plural = "nog te factureren";
  t.title = "Nog te factureren";
  t.order = &REG.FactuurKey;
  t.arrange = [r](rt::View& view) { arrange(view, *r); };
  t.on_row = [r] { take_line(*r); };
  const ui::Align right = ui::Align::Right;
  const std::vector<int> widths = {22, 62, 18, 12, 22, 14, 24};
  // Left edges of the columns plus the right edge of the last: in millimetres 0, 22, 84, 102, 114,
  // 136, 150 and 174. Seven widths give eight positions, and x.back() is the full width used by
  // the boxes and rules.
  std::vector<int> x = {0};
  for (int w : widths) x.push_back(x.back() + mm(w));
  t.columns = {
      {.title = "Artikel", .value = bind(REG.ARTIKEL), .width = mm(widths[0])},
      {.title = "Omschrijving", .value = bind(REG.OMSCHRIJVING), .width = mm(widths[1])},
      {.title = "Aantal", .value = bind(r->quantity), .width = mm(widths[2]), .align = right},
      {.title = "", .value = bind(REG.EENHEID), .width = mm(widths[3])},
      {.title = "Prijs", .value = bind(REG.PRIJS), .picture = "@n-12`2b", .width = mm(widths[4]), .align = right},
      {.title = "Korting", .value = bind(REG.KORTING), .picture = "@n-6`2~%~b", .width = mm(widths[5]), .align = right},
      {.title = "Bedrag", .value = bind(REG.BEDRAG), .picture = "@n-14`2b", .width = mm(widths[6]), .align = right},
  };
  // The sheet has no invoice bands, so customer number and name are repeated on its rows. Price
  // and amount are the converted ones, unlike the printed columns, so that one column can be
  // summed across currencies.
  t.sheet = {
      {.title = "Klant", .width = 10, .value = [] { return std::to_string(VKF.RELATIE.value()); }},
      {.title = "Naam", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(REL.NAAM); }},
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(REG.ARTIKEL); }},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(REG.OMSCHRIJVING); }},
      {.title = "Aantal", .width = 10, .value = [r] { return rt::stripped(r->quantity); }},
      {.title = "Eenheid", .width = 8, .format = "@", .value = [] { return rt::rtrimmed(REG.EENHEID); }},
      {.title = "Prijs", .width = 15, .format = "#.##0,00", .value = [r] { return figure(r->price_base); },
       .cell_format = "D2"},
      {.title = "%", .width = 6, .value = [] { return Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value()); }},
      {.title = "Bedrag", .width = 15, .format = "#.##0,00", .value = [r] { return figure(r->amount_base); },
       .cell_format = "D2"},
  };
  // Columns count from 1 here: 7 is Prijs, 8 the percentage and 9 Bedrag. Adding or moving a sheet
  // column means renumbering these.
  t.sheet_totals = {{.column = 7, .text = [] { return std::string("Totaal"); }},
                    {.column = 8, .text = [] { return rt::rtrimmed(GLO::ADMINMUNT.get()); }},
                    {.column = 9, .sum = true}};
  // Copies x, since the vector is local to report() and the bands are built later.
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // Each invoice under its customer and reference.
    Band header = band("FACTUUR", 260, {
        box({0, 30, x.back(), 200}),
        text("Klant:", at(cell(x, 0), 80)).bold(),
        value(bind(REL.NAAM), "", at(cell(x, 1), 80)).bold(),
        value(bind(VKF.REFERENTIE), "", at(cell(x, 2, 5), 80)),
    });
    header.keep_with_next();
    // Label and rate are both empty for an invoice in the home currency, so its footer shows just
    // the total.
    const auto rate_label = [r] { return std::string(r->foreign ? "Koers:" : ""); };
    const auto rate = [r] {
      // Parsed once and dereferenced directly, so the literal must remain a valid picture.
      static const rt::Picture picture = *rt::Picture::parse("@n12`6");
      return r->foreign ? rt::stripped(picture.format(VAL.KOERS.value())) : std::string();
    };
    Band footer = band("FACTUURTOTAAL", 300, {
        value(bind(rate_label, nullptr), "", at(cell(x, 2), 40)).right(),
        value(bind(rate, nullptr), "", at(cell(x, 3, 2), 40)),
        text("Totaal", at(cell(x, 5), 40)).right().bold(),
        value(bind(VAL.MUNT), "", at(cell(x, 5), 40)).bold(),
        value(bind(r->invoice_total), "@n-14`2", at(cell(x, 6), 40)).right().bold(),
        line(x[4], 260, x.back(), 260),
    });
    Band end = band("EINDE", 400, {
        line(x[4], 40, x.back(), 40),
        text("Totaal generaal", at(cell(x, 3, 2), 100)).bold(),
        value(bind([] { return rt::rtrimmed(GLO::ADMINMUNT.get()); }, nullptr), "", at(cell(x, 5), 100)).right().bold(),
        value(bind(r->grand_total), "@n-14`2", at(cell(x, 6), 100)).right().bold(),
    });
    // The constant key does not change between rows, so this outer group closes once, after the
    // last invoice, and prints the grand total then.
    page.groups.push_back(group("ALLES", bind([] { return std::string("1"); }, nullptr), band("", 0, {}), std::move(end)));
    // Breaks on the same VKF.ID that makes take_line() restart invoice_total; change one and the
    // other must follow.
    page.groups.push_back(group("FACTUUR", bind(VKF.ID), std::move(header), std::move(footer)));
  };
  return t;
}

}  // namespace to_invoice_detail

// Any response other than Completed counts as no choice made.
bool look_up_debtor() {
  return ovlogic::call_window([] { SelectRelatie("D"); }, rt::ui::Request::Select) == rt::ui::Response::Completed;
}

rt::ui::PrintOptionsDecl to_invoice_options(std::uint8_t status) {
  // The window's callbacks and the report share this state; the copies they capture keep it alive
  // after this function returns.
  auto c = std::make_shared<ovlogic::ReportCustomer>();
  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetNogTeFactureren";
  d.plural = "nog te factureren";
  d.caption = "Nog te factureren";
  d.keep_position = true;
  d.options = ovlogic::customer_option(*c, "Facturen van slechts één klant afdrukken");
  d.before_show = [c](rt::ui::Window& w) { ovlogic::show_customer_option(w, *c); };
  d.on_accepted = [c](rt::ui::Window& w, std::string_view control, std::string_view) {
    ovlogic::customer_option_accepted(w, *c, control, look_up_debtor);
  };
  // The number counts only while the option is on: with only_one 0 and 1234 still in number,
  // customer 0 is passed and the list covers all customers.
  d.report = [c, status](std::string_view output) {
    report_to_invoice(status, c->only_one != 0 ? c->number : 0, output);
  };
  return d;
}

void report_to_invoice(std::uint8_t status, std::int32_t customer, std::string_view output) {
  ovlogic::run_report(to_invoice_detail::report(status, customer), output, Ovtrade::settings());
}

}  // namespace ovtrade::invoicing

void PresetNogTeFactureren() {
  // The list's tab left its status in the buffer; read once, here, and passed on.
  const auto status = static_cast<std::uint8_t>(VKF.STATUS.value());
  ovlogic::run_print_options(ovtrade::invoicing::to_invoice_options(status), Ovtrade::settings());
}

// Runs the report without the options window. The caller must have left the status in the buffer;
// it is copied before the run, whose rows load other invoices into that same buffer.
void ReportNogTeFactureren(std::int32_t customer, std::string_view output) {
  ovtrade::invoicing::report_to_invoice(static_cast<std::uint8_t>(VKF.STATUS.value()), customer, output);
}
