// What processing sales orders costs: 1,000 orders of 20 lines for 50 customers on 1,000 stock
// articles and a service (half the
// orders leave backorders, a third join their customer's open invoice, one in ten has an
// advance, the memo journal is on), each processed as the processing window does. It prints
// orders a second, on PostgreSQL the round trips to the server per order, the ratio to the same
// records written by hand in one transaction an order
// (slip, invoice, lines, backorder copies, the order's status: no rules, no index, no journal),
// and the first hundred against the last, which shows whether a run slows as the customers'
// invoices and the articles' lines pile up. Aim: 200 orders a second on SQLite, 60 on
// PostgreSQL, the last hundred within 20 % of the first. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_order_processing
//   build/ovtrade/bench_order_processing
//   source tools/pg.sh && pg_start && build/ovtrade/bench_order_processing   # also PostgreSQL
//
// OVRIM_BENCH_ORDERS sets another number of orders; OVRIM_BENCH_SMALL runs 40, as CI does.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/data/transaction.h"
#include "tests/bench_size.h"

namespace ovtrade::orders::testing {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

constexpr int lines_per_order = 20, customers = 50, stock_articles = 1000;

int order_count() {
  const char* text = std::getenv("OVRIM_BENCH_ORDERS");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : ovtest::bench_size(1000, 40);
}

std::string article_code(int i, const char* prefix = "ART") {
  char code[16];
  std::snprintf(code, sizeof code, "%s%04d", prefix, i);
  return code;
}

class OrderProcessingBenchmark : public Processing {
protected:
  // Orders `first` .. `first + count - 1`, stored as the order form leaves them; not measured.
  // The hand-written copy draws on articles of its own, so that its open lines are not the
  // processed orders' claims.
  void seed_orders(std::int32_t first, int count, const char* articles) {
    rt::Transaction t({Access::VERKOOPORDER, Access::REGEL, Access::VOORSCHOTNOTA}, std::chrono::seconds(300));
    for (int i = 0; i < count; ++i) {
      const std::int32_t number = first + i;
      VKO.clear();
      VKO.NUMMER = number;
      VKO.RELATIE = 1000 + i % customers;
      VKO.VALUTA = "EUR";
      VKO.BETALINGSCONDITIE = 1;
      VKO.STATUS = 4;
      VKO.VERZENDWIJZE = plain_post;
      rt::data::RowId id = 0;
      ASSERT_EQ(Access::VERKOOPORDER->table_store()->insert(VKO, id), Status::Ok);
      const bool backorders = i % 2 == 0;
      for (int l = 1; l <= lines_per_order; ++l) {
        REG.clear();
        REG.VERKOOPORDER = number;
        REG.VERKOOPORDERREGEL = l;
        const bool stock = l % 4 != 0;
        REG.ARTIKEL = stock ? article_code((i * 7 + l) % stock_articles, articles) : std::string(service);
        REG.MAGAZIJN = stock ? 1 : 0;
        REG.BESTELD = 10;
        REG.GELEVERD = backorders ? 6 : 10;
        REG.BACKORDER = backorders ? 4 : 0;
        REG.PRIJS = 4;
        REG.BEDRAG = 40;
        REG.BTWCODE = 2;
        ASSERT_EQ(Access::REGEL->table_store()->insert(REG, id), Status::Ok);
      }
      if (i % 10 == 0) {
        VSN.clear();
        VSN.VERKOOPORDER = number;
        VSN.VOORSCHOT = 50;
        ASSERT_EQ(Access::VOORSCHOTNOTA->table_store()->insert(VSN, id), Status::Ok);
      }
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }

  void seed_world() {
    for (int c = 0; c < customers; ++c) {
      REL.clear();
      REL.NUMMER = 1000 + c;
      REL.NAAM = "Klant " + std::to_string(c);
      seed(*Access::RELATIE);
    }
    for (int a = 0; a < stock_articles; ++a) article(article_code(a).c_str(), true, "2.50", 0);
  }

  // Processes the orders and gives the time of each in ms.
  std::vector<double> process(std::int32_t first, int count) {
    // As a caller processing order after order keeps the tables open.
    const ProcessingTables tables;
    std::vector<double> times;
    std::int32_t slip = 10000;
    for (int i = 0; i < count; ++i) {
      const Clock::time_point start = Clock::now();
      const ProcessOutcome out = run({.order = first + i,
                                      .slip = ++slip,
                                      .date = day(2026, 3, 10),
                                      .collective = static_cast<std::uint8_t>(i % 3 == 0 ? 1 : 0)});
      times.push_back(ms_since(start));
      EXPECT_EQ(out.error, "") << first + i;
    }
    return times;
  }

  // The records a run writes, written by hand in one transaction an order.
  double by_hand(std::int32_t first, int count) {
    const Clock::time_point start = Clock::now();
    std::int32_t slip = 50000, invoice = 50000;
    for (int i = 0; i < count; ++i) {
      const std::int32_t number = first + i;
      rt::Transaction t({Access::VERKOOPORDER, Access::VERKOOPPAKBON, Access::VERKOOPFACTUUR, Access::REGEL},
                        std::chrono::seconds(5));
      rt::data::RowId id = 0;
      VKP.clear();
      VKP.NUMMER = ++slip;
      VKP.RELATIE = 1000 + i % customers;
      EXPECT_EQ(Access::VERKOOPPAKBON->table_store()->insert(VKP, id), Status::Ok);
      VKF.clear();
      VKF.ID = ++invoice;
      VKF.RELATIE = VKP.RELATIE.value();
      EXPECT_EQ(Access::VERKOOPFACTUUR->table_store()->insert(VKF, id), Status::Ok);
      for (int l = 1; l <= lines_per_order; ++l) {
        REG.clear();
        REG.VERKOOPORDER = number;
        REG.VERKOOPORDERREGEL = l;
        EXPECT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
        REG.VERKOOPPAKBON = slip;
        REG.VERKOOPPAKBONREGEL = l;
        REG.VERKOOPFACTUUR = invoice;
        EXPECT_EQ(Access::REGEL->table_store()->update(Access::REGEL->position().row, REG, nullptr), Status::Ok);
        if (REG.BACKORDER.value().sign() != 0) {
          REG.VERKOOPORDERREGEL = lines_per_order + l;
          REG.VERKOOPPAKBON = 0;
          REG.VERKOOPPAKBONREGEL = 0;
          REG.VERKOOPFACTUUR = 0;
          EXPECT_EQ(Access::REGEL->table_store()->insert(REG, id), Status::Ok);
        }
      }
      VKO.clear();
      VKO.NUMMER = number;
      EXPECT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
      VKO.STATUS = 9;
      EXPECT_EQ(Access::VERKOOPORDER->table_store()->update(Access::VERKOOPORDER->position().row, VKO, nullptr),
                Status::Ok);
      EXPECT_EQ(t.commit(), Status::Ok);
    }
    return ms_since(start);
  }
};

double sum(const std::vector<double>& v, std::size_t from, std::size_t to) {
  double s = 0;
  for (std::size_t i = from; i < to && i < v.size(); ++i) s += v[i];
  return s;
}

TEST_P(OrderProcessingBenchmark, OrdersASecond) {
  if (IsSkipped()) return;
  const char* store = GetParam() ? "postgres" : "sqlite";
  const int orders = order_count();
  seed_world();
  seed_orders(1, orders, "ART");
  seed_orders(100001, orders, "HND");
  for (int a = 0; a < stock_articles; ++a) ASSERT_TRUE(ovlogic::refresh_stock_row(article_code(a), 1));

  rt::data::Connection* connection = Access::REGEL->connection();
  ASSERT_NE(connection, nullptr);
  const std::uint64_t trips_before = connection->round_trips();
  const std::vector<double> times = process(1, orders);
  const double trips = static_cast<double>(connection->round_trips() - trips_before) / orders;
  const double processing_ms = sum(times, 0, times.size());
  const double hand_ms = by_hand(100001, orders);
  const std::size_t hundred = std::min<std::size_t>(100, times.size());
  const double first = sum(times, 0, hundred), last = sum(times, times.size() - hundred, times.size());
  std::printf("%s: %d orders of %d lines processed in %.0f ms: %.0f orders a second\n", store, orders,
              lines_per_order, processing_ms, orders * 1000.0 / processing_ms);
  // SQLite answers in the process: only the data server's round trips are counted.
  if (GetParam()) std::printf("%s: %.1f round trips to the server per order\n", store, trips);
  std::printf("%s: the same records by hand in %.0f ms: processing takes %.1f times as long\n", store, hand_ms,
              processing_ms / hand_ms);
  std::printf("%s: first %zu orders %.0f ms, last %zu %.0f ms: the last take %.0f %% of the first\n", store, hundred,
              first, hundred, last, 100.0 * last / first);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderProcessingBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
