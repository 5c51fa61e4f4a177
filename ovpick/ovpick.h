#pragma once
// The lookup library: its life cycle and the procedures it exports.
//
// The program calls Ovpick::load after Ovbase::load and Ovpick::unload before Ovbase::unload,
// on its first thread, where a shared library would be loaded and unloaded; in between every
// library that uses the lookups calls INIT from its own INIT and KILL from its own KILL. Only
// the first INIT and the first KILL after a load do anything, whoever calls them.
//
// The procedures themselves are declared with their windows (ovpick/relatie.h ...); all of
// them run on their caller's thread.

#include <span>
#include <string_view>

#include "ovbase/library_life.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovpick {

// Makes the library's own error object and settings store ("Ovrim27") and points the library's
// references at them, copies the data server's connection string into the driver's owner
// string, and closes at each thread's end the views of the library's windows it left open. A
// second load before unload does nothing.
void load();

// Closes what the first thread left open, stops the thread-end step and disposes of the
// library's own objects; INIT and KILL may run again after the next load. Call it after every
// started thread has ended.
void unload();

// The first call after load: adopts `errors` and `settings` where they are given, hands the
// error object it then has (the caller's, else its own) to the calling thread's file managers
// of the 81 tables the library's windows use, and starts the libraries it uses (uses()) with
// the two arguments as they came. Later calls do nothing.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);

// The first call after load stops the libraries it uses; later calls do nothing. The
// library's own objects stay until unload.
void KILL();

// The libraries it uses, in the order its INIT starts them (KILL stops them in the reverse).
std::span<const ovbase::Library* const> uses();
inline constexpr ovbase::Library library{.name = "Ovpick", .init = INIT, .kill = KILL, .uses = uses};

// The objects the library's windows report through and keep their places and sort orders in:
// the first INIT's where it gave them, else the library's own; the root library's when the
// library was never loaded nor started with objects.
rt::ErrorObject* errors();
rt::SettingsStore* settings();

// A procedure the library exports, by its exported name. Its arguments come as text, as the
// exported-name callers pass them ("SELECTPERSOON", "12"), and reach it as their types.
using Export = ovbase::Export;

// The exported procedures, by their exported names: every window the library registered and
// its procedures without a window (ovbase::exports_of), from its INIT on.
std::span<const Export> exports();
// The exported procedure of that name (compared without case), or null.
const Export* find_export(std::string_view name);

}  // namespace Ovpick
