// What a declared list can say about its rows: a header sort on an expression of several
// fields that pages through the key its declaration made, filters and a range whose values
// are taken at each apply, and a header sort kept or not.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/core/text.h"
#include "tests/code_table.h"
#include "tests/list_tables.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

// The sorts the list below declares, as a library declares them at start-up.
const std::string by_name = declare_sort_key("LIJST", {"SOORT", "NAAM"});
const std::string by_address = declare_sort_key("LIJST", {"SOORT", "PLAATS", "HUISNUMMER"});
// The country name column: the countries by name, and the kind's rows by country code.
const std::string by_country = declare_sort_key("LIJST", {"SOORT", "LAND"});
const std::string by_country_name = declare_sort_key("LIJSTLAND", {"NAAM"});
// The number tab within the kind, and the names of one country of the kind.
const std::string by_kind_number = declare_sort_key("LIJST", {"SOORT", "NUMMER"});
const std::string by_country_and_name = declare_sort_key("LIJST", {"SOORT", "LAND", "NAAM"});
// The house-number tab within the kind, in its optional key's order.
const std::string by_kind_house = declare_sort_key("LIJST", {"SOORT", "HUISNUMMER", "-NUMMER"});
// The same within one country: for the tab on one house number, which its key leads with.
const std::string by_kind_house_land = declare_sort_key("LIJST", {"SOORT", "HUISNUMMER", "LAND", "-NUMMER"});

struct Options {
  std::string kind = "D";
  bool keep_sort = true;
  bool number_tab = false;  // a tab in number order
  bool house_tab = false;   // a tab in the house numbers' optional key
  int least_house = 0;      // only the rows from this house number on
  int house = 0;            // only the rows of this house number
  std::string land;         // only the rows of this country
};

// What the procedure's thread saw, for the test's thread to read once that thread is idle.
struct Seen {
  std::mutex mutex;
  std::string key;  // the key the list was read through
};

struct Cells {
  std::string address, second;
  int icon = 0;
  std::string tip;
};

struct Browse : BrowseManager {
  using BrowseManager::BrowseManager;
  LIJST* lst = nullptr;
  Cells* cells = nullptr;
  Seen* seen = nullptr;
  void set_queue_record(ListRow& row) override {
    cells->address = lst->PLAATS.str() + " " + std::to_string(lst->HUISNUMMER);  // a computed cell
    cells->second = "nr " + std::to_string(lst->NUMMER);
    cells->icon = lst->VERVALLEN != 0 ? 1 : 0;
    cells->tip = lst->VERVALLEN != 0 ? "Vervallen relatie " + std::to_string(lst->NUMMER) : "";
    BrowseManager::set_queue_record(row);
  }
  Next take_event(const Event& e) override {
    const Next s = BrowseManager::take_event(e);
    std::lock_guard lock(seen->mutex);
    seen->key = order_key() ? order_key()->name : "";
    return s;
  }
};

