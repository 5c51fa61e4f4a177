// What a revaluation of a foreign currency costs: 10,000 open debtor items in dollars (and one
// dollar ledger account) booked at a new rate in one transaction, on the embedded store and,
// when OVRIM_TEST_PG names a server, on PostgreSQL. Prints the time of the gathering of the
// open items alone and of the whole booking, and the whole against the aim of 10 s.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 200 items. Run by hand on a quiet
// machine:
//
//   cmake --build build --target bench_revaluation
//   build/ovcodes/bench_revaluation
//   OVRIM_TEST_PG="host=127.0.0.1 ..." build/ovcodes/bench_revaluation

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/tests/ledger_world.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovlogic/open_items.h"
#include "runtime/core/date.h"
#include "tests/bench_size.h"

namespace ovcodes::testing {
namespace {

using Clock = std::chrono::steady_clock;

const int items = ovtest::bench_size(10000, 200);
constexpr double aim_seconds = 10.0;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class RevaluationBenchmark : public CodeTableTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    if (GetParam() && !use_data_server()) return;
    build_ledger_world();
    add_dollar_invoices(items, 10000);
  }
};

TEST_P(RevaluationBenchmark, TenThousandOpenItems) {
  if (IsSkipped()) return;
  const char* store = GetParam() ? "PostgreSQL" : "SQLite";

  auto start = Clock::now();
  ovlogic::OpenItemsFile file("\\001\\BENCH");
  ASSERT_TRUE(ovlogic::collect_open_items('D', rt::make_date(2026, 6, 15), file));
  const double gathering = seconds_since(start);
  file.remove();

  Revaluation r;
  r.date = rt::make_date(2026, 6, 15);
  r.account = 8900;
  r.journal = 90;
  r.currency = "USD";
  r.old_rate = *rt::Decimal::parse("0.9");
  r.new_rate = *rt::Decimal::parse("1.0");
  start = Clock::now();
  const RevaluationResult result = book_revaluation(r);
  const double booking = seconds_since(start);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.document, ovtest::bench_size(4, 3)) << "the debtors take two documents, in a small run one";

  std::printf("%s: open items of %d invoices gathered in %.2f s; revaluation booked in %.2f s "
              "(%.2f of the aim of %.0f s)\n",
              store, items + 2, gathering, booking, booking / aim_seconds, aim_seconds);
}

INSTANTIATE_TEST_SUITE_P(Stores, RevaluationBenchmark, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovcodes::testing
