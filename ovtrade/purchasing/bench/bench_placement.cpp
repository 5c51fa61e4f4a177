// What the purchase placement sheet costs: 1,000,000 processed purchase lines over 100,000
// article-supplier pairs (20,000 articles from 5 suppliers, delivered through 2023), added up
// per month as the run does, and then the sheet of 100,000 rows written. It prints the time
// and peak memory of the adding against reading the same rows alone (the view with its joins
// and filters, each row put in the buffers), and the sheet's time apart. Aim: ratio at most 2,
// memory growing with the pairs, not the lines. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_placement
//   build/ovtrade/bench_placement
//   source tools/pg.sh && pg_start && build/ovtrade/bench_placement   # also PostgreSQL
//
// OVRIM_BENCH_SMALL runs 2,000 lines over 200 pairs, as CI does.

#include <chrono>
#include <cstdio>
#include <string>

#include "ovbase/dictionary/purchase_tables.h"
#include "ovcodes/tests/report_bench.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/purchasing/placement.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/recording_opener.h"

namespace ovtrade::purchasing::testing {
namespace {

using ovtest::BenchClock;
using ovtest::ms_since;
using rt::Decimal;
using rt::data::Status;

constexpr int suppliers = 5, lines_a_document = 10;

std::string code(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "PL%06d", i);
  return text;
}

class PlacementBenchmark : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::RELATIE, Access::ARTIKEL, Access::VALUTA, Access::LAND, Access::GROEP})
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    GLO::ADMINVALUTA = "EUR";
    GLO::USERMAP = (folder_ / "jan").string();
    opener_ = std::make_shared<ovtest::RecordingOpener>();
    previous_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    if (opener_) rt::office::set_document_opener(previous_);
    Processing::TearDown();
  }

  // `lines` lines over `articles` articles of the 5 suppliers, past the rules; not measured.
  static void seed_world(int lines, int articles) {
    rt::Transaction t({Access::INKOOPORDER, Access::REGEL, Access::ARTIKEL, Access::RELATIE}, std::chrono::seconds(3600));
    rt::data::RowId row = 0;
    for (int s = 1; s <= suppliers; ++s) {
      REL.clear();
      REL.NUMMER = 1000 + s;
      REL.SOORT = "C";
      REL.NAAM = "Leverancier " + std::to_string(s);
      ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, row), Status::Ok);
    }
    for (int a = 0; a < articles; ++a) {
      ART.clear();
      ART.CODE = code(a);
      ART.OMSCHRIJVING = "Artikel " + code(a);
      ASSERT_EQ(Access::ARTIKEL->table_store()->insert(ART, row), Status::Ok);
    }
    const int documents = lines / lines_a_document;
    for (int d = 0; d < documents; ++d) {
      const rt::DateNum date = rt::make_date(2023, d % 12 + 1, d % 28 + 1);
      IKO.clear();
      IKO.ID = d + 1;
      IKO.NUMMER = d + 1;
      IKO.RELATIE = 1000 + d % suppliers + 1;
      IKO.VALUTA = "EUR";
      IKO.STATUS = status_processed;
      IKO.DATUM = date;
      ASSERT_EQ(Access::INKOOPORDER->table_store()->insert(IKO, row), Status::Ok);
      for (int l = 0; l < lines_a_document; ++l) {
        REG.clear();
        REG.INKOOPID = d + 1;
        REG.INKOOPREGEL = Decimal(l + 1);
        REG.ARTIKEL = code((d / suppliers * lines_a_document + l) % articles);
        REG.BESTELD = Decimal(10);
        REG.GELEVERD = Decimal(10);
        REG.BEDRAG = Decimal(70);
        REG.MAGAZIJNDATUM = date;
        ASSERT_EQ(Access::REGEL->table_store()->insert(REG, row), Status::Ok);
      }
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }

  std::shared_ptr<ovtest::RecordingOpener> opener_;
  std::shared_ptr<rt::office::DocumentOpener> previous_;
};

TEST_P(PlacementBenchmark, OneMillionLinesOverAHundredThousandPairs) {
  if (IsSkipped()) return;
  const char* store = GetParam() ? "postgres" : "sqlite";
  const int lines = ovtest::bench_size(1000000, 2000), articles = ovtest::bench_size(20000, 40);
  seed_world(lines, articles);
  const PlacementOptions options{.delivery = 1, .layout = 'M', .from_year = 2023, .to_year = 2023};

  // The rows alone: the same view, each row in the buffers; read once before, so that neither
  // side pays for a cold cache.
  const auto read_rows = [&options](double& mb) {
    ovtest::PeakMemory peak;
    PlacementRun reader(options);
    rt::View view(*Access::REGEL);
    reader.select(view);
    const std::int64_t n = ovcodes::testing::read_view(view, 500);
    mb = peak.growth_mb();
    return n;
  };
  double read_mb = 0;
  (void)read_rows(read_mb);
  BenchClock::time_point start = BenchClock::now();
  const std::int64_t rows = read_rows(read_mb);
  const double read_ms = ms_since(start);

  start = BenchClock::now();
  PlacementRun run(options);
  double run_mb = 0;
  {
    ovtest::PeakMemory peak;
    ASSERT_TRUE(run.read_all()) << run.problem();
    run_mb = peak.growth_mb();
  }
  const double run_ms = ms_since(start);
  ASSERT_EQ(rows, lines);

  start = BenchClock::now();
  write_placement_sheet(1, run, "");
  const double sheet_ms = ms_since(start);
  std::printf("%s: %lld lines over %zu pairs: rows alone %.0f ms (%.1f MB), placement matrix %.0f ms (%.1f MB): ratio %.2f\n",
              store, static_cast<long long>(rows), run.matrix().size(), read_ms, read_mb, run_ms, run_mb,
              run_ms / read_ms);
  std::printf("%s: the sheet of %zu rows written and saved in %.0f ms\n", store, run.matrix().size(), sheet_ms);
}

INSTANTIATE_TEST_SUITE_P(Drivers, PlacementBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::purchasing::testing
