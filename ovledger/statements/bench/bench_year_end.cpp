// What the year end costs: a year of 1,000,000 lines (four lines an entry, 600 accounts, 9,000
// open invoices of 2,000 relations on the collective debtors and creditors accounts, a few
// booking rules), against one raw read of the year's balance-sheet lines through the ledger-line
// key. Timed: the year's result, a concept year transition with the result booked, a final run
// that undoes that concept, and the annual accounts of the balance sheet and the profit and loss
// into a template (through the headless driver and its progress window); each with the memory
// it holds (anonymous resident memory, tests/bench_memory.h). Aim: the result under 0.5 s; a
// run under 30 s and within 2 times the raw read plus its writes; memory with the groups, not
// the lines (under 100 MB). On the embedded store, and on the PostgreSQL test server when
// OVRIM_TEST_PG is set. Run by hand on a quiet machine:
//
//   cmake --build build --target bench_year_end
//   build/ovledger/bench_year_end                        full size
//   OVRIM_BENCH_SMALL=1 build/ovledger/bench_year_end    20,000 lines

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/annual_accounts.h"
#include "ovledger/statements/year_end.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/spreadsheet.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/recording_opener.h"
#include "tests/wait.h"

namespace ovledger::statements::bench {
namespace {

namespace fs = std::filesystem;
using rt::Decimal;

constexpr int lines_per_entry = 4;
constexpr int account_count = 600;  // 1000-1299 balance sheet, 1300-1449 costs, 1450-1599 revenue
constexpr int relations = 2000;
// The opening balance is one entry of a line per open item, and a line number (GBJ:REGEL,
// DECIMAL(5,1)) goes up to 9,999.9: 20,000 open items do not fit in it.
constexpr int invoices = 9000;
constexpr int headings = 40;
// The first four lie in the balance-sheet block 1000-1299 and result_account in the revenue block
// 1450-1599, so master_data() creates them with the other accounts and needs no extra rows.
constexpr std::int32_t debtors = 1000, creditors = 1001, closing = 1299, capital = 1298, result_account = 1598;
constexpr std::uint8_t memorial = 5, balance_journal = 6;

class YearEndBenchmark : public ovcodes::testing::FinanceTest {
protected:
  // started_ tells whether run_all() got as far as loading the module; a data-server test that
  // returned early has no opener to put back and nothing to unload. The session globals are
  // emptied either way, before the base fixture goes down.
  void TearDown() override {
    if (started_) {
      rt::office::set_document_opener(previous_opener_);
      Ovledger::KILL();
      Ovledger::unload();
    }
    GLO::ADMINVALUTA = "";
    GLO::ADMINNAME = "";
    FinanceTest::TearDown();
  }

