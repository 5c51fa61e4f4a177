// What valuing the stock costs in the stock benchmark's administration (stock_world.h) with
// 20,000 changes of the warehouse price in its history and 10,000 articles holding a pending
// price: both stock lists over all warehouses (current and historical), the matrix of all
// warehouses, the economic stock, min/max, slow-moving stock and turnover, each to its sheet, and
// a concept revaluation of every article, each beside one ordered scan of the stock lines in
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
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/bench/stock_world.h"
#include "ovtrade/stock/all_warehouses.h"
#include "ovtrade/stock/economic_stock.h"
#include "ovtrade/stock/minmax.h"
#include "ovtrade/stock/revaluation.h"
#include "ovtrade/stock/slow_moving.h"
#include "ovtrade/stock/stock_list.h"
#include "ovtrade/stock/turnover.h"
#include "runtime/core/default_ini.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/recording_opener.h"

namespace ovtrade::stock::testing {
namespace {

class ValuationBenchmark : public StockWorld {
protected:
  void SetUp() override {
    StockWorld::SetUp();
    if (IsSkipped()) return;
    changes_ = std::min(ovtest::bench_size(20000, 400), articles_ * 2);
    pending_ = std::min(ovtest::bench_size(10000, 200), articles_);
    GLO::USERMAP = (folder_ / "jan").string();
    rt::set_default_ini_folder(folder_);
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    rt::set_default_ini_folder({});
    GLO::USERMAP = "";
    StockWorld::TearDown();
  }

  // `report` run to its sheet on a procedure thread, as the menu runs it; the sheet it would
  // open is removed.
  double to_sheet(rt::ui::testing::Driver& driver, const std::function<void()>& report) {
    return best_of(rounds_, [&] {
      driver.start("stap", [&report] {
        ovbase::init_thread_managers(ovlogic::testing::program_errors());
        report();
        ovbase::kill_thread_managers();
        return 0;
      }).result();
      for (const auto& file : opener_->opened()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
      }
      opener_->clear();
    });
  }

  void reports(double scan_ms) {
    rt::ui::testing::Driver driver(std::chrono::minutes(10));
    const rt::DateNum day = orders::testing::day(2026, 3, 10), earlier = rt::make_date(2025, 6, 30);
    const std::function<void()> runs[] = {
        [] { ReportVoorraad(0, 0, 1, 0, 1, 1, "E", 0); },
        [earlier] { ReportVoorraad(0, 0, 1, 0, 1, 1, "E", earlier); },
        [] { ProcessVoorraadAlleMagazijnen(0, 1, 0, 1, 1); },
        [] { ReportVoorraadEconomisch(0, "E"); },
        [] { ReportMinMax(0, "B", "T", "C", "E"); },
        [day] { ReportVoorraadIncourant(day, 0, 1, "E"); },
        [day] { ReportOmzetsnelheid(rt::make_date(2025, 1, 1), day, 0, "C", "E"); },
    };
    const char* names[] = {"voorraadlijst, blad",        "historische voorraadlijst, blad",
                           "alle magazijnen, blad",      "economische voorraad, blad",
                           "min/max, blad",              "incourante voorraad, blad",
                           "omzetsnelheid, blad"};
    for (std::size_t i = 0; i < std::size(runs); ++i) row(names[i], to_sheet(driver, runs[i]), scan_ms);
  }

  // The price history: two changes for each of the first articles, dated in 2025; then a
  // pending price and a minimum above its stock on every articles_/pending_-th article.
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
        ART.MINIMUMVOORRAAD = 1000;  // under its minimum: on the min/max list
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
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_P(ValuationBenchmark, Figures) {
  if (IsSkipped()) return;
  seed();
  seed_prices();
  long long lines = 0;
  const double scan_ms = best_of(rounds_, [&] { lines = scan(); });
  row("scan voorraadregels", scan_ms, scan_ms, std::to_string(lines) + " regels");
  reports(scan_ms);
  revaluation(scan_ms);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ValuationBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
