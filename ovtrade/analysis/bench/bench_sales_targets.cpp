// What the turnover queue and the turnover trend cost over 200,000 numbered invoices of five
// years with 1,000,000 invoice lines (20,000 customers, 100 territories): the queue of one
// territory over three years (its turnover and its lines' warehouse value, two grouped
// questions) and a trend run over five years of every customer (a month of invoices at a time).
// Each prints its time beside reading the invoices it counts through a plain view on the same
// driver, and the ratio of the two. Aims: the queue
// under 300 ms, the trend under 2 s, ratios of at most 2. On the embedded store, and on the
// PostgreSQL test server when OVRIM_TEST_PG is set. OVRIM_BENCH_SMALL=1 runs it in seconds
// (tests/bench_size.h). Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_sales_targets
//   build/ovtrade/bench_sales_targets
//   source tools/pg.sh && pg_start && build/ovtrade/bench_sales_targets

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/report_bench.h"
#include "ovlogic/trade_figures.h"
#include "ovtrade/analysis/turnover_trend.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"

namespace ovtrade::testing {
namespace {

using Op = rt::data::Condition::Op;
constexpr int lines_per_invoice = 5, territories = 100, first_year = 2022, years = 5;

std::string territory(int n) {
  n %= territories;
  return std::string{static_cast<char>('A' + n / 10), static_cast<char>('A' + n % 10)};
}

class SalesTargetsBenchmark : public ovcodes::testing::ReportBenchmark<TradeTest> {
protected:
  void seed(int invoices) {
    const int customers = std::max(100, invoices / 10);
    store_rows(*Access::RELATIE, 0, customers, [](int i) {
      REL.NUMMER = 10000 + i;
      REL.SOORT = "D";
      REL.NAAM = "Klant " + std::to_string(i);
      REL.LAND = i % 3 == 0 ? "BE" : "NL";
    });
    const int days = 365 * years;
    store_rows(*Access::VERKOOPFACTUUR, 0, invoices, [customers, days, invoices](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      VKF.ID = i + 1;
      VKF.NUMMER = i + 1;
      VKF.RELATIE = 10000 + static_cast<std::int32_t>(h % static_cast<std::uint64_t>(customers));
      VKF.DATUM = rt::make_date(first_year, 1, 1) + static_cast<rt::DateNum>(static_cast<std::int64_t>(i) * days / invoices);
      VKF.RAYON = territory(static_cast<int>(h % territories));
      VKF.KOERS = rt::Decimal(1);
      VKF.TOTAALEXCLUSIEF = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 100000 + 1000), 2);
      VKF.VERZENDKOSTEN = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 3 == 0 ? 750 : 0), 2);
    });
    store_rows(*Access::REGEL, 0, invoices * lines_per_invoice, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      REG.VERKOOPFACTUUR = i / lines_per_invoice + 1;
      REG.VERKOOPPAKBONREGEL = rt::Decimal(i % lines_per_invoice + 1);
      REG.MAGAZIJNPRIJS = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 5000 + 100), 2);
    });
  }

  // The invoices the queue counts, read through a plain view: the territory's in the span (its
  // lines' warehouse value, the queue's second question, comes on top of this).
  static std::int64_t read_queue_rows(const std::string& rayon, int from, int to) {
    const rt::OpenGuard use({Access::VERKOOPFACTUUR}, {.report = false, .keep_position = true});
    rt::View view(*Access::VERKOOPFACTUUR);
    view.filter(0, VKF.RAYON.name(), Op::Eq, rayon, true);
    view.filter(0, VKF.DATUM.name(), Op::Ge, std::int64_t{rt::make_date(from, 1, 1)});
    view.filter(0, VKF.DATUM.name(), Op::Le, std::int64_t{rt::make_date(to, 12, 31)});
    view.fields({&VKF.ID, &VKF.TOTAALEXCLUSIEF, &VKF.VERZENDKOSTEN, &VKF.KOERS, &VKF.DATUM});
    return ovcodes::testing::read_view(view);
  }

  // The invoices a trend run counts, read through one plain view.
  static std::int64_t read_trend_rows(int from, int to) {
    const rt::OpenGuard use({Access::VERKOOPFACTUUR}, {.report = false, .keep_position = true});
    rt::View view(*Access::VERKOOPFACTUUR);
    view.filter(0, VKF.NUMMER.name(), Op::Gt, std::int64_t{0});
    view.filter(0, VKF.DATUM.name(), Op::Ge, std::int64_t{rt::make_date(from, 1, 1)});
    view.filter(0, VKF.DATUM.name(), Op::Le, std::int64_t{rt::make_date(to, 12, 31)});
    view.fields({&VKF.RELATIE, &VKF.TOTAALEXCLUSIEF, &VKF.VERZENDKOSTEN, &VKF.KOERS});
    return ovcodes::testing::read_view(view);
  }

  void measure(int invoices) {
    const int rounds = ovcodes::testing::report_rounds();
    std::printf("%d facturen, %d regels (%s), beste van %d:\n", invoices, invoices * lines_per_invoice, store_name(), rounds);
    double queue = 1e18, queue_raw = 1e18, trend = 1e18, trend_raw = 1e18;
    std::int64_t queue_rows = 0, trend_rows = 0;
    std::size_t relations = 0;
    for (int round = 0; round < rounds; ++round) {
      queue = std::min(queue, timed([] { (void)ovlogic::fill_turnover_queue("RAY", "AB", 2024, 2026); }).ms);
      queue_raw = std::min(queue_raw, timed([&] { queue_rows = read_queue_rows("AB", 2024, 2026); }).ms);
      trend = std::min(trend, timed([&] {
                         std::map<std::int32_t, analysis::TrendYears> out;
                         (void)analysis::collect_trend({.mode = 'D'}, {first_year, first_year + years - 1}, out);
                         relations = out.size();
                       }).ms);
      trend_raw = std::min(trend_raw, timed([&] { trend_rows = read_trend_rows(first_year, first_year + years - 1); }).ms);
    }
    std::printf("  %-34s %9.1f ms  lezen %9.1f ms (%lld rijen)  verhouding %.2f\n", "wachtrij rayon, drie jaar", queue, queue_raw,
                static_cast<long long>(queue_rows), queue / std::max(0.001, queue_raw));
    std::printf("  %-34s %9.1f ms  lezen %9.1f ms (%lld rijen)  verhouding %.2f  (%zu klanten)\n", "omzetverloop, vijf jaar", trend,
                trend_raw, static_cast<long long>(trend_rows), trend / std::max(0.001, trend_raw), relations);
    std::fflush(stdout);
  }

  void sizes() {
    const int invoices = ovtest::bench_size(200000, 100);
    seed(invoices);
    measure(invoices);
  }
};

TEST_F(SalesTargetsBenchmark, Embedded) { sizes(); }

TEST_F(SalesTargetsBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
