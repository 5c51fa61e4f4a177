#pragma once
// The boundary between the procedures' threads and the front ends. Each open window publishes
// snapshots of its model (under the window layer's lock) and takes events through its queue;
// a front end (the Qt layer on the GUI thread, the headless test driver) reads snapshots and
// posts events through a WindowRef, and never touches a procedure's data.
//
// What a front end posts for what the user does:
//   clicks a button, chooses a menu item        Accepted, control
//   leaves an entry, spin, combo it changed     Accepted, control, text = what it holds now
//   types into an immediate entry               Changed, control, text = what it holds now
//   ticks a check box                           Accepted, control, text = true_value/false_value
//   picks a radio of an option, a drop choice   Accepted, control (the option, the drop list),
//                                               text = the radio's true_value, the choice's value
//   moves the focus to a control                Selected, control; when it leaves a value
//                                               control it changed, that control's Accepted
//                                               comes first, both posted together (post_all)
//   clicks a list row                           NewSelection, control, row
//   double-clicks a list row, Enter on it       Accepted, control, row
//   scrolls a list (wheel, bar, arrow keys)     ScrollUp/ScrollDown/PageUp/PageDown/ScrollTop/
//                                               ScrollBottom, control
//   clicks a column header                      HeaderClick, control, row = column,
//                                               key.modifiers = Ctrl/Shift held
//   right-clicks a list, or presses the menu    NewSelection, control, row (the row under the
//   key on it                                   mouse, if any), then ContextMenu, control
//   presses a key that a button carries, or     Key, control = the focused control, key
//   one of the snapshot's keys, or Esc
//   chooses a tab                               NewSelection, control = the sheet, row = tab index
//   resizes a list so that n rows fit           Resize, control = the list, row = n
//   moves or resizes the window                 Resize, placement
//   activates or leaves the window              GainFocus, LoseFocus
//   closes the window                           CloseRequest
//   chooses a menu item, a toolbar button       Accepted, control (a standard action is done by
//                                               the front end first)
// Message boxes and popup menus are windows too (WindowKind::Message, WindowKind::Popup): their
// buttons and items are pressed with Accepted, and CloseRequest dismisses them; so are the
// file, colour and printer dialogs (WindowKind::Dialog, see dialog.h), whose answer a front end
// posts as their controls' values before "OK". A frame
// (WindowKind::Frame) is the main window itself: its menus, toolbar and status bar are the
// main window's, its placement the main window's, and its close box the main window's.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/messages.h"
#include "runtime/ui/control.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

using WindowId = std::uint64_t;

// A snapshot's controls, read as a vector of controls. A control that did not change since
// the window's last snapshot is the one that snapshot holds, not a copy: a page of a list
// publishes its list, not the whole window again.
class ControlList {
  using Items = std::vector<std::shared_ptr<const Control>>;

public:
  class const_iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Control;
    using difference_type = std::ptrdiff_t;
    using pointer = const Control*;
    using reference = const Control&;

