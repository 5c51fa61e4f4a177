#pragma once
// The clock of the benchmarks: milliseconds since a moment, and the best of several runs (the
// least disturbed by other work on the machine).

#include <algorithm>
#include <chrono>
#include <functional>

#include "tests/bench_size.h"

namespace ovtest {

using BenchClock = std::chrono::steady_clock;

inline double ms_since(BenchClock::time_point start) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// The best of `rounds` runs of `f`, in ms; a small run (tests/bench_size.h) runs it once.
inline double best_of(int rounds, const std::function<void()>& f) {
  double best = 1e12;
  for (int i = 0; i < (bench_small() ? 1 : rounds); ++i) {
    const auto start = BenchClock::now();
    f();
    best = std::min(best, ms_since(start));
  }
  return best;
}

}  // namespace ovtest
