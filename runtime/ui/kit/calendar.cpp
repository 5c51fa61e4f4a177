/*
 * Places a calendar button beside a date entry and works it while the window runs. The button's
 * name is the only link between the two: calendar_button builds it from the entry's name, and
 * calendar_entry takes it apart again. CalendarButtons collects the pairs when it is constructed,
 * sends a press to pick_date, and copies each entry's state to its button in follow.
 */
#include "runtime/ui/kit/calendar.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "runtime/core/fault.h"
#include "runtime/core/picture.h"
#include "runtime/ui/date_popup.h"
#include "runtime/ui/window.h"

namespace rt::ui {

namespace {

constexpr std::string_view suffix = "Kalender";

std::optional<Picture> date_picture(std::string_view picture) {
  std::optional<Picture> p = Picture::parse(picture);
  if (!p || p->kind() != Picture::Kind::Date) return std::nullopt;
  return p;
}

bool is_date_entry(const Control& c) {
  return (c.kind == ControlKind::Entry || c.kind == ControlKind::Spin) && date_picture(c.picture).has_value();
}

}  // namespace

ControlSpec calendar_button(std::string_view entry, std::string tip) {
  return button(std::string(entry) + std::string(suffix), "").icon("Icons\\calendar.ico").tip(std::move(tip)).width(14);
}

ControlSpec with_calendar(ControlSpec entry, std::string tip) {
  if (entry.control.kind != ControlKind::Row) {
    if (!is_date_entry(entry.control)) rt::fault("a calendar beside " + entry.control.name + ", which holds no date");
    // Built before the entry is moved into the row, since it needs the entry's name.
    ControlSpec pick = calendar_button(entry.control.name, std::move(tip));
    return row({std::move(entry), std::move(pick)});
  }
  std::vector<ControlSpec>& line = entry.children;
  const auto date = std::find_if(line.rbegin(), line.rend(), [](const ControlSpec& c) { return is_date_entry(c.control); });
  if (date == line.rend()) rt::fault("a calendar on a line without a date");
  ControlSpec pick = calendar_button(date->control.name, std::move(tip));
  // The search ran backwards, so base() is the place just after the date found: in prompt, date,
  // text the button lands between date and text.
  line.insert(date.base(), std::move(pick));
  return entry;
}

// An id outside 1 to the number of controls gives 0. "?LOC:DATUMKalender" loses its suffix and
// "?LOC:DATUM" is looked up; the control found must still be a date entry.
ControlId calendar_entry(const Window& window, ControlId button) {
  if (button <= 0 || button > static_cast<ControlId>(window.controls().size())) return 0;
  const Control& b = window.control(button);
  if (b.kind != ControlKind::Button || b.name.size() <= suffix.size() || !b.name.ends_with(suffix)) return 0;
  const ControlId entry = window.find(std::string_view(b.name).substr(0, b.name.size() - suffix.size()));
  return entry != 0 && is_date_entry(window.control(entry)) ? entry : 0;
}

// The entry must have a date picture, as those from calendar_entry do, because the picture is used
// without a test. A value that does not parse opens the grid with 0. Without a day picked, the
// entry is only selected.
void pick_date(Window& window, ControlId entry) {
  if (!window.usable(entry) || window.control(entry).read_only) return;
  const std::optional<Picture> date = date_picture(window.control(entry).picture);
  const std::optional<DateNum> day = choose_date(date->parse_date(window.control(entry).value).value_or(0));
  window.select(entry);
  if (day) window.post(Event{.kind = EventKind::Accepted, .control = entry, .text = date->format_date(*day)});
}

// The pairs are fixed here, so the window's controls must exist already. The manager must outlive
// this object, whose destructor takes it off the manager again.
CalendarButtons::CalendarButtons(WindowManager& manager) : manager_(manager) {
  const Window& w = manager.window();
  for (const Control& c : w.controls())
    if (const ControlId entry = calendar_entry(w, c.id)) buttons_.emplace_back(c.id, entry);
  manager.add_item(*this);
}

CalendarButtons::~CalendarButtons() { manager_.remove_item(*this); }

void CalendarButtons::reset(bool) { follow(); }

Next CalendarButtons::take_event(const Event& e) {
  if (e.kind != EventKind::Accepted) return Next::Default;
  for (const auto& [button, entry] : buttons_) {
    if (e.control != button) continue;
    // The press counts as handled even when the entry is shut and nothing opens.
    pick_date(manager_.window(), entry);
    return Next::Handled;
  }
  return Next::Default;
}

void CalendarButtons::follow() {
  Window& w = manager_.window();
  for (const auto& [button, entry] : buttons_) {
    const Control& e = w.control(entry);
    // Written only on a difference, as this runs after every event.
    if (w.control(button).hidden != e.hidden) w.hide(button, e.hidden);
    const bool open = e.enabled && !e.read_only;
    if (w.control(button).enabled != open) w.enable(button, open);
  }
}

}  // namespace rt::ui
