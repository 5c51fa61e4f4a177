#pragma once
// Slows down guessing of passwords: after a failed password check for a user code, the next
// check of that code waits, and every further failure doubles the wait (1, 2, 4 ... seconds,
// at most 30). A successful check starts the code afresh. Codes are counted without regard
// to letter case, unknown codes like known ones, so that the wait tells nothing about which
// codes exist. The counts belong to this process; the hash itself makes every check slow
// besides.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace ovadmin {

class LoginThrottle {
public:
  using Clock = std::chrono::steady_clock;

  // The wait after `failures` failed checks in a row.
  static std::chrono::milliseconds delay_after(int failures);

  // How long a check of `code` must still wait at `now` (zero when it may go on).
  std::chrono::milliseconds wait_before(std::string_view code, Clock::time_point now) const;
  void failed(std::string_view code, Clock::time_point now);
  void succeeded(std::string_view code);
  void clear();

private:
  struct Failures {
    int count = 0;
    Clock::time_point last;
  };
  static std::string normal_code(std::string_view code);

  mutable std::mutex mutex_;
  std::map<std::string, Failures> failures_;
};

// The process's counts, shared by the login and the own-password window.
LoginThrottle& login_throttle();

// Before a password of `code` is checked: waits as long as the throttle asks. `waiting` is
// told how long just before a wait and zero when it is over, so that a window can show the
// user that it waits rather than look as if it hangs.
void wait_for_password_check(std::string_view code,
                             const std::function<void(std::chrono::milliseconds)>& waiting = {});
// After the check: counts a failure, or starts the code afresh.
void note_password_check(std::string_view code, bool matched);

// Where the throttle reads the time and how it waits. Tests put a clock of their own in place
// (set_password_clock; null puts the real one back), so that no test sleeps.
class PasswordClock {
public:
  virtual ~PasswordClock();
  virtual LoginThrottle::Clock::time_point now() = 0;
  virtual void sleep_for(std::chrono::milliseconds wait) = 0;
};
void set_password_clock(std::shared_ptr<PasswordClock> clock);

}  // namespace ovadmin
