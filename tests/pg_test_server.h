#pragma once
// The PostgreSQL server of the storage tests. tools/test.sh starts a private one and names it
// in OVRIM_TEST_PG (a libpq connection string). Without it the postgres tests are skipped,
// with the reason, and the test program says so on its error output where it cannot be
// missed; in CI (CI=true) they fail instead, so that a missing server cannot pass for a green
// run. Every store of a test gets schemas of its own, dropped with the store, so tests may run
// at once against one database.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/data/pg_driver.h"
#include "tests/skip.h"

namespace rt::data::pg_test {

// The configured server, or false with the reason.
inline bool server(PgConfig& out, std::string& why) {
  const char* conninfo = std::getenv("OVRIM_TEST_PG");
  if (!conninfo || !*conninfo) {
    why = "OVRIM_TEST_PG is not set: no PostgreSQL server for the tests (tools/test.sh starts one)";
    return false;
  }
  if (!parse_pg_conninfo(conninfo, out, why)) {
    why = "OVRIM_TEST_PG cannot be read: " + why;
    return false;
  }
  return true;
}

// Skips the running test for want of a server; fails it in CI. Works from a helper: called
// during SetUp it keeps the test body from running either way.
inline void skip_without_server(const std::string& why) {
  if (ovtest::in_ci()) GTEST_FAIL() << why;
  static std::once_flag said;
  std::call_once(said, [&why] {
    std::fprintf(stderr, "*** SKIPPED: the tests against PostgreSQL: %s\n", why.c_str());
  });
  GTEST_SKIP() << why;
}

// A schema name no other test (of this or another process) uses.
inline std::string fresh_schema() {
  static const std::string run = [] {
    std::random_device rd;
    return "ovt" + std::to_string(rd()) + "x" + std::to_string(rd() % 100000);
  }();
  static std::atomic<int> n{0};
  return run + "n" + std::to_string(n++);
}

// Runs statements past the driver, on a connection of its own.
class RawConnection {
public:
  explicit RawConnection(const std::string& conninfo) : pg_(PQconnectdb(conninfo.c_str())) {
    PQsetNoticeProcessor(pg_, [](void*, const char*) {}, nullptr);
  }
  RawConnection() : RawConnection(std::getenv("OVRIM_TEST_PG") ? std::getenv("OVRIM_TEST_PG") : "") {}
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  ~RawConnection() { PQfinish(pg_); }
  bool ok() const { return PQstatus(pg_) == CONNECTION_OK; }
  // The first column of each row, as text; the error message as the only row on failure.
  std::vector<std::string> column(const std::string& sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    PGresult* r = PQexecParams(pg_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    std::vector<std::string> out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
      for (int i = 0; i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0), PQgetlength(r, i, 0));
    } else if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      out.emplace_back(std::string("error: ") + PQresultErrorMessage(r));
    }
    PQclear(r);
    return out;
  }
  std::string text(const std::string& sql, const std::vector<std::string>& params = {}) {
    auto rows = column(sql, params);
    return rows.empty() ? std::string() : rows[0];
  }
  PGconn* get() const { return pg_; }

private:
  PGconn* pg_;
};

// Drops a store's schema and its administrations' schemas.
inline void drop_schemas(const std::string& schema) {
  RawConnection raw;
  if (!raw.ok()) return;
  for (const auto& name : raw.column(
           "SELECT nspname FROM pg_namespace WHERE nspname = $1 OR left(nspname, length($1) + 1) = $1 || '_'",
           {schema}))
    raw.column("DROP SCHEMA \"" + name + "\" CASCADE");
}

// Drops a database of the tests, with whatever connections are still on it.
inline void drop_database(const std::string& database) {
  RawConnection raw;
  if (raw.ok()) raw.column("DROP DATABASE IF EXISTS \"" + database + "\" WITH (FORCE)");
}

// A store on the test server in schemas of its own, which go with it; or in a database of its
// own (`own_database`), which goes with it unless it is kept to be copied (keep()).
class TestStore final : public Store {
public:
  explicit TestStore(PgConfig config, bool own_database = false)
      : schema_(config.schema), database_(own_database ? config.database : std::string()),
        store_(std::make_unique<PgStore>(std::move(config))) {}
  ~TestStore() override {
    store_.reset();
    if (database_.empty())
      drop_schemas(schema_);
    else if (!kept_)
      drop_database(database_);
  }
  std::string_view driver_name() const override { return store_->driver_name(); }
  Connection& connection() override { return store_->connection(); }
  const PgConfig& config() const { return store_->config(); }
  // The database stays when the store goes, for stores copied from it (make_store_copy); whoever
  // keeps it drops it. Only for a store in a database of its own.
  void keep() { kept_ = !database_.empty(); }

private:
  std::string schema_;
  std::string database_;
  bool kept_ = false;
  std::unique_ptr<PgStore> store_;
};

// A fresh store for one test, or null after skip_without_server().
inline std::unique_ptr<TestStore> make_store() {
  PgConfig config;
  std::string why;
  if (!server(config, why)) {
    skip_without_server(why);
    return nullptr;
  }
  config.schema = fresh_schema();
  return std::make_unique<TestStore>(std::move(config));
}

// A fresh store in a new database of its own, made from `copy_of` (a database no one is connected
// to, with the store's schemas named `schema`) or, where that is empty, from nothing: null, with
// the test failed, when the server cannot make it; null after skip_without_server() without a
// server. The server copies a database as files, much quicker than the tables and records of a
// test's world are made again.
inline std::unique_ptr<TestStore> make_store_copy(const std::string& copy_of = {}, const std::string& schema = {}) {
  PgConfig config;
  std::string why;
  if (!server(config, why)) {
    skip_without_server(why);
    return nullptr;
  }
  config.schema = schema.empty() ? fresh_schema() : schema;
  config.database = fresh_schema() + "d";
  RawConnection raw;
  const std::vector<std::string> made =
      raw.column("CREATE DATABASE \"" + config.database + "\" ENCODING 'UTF8' TEMPLATE " +
                 (copy_of.empty() ? std::string("template0") : "\"" + copy_of + "\""));
  if (!made.empty()) {
    ADD_FAILURE() << "CREATE DATABASE: " << (made[0].empty() ? std::string("no connection") : made[0]);
    return nullptr;
  }
  return std::make_unique<TestStore>(std::move(config), true);
}

}  // namespace rt::data::pg_test
