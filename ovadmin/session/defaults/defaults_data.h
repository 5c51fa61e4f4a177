#pragma once
// The base data of a new administration as the program ships it: the bytes of "Defaults.txt"
// (code page 1252, CR LF line ends), built in so that the program never depends on finding
// the file beside itself.

#include <string>

namespace ovadmin {

std::string shipped_defaults();

}  // namespace ovadmin
