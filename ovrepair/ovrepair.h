#pragma once
// The workshop library: its life cycle and the procedures it exports.
//
// The program calls Ovrepair::load after the libraries it uses are loaded and Ovrepair::unload
// before they are unloaded, on its first thread; in between the program calls INIT with its
// error object and settings store, and KILL at shut-down. Only the first INIT and the first KILL
// after a load do anything, whoever calls them.
//
// The procedures themselves are declared with their windows (ovrepair/serial/serial_numbers.h,
// ovrepair/repairs/...); all of them run on their caller's thread.

#include <span>
#include <string_view>

#include "ovbase/library_life.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovrepair {

// Makes the library's own error object and settings store ("Ovrim27") and points the library's
// references at them; a second load before unload does nothing.
void load();
// Disposes of what load made; INIT and KILL may run again after the next load.
void unload();

// The first call after load: hands `errors` (or, when null, the library's own error object) to
// the calling thread's file managers of the 84 tables the library uses, adopts `errors` and
// `settings` where they are given, and starts the libraries it uses with the two arguments as
// they came. Later calls do nothing.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);
// The first call after load stops the libraries it uses; later calls do nothing.
void KILL();

// The libraries it uses, in the order its INIT starts them.
std::span<const ovbase::Library* const> uses();
inline constexpr ovbase::Library library{.name = "Ovrepair", .init = INIT, .kill = KILL, .uses = uses};

// The tables whose managers INIT hands the error object, in that order.
std::span<const std::string_view> tables();

rt::ErrorObject* errors();
rt::SettingsStore* settings();

using Export = ovbase::Export;
// The exported procedures, by their exported names, from its INIT on.
std::span<const Export> exports();
// The exported procedure of that name (compared without case), or null.
const Export* find_export(std::string_view name);

}  // namespace Ovrepair
