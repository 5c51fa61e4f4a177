/*
 * Hands out one shared IniFile for ovrim.ini, created on first use or when a folder is set,
 * whichever comes first; a later folder change redirects only new calls.
 */
#include "runtime/core/default_ini.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/core/platform.h"

namespace rt {

namespace {

std::mutex g_default_ini_mutex;
// Empty means user_config_dir(), asked for when the path is built.
std::filesystem::path g_default_ini_folder;
// Replaced files are kept, never freed, so that a reference handed out stays good.
std::vector<std::unique_ptr<IniFile>> g_default_ini_files;

}  // namespace

IniFile& default_ini() {
  const std::scoped_lock lock(g_default_ini_mutex);
  if (g_default_ini_files.empty()) {
    const std::filesystem::path folder = g_default_ini_folder.empty() ? user_config_dir() : g_default_ini_folder;
    g_default_ini_files.push_back(std::make_unique<IniFile>(folder / "ovrim.ini"));
  }
  // The last entry is the current one.
  return *g_default_ini_files.back();
}

void set_default_ini_folder(std::filesystem::path folder) {
  const std::scoped_lock lock(g_default_ini_mutex);
  g_default_ini_folder = std::move(folder);
  const std::filesystem::path target =
      (g_default_ini_folder.empty() ? user_config_dir() : g_default_ini_folder) / "ovrim.ini";
  // Naming the current folder again keeps its object; going from A to B and back to A adds a
  // third.
  if (g_default_ini_files.empty() || g_default_ini_files.back()->path() != target)
    g_default_ini_files.push_back(std::make_unique<IniFile>(target));
}

}  // namespace rt
