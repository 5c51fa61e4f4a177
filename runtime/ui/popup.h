#pragma once
// Popup menus: a small modal window of menu items on the calling thread, which waits until the
// user chooses an item or dismisses the menu. The front end shows it as a context menu.

#include <string>
#include <vector>

namespace rt::ui {

struct PopupItem {
  std::string text;  // "&Wijzigen"; "-" is a separator
  bool enabled = true;
  bool checked = false;
};

// The 1-based number of the chosen item (separators counted), 0 when the menu was dismissed.
int popup(const std::vector<PopupItem>& items);

}  // namespace rt::ui
