#pragma once
// Web sites and mail links opened with the desktop's own programs.

#include <string>
#include <string_view>

// Opens the clipped `target` (at most 255 characters of it): a web address ("https://...",
// "http://...", or a host name such as "www.example.nl", which gets "http://") or a "mailto:"
// link; the caller does not wait. Anything else (a file, a path, another scheme, nothing)
// opens nothing, and nothing is said about it.
void ShellOpenBestand(std::string_view target);

namespace ovmaster {

// What ShellOpenBestand hands the desktop for `target`; empty: nothing.
std::string shell_target(std::string_view target);

}  // namespace ovmaster
