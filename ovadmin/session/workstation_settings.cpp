#include "ovadmin/session/workstation_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "runtime/core/ini.h"

namespace ovadmin {

std::filesystem::path appset_file() { return std::filesystem::current_path() / "appset.ini"; }

void load_workstation_mail_settings(const rt::IniFile& appset) {
  for (std::string_view key : {"SMTPserver", "SMTPport", "SMTPuser", "SMTPsecure", "SMTPHELO"}) {
    const ovlogic::SettingEntry& e = ovlogic::appset_setting(key);
    e.load(ovlogic::read_appset(appset, e.key, {}));
  }
  ovlogic::configuration_setting("SMTPpassword").load(Ovlogic::GETCONFIGURATIE("SMTPpassword"));
}

std::int64_t setting_number(std::string_view text, std::int64_t low, std::int64_t high) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Saturating, so that a long row of digits cannot overflow.
  constexpr std::int64_t ceiling = INT64_MAX / 10;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value >= ceiling ? ceiling : value * 10 + (text[i] - '0');
  if (negative) value = -value;
  return std::clamp(value, low, high);
}

double setting_real(std::string_view text) {
  std::string s(text);
  s.erase(0, s.find_first_not_of(" \t"));
  std::replace(s.begin(), s.end(), ',', '.');
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  // Independent of the program's locale, which may want a decimal comma.
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec != std::errc() || !std::isfinite(v) ? 0.0 : v;
}

}  // namespace ovadmin
