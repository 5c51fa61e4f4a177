// What the ledger card costs on a large year: lines of one year over 1,000 accounts, one bank
// account holding a tenth of them, at 100,000 and 1,000,000 lines (OVRIM_BENCH_SMALL=1: 10,000
// and 50,000). For the bank account it times the figures of a month tab (the balance brought
// forward and the month's totals) and of "Jaar", and the card's first page through the
// headless driver; and the figures of a cost centre's card. Each against the raw engine: the
// same sum, or the same page, read straight from a view of the store. Aim: a page under 1 ms
// at 1,000,000 lines, the figures under 100 ms, flat with the table (at most 1.5 between the
// sizes). On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// Run by hand on a quiet machine:
//
//   cmake --build build --target bench_ledger_card && build/ovledger/bench_ledger_card

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ledger/ledger_card.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "ovlogic/windows.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovledger::testing {
namespace {

using ovtest::best_of;

constexpr std::int32_t bank = 100000;
constexpr std::int16_t centre = 7;

class LedgerCardBenchmark : public ovcodes::testing::FinanceTest {
protected:
  void start_ledger() {
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    started_ = true;
    GLO::BOEKJAAR = 2026;
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
  }
  void TearDown() override {
    if (started_) {
      Ovledger::KILL();
      Ovledger::unload();
    }
    FinanceTest::TearDown();
  }
  bool started_ = false;

  // Lines up to `size` in all, a tenth on the bank account, every tenth with the cost centre.
  void lines_up_to(int size) {
    rt::FileManager& file = *Access::GROOTBOEKJOURNAAL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    rt::Transaction t({&file});
    for (; stored_ < size; ++stored_) {
      const int i = stored_;
      GBJ.clear();
      GBJ.ID = i / 10 + 1;
      GBJ.REGEL = rt::Decimal(i % 10 + 1);
      GBJ.BOEKJAAR = 2026;
      GBJ.PERIODE = static_cast<std::uint8_t>(i % 13);
      GBJ.DATUM = rt::make_date(2026, i % 12 + 1, i % 28 + 1);
      GBJ.REKENING = i % 10 == 0 ? bank : bank + 1 + i % 999;
      GBJ.KOSTENPLAATS = i % 10 == 3 ? centre : std::int16_t{0};
      GBJ.BEDRAG = rt::Decimal::from_scaled(static_cast<rt::Int128>((i * 7919) % 20001 - 10000), 2);
      ASSERT_EQ(file.try_insert_unchecked(), rt::data::Status::Ok);
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    file.close();
  }

  // The raw sum of the bank account's lines in periods `from` to `to`, one statement.
  static double raw_sum_ms(std::uint8_t from, std::uint8_t to) {
    return best_of(5, [from, to] {
      rt::View v(*Access::GROOTBOEKJOURNAAL);
      v.order(&GBJ.BoekjaarRekeningKey);
      GBJ.clear();
      GBJ.BOEKJAAR = 2026;
      GBJ.REKENING = bank;
      v.range(2);
      v.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{from});
      v.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{to});
      std::int64_t scaled = 0;
      EXPECT_EQ(v.sum(GBJ.BEDRAG, scaled), rt::data::Status::Ok);
    });
  }
  static double raw_page_ms() {
    return best_of(5, [] {
      rt::View v(*Access::GROOTBOEKJOURNAAL);
      v.order(&GBJ.BoekjaarRekeningKey);
      GBJ.clear();
      GBJ.BOEKJAAR = 2026;
      GBJ.REKENING = bank;
      v.range(2);
      EXPECT_EQ(v.first(50), rt::data::Status::Ok);
    });
  }
  double card_page_ms() {
    return best_of(5, [this] {
      auto run = driver_->start("BrowseGrootboekkaart", [] {
        BrowseGrootboekkaart(std::to_string(bank));
        return 0;
      });
      auto s = run.screen();
      EXPECT_FALSE(s.rows("?Browse").empty());
      s.close();
      run.result();
    });
  }

  // The accounts window: from the bank account to the next account (about a thousandth of the
  // lines) and back again, each a selection that reads the card beside the list anew.
  std::pair<double, double> accounts_moves_ms() {
    double next = 1e12, back = 1e12;
    auto run = driver_->start("BrowseGrootboekkaartMulti", [] {
      BrowseGrootboekkaartMulti();
      return 0;
    });
    auto s = run.screen();
    EXPECT_FALSE(s.rows("?Browse2").empty());
    for (int i = 0; i < (ovtest::bench_small() ? 1 : 5); ++i) {
      auto start = ovtest::BenchClock::now();
      s.select_row("?Browse", 1);
      next = std::min(next, ovtest::ms_since(start));
      start = ovtest::BenchClock::now();
      s.select_row("?Browse", 0);
      back = std::min(back, ovtest::ms_since(start));
    }
    s.close();
    run.result();
    return {next, back};
  }

  void run_all(const char* store) {
    start_ledger();
    accounts({{bank, "Bank"}, {bank + 1, "Kas"}});
    for (const int size : {ovtest::bench_size(100000, 10000), ovtest::bench_size(1000000, 50000)}) {
      lines_up_to(size);
      ASSERT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
      const double month = best_of(5, [] { ovledger::account_card_figures(2026, bank, card_periods(3), false); });
      const double month_raw = raw_sum_ms(0, 2) + raw_sum_ms(3, 3);
      const double year = best_of(5, [] { ovledger::account_card_figures(2026, bank, card_periods(0), false); });
      const double year_raw = raw_sum_ms(0, 12);
      const double centre_ms = best_of(5, [] { ovlogic::cost_centre_card_totals(centre, 2026); });
      const double page_raw = raw_page_ms();
      Access::GROOTBOEKJOURNAAL->close();
      const double page = card_page_ms();
      const auto [next, back] = accounts_moves_ms();
      std::printf("%-8s %8d lines: month figures %7.2f ms (raw %6.2f, %4.1f) | year figures %7.2f ms (raw %6.2f, %4.1f) "
                  "| cost centre %7.2f ms | card opened with its page %7.2f ms (raw page %6.3f) | accounts window: "
                  "next account %7.2f ms, back to the bank %7.2f ms\n",
                  store, size, month, month_raw, month / std::max(month_raw, 0.001), year, year_raw,
                  year / std::max(year_raw, 0.001), centre_ms, page, page_raw, next, back);
    }
  }

  int stored_ = 0;
};

TEST_F(LedgerCardBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(LedgerCardBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovledger::testing
