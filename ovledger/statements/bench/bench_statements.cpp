// What the ledger statements cost: the balance sheet, the profit and loss and the column
// balance to PDF through the print preview as a user saves it, and the three as sheets, over a
// year of 100,000 lines on 600 accounts (a third of them profit and loss), then over 1,000,000;
// and the VAT return of the last quarter over the 15 accounts with a rubric code, its figures
// alone and to PDF.
// Each step prints its time, the growth of the memory it holds at its peak
// (tests/bench_memory.h) and its ratio to the store's own grouped sum over the same lines (the
// one question every statement asks), the best of two rounds. Aim: each statement under 1 s
// at 1,000,000 lines and at most 2 times the grouped sum; the memory flat (within 10 % of the
// 100,000 run); the VAT return under 100 ms.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h). Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_statements
//   QT_QPA_PLATFORM=offscreen build/ovledger/bench_statements
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovledger/bench_statements

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_bench.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/statements.h"
#include "ovledger/statements/vat_return.h"
#include "ovledger/statements/vat_return_report.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"

namespace ovledger::statements {
namespace statements_bench {

using ovcodes::testing::StepCost;

constexpr int accounts = 600;
// The VAT return's rubric codes, one account each, spread over the chart.
constexpr const char* rubrics[] = {"1a", "1b", "1c", "1d", "1e", "2a", "3a", "3b",
                                   "3c", "4a", "4b", "5b", "5d", "5e", "5f"};
constexpr int rubric_every = 40;

class StatementsBenchmark : public ovcodes::testing::ReportBenchmark<ovcodes::testing::CodeTableTest> {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    start_reports();
  }
  void TearDown() override {
    stop_reports();
    GLO::ADMINVALUTA = "";
    Ovledger::KILL();
    Ovledger::unload();
    CodeTableTest::TearDown();
  }

  void seed_chart() {
    store_rows(*Access::SCHEMA, 0, accounts, [](int i) {
      SCH.NUMMER = 1000 + i * 10;
      SCH.NAAM = "Rekening " + std::to_string(i);
      SCH.SOORT = i % 3 == 0 ? "W" : i % 3 == 1 ? "B" : "V";
      if (i % rubric_every == 0 && i / rubric_every < static_cast<int>(std::size(rubrics)))
        SCH.OB = rubrics[i / rubric_every];
    });
    // The VAT return asks for its fiscal year.
    store_rows(*Access::BASISJAAR, 0, 1, [](int) {
      BAJ.NUMMER = GLO::ADMIN.load();
      BAJ.JAAR = 2026;
    });
  }

