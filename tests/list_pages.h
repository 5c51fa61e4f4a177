#pragma once
// A list's page as the list benchmarks time it: `most` pages down from the top, posted together
// as a key held down sends them. A page's share of the best of `runs` such runs is the list's
// own work for it (read, shown, published), without the hand-over to the list's thread and
// back, which a single step costs at any size: posted together, `most` steps share one. A list
// of fewer pages than that gets its `most` page downs all the same, as the key held down sends
// them: those past its last page each read after the last row and find nothing, and the raw
// statement reads as often from there. A run of just a list's few pages would carry the
// hand-over over those few (a list of two pages: one step a run, the hand-over all of its
// ratio), where a list of many pages spreads it over `most`. A list of `most` pages or more is
// timed on pages that all show rows. A slow list (a search that reads far) stops after a few
// runs once they took `budget_ms` together.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <span>
#include <vector>

#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/driver.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovtest {

struct PageTimes {
  double page = 0;  // ms
  int pages = 0;    // page downs in a run
  int shown = 0;    // of them, those that showed rows (the list's pages after its first)
};

// The table sizes a list benchmark runs at (tests/bench_size.h).
inline std::vector<int> list_sizes() { return bench_size<std::vector<int>>({100000, 1000000}, {5000, 10000}); }

constexpr double budget_ms = 1500;
// The data server plans a prepared statement with its values for its first five runs and may
// then keep a plan made without them, which can be far slower (a rare word's pages read through
// the whole order instead of its word index): pages are timed after this many untimed ones, so
// that the list and the raw statement are both timed as they go on, not one of them before the
// change and the other after it.
constexpr int settle_pages = 6;
constexpr int least_runs = 3;
// Each measure opens the list anew: one list's run of pages can be slower throughout than the
// next one's (where its thread ran), so the benchmarks take the best of a few; a small run
// takes one.
const int measures = bench_size(3, 1);
// The runs of pages a page's time is the best of; a small run stops after the least.
const int page_runs = bench_size(40, least_runs);

// Holds the calling thread, and the threads it starts meanwhile (a list's), on one processor of
// those it may use: the `turn`-th, going round them. A list and the raw statement it is compared
// with are timed on the same processor, each measure on another one. The processors of a
// virtual machine can differ in speed by half: a list's thread that landed on a slow one beside
// a raw statement on a quick one came out at 1.8 times it, the other way round at 0.9, where
// held together they take 1.25 to 1.3 times it, run after run.
class OneProcessor {
public:
  explicit OneProcessor(int turn) {
    if (pthread_getaffinity_np(pthread_self(), sizeof before_, &before_) != 0) return;
    const int usable = CPU_COUNT(&before_);
    if (usable <= 1) return;
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &before_) || seen++ != turn % usable) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      held_ = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
      return;
    }
  }
  ~OneProcessor() {
    if (held_) pthread_setaffinity_np(pthread_self(), sizeof before_, &before_);
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

private:
  cpu_set_t before_{};
  bool held_ = false;
};

// What is timed in a race of runs (best_runs_in_turn): each run after `start` (false: no more
// runs), its best in ms.
struct Runs {
  std::function<bool()> start;
  std::function<void()> run;
  double best = 1e12;
};

// The best of up to `runs` runs of each of `all`, their runs taken in turn, one of each a round:
// this machine has spells of seconds in which everything takes up to twice as long (a list's page
// 0.12 ms in one measure and 0.29 in the next, its raw statement alike), so that a list timed
// in one spell and its raw statement in the next came out at 1.9 times it where in turn they
// take 1.3. After `least_runs` the rounds stop once they took `budget_ms` a contender.
inline void best_runs_in_turn(int runs, std::span<Runs* const> all) {
  std::vector<bool> going(all.size(), true);
  double spent = 0;
  for (int round = 0; round < runs && (round < least_runs || spent < budget_ms * static_cast<double>(all.size()));
       ++round) {
    bool ran = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!going[i] || !(going[i] = all[i]->start())) continue;
      const double took = best_of(1, all[i]->run);
      all[i]->best = std::min(all[i]->best, took);
      spent += took;
      ran = true;
    }
    if (!ran) break;
  }
}

// The best of up to `runs` runs of `one` alone, in ms.
inline double best_run(int runs, Runs& one) {
  Runs* all[] = {&one};
  best_runs_in_turn(runs, all);
  return one.best;
}

// The list's run of page downs, settled, to be timed (the runs' best over `t.pages` is a page):
// `t` takes the pages of a run and those that showed rows.
inline Runs list_page_runs(rt::ui::testing::Screen& s, int most, PageTimes& t) {
  using rt::ui::EventKind;
  s.scroll("?Browse", EventKind::ScrollTop);
  while (t.shown < most && !s.list("?Browse").at_bottom) {
    s.scroll("?Browse", EventKind::PageDown);
    ++t.shown;
  }
  // Every run the same number of steps: a list of fewer pages reads at its bottom for the rest.
  t.pages = std::max(most, 1);
  for (int settled = t.shown; settled < settle_pages; settled += t.pages) {
    s.scroll("?Browse", EventKind::ScrollTop);
    s.scroll("?Browse", EventKind::PageDown, t.pages);
  }
  return {[&s] {
            s.scroll("?Browse", EventKind::ScrollTop);
            return true;
          },
          [&s, pages = t.pages] { s.scroll("?Browse", EventKind::PageDown, pages); }};
}

inline PageTimes time_pages(rt::ui::testing::Screen& s, int most, int runs) {
  PageTimes t;
  Runs list = list_page_runs(s, most, t);
  t.page = best_run(runs, list) / t.pages;
  return t;
}

// The same run of pages read straight from an open view (the raw statement the list is
// compared with), settled, to be timed: `pages` pages of `rows` rows from the first on. A page
// past the last row reads after that row again, as the list's page down at the bottom does.
inline Runs raw_page_runs(rt::View& v, int rows, int pages) {
  const auto read_pages = [&v, rows, pages] {
    rt::RecordPosition last = v.position(v.size() - 1);
    for (int p = 0; p < pages; ++p) {
      EXPECT_EQ(v.after(last, rows), rt::data::Status::Ok);
      if (v.size() > 0) last = v.position(v.size() - 1);
    }
  };
  for (int settled = 0; settled < settle_pages; settled += pages) {
    EXPECT_EQ(v.first(rows), rt::data::Status::Ok);
    if (v.size() > 0) read_pages();
  }
  return {[&v, rows] {
            EXPECT_EQ(v.first(rows), rt::data::Status::Ok);
            return v.size() > 0;
          },
          read_pages};
}

// A page's share of the best of `runs` runs of `pages` pages read raw, on the same budget.
inline double time_raw_pages(rt::View& v, int rows, int pages, int runs) {
  Runs raw = raw_page_runs(v, rows, pages);
  return best_run(runs, raw) / pages;
}

// The key of `table` that holds every row in the order of `fields` and nothing else, as a list
// reads that order (the declared sorts of the lists and lookups included).
inline const rt::KeyDef& key_holding(const rt::TableDef& table, std::span<const rt::FieldBase* const> fields) {
  for (const rt::KeyDef& k : table.keys) {
    if (k.optional() || k.parts.size() != fields.size()) continue;
    if (std::equal(fields.begin(), fields.end(), k.parts.begin(),
                   [](const rt::FieldBase* f, const rt::KeyPartDef& p) { return p.field == f->number() - 1; }))
      return k;
  }
  ADD_FAILURE() << "no key";
  return table.keys.front();
}

}  // namespace ovtest
