// INITADMIN: checks that the user may open the administration and that its tables are there,
// makes sure its fiscal year exists, points the tables at its files and starts its settings
// load.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/administration_files.h"
#include "ovadmin/session/data_server.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/remote_commands.h"
#include "ovadmin/session/settings_load.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovadmin {

namespace {

using rt::data::Status;

constexpr std::string_view invalid_number = "U heeft een ongeldig administratie nummer opgegeven.";
constexpr std::string_view no_access = "U heeft geen toegang tot de administratie.";
constexpr std::string_view no_connection =
    "De door u gekozen administratie kan niet worden geopend, er is geen verbinding met de "
    "IP-server.";
constexpr std::string_view no_fiscal_year = "Boekjaar niet aanwezig.";

// The preferences window may set the data-server settings right.
constexpr std::int16_t right_application_preferences = 906;

// The BASIS record of the administration being opened, kept apart from the thread's buffer,
// which the password window may use.
struct Administration {
  std::int16_t number = 0;
  std::string name, folder, password, currency, sign;
};

enum class Outcome { Found, NotFound, Failed };

Outcome read_administration(std::int16_t number, Administration& out) {
  rt::FileManager* file = Access::BASIS;
  BAS.clear();
  BAS.NUMMER = number;
  const Status st = file->try_fetch(BAS.NummerKey);
  if (st == Status::NoRecord) return Outcome::NotFound;
  if (st != Status::Ok) {
    file->report(rt::FileManager::Operation::Read, st);
    return Outcome::Failed;
  }
  out = {number, BAS.NAAM.str(), BAS.MAP.str(), BAS.WACHTWOORD.str(), BAS.VALUTA.str(),
         BAS.MUNT.str()};
  return Outcome::Found;
}

Outcome read_block(std::int16_t number) {
  rt::FileManager* file = Access::USERSBLK;
  USK.clear();
  USK.USER = GLO::USER.get();
  USK.ADMIN = number;
  const Status st = file->try_fetch(USK.UserKey);
  if (st == Status::NoRecord) return Outcome::NotFound;
  if (st != Status::Ok) {
    file->report(rt::FileManager::Operation::Read, st);
    return Outcome::Failed;
  }
  return Outcome::Found;
}

Outcome read_fiscal_year(std::int16_t number, std::int16_t year) {
  rt::FileManager* file = Access::BASISJAAR;
  BAJ.clear();
  BAJ.NUMMER = number;
  BAJ.JAAR = year;
  const Status st = file->try_fetch(BAJ.BoekjaarKey);
  if (st == Status::NoRecord) return Outcome::NotFound;
  if (st != Status::Ok) {
    file->report(rt::FileManager::Operation::Read, st);
    return Outcome::Failed;
  }
  return Outcome::Found;
}

bool ask_new_fiscal_year() {
  return ovlogic::ask({.title = "Nieuw boekjaar",
                       .text = "Er is nog niet eerder in dit boekjaar geboekt, wilt u dit boekjaar aanmaken?",
                       .icon = rt::MessageIcon::Question});
}

// The insert reports its own failure through the error object.
bool insert_fiscal_year(std::int16_t number, std::int16_t year) {
  BAJ.clear();
  BAJ.NUMMER = number;
  BAJ.JAAR = year;
  return Access::BASISJAAR->insert() == rt::Severity::Benign;
}

void show_refusal(std::string_view message) {
  ovlogic::tell({.title = "Openen administratie",
                 .text = std::string(message),
                 .icon = rt::MessageIcon::Warning});
}

// On a thread of its own, opened where the data-server settings are.
void start_application_preferences() {
  rt::start("UPDATEVOORKEURENAPPLICATIE", [] { show_data_server_settings(); });
}

// The checks before anything changes. Each gives nothing when the opening may go on, and
// otherwise why not: the text to show, or an empty text when the user has been told already.
using Refusal = std::optional<std::string>;
const Refusal told = std::string();

Refusal check_access(std::int16_t number, std::string_view password, Administration& admin) {
  if (!valid_administration_number(number)) return std::string(invalid_number);
  switch (read_administration(number, admin)) {
    case Outcome::NotFound: return std::string(invalid_number);
    case Outcome::Failed: return told;
    case Outcome::Found: break;
  }
  if (match_password(admin.password, password) == PasswordMatch::No &&
      AANMELDENADMINISTRATIE(admin.password) != 0)
    return std::string(no_access);
  // A blocked user stays out however the password was given.
  switch (read_block(number)) {
    case Outcome::Found: return std::string(no_access);
    case Outcome::Failed: return told;
    case Outcome::NotFound: break;
  }
  return std::nullopt;
}

Refusal check_data_server(std::int16_t number) {
  const std::string answer =
      rt::fit_string(remote_execute("RemoteCheckDir", {std::to_string(number)}), 100);
  if (answer == "OK") return std::nullopt;
  if (!answer.empty()) return answer;
  if (Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_application_preferences) == 0)
    start_application_preferences();
  return std::string(no_connection);
}

Refusal check_fiscal_year(std::int16_t number) {
  const auto year = static_cast<std::int16_t>(rt::year_of(GLO::BOEKINGSDATUM.load()));
  switch (read_fiscal_year(number, year)) {
    case Outcome::Found: return std::nullopt;
    case Outcome::Failed: return told;
    case Outcome::NotFound: break;
  }
  if (!ask_new_fiscal_year()) return std::string(no_fiscal_year);
  // An administration without its fiscal year cannot be worked in: a failed insert (which
  // has said why) ends the opening.
  if (!insert_fiscal_year(number, year)) return told;
  return std::nullopt;
}

}  // namespace

}  // namespace ovadmin

std::uint8_t INITADMIN(std::int16_t number, std::string_view password) {
  using namespace ovadmin;
  // A load still running reads the open administration's tables: switching under it would
  // mix two administrations.
  wait_for_administration_settings();

  Administration admin;
  {
    const rt::OpenGuard open({Access::BASIS, Access::BASISJAAR, Access::USERSBLK});
    if (!open) return 1;
    Refusal refusal = check_access(number, password, admin);
    if (!refusal) refusal = check_data_server(number);
    if (!refusal) refusal = check_fiscal_year(number);
    if (refusal) {
      if (!refusal->empty()) show_refusal(*refusal);
      return 1;
    }
  }

  set_administration_file_names(number);
  GLO::ADMIN = number;
  GLO::ADMINNAME = admin.name;
  GLO::ADMINMAP = admin.folder;
  GLO::ADMINVALUTA = admin.currency;
  GLO::ADMINMUNT = admin.sign;
  for (const AdministrationTable& t : administration_tables()) remote_map_table(t.label, t.name->get());

  mark_settings_loading();
  rt::start("OPENADMIN", [] { OPENADMIN(); });
  return 0;
}
