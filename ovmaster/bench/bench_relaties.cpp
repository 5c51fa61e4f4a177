// What the relation list costs over a million relations: opening, a page down and a "Ga naar:"
// in the tab's order (the number) and after a header sort by name, address and place, at
// 100,000 and at 1,000,000 relations, for the debtors (nearly every row), the prospects (1,000
// of them whatever the size) and one narrow group of debtors (200 whatever the size). It prints
// a line per case and size: the opening, the header sort, ms a page with the same pages read
// straight from the store and the ratio of the two (the raw statement: the view the list reads,
// in the key it reads the order through, with its filter and joins), the page's ratio to the
// page at 100,000, and the "Ga naar:" with its ratio to 100,000. A page is its share of a run of
// pages down posted together (read, shown, published); the round trip to the list's thread,
// which a single step costs besides whatever the size, is printed apart: a step down within a
// page, which reads nothing. Each figure is the best of three measures, each on a list opened
// anew and held to a processor of its own, the raw statement on the same one (see
// OneProcessor). Aim: ratios of at most 1.5 and a page under 50 ms: a page is read
// by keyset from an index that holds the list's order after the kind (and the group), never by
// sorting or scanning the table.
// On the embedded store, and on the PostgreSQL test server when OVRIM_TEST_PG is set, there
// with the rows vacuumed and analysed after each load, as the server's autovacuum leaves them
// some time later. OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 5,000 and
// 10,000 relations, one measure each. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_relaties
//   build/ovmaster/bench_relaties
//   source tools/pg.sh && pg_start && build/ovmaster/bench_relaties   # also PostgreSQL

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
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/relatie_browse.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/filter.h"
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

constexpr std::int16_t narrow_group = 99;
constexpr int page_rows = 16;  // the list's own height
constexpr int run_pages = 32;  // a timed run of pages down (a narrow group holds 200 rows: 12)

// The debtor and prospect lists as the frame opens them; the narrow group is chosen in the
// list's own group choice ("Smalle groep", stored by seed()).
rt::ui::ListDecl list_under_test(char kind) { return ovmaster::relatie_browse(std::string(1, kind)); }

const char* const streets[] = {"Dorpsstraat", "Kerkweg", "Molenlaan", "Stationsplein", "Hoofdstraat",
                               "Industrieweg", "Nieuwe Gracht", "Zuidwal", "Beukenlaan", "'s-Gravendijk"};

// Relation `i`: its name, street and place spread so that no order is the number order.
void fill(int i, int size) {
  REL.clear();
  REL.NUMMER = 100000 + i;
  // 1,000 prospects and a group of 200 debtors at any size, spread over the numbers.
  const int every_prospect = size / 1000, every_grouped = size / 200;
  REL.SOORT = i % every_prospect == 7 % every_prospect ? "P" : "D";
  REL.GROEP = static_cast<std::int16_t>(i % every_grouped == 3 ? narrow_group : i % 20 + 1);
  const std::uint64_t h = static_cast<std::uint64_t>(i) * 2654435761u;
  REL.NAAM = std::string(1, static_cast<char>('A' + h % 26)) + "erhoeven " + std::to_string(h % 1000003);
  REL.ZOEKNAAM = REL.NAAM.str().substr(0, 10);
  REL.ADRES = std::string(streets[(h >> 7) % 10]) + " " + std::to_string((h >> 11) % 300);
  REL.HUISNUMMER = static_cast<std::int32_t>((h >> 19) % 250 + 1);
  if ((h >> 27) % 8 == 0) REL.TOEVOEGING = "a";
  REL.POSTCODE = std::to_string(1000 + (h >> 5) % 9000) + "AB";
  REL.PLAATS = "Plaats " + std::to_string((h >> 13) % 2500);
  REL.VERVALLEN = (h >> 3) % 100 == 0 ? 1 : 0;
}

struct Scenario {
  const char* what;
  char kind;
  std::int16_t group;
};
const Scenario scenarios[] = {{"debiteuren", 'D', 0}, {"prospects (1.000)", 'P', 0}, {"groep (200)", 'D', narrow_group}};

