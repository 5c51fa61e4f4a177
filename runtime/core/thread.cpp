#include "runtime/core/thread.h"

#include "runtime/core/errors.h"
#include "runtime/core/fault.h"

#include <malloc.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rt {

namespace {

#ifdef __GLIBC__
// Procedure threads allocate from arenas of their own, and glibc gives the free top of such
// an arena back to the system as soon as it passes the trim threshold: 128 KB, until a block
// above the mapping threshold has once been freed. A statement that takes and frees some
// 100 KB every run (SQLite's temporary index for a search) then paid a system call, and a
// page fault for each page of it, every time it ran: a search in a list took three times as
// long as the same reads on the main thread. Fixed thresholds keep such blocks in the arena;
// a block of more than 4 MB is still mapped and given back on its own.
const bool arena_thresholds_set = [] {
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
  return true;
}();
#endif

struct HookPair {
  int id;
  ThreadHook on_start;
  ThreadHook on_end;
};
using HookList = std::vector<std::shared_ptr<const HookPair>>;

struct Slot {
  bool used = false;
  std::string name;
  std::thread thread;
};

struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  HookList hooks;
  int next_hook_id = 1;
  std::vector<Slot> slots = std::vector<Slot>(2);  // 0 unused, 1 the first thread
  int running = 0;                                 // started threads that have not ended
  std::vector<std::thread> ended;                  // ended threads, still to be joined
};

// Never destroyed: threads that are still running when the process exits keep using it, and
// destroying a joinable std::thread would end the process.
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

const std::thread::id g_first_thread = std::this_thread::get_id();
thread_local int t_number = 0;
thread_local HookList t_hooks_run;  // start hooks this thread ran, in order

std::string describe(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return describe_exception(ex);
  } catch (...) {
    return "onbekende fout";
  }
}

// Reporting must not itself end the thread: a message service that fails leaves only the
// thread's ending.
void report(std::exception_ptr e) {
  try {
    ErrorObject().report_fault(describe(e));
  } catch (...) {
  }
}

bool run_start_hooks() {
  HookList hooks;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    hooks = r.hooks;
  }
  for (auto& h : hooks) {
    try {
      if (h->on_start) h->on_start();
    } catch (...) {
      report(std::current_exception());
      return false;
    }
    t_hooks_run.push_back(h);
  }
  return true;
}

void run_end_hooks() {
  while (!t_hooks_run.empty()) {
    auto h = std::move(t_hooks_run.back());
    t_hooks_run.pop_back();
    try {
      if (h->on_end) h->on_end();
    } catch (...) {
      report(std::current_exception());
    }
  }
}

void join_threads(std::vector<std::thread> threads) {
  for (auto& t : threads) t.join();
}

void run_procedure(int number, const std::string& name, const std::function<void()>& body) {
  t_number = number;
  ErrorObject().set_procedure_name(name);
  if (run_start_hooks()) {
    try {
      body();
    } catch (...) {
      report(std::current_exception());
    }
  }
  run_end_hooks();

  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  Slot& slot = r.slots[number];
  r.ended.push_back(std::move(slot.thread));
  slot.used = false;
  slot.name.clear();
  --r.running;
  r.changed.notify_all();
}

}  // namespace

int add_thread_hooks(ThreadHook on_start, ThreadHook on_end) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  int id = r.next_hook_id++;
  r.hooks.push_back(std::make_shared<const HookPair>(HookPair{id, std::move(on_start), std::move(on_end)}));
  return id;
}

void remove_thread_hooks(int id) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.hooks, [id](const auto& h) { return h->id == id; });
}

bool main_thread_init() { return run_start_hooks(); }
void main_thread_exit() { run_end_hooks(); }

namespace detail {

int start_thread(std::string name, std::function<void()> body) {
  Registry& r = registry();
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(r.mutex);
    ended.swap(r.ended);
  }
  join_threads(std::move(ended));

  std::lock_guard lock(r.mutex);
  int number = 2;
  while (number < static_cast<int>(r.slots.size()) && r.slots[number].used) ++number;
  if (number == static_cast<int>(r.slots.size())) r.slots.emplace_back();
  Slot& slot = r.slots[number];
  // The new thread files itself away under its number when it ends; holding the lock until its
  // handle is stored here keeps it from getting there first.
  slot.thread = std::thread(run_procedure, number, name, std::move(body));
  slot.used = true;
  slot.name = std::move(name);
  ++r.running;
  return number;
}

}  // namespace detail

int thread_number() {
  if (t_number != 0) return t_number;
  return std::this_thread::get_id() == g_first_thread ? 1 : 0;
}

bool thread_alive(int number) {
  if (number == 1) return true;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return number > 1 && number < static_cast<int>(r.slots.size()) && r.slots[number].used;
}

std::string thread_name(int number) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (number < 2 || number >= static_cast<int>(r.slots.size())) return {};
  return r.slots[number].name;
}

int procedure_threads_alive() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.running - (t_number > 1 ? 1 : 0);
}

void join_all() {
  if (t_number > 1) fault("join_all called from a started thread");
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  for (;;) {
    r.changed.wait(lock, [&] { return !r.ended.empty() || r.running == 0; });
    if (r.ended.empty()) return;
    std::vector<std::thread> ended;
    ended.swap(r.ended);
    lock.unlock();
    join_threads(std::move(ended));
    lock.lock();
  }
}

}  // namespace rt