struct Window_ : WindowManager {
  using WindowManager::WindowManager;
  ControlId next_kind = 0;
  LIJST* parent = nullptr;
  BrowseManager* browse = nullptr;
  Next take_accepted(const Event& e) override {
    if (e.control == next_kind) {
      parent->SOORT = parent->SOORT.str() == "D" ? "C" : "D";
      browse->apply_filter();
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }
};

Response BrowseLijst(const Options& o, SettingsStore* store, Seen& seen) {
  LIJST lst, parent;
  LIJSTLAND land;
  FileManager access(lst), land_access(land);
  Cells cells;
  std::uint8_t show_expired = 0;
  WindowSpec spec{.caption = "Lijst", .resizable = true};
  spec.controls = {
      list("?List", {column("Nr.", lst.NUMMER, 20), column("Naam", lst.NAAM, 80), column("Adres", bind(cells.address), 80),
                     column("Land", lst.LAND, 12),
                     // The name beside the code, from the joined table; an icon and a second line in it.
                     column("Landnaam", land.NAAM, 60).with_icon(bind(cells.icon), bind(cells.tip)).second_line(bind(cells.second))})
          .icons({"Icons\\cross.ico"}),
      check("?ToonVervallen", "Toon vervallen", bind(show_expired)),
      button("?Soort", "Andere soort"),
      button("?Sluiten", "Sluiten"),
  };
  Window w(std::move(spec));
  Window_ m(w, "BrowseLijst");
  m.set_settings(store);
  m.set_close_control(w.id_of("?Sluiten"), Response::Completed);
  View view(access);
  Browse b(m, view, access, w.id_of("?List"));
  b.join(land_access, land.CodeKey, {"LAND"});
  b.lst = &lst;
  b.cells = &cells;
  b.seen = &seen;
  parent.SOORT = o.kind;
  // The parent's key as a child list's range; the expired rows only on request.
  b.set_range({{&lst.SOORT, &parent.SOORT}});
  b.set_filter(Filter::all({Filter::where(lst.VERVALLEN, Filter::Op::Eq, 0).only_if([&] { return show_expired == 0; }),
                             Filter::where(lst.LAND, Filter::Op::Eq, o.land, true).only_if([&] { return !o.land.empty(); }),
                             Filter::where(lst.HUISNUMMER, Filter::Op::Ge, o.least_house).only_if([&] { return o.least_house != 0; }),
                             Filter::where(lst.HUISNUMMER, Filter::Op::Eq, o.house).only_if([&] { return o.house != 0; })}));
  if (o.number_tab) b.add_sort_order(lst.NummerKey);
  if (o.house_tab) b.add_sort_order(lst.HuisKey);
  b.add_reset_control(w.id_of("?ToonVervallen"));
  b.add_sortable_column(2, lst.NAAM);
  b.add_sortable_column(3, {{lst.PLAATS}, {lst.HUISNUMMER}});
  if (!o.keep_sort) b.set_sort_store(nullptr, {});
  m.next_kind = w.id_of("?Soort");
  m.parent = &parent;
  m.browse = &b;
  return m.run();
}

class ListSortTest : public CodeTableTest {
protected:
  // The plain embedded store: a join needs both tables of one connection, which the fixture's
  // counting wrapper hides.
  void SetUp() override {
    CodeTableTest::SetUp();
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_ / "lijst"));
  }
  struct Row {
    int nummer;
    const char* soort;
    std::string naam, plaats;
    int huisnummer;
    int vervallen;
    const char* land = "";
  };
  void seed_rows(const std::vector<Row>& rows) {
    LIJST lst;
    FileManager access(lst);
    ASSERT_EQ(access.open(), Severity::Benign);
    for (const Row& r : rows) {
      lst.clear();
      lst.NUMMER = r.nummer;
      lst.SOORT = r.soort;
      lst.NAAM = r.naam;
      lst.PLAATS = r.plaats;
      lst.HUISNUMMER = r.huisnummer;
      lst.VERVALLEN = r.vervallen;
      lst.LAND = r.land;
      ASSERT_EQ(access.insert(), Severity::Benign);
    }
    access.close();
  }
  testing::Run<Response> start(Options o) {
    SettingsStore* settings = settings_.get();
    return driver_->start("BrowseLijst", [o, settings, this] { return BrowseLijst(o, settings, seen_); });
  }
  std::string key() {
    std::lock_guard lock(seen_.mutex);
    return seen_.key;
  }
  // The numbers of the whole list, page by page down from the top, then up from the bottom.
  static std::pair<std::vector<int>, std::vector<int>> walk(Screen& s) {
    std::vector<int> down, up;
    s.scroll("?List", EventKind::ScrollTop);
    for (int guard = 0; guard < 50; ++guard) {
      ListData l = s.list("?List");
      for (const ListRow& r : l.rows) down.push_back(std::stoi(r.cells[0].text));
      if (l.at_bottom) break;
      s.scroll("?List", EventKind::PageDown);
    }
    s.scroll("?List", EventKind::ScrollBottom);
    for (int guard = 0; guard < 50; ++guard) {
      ListData l = s.list("?List");
      std::vector<int> page;
      for (const ListRow& r : l.rows) page.push_back(std::stoi(r.cells[0].text));
      up.insert(up.begin(), page.begin(), page.end());
      if (l.at_top) break;
      s.scroll("?List", EventKind::PageUp);
    }
    // Pages overlap where the list is not a whole number of pages: keep each row once.
    std::vector<int> once;
    for (int n : up)
      if (std::find(once.begin(), once.end(), n) == once.end()) once.push_back(n);
    std::vector<int> down_once;
    for (int n : down)
      if (std::find(down_once.begin(), down_once.end(), n) == down_once.end()) down_once.push_back(n);
    return {down_once, once};
  }

  Seen seen_;
};

