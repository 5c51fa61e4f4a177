/*
 * Keeps the process-wide register of open windows and carries events and snapshots between the
 * threads that run windows and those that show them. A window's thread makes a channel, opens it,
 * publishes snapshots to it, takes its events with next_event and closes it; a WindowRef reads the
 * latest snapshot and posts to the queue. One mutex guards the register, the queues and the
 * per-thread state, a second one the list of observers. Observers are called after the layer's
 * lock is released, because they may call back into functions that take it.
 */
#include "runtime/ui/desktop.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/ui/desktop_internal.h"

namespace rt::ui {

namespace {

struct ThreadState {
  int number = 0;
  int windows = 0;                        // open windows of the thread
  detail::Channel* waiting_on = nullptr;  // the window whose events it waits for; null: busy
};

struct Desktop {
  std::mutex mutex;
  std::vector<std::shared_ptr<detail::Channel>> open;
  // The frame's windows (WindowKind::Normal) in the order they became active, the active one
  // last.
  std::vector<detail::Channel*> activation;
  // opened() makes a thread's entry and closed() drops it once the thread has no windows left and
  // waits on none; thread_idle is false for a thread without an entry.
  std::unordered_map<std::thread::id, ThreadState> threads;
  // Starts at 1, so that 0 can be the id of an empty WindowRef.
  WindowId next_id = 1;

  std::mutex observers_mutex;
  std::vector<std::shared_ptr<DesktopObserver>> observers;
};

// Never destroyed: procedure threads may still close windows while the process ends.
Desktop& desktop() {
  static auto* d = new Desktop;
  return *d;
}

std::atomic<bool> g_keypad_comma{false};

}  // namespace

// Ids count from 1: with three controls, 3 gives controls[2], while 0 and 4 give null. The pointer
// leads into the snapshot, which the caller must keep alive.
const Control* WindowSnapshot::control(ControlId id) const {
  if (id < 1 || id > static_cast<int>(controls.size())) return nullptr;
  return &controls[static_cast<std::size_t>(id - 1)];
}

const Control* WindowSnapshot::find(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const Control& c : controls)
    if (!c.name.empty() && compare_nocase(c.name, name) == 0) return &c;
  return nullptr;
}

// The id and thread number are read without the lock: make_channel sets them before it hands the
// channel out.
WindowId WindowRef::id() const { return channel_ ? channel_->id : 0; }
int WindowRef::thread() const { return channel_ ? channel_->thread_number : 0; }

bool WindowRef::open() const {
  if (!channel_) return false;
  std::lock_guard lock(detail::layer_lock());
  return channel_->open;
}

// Only the pointer is copied under the lock. The snapshot is const and shared, so a reader can go
// on using it after a newer one is published.
std::shared_ptr<const WindowSnapshot> WindowRef::snapshot() const {
  if (!channel_) return nullptr;
  std::lock_guard lock(detail::layer_lock());
  return channel_->snapshot;
}

bool WindowRef::post(Event e) const {
  std::vector<Event> one;
  one.push_back(std::move(e));
  return post_all(std::move(one));
}

bool WindowRef::post_all(std::vector<Event> events) const {
  if (!channel_) return false;
  bool activated = false;
  {
    std::lock_guard lock(detail::layer_lock());
    if (!channel_->open) return false;
    for (Event& e : events) {
      // Control 0 is the window itself. activate() stands first so that it runs even when an
      // earlier event in the batch already changed the active window.
      if (e.kind == EventKind::GainFocus && e.control == 0) activated = detail::activate(*channel_) || activated;
      // Numbers run on per window: after 4 posted events, a batch of two gets 5 and 6.
      e.sequence = ++channel_->posted;
      channel_->queue.push_back(std::move(e));
    }
    channel_->wake.notify_one();
  }
  if (activated) detail::notify({DesktopChange::Kind::Activated, channel_->id, channel_->thread_number});
  return true;
}

std::vector<WindowRef> open_windows() {
  std::lock_guard lock(detail::layer_lock());
  std::vector<WindowRef> out;
  for (const auto& c : desktop().open) out.emplace_back(c);
  return out;
}

WindowRef active_window(int thread) {
  std::lock_guard lock(detail::layer_lock());
  const auto& open = desktop().open;
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if ((*it)->thread_number == thread) return WindowRef(*it);
  return {};
}

WindowRef active_child() {
  std::lock_guard lock(detail::layer_lock());
  const Desktop& d = desktop();
  if (d.activation.empty()) return {};
  // The activation order holds bare pointers, so the owning pointer that a WindowRef needs is
  // looked up among the open windows.
  for (const auto& c : d.open)
    if (c.get() == d.activation.back()) return WindowRef(c);
  return {};
}

bool thread_idle(int thread) {
  std::lock_guard lock(detail::layer_lock());
  // Both tests are needed: waiting_on stays set after an event is posted until the window's thread
  // wakes and takes it, and in that gap the thread is not idle.
  for (const auto& [id, state] : desktop().threads)
    if (state.number == thread) return state.waiting_on && state.waiting_on->queue.empty();
  return false;
}

DesktopObserver::~DesktopObserver() = default;

void add_observer(std::shared_ptr<DesktopObserver> observer) {
  Desktop& d = desktop();
  std::lock_guard lock(d.observers_mutex);
  d.observers.push_back(std::move(observer));
}

void remove_observer(const DesktopObserver* observer) {
  Desktop& d = desktop();
  std::lock_guard lock(d.observers_mutex);
  std::erase_if(d.observers, [&](const auto& o) { return o.get() == observer; });
}

void set_keypad_comma_setting(bool on) { g_keypad_comma = on; }
bool keypad_comma_setting() { return g_keypad_comma; }

