// What the packing slip list costs over a million slips: opening and a run of pages down on each
// tab, at 100,000 and at 1,000,000 slips over ten years (20,000 customers in 100 territories and 10
// shipping methods at the full size, a fiftieth of the slips), with the year filter on last year,
// the user held to his own territory, the customer and shipping method tabs of the first row, and
// the header clicks on the name (the customers by name, each one's slips the newest first) and the
// date. It prints a line per case and size: the opening, ms a page with the same pages read
// straight from the store and the ratio of the two (the raw statement: the view the list reads, in
// its key, with its filter and joins; a header sort's in the key its sort reads, the general tab's
// raw page on a line below; the name's, read through the customers as the list's, is held to the
// general tab's raw page, its own on the line below), and the page's ratio to the page at the
// smaller size. A page is its share of a run of pages down posted together (tests/list_pages.h);
// each figure the best of three measures on a list opened anew. Aim: ratios of at most 1.5, a page
// under 1 ms at 1,000,000, the same at both sizes. On the embedded store, and on the PostgreSQL
// test server when OVRIM_TEST_PG is set. OVRIM_BENCH_SMALL=1 runs it in seconds (5,000 and 10,000
// slips, one measure each). Run by hand on a quiet machine:
//
//   cmake --build build --target bench_pakbonnen && build/ovtrade/bench_pakbonnen
//   source tools/pg.sh && pg_start && build/ovtrade/bench_pakbonnen   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovtrade/orders/bench/list_bench.h"
#include "ovtrade/slips/slip_list.h"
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
constexpr int territories = 100;
constexpr int shipping_methods = 10;
constexpr int years = 10;

std::string territory(std::uint64_t k) {
  const auto n = static_cast<int>(k % territories);
  return std::string{static_cast<char>('A' + n / 10), static_cast<char>('A' + n % 10)};
}