  // Lines `from` to `to` of 2026 over the accounts and the periods 0 to 12.
  void seed_lines(int from, int to) {
    store_rows(*Access::GROOTBOEKJOURNAAL, from, to, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      GBJ.ID = i / 12 + 1;
      GBJ.REGEL = rt::Decimal(i % 12);
      GBJ.BOEKJAAR = 2026;
      GBJ.PERIODE = static_cast<std::uint8_t>(i / 12 % 13);
      GBJ.REKENING = 1000 + static_cast<std::int32_t>(h % accounts) * 10;
      GBJ.OMSCHRIJVING = "Regel " + std::to_string(i);
      const rt::Decimal amount = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 100000) + 1, 2);
      GBJ.BEDRAG = i % 2 == 0 ? amount : -amount;
    });
  }

  // The store's grouped sum alone: the year's amounts per account.
  static void grouped_sum() {
    const rt::OpenGuard use(*Access::GROOTBOEKJOURNAAL, {.report = false});
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    view.order(&GBJ.BoekjaarRekeningKey);
    GBJ.clear();
    GBJ.BOEKJAAR = 2026;
    view.range(1);
    const rt::FieldBase* by[] = {&GBJ.REKENING};
    const rt::data::SumFigure amount{.first = {.plus = GBJ.BEDRAG.number() - 1}};
    std::vector<rt::data::FigureGroup> groups;
    EXPECT_EQ(view.sum_grouped(by, std::span(&amount, 1), groups), rt::data::Status::Ok);
    EXPECT_EQ(groups.size(), static_cast<std::size_t>(accounts));
  }

  // The store's grouped sum over the VAT return's lines: the last quarter's amounts per account.
  static void quarter_sum() {
    const rt::OpenGuard use(*Access::GROOTBOEKJOURNAAL, {.report = false});
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    view.order(&GBJ.BoekjaarRekeningKey);
    GBJ.clear();
    GBJ.BOEKJAAR = 2026;
    view.range(1);
    view.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{10});
    view.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{12});
    const rt::FieldBase* by[] = {&GBJ.REKENING};
    const rt::data::SumFigure amount{.first = {.plus = GBJ.BEDRAG.number() - 1}};
    std::vector<rt::data::FigureGroup> groups;
    EXPECT_EQ(view.sum_grouped(by, std::span(&amount, 1), groups), rt::data::Status::Ok);
  }

  // The return's figures of the last quarter, as the report prints them.
  static void vat_figures() {
    const auto sums = vat_sums(2026, 10, 12);
    ASSERT_TRUE(sums.has_value());
    EXPECT_FALSE(sums->empty());
    const VatReturn r = vat_return(*sums, 2026, 'K', 4, 'G');
    EXPECT_FALSE(r.lines.empty());
  }

  void measure(int lines) {
    const int rounds = ovcodes::testing::report_rounds();
    std::printf("%d grootboekregels over %d rekeningen (%s), beste van %d:\n", lines, accounts, store_name(), rounds);
    double sum = 1e18;
    double quarter = 1e18;
    StepCost printed[3], sheets[3], vat, vat_pdf;
    for (int round = 0; round < rounds; ++round) {
      sum = std::min(sum, timed(grouped_sum).ms);
      quarter = std::min(quarter, timed(quarter_sum).ms);
      vat.keep_best(timed(vat_figures));
      vat_pdf.keep_best(to_pdf("btw.pdf", "BTW-aangifte berekening", [] { ReportBtwAangifte(2026, 4, "K"); }));
      printed[0].keep_best(to_pdf("balans.pdf", "Balans", [] { ReportBalans(2026, 0, 12, 2); }));
      printed[1].keep_best(
          to_pdf("verlieswinst.pdf", "Verlies- & winstrekening", [] { ReportVerliesWinst(2026, 0, 12, 2); }));
      printed[2].keep_best(to_pdf("kolommen.pdf", "Kolommenbalans", [] { ReportKolommenbalans(2026, 0, 12, 2, "P"); }));
      sheets[0].keep_best(to_sheet([] { ExcelBalans("2026", "0", "12"); }));
      sheets[1].keep_best(to_sheet([] { ExcelVerliesWinst("2026", "0", "12"); }));
      sheets[2].keep_best(to_sheet([] { ExcelKolommenbalans("2026", "0", "12"); }));
    }
    ovcodes::testing::print_reading(32, "gegroepeerde som", sum, lines);
    const char* names[3] = {"balans", "verlies- & winstrekening", "kolommenbalans"};
    for (int i = 0; i < 3; ++i) {
      ovcodes::testing::print_step(32, (std::string(names[i]) + " naar pdf").c_str(), printed[i], sum);
      ovcodes::testing::print_step(32, (std::string(names[i]) + " naar xlsx").c_str(), sheets[i], sum);
    }
    ovcodes::testing::print_reading(32, "gegroepeerde som 4e kwartaal", quarter, lines);
    ovcodes::testing::print_step(32, "btw-aangifte berekend", vat, quarter);
    ovcodes::testing::print_step(32, "btw-aangifte naar pdf", vat_pdf, quarter);
    std::fflush(stdout);
  }

  void sizes() {
    const int small = ovtest::bench_size(100000, 1000), large = ovtest::bench_size(1000000, 10000);
    seed_chart();
    seed_lines(0, small);
    measure(small);
    seed_lines(small, large);
    measure(large);
  }
};

TEST_F(StatementsBenchmark, Embedded) { sizes(); }

TEST_F(StatementsBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace statements_bench
}  // namespace ovledger::statements
