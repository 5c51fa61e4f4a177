// What the open purchase orders report (`ReportLopendeInkoopOrders`) costs over 200,000 open
// lines: 22,000 orders of 11 lines to 1,000 suppliers (one in four still to place, the rest to
// receive, one in ten in dollars), every eleventh order already processed and every order's
// last line already received, both left out. The lines to a sheet (19 columns), the full list
// and the summary (a line per order) to PDF (the pages made into the print preview, then
// written by the PDF writer). Each step prints its time, the growth of the memory it holds at
// its peak (the anonymous resident memory, tests/bench_memory.h) and the ratio to reading the
// same rows alone through the report's view; at half the orders and at all of them, so that
// memory which grows with the rows shows. Aim: a ratio of at most 2, and memory that does not
// grow with the rows. On the embedded store, and on the PostgreSQL test server when
// OVRIM_TEST_PG is set. OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 110 and
// 220 orders. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_open_purchase_orders
//   QT_QPA_PLATFORM=offscreen build/ovtrade/bench_open_purchase_orders
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovtrade/bench_open_purchase_orders

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/purchasing/open_purchase_orders.h"
#include "ovtrade/purchasing/purchase_order.h"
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
using rt::Decimal;

constexpr int lines_per_order = 11, suppliers = 1000, first_supplier = 70000;

