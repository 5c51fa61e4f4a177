/*
 * Builds and runs the print window for sales invoices that are printed again: one invoice as a
 * copy or proforma, or the numbered invoices of a period. `PresetKopieFactuur` opens the tables,
 * `invoice_copy_window` fills a shared `CopyPrint` and binds the controls to it, and the callbacks
 * read that same state when the output changes, before the report and in the report itself. A
 * single invoice needs VKF's and REL's buffers filled beforehand, since defaults, addresses and
 * the payment link come from them; a period run fills them itself for each invoice. Both ways end
 * in `print_document`, which hands the choices on as text arguments.
 */
#include "ovtrade/invoicing/invoice_copy_print.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovprint/electronic_documents.h"
#include "ovtrade/invoicing/invoice_list_sorts.h"
#include "ovtrade/invoicing/invoice_list_rights.h"
#include "ovtrade/orders/print_windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {

namespace copy_print_detail {

using namespace list_rights;

using rt::ui::bind;
using rt::ui::Window;
using Op = rt::data::Condition::Op;

// TIK:STATUS of a request still open, and of the two whose maximum is reached.
constexpr std::uint8_t request_open = 1, request_max_yield = 4, request_max_payments = 5;

// These codes must equal the ones given in `d.outputs`: the callbacks get them back as `output`
// and compare against these.
constexpr std::string_view printer_output = "P", mail_output = "M", edi_output = "I";

// Held by a shared pointer that the callbacks capture, because the controls write straight into
// these fields long after `invoice_copy_window` has returned.
struct CopyPrint {
  // 0 stands for the period run; `report` tests it again to choose between `print_period` and a
  // single print.
  std::int32_t invoice = 0;
  // False for a period as well, so it means a proforma only together with a non-zero `invoice`.
  bool numbered = false;
  // Both days belong to the period.
  rt::DateNum from = 0, to = 0;
  std::uint8_t copy = 1;
  std::uint8_t skip_preview = 0;  // the check ticked (a preview) stores 0
  std::string printer;
  std::uint8_t layout = 0;
  std::string email;
  std::uint8_t by_mail_client = 0;
  std::uint8_t payment_request = 0;
};

// A control the window lacks is passed over: the period's window has no mail or preview controls,
// yet runs the same `output_chosen`.
void show(Window& w, std::string_view name, bool on) {
  if (const rt::ui::ControlId id = w.find(name)) w.hide(id, !on);
}
void enable(Window& w, std::string_view name, bool on) {
  if (const rt::ui::ControlId id = w.find(name)) w.enable(id, on);
}

// Without a preferences file the answer is 0; otherwise any setting but 0 counts as 1.
std::uint8_t users_mail_client() {
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return 0;
  const rt::IniFile ini{std::filesystem::path(file)};
  return ovlogic::setting_integer(rt::rtrimmed(ovlogic::read_user_setting(ini, GLO::USER.get(), "SendByOutlook")), 0, 1) != 0
             ? 1
             : 0;
}

// The administration's layout, for a customer without one of his own. The bounds 0 and 255 are
// those of the byte it is cast to.
std::uint8_t default_layout() {
  return static_cast<std::uint8_t>(
      ovlogic::setting_integer(rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "LayoutFactuur")), 0, 255));
}

// Only the first three characters of the customer's ID count, in either case: "edi12" is an EDI
// customer too.
bool edi_customer() { return rt::upper(rt::fit_string(REL.ID.str(), 3)) == "EDI"; }

// A payment link goes only with the mail of a numbered euro invoice while the service is on: a
// proforma has no number that a request could name.
bool link_offered(const CopyPrint& p, std::string_view output) {
  return output == mail_output && p.numbered && GLO::TIKKIEACTIEF.load() != 0 && rt::rtrimmed(VKF.VALUTA.str()) == "EUR";
}

// Runs at each choice of output and makes both the controls and the stored values fit it, since a
// disabled or hidden check keeps whatever value it had.
void output_chosen(Window& w, CopyPrint& p, std::string_view output) {
  const bool prints = output == printer_output;
  enable(w, "?LOC:VOORBEELDOPSCHERM", prints);
  // The preview check is disabled for mail, so the value that means "no preview" is set here
  // instead of by the user.
  if (output == mail_output) p.skip_preview = 1;
  show(w, "?GLO:SENDBYOUTLOOK", output == mail_output);
  const bool link = link_offered(p, output);
  show(w, "?LOC:BETAALVERZOEK", link);
  // The report tests only this value and the output, not `link_offered`, so a check that is not
  // offered must hold 0. Choosing mail again puts the customer's own preference back over an
  // earlier tick.
  if (!link) p.payment_request = 0;
  else p.payment_request = REL.BETAALVERZOEKFACTUUR.value() != 0 ? 1 : 0;
}

