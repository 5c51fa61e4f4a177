// What the two list reports of the sales side cost over a million order lines: the order intake
// (`ReportVerkooporderIntake`, with margin) over 100,000 orders of 10 lines, and the packing slip
// list (`ReportPakbonnen`) over their 100,000 slips, each to a sheet and to PDF (its pages made
// into the print preview, then written by the PDF writer). Each step prints its time, the
// growth of the memory it holds at its peak (the anonymous resident memory,
// tests/bench_memory.h) and the ratio to reading the same rows alone, every column, walked as
// the report's run walks its view (the orders in the report's view, each with its lines, each
// article met once; the slips in theirs); at half the orders and at all of them, so that memory
// which grows with the rows shows. Aim: a ratio of at most 2, and memory that does not grow with
// the rows. On the embedded store, and on the
// PostgreSQL test server when OVRIM_TEST_PG is set. OVRIM_BENCH_SMALL=1 runs it in seconds
// (tests/bench_size.h): 500 and 1,000 orders. OVRIM_BENCH_STEPS=pakbonnen (intake) runs that
// report alone, as a profiler wants it; OVRIM_BENCH_ORDERS=20000 another number of orders (the
// slips alone seed no lines). Run by hand on a quiet machine:
//
//   cmake --build build --target bench_pakbon_reports
//   QT_QPA_PLATFORM=offscreen build/ovtrade/bench_pakbon_reports
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovtrade/bench_pakbon_reports

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_bench.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/slips/order_intake_report.h"
#include "ovtrade/slips/slip_report.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/process_manager.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"

