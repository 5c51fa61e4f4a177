#pragma once
// Inside the sqlite driver; included by its own .cpp files only.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/core/platform.h"
#include "runtime/data/read_check.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/statements.h"

namespace rt::data::sqlite_detail {

// The code page order that NOCASE indexes had before they held sort forms: only indexes of
// files made then name it, until their table is rebuilt on opening.
inline constexpr const char* nocase_collation = "OVNOCASE";
// NOCASE order (rt::collate_nocase) of texts without a sort column, ovsortkey(text):
// rt::nocase_sort_key (joins through a NOCASE key), and ovupper(text): rt::upper
// (searching), for statements only; never in a file's schema, so that the stock shell can
// read and check every file.
inline constexpr const char* order_collation = "OVORDER";
inline constexpr const char* sort_function = "ovsortkey";
inline constexpr const char* upper_function = "ovupper";
// The table of each database file that keeps each table's definition (table_definition).
inline constexpr const char* definitions_table = "_ovrim_tables";
// How long a single statement outside a transaction waits for another writer.
inline constexpr int statement_wait_ms = 5000;

// An owned prepared statement.
class Stmt {
public:
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt(Stmt&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Stmt& operator=(Stmt&& o) noexcept {
    if (this != &o) {
      sqlite3_finalize(s_);
      s_ = std::exchange(o.s_, nullptr);
    }
    return *this;
  }
  ~Stmt() { sqlite3_finalize(s_); }
  sqlite3_stmt* get() const { return s_; }
  sqlite3_stmt** out() { return &s_; }
  explicit operator bool() const { return s_ != nullptr; }

private:
  sqlite3_stmt* s_ = nullptr;
};

// Resets a statement when the scope ends: a statement left stepping would keep its read
// snapshot (and block DETACH and DROP) until the next use.
class ResetOnExit {
public:
  explicit ResetOnExit(sqlite3_stmt* s) : s_(s) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() { sqlite3_reset(s_); }

private:
  sqlite3_stmt* s_;
};

// What every connection of one store shares. Connections keep it alive, so a store may go
// while threads still hold their connections.
struct StoreConfig {
  std::filesystem::path folder;
  std::string db_file;
  std::uint64_t id = 0;  // never reused, unlike the store's address
};

// A table's file name taken apart: the folder below the data folder ("001", '/'-separated,
// empty for the data folder itself) and the SQL table name (upper case).
struct TableName {
  std::string dir;
  std::string table;
};
bool parse_table_name(std::string_view file_name, TableName& out);

// SQL pieces of the schema; the statements are the shared builder's (statements.h).
std::string index_name(const std::string& table, const KeyDef& key);
const SqlDialect& dialect();

// One database file on a connection.
struct Schema {
  std::string dir;    // as in TableName
  std::string alias;  // "main", or the alias it is attached under
  std::string path;   // absolute path of the database file: the identity of its rows' holds
  int users = 0;      // open tables; an unused attached file may be detached
  std::string wal_file;  // as the checkpointer knows it (wal::opened); empty: not told
};

// A table as holds know it: its database file and its SQL name.
struct HoldTable {
  std::string db_path;
  std::string table;
  auto operator<=>(const HoldTable&) const = default;
};

// Held rows of the whole process, by table and row id; a row is held by one connection. So
// that other processes (a second copy of the program, another workstation on the same
// folder) see it too, a held row also locks one byte of a lock file beside its database
// file, chosen by a hash of table and row id, for as long as any connection of this process
// holds it. The system lets those bytes go when the process ends, however it ends.
class HoldRegistry {
public:
  static HoldRegistry& instance();
  // A stable pointer that stands for the table in the registry.
  const HoldTable* intern(const std::string& db_path, const std::string& table);
  // Ok; RecordLocked while another connection or process holds the row; StoreError, with
  // the reason in `error`, when the lock file cannot be used.
  Status hold(const HoldTable* table, RowId id, std::uint64_t owner, std::string& error);
  void release(const HoldTable* table, RowId id, std::uint64_t owner);
  void release_all(std::uint64_t owner);
  // Whether a connection other than `owner`, of this process or another, holds the row; asked
  // without taking it. RecordLocked when one does, Ok when none does; StoreError, with the
  // reason in `error`, when the lock file cannot be asked.
  Status held_elsewhere(const HoldTable* table, RowId id, std::uint64_t owner, std::string& error);

