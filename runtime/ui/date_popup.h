#pragma once
// A day chosen in a month grid (ControlKind::MonthGrid) that pops up on the calling thread, as
// a popup menu does: the calendar button of a date entry opens it. The keys move the chosen
// day as day_after_key says, Enter or a click on a day picks it, Esc or a click elsewhere
// dismisses it. A window that shows a month grid of its own moves it by the same keys.

#include <optional>

#include "runtime/core/date.h"
#include "runtime/ui/event.h"

namespace rt::ui {

// The day a month grid's choice moves to on `key` from `day`: a day back or on (Left, Right),
// a week (Up, Down), a month (PageUp, PageDown, on the same day or the month's last), the
// first or last day of the month (Home, End). Nullopt for any other key.
std::optional<DateNum> day_after_key(DateNum day, Keystroke key);

// The day picked in a month grid that shows `start` chosen (0: today); nullopt when the user
// dismissed it.
std::optional<DateNum> choose_date(DateNum start);

}  // namespace rt::ui
