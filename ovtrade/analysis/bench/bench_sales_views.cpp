// What the sales views cost in a world of five years: 1,000,000 invoice lines on 200,000
// invoices of 20,000 customers, 100,000 articles of which 50,000 in stock, 10 warehouses and
// 300,000 lines of sales and purchase orders.
//
// The article total overview: its figures (the quantities per range and the history's sums per
// article, ovtrade::analysis::overview_sales) beside a GROUP BY written by hand on the same
// store, with the ratio; the whole run to its sheet over every stock article, and to PDF over
// one supplier's articles, timed apart. Aims: the figures under 2 s on the embedded store, at
// most 2 times the hand-written GROUP BY; memory growing with the articles, not the lines.
//
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set (there
// the hand-written GROUP BY is left out). OVRIM_BENCH_SMALL=1 runs it in seconds
// (tests/bench_size.h); OVRIM_BENCH_LINES=n runs n invoice lines and the rest of the world in
// proportion. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_sales_views
//   QT_QPA_PLATFORM=offscreen build/ovtrade/bench_sales_views
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovtrade/bench_sales_views

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_bench.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/analysis/article_overview.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/view.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovtrade::testing {
namespace {

using ovcodes::testing::StepCost;

std::string sales_article(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "ART%06d", i);
  return text;
}

struct World {
  int lines = 1000000, invoices = 200000, articles = 100000, customers = 20000, order_lines = 300000;
  static constexpr int suppliers = 100, warehouses = 10;
};

class SalesViewsBenchmark : public ovcodes::testing::ReportBenchmark<TradeTest> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    start_reports();
    const char* asked = std::getenv("OVRIM_BENCH_LINES");
    const int lines = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : ovtest::bench_size(1000000, 10000);
    w_.lines = lines;
    w_.invoices = std::max(1, lines / 5);
    w_.articles = std::max(100, lines / 10);
    w_.customers = std::max(10, lines / 50);
    w_.order_lines = std::max(10, lines * 3 / 10);
  }
  void TearDown() override {
    stop_reports();
    TradeTest::TearDown();
  }

  void seed() {
    const rt::DateNum first = rt::make_date(2020, 1, 1);
    const int days = rt::make_date(2024, 12, 31) - first + 1;
    store_rows(*Access::VALUTA, 0, 2, [](int i) {
      VAL.CODE = i == 0 ? "EUR" : "USD";
      VAL.MUNT = i == 0 ? "E" : "$";
      VAL.KOERS = i == 0 ? rt::Decimal(1) : *rt::Decimal::parse("0.9");
    });
    store_rows(*Access::MAGAZIJN, 1, World::warehouses + 1, [](int i) {
      MAG.NUMMER = i;
      MAG.NAAM = "Magazijn " + std::to_string(i);
      MAG.REGULIER = 1;
    });
    store_rows(*Access::RELATIE, 1, World::suppliers + w_.customers + 1, [](int i) {
      REL.NUMMER = i;
      REL.SOORT = i <= World::suppliers ? "C" : "D";
      REL.NAAM = (i <= World::suppliers ? "Leverancier " : "Klant ") + std::to_string(i);
      REL.VALUTA = i <= World::suppliers && i % 5 == 0 ? "USD" : "";
      REL.LEVERTIJD = static_cast<std::int16_t>(i % 10);
    });
    store_rows(*Access::ARTIKEL, 0, w_.articles, [](int i) {
      ART.CODE = sales_article(i);
      ART.OMSCHRIJVING = "Artikel " + std::to_string(i);
      ART.GROEP = static_cast<std::int16_t>(i % 50);
      ART.LEVERANCIER = i % World::suppliers + 1;
      ART.VOORRAAD = i % 2 == 0 ? 1 : 0;
      ART.MINIMUMVOORRAAD = i % 4 == 0 ? 20 : 0;
      ART.MAXIMUMVOORRAAD = i % 8 == 0 ? 60 : 0;
      ART.MAGAZIJNPRIJS = rt::Decimal(i % 90 + 1);
      ART.VLAG = static_cast<std::uint8_t>(i % 7);
    });
    store_rows(*Access::PRIJSINKOOP, 0, w_.articles, [](int i) {
      PRI.RELATIE = i % World::suppliers + 1;
      PRI.ARTIKEL = sales_article(i);
      PRI.VALUTA = (i % World::suppliers + 1) % 5 == 0 ? "USD" : "EUR";
      PRI.PRIJS = rt::Decimal(i % 80 + 1);
      PRI.STAFFELS = "G";
      PRI.BESTELVERHOUDING = i % 3 == 0 ? 6 : 0;
      PRI.BESTELAANTAL = 12;
    });
    store_rows(*Access::PRIJSVERKOOP, 0, w_.articles, [](int i) {
      PRV.ARTIKEL = sales_article(i);
      PRV.VALUTA = "EUR";
      PRV.PRIJS = rt::Decimal(i % 120 + 2);
      PRV.STAFFELS = "G";
    });
    store_rows(*Access::VERKOOPFACTUUR, 1, w_.invoices + 1, [&](int i) {
      VKF.ID = i;
      VKF.NUMMER = i;
      VKF.DATUM = first + static_cast<rt::DateNum>(static_cast<long long>(i) * days / (w_.invoices + 1));
      VKF.RELATIE = World::suppliers + 1 + i % w_.customers;
      VKF.VALUTA = i % 10 == 0 ? "USD" : "EUR";
      VKF.KOERS = i % 10 == 0 ? *rt::Decimal::parse("0.9") : rt::Decimal(1);
    });
    // Each invoice of five lines, articles spread so that an article's lines lie over the years.
    store_rows(*Access::REGEL, 0, w_.lines, [&](int i) {
      const int article = static_cast<int>((static_cast<long long>(i) * 7919) % w_.articles);
      REG.VERKOOPFACTUUR = i / 5 % w_.invoices + 1;
      REG.VERKOOPPAKBONREGEL = rt::Decimal(i % 5 + 1);
      REG.ARTIKEL = sales_article(article);
      REG.GELEVERD = rt::Decimal(i % 9 + 1);
      REG.BEDRAG = rt::Decimal(i % 500 + 10);
      REG.MAGAZIJNPRIJS = rt::Decimal(i % 300 + 5);
    });
    // Open sales and purchase lines and the stock moved, spread over the stock articles.
    store_rows(*Access::VERKOOPORDER, 1, 1001, [](int i) {
      VKO.NUMMER = i;
      VKO.STATUS = i % 5 == 0 ? 0 : 4;
      VKO.RELATIE = World::suppliers + 1;
    });
    store_rows(*Access::INKOOPORDER, 1, 1001, [](int i) {
      IKO.ID = i;
      IKO.NUMMER = i;
      IKO.STATUS = 4;
      IKO.RELATIE = i % World::suppliers + 1;
      IKO.VALUTA = "EUR";
    });
    store_rows(*Access::REGEL, w_.lines, w_.lines + w_.order_lines, [&](int i) {
      const int n = i - w_.lines;
      const int article = static_cast<int>((static_cast<long long>(n) * 104729) % w_.articles) / 2 * 2;
      REG.ARTIKEL = sales_article(article);
      REG.MAGAZIJN = static_cast<std::uint8_t>(n % World::warehouses + 1);
      switch (n % 3) {
        case 0:  // a sales-order line, open
          REG.VERKOOPORDER = n % 1000 + 1;
          REG.VERKOOPORDERREGEL = rt::Decimal(n / 1000 + 1);
          REG.BESTELD = rt::Decimal(n % 7 + 1);
          break;
        case 1:  // a purchase line, open
          REG.INKOOPID = n % 1000 + 1;
          REG.INKOOPREGEL = rt::Decimal(n / 1000 + 1);
          REG.BESTELD = rt::Decimal(n % 11 + 1);
          break;
        default:  // stock moved in
          REG.MAGAZIJNDATUM = rt::make_date(2024, 1, 1) + n % 300;
          REG.GELEVERD = rt::Decimal(n % 40 + 1);
      }
    });
  }

  // The same figures as one statement of the store's own, per article: the five ranges and the
  // history's sums, the amount times the rate rounded per line.
  std::optional<double> hand_written(rt::DateNum reference, std::int64_t& groups) {
    sqlite3* db = nullptr;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".db") continue;
      sqlite3* probe = nullptr;
      sqlite3_stmt* st = nullptr;
      if (sqlite3_open_v2(entry.path().c_str(), &probe, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
          sqlite3_prepare_v2(probe, "SELECT 1 FROM sqlite_master WHERE name = 'VERKOOPFACTUUR'", -1, &st, nullptr) ==
              SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW) {
        sqlite3_finalize(st);
        db = probe;
        break;
      }
      sqlite3_finalize(st);
      sqlite3_close(probe);
    }
    if (db == nullptr) return std::nullopt;
    const ovlogic::OverviewRanges r = ovlogic::overview_ranges(reference);
    const auto in = [](const ovlogic::DayRange& d) {
      return "SUM(CASE WHEN f.\"DATUM\" BETWEEN " + std::to_string(d.from) + " AND " + std::to_string(d.to) +
             " THEN r.\"GELEVERD\" ELSE 0 END)";
    };
    const std::string sql =
        "SELECT r.\"ARTIKEL\", " + in(r.week) + ", " + in(r.month) + ", " + in(r.quarter) + ", " + in(r.year) + ", " +
        in(r.previous) +
        ", SUM(r.\"GELEVERD\"), SUM(r.\"MAGAZIJNPRIJS\"), "
        "SUM(CAST(round(r.\"BEDRAG\" * f.\"KOERS\" / 1000000.0) AS INTEGER)) "
        "FROM \"REGEL\" r JOIN \"VERKOOPFACTUUR\" f ON f.\"ID\" = r.\"VERKOOPFACTUUR\" "
        "WHERE r.\"VERKOOPFACTUUR\" <> 0 AND f.\"DATUM\" <= " +
        std::to_string(reference) + " GROUP BY r.\"ARTIKEL\"";
    const auto start = ovtest::BenchClock::now();
    sqlite3_stmt* st = nullptr;
    groups = 0;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::printf("sql: %s\n", sqlite3_errmsg(db));
      sqlite3_close(db);
      return std::nullopt;
    }
    std::int64_t check = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++groups;
      check += sqlite3_column_int64(st, 1);
    }
    const double ms = ovtest::ms_since(start);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return check >= 0 ? std::optional<double>(ms) : std::nullopt;
  }

  void run() {
    seed();
    const rt::DateNum reference = rt::make_date(2024, 5, 15);
    const int rounds = ovcodes::testing::report_rounds();
    std::printf("sales views, %d invoice lines, %d articles (%s), best of %d:\n", w_.lines, w_.articles, store_name(),
                rounds);
    StepCost figures;
    std::size_t articles = 0;
    for (int round = 0; round < rounds; ++round)
      figures.keep_best(timed([&] {
        const auto sales = analysis::overview_sales(reference, true);
        articles = sales ? sales->size() : 0;
      }));
    std::printf("  %-34s %9.0f ms  %zu artikelen  piek +%.1f MB\n", "totaaloverzicht: cijfers", figures.ms, articles,
                figures.peak_mb);
    // The same lines with their invoices read through the same view alone, without a figure.
    StepCost reading;
    std::int64_t rows = 0;
    for (int round = 0; round < rounds; ++round)
      reading.keep_best(timed([&] {
        auto& reg = static_cast<REGEL&>(Access::REGEL->buffer());
        auto& vkf = static_cast<VERKOOPFACTUUR&>(Access::VERKOOPFACTUUR->buffer());
        rt::View view(*Access::REGEL);
        const int invoice = view.join(*Access::VERKOOPFACTUUR, vkf.IDkey, {"VERKOOPFACTUUR"}, true);
        view.filter(0, "VERKOOPFACTUUR", rt::data::Condition::Op::Ne, std::int64_t{0});
        view.filter(invoice, "DATUM", rt::data::Condition::Op::Le, std::int64_t{reference});
        view.fields({&reg.ARTIKEL, &reg.GELEVERD, &reg.BEDRAG, &reg.MAGAZIJNPRIJS, &reg.VERKOOPFACTUUR, &vkf.DATUM,
                     &vkf.KOERS});
        EXPECT_EQ(view.open(), rt::data::Status::Ok);
        rows = 0;
        rt::data::Status st = view.first(1024);
        while (st == rt::data::Status::Ok && view.size() > 0) {
          rows += view.size();
          if (view.size() < 1024) break;
          st = view.after(view.position(view.size() - 1), 1024);
        }
        view.close();
      }));
    std::printf("  %-34s %9.0f ms  %lld regels\n", "  de regels alleen (view)", reading.ms, static_cast<long long>(rows));
    if (data_server_schema_.empty()) {
      double best = 1e18;
      std::int64_t groups = 0;
      for (int round = 0; round < rounds; ++round)
        if (const auto ms = hand_written(reference, groups)) best = std::min(best, *ms);
      std::printf("  %-34s %9.0f ms  %lld groepen  verhouding %5.2f\n", "  GROUP BY met de hand", best,
                  static_cast<long long>(groups), figures.ms / best);
    }
    StepCost sheet;
    for (int round = 0; round < rounds; ++round)
      sheet.keep_best(to_sheet([reference] { ReportArtikelTotaalOverzicht(reference, 0, 0, 1, "E"); }));
    std::printf("  %-34s %9.0f ms  piek +%.1f MB\n", "totaaloverzicht naar xlsx (alles)", sheet.ms, sheet.peak_mb);
    StepCost pdf;
    for (int round = 0; round < rounds; ++round)
      pdf.keep_best(to_pdf("overzicht.pdf", "Artikeltotaaloverzicht",
                           [reference] { ReportArtikelTotaalOverzicht(reference, 0, 7, 1, "P"); }));
    std::printf("  %-34s %9.0f ms  piek +%.1f MB\n", "totaaloverzicht naar PDF (1 lev.)", pdf.ms, pdf.peak_mb);
    std::fflush(stdout);
  }

  World w_;
};

TEST_F(SalesViewsBenchmark, Embedded) { run(); }

TEST_F(SalesViewsBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  run();
}

}  // namespace
}  // namespace ovtrade::testing
