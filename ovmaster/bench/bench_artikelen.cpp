// What the article list costs over a million articles: opening, a page down, a "Ga naar:" in
// the code order and after a header sort by description, in all groups, in a wide group (half
// of the articles) and in a narrow one (200 whatever the size), and the search: a rare word (20
// articles whatever the size), a common one (one article in ten), a pattern of the extended
// search and a word held only by 20 extended descriptions. At 100,000 and 1,000,000 articles it
// prints ms a page at both sizes with their ratio, and the ratio of a page of the list to the
// same pages read straight from the store (the raw statement: the view the list reads, in its
// order, with its filter and search). A page is its share of a run of pages down posted
// together (read, shown, published); the round trip to the list's thread, which a single
// step costs besides whatever the size (an event handed over and the thread woken, the answer
// waited for), is printed apart: a step down within a page, which reads nothing. Each figure
// is the best of three measures, each on a list opened anew and held to a processor of its own,
// the raw statement on the same one (see OneProcessor). Aim: ratios of at most 1.5 and a page
// under 50 ms: pages are read by keyset from the index of the list's order, and a search of 3
// characters or more asks the word index first.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set (there
// with the rows vacuumed and analysed after each load, as the autovacuum leaves them).
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 5,000 and 10,000 articles, one
// measure each. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_artikelen
//   build/ovmaster/bench_artikelen
//   source tools/pg.sh && pg_start && build/ovmaster/bench_artikelen   # also PostgreSQL

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/article_filter.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_browse.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/kit/list.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/list_pages.h"

namespace ovmaster::testing {
namespace {

using Clock = std::chrono::steady_clock;
using rt::ui::EventKind;
// The list benchmarks' timing (tests/list_pages.h, tests/bench_timing.h).
using namespace ovtest;
using rt::ui::testing::Screen;

constexpr std::int16_t wide_group = 1, narrow_group = 2, other_group = 3;
constexpr int page_rows = 16;
constexpr int run_pages = 32;   // a timed run of pages down: long enough that the hand-over to the
                                // list's thread and back, which the run pays once, is not a page's cost

const char* const words[] = {"Goudse", "Boerenkaas", "Roomboter", "Karnemelk", "Eieren", "Veevoer", "Kunstmest",
                             "Zaaigoed", "Hooi", "Stro", "Brokken", "Melkpoeder", "Mineralen", "Lijnzaad"};

// Article `i`: its description and search code spread so that no order is the code order.
void fill(int i, int size) {
  ART.clear();
  const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
  char code[16];
  std::snprintf(code, sizeof code, "A%07d", i);
  ART.CODE = code;
  const int every_narrow = size / 200, every_rare = size / 20;
  ART.GROEP = i % every_narrow == 5 ? narrow_group : i % 2 == 0 ? wide_group : other_group;
  std::string description = std::string(words[h % 14]) + " " + words[(h >> 8) % 14] + " " + std::to_string(h % 100003);
  if (i % 10 == 3) description += " kaas";                 // common: one in ten
  if (i % every_rare == 11) description += " zeldzaamheid";  // rare: 20 at any size
  ART.OMSCHRIJVING = description.substr(0, 40);
  ART.ZOEKCODE = std::string(words[(h >> 16) % 14]).substr(0, 6) + std::to_string(h % 997);
  ART.EENHEID = "ST";
  std::string extended = "Levering per pallet, " + std::string(words[(h >> 4) % 14]) + " uit voorraad.";
  if (i % every_rare == 13) extended += " Alleen in het memo: weidevogelvriendelijk.";
  ART.OMSCHRIJVINGUITGEBREID = extended;
  ART.VLAG = static_cast<std::uint8_t>(h % 7);
  ART.WEB = (h >> 9) % 3 == 0 ? 1 : 0;
}

struct Scenario {
  const char* what;
  const char* group;        // the group chosen in the list, or none
  const char* search;       // the search text, or none
  int extended = 0;         // the workstation's extended search
  const char* sort = nullptr;    // a header sort by this header
  const char* locate = nullptr;  // "Ga naar:" looks for this
};
const Scenario scenarios[] = {
    {"alle, code", nullptr, nullptr, 0, nullptr, "A0600000"},
    {"alle, omschrijving", nullptr, nullptr, 0, "Omschrijving*", "Melk"},
    {"brede groep", "Breed", nullptr, 0, nullptr, "A0600000"},
    {"smalle groep (200)", "Smal", nullptr, 0, nullptr, "A05"},
    {"zoek zeldzaam (20)", nullptr, "zeldzaam"},
    {"zoek algemeen (10%)", nullptr, "kaas"},
    {"uitgebreid patroon", nullptr, "^goudse.*kaas", 1},
    {"alleen memo (20)", nullptr, "weidevogel", 1},
};

struct Times {
  // trip: a step down within the page, which reads nothing: the list thread's round trip
  // (the event handed over, the page shown again, the window published).
  double open = 0, page = 0, raw = 0, locate = 0, trip = 0;
  int pages = 0;  // in a timed run

