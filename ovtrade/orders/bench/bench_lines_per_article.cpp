// What the open sales lines of one article cost ("Verkooporders per artikel") when the article
// has a long history: 1,000 open lines among 100,000 and among 1,000,000 lines of the article
// (five lines an order, the delivered ones on their packing slips, a fifth of the open orders
// quotes, 1,000 customers, the orders in 7 regions). Cases: the list as it opens (orders only), with
// "Offertes ook tonen", and for a user held to his own region. It prints a line per case and
// size: the opening, ms a page with the same pages read straight from the store and the ratio
// of the two (the raw statement: the view the list reads, through the open lines' key, with its
// filter and joins), and the page's ratio to the page at the smaller size. A page is its share
// of a run of pages down posted together (tests/list_pages.h); each figure the best of three
// measures, each on a list opened anew and held to a processor of its own, the raw statement on
// the same one. Aim: a page under 1 ms and the same at both sizes: the open lines are a range
// of their key, never sifted from the delivered ones. On the embedded store, and on the
// PostgreSQL test server when OVRIM_TEST_PG is set, there with the rows vacuumed and analysed
// after each load. OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 5,000 and 20,000
// lines, 100 open, one measure each. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_lines_per_article
//   build/ovtrade/bench_lines_per_article
//   source tools/pg.sh && pg_start && build/ovtrade/bench_lines_per_article   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/relation_marks.h"
#include "ovtrade/orders/order_lines_per_article.h"
#include "ovtrade/orders/bench/list_bench.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/filter.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/list_pages.h"

namespace ovtrade::testing {
namespace {

using ovtest::best_of;
using ovtest::measures;
using ovtest::ms_since;
using ovtest::OneProcessor;
using ovtest::page_runs;
using ovtest::settle_data_server;
using ovtest::time_raw_pages;
using ovcodes::testing::strip;
using Op = rt::Filter::Op;
using rt::Filter;
using rt::ui::EventKind;
using rt::ui::testing::Screen;

constexpr int page_rows = 16;  // the list's own height
constexpr int run_pages = 32;  // a timed run of pages down
constexpr int lines_an_order = 5;
constexpr int customers = 1000;
constexpr int regions = 7;
const char* const article = "KALK";

std::vector<int> sizes() { return ovtest::bench_size<std::vector<int>>({100000, 1000000}, {5000, 20000}); }
int open_lines() { return ovtest::bench_size(1000, 100); }

std::string region(int k) { return std::string{static_cast<char>('A' + k % regions), 'A'}; }

// Order `o` of `orders`: the last ones open (every fifth a quote), the others done and delivered.
bool open_order(int o, int orders) { return o >= orders - open_lines() / lines_an_order; }

void fill_order(int o, int orders, rt::DateNum today) {
  VKO.clear();
  VKO.NUMMER = o + 1;
  VKO.DATUM = today - (orders - o) / 50;
  VKO.LEVERDATUM = VKO.DATUM + 7;
  VKO.RELATIE = 100000 + (o * 7919) % customers;
  VKO.RAYON = region(o % 7);
  VKO.VALUTA = "EUR";
  VKO.REFERENTIE = "Bestelling " + std::to_string(o);
  VKO.STATUS = !open_order(o, orders) ? 9 : o % 5 == 0 ? 0 : o % 5 == 1 ? 5 : 4;
}

void fill_line(int i, int orders) {
  REG.clear();
  const int o = i / lines_an_order;
  REG.VERKOOPORDER = o + 1;
  REG.VERKOOPORDERREGEL = rt::Decimal(i % lines_an_order + 1);
  REG.ARTIKEL = article;
  REG.BESTELD = rt::Decimal(10 + i % 7);
  if (!open_order(o, orders)) {
    REG.VERKOOPPAKBON = o + 1;
    REG.VERKOOPPAKBONREGEL = REG.VERKOOPORDERREGEL.value();
    REG.REEDSGELEVERD = REG.BESTELD.value();
  }
}

struct Case {
  const char* what;
  bool quotes = false, own = false;
};

const Case cases[] = {{"open regels"}, {"met offertes", true}, {"eigen rayon", false, true}};

class LinesPerArticleBenchmark : public ListBenchmark {
protected:
  void TearDown() override {
    GLO::USERBEVOEGDHEID[257] = 0;
    GLO::USER = "JAN";
    ListBenchmark::TearDown();
  }

  void seed(int lines) {
    if (lines == sizes().front()) {
      store_rows(*Access::RELATIE, 0, customers, [](int c) {
        REL.clear();
        REL.NUMMER = 100000 + c;
        REL.SOORT = "D";
        REL.NAAM = "Akkerbouw " + std::to_string((c * 7573) % 100003);
        REL.ZOEKNAAM = REL.NAAM.str().substr(0, 12);
      });
      store_rows(*Access::ARTIKEL, 0, 1, [](int) {
        ART.clear();
        ART.CODE = article;
        ART.OMSCHRIJVING = "Kalkammonsalpeter 27% N";
      });
    }
    empty(*Access::VERKOOPORDER);
    empty(*Access::REGEL);
    const int orders = lines / lines_an_order;
    const rt::DateNum today = rt::today();
    constexpr int batch = 100000;
    for (int from = 0; from < orders; from += batch)
      store_rows(*Access::VERKOOPORDER, from, std::min(orders, from + batch),
                 [orders, today](int o) { fill_order(o, orders, today); });
    for (int from = 0; from < lines; from += batch)
      store_rows(*Access::REGEL, from, std::min(lines, from + batch), [orders](int i) { fill_line(i, orders); });
  }

