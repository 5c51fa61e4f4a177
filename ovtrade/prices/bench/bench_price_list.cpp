// What the sales price list costs over a million articles: opening, a run of pages down, the
// "Ga naar:" locator, a search on a rare and on a common word, an EAN code, one group, one
// brand and the header sorts the window orders itself, on the plain list and on a customer's
// conditional list (20,000 article and 200 group agreements, 5,000 favourites at the full
// size), at 100,000 and 1,000,000 articles; and the panel beside the list, refilled for each
// row selected. It prints a line per case and size: the opening, ms a page with the same pages
// read straight from the store and the ratio of the two (the raw statement: the articles with
// their group and brand, on the customer's list his favourites too, with the list's filter, in
// the order of the key the list reads through: the code, a group's, a brand's or an EAN code's
// key, a header sort's), the page's ratio to the page at 100,000, and the locate; and the
// panel's ms a row. Each figure the best of three lists opened anew, each held to a processor
// of its own. Aim: ratios of at most 1.5, a page under
// 1 ms at 1,000,000 articles, the panel under 20 ms, the same at both sizes.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h). Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_price_list
//   QT_QPA_PLATFORM=offscreen build/ovtrade/bench_price_list
//   source tools/pg.sh && pg_start && QT_QPA_PLATFORM=offscreen build/ovtrade/bench_price_list

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/article_filter.h"
#include "ovtrade/orders/bench/list_bench.h"
#include "ovtrade/prices/price_list.h"
#include "runtime/data/filter.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_internal.h"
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
using rt::ui::EventKind;
using rt::ui::testing::Screen;

constexpr int page_rows = 16;
constexpr int run_pages = 32;
constexpr int groups = 50, brands = 200;
constexpr std::int32_t customer = 100;
constexpr int panel_rows = 16;

std::uint64_t spread(int i, std::uint64_t salt = 0) {
  std::uint64_t z = static_cast<std::uint64_t>(i) + salt * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::string code_of(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "A%07d", i);
  return text;
}
double ean_of(int i) { return 8700000000000.0 + i; }

// Article `i`: half of them "Kunstmest", one in 10,000 with a rare word.
void fill_article(int i) {
  ART.clear();
  const std::uint64_t h = spread(i);
  ART.CODE = code_of(i);
  ART.ZOEKCODE = "Z" + std::to_string(h % 1000003);
  ART.OMSCHRIJVING = std::string(i % 2 == 0 ? "Kunstmest " : "Veevoer ") + (i % 10000 == 7 ? "Zeldzaam " : "") +
                     std::to_string(h % 100003);
  ART.GROEP = static_cast<std::int16_t>(1 + spread(i, 1) % groups);
  ART.MERK = static_cast<std::int32_t>(1 + spread(i, 2) % brands);
  ART.EENHEID = "st";
  ART.EENHEIDPRIJS = *rt::Decimal::parse(i % 3 == 0 ? "100" : "1");
  ART.EAN = ean_of(i);
  ART.WEB = spread(i, 3) % 10 == 0 ? 1 : 0;
  ART.ONLINE = spread(i, 4) % 20 == 0 ? 1 : 0;
  ART.VLAG = static_cast<std::uint8_t>(spread(i, 5) % 30 < 6 ? 1 + spread(i, 5) % 30 : 0);
  ART.VOORRAAD = 1;
}

void fill_price(int i) {
  PRV.clear();
  PRV.ARTIKEL = code_of(i);
  PRV.VALUTA = "EUR";
  PRV.PRIJS = rt::Decimal(static_cast<long long>(1 + spread(i, 6) % 500));
  PRV.STAFFELS = "G";
}

struct Case {
  std::string what;
  std::function<void(Screen&)> set;  // what the user does after opening
  Filter raw;                        // the list's filter on the raw statement
  const char* header = nullptr;      // a header sort
  // The fields of the key the list reads through (a group's, a header sort's), which the raw
  // statement reads through as well; none: the code.
  std::vector<const rt::FieldBase*> key;
};

