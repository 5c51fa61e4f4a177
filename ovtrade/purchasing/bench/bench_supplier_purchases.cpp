// What purchases per supplier (`ProcessInkoopArtikelen`) costs over 500,000 received lines of
// one supplier (orders of 500 lines on 5,000 articles, one order in ten in dollars at its own
// rate) among 100,000 lines of another: to the sheet, and printed by article group to PDF (the
// pages made into the print preview, then written by the PDF writer). Each step prints its
// time, the growth of the memory it holds at its peak (tests/bench_memory.h) and the ratio to
// reading the same lines alone through the run's view; at half the lines and at all of them, so
// that memory which grows with the lines rather than the articles shows. Aim: a ratio of at
// most 2. On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h). Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_supplier_purchases
//   QT_QPA_PLATFORM=offscreen build/ovtrade/bench_supplier_purchases
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovtrade/bench_supplier_purchases

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/purchasing/supplier_purchases.h"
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

constexpr int lines_per_order = 500, articles = 5000;
constexpr std::int32_t supplier = 500, other = 501;
const rt::DateNum from = rt::make_date(2026, 1, 1), to = rt::make_date(2026, 12, 31);

class SupplierPurchasesBenchmark : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    // A run over half a million lines outlasts the driver's usual patience.
    driver_.reset();
    driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(60));
    rt::ui::ProcessManager::set_first_tick_waits(false);
    GLO::USERNAME = "Jan Jansen";
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    GLO::USERNAME = "";
    TradeTest::TearDown();
  }

  // Rows `from` to `to` of one table, each filled by `fill(i)`, in transactions of 100,000.
  void store_rows(rt::FileManager& file, int first, int last, const std::function<void(int)>& fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    constexpr int batch = 100000;
    for (int start = first; start < last; start += batch) {
      rt::Transaction t({&file}, std::chrono::seconds(600));
      store_->connection().defer_write_answers();
      for (int i = start; i < std::min(last, start + batch); ++i) {
        file.buffer().clear();
        fill(i);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok) << i;
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
    if (!data_server_schema_.empty()) ovtest::settle_data_server(false);
  }

  void seed_codes() {
    store_rows(*Access::VALUTA, 0, 2, [](int i) {
      VAL.CODE = i == 0 ? "EUR" : "USD";
      VAL.MUNT = i == 0 ? "E" : "$";
      VAL.KOERS = i == 0 ? rt::Decimal(1) : rt::Decimal::from_scaled(912345, 6);
    });
    store_rows(*Access::RELATIE, 0, 2, [](int i) {
      REL.NUMMER = i == 0 ? supplier : other;
      REL.SOORT = "C";
      REL.NAAM = "Leverancier " + std::to_string(i);
    });
    store_rows(*Access::GROEP, 1, 21, [](int i) {
      GRP.NUMMER = static_cast<std::int16_t>(i);
      GRP.SOORT = "A";
      GRP.NAAM = "Groep " + std::to_string(i);
    });
    store_rows(*Access::ARTIKEL, 0, articles, [](int i) {
      ART.CODE = "ART" + std::to_string(i);
      ART.OMSCHRIJVING = "Artikel " + std::to_string(i);
      ART.GROEP = static_cast<std::int16_t>(i % 20 + 1);
      ART.EENHEID = "kg";
    });
  }

  // Orders numbered from `first` to `last` (exclusive), of `relation`, with their lines.
  void seed_orders(int first, int last, std::int32_t relation) {
    store_rows(*Access::INKOOPORDER, first, last, [relation](int i) {
      IKO.ID = i + 1;
      IKO.NUMMER = i + 1;
      IKO.RELATIE = relation;
      IKO.STATUS = 9;
      IKO.VALUTA = i % 10 == 3 ? "USD" : "EUR";
      IKO.KOERS = i % 10 == 3 ? rt::Decimal::from_scaled(11, 1) : rt::Decimal(0);
    });
    store_rows(*Access::REGEL, first * lines_per_order, last * lines_per_order, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      REG.INKOOPID = i / lines_per_order + 1;
      REG.INKOOPREGEL = i % lines_per_order + 1;
      REG.ARTIKEL = "ART" + std::to_string(h % articles);
      REG.GELEVERD = static_cast<int>(h % 20 + 1);
      REG.BEDRAG = rt::Decimal::from_scaled(static_cast<std::int64_t>((h % 10000 + 100) * (h % 20 + 1)), 2);
      REG.MAGAZIJNDATUM = from + static_cast<rt::DateNum>(h % 300);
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

  // The run's lines alone: its view read page by page, each line put in the buffers.
  static std::int64_t read_rows() {
    rt::View view(*Access::REGEL);
    purchasing::supplier_lines_view(view, supplier, from, to, 0);
    EXPECT_EQ(view.open(), rt::data::Status::Ok);
    std::int64_t rows = 0;
    constexpr int page = 64;
    rt::data::Status s = view.first(page);
    while (s == rt::data::Status::Ok && view.size() > 0) {
      rows += view.size();
      for (int i = 0; i < view.size(); ++i) view.load(i);
      if (view.size() < page) break;
      s = view.after(view.position(view.size() - 1), page);
    }
    view.close();
    return rows;
  }

  Timed to_sheet() {
    const Timed t = timed([] { ProcessInkoopArtikelen(supplier, from, to, "E", "G", 0, 0); });
    EXPECT_EQ(opener_->opened().size(), 1u);
    for (const auto& file : opener_->opened()) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    opener_->clear();
    return t;
  }

  Timed to_pdf() {
    const std::filesystem::path pdf = folder_ / "inkopen.pdf";
    ovtest::PeakMemory peak;
    const auto start = BenchClock::now();
    {
      ovcodes::testing::PdfFrontEnd front(pdf);
      auto run = driver_->start("pdf", [] {
        ProcessInkoopArtikelen(supplier, from, to, "P", "G", 0, 0);
        return 0;
      });
      rt::ui::testing::Screen preview = driver_->wait_for("Afdrukvoorbeeld Inkopen per leverancier");
      preview.press("?Pdf");
      preview.press("?Sluiten");
      run.result();
    }
    const Timed t{ms_since(start), peak.growth_mb()};
    EXPECT_TRUE(std::filesystem::exists(pdf));
    std::error_code ec;
    std::filesystem::remove(pdf, ec);
    return t;
  }

  void measure(int lines) {
    const int rounds = ovtest::bench_small() ? 1 : 2;
    std::printf("%d inkoopregels van een leverancier (%s), beste van %d:\n", lines,
                data_server_schema_.empty() ? "ingebed" : "PostgreSQL", rounds);
    double reading = 1e18;
    std::int64_t rows = 0;
    Timed sheet{1e18, 0}, pdf{1e18, 0};
    const auto keep = [](Timed& best, const Timed& t) {
      best.ms = std::min(best.ms, t.ms);
      best.peak_mb = std::max(best.peak_mb, t.peak_mb);
    };
    for (int round = 0; round < rounds; ++round) {
      reading = std::min(reading, timed([&rows] { rows = read_rows(); }).ms);
      keep(sheet, to_sheet());
      keep(pdf, to_pdf());
    }
    std::printf("  %-24s %9.0f ms  %lld regels\n", "regels lezen", reading, static_cast<long long>(rows));
    for (const auto& [what, t] : {std::pair{"naar xlsx", sheet}, std::pair{"per groep naar pdf", pdf}})
      std::printf("  %-24s %9.0f ms  verhouding %5.2f  piek +%.1f MB\n", what, t.ms, t.ms / reading, t.peak_mb);
    std::fflush(stdout);
  }

  void sizes() {
    const int orders = ovtest::bench_size(1000, 8);
    seed_codes();
    seed_orders(orders, orders + orders / 5, other);
    seed_orders(0, orders / 2, supplier);
    measure(orders / 2 * lines_per_order);
    seed_orders(orders / 2, orders, supplier);
    measure(orders * lines_per_order);
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(SupplierPurchasesBenchmark, Embedded) { sizes(); }

TEST_F(SupplierPurchasesBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