TEST_F(ListSortTest, HeaderSortOnAnExpressionPagesThroughTheDeclaredKeyBothWays) {
  std::vector<Row> rows;
  const char* places[] = {"Zwolle", "almelo", "Almelo", "", "Édam", "Emmen"};
  for (int i = 1; i <= 23; ++i)
    rows.push_back({i, i % 5 == 0 ? "C" : "D", "naam " + std::to_string(100 - i), places[i % 6], (i * 7) % 10, 0});
  seed_rows(rows);
  // The expected order: the kind's rows by upper-cased place, then house number, then row.
  std::vector<Row> d;
  for (const Row& r : rows)
    if (std::string(r.soort) == "D") d.push_back(r);
  std::stable_sort(d.begin(), d.end(), [](const Row& a, const Row& b) {
    const int c = rt::collate_nocase(a.plaats, b.plaats);
    return c != 0 ? c < 0 : a.huisnummer < b.huisnummer;
  });
  std::vector<int> ascending;
  for (const Row& r : d) ascending.push_back(r.nummer);
  std::vector<int> descending(ascending.rbegin(), ascending.rend());

  auto run = start({});
  Screen s = run.screen();
  s.resize_list("?List", 4);
  s.header_click("?List", 2);
  EXPECT_EQ(key(), by_address);
  EXPECT_EQ(s.list("?List").columns[2].sort, 1);
  auto [down, up] = walk(s);
  EXPECT_EQ(down, ascending);
  EXPECT_EQ(up, ascending);

  s.header_click("?List", 2);  // again: descending, read backwards through the same key
  EXPECT_EQ(key(), by_address);
  EXPECT_EQ(s.list("?List").columns[2].sort, -1);
  std::tie(down, up) = walk(s);
  EXPECT_EQ(down, descending);
  EXPECT_EQ(up, descending);

  s.header_click("?List", 1);
  EXPECT_EQ(key(), by_name);
  s.header_click("?List", 1, modifier::Shift);  // back to the file's own order
  EXPECT_EQ(key(), "");
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), Response::Completed);
}

// The tab's order and a header sort read through the key that holds them after the most
// components the filter fixes, so that a small kind or one country among many rows is read from
// its own part of an index; the rows and their order are those of the plain order.
TEST_F(ListSortTest, OrdersReadThroughTheKeyAfterTheMostFixedComponents) {
  std::vector<Row> rows;
  const char* lands[] = {"NL", "BE", "nl", "DE"};
  for (int i = 1; i <= 30; ++i)
    rows.push_back({(i * 37) % 101, i % 4 == 0 ? "C" : "D", "naam " + std::to_string((i * 13) % 17), "P", 1, i % 9 == 0,
                    lands[i % 4]});
  seed_rows(rows);
  auto expected = [&](bool by_name, const std::string& land) {
    std::vector<Row> d;
    for (const Row& r : rows)
      if (std::string(r.soort) == "D" && !r.vervallen && (land.empty() || rt::collate_nocase(r.land, land) == 0))
        d.push_back(r);
    std::stable_sort(d.begin(), d.end(), [&](const Row& a, const Row& b) {
      if (!by_name) return a.nummer < b.nummer;
      return rt::collate_nocase(a.naam, b.naam) < 0;
    });
    std::vector<int> out;
    for (const Row& r : d) out.push_back(r.nummer);
    return out;
  };
  struct Case {
    std::string land;
    int header;  // 0: the number tab
    std::string key;
  };
  const Case cases[] = {{"", 0, by_kind_number}, {"NL", 0, by_kind_number}, {"", 1, by_name}, {"nl", 1, by_country_and_name}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.land + " " + std::to_string(c.header));
    Options o;
    o.number_tab = true;
    o.land = c.land;
    o.keep_sort = false;
    auto run = start(o);
    Screen s = run.screen();
    s.resize_list("?List", 4);
    if (c.header) s.header_click("?List", c.header);
    EXPECT_EQ(key(), c.key);
    auto [down, up] = walk(s);
    EXPECT_EQ(down, expected(c.header != 0, c.land));
    EXPECT_EQ(up, down);
    s.press("?Sluiten");
    EXPECT_EQ(run.result(), Response::Completed);
  }
}

