// What the sales invoice list costs over a million invoices: opening, a run of pages down and a
// locate on each tab, at 100,000 and at 1,000,000 invoices over ten years (20,000 customers and 100
// territories at the full size, a fiftieth and a tenthousandth of the invoices; a tenth of the
// invoices from orders, a hundredth open, a year of 500 invoices before the ten), with the
// history's year filter on a full year and on the small one, the history of a user held to his own
// territory, a narrow customer, a territory, the status, flag and note columns, and the header
// sorts by name (through the customers' key), amount and date. It prints a line per case and size:
// the opening, ms a page with the same pages read straight from the store and the ratio of the two
// (the raw statement: the view the list reads, in its key, with its range, filter and joins; a
// header sort's in the key its sort reads, the sort by name held to the history's raw page, the
// other measure on a line below), the page's ratio to the page at the smaller size, and the locate.
// A page is its share of a run of pages down posted together (tests/list_pages.h); each figure the
// best of three measures on a list opened anew. Aim: ratios of at most 1.5, a page under 1 ms at
// 1,000,000, the same at both sizes. On the embedded store, and on the PostgreSQL test server when
// OVRIM_TEST_PG is set. OVRIM_BENCH_SMALL=1 runs it in seconds (5,000 and 10,000 invoices, one
// measure each). Run by hand on a quiet machine:
//
//   cmake --build build --target bench_facturen && build/ovtrade/bench_facturen
//   source tools/pg.sh && pg_start && build/ovtrade/bench_facturen   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovtrade/invoicing/invoice_list.h"
#include "ovtrade/orders/bench/list_bench.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/list_pages.h"

namespace ovtrade::testing {
namespace {

using list_bench::column_of;
using list_bench::spread;
using list_bench::Times;
using ovtest::best_of;
using ovtest::list_sizes;
using ovtest::ms_since;
using ovtest::OneProcessor;
using ovtest::page_runs;
using ovtest::settle_data_server;
using ovtest::time_raw_pages;
using Op = rt::Filter::Op;
using rt::Filter;
using rt::ui::EventKind;
using rt::ui::testing::Screen;

constexpr int page_rows = 16;
constexpr int run_pages = 32;
constexpr int territories = 100;
constexpr int years = 10;
constexpr int small_year = 500;  // the invoices of the year before the ten

std::string territory(std::uint64_t k) {
  const auto n = static_cast<int>(k % territories);
  return std::string{static_cast<char>('A' + n / 10), static_cast<char>('A' + n % 10)};
}

int customers_of(int size) { return std::max(100, size / 50); }

void fill_customer(int c) {
  REL.clear();
  const std::uint64_t h = spread(c);
  REL.NUMMER = 100000 + c;
  REL.SOORT = "D";
  REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "ekker " + std::to_string(h % 1000003);
  REL.ZOEKNAAM = REL.NAAM.str().substr(0, 10);
  REL.EMAILFACTUUR = static_cast<std::uint8_t>(h % 5 == 0 ? 1 : 0);
}

// The date of invoice `i` of `size`: the first `small_year` in the year before the ten, then in
// the order of their numbers.
rt::DateNum invoice_date(int i, int size, rt::DateNum today) {
  const int days = years * 365;
  const rt::DateNum first = today - days;
  if (i < small_year) return first - 365 + static_cast<rt::DateNum>(i * 300 / small_year);
  return first + static_cast<rt::DateNum>(static_cast<std::int64_t>(i - small_year) * days / size);
}

// The last hundredth of the invoices is open, without number.
bool is_open(int i, int size) { return i >= size - size / 100; }

// Invoice `i` of `size`: numbered in the order of their dates but the open ones.
void fill_invoice(int i, int size, rt::DateNum today) {
  VKF.clear();
  const std::uint64_t h = spread(i);
  VKF.ID = i + 1;
  VKF.DATUM = invoice_date(i, size, today);
  const bool open = is_open(i, size);
  VKF.NUMMER = open ? 0 : i + 1;
  VKF.STATUS = open ? 0 : 9;
  VKF.RELATIE = 100000 + static_cast<std::int32_t>(spread(i, 2) % static_cast<std::uint64_t>(customers_of(size)));
  VKF.RAYON = territory(spread(i, 3));
  VKF.VALUTA = "EUR";
  VKF.MUNT = "E";
  VKF.REFERENTIE = "Factuur " + std::to_string(spread(i, 5) % 100000);
  VKF.TOTAALINCLUSIEF = rt::Decimal::from_scaled(static_cast<std::int64_t>(spread(i, 6) % 1000000), 2);
  const std::uint64_t marker = spread(i, 7) % 50;
  VKF.MARKER = static_cast<std::uint8_t>(marker < 6 ? 1 + marker : 0);
  VKF.BLOKKADE = static_cast<std::uint8_t>(open && h % 10 == 0 ? 1 : 0);
  if (h % 10 == 1) VKF.VERKOOPORDER = 500000 + i;
}

struct Case {
  const char* what;
  std::string relation;      // the list's relation
  const char* tab = nullptr;  // a tab chosen after the start
  std::function<void(Screen&)> act;
  std::function<void(rt::View&)> raw;
  std::string locate;  // on the history: a number
  bool own_territory = false;
};

// A header sort of the history: the key the list reads it through, which its raw statement
// reads too, after the tab's filter.
struct HeaderSort {
  const char* header;
  std::function<void(rt::View&)> order;
  // Grouped by a joined table's order: its raw statement would send the list's own statements,
  // so the page is held to the history's raw page, the stricter measure.
  bool through = false;
};

const rt::KeyDef* invoice_sort(const std::vector<std::string>& fields) {
  return VERKOOPFACTUUR::definition().find_key(rt::declared_sort<VERKOOPFACTUUR>(fields));
}

std::vector<HeaderSort> header_sorts() {
  const auto by = [](std::vector<std::string> fields) {
    return [fields](rt::View& v) { v.order(invoice_sort(fields)); };
  };
  return {
      // The customers in the order of their names, each one's invoices the newest first.
      {.header = "Naam",
       .order =
           [](rt::View& v) {
             const rt::KeyDef* names = RELATIE::definition().find_key(rt::declared_sort<RELATIE>({"NAAM"}));
             v.order_through(v.table_of(REL.NAAM), *names, *invoice_sort({"RELATIE", "-NUMMER"}), 0);
           },
       .through = true},
      {.header = "Bedrag", .order = by({"TOTAALINCLUSIEF", "-NUMMER"})},
      {.header = "Datum", .order = by({"DATUM", "-NUMMER"})},
  };
}

class InvoiceListBenchmark : public ListBenchmark {
protected:
  void TearDown() override {
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    GLO::USER = "JAN";
    ListBenchmark::TearDown();
  }

