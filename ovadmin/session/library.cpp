// The library's two entries and the objects it reports through.

#include <atomic>
#include <mutex>

#include "ovadmin/ovadmin.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/library.h"
#include "ovpick/ovpick.h"

namespace Ovadmin {

namespace {
std::atomic<rt::ErrorObject*> g_errors{nullptr};
std::atomic<rt::SettingsStore*> g_settings{nullptr};
std::once_flag g_init_once;
std::once_flag g_kill_once;
}  // namespace

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  std::call_once(g_init_once, [&] {
    if (errors != nullptr) g_errors.store(errors, std::memory_order_release);
    if (settings != nullptr) g_settings.store(settings, std::memory_order_release);
    // Every file manager reports through the root library's error object, which adopts the
    // same object in its INIT: nothing is handed to the managers one by one.
    Ovbase::INIT(errors, settings);
    Ovpick::INIT(errors, settings);
    Ovlogic::INIT(errors, settings);
    Ovcodes::INIT(errors, settings);
  });
}

void KILL() {
  std::call_once(g_kill_once, [] {
    Ovbase::KILL();
    Ovpick::KILL();
    Ovlogic::KILL();
    Ovcodes::KILL();
  });
}

rt::ErrorObject* errors() {
  rt::ErrorObject* e = g_errors.load(std::memory_order_acquire);
  return e != nullptr ? e : Ovbase::global_errors();
}

rt::SettingsStore* settings() {
  rt::SettingsStore* s = g_settings.load(std::memory_order_acquire);
  return s != nullptr ? s : Ovbase::settings();
}

}  // namespace Ovadmin
