#pragma once
// The calling thread's file managers of the tables this library reads and writes, and how every
// operation opens one. Not part of the library's interface.
//
// Each table is reached through one function, so that when the root library gives every thread
// its managers, only these functions change.

#include <cstdint>

#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

rt::FileManager& basisvar_file();
rt::FileManager& configuratie_file();
rt::FileManager& usersbev_file();
rt::FileManager& iphold_file();
rt::FileManager& userstmp_file();

// Reads of BASISVAR sent to the store since the program started (a statement each), for the
// benchmark of the settings load.
void count_basisvar_read();
std::uint64_t basisvar_reads();

// How every operation here opens its table: when it is done, the caller's buffer and reading
// position are put back, so that a caller working on the same table finds it as it left it.
// Reported: a table that cannot be opened shows its message; silent: the operation falls back.
inline constexpr rt::OpenGuard::Options use_reported{.report = true, .keep_position = true};
inline constexpr rt::OpenGuard::Options use_silent{.report = false, .keep_position = true};

}  // namespace ovlogic
