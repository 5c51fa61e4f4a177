/*
 * Builds the window for printing or mailing a (copy of a) packing slip, optionally with shipping
 * labels. The defaults come from the customer in REL, the slip in VKP and the settings, and are
 * put in a shared SlipCopy that the controls edit. Callbacks keep the controls in step with the
 * chosen output and the parcel range, and check a mail before it goes. At the end the labels and
 * the slip are printed by calling report procedures by name, with their arguments as text.
 */
#include "ovtrade/slips/slip_copy_print.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/print_windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::slips {

namespace slip_copy_detail {

using rt::ui::bind;
using rt::ui::Window;

// These must equal the codes in the window's list of outputs, since the callbacks compare the
// chosen output with them.
constexpr std::string_view printer_output = "P", mail_output = "M";
// The printing library's slip and its labels, called by name: the labels may come later.
constexpr const char* slip_document = "ReportPakbon";
constexpr std::string_view label_document = ovlogic::procedures::ReportPakbonEtiket;

// The window's state, shared by its controls and callbacks. parcels is the slip's own number and
// limits first and last; first_address is the proposal put in email when mail is chosen.
struct SlipCopy {
  std::uint8_t copy = 1;
  std::uint8_t skip_preview = 0;  // the check ticked (a preview) stores 0
  std::string printer, label_printer;
  std::uint8_t layout = 0, label_layout = 0;
  std::string email;
  std::uint8_t by_mail_client = 0;
  std::uint8_t labels = 0;
  std::int16_t first = 0, last = 0, parcels = 0;
  std::string first_address;
};

std::uint8_t admin_byte(const char* key) {
  // Asked for within 0 to 255, the range the cast to a byte can hold.
  return static_cast<std::uint8_t>(ovlogic::setting_integer(rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)), 0, 255));
}

// The user's own choice from the preferences file, as 0 or 1 for the check box. Without a file
// name it is 0.
std::uint8_t slip_mail_client() {
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return 0;
  const rt::IniFile ini{std::filesystem::path(file)};
  return ovlogic::setting_integer(rt::rtrimmed(ovlogic::read_user_setting(ini, GLO::USER.get(), "SendByOutlook")), 0, 1) != 0
             ? 1
             : 0;
}

// "Text|#value|..." of the shipping label layouts, every administration's.
std::string label_layouts() {
  // Begins with a blank entry of value 0, so that no layout can be chosen as well. A layout Groot
  // with value 3 makes the list "|#0|Groot|#3".
  std::string out = "|#0";
  for (const rt::ui::Choice& c : ovlogic::layout_choices("V", false)) out += "|" + c.text + "|#" + c.value;
  return out;
}

// The controls that follow the labels check. The check itself is left out: it must stay usable
// while the labels are off, or they could never be switched on.
const std::vector<const char*> label_controls = {"?PROMPT:PRINTERETIKET", "?LOC:PrinterEtiket", "?BUTTON:PRINTERETIKET",
                                                 "?PROMPT:LAYOUTETIKET", "?LOC:LayoutEtiket",  "?PROMPT:VAN",
                                                 "?LOC:Van",             "?PROMPT:TOT",        "?LOC:Tot"};

// Does nothing when the window has no control of that name.
void enable_if(Window& w, std::string_view name, bool on) {
  if (const rt::ui::ControlId id = w.find(name)) w.enable(id, on);
}

// Needs at least one parcel and a label procedure that can be called. The window uses it to enable
// the controls, and print tests it again.
bool labels_possible(const SlipCopy& p) {
  return p.parcels > 0 && ovbase::has_procedure(label_document);
}

void label_section(Window& w, const SlipCopy& p) {
  enable_if(w, "?LOC:Etiket", labels_possible(p));
  for (const char* c : label_controls) enable_if(w, c, p.labels != 0 && labels_possible(p));
}

// The parcel range keeps first <= last <= the slip's parcels.
void parcel_range(SlipCopy& p) {
  // last is settled first because first is limited by it. With 5 parcels, 7 to 3 becomes 3 to 3,
  // and 4 to 9 becomes 4 to 5. The lower bound is the smaller of 1 and the upper one, since
  // std::clamp requires low <= high; without parcels both become 0.
  p.last = std::clamp<std::int16_t>(p.last, std::min<std::int16_t>(1, p.parcels), p.parcels);
  p.first = std::clamp<std::int16_t>(p.first, std::min<std::int16_t>(1, p.last), p.last);
}

