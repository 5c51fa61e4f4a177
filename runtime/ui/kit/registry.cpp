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

namespace rt::ui {

std::vector<Request> requests_of(const DeclaredWindow& w) {
  if (!w.requests.empty()) return w.requests;
  switch (w.kind) {
    case DeclKind::List: return {Request::None, Request::Select, Request::View};
    case DeclKind::Form: return {Request::Insert, Request::View};
    case DeclKind::PrintOptions: return {Request::None, Request::Select};
    case DeclKind::Wizard: return {Request::Insert};
    case DeclKind::Settings:
    case DeclKind::Process:
    case DeclKind::ListWith:
    case DeclKind::Window: break;
  }
  return {Request::None};
}

void run_declared(const DeclaredWindow& w, std::string_view argument) {
  if (w.run_with != nullptr) w.run_with(argument);
  else if (w.run != nullptr) w.run();
}

}  // namespace rt::ui
