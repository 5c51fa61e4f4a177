/*
 * Builds the print windows for the quote, order confirmation, warehouse pick list and article
 * labels, and runs each one through a Preset procedure. A builder first fills a shared
 * DocumentPrint from settings, then returns a declaration whose controls are bound to that state
 * and whose callbacks hold the same pointer, so the caller can read the outcome once the window
 * has closed. The quote and confirmation share one base window and pass their datasheets to the
 * report through the global attachment queue. The order and customer must already stand in the VKO
 * and REL buffers when a builder reads them.
 */
#include "ovtrade/orders/print_windows.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "ovbase/connectors/payment_request.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/picture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

namespace {

using rt::ui::bind;
using rt::ui::Window;

// These letters are the output values declared in the quote and confirmation windows, and they go
// to the reports as text, so a change here must be made there too.
constexpr std::string_view printer_output = "P";
constexpr std::string_view mail_output = "M";

// Gives nothing when no preferences path is set, so callers must test the result before reading.
// The file object is made anew at each call and nothing is cached here.
std::optional<rt::IniFile> preferences() {
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return std::nullopt;
  return std::optional<rt::IniFile>(std::in_place, std::filesystem::path(file));
}

// A missing preferences file and an empty setting both come back as an empty string, which callers
// take as "not set" and replace with their own default.
std::string print_appset(std::string_view key) {
  const std::optional<rt::IniFile> ini = preferences();
  return ini ? trimmed(ovlogic::read_appset(*ini, key, {})) : std::string();
}

std::string basis(std::string_view key) { return trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)); }

// The bounds asked for, 0 to 255, are the range of the byte the value is cast to.
std::uint8_t basis_byte(std::string_view key) {
  return static_cast<std::uint8_t>(ovlogic::setting_integer(basis(key), 0, 255));
}

// The mail-client box follows the user's own choice from the last time.
std::uint8_t users_mail_client() {
  const std::optional<rt::IniFile> ini = preferences();
  if (!ini) return 0;
  return ovlogic::setting_integer(trimmed(ovlogic::read_user_setting(*ini, GLO::USER.get(), "SendByOutlook")), 0, 1) != 0
             ? 1
             : 0;
}

// A procedure of another library, by name; nothing when it is not there.
rt::ui::Result call(std::string_view name, const std::vector<std::string>& arguments) {
  return ovbase::call_procedure(name, arguments);
}
// An empty result counts as 0, so a report that could not be called reads the same as a document
// that did not go out.
std::uint8_t answered(const rt::ui::Result& r) { return r ? r.as_byte() : 0; }

// A name the window does not have is skipped, which lets shared code address controls that some
// windows leave out.
void enable(Window& w, std::string_view name, bool on) {
  if (const rt::ui::ControlId id = w.find(name)) w.enable(id, on);
}
void show(Window& w, std::string_view name, bool on) {
  if (const rt::ui::ControlId id = w.find(name)) w.hide(id, !on);
}
// A control that is absent counts as disabled.
bool enabled(const Window& w, std::string_view name) {
  const rt::ui::ControlId id = w.find(name);
  return id != 0 && w.control(id).enabled;
}

// The two values run opposite to a normal check box: ticking stores 0 and clearing stores 1. As
// skip_preview starts at 1, the box opens clear and the document prints without a preview.
rt::ui::ControlSpec preview_check(DocumentPrint& p, std::string text) {
  // Ticked shows the preview first: the variable is the flag that skips it.
  return rt::ui::check("?LOC:VOORBEELDOPSCHERM", std::move(text), bind(p.skip_preview)).values("0", "1");
}

// The field writes straight into the state's printer, so the state must live as long as the
// window. `not_for` holds output letters: the quote and confirmation pass E and M, as neither a
// sheet nor a mail needs a printer.
rt::ui::PrinterField printer_field(DocumentPrint& p, std::vector<std::string> not_for = {}) {
  return {.printer = &p.printer, .title = std::string(CON::SELECTPRINTER), .not_for = std::move(not_for)};
}

