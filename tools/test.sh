#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   tools/test.sh              the ordinary build
#   tools/test.sh --sanitize   the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   tools/test.sh --threads    the tests of threads, window models and storage under ThreadSanitizer
set -euo pipefail
OVRIM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$OVRIM_ROOT/tools/packages.sh"
source "$OVRIM_ROOT/tools/pg.sh"
# The server only for the storage tests, which run against PostgreSQL as well.
install_packages postgresql

dir=$OVRIM_ROOT/build
opts=(-DOVRIM_WERROR=ON)
# Under ThreadSanitizer only the runtime's own tests run: they are the ones with threads of
# their own, and the rest would only double the build time.
tsan_tests=(runtime/core/rt_core_tests runtime/data/rt_data_tests runtime/ui/rt_ui_tests
            runtime/report/rt_report_tests)
case "${1:-}" in
  --sanitize) dir=$OVRIM_ROOT/build-asan; opts+=(-DOVRIM_SANITIZE=ON -DOVRIM_BENCHMARKS=OFF) ;;
  --threads) dir=$OVRIM_ROOT/build-tsan; opts+=(-DOVRIM_TSAN=ON -DOVRIM_BENCHMARKS=OFF) ;;
  "") ;;
  *) echo "usage: $0 [--sanitize | --threads]" >&2; exit 2 ;;
esac
# CI wants the line numbers in a failure's backtrace, not the full debug information, which
# costs a third of the compile time.
# Unity builds (-DOVRIM_UNITY=ON) stay off: the files of a batch change as files are added, so a
# private name that two files share breaks a build that nobody made on their own machine.
if [ "${CI:-}" = true ]; then opts+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"); fi

# Prints the time a step took: on the clock, and on the processors (user + system, children
# included), which is what it costs on a machine with fewer cores.
timed() {
  local TIMEFORMAT="== $1: %0R s, processors %0U s user + %0S s system"
  shift
  time "$@"
}

if [ "${1:-}" = --threads ]; then
  cmake -S "$OVRIM_ROOT" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
  timed build cmake --build "$dir" -j "$(nproc)" --target "${tsan_tests[@]##*/}"
else
  timed build configure_build "$dir" "${opts[@]}"
fi
if pg_start; then
  trap pg_stop EXIT
elif [ "${CI:-}" = true ]; then
  echo "No PostgreSQL server for the storage tests" >&2
  exit 1
else
  echo "No PostgreSQL server: its storage tests are skipped" >&2
  # Said again after the tests, where it is not lost among their output.
  trap 'echo "*** SKIPPED: the storage tests against PostgreSQL (no server; install postgresql)" >&2' EXIT
fi
export TZ=Europe/Amsterdam
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cd "$dir"
run_tests() {
  if [ "${1:-}" = --threads ]; then
    for t in "${tsan_tests[@]}"; do
      echo "== $t"
      "./$t" --gtest_brief=1
    done
  else
    ctest --output-on-failure -j "$(nproc)" --timeout 300
  fi
}
timed tests run_tests "$@"
