// What pricing order lines costs: 100,000 lines priced for customers on the embedded store with
// 10,000 articles (each with a list price, a third with price breaks, a third with discount
// breaks, some with a promotion), 2,000 customers in 20 groups and 50,000 agreements (per
// customer 5 on article groups, 10 on articles without currency, 10 net prices). It prints the
// time of the 100,000 prices asked one by one and in one PriceRun (which reads each row once),
// of as many bare key reads of the list price, and the ratios. Aim: the 100,000 prices under
// 1 s; a bare key read through the record layer costs about 10 us, so only the run can. On the PostgreSQL test server as well when OVRIM_TEST_PG is
// set (no aim there: each read is a round trip). Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_prices
//   build/ovlogic/bench_prices
//   source tools/pg.sh && pg_start && build/ovlogic/bench_prices   # also PostgreSQL
//
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h) runs it in seconds: 500 articles, 100 customers and
// 2,000 order lines.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/prices.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "tests/bench_size.h"
#include "tests/pg_test_server.h"

namespace ovlogic::testing {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

constexpr int article_groups = 50, customer_groups = 20;
const int articles = ovtest::bench_size(10000, 500), customers = ovtest::bench_size(2000, 100),
          lines = ovtest::bench_size(100000, 2000);

std::string article_code(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "A%05d", i);
  return code;
}

#define BENCH_PRICE_TABLES(X) X(ARTIKEL) X(GROEP) X(RELATIE) X(PRIJSVERKOOP) X(PRIJSAFSPRAAK) X(LAND)