// A preview belongs to the printer and the Outlook check to mail. Choosing mail sets skip_preview
// to 1 and proposes the first address if none is filled in; any other output clears the address,
// so a typed one is not kept.
void output_chosen(Window& w, SlipCopy& p, std::string_view output) {
  enable_if(w, "?LOC:VOORBEELDOPSCHERM", output == printer_output);
  if (const rt::ui::ControlId id = w.find("?GLO:SENDBYOUTLOOK")) w.hide(id, output != mail_output);
  if (output == mail_output) {
    p.skip_preview = 1;
    if (rt::rtrimmed(p.email).empty()) p.email = p.first_address;
  } else {
    p.email.clear();
  }
}

// A mail needs its settings and an address: without either the window says so and stays open.
bool may_send(Window& w, const SlipCopy& p, std::string_view output) {
  if (output != mail_output) return true;
  // A result other than 0 stops the mail. The settings are tested before the address, and the
  // check is told whether the mail client is to send it.
  if (Ovlogic::CHECKSMTPSETTINGS(p.by_mail_client) != 0) return false;
  if (!rt::rtrimmed(p.email).empty()) return true;
  ovlogic::tell({.title = "Fout", .text = "U bent verplicht een e-mailadres op te geven", .icon = rt::MessageIcon::Stop});
  // Puts the user in the address field that has to be filled in.
  w.select(w.id_of("?LOC:EMAIL"));
  return false;
}

void print(const SlipCopy& p, std::string_view output) {
  if (p.labels != 0 && labels_possible(p)) {
    // Lives in this inner block, so the label printer's selection object is gone before the one
    // for the slip is made.
    const rt::report::CurrentPrinter device(p.label_printer);
    (void)ovbase::call_procedure(label_document,
                                 {std::to_string(p.label_layout), std::to_string(p.first), std::to_string(p.last)});
  }
  const rt::report::CurrentPrinter device(p.printer);
  // Empty for the printer; for mail the trimmed address, passed to the slip procedure as its last
  // argument.
  const std::string to = output == mail_output ? rt::rtrimmed(p.email) : std::string();
  (void)ovbase::call_procedure(slip_document,
                               {std::to_string(p.layout), std::to_string(p.copy), std::to_string(p.skip_preview), to});
}

}  // namespace slip_copy_detail

