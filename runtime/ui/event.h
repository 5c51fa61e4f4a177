#pragma once
// What a front end (the Qt layer, the headless driver) sends to a window: one event at a time,
// queued on the window and handled by the thread that runs the window's accept loop. Events
// carry plain values only (control numbers, text, a row), never a pointer into a procedure's
// data.

#include <cstdint>
#include <string>

#include "runtime/core/settings_store.h"

namespace rt::ui {

// A control's number within its window: controls are numbered from 1 in the order the window
// declares them; 0 stands for the window itself.
using ControlId = int;

// Keys that are not characters. A character key is its upper-case ASCII code: letter('H').
enum class KeyCode : std::uint16_t {
  None = 0,
  Enter = 0x100,
  Escape,
  Tab,
  Backspace,
  Insert,
  Delete,
  Up,
  Down,
  Left,
  Right,
  PageUp,
  PageDown,
  Home,
  End,
  ContextMenu,    // the keyboard's menu key
  KeypadDecimal,  // the numeric keypad's decimal key: types a point, or a comma (keypad_decimal)
  F1 = 0x120,
  F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

constexpr KeyCode letter(char c) {
  return static_cast<KeyCode>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

namespace modifier {
enum : std::uint8_t { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
}

struct Keystroke {
  KeyCode key = KeyCode::None;
  std::uint8_t modifiers = modifier::None;

  explicit operator bool() const { return key != KeyCode::None; }
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

constexpr Keystroke plain(KeyCode k) { return {k, modifier::None}; }
constexpr Keystroke ctrl(KeyCode k) { return {k, modifier::Ctrl}; }
constexpr Keystroke shift(KeyCode k) { return {k, modifier::Shift}; }

// "Ctrl+H", "Shift+Enter", "F5": for tooltips and for messages of the test driver.
std::string key_name(Keystroke k);

enum class EventKind : std::uint8_t {
  Accepted,      // a button pressed, a value entered (text), a list row opened (row), a choice made
  Changed,       // text typed so far into an immediate entry (the locator), before it is accepted
  Selected,      // a control took the focus (the one left before gets its Accepted first)
  NewSelection,  // a list row became the selected one (row), a tab was chosen (row: tab index)
  ScrollUp,      // lists: one row up
  ScrollDown,    // one row down
  PageUp,
  PageDown,
  ScrollTop,
  ScrollBottom,
  HeaderClick,   // a list's column header clicked: row = the column (0-based), key.modifiers
  ContextMenu,   // the right mouse button on a control
  Key,           // a key the window asked for; control = the control that had the focus
  CloseRequest,  // the close box, the frame closing the window
  Timer,         // the window's timer; made by the accept loop, not posted
  GainFocus,     // the window became the active one
  LoseFocus,
  Resize,        // window: new placement; list: row = the number of rows that fit
  Expand,        // tree lists: the expander of row `row` opened
  Collapse,      // tree lists: the expander of row `row` closed
  CellChanged,   // a list cell edited in place or its check box clicked: row, column, text
  // Posted to a window by one of its own components from another thread (something it
  // watches on the desktop changed); that component takes it on the window's thread.
  Wake,
};

struct Event {
  EventKind kind = EventKind::Accepted;
  ControlId control = 0;
  std::string text;
  int row = -1;
  int column = -1;  // CellChanged: the list column (0-based)
  Keystroke key;
  WindowPlacement placement;

  // Numbered by the window's queue when posted.
  std::uint64_t sequence = 0;
};

// "Accepted", "HeaderClick": for messages of the test driver.
const char* event_name(EventKind kind);

}  // namespace rt::ui
