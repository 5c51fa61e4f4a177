#pragma once
// The shared half of a window: what crosses threads, all of it under the window layer's one
// lock. Only window.cpp and desktop.cpp use this.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "runtime/ui/desktop.h"

namespace rt::ui::detail {

std::mutex& layer_lock();

struct Channel {
  WindowId id = 0;
  int thread_number = 0;
  std::thread::id thread;

  // Under layer_lock():
  bool open = false;
  std::shared_ptr<const WindowSnapshot> snapshot;
  std::deque<Event> queue;
  std::uint64_t posted = 0;
  std::condition_variable wake;  // the window's thread waits here for events
};

// On the window's own thread.
std::shared_ptr<Channel> make_channel();
void opened(const std::shared_ptr<Channel>& c, std::shared_ptr<const WindowSnapshot> first);
void closed(const std::shared_ptr<Channel>& c);
void publish(Channel& c, std::shared_ptr<const WindowSnapshot> s);
// The next event of the window, waiting for it while the thread counts as idle; nullopt when
// the deadline passed first. `rest` runs, without the layer's lock, once no event is queued and
// before the thread counts as idle: what the window shows is published there, once for a burst.
std::optional<Event> next_event(Channel& c,
                                std::optional<std::chrono::steady_clock::time_point> deadline,
                                const std::function<void()>& rest = {});
// Queues an event from the window's own thread (posted to itself).
void post_own(Channel& c, Event e);
// How many events have been posted to the window so far.
std::uint64_t posted(Channel& c);
// Whether an event waits in the queue of the open window `id`.
bool waiting(WindowId id);

void notify(const DesktopChange& change);
// Under layer_lock(): a window of the frame becomes the active one (see active_child); false
// when it is no such window or was already the active one.
bool activate(Channel& c);

}  // namespace rt::ui::detail