  // The lock file of a database file, and the byte of it that stands for a row. Every copy
  // of the program must agree on both, whatever its system.
  static std::filesystem::path lock_file(const std::string& db_path);
  static std::uint64_t lock_offset(std::string_view table, RowId id);

private:
  struct LockFile {
    std::unique_ptr<rt::ByteLocks> locks;
    std::map<std::uint64_t, int> bytes;  // locked bytes, by how many held rows share each
  };
  struct Held {
    std::uint64_t owner;
    std::uint64_t offset;
  };
  void unlock(const HoldTable* table, std::uint64_t offset);

  std::mutex mutex_;
  std::set<HoldTable> tables_;
  std::map<std::string, LockFile> files_;  // by database path; open only while rows are held
  std::map<std::pair<const HoldTable*, RowId>, Held> held_;
};

// Checkpoints of the WAL files, off the committing threads (sqlite_checkpoints.cpp). Every
// driver connection installs commit_hook in place of SQLite's automatic checkpoint, says which
// WAL files it has open (the file as SQLite names it, sqlite3_db_filename), and says so no
// more before it closes or detaches one: the checkpointer's own connection to the file goes
// first, so that the last close is the driver's, which checkpoints the file and removes its log.
namespace wal {
int commit_hook(void*, sqlite3* db, const char* schema, int pages);
void opened(const std::string& file);
void closing(const std::string& file);
}  // namespace wal

// A thread's connection to the store. One SQLite connection attaches only so many database
// files (a compile-time limit, 10 in Debian's build); the folders beyond that which are in use
// at the same time go to further SQLite connections that this one owns ("extra"), each with a
// private in-memory main database. begin, commit and rollback take them along, so the thread
// keeps one transaction over every table it has open; a join needs both tables on the same
// SQLite connection.
class SqliteConnection final : public Connection,
                               public std::enable_shared_from_this<SqliteConnection> {
public:
  // `leader`: the thread's connection that an extra connection serves; null for that one.
  explicit SqliteConnection(std::shared_ptr<const StoreConfig> config,
                            SqliteConnection* leader = nullptr);
  ~SqliteConnection() override;

  Status open(const TableDef& def, const std::string& file_name, bool create,
              std::unique_ptr<TableStore>& out) override;
  bool exists(const TableDef& def, const std::string& file_name) override;
  Status remove(const TableDef& def, const std::string& file_name) override;
  Status open_temporary(const TableDef& def, const std::string& name, std::unique_ptr<TableStore>& out) override;
  Status remove_temporary(const std::string& name) override;
  bool temporary_exists(const std::string& name) override;
  Status begin(std::chrono::milliseconds wait) override;
  Status commit() override;
  Status rollback() override;
  bool in_transaction() const override;
  std::string last_error() const override { return error_; }

  // Ends the connection: releases its holds, rolls back an open transaction, closes the
  // database. Tables still open on it then answer NotOpen.
  void close();
  sqlite3* db() const { return db_; }
  std::uint64_t id() const { return id_; }
  std::uint64_t store_id() const { return config_->id; }

  Status fail(Status s, std::string detail);
  // StoreError (or `s`) with SQLite's message of the last failure.
  Status fail_sqlite(Status s = Status::StoreError);
  // A persistent statement comes from the statements that closed tables left (recycle), when
  // one of the same text is there: a table closed and opened again within a run of work does
  // not compile its statements again.
  Status prepare(const std::string& sql, Stmt& out, bool persistent = true);
  // Keeps a closed table's statement, reset and unbound, for the next prepare of its text.
  void recycle(Stmt&& statement);
  Status exec(const std::string& sql);
  Status make_word_index(const TableDef& def, const std::string& schema_name, const std::string& table);
  // Makes the table or brings it to `def`; refuses a table that a newer definition changed.
  Status prepare_table(const TableDef& def, const Schema& schema, const std::string& table,
                       bool create);
  // Counts the transactions begun on this connection, so that a table can tell whether it has
  // been checked in the open one.
  std::uint64_t transaction_serial() const { return transaction_serial_; }
  // The rows this connection's open transaction wrote, for its checked writes (read_mark.h).
  ReadMark read_mark() { return written_.mark(in_transaction(), transaction_serial_); }
  void wrote(const void* table, RowId id) { written_.wrote(transaction_serial_, table_number(table), id); }
  void wrote_all() { written_.wrote_all(transaction_serial_); }
  bool as_read(const void* table, RowId id, const ReadMark& m) {
    return written_.as_read(in_transaction(), transaction_serial_, table_number(table), id, m);
  }
  // Counts rows written in the open transaction into a table with a word index (its FTS table
  // and the table, both qualified; the FTS table's own name).
  void wrote_words(const std::string& words, const std::string& words_name, const std::string& table,
                   std::int64_t rows);
  // The hold of a row erased inside the open transaction lasts until the transaction ends: the
  // commit lets it go, a rollback brings the row back still held. Until then nobody else takes
  // the row as one whose holder has gone. Holding the row again keeps it held.
  void release_at_end(const HoldTable* table, RowId id);
  void keep_held(const HoldTable* table, RowId id);

private:
  // After the transaction: the holds of its erased rows go when it committed, here and on the
  // extra connections.
  void end_erased_holds(bool committed);
  // After a commit: merges the word index of each table the transaction loaded.
  void merge_loaded_words();
  // The file of folder `dir` and the connection it is attached to (this one or an extra).
  Status find_schema(const std::string& dir, bool create, SqliteConnection*& owner, Schema*& out);
  Status attach(const std::string& dir, const std::filesystem::path& file,
                SqliteConnection*& owner, Schema*& out);
  bool has_room() const;
  void detach_unused();
  // The checkpointer learns of each file this connection has open (wal::opened), and of each
  // before it closes or detaches it (wal::closing).
  void tell_checkpointer(Schema& schema);
  void untell_checkpointer(Schema& schema);
  Status table_exists(const Schema& schema, const std::string& table, bool& exists);
  // The file's schema cookie: it moves with every change of the file's tables and indexes.
  Status schema_cookie(const Schema& schema, std::int64_t& out);
  Status stored_definition(const Schema& schema, const std::string& table, std::string& out);

  // Work tables removed inside a transaction go once it ends: a drop that a rollback undid
  // would leave one behind.
  void drop_removed_temporaries();
  Status forget_temporary(const std::string& table);

  std::shared_ptr<const StoreConfig> config_;
  std::uint64_t id_;
  sqlite3* db_ = nullptr;
  // The connection's own "temp" database: its work tables, which no other connection sees
  // and which go with the connection.
  Schema temp_;
  std::vector<std::string> removed_temporaries_;
  std::list<Schema> schemas_;  // the first is the main file; open tables point into the list
  std::string error_;
  SqliteConnection* leader_ = nullptr;
  std::uint64_t transaction_serial_ = 1;
  WrittenRows written_;
  static std::uint64_t table_number(const void* table) { return reinterpret_cast<std::uintptr_t>(table); }
  std::vector<std::shared_ptr<SqliteConnection>> extra_;
  struct WordsWritten {
    std::string name, table;
    std::int64_t rows = 0;
  };
  std::map<std::string, WordsWritten> words_written_;  // by the FTS table, qualified
  std::vector<std::pair<const HoldTable*, RowId>> erased_held_;  // released when the transaction commits
  std::unordered_map<std::string, std::vector<Stmt>> idle_;  // recycled statements, by their text
  std::size_t idle_count_ = 0;
  // The schema cookie at which a definition was last found the stored one, by file, table and
  // definition: opening the table again while the cookie stands asks nothing more.
  std::map<std::tuple<std::string, std::string, const TableDef*>, std::int64_t> prepared_at_;
};

class SqliteTableStore final : public TableStore {
public:
  SqliteTableStore(std::shared_ptr<SqliteConnection> conn, const TableDef& def,
                   std::string file_name, Schema& schema, std::string table);
  ~SqliteTableStore() override;

