// What call-off contracts cost at size: 10,000 contracts in force with 50,000 lines, drawn on by
// 1,000,000 order lines (a tenth of them on a packing slip), of which 100,000 draw on one line.
// Measured: the remaining-quantities report (`ReportAfroepContracten`) to a sheet and to PDF (its
// pages made into the print preview, then written by the PDF writer), each as its time, the
// growth of the memory it holds at its peak and its ratio to reading the same rows alone (the
// report's lines through its view and the order lines that draw on them through REG:AfroepKey);
// the contract form on a contract of 2,000 lines (opened with its total, then moved to its last
// line); and the balance window of the line with 100,000 order lines (opened with its figures).
// Aims: a ratio of at most 2; the form and the balance window under 100 ms.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h). Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_call_off
//   QT_QPA_PLATFORM=offscreen build/ovtrade/bench_call_off
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovtrade/bench_call_off

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_bench.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/call_off.h"
#include "ovtrade/calloff/call_off_deliveries.h"
#include "ovtrade/calloff/contract_form.h"
#include "ovtrade/calloff/remaining_report.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/relation_manager.h"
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

constexpr int lines_per_contract = 5, customers = 1000, big_form = 2000;

class CallOffBenchmark : public TradeTest {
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
    GLO::ADMINVALUTA = "";
    TradeTest::TearDown();
  }

  void store_rows(rt::FileManager& file, int from, int to, const std::function<void(int)>& fill) {
    ovcodes::testing::store_rows_in(*store_, !data_server_schema_.empty(), file, from, to, fill);
  }

  // Contracts 1 .. `contracts` with their lines (IDs 1 .. contracts × 5), contract 0's place
  // taken by one contract of `big_form` lines after them; `calling` order lines, the first
  // `on_one` of them on line 1.
  void seed(int contracts, int calling, int on_one) {
    store_rows(*Access::VALUTA, 0, 2, [](int i) {
      VAL.CODE = i == 0 ? "EUR" : "USD";
      VAL.MUNT = i == 0 ? "E" : "$";
      VAL.KOERS = i == 0 ? rt::Decimal(1) : rt::Decimal::from_scaled(912345, 6);
    });
    store_rows(*Access::RELATIE, 1, customers + 1, [](int i) {
      REL.NUMMER = i;
      REL.SOORT = "D";
      REL.NAAM = "Klant " + std::to_string(i);
      REL.PLAATS = "Plaats " + std::to_string(i % 97);
      REL.VALUTA = "EUR";
    });
    store_rows(*Access::ARTIKEL, 0, 500, [](int i) {
      ART.CODE = "ART" + std::to_string(i);
      ART.OMSCHRIJVING = "Artikel " + std::to_string(i);
      ART.EENHEID = "st";
      ART.EENHEIDPRIJS = rt::Decimal(1);
      ART.MAGAZIJNPRIJS = rt::Decimal::from_scaled(150 + i, 2);
    });
    store_rows(*Access::VERKOOPAFROEPCONTRACT, 1, contracts + 2, [](int i) {
      VAC.NUMMER = i;
      VAC.RELATIE = i % customers + 1;
      VAC.VALUTA = i % 10 == 3 ? "USD" : "EUR";
      VAC.BETALINGSCONDITIE = 1;
      VAC.STATUS = 2;
      VAC.REFERENTIE = "Contract " + std::to_string(i);
      VAC.DATUMSTART = rt::make_date(2026, 1, 1);
      VAC.DATUMEIND = rt::make_date(2026, 1, 1) + static_cast<rt::DateNum>(i % 700);
    });
    const auto line = [](int id, int contract, int position) {
      const std::uint64_t h = static_cast<std::uint64_t>(id) * 2654435761u;
      VAR.ID = id;
      VAR.CONTACT = contract;
      VAR.POSITIE = static_cast<std::int16_t>(position);
      VAR.ARTIKEL = "ART" + std::to_string(h % 500);
      VAR.OMSCHRIJVING = "Artikel " + std::to_string(h % 500);
      VAR.AANTAL = static_cast<std::int32_t>(h % 500 + 100);
      VAR.EENHEID = "st";
      VAR.EENHEIDPRIJS = rt::Decimal(1);
      VAR.PRIJS = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 2000 + 100), 2);
      VAR.BEDRAG = VAR.PRIJS.value() * rt::Decimal(VAR.AANTAL.value());
    };
    const int lines = contracts * lines_per_contract;
    store_rows(*Access::VERKOOPAFROEPREGEL, 0, lines, [&line](int i) {
      line(i + 1, i / lines_per_contract + 1, i % lines_per_contract + 1);
    });
    big_contract_ = contracts + 1;
    store_rows(*Access::VERKOOPAFROEPREGEL, 0, big_form, [&line, lines, this](int i) { line(lines + i + 1, big_contract_, i + 1); });
    store_rows(*Access::REGEL, 0, calling, [lines, on_one](int i) {
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      REG.VERKOOPORDER = i / 10 + 1;
      REG.VERKOOPORDERREGEL = i % 10 + 1;
      if (i % 10 == 1) {
        REG.VERKOOPPAKBON = i / 10 + 1;
        REG.VERKOOPPAKBONREGEL = i % 10 + 1;
      }
      REG.AFROEPCONTRACT = i < on_one ? 1 : static_cast<int>(h % static_cast<std::uint64_t>(lines) + 1);
      REG.ARTIKEL = "ART" + std::to_string(h % 500);
      REG.BESTELD = static_cast<int>(h % 20 + 1);
      REG.GELEVERD = static_cast<int>(h % 3);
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

  // The rows the report reads, alone: its lines through its view, each put in the buffers, and
  // the order lines that draw on them in REG:AfroepKey order.
  static std::int64_t read_rows() {
    std::int64_t rows = 0;
    std::int64_t sum = 0;
    const auto each = [&rows, &sum](rt::View& view, bool whole) {
      EXPECT_EQ(view.open(), rt::data::Status::Ok);
      constexpr int page = 200;
      rt::data::Status s = view.first(page);
      while (s == rt::data::Status::Ok && view.size() > 0) {
        rows += view.size();
        for (int i = 0; i < view.size(); ++i) {
          // A row of some fields is looked at, not loaded.
          if (whole) view.load(i);
          else sum += static_cast<const REGEL&>(view.row(i)).AFROEPCONTRACT.value();
        }
        if (view.size() < page) break;
        s = view.after(view.position(view.size() - 1), page);
      }
      view.close();
    };
    rt::View lines(*Access::VERKOOPAFROEPREGEL);
    calloff::remaining_view(lines, 0);
    each(lines, true);
    rt::View calling(*Access::REGEL);
    calling.order(&REG.AfroepKey);
    calling.filter(0, "AFROEPCONTRACT", rt::data::Condition::Op::Gt, std::int64_t{0});
    calling.fields({&REG.AFROEPCONTRACT, &REG.BESTELD, &REG.REEDSGELEVERD, &REG.GELEVERD, &REG.VERKOOPPAKBON});
    each(calling, false);
    return sum > 0 ? rows : 0;
  }

  Timed to_sheet() {
    const Timed t = timed([] { ReportAfroepContracten(0, "E"); });
    ovcodes::testing::remove_opened_sheet(*opener_);
    return t;
  }

  Timed to_pdf() {
    const std::filesystem::path pdf = folder_ / "afroepcontracten.pdf";
    ovtest::PeakMemory peak;
    const auto start = BenchClock::now();
    {
      ovcodes::testing::PdfFrontEnd front(pdf);
      auto run = driver_->start("pdf", [] {
        ReportAfroepContracten(0, "P");
        return 0;
      });
      rt::ui::testing::Screen preview = driver_->wait_for("Afdrukvoorbeeld Afroepcontracten");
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

  // The form of the big contract: shown with its total, then its last line selected.
  std::pair<double, double> contract_form() {
    const std::int32_t number = big_contract_;
    const auto start = BenchClock::now();
    auto run = driver_->start("UpdateVerkoopAfroepContract", [number] {
      Relate::VERKOOPAFROEPCONTRACT->open();
      VAC.clear();
      VAC.NUMMER = number;
      Access::VERKOOPAFROEPCONTRACT->fetch(VAC.NummerKey);
      GLOBALREQUEST = 2;
      UpdateVerkoopAfroepContract();
      Relate::VERKOOPAFROEPCONTRACT->close();
      return 0;
    });
    rt::ui::testing::Screen s = run.screen();
    const double opened = ms_since(start);
    EXPECT_EQ(s.rows("?Regels").size(), static_cast<std::size_t>(big_form));
    EXPECT_FALSE(strip(s.text("?LOC:TOTAAL")).empty());
    const auto paged = BenchClock::now();
    s.select_row("?Regels", big_form - 1);
    (void)run.screen();
    const double to_end = ms_since(paged);
    run.screen().press("?Annuleren");
    run.result();
    return {opened, to_end};
  }

  // The balance window of line 1, open with its five figures.
  double balance_window() {
    const auto start = BenchClock::now();
    auto run = driver_->start("BrowseAfroepContractRegel", [] { BrowseAfroepContractRegel("1"); });
    rt::ui::testing::Screen w = run.screen();
    const double ms = ms_since(start);
    EXPECT_FALSE(strip(w.text("?LOC:Besteld")).empty());
    w.close();
    run.result();
    return ms;
  }

  // The window's figures alone: the line's balance, which the store sums.
  static double balance_alone() {
    const auto start = BenchClock::now();
    const ovlogic::CallOffBalance b = ovlogic::call_off_balance(1);
    const double ms = ms_since(start);
    EXPECT_FALSE(b.on_order.is_zero());
    return ms;
  }

  void sizes() {
    const int contracts = ovtest::bench_size(10000, 200);
    const int calling = ovtest::bench_size(1000000, 20000);
    const int on_one = ovtest::bench_size(100000, 2000);
    seed(contracts, calling, on_one);
    // The code tables the contract form looks up are made on their first open, as this database
    // has not needed them before: once here, untimed, since an administration in use has them
    // (made, the first open cost 0.2 s embedded and 0.8 s on PostgreSQL, the next ones 30-60 ms).
    (void)contract_form();
    // The small size runs in seconds, often on a machine shared with builds: the best of more
    // rounds steadies its figures at no cost.
    const int rounds = ovtest::bench_small() ? 3 : 2;
    const char* store = data_server_schema_.empty() ? "ingebed" : "PostgreSQL";
    std::printf("%d afroepcontracten, %d regels, %d afroepende orderregels (%s), beste van %d:\n", contracts,
                contracts * lines_per_contract, calling, store, rounds);
    double reading = 1e18, form_open = 1e18, form_end = 1e18, balance = 1e18, summed = 1e18;
    std::int64_t rows = 0;
    Timed sheet{1e18, 0}, pdf{1e18, 0};
    const auto keep = [](Timed& best, const Timed& t) {
      best.ms = std::min(best.ms, t.ms);
      best.peak_mb = std::max(best.peak_mb, t.peak_mb);
    };
    for (int round = 0; round < rounds; ++round) {
      reading = std::min(reading, timed([&rows] { rows = read_rows(); }).ms);
      keep(sheet, to_sheet());
      keep(pdf, to_pdf());
      const auto [opened, to_end] = contract_form();
      form_open = std::min(form_open, opened);
      form_end = std::min(form_end, to_end);
      balance = std::min(balance, balance_window());
      summed = std::min(summed, balance_alone());
    }
    std::printf("  %-34s %9.0f ms  %lld rijen\n", "rijen lezen", reading, static_cast<long long>(rows));
    for (const auto& [what, t] : {std::pair{"restant naar xlsx", sheet}, std::pair{"restant naar pdf", pdf}})
      std::printf("  %-34s %9.0f ms  verhouding %5.2f  piek +%.1f MB\n", what, t.ms, t.ms / reading, t.peak_mb);
    std::printf("  %-34s %9.1f ms\n", "contract van 2000 regels geopend", form_open);
    std::printf("  %-34s %9.1f ms\n", "contract naar laatste regel", form_end);
    std::printf("  %-34s %9.1f ms  (%d orderregels)\n", "saldo van een regel", balance, on_one);
    std::printf("  %-34s %9.1f ms\n", "waarvan de som van de opslag", summed);
    std::fflush(stdout);
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();
  std::int32_t big_contract_ = 0;

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(CallOffBenchmark, Embedded) { sizes(); }

TEST_F(CallOffBenchmark, DataServer) {
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace
}  // namespace ovtrade::testing
