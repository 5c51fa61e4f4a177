/*
 * Builds the options window for finalising sales invoices, either one invoice or, with id 0, the
 * bulk run, and starts that run on OK. An InvoicePrint shared by the window's callbacks carries
 * all state: prepare fills it with the proposal and the customer's defaults, the controls are
 * bound to its choices, and the report step hands a copy of those to finalise.cpp. Preparing has
 * to come first, because captions, hidden fields and the list of outputs are read from it while
 * the window is declared. Fields are checked as they are accepted and again on OK, before anything
 * is posted.
 */
#include "ovtrade/invoicing/finalise_window.h"

#include <utility>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/periods.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovprint/electronic_documents.h"
#include "ovtrade/orders/print_windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {

namespace {

using rt::ui::bind;
using rt::ui::Window;

// These values must stay equal to the ones in d.outputs below and to the letters finalise_invoice
// compares its output with.
constexpr std::string_view mail_choice = "M";
constexpr std::string_view edi_choice = "I";

std::string window_date_text(rt::DateNum d) { return rt::format_date("@d06-", d); }

void show_control(Window& w, std::string_view name, bool on) {
  // A name the window does not have is skipped: the upload picture, for one, is declared only for
  // an EDI customer.
  if (const rt::ui::ControlId id = w.find(name)) w.hide(id, !on);
}

std::uint8_t basis_byte(std::string_view key) {
  return static_cast<std::uint8_t>(ovlogic::setting_integer(rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)), 0, 255));
}

// Reads what the window opens with: the invoice and its customer (single mode), the proposal.
void prepare(InvoicePrint& p) {
  // A failed open is looked at only after the proposal and settings are taken, so the window still
  // gets its number, date, layout and printer, just nothing of the customer.
  const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::RELATIE}, {.report = false, .keep_position = true});
  SendChoices& c = p.choices;
  p.proposal = propose_invoice_number(p.id != 0 ? NumberRun::Single : NumberRun::Bulk, GLO::BOEKINGSDATUM.load());
  c.number = p.proposal.number;
  c.date = p.proposal.date;
  c.layout = basis_byte("LayoutFactuur");
  c.printer = orders::proposed_printer("Factuurprinter", true);
  // The text is appended to what last_invoice already holds, so preparing the same InvoicePrint
  // twice would show the last number twice.
  if (p.proposal.last_number != 0)
    p.last_invoice += " " + std::to_string(p.proposal.last_number) + " (" + window_date_text(p.proposal.last_date) + ")";
  if (p.id == 0 || !use) return;
  VKF.clear();
  VKF.ID = p.id;
  if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != rt::data::Status::Ok) return;
  REL.clear();
  REL.NUMMER = VKF.RELATIE.value();
  if (Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) return;
  // A customer layout of 0 means none of his own and keeps the administration's;
  // finalise_open_invoices applies the same rule per invoice.
  if (REL.LAYOUTFACTUUR.value() != 0) c.layout = static_cast<std::uint8_t>(REL.LAYOUTFACTUUR.value());
  // The same test as takes_edi in finalise.cpp; if one changes without the other, the window and
  // the bulk run treat the same customer differently.
  p.edi = rt::upper(rt::rtrimmed(REL.ID.str())).starts_with("EDI");
  p.customer_mails = REL.EMAILFACTUUR.value() != 0;
  p.customer_payment_request = REL.BETAALVERZOEKFACTUUR.value() != 0 ? 1 : 0;
  p.euro = rt::rtrimmed(VKF.VALUTA.str()) == "EUR";
  Ovlogic::GETEMAILADRESSEN(p.addresses, VKF.RELATIE.value(), REL.CONTACTFACTUUR.value(), VKF.AFLEVERADRES.value());
}

// The payment request goes with a mailed euro invoice while the service is on and there.
bool payable(const InvoicePrint& p) {
  return p.id != 0 && p.euro && GLO::TIKKIEACTIEF.load() != 0 && ovbase::has_procedure("TIKKIEBETAALVERZOEK");
}

// The date within the window's bounds; outside them the date goes back with the message.
bool date_within(InvoicePrint& p, rt::DateNum before) {
  // A highest_date of 0 means no upper bound, while a chosen date of 0 is refused. The caller
  // decides where a refused date goes back to: the last accepted one while editing, the proposal's
  // on OK.
  const rt::DateNum d = p.choices.date;
  if (d != 0 && d >= p.proposal.lowest_date && (p.proposal.highest_date == 0 || d <= p.proposal.highest_date))
    return true;
  ovlogic::tell({.title = "Foutieve datum", .text = "U heeft een ongeldige datum gekozen, kies opnieuw.",
                 .icon = rt::MessageIcon::Stop});
  p.choices.date = before;
  return false;
}