  const TableDef& def() const override { return def_; }
  const std::string& file_name() const override { return file_name_; }
  Status insert(const Record& r, RowId& id) override;
  Status update(RowId id, const Record& r, const Record* before) override;
  ReadMark read_mark() override { return conn_->read_mark(); }
  Status erase(RowId id, const Record* before) override;
  Status get(RowId id, Record& out) override;
  Status read(const ReadSpec& spec, Page& page) override;
  bool reads_through() const override { return true; }
  Status next_number(const KeyDef& key, const Record& values, std::int64_t& next) override;
  Status count(std::int64_t& n) override;
  Status sum(const ReadSpec& spec, int field, std::int64_t& total) override;
  Status sum_figures(const ReadSpec& spec, std::span<const SumFigure> figures,
                     std::vector<std::int64_t>& totals) override;
  using TableStore::sum_figures_grouped;
  Status sum_figures_grouped(const ReadSpec& spec, std::span<const GroupBy> by, std::span<const SumFigure> figures,
                             std::vector<FigureGroup>& groups) override;
  Status hold(RowId id) override;
  Status held_elsewhere(RowId id) override;
  void release(RowId id) override;
  Status empty() override;
  const KeyDef* duplicate_key() const override { return duplicate_; }

  std::string query_plan(const ReadSpec& spec);
  std::string sum_plan(const ReadSpec& spec, int field);
  std::string sum_figures_plan(const ReadSpec& spec, std::span<const SumFigure> figures);
  std::int64_t read_steps() const { return read_steps_; }
  std::int64_t read_reprepares() const { return read_reprepares_; }
  // The definition was found the stored one at this schema cookie, as the table opened.
  void checked_at(std::int64_t cookie) { cookie_ = cookie; }
  const SqliteConnection& connection() const { return *conn_; }
  const std::string& qualified_name() const { return sql_.qualified(); }
  const std::string& table() const { return table_; }
  const TableStatements& statements() const { return sql_; }

private:
  bool live() const { return conn_->db() != nullptr; }
  Status not_open();
  // The statement that `build` writes, prepared once.
  template <class Build>
  Status ready(Stmt& s, Build build);
  Status ready_key(std::vector<Stmt>& cache, const KeyDef& key, Stmt*& out,
                   std::string (TableStatements::*build)(const KeyDef&, ParamTypes&) const);
  Status write_failed(const Record& r, RowId self);
  const KeyDef* find_duplicate(const Record& r, RowId self);
  Status check_values(const Record& r);
  Status changed_or_gone(RowId id);
  // Before a write: another program may have changed the table's definition since it was
  // opened. Each change of a file's schema moves its schema cookie, so one read of the cookie
  // tells whether the stored definition is to be asked again; then the table is brought to
  // this definition, or the write refused when a newer program changed it. Inside a
  // transaction the write lock keeps the schema still: the first write of each asks.
  Status check_definition();

