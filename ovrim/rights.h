#pragma once
// The frame's rights routine: which menus, items and toolbar buttons the signed-on user may
// use, recomputed each time an administration has been opened. It keeps no state of its own:
// a control that a run does not set keeps the state an earlier run (or the design) gave it.

#include <functional>
#include <string_view>
#include <vector>

namespace ovrim {

// The frame's controls as the routine sees them, by name.
class FrameControls {
public:
  virtual ~FrameControls();
  virtual void enable(std::string_view control, bool on) = 0;
  // The state the design and the rights gave the control.
  virtual bool enabled(std::string_view control) const = 0;
};

struct RightsContext {
  // Whether the user is refused right `number` (Ovlogic's GETBEVOEGDHEID answering nonzero).
  std::function<bool(int number)> denied;
  // The user wants the CRM main window at every opening of an administration.
  bool crm_autostart = false;
  // Starts the CRM main window; called when the CRM button has just been enabled and
  // crm_autostart is set.
  std::function<void()> start_crm;
};

void apply_frame_rights(FrameControls& controls, const RightsContext& context);

// Every right the routine reads.
std::vector<int> frame_rights();

}  // namespace ovrim
