#pragma once
// The workstation's settings file and the values read from settings texts, shared by the
// application initialisation and the administration settings load. Not part of the library's
// interface.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace rt {
class IniFile;
}

namespace ovadmin {

// "appset.ini" in the working folder, which is the program's current folder.
std::filesystem::path appset_file();

// The workstation's mail server: the "AppSet" keys "SMTPserver", "SMTPport" (25),
// "SMTPuser", "SMTPsecure" ("G"), "SMTPHELO" and the configuration's "SMTPpassword", into the
// SMTP:: globals.
void load_workstation_mail_settings(const rt::IniFile& appset);

}  // namespace ovadmin
