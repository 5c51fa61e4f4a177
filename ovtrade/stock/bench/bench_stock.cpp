// What the stock work costs in an administration of 100,000 articles in 10 warehouses with
// 1,000,000 stock movements, one article holding 50,000 of them: a page of the stock card (the
// article's lines in a warehouse by date) of an ordinary article and of the big one, the big
// one's total, a page of the technical stock browse, an import of 100,000 lines against a plain
// insert loop of the same lines, and a warehouse's index check and rebuild. Each figure is
// printed beside a raw read of the same rows, with the ratio. Aims: a card page under 20 ms, the
// big article's too, its total under 100 ms, a browse page under 20 ms, an import at 10,000
// lines a second on the embedded store and 2,000 on PostgreSQL within 3x the plain loop, the
// index check and rebuild within 3x the raw read.
//
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 1,000 articles, 10,000 movements.
// Run by hand on a quiet machine:
//
//   cmake --build build --target bench_stock && build/ovtrade/bench_stock
//   source tools/pg.sh && pg_start && build/ovtrade/bench_stock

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

#include "ovadmin/maintenance/stock_index.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/bench/stock_world.h"
#include "ovtrade/stock/import_posting.h"
#include "ovtrade/stock/stock_browse.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"

namespace ovtrade::stock::testing {
namespace {

constexpr int page_rows = 50;

class StockBenchmark : public StockWorld {
protected:
  void SetUp() override {
    StockWorld::SetUp();
    if (IsSkipped()) return;
    const char* divide = std::getenv("OVRIM_BENCH_DIVIDE");
    imported_ = ovtest::bench_size(100000, 2000) / (divide != nullptr && std::atoi(divide) > 0 ? std::atoi(divide) : 1);
  }

  // A page of the card: the article's lines in the warehouse in date order, as the card reads
  // them; the raw read takes the same rows without the order.
  static int card_page(const std::string& code, std::uint8_t warehouse, bool ordered) {
    rt::View view(*Access::REGEL);
    if (ordered)
      view.order({{.field = REG.MAGAZIJNDATUM.number() - 1}});
    view.fields({&REG.ARTIKEL, &REG.MAGAZIJN, &REG.MAGAZIJNDATUM, &REG.GELEVERD, &REG.OMSCHRIJVING});
    view.filter(0, "ARTIKEL", Condition::Op::Eq, code, true);
    view.filter(0, "MAGAZIJN", Condition::Op::Eq, std::int64_t{warehouse});
    EXPECT_EQ(view.first(page_rows), Status::Ok);
    return view.size();
  }
  // The article's total in the warehouse: through the stock rule, and raw as a sum of its rows.
  static Decimal raw_total(const std::string& code, std::uint8_t warehouse) {
    rt::View view(*Access::REGEL);
    view.filter(0, "ARTIKEL", Condition::Op::Eq, code, true);
    view.filter(0, "MAGAZIJN", Condition::Op::Eq, std::int64_t{warehouse});
    view.filter(0, "MAGAZIJNDATUM", Condition::Op::Ne, std::int64_t{0});
    std::int64_t scaled = 0;
    EXPECT_EQ(view.sum(REG.GELEVERD, scaled), Status::Ok);
    return Decimal::from_scaled(scaled, 2);
  }

