// What the dashboard's pages cost: the financial page, the sales page for a day, a month and a
// year each with its comparison period, and the portfolio, over 100,000 and then 1,000,000
// ledger lines on 600 accounts, with 200,000 invoices and 100,000 orders of 10 lines. Each page
// prints its time and, on the embedded store, its ratio to the same sums written by hand in SQL
// and asked of the database file directly, the best of two rounds. Aim: every page under 0.5 s at
// 1,000,000 lines and within 2 times the hand-written sums.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set (there
// without the hand-written sums). OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h).
// Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_dashboard
//   QT_QPA_PLATFORM=offscreen build/ovledger/bench_dashboard
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovledger/bench_dashboard

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_bench.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/dashboard_figures.h"
#include "runtime/core/date.h"
#include "tests/bench_size.h"

namespace ovledger::receivables {
namespace dashboard_bench {

using ovcodes::testing::StepCost;

// seed_master numbers the accounts 1000, 1010 and so on up to 6990, and seed_lines takes its hash
// modulo this count, so a ledger line falls on an account that was seeded.
constexpr int accounts = 600;
constexpr int lines_per_order = 10;

// The same figures asked of the database file by hand, each in one statement.
class HandWritten {
public:
  // Walks the folder for .db files and keeps the first one holding the ledger table, opened
  // read-only so the timing can't change the data. When none qualifies db_ stays null, ok() is
  // false and measure prints the page times alone.
  explicit HandWritten(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".db") continue;
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(entry.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK && scalar(db, "SELECT count(*) FROM sqlite_master WHERE name = 'GROOTBOEKJOURNAAL'") == 1) {
        db_ = db;
        break;
      }
      // Reached when the open failed as well as when the table is absent: SQLite can hand out a
      // handle even for a failed open, and closing a null one does nothing.
      sqlite3_close(db);
    }
  }
  ~HandWritten() { sqlite3_close(db_); }
  bool ok() const { return db_ != nullptr; }

  // The account numbers come in as ready comma-separated text for the IN list. The sum itself is
  // dropped, as only the time of asking counts.
  void financial(const std::string& accounts_in) const {
    (void)scalar(db_, "SELECT sum(\"BEDRAG\") FROM \"GROOTBOEKJOURNAAL\" WHERE \"BOEKJAAR\" = 2026 AND \"REKENING\" IN (" + accounts_in + ")");
  }
  // Two statements per period, one over invoices and one over orders with their lines; BETWEEN
  // includes both end dates. The join repeats an order for each of its lines, hence the DISTINCT
  // in the count.
  void sales(const Period& a, const Period& b) const {
    for (const Period& p : {a, b}) {
      const std::string range = " BETWEEN " + std::to_string(p.first) + " AND " + std::to_string(p.last);
      (void)scalar(db_, "SELECT sum(\"SUBTOTAAL\") + count(*) FROM \"VERKOOPFACTUUR\" WHERE \"DATUM\"" + range);
      (void)scalar(db_, "SELECT sum(r.\"BEDRAG\") + count(DISTINCT o.\"NUMMER\") FROM \"VERKOOPORDER\" o JOIN \"REGEL\" r ON "
                        "r.\"VERKOOPORDER\" = o.\"NUMMER\" WHERE o.\"STATUS\" >= 4 AND o.\"DATUM\"" + range);
    }
  }
  // Only lines with VERKOOPPAKBON 0 count. In the seeded data order 1 has rows 0 to 9, of which 0,
  // 4 and 8 carry a number, so seven of its ten lines remain.
  void portfolio() const {
    for (int status : {0, 4, 5})
      (void)scalar(db_, "SELECT sum(r.\"BEDRAG\") + count(DISTINCT o.\"NUMMER\") FROM \"VERKOOPORDER\" o JOIN \"REGEL\" r ON "
                        "r.\"VERKOOPORDER\" = o.\"NUMMER\" AND r.\"VERKOOPPAKBON\" = 0 WHERE o.\"STATUS\" = " + std::to_string(status));
  }

private:
  // Returns the first column of the first row, enough because the statements passed in are
  // aggregates with one row. A failure prints the SQL and gives -1, while a sum over no rows is
  // NULL and reads as 0.
  static std::int64_t scalar(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    else std::printf("sql: %s\n  %s\n", sqlite3_errmsg(db), sql.c_str());
    sqlite3_finalize(st);
    return v;
  }
  sqlite3* db_ = nullptr;
};