// SQLite keeps what a statement changes, to take that statement back alone, in a file of its
// own once it passes 64 kB: an article's insert writes a dozen indexes and the word index, some
// 45 pages a row, and those writes were half the fill (a million articles took over five
// minutes). In memory while the benchmark fills its tables; the program's writes keep SQLite's
// way, which holds a statement over many rows to 64 kB of memory.
class StatementUndoInMemory {
public:
  explicit StatementUndoInMemory(rt::data::Store& store)
      : connection_(dynamic_cast<rt::data::sqlite_detail::SqliteConnection*>(&store.connection())) {
    if (connection_ != nullptr) {
      EXPECT_EQ(connection_->exec("PRAGMA temp_store = MEMORY"), rt::data::Status::Ok);
    }
  }
  ~StatementUndoInMemory() {
    if (connection_ != nullptr) {
      EXPECT_EQ(connection_->exec("PRAGMA temp_store = DEFAULT"), rt::data::Status::Ok);
    }
  }
  StatementUndoInMemory(const StatementUndoInMemory&) = delete;
  StatementUndoInMemory& operator=(const StatementUndoInMemory&) = delete;

private:
  rt::data::sqlite_detail::SqliteConnection* connection_;
};

class PriceListBenchmark : public ListBenchmark {
protected:
  void seed(int size) {
    size_ = size;
    if (size == list_sizes().front()) {
      for (int g = 1; g <= groups; ++g)
        insert(Access::GROEP, [g] {
          GRP.NUMMER = static_cast<std::int16_t>(g);
          GRP.SOORT = "A";
          GRP.NAAM = "Groep " + std::to_string(g);
        });
      for (int b = 1; b <= brands; ++b)
        insert(Access::MERK, [b] {
          MRK.NUMMER = b;
          MRK.NAAM = "Merk " + std::to_string(b);
        });
      insert(Access::VALUTA, [] {
        VAL.CODE = "EUR";
        VAL.NAAM = "Euro";
      });
      store_rows(*Access::RELATIE, 0, 1, [](int) {
        REL.clear();
        REL.NUMMER = customer;
        REL.SOORT = "D";
        REL.NAAM = "Boer Jansen";
        REL.VALUTA = "EUR";
      });
    }
    // The articles and their prices of a smaller size stay (an article is the same at any
    // size): the larger one adds the rest. The agreements and favourites spread over the size.
    const int stored = size > stored_ ? stored_ : 0;
    for (rt::FileManager* f : {Access::ARTIKEL, Access::PRIJSVERKOOP})
      if (stored == 0) empty(*f);
    for (rt::FileManager* f : {Access::PRIJSAFSPRAAK, Access::FAVORIET}) empty(*f);
    {
      const StatementUndoInMemory fill(*store_);
      constexpr int batch = 100000;
      for (int from = stored; from < size; from += batch) {
        store_rows(*Access::ARTIKEL, from, std::min(size, from + batch), [](int i) { fill_article(i); });
        store_rows(*Access::PRIJSVERKOOP, from, std::min(size, from + batch), [](int i) { fill_price(i); });
      }
    }
    stored_ = size;
    const int agreements = std::min(20000, size / 5), favourites = std::min(5000, size / 20);
    const int step = size / agreements;
    store_rows(*Access::PRIJSAFSPRAAK, 0, agreements + groups, [agreements, step](int k) {
      PRA.clear();
      PRA.RELATIE = customer;
      if (k < agreements) {
        PRA.VALUTA = "EUR";
        PRA.ARTIKEL = code_of(k * step);
        PRA.PRIJS = rt::Decimal(static_cast<long long>(1 + k % 300));
      } else {
        PRA.GROEP = static_cast<std::int16_t>(1 + k - agreements);
        PRA.KORTING = rt::Decimal(5);
      }
      PRA.STAFFELS = "G";
    });
    store_rows(*Access::FAVORIET, 0, favourites, [size, favourites](int k) {
      FAV.clear();
      FAV.RELATIE = customer;
      FAV.ARTIKEL = code_of(k * (size / favourites) + 1);
      FAV.STATUS = static_cast<std::uint8_t>(k % 2 == 0 ? 1 : 2);
    });
  }

