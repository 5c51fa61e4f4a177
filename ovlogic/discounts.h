#pragma once
// How windows show relation numbers and take discount percentages: pictures that follow the
// administration's and the installation's settings.

#include <cstdint>
#include <string>

#include "runtime/ui/control.h"

namespace rt::ui {
class Window;
}

namespace Ovlogic {

// The picture of relation numbers: as many digits as the open administration's
// "PositiesRelatie" (8 when it has none that fits a relation number), right-aligned, blank for 0.
std::string SETRELATIENUMMERSTRING();
// The picture for `positions` digits, by the same rule.
std::string relation_number_picture(std::int64_t positions);

// Sets how a discount control of `window` takes a percentage: with two decimals when the
// installation keeps discounts in decimals (GLO:DECIMALEKORTING), else in whole percents.
void WIJZIGINVOERKORTING(rt::ui::Window& window, rt::ui::ControlId control);
// The picture of a discount by the same rule.
std::string discount_picture();

}  // namespace Ovlogic