class OpenPurchaseOrdersBenchmark : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    // A run over 200,000 lines outlasts the driver's usual patience.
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
  void store_rows(rt::FileManager& file, int from, int to, const std::function<void(int)>& fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    constexpr int batch = 100000;
    for (int start = from; start < to; start += batch) {
      rt::Transaction t({&file}, std::chrono::seconds(600));
      store_->connection().defer_write_answers();
      for (int i = start; i < std::min(to, start + batch); ++i) {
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
      VAL.KOERS = i == 0 ? Decimal(1) : Decimal::from_scaled(912345, 6);
    });
    store_rows(*Access::RELATIE, 0, suppliers, [](int i) {
      REL.NUMMER = first_supplier + i;
      REL.SOORT = "C";
      REL.NAAM = "Leverancier " + std::to_string(i);
      REL.PLAATS = "Plaats " + std::to_string(i % 97);
    });
  }

  // Orders `from` to `to` (ids from 1) with their lines.
  void seed_orders(int from, int to) {
    store_rows(*Access::INKOOPORDER, from, to, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      IKO.ID = i + 1;
      IKO.NUMMER = i + 1;
      IKO.VOLGNUMMER = static_cast<std::uint8_t>(i % 3);
      IKO.STATUS = i % 11 == 10 ? ovtrade::purchasing::status_processed
                   : i % 4 == 0 ? ovtrade::purchasing::status_to_place
                                : ovtrade::purchasing::status_to_receive;
      IKO.RELATIE = static_cast<std::int32_t>(first_supplier + h % suppliers);
      IKO.VALUTA = i % 10 == 3 ? "USD" : "EUR";
      IKO.REFERENTIE = "Referentie " + std::to_string(i);
      IKO.OPMERKING = "Opmerking";
      IKO.DATUM = rt::make_date(2026, 1, 1) + static_cast<rt::DateNum>(h % 300);
      IKO.LEVERDATUM = rt::make_date(2026, 11, 1) + static_cast<rt::DateNum>(h % 60);
    });
    store_rows(*Access::REGEL, from * lines_per_order, to * lines_per_order, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      const int line = i % lines_per_order + 1;
      REG.INKOOPID = i / lines_per_order + 1;
      REG.INKOOPREGEL = Decimal(line);
      if (line == lines_per_order) REG.MAGAZIJNDATUM = rt::make_date(2026, 3, 1);
      REG.ARTIKEL = "ART" + std::to_string(h % 5000);
      REG.OMSCHRIJVING = "Artikel " + std::to_string(h % 5000);
      REG.BESTELD = Decimal(static_cast<int>(h % 20 + 1));
      if (line % 3 == 0) REG.REEDSGELEVERD = Decimal(1);
      REG.PRIJS = Decimal::from_scaled(static_cast<std::int64_t>(h % 10000 + 100), 2);
      REG.KORTING = Decimal(static_cast<int>(h % 3 * 5));
      REG.BEDRAG = Decimal::from_scaled(static_cast<std::int64_t>((h % 10000 + 100) * (h % 20 + 1)), 2);
    });
  }

  struct Timed {
    double ms = 0, peak_mb = 0;
  };

  // Runs `f` on a procedure thread.
  Timed timed(const std::function<void()>& f) {
    ovtest::PeakMemory peak;
    const auto start = BenchClock::now();
    driver_->start("stap", [&f] {
      f();
      return 0;
    }).result();
    return {ms_since(start), peak.growth_mb()};
  }

  // The report's rows alone: its view read page by page, each row put in the buffers.
  static std::int64_t read_rows() {
    rt::View view(*Access::REGEL);
    ovtrade::purchasing::open_purchase_orders_view(view, ovtrade::purchasing::status_to_place,
                                                   ovtrade::purchasing::status_to_receive, 0);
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
    const Timed t = timed([] { ReportLopendeInkoopOrders(0, 0, 0, "E"); });
    EXPECT_EQ(opener_->opened().size(), 1u);
    for (const auto& file : opener_->opened()) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    opener_->clear();
    return t;
  }

  Timed to_pdf(std::uint8_t summary) {
    const std::filesystem::path pdf = folder_ / "lopende-inkooporders.pdf";
    ovtest::PeakMemory peak;
    const auto start = BenchClock::now();
    {
      ovcodes::testing::PdfFrontEnd front(pdf);
      auto run = driver_->start("pdf", [summary] {
        ReportLopendeInkoopOrders(0, summary, 0, "P");
        return 0;
      });
      rt::ui::testing::Screen preview = driver_->wait_for("Afdrukvoorbeeld Lopende inkooporders");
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

  void measure(int orders) {
    const int rounds = ovtest::bench_small() ? 1 : 2;
    std::printf("%d inkooporders van %d regels (%s), beste van %d:\n", orders, lines_per_order,
                data_server_schema_.empty() ? "ingebed" : "PostgreSQL", rounds);
    double reading = 1e18;
    std::int64_t rows = 0;
    Timed sheet{1e18, 0}, pdf{1e18, 0}, summary_pdf{1e18, 0};
    const auto keep = [](Timed& best, const Timed& t) {
      best.ms = std::min(best.ms, t.ms);
      best.peak_mb = std::max(best.peak_mb, t.peak_mb);
    };
    for (int round = 0; round < rounds; ++round) {
      reading = std::min(reading, timed([&rows] { rows = read_rows(); }).ms);
      keep(sheet, to_sheet());
      keep(pdf, to_pdf(0));
      keep(summary_pdf, to_pdf(1));
    }
    std::printf("  %-24s %9.0f ms  %lld regels\n", "rijen lezen", reading, static_cast<long long>(rows));
    for (const auto& [what, t] : {std::pair{"naar xlsx", sheet}, std::pair{"naar pdf", pdf},
                                  std::pair{"verkort naar pdf", summary_pdf}})
      std::printf("  %-24s %9.0f ms  verhouding %5.2f  piek +%.1f MB\n", what, t.ms, t.ms / reading, t.peak_mb);
    std::fflush(stdout);
  }

  void sizes() {
    const int orders = ovtest::bench_size(22000, 220);
    seed_codes();
    seed_orders(0, orders / 2);
    measure(orders / 2);
    seed_orders(orders / 2, orders);
    measure(orders);
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(OpenPurchaseOrdersBenchmark, Embedded) { sizes(); }

TEST_F(OpenPurchaseOrdersBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