// False keeps the report from starting. The mail settings are checked before the address, so the
// user gets one message at a time.
bool may_send(Window& w, const CopyPrint& p, std::string_view output) {
  if (output != mail_output) return true;
  // The mail settings and what a UBL file needs, all that is missing in one message.
  if (!ovprint::check_invoice_send(p.by_mail_client != 0)) return false;
  // An address of blanks only counts as missing.
  if (!rt::rtrimmed(p.email).empty()) return true;
  ovlogic::tell({.title = "Fout", .text = "U bent verplicht een e-mailadres op te geven", .icon = rt::MessageIcon::Stop});
  w.select(w.id_of("?LOC:EMAIL"));
  return false;
}

// The requests of the numbered invoice in the buffer, in key order.
std::vector<PaymentRequestRow> requests_of_invoice() {
  std::vector<PaymentRequestRow> rows;
  const std::int32_t number = VKF.NUMMER.value();
  // Without a number there is nothing to look up: the key value 0 would match any request stored
  // without an invoice number.
  if (number == 0) return rows;
  const rt::OpenGuard use(*Access::TIKKIE, {.report = false, .keep_position = true});
  if (!use) return rows;
  rt::FileManager& file = *Access::TIKKIE;
  TIK.clear();
  TIK.FACTUUR = number;
  // Starts at the first entry for this invoice; the loop ends at the first other number, so it
  // relies on the key beginning with FACTUUR.
  file.set_from(TIK.FactuurKey);
  while (file.try_next() == rt::data::Status::Ok && TIK.FACTUUR.value() == number)
    rows.push_back({static_cast<std::uint8_t>(TIK.STATUS.value()), rt::rtrimmed(TIK.PAYMENTREQUESTTOKEN.str())});
  return rows;
}

// Empty when there is no token, the table cannot be opened or the token is not found; the document
// then gets an empty link.
std::string url_of(const std::string& token) {
  if (token.empty()) return {};
  const rt::OpenGuard use(*Access::TIKKIE, {.report = false, .keep_position = true});
  if (!use) return {};
  TIK.clear();
  TIK.PAYMENTREQUESTTOKEN = token;
  return Access::TIKKIE->try_fetch(TIK.TokenKey) == rt::data::Status::Ok ? rt::rtrimmed(TIK.URL.str()) : std::string();
}

// Reuses an open request, has a new one made or goes without, as `choose_payment_request` decides.
// It can create a request, so it belongs in the report itself and not in the window's set-up.
std::string payment_link() {
  PaymentLinkChoice choice = choose_payment_request(requests_of_invoice());
  if (choice.make_new && ovbase::has_procedure(payment_request)) {
    const rt::ui::Result made = ovbase::call_procedure(
        payment_request, {"", "F", std::to_string(VKF.NUMMER.value()), rt::rtrimmed(VKF.VALUTA.str()),
                          VKF.TOTAALINCLUSIEF.value().to_string(), std::to_string(static_cast<rt::DateNum>(VKF.VERVALDATUM))});
    // A call without a result leaves the token empty, and `url_of` turns that into an empty link.
    choice.token = made ? rt::rtrimmed(made.as_text()) : std::string();
  }
  // The address is read from the table by token, so a reused request and a new one take the same
  // path.
  return url_of(choice.token);
}

// The arguments go by position. Without a link the fifth one is left out altogether, as in the
// period run; a single invoice passes it even when it is empty.
void print_document(std::uint8_t layout, std::uint8_t copy, std::uint8_t skip_preview, const std::string& output,
                    const std::optional<std::string>& link) {
  std::vector<std::string> arguments = {std::to_string(layout), std::to_string(copy), std::to_string(skip_preview),
                                        output};
  if (link) arguments.push_back(*link);
  (void)ovbase::call_procedure(invoice_document, arguments);
}

