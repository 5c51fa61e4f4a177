#pragma once
// Procedures started on threads of their own. Every started window runs on a real thread with
// its own record buffers; the libraries set up and tear down their per-thread state in hooks that
// run on each thread before its procedure and after it.
//
// Threads are numbered with small positive integers, because callers keep per-thread flags in
// arrays indexed by the number: the process's first thread is 1, a started thread gets the lowest
// number that no running thread holds, so a number is reused once its thread has ended.

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace rt {

using ThreadHook = std::function<void()>;

// Registers a library's per-thread set-up and tear-down (either may be empty) and returns an id
// for remove_thread_hooks. On each started thread the start hooks run in order of registration
// before the procedure, and the end hooks in reverse order after it, on that thread. A thread
// runs the end hooks of exactly the start hooks it ran, even if hooks are removed meanwhile.
int add_thread_hooks(ThreadHook on_start, ThreadHook on_end);
void remove_thread_hooks(int id);

// The same for the process's first thread, which nobody starts: the program calls the first at
// start-up and the second at shut-down. Returns false when a start hook failed (it is reported
// and the later hooks do not run).
bool main_thread_init();
void main_thread_exit();

namespace detail {
int start_thread(std::string name, std::function<void()> body);
}

// Starts `procedure` on a new thread with up to three text parameters and returns the thread's
// number; does not wait for it. The name is the procedure's name: the thread's error context
// starts with it, and a fault that escapes the procedure is reported under it as a program error
// and ends the thread (end hooks still run); it never ends the process.
template <class Procedure, class... Params>
  requires(sizeof...(Params) <= 3) && (std::convertible_to<Params, std::string> && ...) &&
          std::invocable<Procedure&, std::conditional_t<true, std::string&, Params>...>
int start(std::string name, Procedure&& procedure, Params&&... params) {
  return detail::start_thread(
      std::move(name),
      [procedure = std::forward<Procedure>(procedure),
       ... texts = std::string(std::forward<Params>(params))]() mutable {
        std::invoke(procedure, texts...);
      });
}

// The calling thread's number: 1 on the process's first thread, 0 on a thread that was not
// started with start().
int thread_number();
// Whether a thread with this number is running now (always true for 1).
bool thread_alive(int number);
// The name a running thread was started with; empty for 1 and for a number no thread holds.
std::string thread_name(int number);
// How many started threads are running, not counting the calling one.
int procedure_threads_alive();
// Waits until every started thread has ended, including threads they start meanwhile. For
// shut-down and tests; calling it from a started thread is a fault (std::logic_error).
void join_all();

}  // namespace rt
