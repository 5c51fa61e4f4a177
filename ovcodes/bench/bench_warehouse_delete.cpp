// Deleting a warehouse with 200,000 document lines: the delete as the form runs it (the stock
// check, the question, and one transaction that detaches every line behind the progress window,
// checking each again as it goes, and deletes the warehouse), against the same updates as hand-written prepared
// statements in one transaction on the same table. Prints both times and their ratio; on
// PostgreSQL too when OVRIM_TEST_PG names a server.
//
//   build/ovcodes/bench_warehouse_delete [--lines N]
//
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h) makes it 2,000 lines unless --lines says otherwise.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/trade/magazijn.h"
#include "runtime/data/pg_driver.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/transaction.h"
#include "tests/bench_size.h"
#include "tests/pg_test_server.h"

namespace ovcodes::testing {
namespace {

using Clock = std::chrono::steady_clock;

int g_lines = ovtest::bench_size(200000, 2000);

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class WarehouseDeleteBench : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    // A delete of many lines outlasts the driver's usual wait.
    driver_.reset();  // the one it replaces hands the message boxes back as it goes
    driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(30));
  }

  // Warehouse `number` with `g_lines` booked lines, twenty per article, balanced (ten in, ten out).
  void seed(int number) {
    ASSERT_EQ(Access::MAGAZIJN->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    {
      rt::Transaction tx({Access::MAGAZIJN, Access::REGEL});
      ASSERT_EQ(tx.status(), rt::data::Status::Ok);
      MAG.clear();
      MAG.NUMMER = number;
      MAG.NAAM = "Hal " + std::to_string(number);
      rt::data::RowId id = 0;
      ASSERT_EQ(Access::MAGAZIJN->table_store()->insert(MAG, id), rt::data::Status::Ok);
      for (int i = 0; i < g_lines; ++i) {
        REG.clear();
        REG.MAGAZIJN = number;
        REG.ARTIKEL = "A" + std::to_string(100000 + i / 20);
        REG.GELEVERD = 1;
        REG.MAGAZIJNDATUM = 46000;
        // Lines of their own documents (the line keys are unique), half in, half out.
        const int document = number * 1000000 + 1 + i;
        if (i % 2 == 1) REG.INKOOPID = document;
        else REG.REPARATIE = document;
        ASSERT_EQ(Access::REGEL->table_store()->insert(REG, id), rt::data::Status::Ok);
      }
      ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
    }
    Access::REGEL->close();
    Access::MAGAZIJN->close();
  }

  double ours(int number) {
    const Clock::time_point start = Clock::now();
    auto run = driver_->start("UpdateMagazijn", [number] {
      Relate::MAGAZIJN->open();
      MAG.NUMMER = number;
      Access::MAGAZIJN->fetch(MAG.NummerKey);
      GLOBALREQUEST = 3;
      UpdateMagazijn();
      const int response = GLOBALRESPONSE;
      Relate::MAGAZIJN->close();
      return response;
    });
    run.screen().answer(rt::MessageAnswer::Yes);  // "Doorgaan?"
    EXPECT_EQ(run.result(), 1);
    return seconds_since(start);
  }

  void report(const char* store, double our, double raw) {
    std::printf("%s, %d lines: ours %.3f s, raw prepared statements %.3f s, ratio %.2f (aim <= 2)\n", store,
                g_lines, our, raw, our / raw);
  }
};

// The table's SQL name in the store: the name whose last part is the table's label.
std::string sqlite_table(sqlite3* db, const std::string& label) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &s, nullptr);
  std::string found;
  while (sqlite3_step(s) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (std::getenv("BENCH_TRACE")) std::printf("table %s\n", name.c_str());
    if (name.size() >= label.size() && name.compare(name.size() - label.size(), label.size(), label) == 0 &&
        (name.size() == label.size() || !std::isalpha(static_cast<unsigned char>(name[name.size() - label.size() - 1]))))
      found = name;
  }
  sqlite3_finalize(s);
  return found;
}

