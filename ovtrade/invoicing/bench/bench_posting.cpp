// What posting sales invoices costs: 10,000 open invoices of 10 lines in three VAT codes for
// 1,000 customers, posted one by one as the bulk run does (each in its own transaction under its
// reservation, which the commit before took and its own commit ends), with the posting's tables
// kept open over the run.
// It prints invoices a second, the round trips to the data server per invoice, and the ratio to the
// same records written by hand in one transaction an invoice (the invoice, its VAT lines, its
// journal document and lines: no checks, no calculator, no reservation). Aim: 1,000 invoices a
// second on SQLite, 250 on PostgreSQL. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_posting
//   build/ovtrade/bench_posting
//   source tools/pg.sh && pg_start && build/ovtrade/bench_posting   # also PostgreSQL
//
// OVRIM_BENCH_INVOICES sets another number of invoices; OVRIM_BENCH_SMALL runs 100, as CI does.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ovtrade/invoicing/tests/posting_world.h"
#include "runtime/data/transaction.h"
#include "tests/bench_size.h"

namespace ovtrade::invoicing::testing {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

constexpr int lines_per_invoice = 10, customers = 1000;

int invoice_count() {
  const char* text = std::getenv("OVRIM_BENCH_INVOICES");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : ovtest::bench_size(10000, 100);
}

class PostingBenchmark : public PostingTest {
protected:
  // Customers 1000 .. 1999 in the debtor group; not measured.
  void seed_customers() {
    const rt::OpenGuard use(*Access::RELATIE);
    rt::Transaction t({Access::RELATIE}, std::chrono::seconds(300));
    for (int c = 0; c < customers; ++c) {
      REL.clear();
      REL.NUMMER = 1000 + c;
      REL.NAAM = "Klant " + std::to_string(c);
      REL.SOORT = "D";
      REL.GROEP = 20;
      rt::data::RowId id = 0;
      ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, id), Status::Ok);
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }

  // Open invoices `first` .. `first + count - 1` as the invoice form leaves them; not measured.
  void seed_invoices(std::int32_t first, int count) {
    rt::Transaction t({Access::VERKOOPFACTUUR, Access::REGEL}, std::chrono::seconds(300));
    for (int i = 0; i < count; ++i) {
      const std::int32_t id = first + i;
      rt::data::RowId row = 0;
      VKF.clear();
      VKF.ID = id;
      VKF.RELATIE = 1000 + i % customers;
      VKF.VALUTA = "EUR";
      VKF.BETALINGSCONDITIE = 2;
      VKF.KORTING = static_cast<std::int16_t>(i % 4 == 0 ? 5 : 0);
      VKF.VERZENDKOSTEN = i % 3 == 0 ? dec("7.50") : dec("0");
      VKF.VERZENDWIJZE = shipping_method;
      ASSERT_EQ(Access::VERKOOPFACTUUR->table_store()->insert(VKF, row), Status::Ok);
      for (int l = 1; l <= lines_per_invoice; ++l) {
        REG.clear();
        REG.VERKOOPFACTUUR = id;
        REG.VERKOOPPAKBONREGEL = l;
        REG.BEDRAG = rt::Decimal::from_scaled(1000 + (i * 37 + l * 101) % 20000, 2);
        REG.GELEVERD = 1;
        REG.BTWCODE = static_cast<std::uint8_t>(1 + l % 3);
        REG.REKENING = l % 2 == 0 ? 8000 : 8010;
        ASSERT_EQ(Access::REGEL->table_store()->insert(REG, row), Status::Ok);
      }
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }

  // The records a posting writes, written by hand in one transaction an invoice.
  double by_hand(std::int32_t first, int count) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
      const std::int32_t id = first + i;
      rt::Transaction t({Access::VERKOOPFACTUUR, Access::VERKOOPFACTUURBTW, Access::DAGBOEKJOURNAAL,
                         Access::GROOTBOEKJOURNAAL},
                        std::chrono::seconds(5));
      rt::data::RowId row = 0;
      VKF.clear();
      VKF.ID = id;
      EXPECT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
      VKF.NUMMER = 900000 + i;
      VKF.STATUS = 9;
      EXPECT_EQ(Access::VERKOOPFACTUUR->table_store()->update(Access::VERKOOPFACTUUR->position().row, VKF, nullptr),
                Status::Ok);
      for (std::uint8_t code = 1; code <= 3; ++code) {
        VKB.clear();
        VKB.FACTUUR = id;
        VKB.BTWCODE = code;
        EXPECT_EQ(Access::VERKOOPFACTUURBTW->table_store()->insert(VKB, row), Status::Ok);
      }
      DBJ.clear();
      DBJ.ID = 900000 + i;
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = 61;
      DBJ.STUKNUMMER = 900000 + i;
      EXPECT_EQ(Access::DAGBOEKJOURNAAL->table_store()->insert(DBJ, row), Status::Ok);
      for (int l = 1; l <= 6; ++l) {
        GBJ.clear();
        GBJ.ID = 900000 + i;
        GBJ.REGEL = l;
        EXPECT_EQ(Access::GROOTBOEKJOURNAAL->table_store()->insert(GBJ, row), Status::Ok);
      }
      EXPECT_EQ(t.commit(), Status::Ok);
    }
    return ms_since(start);
  }
};

TEST_P(PostingBenchmark, InvoicesASecond) {
  if (IsSkipped()) return;
  const char* store = GetParam() ? "postgres" : "sqlite";
  const int invoices = invoice_count();
  seed_customers();
  seed_invoices(1, invoices);
  seed_invoices(500001, invoices);
  rt::data::Connection* connection = Access::VERKOOPFACTUUR->connection();
  ASSERT_NE(connection, nullptr);

  const std::uint64_t trips_before = connection->round_trips();
  const Clock::time_point start = Clock::now();
  // The bulk run keeps the posting's tables open over all its invoices, and says which it posts next.
  PostingTables tables;
  for (int i = 0; i < invoices; ++i) {
    VKF.clear();
    VKF.ID = 1 + i;
    tables.post_next(i + 1 < invoices ? 2 + i : 0);
    const PostingOutcome out = post_sales_invoice(100000 + i, day(2026, 3, 10));
    EXPECT_EQ(out.error, "") << 1 + i;
  }
  const double posting_ms = ms_since(start);
  const double trips = static_cast<double>(connection->round_trips() - trips_before) / invoices;
  const double hand_ms = by_hand(500001, invoices);
  std::printf("%s: %d invoices of %d lines for %d customers posted in %.0f ms: %.0f invoices a second\n", store,
              invoices, lines_per_invoice, customers, posting_ms, invoices * 1000.0 / posting_ms);
  // SQLite answers in the process: only the data server's round trips are counted.
  if (GetParam()) std::printf("%s: %.1f round trips to the server per invoice\n", store, trips);
  std::printf("%s: the same records by hand in %.0f ms: posting takes %.1f times as long\n", store, hand_ms,
              posting_ms / hand_ms);
}

INSTANTIATE_TEST_SUITE_P(Drivers, PostingBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::invoicing::testing
