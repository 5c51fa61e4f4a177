#include "runtime/ui/navigation.h"

#include <mutex>
#include <utility>

namespace rt::ui {

namespace {

// Whether a person could reach the control: it and every control it sits in are shown and
// enabled.
bool usable(const WindowSnapshot& s, const Control* c) {
  for (; c != nullptr; c = c->parent == 0 ? nullptr : s.control(c->parent))
    if (!c->enabled || c->hidden) return false;
  return true;
}

bool takes(const WindowSnapshot& s, const Control* c) {
  return c != nullptr && c->kind == ControlKind::List && c->list.navigable && usable(s, c);
}

}  // namespace

EventKind navigation_event(Navigation move) {
  switch (move) {
    case Navigation::First: return EventKind::ScrollTop;
    case Navigation::PageUp: return EventKind::PageUp;
    case Navigation::Previous: return EventKind::ScrollUp;
    case Navigation::Next: return EventKind::ScrollDown;
    case Navigation::PageDown: return EventKind::PageDown;
    case Navigation::Last: return EventKind::ScrollBottom;
  }
  return EventKind::ScrollDown;
}

namespace record_navigation {

namespace {
thread_local bool t_list_call = false;
thread_local std::optional<Navigation> t_request;
}  // namespace

void list_calls_form(bool on) { t_list_call = on; }
bool take_list_call() { return std::exchange(t_list_call, false); }
void request(Navigation move) { t_request = move; }
std::optional<Navigation> take_request() { return std::exchange(t_request, std::nullopt); }

std::optional<Navigation> of_event(EventKind kind) {
  for (Navigation n : navigations)
    if (navigation_event(n) == kind) return n;
  return std::nullopt;
}

}  // namespace record_navigation

std::optional<NavigationTarget> navigation_target() {
  const WindowRef child = active_child();
  if (!child) return std::nullopt;
  // What takes the input on that thread: the form the list called, or a message box over it.
  const WindowRef top = active_window(child.thread());
  const auto s = top.snapshot();
  if (!s || s->kind != WindowKind::Normal || s->blocked) return std::nullopt;
  if (takes(*s, s->control(s->focus))) return NavigationTarget{top, s->focus};
  if (s->record_navigation) return NavigationTarget{top, 0};
  for (const Control& c : s->controls)
    if (takes(*s, &c)) return NavigationTarget{top, c.id};
  return std::nullopt;
}

bool navigate(Navigation move) {
  const auto target = navigation_target();
  return target && target->window.post(Event{.kind = navigation_event(move), .control = target->control});
}

// Told of every change of the desktop, on whichever thread made it: wakes the frame when
// whether the commands can go anywhere changed since it was last told.
struct FrameNavigation::Watch final : DesktopObserver {
  explicit Watch(WindowRef f) : frame(std::move(f)) {}
  void desktop_changed(const DesktopChange& change) override {
    if (change.window == frame.id()) return;  // the frame's own changes move nothing
    std::lock_guard lock(mutex);
    const int can = navigation_target().has_value() ? 1 : 0;
    if (can == told) return;
    told = can;
    frame.post(Event{.kind = EventKind::Wake});
  }
  const WindowRef frame;
  std::mutex mutex;
  int told = -1;  // under mutex: what the frame was last woken for
};

FrameNavigation::FrameNavigation(WindowManager& frame, std::array<ControlId, 6> buttons)
    : frame_(frame), buttons_(buttons), watch_(std::make_shared<Watch>(frame.window().ref())) {
  frame.add_item(*this);
  add_observer(watch_);
}

FrameNavigation::~FrameNavigation() {
  remove_observer(watch_.get());
  frame_.remove_item(*this);
}

void FrameNavigation::apply() {
  const bool can = navigation_target().has_value();
  for (ControlId b : buttons_)
    if (b != 0) frame_.window().enable(b, can);
}

void FrameNavigation::reset(bool) { apply(); }

Next FrameNavigation::take_event(const Event& e) {
  if (e.kind == EventKind::Wake && e.control == 0) {
    apply();
    return Next::Default;
  }
  if (e.kind != EventKind::Accepted || e.control == 0) return Next::Default;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i] != e.control) continue;
    navigate(navigations[i]);
    apply();
    return Next::Handled;
  }
  return Next::Default;
}

void FrameNavigation::kill() { remove_observer(watch_.get()); }

}  // namespace rt::ui
