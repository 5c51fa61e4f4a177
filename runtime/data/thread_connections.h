#pragma once
// The calling thread's connections of one driver, one per store: made on first use, closed
// when the thread ends, or when their store goes on the thread that has them.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/fault.h"

namespace rt::data {

// C has store_id() and close().
template <class C>
class ThreadConnections {
public:
  // The thread's connection to the store `store_id`, made by `make` on first use.
  template <class Make>
  static C& get(std::uint64_t store_id, Make make) {
    if (gone_) rt::fault("a storage connection asked for after its thread ended");
    for (auto& c : list_.connections)
      if (c->store_id() == store_id) return *c;
    return *list_.connections.emplace_back(make());
  }
  // Closes and forgets the thread's connection to a store that goes; other threads close
  // theirs when they end.
  static void drop(std::uint64_t store_id) {
    if (gone_) return;
    auto& list = list_.connections;
    for (auto it = list.begin(); it != list.end(); ++it)
      if ((*it)->store_id() == store_id) {
        (*it)->close();
        list.erase(it);
        return;
      }
  }

private:
  struct List {
    std::vector<std::shared_ptr<C>> connections;
    ~List() {
      gone_ = true;
      for (auto& c : connections) c->close();
    }
  };
  // Set once the list has gone with its thread: a store that goes later finds nothing.
  static inline thread_local bool gone_ = false;
  static inline thread_local List list_;
};

}  // namespace rt::data
