/*
 * Runs a library's life from load to unload and looks up its exported procedures by name. load
 * makes the library's own error object and settings store and points errors_ and settings_ at
 * them; the first init may replace those pointers with the caller's objects, starts the used
 * libraries, registers windows and builds the export table. kill stops the used libraries in
 * reverse order. load and unload clear the done flags, so init and kill take effect once per load.
 */
#include "ovbase/library_life.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/ovbase.h"
#include "runtime/core/errors.h"
#include "runtime/core/fault.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_view.h"
#include "runtime/ui/kit/registry.h"

namespace ovbase {

namespace {

// Whether `library` uses `other`, directly or through the libraries it uses; `path` holds the
// libraries on the way down, so that a library that comes back to itself ends the search.
bool uses_library(const Library& library, const Library& other, std::vector<const Library*>& path,
                  std::string& cycle) {
  // A library already on the path means a cycle: if A uses B and B uses A, searching A for some C
  // goes A, B, A and reports "A uses itself". Without this test the recursion would not end.
  if (std::find(path.begin(), path.end(), &library) != path.end()) {
    cycle = std::string(library.name) + " uses itself";
    return false;
  }
  if (library.uses == nullptr) return false;
  path.push_back(&library);
  bool found = false;
  for (const Library* used : library.uses()) {
    if (used == &other || uses_library(*used, other, path, cycle)) found = true;
    if (found || !cycle.empty()) break;
  }
  path.pop_back();
  return found;
}

}  // namespace

std::string dependency_order_fault(std::span<const Library* const> uses) {
  for (std::size_t i = 0; i < uses.size(); ++i) {
    for (std::size_t j = i + 1; j < uses.size(); ++j) {
      std::vector<const Library*> path;
      std::string cycle;
      // Asks whether the earlier entry needs the later one. For the list X, Y where X uses Y, this
      // gives "X comes before Y, which it uses"; for Y, X the only question is whether Y uses X,
      // and the list passes.
      const bool wrong = uses_library(*uses[i], *uses[j], path, cycle);
      if (!cycle.empty()) return cycle;
      if (wrong)
        return std::string(uses[i]->name) + " comes before " + std::string(uses[j]->name) + ", which it uses";
    }
  }
  return {};
}

void start_libraries(std::span<const Library* const> uses, rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (const std::string wrong = dependency_order_fault(uses); !wrong.empty()) rt::fault(wrong);
  for (const Library* l : uses)
    if (l->init != nullptr) l->init(errors, settings);
}

void stop_libraries(std::span<const Library* const> uses) {
  for (auto l = uses.rbegin(); l != uses.rend(); ++l)
    if ((*l)->kill != nullptr) (*l)->kill();
}

LibraryLife::LibraryLife() = default;
LibraryLife::~LibraryLife() = default;

void LibraryLife::load() {
  if (loaded_) return;
  loaded_ = true;
  init_done_ = false;
  kill_done_ = false;

  own_errors_ = std::make_unique<rt::ErrorObject>();
  own_settings_ = std::make_unique<rt::SettingsStore>("Ovrim27");
  settings_ = own_settings_.get();
  errors_ = own_errors_.get();

  // Tables opened from the library reach the same data server as the program's.
  IPDRV::OWNER = IP::CONNECTSTRING;

  // The error context is the thread's own from its start (rt::ErrorObject keeps it per
  // thread), so a thread's start needs nothing of the library; its end closes its views.
  thread_hooks_ = rt::add_thread_hooks({}, [] { rt::close_thread_views(); });
}

void LibraryLife::unload() {
  if (!loaded_) return;
  rt::remove_thread_hooks(thread_hooks_);
  rt::close_thread_views();
  // The pointers become null before the own objects are destroyed, so errors() and settings() do
  // not hand out a dead object. Objects adopted from a caller are let go of here, not destroyed.
  settings_ = nullptr;
  errors_ = nullptr;
  own_settings_.reset();
  own_errors_.reset();
  thread_hooks_ = 0;
  loaded_ = false;
  init_done_ = false;
  kill_done_ = false;
}

bool LibraryLife::first_init(rt::ErrorObject* errors, rt::SettingsStore* settings,
                             std::span<const std::string_view> tables) {
  // exchange sets the flag and returns its old value in one step, so even of several simultaneous
  // callers just one gets past.
  if (init_done_.exchange(true)) return false;
  if (errors != nullptr) errors_ = errors;
  if (settings != nullptr) settings_ = settings;
  // Read back from errors_ rather than from the parameter: when `errors` is null, the managers get
  // the object that load made.
  if (rt::ErrorObject* e = errors_.load()) {
    for (std::string_view table : tables)
      if (rt::FileManager* m = rt::find_file_manager(table)) m->set_errors(*e);
  }
  return true;
}

bool LibraryLife::first_kill() { return !kill_done_.exchange(true); }

void LibraryLife::init(const LibraryParts& parts, rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (!first_init(errors, settings, parts.tables)) return;
  // The used libraries start before this one's windows are registered, and registration must
  // precede exports_of, which collects its entries from the declared windows.
  start_libraries(parts.uses, errors, settings);
  if (parts.register_windows != nullptr) parts.register_windows();
  exports_ = exports_of(parts.name, parts.windowless != nullptr ? parts.windowless() : std::vector<Export>{});
}

void LibraryLife::kill(const LibraryParts& parts) {
  if (first_kill()) stop_libraries(parts.uses);
}

std::span<const Export> LibraryLife::exports() const { return exports_; }

const Export* LibraryLife::find_export(std::string_view name) const { return ovbase::find_export(exports_, name); }

const Export* find_export(std::span<const Export> table, std::string_view name) {
  // Only a to z change, whatever the locale: 'b' (98) becomes 'B' (66). Names of different length
  // do not match, so "BROWSE" does not find "BROWSELAND". Of equal names the first wins, and as
  // exports_of lists windows first, a window hides a windowless procedure of the same name.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  for (const Export& e : table)
    if (std::equal(e.name.begin(), e.name.end(), name.begin(), name.end(),
                   [&](char x, char y) { return upper(x) == upper(y); }))
      return &e;
  return nullptr;
}

std::uint8_t byte_argument(std::string_view text) {
  return static_cast<std::uint8_t>(rt::ui::number_argument(text, 0, 255));
}

std::int32_t long_argument(std::string_view text) {
  return static_cast<std::int32_t>(rt::ui::number_argument(text, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

rt::ui::Result Export::operator()(std::span<const std::string> arguments) const {
  const std::vector<rt::ui::Parameter> one_text{rt::ui::Parameter{}};
  // A with_text export that lists no parameters would otherwise be described as taking none. It
  // gets a list of one default Parameter, so a call with the single text "abc" matches in number.
  const bool text_only = with_text != nullptr && typed == nullptr && with_result == nullptr && parameters.empty();
  return rt::ui::run_with_arguments(
      {.plain = procedure, .with_text = with_text, .typed = typed, .with_result = with_result, .result = result},
      text_only ? one_text : parameters, arguments);
}

std::vector<Export> exports_of(std::string_view library, std::vector<Export> windowless) {
  std::vector<Export> out;
  for (const rt::ui::LibraryWindows& l : rt::ui::declared_windows()) {
    if (l.library != library) continue;
    // At most one of the four callables is set, chosen in the order run_result, run_typed,
    // run_with, run. A window with both run and run_typed gets typed only, and procedure stays
    // null.
    for (const rt::ui::DeclaredWindow& w : l.windows)
      out.push_back({.name = rt::upper(w.procedure),
                     .parameters = rt::ui::parameters_of(w),
                     .procedure = w.run_typed != nullptr || w.run_result != nullptr || w.run_with != nullptr ? nullptr : w.run,
                     .with_text = w.run_typed != nullptr || w.run_result != nullptr ? nullptr : w.run_with,
                     .typed = w.run_result != nullptr ? nullptr : w.run_typed,
                     .with_result = w.run_result,
                     .result = w.result});
  }
  for (Export& e : windowless) out.push_back(std::move(e));
  return out;
}

rt::ErrorObject* LibraryLife::errors_or_root() const {
  // Loaded once into a local, so the pointer tested is the one returned even if another thread
  // changes errors_ in between.
  rt::ErrorObject* e = errors();
  return e != nullptr ? e : Ovbase::global_errors();
}

rt::SettingsStore* LibraryLife::settings_or_root() const {
  rt::SettingsStore* s = settings();
  return s != nullptr ? s : Ovbase::settings();
}

}  // namespace ovbase
