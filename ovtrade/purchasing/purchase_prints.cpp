/*
 * Builds and runs the print windows for a purchase order and a price request. A shared builder
 * fills a declaration with the outputs, layout, printer, address and options, and each document's
 * function then adds to it or changes it. The controls and callbacks work on one shared
 * PurchasePrint, which the report callback turns into text parameters for a report called by name.
 * The order and supplier are read straight from the IKO and REL buffers, so both must be filled
 * before a window is built. The report's answer lands in the shared state and is returned once the
 * window closes.
 */
#include "ovtrade/purchasing/purchase_prints.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/ini.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace print_parts {

using rt::ui::bind;
using rt::ui::Window;

constexpr std::string_view printer_output = "P";
constexpr std::string_view mail_output = "M";
constexpr std::string_view edi_output = "I";
constexpr std::string_view export_setting = "PresetExportInkooporder";
constexpr std::string_view warning = "?LOC:REEDSGEPLAATST";

// Empty when no preferences path is set, so callers fall back to a default instead of opening a
// file with no name.
std::optional<rt::IniFile> preferences() {
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return std::nullopt;
  return std::optional<rt::IniFile>(std::in_place, std::filesystem::path(file));
}

// Gives exactly 0 or 1, and 0 when there is no preferences file. The setting is looked up under
// the current user.
std::uint8_t user_flag(std::string_view key) {
  const std::optional<rt::IniFile> ini = preferences();
  if (!ini) return 0;
  return ovlogic::setting_integer(trimmed(ovlogic::read_user_setting(*ini, GLO::USER.get(), key)), 0, 1) != 0 ? 1 : 0;
}

// The administration's own layout number for a document, used when the supplier has none. A layout
// is kept in one byte, hence the 255.
std::uint8_t basis_layout(std::string_view key) {
  return static_cast<std::uint8_t>(
      ovlogic::setting_integer(trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)), 0, 255));
}

// A call that yields no result counts as 0, so the caller never takes it as sent.
std::uint8_t answered(const rt::ui::Result& r) { return r ? r.as_byte() : 0; }

// Does nothing when the window has no control of that name, so it can be called for controls that
// only some windows have.
void show(Window& w, std::string_view name, bool on) {
  if (const rt::ui::ControlId id = w.find(name)) w.hide(id, !on);
}

// The preview is a printer's: a sheet, a mail or a message goes out at once, and choosing the
// printer again leaves the box as the other output set it.
void follow_preview(Window& w, PurchasePrint& p, std::string_view output) {
  const bool prints = output == printer_output;
  if (const rt::ui::ControlId id = w.find("?LOC:VOORBEELDOPSCHERM")) w.enable(id, prints);
  // The report gets this flag whatever the output, so a preview ticked for the printer must be
  // undone here before a mail or sheet goes out.
  if (!prints) p.skip_preview = 1;
}

// An EDI message needs our own GLN and the supplier's identifier.
bool edi_possible() { return !trimmed(GLO::AANGEVERGLN.get()).empty() && !trimmed(REL.ID.get_text()).empty(); }

// What sets one document's window apart from the other's. A document that leaves out edi gets no
// EDI entry.
struct Document {
  std::string procedure;
  std::string caption;
  std::string kind;  // the layouts' kind letter
  std::uint8_t supplier_layout = 0;
  std::string layout_setting;
  bool edi = false;
  std::string mail_text;  // the mail entry of the output list
};