  void seed(int size) {
    today_ = rt::today();
    size_ = size;
    customer_ = 100000 + static_cast<std::int32_t>(spread(size - 1, 2) % static_cast<std::uint64_t>(customers_of(size)));
    if (size == list_sizes().front())
      for (int r = 0; r < territories; ++r)
        insert(Access::RAYON, [r] {
          RAY.CODE = territory(static_cast<std::uint64_t>(r));
          RAY.NAAM = "Verkoper " + territory(static_cast<std::uint64_t>(r));
        });
    empty(*Access::RELATIE);
    empty(*Access::VERKOOPFACTUUR);
    constexpr int batch = 100000;
    const int customers = customers_of(size);
    for (int from = 0; from < customers; from += batch)
      store_rows(*Access::RELATIE, from, std::min(customers, from + batch), [](int c) { fill_customer(c); });
    for (int from = 0; from < size; from += batch)
      store_rows(*Access::VERKOOPFACTUUR, from, std::min(size, from + batch),
                 [size, this](int i) { fill_invoice(i, size, today_); });
  }

  static void joins(rt::View& v) {
    v.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
    v.join(*Access::RAYON, RAY.CodeKey, {"RAYON"});
    v.join(*Access::AFLEVERADRES, AFL.RelatieKey, {"RELATIE", "AFLEVERADRES"});
    v.join(*Access::VERKOOPORDER, VKO.NummerKey, {"VERKOOPORDER"});
    v.join(*Access::MEMOSYSTEEM, MMS.CodeKey, {rt::View::Value(std::string("VKF"))}, {"ID"});
  }

