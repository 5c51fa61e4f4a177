#pragma once
// The code-tables library: its life cycle and the procedures it exports.
//
// The program calls Ovcodes::load after Ovbase::load and Ovcodes::unload before Ovbase::unload,
// on its first thread, where a shared library would be loaded and unloaded; in between the
// program and every library that uses the code tables call INIT with their error object and
// settings store, and KILL at shut-down. Only the first INIT and the first KILL after a load do
// anything, whoever calls them.
//
// The procedures themselves are declared with their tables (ovcodes/land.h ...).

#include <span>
#include <string_view>

#include "ovbase/library_life.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovcodes {

// Makes the library's own error object and settings store ("Ovrim27" in the user's
// configuration folder) and points the library's references at them, copies the data server's
// connection string into the driver's owner string, and arranges that a thread that ends
// closes the views of the library's procedures it left open. A second load before unload does
// nothing.
void load();

// Closes what the first thread left open, stops the thread-end arrangement and disposes of the
// library's own objects; INIT and KILL may run again after the next load. Call it after every
// started thread has ended.
void unload();

// The first call after load: hands `errors` (or, when null, the library's own error object) to
// the calling thread's file managers of the 87 tables the library uses, adopts `errors` and
// `settings` where they are given, and starts the libraries it uses (uses()) with the two
// arguments as they came. Later calls do nothing.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);

// The first call after load stops the libraries it uses; later calls do nothing. The
// library's own objects stay until unload.
void KILL();

// The libraries it uses, in the order its INIT starts them (KILL stops them in the reverse).
std::span<const ovbase::Library* const> uses();
inline constexpr ovbase::Library library{.name = "Ovcodes", .init = INIT, .kill = KILL, .uses = uses};

// The objects the library's procedures report through and keep their window positions and list
// sort orders in: the first INIT's where it gave them, else the library's own. Null outside
// load .. unload unless INIT gave them.
rt::ErrorObject* errors();
rt::SettingsStore* settings();

// A procedure the library exports, by its exported name.
using Export = ovbase::Export;

// The exported procedures, by their exported names: every window the library registered and
// its procedures without a window (ovbase::exports_of), from its INIT on.
std::span<const Export> exports();
// The exported procedure of that name (compared without case), or null.
const Export* find_export(std::string_view name);

}  // namespace Ovcodes
