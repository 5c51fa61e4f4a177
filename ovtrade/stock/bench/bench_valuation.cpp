// What valuing the stock costs in the stock benchmark's administration (stock_world.h) with
// 20,000 changes of the warehouse price in its history and 10,000 articles holding a pending
// price: a concept revaluation of every article, beside one ordered scan of the stock lines in
// the same run, with the ratio. Aims: each under 2 s on the embedded store and within 2x the
// scan on both drivers, no statement per article.
//
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h). Run by hand on a quiet machine:
//
//   cmake --build build --target bench_valuation && build/ovtrade/bench_valuation
//   source tools/pg.sh && pg_start && build/ovtrade/bench_valuation

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/bench/stock_world.h"
#include "ovtrade/stock/revaluation.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovtrade::stock::testing {
namespace {

class ValuationBenchmark : public StockWorld {
protected:
  void SetUp() override {
    StockWorld::SetUp();
    if (IsSkipped()) return;
    changes_ = std::min(ovtest::bench_size(20000, 400), articles_ * 2);
    pending_ = std::min(ovtest::bench_size(10000, 200), articles_);
  }

  // The price history: two changes for each of the first articles, dated in 2025; then a
  // pending price on every articles_/pending_-th article.
  void seed_prices() {
    const auto start = ovtest::BenchClock::now();
    auto& amm = static_cast<ARTIKELMUTATIEMAGAZIJNPRIJS&>(Access::ARTIKELMUTATIEMAGAZIJNPRIJS->buffer());
    store_rows(*Access::ARTIKELMUTATIEMAGAZIJNPRIJS, 0, changes_, [&](int i) {
      amm.ARTIKEL = article_code(i / 2);
      amm.DATUM = rt::make_date(2025, 1, 1) + (i % 2 == 0 ? 30 : 200) + i % 20;
      amm.TIJD = 1000 + i % 2;
      amm.MAGAZIJNPRIJSOUD = Decimal(i % 2 == 0 ? 1 : 3);
      amm.MAGAZIJNPRIJSNIEUW = Decimal(i % 2 == 0 ? 3 : 2);
      return true;
    });
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    {
      rt::Transaction tx({Access::ARTIKEL}, std::chrono::seconds(600));
      ASSERT_EQ(tx.status(), Status::Ok);
      const int step = articles_ / pending_;
      for (int n = 0; n < pending_; ++n) {
        ART.clear();
        ART.CODE = article_code(n * step);
        ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok) << n;
        ART.MUTATIEPRIJS = Decimal(2) + Decimal::from_scaled(1 + n % 50, 2);
        ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok) << n;
      }
      ASSERT_EQ(tx.commit(), Status::Ok);
    }
    std::printf("%s: %d prijswijzigingen, %d artikelen met een nieuwe prijs, in %.1f s\n", store(), changes_,
                pending_, ovtest::ms_since(start) / 1000);
  }

  // The yardstick: every stock line read once in warehouse order, its quantity summed.
  static long long scan() {
    rt::View lines(*Access::REGEL);
    lines.order(&REG.MagazijnKey);
    lines.fields({&REG.ARTIKEL, &REG.MAGAZIJN, &REG.MAGAZIJNDATUM, &REG.GELEVERD});
    lines.filter(0, "MAGAZIJN", Condition::Op::Ne, std::int64_t{0});
    long long n = 0;
    rt::ViewWalk walk(lines);
    for (Status st = walk.first(); st == Status::Ok; st = walk.next()) {
      n += lines.size();
      if (walk.at_end()) break;
    }
    return n;
  }

  void revaluation(double scan_ms) {
    ovlogic::Outcome<Revaluation> out;
    const double ms = best_of(rounds_, [&] {
      out = ProcessMagazijnprijzen(0, orders::testing::day(2026, 3, 10), orders::testing::memo_journal,
                                   orders::testing::closing_account, "Herwaardering", 0, "", 0, Decimal());
    });
    ASSERT_TRUE(out) << out.message;
    EXPECT_EQ(out.value->entry, 0);
    row("herwaardering concept", ms, scan_ms, std::to_string(out.value->articles.size()) + " artikelen");
  }

  int changes_ = 0, pending_ = 0;
};

TEST_P(ValuationBenchmark, Figures) {
  if (IsSkipped()) return;
  seed();
  seed_prices();
  long long lines = 0;
  const double scan_ms = best_of(rounds_, [&] { lines = scan(); });
  row("scan voorraadregels", scan_ms, scan_ms, std::to_string(lines) + " regels");
  revaluation(scan_ms);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ValuationBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
