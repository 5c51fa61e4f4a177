/*
 * Answers the bare colour, 103 as 3, without window or picker.
 */
#include "ovlogic/icons.h"

namespace Ovlogic {

std::uint8_t GETICON(std::uint8_t value, std::string_view, rt::ui::Window&, rt::ui::ControlId) {
  return static_cast<std::uint8_t>(value >= 100 ? value - 100 : value);
}

}  // namespace Ovlogic
