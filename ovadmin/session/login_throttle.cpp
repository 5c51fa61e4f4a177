/*
 * Keeps a count of failed password checks per user code in one process-wide map and turns it into
 * a wait. A caller runs wait_for_password_check, does the check, then reports the result through
 * note_password_check; the first only reads the count, the second changes it. Both take the time
 * from a replaceable clock kept in a slot with its own mutex. No lock is held during the sleep, so
 * other codes can be looked up and counted meanwhile.
 */
#include "ovadmin/session/login_throttle.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "runtime/core/text.h"

namespace ovadmin {

namespace {

constexpr std::chrono::milliseconds first_delay{1000};
constexpr std::chrono::milliseconds longest_delay{30000};

class RealClock final : public PasswordClock {
public:
  LoginThrottle::Clock::time_point now() override { return LoginThrottle::Clock::now(); }
  void sleep_for(std::chrono::milliseconds wait) override { std::this_thread::sleep_for(wait); }
};

struct ClockSlot {
  std::mutex mutex;
  std::shared_ptr<PasswordClock> clock = std::make_shared<RealClock>();
};

ClockSlot& clock_slot() {
  static ClockSlot slot;
  return slot;
}

std::shared_ptr<PasswordClock> password_clock() {
  ClockSlot& slot = clock_slot();
  std::lock_guard lock(slot.mutex);
  return slot.clock;
}

}  // namespace

std::chrono::milliseconds LoginThrottle::delay_after(int failures) {
  if (failures <= 0) return std::chrono::milliseconds(0);
  std::chrono::milliseconds delay = first_delay;
  // Doubling stops at the limit, so a large count cannot overflow: five failures give 16000 ms,
  // six reach 32000, which is cut to 30000 below.
  for (int i = 1; i < failures && delay < longest_delay; ++i) delay *= 2;
  return std::min(delay, longest_delay);
}

std::string LoginThrottle::normal_code(std::string_view code) { return rt::fold_nocase(rt::rtrim(code)); }

std::chrono::milliseconds LoginThrottle::wait_before(std::string_view code, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(normal_code(code));
  if (it == failures_.end()) return std::chrono::milliseconds(0);
  const Clock::time_point until = it->second.last + delay_after(it->second.count);
  if (until <= now) return std::chrono::milliseconds(0);
  // Rounded up: a remainder under a millisecond would otherwise become zero and let the check
  // through early.
  return std::chrono::ceil<std::chrono::milliseconds>(until - now);
}

void LoginThrottle::failed(std::string_view code, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // A code without an entry starts at count 0. The count stands still at 6, the first value with
  // the longest delay.
  Failures& f = failures_[normal_code(code)];
  // Beyond the longest wait the count no longer matters; stop before it could overflow.
  if (delay_after(f.count) < longest_delay) ++f.count;
  // Renewed even when the count stands still, so a further failure starts a full wait again.
  f.last = now;
}

void LoginThrottle::succeeded(std::string_view code) {
  std::lock_guard lock(mutex_);
  failures_.erase(normal_code(code));
}

void LoginThrottle::clear() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

LoginThrottle& login_throttle() {
  static LoginThrottle throttle;
  return throttle;
}

PasswordClock::~PasswordClock() = default;

void set_password_clock(std::shared_ptr<PasswordClock> clock) {
  ClockSlot& slot = clock_slot();
  std::lock_guard lock(slot.mutex);
  slot.clock = clock ? std::move(clock) : std::make_shared<RealClock>();
}

void wait_for_password_check(std::string_view code,
                             const std::function<void(std::chrono::milliseconds)>& waiting) {
  // Holding a reference keeps this clock alive through the sleep, even if set_password_clock
  // replaces it meanwhile.
  const std::shared_ptr<PasswordClock> clock = password_clock();
  const std::chrono::milliseconds wait = login_throttle().wait_before(code, clock->now());
  if (wait.count() <= 0) return;
  if (waiting) waiting(wait);
  // Told that the wait is over however it ends.
  struct Over {
    const std::function<void(std::chrono::milliseconds)>& waiting;
    ~Over() {
      if (waiting) waiting(std::chrono::milliseconds(0));
    }
  } over{waiting};
  clock->sleep_for(wait);
}

void note_password_check(std::string_view code, bool matched) {
  if (matched) login_throttle().succeeded(code);
  else login_throttle().failed(code, password_clock()->now());
}

}  // namespace ovadmin
