#include "ovpick/ovpick.h"

#include <mutex>

#include "ovbase/adopted_objects.h"
#include "ovbase/ovbase.h"
#include "ovlogic/library.h"
#include "ovpick/windows.h"

namespace Ovpick {

namespace {
ovbase::AdoptedObjects g_objects;
std::once_flag g_init_once;
std::once_flag g_kill_once;
}  // namespace

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  std::call_once(g_init_once, [&] {
    g_objects.adopt(errors, settings);
    // The file managers take their error object from the root library, which adopts the same
    // object here, so there is nothing to hand them one by one.
    Ovbase::INIT(errors, settings);
    Ovlogic::INIT(errors, settings);
    ovpick::register_windows();
  });
}

void KILL() {
  std::call_once(g_kill_once, [] {
    Ovbase::KILL();
    Ovlogic::KILL();
  });
}

rt::ErrorObject* errors() { return g_objects.errors(); }
rt::SettingsStore* settings() { return g_objects.settings(); }

}  // namespace Ovpick