double raw_sqlite(const std::filesystem::path& folder, int number) {
  // The database file of the administration's tables, somewhere under the store's folder.
  sqlite3* db = nullptr;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".db") continue;
    sqlite3* candidate = nullptr;
    if (sqlite3_open_v2(entry.path().c_str(), &candidate, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK &&
        !sqlite_table(candidate, "REGEL").empty()) {
      db = candidate;
      break;
    }
    sqlite3_close_v2(candidate);
  }
  EXPECT_NE(db, nullptr);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  const std::string lines = "\"" + sqlite_table(db, "REGEL") + "\"";
  const std::string warehouses = "\"" + sqlite_table(db, "MAGAZIJN") + "\"";
  sqlite3_stmt *select = nullptr, *update = nullptr, *remove = nullptr;
  sqlite3_prepare_v3(db, ("SELECT rowid FROM " + lines + " WHERE MAGAZIJN = ?").c_str(), -1, 0, &select, nullptr);
  sqlite3_prepare_v3(db, ("UPDATE " + lines + " SET MAGAZIJN = 0 WHERE rowid = ?").c_str(), -1, 0, &update, nullptr);
  sqlite3_prepare_v3(db, ("DELETE FROM " + warehouses + " WHERE NUMMER = ?").c_str(), -1, 0, &remove, nullptr);
  EXPECT_NE(select, nullptr);
  EXPECT_NE(update, nullptr);
  const Clock::time_point start = Clock::now();
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  std::vector<sqlite3_int64> rows;
  sqlite3_bind_int(select, 1, number);
  while (sqlite3_step(select) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(select, 0));
  for (sqlite3_int64 row : rows) {
    sqlite3_bind_int64(update, 1, row);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    sqlite3_reset(update);
  }
  sqlite3_bind_int(remove, 1, number);
  EXPECT_EQ(sqlite3_step(remove), SQLITE_DONE);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double took = seconds_since(start);
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(g_lines));
  sqlite3_finalize(select);
  sqlite3_finalize(update);
  sqlite3_finalize(remove);
  sqlite3_close_v2(db);
  return took;
}

// The reading of the warehouse's lines that the delete makes before the question.
double stock_check(int number) {
  const Clock::time_point start = Clock::now();
  WarehouseLines lines;
  EXPECT_TRUE(read_warehouse_lines(static_cast<std::uint8_t>(number), lines));
  EXPECT_FALSE(lines.stock);
  const double took = seconds_since(start);
  std::printf("  of which the stock check before the question: %.3f s\n", took);
  return took;
}

TEST_F(WarehouseDeleteBench, SQLite) {
  seed(5);
  stock_check(5);
  const double our = ours(5);
  seed(7);
  const double raw = raw_sqlite(folder_, 7);
  report("SQLite", our, raw);
}

double raw_postgres(const std::string& conninfo, const std::string& schema, int number) {
  PGconn* pg = PQconnectdb(conninfo.c_str());
  EXPECT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
  auto exec = [pg](const std::string& sql) {
    PGresult* r = PQexec(pg, sql.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK) << PQerrorMessage(pg);
    return r;
  };
  // The tables of the administration: the schema's tables whose names end in the labels.
  auto table = [&](const char* label) {
    PGresult* r = exec("SELECT table_schema || '.' || quote_ident(table_name) FROM information_schema.tables "
                       "WHERE table_schema LIKE '" + schema + "%' AND upper(table_name) ~ '(^|[^A-Z])" + label + "$'");
    std::string name = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return name;
  };
  const std::string lines = table("REGEL"), warehouses = table("MAGAZIJN");
  PQclear(exec("PREPARE sel(int8) AS SELECT ctid::text FROM " + lines + " WHERE \"MAGAZIJN\" = $1"));
  PQclear(exec("PREPARE upd(text) AS UPDATE " + lines + " SET \"MAGAZIJN\" = 0 WHERE ctid = $1::tid"));
  PQclear(exec("PREPARE del(int8) AS DELETE FROM " + warehouses + " WHERE \"NUMMER\" = $1"));
  const Clock::time_point start = Clock::now();
  PQclear(exec("BEGIN"));
  PGresult* rows = exec("EXECUTE sel(" + std::to_string(number) + ")");
  const int n = PQntuples(rows);
  for (int i = 0; i < n; ++i) {
    const char* values[] = {PQgetvalue(rows, i, 0)};
    PGresult* r = PQexecPrepared(pg, "upd", 1, values, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(pg);
    PQclear(r);
  }
  PQclear(rows);
  PQclear(exec("EXECUTE del(" + std::to_string(number) + ")"));
  PQclear(exec("COMMIT"));
  const double took = seconds_since(start);
  EXPECT_EQ(n, g_lines);
  PQfinish(pg);
  return took;
}

TEST_F(WarehouseDeleteBench, PostgreSQL) {
  if (std::getenv("OVRIM_TEST_PG") == nullptr) GTEST_SKIP() << "OVRIM_TEST_PG is not set";
  if (!use_data_server()) return;
  seed(5);
  stock_check(5);
  const double our = ours(5);
  seed(7);
  const double raw = raw_postgres(std::getenv("OVRIM_TEST_PG"), data_server_schema_, 7);
  report("PostgreSQL", our, raw);
}

}  // namespace
}  // namespace ovcodes::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--lines") ovcodes::testing::g_lines = std::atoi(argv[i + 1]);
  return RUN_ALL_TESTS();
}
