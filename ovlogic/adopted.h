#pragma once
// What INIT adopted, for the library's own code. Not part of the library's interface.

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace ovlogic {

// Null until INIT adopted one (or when INIT was given none).
rt::ErrorObject* adopted_errors();
rt::SettingsStore* adopted_settings();

}  // namespace ovlogic
