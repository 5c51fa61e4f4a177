#pragma once
// The window models name their icons as files of the program's icon folder
// ("Icons\page_white_add.ico"); the Qt front end shows the nearest picture of the silk icon set
// that the system installs.

#include <string>
#include <string_view>

class QIcon;

namespace rt::qt {

// "Icons\page_white_add.ico" -> "page_white_add": no folder, no extension, lower case.
std::string icon_stem(std::string_view file);
// The silk picture's name for a model's icon ("print.ico" -> "printer"); empty when the set has
// nothing near it.
std::string silk_name(std::string_view file);
// The PNG file that shows the icon; empty when there is none on this system.
std::string icon_path(std::string_view file);
// The icon, or a null QIcon when there is none.
QIcon load_icon(std::string_view file);

// Where the silk PNGs are looked for; tests may point it elsewhere.
void set_icon_folder(std::string folder);
std::string icon_folder();

}  // namespace rt::qt
