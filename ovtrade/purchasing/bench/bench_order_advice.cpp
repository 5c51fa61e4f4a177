// What the order advice (`ReportBesteladvies`) costs over 1,000,000 articles of 100 suppliers,
// a quarter of them with a minimum stock (those with a received line and the supplier's row
// with a packing), to a sheet: its time, the growth of the memory it holds at its peak
// (tests/bench_memory.h) and the ratio to reading the same article rows alone; at half the
// articles and at all of them, so that memory which grows with the rows shows. Aim: a ratio of
// at most 2, and memory that does not grow with the articles. On the embedded store, and on
// the PostgreSQL test server when OVRIM_TEST_PG is set. OVRIM_BENCH_SMALL=1 runs it in seconds
// (tests/bench_size.h): 1,000 and 2,000 articles; OVRIM_BENCH_ARTICLES=n runs n/2 and n. Run by
// hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_order_advice
//   build/ovtrade/bench_order_advice
//   source tools/pg.sh && pg_start && build/ovtrade/bench_order_advice

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_bench.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/purchasing/order_advice.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/process_manager.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"

namespace ovtrade::testing {
namespace {

using ovtest::BenchClock;
using ovtest::ms_since;

constexpr int suppliers = 100;

std::string article_code(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "ART%07d", i);
  return text;
}

class OrderAdviceBenchmark : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    driver_.reset();
    driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(60));
    rt::ui::ProcessManager::set_first_tick_waits(false);
    GLO::ADMINVALUTA = "EUR";
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    TradeTest::TearDown();
  }

  // Rows `from` to `to` of one table, each filled by `fill(i)`, in transactions of 100,000.
  void store_rows(rt::FileManager& file, int from, int to, const std::function<bool(int)>& fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    constexpr int batch = 100000;
    for (int start = from; start < to; start += batch) {
      rt::Transaction t({&file}, std::chrono::seconds(600));
      store_->connection().defer_write_answers();
      for (int i = start; i < std::min(to, start + batch); ++i) {
        file.buffer().clear();
        if (!fill(i)) continue;
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok) << i;
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
    if (!data_server_schema_.empty()) ovtest::settle_data_server(false);
  }

  void seed_suppliers() {
    store_rows(*Access::VALUTA, 0, 1, [](int) {
      VAL.CODE = "EUR";
      VAL.KOERS = rt::Decimal(1);
      return true;
    });
    store_rows(*Access::RELATIE, 1, suppliers + 1, [](int i) {
      REL.NUMMER = i;
      REL.SOORT = "C";
      REL.NAAM = "Leverancier " + std::to_string(i);
      REL.LEVERTIJD = static_cast<std::int16_t>(i % 10);
      return true;
    });
  }

  // Articles `from` to `to`: every fourth with a minimum, a received line and its supplier's row.
  void seed_articles(int from, int to) {
    store_rows(*Access::ARTIKEL, from, to, [](int i) {
      ART.CODE = article_code(i);
      ART.OMSCHRIJVING = "Artikel " + std::to_string(i);
      ART.LEVERANCIER = i % suppliers + 1;
      ART.VOORRAAD = 1;
      ART.MINIMUMVOORRAAD = i % 4 == 0 ? 20 : 0;
      ART.MAXIMUMVOORRAAD = i % 8 == 0 ? 60 : 0;
      ART.GROEP = static_cast<std::int16_t>(i % 50);
      return true;
    });
    store_rows(*Access::REGEL, from, to, [](int i) {
      if (i % 4 != 0) return false;
      // A document holds at most 999 lines.
      REG.INKOOPID = i / 900 + 1;
      REG.INKOOPREGEL = rt::Decimal(i % 900 + 1);
      REG.ARTIKEL = article_code(i);
      REG.MAGAZIJN = 1;
      REG.MAGAZIJNDATUM = rt::make_date(2026, 1, 5);
      REG.GELEVERD = rt::Decimal(i % 40);
      return true;
    });
    store_rows(*Access::PRIJSINKOOP, from, to, [](int i) {
      if (i % 4 != 0) return false;
      PRI.RELATIE = i % suppliers + 1;
      PRI.ARTIKEL = article_code(i);
      PRI.VALUTA = "EUR";
      PRI.STAFFELS = "G";
      PRI.BESTELVERPAKKING = 6;
      PRI.BESTELCODE = "B" + std::to_string(i);
      return true;
    });
  }

  struct Timed {
    double ms = 0, peak_mb = 0;
  };

  Timed timed(const std::function<void()>& f) {
    ovtest::PeakMemory peak;
    const auto start = BenchClock::now();
    driver_->start("stap", [&f] {
      f();
      return 0;
    }).result();
    return {ms_since(start), peak.growth_mb()};
  }

  // The advice's rows alone: every article in code order, each put in the buffers.
  static std::int64_t read_rows() {
    rt::View view(*Access::ARTIKEL);
    view.order(&ART.CodeKey);
    return ovcodes::testing::read_view(view);
  }

  Timed to_sheet() {
    const Timed t = timed([] { ReportBesteladvies(0, 0, 0, "E"); });
    ovcodes::testing::remove_opened_sheet(*opener_);
    return t;
  }

  void measure(int articles) {
    const int rounds = ovtest::bench_small() ? 1 : 2;
    std::printf("besteladvies over %d artikelen (%s), beste van %d:\n", articles,
                data_server_schema_.empty() ? "ingebed" : "PostgreSQL", rounds);
    double reading = 1e18;
    std::int64_t rows = 0;
    Timed sheet{1e18, 0};
    for (int round = 0; round < rounds; ++round) {
      reading = std::min(reading, timed([&rows] { rows = read_rows(); }).ms);
      const Timed t = to_sheet();
      sheet.ms = std::min(sheet.ms, t.ms);
      sheet.peak_mb = std::max(sheet.peak_mb, t.peak_mb);
    }
    std::printf("  %-24s %9.0f ms  %lld artikelen\n", "rijen lezen", reading, static_cast<long long>(rows));
    std::printf("  %-24s %9.0f ms  verhouding %5.2f  piek +%.1f MB\n", "naar xlsx", sheet.ms, sheet.ms / reading,
                sheet.peak_mb);
    std::fflush(stdout);
  }

  void sizes() {
    // OVRIM_BENCH_ARTICLES: a size between the small and the full one, to see where time goes.
    const char* asked = std::getenv("OVRIM_BENCH_ARTICLES");
    const int articles = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : ovtest::bench_size(1000000, 2000);
    seed_suppliers();
    seed_articles(0, articles / 2);
    measure(articles / 2);
    seed_articles(articles / 2, articles);
    measure(articles);
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(OrderAdviceBenchmark, Embedded) { sizes(); }

TEST_F(OrderAdviceBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