rt::ui::PrintOptionsDecl document_window(const std::shared_ptr<PurchasePrint>& p, const Document& doc) {
  // The supplier's layout wins: with 4 there, 4 is used; with 0, the administration's setting
  // decides.
  p->layout = doc.supplier_layout != 0 ? doc.supplier_layout : basis_layout(doc.layout_setting);
  p->printer = trimmed(GLO::PRINTER.get());
  p->by_mail_client = user_flag("SendByOutlook");
  // The global is set along with the check box, so both agree from the moment the window is
  // declared.
  GLO::SENDBYOUTLOOK = p->by_mail_client;

  rt::ui::PrintOptionsDecl d;
  d.procedure = doc.procedure;
  d.caption = doc.caption;
  d.keep_position = true;
  d.output_prompt = "&Uitvoer:";
  d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"},
               {"Excel", "E", "?IMAGE:EXCEL", "Icons\\table_excel.ico"},
               {doc.mail_text, "M", "?IMAGE:EMAIL", "Icons\\email_go.ico"}};
  // A message has no picture of its own.
  if (doc.edi) d.outputs.push_back({"EDI", std::string(edi_output), "?IMAGE:EDI", ""});
  // EDI comes first where it is possible, then mail if the supplier's EMAILBEVESTIGING is set. The
  // flag is captured by value because doc is only a reference to the caller's temporary.
  d.first_output = [edi = doc.edi] {
    if (edi) return std::string(edi_output);
    return std::string(REL.EMAILBEVESTIGING.value() != 0 ? mail_output : "");
  };
  d.options_before = {rt::ui::check("?LOC:VOORBEELDOPSCHERM", "&Voorbeeld tonen op scherm", bind(p->skip_preview))
                          .values("0", "1")};
  // The declaration points into the shared state here, so that state must outlive the window;
  // run_purchase_print holds it until the result is read.
  d.printer = {.printer = &p->printer, .title = std::string(CON::SELECTPRINTER), .not_for = {"E", "M", "I"}};
  d.row_choice = {.value = bind(p->layout),
                  .rows = [kind = doc.kind] { return ovlogic::layout_choices(kind, true); },
                  .tip = std::string(CON::SELECTLAYOUT)};
  // The addresses are read once, while the declaration is built, for the supplier named in the
  // order.
  std::vector<std::string> addresses;
  Ovlogic::GETEMAILADRESSEN(addresses, IKO.RELATIE.value());
  d.address = {.address = &p->email,
               .addresses = std::move(addresses),
               .tip = "Geef hier een geldig e-mailadres op",
               .with = {"?GLO:SENDBYOUTLOOK"}};
  d.options = {rt::ui::check("?GLO:SENDBYOUTLOOK", "Ver&zenden met Microsoft Outlook", bind(p->by_mail_client))
                   .tip("Verzend mail via Microsoft Outlook")
                   .hidden()};
  d.before_show = [](Window& w) { w.set_tooltip(w.id_of("?BUTTON:PRINTER"), std::string(CON::SELECTPRINTER)); };
  d.on_output = [p](Window& w, std::string_view output) { follow_preview(w, *p, output); };
  // Carries a click over to the global at once, so code that reads the global sees the current
  // choice while the window is still open.
  d.on_accepted = [p](Window&, std::string_view control, std::string_view) {
    if (control == "?GLO:SENDBYOUTLOOK") GLO::SENDBYOUTLOOK = p->by_mail_client;
  };
  return d;
}

}  // namespace print_parts