// The period's numbered invoices, each a copy on the printer without preview, in the order of
// their days and numbers; one that fails does not stop the others.
void print_period(const CopyPrint& p) {
  // The IDs are gathered and the view is closed before the first print, so no view stays open
  // while the documents run.
  std::vector<std::int32_t> ids;
  {
    rt::View view(*Access::VERKOOPFACTUUR);
    view.order(Access::VERKOOPFACTUUR->def().find_key(invoice_book_sort()));
    view.filter(0, "DATUM", Op::Ge, std::int64_t{p.from});
    view.filter(0, "DATUM", Op::Le, std::int64_t{p.to});
    // Invoices without a number, such as open and periodic ones, stay out of the period.
    view.filter(0, "NUMMER", Op::Gt, std::int64_t{0});
    if (view.open() != rt::data::Status::Ok) return;
    // The view is read in pages. With 450 invoices the pages hold 200, 200 and 50, and the short
    // one ends the loop; with exactly 400 a third read finds nothing more and ends it.
    constexpr int page = 200;
    rt::data::Status st = view.first(page);
    while (st == rt::data::Status::Ok && view.size() > 0) {
      for (int i = 0; i < view.size(); ++i) ids.push_back(static_cast<const VERKOOPFACTUUR&>(view.row(i)).ID.value());
      if (view.size() < page) break;
      // The next page starts behind the last row of this one, so no invoice is taken twice.
      st = view.after(view.position(view.size() - 1), page);
    }
    view.close();
  }
  for (const std::int32_t id : ids) {
    VKF.clear();
    VKF.ID = id;
    // An invoice that can no longer be read since its ID was gathered is skipped and the run goes
    // on.
    if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != rt::data::Status::Ok) continue;
    // The document finds its customer in REL's buffer, just as when the window prints a single
    // invoice. An unknown customer does not stop the print.
    REL.clear();
    REL.NUMMER = VKF.RELATIE.value();
    (void)Access::RELATIE->try_fetch(REL.NummerKey);
    // Marked as a copy, without preview, with an empty output for the printer and no payment link.
    print_document(p.layout, 1, 1, "", std::nullopt);
  }
}

}  // namespace copy_print_detail

// The first row with a deciding status settles it. Statuses 2, 1, 4 reuse the second row's token;
// 2, 4, 1 give no link, since the 4 is met first; only 2, or no rows at all, asks for a new
// request.
PaymentLinkChoice choose_payment_request(const std::vector<PaymentRequestRow>& rows) {
  using namespace copy_print_detail;
  for (const PaymentRequestRow& r : rows) {
    if (r.status == request_open) return {.token = r.token, .make_new = false};
    if (r.status == request_max_yield || r.status == request_max_payments) return {};
  }
  return {.make_new = true};
}

