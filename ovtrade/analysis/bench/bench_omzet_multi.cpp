// What the multi-selection turnover workbook costs over a long sales history: 1,000,000 invoice
// lines (ten a invoice, 2,000 customers in 20 countries and 7 territories, 500 articles in 25
// groups and 10 brands) read and totalled per combination of the seven dimensions, against a
// raw read of the same view that only counts its rows; and a sheet of 50,000 rows (as many
// combinations, grouping "Klant" with margin). It prints a line per case: ms, the raw read's
// ms and their ratio. Aim: the run under 5 s and within 2x the raw read; the 50,000-row sheet
// under 5 s. OVRIM_BENCH_SMALL=1 runs it in seconds (20,000 lines, a sheet of 2,000 rows).
// Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_omzet_multi
//   build/ovtrade/bench_omzet_multi

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovtrade/analysis/turnover_multi.h"
#include "ovtrade/analysis/turnover_multi_figures.h"
#include "ovtrade/orders/bench/list_bench.h"
#include "runtime/core/date.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/recording_opener.h"

namespace ovtrade::testing {
namespace {

using ovtest::ms_since;
using Op = rt::data::Condition::Op;

constexpr int lines_an_invoice = 10, customers = 2000, articles = 500;

int lines() { return ovtest::bench_size(1000000, 20000); }
int sheet_rows() { return ovtest::bench_size(50000, 2000); }

class OmzetMultiBenchmark : public ListBenchmark {
protected:
  void SetUp() override {
    ListBenchmark::SetUp();
    GLO::ADMINMUNT = "E";
    previous_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_);
    ListBenchmark::TearDown();
  }
  // `n` lines; `distinct` the combinations they make (each line its own article-customer pair
  // up to that number).
  void seed(int n, int distinct) {
    empty(*Access::RELATIE);
    empty(*Access::ARTIKEL);
    empty(*Access::VERKOOPFACTUUR);
    empty(*Access::REGEL);
    store_rows(*Access::RELATIE, 0, customers, [](int c) {
      REL.clear();
      REL.NUMMER = 100000 + c;
      REL.SOORT = "D";
      REL.NAAM = "Klant " + std::to_string(c);
      REL.LAND = std::string{static_cast<char>('A' + c % 20), 'L'};
      REL.GROEP = static_cast<std::int16_t>(c % 5);
    });
    store_rows(*Access::ARTIKEL, 0, articles, [](int a) {
      ART.clear();
      ART.CODE = "ART" + std::to_string(a);
      ART.OMSCHRIJVING = "Artikel " + std::to_string(a);
      ART.GROEP = static_cast<std::int16_t>(a % 25);
      ART.MERK = a % 10;
    });
    const int invoices = n / lines_an_invoice;
    store_rows(*Access::VERKOOPFACTUUR, 0, invoices, [](int i) {
      VKF.clear();
      VKF.ID = i + 1;
      VKF.NUMMER = i + 1;
      VKF.RELATIE = 100000 + i % customers;
      VKF.DATUM = rt::make_date(2026, 1, 1) + i % 360;
      VKF.KOERS = rt::Decimal(1);
      VKF.RAYON = std::string{static_cast<char>('A' + i % 7), 'R'};
    });
    constexpr int batch = 100000;
    for (int from = 0; from < n; from += batch)
      store_rows(*Access::REGEL, from, std::min(n, from + batch), [distinct](int l) {
        REG.clear();
        REG.VERKOOPORDER = l / lines_an_invoice + 1;
        REG.VERKOOPORDERREGEL = rt::Decimal(l % lines_an_invoice + 1);
        REG.VERKOOPFACTUUR = l / lines_an_invoice + 1;
        REG.VERKOOPPAKBONREGEL = rt::Decimal(l % lines_an_invoice + 1);
        REG.ARTIKEL = "ART" + std::to_string((l % distinct) % articles);
        REG.BEDRAG = rt::Decimal(10 + l % 90);
        REG.MAGAZIJNPRIJS = rt::Decimal(5 + l % 40);
      });
  }

  // The run through its progress window to its "Klaar", in ms.
  double run(const char* grouping, int margin) {
    const auto start = ovtest::BenchClock::now();
    auto r = driver_->start("ProcessOmzetMulti", [grouping, margin] {
      ProcessOmzetMulti(rt::make_date(2026, 1, 1), rt::make_date(2026, 12, 31), "", grouping, 0,
                        static_cast<std::uint8_t>(margin));
      return 0;
    });
    rt::ui::testing::Screen box = driver_->wait_for("Klaar");
    const double ms = ms_since(start);
    box.close();
    r.result();
    return ms;
  }
  // The same view read straight, its rows counted.
  double raw() {
    const auto start = ovtest::BenchClock::now();
    EXPECT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    std::int64_t rows = 0;
    {
      rt::View view(*Access::REGEL);
      view.order(&REG.FactuurKey);
      view.filter(0, REG.VERKOOPFACTUUR.name(), Op::Gt, std::int64_t{0});
      const int invoice = view.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
      view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, invoice);
      view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
      view.filter(invoice, VKF.DATUM.name(), Op::Ge, std::int64_t{rt::make_date(2026, 1, 1)});
      view.filter(invoice, VKF.DATUM.name(), Op::Le, std::int64_t{rt::make_date(2026, 12, 31)});
      EXPECT_EQ(view.open(), rt::data::Status::Ok);
      // Page by page as the progress window reads, each row into the buffers.
      rt::ViewWalk walk(view);
      for (rt::data::Status st = walk.first(); st == rt::data::Status::Ok; st = walk.next()) {
        for (int i = 0; i < view.size(); ++i, ++rows) view.load(i);
        if (walk.at_end()) break;
      }
    }
    Access::REGEL->close();
    EXPECT_EQ(rows, lines());
    return ms_since(start);
  }

  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_;
};

TEST_F(OmzetMultiBenchmark, TheLinesTotalledAgainstARawReadAndALongSheet) {
  seed(lines(), articles);
  const double totalled = run("A", 1);
  const double read = raw();
  std::printf("omzet multi, %d lines totalled by article: %.0f ms, raw read %.0f ms, ratio %.2f\n", lines(), totalled,
              read, totalled / read);
  seed(sheet_rows(), sheet_rows());
  // Each line its own customer and article pair: as many combinations as lines.
  const double sheet = run("K", 1);
  std::printf("omzet multi, a sheet of about %d rows by customer with margin: %.0f ms\n", sheet_rows(), sheet);
  EXPECT_EQ(opener_->opened().size(), 2u);
}

}  // namespace
}  // namespace ovtrade::testing
