#pragma once
// The base data file of new administrations, "Defaults.txt" in the program's working folder,
// which PROCESSBASIS reads (declared in ovadmin/ovadmin.h).

#include <string_view>

namespace ovadmin {

inline constexpr std::string_view defaults_file_name = "Defaults.txt";

// Writes the file as the program ships it into the working (current) folder when it is not
// there; a file that is there, edited or not, stays as it is. The program's start calls it.
// True when the folder holds the file afterwards.
bool install_defaults_file();

// The set of lines a chart kind takes from the file: "PRE0" for E (sole trader), "PRE1" for O
// (partnership), "PRE4" and "PRE6" for the private companies with four- and six-digit
// accounts; empty for any other kind (G: the user enters everything).
std::string_view chart_set(std::string_view kind);

}  // namespace ovadmin