// A window without a choice of output keeps its one output out of sight.
void hide_output_choice(Window& w) {
  show(w, "?Uitvoer:Prompt", false);
  show(w, "?Uitvoer", false);
  show(w, "?PrinterPicture", false);
  show(w, "?ExcelPicture", false);
}

// ------------------------------------------------------------------------------------------
// The quote and the confirmation: to a printer, a sheet or a mail with datasheets.

struct MailDocument {
  // Holds what differs between the quote and the confirmation, so that one builder can serve both.
  // The customer's values are copied from the REL buffer by the caller, while the setting names
  // are looked up by the builder.
  std::string procedure;      // "PresetOfferte"
  std::string caption;        // "Offerte afdrukken"
  std::string kind;           // the layouts' kind letter
  // Zero means the customer has no layout of their own, and the administration's setting decides.
  std::uint8_t customer_layout = 0;
  bool customer_mails = false;
  std::string layout_setting;     // "LayoutOfferte"
  std::string datasheet_setting;  // "BijlageDatasheetOfferte"
  std::string printer_key;        // "Offerteprinter"
};

// The list arrives through the global queue, which is filled for the order in the VKO buffer and
// then copied into the state. Filling replaces the whole list, including marks the user has set,
// so callers must take care when they repeat it.
void fill_datasheets(DocumentPrint& p) {
  Ovlogic::BIJLAGEQUEUE(VKO.NUMMER.value());
  p.files.clear();
  for (const ovbase::Attachment& a : GLO::BIJLAGEQUEUE) p.files.push_back({a.TAG != 0, a.BESTAND});
}

// What goes along with the mail: the marked datasheets, none when the box is clear.
void queue_datasheets(const DocumentPrint& p) {
  // Clearing comes before the test of the box because fill_datasheets leaves its own rows in this
  // queue; without it they would still be there for a mail whose box is clear.
  GLO::BIJLAGEQUEUE.clear();
  if (p.attachments == 0) return;
  // Unmarked files are queued as well, with TAG 0 and icon 1, against TAG 1 and icon 2 for a
  // marked one. Whoever reads the queue has to look at the tag.
  for (const rt::ui::MarkedFile& f : p.files)
    GLO::BIJLAGEQUEUE.push_back(
        {.TAG = static_cast<std::uint8_t>(f.marked ? 1 : 0), .TAGICON = f.marked ? 2 : 1, .BESTAND = f.file});
}

// The preview is a printer's: a sheet or a mail goes out at once.
void follow_preview(Window& w, DocumentPrint& p, std::string_view output) {
  // Leaving the printer resets the preview choice, and coming back does not restore it. If the
  // user ticks the preview (0), picks Excel (1) and returns to the printer, the box is enabled
  // again but clear.
  const bool prints = output == printer_output;
  enable(w, "?LOC:VOORBEELDOPSCHERM", prints);
  if (!prints) p.skip_preview = 1;
}

// OK's checks of a mail: settings that let it go, and someone to send it to.
bool may_send(Window& w, const DocumentPrint& p, std::string_view output) {
  // A printer or a sheet passes at once. For a mail the settings are checked before the address,
  // so a user with both problems is held on the settings first; a missing address also moves the
  // focus to its field.
  if (output != mail_output) return true;
  if (Ovlogic::CHECKSMTPSETTINGS(p.by_mail_client) != 0) return false;
  if (!trimmed(p.email).empty()) return true;
  ovlogic::tell({.title = "Fout", .text = "U bent verplicht een e-mailadres op te geven", .icon = rt::MessageIcon::Stop});
  w.select(w.id_of("?LOC:EMAIL"));
  return false;
}

