#pragma once
// The library's two entries. The main program calls INIT once it has started the root library
// and the libraries below this one; every other library calls both from its own INIT and KILL.
// Only the first call of each does anything, so the order of those chains does not matter.

#include <span>

#include "ovbase/library_life.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovlogic {

// Adopts the program's error object and settings store (either may be null: the runtime's own
// error object stays in use, the secrets' key lives in the user's configuration folder) and
// starts the root library with them.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);

// Gives up the document reservations this process still holds.
void KILL();

// The libraries it uses, in the order its INIT starts them (KILL stops them in the reverse).
std::span<const ovbase::Library* const> uses();
inline constexpr ovbase::Library library{.name = "Ovlogic", .init = INIT, .kill = KILL, .uses = uses};

}  // namespace Ovlogic
