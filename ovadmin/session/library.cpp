// The library's two entries and the objects it reports through.

#include <mutex>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/windows.h"
#include "ovbase/adopted_objects.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/library.h"
#include "ovpick/ovpick.h"

namespace Ovadmin {

namespace {
ovbase::AdoptedObjects g_objects;
std::once_flag g_init_once;
std::once_flag g_kill_once;
constexpr const ovbase::Library* g_uses[] = {&Ovbase::library, &Ovlogic::library, &Ovpick::library,
                                             &Ovcodes::library};
}  // namespace

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  std::call_once(g_init_once, [&] {
    g_objects.adopt(errors, settings);
    // Every file manager reports through the root library's error object, which adopts the
    // same object in its INIT: nothing is handed to the managers one by one.
    ovbase::start_libraries(g_uses, errors, settings);
    ovadmin::register_windows();
  });
}

void KILL() {
  std::call_once(g_kill_once, [] { ovbase::stop_libraries(g_uses); });
}

std::span<const ovbase::Library* const> uses() { return g_uses; }

rt::ErrorObject* errors() { return g_objects.errors(); }
rt::SettingsStore* settings() { return g_objects.settings(); }

}  // namespace Ovadmin
