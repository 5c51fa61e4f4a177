// What the purchase order list costs over a million documents: a run of pages down on each of its
// six tabs, at 100,000 and at 1,000,000 documents over ten years (a hundredth as many
// suppliers), the locator on a number in "Orders" and "Historie", and the header sort by the
// supplier's name on "Te ontvangen" and "Historie". The oldest nine tenths are processed, the
// last tenth open: requests, orders to place and orders to receive. It prints a line per case
// and size: the opening, ms a page with the same pages read straight from the store and the
// ratio of the two (the raw statement: the view the list reads, the document with its supplier
// and note, in the tab's key with its filter), the page's ratio to the page at the smaller
// size, and the locator. A page is its share of a run of pages down posted together
// (tests/list_pages.h); each figure the best of three measures on a list opened anew. Aim: a page
// under 1 ms at 1,000,000, at most 1.5 times its raw statement. On the embedded store, and on
// the PostgreSQL test server when OVRIM_TEST_PG is set. OVRIM_BENCH_SMALL=1 runs it in seconds
// (5,000 and 10,000 documents, one measure each). Run by hand on a quiet machine:
//
//   cmake --build build --target bench_inkooporders && build/ovtrade/bench_inkooporders
//   source tools/pg.sh && pg_start && build/ovtrade/bench_inkooporders   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovtrade/orders/bench/list_bench.h"
#include "ovtrade/purchasing/purchase_list.h"
#include "runtime/core/date.h"
#include "runtime/data/filter.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/list_pages.h"

