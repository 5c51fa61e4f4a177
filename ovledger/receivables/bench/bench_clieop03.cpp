// What the CLIEOP03 payment file costs: a telebanking entry of 9,999 payment lines (the most an
// entry holds) over 100 creditors (OVRIM_BENCH_SMALL=1: 1,000) written to its file, lines a
// second and the peak of memory, beside the bare record writes: the same records, made
// beforehand, added to the same kind of file through the same store. Aim: 10,000 lines a
// second, within 3 times the bare writes. On the embedded store, and on the PostgreSQL test
// server when OVRIM_TEST_PG is set. Run by hand on a quiet machine:
//
//   cmake --build build --target bench_clieop03
//   QT_QPA_PLATFORM=offscreen build/ovledger/bench_clieop03

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/clieop03.h"
#include "ovlogic/settings.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/temp_folder.h"

namespace ovledger::testing {
namespace {

namespace fs = std::filesystem;
namespace cl = ovledger::clieop03;
using rt::Decimal;

class Clieop03Benchmark : public JournalWorld {
protected:
  void run_on(const char* store, bool on_server) {
    if (!start_ledger(on_server)) {
      std::printf("%s: no data server (OVRIM_TEST_PG)\n", store);
      return;
    }
    rt::data::set_store(rt::Storage::Dos, std::make_shared<rt::data::DosStore>());
    journals({{5, "Telebankieren", "T", 1100, "123456789"}});
    GLO::ADMINNAME = "Veehandel Jansen BV";
    // A line number holds four digits before its decimal: 9,999 is the most one entry has.
    const int lines = ovtest::bench_size(9'999, 1'000);
    const std::int32_t id = book_entry([] {
      DBJ.DAGBOEK = 5;
      DBJ.OPDRACHT = "B";
    });
    {
      rt::FileManager& rel = *Access::RELATIE;
      rt::FileManager& gbj = *Access::GROOTBOEKJOURNAAL;
      ASSERT_EQ(rel.open(), rt::Severity::Benign);
      ASSERT_EQ(gbj.open(), rt::Severity::Benign);
      rt::Transaction tx({&rel, &gbj});
      ASSERT_EQ(tx.status(), rt::data::Status::Ok);
      for (int r = 0; r < 100; ++r) {
        REL.clear();
        REL.NUMMER = 2001 + r;
        REL.SOORT = "C";
        REL.NAAM = "Crediteur " + std::to_string(r);
        REL.BANK = r % 2 == 0 ? "9999999999" : "P" + std::to_string(1000000 + r);
        REL.PLAATS = "Zwolle";
        ASSERT_EQ(rel.try_insert_unchecked(), rt::data::Status::Ok);
      }
      for (int l = 1; l <= lines; ++l) {
        GBJ.clear();
        GBJ.ID = id;
        GBJ.REGEL = Decimal(l);
        GBJ.BOEKJAAR = 2026;
        GBJ.REKENING = 1600;
        GBJ.RELATIE = 2001 + l % 100;
        GBJ.BEDRAG = Decimal(10 + l % 990);
        GBJ.OMSCHRIJVING = "Factuur " + std::to_string(l);
        gbj.keep_number(GBJ.REGEL);
        ASSERT_EQ(gbj.try_insert_unchecked(), rt::data::Status::Ok);
      }
      ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
      gbj.close();
      rel.close();
    }
    ovtest::TempFolder folder("bench-clieop03");
    int n = 0;
    double peak = 0;
    const double file_ms = ovtest::best_of(3, [&] {
      const std::string target = (folder / ("ClieOp03." + std::to_string(++n))).string();
      ovtest::PeakMemory memory;
      auto run = driver_->start("ProcessTelebankierenClieOp03", [id, target] {
        Relate::DAGBOEKJOURNAAL->open();
        Relate::DAGBOEK->open();
        DBJ.clear();
        DBJ.ID = id;
        Access::DAGBOEKJOURNAAL->fetch(DBJ.IDkey);
        DGB.clear();
        DGB.NUMMER = 5;
        Access::DAGBOEK->fetch(DGB.NummerKey);
        BST::EXPORT = target;
        return int{ProcessTelebankierenClieOp03(rt::make_date(2027, 1, 15))};
      });
      EXPECT_EQ(run.result(), 0);
      peak = std::max(peak, memory.growth_mb());
    });
    // The same records, made beforehand, written straight through the store.
    std::vector<std::string> records;
    {
      cl::Records made({.date = rt::make_date(2027, 1, 15), .administration = "Veehandel Jansen BV", .day_id = "2601",
                        .own_account = "123456789"});
      records = made.opening();
      for (int l = 1; l <= lines; ++l) {
        const int r = l % 100;
        for (std::string& s : made.order({.line = Decimal(l), .amount = Decimal(10 + l % 990),
                                          .description = "Factuur " + std::to_string(l), .relation = 2001 + r,
                                          .bank = r % 2 == 0 ? "9999999999" : "P" + std::to_string(1000000 + r),
                                          .name = "Crediteur " + std::to_string(r), .place = "Zwolle"}))
          records.push_back(std::move(s));
      }
      for (std::string& s : made.closing()) records.push_back(std::move(s));
    }
    const double bare_ms = ovtest::best_of(3, [&] {
      BST::EXPORT = (folder / ("bare." + std::to_string(++n))).string();
      rt::FileManager& f = *Access::CLIEOP03;
      ASSERT_EQ(f.try_open(), rt::data::Status::Ok);
      for (const std::string& s : records) {
        CLI.clear();
        CLI.DATA = s + "\r\n";
        ASSERT_EQ(f.try_insert(), rt::data::Status::Ok);
      }
      f.close();
    });
    std::printf("%-8s %6d lines: file %8.1f ms (%7.0f lines/s, %5.1f MB peak) | bare records %8.1f ms (%7.0f lines/s) "
                "| %4.2f x bare\n",
                store, lines, file_ms, lines / (file_ms / 1000), peak, bare_ms, lines / (bare_ms / 1000),
                file_ms / bare_ms);
    rt::data::set_store(rt::Storage::Dos, nullptr);
  }
};

TEST_F(Clieop03Benchmark, EmbeddedStore) { run_on("sqlite", false); }

TEST_F(Clieop03Benchmark, DataServer) { run_on("postgres", true); }

}  // namespace
}  // namespace ovledger::testing
