// What a sheet of address labels (L7160) costs over 100,000 relations whose filter passes a
// tenth (one group of ten): the run from its start until the preview shows the last page, and
// the memory it holds at its peak (anonymous memory, tests/bench_memory.h), against reading
// the passing rows alone through a view with the same conditions and order (the best of three
// runs of each). Aim: a ratio of at most 2, and memory that does not grow with the labels (the
// preview keeps its pages beyond the first few in a file).
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 2,000 relations, one round. Run
// by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_etiketten
//   build/ovmaster/bench_etiketten
//   source tools/pg.sh && pg_start && build/ovmaster/bench_etiketten   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovmaster/relations/relatie_etiketten.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "runtime/ui/process_manager.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"

namespace ovmaster::testing {
namespace {

using Clock = std::chrono::steady_clock;
using rt::ui::testing::Screen;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

const int relations = ovtest::bench_size(100000, 2000);
const int rounds = ovtest::bench_size(3, 1);
constexpr std::int16_t chosen_group = 3;  // one group of ten: a tenth of the relations

const char* const streets[] = {"Dorpsstraat", "Kerkweg", "Molenlaan", "Stationsplein", "Hoofdstraat"};

void fill(int i) {
  REL.clear();
  REL.NUMMER = 100000 + i;
  REL.SOORT = "D";
  REL.GROEP = static_cast<std::int16_t>(i % 10 + 1);
  const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
  REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "erhoeven " + std::to_string(h % 1000003);
  REL.ZOEKNAAM = REL.NAAM.str().substr(0, 10);
  REL.NAAMEXTRA = "Afdeling " + std::to_string(h % 97);
  REL.ADRES = streets[(h >> 7) % 5];
  REL.HUISNUMMER = static_cast<std::int32_t>((h >> 19) % 250 + 1);
  REL.POSTCODE = std::to_string(1000 + (h >> 5) % 9000) + " AB";
  REL.PLAATS = "Plaats " + std::to_string((h >> 13) % 2500);
  REL.LAND = "NL";
  REL.VERVALLEN = (h >> 3) % 100 == 0 ? 1 : 0;
}

class LabelBenchmark : public RelationTest {
protected:
  void seed() {
    rt::FileManager& file = *Access::RELATIE;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file}, std::chrono::seconds(120));
      store_->connection().defer_write_answers();
      for (int i = 0; i < relations; ++i) {
        fill(i);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(REL, id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
  }

  // The passing rows read through a view with the labels' conditions and order, each put into
  // the buffer: what any print of them must do at least.
  long read_alone(const RelatieKeuze& keuze) {
    long rows = 0;
    auto run = driver_->start("lezen", [&] {
      rt::View view(*Access::RELATIE);
      view.order(relatie_print_key('N', 'P'));  // as the run reads them
      view.filter(rt::Filter::all({rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, std::string("D"), true),
                                   relatie_keuze_conditions(keuze)}));
      if (view.open() != rt::data::Status::Ok) return;
      for (rt::data::Status st = view.first(64); st == rt::data::Status::Ok && view.size() > 0;) {
        for (int i = 0; i < view.size(); ++i) {
          view.load(i);
          ++rows;
        }
        if (view.size() < 64) break;
        st = view.after(view.position(view.size() - 1), 64);
      }
      view.close();
    });
    run.result();
    return rows;
  }

  // The sheet until its preview shows, then the preview closed; the pages it holds.
  int labels(const RelatieKeuze& keuze) {
    auto run = driver_->start("ReportRelatieAveryL7160", [&keuze] { ReportRelatieAveryL7160("D", "", "N", "P", keuze); });
    Screen preview = driver_->wait_for("Afdrukvoorbeeld Etiketten");
    const auto pages = rt::report::preview_pages(preview.ref().id());
    const int count = pages ? pages->count() : 0;
    preview.press("?Sluiten");
    run.result();
    return count;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto previous = rt::report::set_devices(std::make_shared<ovcodes::testing::KeptDevices>());
    auto start = Clock::now();
    seed();
    std::printf("%s: %d relations stored in %.1f s\n", store, relations, ms_since(start) / 1000);
    const RelatieKeuze keuze{.groep = chosen_group};
    // Runs start at once, as in the program; the driver holds them a tick for the tests.
    rt::ui::ProcessManager::set_first_tick_waits(false);

    // The best of the rounds of each, the two taken in turn, so that a busy machine weighs on both.
    long rows = 0;
    int pages = 0;
    double read_ms = 1e12, label_ms = 1e12, read_grew = 0, labels_grew = 0;
    for (int round = 0; round < rounds; ++round) {
      auto peak = std::make_unique<ovtest::PeakMemory>();
      start = Clock::now();
      rows = read_alone(keuze);
      read_ms = std::min(read_ms, ms_since(start));
      if (round == 0) read_grew = peak->growth_mb();
      peak = std::make_unique<ovtest::PeakMemory>();
      start = Clock::now();
      pages = labels(keuze);
      label_ms = std::min(label_ms, ms_since(start));
      if (round == 0) labels_grew = peak->growth_mb();
    }
    rt::report::set_devices(previous);

    std::printf("%-8s %ld passing rows read alone %8.1f ms | L7160 %d pages %8.1f ms | ratio %4.2f | memory at its "
                "peak: reading +%.1f MB, the labels +%.1f MB\n",
                store, rows, read_ms, pages, label_ms, label_ms / read_ms, read_grew, labels_grew);
    EXPECT_EQ(pages, static_cast<int>((rows + 20) / 21));
  }
};

TEST_F(LabelBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(LabelBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovmaster::testing
