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
#include <cstdint>
#include <cstdio>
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
#include "ovcodes/tests/report_bench.h"
#include "ovtrade/purchasing/supplier_purchases.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"

namespace ovtrade::testing {
namespace {

using ovcodes::testing::StepCost;

constexpr int lines_per_order = 500, articles = 5000;
constexpr std::int32_t supplier = 500, other = 501;
const rt::DateNum from = rt::make_date(2026, 1, 1), to = rt::make_date(2026, 12, 31);

class SupplierPurchasesBenchmark : public ovcodes::testing::ReportBenchmark<TradeTest> {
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

  // The run's lines alone: its view read page by page, each line put in the buffers.
  static std::int64_t read_rows() {
    rt::View view(*Access::REGEL);
    purchasing::supplier_lines_view(view, supplier, from, to, 0);
    return ovcodes::testing::read_view(view);
  }

  StepCost to_sheet() {
    return ReportBenchmark::to_sheet([] { ProcessInkoopArtikelen(supplier, from, to, "E", "G", 0, 0); });
  }

  StepCost to_pdf() {
    return ReportBenchmark::to_pdf("inkopen.pdf", "Inkopen per leverancier",
                                   [] { ProcessInkoopArtikelen(supplier, from, to, "P", "G", 0, 0); });
  }

  void measure(int lines) {
    const int rounds = ovcodes::testing::report_rounds();
    std::printf("%d inkoopregels van een leverancier (%s), beste van %d:\n", lines,
                store_name(), rounds);
    double reading = 1e18;
    std::int64_t rows = 0;
    StepCost sheet, pdf;
    for (int round = 0; round < rounds; ++round) {
      reading = std::min(reading, timed([&rows] { rows = read_rows(); }).ms);
      sheet.keep_best(to_sheet());
      pdf.keep_best(to_pdf());
    }
    ovcodes::testing::print_reading(24, "regels lezen", reading, rows);
    for (const auto& [what, t] : {std::pair{"naar xlsx", sheet}, std::pair{"per groep naar pdf", pdf}})
      ovcodes::testing::print_step(24, what, t, reading);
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
};

TEST_F(SupplierPurchasesBenchmark, Embedded) { sizes(); }

TEST_F(SupplierPurchasesBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
