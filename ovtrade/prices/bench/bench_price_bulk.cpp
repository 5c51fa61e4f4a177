// What the bulk price change costs: +5 % over 1,000,000 sales prices and 200,000 net-price
// agreements of one currency (every article with a usual supplier, every price and agreement
// with two breaks), both walks in one transaction as the options window runs them, each with
// its progress window. It prints the time of the run, the time of the same change written with
// the driver's own statements in one transaction (the rows read page by page through the same
// key and range, each written back with the store's update, no managers, rules, messages or
// windows), their ratio, and the memory the run holds at its peak (anonymous memory,
// tests/bench_memory.h) with the shops' channels off. Aim: a ratio of at most 2 and memory that
// does not grow with the rows. On the embedded store, and on the PostgreSQL test server when
// OVRIM_TEST_PG is set. OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 5,000
// prices and 1,000 agreements; OVRIM_BENCH_PRICES=n another number of prices, with a fifth as
// many agreements (a size the data server loads and runs in minutes). Run by hand on a quiet
// machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_price_bulk
//   build/ovtrade/bench_price_bulk
//   source tools/pg.sh && pg_start && build/ovtrade/bench_price_bulk   # also PostgreSQL
//   OVRIM_BENCH_PRICES=500000 build/ovtrade/bench_price_bulk --gtest_filter='*DataServer'

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/price_change.h"
#include "ovtrade/prices/prijs_bulk.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"