  std::vector<Case> cases() {
    const auto plain = [this] { return Ovlogic::SETARTIKELFILTER(no_, none_group_, none_brand_, no_search_); };
    const auto searching = [this, plain](std::string text) {
      search_texts_.push_back(std::move(text));
      return Filter::all(std::vector<Filter>{plain(), Filter::search(Ovlogic::article_text_search(search_texts_.back()))});
    };
    const std::string ean = std::to_string(static_cast<long long>(ean_of(size_ / 2)));
    std::vector<Case> out = {
        {.what = "alles", .set = [](Screen&) {}, .raw = plain()},
        {.what = "zoek zeldzaam", .set = [](Screen& s) { s.type("?LOC:Zoekstring", "Zeldzaam"); },
         .raw = searching("Zeldzaam")},
        {.what = "zoek gewoon", .set = [](Screen& s) { s.type("?LOC:Zoekstring", "Kunstmest"); },
         .raw = searching("Kunstmest")},
        {.what = "EAN", .set = [ean](Screen& s) { s.type("?LOC:Zoekstring", ean); },
         .raw = Filter::all(std::vector<Filter>{plain(), Filter::where(ART.EAN, Op::Eq, ean_of(size_ / 2))}),
         .key = {&ART.EAN, &ART.CODE}},
        {.what = "groep", .set = [](Screen& s) { s.choose("?LOC:Groepnaam", "Groep 7"); },
         .raw = Filter::all(std::vector<Filter>{plain(), Filter::where(ART.GROEP, Op::Eq, 7)}),
         .key = {&ART.GROEP, &ART.CODE}},
        {.what = "merk", .set = [](Screen& s) { s.choose("?LOC:Merknaam", "Merk 7"); },
         .raw = Filter::all(std::vector<Filter>{plain(), Filter::where(ART.MERK, Op::Eq, 7)}),
         .key = {&ART.MERK, &ART.CODE}},
        {.what = "sort Omschrijving", .set = [](Screen&) {}, .raw = plain(), .header = "Omschrijving",
         .key = {&ART.OMSCHRIJVING}},
        {.what = "sort Prijseenheid", .set = [](Screen&) {}, .raw = plain(), .header = "Prijseenheid",
         .key = {&ART.EENHEIDPRIJS}},
    };
    return out;
  }