// Prepares the state and the parts that both mail documents share; the caller still has to add the
// report. Callbacks hold the shared pointer by value, but the bindings, the address and the file
// list point into the state itself, so the state must outlive the window.
rt::ui::PrintOptionsDecl mail_document_window(const std::shared_ptr<DocumentPrint>& p, const MailDocument& m) {
  // The customer's layout wins over the setting: with a customer layout of 4 and a setting of 2
  // the window opens on 4, and with a customer layout of 0 it opens on 2.
  p->layout = m.customer_layout != 0 ? m.customer_layout : basis_byte(m.layout_setting);
  p->attachments = basis_byte(m.datasheet_setting) != 0 ? 1 : 0;
  p->printer = proposed_printer(m.printer_key, true);
  p->by_mail_client = users_mail_client();
  // The global is brought in line with the box before the window opens, and the accepted handler
  // below keeps it so when the user changes the box.
  GLO::SENDBYOUTLOOK = p->by_mail_client;

  rt::ui::PrintOptionsDecl d;
  d.procedure = m.procedure;
  d.caption = m.caption;
  d.keep_position = true;
  d.resizable = true;
  d.output_prompt = "&Uitvoer:";
  d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"},
               {"Excel", "E", "?IMAGE:EXCEL", "Icons\\table_excel.ico"},
               {"E-mail", "M", "?IMAGE:EMAIL", "Icons\\email_go.ico"}};
  // A customer who receives this document by mail gets the mail output first; for others the empty
  // string names no preference.
  d.first_output = [mails = m.customer_mails] { return std::string(mails ? mail_output : ""); };
  d.options_before = {preview_check(*p, "&Voorbeeld tonen op scherm")};
  d.printer = printer_field(*p, {"E", "M"});
  d.row_choice = {.value = bind(p->layout),
                  .rows = [kind = m.kind] { return ovlogic::layout_choices(kind, true); },
                  .tip = std::string(CON::SELECTLAYOUT)};
  std::vector<std::string> addresses;
  // The addresses are gathered once, while the declaration is built, from the order's customer,
  // contact person and delivery address.
  Ovlogic::GETEMAILADRESSEN(addresses, VKO.RELATIE.value(), VKO.PERSOON.value(), VKO.AFLEVERADRES.value());
  d.address = {.address = &p->email,
               .addresses = std::move(addresses),
               .with = {"?GLO:SENDBYOUTLOOK", "?LOC:BIJLAGE", "?TabBijlagen"}};
  d.options = {
      rt::ui::check("?GLO:SENDBYOUTLOOK", "Ver&zenden met Microsoft Outlook", bind(p->by_mail_client))
          .tip("Verzend mail via Microsoft Outlook")
          .hidden(),
      rt::ui::check("?LOC:BIJLAGE", "Datasheet(s) als bijlage meesturen", bind(p->attachments))
          .tip("De datasheets van de artikelen meesturen als bijlage")
          .hidden(),
  };
  d.marked_files = {.files = &p->files, .open = [](const std::string& file) { (void)Ovlogic::OPENDOCUMENT("", file); }};
  d.before_show = [p](Window& w) {
    w.set_tooltip(w.id_of("?BUTTON:PRINTER"), std::string(CON::SELECTPRINTER));
    // The datasheets are read here only when the box opens ticked. Otherwise the reading waits
    // until the user ticks it, in the accepted handler.
    enable(w, "?TabBijlagen", p->attachments != 0);
    if (p->attachments != 0) fill_datasheets(*p);
  };
  d.on_output = [p](Window& w, std::string_view output) { follow_preview(w, *p, output); };
  d.on_accepted = [p](Window& w, std::string_view control, std::string_view) {
    if (control == "?GLO:SENDBYOUTLOOK") GLO::SENDBYOUTLOOK = p->by_mail_client;
    if (control != "?LOC:BIJLAGE") return;
    enable(w, "?TabBijlagen", p->attachments != 0);
    // The list is filled only while it is empty, so clearing the box and ticking it again keeps
    // the marks the user made.
    if (p->attachments != 0 && p->files.empty()) fill_datasheets(*p);
  };
  d.before_report = [p](Window& w, std::string_view output) { return may_send(w, *p, output); };
  return d;
}

