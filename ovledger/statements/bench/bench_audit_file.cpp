// What the audit file of a year costs: a year of 100,000 and of 1,000,000 lines (four lines an
// entry, 600 accounts, 20,000 relations, a VAT code on every fourth line, a cost centre on every
// eighth), written through the headless driver with its progress window, against one raw read
// of the same entries with their lines and journals through the same view; with the memory the
// run holds (anonymous resident memory, tests/bench_memory.h), which should stay flat between
// the sizes. Aim: 1,000,000 lines under 30 s, within 2 times the raw read, memory within 10 % of
// the 100,000 run. On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG
// is set. Run by hand on a quiet machine:
//
//   cmake --build build --target bench_audit_file
//   build/ovledger/bench_audit_file                        full size
//   OVRIM_BENCH_SMALL=1 build/ovledger/bench_audit_file    10,000 and 50,000 lines

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/audit_file.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/wait.h"

namespace ovledger::statements::bench {
namespace {

namespace fs = std::filesystem;
// Has to be even: the lines of an entry carry one amount with alternating signs, so four of them
// add up to zero.
constexpr int lines_per_entry = 4;
constexpr int account_count = 600;
constexpr int relations = 20000;

// Runs the same measurement on either store. The lines grow from one size to the next within a
// test, and each size is read raw first and then written as an audit file, so both figures are
// about the same rows.
class AuditFileBenchmark : public ovcodes::testing::FinanceTest {
 protected:
  void TearDown() override {
    // A test that returned before loading the library has nothing to shut down.
    if (started_) {
      Ovledger::KILL();
      Ovledger::unload();
    }
    // A global that outlives the fixture, so it is cleared for the next test.
    GLO::ADMINVALUTA = "";
    FinanceTest::TearDown();
  }

