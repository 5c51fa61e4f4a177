// What the sales order list costs over a million orders: opening, a run of pages down and a
// locate on each tab, at 100,000 and at 1,000,000 orders (100,000 customers at the full size, a
// tenth of them at the smaller one; nine in ten orders in the history, the open ones of the
// last year), with the history's year filter, "Toon vorige data" on the delivery-date tab, a
// user held to his own orders and every header sort of the history. It prints a line per case
// and size: the opening, the header sort, ms a page with the same pages read straight from the
// store and the ratio of the two (the raw statement: the view the list reads, in the key it
// reads its order through, with its range, filter and joins), the page's ratio to the page at
// 100,000, and the locate with its ratio to 100,000. A page is its share of a run of pages
// down posted together (tests/list_pages.h); each figure the best of three measures, each on a
// list opened anew and held to a processor of its own, the raw statement on the same one. Aim:
// ratios of at most 1.5, a page under 1 ms, the same at both sizes: a filter that leaves few
// rows of a large range is served by a declared index, never by a function over a column.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set, there
// with the rows vacuumed and analysed after each load. OVRIM_BENCH_SMALL=1 runs it in seconds
// (tests/bench_size.h): 5,000 and 10,000 orders, one measure each. Run by hand on a quiet
// machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_order_list
//   build/ovtrade/bench_order_list
//   source tools/pg.sh && pg_start && build/ovtrade/bench_order_list   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/relation_marks.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/filter.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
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

constexpr int page_rows = 16;  // the list's own height
constexpr int run_pages = 32;  // a timed run of pages down
constexpr int regions = 20;
constexpr int history_years = 10;

// The region of order or customer `k`: two letters, "JA" (user JAN's own) among them.
std::string region(std::uint64_t k) {
  const auto n = static_cast<char>('A' + k % regions);
  return std::string{n, 'A'};
}

