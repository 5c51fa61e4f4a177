#pragma once
// The trade library (sales orders, invoicing, prices, purchasing, stock, analysis): its life
// cycle and the procedures it exports.
//
// The program calls Ovtrade::load after the libraries it imports are loaded and
// Ovtrade::unload before they are unloaded, on its first thread; in between INIT and KILL run
// from the program's start-up and shut-down chains and from the libraries that import this one
// (the master data). Only the first INIT and the first KILL after a load do anything.

#include <span>
#include <string_view>

#include "ovbase/library_life.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovtrade {

void load();
void unload();

// The first call after load adopts `errors` and `settings` where they are given, hands the
// error object to the calling thread's file managers of the library's tables and starts the
// libraries it imports with the two arguments as they came. Later calls do nothing.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);
// The first call after load stops the libraries it imports; later calls do nothing.
void KILL();

// The libraries it uses, in the order its INIT starts them (KILL stops them in the reverse).
std::span<const ovbase::Library* const> uses();
inline constexpr ovbase::Library library{.name = "Ovtrade", .init = INIT, .kill = KILL, .uses = uses};

// The tables whose file managers INIT hands the error object, in that order.
std::span<const std::string_view> tables();

rt::ErrorObject* errors();
rt::SettingsStore* settings();

using Export = ovbase::Export;

// The exported procedures, by their exported names: every window the library registered and
// its procedures without a window (ovbase::exports_of), from its INIT on.
std::span<const Export> exports();
// The exported procedure of that name (compared without case), or null.
const Export* find_export(std::string_view name);

}  // namespace Ovtrade
