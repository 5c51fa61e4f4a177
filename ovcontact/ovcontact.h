#pragma once
// The customer relationship library (the CRM window, activities and their follow-ups): its life
// cycle and the procedures it exports.
//
// The program calls Ovcontact::load after the libraries it imports are loaded and
// Ovcontact::unload before they are unloaded, on its first thread; in between INIT and KILL run
// from the program's start-up and shut-down chains. Only the first INIT and the first KILL after
// a load do anything, whoever calls them.

#include <span>
#include <string_view>

#include "ovbase/library_life.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovcontact {

// Makes the library's own error object and settings store ("Ovrim27"), as every library does
// (ovbase::LibraryLife). A second load before unload does nothing.
void load();
// Disposes of the library's own objects; INIT and KILL may run again after the next load.
// Call it after every started thread has ended.
void unload();

// The first call after load adopts `errors` and `settings` where they are given, hands the
// error object it then has to the calling thread's file managers of the tables the library's
// windows use, and starts the libraries it imports with the two arguments as they came. Later
// calls do nothing.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);
// The first call after load stops the libraries it imports; later calls do nothing.
void KILL();

// The libraries it uses, in the order its INIT starts them (KILL stops them in the reverse).
std::span<const ovbase::Library* const> uses();
inline constexpr ovbase::Library library{.name = "Ovcontact", .init = INIT, .kill = KILL, .uses = uses};

// The objects the library's windows report through and keep their places and sort orders in.
rt::ErrorObject* errors();
rt::SettingsStore* settings();

using Export = ovbase::Export;

// The exported procedures, by their exported names: every window the library registered and
// its procedures without a window, from its INIT on.
std::span<const Export> exports();
// The exported procedure of that name (compared without case), or null.
const Export* find_export(std::string_view name);

}  // namespace Ovcontact