  void cards() {
    // An ordinary article: the one the first movement after the big article's moved.
    const Movement some = movement(big_lines_);
    const std::string ordinary = article_code(some.article), big = article_code(big_);
    int rows = 0;
    const double ordinary_ms = best_of(rounds_, [&] { rows = card_page(ordinary, some.warehouse, true); });
    const double ordinary_raw = best_of(rounds_, [&] { card_page(ordinary, some.warehouse, false); });
    row("kaart, pagina", ordinary_ms, ordinary_raw, std::to_string(rows) + " regels");
    const double big_ms = best_of(rounds_, [&] { rows = card_page(big, 1, true); });
    const double big_raw = best_of(rounds_, [&] { card_page(big, 1, false); });
    row("kaart groot artikel, pagina", big_ms, big_raw, std::to_string(rows) + " regels");
    Decimal total, raw;
    const double total_ms =
        best_of(rounds_, [&] { total = ovlogic::stock_from_lines(big, 1, 0, false).value_or(ovlogic::StockFigures{}).technical; });
    const double total_raw = best_of(rounds_, [&] { raw = raw_total(big, 1); });
    EXPECT_EQ(total, raw);
    row("kaart groot artikel, totaal", total_ms, total_raw, "voorraad " + total.to_string());
  }

  // A page of the technical stock browse from the middle of the articles: the rows and what
  // the list works out for each; raw, the same articles and their index rows.
  void browse() {
    GLO::MAGAZIJN = 2;
    const rt::ui::ListDecl list = technical_stock_browse();
    const std::string from = article_code(big_);
    const double ms = best_of(rounds_, [&] {
      rt::View view(*Access::ARTIKEL);
      view.order(&ART.CodeKey);
      ART.clear();
      ART.CODE = from;
      ASSERT_EQ(view.from(rt::RecordPosition{0, std::shared_ptr<rt::Record>(ART.clone())}, page_rows), Status::Ok);
      for (int i = 0; i < view.size(); ++i) {
        view.load(i);
        list.on_row();
      }
    });
    const double raw = best_of(rounds_, [&] {
      rt::View view(*Access::ARTIKEL);
      view.order(&ART.CodeKey);
      ART.clear();
      ART.CODE = from;
      ASSERT_EQ(view.from(rt::RecordPosition{0, std::shared_ptr<rt::Record>(ART.clone())}, page_rows), Status::Ok);
      rt::View stock(*Access::VOORRAAD);
      stock.order(&VRD.ArtikelKey);
      stock.filter(0, "MAGAZIJN", Condition::Op::Eq, std::int64_t{2});
      VRD.clear();
      VRD.ARTIKEL = from;
      ASSERT_EQ(stock.from(rt::RecordPosition{0, std::shared_ptr<rt::Record>(VRD.clone())}, page_rows), Status::Ok);
    });
    row("technische voorraad, pagina", ms, raw, std::to_string(page_rows) + " artikelen");
  }

  // The import's lines of warehouse 3, every article in turn.
  StockImport import_run() const {
    StockImport run{.warehouse = 3, .date = orders::testing::day(2026, 3, 10), .journal = orders::testing::memo_journal,
                    .counter_account = orders::testing::cost_account, .description = "Import"};
    for (int i = 0; i < imported_; ++i)
      run.rows.push_back({.article = article_code(i % articles_),
                          .quantity = Decimal(1 + i % 5),
                          .value = Decimal(2 * (1 + i % 5)),
                          .stock_account = orders::testing::stock_account});
    return run;
  }
  void import() {
    const StockImport run = import_run();
    const auto start = ovtest::BenchClock::now();
    const ovlogic::Outcome<ImportPosted> posted = post_import(run);
    const double ms = ovtest::ms_since(start);
    ASSERT_TRUE(posted) << posted.message;
    // The same lines written one by one in one transaction, nothing else.
    const auto plain_start = ovtest::BenchClock::now();
    {
      rt::Transaction tx({Access::REGEL}, std::chrono::seconds(600));
      ASSERT_EQ(tx.status(), Status::Ok);
      for (const ImportRow& r : run.rows) {
        REG.clear();
        REG.ARTIKEL = r.article;
        REG.OMSCHRIJVING = run.description;
        REG.MAGAZIJN = run.warehouse;
        REG.MAGAZIJNDATUM = run.date;
        REG.GELEVERD = r.quantity;
        ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
      }
      ASSERT_EQ(tx.commit(), Status::Ok);
    }
    const double plain = ovtest::ms_since(plain_start);
    char note[64];
    std::snprintf(note, sizeof note, "%.0f regels/s", imported_ * 1000.0 / ms);
    row(("import " + std::to_string(imported_) + " regels").c_str(), ms, plain, note);
  }

