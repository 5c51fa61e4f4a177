#include "ovlogic/library.h"

#include <atomic>
#include <mutex>

#include "ovbase/dictionary/dictionary.h"
#include "ovbase/ovbase.h"
#include "ovlogic/adopted.h"
#include "ovlogic/reservations.h"

namespace ovlogic {

namespace {

std::atomic<rt::ErrorObject*> g_errors{nullptr};
std::atomic<rt::SettingsStore*> g_settings{nullptr};
std::once_flag g_init_once;
std::once_flag g_kill_once;

// The root library's start-up with the same objects (it runs once, whoever calls it first).
// The dictionary, through which the managers find related tables, is registered when the root
// library is loaded; registering it here as well keeps a program that uses this library
// without loading the root library first (a test program) working.
void start_root_library(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  ovbase::register_all_tables();
  ovbase::start_libraries(Ovlogic::uses(), errors, settings);
}

constexpr const ovbase::Library* g_uses[] = {&Ovbase::library};

}  // namespace

rt::ErrorObject* adopted_errors() { return g_errors.load(std::memory_order_acquire); }
rt::SettingsStore* adopted_settings() { return g_settings.load(std::memory_order_acquire); }

}  // namespace ovlogic

namespace Ovlogic {

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  std::call_once(ovlogic::g_init_once, [&] {
    ovlogic::g_errors.store(errors, std::memory_order_release);
    ovlogic::g_settings.store(settings, std::memory_order_release);
    ovlogic::start_root_library(errors, settings);
  });
}

void KILL() {
  std::call_once(ovlogic::g_kill_once, [] {
    ovlogic::release_process_reservations();
    ovbase::stop_libraries(uses());
  });
}

std::span<const ovbase::Library* const> uses() { return ovlogic::g_uses; }

}  // namespace Ovlogic