char keypad_decimal(const Control& c) {
  return keypad_comma_setting() && reads_decimal_comma(c) ? ',' : '.';
}

namespace detail {

std::mutex& layer_lock() { return desktop().mutex; }

// Needs the layer's lock held and the snapshot set, since the window kind is read from it. With
// the order A, B, C, activating A gives B, C, A; activating C changes nothing and returns false.
bool activate(Channel& c) {
  if (!c.snapshot || c.snapshot->kind != WindowKind::Normal) return false;
  auto& order = desktop().activation;
  if (!order.empty() && order.back() == &c) return false;
  std::erase(order, &c);
  order.push_back(&c);
  return true;
}

void notify(const DesktopChange& change) {
  Desktop& d = desktop();
  // The calls go through a copy, so an observer can add or remove observers without deadlock. One
  // removed meanwhile is kept alive by the copy and may still get this change.
  std::vector<std::shared_ptr<DesktopObserver>> observers;
  {
    std::lock_guard lock(d.observers_mutex);
    observers = d.observers;
  }
  for (const auto& o : observers) o->desktop_changed(change);
}

std::shared_ptr<Channel> make_channel() {
  auto c = std::make_shared<Channel>();
  c->thread_number = thread_number();
  c->thread = std::this_thread::get_id();
  std::lock_guard lock(layer_lock());
  c->id = desktop().next_id++;
  return c;
}

void opened(const std::shared_ptr<Channel>& c, std::shared_ptr<const WindowSnapshot> first) {
  {
    std::lock_guard lock(layer_lock());
    Desktop& d = desktop();
    c->open = true;
    // Must come before activate(), which reads the window kind from the snapshot.
    c->snapshot = std::move(first);
    d.open.push_back(c);
    activate(*c);
    ThreadState& t = d.threads[c->thread];
    t.number = c->thread_number;
    ++t.windows;
  }
  notify({DesktopChange::Kind::Opened, c->id, c->thread_number});
}

void closed(const std::shared_ptr<Channel>& c) {
  {
    std::lock_guard lock(layer_lock());
    Desktop& d = desktop();
    // A second close does nothing and notifies nobody.
    if (!c->open) return;
    c->open = false;
    c->queue.clear();
    std::erase(d.open, c);
    // The bare pointers in activation and waiting_on have to go in the same locked step as the
    // window, or they could outlive the channel.
    std::erase(d.activation, c.get());
    auto it = d.threads.find(c->thread);
    if (it != d.threads.end()) {
      if (it->second.waiting_on == c.get()) it->second.waiting_on = nullptr;
      if (--it->second.windows <= 0 && !it->second.waiting_on) d.threads.erase(it);
    }
  }
  notify({DesktopChange::Kind::Closed, c->id, c->thread_number});
}

void publish(Channel& c, std::shared_ptr<const WindowSnapshot> s) {
  {
    std::lock_guard lock(layer_lock());
    c.snapshot.swap(s);
  }
  // The snapshot it replaced goes here, outside the lock that front ends read under.
  s.reset();
  notify({DesktopChange::Kind::Published, c.id, c.thread_number});
}

// Goes through stages: take a queued event, run `rest` once, give up if the deadline has passed,
// announce idleness once, then wait. After each stretch without the lock it starts over at the
// queue, as events may have come in meanwhile. A queued event is returned even when the deadline
// is already past.
std::optional<Event> next_event(Channel& c,
                                std::optional<std::chrono::steady_clock::time_point> deadline,
                                const std::function<void()>& rest) {
  std::unique_lock lock(layer_lock());
  Desktop& d = desktop();
  bool rested = !rest, announced = false;
  for (;;) {
    // Looked up afresh on each pass: while the lock was released, other threads may have changed
    // the map.
    auto it = d.threads.find(c.thread);
    if (!c.queue.empty()) {
      Event e = std::move(c.queue.front());
      c.queue.pop_front();
      if (it != d.threads.end()) it->second.waiting_on = nullptr;
      return e;
    }
    if (!rested) {
      rested = true;
      lock.unlock();
      rest();
      lock.lock();
      continue;
    }
    // A tick already due is no wait: the thread goes on at once, and is not idle meanwhile (a
    // test driver would take the moment for a pause and act on the window).
    if (!announced && deadline && std::chrono::steady_clock::now() >= *deadline) return std::nullopt;
    if (!announced) {
      // Set before the lock is released, so that an observer told of Idle already finds
      // thread_idle true.
      if (it != d.threads.end()) it->second.waiting_on = &c;
      announced = true;
      lock.unlock();
      notify({DesktopChange::Kind::Idle, c.id, c.thread_number});
      lock.lock();
      continue;
    }
    if (deadline) {
      // An event that arrives just as the time runs out still counts: with the queue not empty,
      // the loop goes round and returns it.
      if (c.wake.wait_until(lock, *deadline) == std::cv_status::timeout && c.queue.empty()) {
        it = d.threads.find(c.thread);
        if (it != d.threads.end()) it->second.waiting_on = nullptr;
        return std::nullopt;
      }
    } else {
      // A wake without an event does no harm, since the loop checks the queue again.
      c.wake.wait(lock);
    }
  }
}

std::uint64_t posted(Channel& c) {
  std::lock_guard lock(layer_lock());
  return c.posted;
}

bool waiting(WindowId id) {
  std::lock_guard lock(layer_lock());
  for (const auto& c : desktop().open)
    if (c->id == id) return !c->queue.empty();
  return false;
}

// Wakes nobody: the thread that would wait on this channel is the one posting.
void post_own(Channel& c, Event e) {
  std::lock_guard lock(layer_lock());
  e.sequence = ++c.posted;
  c.queue.push_back(std::move(e));
}

}  // namespace detail

}  // namespace rt::ui
