// INITAPPLICATIE: the workstation's settings into the session's globals, and the choice of the
// stores every table is reached through.

#include <cstdint>
#include <filesystem>
#include <string>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovadmin/session/workstation_settings.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/stores.h"
#include "runtime/net/http.h"

std::uint8_t INITAPPLICATIE() {
  using ovlogic::setting_integer;
  // Without a short form of folder names the working folder is used as it is.
  const std::filesystem::path folder = std::filesystem::current_path();
  const std::string sysdir = folder.string();

  // The configuration table is the workstation's own: it is read from the working folder
  // before anything else is decided, as it holds the data server's password.
  std::shared_ptr<rt::data::Store> workstation = ovadmin::workstation_store(folder);
  rt::data::set_store(rt::Storage::Local, workstation);

  // The workstation's switches, folders, PDF printer and mail server, and the configuration's
  // password rule and mail password, as the catalogue lists them with their defaults.
  for (const ovlogic::SettingEntry& e : ovlogic::configuration_settings())
    if (e.load != nullptr) e.load(Ovlogic::GETCONFIGURATIE(e.key));
  const rt::IniFile appset(ovadmin::appset_file());
  for (const ovlogic::SettingEntry& e : ovlogic::appset_settings())
    if (e.load != nullptr) e.load(ovlogic::read_appset(appset, e.key, folder));

  // Every administration's tables are on the data server: the embedded one in the working
  // folder, or the server the settings name.
  IP::ENABLED = 1;
  IP::SERVER = appset.get("AppSet", "IPserver");
  // The data server is PostgreSQL: without a port, its own. A port outside 1..32767 cannot be
  // kept; 0 makes the first connection fail with its reason.
  const std::int64_t port = setting_integer(appset.get("AppSet", "IPpoort", "5432"), 0, INT64_MAX);
  IP::POORT = static_cast<std::int16_t>(port >= 1 && port <= INT16_MAX ? port : 0);
  IP::GEBRUIKER = appset.get("AppSet", "IPgebruiker");
  IP::WACHTWOORD = Ovlogic::GETCONFIGURATIE("IPpassword");
  const std::string sslmode = ovlogic::read_appset(appset, "IPbeveiliging", folder);
  const std::string certificate = ovlogic::read_appset(appset, "IPcertificaat", folder);
  ovadmin::set_data_server_tls(std::string(rt::rtrim(sslmode)), std::string(rt::rtrim(certificate)));

  // The connection string says where the data is without the password, so that it can be
  // shown and copied around; the password reaches the server as a connection parameter only.
  IP::CONNECTSTRING =
      IP::SERVER.get().empty() ? std::string() : rt::data::describe(ovadmin::data_server_config());
  IPDRV::OWNER = IP::CONNECTSTRING.get();

  GLO::SYSDIR = sysdir;
  // What went wrong with a web service, and its trace when that is switched on, is kept
  // beside the program's other files of this workstation.
  rt::net::set_connector_log(folder / "connectors.log");
  rt::net::set_http_trace(setting_integer(ovlogic::read_appset(appset, "ConnectorTrace", folder), 0, 1) != 0);
  ovadmin::use_data_server(workstation);
  return 0;
}
