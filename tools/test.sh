#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   tools/test.sh              the program and the benchmarks built as they ship (build/), every
#                              test program built under AddressSanitizer and
#                              UndefinedBehaviorSanitizer (build-asan/); the tests run there, the
#                              end-to-end scenarios against the program in build/
#   tools/test.sh --threads    the tests of threads, window models and storage under ThreadSanitizer
set -euo pipefail
OVRIM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$OVRIM_ROOT/tools/packages.sh"
source "$OVRIM_ROOT/tools/pg.sh"
# The server only for the storage tests, which run against PostgreSQL as well.
install_packages postgresql

opts=(-DOVRIM_WERROR=ON)
# The sanitizer builds compile the files of each library and each test program in batches
# (-DOVRIM_UNITY=ON), which saves parsing the same headers and instantiating the same templates
# once per file: well over a third of their compile time. The batches follow the files' order
# in each target, so this command makes the same batches on every machine; a private name that
# two files of a batch share breaks it here, for whoever adds the file, as it would in CI
# (docs/testing.md, "CI and its time").
sanitizer_opts=(-DOVRIM_UNITY=ON -DOVRIM_BENCHMARKS=OFF)
# CI wants the line numbers in a failure's backtrace, not the full debug information, which
# costs a third of the compile time, and builds the program in batches too. A developer's
# build/ is not batched, as an edit there would recompile its whole batch.
if [ "${CI:-}" = true ]; then opts+=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DOVRIM_UNITY=ON); fi
# Under ThreadSanitizer only the runtime's own tests run: they are the ones with threads of
# their own, and the rest would only double the build time.
tsan_tests=(runtime/core/rt_core_tests runtime/data/rt_data_tests runtime/ui/rt_ui_tests
            runtime/report/rt_report_tests runtime/office/rt_office_tests)
case "${1:-}" in
  --threads | "") ;;
  *) echo "usage: $0 [--threads]" >&2; exit 2 ;;
esac

# Prints the time a step took: on the clock, and on the processors (user + system, children
# included), which is what it costs on a machine with fewer cores.
timed() {
  local TIMEFORMAT="== $1: %0R s, processors %0U s user + %0S s system"
  shift
  time "$@"
}
configure() {
  local dir=$1; shift
  cmake -S "$OVRIM_ROOT" -B "$dir" -G Ninja "${opts[@]}" "$@" >/dev/null
}

if [ "${1:-}" = --threads ]; then
  configure "$OVRIM_ROOT/build-tsan" "${sanitizer_opts[@]}" -DOVRIM_TSAN=ON
  timed "build (threads)" cmake --build "$OVRIM_ROOT/build-tsan" -j "$(nproc)" --target "${tsan_tests[@]##*/}"
