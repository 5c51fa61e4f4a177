#pragma once
// The day and week a date falls in, as the windows show it beside a date field.

#include <string>

#include "runtime/core/date.h"

namespace Ovlogic {

// "ma wk07": the Dutch day in two letters and the ISO week in two digits (characters 6 and 7),
// empty for date 0.
std::string GETDAGVANDEWEEK(rt::DateNum date);

}  // namespace Ovlogic
