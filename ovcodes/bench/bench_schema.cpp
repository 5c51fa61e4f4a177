// What the chart of accounts costs on a large administration:
// - a page of the account lookup by kind (BrowseSchema("W")) against the unfiltered list, over
//   10,000 and 100,000 accounts (aim: within 1.5x of unfiltered, and flat with size);
// - the totals of a heading's links window over 1,000 accounts and 1,000,000 ledger lines (aim:
//   under 0.5 s), against one raw SQL SUM over the same lines.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 1,000 and 5,000 accounts; 100
// accounts over 10,000 lines. Run by hand on a quiet machine:
//
//   cmake --build build --target bench_schema && build/ovcodes/bench_schema

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ovcodes/finance/rubriek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/tests/ledger_codes_fixture.h"
#include "runtime/data/transaction.h"
#include "tests/bench_size.h"

namespace ovcodes::testing {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class SchemaBenchmark : public LedgerCodesTest {
protected:
  // Accounts from `first` on, a third of them profit accounts, spread over the numbers.
  void many_accounts(std::int32_t first, int n, std::int16_t heading_number = 0) {
    rt::FileManager& file = *Access::SCHEMA;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file});
      for (int i = 0; i < n; ++i) {
        SCH.clear();
        SCH.NUMMER = first + i;
        SCH.NAAM = "Rekening " + std::to_string(first + i);
        SCH.SOORT = i % 3 == 0 ? "W" : i % 3 == 1 ? "V" : "B";
        SCH.RUBRIEK = heading_number;
        ASSERT_EQ(file.insert(), rt::Severity::Benign);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
  }

  // The time until the lookup shows its first page, best of a few.
  double first_page_ms(const std::string& kind) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      const auto start = Clock::now();
      auto run = driver_->start("BrowseSchema", [kind] {
        GLOBALREQUEST = 4;
        BrowseSchema(kind);
        return 0;
      });
      auto s = run.screen();
      best = std::min(best, ms_since(start));
      EXPECT_FALSE(s.rows("?Browse").empty());
      s.close();
      run.result();
    }
    return best;
  }
};

TEST_F(SchemaBenchmark, APageOfProfitAccountsAgainstAnUnfilteredPage) {
  int stored = 0;
  for (int size : {ovtest::bench_size(10000, 1000), ovtest::bench_size(100000, 5000)}) {
    many_accounts(100000 + stored, size - stored);
    stored = size;
    const double all = first_page_ms("");
    const double profit = first_page_ms("W");
    std::printf("%7d accounts: unfiltered page %6.2f ms, \"W\" page %6.2f ms, ratio %.2f\n", size, all, profit,
                profit / all);
  }
}

TEST_F(SchemaBenchmark, TheLinksTotalsOfAThousandAccountsOverAMillionLedgerLines) {
  GLO::BOEKJAAR = 2026;
  const int accounts_n = ovtest::bench_size(1000, 100), lines_per_account = ovtest::bench_size(1000, 100);
  many_accounts(100000, accounts_n, 7);
  {
    rt::FileManager& file = *Access::GROOTBOEKJOURNAAL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    const auto start = Clock::now();
    rt::Transaction t({&file});
    std::int32_t id = 0;
    for (int l = 0; l < lines_per_account; ++l)
      for (int a = 0; a < accounts_n; ++a) {
        GBJ.clear();
        GBJ.ID = ++id;
        GBJ.REGEL = rt::Decimal(1);
        GBJ.BOEKJAAR = 2026;
        GBJ.PERIODE = static_cast<std::uint8_t>(l % 14);  // some beyond period 12
        GBJ.REKENING = 100000 + a;
        GBJ.BEDRAG = rt::Decimal::from_scaled(static_cast<rt::Int128>((a * 7 + l) % 2001 - 1000), 2);
        ASSERT_EQ(file.insert(), rt::Severity::Benign);
      }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    file.close();
    std::printf("seeded %d ledger lines in %.1f s\n", id, ms_since(start) / 1000);
  }

  // The first pass reads the file cold; the window's next ones (the expired box) find it read.
  auto start = Clock::now();
  std::optional<HeadingTotals> totals = heading_totals(7, false, 2026, ledger_balances());
  const double first = ms_since(start);
  start = Clock::now();
  totals = heading_totals(7, false, 2026, ledger_balances());
  const double ours = ms_since(start);
  std::printf("links totals, first pass: %.1f ms\n", first);
  ASSERT_TRUE(totals);

  // The same sum in one statement on the store's own file.
  sqlite3* db = nullptr;
  std::string table;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
    if (!entry.is_regular_file() || sqlite3_open_v2(entry.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      continue;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND upper(name) LIKE '%GROOTBOEKJOURNAAL%'", -1,
                           &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (!table.empty()) break;
    sqlite3_close(db);
    db = nullptr;
  }
  ASSERT_NE(db, nullptr);
  const std::string sql = "SELECT SUM(BEDRAG) FROM \"" + table + "\" WHERE BOEKJAAR = ? AND PERIODE BETWEEN 0 AND 12";
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_bind_int(st, 1, 2026);
  const auto raw_start = Clock::now();
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const double raw = ms_since(raw_start);
  const std::int64_t raw_sum = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);

  std::printf("links totals of %d accounts over %d lines: %.1f ms (raw SQL SUM %.1f ms, ratio %.1f); balance %s, raw %lld\n",
              accounts_n, accounts_n * lines_per_account, ours, raw, ours / raw, totals->balance.to_string().c_str(),
              static_cast<long long>(raw_sum));
}

}  // namespace
}  // namespace ovcodes::testing