// The number never below the proposal: numbers under it are taken or belong to an earlier year.
bool number_within(InvoicePrint& p) {
  // With a proposal of 1200, 1200 and 1350 pass, while 1199 is refused and the field is set back
  // to 1200.
  if (p.choices.number >= p.proposal.number) return true;
  ovlogic::tell({.title = "Fout",
                 .text = "Het factuurnummer kan niet lager zijn dan " + std::to_string(p.proposal.number) + ".",
                 .icon = rt::MessageIcon::Stop});
  p.choices.number = p.proposal.number;
  return false;
}

// OK's checks, in order; each failure keeps the window open with what the user gave.
bool window_checks_pass(Window& w, InvoicePrint& p, std::string_view output) {
  if (!number_within(p)) {
    w.select(w.id_of("?LOC:FACTUUR"));
    return false;
  }
  if (!date_within(p, p.proposal.date)) {
    w.select(w.id_of("?LOC:DATUM"));
    return false;
  }
  if (p.choices.date > rt::today() &&
      !ovlogic::ask({.title = "Bevestiging",
                     .text = "De opgegeven datum ligt in de toekomst, weet u zeker dat u door wilt gaan?",
                     .icon = rt::MessageIcon::Question,
                     .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::No}))
    return false;
  // Comes after date_within, which has refused an empty date, so year and month are those of a
  // real day: 10 March 2026 asks for 2026 and 3.
  if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(rt::year_of(p.choices.date)),
                                    static_cast<std::uint8_t>(rt::month_of(p.choices.date)), 5) != 0) {
    w.select(w.id_of("?LOC:DATUM"));
    return false;
  }
  // The bulk run stops here because its outputs differ per customer; finalise_open_invoices checks
  // the mail settings itself once it knows that an invoice would be mailed.
  if (p.id == 0 || output != mail_choice) return true;
  // The mail settings and what a UBL file needs, all that is missing in one message.
  if (!ovprint::check_invoice_send(p.by_mail_client != 0)) return false;
  if (!rt::rtrimmed(p.choices.email).empty()) return true;
  ovlogic::tell({.title = "Fout", .text = "U bent verplicht een e-mailadres op te geven", .icon = rt::MessageIcon::Stop});
  w.select(w.id_of("?LOC:EMAIL"));
  return false;
}

}  // namespace