rt::ui::PrintOptionsDecl invoice_copy_window(std::int32_t invoice) {
  using namespace copy_print_detail;
  auto p = std::make_shared<CopyPrint>();
  p->invoice = invoice;
  const bool period = invoice == 0;
  p->numbered = !period && VKF.NUMMER.value() != 0;
  // A period has no single customer, so it starts from the administration's layout, as does a
  // customer whose layout is 0.
  const std::uint8_t customer_layout = period ? 0 : static_cast<std::uint8_t>(REL.LAYOUTFACTUUR.value());
  p->layout = customer_layout != 0 ? customer_layout : default_layout();
  p->printer = orders::proposed_printer("Factuurprinter", true);
  p->by_mail_client = users_mail_client();
  // The check is bound to `p`, not to the global, so the global is set here and again in
  // `on_accepted` to keep the two equal.
  GLO::SENDBYOUTLOOK = p->by_mail_client;
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  // The proposed period is the whole month of the booking date: 14 February 2024 gives 1 to 29
  // February.
  p->from = rt::first_day_of_month(booking);
  p->to = rt::last_day_of_month(booking);

  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetKopieFactuur";
  d.caption = !period && !p->numbered ? "Proforma factuur afdrukken" : "Afdrukken kopie factuur";
  d.keep_position = true;
  d.output_prompt = "Uitvoer:";
  const std::string explanation = period         ? "Met deze functie kunt u van meerdere facturen een kopie afdrukken."
                                  : p->numbered ? "Met deze functie kunt u een kopie factuur afdrukken."
                                                : "Met deze functie kunt u een proforma factuur afdrukken.";
  d.options_before = {rt::ui::string("?LOC:Uitleg", explanation)};
  if (period) {
    // The period's copies go to the printer only: the run never mails nor sends.
    d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"}};
    d.options_before.push_back(rt::ui::row({rt::ui::prompt("Tijdvak:"),
                                            rt::ui::entry("?LOC:DatumVan", bind(p->from), "@d06-").width(60),
                                            rt::ui::prompt("t/m:"),
                                            rt::ui::entry("?LOC:DatumTot", bind(p->to), "@d06-").width(60)}));
  } else {
    d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"},
                 {"Email", "M", "?IMAGE:EMAIL", "Icons\\email_go.ico"}};
    const bool edi = edi_customer();
    if (edi) d.outputs.push_back({"EDI", "I", "?IMAGE:UPLOAD", "Icons\\page_white_get.ico"});
    const bool by_mail = REL.EMAILFACTUUR.value() != 0;
    // EDI goes before mail and mail before the printer. The two flags are captured by value, so a
    // later change of REL's buffer does not alter the choice.
    d.first_output = [edi, by_mail] {
      return std::string(edi ? edi_output : by_mail ? mail_output : printer_output);
    };
    d.options_before.push_back(
        rt::ui::check("?LOC:KopieFactuur", "Kopie factuur afdrukken", bind(p->copy)).hidden(!p->numbered));
    d.options_before.push_back(rt::ui::check("?LOC:VOORBEELDOPSCHERM", "Voorbeeld tonen op scherm", bind(p->skip_preview))
                                   .values("0", "1")
                                   .tip("Afdrukvoorbeeld tonen op scherm"));
    std::vector<std::string> addresses;
    Ovlogic::GETEMAILADRESSEN(addresses, VKF.RELATIE.value(), REL.CONTACTFACTUUR.value());
    d.address = {.address = &p->email,
                 .addresses = std::move(addresses),
                 .prompt = "E-mailadres:",
                 .tip = "Geef hier een geldig e-mailadres op",
                 .with = {"?GLO:SENDBYOUTLOOK"}};
    d.options = {
        rt::ui::check("?GLO:SENDBYOUTLOOK", "Verzenden met Microsoft Outlook", bind(p->by_mail_client)).hidden(),
        rt::ui::check("?LOC:BETAALVERZOEK", "Betaalverzoek nieuw of bestaand meesturen", bind(p->payment_request))
            .hidden(),
    };
  }
  d.printer = {.printer = &p->printer,
               .prompt = "Printer:",
               .title = "Selecteer een printer",
               .not_for = {std::string(mail_output), std::string(edi_output)}};
  d.row_choice = {.value = bind(p->layout),
                  .rows = [] { return ovlogic::layout_choices("F", true); },
                  .prompt = "Layout:",
                  .tip = std::string(CON::SELECTLAYOUT)};
  d.before_show = [](Window& w) {
    if (const rt::ui::ControlId id = w.find("?BUTTON:PRINTER")) w.set_tooltip(id, std::string(CON::SELECTPRINTER));
  };
  d.on_output = [p](Window& w, std::string_view output) { output_chosen(w, *p, output); };
  d.on_accepted = [p](Window&, std::string_view control, std::string_view) {
    if (control == "?GLO:SENDBYOUTLOOK") GLO::SENDBYOUTLOOK = p->by_mail_client;
  };
  d.before_report = [p](Window& w, std::string_view output) { return may_send(w, *p, output); };
  d.report = [p](std::string_view output) {
    // The chosen printer stays current while `device` lives, which covers all the documents of a
    // period run.
    const rt::report::CurrentPrinter device(p->printer);
    if (p->invoice == 0) {
      print_period(*p);
      return;
    }
    // One argument carries the output: the EDI code, the mail address, or nothing for the printer.
    const std::string to = output == edi_output ? std::string(edi_output)
                           : output == mail_output ? rt::rtrimmed(p->email)
                                                   : std::string();
    std::string link;
    // Asked for only once the report runs, so a window that is cancelled leaves no new payment
    // request behind.
    if (p->payment_request != 0 && output == mail_output) link = payment_link();
    print_document(p->layout, p->copy, p->skip_preview, to, link);
  };
  return d;
}

}  // namespace ovtrade::invoicing

// The tables stay open until the window has closed, because its callbacks read them. If they
// cannot be opened, no window appears.
void PresetKopieFactuur(std::int32_t invoice) {
  const rt::OpenGuard tables({Access::RELATIE, Access::LAYOUT, Access::TIKKIE});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::invoicing::invoice_copy_window(invoice), Ovtrade::settings());
}
