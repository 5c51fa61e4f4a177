#pragma once
// The library's windows, as the window kit's registry lists them for the program and the walk
// over every declared window.

namespace ovadmin {

// Registers them; the library's INIT does, once.
void register_windows();

}  // namespace ovadmin