class PriceBenchmark : public OvlogicTest {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
#define BENCH_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    BENCH_PRICE_TABLES(BENCH_NAME_FILE)
#undef BENCH_NAME_FILE
    GLO::ADMINVALUTA = "EUR";
  }

  void use(std::shared_ptr<rt::data::Store> store) {
    store_ = std::move(store);
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    ovbase::init_thread_managers(program_errors());
  }

  // Stored as they are, through the store in one transaction per table: not measured.
  void load(rt::FileManager* file, int count, const std::function<void(int)>& fill) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    {
      rt::Transaction t({file}, std::chrono::seconds(300));
      store_->connection().defer_write_answers();
      for (int i = 0; i < count; ++i) {
        file->buffer().clear();
        fill(i);
        rt::data::RowId id = 0;
        ASSERT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok) << file->label() << " " << i;
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file->close();
  }

  void seed() {
    const rt::DateNum today = rt::today();
    load(Access::LAND, 1, [](int) { LND.CODE = "NL"; });
    load(Access::GROEP, article_groups + customer_groups, [](int i) {
      GRP.NUMMER = i + 1;
      const bool article_group = i < article_groups;
      GRP.SOORT = article_group ? "A" : "D";
      GRP.AFSPRAAKKORTING = i % 3 == 0 ? 5 : 0;
      GRP.AFSPRAAKSTAFFEL = !article_group && i % 4 == 1 ? 2 : 0;
    });
    load(Access::ARTIKEL, articles, [](int i) {
      ART.CODE = article_code(i);
      ART.GROEP = i % article_groups + 1;
    });
    load(Access::PRIJSVERKOOP, articles, [today](int i) {
      PRV.ARTIKEL = article_code(i);
      PRV.VALUTA = "EUR";
      PRV.PRIJS = rt::Decimal(10 + i % 90);
      PRV.STAFFELS = i % 3 == 0 ? "G" : i % 3 == 1 ? "P" : "K";
      if (i % 3 != 0) {
        PRV.STAFFEL2 = 10;
        PRV.STAFFEL3 = 50;
        PRV.STAFFEL4 = 100;
      }
      if (i % 3 == 1) {
        PRV.PRIJS2 = rt::Decimal(9 + i % 90);
        PRV.PRIJS3 = rt::Decimal(8 + i % 90);
        PRV.PRIJS4 = rt::Decimal(7 + i % 90);
      } else if (i % 3 == 2) {
        PRV.KORTING2 = 5;
        PRV.KORTING3 = 10;
        PRV.KORTING4 = 15;
      }
      if (i % 7 == 0) {
        PRV.ACTIEPRIJS = rt::Decimal(5 + i % 90);
        PRV.ACTIEDATUMIN = today - 10;
        PRV.ACTIEDATUMUIT = today + 10;
      }
    });
    load(Access::RELATIE, customers, [](int i) {
      REL.NUMMER = i + 1;
      REL.SOORT = "D";
      REL.LAND = "NL";
      REL.GROEP = article_groups + i % customer_groups + 1;
      REL.KORTING = i % 5 == 0 ? 3 : 0;
      REL.STAFFEL = i % 5 == 1 ? 3 : 0;
    });
    // 25 a customer: 5 article groups, 10 articles without currency, 10 net prices in EUR.
    load(Access::PRIJSAFSPRAAK, customers * 25, [](int i) {
      const int customer = i / 25 + 1, k = i % 25;
      PRA.RELATIE = customer;
      if (k < 5) {
        PRA.GROEP = (customer * 7 + k * 11) % article_groups + 1;
        PRA.KORTING = k % 2 == 0 ? 8 : 0;
        PRA.STAFFEL = k % 2 == 0 ? 0 : 2;
        PRA.STAFFELS = "G";
      } else {
        PRA.ARTIKEL = article_code((customer * 131 + k * 397) % articles);
        if (k < 15) {
          PRA.KORTING = 4;
          PRA.STAFFELS = "G";
        } else {
          PRA.VALUTA = "EUR";
          PRA.PRIJS = rt::Decimal(12);
          PRA.STAFFELS = "P";
          PRA.STAFFEL2 = 20;
          PRA.PRIJS2 = rt::Decimal(11);
        }
      }
    });
  }

  struct Line {
    int relation;
    std::string article;
    rt::Decimal quantity;
  };
  static std::vector<Line> order_lines() {
    std::mt19937 random(20261214);
    std::vector<Line> out;
    out.reserve(lines);
    for (int i = 0; i < lines; ++i) {
      const int relation = static_cast<int>(random() % customers) + 1;
      // One line in five is for an article the customer has an agreement on.
      const int article = i % 5 == 0 ? (relation * 131 + static_cast<int>(random() % 20 + 5) * 397) % articles
                                      : static_cast<int>(random() % articles);
      const int quantity = static_cast<int>(random() % 200) + 1;
      out.push_back({relation, article_code(article), rt::Decimal(i % 50 == 0 ? -quantity : quantity)});
    }
    return out;
  }

  void run(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto start = Clock::now();
    seed();
    std::printf("%s: %d articles, %d customers, %d agreements stored in %.1f s\n", store, articles, customers,
                customers * 25, ms_since(start) / 1000);
    const std::vector<Line> work = order_lines();
    // As an order's processing has them: the tables open for the whole run.
    rt::FileManager* tables[] = {Access::PRIJSVERKOOP, Access::PRIJSAFSPRAAK, Access::RELATIE, Access::GROEP,
                                 Access::ARTIKEL};
    for (rt::FileManager* file : tables) ASSERT_EQ(file->open(), rt::Severity::Benign);

    rt::FileManager& list = *Access::PRIJSVERKOOP;
    const auto bare = [&] {
      int found = 0;
      for (const Line& l : work) {
        PRV.ARTIKEL = l.article;
        PRV.VALUTA = "EUR";
        found += list.try_fetch(PRV.ArtikelKey) == rt::data::Status::Ok;
      }
      EXPECT_EQ(found, lines);
    };
    const auto priced = [&] {
      rt::Decimal total(0);
      for (const Line& l : work) {
        const SalesPrice p = customer_price(l.relation, l.article, "EUR", l.quantity, rt::today());
        total += p.price;
      }
      EXPECT_GT(total, rt::Decimal(0));
    };
    bare();  // warm the store's cache alike for all
    start = Clock::now();
    bare();
    const double bare_ms = ms_since(start);
    start = Clock::now();
    priced();
    const double alone_ms = ms_since(start);
    start = Clock::now();
    {
      const PriceRun run;
      priced();
    }
    const double run_ms = ms_since(start);
    for (rt::FileManager* file : tables) file->close();
    std::printf("%s: %d bare key reads of the list price: %.0f ms\n", store, lines, bare_ms);
    std::printf("%s: %d order lines priced one by one: %.0f ms (%.1f us a line), ratio to bare reads %.2f\n", store,
                lines, alone_ms, alone_ms * 1000 / lines, alone_ms / bare_ms);
    std::printf("%s: %d order lines priced in one run: %.0f ms (%.1f us a line), ratio to bare reads %.2f\n", store,
                lines, run_ms, run_ms * 1000 / lines, run_ms / bare_ms);
  }
};

TEST_F(PriceBenchmark, EmbeddedStore) {
  use(store_);
  run("sqlite");
}

TEST_F(PriceBenchmark, DataServer) {
  std::shared_ptr<rt::data::Store> server = rt::data::pg_test::make_store();
  if (!server) return;
  use(server);
  run("postgres");
}

}  // namespace
}  // namespace ovlogic::testing
