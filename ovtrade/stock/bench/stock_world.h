/*
 * Fills a store with stock data at benchmark size and prints measured times beside a raw time.
 * SetUp only fixes the sizes; a benchmark calls seed itself, which writes articles, then
 * movements, then the index through store_rows. Movements follow from their number, so equal sizes
 * give equal rows, and their sums are gathered while they are written so that the index agrees
 * with them. The test parameter picks the store: true is postgres, false sqlite.
 */
#pragma once
// The administration the stock benchmarks work in: 100,000 articles in 10 warehouses with
// 1,000,000 stock movements, one article holding 50,000 of them, and the stock index a run
// would leave (a row for every article in every warehouse). OVRIM_BENCH_SMALL=1 makes it
// 1,000 articles and 10,000 movements; OVRIM_BENCH_DIVIDE=n divides every size by n.

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"

namespace ovtrade::stock::testing {

using ovtest::best_of;
using rt::Decimal;
using rt::data::Condition;
using rt::data::Status;

constexpr int warehouses = 10;

// The zero padding keeps text order equal to number order up to 9,999,999: 42 gives ART0000042,
// which sorts before ART0000100.
inline std::string article_code(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "ART%07d", i);
  return text;
}

class StockWorld : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    // A skip in Processing::SetUp returns only from that function, so it has to be asked for here.
    if (IsSkipped()) return;
    GLO::BOEKINGSDATUM = orders::testing::day(2026, 3, 10);
    GLO::BOEKJAAR = 2026;
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", std::to_string(orders::testing::closing_account));
    // OVRIM_BENCH_DIVIDE=n: every size divided by n, to see where time goes.
    const char* divide = std::getenv("OVRIM_BENCH_DIVIDE");
    const int by = divide != nullptr && std::atoi(divide) > 0 ? std::atoi(divide) : 1;
    articles_ = ovtest::bench_size(100000, 1000) / by;
    movements_ = ovtest::bench_size(1000000, 10000) / by;
    big_lines_ = ovtest::bench_size(50000, 2000) / by;
    big_ = articles_ / 2;
    rounds_ = ovtest::bench_small() ? 1 : 3;
  }

  // Rows `from` to `to` of one table, each filled by `fill(i)`, in transactions of 100,000.
  void store_rows(rt::FileManager& file, int from, int to, const std::function<bool(int)>& fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    constexpr int batch = 100000;
    for (int start = from; start < to; start += batch) {
      rt::Transaction t({&file}, std::chrono::seconds(600));
      // The answers to a batch's inserts are put off and collected before the commit, so a refused
      // row may only come to light there and not at its insert.
      store_->connection().defer_write_answers();
      for (int i = start; i < std::min(to, start + batch); ++i) {
        // Fields that fill does not set would otherwise keep the previous row's values.
        file.buffer().clear();
        if (!fill(i)) continue;
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(file.buffer(), id), Status::Ok) << i;
      }
      ASSERT_EQ(store_->connection().answer_deferred_writes(), Status::Ok);
      ASSERT_EQ(t.commit(), Status::Ok);
    }
    file.close();
  }

  // The movement i: the big article's first, then the others' spread over articles and
  // warehouses, dated over two years.
  struct Movement {
    int article;
    std::uint8_t warehouse;
    rt::DateNum date;
    int quantity;
  };
  Movement movement(int i) const {
    const rt::DateNum first = rt::make_date(2025, 1, 1);
    // Steps of 7 within 700 days put these lines on 100 different dates, and five in a row add 4 *
    // 2 - 3 = 5 to warehouse 1.
    if (i < big_lines_) return {big_, 1, first + (i * 7) % 700, i % 5 == 0 ? -3 : 2};
    const int k = i - big_lines_;
    // The unsigned product wraps at 32 bits and its upper half picks the warehouse: k = 1 gives
    // 40503, so 1 + 3 = 4. The article needs long long, as k * 7919 outgrows an int. The spread
    // reaches the big article too: k = 50,000 gives article 50,000 of 100,000.
    const auto mixed = static_cast<std::uint32_t>(k) * 2654435761u;
    return {static_cast<int>((static_cast<long long>(k) * 7919) % articles_),
            static_cast<std::uint8_t>(1 + (mixed >> 16) % warehouses), first + (k * 13) % 700, k % 4 == 0 ? -1 : 3};
  }

  void seed() {
    const auto start = ovtest::BenchClock::now();
    // movement spreads over warehouses 1 to 10 and this adds 3 to 10, so 1 and 2 must exist by
    // now.
    for (int w = 3; w <= warehouses; ++w) {
      MAG.clear();
      MAG.NUMMER = w;
      MAG.NAAM = "Magazijn " + std::to_string(w);
      TradeTest::seed(*Access::MAGAZIJN);
    }
    store_rows(*Access::ARTIKEL, 0, articles_, [](int i) {
      ART.CODE = article_code(i);
      ART.OMSCHRIJVING = "Artikel " + std::to_string(i);
      ART.GROEP = 10;
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = Decimal(2);
      return true;
    });
    // Keyed by article index and warehouse. The REGEL pass fills it and the VOORRAAD pass reads
    // it, so their order must stay.
    std::map<std::pair<int, int>, long long> sums;
    store_rows(*Access::REGEL, 0, movements_, [&](int i) {
      const Movement m = movement(i);
      REG.ARTIKEL = article_code(m.article);
      REG.OMSCHRIJVING = "Mutatie";
      REG.MAGAZIJN = m.warehouse;
      REG.MAGAZIJNDATUM = m.date;
      REG.GELEVERD = Decimal(m.quantity);
      sums[{m.article, m.warehouse}] += m.quantity;
      return true;
    });
    // The index as a run would leave it: a row for every article in every warehouse.
    const std::size_t rows = static_cast<std::size_t>(articles_) * warehouses;
    store_rows(*Access::VOORRAAD, 0, static_cast<int>(rows), [&](int i) {
      // Row 37 becomes article 3, warehouse 8: the warehouse runs fastest and each pair comes
      // once.
      const int article = i / warehouses, warehouse = 1 + i % warehouses;
      VRD.ARTIKEL = article_code(article);
      VRD.MAGAZIJN = static_cast<std::uint8_t>(warehouse);
      const auto it = sums.find({article, warehouse});
      VRD.AANTAL = Decimal(it != sums.end() ? it->second : 0);
      return true;
    });
    if (GetParam()) ovtest::settle_data_server(false);
    std::printf("%s: %d artikelen, %d magazijnen, %d mutaties (%d van %s), %zu indexregels, opgebouwd in %.0f s\n",
                store(), articles_, warehouses, movements_, big_lines_, article_code(big_).c_str(), rows,
                ovtest::ms_since(start) / 1000);
    for (rt::FileManager* f : {Access::ARTIKEL, Access::MAGAZIJN, Access::GROEP})
      ASSERT_EQ(f->open(), rt::Severity::Benign);
  }

  const char* store() const { return GetParam() ? "postgres" : "sqlite"; }

  // Times of 30 and 10 print ratio 3.00; a raw time of 0 prints 0.00 instead of dividing by it.
  void row(const char* what, double ms, double raw_ms, const std::string& note = {}) {
    std::printf("%s: %-34s %9.2f ms   raw %9.2f ms   ratio %5.2f  %s\n", store(), what, ms, raw_ms,
                raw_ms > 0 ? ms / raw_ms : 0.0, note.c_str());
    std::fflush(stdout);
  }


  int articles_ = 0, movements_ = 0, big_lines_ = 0, big_ = 0, rounds_ = 1;
};

}  // namespace ovtrade::stock::testing
