#pragma once
// Web sites and mail links opened with the desktop's own programs.

#include <string>
#include <string_view>

// Opens the clipped `target` (at most 255 characters of it): a web address ("https://...",
// "http://...", or a host name such as "www.example.nl", which gets "http://"), a "mailto:"
// link, or a file in the carrier label folder (ovlogic::shell_target, the rule of every
// library's opener); the caller does not wait. Anything else (another file or path, another
// scheme, nothing) opens nothing, and nothing is said about it.
void ShellOpenBestand(std::string_view target);

namespace ovmaster {

// What ShellOpenBestand hands the desktop for `target`; empty: nothing.
std::string shell_target(std::string_view target);

}  // namespace ovmaster