rt::ui::PrintOptionsDecl purchase_order_print_window(const std::shared_ptr<PurchasePrint>& p) {
  // Decided once, before the window opens: the same answer adds the EDI output and makes it the
  // first choice.
  const bool edi = print_parts::edi_possible();
  rt::ui::PrintOptionsDecl d = print_parts::document_window(
      p, {.procedure = "PresetInkooporder",
          .caption = "Inkooporder afdrukken",
          .kind = "I",
          .supplier_layout = static_cast<std::uint8_t>(REL.LAYOUTINKOOP.value()),
          .layout_setting = "LayoutInkooporder",
          .edi = edi,
          .mail_text = "E-mail"});
  // Starts from the user's last choice, which the report step below writes back.
  p->export_order = print_parts::user_flag(print_parts::export_setting);
  d.address.with.push_back("?LOC:ORDEREXPORTEREN");
  d.options.push_back(rt::ui::check("?LOC:ORDEREXPORTEREN", "Order als XML-bestand meezenden",
                                    rt::ui::bind(p->export_order))
                          .tip("Order wordt als bijlage meegezonden")
                          .hidden());
  d.options.push_back(
      rt::ui::prompt("LET OP! Deze order is reeds geplaatst", std::string(print_parts::warning)).hidden());
  // The shared handler is copied before it is replaced; without the copy the order's handler would
  // lose the preview rule.
  const auto follow = d.on_output;
  d.on_output = [p, follow](rt::ui::Window& w, std::string_view output) {
    follow(w, output);
    // An order sent before would be sent again by the message.
    print_parts::show(w, print_parts::warning, output == print_parts::edi_output && IKO.STATUS.value() >= 3);
  };
  // Only mail is checked. The mail settings come first, so the user is not asked for an address
  // while mail cannot be sent; a missing address puts the user back in its field.
  d.before_report = [p](rt::ui::Window& w, std::string_view output) {
    if (output != print_parts::mail_output) return true;
    if (Ovlogic::CHECKSMTPSETTINGS(p->by_mail_client) != 0) return false;
    if (!trimmed(p->email).empty()) return true;
    ovlogic::tell(
        {.title = "Fout", .text = "U bent verplicht een e-mailadres op te geven", .icon = rt::MessageIcon::Stop});
    w.select(w.id_of("?LOC:EMAIL"));
    return false;
  };
  d.report = [p](std::string_view output) {
    // Lives to the end of the callback, so the chosen printer is current while the report runs.
    const rt::report::CurrentPrinter device(p->printer);
    // The export choice is saved before the report is called, so it is remembered whatever the
    // report answers.
    if (const std::string file = CON::VOORKEUREN.get(); !file.empty())
      rt::IniFile(std::filesystem::path(file))
          .put(ovlogic::user_section(GLO::USER.get()), print_parts::export_setting, p->export_order != 0 ? "1" : "0");
    // Parameters go by position and as text: layout 3 mailed with the export gives "3", "1", "M",
    // the address, "1".
    p->result = print_parts::answered(
        ovbase::call_procedure("ReportInkooporder", {std::to_string(p->layout), std::to_string(p->skip_preview),
                                                     std::string(output), trimmed(p->email),
                                                     std::to_string(p->export_order)}));
  };
  return d;
}

rt::ui::PrintOptionsDecl price_request_print_window(const std::shared_ptr<PurchasePrint>& p) {
  rt::ui::PrintOptionsDecl d = print_parts::document_window(
      p, {.procedure = "PresetAanvraag",
          .caption = "Aanvraag afdrukken",
          .kind = "A",
          .supplier_layout = static_cast<std::uint8_t>(REL.LAYOUTAANVRAAG.value()),
          .layout_setting = "LayoutAanvraag",
          .mail_text = "Email"});
  // The printer button stays in sight, disabled where nothing prints.
  d.printer.hide_button = false;
  // Replaces the shared list, since the request has no EDI output to exclude.
  d.printer.not_for = {"E", "M"};
  // Kept so that the shared printer tooltip is still set before the request's own changes.
  const auto shown = d.before_show;
  d.before_show = [shown](rt::ui::Window& w) {
    shown(w);
    // The request's layouts are few: a plain list.
    w.change(w.id_of("?LAY:Omschrijving")).striped = false;
    w.set_tooltip(w.id_of("?OK"), "Accepteer bewerking");
    w.set_tooltip(w.id_of("?Annuleren"), "Annuleer bewerking");
  };
  // Takes the order's parameters without the last one, as a request has no XML export.
  d.report = [p](std::string_view output) {
    const rt::report::CurrentPrinter device(p->printer);
    p->result = print_parts::answered(ovbase::call_procedure(
        "ReportAanvraag",
        {std::to_string(p->layout), std::to_string(p->skip_preview), std::string(output), trimmed(p->email)}));
  };
  return d;
}

}  // namespace ovtrade::purchasing

namespace {

using ovtrade::purchasing::PurchasePrint;

// The window function is called inside the callback, so settings and addresses are read only when
// run_window gets that far.
std::uint8_t run_purchase_print(rt::ui::PrintOptionsDecl (*window)(const std::shared_ptr<PurchasePrint>&)) {
  auto p = std::make_shared<PurchasePrint>();
  ovlogic::run_window({Relate::LAYOUT, Relate::INKOOPORDER}, Ovtrade::settings(),
                      [&](const rt::ui::Call& call) { return rt::ui::run_print_options(window(p), call); });
  // Still 0 when the window was closed without a report, which the caller reads as not sent.
  return p->result;
}

}  // namespace

std::uint8_t PresetInkooporder() { return run_purchase_print(ovtrade::purchasing::purchase_order_print_window); }

std::uint8_t PresetAanvraag() { return run_purchase_print(ovtrade::purchasing::price_request_print_window); }