class DashboardBenchmark : public ovcodes::testing::ReportBenchmark<ovcodes::testing::CodeTableTest> {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    start_reports();
    // Same year as the lines of seed_lines and the year measure asks for.
    GLO::BOEKJAAR = 2026;
  }
  void TearDown() override {
    stop_reports();
    GLO::ADMINVALUTA = "";
    Ovledger::KILL();
    Ovledger::unload();
    CodeTableTest::TearDown();
  }

  void seed_master() {
    store_rows(*Access::SCHEMA, 0, accounts, [](int i) {
      SCH.NUMMER = 1000 + i * 10;
      SCH.NAAM = "Rekening " + std::to_string(i);
      SCH.SOORT = "B";
    });
    // Bank and cash journals on six accounts, the debtor and creditor groups on two.
    store_rows(*Access::DAGBOEK, 0, 8, [](int i) {
      // Numbers 51 to 58: the first six alternate B and K on accounts 1000 to 1050, the last two
      // are V and wrap round to 1000 and 1010.
      DGB.NUMMER = static_cast<std::uint8_t>(i + 51);
      DGB.NAAM = "Dagboek " + std::to_string(i);
      DGB.SOORT = i < 6 ? (i % 2 == 0 ? "B" : "K") : "V";
      DGB.REKENING = 1000 + (i % 6) * 10;
    });
    store_rows(*Access::GROEP, 0, 4, [](int i) {
      // Groups 51 and 52 are D on account 1300, 53 and 54 are C on 1600; both accounts are among
      // those seeded above.
      GRP.NUMMER = static_cast<std::int16_t>(i + 51);
      GRP.SOORT = i < 2 ? "D" : "C";
      GRP.REKENING = i < 2 ? 1300 : 1600;
    });
  }

  void seed_lines(int from, int to) {
    store_rows(*Access::GROOTBOEKJOURNAAL, from, to, [](int i) {
      // Widened to 64 bits before multiplying, as the product outgrows an int at once. For i = 1
      // the remainder by 600 is 361, so account 4610, and the amount is 357.62, negative because i
      // is odd.
      const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
      GBJ.ID = i / 12 + 1;
      GBJ.REGEL = rt::Decimal(i % 12);
      GBJ.BOEKJAAR = 2026;
      GBJ.PERIODE = static_cast<std::uint8_t>(i / 12 % 13);
      GBJ.REKENING = 1000 + static_cast<std::int32_t>(h % accounts) * 10;
      const rt::Decimal amount = rt::Decimal::from_scaled(static_cast<std::int64_t>(h % 100000) + 1, 2);
      GBJ.BEDRAG = i % 2 == 0 ? amount : -amount;
    });
  }

  // Invoices and orders spread over 2025 and 2026, a few in dollars.
  void seed_sales(int invoices, int orders) {
    const rt::DateNum start = rt::make_date(2025, 1, 1);
    store_rows(*Access::VERKOOPFACTUUR, 0, invoices, [&](int i) {
      VKF.ID = i + 1;
      VKF.NUMMER = i + 1;
      // Spreads the rows evenly over the 730 days of the two years, the last one on 31 December
      // 2026. The product reaches about 146 million at 200,000 invoices; beyond some 2.9 million
      // it would no longer fit an int.
      VKF.DATUM = start + i * 730 / invoices;
      VKF.VALUTA = i % 50 == 0 ? "USD" : "EUR";
      VKF.KOERS = rt::Decimal::from_scaled(9, 1);
      VKF.SUBTOTAAL = rt::Decimal::from_scaled(10000 + i % 90000, 2);
      VKF.TOTAALEXCLUSIEF = VKF.SUBTOTAAL.value();
    });
    store_rows(*Access::VERKOOPORDER, 0, orders, [&](int i) {
      VKO.NUMMER = i + 1;
      VKO.DATUM = start + i * 730 / orders;
      // The tests run in order, so i = 30 gets 0 though it also divides by 3; 21 gets 5, 12 gets 4
      // and 13 gets 9. HandWritten::portfolio asks for 0, 4 and 5, its sales for 4 and up.
      VKO.STATUS = static_cast<std::uint8_t>(i % 10 == 0 ? 0 : i % 10 == 1 ? 5 : i % 3 == 0 ? 4 : 9);
      VKO.VALUTA = i % 50 == 0 ? "USD" : "EUR";
      VKO.LEVERDATUM = start + i * 730 / orders + 14;
    });
    store_rows(*Access::REGEL, 0, orders * lines_per_order, [](int i) {
      REG.VERKOOPORDER = i / lines_per_order + 1;
      REG.VERKOOPORDERREGEL = rt::Decimal(i % lines_per_order + 1);
      REG.VERKOOPPAKBON = i % 4 == 0 ? i / lines_per_order + 1 : 0;
      REG.VERKOOPPAKBONREGEL = i % 4 == 0 ? rt::Decimal(i % lines_per_order + 1) : rt::Decimal(0);
      REG.BEDRAG = rt::Decimal::from_scaled(500 + i % 20000, 2);
    });
  }

  // One printed row: the program's own page and the hand-written statements it is compared with.
  struct Page {
    const char* name;
    std::function<void()> run;
    std::function<void(const HandWritten&)> by_hand;
  };

  void measure(int lines) {
    const int rounds = ovcodes::testing::report_rounds();
    std::printf("%d grootboekregels over %d rekeningen (%s), beste van %d:\n", lines, accounts, store_name(), rounds);
    std::string accounts_in;
    // Gives 1000 to 1050 in tens, then 1300 and 1600: the accounts seed_master ties to journals
    // and groups. Change the two together, or the hand-written sum covers other accounts than the
    // page.
    for (int i = 0; i < 6; ++i) accounts_in += (i ? "," : "") + std::to_string(1000 + i * 10);
    accounts_in += ",1300,1600";
    const auto allowed = [](std::int16_t) { return true; };
    const auto sales = [](char kind, int month, rt::DateNum day) {
      // Captured by value, because the returned function runs long after these parameters are
      // gone. Going back 365 days from 15 June 2026 gives 15 June 2025, as no leap day lies
      // between.
      return [kind, month, day] {
        (void)invoiced_turnover(sales_period(kind, 2026, month, 1, day));
        (void)invoiced_turnover(sales_period(kind, 2025, month, 1, day - 365));
        (void)order_intake(sales_period(kind, 2026, month, 1, day));
        (void)order_intake(sales_period(kind, 2025, month, 1, day - 365));
      };
    };
    const rt::DateNum day = rt::make_date(2026, 6, 15);
    const std::vector<Page> pages = {
        {"financieel", [allowed] { (void)financial_figures(2026, allowed); }, [accounts_in](const HandWritten& h) { h.financial(accounts_in); }},
        {"verkoop dag", sales('D', 6, day),
         [day](const HandWritten& h) { h.sales(sales_period('D', 2026, 6, 1, day), sales_period('D', 2025, 6, 1, day - 365)); }},
        {"verkoop maand", sales('M', 6, day),
         [](const HandWritten& h) { h.sales(sales_period('M', 2026, 6, 1, 0), sales_period('M', 2025, 6, 1, 0)); }},
        {"verkoop jaar", sales('J', 6, day),
         [](const HandWritten& h) { h.sales(sales_period('J', 2026, 1, 1, 0), sales_period('J', 2025, 1, 1, 0)); }},
        {"portefeuille", [] { (void)portfolio_figures(rt::make_date(2026, 6, 15)); }, [](const HandWritten& h) { h.portfolio(); }},
    };
    // The hand-written sums need a database file to open, so they are left out when a server
    // schema is in use.
    const bool embedded = data_server_schema_.empty();
    HandWritten hand(folder_);
    for (const Page& p : pages) {
      StepCost best, sql;
      for (int round = 0; round < rounds; ++round) {
        best.keep_best(timed(p.run));
        // Timed in the same round as the page, so both meet similar conditions on the machine.
        if (embedded && hand.ok()) sql.keep_best(timed([&] { p.by_hand(hand); }));
      }
      if (embedded && hand.ok())
        std::printf("  %-16s %9.1f ms   met de hand %8.1f ms  %5.2fx\n", p.name, best.ms, sql.ms, sql.ms > 0 ? best.ms / sql.ms : 0.0);
      else
        std::printf("  %-16s %9.1f ms\n", p.name, best.ms);
    }
    std::fflush(stdout);
  }

  // The master data and sales are stored once; between the two measurements only the ledger grows,
  // from the small count to the large, so the sales pages face the same invoices and orders twice.
  void sizes() {
    const int small = ovtest::bench_size(100000, 1000), large = ovtest::bench_size(1000000, 10000);
    seed_master();
    seed_sales(ovtest::bench_size(200000, 2000), ovtest::bench_size(100000, 1000));
    seed_lines(0, small);
    measure(small);
    seed_lines(small, large);
    measure(large);
  }
};

TEST_F(DashboardBenchmark, Embedded) { sizes(); }

TEST_F(DashboardBenchmark, DataServer) {
  // Comes before any seeding, so that the rows go to the server.
  if (!use_data_server()) GTEST_SKIP();
  sizes();
}

}  // namespace dashboard_bench
}  // namespace ovledger::receivables
