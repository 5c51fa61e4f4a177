/*
 * Runs one window from opening to closing and reports how it ended as a Response. The run goes
 * init, ask, kill: ask resets the components and then feeds window events to take_event until
 * closing_ is set. Each event passes through the registered components first, then the manager's
 * own handlers, and stops at the first answer other than Default. Components hook in through
 * add_item and are held as plain pointers, so they must unregister before they are destroyed.
 */
#include "runtime/ui/window_manager.h"

#include "runtime/core/settings_store.h"

namespace rt::ui {

WindowComponent::~WindowComponent() = default;
void WindowComponent::reset(bool) {}
Next WindowComponent::take_event(const Event&) { return Next::Default; }
void WindowComponent::kill() {}

WindowManager::WindowManager(Window& window, std::string procedure)
    : window_(window), procedure_(std::move(procedure)) {
  if (window_.procedure().empty()) window_.set_procedure(procedure_);
}

WindowManager::~WindowManager() {
  if (!killed_ && (opened_ || named_)) kill();
}

void WindowManager::add_item(WindowComponent& component) { items_.push_back(&component); }

// Not to be called from a component's reset, take_event or kill: the manager is iterating over
// items_ then, and erasing would invalidate the loop.
void WindowManager::remove_item(WindowComponent& component) { std::erase(items_, &component); }

void WindowManager::set_close_control(ControlId id, Response response) {
  close_ = id;
  close_response_ = response;
}

Response WindowManager::run() {
  // When init returns false the event loop is skipped, but kill still runs and a response still at
  // None becomes Cancelled.
  if (init()) ask();
  if (!killed_) kill();
  if (response_ == Response::None) response_ = Response::Cancelled;
  return response_;
}

bool WindowManager::init() {
  name_procedure();
  open_window();
  return true;
}

void WindowManager::name_procedure() {
  if (named_) return;
  // Kept so that kill can give the error handler back the caller's name when procedures nest.
  previous_procedure_ = errors_.procedure_name();
  errors_.set_procedure_name(procedure_);
  named_ = true;
}

void WindowManager::open_window() {
  if (opened_) return;
  if (settings_) {
    if (std::optional<WindowPlacement> p = settings_->fetch_window(placement_name_.empty() ? procedure_ : placement_name_))
      window_.set_placement(*p);
  }
  window_.open();
  opened_ = true;
}

void WindowManager::ask() {
  if (!opened_) open_window();
  reset(true);
  while (!closing_) {
    Event e = window_.wait_event();
    if (take_event(e) == Next::Close) closing_ = true;
  }
}

void WindowManager::kill() {
  if (killed_) return;
  // Set before the components are told, so a nested call to kill returns at once.
  killed_ = true;
  for (WindowComponent* item : items_) item->kill();
  if (opened_ && settings_) {
    const WindowPlacement& p = window_.placement();
    // A placement without a positive width and height is not stored, which leaves the earlier
    // saved one in place. The key must match the one open_window fetches with.
    if (p.width > 0 && p.height > 0) settings_->update_window(placement_name_.empty() ? procedure_ : placement_name_, p);
  }
  window_.close();
  if (named_) errors_.set_procedure_name(previous_procedure_);
}

void WindowManager::reset(bool force) {
  for (WindowComponent* item : items_) item->reset(force);
  window_.display();
}

Next WindowManager::take_event(const Event& e) {
  for (WindowComponent* item : items_) {
    Next s = item->take_event(e);
    // A component that posted completion or cancellation ends the window whatever it returned.
    if (closing_) return Next::Close;
    if (s != Next::Default) return s;
  }
  Next s = Next::Default;
  if (e.control == 0) {
    s = take_window_event(e);
  } else {
    s = take_field_event(e);
    if (s == Next::Default) {
      switch (e.kind) {
        case EventKind::Accepted: s = take_accepted(e); break;
        case EventKind::Selected: s = take_selected(e); break;
        case EventKind::NewSelection: s = take_new_selection(e); break;
        default: break;
      }
    }
  }
  // Esc that nobody took closes the window like its close box.
  if (s == Next::Default && e.kind == EventKind::Key && e.key == plain(KeyCode::Escape))
    s = take_close_event() == Next::Default ? Next::Close : Next::Handled;
  return closing_ ? Next::Close : s;
}

Next WindowManager::take_window_event(const Event& e) {
  // Default from take_close_event means nobody objects to closing; any other answer keeps the
  // window open.
  if (e.kind == EventKind::CloseRequest)
    return take_close_event() == Next::Default ? Next::Close : Next::Handled;
  return Next::Default;
}

Next WindowManager::take_field_event(const Event&) { return Next::Default; }

Next WindowManager::take_accepted(const Event& e) {
  if (e.control == 0) return Next::Default;
  if (e.control == ok_) return take_completed();
  if (e.control == cancel_) {
    Response before = response_;
    // Set first so that take_close_event sees Cancelled. If closing is refused the old value
    // returns: None becomes Cancelled, then None again.
    response_ = Response::Cancelled;
    if (take_close_event() == Next::Default) return Next::Close;
    response_ = before;
    return Next::Handled;
  }
  if (e.control == close_) {
    response_ = close_response_;
    return take_close_event() == Next::Default ? Next::Close : Next::Handled;
  }
  return Next::Default;
}

Next WindowManager::take_selected(const Event&) { return Next::Default; }
Next WindowManager::take_new_selection(const Event&) { return Next::Default; }

Next WindowManager::take_close_event() {
  // Fills in only a missing response, so one chosen earlier survives.
  if (response_ == Response::None) response_ = Response::Cancelled;
  return Next::Default;
}

Next WindowManager::take_completed() {
  response_ = Response::Completed;
  return Next::Close;
}

void WindowManager::post_completed() {
  response_ = Response::Completed;
  closing_ = true;
}

void WindowManager::post_cancelled() {
  response_ = Response::Cancelled;
  closing_ = true;
}

Resizer::Resizer(WindowManager& manager) : manager_(manager), window_(manager.window()) {
  manager.add_item(*this);
}

Resizer::~Resizer() { manager_.remove_item(*this); }

void Resizer::set_strategy(ControlId id, Grow grow) { strategies_.emplace_back(id, grow); }

void Resizer::reset(bool) {
  // Runs once, even when a reset is forced; strategies added after the first reset are not
  // applied.
  if (applied_) return;
  applied_ = true;
  window_.set_resizable(true);
  for (auto [id, grow] : strategies_) window_.change(id).grow = grow;
}

}  // namespace rt::ui
