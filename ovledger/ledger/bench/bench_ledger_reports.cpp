// What the ledger reports cost: the account recapitulation (`ReportRecapitulatieGrootboek`,
// all accounts, periods 0 to 12) to PDF through the print preview as a user saves it, the
// ledger card of one account (`ReportGrootboekkaart`) to PDF, and the journal
// (`ExcelDagboekJournaal`) to its sheet; over 72,000 lines of 600 accounts in entries of 12
// lines, then over 1,000,000, with a card account of as many lines (and entries) in the next
// year. Each step
// prints its time, the growth of the memory it holds at its peak (tests/bench_memory.h) and
// the ratio to reading the same rows alone through a view of the same joins. Aim: 72,000
// lines to PDF under 1 s and 100 MB and at most 2 times the read; at 1,000,000 the memory
// within 10 % of the 72,000 run and the time linear.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 720 and 10,000 lines. Run by
// hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_ledger_reports
//   QT_QPA_PLATFORM=offscreen build/ovledger/bench_ledger_reports
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovledger/bench_ledger_reports

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ovledger.h"
#include "runtime/core/date.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/process_manager.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"

namespace ovledger::testing {
namespace {

using ovtest::BenchClock;
using ovtest::ms_since;
using Op = rt::data::Condition::Op;

constexpr int accounts = 600, lines_per_entry = 12, card_account = 100000;

class LedgerReportsBenchmark : public ovcodes::testing::CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    // A run over a million lines outlasts the driver's usual patience.
    driver_.reset();
    driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(60));
    rt::ui::ProcessManager::set_first_tick_waits(false);
    GLO::USERNAME = "Jan Jansen";
    GLO::ADMINVALUTA = "EUR";
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    GLO::USERNAME = "";
    GLO::ADMINVALUTA = "";
    Ovledger::KILL();
    Ovledger::unload();
    CodeTableTest::TearDown();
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
    store_rows(*Access::SCHEMA, 0, accounts + 1, [](int i) {
      SCH.NUMMER = i < accounts ? 1000 + i * 10 : card_account;
      SCH.NAAM = "Rekening " + std::to_string(i);
      SCH.SOORT = "B";
    });
    store_rows(*Access::DAGBOEK, 0, 1, [](int) {
      DGB.NUMMER = 6;
      DGB.NAAM = "Memoriaal";
      DGB.SOORT = "M";
    });
  }

  // Lines `from` to `to` of 2026 in entries of 12 lines over the accounts, and as many lines of
  // 2027 on the card's account.
  void seed_lines(int from, int to) {
    for (const std::int16_t year : {std::int16_t{2026}, std::int16_t{2027}})
      store_rows(*Access::DAGBOEKJOURNAAL, from / lines_per_entry, to / lines_per_entry, [year](int i) {
        DBJ.ID = i + 1 + (year == 2027 ? 10000000 : 0);
        DBJ.BOEKJAAR = year;
        DBJ.DAGBOEK = 6;
        DBJ.STUKNUMMER = i + 1;
        DBJ.PERIODE = static_cast<std::uint8_t>(i % 13);
        DBJ.DATUM = rt::make_date(year, 1, 1) + i % 360;
        DBJ.OMSCHRIJVING = "Boeking " + std::to_string(i);
        DBJ.VALUTA = "EUR";
      });
    const auto line = [](int i, std::int16_t year, std::int32_t account) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      GBJ.ID = i / lines_per_entry + 1 + (year == 2027 ? 10000000 : 0);
      GBJ.REGEL = rt::Decimal(i % lines_per_entry);
      GBJ.BOEKJAAR = year;
      GBJ.PERIODE = static_cast<std::uint8_t>(i / lines_per_entry % 13);
      GBJ.DATUM = rt::make_date(year, 1, 1) + i / lines_per_entry % 360;
      GBJ.REKENING = account;
      GBJ.OMSCHRIJVING = "Regel " + std::to_string(i);
      const rt::Decimal amount = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 100000) + 1, 2);
      GBJ.BEDRAG = i % 2 == 0 ? amount : -amount;
      GBJ.BEDRAGVV = GBJ.BEDRAG.value();
    };
    store_rows(*Access::GROOTBOEKJOURNAAL, from, to, [&line](int i) {
      line(i, 2026, 1000 + static_cast<std::int32_t>(static_cast<std::uint64_t>(i) * 2654435761u % accounts) * 10);
    });
    store_rows(*Access::GROOTBOEKJOURNAAL, from, to, [&line](int i) { line(i, 2027, card_account); });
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

  // The rows alone: lines of a year (of one account) with their entry, journal and account.
  static std::int64_t read_rows(std::int16_t year, std::int32_t account) {
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"});
    view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, entry);
    view.join(*Access::SCHEMA, SCH.NummerKey, {"REKENING"});
    view.order(&GBJ.BoekjaarRekeningKey);
    view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{year});
    if (account != 0) view.filter(0, "REKENING", Op::Eq, std::int64_t{account});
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

  Timed to_pdf(const std::string& title, const std::function<void()>& report) {
    const std::filesystem::path pdf = folder_ / "grootboek.pdf";
    ovtest::PeakMemory peak;
    const auto start = BenchClock::now();
    {
      ovcodes::testing::PdfFrontEnd front(pdf);
      auto run = driver_->start("pdf", [&report] {
        report();
        return 0;
      });
      rt::ui::testing::Screen preview = driver_->wait_for("Afdrukvoorbeeld " + title);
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

  Timed journal_sheet() {
    const Timed t = timed([] {
      DGB.NUMMER = 6;
      DGB.NAAM = "Memoriaal";
      ExcelDagboekJournaal("2026", "0", "12");
    });
    EXPECT_EQ(opener_->opened().size(), 1u);
    for (const auto& file : opener_->opened()) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    opener_->clear();
    return t;
  }

  void measure(int lines) {
    std::printf("%d grootboekregels over %d rekeningen (%s):\n", lines, accounts,
                data_server_schema_.empty() ? "ingebed" : "PostgreSQL");
    std::int64_t rows = 0, card_rows = 0;
    const double reading = timed([&rows] { rows = read_rows(2026, 0); }).ms;
    const double card_reading = timed([&card_rows] { card_rows = read_rows(2027, card_account); }).ms;
    const Timed recap = to_pdf("Recapitulatie grootboek", [] { ReportRecapitulatieGrootboek(2026, 0, 12, "P"); });
    const Timed card = to_pdf("Grootboekkaart", [] { ReportGrootboekkaart(card_account, 2027, 0, 12, 0, "P", 1); });
    const Timed sheet = journal_sheet();
    std::printf("  %-32s %9.0f ms  %lld regels\n", "rijen lezen", reading, static_cast<long long>(rows));
    std::printf("  %-32s %9.0f ms  %lld regels\n", "rijen kaart lezen", card_reading, static_cast<long long>(card_rows));
    for (const auto& [what, t, read] : {std::tuple{"recapitulatie grootboek naar pdf", recap, reading},
                                        std::tuple{"grootboekkaart naar pdf", card, card_reading},
                                        std::tuple{"dagboekjournaal naar xlsx", sheet, reading}})
      std::printf("  %-32s %9.0f ms  verhouding %5.2f  piek +%.1f MB\n", what, t.ms, t.ms / read, t.peak_mb);
    std::fflush(stdout);
  }

  void sizes() {
    const int small = ovtest::bench_size(72000, 720), large = ovtest::bench_size(1000000, 10008);
    seed_codes();
    seed_lines(0, small);
    measure(small);
    seed_lines(small, large);
    measure(large);
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(LedgerReportsBenchmark, Embedded) { sizes(); }

TEST_F(LedgerReportsBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovledger::testing
