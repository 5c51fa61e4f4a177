#pragma once
// A clock for the password checks' delays in tests: time stands still except while one waits;
// the waits are recorded and move the clock on, as sleeping would.

#include <chrono>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "ovadmin/session/login_throttle.h"

namespace ovadmin::testing {

class StillClock final : public PasswordClock {
public:
  LoginThrottle::Clock::time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void sleep_for(std::chrono::milliseconds wait) override {
    std::function<void()> watch;
    {
      std::lock_guard lock(mutex_);
      waits_.push_back(wait);
      now_ += wait;
      watch = while_waiting_;
    }
    if (watch) watch();
  }
  // Runs on the waiting thread during every wait: what a person sees meanwhile.
  void set_while_waiting(std::function<void()> watch) {
    std::lock_guard lock(mutex_);
    while_waiting_ = std::move(watch);
  }
  std::vector<std::chrono::milliseconds> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }

private:
  mutable std::mutex mutex_;
  LoginThrottle::Clock::time_point now_ = LoginThrottle::Clock::now();
  std::vector<std::chrono::milliseconds> waits_;
  std::function<void()> while_waiting_;
};

}  // namespace ovadmin::testing
