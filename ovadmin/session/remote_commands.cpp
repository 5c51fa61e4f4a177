/*
 * Answers two named requests with text: one opens each table of an administration on the server
 * store, the other records which file name stands for a table label. remote_execute picks the
 * handler, remote_map_table wraps the second request, and remote_table_name reads back what that
 * request recorded. The recorded names sit in one process-wide map behind a mutex, so all threads
 * see the same ones.
 */
#include "ovadmin/session/remote_commands.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ovadmin/session/administration_files.h"
#include "ovadmin/session/workstation_settings.h"
#include "ovlogic/app_settings.h"
#include "runtime/core/text.h"
#include "runtime/data/driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/table.h"

namespace ovadmin {

namespace {

using rt::data::Status;

// A whole number of plain digits, as the requests pass numbers; -1 otherwise.
int plain_number(std::string_view text) {
  // The length limit keeps the value within 9999; leading zeros count towards it, so "007" gives 7
  // but "00007" gives -1.
  if (text.empty() || text.size() > 4) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  return static_cast<int>(ovlogic::setting_integer(text, 0, 9999));
}

std::string check_administration(std::string_view argument) {
  const int number = plain_number(argument);
  if (!valid_administration_number(number))
    return "Ongeldig administratienummer: " + std::string(argument);
  std::shared_ptr<rt::data::Store> store = rt::data::store(rt::Storage::Server);
  if (!store) return {};
  rt::data::Connection& connection = store->connection();
  // The first table that fails ends the check; nothing here removes the tables made before it.
  for (const AdministrationTable& t : administration_tables()) {
    const rt::TableDef* def = rt::Dictionary::instance().find(t.label);
    if (def == nullptr) return "Onbekende tabel " + std::string(t.label);
    const std::string file = administration_file_name(static_cast<std::int16_t>(number), t.prefix);
    std::unique_ptr<rt::data::TableStore> table;
    const Status st = connection.open(*def, file, true, table);
    if (st == Status::Ok) continue;
    // The server could not be reached: the caller says so in its own words.
    if (st == Status::AccessDenied && store->driver_name() == "postgres") return {};
    return "Tabel " + std::string(t.label) + " van administratie " + std::to_string(number) +
           " is niet aan te maken: " + connection.last_error();
  }
  return "OK";
}

struct Mapping {
  std::mutex mutex;
  std::map<std::string, std::string> names;  // by label in capitals
};

Mapping& mapping() {
  static Mapping m;
  return m;
}

std::string map_table(std::string_view label, std::string_view file_name) {
  for (const AdministrationTable& t : administration_tables()) {
    if (rt::compare_nocase(t.label, label) != 0) continue;
    // The number sits in the name twice: "\007\REL007".
    const std::string_view digits = file_name.size() == 8 + t.prefix.size()
                                        ? file_name.substr(1, 3)
                                        : std::string_view();
    // Rebuilding the name from this number ties both numbers together: with prefix REL,
    // "\007\REL007" has 8 + 3 characters and passes, while "\007\REL008" also gives 7 but differs
    // from the rebuilt name.
    const int number = plain_number(digits);
    if (!valid_administration_number(number) ||
        file_name != administration_file_name(static_cast<std::int16_t>(number), t.prefix))
      return "Ongeldige bestandsnaam";
    Mapping& m = mapping();
    std::lock_guard lock(m.mutex);
    // A later request for the same label replaces the earlier name.
    m.names[rt::upper(t.label)] = std::string(file_name);
    return "OK";
  }
  return "Onbekende tabel";
}

}  // namespace

std::string remote_execute(std::string_view procedure,
                           std::initializer_list<std::string_view> arguments) {
  const std::vector<std::string_view> args(arguments);
  if (procedure == "RemoteCheckDir") return check_administration(args.empty() ? "" : args[0]);
  if (procedure == "IPCHNAME" && args.size() == 2) return map_table(args[0], args[1]);
  return {};
}

std::string remote_map_table(std::string_view label, std::string_view file_name) {
  // A refusal can lose its end here: "Ongeldige bestandsnaam" has 22 characters and comes back as
  // "Ongeldige bestandsna".
  return rt::fit_string(
      remote_execute("IPCHNAME", {rt::rtrim(label), rt::rtrim(file_name)}), 20);
}

std::string remote_table_name(std::string_view label) {
  Mapping& m = mapping();
  std::lock_guard lock(m.mutex);
  auto it = m.names.find(rt::upper(label));
  // The name is copied out under the lock, since another thread may replace it afterwards.
  return it == m.names.end() ? std::string() : it->second;
}

}  // namespace ovadmin