// A tab on an optional key of several components is read through a key after the kind only
// where the filter leaves out the rows the optional key leaves out (every component blank):
// the same rows in the same order either way. Where the tab's key itself leads with a
// component the filter fixes (one house number), it is read through a key that fixes more
// before the same rest (the kind and a country), from their own part of an index.
TEST_F(ListSortTest, AnOptionalTabKeyIsReadAfterTheKindWhereTheFilterLeavesOutItsBlankRows) {
  std::vector<Row> rows;
  const char* lands[] = {"NL", "BE", "nl", "DE"};
  for (int i = 1; i <= 40; ++i)
    rows.push_back({i, i % 3 == 0 ? "C" : "D", "naam", "P", 1 + i % 4, 0, lands[i % 4 == 1 ? 0 : i % 3]});
  rows.push_back({41, "D", "zonder", "P", 0, 0});  // no house number, in the optional key by its number
  rows.push_back({0, "D", "leeg", "P", 0, 0});     // blank in both components: outside the optional key
  seed_rows(rows);
  struct Case {
    int least, house;
    std::string land, key;
  };
  const Case cases[] = {{0, 0, "", "HuisKey"}, {2, 0, "", by_kind_house}, {0, 3, "", by_kind_house},
                        {0, 3, "nl", by_kind_house_land}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + std::to_string(c.least) + " " + std::to_string(c.house) + " " + c.land);
    std::vector<Row> d;
    for (const Row& r : rows)
      if (std::string(r.soort) == "D" && r.huisnummer >= c.least && (c.house == 0 || r.huisnummer == c.house) &&
          (c.land.empty() || rt::collate_nocase(r.land, c.land) == 0) && (r.huisnummer != 0 || r.nummer != 0))
        d.push_back(r);
    std::stable_sort(d.begin(), d.end(), [](const Row& a, const Row& b) {
      return a.huisnummer != b.huisnummer ? a.huisnummer < b.huisnummer : a.nummer > b.nummer;
    });
    std::vector<int> expected;
    for (const Row& r : d) expected.push_back(r.nummer);
    ASSERT_GT(expected.size(), 3u);
    Options o;
    o.house_tab = true;
    o.least_house = c.least;
    o.house = c.house;
    o.land = c.land;
    o.keep_sort = false;
    auto run = start(o);
    Screen s = run.screen();
    s.resize_list("?List", 3);
    EXPECT_EQ(key(), c.key);
    auto [down, up] = walk(s);
    EXPECT_EQ(down, expected);
    EXPECT_EQ(up, down);
    s.press("?Sluiten");
    EXPECT_EQ(run.result(), Response::Completed);
  }
}