// The list's orders: the tab, then the header sorts (the header's text), with what "Ga naar:"
// looks for in each and the fields the order holds after the kind (and the group).
struct Sort {
  const char* header;
  const char* locate;
  std::vector<const rt::FieldBase*> fields;
};
const Sort sorts[] = {{nullptr, "600000", {&REL.NUMMER}},
                      {"Naam*", "M", {&REL.NAAM}},
                      {"Adres", "Molenlaan 2", {&REL.ADRES, &REL.HUISNUMMER, &REL.TOEVOEGING}},
                      {"Plaats", "Plaats 1234", {&REL.PLAATS}}};

struct Times {
  // trip: a step down within the page, which reads nothing: the round trip to the list's
  // thread that every page costs besides its reading.
  double open = 0, sort = 0, page = 0, raw = 0, locate = 0, trip = 0;
  int pages = 0;  // in a timed run

  void keep_best(const Times& o) {
    open = std::min(open, o.open), sort = std::min(sort, o.sort), page = std::min(page, o.page);
    raw = std::min(raw, o.raw), locate = std::min(locate, o.locate), trip = std::min(trip, o.trip);
  }
};

class RelationListBenchmark : public RelationTest {
protected:
  // Stored as they are, through the store in one transaction: the seeding is not measured.
  void more_relations(int from, int to, int size) {
    rt::FileManager& file = *Access::RELATIE;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file}, std::chrono::seconds(120));
      store_->connection().defer_write_answers();  // a load: the data server answers at the commit
      for (int i = from; i < to; ++i) {
        fill(i, size);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(REL, id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
  }

  // Regenerates the table at `size`: every row's kind and group depend on the size.
  void seed(int size) {
    if (size == list_sizes().front())
      insert(Access::GROEP, [] {
        GRP.NUMMER = narrow_group;
        GRP.NAAM = "Smalle groep";
        GRP.SOORT = "D";
      });
    rt::FileManager& file = *Access::RELATIE;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(file.table_store()->empty(), rt::data::Status::Ok);
    file.close();
    constexpr int batch = 100000;
    for (int from = 0; from < size; from += batch) more_relations(from, std::min(size, from + batch), size);
  }

  static void forget_sort() {
    rt::SettingsStore* store = Ovmaster::settings();
    const std::string section = store->name() + "\\BrowseRelatie";
    for (const std::string& entry : rt::IniFile(store->file()).entries(section)) store->remove(section, entry);
  }

  static int column_of(Screen& s, const char* header) {
    const auto columns = s.list("?Browse").columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].header == header) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << header;
    return 0;
  }

  // The key the list reads an order through: the first that holds the kind, the group when one
  // is chosen, then the order's fields (the list's declared sorts), as the list takes it.
  static const rt::KeyDef& key_of(const Scenario& sc, const Sort& sort) {
    std::vector<const rt::FieldBase*> fields = {&REL.SOORT};
    if (sc.group != 0) fields.push_back(&REL.GROEP);
    fields.insert(fields.end(), sort.fields.begin(), sort.fields.end());
    return key_holding(RELATIE::definition(), fields);
  }

  // The list's pages read straight from the store: the view the list reads (the region joined),
  // in the key the list reads its order through, with the list's filter (the kind without case,
  // the group, no expired rows, the own region for a user held to it, and in the number order
  // no relation without a number, as the tab's key holds none), the same run of pages from the
  // first on as the list is timed on, a page's share of the best of the runs. Its first page
  // must be the list's first page (`shown`), number for number, or the two read different rows.
  static double raw_page(const Scenario& sc, const Sort& sort, int pages, const std::vector<std::int32_t>& shown) {
    const std::string soort(1, sc.kind);
    rt::View v(*Access::RELATIE);
    v.join(*Access::RAYON, RAY.CodeKey, {"RAYON"});
    v.order(&key_of(sc, sort));
    v.filter(rt::Filter::all({
        rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, soort, true),
        rt::Filter::where(REL.GROEP, rt::Filter::Op::Eq, std::int64_t{sc.group}).only_if([&sc] { return sc.group != 0; }),
        rt::Filter::where(REL.RAYON, rt::Filter::Op::Eq, [] { return rt::Filter::Value(ovlogic::own_region()); })
            .only_if([&sc] { return (sc.kind == 'D' || sc.kind == 'P') && GLO::ALLEENEIGENORDERSFACTUREN.load() != 0; }),
        rt::Filter::where(REL.VERVALLEN, rt::Filter::Op::Eq, 0),
        rt::Filter::where(REL.NUMMER, rt::Filter::Op::Ne, 0).only_if([&sort] { return sort.header == nullptr; }),
    }));
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    EXPECT_EQ(v.first(page_rows), rt::data::Status::Ok);
    std::vector<std::int32_t> first;
    for (int i = 0; i < v.size(); ++i) first.push_back(static_cast<const RELATIE&>(v.row(i)).NUMMER.value());
    EXPECT_EQ(first, shown) << sc.what << " " << (sort.header ? sort.header : "Nummer");
    const double page = time_raw_pages(v, page_rows, pages, page_runs);
    v.close();
    return page;
  }

  Times measure(const Scenario& sc, const Sort& sort, int turn) {
    const OneProcessor held(turn);
    Times t;
    forget_sort();
    const auto list = [&sc] { ovlogic::run_list(list_under_test(sc.kind), Ovmaster::settings()); };
    const auto narrow = [&sc](Screen& s) {
      if (sc.group != 0) s.choose("?LOC:Groep", "Smalle groep");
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
    if (sort.header) {
      const int column = column_of(s, sort.header);
      t.sort = best_of(1, [&] { s.header_click("?Browse", column); });
    }
    EXPECT_FALSE(s.rows("?Browse").empty()) << sc.what;
    // The best of many runs: a page takes well under a millisecond, and other work on the
    // machine moves it.
    const PageTimes pages = time_pages(s, run_pages, page_runs);
    t.page = pages.page;
    t.pages = pages.pages;
    s.scroll("?Browse", EventKind::ScrollTop);
    std::vector<std::int32_t> shown;
    const int number_column = column_of(s, "Nummer*");
    for (const auto& row : s.rows("?Browse")) shown.push_back(std::stoi(row[static_cast<std::size_t>(number_column)]));
    t.trip = best_of(8, [&] { s.scroll("?Browse", EventKind::ScrollDown); });
    // Each round starts from another place, so that every "Ga naar:" seeks anew.
    t.locate = 1e12;
    for (int round = 0; round < 9; ++round) {
      s.type("?Locator1", round % 2 == 0 ? "1" : "Z");
      t.locate = std::min(t.locate, best_of(1, [&] { s.type("?Locator1", sort.locate); }));
    }
    EXPECT_FALSE(s.rows("?Browse").empty()) << sc.what << " " << sort.locate;
    s.close();
    run.result();
    forget_sort();
    // The raw statement on this thread, its managers opened as the list opens them.
    EXPECT_EQ(Relate::RELATIE->open(), rt::Severity::Benign);
    t.raw = raw_page(sc, sort, t.pages, shown);
    Relate::RELATIE->close();
    return t;
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<int> sizes = list_sizes();
    std::map<std::pair<int, int>, Times> small;
    int next_turn = 0;
    for (int size : sizes) {
      const auto start = Clock::now();
      seed(size);
      std::printf("%s: %d relations stored in %.1f s\n", store, size, ms_since(start) / 1000);
      if (std::string(store) == "postgres") settle_data_server(true);
      const std::string first = std::to_string(sizes[0] / 1000) + "k";
      for (int c = 0; c < 3; ++c)
        for (int o = 0; o < 4; ++o) {
          Times t = measure(scenarios[c], sorts[o], next_turn);
          for (int m = 1; m < measures; ++m) t.keep_best(measure(scenarios[c], sorts[o], next_turn + m));
          next_turn += measures;
          const Times& a = size == sizes[0] ? (small[{c, o}] = t) : small[{c, o}];
          std::printf("%-8s %7d %-18s %-6s open %6.2f ms | sort %6.2f ms | page %6.2f ms (raw %6.2f, %4.2f; %4.2f of "
                      "%s; round trip %4.2f) | Ga naar %6.2f ms (%4.2f of %s)\n",
                      store, size, scenarios[c].what, sorts[o].header ? sorts[o].header : "Nummer", t.open, t.sort,
                      t.page, t.raw, t.page / std::max(t.raw, 0.01), t.page / std::max(a.page, 0.01), first.c_str(),
                      t.trip, t.locate, t.locate / std::max(a.locate, 0.01), first.c_str());
        }
    }
  }
};

TEST_F(RelationListBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(RelationListBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovmaster::testing
