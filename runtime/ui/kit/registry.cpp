#include "runtime/ui/kit/registry.h"

#include <mutex>
#include <utility>

namespace rt::ui {

namespace {

// Libraries register from their INIT, which may run on any thread.
std::mutex g_mutex;
std::vector<LibraryWindows> g_libraries;

}  // namespace

void register_windows(std::string_view library, std::vector<DeclaredWindow> windows) {
  const std::scoped_lock lock(g_mutex);
  for (LibraryWindows& l : g_libraries) {
    if (l.library == library) {
      l.windows = std::move(windows);
      return;
    }
  }
  g_libraries.push_back({std::string(library), std::move(windows)});
}

std::vector<LibraryWindows> declared_windows() {
  const std::scoped_lock lock(g_mutex);
  return g_libraries;
}

}  // namespace rt::ui