  // The view the list reads, as the list declares it.
  static void raw_view(rt::View& v, const Case& c) {
    v.join(*Access::VERKOOPORDER, VKO.NummerKey, {"VERKOOPORDER"}, true);
    v.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, 1);
    // The article key's order through the open lines' key, as the list reads it.
    const std::vector<const rt::FieldBase*> open_key = {&REG.VERKOOPPAKBON, &REG.ARTIKEL};
    v.order(&ovtest::key_holding(REGEL::definition(), open_key));
    std::vector<Filter> all = {Filter::where(REG.ARTIKEL, Op::Eq, article, true), Filter::where(REG.VERKOOPPAKBON, Op::Eq, 0),
                               Filter::where(VKO.STATUS, Op::Ge, c.quotes ? 0 : 2), Filter::where(VKO.STATUS, Op::Le, 5)};
    if (c.quotes) {
      all.push_back(Filter::where(VKO.SLUITEN, Op::Eq, 0));
      all.push_back(Filter::where(VKO.NUMMER, Op::Ne, 0));
    }
    if (c.own) all.push_back(Filter::where(VKO.RAYON, Op::Eq, ovlogic::own_region(), true));
    v.filter(Filter::all(all));
  }

  static std::vector<std::string> orders_shown(Screen& s) {
    std::vector<std::string> out;
    for (const auto& row : s.rows("?Browse")) out.push_back(strip(row[1]));
    return out;
  }

  struct Times {
    double open = 0, page = 0, raw = 0;
    int rows = 0;
    void keep_best(const Times& o) { open = std::min(open, o.open), page = std::min(page, o.page), raw = std::min(raw, o.raw); }
  };

  auto open_list(const Case& c) {
    auto run = driver_->start("BrowseVerkoopOrderArtikelen", [] { BrowseVerkoopOrderArtikelen(article); });
    Screen s = run.screen();
    if (c.quotes) s.check("?LOC:Offertes", true);
    return std::pair{std::move(run), s};
  }

  Times measure(const Case& c, int turn) {
    const OneProcessor held(turn);
    Times t;
    t.open = time_opening("BrowseVerkoopOrderArtikelen", [&] { return open_list(c); });
    auto [run, s] = open_list(c);
    s.resize_list("?Browse", page_rows);
    EXPECT_FALSE(s.rows("?Browse").empty()) << c.what;
    const ovtest::PageTimes pages = ovtest::time_pages(s, run_pages, page_runs);
    t.page = pages.page;
    s.scroll("?Browse", EventKind::ScrollTop);
    const std::vector<std::string> shown = orders_shown(s);
    s.close();
    run.result();
    forget_places("BrowseVerkoopOrderArtikelen");
    // The raw statement on this thread, its managers opened as the list opens them.
    EXPECT_EQ(Relate::REGEL->open(), rt::Severity::Benign);
    rt::View v(*Access::REGEL);
    raw_view(v, c);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    EXPECT_EQ(v.first(page_rows), rt::data::Status::Ok);
    std::vector<std::string> first;
    for (int i = 0; i < v.size(); ++i)
      first.push_back(std::to_string(static_cast<const REGEL&>(v.row(i)).VERKOOPORDER.value()));
    EXPECT_EQ(first, shown) << c.what;
    t.raw = time_raw_pages(v, page_rows, pages.pages, page_runs);
    v.close();
    Relate::REGEL->close();
    return t;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::map<std::string, double> small;
    int turn = 0;
    for (int size : sizes()) {
      const auto start = ovtest::BenchClock::now();
      seed(size);
      std::printf("%s: %d lines of %s, %d open, stored in %.1f s\n", store, size, article, open_lines(),
                  ms_since(start) / 1000);
      if (std::string(store) == "postgres") settle_data_server(true);
      for (const Case& c : cases) {
        GLO::USERBEVOEGDHEID[257] = c.own ? 0 : 1;
        GLO::USER = c.own ? "AAJAN" : "JAN";
        Times t = measure(c, turn++);
        for (int m = 1; m < measures; ++m) t.keep_best(measure(c, turn++));
        const double first = size == sizes().front() ? (small[c.what] = t.page) : small[c.what];
        std::printf("%-8s %8d %-14s open %6.2f ms | page %6.3f ms (raw %6.3f, %4.2f; %4.2f of %dk)\n", store, size,
                    c.what, t.open, t.page, t.raw, t.page / std::max(t.raw, 0.001), t.page / std::max(first, 0.001),
                    sizes().front() / 1000);
      }
    }
  }
};

TEST_F(LinesPerArticleBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(LinesPerArticleBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovtrade::testing