  // The shared checks (start_read, check_read) and this driver's own: joined tables of
  // this connection.
  Status start(const ReadSpec& spec, Page& page);
  Status read_statement(const ReadSpec& spec, std::uint64_t branches, sqlite3_stmt*& out);
  // The rows of a started read, after those the page holds already, up to the read's limit.
  Status read_rows(const ReadSpec& spec, Page& page);
  // A started read whose OR group `group` is a set of keys of the order's leading field: read
  // key by key from the position on, a few keys at a time (ReadKeys).
  Status read_by_keys(const ReadSpec& spec, std::size_t group, Page& page);

  std::shared_ptr<SqliteConnection> conn_;
  const TableDef& def_;
  std::string file_name_;
  Schema& schema_;
  std::string table_;
  TableStatements sql_;
  const HoldTable* hold_name_;
  Stmt schema_cookie_;
  std::int64_t cookie_ = -1;             // the schema cookie the definition was checked at
  std::uint64_t checked_transaction_ = 0;  // the connection's transaction it was checked in
  const KeyDef* duplicate_ = nullptr;

  Stmt insert_, update_, update_checked_, unchanged_, erase_, erase_checked_, get_, exists_, count_, empty_;
  std::vector<Stmt> next_number_, duplicate_probe_;  // by key index
  std::unordered_map<std::string, Stmt> reads_;      // by shape
  std::unordered_map<std::string, Stmt> updates_;    // partial, by the fields they write
  std::vector<int> changed_;                         // reused: the fields an update changes
  // The statement of a checked update that writes only changed_, comparing every field as read
  // where `checked`, or null when it takes the update of every field.
  Status partial_update(sqlite3_stmt*& out, bool checked);
  // A checked update that changes no field: the row checked as read, not written.
  Status unchanged(RowId id, const Record& before);
  ReadPlan plan_;                                    // reused, as the shape
  std::unordered_map<int, Stmt> word_counts_;        // by field: the rows its word index names
  // Whether the read's word-index searches name few rows (ReadPlan::few_words).
  Status few_words(const ReadSpec& spec, bool& few);
  FewWords few_words_;
  std::int64_t read_steps_ = 0;  // the machine's steps in the reads so far (sqlite_read_steps)
  std::int64_t read_reprepares_ = 0;  // the reads' statements prepared again (sqlite_read_reprepares)
  std::string shape_;                                // reused, so a lookup costs no allocation
  std::vector<const TableStatements*> joined_;       // reused: the joined tables' statements
  ParamTypes types_;                                 // reused; SQLite needs no types
  std::string words_name_;                           // the word index's table; empty: none
  // Counts rows written into the word index for the connection's merge after a load.
  void wrote_words(std::int64_t rows);
};

}  // namespace rt::data::sqlite_detail