  void keep_best(const Times& o) {
    open = std::min(open, o.open), page = std::min(page, o.page), raw = std::min(raw, o.raw);
    locate = std::min(locate, o.locate), trip = std::min(trip, o.trip);
  }
};

class ArticleListBenchmark : public RelationTest {
protected:
  void more_articles(int from, int to, int size) {
    rt::FileManager& file = *Access::ARTIKEL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file}, std::chrono::seconds(600));
      store_->connection().defer_write_answers();
      for (int i = from; i < to; ++i) {
        fill(i, size);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(ART, id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
  }

  void seed(int size, bool data_server) {
    if (size == list_sizes()[0])
      for (const auto& [nummer, naam] :
           {std::pair{wide_group, "Breed"}, std::pair{narrow_group, "Smal"}, std::pair{other_group, "Rest"}})
        insert(Access::GROEP, [&] {
          GRP.NUMMER = nummer;
          GRP.NAAM = naam;
          GRP.SOORT = "A";
        });
    rt::FileManager& file = *Access::ARTIKEL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(file.table_store()->empty(), rt::data::Status::Ok);
    file.close();
    // The rows of the smaller size removed as the autovacuum leaves them a minute later, before
    // the next load: reclaimed only after the million went in, their entries leave the word
    // index's lists of common trigrams in a shape a search reads through whole (a rare word
    // 12 ms a page instead of 0.6), which a table grown by its own inserts never has.
    if (data_server) settle_data_server(true);
    constexpr int batch = 100000;
    for (int from = 0; from < size; from += batch) more_articles(from, std::min(size, from + batch), size);
  }

  static void forget_sort() {
    rt::SettingsStore* store = Ovmaster::settings();
    const std::string section = store->name() + "\\BrowseArtikel";
    for (const std::string& entry : rt::IniFile(store->file()).entries(section)) store->remove(section, entry);
  }

  static int column_of(Screen& s, const char* header) {
    const auto columns = s.list("?Browse").columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].header == header) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << header;
    return 0;
  }

  static const rt::KeyDef& key_of(std::initializer_list<const rt::FieldBase*> fields) {
    return key_holding(ARTIKEL::definition(), std::vector<const rt::FieldBase*>(fields));
  }

  // The list's pages read straight from the store: the view the list reads, in the list's
  // order (the key a header sort or a chosen group reads through), with the same filter and
  // search, the same run of pages from the first on as the list is timed on, a page's share of
  // the best of the runs. A search's pages differ (one fills from a few rows, the next reads
  // on past many), so only the same pages compare.
  static double raw_page(const Scenario& sc, int pages) {
    const std::uint8_t vervallen = 0;
    const std::int32_t merk = 0;
    const std::int16_t groep = sc.group == nullptr ? 0 : std::string(sc.group) == "Breed" ? wide_group : narrow_group;
    const std::string none, search = sc.search == nullptr ? "" : sc.search;
    rt::View v(*Access::ARTIKEL);
    v.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    if (sc.sort != nullptr) v.order(&key_of({&ART.OMSCHRIJVING}));
    else if (sc.group != nullptr) v.order(&key_of({&ART.GROEP, &ART.CODE}));
    else v.order(&ART.CodeKey);
    v.filter(rt::Filter::all({Ovlogic::SETARTIKELFILTER(vervallen, groep, merk, none),
                              rt::Filter::search(Ovlogic::article_text_search(search))}));
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    const double page = time_raw_pages(v, page_rows, pages, page_runs);
    v.close();
    return page;
  }

