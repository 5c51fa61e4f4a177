#pragma once
// What the tests of the order lists share: rows stored past the tables' rules, which ask for
// parents a list never shows, and a log of the calls the stand-in procedures took on the list's
// thread.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"

namespace ovtrade::orders::testing {

// Stores the row `fill` leaves in the table's buffer, as it is.
template <class Fill>
void put(rt::FileManager* file, Fill fill) {
  ASSERT_EQ(file->open(), rt::Severity::Benign);
  file->buffer().clear();
  fill();
  rt::data::RowId id = 0;
  ASSERT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok) << file->label();
  file->close();
}

class CallLog {
public:
  void note(std::string what) {
    const std::scoped_lock lock(mutex_);
    calls_.push_back(std::move(what));
  }
  // The calls since the last asking.
  std::vector<std::string> calls() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(calls_, {});
  }

private:
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace ovtrade::orders::testing