// The confirmation's payment request: offered for a mail of a euro order while the service is
// on, for amounts the service takes.
bool payable(const DocumentPrint& p) {
  // Both limits count as payable: 0.01 and 5000 pass, 0 and 5000.01 do not. They are parsed once,
  // at the first call.
  static const rt::Decimal lowest = *rt::Decimal::parse("0.01");
  static const rt::Decimal highest = *rt::Decimal::parse("5000");
  // The tests run from left to right and stop at the first that fails, so the service's
  // availability is asked only for an order that qualifies in every other way.
  return GLO::TIKKIEACTIEF.load() != 0 && trimmed(VKO.VALUTA) == "EUR" && p.payment_amount >= lowest &&
         p.payment_amount <= highest && ovbase::payment_requests_available();
}

// The link of a new payment request for the order; empty when the service made none.
std::string payment_link(const DocumentPrint& p) {
  // The request carries the order's number as its document and the amount the caller handed to the
  // window, and it expires thirty days from today.
  return ovbase::request_payment({.kind = "V",
                                  .document = std::to_string(VKO.NUMMER.value()),
                                  .currency = trimmed(VKO.VALUTA),
                                  .amount = p.payment_amount,
                                  .expiry = rt::today() + 30})
      .url;
}

// ------------------------------------------------------------------------------------------
// The label's currencies

std::vector<rt::ui::Choice> currency_choices() {
  // Reads the currencies by code in pages of 100. With 230 currencies the pages hold 100, 100 and
  // 30, and the short one ends the loop; with exactly 200 a third read finds no rows and ends it.
  // A table that cannot be opened gives an empty list.
  std::vector<rt::ui::Choice> out;
  const rt::OpenGuard use(*Access::VALUTA, {.report = false, .keep_position = true});
  if (!use) return out;
  rt::View view(*Access::VALUTA);
  view.order(&VAL.CodeKey);
  if (view.open() != rt::data::Status::Ok) return out;
  rt::data::Status st = view.first(100);
  while (st == rt::data::Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      // The trimmed code serves as both text and value, matching the trimmed administration
      // currency that the label window starts with.
      const std::string code = trimmed(static_cast<const VALUTA&>(view.row(i)).CODE.str());
      out.push_back({code, code});
    }
    if (view.size() < 100) break;
    // The next page starts after the last row of this one, so no row is offered twice.
    st = view.after(view.position(view.size() - 1), 100);
  }
  view.close();
  return out;
}

}  // namespace

// With `honour_skip` set and the user's skip flag on, the key is not read at all and the program's
// printer is taken. With `honour_skip` false the flag has no effect. An empty setting falls back
// to the program's printer in both cases.
std::string proposed_printer(std::string_view key, bool honour_skip) {
  std::string printer;
  if (!honour_skip || GLO::USERSKIPVOORKEURPRINTER.load() == 0) printer = print_appset(key);
  if (printer.empty()) printer = trimmed(GLO::PRINTER.get());
  return printer;
}

rt::ui::PrintOptionsDecl quote_print_window(const std::shared_ptr<DocumentPrint>& p) {
  rt::ui::PrintOptionsDecl d = mail_document_window(
      p, {.procedure = "PresetOfferte",
          .caption = "Offerte afdrukken",
          .kind = "O",
          .customer_layout = static_cast<std::uint8_t>(REL.LAYOUTOFFERTE.value()),
          .customer_mails = REL.EMAILOFFERTE.value() != 0,
          .layout_setting = "LayoutOfferte",
          .datasheet_setting = "BijlageDatasheetOfferte",
          .printer_key = "Offerteprinter"});
  // The attachments are queued before the report is called, as they reach it through the global
  // queue and not as an argument. The chosen printer stays current until this callback ends, so
  // the follow-up call falls under it too.
  d.report = [p](std::string_view output) {
    queue_datasheets(*p);
    const rt::report::CurrentPrinter device(p->printer);
    p->result = answered(call("ReportOfferte", {std::to_string(p->layout), std::to_string(p->skip_preview),
                                                std::string(output), trimmed(p->email)}));
    // The question is asked only after the quote went out, with the setting at exactly "1" and the
    // procedure present, so the user is not offered a follow-up that cannot be started.
    if (p->result == 0 || basis("OfferteOpvolging") != "1" || !ovbase::has_procedure("OpvolgingOfferte")) return;
    if (!ovlogic::ask({.title = "Offerte opvolging",
                       .text = "Wilt u een opvolgactie voor offerte " + std::to_string(VKO.NUMMER.value()) + " inplannen?",
                       .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::Yes}))
      return;
    // The action buffer is emptied and the request set before the call, since the procedure gets
    // no arguments. Its answer is dropped: the result remains that of the quote itself.
    ACT.clear();
    GLOBALREQUEST = 1;
    (void)call("OpvolgingOfferte", {});
  };
  return d;
}

