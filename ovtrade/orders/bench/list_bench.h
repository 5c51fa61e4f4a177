#pragma once
// What the order list benchmarks share: a driver patient enough for a run of pages that a slow
// plan of the data server reads for seconds each (the case's figure then says so, instead of the
// run stopping), loads in transactions of their own, and the window places a run forgets; and
// (list_bench) the spread of the rows' properties, a case's figures and their table.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ovtrade/tests/ovtrade_fixture.h"
#include "tests/bench_timing.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/driver.h"
#include "tests/list_pages.h"

namespace ovtrade::testing {

namespace list_bench {

// A number of row `i` for one of its properties (`salt`), independent of the others' numbers.
inline std::uint64_t spread(int i, std::uint64_t salt = 0) {
  std::uint64_t z = static_cast<std::uint64_t>(i) + salt * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// The list's column under `header`, sorted on or not.
inline int column_of(rt::ui::testing::Screen& s, std::string_view header) {
  const auto columns = s.list("?Browse").columns;
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (ovcodes::testing::strip(columns[i].header) == header || columns[i].header == std::string(header) + "*")
      return static_cast<int>(i);
  ADD_FAILURE() << "no column " << header;
  return 0;
}

// A case's figures in ms: the opening, a page and the same page read raw (and, for a sort
// through a joined table, read by the engine in a statement of its own), the locate; the pages
// of the timed run.
struct Times {
  double open = 0, page = 0, raw = 0, locate = 0, engine = 0;
  int pages = 0;
  void keep_best(const Times& o) {
    open = std::min(open, o.open), page = std::min(page, o.page), raw = std::min(raw, o.raw);
    locate = std::min(locate, o.locate), engine = std::min(engine, o.engine);
  }
};

// The best of the measures of a case (tests/list_pages.h), `measure(turn)` each on the next
// processor turn.
template <class Measure>
Times best_of_measures(int& turn, Measure measure) {
  Times t = measure(turn);
  for (int m = 1; m < ovtest::measures; ++m) t.keep_best(measure(turn + m));
  turn += ovtest::measures;
  return t;
}

// The table a run prints: a line per case and size, its page against the raw page and against
// the case's page at the first size, beside the raw page's against its own there: the sizes are
// loaded and timed minutes apart, and this machine's speed moves by a third over such a time,
// so the raw statement's growth tells the machine's share of the page's.
class TimesTable {
public:
  TimesTable(const char* store, int width) : store_(store), width_(width) {}

  void print(int size, const std::string& what, const Times& t, double raw) {
    const int first = ovtest::list_sizes().front();
    const Times& a = size == first ? (first_[what] = t) : first_[what];
    std::printf(
        "%-8s %7d %-*s open %6.2f ms | page %6.3f ms (raw %6.3f, %4.2f; %4.2f of %dk, raw %4.2f) | locate %6.2f ms\n",
        store_, size, width_, what.c_str(), t.open, t.page, raw, t.page / std::max(raw, 0.001),
        t.page / std::max(a.page, 0.001), first / 1000, t.raw / std::max(a.raw, 0.001), t.locate);
  }

private:
  const char* store_;
  int width_;
  std::map<std::string, Times> first_;
};

}  // namespace list_bench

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
