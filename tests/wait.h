#pragma once
// Waiting in tests: on a condition, with a limit, never for a fixed time. The limit only ends
// a wait that would otherwise hang; a loaded machine meets the condition later, not never.

#include <chrono>
#include <thread>

namespace ovtest {

// Whether `done` came true within `limit`; asked once more at the end.
template <class Done>
bool eventually(Done done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < give_up) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace ovtest
