#pragma once
// A process-wide value that any thread may read while another writes it: the session's and
// the administration's globals, which windows on other threads keep reading while an
// administration is opened. Reads take a copy under the lock.

#include <mutex>
#include <utility>

namespace rt {

template <class T>
class SharedValue {
public:
  SharedValue() = default;
  explicit SharedValue(T v) : v_(std::move(v)) {}
  SharedValue(const SharedValue&) = delete;
  SharedValue& operator=(const SharedValue&) = delete;

  T get() const {
    std::lock_guard lock(m_);
    return v_;
  }
  void set(T v) {
    std::lock_guard lock(m_);
    v_ = std::move(v);
  }
  SharedValue& operator=(T v) {
    set(std::move(v));
    return *this;
  }
  operator T() const { return get(); }

private:
  mutable std::mutex m_;
  T v_{};
};

}  // namespace rt
