/*
 * Makes each item a menu control of a popup window and handles events until one is accepted or the
 * menu is dismissed.
 */
#include "runtime/ui/popup.h"

#include "runtime/ui/window.h"

namespace rt::ui {

int popup(const std::vector<PopupItem>& items) {
  WindowSpec spec{.kind = WindowKind::Popup};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PopupItem& item = items[i];
    ControlSpec c = menu_item("?Item" + std::to_string(i + 1), item.text);
    c.disabled(!item.enabled || item.text == "-");
    if (item.checked) c.value("1");
    spec.controls.push_back(std::move(c));
  }
  Window w(std::move(spec));
  w.open();
  int chosen = 0;
  for (;;) {
    Event e = w.wait_event();
    if (e.kind == EventKind::Accepted && e.control > 0) {
      // The control's id serves as the item number, so ids must run from 1 in the order the items
      // were added.
      chosen = e.control;
      break;
    }
    if (e.kind == EventKind::CloseRequest || e.kind == EventKind::LoseFocus ||
        (e.kind == EventKind::Key && e.key == plain(KeyCode::Escape)))
      break;
  }
  w.close();
  return chosen;
}

}  // namespace rt::ui