else
  # The test programs are built once, under the sanitizers, which check all that the plain
  # build's run of them would and more; the program is built as it ships, for the end-to-end
  # scenarios, with the benchmarks, so that the optimiser's warnings are seen too.
  configure "$OVRIM_ROOT/build"
  timed "build (program)" cmake --build "$OVRIM_ROOT/build" -j "$(nproc)" --target ovrim_without_tests
  configure "$OVRIM_ROOT/build-asan" "${sanitizer_opts[@]}" -DOVRIM_SANITIZE=ON
  timed "build (tests, sanitized)" cmake --build "$OVRIM_ROOT/build-asan" -j "$(nproc)"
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
# Every benchmark once at its small size (OVRIM_BENCH_SMALL=1, tests/bench_size.h), a few
# seconds each: that it still runs to the end and prints its table, not how fast (a figure means
# something only on a quiet machine, docs/benchmarks.md). Each run names a text of its table and
# a text of its table on the data server, which it prints where there is one (OVRIM_TEST_PG; the
# programs of the storage layer take it as OVRIM_BENCH_PG). A run with no text of the first kind
# works on the data server alone.
run_benchmarks() {
  local b="$OVRIM_ROOT/build" out
  out=$(mktemp -d)
  # program and its options | a text of its table | a text of its table on the data server
  local runs=(
    "runtime/data/bench/bench_storage|page of 50 by table size|"
    "runtime/data/bench/bench_storage --sorted-lists|joined country name|"
    "runtime/data/bench/bench_storage --driver postgres||insert against COPY"
    "runtime/data/bench/bench_holds||changes counted / stored"
    "runtime/report/bench/bench_report|^large +[0-9]+ rows|"
    "runtime/office/bench/bench_spreadsheet|ours peak MB|"
    "ovlogic/bench_prices|sqlite: .* priced in one run|postgres: .* priced in one run"
    "ovadmin/bench/bench_settings_load|^sqlite .* settings stored|^postgres .* settings stored"
    "ovbase/bench_web_queue|rows sent: send run .* ratio|"
    "ovcodes/bench_schema|links totals of|"
    "ovledger/bench_ledger_card|^sqlite .* month figures|^postgres .* month figures"
    "ovcodes/bench_revaluation|SQLite: open items|PostgreSQL: open items"
    "ovcodes/bench_warehouse_delete|SQLite, .* ratio|PostgreSQL, .* ratio"
    "ovcodes/bench_group_categories|category run, .* ratio|"
    "ovpick/bench_rgs_xml|imported in|"
    "ovpick/bench_lookups|word index by hand|rows: open .* search +[0-9.]+ ms$"
    "ovmaster/bench_relaties|^sqlite .* Ga naar|^postgres .* Ga naar"
    "ovmaster/bench_artikelen|^sqlite .* Ga naar|^postgres .* Ga naar"
    "ovmaster/bench_artikel_reports|producten .* \\(ingebed\\)|producten .* \\(PostgreSQL\\)"
    "ovmaster/bench_relatie_prints|relaties \\(ingebed\\)|relaties \\(PostgreSQL\\)"
    "ovmaster/bench_etiketten|^sqlite .* L7160|^postgres .* L7160"
    "ovmaster/bench_mailmerge|^sqlite: .* merge|^postgres: .* merge"
    "ovtrade/bench_order_processing|^sqlite: .* orders a second|^postgres: .* orders a second"
    "ovtrade/bench_order_list|^sqlite +[0-9]+ Historie, jaar .* page|^postgres +[0-9]+ Historie, jaar .* page"
    "ovtrade/bench_lines_per_article|^sqlite +[0-9]+ open regels .* page|^postgres +[0-9]+ open regels .* page"
    "ovtrade/bench_posting|^sqlite: .* invoices a second|^postgres: .* invoices a second"
    "ovtrade/bench_invoice_documents|^sqlite: .* invoices a second|^postgres: .* invoices a second"
    "ovtrade/bench_running_orders|lopende orders .* \\(ingebed\\)|lopende orders .* \\(PostgreSQL\\)"
    "ovtrade/bench_facturen|^sqlite +[0-9]+ Historie, jaar .* page|^postgres +[0-9]+ Historie, jaar .* page"
    "ovtrade/bench_price_list|^sqlite .* prijslijst alles|^postgres .* prijslijst alles"
    "ovtrade/bench_pakbonnen|^sqlite +[0-9]+ Algemeen, jaar .* page|^postgres +[0-9]+ Algemeen, jaar .* page"
    "ovtrade/bench_pakbon_reports|pakbonnen \\(ingebed\\)|pakbonnen \\(PostgreSQL\\)"
    "ovtrade/bench_purchase_receipt|^sqlite: a receipt|^postgres: a receipt"
    "ovtrade/bench_call_off|afroepende orderregels \\(ingebed\\)|afroepende orderregels \\(PostgreSQL\\)"
    "ovtrade/bench_inkooporders|^sqlite +[0-9]+ Historie .* page|^postgres +[0-9]+ Historie .* page"
    "ovtrade/bench_open_purchase_orders|inkooporders .* \\(ingebed\\)|inkooporders .* \\(PostgreSQL\\)"
    "ovtrade/bench_supplier_purchases|regels van een leverancier \\(ingebed\\)|regels van een leverancier \\(PostgreSQL\\)"
    "ovtrade/bench_price_bulk|^sqlite: .* ratio|^postgres: .* ratio"
    "ovtrade/bench_order_advice|besteladvies .* \\(ingebed\\)|besteladvies .* \\(PostgreSQL\\)"
    "ovtrade/bench_placement|^sqlite: .* placement matrix .* ratio|^postgres: .* placement matrix .* ratio"
    "ovtrade/bench_stock|^sqlite: indexcontrole magazijn .* ratio|^postgres: indexcontrole magazijn .* ratio"
    "ovtrade/bench_valuation|^sqlite: herwaardering concept .* ratio|^postgres: herwaardering concept .* ratio"
    "ovprint/bench_business_documents|^purchase order \\(20 lines\\)|"
    "ovprint/bench_prijslijst|^price list to PDF|"
    "ovledger/bench_ledger_reports|grootboekregels .* \\(ingebed\\)|grootboekregels .* \\(PostgreSQL\\)"
    "ovledger/bench_camt|^read, MB a second|^postgres, [0-9]+ entries"
    "ovledger/bench_year_end|^sqlite, [0-9]+ lines \\(|^postgres, [0-9]+ lines \\("
  )
  # Side by side, as many at once as the machine has cores: at the small size they measure
  # nothing, and each works in a store (or on the data server in schemas) of its own.
  local r run table server n=0 running=0 limit
  limit=$(nproc)
  for r in "${runs[@]}"; do
    IFS='|' read -r run table server <<<"$r"
    n=$((n + 1))
    if [ -z "$table" ] && [ -z "${OVRIM_TEST_PG:-}" ]; then
      echo "skipped, no PostgreSQL server" >"$out/$n.result"
      continue
    fi
    bench_once "$b" "$out/$n" "$run" "$table" "$server" &
    running=$((running + 1))
    if [ "$running" -ge "$limit" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
  local failed=0 result
  n=0
  for r in "${runs[@]}"; do
    IFS='|' read -r run table server <<<"$r"
    n=$((n + 1))
    result=$(cat "$out/$n.result" 2>/dev/null || echo "failed: it did not end")
    if [ "${result#failed}" != "$result" ]; then
      cat "$out/$n.log" >&2
      echo "*** the benchmark $run: ${result#failed: }" >&2
      failed=1
    else
      echo "== $run: $result"
    fi
  done
  rm -rf "$out"
  return "$failed"
}

# One benchmark at its small size: its output in <base>.log, and in <base>.result "N s" or
# "failed: why".
bench_once() {
  local b=$1 base=$2 run=$3 table=$4 server=$5 started=$SECONDS why=
  # shellcheck disable=SC2086
  if ! OVRIM_BENCH_SMALL=1 OVRIM_BENCH_PG="${OVRIM_TEST_PG:-}" QT_QPA_PLATFORM=offscreen "$b"/$run >"$base.log" 2>&1; then
    why="it failed"
  elif [ -n "$table" ] && ! grep -qE -- "$table" "$base.log"; then
    why="no table (\"$table\")"
  elif [ -n "$server" ] && [ -n "${OVRIM_TEST_PG:-}" ] && ! grep -qE -- "$server" "$base.log"; then
    why="no table on the data server (\"$server\")"
  fi
  if [ -n "$why" ]; then
    echo "failed: $why" >"$base.result"
  else
    echo "$((SECONDS - started)) s" >"$base.result"
  fi
}

if [ "${1:-}" = --threads ]; then
  run_threads() {
    for t in "${tsan_tests[@]}"; do
      echo "== $t"
      "$OVRIM_ROOT/build-tsan/$t" --gtest_brief=1
    done
  }
  timed "tests (threads)" run_threads
else
  timed "tests (sanitized)" ctest --test-dir "$OVRIM_ROOT/build-asan" --output-on-failure -j "$(nproc)" --timeout 300
  # The scenarios side by side, each on a display of its own (the longest first: their COST in
  # ovrim/CMakeLists.txt).
  timed "tests (end to end)" ctest --test-dir "$OVRIM_ROOT/build" --output-on-failure -L e2e --timeout 600 \
    -j "$(nproc)"
  timed "benchmarks (small sizes)" run_benchmarks
fi