rt::ui::PrintOptionsDecl confirmation_print_window(const std::shared_ptr<DocumentPrint>& p) {
  rt::ui::PrintOptionsDecl d = mail_document_window(
      p, {.procedure = "PresetBevestiging",
          .caption = "Orderbevestiging afdrukken",
          .kind = "B",
          .customer_layout = static_cast<std::uint8_t>(REL.LAYOUTBEVESTIGING.value()),
          .customer_mails = REL.EMAILBEVESTIGING.value() != 0,
          .layout_setting = "LayoutBevestiging",
          .datasheet_setting = "BijlageDatasheetBevestiging",
          .printer_key = "Bevestigingprinter"});
  // The payment controls start hidden, and the output handler below reveals them once a mail is
  // chosen that qualifies for a request.
  d.options.push_back(rt::ui::row({
      rt::ui::check("?LOC:BETAALVERZOEK", "Betaalverzoek aanmaken", bind(p->payment_request)).hidden(),
      rt::ui::string("?LOC:BETAALBEDRAG", bind([p] {
                       // An order without an amount shows an empty text instead of a zero. The
                       // binding has no setter, so the field only displays.
                       if (p->payment_amount.is_zero()) return std::string();
                       std::string amount = rt::format("@n-10`2", p->payment_amount);
                       // The picture can pad the number on the left; those blanks are removed so
                       // that the amount follows directly after the currency sign.
                       amount.erase(0, amount.find_first_not_of(' '));
                       return "€ " + trimmed(amount);
                     }, nullptr))
          .hidden(),
  }));
  d.options.push_back(rt::ui::check("?LOC:ALLEENLEVERINGEN", "Alleen Leveringen bevestigen (Ctrl+L)",
                                    bind(p->only_deliveries))
                          .disabled());
  d.keyed_options = {{rt::ui::ctrl(rt::ui::letter('L')), "?LOC:ALLEENLEVERINGEN"}};
  d.printer.hide_button = false;
  // The base window's handler is copied before it is replaced, and the new one calls it first.
  // Without this the preview rule of follow_preview would be lost for confirmations.
  const auto follow = d.on_output;
  d.on_output = [p, follow](Window& w, std::string_view output) {
    follow(w, output);
    if (output != mail_output) {
      show(w, "?LOC:BETAALVERZOEK", false);
      // Leaving the mail output also withdraws the request, so a printed confirmation or a sheet
      // creates no payment link. Returning to mail shows the box again, but clear.
      p->payment_request = 0;
    } else if (payable(*p)) {
      show(w, "?LOC:BETAALVERZOEK", true);
    }
    // While its box is disabled the choice is forced to 0, so the report does not get a limit to
    // deliveries that the user cannot see or change.
    if (!enabled(w, "?LOC:ALLEENLEVERINGEN")) p->only_deliveries = 0;
    show(w, "?LOC:BETAALBEDRAG", p->payment_request != 0);
  };
  // Chained like the output handler: the base part still keeps the mail-client flag and the
  // datasheet tab in step, and this part adds the amount's visibility.
  const auto accepted = d.on_accepted;
  d.on_accepted = [p, accepted](Window& w, std::string_view control, std::string_view output) {
    accepted(w, control, output);
    if (control == "?LOC:BETAALVERZOEK") show(w, "?LOC:BETAALBEDRAG", p->payment_request != 0);
  };
  d.report = [p](std::string_view output) {
    queue_datasheets(*p);
    const rt::report::CurrentPrinter device(p->printer);
    // The link has to exist before the report runs, because it is one of its arguments. It is
    // empty when no request was ticked or none was made, and the confirmation is then still sent
    // to its report.
    const std::string link = p->payment_request != 0 ? payment_link(*p) : std::string();
    // The arguments are matched by position and passed as text; a confirmation has the deliveries
    // choice in third place, where the quote has the output.
    p->result = answered(call("ReportBevestiging", {std::to_string(p->layout), std::to_string(p->skip_preview),
                                                    std::to_string(p->only_deliveries), std::string(output),
                                                    trimmed(p->email), link}));
  };
  return d;
}