namespace ovtrade::testing {
namespace {

using ovtest::BenchClock;
using ovtest::ms_since;

constexpr int lines_per_order = 10, customers = 1000, articles = 5000;
const char* const regions[] = {"AB", "CD", "EF", "GH"};
const rt::DateNum first_day = rt::make_date(2026, 1, 1), last_day = rt::make_date(2026, 12, 31);

// Whether the report's steps run: both unless OVRIM_BENCH_STEPS names one.
bool step_runs(const char* step) {
  const char* steps = std::getenv("OVRIM_BENCH_STEPS");
  return steps == nullptr || *steps == '\0' || std::strstr(steps, step) != nullptr;
}

class SlipReportsBenchmark : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    driver_.reset();
    driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(60));
    rt::ui::ProcessManager::set_first_tick_waits(false);
    GLO::USERNAME = "Jan Jansen";
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    GLO::USERNAME = "";
    TradeTest::TearDown();
  }

  void store_rows(rt::FileManager& file, int from, int to, const std::function<void(int)>& fill) {
    ovcodes::testing::store_rows_in(*store_, !data_server_schema_.empty(), file, from, to, fill);
  }

  void seed_codes() {
    store_rows(*Access::VALUTA, 0, 2, [](int i) {
      VAL.CODE = i == 0 ? "EUR" : "USD";
      VAL.MUNT = i == 0 ? "E" : "$";
      VAL.KOERS = i == 0 ? rt::Decimal(1) : rt::Decimal::from_scaled(912345, 6);
    });
    store_rows(*Access::VERZENDWIJZE, 1, 4, [](int i) {
      VZW.NUMMER = i;
      VZW.OMSCHRIJVING = "Verzendwijze " + std::to_string(i);
    });
    store_rows(*Access::RELATIE, 1, customers + 1, [](int i) {
      REL.NUMMER = i;
      REL.SOORT = "D";
      REL.NAAM = "Klant " + std::to_string(i);
      REL.POSTCODE = "6711AB";
      REL.LAND = "NL";
    });
    store_rows(*Access::ARTIKEL, 0, articles, [](int i) {
      ART.CODE = "ART" + std::to_string(i);
      ART.EENHEIDPRIJS = rt::Decimal(1);
      ART.MAGAZIJNPRIJS = rt::Decimal::from_scaled(i % 7 == 0 ? 0 : 100 + i % 900, 2);
    });
  }

  // Orders `from` to `to` (numbered from 1) with their lines and a slip each.
  void seed_orders(int from, int to) {
    store_rows(*Access::VERKOOPORDER, from, to, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      VKO.NUMMER = i + 1;
      VKO.STATUS = static_cast<std::uint8_t>(i % 5 == 0 ? 5 : i % 3 == 0 ? 9 : 4);
      VKO.RELATIE = static_cast<std::int32_t>(h % customers + 1);
      VKO.VALUTA = i % 10 == 3 ? "USD" : "EUR";
      VKO.RAYON = regions[(h >> 8) % 4];
      VKO.REFERENTIE = "Referentie " + std::to_string(i);
      VKO.DATUM = first_day + static_cast<rt::DateNum>(h % 300);
    });
    store_rows(*Access::VERKOOPPAKBON, from, to, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      VKP.NUMMER = i + 1;
      VKP.RELATIE = static_cast<std::int32_t>(h % customers + 1);
      VKP.DATUM = first_day + static_cast<rt::DateNum>(h % 300);
      VKP.VERZENDWIJZE = static_cast<std::uint8_t>(1 + h % 3);
      VKP.COLLI = static_cast<std::int16_t>(1 + h % 4);
      VKP.GEWICHT = static_cast<std::int32_t>(h % 300);
    });
    if (!step_runs("intake")) return;
    store_rows(*Access::REGEL, from * lines_per_order, to * lines_per_order, [](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      REG.VERKOOPORDER = i / lines_per_order + 1;
      REG.VERKOOPORDERREGEL = i % lines_per_order + 1;
      if (i % 4 == 1) {
        REG.VERKOOPPAKBON = i / lines_per_order + 1;
        REG.VERKOOPPAKBONREGEL = i % lines_per_order + 1;
        REG.MAGAZIJNPRIJS = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 5000), 2);
      }
      REG.ARTIKEL = "ART" + std::to_string(h % articles);
      REG.BESTELD = static_cast<int>(h % 20 + 1);
      REG.GELEVERD = static_cast<int>(h % 3);
      REG.BEDRAG = rt::Decimal::from_scaled(static_cast<std::int64_t>((h % 10000 + 100) * (h % 20 + 1)), 2);
    });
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

  // Every row of `view` put in the buffers, `each` after each row, read as a report's run walks
  // its view (rt::ViewWalk): each statement after the first twice as long on the data server,
  // up to rt::ViewWalk::max_rows, and the next one sent ahead while these rows are gone through.
  static std::int64_t read_view(rt::View& view, const std::function<void()>& each) {
    EXPECT_EQ(view.open(), rt::data::Status::Ok);
    std::int64_t rows = 0;
    rt::ViewWalk walk(view);
    rt::data::Status s = walk.first();
    while (s == rt::data::Status::Ok && view.size() > 0) {
      rows += view.size();
      for (int i = 0; i < view.size(); ++i) {
        view.load(i);
        if (each) each();
      }
      if (walk.at_end()) break;
      s = walk.next();
    }
    view.close();
    return rows;
  }

  // The intake's rows alone: its orders, each with its lines, and each article met read once.
  static std::int64_t read_intake_rows() {
    for (rt::FileManager* f : {Access::VERKOOPORDER, Access::REGEL, Access::ARTIKEL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
    std::int64_t lines = 0;
    std::set<std::string> seen;
    {
      rt::View view(*Access::VERKOOPORDER);
      view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false);
      view.order(&VKO.NummerKey);
      view.filter(0, "DATUM", rt::data::Condition::Op::Ge, std::int64_t{first_day});
      view.filter(0, "DATUM", rt::data::Condition::Op::Le, std::int64_t{last_day});
      view.filter(0, "STATUS", rt::data::Condition::Op::Ge, std::int64_t{4});
      read_view(view, [&lines, &seen] {
        REG.clear();
        REG.VERKOOPORDER = VKO.NUMMER.value();
        Access::REGEL->set_from(REG.OrderKey);
        while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.VERKOOPORDER.value() == VKO.NUMMER.value()) {
          ++lines;
          if (!seen.insert(REG.ARTIKEL.str()).second) continue;
          ART.CODE = REG.ARTIKEL.str();
          (void)Access::ARTIKEL->try_fetch(ART.CodeKey);
        }
      });
    }
    for (rt::FileManager* f : {Access::VERKOOPORDER, Access::REGEL, Access::ARTIKEL}) f->close();
    return lines;
  }

  static std::int64_t read_slip_rows() {
    EXPECT_EQ(Access::VERKOOPPAKBON->open(), rt::Severity::Benign);
    std::int64_t rows = 0;
    {
      rt::View view(*Access::VERKOOPPAKBON);
      view.join(*Access::VERZENDWIJZE, VZW.NummerKey, {"VERZENDWIJZE"}, false);
      view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false);
      view.order(&VKP.NummerKey);
      view.filter(0, "DATUM", rt::data::Condition::Op::Ge, std::int64_t{first_day});
      view.filter(0, "DATUM", rt::data::Condition::Op::Le, std::int64_t{last_day});
      rows = read_view(view, {});
    }
    Access::VERKOOPPAKBON->close();
    return rows;
  }

  Timed to_sheet(const std::function<void()>& report) {
    const Timed t = timed(report);
    ovcodes::testing::remove_opened_sheet(*opener_);
    return t;
  }

  Timed to_pdf(const std::function<void()>& report, const std::string& title) {
    const std::filesystem::path pdf = folder_ / "lijst.pdf";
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

  void measure(int orders) {
    const int rounds = ovtest::bench_small() ? 1 : 2;
    const char* store = data_server_schema_.empty() ? "ingebed" : "PostgreSQL";
    std::printf("%d orders van %d regels en hun pakbonnen (%s), beste van %d:\n", orders, lines_per_order, store, rounds);
    const auto intake = [] { ReportVerkooporderIntake(first_day, last_day, "", 0, "E", 1); };
    const auto intake_print = [] { ReportVerkooporderIntake(first_day, last_day, "", 0, "P", 1); };
    const auto slips = [] { ReportPakbonnen(first_day, last_day, 0, 0, "E", 0); };
    const auto slips_print = [] { ReportPakbonnen(first_day, last_day, 0, 0, "P", 0); };
    double intake_reading = 1e18, slip_reading = 1e18;
    std::int64_t lines = 0, slip_rows = 0;
    Timed intake_sheet{1e18, 0}, intake_pdf{1e18, 0}, slip_sheet{1e18, 0}, slip_pdf{1e18, 0};
    const auto keep = [](Timed& best, const Timed& t) {
      best.ms = std::min(best.ms, t.ms);
      best.peak_mb = std::max(best.peak_mb, t.peak_mb);
    };
    const bool with_intake = step_runs("intake"), with_slips = step_runs("pakbonnen");
    for (int round = 0; round < rounds; ++round) {
      if (with_intake) intake_reading = std::min(intake_reading, timed([&lines] { lines = read_intake_rows(); }).ms);
      if (with_slips) slip_reading = std::min(slip_reading, timed([&slip_rows] { slip_rows = read_slip_rows(); }).ms);
      if (with_intake) {
        keep(intake_sheet, to_sheet(intake));
        keep(intake_pdf, to_pdf(intake_print, "Intake verkooporders"));
      }
      if (with_slips) {
        keep(slip_sheet, to_sheet(slips));
        keep(slip_pdf, to_pdf(slips_print, "Pakbonnen"));
      }
    }
    if (with_intake) {
      std::printf("  %-28s %9.0f ms  %lld regels\n", "intake: rijen lezen", intake_reading, static_cast<long long>(lines));
      for (const auto& [what, t] : {std::pair{"intake naar xlsx", intake_sheet}, std::pair{"intake naar pdf", intake_pdf}})
        std::printf("  %-28s %9.0f ms  verhouding %5.2f  piek +%.1f MB\n", what, t.ms, t.ms / intake_reading, t.peak_mb);
    }
    if (with_slips) {
      std::printf("  %-28s %9.0f ms  %lld pakbonnen\n", "pakbonnen: rijen lezen", slip_reading,
                  static_cast<long long>(slip_rows));
      for (const auto& [what, t] : {std::pair{"pakbonnen naar xlsx", slip_sheet}, std::pair{"pakbonnen naar pdf", slip_pdf}})
        std::printf("  %-28s %9.0f ms  verhouding %5.2f  piek +%.1f MB\n", what, t.ms, t.ms / slip_reading, t.peak_mb);
    }
    std::fflush(stdout);
  }

  void sizes() {
    const char* asked = std::getenv("OVRIM_BENCH_ORDERS");
    const int orders = asked != nullptr && std::atoi(asked) > 1 ? std::atoi(asked) : ovtest::bench_size(100000, 1000);
    seed_codes();
    seed_orders(0, orders / 2);
    measure(orders / 2);
    seed_orders(orders / 2, orders);
    measure(orders);
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(SlipReportsBenchmark, Embedded) { sizes(); }

TEST_F(SlipReportsBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
