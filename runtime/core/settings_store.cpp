/*
 * Reads and writes named text values in one ini file, and keeps a window's placement as one such
 * value. The section a caller gives is first turned into a full path by section_path, so a value
 * put under the short form is found under the long one. The window calls go through the same get
 * and put, with the procedure as the section.
 */
#include "runtime/core/settings_store.h"

#include <array>
#include <charconv>

#include "runtime/core/platform.h"
#include "runtime/core/text.h"

namespace rt {

namespace {

// A window's placement is one value, "x,y,width,height,maximized", so that it is written in
// one step and never found half updated.
constexpr std::string_view placement_value = "Position";

// The extension is added to the name as text, so a name with a dot in it keeps its whole self:
// "a.b" becomes "a.b.ini".
std::filesystem::path store_file(const std::string& name, std::filesystem::path folder) {
  if (folder.empty()) folder = user_config_dir();
  return folder / (name + ".ini");
}

}  // namespace

// name_ must stay declared before ini_: the file's path is built from name_, after the parameter
// has been moved away.
SettingsStore::SettingsStore(std::string name, std::filesystem::path folder)
    : name_(std::move(name)), ini_(store_file(name_, std::move(folder))) {}

std::string SettingsStore::section_path(std::string_view section) const {
  while (!section.empty() && section.front() == '\\') section.remove_prefix(1);
  // The name counts as a prefix only when a backslash or nothing follows it. For a store
  // "Ovrim27", "ovrim27\Browse" becomes "Ovrim27\Browse", while "Ovrim27x" is a section of its own
  // and becomes "Ovrim27\Ovrim27x".
  if (section.size() >= name_.size() && compare_nocase(section.substr(0, name_.size()), name_) == 0) {
    const std::string_view rest = section.substr(name_.size());
    if (rest.empty()) return name_;
    if (rest.front() == '\\') section = rest.substr(1);
  }
  if (section.empty()) return name_;
  return name_ + "\\" + std::string(section);
}

std::string SettingsStore::get(std::string_view section, std::string_view value_name,
                               std::string_view default_value) const {
  return ini_.get(section_path(section), value_name, default_value);
}

bool SettingsStore::put(std::string_view section, std::string_view value_name,
                        std::string_view value) {
  return ini_.put(section_path(section), value_name, value);
}

bool SettingsStore::remove(std::string_view section, std::string_view value_name) {
  return ini_.remove(section_path(section), value_name);
}

std::optional<WindowPlacement> SettingsStore::fetch_window(std::string_view procedure) const {
  const std::string text = get(procedure, placement_value);
  std::array<int, 5> v{};
  const char* p = text.data();
  const char* const end = text.data() + text.size();
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k > 0) {
      if (p == end || *p != ',') return std::nullopt;
      ++p;
    }
    // A missing value reads as empty text and fails here on the first number. Blanks and a plus
    // sign fail too, since from_chars skips neither.
    const auto [next, ec] = std::from_chars(p, end, v[k]);
    if (ec != std::errc()) return std::nullopt;
    p = next;
  }
  if (p != end || v[2] < 1 || v[3] < 1 || (v[4] != 0 && v[4] != 1)) return std::nullopt;
  return WindowPlacement{v[0], v[1], v[2], v[3], v[4] == 1};
}

bool SettingsStore::update_window(std::string_view procedure, const WindowPlacement& w) {
  // fetch_window parses exactly this order, with 1 or 0 last, so the two must change together.
  const std::string text = std::to_string(w.x) + "," + std::to_string(w.y) + "," +
                           std::to_string(w.width) + "," + std::to_string(w.height) + "," +
                           (w.maximized ? "1" : "0");
  return put(procedure, placement_value, text);
}

}  // namespace rt
