/*
 * Finds the settings file and fills the mail server's setting entries, all from the given "AppSet"
 * texts except the password.
 */
#include "ovadmin/session/workstation_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "runtime/core/ini.h"

namespace ovadmin {

// Worked out anew at each call, so the path follows a change of the current folder.
std::filesystem::path appset_file() { return std::filesystem::current_path() / "appset.ini"; }

void load_workstation_mail_settings(const rt::IniFile& appset) {
  for (std::string_view key : {"SMTPserver", "SMTPport", "SMTPuser", "SMTPsecure", "SMTPHELO"}) {
    const ovlogic::SettingEntry& e = ovlogic::appset_setting(key);
    e.load(ovlogic::read_appset(appset, e.key, {}));
  }
  // The password is read from the configuration, not from `appset`, so it stays out of the loop.
  ovlogic::configuration_setting("SMTPpassword").load(Ovlogic::GETCONFIGURATIE("SMTPpassword"));
}

}  // namespace ovadmin
