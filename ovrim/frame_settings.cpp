#include "ovrim/frame_settings.h"

#include <cstdio>
#include <memory>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "runtime/core/ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"

namespace ovrim {

namespace {

// The width of CON:VOORKEUREN.
constexpr std::size_t settings_name_width = 40;

std::uint8_t flag(const SettingsReader& read, std::string_view section, std::string_view key,
                  std::string_view default_value) {
  const std::string v = read(section, key, default_value);
  // A number as the runtime reads one: its leading digits, 0 when there are none.
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 255) break;
  }
  return static_cast<std::uint8_t>(n);
}

}  // namespace

SettingsReader ini_reader(const std::filesystem::path& file) {
  auto ini = std::make_shared<rt::IniFile>(file);
  return [ini](std::string_view section, std::string_view key, std::string_view default_value) {
    return ini->get(section, key, default_value);
  };
}

std::string settings_file_name(const std::filesystem::path& working_folder) {
  const std::string full = (working_folder / "appset.ini").string();
  if (rt::char_count(full) <= settings_name_width) return full;
  return "appset.ini";
}

WorkstationSettings read_workstation_settings(const SettingsReader& read) {
  WorkstationSettings s;
  s.punt_is_komma = flag(read, "AppSet", "PuntAlsKomma", "1");
  s.decimale_korting = flag(read, "AppSet", "DecimaleKorting", "0");
  s.realtime_sync_voorraad_index = flag(read, "AppSet", "RealtimeSyncVoorraadIndex", "1");
  return s;
}

std::string user_section(std::string_view user) {
  std::string code = rt::fit_string(user, 8);
  code.append(8 - rt::char_count(code), ' ');
  return "Gebruiker:" + code;
}

UserFrameSettings read_user_frame_settings(const SettingsReader& read, std::string_view user) {
  const std::string section = user_section(user);
  UserFrameSettings s;
  s.tabs = read(section, "MDItabbladen", "0") == "1";
  if (s.tabs) {
    s.tabs_at_bottom = read(section, "MDIpositie", "") == "O";
    s.tab_style = tab_style(read(section, "MDItype", ""));
  }
  s.scroll_bars = read(section, "MDIscrollbars", "0") == "1";
  s.online_order_indicator = flag(read, section, "OnlineOrderindicator", "0");
  s.online_warning_indicator = flag(read, section, "OnlineMeldingindicator", "0");
  s.woocommerce_order_indicator = flag(read, section, "WooCommerceOrderindicator", "0");
  s.skip_printer_redirection = flag(read, section, "SkipPrinterOmleiding", "0");
  s.reminder_sales = flag(read, section, "ReminderPopupVerkoop", "0");
  s.reminder_purchase = flag(read, section, "ReminderPopupInkoop", "0");
  return s;
}

bool read_crm_autostart(const SettingsReader& read, std::string_view user) {
  return read(user_section(user), "CRMautostart", "0") == "1";
}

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
  caption += rt::format("@n4.2", CON::VERSIE);
  caption += CON::VERSIEEXTENSIE;
  if (through_data_server) caption += " (IP)";
  return caption;
}

std::vector<std::int32_t> due_reminders(const std::vector<ovbase::Reminder>& queue, rt::DateNum today,
                                        rt::TimeNum now) {
  std::vector<std::int32_t> due;
  for (const ovbase::Reminder& r : queue)
    if (r.GEOPEND == 0 && r.DATUM <= today && r.TIJD <= now) due.push_back(r.NUMMER);
  return due;
}

std::string administration_line() {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", static_cast<int>(GLO::ADMIN.load()));
  return std::string(number) + " - " + GLO::ADMINNAME.get();
}

}  // namespace ovrim