// The delivery, description and sorting choices come from the administration's settings, the
// printer and pictures from the workstation's preferences. PresetPaklijst later writes back the
// first two, so their meaning must stay the same in both places.
rt::ui::PrintOptionsDecl pick_list_print_window(const std::shared_ptr<DocumentPrint>& p) {
  p->printer = proposed_printer("Paklijstprinter", true);
  p->deliver_only = basis_byte("PaklijstLeveren") != 0 ? 1 : 0;
  p->skip_extended = basis_byte("PaklijstSkipUitgebreid") != 0 ? 1 : 0;
  p->pictures = ovlogic::setting_integer(print_appset("PaklijstAfbeelding"), 0, 1) != 0 ? 1 : 0;
  const std::string sort = basis("Paklijstsortering");
  // Only the first letter is kept, to match the values of the sorting list: "Locatie" becomes "L",
  // and an empty setting becomes "R", the order line.
  p->sort = sort.empty() ? "R" : sort.substr(0, 1);

  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetPaklijst";
  d.caption = "Magazijnpaklijst afdrukken";
  d.keep_position = true;
  d.resizable = true;
  d.output_prompt = "&Uitvoer:";
  d.options_before = {preview_check(*p, "&Voorbeeld tonen op scherm")};
  d.printer = printer_field(*p);
  // Both the administration's switch and the procedure itself are needed. If either is absent the
  // button is hidden and disabled.
  const bool edi = EDI::PAKLIJST.load() != 0 && ovbase::has_procedure("ProcessPaklijstEDI");
  d.options = {
      rt::ui::row({rt::ui::prompt("&Sorteren:"),
                   rt::ui::drop_list("?LOC:SORTEREN", bind(p->sort), "Orderregel|#R|Magazijnlocatie|#L").width(80)}),
      rt::ui::check("?LOC:LEVEREN", "&Alleen te leveren regels en aantallen tonen", bind(p->deliver_only))
          .tip("Backorders worden niet op paklijst getoond"),
      rt::ui::check("?LOC:SKIPUITGEBREID", "&Uitgebreide artikelomschrijving niet tonen", bind(p->skip_extended)),
      rt::ui::check("?LOC:TOONAFBEELDING", "Artikel afbeelding tonen", bind(p->pictures)),
      rt::ui::button("?BUTTON:EDI", "EDI")
          .tip("Genereer opdracht voor (extern) magazijn")
          .hidden(!edi)
          .disabled(!edi),
  };
  d.before_show = [](Window& w) {
    w.set_tooltip(w.id_of("?BUTTON:PRINTER"), std::string(CON::SELECTPRINTER));
    w.set_tooltip(w.id_of("?OK"), "Accepteer bewerking");
    w.set_tooltip(w.id_of("?Annuleren"), "Annuleer bewerking");
    hide_output_choice(w);
  };
  // The EDI order goes out in place of the pick list, and the window completes as with OK.
  auto edi_sent = std::make_shared<bool>(false);
  // The flag is shared between this handler and the report callback, and lives on the heap because
  // both run after this function has returned. Answering No leaves the flag and the result
  // untouched.
  d.on_accepted = [p, edi_sent](Window& w, std::string_view control, std::string_view) {
    if (control != "?BUTTON:EDI") return;
    if (!ovlogic::ask({.title = "Bevestiging",
                       .text = "Weet u zeker dat u een EDI opdracht wilt aanmaken?",
                       .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No}))
      return;
    // The EDI order's own outcome: no lines to deliver or a file not written is no EDI order.
    p->result = answered(call("ProcessPaklijstEDI", {std::to_string(VKO.NUMMER.value())}));
    *edi_sent = true;
    // Posting OK lets the window finish along its normal path. The report callback then finds the
    // flag set and returns at once, which keeps the EDI result from being overwritten by a printed
    // pick list.
    w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = w.id_of("?OK")});
  };
  d.report = [p, edi_sent](std::string_view output) {
    if (*edi_sent) return;
    const rt::report::CurrentPrinter device(p->printer);
    const std::string skip = std::to_string(p->skip_preview), pictures = std::to_string(p->pictures);
    // The layout preference is read at the moment of printing. The landscape report takes only the
    // preview flag, sorting and pictures, so the delivery and description choices do not reach it.
    if (print_appset("PaklijstLandscape") == "1")
      p->result = answered(call("ReportPaklijstLandscape", {skip, p->sort, pictures}));
    else
      p->result = answered(call("ReportPaklijst", {skip, p->sort, std::to_string(p->deliver_only),
                                                   std::to_string(p->skip_extended), pictures, std::string(output)}));
  };
  return d;
}

