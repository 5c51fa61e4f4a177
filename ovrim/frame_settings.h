#pragma once
// The frame's small rules, apart from its window so that they can be checked on their own:
// the workstation and user settings it reads, its caption, and which reminders are due.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"

namespace ovbase {
struct Reminder;
}

namespace ovrim {

// Reads one key of the workstation's settings file: (section, key, default) -> value.
using SettingsReader = std::function<std::string(std::string_view section, std::string_view key,
                                                 std::string_view default_value)>;
// A reader of the INI file at `file`.
SettingsReader ini_reader(const std::filesystem::path& file);

// The name under which the settings file is known to every library: the working folder's
// "appset.ini" by its full path, or by its name alone (relative to the working folder, which
// the program never changes) when the full path does not fit the 40 characters kept for it.
std::string settings_file_name(const std::filesystem::path& working_folder);

// The workstation's keys of section "AppSet" that the frame reads.
struct WorkstationSettings {
  std::uint8_t punt_is_komma = 1;
  std::uint8_t decimale_korting = 0;
  std::uint8_t realtime_sync_voorraad_index = 1;
};
WorkstationSettings read_workstation_settings(const SettingsReader& read);

// "Gebruiker:" and the user code as the 8-character field it is, blanks included.
std::string user_section(std::string_view user);

// How the frame shows its open windows, and the user's switches it hands to the globals.
struct UserFrameSettings {
  bool tabs = false;  // a tab bar of the open windows
  bool tabs_at_bottom = false;
  int tab_style = 0;  // 0 standard, 1 black and white, 2 colour, 3 square, 4 block
  bool scroll_bars = false;
  std::uint8_t online_order_indicator = 0;
  std::uint8_t online_warning_indicator = 0;
  std::uint8_t woocommerce_order_indicator = 0;
  std::uint8_t skip_printer_redirection = 0;
  std::uint8_t reminder_sales = 0;
  std::uint8_t reminder_purchase = 0;
};
// The tab position and style are read only when the tab bar is on.
UserFrameSettings read_user_frame_settings(const SettingsReader& read, std::string_view user);
// Whether the user wants the CRM main window at every opening of an administration.
bool read_crm_autostart(const SettingsReader& read, std::string_view user);

// "Z" 1, "K" 2, "V" 3, "B" 4, anything else 0.
int tab_style(std::string_view letter);

// "Ovrim 2.73c (IP)": the application, its version with two decimals and the version's letter.
std::string frame_caption(bool through_data_server);

// The reminders to start now: not open, dated today or earlier, and timed at or before the
// current time of day (date and time are compared separately).
std::vector<std::int32_t> due_reminders(const std::vector<ovbase::Reminder>& queue, rt::DateNum today,
                                        rt::TimeNum now);

// "001 - Naam" for administration 1: the identification line of the open administration,
// from the globals, for as long as the business-rule library does not offer it.
std::string administration_line();

}  // namespace ovrim
