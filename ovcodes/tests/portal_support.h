#pragma once
// What the portal's producer is handed, as the writing thread has it: each portal message is
// described by the test's own function, which may read the thread's buffers.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/sync_producers.h"

namespace ovcodes::testing {

class PortalCalls final : public ovbase::SyncProducers {
public:
  using Describe = std::function<std::string(std::string_view table, std::uint8_t action)>;
  explicit PortalCalls(Describe describe) : describe_(std::move(describe)) {}

  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view, std::string_view,
                      std::uint8_t) override {
    std::string call = describe_(table, action);
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

private:
  Describe describe_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace ovcodes::testing
