#pragma once
// The frame toolbar's six navigation commands. Pressed on the frame, each goes to the window
// the user works in (desktop.h, active_child) as the scroll event of the same name, the way a
// person would scroll there:
//   - to the list that has the focus, when it takes them (ListData::navigable);
//   - else to the window itself when it takes them (a form moving through its list's records,
//     WindowSnapshot::record_navigation), as an event of control 0;
//   - else to the window's first list that takes them and can be used.
// A window that takes none of them (a form of one record, a message box over the window, a
// window blocked by the one it called) leaves the commands switched off.
//
// What the moves mean is the taker's: a list scrolls (first row, a page up, a row up ...), a
// tree moves through its nodes (TreeList::navigate).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/ui/desktop.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

// In the toolbar's order, left to right.
enum class Navigation : std::uint8_t { First, PageUp, Previous, Next, PageDown, Last };
inline constexpr std::array<Navigation, 6> navigations = {Navigation::First,    Navigation::PageUp,
                                                          Navigation::Previous, Navigation::Next,
                                                          Navigation::PageDown, Navigation::Last};

// ScrollTop, PageUp, ScrollUp, ScrollDown, PageDown, ScrollBottom.
EventKind navigation_event(Navigation move);

struct NavigationTarget {
  WindowRef window;
  ControlId control = 0;  // 0: the window itself
};

// Where the commands go now; nullopt when nothing takes them.
std::optional<NavigationTarget> navigation_target();
// Posts the move there; false when nothing takes it.
bool navigate(Navigation move);

// Record navigation between a list and the form it opened a row in: the form takes the
// commands as "save this row and show the next (previous, first ...) one", closes as OK does,
// and the list moves its selection and opens the form on that row again. Per thread, as the
// list and its form share one.
namespace record_navigation {
// Said by a list right before it calls its form, and taken (read and cleared) by the form as it
// opens: only a form opened by a list takes the commands.
void list_calls_form(bool on);
bool take_list_call();
// A form that takes no part in it says so before its manager opens (a kit form's
// before_show): the list's call is taken away.
inline void decline() { take_list_call(); }
// The move the form closed for; taken by the list when the form returned.
void request(Navigation move);
std::optional<Navigation> take_request();
// The move of a scroll event; nullopt for other events.
std::optional<Navigation> of_event(EventKind kind);
}  // namespace record_navigation

// On the frame's window manager: its six buttons (in Navigation's order) send their moves,
// and are switched on only while a window takes them. Watches the desktop from every thread
// and wakes the frame (EventKind::Wake) when that changes.
class FrameNavigation : public WindowComponent {
public:
  FrameNavigation(WindowManager& frame, std::array<ControlId, 6> buttons);
  ~FrameNavigation() override;
  FrameNavigation(const FrameNavigation&) = delete;
  FrameNavigation& operator=(const FrameNavigation&) = delete;

  void reset(bool force) override;
  Next take_event(const Event& e) override;
  void kill() override;

private:
  struct Watch;
  void apply();

  WindowManager& frame_;
  std::array<ControlId, 6> buttons_;
  std::shared_ptr<Watch> watch_;
};

}  // namespace rt::ui
