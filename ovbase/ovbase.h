#pragma once
// The root library's life cycle. Every program calls Ovbase::load first and Ovbase::unload
// last, on the process's first thread; in between, the program and every library call
// Ovbase::INIT with the error object and settings store they were given, and Ovbase::KILL at
// shut-down. From load to unload every thread started with rt::start has its table managers
// (Access::, Relate::) before its procedure runs, and loses them after it.

#include "ovbase/library_life.h"

namespace rt {
class ErrorObject;
class SettingsStore;
}  // namespace rt

namespace Ovbase {

// Sets the process-wide globals to their start values, makes the library's own error object
// and settings store ("Ovrim27" in the user's configuration folder), makes the first thread's
// table managers and arranges the same for every thread started later. The command line is
// looked at for the network trace switches ("/netnolog", "/nettalklog", "/nettalklogerrors",
// "/neterrors", "/netall"); with any of them, trace lines go to the debugging output at load
// and at unload. A second load before unload does nothing.
void load(int argc, const char* const* argv);

// Ends the first thread's table managers, stops making managers for new threads, and
// destroys the library's own objects. Call it after every started thread has ended
// (rt::join_all). After unload the library is as before load.
void unload();

// The first call adopts `errors` (when not null) as the error object every file manager
// reports through, and `settings` (when not null) as the settings store, and points the
// calling thread's file managers at that error object. Later calls do nothing.
void INIT(rt::ErrorObject* errors, rt::SettingsStore* settings);

// The first call notes that the library has been shut down; later calls do nothing. The
// managers and globals are ended by the thread ends and by unload, not here.
void KILL();

// As the other libraries name it; it uses none.
inline constexpr ovbase::Library library{.name = "Ovbase", .init = INIT, .kill = KILL};

// The error object every file manager reports through (the library's own until INIT adopts
// the program's), and the settings store that windows and managers use. Null outside
// load .. unload.
rt::ErrorObject* global_errors();
rt::SettingsStore* settings();

}  // namespace Ovbase
