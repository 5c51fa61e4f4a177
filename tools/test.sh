#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   tools/test.sh              the ordinary build
#   tools/test.sh --sanitize   the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
OVRIM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$OVRIM_ROOT/tools/packages.sh"
source "$OVRIM_ROOT/tools/pg.sh"
# The server only for the storage tests, which run against PostgreSQL as well.
install_packages postgresql

dir=$OVRIM_ROOT/build
opts=(-DOVRIM_WERROR=ON)
case "${1:-}" in
  --sanitize) dir=$OVRIM_ROOT/build-asan; opts+=(-DOVRIM_SANITIZE=ON -DOVRIM_BENCHMARKS=OFF) ;;
  "") ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

configure_build "$dir" "${opts[@]}"
if pg_start; then
  trap pg_stop EXIT
elif [ "${CI:-}" = true ]; then
  echo "No PostgreSQL server for the storage tests" >&2
  exit 1
else
  echo "No PostgreSQL server: its storage tests are skipped" >&2
fi
export TZ=Europe/Amsterdam
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$dir"
ctest --output-on-failure -j "$(nproc)" --timeout 300