std::uint64_t spread(int i, std::uint64_t salt = 0) {
  std::uint64_t z = static_cast<std::uint64_t>(i) + salt * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

int customers_of(int size) { return std::max(100, size / 50); }

void fill_customer(int c) {
  REL.clear();
  const std::uint64_t h = spread(c);
  REL.NUMMER = 100000 + c;
  REL.SOORT = "D";
  REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "ekker " + std::to_string(h % 1000003);
  REL.RAYON = territory(spread(c, 3));
}

// Slip `i` of `size`, numbered in the order of their dates over the ten years.
void fill_slip(int i, int size, rt::DateNum today) {
  VKP.clear();
  const std::uint64_t h = spread(i);
  VKP.NUMMER = i + 1;
  const int days = years * 365;
  VKP.DATUM = today - days + static_cast<rt::DateNum>(static_cast<std::int64_t>(i) * days / size);
  VKP.LEVERDATUM = VKP.DATUM;
  VKP.RELATIE = 100000 + static_cast<std::int32_t>(spread(i, 2) % static_cast<std::uint64_t>(customers_of(size)));
  VKP.VERZENDWIJZE = static_cast<std::uint8_t>(1 + h % shipping_methods);
  VKP.REFERENTIE = "Pakbon " + std::to_string(spread(i, 5) % 100000);
  VKP.COLLI = static_cast<std::int16_t>(1 + h % 4);
  VKP.GEWICHT = static_cast<std::int32_t>(h % 300);
}

struct Case {
  const char* what;
  const char* tab = nullptr;  // a tab chosen after the start
  std::function<void(Screen&)> act;
  std::function<void(rt::View&)> raw;
  bool own_territory = false;
};

// A header sort of the general tab: the key the list reads it through, which its raw statement
// reads too (nullptr: no key holds it, the tab's order stays).
struct HeaderSort {
  const char* header;
  std::function<void(rt::View&)> order;
  // Grouped by a joined table's order: its raw statement would send the list's own statements,
  // so the page is held to the general tab's raw page, the stricter measure.
  bool through = false;
};

std::vector<HeaderSort> header_sorts() {
  return {
      {.header = "Naam",
       .order =
           [](rt::View& v) {
             const rt::KeyDef* names = RELATIE::definition().find_key(rt::declared_sort<RELATIE>({"NAAM"}));
             v.order_through(v.table_of(REL.NAAM), *names,
                             *VERKOOPPAKBON::definition().find_key(rt::declared_sort<VERKOOPPAKBON>({"RELATIE", "-NUMMER"})), 0);
           },
       .through = true},
      {.header = "Datum",
       .order =
           [](rt::View& v) {
             v.order(VERKOOPPAKBON::definition().find_key(rt::declared_sort<VERKOOPPAKBON>({"DATUM", "-NUMMER"})));
           }},
  };
}

class SlipListBenchmark : public ListBenchmark {
protected:
  void TearDown() override {
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    GLO::USER = "JAN";
    ListBenchmark::TearDown();
  }

  void seed(int size) {
    today_ = rt::today();
    GLO::BOEKINGSDATUM = today_;
    if (size == list_sizes().front())
      for (int m = 1; m <= shipping_methods; ++m)
        insert(Access::VERZENDWIJZE, [m] {
          VZW.NUMMER = m;
          VZW.OMSCHRIJVING = "Verzendwijze " + std::to_string(m);
          VZW.VERVOERDER = static_cast<std::uint8_t>(m % 4);
        });
    empty(*Access::RELATIE);
    empty(*Access::VERKOOPPAKBON);
    constexpr int batch = 100000;
    const int customers = customers_of(size);
    for (int from = 0; from < customers; from += batch)
      store_rows(*Access::RELATIE, from, std::min(customers, from + batch), [](int c) { fill_customer(c); });
    for (int from = 0; from < size; from += batch)
      store_rows(*Access::VERKOOPPAKBON, from, std::min(size, from + batch),
                 [size, this](int i) { fill_slip(i, size, today_); });
    // The first row of the list is the newest slip: its customer and shipping method.
    fill_slip(size - 1, size, today_);
    customer_ = static_cast<std::int32_t>(VKP.RELATIE.value());
    shipping_ = static_cast<std::uint8_t>(VKP.VERZENDWIJZE.value());
  }

  static void joins(rt::View& v) {
    v.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
    v.join(*Access::VERZENDWIJZE, VZW.NummerKey, {"VERZENDWIJZE"});
    v.join(*Access::AFLEVERADRES, AFL.RelatieKey, {"RELATIE", "AFLEVERADRES"});
  }

  std::vector<Case> cases() const {
    const int last_year = rt::year_of(today_) - 1;
    return {
        {.what = "Algemeen", .raw = [](rt::View& v) { v.order(&VKP.NummerKey); }},
        {.what = "Algemeen, jaar",
         .act = [last_year](Screen& s) {
           s.check("?LOC:JaarFilter", true);
           s.type("?LOC:Jaar", std::to_string(last_year));
         },
         .raw = [last_year](rt::View& v) {
           v.order(&VKP.NummerKey);
           v.filter(Filter::all({Filter::where(VKP.DATUM, Op::Ge, std::int64_t{rt::make_date(last_year, 1, 1)}),
                                 Filter::where(VKP.DATUM, Op::Le, std::int64_t{rt::make_date(last_year, 12, 31)})}));
         }},
        {.what = "Algemeen, eigen rayon", .raw = [](rt::View& v) {
           v.order(&VKP.NummerKey);
           v.filter(Filter::where(REL.RAYON, Op::Eq, std::string("JA"), true));
         },
         .own_territory = true},
        {.what = "Klant", .tab = "Klant", .raw = [this](rt::View& v) {
           v.order(&VKP.RelatieKey);
           v.filter(Filter::where(VKP.RELATIE, Op::Eq, std::int64_t{customer_}));
         }},
        {.what = "Verzendwijze", .tab = "Verzendwijze", .raw = [this](rt::View& v) {
           v.order(&VKP.VerzendKey);
           v.filter(Filter::where(VKP.VERZENDWIJZE, Op::Eq, std::int64_t{shipping_}));
         }},
    };
  }

  // The numbers of the slips the list shows now.
  static std::vector<std::int32_t> numbers_shown(Screen& s) {
    std::vector<std::int32_t> out;
    const auto column = static_cast<std::size_t>(list_bench::column_of(s, "Nummer"));
    for (const auto& row : s.rows("?Browse")) out.push_back(std::stoi(row[column]));
    return out;
  }

  // The case's pages read straight from the store; its first page must be the list's
  // (`shown`), number for number, or the two read different rows.
  double raw_page(const Case& c, const HeaderSort* sort, int pages, const std::vector<std::int32_t>& shown) {
    rt::View v(*Access::VERKOOPPAKBON);
    joins(v);
    c.raw(v);
    if (sort != nullptr && sort->order) sort->order(v);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    EXPECT_EQ(v.first(page_rows), rt::data::Status::Ok);
    std::vector<std::int32_t> first;
    for (int i = 0; i < v.size(); ++i) first.push_back(static_cast<const VERKOOPPAKBON&>(v.row(i)).NUMMER.value());
    EXPECT_EQ(first, shown) << c.what << (sort != nullptr ? std::string(", sort ") + sort->header : "");
    const double page = time_raw_pages(v, page_rows, pages, page_runs);
    v.close();
    return page;
  }

  struct Times {
    double open = 0, page = 0, raw = 0;
    int pages = 0;
    void keep_best(const Times& o) {
      open = std::min(open, o.open), page = std::min(page, o.page), raw = std::min(raw, o.raw);
    }
  };

  auto open_list(const Case& c) {
    GLO::ALLEENEIGENORDERSFACTUREN = c.own_territory ? 1 : 0;
    GLO::USER = c.own_territory ? "JAJAN" : "JAN";
    auto run = driver_->start("BrowseVerkoopPakbon", [] { BrowseVerkoopPakbon(); });
    Screen s = run.screen();
    if (c.tab != nullptr) {
      s.select_row("?Browse", 0);
      s.choose_tab("?CurrentTab", c.tab);
    }
    if (c.act) c.act(s);
    return std::pair{std::move(run), s};
  }

  Times measure(const Case& c, const HeaderSort* sort, int turn) {
    const char* header = sort != nullptr ? sort->header : nullptr;
    const OneProcessor held(turn);
    Times t;
    t.open = time_opening("BrowseVerkoopPakbon", [&] { return open_list(c); });
    auto [run, s] = open_list(c);
    s.resize_list("?Browse", page_rows);
    if (header != nullptr) {
      const int column = list_bench::column_of(s, header);
      s.header_click("?Browse", column);
      EXPECT_EQ(s.list("?Browse").columns[static_cast<std::size_t>(column)].sort != 0, static_cast<bool>(sort->order))
          << header;
    }
    EXPECT_FALSE(s.rows("?Browse").empty()) << c.what;
    const ovtest::PageTimes pages = ovtest::time_pages(s, run_pages, page_runs);
    t.page = pages.page;
    t.pages = pages.pages;
    s.scroll("?Browse", rt::ui::EventKind::ScrollTop);
    const std::vector<std::int32_t> shown = numbers_shown(s);
    s.close();
    run.result();
    forget_places("BrowseVerkoopPakbon");
    EXPECT_EQ(Relate::VERKOOPPAKBON->open(), rt::Severity::Benign);
    t.raw = raw_page(c, sort, t.pages, shown);
    Relate::VERKOOPPAKBON->close();
    return t;
  }

  Times best_of_measures(const Case& c, const HeaderSort* sort, int& turn) {
    Times t = measure(c, sort, turn);
    for (int m = 1; m < measures; ++m) t.keep_best(measure(c, sort, turn + m));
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
      std::printf("%s: %d packing slips stored in %.1f s\n", store, size, ms_since(start) / 1000);
      if (std::string(store) == "postgres") settle_data_server(true);
      const std::string first = std::to_string(sizes[0] / 1000) + "k";
      const auto print = [&](const std::string& what, const Times& t, double raw) {
        const Times& a = size == sizes[0] ? (small[what] = t) : small[what];
        std::printf("%-8s %7d %-26s open %6.2f ms | page %6.3f ms (raw %6.3f, %4.2f; %4.2f of %s)\n", store, size,
                    what.c_str(), t.open, t.page, raw, t.page / std::max(raw, 0.001), t.page / std::max(a.page, 0.001),
                    first.c_str());
      };
      const std::vector<Case> all = cases();
      double general_raw = 0;
      for (const Case& c : all) {
        const Times t = best_of_measures(c, nullptr, turn);
        if (std::string_view(c.what) == "Algemeen") general_raw = t.raw;
        print(c.what, t, t.raw);
      }
      // Each header sort against its own raw statement, the general tab's raw page beside it; a
      // sort through the customers' names the other way round.
      for (const HeaderSort& sort : header_sorts()) {
        const Times t = best_of_measures(all[0], &sort, turn);
        print(std::string("Algemeen, sort ") + sort.header, t, sort.through ? general_raw : t.raw);
        std::printf("%-8s %7d %-26s %s raw %6.3f (%4.2f)\n", store, size, "", sort.through ? "own" : "general",
                    sort.through ? t.raw : general_raw, t.page / std::max(sort.through ? t.raw : general_raw, 0.001));
      }
    }
  }

  rt::DateNum today_ = 0;
  std::int32_t customer_ = 0;
  std::uint8_t shipping_ = 0;
};

TEST_F(SlipListBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(SlipListBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovtrade::testing
