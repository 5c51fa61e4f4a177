#pragma once
// What the order list benchmarks share: a driver patient enough for a run of pages that a slow
// plan of the data server reads for seconds each (the case's figure then says so, instead of the
// run stopping), loads in transactions of their own, and the window places a run forgets.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "ovtrade/tests/ovtrade_fixture.h"
#include "tests/bench_timing.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/transaction.h"

namespace ovtrade::testing {

class ListBenchmark : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    driver_.reset();
    driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(10));
  }

  // The rows `fill` leaves in the buffer for `from` up to `to`, in one transaction.
  template <class Fill>
  void store_rows(rt::FileManager& file, int from, int to, Fill fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file}, std::chrono::seconds(300));
      store_->connection().defer_write_answers();  // a load: the data server answers at the commit
      for (int i = from; i < to; ++i) {
        fill(i);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
  }

  void empty(rt::FileManager& file) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(file.table_store()->empty(), rt::data::Status::Ok);
    file.close();
  }

  // The window's place and header sort, so that each list opens as the first time.
  static void forget_places(std::string_view procedure) {
    rt::SettingsStore* store = Ovtrade::settings();
    const std::string section = store->name() + "\\" + std::string(procedure);
    for (const std::string& entry : rt::IniFile(store->file()).entries(section)) store->remove(section, entry);
  }

  // The list of `procedure` opened as `open` opens it (answering its run and screen) and closed
  // again, from no place kept: the best of three, in ms.
  template <class Open>
  static double time_opening(std::string_view procedure, Open open) {
    forget_places(procedure);
    return ovtest::best_of(3, [&] {
      auto [run, s] = open();
      s.close();
      run.result();
    });
  }
};

}  // namespace ovtrade::testing