// A number of row `i` for one of its properties (`salt`), independent of the others' numbers.
std::uint64_t spread(int i, std::uint64_t salt = 0) {
  std::uint64_t z = static_cast<std::uint64_t>(i) + salt * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

int customers_of(int size) { return size / 10; }

// Customer `c`: a debtor with a name and search name that follow no number order.
void fill_customer(int c) {
  REL.clear();
  const std::uint64_t h = spread(c);
  REL.NUMMER = 100000 + c;
  REL.SOORT = "D";
  REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "ekker " + std::to_string(h % 1000003);
  REL.ZOEKNAAM = REL.NAAM.str().substr(0, 10);
  REL.RAYON = region(spread(c, 1));
}

// Order `i` of `size`: numbered in the order of its date, the oldest nine tenths processed (a
// closed quote among them now and then), the last tenth (the last year) open: orders,
// backorders, quotes and a few web orders awaiting approval.
void fill_order(int i, int size, rt::DateNum today) {
  VKO.clear();
  const std::uint64_t h = spread(i);
  VKO.NUMMER = i + 1;
  const int days = history_years * 365;
  VKO.DATUM = today - days + static_cast<rt::DateNum>(static_cast<std::int64_t>(i) * days / size);
  VKO.LEVERDATUM = VKO.DATUM + static_cast<rt::DateNum>(h % 21);
  VKO.RELATIE = 100000 + static_cast<std::int32_t>(spread(i, 2) % static_cast<std::uint64_t>(customers_of(size)));
  VKO.RAYON = region(spread(i, 3));
  VKO.VERZENDWIJZE = static_cast<std::uint8_t>(1 + spread(i, 4) % 3);
  VKO.VALUTA = "EUR";
  VKO.REFERENTIE = "Bestelling " + std::to_string(spread(i, 5) % 100000);
  const std::uint64_t marker = spread(i, 6) % 50;
  VKO.MARKER = static_cast<std::uint8_t>(marker < 6 ? 1 + marker : 0);
  std::uint8_t status = 9;
  if (i >= size - size / 10) {
    const int k = static_cast<int>(spread(i, 7) % 40);
    status = k < 20 ? 4 : k < 28 ? 5 : k < 38 ? 0 : static_cast<std::uint8_t>(k - 36);
  } else if (i % 97 == 0) {
    status = 0;
    VKO.SLUITEN = 1;
  }
  VKO.STATUS = status;
}

// A case of the list: its tab (the start mode that opens it, or a click on its tab), what is
// set on it, and the raw statement's key, range and filter.
struct Case {
  const char* what;
  const char* tab;  // the tab's caption
  std::function<void(rt::View&)> raw;  // orders and filters the raw statement as the list does
  bool own = false;                    // the user held to his own orders
};

class OrderListBenchmark : public TradeTest {
protected:
  template <class Fill>
  void store_rows(rt::FileManager& file, int from, int to, Fill fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file}, std::chrono::seconds(300));
      store_->connection().defer_write_answers();  // a load: the data server answers at the commit
      for (int i = from; i < to; ++i) {
        fill(i);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
  }

  void empty(rt::FileManager& file) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(file.table_store()->empty(), rt::data::Status::Ok);
    file.close();
  }

  // The customers, regions and shipping methods once, the orders anew at each size.
  void seed(int size) {
    today_ = rt::today();
    // The customer of the newest order, which has open orders at any size.
    customer_ = 100000 + static_cast<std::int32_t>(spread(size - 1, 2) % static_cast<std::uint64_t>(customers_of(size)));
    if (size == list_sizes().front()) {
      for (int r = 0; r < regions; ++r)
        insert(Access::RAYON, [r] {
          RAY.CODE = region(static_cast<std::uint64_t>(r));
          RAY.NAAM = "Verkoper " + region(static_cast<std::uint64_t>(r));
        });
      for (std::uint8_t v = 1; v <= 3; ++v)
        insert(Access::VERZENDWIJZE, [v] {
          VZW.NUMMER = v;
          VZW.OMSCHRIJVING = v == 1 ? "Afhalen" : v == 2 ? "Eigen vervoer" : "Pakketdienst";
        });
    }
    empty(*Access::RELATIE);
    empty(*Access::VERKOOPORDER);
    constexpr int batch = 100000;
    const int customers = customers_of(size);
    for (int from = 0; from < customers; from += batch)
      store_rows(*Access::RELATIE, from, std::min(customers, from + batch), [](int c) { fill_customer(c); });
    for (int from = 0; from < size; from += batch)
      store_rows(*Access::VERKOOPORDER, from, std::min(size, from + batch),
                 [size, this](int i) { fill_order(i, size, today_); });
  }

  // The view the list reads: the order with its customer, region and shipping method.
  static void joins(rt::View& v) {
    v.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
    v.join(*Access::RAYON, RAY.CodeKey, {"RAYON"});
    v.join(*Access::VERZENDWIJZE, VZW.NummerKey, {"VERZENDWIJZE"});
  }

  std::vector<Case> cases() const {
    const rt::DateNum today = today_;
    const int year = rt::to_ymd(today).year - 1;
    const std::int64_t from = rt::make_date(year, 1, 1), to = rt::make_date(year, 12, 31);
    const auto status_range = [](std::int64_t low, std::int64_t high) {
      if (low == high) return std::vector<rt::Filter>{rt::Filter::where(VKO.STATUS, Op::Eq, low)};
      return std::vector<rt::Filter>{rt::Filter::where(VKO.STATUS, Op::Ge, low), rt::Filter::where(VKO.STATUS, Op::Le, high)};
    };
    const auto by_status = [status_range](std::int64_t low, std::int64_t high, std::vector<rt::Filter> more = {}) {
      return [status_range, low, high, more](rt::View& v) {
        v.order(&VKO.StatusKey);
        std::vector<rt::Filter> all = status_range(low, high);
        all.insert(all.end(), more.begin(), more.end());
        v.filter(rt::Filter::all(all));
      };
    };
    return {
        {"Offertes", "Offertes", by_status(0, 0, {rt::Filter::where(VKO.SLUITEN, Op::Eq, 0)})},
        {"Weborders", "Weborders", by_status(2, 3)},
        {"Orders", "Orders", by_status(4, 4)},
        {"Orders, eigen", "Orders", by_status(4, 4, {rt::Filter::where(VKO.RAYON, Op::Eq, std::string("JA"), true)}), true},
        {"Backorders", "Backorders", by_status(5, 5)},
        {"Historie", "Historie", by_status(9, 9)},
        {"Historie, jaar", "Historie",
         by_status(9, 9, {rt::Filter::where(VKO.DATUM, Op::Ge, from), rt::Filter::where(VKO.DATUM, Op::Le, to)})},
        {"Historie, eigen", "Historie", by_status(9, 9, {rt::Filter::where(VKO.RAYON, Op::Eq, std::string("JA"), true)}),
         true},
        {"Leverdatum", "Leverdatum", by_status(4, 5, {rt::Filter::where(VKO.LEVERDATUM, Op::Eq, std::int64_t{today})})},
        {"Leverdatum, vorige", "Leverdatum",
         by_status(4, 5, {rt::Filter::where(VKO.LEVERDATUM, Op::Ge, std::int64_t{1}),
                          rt::Filter::where(VKO.LEVERDATUM, Op::Le, std::int64_t{today})})},
        {"Klant", "Klant",
         [klant = customer_](rt::View& v) {
           v.order(&VKO.RelatieKey);
           v.filter(rt::Filter::all({rt::Filter::where(VKO.RELATIE, Op::Eq, std::int64_t{klant}),
                                     rt::Filter::where(VKO.STATUS, Op::Lt, 9), rt::Filter::where(VKO.SLUITEN, Op::Eq, 0)}));
         }},
        {"Rayon/verkoper", "Rayon/verkoper",
         [](rt::View& v) {
           v.order(&VKO.RayonKey);
           v.filter(rt::Filter::all({rt::Filter::where(VKO.RAYON, Op::Eq, std::string("KA"), true),
                                     rt::Filter::where(VKO.SLUITEN, Op::Eq, 0), rt::Filter::where(VKO.STATUS, Op::Lt, 9)}));
         }},
    };
  }

  // The case's pages read straight from the store: a page's share of the best of the runs of
  // `pages` pages from the first on.
  double raw_page(const Case& c, int pages) {
    rt::View v(*Access::VERKOOPORDER);
    joins(v);
    c.raw(v);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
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

  Times measure(const Case& c, int turn) {
    const OneProcessor held(turn);
    Times t;
    t.pages = run_pages;
    EXPECT_EQ(Relate::VERKOOPORDER->open(), rt::Severity::Benign);
    t.raw = raw_page(c, t.pages);
    Relate::VERKOOPORDER->close();
    return t;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<int> sizes = list_sizes();
    std::map<int, Times> small;
    int next_turn = 0;
    for (int size : sizes) {
      const auto start = ovtest::BenchClock::now();
      seed(size);
      std::printf("%s: %d orders stored in %.1f s\n", store, size, ms_since(start) / 1000);
      if (std::string(store) == "postgres") settle_data_server(true);
      const std::string first = std::to_string(sizes[0] / 1000) + "k";
      const std::vector<Case> all = cases();
      for (std::size_t k = 0; k < all.size(); ++k) {
        const Case& c = all[k];
        GLO::ALLEENEIGENORDERSFACTUREN = c.own ? 1 : 0;
        Times t = measure(c, next_turn);
        for (int m = 1; m < measures; ++m) t.keep_best(measure(c, next_turn + m));
        next_turn += measures;
        const Times& a = size == sizes[0] ? (small[static_cast<int>(k)] = t) : small[static_cast<int>(k)];
        std::printf("%-8s %7d %-20s open %6.2f ms | page %6.3f ms (raw %6.3f, %4.2f; %4.2f of %s) | locate %6.2f ms "
                    "(%4.2f of %s)\n",
                    store, size, c.what, t.open, t.page, t.raw, t.page / std::max(t.raw, 0.001),
                    t.page / std::max(a.page, 0.001), first.c_str(), t.locate, t.locate / std::max(a.locate, 0.01),
                    first.c_str());
      }
      GLO::ALLEENEIGENORDERSFACTUREN = 0;
    }
  }

  rt::DateNum today_ = 0;
  std::int32_t customer_ = 0;
};

TEST_F(OrderListBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(OrderListBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovtrade::testing
