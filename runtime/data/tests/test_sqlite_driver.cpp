#include "runtime/data/sqlite_driver.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "runtime/data/tests/driver_conformance.h"

namespace rt::data {
namespace {

using conformance::TESTART;
using conformance::TESTGRP;
namespace fs = std::filesystem;

// Every store of this program gets a folder of its own below one temporary folder, which
// goes when the program ends.
struct TempRoot {
  fs::path path = fs::temp_directory_path() / ("ovrim-sqlite-" + std::to_string(::getpid()));
  ~TempRoot() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

fs::path fresh_folder() {
  static TempRoot root;
  static std::atomic<int> n{0};
  return root.path / std::to_string(n++);
}

// Opens a database file directly, past the driver, to see what it wrote.
struct RawDb {
  explicit RawDb(const fs::path& file) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
  }
  ~RawDb() { sqlite3_close(db); }
  std::string text(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }
  sqlite3* db = nullptr;
};

}  // namespace

namespace conformance {
INSTANTIATE_TEST_SUITE_P(
    Sqlite, DriverConformance,
    ::testing::Values(StoreFactory{"sqlite", [] { return std::make_unique<SqliteStore>(fresh_folder()); }}),
    store_factory_name);
}

namespace {

class SqliteDriver : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(conn().open(def, conformance::items_file, true, items), Status::Ok) << conn().last_error();
  }
  Connection& conn() { return store->connection(); }
  RowId insert(TableStore& t, std::int64_t nummer) {
    TESTART r;
    r.NUMMER = nummer;
    RowId id = 0;
    EXPECT_EQ(t.insert(r, id), Status::Ok) << conn().last_error();
    return id;
  }

  fs::path folder = fresh_folder();
  std::unique_ptr<SqliteStore> store = std::make_unique<SqliteStore>(folder);
  const TableDef& def = TESTART::definition();
  std::unique_ptr<TableStore> items;
};

TEST_F(SqliteDriver, FileNamesPickTheDatabaseFile) {
  std::unique_ptr<TableStore> other, groups;
  ASSERT_EQ(conn().open(def, "/002/TESTART", true, other), Status::Ok);
  ASSERT_EQ(conn().open(TESTGRP::definition(), "TESTGRP", true, groups), Status::Ok);
  insert(*items, 1);
  insert(*other, 2);
  insert(*other, 3);
  EXPECT_EQ(RawDb(folder / "001" / "ovrim.db").text("SELECT count(*) FROM TESTART"), "1");
  EXPECT_EQ(RawDb(folder / "002" / "ovrim.db").text("SELECT count(*) FROM TESTART"), "2");
  EXPECT_EQ(RawDb(folder / "ovrim.db").text("SELECT count(*) FROM TESTGRP"), "0");
  EXPECT_EQ(RawDb(folder / "001" / "ovrim.db").text("PRAGMA journal_mode"), "wal");

  // Another database file name, as a store may be configured with.
  fs::path elsewhere = fresh_folder();
  SqliteStore named(elsewhere, "andere.db");
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(named.connection().open(def, "TESTART", true, t), Status::Ok);
  EXPECT_TRUE(fs::exists(elsewhere / "andere.db"));
}

TEST_F(SqliteDriver, KeyOrderComesFromTheKeysIndex) {
  std::unique_ptr<TableStore> groups;
  ASSERT_EQ(conn().open(TESTGRP::definition(), "TESTGRP", true, groups), Status::Ok);
  for (int i = 1; i <= 50; ++i) insert(*items, i);
  TESTART position;
  position.NAAM = "m";
  position.GROEP = 2;
  const int nummer = conformance::field_index(def, "NUMMER"), groep = conformance::field_index(def, "GROEP");
  for (const auto& key : def.keys)
    for (bool backward : {false, true})
      for (int from : {0, 1, 2}) {  // start, at key values, after a row
        ReadSpec spec;
        spec.key = &key;
        spec.backward = backward;
        spec.from = from ? &position : nullptr;
        spec.from_row = from == 2 ? 7 : 0;
        spec.limit = 50;
        spec.conditions.push_back({0, nummer, Condition::Op::Gt, std::int64_t{3}});
        spec.conditions.push_back({0, groep, Condition::Op::Eq, std::int64_t{2}});
        spec.joins.push_back({groups.get(), 0, {groep}, {conformance::field_index(TESTGRP::definition(), "GROEP")}, true});
        std::string plan = sqlite_query_plan(*items, spec);
        std::string where = key.name + (backward ? " backward" : "") + " from " + std::to_string(from) + "\n" + plan;
        EXPECT_NE(plan.find("INDEX TESTART$" + key.name), std::string::npos) << where;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << where;
        EXPECT_NE(plan.find("SEARCH t1 USING INDEX TESTGRP$GroepKey"), std::string::npos) << where;
      }
  // Without a key order, a filled-in value of an OPT key's field is found through that key.
  ReadSpec spec;
  spec.conditions.push_back({0, nummer, Condition::Op::Eq, std::int64_t{12}});
  EXPECT_NE(sqlite_query_plan(*items, spec).find("SEARCH t0 USING INDEX TESTART$NummerKey (NUMMER=?)"),
            std::string::npos)
      << sqlite_query_plan(*items, spec);
}

