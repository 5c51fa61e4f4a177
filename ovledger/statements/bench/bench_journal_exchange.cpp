// What the journal exchange costs: a memorial journal's year of 100,000 and of 999,996 lines
// (four lines an entry, 600 accounts, 20,000 relations, a relation on every entry's first line,
// a VAT code on every fourth line, a cost centre on every eighth) exported to its file, the file
// checked and imported into another administration's store; each beside its raw baseline in
// the same run: one read of the entries with their lines through the same view, one read of
// the file's lines through the text store, one raw insert of the same entries and lines in one
// transaction (rolled back). Aim: each under 60 s at 1,000,000 lines, the export at most 2
// times the read, the import at most 2 times the raw insert (999,996 lines standing in for the million). On the embedded store, and on the
// PostgreSQL test server when OVRIM_TEST_PG is set. Run by hand on a quiet machine:
//
//   cmake --build build --target bench_journal_exchange
//   build/ovledger/bench_journal_exchange                        full size
//   OVRIM_BENCH_SMALL=1 build/ovledger/bench_journal_exchange    10,000 and 50,000 lines

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/journal_exchange.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovledger::statements::bench {
namespace {

namespace fs = std::filesystem;
using Status = rt::data::Status;
constexpr int lines_per_entry = 4;
constexpr int account_count = 600;
constexpr int relations = 20000;
constexpr std::uint8_t memorial = 5;
// The closing line counts the lines in six digits: a file carries at most 999,999 of them, so
// the "million" is the largest year of whole entries one file holds.
constexpr int largest_file = 999996;

class JournalExchangeBenchmark : public ovcodes::testing::FinanceTest {
 protected:
  void TearDown() override {
    if (started_) {
      Ovledger::KILL();
      Ovledger::unload();
    }
    GLO::ADMINVALUTA = "";
    FinanceTest::TearDown();
  }

  // What a file names, in the store in use.
  void master_data() {
    rt::FileManager& chart = *Access::SCHEMA;
    rt::FileManager& rel = *Access::RELATIE;
    rt::FileManager& vat = *Access::BTWCODE;
    rt::FileManager& groups = *Access::GROEP;
    rt::FileManager& centres = *Access::KOSTENPLAATS;
    rt::FileManager& years = *Access::BASISJAAR;
    rt::FileManager& currencies = *Access::VALUTA;
    for (rt::FileManager* f : {&chart, &rel, &vat, &groups, &centres, &years, &currencies})
      ASSERT_EQ(f->open(), rt::Severity::Benign);
    {
      rt::Transaction t({&chart, &rel, &vat, &groups, &centres, &years, &currencies}, std::chrono::seconds(600));
      VAL.clear();
      VAL.CODE = "EUR";
      VAL.KOERS = rt::Decimal(1);
      ASSERT_EQ(currencies.try_insert_unchecked(), Status::Ok);
      for (int a = 0; a < account_count; ++a) {
        SCH.clear();
        SCH.NUMMER = 1000 + a;
        SCH.NAAM = "Rekening " + std::to_string(a);
        SCH.SOORT = a < 300 ? "B" : "W";
        ASSERT_EQ(chart.try_insert_unchecked(), Status::Ok);
      }
      GRP.clear();
      GRP.NUMMER = 1;
      GRP.SOORT = "D";
      GRP.REKENING = 1002;
      ASSERT_EQ(groups.try_insert_unchecked(), Status::Ok);
      for (int r = 0; r < relations; ++r) {
        REL.clear();
        REL.NUMMER = 100000 + r;
        REL.SOORT = "D";
        REL.GROEP = 1;
        REL.NAAM = "Kwekerij Bloemhof " + std::to_string(r);
        ASSERT_EQ(rel.try_insert_unchecked(), Status::Ok);
      }
      BTW.clear();
      BTW.CODE = 1;
      BTW.OMSCHRIJVING = "BTW hoog";
      BTW.SOORT = "V";
      BTW.PERCENTAGE = rt::Decimal(21);
      BTW.REKENING = 1001;
      ASSERT_EQ(vat.try_insert_unchecked(), Status::Ok);
      KST.clear();
      KST.NUMMER = 7;
      KST.NAAM = "Kas";
      ASSERT_EQ(centres.try_insert_unchecked(), Status::Ok);
      BAJ.clear();
      BAJ.NUMMER = GLO::ADMIN.load();
      BAJ.JAAR = 2025;
      ASSERT_EQ(years.try_insert_unchecked(), Status::Ok);
      ASSERT_EQ(t.commit(), Status::Ok);
    }
    for (rt::FileManager* f : {&chart, &rel, &vat, &groups, &centres, &years, &currencies}) f->close();
    journals({{memorial, "Memoriaal", "M"}});
  }

  // Entry `e` and its line `i` into the buffers; a relation's line on its group's account, as
  // the import stores it.
  static void fill_entry(int e) {
    const int month = e % 12 + 1;
    DBJ.clear();
    DBJ.ID = e + 1;
    DBJ.BOEKJAAR = 2025;
    DBJ.DAGBOEK = memorial;
    DBJ.STUKNUMMER = e + 1;
    DBJ.DATUM = rt::make_date(2025, month, e % 28 + 1);
    DBJ.PERIODE = static_cast<std::uint8_t>(month);
    DBJ.OMSCHRIJVING = "Boeking " + std::to_string(e);
    DBJ.VALUTA = "EUR";
    DBJ.KOERS = rt::Decimal(1);
  }
  static void fill_line(int e, int i) {
    const int month = e % 12 + 1;
    GBJ.clear();
    GBJ.ID = e + 1;
    GBJ.REGEL = rt::Decimal(i % lines_per_entry + 1);
    GBJ.BOEKJAAR = 2025;
    GBJ.PERIODE = static_cast<std::uint8_t>(month);
    GBJ.DATUM = rt::make_date(2025, month, e % 28 + 1);
    const bool relation = i % lines_per_entry == 0;
    GBJ.REKENING = relation ? 1002 : 1000 + (i * 7) % account_count;
    const long long cents = 100 + (e * 7919LL) % 1000000;
    GBJ.BEDRAG = rt::Decimal::from_scaled(i % 2 == 0 ? cents : -cents, 2);
    GBJ.RELATIE = relation ? 100000 + e % relations : 0;
    GBJ.BTWCODE = static_cast<std::uint8_t>(i % 4 == 1 ? 1 : 0);
    GBJ.KOSTENPLAATS = static_cast<std::int16_t>(i % 8 == 3 ? 7 : 0);
    GBJ.OMSCHRIJVING = "Regel " + std::to_string(i % lines_per_entry);
  }

  // Entries and lines from line `from` up to `size`, in one transaction; `keep` false rolls it
  // back (the raw insert).
  static double store_lines(int from, int size, bool keep) {
    rt::FileManager& file = *Access::GROOTBOEKJOURNAAL;
    rt::FileManager& entries = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(file.open(), rt::Severity::Benign);
    EXPECT_EQ(entries.open(), rt::Severity::Benign);
    const auto start = ovtest::BenchClock::now();
    {
      rt::Transaction t({&file, &entries}, std::chrono::seconds(1200));
      for (int i = from; i < size; ++i) {
        const int e = i / lines_per_entry;
        if (i % lines_per_entry == 0) {
          fill_entry(e);
          EXPECT_EQ(entries.try_insert_unchecked(), Status::Ok);
        }
        fill_line(e, i);
        EXPECT_EQ(file.try_insert_unchecked(), Status::Ok);
      }
      if (keep) EXPECT_EQ(t.commit(), Status::Ok);
      else t.rollback();
    }
    const double ms = ovtest::ms_since(start);
    entries.close();
    file.close();
    return ms;
  }

  // One read of the journal's entries with their lines, as the export reads them.
  static double raw_read_ms(std::int64_t& rows) {
    EXPECT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
    EXPECT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
    const auto start = ovtest::BenchClock::now();
    {
      rt::View view(*Access::GROOTBOEKJOURNAAL);
      const int entry = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"}, true);
      view.order_through(entry, *Access::DAGBOEKJOURNAAL->def().find_key("BoekjaarKey"),
                         *Access::GROOTBOEKJOURNAAL->def().find_key("IDkey"), 0);
      view.filter(entry, "BOEKJAAR", rt::data::Condition::Op::Eq, std::int64_t{2025});
      view.filter(entry, "DAGBOEK", rt::data::Condition::Op::Eq, std::int64_t{memorial});
      rows = 0;
      Status st = view.first(2048);
      while (st == Status::Ok) {
        rows += view.size();
        if (view.size() < 2048) break;
        st = view.after(view.position(view.size() - 1), 2048);
      }
    }
    const double ms = ovtest::ms_since(start);
    Access::DAGBOEKJOURNAAL->close();
    Access::GROOTBOEKJOURNAAL->close();
    return ms;
  }

  // One read of the file's lines through the text store.
  static double raw_file_ms(const fs::path& file, std::int64_t& lines) {
    BST::EXPORT = file.string();
    const auto start = ovtest::BenchClock::now();
    EXPECT_EQ(Access::EXPORT->open(), rt::Severity::Benign);
    {
      rt::View view(*Access::EXPORT);
      lines = 0;
      Status st = view.first(4096);
      while (st == Status::Ok) {
        lines += view.size();
        if (view.size() < 4096) break;
        st = view.after(view.position(view.size() - 1), 4096);
      }
    }
    Access::EXPORT->close();
    return ovtest::ms_since(start);
  }

  // A procedure through the driver, answering the message it ends with.
  template <class F>
  double timed_run(const char* name, F procedure, rt::MessageAnswer answer = rt::MessageAnswer::Ok) {
    const auto start = ovtest::BenchClock::now();
    // Until the run ends or shows its closing message.
    auto run = driver_->start(name, procedure);
    // The progress window waits between its steps too: on until the closing message.
    const std::set<std::string> closing = {"Resultaat export", "Importeren voltooid", "Fout"};
    while (!run.ended()) {
      rt::ui::testing::Screen s = run.screen();
      if (!closing.contains(s.caption())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      const double ms = ovtest::ms_since(start);
      const std::string text = s.message().text;
      EXPECT_TRUE(text.find("Totaal aantal journaalposten") != std::string::npos) << name << ": " << text;
      s.answer(s.message().buttons == rt::MessageButtons::Ok ? rt::MessageAnswer::Ok : answer);
      run.result();
      return ms;
    }
    run.result();
    return ovtest::ms_since(start);
  }

  // The other administration's store, empty.
  std::shared_ptr<rt::data::Store> other_store(const char* store) {
    if (std::string(store) == "postgres") return rt::data::pg_test::make_store();
    const fs::path folder = other_.path() / std::to_string(++others_);
    fs::create_directories(folder);
    return std::make_shared<rt::data::SqliteStore>(folder);
  }
  void use_store(const std::shared_ptr<rt::data::Store>& s) {
    rt::data::set_store(rt::Storage::Local, s);
    rt::data::set_store(rt::Storage::Server, s);
    ovbase::kill_thread_managers();
    ovbase::init_thread_managers(ovcodes::testing::program_errors());
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A large year runs longer than a test's driver waits for a procedure.
    driver_.reset();
    driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(20));
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    started_ = true;
    GLO::BOEKJAAR = 2025;
    GLO::ADMINVALUTA = "EUR";
    if (!rt::data::store(rt::Storage::Ascii))
      rt::data::set_store(rt::Storage::Ascii, std::make_shared<rt::data::AsciiStore>());
    const std::shared_ptr<rt::data::Store> home = store_;
    master_data();
    const fs::path folder = fs::temp_directory_path() / ("ovrim_bench_exchange_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int stored = 0;
    std::printf("%-8s %8s | %8s %8s %5s | %8s %8s %5s | %8s %8s %5s\n", "store", "lines", "export", "read", "x",
                "check", "file", "x", "import", "insert", "x");
    for (const int size : {ovtest::bench_size(100000, 10000), ovtest::bench_size(largest_file, 50000)}) {
      use_store(home);
      const auto start = ovtest::BenchClock::now();
      store_lines(stored, size, true);
      stored = size;
      std::printf("%s: %d lines stored in %.1f s\n", store, size, ovtest::ms_since(start) / 1000);
      if (std::string(store) == "postgres") ovtest::settle_data_server(true);
      std::int64_t rows = 0;
      const double read = raw_read_ms(rows);
      EXPECT_EQ(rows, size);
      const fs::path file = folder / "memoriaal.txt";
      fs::remove(file);
      const double exported = timed_run("ProcessExporterenJournaalposten", [file] {
        BST::EXPORT = file.string();
        ProcessExporterenJournaalposten(2025, memorial, 1, 12, "P");
        return 0;
      });

      // The other administration: the same master data, no entries.
      const std::shared_ptr<rt::data::Store> other = other_store(store);
      ASSERT_NE(other, nullptr);
      use_store(other);
      master_data();
      std::int64_t lines = 0;
      const double file_read = raw_file_ms(file, lines);
      EXPECT_EQ(lines, size + size / lines_per_entry + 2);
      const double checked = timed_run("ProcessImporterenJournaalposten", [file] {
        BST::EXPORT = file.string();
        return static_cast<int>(ProcessImporterenJournaalposten(2025, 0, "P", "T"));
      });
      const double inserted = store_lines(0, size, false);
      if (std::string(store) == "postgres") ovtest::settle_data_server(true);
      const double imported = timed_run(
          "ProcessImporterenJournaalposten",
          [file] {
            BST::EXPORT = file.string();
            return static_cast<int>(ProcessImporterenJournaalposten(2025, 0, "P", "P"));
          },
          rt::MessageAnswer::No);
      std::int64_t back = 0;
      raw_read_ms(back);
      EXPECT_EQ(back, size);
      std::printf("%-8s %8d | %7.1fs %7.1fs %5.2f | %7.1fs %7.1fs %5.2f | %7.1fs %7.1fs %5.2f\n", store, size,
                  exported / 1000, read / 1000, exported / std::max(read, 0.001), checked / 1000, file_read / 1000,
                  checked / std::max(file_read, 0.001), imported / 1000, inserted / 1000,
                  imported / std::max(inserted, 0.001));
      use_store(home);
    }
    fs::remove_all(folder);
  }

  bool started_ = false;
  ovtest::TempFolder other_{"bench-exchange"};
  int others_ = 0;
};

TEST_F(JournalExchangeBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(JournalExchangeBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovledger::statements::bench
