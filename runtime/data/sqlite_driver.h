#pragma once
// The embedded storage driver: tables in SQLite database files below one data folder.
//
// A table's file name picks its database file: "\001\REL001" (or "/001/REL001") is table
// REL001 in <folder>/001/<db_file>, a bare "POSTCODE" is table POSTCODE in <folder>/<db_file>.
// Each thread has its own connection; the database files a thread uses are attached to it,
// so one transaction and one join span all tables of that thread. Files beyond what SQLite
// attaches to one connection, all in use at once, go to further connections that the thread's
// connection takes along in its transactions; a join needs both tables on one of them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/data/driver.h"

namespace rt::data {

namespace sqlite_detail {
struct StoreConfig;
}

class SqliteStore final : public Store {
public:
  explicit SqliteStore(std::filesystem::path folder, std::string db_file = "ovrim.db");
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::string_view driver_name() const override { return "sqlite"; }
  Connection& connection() override;
  const std::filesystem::path& folder() const;

private:
  std::shared_ptr<const sqlite_detail::StoreConfig> config_;
};

// The plan SQLite chooses for the first statement of a read on a table of this driver
// (EXPLAIN QUERY PLAN, one step a line), so that tests can see that key order comes from the
// key's index and not from sorting. A table of another driver gives an empty text.
std::string sqlite_query_plan(TableStore& table, const ReadSpec& spec);
// The plan of the statement that sums field `field` (0-based) over the rows of a read, so that
// tests can see a key that carries the field answer from its index alone ("COVERING INDEX").
std::string sqlite_sum_plan(TableStore& table, const ReadSpec& spec, int field);
// The same for the statement that sums figures (TableStore::sum_figures).
std::string sqlite_sum_figures_plan(TableStore& table, const ReadSpec& spec, std::span<const SumFigure> figures);
// The steps SQLite's machine took in the table's reads so far (SQLITE_STMTSTATUS_VM_STEP),
// so that tests can see a read seek where it starts instead of walking there. A table of
// another driver gives 0.
std::int64_t sqlite_read_steps(TableStore& table);
// How often the table's reads so far found their prepared statement expired and SQLite
// prepared it again (SQLITE_STMTSTATUS_REPREPARE): a statement whose plan may hang on a
// bound value is prepared anew at every bind, so that tests can see a read keep its plan.
// A table of another driver gives 0.
std::int64_t sqlite_read_reprepares(TableStore& table);
// The checkpoints of WAL files that the process's checkpointing thread has done so far, so
// that tests can see the commits hand their files over.
std::uint64_t sqlite_background_checkpoints();

}  // namespace rt::data
