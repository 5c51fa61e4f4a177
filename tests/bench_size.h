#pragma once
// The size a benchmark runs at. By default its full size, the one its page under
// docs/benchmarks/ gives figures for. With OVRIM_BENCH_SMALL set (to anything but "0") a small
// size that runs in seconds: CI's run (tools/test.sh), which shows that the benchmark still
// runs to the end and prints its table. The figures of a small run mean nothing.

#include <cstdlib>
#include <cstring>

namespace ovtest {

inline bool bench_small() {
  const char* v = std::getenv("OVRIM_BENCH_SMALL");
  return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

// `full`, or `small` for a small run.
template <class T>
T bench_size(T full, T small) {
  return bench_small() ? small : full;
}

}  // namespace ovtest
