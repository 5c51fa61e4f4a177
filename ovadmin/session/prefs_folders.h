#pragma once
// What the preference windows tell about folders and the settings file they cannot use. Not
// part of the library's interface.

#include <string>
#include <string_view>

namespace ovadmin {

// A folder entered at `prompt` ("Map voor sjablonen:") that is not there and cannot be made,
// or cannot be written in.
std::string unusable_folder_text(std::string_view prompt, std::string_view folder);
// The user's folder for temporary files, which also has to leave room for the files' names.
std::string unusable_temp_folder_text(std::string_view folder);
// The settings file could not be written; nothing of the window's has been stored.
std::string settings_file_refusal();

}  // namespace ovadmin
