/*
 * Turns keystrokes and event kinds into short readable names, with two independent functions that
 * keep no state and have a fallback for values they do not know.
 */
#include "runtime/ui/event.h"

namespace rt::ui {

std::string key_name(Keystroke k) {
  std::string out;
  // The prefixes come in a fixed order whatever the bits: modifiers 3 (Shift and Ctrl) gives
  // "Ctrl+Shift+".
  if (k.modifiers & modifier::Ctrl) out += "Ctrl+";
  if (k.modifiers & modifier::Alt) out += "Alt+";
  if (k.modifiers & modifier::Shift) out += "Shift+";
  const auto code = static_cast<unsigned>(k.key);
  // The number is the distance from F1, so F1 to F12 must stay consecutive in KeyCode: F5 is
  // 0x124, and 0x124 - 0x120 + 1 gives 5.
  if (code >= static_cast<unsigned>(KeyCode::F1) && code <= static_cast<unsigned>(KeyCode::F12))
    return out + "F" + std::to_string(code - static_cast<unsigned>(KeyCode::F1) + 1);
  switch (k.key) {
    case KeyCode::None: return out + "(geen)";
    case KeyCode::Enter: return out + "Enter";
    case KeyCode::Escape: return out + "Esc";
    case KeyCode::Tab: return out + "Tab";
    case KeyCode::Backspace: return out + "Backspace";
    case KeyCode::Insert: return out + "Insert";
    case KeyCode::Delete: return out + "Delete";
    case KeyCode::Up: return out + "Up";
    case KeyCode::Down: return out + "Down";
    case KeyCode::Left: return out + "Left";
    case KeyCode::Right: return out + "Right";
    case KeyCode::PageUp: return out + "PageUp";
    case KeyCode::PageDown: return out + "PageDown";
    case KeyCode::Home: return out + "Home";
    case KeyCode::End: return out + "End";
    case KeyCode::ContextMenu: return out + "Menu";
    case KeyCode::KeypadDecimal: return out + "Keypad-decimal";
    // Character keys have no enumerator of their own; they leave the switch here and are told
    // apart by their code below.
    default: break;
  }
  // Printable ASCII stands for itself, so 0x48 gives "H". The space is left out, as it would not
  // show in a message, and comes out as "#32".
  if (code > 0x20 && code < 0x7f) return out + static_cast<char>(code);
  return out + "#" + std::to_string(code);
}

const char* event_name(EventKind kind) {
  switch (kind) {
    case EventKind::Accepted: return "Accepted";
    case EventKind::Changed: return "Changed";
    case EventKind::Selected: return "Selected";
    case EventKind::NewSelection: return "NewSelection";
    case EventKind::ScrollUp: return "ScrollUp";
    case EventKind::ScrollDown: return "ScrollDown";
    case EventKind::PageUp: return "PageUp";
    case EventKind::PageDown: return "PageDown";
    case EventKind::ScrollTop: return "ScrollTop";
    case EventKind::ScrollBottom: return "ScrollBottom";
    case EventKind::HeaderClick: return "HeaderClick";
    case EventKind::ContextMenu: return "ContextMenu";
    case EventKind::Key: return "Key";
    case EventKind::CloseRequest: return "CloseRequest";
    case EventKind::Timer: return "Timer";
    case EventKind::GainFocus: return "GainFocus";
    case EventKind::LoseFocus: return "LoseFocus";
    case EventKind::Resize: return "Resize";
    case EventKind::Expand: return "Expand";
    case EventKind::Collapse: return "Collapse";
    case EventKind::CellChanged: return "CellChanged";
    case EventKind::Wake: return "Wake";
  }
  // Reached only by a value without a case above. The switch has no default, so a compiler that
  // checks enum switches can warn when a new kind lacks a name.
  return "Event";
}

}  // namespace rt::ui
