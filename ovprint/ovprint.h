#pragma once
// The document library (the packing slips, invoices, confirmations, quotes, labels and pick
// lists that the order and print windows call): its life cycle and the procedures it exports.
//
// The program calls Ovprint::load after the libraries it imports are loaded and
// Ovprint::unload before they are unloaded, on its first thread. The program itself never
// starts it: the libraries that import it call INIT from their own INIT and KILL from their own
// KILL. Only the first INIT and the first KILL after a load do anything, whoever calls them.
//
// The reports are declared with their documents (ovprint/paklijst.h ...); each runs on its
// caller's thread and prints what stands in that thread's record buffers.

#include <span>
#include <string_view>

#include "ovbase/library_life.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovprint {

void load();
void unload();

// The first call after load adopts `errors` and `settings` where they are given, hands the
// error object it then has to the calling thread's file managers of the library's tables and
// starts the libraries it imports with the two arguments as they came. Later calls do nothing.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);
// The first call after load stops the libraries it imports; later calls do nothing.
void KILL();

// The libraries it uses, in the order its INIT starts them (KILL stops them in the reverse).
std::span<const ovbase::Library* const> uses();
inline constexpr ovbase::Library library{.name = "Ovprint", .init = INIT, .kill = KILL, .uses = uses};

// What its reports tell through and keep their print preview's place in.
rt::ErrorObject* errors();
rt::SettingsStore* settings();

using Export = ovbase::Export;

// The exported procedures, by their exported names ("REPORTPAKLIJST"), from its INIT on.
std::span<const Export> exports();
// The exported procedure of that name (compared without case), or null.
const Export* find_export(std::string_view name);

}  // namespace Ovprint
