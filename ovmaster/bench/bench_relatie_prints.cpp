// What the relation list report costs: 20,000 and 100,000 debtors of which the filter (the
// first selection flag) passes a tenth, printed to PDF (through the print preview and the PDF
// writer) and written to a sheet, against reading the passing rows alone through the report's
// view: its joins, filter and order. It prints the times (the best of three rounds, the steps taken in turn so that a busy
// machine weighs on all of them), the ratio to the plain reading and the growth of the memory
// each step holds at its peak (anonymous memory, tests/bench_memory.h) in the first round.
// Aim: a ratio of at most 2, and memory that does not grow with the number of relations: the store filters and orders, the preview keeps its pages in a file,
// the sheet is written as it goes.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 1,000 and 5,000 debtors, one
// round. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_relatie_prints
//   build/ovmaster/bench_relatie_prints
//   source tools/pg.sh && pg_start && build/ovmaster/bench_relatie_prints   # also PostgreSQL

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/relatie_filter.h"
#include "ovmaster/relations/relatie_print.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "ovmaster/bench/print_benchmark.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovmaster::testing {
namespace {

using ovtest::BenchClock;
using ovtest::ms_since;

const int rounds = ovtest::bench_size(3, 1);

const char* const streets[] = {"Dorpsstraat", "Kerkweg", "Molenlaan", "Stationsplein", "Hoofdstraat"};

void fill(int i) {
  REL.clear();
  REL.NUMMER = 100000 + i;
  REL.SOORT = "D";
  const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
  REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "erhoeven " + std::to_string(h % 1000003);
  REL.NAAMEXTRA = "t.a.v. de administratie";
  REL.ZOEKNAAM = REL.NAAM.str().substr(0, 10);
  REL.ADRES = streets[(h >> 7) % 5];
  REL.HUISNUMMER = static_cast<std::int32_t>((h >> 19) % 250 + 1);
  REL.POSTCODE = std::to_string(1000 + (h >> 5) % 9000) + "AB";
  REL.PLAATS = "Plaats " + std::to_string((h >> 13) % 2500);
  REL.ADRES2 = "Postbus";
  REL.HUISNUMMER2 = static_cast<std::int32_t>(h % 900 + 1);
  REL.POSTCODE2 = REL.POSTCODE.str();
  REL.PLAATS2 = REL.PLAATS.str();
  REL.LAND = "NL";
  REL.TELEFOON = "040-" + std::to_string(h % 1000000);
  REL.EMAIL = "info@verhoeven" + std::to_string(i) + ".nl";
  REL.KVK = static_cast<std::int32_t>(h % 90000000 + 10000000);
  REL.SELECTIE_1 = i % 10 == 4 ? 1 : 0;
  REL.VERVALLEN = (h >> 3) % 100 == 0 ? 1 : 0;
}

class RelatiePrintsBenchmark : public PrintBenchmark {
protected:
  // A run over 100,000 relations outlasts the driver's usual patience.
  RelatiePrintsBenchmark() : PrintBenchmark(std::chrono::minutes(10)) {}

  void seed(int from, int to) {
    rt::FileManager& file = *Access::RELATIE;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file}, std::chrono::seconds(300));
      store_->connection().defer_write_answers();
      for (int i = from; i < to; ++i) {
        fill(i);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(REL, id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
    analyze();
  }

  // The passing rows alone, through the report's view (the code tables whose names it prints
  // joined), each put in the buffer: what any print of them must at least do.
  std::int64_t read_passing(const RelatieKeuze& keuze) {
    rt::View view(*Access::RELATIE);
    view.join(*Access::BETALINGSCONDITIE, BTC.CodeKey, {"BETALINGSCONDITIE"});
    view.join(*Access::VERZENDWIJZE, VZW.NummerKey, {"VERZENDWIJZE"});
    view.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    view.join(*Access::RAYON, RAY.CodeKey, {"RAYON"});
    view.order(relatie_print_key('N', 'P'));
    view.filter(rt::Filter::all(
        {rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, "D", true), relatie_keuze_conditions(keuze)}));
    EXPECT_EQ(view.open(), rt::data::Status::Ok);
    std::int64_t rows = 0;
    constexpr int page = 64;
    rt::data::Status s = view.first(page);
    while (s == rt::data::Status::Ok && view.size() > 0) {
      for (int i = 0; i < view.size(); ++i, ++rows) view.load(i);
      if (view.size() < page) break;
      s = view.after(view.position(view.size() - 1), page);
    }
    view.close();
    return rows;
  }