TEST_F(ListSortTest, FilterAndRangeTakeTheirValuesAtEachApply) {
  seed_rows({{1, "D", "Appel", "A", 1, 0},
             {2, "D", "Bes", "B", 1, 1},
             {3, "C", "Citroen", "C", 1, 0},
             {4, "d", "Druif", "D", 1, 0},
             {5, "C", "Ei'; DELETE FROM LST001 --", "E", 1, 1}});
  auto numbers = [](const Screen& s) {
    std::vector<int> out;
    for (const auto& r : s.rows("?List")) out.push_back(std::stoi(r[0]));
    return out;
  };
  auto run = start({});
  Screen s = run.screen();
  struct Step {
    std::function<void()> act;
    std::vector<int> shown;
  };
  const Step steps[] = {
      {[] {}, {1, 4}},
      {[&] { s.check("?ToonVervallen", true); }, {1, 2, 4}},
      {[&] { s.press("?Soort"); }, {3, 5}},  // the parent moved on: the range follows
      {[&] { s.check("?ToonVervallen", false); }, {3}},
      {[&] { s.header_click("?List", 1, modifier::None); }, {3}},
      {[&] { s.press("?Soort"); }, {1, 4}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    EXPECT_EQ(numbers(s), steps[i].shown) << "step " << i;
  }
  EXPECT_EQ(key(), by_name);  // under the range, the name sort still has its key
  s.press("?Sluiten");
  run.result();
}

TEST_F(ListSortTest, CellsShowJoinedNamesComputedTextsIconsTooltipsAndSecondLines) {
  {
    LIJSTLAND land;
    FileManager f(land);
    ASSERT_EQ(f.open(), Severity::Benign);
    land.CODE = "NL";
    land.NAAM = "Nederland";
    ASSERT_EQ(f.insert(), Severity::Benign);
    f.close();
  }
  seed_rows({{1, "D", "Appel", "Almelo", 3, 0, "nl"}, {2, "D", "Bes", "Breda", 12, 1, "XX"}});
  auto run = start({});
  Screen s = run.screen();
  ASSERT_EQ(s.caption(), "Lijst") << s.message().text;
  s.check("?ToonVervallen", true);
  const ListData l = s.list("?List");
  ASSERT_EQ(l.rows.size(), 2u);
  struct Want {
    std::string address, code, name, second, tooltip;
    int icon;
  };
  const Want want[] = {{"Almelo 3", "nl", "Nederland", "nr 1", "", 0},
                       {"Breda 12", "XX", "", "nr 2", "Vervallen relatie 2", 1}};  // no such country: blank
  for (std::size_t r = 0; r < 2; ++r) {
    const auto& c = l.rows[r].cells;
    EXPECT_EQ(c[2].text, want[r].address);
    EXPECT_EQ(c[3].text, want[r].code);
    EXPECT_EQ(c[4].text, want[r].name);
    EXPECT_EQ(c[4].second_line, want[r].second);
    EXPECT_EQ(c[4].icon, want[r].icon);
    EXPECT_EQ(c[4].tooltip, want[r].tooltip);
  }
  s.press("?Sluiten");
  run.result();
}

// A joined name column sorts through the joined table's key on the name, group by group, so
// it pages by keyset as any key does; rows without a country come first.
TEST_F(ListSortTest, AJoinedNameColumnSortsGroupByGroupBothWays) {
  {
    LIJSTLAND land;
    FileManager f(land);
    ASSERT_EQ(f.open(), Severity::Benign);
    for (auto [code, naam] : {std::pair{"NL", "Nederland"}, {"BE", "België"}, {"DE", "Duitsland"}, {"FR", "Frankrijk"},
                              {"AT", "Oostenrijk"}}) {
      land.CODE = code;
      land.NAAM = naam;
      ASSERT_EQ(f.insert(), Severity::Benign);
    }
    f.close();
  }
  seed_rows({{1, "D", "a", "", 1, 0, "NL"}, {2, "D", "b", "", 1, 0, "BE"}, {3, "D", "c", "", 1, 0, ""},
             {4, "D", "d", "", 1, 0, "DE"}, {5, "D", "e", "", 1, 0, "nl"}, {6, "C", "f", "", 1, 0, "BE"},
             {7, "D", "g", "", 1, 0, "be"}, {8, "D", "h", "", 1, 0, "AT"}, {9, "D", "i", "", 1, 0, ""}});
  auto run = start({});
  Screen s = run.screen();
  s.resize_list("?List", 2);
  const std::vector<int> ascending = {3, 9, 2, 7, 4, 1, 5, 8};  // blank, België, Duitsland, Nederland, Oostenrijk
  s.header_click("?List", 4);
  EXPECT_EQ(key(), by_country);
  auto [down, up] = walk(s);
  EXPECT_EQ(down, ascending);
  EXPECT_EQ(up, ascending);
  s.header_click("?List", 4);
  std::tie(down, up) = walk(s);
  const std::vector<int> descending = {8, 5, 1, 4, 7, 2, 9, 3};
  EXPECT_EQ(down, descending);
  EXPECT_EQ(up, descending);
  s.press("?Sluiten");
  run.result();
}

TEST_F(ListSortTest, HeaderSortIsKeptOnlyWhereTheDeclarationSaysSo) {
  seed_rows({{1, "D", "Appel", "A", 1, 0}, {2, "D", "Bes", "B", 1, 0}});
  for (bool keep : {true, false}) {
    {
      auto run = start({.keep_sort = keep});
      Screen s = run.screen();
      s.header_click("?List", 1);
      s.header_click("?List", 1);
      EXPECT_EQ(s.rows("?List")[0][1], "Bes");
      s.press("?Sluiten");
      run.result();
    }
    auto run = start({.keep_sort = keep});
    Screen s = run.screen();
    EXPECT_EQ(s.list("?List").columns[1].sort, keep ? -1 : 0) << keep;
    EXPECT_EQ(s.rows("?List")[0][1], keep ? "Bes" : "Appel") << keep;
    s.press("?Sluiten");
    run.result();
  }
}

}  // namespace
}  // namespace rt::ui::fixture
