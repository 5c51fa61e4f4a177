#pragma once
// A carrier's tracking page or label file, opened for the packing slip and shipment windows
// with the desktop's own programs.

#include <string_view>

namespace ovtrade {

// Opens the clipped `target` (at most 255 characters of it) as every library's opener does
// (ovlogic::shell_target): an http, https or mailto link, or a file in the carrier label folder;
// the caller does not wait. Anything else opens nothing, and nothing is said about it, as
// nothing is when the desktop cannot open it.
void ShellOpenBestand(std::string_view target);

}  // namespace ovtrade
