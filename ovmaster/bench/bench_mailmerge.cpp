// What the relations' mail merge costs: 100,000 debtors of which the filter (a selection flag)
// passes a tenth, each passing one with a contact person, merged by name into a one-page letter.
// It prints the time of reading the passing rows alone (the same view, filter and order, page by
// page), the time of the whole merge (progress window, data file, reading it back, the template
// engine), each the best of three, their ratio, and the memory the first merge holds at its
// peak (anonymous memory, tests/bench_memory.h). Aim: a ratio of at most 2 and memory that does
// not grow with the relations skipped.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 2,000 relations, one round. Run
// by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_mailmerge
//   build/ovmaster/bench_mailmerge
//   source tools/pg.sh && pg_start && build/ovmaster/bench_mailmerge   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovmaster/relations/relatie_filter.h"
#include "ovmaster/relations/relatie_mailmerge.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "ovmaster/tests/template_support.h"
#include "runtime/data/filter.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/process_manager.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovmaster::testing {
namespace {

namespace fs = std::filesystem;
using ovtest::BenchClock;
using ovtest::ms_since;

const int relations = ovtest::bench_size(100000, 2000);
const int rounds = ovtest::bench_size(3, 1);
constexpr int every_passing = 10;

class MailMergeBenchmark : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    previous_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    RelationTest::TearDown();
    rt::office::set_document_opener(previous_);
    GLO::USERMAP = "";
  }

  // Stored through the store in one transaction each: the seeding is not measured.
  void seed() {
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    insert(Access::LAND, [] {
      LND.CODE = "BE";
      LND.NAAM = "België";
    });
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.NAAM = "Groothandel";
      GRP.SOORT = "D";
    });
    rt::FileManager& rel = *Access::RELATIE;
    rt::FileManager& per = *Access::PERSOON;
    ASSERT_EQ(rel.open(), rt::Severity::Benign);
    ASSERT_EQ(per.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&rel, &per}, std::chrono::seconds(300));
      store_->connection().defer_write_answers();
      for (int i = 0; i < relations; ++i) {
        const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
        const bool passing = i % every_passing == 3;
        REL.clear();
        REL.NUMMER = 100000 + i;
        REL.SOORT = "D";
        REL.GROEP = 1;
        REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "erhoeven " + std::to_string(h % 1000003);
        REL.ZOEKNAAM = REL.NAAM.str().substr(0, 10);
        REL.ADRES = "Dorpsstraat";
        REL.HUISNUMMER = static_cast<std::int32_t>(h % 250 + 1);
        REL.POSTCODE = std::to_string(1000 + (h >> 5) % 9000) + " AB";
        REL.PLAATS = "Plaats " + std::to_string((h >> 13) % 2500);
        REL.LAND = (h >> 3) % 10 == 0 ? "BE" : "NL";
        REL.SELECTIE_1 = passing ? 1 : 0;
        if (passing) {
          REL.CONTACTPERSOON = i + 1;
          PER.clear();
          PER.NUMMER = i + 1;
          PER.RELATIE = REL.NUMMER.value();
          PER.VOORNAAM = "Anna";
          PER.TUSSENVOEGSEL = (h >> 9) % 3 == 0 ? "van der" : "";
          PER.NAAM = "Berg";
          PER.GESLACHT = (h >> 11) % 2 == 0 ? "V" : "M";
          PER.TITEL = "D";
          rt::data::RowId id = 0;
          ASSERT_EQ(per.table_store()->insert(PER, id), rt::data::Status::Ok);
        }
        rt::data::RowId id = 0;
        ASSERT_EQ(rel.table_store()->insert(REL, id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    per.close();
    rel.close();
  }

  static RelatieKeuze keuze() {
    RelatieKeuze k;
    k.selectie[0] = 1;
    return k;
  }

  // The passing debtors by name, read page by page as the run reads them, and nothing else.
  static int read_passing() {
    Access::RELATIE->open();
    int rows = 0;
    {
      rt::View view(*Access::RELATIE);
      view.filter(rt::Filter::all({rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, "D", true), relatie_keuze_conditions(keuze())}));
      view.order(relatie_print_key('N', 'P'));  // as the run reads them
      view.open();
      for (rt::data::Status st = view.first(64); st == rt::data::Status::Ok;) {
        for (int i = 0; i < view.size(); ++i) view.load(i);
        rows += view.size();
        if (view.size() < 64) break;
        st = view.after(view.position(view.size() - 1), 64);
      }
      view.close();
    }
    Access::RELATIE->close();
    return rows;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto start = BenchClock::now();
    seed();
    std::printf("%s: %d relations stored in %.1f s\n", store, relations, ms_since(start) / 1000);
    // Runs start at once, as in the program; the driver holds them a tick for the tests.
    rt::ui::ProcessManager::set_first_tick_waits(false);
    const fs::path sjabloon =
        make_docx_template(folder_ / "brief.docx", {"[Naw1]", "[Naw2]", "[Naw3]", "[Naw4]", "[Naw5]", "Geachte [Aanhef],",
                                                    "Hierbij ontvangt u onze nieuwe prijslijst."});

    // The best of the rounds of each, the two taken in turn, so that a busy machine weighs on
    // both; the memory is the first merge's.
    int passing = 0;
    double read_ms = 1e12, merge_ms = 1e12, grew = 0;
    for (int round = 0; round < rounds; ++round) {
      opener_->clear();
      auto at = BenchClock::now();
      driver_->start("read", [&passing] {
        passing = read_passing();
        return 0;
      }).result();
      read_ms = std::min(read_ms, ms_since(at));

      ovtest::PeakMemory peak;
      at = BenchClock::now();
      driver_->start("MailMergeRelatie", [sjabloon] {
        MailMergeRelatie("D", "S", "N", "P", keuze(), sjabloon.string());
        return 0;
      }).result();
      merge_ms = std::min(merge_ms, ms_since(at));
      if (round == 0) grew = peak.growth_mb();
    }

    const std::vector<fs::path> opened = opener_->opened();
    EXPECT_EQ(opened.size(), 1u);
    std::printf("%s: %d of %d pass | reading them %.0f ms | merge %.0f ms | ratio %.2f | memory at its peak +%.1f MB "
                "| document %.1f MB\n",
                store, passing, relations, read_ms, merge_ms, merge_ms / read_ms, grew,
                opened.empty() ? 0.0 : static_cast<double>(fs::file_size(opened[0])) / 1e6);
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_;
};

TEST_F(MailMergeBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(MailMergeBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovmaster::testing
