// Reaching the data server at start: the users' table is there, so a workstation whose
// settings do not reach it cannot sign anyone on. It says why and lets the settings be put
// right before the sign-on.

#include <memory>
#include <string>
#include <string_view>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/session_tables.h"
#include "runtime/core/messages.h"
#include "runtime/data/stores.h"
#include "runtime/data/table.h"

namespace ovadmin {

namespace {

using rt::data::Status;

// The preferences' tab of the data-server settings.
constexpr std::string_view data_server_tab = "IP-server";

// The driver's text for a server it could not connect to leads with the server it tried; what
// follows is the reason.
std::string connection_reason(const std::string& error) {
  const std::string lead = "Geen verbinding met de gegevensserver " + rt::data::describe(data_server_config()) + ": ";
  return error.starts_with(lead) ? error.substr(lead.size()) : std::string();
}

}  // namespace

rt::ui::Response show_data_server_settings() { return run_application_preferences(data_server_tab); }

std::string data_server_problem() {
  if (IP::SERVER.get().empty()) return {};
  const std::string server = "de IP-server " + IP::SERVER.get() + " op poort " + std::to_string(IP::POORT.load());
  // The start keeps a port it cannot hold as 0.
  if (IP::POORT.load() <= 0)
    return "Er is geen verbinding met de IP-server " + IP::SERVER.get() +
           ": de poort in de instellingen moet een getal van 1 tot en met 32767 zijn.";
  const std::shared_ptr<rt::data::Store> store = rt::data::store(rt::Storage::Server);
  if (!store) return "Er is geen verbinding met " + server + ".";
  // What the sign-on opens first; on a new server this makes the installation's tables.
  const rt::TableDef& users = USERS::definition();
  rt::data::Connection& connection = store->connection();
  std::unique_ptr<rt::data::TableStore> table;
  if (connection.open(users, users.info.file_name(), true, table) == Status::Ok) return {};
  const std::string error = connection.last_error();
  if (const std::string reason = connection_reason(error); !reason.empty())
    return "Er is geen verbinding met " + server + ": " + reason + ".";
  // Reached, but it does not let the tables be read or made (the role's rights).
  return "De tabellen van het programma zijn op " + server + " niet te openen: " + error;
}

std::uint8_t reach_data_server() {
  for (;;) {
    const std::string problem = data_server_problem();
    if (problem.empty()) return 0;
    const rt::MessageAnswer answer = rt::message_service()->show(
        {.title = "Verbinding met de IP-server",
         .text = problem + "\n\nWilt u de instellingen van de IP-server nu aanpassen? Met Nee sluit u het programma af.",
         .icon = rt::MessageIcon::Warning,
         .buttons = rt::MessageButtons::YesNo,
         .default_answer = rt::MessageAnswer::Yes});
    if (answer != rt::MessageAnswer::Yes) return 1;
    if (show_data_server_settings() != rt::ui::Response::Completed) return 1;
    // What OK stored, read as the next start would.
    if (INITAPPLICATIE() != 0) return 1;
  }
}

}  // namespace ovadmin
