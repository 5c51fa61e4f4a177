#pragma once
// The error object and settings store a library adopts in its INIT: the caller's where it gave
// them, the root library's otherwise. Read by the library's procedures on any thread.

#include <atomic>

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace ovbase {

class AdoptedObjects {
public:
  // Null keeps what the library has.
  void adopt(rt::ErrorObject* errors, rt::SettingsStore* settings);
  rt::ErrorObject* errors() const;
  rt::SettingsStore* settings() const;

private:
  std::atomic<rt::ErrorObject*> errors_{nullptr};
  std::atomic<rt::SettingsStore*> settings_{nullptr};
};

}  // namespace ovbase