namespace ovtrade::testing {
namespace {

using ovtest::best_of;
using ovtest::list_sizes;
using ovtest::measures;
using ovtest::ms_since;
using ovtest::OneProcessor;
using ovtest::page_runs;
using ovtest::settle_data_server;
using ovtest::time_raw_pages;
using Op = rt::Filter::Op;
using rt::Filter;
using rt::ui::testing::Screen;

constexpr int page_rows = 16;
constexpr int run_pages = 32;
constexpr int years = 10;

std::uint64_t spread(int i, std::uint64_t salt = 0) {
  std::uint64_t z = static_cast<std::uint64_t>(i) + salt * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// The key the list reads the delivery-date tab through (the product's key).
const std::string delivery_key = rt::declared_sort<INKOOPORDER>({"LEVERDATUM", "STATUS", "-NUMMER"});

int suppliers_of(int size) { return std::max(50, size / 100); }

void fill_supplier(int c) {
  REL.clear();
  const std::uint64_t h = spread(c);
  REL.NUMMER = 500000 + c;
  REL.SOORT = "C";
  REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "roothandel " + std::to_string(h % 1000003);
  REL.ZOEKNAAM = REL.NAAM.str().substr(0, 10);
}

std::int32_t supplier_of(int i, int size) {
  return 500000 + static_cast<std::int32_t>(spread(i, 2) % static_cast<std::uint64_t>(suppliers_of(size)));
}

// Document `i` of `size`: numbered in the order of its date, the oldest nine tenths processed,
// the last tenth open: a fifth requests, three tenths to place, half to receive, delivered
// within three weeks of the order.
void fill_document(int i, int size, rt::DateNum today) {
  IKO.clear();
  const std::uint64_t h = spread(i);
  IKO.ID = i + 1;
  IKO.NUMMER = i + 1;
  const int days = years * 365;
  IKO.DATUM = today - days + static_cast<rt::DateNum>(static_cast<std::int64_t>(i) * days / size);
  IKO.LEVERDATUM = IKO.DATUM + static_cast<rt::DateNum>(h % 21);
  IKO.RELATIE = supplier_of(i, size);
  IKO.VALUTA = "EUR";
  IKO.REFERENTIE = "Bestelling " + std::to_string(spread(i, 5) % 100000);
  const std::uint64_t marker = spread(i, 6) % 50;
  IKO.MARKER = static_cast<std::uint8_t>(marker < 6 ? 1 + marker : 0);
  std::uint8_t status = 9;
  if (i >= size - size / 10) {
    const int k = static_cast<int>(spread(i, 7) % 10);
    status = k < 2 ? 0 : k < 5 ? 2 : 4;
  }
  IKO.STATUS = status;
}

struct Case {
  const char* what;
  std::string start;          // the list's start mode: a supplier's number opens his tab alone
  const char* tab = nullptr;  // a tab chosen after the start
  std::function<void(rt::View&)> raw;
  std::string locate;  // what the tab's locator is given, where it is timed
  int locator = 0;     // the tab's place, which names its locator
  const char* sort = nullptr;  // a header sort of the tab, timed as a case of its own
};

class PurchaseListBenchmark : public ListBenchmark {
protected:
  void seed(int size) {
    today_ = rt::today();
    size_ = size;
    GLO::BOEKINGSDATUM = today_;
    empty(*Access::RELATIE);
    empty(*Access::INKOOPORDER);
    constexpr int batch = 100000;
    const int suppliers = suppliers_of(size);
    for (int from = 0; from < suppliers; from += batch)
      store_rows(*Access::RELATIE, from, std::min(suppliers, from + batch), [](int c) { fill_supplier(c); });
    for (int from = 0; from < size; from += batch)
      store_rows(*Access::INKOOPORDER, from, std::min(size, from + batch),
                 [size, this](int i) { fill_document(i, size, today_); });
    supplier_ = supplier_of(size - 1, size);
  }

  // The view the list reads: the document with its supplier and note.
  static void joins(rt::View& v) {
    v.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
    v.join(*Access::MEMOSYSTEEM, MMS.CodeKey, {rt::View::Value(std::string("IKO"))}, {"ID"});
  }

  std::vector<Case> cases() const {
    const auto by_status = [](std::int64_t status, std::vector<Filter> more = {}) {
      return [status, more](rt::View& v) {
        v.order(&IKO.StatusKey);
        std::vector<Filter> all{Filter::where(IKO.STATUS, Op::Eq, status)};
        all.insert(all.end(), more.begin(), more.end());
        v.filter(Filter::all(all));
      };
    };
    // Numbers halfway the open orders to place and halfway the history.
    const std::string recent = std::to_string(size_ - size_ / 20), old = std::to_string(size_ / 2);
    const std::int64_t today = today_;
    return {
        {.what = "Prijsaanvragen", .tab = "Prijsaanvragen", .raw = by_status(0)},
        {.what = "Orders", .raw = by_status(2), .locate = recent, .locator = 2},
        {.what = "Te ontvangen", .tab = "Te ontvangen", .raw = by_status(4)},
        {.what = "Te ontvangen, naam", .tab = "Te ontvangen", .sort = "Naam"},
        {.what = "Historie", .tab = "Historie", .raw = by_status(9), .locate = old, .locator = 4},
        {.what = "Historie, naam", .tab = "Historie", .sort = "Naam"},
        {.what = "Leverdatum", .tab = "Leverdatum",
         .raw =
             [by_status, today](rt::View& v) {
               by_status(4, {Filter::where(IKO.LEVERDATUM, Op::Eq, today)})(v);
               v.order(INKOOPORDER::definition().find_key(delivery_key));
             }},
        {.what = "Leverancier", .start = std::to_string(supplier_), .raw = [s = supplier_](rt::View& v) {
           v.order(&IKO.RelatieKey);
           v.filter(Filter::all({Filter::where(IKO.RELATIE, Op::Eq, std::int64_t{s}), Filter::where(IKO.STATUS, Op::Lt, 9)}));
         }},
    };
  }

  static double raw_page(const Case& c, int pages) {
    rt::View v(*Access::INKOOPORDER);
    joins(v);
    c.raw(v);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    EXPECT_EQ(v.first(page_rows), rt::data::Status::Ok);
    const double page = time_raw_pages(v, page_rows, pages, page_runs);
    v.close();
    return page;
  }

  struct Times {
    double open = 0, page = 0, raw = 0, locate = 0;
    int pages = 0;
    void keep_best(const Times& o) {
      open = std::min(open, o.open), page = std::min(page, o.page), raw = std::min(raw, o.raw);
      locate = std::min(locate, o.locate);
    }
  };

  auto open_list(const Case& c) {
    auto run = driver_->start("BrowseInkoopOrder", [start = c.start] { BrowseInkoopOrder(start); });
    Screen s = run.screen();
    if (c.tab != nullptr) s.choose_tab("?CurrentTab", c.tab);
    return std::pair{std::move(run), s};
  }

  Times measure(const Case& c, int turn) {
    const OneProcessor held(turn);
    Times t;
    t.open = time_opening("BrowseInkoopOrder", [&] { return open_list(c); });
    auto [run, s] = open_list(c);
    s.resize_list("?Browse", page_rows);
    if (c.sort != nullptr) s.header_click("?Browse", list_bench::column_of(s, c.sort));
    EXPECT_FALSE(s.rows("?Browse").empty()) << c.what;
    const ovtest::PageTimes pages = ovtest::time_pages(s, run_pages, page_runs);
    t.page = pages.page;
    t.pages = pages.pages;
    if (!c.locate.empty()) {
      // The tab's own locator (the number, newest first): each round from another place.
      const std::string locator = "?Locator" + std::to_string(c.locator);
      t.locate = 1e12;
      for (int round = 0; round < 5; ++round) {
        s.type(locator, round % 2 == 0 ? "1" : "9");
        t.locate = std::min(t.locate, best_of(1, [&] { s.type(locator, c.locate); }));
      }
      const std::vector<std::vector<std::string>> rows = s.rows("?Browse");
      const std::size_t number = static_cast<std::size_t>(list_bench::column_of(s, "Nummer"));
      const int found = rows.empty() ? 0 : std::stoi(rows.front()[number]);
      EXPECT_TRUE(found <= std::stoi(c.locate) && found > std::stoi(c.locate) - 100) << c.what << " located " << found;
    }
    s.close();
    run.result();
    forget_places("BrowseInkoopOrder");
    if (c.raw) {
      EXPECT_EQ(Relate::INKOOPORDER->open(), rt::Severity::Benign);
      t.raw = raw_page(c, t.pages);
      Relate::INKOOPORDER->close();
    }
    return t;
  }

  Times best_of_measures(const Case& c, int& turn) {
    Times t = measure(c, turn);
    for (int m = 1; m < measures; ++m) t.keep_best(measure(c, turn + m));
    turn += measures;
    return t;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<int> sizes = list_sizes();
    std::map<std::string, Times> small;
    int turn = 0;
    for (int size : sizes) {
      const auto start = ovtest::BenchClock::now();
      seed(size);
      std::printf("%s: %d purchase documents stored in %.1f s\n", store, size, ms_since(start) / 1000);
      if (std::string(store) == "postgres") settle_data_server(true);
      const std::string first = std::to_string(sizes[0] / 1000) + "k";
      double raw_of_tab = 0;
      for (const Case& c : cases()) {
        const Times t = best_of_measures(c, turn);
        // A header sort is set against its tab's raw page, the tab's own order.
        const double raw = c.raw ? t.raw : raw_of_tab;
        if (c.raw) raw_of_tab = t.raw;
        const Times& a = size == sizes[0] ? (small[c.what] = t) : small[c.what];
        std::printf("%-8s %7d %-20s open %6.2f ms | page %6.3f ms (raw %6.3f, %4.2f; %4.2f of %s)", store, size, c.what,
                    t.open, t.page, raw, t.page / std::max(raw, 0.001), t.page / std::max(a.page, 0.001), first.c_str());
        if (!c.locate.empty()) std::printf(" | locate %6.2f ms", t.locate);
        std::printf("\n");
      }
    }
  }

  rt::DateNum today_ = 0;
  int size_ = 0;
  std::int32_t supplier_ = 0;
};

TEST_F(PurchaseListBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(PurchaseListBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovtrade::testing
