/*
 * Keeps the root library's shared state: the error object, the settings store and the hooks that
 * give each started thread its table managers. load sets up the first thread itself and registers
 * hooks for threads started later, which read the error object from g_errors. INIT may swap in the
 * program's objects, and unload ends the first thread's managers before it destroys the library's
 * own error object.
 */
#include "ovbase/ovbase.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "ovbase/connectors/windows.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/thread.h"

namespace Ovbase {

namespace {

constexpr std::string_view settings_name = "Ovrim27";

// The network trace: diagnostics for support, asked for on the command line.
constexpr std::string_view trace_switches[] = {"/netnolog", "/nettalklog", "/nettalklogerrors",
                                               "/neterrors", "/netall"};
constexpr std::string_view trace_at_load[] = {
    "ovrim network trace: network kit 8.71",
    "ovrim network trace: runtime build 9100",
    "ovrim network trace: network kit objects 8.71",
    "ovrim network trace: built for the ovrim class library",
};
constexpr std::string_view trace_at_unload[] = {
    "ovrim network trace: network kit 8.71",
    "ovrim network trace: runtime build 9100",
    "ovrim network trace: network kit 8.71 closing down",
};

// Touched only by load and unload, on the first thread, while no other thread runs.
struct Library {
  bool loaded = false;
  bool trace = false;
  int thread_hooks = 0;
  // Kept until unload even when INIT has adopted other objects; g_errors and g_settings only point
  // and own nothing.
  std::unique_ptr<rt::ErrorObject> own_errors;
  std::unique_ptr<rt::SettingsStore> own_settings;
};
Library g_library;

// Read by every thread as it starts.
std::atomic<rt::ErrorObject*> g_errors{nullptr};
std::atomic<rt::SettingsStore*> g_settings{nullptr};
std::atomic<bool> g_init_done{false};
std::atomic<bool> g_kill_done{false};

// The thread-start steps have run on this thread (and the thread-end steps not yet).
thread_local bool t_started = false;

bool same_switch(std::string_view a, std::string_view b) {
  // Compares whole texts without regard to ASCII case: "/NetAll" matches "/netall", but "/netall2"
  // does not, because the lengths differ.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

bool trace_asked(int argc, const char* const* argv) {
  // Starts at 1 because argv[0] is by convention the program's name; a null argv or a null entry
  // counts as no switch.
  for (int i = 1; i < argc && argv; ++i) {
    if (!argv[i]) continue;
    for (std::string_view s : trace_switches)
      if (same_switch(argv[i], s)) return true;
  }
  return false;
}

template <std::size_t N>
void write_trace(const std::string_view (&lines)[N]) {
  for (std::string_view line : lines) std::cerr << line << '\n';
  std::cerr.flush();
}

void thread_start(bool with_managers) {
  if (t_started) return;
  t_started = true;
  ovbase::reset_thread_globals();
  // load passes false because g_errors may still be null at that point; it makes the first
  // thread's managers itself once the pointer is set. t_started is set all the same, so that
  // thread_end in unload ends them.
  if (!with_managers) return;
  if (rt::ErrorObject* errors = g_errors.load()) ovbase::init_thread_managers(*errors);
}

void thread_end() {
  if (!t_started) return;
  ovbase::kill_thread_managers();
  t_started = false;
}

}  // namespace

void load(int argc, const char* const* argv) {
  Library& lib = g_library;
  if (lib.loaded) return;
  lib.loaded = true;

  ovbase::clear_process_globals();
  lib.own_errors = std::make_unique<rt::ErrorObject>();
  lib.own_settings = std::make_unique<rt::SettingsStore>(std::string(settings_name));
  ovbase::register_all_tables();
  thread_start(false);

  // A program that adopted its own objects already keeps them.
  rt::ErrorObject* none = nullptr;
  // Stores only where the pointer is still null, so objects from an earlier INIT stay. Either way
  // g_errors is not null afterwards, which the dereference below relies on.
  g_errors.compare_exchange_strong(none, lib.own_errors.get());
  rt::SettingsStore* no_settings = nullptr;
  g_settings.compare_exchange_strong(no_settings, lib.own_settings.get());
  ovbase::init_thread_managers(*g_errors.load());

  lib.trace = trace_asked(argc, argv);
  if (lib.trace) write_trace(trace_at_load);

  // Still blank here; the application's start fills the connection string and copies it again.
  IPDRV::OWNER = IP::CONNECTSTRING;

  lib.thread_hooks = rt::add_thread_hooks([] { thread_start(true); }, [] { thread_end(); });
}

void unload() {
  Library& lib = g_library;
  if (!lib.loaded) return;

  rt::remove_thread_hooks(lib.thread_hooks);
  // The first thread is still running, so its end step is called by hand, and before own_errors is
  // reset, while the object its managers may report through still exists.
  thread_end();

  if (lib.trace) write_trace(trace_at_unload);

  g_settings.store(nullptr);
  g_errors.store(nullptr);
  lib.own_settings.reset();
  lib.own_errors.reset();
  ovbase::clear_process_globals();

  g_init_done.store(false);
  g_kill_done.store(false);
  // Clears loaded and trace as well, so that a later load runs in full again.
  lib = Library{};
}

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (g_init_done.exchange(true)) return;
  if (errors) g_errors.store(errors);
  if (settings) g_settings.store(settings);
  // Only the calling thread's managers are switched here; threads started later take the adopted
  // object from g_errors in thread_start.
  if (rt::ErrorObject* e = g_errors.load()) ovbase::set_thread_errors(*e);
  ovbase::connectors::register_windows();
}

void KILL() { g_kill_done.store(true); }

rt::ErrorObject* global_errors() { return g_errors.load(); }
rt::SettingsStore* settings() { return g_settings.load(); }

}  // namespace Ovbase
