#pragma once
// The current user's own settings: window positions and sizes, list formats and sort state,
// kept per procedure name. A store has a name ("Ovrim27") and holds sections, each a path
// below that name ("Ovrim27\BrowseRelatie"), each with named text values. A section may be
// given as the procedure's name alone ("BrowseRelatie") or as the whole path; both name the
// same section. Names compare without regard to case.
//
// The store is the file "<name>.ini" in the user's configuration folder (user_config_dir()),
// written through IniFile: every change is on disk at once, and several store objects of one
// name (a library's own and the program's) see each other's changes. One object may be shared
// by several threads.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/ini.h"

namespace rt {

struct WindowPlacement {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool maximized = false;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

class SettingsStore {
public:
  // The store `name` in `folder`; an empty folder means user_config_dir(). The folder is
  // created by the first change.
  explicit SettingsStore(std::string name, std::filesystem::path folder = {});

  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return ini_.path(); }

  // "BrowseRelatie" and "Ovrim27\BrowseRelatie" both give "Ovrim27\BrowseRelatie"; an empty
  // section is the store's own root.
  std::string section_path(std::string_view section) const;

  std::string get(std::string_view section, std::string_view value_name,
                  std::string_view default_value = {}) const;
  // False when the value could not be stored (see IniFile::put).
  bool put(std::string_view section, std::string_view value_name, std::string_view value);
  bool remove(std::string_view section, std::string_view value_name);

  // The window position and size last stored for a procedure; nullopt when none was stored
  // or the stored one is unusable (missing values, a width or height below 1).
  std::optional<WindowPlacement> fetch_window(std::string_view procedure) const;
  bool update_window(std::string_view procedure, const WindowPlacement& placement);

private:
  std::string name_;
  IniFile ini_;
};

}  // namespace rt