  std::vector<Case> cases() const {
    const int last_year = rt::year_of(today_) - 1, small = rt::year_of(today_ - years * 365 - 300);
    // The year's days and, as the list takes them, the numbers of its first and last invoice.
    const auto year_of = [this](int year) {
      const std::int64_t from = rt::make_date(year, 1, 1), to = rt::make_date(year, 12, 31);
      std::int64_t low = 1, high = 0;
      for (int i = 0; i < size_; ++i) {
        const rt::DateNum d = invoice_date(i, size_, today_);
        if (d < from || d > to || is_open(i, size_)) continue;
        if (high == 0) low = i + 1;
        high = i + 1;
      }
      return std::vector<Filter>{Filter::where(VKF.DATUM, Op::Ge, from), Filter::where(VKF.DATUM, Op::Le, to),
                                 Filter::where(VKF.NUMMER, Op::Ge, low), Filter::where(VKF.NUMMER, Op::Le, high)};
    };
    const auto history = [](std::vector<Filter> more) {
      return [more](rt::View& v) {
        v.order(&VKF.NummerKey);
        std::vector<Filter> all = {Filter::where(VKF.NUMMER, Op::Gt, 0)};
        all.insert(all.end(), more.begin(), more.end());
        v.filter(Filter::all(all));
      };
    };
    const auto no_templates = Filter::any({Filter::where(VKF.STATUS, Op::Lt, 4), Filter::where(VKF.STATUS, Op::Gt, 8)});
    const auto year_filter = [](int year) {
      return [year](Screen& s) {
        s.check("?LOC:FilterJaar", true);
        s.type("?LOC:Jaar", std::to_string(year));
      };
    };
    return {
        {.what = "Proforma", .raw = [](rt::View& v) {
           v.order(&VKF.IDkey);
           v.filter(Filter::where(VKF.STATUS, Op::Eq, 0));
         }},
        {.what = "Historie", .tab = "Historie", .raw = history({}), .locate = std::to_string(size_ / 2)},
        {.what = "Historie, jaar", .tab = "Historie", .act = year_filter(last_year), .raw = history(year_of(last_year))},
        {.what = "Historie, klein jaar", .tab = "Historie", .act = year_filter(small), .raw = history(year_of(small))},
        // One invoice in a hundred is of the user's own territory: read, as the list reads it,
        // through the key on the territory and the number.
        {.what = "Historie, eigen rayon", .tab = "Historie",
         .raw =
             [history](rt::View& v) {
               history({Filter::where(VKF.RAYON, Op::Eq, std::string("JA"), true)})(v);
               v.order(VERKOOPFACTUUR::definition().find_key(rt::declared_sort<VERKOOPFACTUUR>({"RAYON", "-NUMMER"})));
             },
         .own_territory = true},
        {.what = "Klant", .relation = std::to_string(customer_), .raw = [this, no_templates](rt::View& v) {
           v.order(&VKF.RelatieKey);
           v.filter(Filter::all({Filter::where(VKF.RELATIE, Op::Eq, std::int64_t{customer_}), no_templates}));
         }},
        {.what = "Rayon/verkoper", .tab = "Rayon/verkoper", .act = [](Screen& s) { s.choose("?LOC:Rayon", "Verkoper JA"); },
         .raw = [no_templates](rt::View& v) {
           v.order(&VKF.RayonKey);
           v.filter(Filter::all({Filter::where(VKF.RAYON, Op::Eq, std::string("JA"), true), no_templates}));
         }},
    };
  }

  // The numbers of the invoices the list shows now (0: not numbered yet).
  static std::vector<std::int32_t> numbers_shown(Screen& s) {
    std::vector<std::int32_t> out;
    const auto column = static_cast<std::size_t>(column_of(s, "Factuur"));
    // An open invoice has no number yet: shown blank.
    for (const auto& row : s.rows("?Browse"))
      out.push_back(rt::rtrim(row[column]).empty() ? 0 : std::stoi(row[column]));
    return out;
  }

  // The case's pages read straight from the store; its first page must be the list's
  // (`shown`), number for number, or the two read different rows.
  double raw_page(const Case& c, const HeaderSort* sort, int pages, const std::vector<std::int32_t>& shown) {
    rt::View v(*Access::VERKOOPFACTUUR);
    joins(v);
    c.raw(v);
    if (sort != nullptr) sort->order(v);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    EXPECT_EQ(v.first(page_rows), rt::data::Status::Ok);
    std::vector<std::int32_t> first;
    for (int i = 0; i < v.size(); ++i) first.push_back(static_cast<const VERKOOPFACTUUR&>(v.row(i)).NUMMER.value());
    EXPECT_EQ(first, shown) << c.what << (sort != nullptr ? std::string(", sort ") + sort->header : "");
    const double page = time_raw_pages(v, page_rows, pages, page_runs);
    v.close();
    return page;
  }

