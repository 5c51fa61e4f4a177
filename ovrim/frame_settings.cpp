/*
 * Turns the texts of the settings file and the session's globals into the values the frame window
 * needs. Settings pass through a SettingsReader, so the rules here never touch a file themselves
 * and can be fed by any function; ini_reader() makes the one that reads a real file. Key names and
 * defaults come from the ovlogic catalogue, and the small helpers in the unnamed namespace join
 * that catalogue to the reader. The caption and administration line read globals instead, so they
 * show whatever those hold at the call.
 */
#include "ovrim/frame_settings.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovlogic/app_settings.h"
#include "runtime/core/ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"

namespace ovrim {

namespace {

// The width of CON:VOORKEUREN.
constexpr std::size_t settings_name_width = 40;

}  // namespace

SettingsReader ini_reader(const std::filesystem::path& file) {
  // Shared ownership keeps the file object alive as long as any copy of the returned function
  // exists, and all copies use the same object.
  auto ini = std::make_shared<rt::IniFile>(file);
  return [ini](std::string_view section, std::string_view key, std::string_view default_value) {
    return ini->get(section, key, default_value);
  };
}

std::string settings_file_name(const std::filesystem::path& working_folder) {
  const std::string full = (working_folder / "appset.ini").string();
  // Counted in characters, not bytes. A path of exactly 40 still fits; one of 41 falls back to the
  // bare name.
  if (rt::char_count(full) <= settings_name_width) return full;
  return "appset.ini";
}

namespace {

// The value a reader gets for the catalogue's entry: the file's, else the default the
// program's start uses.
std::string appset(const SettingsReader& read, std::string_view key) {
  const ovlogic::SettingEntry& e = ovlogic::appset_setting(key);
  return read(ovlogic::appset_section, e.key, e.default_value);
}

std::string user_entry(const SettingsReader& read, const std::string& section, std::string_view key) {
  const ovlogic::SettingEntry& e = ovlogic::user_setting(key);
  // A start default, where the catalogue has one, wins over the general default; it matters only
  // when the key is absent from the file.
  return read(section, e.key, e.start_default.empty() ? e.default_value : e.start_default);
}

std::uint8_t user_flag(const SettingsReader& read, const std::string& section, std::string_view key) {
  // The bounds 0 and 255 go along because the result is stored in one byte.
  return static_cast<std::uint8_t>(ovlogic::setting_integer(user_entry(read, section, key), 0, UINT8_MAX));
}

}  // namespace

WorkstationSettings read_workstation_settings(const SettingsReader& read) {
  WorkstationSettings s;
  // Each key is paired with the address of its field, so a further byte setting needs one more
  // pair and a field.
  for (auto [key, target] : {std::pair{"PuntAlsKomma", &s.punt_is_komma},
                             std::pair{"DecimaleKorting", &s.decimale_korting},
                             std::pair{"RealtimeSyncVoorraadIndex", &s.realtime_sync_voorraad_index}})
    *target = static_cast<std::uint8_t>(ovlogic::setting_integer(appset(read, key), 0, UINT8_MAX));
  return s;
}

std::string user_section(std::string_view user) { return ovlogic::user_section(user); }

UserFrameSettings read_user_frame_settings(const SettingsReader& read, std::string_view user) {
  const std::string section = user_section(user);
  UserFrameSettings s;
  // Only the exact text 1 switches this on; any other text counts as off.
  s.tabs = user_entry(read, section, "MDItabbladen") == "1";
  if (s.tabs) {
    s.tabs_at_bottom = user_entry(read, section, "MDIpositie") == "O";
    s.tab_style = tab_style(user_entry(read, section, "MDItype"));
  }
  s.scroll_bars = user_entry(read, section, "MDIscrollbars") == "1";
  s.online_order_indicator = user_flag(read, section, "OnlineOrderindicator");
  s.online_warning_indicator = user_flag(read, section, "OnlineMeldingindicator");
  s.woocommerce_order_indicator = user_flag(read, section, "WooCommerceOrderindicator");
  s.skip_printer_redirection = user_flag(read, section, "SkipPrinterOmleiding");
  s.reminder_sales = user_flag(read, section, "ReminderPopupVerkoop");
  s.reminder_purchase = user_flag(read, section, "ReminderPopupInkoop");
  return s;
}

bool read_crm_autostart(const SettingsReader& read, std::string_view user) {
  return user_entry(read, user_section(user), "CRMautostart") == "1";
}

// The comparison is exact, so a lower-case letter gives the standard style 0.
int tab_style(std::string_view letter) {
  if (letter == "Z") return 1;
  if (letter == "K") return 2;
  if (letter == "V") return 3;
  if (letter == "B") return 4;
  return 0;
}

std::string frame_caption(bool through_data_server) {
  std::string caption = rt::fit_string(CON::APPLICATIE, 5);
  caption += ' ';
  // The picture gives four positions with two decimals, so 2.73 fills it exactly.
  caption += rt::format("@n4.2", CON::VERSIE);
  caption += CON::VERSIEEXTENSIE;
  if (through_data_server) caption += " (IP)";
  return caption;
}

std::vector<std::int32_t> due_reminders(const std::vector<ovbase::Reminder>& queue, rt::DateNum today,
                                        rt::TimeNum now) {
  // A reminder for yesterday at 16:00 is not yet due today at 09:00, because its time is still
  // later than now; it comes due at 16:00. The queue itself is left as it is, so a reminder stays
  // due until its GEOPEND or its date or time changes.
  std::vector<std::int32_t> due;
  for (const ovbase::Reminder& r : queue)
    if (r.GEOPEND == 0 && r.DATUM <= today && r.TIJD <= now) due.push_back(r.NUMMER);
  return due;
}

std::string administration_line() {
  char number[8];
  // Pads to three digits, so 7 becomes 007, while 1234 is written in full. The buffer holds seven
  // characters and the closing zero.
  std::snprintf(number, sizeof number, "%03d", static_cast<int>(GLO::ADMIN.load()));
  return std::string(number) + " - " + GLO::ADMINNAME.get();
}

}  // namespace ovrim