// The dictionary may gain fields and keys; an existing table gets the new columns (0 and
// blank for the rows it has) and the new indexes.
struct TESTART_V1 : rt::Table<TESTART_V1> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "TESTART";
    i.prefix = "TST";
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT};
};

TEST_F(SqliteDriver, ExistingTablesGainNewColumnsAndIndexes) {
  std::unique_ptr<TableStore> old;
  ASSERT_EQ(conn().open(TESTART_V1::definition(), "\\003\\TESTART", true, old), Status::Ok);
  TESTART_V1 v1;
  v1.NUMMER = 5;
  v1.NAAM = "Oud";
  RowId id = 0;
  ASSERT_EQ(old->insert(v1, id), Status::Ok);
  old.reset();

  std::unique_ptr<TableStore> now;
  ASSERT_EQ(conn().open(def, "\\003\\TESTART", true, now), Status::Ok) << conn().last_error();
  TESTART r;
  ASSERT_EQ(now->get(id, r), Status::Ok);
  EXPECT_EQ(r.NUMMER.value(), 5);
  EXPECT_EQ(r.NAAM.str(), "Oud");
  EXPECT_TRUE(r.BEDRAG.value().is_zero());
  EXPECT_EQ(r.NOTITIE.str(), "");
  r.NUMMER = 6;
  r.NAAM = "OUD";
  EXPECT_EQ(now->insert(r, id), Status::DuplicateKey);  // NaamKey exists now
}

TEST_F(SqliteDriver, StoreMayGoWhileAnotherThreadKeepsItsConnection) {
  std::promise<void> opened, gone;
  std::unique_ptr<TableStore> left_behind;
  std::thread worker([&, &s = *store] {
    Connection& c = s.connection();
    std::unique_ptr<TableStore> t;
    EXPECT_EQ(c.open(def, conformance::items_file, true, t), Status::Ok);
    EXPECT_EQ(c.open(def, conformance::items_file, true, left_behind), Status::Ok);
    opened.set_value();
    gone.get_future().wait();
    TESTART r;
    RowId id = 0;
    EXPECT_EQ(t->insert(r, id), Status::Ok);  // the connection outlives the store
    std::int64_t n = 0;
    EXPECT_EQ(t->count(n), Status::Ok);
    EXPECT_EQ(n, 1);
  });
  opened.get_future().wait();
  items.reset();
  store.reset();
  gone.set_value();
  worker.join();
  // A table whose thread has ended answers, without touching the closed connection.
  std::int64_t n = 0;
  EXPECT_EQ(left_behind->count(n), Status::NotOpen);
}

TEST_F(SqliteDriver, OneConnectionReachesMoreFoldersThanCanBeAttachedAtOnce) {
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 15; ++i) {
      std::unique_ptr<TableStore> t;
      ASSERT_EQ(conn().open(def, "\\M" + std::to_string(i) + "\\TESTART", true, t), Status::Ok)
          << i << ": " << conn().last_error();
      insert(*t, round + 1);
      std::int64_t n = 0;
      ASSERT_EQ(t->count(n), Status::Ok);
      EXPECT_EQ(n, round + 1);
    }
}

}  // namespace
}  // namespace rt::data
