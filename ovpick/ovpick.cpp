#include "ovpick/ovpick.h"

#include <atomic>
#include <mutex>

#include "ovbase/ovbase.h"
#include "ovlogic/library.h"

namespace Ovpick {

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
    // The file managers take their error object from the root library, which adopts the same
    // object here, so there is nothing to hand them one by one.
    Ovbase::INIT(errors, settings);
    Ovlogic::INIT(errors, settings);
  });
}

void KILL() {
  std::call_once(g_kill_once, [] {
    Ovbase::KILL();
    Ovlogic::KILL();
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

}  // namespace Ovpick