// Takes the customer from REL and the slip from VKP as the buffers stand, so the caller must have
// loaded both records first.
rt::ui::PrintOptionsDecl slip_copy_window(std::int32_t) {
  using namespace slip_copy_detail;
  namespace ui = rt::ui;
  auto p = std::make_shared<SlipCopy>();
  // The customer's own layout goes first; 0 means none is set and the administration's is used.
  p->layout = REL.LAYOUTPAKBON.value() != 0 ? static_cast<std::uint8_t>(REL.LAYOUTPAKBON.value()) : admin_byte("LayoutPakbon");
  p->label_layout = admin_byte("LayoutVerzendetiket");
  p->printer = orders::proposed_printer("Pakbonprinter", true);
  p->label_printer = orders::proposed_printer("Verzendprinter", false);
  p->by_mail_client = slip_mail_client();
  // The global mirrors the check box, here at the start and again whenever the box is accepted.
  GLO::SENDBYOUTLOOK = p->by_mail_client;
  // A negative number counts as no parcels. The range then stays 0 to 0 and the label controls are
  // disabled.
  p->parcels = std::max<std::int16_t>(0, static_cast<std::int16_t>(VKP.COLLI.value()));
  if (p->parcels != 0) {
    p->first = 1;
    p->last = p->parcels;
  }

  ui::PrintOptionsDecl d;
  d.procedure = "PresetKopiePakbon";
  d.caption = "Afdrukken (kopie) pakbon";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer:";
  d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"}, {"E-mail", "M", "?IMAGE:EMAIL", "Icons\\email_go.ico"}};
  // Copied out of REL now, so the first output doesn't depend on what the buffer holds when the
  // callback is called.
  const bool by_mail = REL.EMAILPAKBON.value() != 0;
  d.first_output = [by_mail] { return std::string(by_mail ? mail_output : printer_output); };
  d.options_before = {
      ui::check("?LOC:Kopie", "&Kopie pakbon afdrukken", bind(p->copy)),
      ui::check("?LOC:VOORBEELDOPSCHERM", "&Voorbeeld tonen op scherm", bind(p->skip_preview))
          .values("0", "1")
          .tip("Afdrukvoorbeeld tonen op scherm"),
  };
  std::vector<std::string> addresses;
  // The customer's contact for packing slips is preferred; the person on the slip is used when
  // there is none.
  const std::int32_t person = REL.CONTACTPAKBON.value() != 0 ? REL.CONTACTPAKBON.value() : VKP.PERSOON.value();
  Ovlogic::GETEMAILADRESSEN(addresses, VKP.RELATIE.value(), person);
  // Must come before the list is moved into the declaration below, after which it can no longer be
  // relied on.
  if (!addresses.empty()) p->first_address = addresses.front();
  d.address = {.address = &p->email,
               .addresses = std::move(addresses),
               .prompt = "E-mailadres:",
               .tip = "Geef hier een geldig e-mailadres op",
               .with = {"?GLO:SENDBYOUTLOOK"}};
  d.options = {
      ui::check("?GLO:SENDBYOUTLOOK", "Verzenden met Microsoft Outlook", bind(p->by_mail_client)).hidden(),
      ui::check("?LOC:Etiket", "Ver&zendetiketten afdrukken", bind(p->labels)),
      ui::row({ui::prompt("P&rinter:", "?PROMPT:PRINTERETIKET"), ui::entry("?LOC:PrinterEtiket", bind(p->label_printer), "@s80").width(140),
               ui::button("?BUTTON:PRINTERETIKET", "").icon("Icons\\magnifier.ico").tip(std::string(CON::SELECTPRINTER)).width(14)}),
      ui::row({ui::prompt("Lay-&out:", "?PROMPT:LAYOUTETIKET"),
               ui::drop_list("?LOC:LayoutEtiket", bind(p->label_layout), label_layouts()).width(140)}),
      ui::row({ui::prompt("&Collo:", "?PROMPT:VAN"), ui::entry("?LOC:Van", bind(p->first), "@n3b").width(24),
               ui::prompt("t/m:", "?PROMPT:TOT"), ui::entry("?LOC:Tot", bind(p->last), "@n3b").width(24)}),
  };
  d.printer = {.printer = &p->printer, .prompt = "&Printer:", .title = "Selecteer een printer", .not_for = {std::string(mail_output)}};
  d.row_choice = {.value = bind(p->layout),
                  .rows = [] { return ovlogic::layout_choices("P", true); },
                  .prompt = "&Lay-out:",
                  .tip = std::string(CON::SELECTLAYOUT)};
  d.before_show = [p](Window& w) {
    if (const ui::ControlId id = w.find("?BUTTON:PRINTER")) w.set_tooltip(id, std::string(CON::SELECTPRINTER));
    label_section(w, *p);
  };
  // Runs on a choice of output and adjusts both the controls and the state, as the address and the
  // preview depend on it.
  d.on_output = [p](Window& w, std::string_view output) { output_chosen(w, *p, output); };
  d.on_accepted = [p](Window& w, std::string_view control, std::string_view) {
    if (control == "?GLO:SENDBYOUTLOOK") GLO::SENDBYOUTLOOK = p->by_mail_client;
    // Cancelling the dialog, or a choice without a name, leaves the present label printer as it
    // was.
    if (control == "?BUTTON:PRINTERETIKET")
      if (const auto chosen = ui::ask_printer(std::string(CON::SELECTPRINTER), p->label_printer); chosen && !chosen->printer.empty())
        p->label_printer = chosen->printer;
    // Either end may have been changed, so both are corrected together.
    if (control == "?LOC:Van" || control == "?LOC:Tot") parcel_range(*p);
    // Comes last so the label controls follow the state as changed above.
    label_section(w, *p);
  };
  d.before_report = [p](Window& w, std::string_view output) { return may_send(w, *p, output); };
  d.report = [p](std::string_view output) { print(*p, output); };
  return d;
}

}  // namespace ovtrade::slips

void PresetKopiePakbon(std::int32_t slip) {
  // Reset before anything else, so both are 0 even when the tables won't open and no window
  // appears.
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  const rt::OpenGuard tables({Access::RELATIE, Access::LAYOUT});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::slips::slip_copy_window(slip), Ovtrade::settings());
}