  static int column_of(Screen& s, std::string_view header) {
    const auto columns = s.list("?Browse").columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].header == header) return static_cast<int>(i);
    return 0;
  }

  double raw_page(const Case& c, bool conditional, int pages) {
    EXPECT_EQ(Relate::ARTIKEL->open(), rt::Severity::Benign);
    rt::View v(*Access::ARTIKEL);
    v.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    v.join(*Access::MERK, MRK.NummerKey, {"MERK"});
    // The customer's list shows his favourite or dislike of each row, which comes with its page.
    if (conditional)
      v.join(*Access::FAVORIET, FAV.RelatieKey, std::vector<rt::View::Value>{std::int64_t{customer}}, {"CODE"});
    if (c.key.empty()) v.order(&ART.CodeKey);
    else v.order(&ovtest::key_holding(ARTIKEL::definition(), c.key));
    v.filter(c.raw);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    const double page = time_raw_pages(v, page_rows, pages, page_runs);
    v.close();
    Relate::ARTIKEL->close();
    return page;
  }

  struct Times {
    double open = 0, page = 0, raw = 0, locate = 0, panel = 0;
    int pages = 0;
    void keep_best(const Times& o) {
      open = std::min(open, o.open), page = std::min(page, o.page), raw = std::min(raw, o.raw);
      locate = std::min(locate, o.locate), panel = std::min(panel, o.panel);
    }
  };

  auto open_list(bool conditional) {
    auto run = driver_->start("BrowsePrijslijst", [conditional] {
      GLOBALREQUEST = 0;
      return static_cast<int>(BrowsePrijslijst("", conditional ? std::to_string(customer) : "", ""));
    });
    Screen s = run.screen();
    return std::pair{std::move(run), s};
  }

  Times measure(const Case& c, bool conditional, int turn) {
    const OneProcessor held(turn);
    Times t;
    t.open = time_opening("BrowsePrijslijst", [&] { return open_list(conditional); });
    auto [run, s] = open_list(conditional);
    s.resize_list("?Browse", page_rows);
    c.set(s);
    if (c.header != nullptr) s.header_click("?Browse", column_of(s, c.header));
    EXPECT_FALSE(s.rows("?Browse").empty()) << c.what;
    const ovtest::PageTimes pages = ovtest::time_pages(s, run_pages, page_runs);
    t.page = pages.page;
    t.pages = pages.pages;
    if (c.what == "alles") {
      const std::string target = code_of(size_ / 2);
      t.locate = 1e12;
      for (int round = 0; round < 3; ++round) {
        s.type("?Locator1", round % 2 == 0 ? "A0" : "A9");
        t.locate = std::min(t.locate, best_of(1, [&] { s.type("?Locator1", target); }));
      }
      // The panel of each row of a page, selected in turn.
      s.scroll("?Browse", EventKind::ScrollTop);
      const int rows = std::min<int>(panel_rows, static_cast<int>(s.rows("?Browse").size()));
      t.panel = best_of(1, [&] {
                  for (int r = 0; r < rows; ++r) s.select_row("?Browse", r);
                }) /
                std::max(rows, 1);
    }
    s.close();
    run.result();
    forget_places("BrowsePrijslijst");
    t.raw = raw_page(c, conditional, t.pages);
    return t;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    GLO::ADMINVALUTA = "EUR";
    const std::vector<int> sizes = list_sizes();
    std::map<std::string, Times> small;
    int turn = 0;
    for (int size : sizes) {
      const auto start = ovtest::BenchClock::now();
      seed(size);
      std::printf("%s: %d articles stored in %.1f s\n", store, size, ms_since(start) / 1000);
      if (std::string(store) == "postgres") settle_data_server(true);
      const std::string first = std::to_string(sizes[0] / 1000) + "k";
      for (const bool conditional : {false, true})
        for (const Case& c : cases()) {
          Times t = measure(c, conditional, turn);
          for (int m = 1; m < measures; ++m) t.keep_best(measure(c, conditional, turn + m));
          turn += measures;
          const std::string what = std::string(conditional ? "conditioneel " : "prijslijst ") + c.what;
          const Times& a = size == sizes[0] ? (small[what] = t) : small[what];
          std::printf(
              "%-8s %7d %-30s open %6.2f ms | page %6.3f ms (raw %6.3f, %4.2f; %4.2f of %s) | locate %6.2f ms | "
              "panel %6.2f ms\n",
              store, size, what.c_str(), t.open, t.page, t.raw, t.page / std::max(t.raw, 0.001),
              t.page / std::max(a.page, 0.001), first.c_str(), t.locate, t.panel);
        }
    }
  }

  int size_ = 0;
  int stored_ = 0;  // the articles stored, 0 up to this
  std::uint8_t no_ = 0;
  std::int16_t none_group_ = 0;
  std::int32_t none_brand_ = 0;
  std::string no_search_;
  std::list<std::string> search_texts_;  // the texts the search filters read, kept in place
};

TEST_F(PriceListBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(PriceListBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovtrade::testing
