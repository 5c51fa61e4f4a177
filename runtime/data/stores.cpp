#include "runtime/data/stores.h"

#include <array>
#include <mutex>
#include <utility>

namespace rt::data {

namespace {

constexpr std::size_t kinds = 4;

struct Registry {
  std::mutex mutex;
  std::array<std::shared_ptr<Store>, kinds> stores;
};

Registry& registry() {
  static Registry r;
  return r;
}

std::size_t slot(Storage kind) { return static_cast<std::size_t>(kind) % kinds; }

}  // namespace

void set_store(Storage kind, std::shared_ptr<Store> store) {
  Registry& r = registry();
  std::shared_ptr<Store> old;
  {
    std::lock_guard lock(r.mutex);
    old = std::exchange(r.stores[slot(kind)], std::move(store));
  }
  // `old` is released outside the lock: a store's destructor may take locks of its own.
}

std::shared_ptr<Store> store(Storage kind) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.stores[slot(kind)];
}

}  // namespace rt::data