  void master_data() {
    rt::FileManager& chart = *Access::SCHEMA;
    rt::FileManager& rel = *Access::RELATIE;
    rt::FileManager& vat = *Access::BTWCODE;
    ASSERT_EQ(chart.open(), rt::Severity::Benign);
    ASSERT_EQ(rel.open(), rt::Severity::Benign);
    ASSERT_EQ(vat.open(), rt::Severity::Benign);
    {
      // One transaction for the 20,601 rows; the block ends it before the files are closed.
      rt::Transaction t({&chart, &rel, &vat}, std::chrono::seconds(600));
      for (int a = 0; a < account_count; ++a) {
        SCH.clear();
        SCH.NUMMER = 1000 + a;
        SCH.NAAM = "Rekening " + std::to_string(a);
        // Accounts 1000 to 1299 get "B", 1300 to 1599 get "W".
        SCH.SOORT = a < 300 ? "B" : "W";
        ASSERT_EQ(chart.try_insert_unchecked(), rt::data::Status::Ok);
      }
      for (int r = 0; r < relations; ++r) {
        REL.clear();
        // Numbers 100000 to 119999, even ones "D" and odd ones "C"; the journal lines pick from
        // this same range.
        REL.NUMMER = 100000 + r;
        REL.SOORT = r % 2 == 0 ? "D" : "C";
        REL.NAAM = "Kwekerij Bloemhof " + std::to_string(r);
        REL.ADRES = "Dorpsstraat " + std::to_string(r % 200 + 1);
        REL.PLAATS = "Aalsmeer";
        REL.POSTCODE = "1431 AA";
        REL.LAND = "NL";
        // Adding to 100000000 keeps the number at nine digits, so the text is 18 characters long,
        // the length of a Dutch IBAN. The check digits are fixed, not calculated.
        REL.IBAN = "NL02RABO0" + std::to_string(100000000 + r);
        ASSERT_EQ(rel.try_insert_unchecked(), rt::data::Status::Ok);
      }
      BTW.clear();
      BTW.CODE = 1;
      BTW.OMSCHRIJVING = "BTW hoog";
      BTW.SOORT = "V";
      BTW.PERCENTAGE = rt::Decimal(21);
      BTW.REKENING = 1001;
      ASSERT_EQ(vat.try_insert_unchecked(), rt::data::Status::Ok);
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    chart.close();
    rel.close();
    vat.close();
    // The numbers 1 to 5 have to match the journal that lines_up_to derives from the entry.
    // Accounts 1000 and 1001 exist in the chart stored above.
    journals({{1, "Kas", "K", 1000}, {2, "Bank", "B", 1001}, {3, "Inkoop", "I"}, {4, "Verkoop", "V"},
              {5, "Memoriaal", "M"}});
  }

  // Lines up to `size`, four an entry that balances, the entries over the five journals.
  void lines_up_to(int size) {
    rt::FileManager& file = *Access::GROOTBOEKJOURNAAL;
    rt::FileManager& entries = *Access::DAGBOEKJOURNAAL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(entries.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file, &entries}, std::chrono::seconds(1200));
      // Goes on from where the previous call stopped: after 100,000 lines a call for 1,000,000
      // adds 900,000. Sizes should be multiples of four, or the last entry is left incomplete and
      // out of balance.
      for (; stored_ < size; ++stored_) {
        const int i = stored_;
        const int e = i / lines_per_entry;
        const int month = e % 12 + 1;
        if (i % lines_per_entry == 0) {
          DBJ.clear();
          DBJ.ID = e + 1;
          DBJ.BOEKJAAR = 2025;
          DBJ.DAGBOEK = static_cast<std::uint8_t>(e % 5 + 1);
          // Five successive entries share a number, one in each journal, so journal and number
          // together stay unique: entry 4 is number 1 of journal 5, entry 5 is number 2 of journal
          // 1.
          DBJ.STUKNUMMER = e / 5 + 1;
          // Days run from 1 to 28, which exist in every month.
          DBJ.DATUM = rt::make_date(2025, month, e % 28 + 1);
          DBJ.PERIODE = static_cast<std::uint8_t>(month);
          DBJ.OMSCHRIJVING = "Boeking " + std::to_string(e);
          DBJ.VALUTA = e % 50 == 0 ? "USD" : "EUR";
          ASSERT_EQ(entries.try_insert_unchecked(), rt::data::Status::Ok);
        }
        GBJ.clear();
        GBJ.ID = e + 1;
        GBJ.REGEL = rt::Decimal(i % lines_per_entry);
        GBJ.BOEKJAAR = 2025;
        GBJ.PERIODE = static_cast<std::uint8_t>(month);
        // 7 and 600 share no factor, so any 600 successive lines touch each account once.
        GBJ.REKENING = 1000 + (i * 7) % account_count;
        // Taken from the entry and not the line, so the signs below cancel out. Entry 1 gives 8019
        // cents: 80,19 and -80,19, twice. Amounts lie between 1,00 and 10.000,99.
        const long long cents = 100 + (e * 7919LL) % 1000000;
        GBJ.BEDRAG = rt::Decimal::from_scaled(i % 2 == 0 ? cents : -cents, 2);
        GBJ.BEDRAGVV = GBJ.BEDRAG.value();
        // Only the first line of an entry names a relation; 0 stands for none.
        GBJ.RELATIE = i % lines_per_entry == 0 ? 100000 + e % relations : 0;
        GBJ.BTWCODE = static_cast<std::uint8_t>(i % 4 == 1 ? 1 : 0);
        // The fourth line of every even entry.
        GBJ.KOSTENPLAATS = static_cast<std::int16_t>(i % 8 == 3 ? 7 : 0);
        GBJ.OMSCHRIJVING = "Regel " + std::to_string(i % lines_per_entry);
        ASSERT_EQ(file.try_insert_unchecked(), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    entries.close();
    file.close();
  }

  // One read of the entries with their lines and journals, as the writer reads them.
  static double raw_read_ms(std::int64_t& rows) {
    const auto start = ovtest::BenchClock::now();
    rt::View view(*Access::GROOTBOEKJOURNAAL);
    const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"}, true);
    view.join(*Access::DAGBOEK, DGB.NummerKey, {"DAGBOEK"}, false, entry);
    // Ordered by the entry's key first and by the line's own key within it, so the lines of an
    // entry come together.
    view.order_through(entry, *Access::DAGBOEKJOURNAAL->def().find_key("BoekjaarKey"),
                       *Access::GROOTBOEKJOURNAAL->def().find_key("IDkey"), 0);
    view.filter(entry, "BOEKJAAR", rt::data::Condition::Op::Eq, std::int64_t{2025});
    view.filter(0, "BOEKJAAR", rt::data::Condition::Op::Eq, std::int64_t{2025});
    EXPECT_EQ(view.open(), rt::data::Status::Ok);
    rt::ViewWalk walk(view);
    rows = 0;
    // NoRecord does not end the walk by itself: the rows in hand are still counted and at_end
    // decides. Any other status stops it, which then shows as a row count that is too low.
    for (rt::data::Status st = walk.first(); st == rt::data::Status::Ok || st == rt::data::Status::NoRecord;
         st = walk.next()) {
      rows += view.size();
      // Each row is loaded into the buffers as well, so the baseline holds that cost and not just
      // the fetching.
      for (int i = 0; i < view.size(); ++i) view.load(i);
      if (walk.at_end()) break;
    }
    view.close();
    return ovtest::ms_since(start);
  }

  double audit_ms(const fs::path& target) {
    // Both sizes write to the same path; without this the check at the end could pass on the file
    // of the previous size.
    fs::remove(target);
    const auto start = ovtest::BenchClock::now();
    auto run = driver_->start("ProcessAudit", [target] {
      BST::EXPORT = target.string();
      ProcessAudit(2025, 1);
      return 0;
    });
    // A large year takes longer than the driver waits for a procedure.
    EXPECT_TRUE(ovtest::eventually([&] { return run.ended(); }, std::chrono::minutes(10)));
    run.result();
    const double ms = ovtest::ms_since(start);
    EXPECT_TRUE(fs::exists(target));
    return ms;
  }

  void run_all(const char* store) {
    // Line buffered, so each result shows as soon as it is printed, also when the output goes to a
    // pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    started_ = true;
    GLO::BOEKJAAR = 2026;
    GLO::ADMINVALUTA = "EUR";
    GLO::AANGEVERNAAM = "Handelmaatschappij De Graaf";
    master_data();
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("ovrim_bench_audit_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    double first_memory = 0;
    const int first_size = ovtest::bench_size(100000, 10000);
    // The sizes have to rise, since lines_up_to only adds, and the first one sets the memory the
    // other is compared with.
    for (const int size : {first_size, ovtest::bench_size(1000000, 50000)}) {
      const auto start = ovtest::BenchClock::now();
      lines_up_to(size);
      std::printf("%s: %d lines stored in %.1f s\n", store, size, ovtest::ms_since(start) / 1000);
      if (std::string(store) == "postgres") ovtest::settle_data_server(true);
      std::int64_t rows = 0;
      ASSERT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
      ASSERT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
      ASSERT_EQ(Access::DAGBOEK->open(), rt::Severity::Benign);
      // Made right before the read, so the growth leaves out the storing of the lines; the audit
      // run gets its own below.
      ovtest::PeakMemory raw_memory;
      const double raw = raw_read_ms(rows);
      const double raw_mb = raw_memory.growth_mb();
      Access::DAGBOEK->close();
      Access::DAGBOEKJOURNAAL->close();
      Access::GROOTBOEKJOURNAAL->close();
      // The ratio means something only if the raw read met every stored line.
      EXPECT_EQ(rows, size);
      ovtest::PeakMemory memory;
      const fs::path target = folder / "001_2025.XAF";
      const double ms = audit_ms(target);
      const double mb = memory.growth_mb();
      // The first size therefore prints a ratio of about 1. With 12,0 MB there and 12,6 MB at the
      // second size, that one prints 1.05. The lower bounds in the print keep a zero time or
      // growth from being divided by.
      if (size == first_size) first_memory = mb;
      std::printf("%-8s %8d lines: audit file %8.1f s (raw read %6.1f s, %4.2f) | file %7.1f MB | memory %6.1f MB "
                  "(%4.2f of %dk; raw read %6.1f MB)\n",
                  store, size, ms / 1000, raw / 1000, ms / std::max(raw, 0.001),
                  static_cast<double>(fs::file_size(target)) / 1e6, mb, mb / std::max(first_memory, 0.1),
                  first_size / 1000, raw_mb);
    }
    fs::remove_all(folder);
  }

  bool started_ = false;
  // Lines stored so far in this test; it is also the index of the next one.
  int stored_ = 0;
};

TEST_F(AuditFileBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(AuditFileBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovledger::statements::bench