    const_iterator() = default;
    explicit const_iterator(Items::const_iterator at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() { ++at_; return *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() { --at_; return *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) { at_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { at_ -= n; return *this; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;
    friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

  private:
    Items::const_iterator at_;
  };
  using iterator = const_iterator;
  using value_type = Control;
  using size_type = std::size_t;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const Control& operator[](std::size_t i) const { return *items_[i]; }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }
  void reserve(std::size_t n) { items_.reserve(n); }
  void push_back(Control c) { items_.push_back(std::make_shared<const Control>(std::move(c))); }
  // The same control as another list holds: what did not change since then.
  void push_back(std::shared_ptr<const Control> c) { items_.push_back(std::move(c)); }
  const std::shared_ptr<const Control>& shared(std::size_t i) const { return items_[i]; }

private:
  Items items_;
};

// A consistent copy of a window model at one moment.
struct WindowSnapshot {
  WindowId id = 0;
  int thread = 0;  // rt::thread_number() of the thread that runs the window
  std::string procedure;
  WindowKind kind = WindowKind::Normal;
  std::string caption;
  std::string icon;
  bool resizable = false;
  WindowPlacement placement;  // width 0: the front end's own choice
  MdiLook mdi_look;           // frames
  // Another window of the same thread is open above this one: it takes no input until that
  // one closes.
  bool blocked = false;
  // The procedure is working and takes no input meanwhile: a busy cursor over the window.
  bool busy = false;
  ControlId focus = 0;
  // Grows whenever the procedure moves the focus itself (not when it follows the user): the
  // front end then moves its own focus there.
  std::uint64_t focus_serial = 0;
  // The numeric keypad's decimal key should type a comma: the focused control reads numbers
  // with a decimal comma, and the workstation asks for it (set_keypad_comma_setting).
  bool keypad_comma = false;
  int timer = 0;
  std::vector<Keystroke> keys;  // keys to post besides those of the window's buttons
  ControlList controls;           // by number: controls[id - 1]
  Message message;                // message boxes: the message shown
  std::uint64_t version = 0;      // grows with every publication
  // The window itself takes the frame toolbar's navigation commands (a form moving through
  // its list's records), posted to control 0; lists say so on their own (ListData::navigable).
  bool record_navigation = false;

  const Control* control(ControlId id) const;
  // By name, without regard to case; null when none.
  const Control* find(std::string_view name) const;
};

namespace detail {
struct Channel;
}

// A handle to a window that any thread may hold; it stays valid after the window closed.
class WindowRef {
public:
  WindowRef() = default;
  explicit WindowRef(std::shared_ptr<detail::Channel> c) : channel_(std::move(c)) {}

  explicit operator bool() const { return channel_ != nullptr; }
  WindowId id() const;
  int thread() const;
  bool open() const;
  std::shared_ptr<const WindowSnapshot> snapshot() const;
  // Queues an event for the window's thread; false, and nothing queued, once it has closed.
  bool post(Event e) const;
  // Queues the events together: the window's thread sees none of them before all are queued.
  bool post_all(std::vector<Event> events) const;

  friend bool operator==(const WindowRef& a, const WindowRef& b) { return a.channel_ == b.channel_; }

private:
  std::shared_ptr<detail::Channel> channel_;
};

// Open windows in the order they opened.
std::vector<WindowRef> open_windows();
// The window that takes input on a thread: the last one opened there that is still open.
WindowRef active_window(int thread);
// The window the user works in among the frame's windows (WindowKind::Normal): the one that
// gained the focus last (a front end posts GainFocus to it) or opened last, whichever came
// later; when it closes, the one active before it. Empty when none is open.
WindowRef active_child();
// Whether the thread waits in a window's accept loop with nothing left in its queue: what a
// person at the screen would see as "ready".
bool thread_idle(int thread);

struct DesktopChange {
  enum class Kind : std::uint8_t { Opened, Published, Closed, Idle, Activated };
  Kind kind;
  WindowId window;
  int thread;
};

// Told of every change, on the thread that made it, with no lock of the window layer held;
// an observer may read snapshots and post events from there, but should hand longer work to
// its own thread.
class DesktopObserver {
public:
  virtual ~DesktopObserver();
  virtual void desktop_changed(const DesktopChange& change) = 0;
};

void add_observer(std::shared_ptr<DesktopObserver> observer);
void remove_observer(const DesktopObserver* observer);

// The workstation's wish that the keypad's decimal key type a comma in fields that read
// decimal commas; the program sets it from its settings. Off until set.
void set_keypad_comma_setting(bool on);
bool keypad_comma_setting();
// What the numeric keypad's decimal key types into the control: ',' where the workstation
// asks for it and the control reads decimal commas (reads_decimal_comma), '.' elsewhere.
char keypad_decimal(const Control& c);

}  // namespace rt::ui
