// The reference chart's XML file at the size of the public list (5,000 accounts) and twenty
// times that: the export (the table read in code order and written), the check of the whole
// file, and the replacement of the table in one transaction. Prints times, the growth of the
// heap over each step's start (all of it: C++, libxml2 and SQLite alike, sampled between the
// slices a window would run) and the ratios between the sizes. Aims: 5,000 imported in under a
// second on SQLite; the same memory at both sizes. OVRIM_BENCH_SMALL=1 runs it in seconds
// (tests/bench_size.h): 500 and 2,000 accounts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <sys/resource.h>
#endif

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovpick/referentie_schema_uitwisseling_xml.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"

namespace ovpick::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Phase = rgs::Replacement::Phase;

// The heap in use now, in bytes (0 where the C library cannot say).
std::int64_t heap_in_use() {
#if defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
#else
  return 0;
#endif
}

// What the embedded store holds now, in bytes.
std::int64_t store_in_use() { return static_cast<std::int64_t>(sqlite3_memory_used()); }

// The highest heap above a start, sampled; of it, what the embedded store holds (its page
// cache above all: the pages a transaction changed stay there until it commits).
struct Peak {
  std::int64_t start = heap_in_use(), high = 0;
  std::int64_t store_start = store_in_use(), store_high = 0;
  void sample() {
    high = std::max(high, heap_in_use() - start);
    store_high = std::max(store_high, store_in_use() - store_start);
  }
};

struct Figures {
  double export_s = 0, check_s = 0, replace_s = 0;
  std::int64_t export_peak = 0, check_peak = 0, replace_peak = 0, replace_store_peak = 0;
};

class RgsXmlBench : public LookupTest {
protected:
  void seed_many(int n) {
    const rt::OpenGuard open(*Access::REFERENTIEGROOTBOEKSCHEMA);
    rt::Transaction t({Access::REFERENTIEGROOTBOEKSCHEMA});
    ASSERT_EQ(Access::REFERENTIEGROOTBOEKSCHEMA->table_store()->empty(), rt::data::Status::Ok);
    for (int i = 0; i < n; ++i) {
      RGS.clear();
      char code[16];
      std::snprintf(code, sizeof code, "B%06dX", i);
      RGS.CODE = code;
      RGS.NUMMER = std::to_string(100000 + i);
      RGS.OMSCHRIJVING = "Referentierekening nummer " + std::to_string(i) + " met é, € en & erin";
      RGS.DC = i % 2 == 0 ? "D" : "C";
      RGS.NIVEAU = static_cast<std::uint8_t>(1 + i % 5);
      RGS.OMSLAGCODE = i % 7 == 0 ? code : "";
      rt::data::RowId id = 0;
      ASSERT_EQ(Access::REFERENTIEGROOTBOEKSCHEMA->table_store()->insert(RGS, id), rt::data::Status::Ok);
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
  }

  Figures measure(int n) {
    Figures f;
    seed_many(n);
    const std::filesystem::path file = folder_ / ("RGS" + std::to_string(n) + ".XML");
    const rt::OpenGuard open({Access::REFERENTIEGROOTBOEKSCHEMA, Access::SCHEMA});

    // The export: what its progress window does, a page at a time.
    {
      Peak peak;
      const auto start = Clock::now();
      rgs::Writer w;
      EXPECT_TRUE(w.begin(file, "Ovrim", "2026-12-14T08:00:00Z"));
      rt::View view(*Access::REFERENTIEGROOTBOEKSCHEMA);
      view.order(&RGS.CodeKey);
      EXPECT_EQ(view.open(), rt::data::Status::Ok);
      rt::data::Status st = view.first(64);
      while (st == rt::data::Status::Ok && view.size() > 0) {
        for (int i = 0; i < view.size(); ++i) {
          view.load(i);
          EXPECT_TRUE(w.add({RGS.CODE.str(), RGS.NUMMER.str(), RGS.OMSCHRIJVING.str(), RGS.DC.str(),
                             std::to_string(RGS.NIVEAU.value()), RGS.OMSLAGCODE.str()}));
        }
        peak.sample();
        if (view.size() < 64) break;
        st = view.after(view.position(view.size() - 1), 64);
      }
      view.close();
      EXPECT_TRUE(w.commit());
      f.export_s = std::chrono::duration<double>(Clock::now() - start).count();
      f.export_peak = peak.high;
    }

    // The import: checked whole, then the table replaced, in slices as the window runs it.
    Peak check_peak;
    const auto start = Clock::now();
    rgs::Replacement r(file, true);
    while (r.phase() == Phase::Checking) {
      r.run(Clock::now() + std::chrono::milliseconds(5));
      check_peak.sample();
    }
    const auto checked = Clock::now();
    Peak replace_peak;
    replace_peak.start = check_peak.start;
    replace_peak.store_start = check_peak.store_start;
    while (r.running()) {
      r.run(Clock::now() + std::chrono::milliseconds(5));
      replace_peak.sample();
    }
    const auto replaced = Clock::now();
    EXPECT_EQ(r.phase(), Phase::Done) << r.faults().message(file) << r.failure();
    EXPECT_EQ(r.added(), n);
    f.check_s = std::chrono::duration<double>(checked - start).count();
    f.replace_s = std::chrono::duration<double>(replaced - checked).count();
    f.check_peak = check_peak.high;
    f.replace_peak = replace_peak.high;
    f.replace_store_peak = replace_peak.store_high;
    return f;
  }
};

// The process's highest resident size so far, in megabytes (0 where the system cannot say).
double max_resident_mb() {
#if defined(__unix__)
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
#else
  return 0;
#endif
}

double mb(std::int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

TEST_F(RgsXmlBench, FiveThousandAndAHundredThousandAccounts) {
  const int small_n = ovtest::bench_size(5000, 500), large_n = ovtest::bench_size(100000, 2000);
  const Figures small = measure(small_n);
  const double resident_small = max_resident_mb();
  // The larger table replaces the smaller one, as a new list replaces the old.
  const Figures large = measure(large_n);
  const double resident_large = max_resident_mb();
  std::printf("\n%-34s %12d %12d %8s\n", "", small_n, large_n, "ratio");
  auto line = [](const char* what, double a, double b, const char* unit) {
    std::printf("%-34s %10.3f %s %10.3f %s %8.1f\n", what, a, unit, b, unit, a > 0 ? b / a : 0.0);
  };
  line("export", small.export_s, large.export_s, "s ");
  line("check of the whole file", small.check_s, large.check_s, "s ");
  line("replacement (one transaction)", small.replace_s, large.replace_s, "s ");
  line("import (check + replacement)", small.check_s + small.replace_s, large.check_s + large.replace_s, "s ");
  line("heap growth, export", mb(small.export_peak), mb(large.export_peak), "MB");
  line("heap growth, check", mb(small.check_peak), mb(large.check_peak), "MB");
  line("heap growth, replacement", mb(small.replace_peak), mb(large.replace_peak), "MB");
  line("  of which the store's", mb(small.replace_store_peak), mb(large.replace_store_peak), "MB");
  line("process's highest resident size", resident_small, resident_large, "MB");
  std::printf("(the resident size counts the pages of the database file that the embedded store maps into\n"
              " memory, seeding included; the heap lines are what the export and the import hold)\n");
  std::printf("\n%d imported in %.3f s (aim for 5,000: under 1 s)\n", small_n, small.check_s + small.replace_s);
}

}  // namespace
}  // namespace ovpick::testing
