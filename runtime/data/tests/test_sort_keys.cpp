// Sorts that lists declare become keys of their table: both drivers keep an index for them,
// holding every row (blanks too), and read them by keyset under a fixed leading filter.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/driver_conformance.h"
#include "tests/pg_test_server.h"

namespace rt::data {
namespace {

struct SORTREL : rt::Table<SORTREL> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "SORTREL";
    i.prefix = "SRL";
    i.file_name = [] { return std::string("SORTREL"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<1> SOORT{this, "SOORT"};
  rt::Str<30> NAAM{this, "NAAM"};
  rt::Str<20> PLAATS{this, "PLAATS"};
  rt::Long HUISNUMMER{this, "HUISNUMMER"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
  rt::Key SoortKey{this, "SoortKey", {SOORT, NUMMER}, rt::key::DUP | rt::key::NOCASE};
};

// As a library declares its lists' sorts: before any table is opened.
const std::string by_name = rt::declare_sort_key("SORTREL", {"SOORT", "NAAM"});
const std::string by_place = rt::declare_sort_key("SortRel", {"SRL:Soort", "Plaats", "Huisnummer"});
const std::string served = rt::declare_sort_key("SORTREL", {"SOORT"});          // SoortKey holds it
const std::string again = rt::declare_sort_key("SORTREL", {"soort", "naam"});   // the same sort
// The newest first within a place, as a tab on a date shows a status key's order.
const std::string newest = rt::declare_sort_key("SORTREL", {"PLAATS", "SOORT", "-NUMMER"});

TEST(DeclaredSortKeys, BecomeKeysThatHoldEveryRow) {
  const TableDef& def = SORTREL::definition();
  EXPECT_EQ(by_name, "SortSOORT_NAAM");
  EXPECT_EQ(again, by_name);
  std::vector<std::string> names;
  for (const KeyDef& k : def.keys) names.push_back(k.name);
  EXPECT_EQ(names, (std::vector<std::string>{"NummerKey", "SoortKey", "SortSOORT_NAAM",
                                             "SortSOORT_PLAATS_HUISNUMMER", "SortPLAATS_SOORT_NUMMER_DESC"}));
  const KeyDef& descending = *def.find_key(newest);
  ASSERT_EQ(descending.parts.size(), 3u);
  EXPECT_FALSE(descending.parts[1].descending);
  EXPECT_TRUE(descending.parts[2].descending);
  const KeyDef& k = *def.find_key(by_place);
  EXPECT_EQ(k.index, 3);
  EXPECT_FALSE(k.unique());
  EXPECT_FALSE(k.optional());
  EXPECT_TRUE(k.nocase());
  // Too late once the definition is built: the key could never reach the store.
  EXPECT_THROW(rt::declare_sort_key("SORTREL", {"NAAM"}), std::logic_error);
  EXPECT_NO_THROW(rt::declare_sort_key("SORTREL", {"SOORT", "NAAM"}));
}

struct Factory {
  std::string name;
  std::function<std::unique_ptr<Store>()> make;
  // The names of the indexes the store holds for the table.
  std::function<std::vector<std::string>(Store&)> indexes;
};
void PrintTo(const Factory& f, std::ostream* os) { *os << f.name; }

class SortKeyStore : public ::testing::TestWithParam<Factory> {
protected:
  void SetUp() override {
    store_ = GetParam().make();
    if (!store_) return;
    ASSERT_EQ(store_->connection().open(SORTREL::definition(), "SORTREL", true, table_), Status::Ok)
        << store_->connection().last_error();
  }
  void add(int nummer, const char* soort, const char* naam, const char* plaats, int huisnummer) {
    SORTREL r;
    r.NUMMER = nummer;
    r.SOORT = soort;
    r.NAAM = naam;
    r.PLAATS = plaats;
    r.HUISNUMMER = huisnummer;
    RowId id = 0;
    ASSERT_EQ(table_->insert(r, id), Status::Ok) << store_->connection().last_error();
  }
  // The numbers of every row of kind `soort` in the key's order, read `n` at a time by
  // keyset, forward or backward; `joined`: each with the row its house number names (the
  // table joined to itself), which must come with it.
  std::vector<int> pages(const std::string& key, const char* soort, int n, bool backward, bool joined = false) {
    const TableDef& def = SORTREL::definition();
    ReadSpec spec;
    spec.key = def.find_key(key);
    spec.backward = backward;
    SORTREL kind;
    kind.SOORT = soort;
    spec.conditions = {equal_to(0, 1, kind.SOORT, true)};
    spec.limit = n;
    if (joined) spec.joins.push_back({table_.get(), 0, {4}, {0}});
    std::vector<int> out;
    std::unique_ptr<Record> at;
    for (int guard = 0; guard < 100; ++guard) {
      Page page;
      EXPECT_EQ(table_->read(spec, page), Status::Ok) << store_->connection().last_error();
      for (int i = 0; i < page.count; ++i) out.push_back(static_cast<int>(page.rows[i]->field(1).get_int()));
      for (int i = 0; joined && i < page.count; ++i) {
        const std::int64_t house = page.rows[i]->field(5).get_int();
        const bool found = house >= 1 && house <= 8;
        EXPECT_EQ(page.joined_ids[0][i] != 0, found) << "row " << out[out.size() - page.count + i];
        if (found) {
          EXPECT_EQ(page.joined[0][i]->field(1).get_int(), house);
        }
      }
      if (page.count < n) break;
      at = page.rows[static_cast<std::size_t>(page.count - 1)]->clone();
      spec.from = at.get();
      spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
      spec.inclusive = false;
    }
    return out;
  }

  std::unique_ptr<Store> store_;
  std::unique_ptr<TableStore> table_;
};

TEST_P(SortKeyStore, IndexesEveryRowAndPagesUnderTheFixedKind) {
  if (!store_) return;
  const std::vector<std::string> have = GetParam().indexes(*store_);
  for (const std::string& key : {by_name, by_place, newest})
    EXPECT_TRUE(std::any_of(have.begin(), have.end(), [&](const std::string& i) { return rt::upper(i).find(rt::upper(key)) != std::string::npos; }))
        << key << " has no index";

  add(1, "D", "jansen", "Zwolle", 12);
  add(2, "C", "Aalders", "Almelo", 1);
  add(3, "D", "", "", 0);  // blanks are in the list too
  add(4, "d", "Bakker", "almelo", 7);
  add(5, "D", "Jansen", "Almelo", 3);
  add(6, "D", "Élan", "Zwolle", 2);
  add(7, "C", "Zeeman", "Zwolle", 1);
  add(8, "D", "bakker", "Almelo", 7);

  struct Case {
    const std::string& key;
    std::vector<int> order;
  };
  // Names without case, accents right after their letter, ties by row; places then numbers.
  for (const Case& c : {Case{by_name, {3, 4, 8, 6, 1, 5}}, Case{by_place, {3, 5, 4, 8, 6, 1}}}) {
    for (int n : {1, 2, 4, 10}) {
      EXPECT_EQ(pages(c.key, "D", n, false), c.order) << c.key << " by " << n;
      std::vector<int> reversed(c.order.rbegin(), c.order.rend());
      EXPECT_EQ(pages(c.key, "D", n, true), reversed) << c.key << " backward by " << n;
    }
  }
  EXPECT_EQ(pages(by_name, "C", 1, false), (std::vector<int>{2, 7}));
  // A key read partly descending: a page from a position is several branches, on the data
  // server one statement that joins the other table to the page they found.
  const std::vector<int> by_newest = {3, 8, 5, 4, 6, 1};
  for (int n : {1, 2, 4, 10}) {
    EXPECT_EQ(pages(newest, "D", n, false, true), by_newest) << "by " << n;
    EXPECT_EQ(pages(newest, "D", n, true, true), std::vector<int>(by_newest.rbegin(), by_newest.rend()))
        << "backward by " << n;
  }
}

std::vector<std::string> sqlite_indexes(Store& store) {
  std::vector<std::string> out;
  const auto file = dynamic_cast<SqliteStore&>(store).folder() / "ovrim.db";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index'", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

std::vector<std::string> pg_indexes(Store& store) {
  pg_test::RawConnection raw;
  return raw.column("SELECT indexname FROM pg_indexes WHERE schemaname = $1",
                    {dynamic_cast<pg_test::TestStore&>(store).config().schema});
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, SortKeyStore,
    ::testing::Values(Factory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); },
                              sqlite_indexes},
                      Factory{"postgres", []() -> std::unique_ptr<Store> { return pg_test::make_store(); }, pg_indexes}),
    [](const ::testing::TestParamInfo<Factory>& info) { return info.param.name; });

}  // namespace
}  // namespace rt::data