  // One round of the three steps; the growth of the memory each holds at its peak goes to `grew`.
  struct Round {
    std::int64_t rows = 0;
    double read = 0, sheet = 0, pages = 0, printed = 0, pdf_mb = 0;
    double grew[3] = {0, 0, 0};
  };

  Round round(int size, const RelatieKeuze& keuze) {
    Round r;
    auto peak = std::make_unique<ovtest::PeakMemory>();
    auto start = BenchClock::now();
    driver_->start("Lezen", [&] { r.rows = read_passing(keuze); return 0; }).result();
    r.read = ms_since(start);
    r.grew[0] = peak->growth_mb();

    peak = std::make_unique<ovtest::PeakMemory>();
    start = BenchClock::now();
    driver_->start("ReportRelatie", [&] {
      ReportRelatie("D", "E", 0, "", "N", "P", keuze);
      return 0;
    }).result();
    r.sheet = ms_since(start);
    r.grew[1] = peak->growth_mb();
    EXPECT_EQ(opener_->opened().size(), 1u);
    opener_->clear();

    const std::filesystem::path pdf = folder_ / ("relaties" + std::to_string(size) + ".pdf");
    peak = std::make_unique<ovtest::PeakMemory>();
    start = BenchClock::now();
    {
      ovcodes::testing::PdfFrontEnd front(pdf);
      auto run = driver_->start("ReportRelatie", [&] {
        ReportRelatie("D", "P", 0, "", "N", "P", keuze);
        return 0;
      });
      // The pages made and shown in the preview, then written to the file.
      rt::ui::testing::Screen preview = driver_->wait_for("Afdrukvoorbeeld Debiteuren");
      r.pages = ms_since(start);
      preview.press("?Pdf");
      preview.press("?Sluiten");
      run.result();
    }
    r.printed = ms_since(start);
    r.grew[2] = peak->growth_mb();
    std::error_code ec;
    r.pdf_mb = static_cast<double>(std::filesystem::file_size(pdf, ec)) / 1e6;
    std::filesystem::remove(pdf, ec);
    return r;
  }

  void measure(int size) {
    RelatieKeuze keuze;
    keuze.selectie[0] = 1;
    std::printf("%d relaties (%s), beste van %d:\n", size, store_name(), rounds);
    Round best = round(size, keuze);
    double file = best.printed - best.pages;  // the PDF file written from the preview
    for (int i = 1; i < rounds; ++i) {
      const Round r = round(size, keuze);
      best.read = std::min(best.read, r.read);
      best.sheet = std::min(best.sheet, r.sheet);
      best.pages = std::min(best.pages, r.pages);
      best.printed = std::min(best.printed, r.printed);
      file = std::min(file, r.printed - r.pages);
    }
    const double read = best.read;
    std::printf("  rijen lezen      %7.0f ms  %6lld rijen             piek +%.1f MB\n", read,
                static_cast<long long>(best.rows), best.grew[0]);
    std::printf("  naar xlsx        %7.0f ms  verhouding %.2f         piek +%.1f MB\n", best.sheet, best.sheet / read,
                best.grew[1]);
    std::printf("  naar pdf         %7.0f ms  verhouding %.2f  %5.1f MB  piek +%.1f MB\n", best.printed,
                best.printed / read, best.pdf_mb, best.grew[2]);
    std::printf("    waarvan pagina's tot het voorbeeld %.0f ms (verhouding %.2f), het pdf-bestand %.0f ms\n", best.pages,
                best.pages / read, file);
  }

  void sizes() {
    const int first = ovtest::bench_size(20000, 1000), second = ovtest::bench_size(100000, 5000);
    seed(0, first);
    measure(first);
    seed(first, second);
    measure(second);
  }

};

TEST_F(RelatiePrintsBenchmark, Embedded) { sizes(); }

TEST_F(RelatiePrintsBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovmaster::testing
