#pragma once
// The library's declared windows, as the window kit's registry lists them for the program's
// frame and the walk over every declared window.

namespace ovrepair {

// Registers them; the library's INIT does, once.
void register_windows();

}  // namespace ovrepair