namespace ovtrade::testing {
namespace {

using ovtest::BenchClock;
using ovtest::ms_since;
using rt::data::Status;

int sized(int full, int small, int fifths) {
  const char* asked = std::getenv("OVRIM_BENCH_PRICES");
  const int n = asked != nullptr ? std::atoi(asked) : 0;
  return n > 0 ? n * fifths / 5 : ovtest::bench_size(full, small);
}
const int prices = sized(1000000, 5000, 5);
const int agreements = sized(200000, 1000, 1);
constexpr int suppliers = 50;

// The factor and the rounding step of the change.
struct PriceBulkChange {
  rt::Decimal factor, step;
};

class PriceBulkBenchmark : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    GLO::ADMINVALUTA = "EUR";
    // A run over a million rows takes longer than a test waits for a window.
    driver_.reset();
    driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(30));
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    TradeTest::TearDown();
  }

  static std::string code(int i) { return "ART" + std::to_string(1000000 + i); }

  // Stored through the store in one transaction: the seeding is not measured.
  void seed() {
    rt::FileManager& rel = *Access::RELATIE;
    rt::FileManager& art = *Access::ARTIKEL;
    rt::FileManager& prv = *Access::PRIJSVERKOOP;
    rt::FileManager& pra = *Access::PRIJSAFSPRAAK;
    for (rt::FileManager* f : {&rel, &art, &prv, &pra}) ASSERT_EQ(f->open(), rt::Severity::Benign);
    {
      rt::Transaction t({&rel, &art, &prv, &pra}, std::chrono::seconds(600));
      store_->connection().defer_write_answers();
      rt::data::RowId id = 0;
      for (int s = 0; s < suppliers; ++s) {
        REL.clear();
        REL.NUMMER = 500 + s;
        REL.SOORT = "C";
        REL.VALUTA = s % 5 == 0 ? "USD" : "";
        ASSERT_EQ(rel.table_store()->insert(REL, id), Status::Ok);
      }
      for (int i = 0; i < prices; ++i) {
        ART.clear();
        ART.CODE = code(i);
        ART.GROEP = static_cast<std::int16_t>(1 + i % 40);
        ART.LEVERANCIER = 500 + i % suppliers;
        ASSERT_EQ(art.table_store()->insert(ART, id), Status::Ok);
        PRV.clear();
        PRV.ARTIKEL = code(i);
        PRV.VALUTA = "EUR";
        PRV.PRIJS = rt::Decimal::from_scaled(1000 + i % 99000, 2);
        PRV.STAFFELS = "P";
        PRV.STAFFEL2 = 10;
        PRV.PRIJS2 = rt::Decimal::from_scaled(900 + i % 90000, 2);
        PRV.STAFFEL3 = 100;
        PRV.PRIJS3 = rt::Decimal::from_scaled(800 + i % 80000, 2);
        ASSERT_EQ(prv.table_store()->insert(PRV, id), Status::Ok);
        if (i < agreements) {
          PRA.clear();
          PRA.RELATIE = 10 + i % 1000;
          PRA.VALUTA = "EUR";
          PRA.ARTIKEL = code(i);
          PRA.PRIJS = rt::Decimal::from_scaled(950 + i % 90000, 2);
          PRA.STAFFELS = "P";
          PRA.STAFFEL2 = 20;
          PRA.PRIJS2 = rt::Decimal::from_scaled(850 + i % 80000, 2);
          ASSERT_EQ(pra.table_store()->insert(PRA, id), Status::Ok);
        }
      }
      ASSERT_EQ(t.commit(), Status::Ok);
    }
    for (rt::FileManager* f : {&rel, &art, &prv, &pra}) f->close();
    ovtest::settle_data_server(true);
  }

  // The same change with the driver's statements: each row of the currency read page by page
  // and written back, in one transaction.
  static std::int64_t by_hand(const PriceBulkChange& change) {
    std::int64_t rows = 0;
    rt::FileManager& prv = *Access::PRIJSVERKOOP;
    rt::FileManager& pra = *Access::PRIJSAFSPRAAK;
    prv.open();
    pra.open();
    {
      rt::Transaction t({&prv, &pra}, std::chrono::seconds(60));
      const auto walk = [&rows, &change](rt::FileManager& f, rt::Record& buffer, const rt::Key& key,
                                         rt::FieldBase& valuta, std::initializer_list<rt::DecimalField*> fields) {
        rt::View view(f);
        view.order(&key);
        buffer.clear();
        valuta.set_text("EUR");
        view.range(1);
        view.open();
        constexpr int page = 64;
        for (Status st = view.first(page); st == Status::Ok;) {
          for (int i = 0; i < view.size(); ++i) {
            view.load(i);
            for (rt::DecimalField* p : fields) *p = ovlogic::changed_price(p->value(), change.factor, change.step);
            f.table_store()->update(view.id(i), buffer, &view.row(i));
            ++rows;
          }
          if (view.size() < page) break;
          st = view.after(view.position(view.size() - 1), page);
        }
        view.close();
      };
      walk(prv, PRV, PRV.ValutaKey, PRV.VALUTA, {&PRV.PRIJS, &PRV.PRIJS2, &PRV.PRIJS3, &PRV.PRIJS4});
      walk(pra, PRA, PRA.ValutaKey, PRA.VALUTA, {&PRA.PRIJS, &PRA.PRIJS2, &PRA.PRIJS3, &PRA.PRIJS4});
      t.commit();
    }
    pra.close();
    prv.close();
    return rows;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto start = BenchClock::now();
    seed();
    std::printf("%s: %d prices and %d agreements stored in %.1f s\n", store, prices, agreements, ms_since(start) / 1000);
    // Runs start at once, as in the program; the driver holds them a tick for the tests.
    rt::ui::ProcessManager::set_first_tick_waits(false);

    const PriceBulkChange change{ovlogic::price_change_factor(rt::Decimal(5)), rt::Decimal::from_scaled(1, 2)};
    auto at = BenchClock::now();
    const std::int64_t hand_rows = driver_->start("by hand", [&change] { return by_hand(change); }).result();
    const double hand_ms = ms_since(at);

    ovtest::PeakMemory peak;
    at = BenchClock::now();
    const BulkUitkomst u = driver_->start("PresetPrijsVerkoopBulk", [] {
      return run_prijs_bulk(BulkPrijs{.valuta = "EUR", .percentage = rt::Decimal(5)}, true);
    }).result();
    const double run_ms = ms_since(at);
    const double grew = peak.growth_mb();
    EXPECT_EQ(u.einde, BulkEinde::Klaar);
    EXPECT_EQ(u.prijzen + u.afspraken, hand_rows);
    std::printf("%s: %lld prices and %lld agreements | by hand %.0f ms | the run %.0f ms | ratio %.2f | memory at its "
                "peak +%.1f MB\n",
                store, static_cast<long long>(u.prijzen), static_cast<long long>(u.afspraken), hand_ms, run_ms,
                run_ms / hand_ms, grew);
  }
};

TEST_F(PriceBulkBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(PriceBulkBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovtrade::testing
