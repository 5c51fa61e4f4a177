/*
 * Keeps the pointers a library has adopted and, while one is still null, asks the root library at
 * each read.
 */
#include "ovbase/adopted_objects.h"

#include "ovbase/ovbase.h"

namespace ovbase {

void AdoptedObjects::adopt(rt::ErrorObject* errors, rt::SettingsStore* settings) {
  // Release pairs with the acquire in errors(): a thread that sees the pointer also sees what was
  // written to the object before.
  if (errors != nullptr) errors_.store(errors, std::memory_order_release);
  if (settings != nullptr) settings_.store(settings, std::memory_order_release);
}

rt::ErrorObject* AdoptedObjects::errors() const {
  rt::ErrorObject* e = errors_.load(std::memory_order_acquire);
  return e != nullptr ? e : Ovbase::global_errors();
}

rt::SettingsStore* AdoptedObjects::settings() const {
  rt::SettingsStore* s = settings_.load(std::memory_order_acquire);
  return s != nullptr ? s : Ovbase::settings();
}

}  // namespace ovbase
