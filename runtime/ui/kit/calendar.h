#pragma once
// The calendar button of a date entry: after the entry on its line, named for the entry with
// "Kalender" added ("?LOC:DATUMKalender"). Pressed, it opens the month grid (date_popup.h) on
// the date the entry holds; the day picked is typed into the entry through its picture and
// accepted, as if the user had typed it, so that the window's rules for the entry run as for
// any date entered. While the entry is shut to the user (hidden, disabled, read-only) its
// calendar is too.
//
// A form places one through FormField::calendar. A window whose controls are declared one by
// one (a settings form, print options, a list's further controls) places it with
// with_calendar, and its kit runner works every such button of the window.

#include <string>
#include <string_view>

#include "runtime/ui/spec.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

// The button itself, for the entry named `entry`, with the tooltip `tip`.
ControlSpec calendar_button(std::string_view entry, std::string tip);
// The entry with its calendar button after it: an entry's row gets the button after the entry
// (its last date entry), an entry alone becomes a row of the two.
ControlSpec with_calendar(ControlSpec entry, std::string tip);

// The date entry that `button` is the calendar of; 0 when it is none.
ControlId calendar_entry(const Window& window, ControlId button);
// The calendar of `entry` pressed: the month grid, then the day picked accepted in the entry.
// Nothing while the entry is shut to the user.
void pick_date(Window& window, ControlId entry);

// Works the calendar buttons of a manager's window: a press opens the calendar, and each
// button follows its entry's state when the window is reset and whenever follow() is called
// (the runner calls it after every event, once the window's hooks have set their states).
class CalendarButtons final : public WindowComponent {
public:
  explicit CalendarButtons(WindowManager& manager);
  ~CalendarButtons() override;
  CalendarButtons(const CalendarButtons&) = delete;
  CalendarButtons& operator=(const CalendarButtons&) = delete;

  void reset(bool force) override;
  Next take_event(const Event& e) override;
  void follow();

private:
  WindowManager& manager_;
  std::vector<std::pair<ControlId, ControlId>> buttons_;  // the button, its entry
};

}  // namespace rt::ui