  // The warehouse's index checked as it stands, then rebuilt after a tenth of its rows were
  // spoilt; raw, its articles, its lines and its rows each read once in order.
  void index() {
    constexpr std::uint8_t warehouse = 4;
    const auto raw_read = [] {
      long long n = 0;
      rt::View articles(*Access::ARTIKEL);
      articles.order(&ART.CodeKey);
      articles.fields({&ART.CODE, &ART.VOORRAAD});
      articles.filter(0, "VOORRAAD", Condition::Op::Ne, std::int64_t{0});
      rt::View lines(*Access::REGEL);
      lines.order(&REG.MagazijnKey);
      REG.clear();
      REG.MAGAZIJN = warehouse;
      lines.range(1);
      lines.fields({&REG.ARTIKEL, &REG.MAGAZIJN, &REG.MAGAZIJNDATUM, &REG.GELEVERD});
      rt::View rows(*Access::VOORRAAD);
      rows.order(&VRD.ArtikelKey);
      rows.filter(0, "MAGAZIJN", Condition::Op::Eq, std::int64_t{warehouse});
      for (rt::View* v : {&articles, &lines, &rows}) {
        rt::ViewWalk walk(*v);
        for (Status st = walk.first(); st == Status::Ok; st = walk.next()) {
          n += v->size();
          if (walk.at_end()) break;
        }
      }
      return n;
    };
    long long read = 0;
    const double raw = best_of(rounds_, [&] { read = raw_read(); });
    // A first run makes the rows of the articles the world had before this one's.
    ovadmin::StockIndexOutcome out = ovadmin::rebuild_stock_index("", warehouse);
    const double check = best_of(rounds_, [&] { out = ovadmin::rebuild_stock_index("", warehouse); });
    EXPECT_TRUE(out.completed);
    EXPECT_EQ(out.differences, 0);
    row("indexcontrole magazijn", check, raw, std::to_string(read) + " rijen gelezen");
    double rebuild = 1e12;
    int differences = 0;
    for (int round = 0; round < rounds_; ++round) {
      spoil(warehouse);
      const auto start = ovtest::BenchClock::now();
      out = ovadmin::rebuild_stock_index("", warehouse);
      rebuild = std::min(rebuild, ovtest::ms_since(start));
      differences = out.differences;
      EXPECT_EQ(out.corrections, out.differences);
    }
    row("index herstellen magazijn", rebuild, raw, std::to_string(differences) + " correcties");
  }
  // Every tenth row of the warehouse set to 0, every tenth article's row of it gone.
  void spoil(std::uint8_t warehouse) {
    rt::Transaction tx({Access::VOORRAAD}, std::chrono::seconds(600));
    ASSERT_EQ(tx.status(), Status::Ok);
    for (int i = 0; i < articles_; i += 10) {
      VRD.clear();
      VRD.ARTIKEL = article_code(i);
      VRD.MAGAZIJN = warehouse;
      if (Access::VOORRAAD->try_fetch(VRD.ArtikelKey) != Status::Ok) continue;
      if (i % 20 == 0) {
        ASSERT_EQ(Access::VOORRAAD->try_delete_record(), Status::Ok);
      } else {
        VRD.AANTAL = Decimal(0);
        ASSERT_EQ(Access::VOORRAAD->try_update(), Status::Ok);
      }
    }
    ASSERT_EQ(tx.commit(), Status::Ok);
  }

  void run_all() {
    seed();
    cards();
    browse();
    index();
    import();
  }

  int imported_ = 0;
};

TEST_P(StockBenchmark, Figures) {
  if (IsSkipped()) return;
  run_all();
}

INSTANTIATE_TEST_SUITE_P(Drivers, StockBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
