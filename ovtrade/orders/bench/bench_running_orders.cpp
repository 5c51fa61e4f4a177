// What the running orders report (`ReportLopendeOrders`) costs over 100,000 open orders of 10
// lines (one in ten in dollars, one in five a backorder, every fourth line already on a slip):
// orders and backorders ("Beide") to a sheet, the short list to a sheet, and the full list to
// PDF (its pages made into the print preview, then written by the PDF writer). Each step
// prints its time, the growth of the memory it holds at its peak (the anonymous resident
// memory, tests/bench_memory.h) and the ratio to reading the same rows alone through the
// report's view; at half the orders and at all of them, so that memory which grows with the
// rows shows. Aim: a ratio of at most 2, and memory that does not grow with the rows.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 500 and 1,000 orders. Run by
// hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_running_orders
//   QT_QPA_PLATFORM=offscreen build/ovtrade/bench_running_orders
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovtrade/bench_running_orders

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_bench.h"
#include "ovtrade/orders/running_orders.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"

namespace ovtrade::testing {
namespace {

using ovcodes::testing::StepCost;

constexpr int lines_per_order = 10, customers = 1000;
const char* const regions[] = {"AB", "CD", "EF", "GH"};

class RunningOrdersBenchmark : public ovcodes::testing::ReportBenchmark<TradeTest> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    start_reports();
    GLO::ADMINMUNT = "E";
  }
  void TearDown() override {
    stop_reports();
    TradeTest::TearDown();
  }

  void seed_codes() {
    store_rows(*Access::VALUTA, 0, 2, [](int i) {
      VAL.CODE = i == 0 ? "EUR" : "USD";
      VAL.MUNT = i == 0 ? "E" : "$";
      VAL.KOERS = i == 0 ? rt::Decimal(1) : rt::Decimal::from_scaled(912345, 6);
    });
    store_rows(*Access::RAYON, 0, 4, [](int i) {
      RAY.CODE = regions[i];
      RAY.NAAM = std::string("Rayon ") + regions[i];
    });
    store_rows(*Access::RELATIE, 1, customers + 1, [](int i) {
      REL.NUMMER = i;
      REL.SOORT = "D";
      REL.NAAM = "Klant " + std::to_string(i);
      REL.PLAATS = "Plaats " + std::to_string(i % 97);
    });
  }

  // Orders `from` to `to` (numbered from 1) with their lines.
  void seed_orders(int from, int to) {
    store_rows(*Access::VERKOOPORDER, from, to, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      VKO.NUMMER = i + 1;
      VKO.STATUS = i % 5 == 0 ? 5 : 4;
      VKO.RELATIE = static_cast<std::int32_t>(h % customers + 1);
      VKO.VALUTA = i % 10 == 3 ? "USD" : "EUR";
      VKO.RAYON = regions[(h >> 8) % 4];
      VKO.REFERENTIE = "Referentie " + std::to_string(i);
      VKO.OPMERKING = "Opmerking";
      VKO.DATUM = rt::make_date(2026, 1, 1) + static_cast<rt::DateNum>(h % 300);
      VKO.LEVERDATUM = rt::make_date(2026, 11, 1) + static_cast<rt::DateNum>(h % 60);
    });
    store_rows(*Access::REGEL, from * lines_per_order, to * lines_per_order, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      REG.VERKOOPORDER = i / lines_per_order + 1;
      REG.VERKOOPORDERREGEL = i % lines_per_order + 1;
      if (i % 4 == 1) {
        REG.VERKOOPPAKBON = i / lines_per_order + 1;
        REG.VERKOOPPAKBONREGEL = i % lines_per_order + 1;
      }
      REG.ARTIKEL = "ART" + std::to_string(h % 5000);
      REG.OMSCHRIJVING = "Artikel " + std::to_string(h % 5000);
      REG.BESTELD = static_cast<int>(h % 20 + 1);
      REG.PRIJS = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 10000 + 100), 2);
      REG.KORTING = static_cast<int>(h % 3 * 5);
      REG.BEDRAG = rt::Decimal::from_scaled(static_cast<std::int64_t>((h % 10000 + 100) * (h % 20 + 1)), 2);
    });
  }

  // The report's rows alone: its view read page by page, each row put in the buffers.
  static std::int64_t read_rows() {
    rt::View view(*Access::REGEL);
    ovtrade::orders::running_orders_view(view, {.first = 4, .last = 5});
    return ovcodes::testing::read_view(view);
  }

  StepCost to_sheet(std::uint8_t short_list) {
    return ReportBenchmark::to_sheet([short_list] { ReportLopendeOrders(4, 5, short_list, 0, "", 0, 0, "E"); });
  }

  StepCost to_pdf() {
    return ReportBenchmark::to_pdf("lopende-orders.pdf", "Lopende orders",
                                   [] { ReportLopendeOrders(4, 5, 0, 0, "", 0, 0, "P"); });
  }

  void measure(int orders) {
    const int rounds = ovcodes::testing::report_rounds();
    std::printf("%d lopende orders van %d regels (%s), beste van %d:\n", orders, lines_per_order, store_name(),
                rounds);
    double reading = 1e18;
    std::int64_t rows = 0;
    StepCost sheet, short_sheet, pdf;
    for (int round = 0; round < rounds; ++round) {
      reading = std::min(reading, timed([&rows] { rows = read_rows(); }).ms);
      sheet.keep_best(to_sheet(0));
      short_sheet.keep_best(to_sheet(1));
      pdf.keep_best(to_pdf());
    }
    ovcodes::testing::print_reading(24, "rijen lezen", reading, rows);
    for (const auto& [what, t] : {std::pair{"naar xlsx", sheet}, std::pair{"verkort naar xlsx", short_sheet},
                                  std::pair{"naar pdf", pdf}})
      ovcodes::testing::print_step(24, what, t, reading);
    std::fflush(stdout);
  }

  void sizes() {
    const int orders = ovtest::bench_size(100000, 1000);
    seed_codes();
    seed_orders(0, orders / 2);
    measure(orders / 2);
    seed_orders(orders / 2, orders);
    measure(orders);
  }
};

TEST_F(RunningOrdersBenchmark, Embedded) { sizes(); }

TEST_F(RunningOrdersBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