  // Stores the chart, headings, relation groups, relations, booking rules and both fiscal years in
  // one transaction. The files are opened first and closed after the commit; the journals and the
  // closing account's setting follow through their own helpers.
  void master_data() {
    rt::FileManager* files[] = {Access::SCHEMA, Access::RELATIE, Access::GROEP, Access::RUBRIEK, Access::BOEKINGSREGEL,
                                Access::BASISJAAR};
    for (rt::FileManager* f : files) ASSERT_EQ(f->open(), rt::Severity::Benign);
    {
      rt::Transaction t({files[0], files[1], files[2], files[3], files[4], files[5]}, std::chrono::seconds(600));
      for (int a = 0; a < account_count; ++a) {
        SCH.clear();
        SCH.NUMMER = 1000 + a;
        SCH.NAAM = "Rekening " + std::to_string(a);
        SCH.SOORT = a < 300 ? "B" : a < 450 ? "V" : "W";
        // Headings repeat every 40 accounts: 1000 gets heading 1, 1039 heading 40 and 1040 heading
        // 1 again. Balance-sheet and profit and loss accounts therefore share the same headings.
        SCH.RUBRIEK = static_cast<std::int16_t>(a % headings + 1);
        ASSERT_EQ(Access::SCHEMA->try_insert_unchecked(), rt::data::Status::Ok);
      }
      for (int h = 1; h <= headings; ++h) {
        RUB.clear();
        RUB.NUMMER = static_cast<std::int16_t>(h);
        RUB.NAAM = "Rubriek " + std::to_string(h);
        // Heading h fills row h + 2, so heading 1 writes to A3, B3 and C3 and heading 40 to row
        // 42. The template's sum formula in run_all() counts on this same offset.
        RUB.CELNAAM = "A" + std::to_string(h + 2);
        RUB.CELSALDO = "B" + std::to_string(h + 2);
        RUB.CELVORIGBOEKJAAR = "C" + std::to_string(h + 2);
        ASSERT_EQ(Access::RUBRIEK->try_insert_unchecked(), rt::data::Status::Ok);
      }
      for (int g = 1; g <= 2; ++g) {
        GRP.clear();
        GRP.NUMMER = static_cast<std::int16_t>(g);
        GRP.SOORT = g == 1 ? "D" : "C";
        GRP.REKENING = g == 1 ? debtors : creditors;
        ASSERT_EQ(Access::GROEP->try_insert_unchecked(), rt::data::Status::Ok);
      }
      for (int r = 0; r < relations; ++r) {
        REL.clear();
        REL.NUMMER = 100000 + r;
        // Even numbers are debtors in group 1 and odd ones creditors in group 2. lines() relies on
        // this parity to pair a relation with the right collective account.
        REL.SOORT = r % 2 == 0 ? "D" : "C";
        REL.GROEP = static_cast<std::int16_t>(r % 2 == 0 ? 1 : 2);
        REL.NAAM = "Kwekerij Bloemhof " + std::to_string(r);
        ASSERT_EQ(Access::RELATIE->try_insert_unchecked(), rt::data::Status::Ok);
      }
      for (int k = 0; k < 5; ++k) {
        BKR.clear();
        BKR.REKENINGVAN = 1010 + k;
        BKR.REKENINGNAAR = 1020 + k;
        ASSERT_EQ(Access::BOEKINGSREGEL->try_insert_unchecked(), rt::data::Status::Ok);
      }
      // 2025 is the year that gets closed, 2026 the one set as current in run_all().
      for (const std::int16_t y : {2025, 2026}) {
        BAJ.clear();
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = y;
        ASSERT_EQ(Access::BASISJAAR->try_insert_unchecked(), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    for (rt::FileManager* f : files) f->close();
    // The generated entries use journals 1 to 4 only; memorial and balance_journal stay empty
    // until the year transition gets them as its result journal and its opening journal.
    journals({{1, "Kas", "K", 1002}, {2, "Bank", "B", 1003}, {3, "Inkoop", "I"}, {4, "Verkoop", "V"},
              {memorial, "Memoriaal", "M"}, {balance_journal, "Balans", "O"}});
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", std::to_string(closing)), 0);
  }

  // The year's entries: each an open item on a collective account against profit and loss, and
  // a transfer between two other accounts; every invoice gathers a dozen lines that never settle.
  void lines(int size) {
    rt::FileManager& file = *Access::GROOTBOEKJOURNAAL;
    rt::FileManager& entries = *Access::DAGBOEKJOURNAAL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(entries.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file, &entries}, std::chrono::seconds(1200));
      for (int i = 0; i < size; ++i) {
        const int e = i / lines_per_entry, line = i % lines_per_entry;
        const int month = e % 12 + 1;
        // The day runs from 1 to 28, which exists in every month, February included.
        const rt::DateNum date = rt::make_date(2025, month, e % 28 + 1);
        // The entry's own row is written once, at its first line. Journal and document number come
        // from the same counter, so they stay unique together: e = 5 gives journal 2, document 2,
        // and e = 9 gives journal 2, document 3.
        if (line == 0) {
          DBJ.clear();
          DBJ.ID = e + 1;
          DBJ.BOEKJAAR = 2025;
          DBJ.DAGBOEK = static_cast<std::uint8_t>(e % 4 + 1);
          DBJ.STUKNUMMER = e / 4 + 1;
          DBJ.DATUM = date;
          DBJ.PERIODE = static_cast<std::uint8_t>(month);
          DBJ.OMSCHRIJVING = "Boeking " + std::to_string(e);
          DBJ.VALUTA = "EUR";
          ASSERT_EQ(entries.try_insert_unchecked(), rt::data::Status::Ok);
        }
        // Amounts are in cents: cents runs from 1.00 to 10,000.99 and transfer from 5.00 to
        // 2,504.99. The LL suffix matters, as 249,999 * 104,729 is about 26 billion and does not
        // fit in 32 bits.
        const long long cents = 100 + (e * 7919LL) % 1000000, transfer = 500 + (e * 104729LL) % 250000;
        // Both 9,000 and 2,000 are even, so e, its invoice and its relation have the same parity:
        // e = 9,001 gives invoice index 1, relation 100001, a creditor, on the creditors account.
        // An odd count in either constant would break that match. The small run has 5,000 entries
        // and so touches only 5,000 invoices.
        const int invoice = e % invoices;
        GBJ.clear();
        GBJ.ID = e + 1;
        GBJ.REGEL = Decimal(line);
        GBJ.BOEKJAAR = 2025;
        GBJ.PERIODE = static_cast<std::uint8_t>(month);
        GBJ.DATUM = date;
        GBJ.OMSCHRIJVING = "Regel " + std::to_string(line);
        switch (line) {
          case 0:
            GBJ.REKENING = e % 2 == 0 ? debtors : creditors;
            GBJ.RELATIE = 100000 + invoice % relations;
            GBJ.FACTUUR = invoice + 1;
            // Debtor lines are always positive and creditor lines always negative. As an invoice
            // only ever gets entries of one parity, its lines add up and stay open.
            GBJ.BEDRAG = Decimal::from_scaled(e % 2 == 0 ? cents : -cents, 2);
            break;
          case 1:
            GBJ.REKENING = 1300 + (e * 7) % 300;
            GBJ.BEDRAG = Decimal::from_scaled(e % 2 == 0 ? -cents : cents, 2);
            break;
          case 2:
            // Accounts 1002 to 1297: the collective accounts, the capital account and the closing
            // account are left out of this side of the transfer.
            GBJ.REKENING = 1002 + (e * 13) % 296;
            GBJ.BEDRAG = Decimal::from_scaled(transfer, 2);
            break;
          default:
            GBJ.REKENING = 1002 + (e * 31) % 598;
            GBJ.BEDRAG = Decimal::from_scaled(-transfer, 2);
        }
        // All entries are in EUR, so the foreign amount equals the amount.
        GBJ.BEDRAGVV = GBJ.BEDRAG.value();
        ASSERT_EQ(file.try_insert_unchecked(), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    entries.close();
    file.close();
  }

  // One read of the year's balance-sheet lines in key order, every row loaded.
  static double raw_read_ms(std::int64_t& rows) {
    // The file is opened before the clock starts, so the time that serves as the base of the
    // ratios covers the view and the walk alone.
    EXPECT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
    const auto start = ovtest::BenchClock::now();
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    view.order(&GBJ.BoekjaarRekeningKey);
    // range(1) fixes the first field of the key to the value in the GBJ buffer, so the buffer is
    // cleared and the year set just before it.
    GBJ.clear();
    GBJ.BOEKJAAR = 2025;
    view.range(1);
    // 1299 is the last balance-sheet account; costs start at 1300.
    view.filter(0, "REKENING", rt::data::Condition::Op::Le, std::int64_t{1299});
    rt::ViewWalk walk(view);
    rows = 0;
    // The walk goes page by page and view.size() is the size of the current page, so rows adds up
    // over the pages. Leaving at at_end() saves one more fetch after the last page.
    for (rt::data::Status st = walk.first(); st == rt::data::Status::Ok; st = walk.next()) {
      rows += view.size();
      for (int i = 0; i < view.size(); ++i) view.load(i);
      if (walk.at_end()) break;
    }
    const double ms = ovtest::ms_since(start);
    Access::GROOTBOEKJOURNAAL->close();
    return ms;
  }

  struct Step {
    double ms = 0, mb = 0;
  };
  // Runs f once. The memory reading starts before the clock and is read after the time is taken,
  // so its own cost stays out of the milliseconds.
  template <class F>
  static Step measure(F&& f) {
    ovtest::PeakMemory memory;
    const auto start = ovtest::BenchClock::now();
    f();
    const double ms = ovtest::ms_since(start);
    return {ms, memory.growth_mb()};
  }

  double annual(const char* kind, const std::string& source) {
    const auto start = ovtest::BenchClock::now();
    // The statement runs through the headless driver while this thread waits for its end. Kind and
    // source are captured by value, so the run does not lean on this function's arguments. The
    // balance sheet covers periods 0 to 12, the profit and loss 1 to 12.
    auto run = driver_->start("ProcessJaarrekening", [kind, source] {
      ProcessJaarrekening(kind, 2025, 1, kind[0] == 'B' ? 0 : 1, 12, source, "A1", "B2", "C2");
      return 0;
    });
    EXPECT_TRUE(ovtest::eventually([&] { return run.ended(); }, std::chrono::minutes(10)));
    run.result();
    return ovtest::ms_since(start);
  }

  // Sets up the session, stores the year and then times the steps in a fixed order, as each builds
  // on the one before: the result feeds the concept run, the concept is what the final run undoes,
  // and the annual accounts read the ledger as the final run leaves it.
  void run_all(const char* store) {
    // Line buffering shows each printed line at once, also when the output goes to a pipe or a
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    // Set as soon as the module is loaded, so TearDown() unloads it even when a later assertion
    // ends the test.
    started_ = true;
    // The recording opener takes the place of the real one and keeps the paths of the finished
    // documents, which are counted and removed at the end.
    previous_opener_ = rt::office::set_document_opener(opener_);
    GLO::BOEKJAAR = 2026;
    GLO::BOEKINGSDATUM = rt::make_date(2026, 1, 10);
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINNAME = "Handelmaatschappij De Graaf";
    master_data();
    const int size = ovtest::bench_size(1000000, 20000);
    const auto stored = ovtest::BenchClock::now();
    lines(size);
    std::printf("%s: %d lines stored in %.1f s\n", store, size, ovtest::ms_since(stored) / 1000);
    // Done between the bulk insert and the first timing, so the server's work after the insert
    // weighs less on the raw read that all ratios divide by.
    if (std::string(store) == "postgres") ovtest::settle_data_server(true);

    std::int64_t rows = 0;
    double raw = 0;
    // raw_read_ms() returns its own time, without the opening of the file; measure() is here for
    // the memory figure.
    const Step raw_step = measure([&] { raw = raw_read_ms(rows); });

    Decimal result;
    const Step result_step = measure([&] {
      const std::optional<Decimal> r = year_result(2025);
      ASSERT_TRUE(r.has_value());
      result = *r;
    });
    YearTransition concept_run{.year = 2025, .journal = balance_journal, .is_concept = true, .book_result = true,
                           .result = result, .result_account = result_account, .capital_account = capital,
                           .result_journal = memorial};
    ovlogic::Outcome<Transitioned> first;
    const Step concept_step = measure([&] { first = run_year_transition(concept_run); });
    ASSERT_TRUE(first) << first.message;
    // Counts the lines of the concept's opening entry through its ID, outside any timing, for the
    // heading of the table.
    std::int64_t written = 0;
    {
      EXPECT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
      rt::View view(*Access::GROOTBOEKJOURNAAL);
      view.order(&GBJ.IDkey);
      GBJ.clear();
      GBJ.ID = first->opening;
      view.range(1);
      rt::ViewWalk walk(view);
      for (rt::data::Status st = walk.first(); st == rt::data::Status::Ok; st = walk.next()) {
        written += view.size();
        if (walk.at_end()) break;
      }
      Access::GROOTBOEKJOURNAAL->close();
    }
    // Must come after the concept run, whose entries it finds, and before the final run, which
    // gets their numbers to undo. The other settings are copied, so both runs book the same
    // result.
    const EarlierRun earlier = earlier_run(2025);
    YearTransition final_run = concept_run;
    final_run.is_concept = false;
    final_run.undo_result = earlier.result;
    final_run.undo_opening = earlier.opening;
    ovlogic::Outcome<Transitioned> second;
    const Step final_step = measure([&] { second = run_year_transition(final_run); });
    ASSERT_TRUE(second) << second.message;

    // The process number keeps two runs on one machine out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("ovrim_bench_year_end_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    rt::office::Workbook book;
    rt::office::Sheet& sheet = book.add_sheet("Jaarrekening");
    // The formula sits below the heading rows and adds up B3 to B42, the balance cells that
    // master_data() gave the 40 headings.
    sheet.set_formula(headings + 4, 2, "SUM(B3:B" + std::to_string(headings + 2) + ")");
    const fs::path source = folder / "Jaarrekening.xlsx";
    ASSERT_TRUE(book.save(source));
    double balance_ms = 0, profit_ms = 0;
    const Step balance_step = measure([&] { balance_ms = annual("B", source.string()); });
    const Step profit_step = measure([&] { profit_ms = annual("V", source.string()); });
    // One document for each of the two runs. They are removed one by one, as they need not lie in
    // the folder deleted next.
    EXPECT_EQ(opener_->opened().size(), 2u);
    for (const fs::path& f : opener_->opened()) fs::remove(f);
    fs::remove_all(folder);
    (void)balance_ms;
    (void)profit_ms;

    // The opening balance holds a line per open item and per account: the groups.
    std::printf("\n%s, %d lines (%lld balance-sheet lines, raw read %.2f s, %.1f MB; opening balance of %lld lines)\n",
                store, size, static_cast<long long>(rows), raw / 1000, raw_step.mb, static_cast<long long>(written));
    std::printf("| step | time | ratio to raw read | memory |\n| --- | ---: | ---: | ---: |\n");
    // The ratio is against the raw read: a step of 1,000 ms over a read of 400 ms prints 2.50. The
    // floor of 0.001 ms prevents a division by zero.
    const auto row = [&](const char* what, const Step& s) {
      std::printf("| %s | %.2f s | %.2f | %+.1f MB |\n", what, s.ms / 1000, s.ms / std::max(raw, 0.001), s.mb);
    };
    row("year result (`ProcessResultaat`)", result_step);
    row("concept run with the result", concept_step);
    row("final run undoing the concept", final_step);
    row("annual accounts, balance sheet", balance_step);
    row("annual accounts, profit and loss", profit_step);
  }

  bool started_ = false;
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  // Holds the opener that was active before, from its replacement in run_all() until TearDown()
  // puts it back.
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(YearEndBenchmark, EmbeddedStore) { run_all("sqlite"); }

// use_data_server() comes first, so everything run_all() stores goes to the server. Without one
// the test ends without measuring anything.
TEST_F(YearEndBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovledger::statements::bench