  auto open_list(const Case& c) {
    GLO::ALLEENEIGENORDERSFACTUREN = c.own_territory ? 1 : 0;
    GLO::USER = c.own_territory ? "JAJAN" : "JAN";
    auto run = driver_->start("BrowseVerkoopFactuur", [relation = c.relation] { BrowseVerkoopFactuur("0", relation); });
    Screen s = run.screen();
    if (c.tab != nullptr) s.choose_tab("?CurrentTab", c.tab);
    if (c.act) c.act(s);
    return std::pair{std::move(run), s};
  }

  Times measure(const Case& c, const HeaderSort* sort, int turn) {
    const char* header = sort != nullptr ? sort->header : nullptr;
    const OneProcessor held(turn);
    Times t;
    t.open = time_opening("BrowseVerkoopFactuur", [&] { return open_list(c); });
    auto [run, s] = open_list(c);
    s.resize_list("?Browse", page_rows);
    if (header != nullptr) {
      const int column = column_of(s, header);
      s.header_click("?Browse", column);
      EXPECT_NE(s.list("?Browse").columns[static_cast<std::size_t>(column)].sort, 0) << header;
    }
    EXPECT_FALSE(s.rows("?Browse").empty()) << c.what;
    const ovtest::PageTimes pages = ovtest::time_pages(s, run_pages, page_runs);
    t.page = pages.page;
    t.pages = pages.pages;
    s.scroll("?Browse", EventKind::ScrollTop);
    const std::vector<std::int32_t> shown = numbers_shown(s);
    if (!c.locate.empty() && header == nullptr) {
      t.locate = 1e12;
      for (int round = 0; round < 3; ++round) {
        s.type("?Locator2", round % 2 == 0 ? "1" : "9");
        t.locate = std::min(t.locate, best_of(1, [&] { s.type("?Locator2", c.locate); }));
      }
    }
    s.close();
    run.result();
    forget_places("BrowseVerkoopFactuur");
    EXPECT_EQ(Relate::VERKOOPFACTUUR->open(), rt::Severity::Benign);
    t.raw = raw_page(c, sort, t.pages, shown);
    Relate::VERKOOPFACTUUR->close();
    return t;
  }

  Times best_of_measures(const Case& c, const HeaderSort* sort, int& turn) {
    return list_bench::best_of_measures(turn, [&](int t) { return measure(c, sort, t); });
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<int> sizes = list_sizes();
    list_bench::TimesTable table(store, 26);
    int turn = 0;
    for (int size : sizes) {
      const auto start = ovtest::BenchClock::now();
      seed(size);
      std::printf("%s: %d invoices stored in %.1f s\n", store, size, ms_since(start) / 1000);
      if (std::string(store) == "postgres") settle_data_server(true);
      const std::vector<Case> all = cases();
      double history_raw = 0;
      for (const Case& c : all) {
        const Times t = best_of_measures(c, nullptr, turn);
        if (std::string_view(c.what) == "Historie") history_raw = t.raw;
        table.print(size, c.what, t, t.raw);
      }
      // Each header sort against its own raw statement, the history's raw page beside it; a
      // sort through a joined table's order against the history's raw page.
      const Case& history = all[1];
      for (const HeaderSort& sort : header_sorts()) {
        const Times t = best_of_measures(history, &sort, turn);
        table.print(size, std::string("Historie, sort ") + sort.header, t, sort.through ? history_raw : t.raw);
        const double other = sort.through ? t.raw : history_raw;
        std::printf("%-8s %7d %-26s %s raw %6.3f (%4.2f)\n", store, size, "", sort.through ? "own" : "history", other,
                    t.page / std::max(other, 0.001));
      }
    }
  }

  rt::DateNum today_ = 0;
  int size_ = 0;
  std::int32_t customer_ = 0;
};

TEST_F(InvoiceListBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(InvoiceListBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovtrade::testing
