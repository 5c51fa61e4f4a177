#pragma once
// The coloured labels, flags and markers: their icons and the texts the administration gives
// their colours.

#include <cstdint>
#include <string_view>

#include "runtime/ui/control.h"

namespace rt::ui {
class Window;
}

namespace Ovlogic {

// Below 100: shows that colour's icon (0 none, 1 to 6) on `button` and answers it (none: no icon,
// the caller shows its own). Plus 100:
// lets the user pick one of the kind's colours (0 none), shows it and answers it; a cancelled
// pick answers the value it started from. Kinds: "L" relation labels, "F" article flags, "B"
// CRM markers, "VKO", "VKF", "IKO", "DBJ", "REP" document flags.
std::uint8_t GETICON(std::uint8_t value, std::string_view kind, rt::ui::Window& window, rt::ui::ControlId button);

}  // namespace Ovlogic
