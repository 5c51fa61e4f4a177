// What the program has of its libraries: their entries, and the procedures the frame's commands
// reach. A library that joins the program adds its entries in program_libraries() and its
// procedures in program_procedures(), a line each; the frame enables a command as soon as its
// procedure is there.

#include <optional>
#include <string>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovbase/connectors/carrier_client.h"
#include "ovbase/connectors/mineral_hub.h"
#include "ovbase/connectors/payment_service.h"
#include "ovbase/connectors/service_settings.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/connectors/web_sender.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/library_life.h"
#include "ovbase/ovbase.h"
#include "ovbase/procedures.h"
#include "ovcodes/ovcodes.h"
#include "ovledger/ovledger.h"
#include "ovlogic/library.h"
#include "ovlogic/procedure_table.h"
#include "ovlogic/settings.h"
#include "ovmaster/ovmaster.h"
#include "ovpick/ovpick.h"
#include "ovprint/ovprint.h"
#include "ovrim/hoofdmenu.h"
#include "ovrim/program.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/fault.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/ui/kit/registry.h"

namespace ovrim {

namespace {

// An exported procedure as a caller by name reaches it: with every argument it is given, after
// the number of them is checked against what the procedure takes, answering its result.
Procedure checked_export(const ovbase::Export* e, std::string_view name) {
  return [e = *e, name = std::string(name)](const Arguments& arguments) {
    if (const std::string wrong = ovlogic::call_fault(name, arguments.size()); !wrong.empty()) rt::fault(wrong);
    return e(arguments);
  };
}

}  // namespace

ProcedureTable program_procedures() {
  ProcedureTable procedures = {
      {"APPINFO", [](const Arguments&) { APPINFO(); }},
      {"UPDATEWACHTWOORD", [](const Arguments&) { UPDATEWACHTWOORD(); }},
      {"UPDATEVOORKEURENADMINISTRATIE", [](const Arguments&) { UPDATEVOORKEURENADMINISTRATIE(); }},
      {"WIZARDBASIS", [](const Arguments&) { WIZARDBASIS(); }},
      {"BROWSEBASIS", [](const Arguments&) { BROWSEBASIS(); }},
      {"BROWSEUSERS", [](const Arguments&) { BROWSEUSERS(); }},
      {"BROWSELAYOUT", [](const Arguments& a) { BrowseLayout(a.empty() ? std::string_view() : std::string_view(a.front())); }},
      {"UPDATEVOORKEURENGEBRUIKER", [](const Arguments&) { UPDATEVOORKEURENGEBRUIKER(); }},
      {"UPDATEVOORKEURENAPPLICATIE", [](const Arguments&) { UPDATEVOORKEURENAPPLICATIE(); }},
      // The payment-request service, which the documents, the reminders and the request list ask.
      {"TIKKIEBETAALVERZOEK", [](const Arguments& a) {
         const auto at = [&a](std::size_t i) { return i < a.size() ? std::string_view(a[i]) : std::string_view(); };
         const rt::Decimal amount = rt::Decimal::parse(at(4)).value_or(rt::Decimal());
         return rt::ui::Result::of_text(ovbase::connectors::TIKKIEBETAALVERZOEK(
             at(0), at(1), at(2), at(3), amount, ovbase::long_argument(at(5))));
       }},
      // The nutrient-cycle hub and the feed-year declaration, which the mineral accounting asks.
      {"WebKringloopwijzerLogin", [](const Arguments& a) {
         const auto at = [&a](std::size_t i) { return i < a.size() ? std::string_view(a[i]) : std::string_view(); };
         return rt::ui::Result::of_text(
             ovbase::connectors::WebKringloopwijzerLogin(at(0), at(1), at(2), ovbase::byte_argument(at(3))));
       }},
      {"WebKringloopwijzerPutMsg", [](const Arguments& a) {
         const auto at = [&a](std::size_t i) { return i < a.size() ? std::string_view(a[i]) : std::string_view(); };
         return rt::ui::Result::of_byte(ovbase::connectors::WebKringloopwijzerPutMsg(
             at(0), at(1), ovbase::long_argument(at(2)), ovbase::byte_argument(at(3))));
       }},
      {"WebKringloopwijzerLogout", [](const Arguments& a) {
         const auto at = [&a](std::size_t i) { return i < a.size() ? std::string_view(a[i]) : std::string_view(); };
         return rt::ui::Result::of_byte(ovbase::connectors::WebKringloopwijzerLogout(at(0), ovbase::byte_argument(at(1))));
       }},
      {"WebVoerjaaroverzicht", [](const Arguments& a) {
         return rt::ui::Result::of_byte(
             ovbase::connectors::WebVoerjaaroverzicht(ovbase::long_argument(a.empty() ? std::string_view() : a.front())));
       }},
      // The preferences' test of the carrier's login.
      {"CHECKLOGINAPI", [](const Arguments& a) { ovbase::connectors::CHECKLOGINAPI(a.empty() ? std::string_view() : std::string_view(a.front())); }},
  };
  // The code tables and the master data: each window a library exports is there as soon as
  // the library has it, with the command's arguments (BROWSEGROEP("D"), BROWSERELATIE("C")).
  for (const Command& c : frame_commands()) {
    const ovbase::Export* e = Ovcodes::find_export(c.procedure);
    if (e == nullptr) e = Ovmaster::find_export(c.procedure);
    if (e == nullptr) e = Ovtrade::find_export(c.procedure);
    if (e == nullptr) e = Ovledger::find_export(c.procedure);
    if (e != nullptr) procedures.emplace(std::string(c.procedure), checked_export(e, c.procedure));
  }
  return procedures;
}

Procedure program_procedure(const ProcedureTable& table, std::string_view name) {
  // A name that no procedure has is a slip in the caller, not a window still to come.
  if (ovlogic::find_procedure_entry(name) == nullptr) rt::fault("no procedure is named " + std::string(name));
  const auto it = table.find(name);
  if (it != table.end()) return it->second;
  // What a library exports beyond the frame's commands, by its name in any case.
  const ovbase::Export* e = Ovcodes::find_export(name);
  if (e == nullptr) e = Ovmaster::find_export(name);
  if (e == nullptr) e = Ovtrade::find_export(name);
  if (e == nullptr) e = Ovledger::find_export(name);
  // The documents that the trade library's windows print (the pick lists).
  if (e == nullptr) e = Ovprint::find_export(name);
  // The lookups that windows call by name (the relation lookup of the card and the entry form).
  if (e == nullptr) e = Ovpick::find_export(name);
  if (e != nullptr) return checked_export(e, name);
  // The root library's web-shop entries without a window, which its console calls.
  if (rt::collate_nocase(name, "WEBSERVERRESETCACHE") == 0)
    return [](const Arguments&) {
      ovbase::connectors::WEBSERVERRESETCACHE();
      return rt::ui::Result();
    };
  if (rt::collate_nocase(name, "GETVOORRAADWEB") == 0)
    return [](const Arguments& a) {
      ovbase::connectors::GETVOORRAADWEB(a.empty() ? std::string_view() : std::string_view(a.front()));
      return rt::ui::Result();
    };
  // The system library and the root library keep no export table: their windows that the
  // others call by name (the stock index rebuild, the web shop's posting windows) are found
  // among those they registered.
  for (const rt::ui::LibraryWindows& library : rt::ui::declared_windows()) {
    if (library.library != "Ovadmin" && library.library != "Ovbase") continue;
    for (const rt::ui::DeclaredWindow& w : library.windows)
      if (rt::collate_nocase(w.procedure, name) == 0)
        return [w, name = std::string(name)](const Arguments& arguments) {
          if (const std::string wrong = ovlogic::call_fault(name, arguments.size()); !wrong.empty()) rt::fault(wrong);
          return rt::ui::run_declared(w, arguments);
        };
  }
  return {};
}

namespace {

FrameServices program_services() {
  FrameServices s;
  s.init_applicatie = [] { return INITAPPLICATIE(); };
  s.reach_data_server = [] { return ovadmin::reach_data_server(); };
  s.aanmelden = [] { return AANMELDEN(); };
  s.init_admin = [](std::int16_t number, std::string_view password) { return INITADMIN(number, password); };
  s.wait_for_administration_settings = [] { ovadmin::wait_for_administration_settings(); };
  s.bevoegdheid = [](std::string_view user, std::int16_t right) {
    return Ovlogic::GETBEVOEGDHEID(user, right);
  };
  s.default_printer = [] { return rt::report::devices()->default_printer(); };
  s.printer_dialog = []() -> std::optional<std::string> {
    std::string printer = rt::report::devices()->choose_printer();
    if (printer.empty()) return std::nullopt;
    return printer;
  };
  s.printer_installed = [] { return rt::report::devices()->has_printer(); };
  s.calculator = [] {
    if (!rt::office::start_calculator())
      rt::message_service()->show(rt::Message{.title = "Rekenmachine",
                                              .text = "Er is op deze werkplek geen rekenmachine gevonden.",
                                              .icon = rt::MessageIcon::Exclamation,
                                              .buttons = rt::MessageButtons::Ok});
  };
  // The outside services read the administration's settings, secrets opened, as the settings
  // layer keeps them.
  ovbase::connectors::set_service_setting_reader(
      [](std::string_view key) { return Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key); });
  s.procedures = program_procedures();
  // The libraries' windows call the procedures of others by the same table.
  ovbase::set_procedure_finder([table = s.procedures](std::string_view name) -> ovbase::NamedProcedure {
    return program_procedure(table, name);
  });
  s.settings = Ovbase::settings();
  return s;
}

}  // namespace

std::vector<LibraryEntries> program_libraries() {
  return {
      {"Ovbase", &Ovbase::INIT, &Ovbase::KILL},
      {"Ovmaster", &Ovmaster::INIT, &Ovmaster::KILL},
      {"Ovadmin", &Ovadmin::INIT, &Ovadmin::KILL},
      {"Ovlogic", &Ovlogic::INIT, &Ovlogic::KILL},
      {"Ovledger", &Ovledger::INIT, &Ovledger::KILL},
      {"Ovrepair"},
      {"Ovshop"},
      {"Ovcontact"},
      {"Ovcodes", &Ovcodes::INIT, &Ovcodes::KILL},
      {"Ovtrade", &Ovtrade::INIT, &Ovtrade::KILL},
      {"Ovmineral"},
      {"Ovdossier"},
      {"Ovfreight"},
  };
}

}  // namespace ovrim

void Hoofdmenu() { ovrim::run_frame(ovrim::program_services()); }
