/*
 * Runs a popup window with one month grid and returns the day picked in it, or nothing when it is
 * dismissed. The grid's own text holds the current day as a decimal number: choose_date parses it
 * again after each event, day_after_key works out where a key leads, and the result is written
 * back as text. A pick and a dismissal both leave the loop and close the window.
 */
#include "runtime/ui/date_popup.h"

#include <charconv>
#include <string>

#include "runtime/ui/window.h"

namespace rt::ui {

namespace {

constexpr const char* grid_name = "?Maand";

// The days a date holds: 1 January 1801 to 31 December 9999.
bool holds(DateNum day) { return day >= make_date(1801, 1, 1) && day <= make_date(9999, 12, 31); }

// The whole text must be one decimal number within holds(): an empty text, "12x" or a day before
// 1801 gives nullopt.
std::optional<DateNum> day_of_text(const std::string& text) {
  DateNum day = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), day);
  if (error != std::errc() || end != text.data() + text.size() || !holds(day)) return std::nullopt;
  return day;
}

}  // namespace

// A move that would leave the range returns `day` itself, not nullopt, so Right on 31 December
// 9999 stays there. A key pressed with a modifier is no move.
std::optional<DateNum> day_after_key(DateNum day, Keystroke key) {
  if (key.modifiers != modifier::None) return std::nullopt;
  std::optional<DateNum> next;
  switch (key.key) {
    case KeyCode::Left: next = day - 1; break;
    case KeyCode::Right: next = day + 1; break;
    case KeyCode::Up: next = day - 7; break;
    case KeyCode::Down: next = day + 7; break;
    case KeyCode::PageUp: next = add_months(day, -1); break;
    case KeyCode::PageDown: next = add_months(day, 1); break;
    case KeyCode::Home: next = first_day_of_month(day); break;
    case KeyCode::End: next = last_day_of_month(day); break;
    default: return std::nullopt;
  }
  // The grid stays within the days a date can hold.
  return holds(*next) ? *next : day;
}

std::optional<DateNum> choose_date(DateNum start) {
  WindowSpec spec{.kind = WindowKind::Popup};
  for (KeyCode k : {KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down, KeyCode::PageUp, KeyCode::PageDown,
                    KeyCode::Home, KeyCode::End, KeyCode::Enter, KeyCode::Escape})
    spec.keys.push_back(plain(k));
  spec.controls.push_back(month_grid(grid_name, holds(start) ? start : today()));
  Window w(std::move(spec));
  const ControlId grid = w.id_of(grid_name);
  w.open();
  w.select(grid);
  std::optional<DateNum> chosen;
  for (;;) {
    const Event e = w.wait_event();
    const std::optional<DateNum> shown = day_of_text(w.control(grid).value);
    if (e.kind == EventKind::Accepted && e.control == grid) {
      // An accepted grid whose text is no usable day keeps the popup open.
      chosen = shown;
      if (chosen) break;
      continue;
    }
    if (e.kind == EventKind::Key) {
      if (e.key == plain(KeyCode::Escape)) break;
      if (e.key == plain(KeyCode::Enter) && shown) {
        chosen = shown;
        break;
      }
      if (shown)
        if (const std::optional<DateNum> next = day_after_key(*shown, e.key)) w.set_value(grid, std::to_string(*next));
      continue;
    }
    if (e.kind == EventKind::CloseRequest || e.kind == EventKind::LoseFocus) break;
  }
  w.close();
  return chosen;
}

}  // namespace rt::ui
