/*
 * Builds the window that asks how one contract is to be printed, and passes the answers to the
 * contract's document by procedure name. A shared ContractPrint carries the choices: it is filled
 * with starting values, changed by the bound controls, checked before the report and read when the
 * document is called. The document's answer goes back into it, so PresetAfroepContract can return
 * it once the window has closed. The contract must already be in VAC's buffer, because the mail
 * addresses are collected while the window is being declared.
 */
#include "ovtrade/calloff/contract_print.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/window.h"

namespace ovtrade::calloff {

namespace contract_print_detail {

using rt::ui::bind;
using rt::ui::Window;

// These letters must stay equal to the ones listed in d.outputs, since the callbacks receive the
// chosen output as that letter.
constexpr std::string_view printer_output = "P";
constexpr std::string_view mail_output = "M";
constexpr std::string_view contract_report_name = ovlogic::procedures::ReportAfroepContract;

// The mail-client box starts from the user's own choice in the preferences.
std::uint8_t contract_mail_client() {
  // Without a preferences file the box starts unticked; otherwise the user's setting is reduced to
  // 0 or 1.
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return 0;
  const rt::IniFile ini{std::filesystem::path(file)};
  return ovlogic::setting_integer(rt::rtrimmed(ovlogic::read_user_setting(ini, GLO::USER.get(), "SendByOutlook")), 0, 1) != 0
             ? 1
             : 0;
}

// A name the window does not have is passed over without an error.
void enable_control(Window& w, std::string_view name, bool on) {
  if (const rt::ui::ControlId id = w.find(name)) w.enable(id, on);
}

}  // namespace contract_print_detail

rt::ui::PrintOptionsDecl contract_print_window(const std::shared_ptr<ContractPrint>& p) {
  using namespace contract_print_detail;
  // The choices start from stored settings on every opening; what the user changes in the window
  // lives in p and is not written back here.
  p->layout = static_cast<std::uint8_t>(
      ovlogic::setting_integer(rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "LayoutAfroepcontract")), 0, 255));
  p->printer = rt::rtrimmed(GLO::PRINTER.get());
  p->by_mail_client = contract_mail_client();
  // The global follows the box from the start, and on_accepted below keeps them equal, so code
  // that reads the global sees what the window shows.
  GLO::SENDBYOUTLOOK = p->by_mail_client;

  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetAfroepContract";
  d.caption = "Afroepcontract afdrukken";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer:";
  d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"},
               {"Excel", "E", "?IMAGE:EXCEL", "Icons\\table_excel.ico"},
               {"E-mail", "M", "?IMAGE:EMAIL", "Icons\\email_go.ico"}};
  // Ticked shows the preview first: the variable is the flag that skips it.
  d.options_before = {
      rt::ui::check("?LOC:VOORBEELDOPSCHERM", "&Voorbeeld tonen op scherm", bind(p->skip_preview)).values("0", "1"),
      rt::ui::check("?LOC:LEVERINGEN", "Toon &leveringen", bind(p->deliveries)),
  };
  // The printer choice belongs to output P and is dropped for the sheet and the mail.
  d.printer = {.printer = &p->printer, .title = std::string(CON::SELECTPRINTER), .not_for = {"E", "M"}};
  d.row_choice = {.value = bind(p->layout),
                  .rows = [] { return ovlogic::layout_choices("C", true); },
                  .tip = std::string(CON::SELECTLAYOUT)};
  std::vector<std::string> addresses;
  // Gathered from the contract's customer, person and delivery address, so the user can choose
  // among them.
  Ovlogic::GETEMAILADRESSEN(addresses, VAC.RELATIE.value(), VAC.PERSOON.value(), VAC.AFLEVERADRES.value());
  d.address = {.address = &p->email, .addresses = std::move(addresses), .with = {"?GLO:SENDBYOUTLOOK"}};
  // Starts hidden; d.address names it among the controls that go with the mail address.
  d.options = {rt::ui::check("?GLO:SENDBYOUTLOOK", "Ver&zenden met Microsoft Outlook", bind(p->by_mail_client))
                   .tip("Verzend mail via Microsoft Outlook")
                   .hidden()};
  d.before_show = [](Window& w) {
    if (const rt::ui::ControlId id = w.find("?BUTTON:PRINTER")) w.set_tooltip(id, std::string(CON::SELECTPRINTER));
  };
  // The preview is a printer's: a sheet or a mail goes out at once.
  d.on_output = [p](Window& w, std::string_view output) {
    const bool prints = output == printer_output;
    enable_control(w, "?LOC:VOORBEELDOPSCHERM", prints);
    // Choosing a sheet or mail also clears the preview tick. Going back to the printer enables the
    // box but leaves it unticked, so the user has to ask for the preview again.
    if (!prints) p->skip_preview = 1;
  };
  d.on_accepted = [p](Window&, std::string_view control, std::string_view) {
    if (control == "?GLO:SENDBYOUTLOOK") GLO::SENDBYOUTLOOK = p->by_mail_client;
  };
  // Only a mail is checked: first the mail settings, where a nonzero answer stops, then the
  // address. Answering false keeps the report from running.
  d.before_report = [p](Window& w, std::string_view output) {
    if (output != mail_output) return true;
    if (Ovlogic::CHECKSMTPSETTINGS(p->by_mail_client) != 0) return false;
    if (!rt::rtrimmed(p->email).empty()) return true;
    ovlogic::tell({.title = "Fout", .text = "U bent verplicht een e-mailadres op te geven", .icon = rt::MessageIcon::Stop});
    // Puts the user in the address field, so it can be filled in and OK tried again.
    w.select(w.id_of("?LOC:EMAIL"));
    return false;
  };
  d.report = [p](std::string_view output) {
    // Needs a name although nothing refers to it: an unnamed object would be gone before the
    // document is called on the chosen printer.
    const rt::report::CurrentPrinter device(p->printer);
    // The arguments travel as text and by place: layout, preview flag, output letter, address,
    // deliveries. The order has to agree with the document's parameters.
    const rt::ui::Result r = ovbase::call_procedure(
        contract_report_name, {std::to_string(p->layout), std::to_string(p->skip_preview), std::string(output),
                            rt::rtrimmed(p->email), std::to_string(p->deliveries)});
    // A call that gives no result counts as 0, the same as a cancelled window.
    p->result = r ? r.as_byte() : 0;
  };
  return d;
}

}  // namespace ovtrade::calloff

std::uint8_t PresetAfroepContract() {
  // Created outside the window's callback, so the result can still be read after the window and
  // its declaration are gone.
  auto p = std::make_shared<ovtrade::calloff::ContractPrint>();
  ovlogic::run_window({Relate::LAYOUT, Relate::VERKOOPAFROEPCONTRACT}, Ovtrade::settings(), [&](const rt::ui::Call& call) {
    return rt::ui::run_print_options(ovtrade::calloff::contract_print_window(p), call);
  });
  return p->result;
}
