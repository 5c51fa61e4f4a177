#pragma once
// Two pieces of a list whose rows a window ticks and marks (a run's debtors and their items):
// the tick column, whose state per row the window keeps (0 not ticked, 1 ticked, 2 done in the
// run that is going), toggled by a click on it; and the legend of a status column's icons, an
// icon and its text side by side in one row.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/ui/kit/list.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

// The states of the row in the buffers: read and set by the window, which keeps them.
struct TickColumn {
  std::function<std::uint8_t()> state;
  std::function<void(std::uint8_t)> set_state;
  std::string header;
  int width = 14;
  std::string off_icon = "~Icons\\check_box_off.ico";
  std::string on_icon = "~Icons\\check_box.ico";
  std::string off_tip = "Niet geselecteerd";
  std::string on_tip = "Geselecteerd";
};

// The column: state 0 shows the off icon, 1 and 2 the on icon; a click turns 0 into 1 and
// anything else into 0, as the window's "Aan / Uit" does (toggle_tick).
ColumnDecl tick_column(const TickColumn& tick);

// The state after a toggle: 0 becomes 1, 1 and 2 become 0.
constexpr std::uint8_t toggle_tick(std::uint8_t state) { return state == 0 ? 1 : 0; }

// The legend of a status column: per state its icon and "= " with its tooltip, in one row,
// each image named `name` with its place ("?Legenda1" ...). A list shows it under its buttons
// (ListDecl::legend), a second list under its own.
ControlSpec legend(const std::vector<StatusIcon>& states, const std::string& name = "?Legenda");

}  // namespace rt::ui
