/*
 * Prints a pick list for the orders in a list's current selection and flags the printed ones in
 * AFGEDRUKT. print_pick_lists reads the setup once, collects the order numbers, then takes the
 * orders one at a time: read, test, report, read again, flag. The report comes in as a function,
 * for which report_by_name serves by finding the procedure by name. It is given the setup but no
 * order number, so VKO's buffer must hold the order when it is called.
 */
#include "ovtrade/orders/pick_lists.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/kit/list.h"

namespace ovtrade::orders {

using rt::data::Status;

namespace {

constexpr std::uint8_t pick_list_printed = 8;

// Without a preferences file the answer is empty, which leaves the defaults in pick_list_setup to
// apply.
std::string pick_appset(const std::optional<rt::IniFile>& ini, std::string_view key) {
  return ini ? trimmed(ovlogic::read_appset(*ini, key, {})) : std::string();
}

// The numbers of the list's orders, read before any report runs: the reports read orders too.
std::vector<std::int32_t> listed_orders(rt::ui::ListHandle& list) {
  std::vector<std::int32_t> out;
  // The field's number within the record, used to read NUMMER from the rows the list hands over
  // instead of from VKO's buffer.
  const int number = VKO.NUMMER.number();
  list.each_row([&out, number](const rt::Record& row) {
    out.push_back(static_cast<std::int32_t>(row.field(number).get_int()));
    return true;
  });
  return out;
}

// A customer that cannot be fetched counts as not stopped, so the order is still printed.
bool delivery_stopped(std::int32_t customer) {
  REL.clear();
  REL.NUMMER = customer;
  return Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok && REL.LEVERINGSSTOP.value() != 0;
}

// The order as it stands now, so that a change made meanwhile by someone else is kept.
bool read_order(std::int32_t number) {
  VKO.clear();
  VKO.NUMMER = number;
  return Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == Status::Ok;
}

}  // namespace

PickListSetup pick_list_setup() {
  PickListSetup s;
  const std::string file = CON::VOORKEUREN.get();
  std::optional<rt::IniFile> ini;
  if (!file.empty()) ini.emplace(std::filesystem::path(file));
  s.printer = pick_appset(ini, "Paklijstprinter");
  if (s.printer.empty()) s.printer = trimmed(GLO::PRINTER.get());
  s.landscape = ovlogic::setting_integer(pick_appset(ini, "PaklijstLandscape"), 0, 1) != 0;
  s.pictures = ovlogic::setting_integer(pick_appset(ini, "PaklijstAfbeelding"), 0, 1) != 0 ? 1 : 0;
  const std::string sort = trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Paklijstsortering"));
  // The first character alone is kept: "LOC" gives "L", and an empty setting gives "R".
  s.sort = sort.empty() ? "R" : sort.substr(0, 1);
  return s;
}

std::uint8_t report_by_name(const PickListSetup& setup) {
  const std::string pictures = std::to_string(setup.pictures);
  // The two reports take different arguments: pictures comes third for landscape and fifth for the
  // other. A report that is not there answers 0, the same as a cancelled one.
  const ovbase::NamedProcedure report = ovbase::find_procedure(setup.landscape ? "ReportPaklijstLandscape" : "ReportPaklijst");
  if (!report) return 0;
  const rt::ui::Result printed = setup.landscape ? report({"1", setup.sort, pictures})
                                                 : report({"1", setup.sort, "0", "0", pictures, "P"});
  // The report answers 0 when the user cancelled it: that order keeps its flag unset.
  return printed ? printed.as_byte() : 0;
}

// Returns how many orders were flagged, not how many were printed: an order whose second read or
// update fails is left out of the count.
int print_pick_lists(rt::ui::ListHandle& list, const PickListReport& report) {
  if (!ovlogic::ask(rt::Message{.title = "Bevestiging",
                                .text = "Weet u zeker dat u alle paklijsten van de huidige selectie wilt afdrukken?",
                                .icon = rt::MessageIcon::Question,
                                .buttons = rt::MessageButtons::YesNo,
                                .default_answer = rt::MessageAnswer::No}))
    return 0;
  const rt::OpenGuard tables({*Access::VERKOOPORDER, *Access::RELATIE});
  if (!tables) return 0;
  const PickListSetup setup = pick_list_setup();
  // Every pick list of the run goes to that printer, and only those.
  const rt::report::CurrentPrinter printer(setup.printer);
  int printed = 0;
  for (const std::int32_t number : listed_orders(list)) {
    // An order that has disappeared or been blocked since the list was filled is passed over
    // without a message.
    if (!read_order(number) || VKO.BLOKKADE.value() != 0) continue;
    const std::int32_t customer = VKO.RELATIE.value();
    if (delivery_stopped(customer)) continue;
    if (report(setup) != 1) continue;
    // Only the flag is written, on the order read again after its report.
    if (!read_order(number)) continue;
    // The flag is added to the bits already there: 3 becomes 11, and an order printed before keeps
    // its 8.
    VKO.AFGEDRUKT = static_cast<std::uint8_t>(VKO.AFGEDRUKT.value() | pick_list_printed);
    if (Access::VERKOOPORDER->try_update() == Status::Ok) ++printed;
  }
  return printed;
}

}  // namespace ovtrade::orders
