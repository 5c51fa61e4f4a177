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
}  // namespace

void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  std::call_once(g_init_once, [&] {
    g_objects.adopt(errors, settings);
    // Every file manager reports through the root library's error object, which adopts the
    // same object in its INIT: nothing is handed to the managers one by one.
    Ovbase::INIT(errors, settings);
    Ovpick::INIT(errors, settings);
    Ovlogic::INIT(errors, settings);
    Ovcodes::INIT(errors, settings);
    ovadmin::register_windows();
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

rt::ErrorObject* errors() { return g_objects.errors(); }
rt::SettingsStore* settings() { return g_objects.settings(); }

}  // namespace Ovadmin