rt::ui::PrintOptionsDecl label_print_window(const std::shared_ptr<DocumentPrint>& p) {
  p->layout = basis_byte("LayoutArtikeletiket");
  // Zero stands for no layout set, and 10 is used instead. PresetArtikelEtiket stores the layout
  // afterwards, so this default then becomes the setting.
  if (p->layout == 0) p->layout = 10;
  // The user's choice to skip the workstation's printers is not for labels.
  p->printer = proposed_printer("Labelprinter", false);
  // One letter is kept, to match the values G, S and A of the price list.
  p->price = basis("PrijsArtikeletiket").substr(0, 1);
  p->currency = trimmed(GLO::ADMINVALUTA.get());

  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetArtikelEtiket";
  d.caption = "Artikeletiket afdrukken";
  d.resizable = true;
  d.outputs = {{"Printer", "P", "?PrinterPicture", "Icons\\print.ico"}};
  d.options_before = {preview_check(*p, "Voorbeeld tonen op scherm")};
  d.printer = printer_field(*p);
  d.row_choice = {.value = bind(p->layout),
                  .rows = [] { return ovlogic::layout_choices("E", false); },
                  .prompt = "&Lay-out:",
                  .tip = std::string(CON::SELECTLAYOUT)};
  d.options = {
      rt::ui::row({rt::ui::prompt("&Aantal etiketten:"),
                   rt::ui::entry("?LOC:AANTAL", bind(p->labels), "@n4")
                       .tip("Geef hier aantal etiketten op wat u wilt afdrukken")
                       .width(6)}),
      rt::ui::row({rt::ui::prompt("P&rijs vermelden:", "?LOC:PRIJS:Prompt"),
                   rt::ui::drop_list("?LOC:PRIJS", bind(p->price), "Geen|#G|Standaard|#S|Adviesprijs|#A")
                       .tip("Geef aan welke prijs u wilt tonen")
                       .width(60),
                   rt::ui::drop_list("?VAL:Code", bind(p->currency), "").tip("Selecteer een valuta").striped().width(30)}),
      rt::ui::row({rt::ui::prompt("&Vrije tekst:"), rt::ui::entry("?LOC:TEKST", bind(p->text), "@s40").width(40)}),
  };
  d.before_show = [p](Window& w) {
    w.set_tooltip(w.id_of("?BUTTON:PRINTER"), std::string(CON::SELECTPRINTER));
    hide_output_choice(w);
    // The currencies are filled in just before the window shows, as the declaration leaves the
    // list empty.
    w.change(w.id_of("?VAL:Code")).choices = currency_choices();
    // A document's line has its price already: no price on its label.
    const bool priced = !p->article.empty();
    show(w, "?LOC:PRIJS:Prompt", priced);
    show(w, "?LOC:PRIJS", priced);
    show(w, "?VAL:Code", priced);
  };
  d.report = [p](std::string_view) {
    // An empty price tells the report to leave it off. This covers both the choice "G" and a label
    // without an article, whose price controls were hidden and could still hold the stored
    // setting.
    if (p->article.empty() || p->price == "G") p->price.clear();
    const rt::report::CurrentPrinter device(p->printer);
    (void)call("ReportArtikelEtiket", {p->article, p->price, p->currency, trimmed(p->text), std::to_string(p->layout),
                                       std::to_string(p->labels), std::to_string(p->skip_preview)});
    p->result = 1;
  };
  return d;
}

}  // namespace ovtrade::orders