  Times measure(const Scenario& sc, int turn) {
    const OneProcessor held(turn);
    Times t;
    forget_sort();
    GLO::ZOEKARTIKELUITGEBREID = static_cast<std::uint8_t>(sc.extended);
    const auto list = [] { ovlogic::run_list(artikel_browse(std::string_view{}), Ovmaster::settings()); };
    const auto narrow = [&sc](Screen& s) {
      if (sc.group != nullptr) s.choose("?LOC:Groepnaam", sc.group);
      if (sc.search != nullptr) s.type("?LOC:Zoekstring", sc.search);
    };
    t.open = best_of(3, [&] {
      auto run = driver_->start("list", list);
      Screen s = run.screen();
      narrow(s);
      s.close();
      run.result();
    });
    auto run = driver_->start("list", list);
    Screen s = run.screen();
    s.resize_list("?Browse", page_rows);
    narrow(s);
    if (sc.sort != nullptr) s.header_click("?Browse", column_of(s, sc.sort));
    EXPECT_FALSE(s.rows("?Browse").empty()) << sc.what;
    const PageTimes pages = time_pages(s, run_pages, page_runs);
    t.page = pages.page;
    t.pages = pages.pages;
    s.scroll("?Browse", EventKind::ScrollTop);
    t.trip = best_of(page_rows - 2, [&] { s.scroll("?Browse", EventKind::ScrollDown); });
    if (sc.locate != nullptr) {
      t.locate = 1e12;
      for (int round = 0; round < 5; ++round) {
        s.type("?Locator1", round % 2 == 0 ? "1" : "Z");
        t.locate = std::min(t.locate, best_of(1, [&] { s.type("?Locator1", sc.locate); }));
      }
    }
    s.close();
    run.result();
    forget_sort();
    // The raw statement on this thread, its managers opened as the list opens them.
    EXPECT_EQ(Relate::ARTIKEL->open(), rt::Severity::Benign);
    t.raw = raw_page(sc, t.pages);
    Relate::ARTIKEL->close();
    GLO::ZOEKARTIKELUITGEBREID = 0;
    return t;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int next_turn = 0;
    std::map<int, Times> small;
    const std::string first = std::to_string(list_sizes()[0] / 1000) + "k";
    for (int size : list_sizes()) {
      const auto start = Clock::now();
      const bool data_server = std::string(store) == "postgres";
      seed(size, data_server);
      std::printf("%s: %d articles stored in %.1f s\n", store, size, ms_since(start) / 1000);
      if (data_server) settle_data_server(true);
      for (int c = 0; c < static_cast<int>(std::size(scenarios)); ++c) {
        Times t = measure(scenarios[c], next_turn);
        for (int m = 1; m < measures; ++m) t.keep_best(measure(scenarios[c], next_turn + m));
        next_turn += measures;
        const Times& a = size == list_sizes()[0] ? (small[c] = t) : small[c];
        std::printf("%-8s %7d %-22s open %7.2f ms | page %6.2f ms (raw %6.2f, %4.2f; %4.2f of %s; round trip %4.2f) "
                    "| Ga naar %6.2f ms (%4.2f of %s)\n",
                    store, size, scenarios[c].what, t.open, t.page, t.raw, t.page / std::max(t.raw, 0.01),
                    t.page / std::max(a.page, 0.01), first.c_str(), t.trip, t.locate,
                    a.locate > 0 ? t.locate / a.locate : 0.0, first.c_str());
      }
    }
  }
};

TEST_F(ArticleListBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(ArticleListBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovmaster::testing
