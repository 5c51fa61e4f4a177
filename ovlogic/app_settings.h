#pragma once
// The workstation's settings as one catalogue: the entries of section "AppSet" and of the
// users' sections ("Gebruiker:" and the user code) of the settings file appset.ini, and the
// keys of the configuration table, each with its type, width, default, the window that writes
// it and the session value it loads. Start-up, the frame, the temporary folder and both
// preference windows read their keys, defaults and order from here.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace rt {
class IniFile;
}

namespace ovlogic {

enum class SettingType : std::uint8_t {
  Folder,   // a folder, stored as typed
  Flag,     // "0" or "1"
  Number,   // a whole number
  Text,     // free text
  Choice,   // one of a few letters (or words)
  Printer,  // a printer's device name
};

// Who keeps the entry.
enum class SettingWriter : std::uint8_t {
  Application,  // the application preferences, on "OK", in catalogue order
  DataServer,   // the same window's data-server tab, after the others
  User,         // the user preferences, on "OK", in catalogue order
  Other,        // windows of other parts of the program; listed for their key and default
};

struct SettingEntry {
  std::string_view key;
  SettingType type = SettingType::Text;
  int width = 0;                   // the characters an entry of it takes; 0: no limit
  std::string_view default_value;  // when absent; a folder under the working folder: its name there
  bool under_working_folder = false;
  SettingWriter writer = SettingWriter::Other;
  std::string_view global;  // the session value it loads ("GLO:MAPAFBEELDING"); empty: none
  // Puts a stored value into that session value (null: it takes effect at the next start, or
  // is read where it is used), and gives the session value as it would be stored.
  void (*load)(std::string_view value) = nullptr;
  std::string (*current)() = nullptr;
  // The value the program's start uses when the entry is absent, where it differs from the
  // one the preference window shows (empty: the same).
  std::string_view start_default;
};

inline constexpr std::string_view appset_section = "AppSet";

// Section "AppSet": the application preferences' entries in the order they are written, then
// the data-server entries, then the others.
std::span<const SettingEntry> appset_settings();
// A user's section: the user preferences' entries in the order they are written, then the others.
std::span<const SettingEntry> user_settings();
// The configuration table's keys (GETCONFIGURATIE, PUTCONFIGURATIE).
std::span<const SettingEntry> configuration_settings();

// The entry of that key (any capitals); a key the catalogue does not hold is a fault.
const SettingEntry& appset_setting(std::string_view key);
const SettingEntry& user_setting(std::string_view key);
const SettingEntry& configuration_setting(std::string_view key);

// "Gebruiker:" and the user code as the 8-character field it is, blanks included: the name of
// the user's section for every reader and writer.
std::string user_section(std::string_view user);

// The value a reader uses for an absent entry: folders under the working folder are made
// from it.
std::string setting_default(const SettingEntry& entry, const std::filesystem::path& working_folder);

// The entry's value in the file, or its default.
std::string read_appset(const rt::IniFile& ini, std::string_view key,
                        const std::filesystem::path& working_folder);
std::string read_user_setting(const rt::IniFile& ini, std::string_view user, std::string_view key);

// A yes/no preference `key` of the signed-in user (GLO:USER) in the preferences file
// (CON:VOORKEUREN): 1 or 0, its default when the file or the entry is absent; and kept there.
std::uint8_t user_flag(std::string_view key);
void keep_user_flag(std::string_view key, std::uint8_t value);
// The workstation's own country: "EigenLandcode" of appset.ini (CON:VOORKEUREN), "NL" when it
// names none. Read again only when the file changed, as a sheet of labels asks for every label.
std::string own_country();

// A flag or a small number as settings store it: its leading whole number (blanks before it
// and a sign allowed), limited to [low, high]; 0 when there is none.
std::int64_t setting_integer(std::string_view text, std::int64_t low, std::int64_t high);
// The same for a number with decimals (a point or a comma), whatever the program's locale;
// 0 when there is none.
double setting_real(std::string_view text);

}  // namespace ovlogic