using ovtrade::orders::DocumentPrint;

namespace {

// Runs a document's window with the tables it reads open; the chosen attachments do not
// outlive it.
std::uint8_t run_document_window(const std::shared_ptr<DocumentPrint>& p,
                                 rt::ui::PrintOptionsDecl (*window)(const std::shared_ptr<DocumentPrint>&)) {
  // The builder runs inside the callback, not before it, because it already reads settings and
  // addresses while making the declaration. The state is created by the caller, so the result can
  // still be read after the window is gone.
  ovlogic::run_window({Relate::LAYOUT, Relate::VERKOOPORDER}, Ovtrade::settings(),
                      [&](const rt::ui::Call& call) { return rt::ui::run_print_options(window(p), call); });
  GLO::BIJLAGEQUEUE.clear();
  return p->result;
}

}  // namespace

// The state starts with result 0, so a window closed without printing returns 0.
std::uint8_t PresetOfferte() {
  return run_document_window(std::make_shared<DocumentPrint>(), ovtrade::orders::quote_print_window);
}

std::uint8_t PresetBevestiging(rt::Decimal amount) {
  auto p = std::make_shared<DocumentPrint>();
  // The amount must be set before the window runs, since its output handler tests it to decide
  // whether to offer a payment request.
  p->payment_amount = amount;
  return run_document_window(p, ovtrade::orders::confirmation_print_window);
}

// Runs its window directly instead of through run_document_window: it names no tables to open and
// has choices to store afterwards, for which it keeps the state.
std::uint8_t PresetPaklijst() {
  auto p = std::make_shared<DocumentPrint>();
  ovlogic::run_window({}, Ovtrade::settings(), [&](const rt::ui::Call& call) {
    return rt::ui::run_print_options(ovtrade::orders::pick_list_print_window(p), call);
  });
  // The two choices the next pick list starts from, whatever the window ended with.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PaklijstLeveren", std::to_string(p->deliver_only));
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PaklijstSkipUitgebreid", std::to_string(p->skip_extended));
  return p->result;
}

void PresetArtikelEtiket(std::string_view article) {
  auto p = std::make_shared<DocumentPrint>();
  // Trailing blanks are cut so that a blank-filled code counts as no article, which is what hides
  // the price controls.
  p->article = std::string(rt::rtrim(article));
  ovlogic::run_window({Relate::LAYOUT, Relate::VALUTA}, nullptr, [&](const rt::ui::Call& call) {
    return rt::ui::run_print_options(ovtrade::orders::label_print_window(p), call);
  });
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "LayoutArtikeletiket", std::to_string(p->layout));
  // The price choice is stored only for a label with an article. Without one the user was not
  // offered it, and storing the cleared value would overwrite the earlier choice.
  if (!p->article.empty()) Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PrijsArtikeletiket", p->price);
}
