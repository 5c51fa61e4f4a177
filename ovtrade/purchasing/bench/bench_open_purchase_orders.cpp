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
#include <cstdint>
#include <cstdio>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_bench.h"
#include "ovtrade/purchasing/open_purchase_orders.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"

namespace ovtrade::testing {
namespace {

using ovcodes::testing::StepCost;
using rt::Decimal;

constexpr int lines_per_order = 11, suppliers = 1000, first_supplier = 70000;

class OpenPurchaseOrdersBenchmark : public ovcodes::testing::ReportBenchmark<TradeTest> {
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

  // The report's rows alone: its view read page by page, each row put in the buffers.
  static std::int64_t read_rows() {
    rt::View view(*Access::REGEL);
    ovtrade::purchasing::open_purchase_orders_view(view, ovtrade::purchasing::status_to_place,
                                                   ovtrade::purchasing::status_to_receive, 0);
    return ovcodes::testing::read_view(view);
  }

  StepCost to_sheet() {
    return ReportBenchmark::to_sheet([] { ReportLopendeInkoopOrders(0, 0, 0, "E"); });
  }

  StepCost to_pdf(std::uint8_t summary) {
    return ReportBenchmark::to_pdf("lopende-inkooporders.pdf", "Lopende inkooporders",
                                   [summary] { ReportLopendeInkoopOrders(0, summary, 0, "P"); });
  }

  void measure(int orders) {
    const int rounds = ovcodes::testing::report_rounds();
    std::printf("%d inkooporders van %d regels (%s), beste van %d:\n", orders, lines_per_order,
                store_name(), rounds);
    double reading = 1e18;
    std::int64_t rows = 0;
    StepCost sheet, pdf, summary_pdf;
    for (int round = 0; round < rounds; ++round) {
      reading = std::min(reading, timed([&rows] { rows = read_rows(); }).ms);
      sheet.keep_best(to_sheet());
      pdf.keep_best(to_pdf(0));
      summary_pdf.keep_best(to_pdf(1));
    }
    ovcodes::testing::print_reading(24, "rijen lezen", reading, rows);
    for (const auto& [what, t] : {std::pair{"naar xlsx", sheet}, std::pair{"naar pdf", pdf},
                                  std::pair{"verkort naar pdf", summary_pdf}})
      ovcodes::testing::print_step(24, what, t, reading);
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
};

TEST_F(OpenPurchaseOrdersBenchmark, Embedded) { sizes(); }

TEST_F(OpenPurchaseOrdersBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
