#pragma once
// Web sites and mail links opened with the desktop's own programs.

#include <string_view>

// Opens the clipped `target`: a web address or a "mailto:" link; the caller does not wait.
void ShellOpenBestand(std::string_view target);
