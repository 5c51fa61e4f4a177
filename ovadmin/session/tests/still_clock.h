#pragma once
// A clock for the password checks' delays in tests: time stands still except while one waits;
// the waits are recorded and move the clock on, as sleeping would.

#include <chrono>
#include <mutex>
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
    std::lock_guard lock(mutex_);
    waits_.push_back(wait);
    now_ += wait;
  }
  std::vector<std::chrono::milliseconds> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }

private:
  mutable std::mutex mutex_;
  LoginThrottle::Clock::time_point now_ = LoginThrottle::Clock::now();
  std::vector<std::chrono::milliseconds> waits_;
};

}  // namespace ovadmin::testing
