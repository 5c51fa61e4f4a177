#pragma once
// A list's page as the list benchmarks time it: pages down from the top, as many as read a
// page (up to `most`), posted together as a key held down sends them. A page's share of the
// best of `runs` such runs is the list's own work for it (read, shown, published), without
// the hand-over to the list's thread and back, which a single step costs at any size. A slow
// list (a search that reads far) stops after a few runs once they took `budget_ms` together.

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/data/view.h"
#include "runtime/ui/driver.h"
#include "tests/bench_timing.h"

namespace ovmaster::testing {

struct PageTimes {
  double page = 0;  // ms
  int pages = 0;    // in a run
};

constexpr double budget_ms = 1500;
constexpr int least_runs = 3;
// Each measure opens the list anew: one list's run of pages can be slower throughout than the
// next one's (where its thread ran), so the benchmarks take the best of a few.
constexpr int measures = 3;

inline PageTimes time_pages(rt::ui::testing::Screen& s, int most, int runs) {
  using rt::ui::EventKind;
  PageTimes t;
  s.scroll("?Browse", EventKind::ScrollTop);
  while (t.pages < most && !s.list("?Browse").at_bottom) {
    s.scroll("?Browse", EventKind::PageDown);
    ++t.pages;
  }
  t.pages = std::max(t.pages, 1);
  t.page = 1e12;
  double spent = 0;
  for (int round = 0; round < runs && (round < least_runs || spent < budget_ms); ++round) {
    s.scroll("?Browse", EventKind::ScrollTop);
    const double run = ovtest::best_of(1, [&] { s.scroll("?Browse", EventKind::PageDown, t.pages); });
    t.page = std::min(t.page, run);
    spent += run;
  }
  t.page /= t.pages;
  return t;
}

// The same run of pages read straight from an open view (the raw statement the list is
// compared with): a page's share of the best of `runs` runs of `pages` pages of `rows` rows,
// on the same budget.
inline double time_raw_pages(rt::View& v, int rows, int pages, int runs) {
  double best = 1e12, spent = 0;
  for (int round = 0; round < runs && (round < least_runs || spent < budget_ms); ++round) {
    EXPECT_EQ(v.first(rows), rt::data::Status::Ok);
    if (v.size() == 0) break;
    const double run = ovtest::best_of(1, [&] {
      for (int p = 0; p < pages && v.size() > 0; ++p)
        EXPECT_EQ(v.after(v.position(v.size() - 1), rows), rt::data::Status::Ok);
    });
    best = std::min(best, run);
    spent += run;
  }
  return best / pages;
}

}  // namespace ovmaster::testing
