#include "runtime/ui/kit/registry.h"

#include <mutex>
#include <utility>

#include "runtime/data/file_manager.h"

namespace rt::ui {

namespace {

using data::same_name;

// Libraries register from their INIT, which may run on any thread.
std::mutex g_mutex;
std::vector<LibraryWindows> g_libraries;
std::vector<std::pair<std::string, std::vector<TableLookup>>> g_lookups;  // per library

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

std::optional<DeclaredWindow> declared_window(std::string_view procedure) {
  const std::scoped_lock lock(g_mutex);
  for (const LibraryWindows& l : g_libraries)
    for (const DeclaredWindow& w : l.windows)
      if (same_name(w.procedure, procedure)) return w;
  return std::nullopt;
}

void register_lookups(std::string_view library, std::vector<TableLookup> lookups) {
  const std::scoped_lock lock(g_mutex);
  for (auto& [name, list] : g_lookups) {
    if (name == library) {
      list = std::move(lookups);
      return;
    }
  }
  g_lookups.emplace_back(std::string(library), std::move(lookups));
}

std::optional<TableLookup> table_lookup(std::string_view table) {
  const std::scoped_lock lock(g_mutex);
  for (const auto& [library, list] : g_lookups)
    for (const TableLookup& l : list)
      if (same_name(l.table, table)) return l;
  return std::nullopt;
}

std::vector<TableLookup> table_lookups() {
  const std::scoped_lock lock(g_mutex);
  std::vector<TableLookup> out;
  for (const auto& [library, list] : g_lookups) out.insert(out.end(), list.begin(), list.end());
  return out;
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