rt::ui::PrintOptionsDecl invoice_print_window(const std::shared_ptr<InvoicePrint>& p) {
  prepare(*p);
  // The tick box works on this copy. Accepting it writes the global back, which finalise_invoice
  // reads again for its own mail check.
  p->by_mail_client = GLO::SENDBYOUTLOOK.load();
  const bool single = p->id != 0;

  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetVerkoopFactuur";
  d.caption = single ? "Factuur afdrukken en verwerken" : "Facturen afdrukken en verwerken (bulk)";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer:";
  d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"},
               {"Email", "M", "?IMAGE:EMAIL", "Icons\\email_go.ico"}};
  if (p->edi) d.outputs.push_back({"EDI", "I", "?IMAGE:UPLOAD", "Icons\\inbox_upload.ico"});
  // EDI goes before mail when a customer has both, as in bulk_output. An empty answer states no
  // preference, and the report step turns an empty output into "P".
  d.first_output = [p] { return std::string(p->edi ? edi_choice : p->customer_mails ? mail_choice : ""); };
  d.options_before = {
      rt::ui::string("?LetOp", "Let op!"),
      rt::ui::string("?Waarschuwing", "Nadat u een factuur heeft verwerkt kunt u deze niet meer wijzigen."),
      rt::ui::row({rt::ui::prompt("&Factuurnummer:", "?LOC:FACTUUR:Prompt"),
                   rt::ui::entry("?LOC:FACTUUR", bind(p->choices.number), "@n_10b")
                       .tip("U kunt hier de eerste factuur van een boekjaar opgeven")
                       .width(20)
                       .disabled(!p->proposal.number_editable),
                   rt::ui::string("?LAATSTEFACTUUR", p->last_invoice).hidden(p->proposal.last_number == 0)}),
      rt::ui::row({rt::ui::prompt("Factuur&datum:", "?LOC:DATUM:Prompt"),
                   rt::ui::entry("?LOC:DATUM", bind(p->choices.date), "@d6-b").width(20),
                   rt::ui::calendar_button("?LOC:DATUM", std::string(CON::SELECTDATE))}),
  };
  d.printer = {.printer = &p->choices.printer, .title = std::string(CON::SELECTPRINTER), .not_for = {"M", "I"}};
  d.row_choice = {.value = bind(p->choices.layout),
                  .rows = [] { return ovlogic::layout_choices("F", true); },
                  .tip = "Selecteer de factuurlayout"};
  d.address = {.address = &p->choices.email,
               .addresses = p->addresses,
               .tip = "Geef hier een geldig e-mailadres op",
               .with = {"?GLO:SENDBYOUTLOOK"}};
  d.options = {
      rt::ui::check("?GLO:SENDBYOUTLOOK", "Verzenden met Microsoft Outlook", bind(p->by_mail_client)).hidden(),
      rt::ui::check("?LOC:BETAALVERZOEK", "Betaalverzoek aanmaken", bind(p->choices.payment_request)).hidden(),
  };
  d.before_show = [p, single](Window& w) {
    w.set_tooltip(w.id_of("?BUTTON:PRINTER"), std::string(CON::SELECTPRINTER));
    // Told before the single run returns, so both modes show the proposal's messages.
    for (const rt::Message& m : p->proposal.messages) ovlogic::tell(m);
    if (single) return;
    // The bulk run sends each invoice the way its customer wants.
    for (const char* name : {"?Uitvoer:Prompt", "?Uitvoer", "?IMAGE:PRINTER", "?IMAGE:EMAIL", "?IMAGE:UPLOAD"})
      show_control(w, name, false);
  };
  d.on_output = [p](Window& w, std::string_view output) {
    const bool shown = output == mail_choice && payable(*p);
    // Read before show_control changes it. The customer's default is set only when the box goes
    // from hidden to shown: a user who unticks it keeps 0 if mail is reported again, but switching
    // to the printer and back brings the default 1 again.
    const bool was_shown = !w.control(w.id_of("?LOC:BETAALVERZOEK")).hidden;
    show_control(w, "?LOC:BETAALVERZOEK", shown);
    if (!shown) p->choices.payment_request = 0;
    else if (!was_shown) p->choices.payment_request = p->customer_payment_request;
  };
  // Holds the last accepted date across calls: after 12 March is accepted, a date out of bounds
  // goes back to 12 March and not to the proposal.
  auto date_before = std::make_shared<rt::DateNum>(p->choices.date);
  d.on_accepted = [p, date_before](Window&, std::string_view control, std::string_view) {
    if (control == "?GLO:SENDBYOUTLOOK") GLO::SENDBYOUTLOOK = p->by_mail_client;
    // The result can be dropped, since number_within has already told the user and put the
    // proposal back.
    if (control == "?LOC:FACTUUR") number_within(*p);
    if (control == "?LOC:DATUM" && date_within(*p, *date_before)) *date_before = p->choices.date;
  };
  d.before_report = [p](Window& w, std::string_view output) { return window_checks_pass(w, *p, output); };
  d.report = [p](std::string_view output) {
    SendChoices c = p->choices;
    c.output = output.empty() ? std::string("P") : std::string(output);
    // Set before finalising, so it says only that the run was started; what was posted is in the
    // outcome.
    p->ran = true;
    if (p->id != 0)
      (void)finalise_invoice(p->id, c, p->outcome);
    else
      p->outcome = finalise_open_invoices(c);
    // A single invoice whose posting failed is not listed, as finalise_invoice returns before it
    // adds anything; the bulk run lists such a failure with number 0, printed as "(open)".
    print_not_sent(p->outcome);
  };
  return d;
}

}  // namespace ovtrade::invoicing

// Opens the window for invoice `id`, or for the bulk run when it is 0. The window is declared
// inside the callback, so the proposal and customer are read only when run_window calls it, and
// the callback borrows the local `p` by reference.
void PresetVerkoopFactuur(std::int32_t id) {
  auto p = std::make_shared<ovtrade::invoicing::InvoicePrint>();
  p->id = id;
  ovlogic::run_window({Relate::LAYOUT, Relate::PERSOON, Relate::VERKOOPFACTUUR, Relate::RELATIE, Relate::VERKOOPORDER},
                      Ovtrade::settings(), [&](const rt::ui::Call& call) {
                        return rt::ui::run_print_options(ovtrade::invoicing::invoice_print_window(p), call);
                      });
}
