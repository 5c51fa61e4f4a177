/*
 * Builds list and window declarations from caller-supplied functions and icons, keeping no tick
 * state of its own.
 */
#include "runtime/ui/kit/ticks.h"

#include <memory>
#include <utility>

#include "runtime/ui/binding.h"

namespace rt::ui {

ColumnDecl tick_column(const TickColumn& tick) {
  ColumnDecl c;
  c.header = tick.header;
  c.width = tick.width;
  c.resizable = false;
  // The column shows its icon alone: a value that prints nothing beside it.
  c.value = bind([] { return std::string(); }, [](std::string_view) { return false; });
  // Copied into the hooks, so the column does not depend on `tick` living on.
  auto state = tick.state;
  // Without a state function the row shows the off icon.
  c.states = {{tick.on_icon, tick.on_tip, [state] { return state && state() != 0; }},
              {tick.off_icon, tick.off_tip, [state] { return !state || state() == 0; }}};
  // Does nothing unless both functions are given; a row at 2 goes to 0.
  c.on_click = [state, set = tick.set_state](ListHandle&) {
    if (state && set) set(toggle_tick(state()));
  };
  return c;
}

ControlSpec legend(const std::vector<StatusIcon>& states, const std::string& name) {
  std::vector<ControlSpec> parts;
  for (std::size_t i = 0; i < states.size(); ++i) {
    parts.push_back(image(name + std::to_string(i + 1), states[i].icon));
    parts.push_back(prompt("= " + states[i].tooltip));
  }
  return row(std::move(parts));
}

}  // namespace rt::ui
