/*
 * Keeps one process-wide finder behind a mutex; lookups by name go through a copy of it, and
 * calling or starting a procedure begins with such a lookup.
 */
#include "ovbase/procedures.h"

#include <mutex>
#include <utility>

#include "runtime/core/thread.h"

namespace ovbase {

namespace {

// Windows on several threads ask while the program or a test installs it.
std::mutex g_mutex;
std::function<NamedProcedure(std::string_view)> g_finder;

}  // namespace

void set_procedure_finder(std::function<NamedProcedure(std::string_view name)> finder) {
  const std::lock_guard lock(g_mutex);
  g_finder = std::move(finder);
}

bool has_procedure_finder() {
  const std::lock_guard lock(g_mutex);
  return static_cast<bool>(g_finder);
}

NamedProcedure find_procedure(std::string_view name) {
  std::function<NamedProcedure(std::string_view)> finder;
  {
    const std::lock_guard lock(g_mutex);
    // Copied so that the finder runs unlocked: it may call back into these functions without
    // deadlock, and a replacement meanwhile cannot destroy it.
    finder = g_finder;
  }
  return finder ? finder(name) : NamedProcedure();
}

bool has_procedure(std::string_view name) { return static_cast<bool>(find_procedure(name)); }

rt::ui::Result call_procedure(std::string_view name, const std::vector<std::string>& arguments) {
  const NamedProcedure p = find_procedure(name);
  // Calling an empty procedure would throw std::bad_function_call.
  return p ? p(arguments) : rt::ui::Result();
}

bool start_procedure(std::string_view name, std::vector<std::string> arguments) {
  NamedProcedure p = find_procedure(name);
  if (!p) return false;
  // The closure owns procedure and arguments, since the caller may return before the thread runs
  // them.
  rt::start(std::string(name), [p = std::move(p), arguments = std::move(arguments)] { (void)p(arguments); });
  return true;
}

}  // namespace ovbase
