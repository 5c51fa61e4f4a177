#pragma once
// The lookup library's two entries. Every library that uses its lookups calls INIT from its own
// INIT and KILL from its own KILL; only the first call of each does anything.

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovpick {

// Adopts the given objects (null keeps the library's own) and starts the root library and the
// business-rule library with the same two arguments.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);

// Shuts the root library and the business-rule library down.
void KILL();

// The objects the library's windows report through and keep their places in (null: the root
// library's).
rt::ErrorObject* errors();
rt::SettingsStore* settings();

}  // namespace Ovpick
