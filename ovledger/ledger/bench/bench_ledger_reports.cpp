// What the ledger reports cost: the account recapitulation (`ReportRecapitulatieGrootboek`,
// all accounts, periods 0 to 12) to PDF through the print preview as a user saves it, the
// ledger card of one account (`ReportGrootboekkaart`) to PDF, and the journal
// (`ExcelDagboekJournaal`) to its sheet; over 72,000 lines of 600 accounts in entries of 12
// lines, then over 1,000,000, with a card account of as many lines (and entries) in the next
// year. Each step prints its time, the growth of the memory it holds at its peak
// (tests/bench_memory.h) and the ratio to reading the same rows alone through a view of the
// same joins, the best of two rounds at full size. Aim: 72,000 lines to PDF under 1 s and
// 100 MB and at most 2 times the read; at 1,000,000 the memory within 10 % of the 72,000 run
// and the time linear.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 720 and 10,000 lines.
// OVRIM_BENCH_LINES sets the larger size (a middle one, to see how a step grows), and
// OVRIM_BENCH_STEPS=journal (recap, card) runs that step alone, as a profiler wants it. Run by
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
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_bench.h"
#include "ovledger/ledger/ledger_reports.h"
#include "ovledger/ovledger.h"
#include "runtime/core/date.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"

namespace ovledger::testing {
namespace {

using ovcodes::testing::StepCost;
using Op = rt::data::Condition::Op;

constexpr int accounts = 600, lines_per_entry = 12, card_account = 100000;

int larger_size() {
  const char* text = std::getenv("OVRIM_BENCH_LINES");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : ovtest::bench_size(1000000, 10008);
}

// Whether the step runs: all of them unless OVRIM_BENCH_STEPS names some.
bool step_runs(const char* step) {
  const char* steps = std::getenv("OVRIM_BENCH_STEPS");
  return steps == nullptr || *steps == '\0' || std::strstr(steps, step) != nullptr;
}

class LedgerReportsBenchmark : public ovcodes::testing::ReportBenchmark<ovcodes::testing::CodeTableTest> {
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

  // The rows alone: lines of a year (of one account) with their entry, journal and account.
  static std::int64_t read_rows(std::int16_t year, std::int32_t account) {
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"});
    view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, entry);
    view.join(*Access::SCHEMA, SCH.NummerKey, {"REKENING"});
    view.order(&GBJ.BoekjaarRekeningKey);
    view.filter(0, "BOEKJAAR", Op::Eq, std::int64_t{year});
    if (account != 0) view.filter(0, "REKENING", Op::Eq, std::int64_t{account});
    return ovcodes::testing::read_view_walking(view);
  }

  // What a step asked of the data server: its round trips, and of them the statements sent
  // ahead of their turn (a walk's next page), those taken and how long the taking waited.
  struct Trips {
    std::uint64_t trips = 0;
    rt::data::Connection::ReadsAhead ahead;
  };

  // `f` as it runs on its procedure thread, with the round trips of that thread's connection
  // to the data server (none on the embedded store) kept in `trips`.
  static std::function<void()> counted(Trips& trips, std::function<void()> f) {
    return [&trips, f = std::move(f)] {
      rt::data::Connection* server = Access::GROOTBOEKJOURNAAL->connection();
      const std::uint64_t before = server ? server->round_trips() : 0;
      const rt::data::Connection::ReadsAhead ahead = server ? server->reads_ahead() : rt::data::Connection::ReadsAhead{};
      f();
      trips.trips = server ? server->round_trips() - before : 0;
      if (server) {
        const rt::data::Connection::ReadsAhead after = server->reads_ahead();
        trips.ahead = {after.sent - ahead.sent, after.taken - ahead.taken, after.waited - ahead.waited};
      }
    };
  }

  StepCost to_pdf(const std::string& title, const std::function<void()>& report) {
    return ReportBenchmark::to_pdf("grootboek.pdf", title, report);
  }

  StepCost journal_sheet(Trips& trips) {
    return to_sheet(counted(trips, [] {
      DGB.NUMMER = 6;
      DGB.NAAM = "Memoriaal";
      ExcelDagboekJournaal("2026", "0", "12");
    }));
  }

  void measure(int lines) {
    const int rounds = ovcodes::testing::report_rounds();
    std::printf("%d grootboekregels over %d rekeningen (%s), beste van %d:\n", lines, accounts, store_name(), rounds);
    std::int64_t rows = 0, card_rows = 0;
    double reading = 1e18, card_reading = 1e18;
    StepCost recap, card, sheet;
    Trips trips[5] = {};  // the reads, the card's read, the recapitulation, the card, the journal
    for (int round = 0; round < rounds; ++round) {
      reading = std::min(reading, timed(counted(trips[0], [&rows] { rows = read_rows(2026, 0); })).ms);
      card_reading = std::min(card_reading, timed(counted(trips[1], [&card_rows] { card_rows = read_rows(2027, card_account); })).ms);
      if (step_runs("recap"))
        recap.keep_best(to_pdf("Recapitulatie grootboek", counted(trips[2], [] { ReportRecapitulatieGrootboek(2026, 0, 12, "P"); })));
      if (step_runs("card"))
        card.keep_best(to_pdf("Grootboekkaart", counted(trips[3], [] { ReportGrootboekkaart(card_account, 2027, 0, 12, 0, "P", 1); })));
      if (step_runs("journal")) sheet.keep_best(journal_sheet(trips[4]));
    }
    ovcodes::testing::print_reading(32, "rijen lezen", reading, rows);
    ovcodes::testing::print_reading(32, "rijen kaart lezen", card_reading, card_rows);
    if (step_runs("recap")) ovcodes::testing::print_step(32, "recapitulatie grootboek naar pdf", recap, reading);
    if (step_runs("card")) ovcodes::testing::print_step(32, "grootboekkaart naar pdf", card, card_reading);
    if (step_runs("journal")) ovcodes::testing::print_step(32, "dagboekjournaal naar xlsx", sheet, reading);
    if (trips[0].trips > 0) {
      std::printf("  rondgangen: lezen %llu, kaart lezen %llu, recapitulatie %llu, kaart %llu, journaal %llu\n",
                  static_cast<unsigned long long>(trips[0].trips), static_cast<unsigned long long>(trips[1].trips),
                  static_cast<unsigned long long>(trips[2].trips), static_cast<unsigned long long>(trips[3].trips),
                  static_cast<unsigned long long>(trips[4].trips));
      // Of the last round: statements sent ahead / taken, and the wait for their answers.
      const char* names[5] = {"lezen", "kaart lezen", "recapitulatie", "kaart", "journaal"};
      std::printf("  vooruit verzonden/genomen, wachten:");
      for (int i = 0; i < 5; ++i) {
        const auto& a = trips[i].ahead;
        const double ms = std::chrono::duration<double, std::milli>(a.waited).count();
        std::printf("%s %s %llu/%llu %.0f ms (%.1f ms elk)", i ? "," : "", names[i], static_cast<unsigned long long>(a.sent),
                    static_cast<unsigned long long>(a.taken), ms, a.taken ? ms / static_cast<double>(a.taken) : 0.0);
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  }

  void sizes() {
    const int small = ovtest::bench_size(72000, 720), large = larger_size();
    seed_codes();
    seed_lines(0, small);
    measure(small);
    seed_lines(small, large);
    measure(large);
  }
};

TEST_F(LedgerReportsBenchmark, Embedded) { sizes(); }

TEST_F(LedgerReportsBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovledger::testing
