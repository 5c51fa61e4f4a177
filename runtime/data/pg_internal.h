#pragma once
// Inside the postgres driver; included by its own .cpp files and its tests only.

#include <libpq-fe.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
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

#include "runtime/data/pg_driver.h"
#include "runtime/data/read_check.h"
#include "runtime/data/statements.h"

namespace rt::data::pg_detail {

// How long one statement waits for a row or lock that another connection has, as the
// embedded driver waits for a busy database.
inline constexpr int statement_wait_ms = 5000;
// Writes whose answers wait are read together after this many, so that neither side's
// buffers fill while the other waits; row ids are taken from a table's sequence as many at a
// time.
inline constexpr int deferred_batch = 1000;
// Waiting writes of one statement on one table go together as one statement of at most this
// many rows (PgConnection::send_row): the server then parses, plans and answers once for them
// all, and it starts on them while the next rows are made.
inline constexpr int merged_rows = 64;

// The built-in types that statements bind and read.
inline constexpr Oid bool_oid = 16, bytea_oid = 17, int8_oid = 20, int4_oid = 23, text_oid = 25,
                     float8_oid = 701;
// Their arrays, as lists of values are bound.
inline constexpr Oid bytea_array_oid = 1001, int8_array_oid = 1016, text_array_oid = 1009,
                     float8_array_oid = 1022;

// An owned result.
class Result {
public:
  Result() = default;
  explicit Result(PGresult* r) : r_(r) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result(Result&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  Result& operator=(Result&& o) noexcept {
    if (this != &o) reset(std::exchange(o.r_, nullptr));
    return *this;
  }
  ~Result() { PQclear(r_); }
  void reset(PGresult* r = nullptr) {
    PQclear(r_);
    r_ = r;
  }
  PGresult* get() const { return r_; }
  ExecStatusType status() const { return r_ ? PQresultStatus(r_) : PGRES_FATAL_ERROR; }
  int rows() const { return r_ ? PQntuples(r_) : 0; }
  bool null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  std::string_view bytes(int row, int col) const {
    return {PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col))};
  }
  // Binary int8, int4, float8 and bool columns. Inline: a page's rows decode every number
  // through them.
  std::int64_t int8(int row, int col) const { return static_cast<std::int64_t>(big_endian<8>(PQgetvalue(r_, row, col))); }
  std::int32_t int4(int row, int col) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(big_endian<4>(PQgetvalue(r_, row, col))));
  }
  double float8(int row, int col) const {
    const std::uint64_t bits = big_endian<8>(PQgetvalue(r_, row, col));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  bool boolean(int row, int col) const { return bytes(row, col) == std::string_view("\1", 1); }
  // Whether the columns came in the server's text form (Statement::text_rows).
  bool text() const { return r_ && PQnfields(r_) > 0 && PQfformat(r_, 0) == 0; }
  // The same columns in the server's text form: whole numbers in
  // decimals, reals as the shortest text that reads back the same double (the session's
  // extra_float_digits), bytea in hex (its bytea_output).
  std::int64_t int8_text(int row, int col) const;
  double float8_text(int row, int col) const;
  std::string bytea_text(int row, int col) const;
  // Rows that an UPDATE or DELETE touched.
  long affected() const;

private:
  // A load and a byte swap. Written as shifts over the bytes, it stayed a loop at -O2, five
  // instructions a byte of every number a page decodes.
  template <int N>
  static std::uint64_t big_endian(const char* p) {
    static_assert(N == 4 || N == 8);
    if constexpr (N == 8) {
      std::uint64_t v;
      std::memcpy(&v, p, sizeof v);
      return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
    } else {
      std::uint32_t v;
      std::memcpy(&v, p, sizeof v);
      return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
    }
  }
  PGresult* r_ = nullptr;
};

// The binary parameters of one execution. Kept from call to call: once its buffers have
// grown, binding a record costs no allocation.
class Params {
public:
  void clear();
  void int8(std::int64_t v);
  void int4(std::int32_t v);
  void float8(double v);
  // Text or bytea that outlives the execution.
  void bytes(std::string_view v);
  // A buffer of the parameters' own, cleared, to fill with the value.
  std::string& owned();
  // Resolves the pointers; call after the last value, before executing.
  void finish();

  int size() const { return static_cast<int>(slots_.size()); }
  const char* const* values() const { return values_.data(); }
  const int* lengths() const { return lengths_.data(); }
  const int* formats() const { return formats_.data(); }

private:
  struct Slot {
    const char* data;  // outside bytes, or nullptr for an owned buffer or a number
    int length;
    int index;         // owned_ or numbers_
  };
  std::vector<Slot> slots_;
  std::vector<std::array<char, 8>> numbers_;
  std::vector<std::string> owned_;
  std::size_t numbers_used_ = 0, owned_used_ = 0;
  std::vector<const char*> values_;
  std::vector<int> lengths_, formats_;
};

// Which plan a statement asks the server for. The server plans a prepared statement anew for
// each run until it judges the plan made once for every run cheap enough, and with LIMIT a
// parameter it seldom does: a page of a table with many indexes then costs more planning than
// reading. A read that the index of its order answers whatever its values asks for the plan
// made once (Generic), and so does a search: the plan made once cannot know how rare a word
// is, so the statement is written for it, a common word's asking no index and a rare word's
// gathering the rows the word index names by their places (ReadPlan::few_words). A page whose plan made once
// would read through another index than its order's (generic_plan_verdict), or would walk the
// order's for a rare word (few_words_verdict), asks for a plan made for its values each run
// (Custom); any other read keeps the server's own choice (Default), since values it plans for
// can pick a better index; writes and reads by row id ask nothing (None), as one plan serves
// them as well as the other.
enum class PlanWish : std::uint8_t { None, Default, Generic, Custom };

// A statement of the store, by name; prepared on each server connection that runs it, on
// first use there.
struct Statement {
  std::string name;
  std::string sql;
  std::vector<Oid> types;
  std::size_t index = 0;  // the store's count of statements when it was made
  // Answered in the server's text form (a page of rows), else in its binary one: the server
  // sends a binary value through a buffer of a kilobyte of its own, which for a page of wide
  // records cost more than the text it writes (Result's text decoding).
  bool text_rows = false;
  int result_format() const { return text_rows ? 0 : 1; }
  // For a read that wishes the generic plan: whether the server's generic plan of it reads
  // through the order's index only (Generic), through another index (Custom) or reads the
  // table whole (Default); None until asked. Asked again
  // after a while (steady clock seconds when asked), as the table's statistics change.
  std::atomic<PlanWish> generic_plan{PlanWish::None};
  std::atomic<std::int64_t> generic_asked{0};
};

// The statements of one store, shared by its threads: each server connection of the pool
// prepares each statement once, whichever thread asks.
class Statements {
public:
  Statement& get(const std::string& sql, const std::vector<Oid>& types, bool text_rows = false);

private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Statement>> by_text_;  // by text and types
  std::string key_;
};

// A server connection as libpq makes it for the store's settings, or null with the reason
// (in Dutch, never the password) in `why`. `role` tells the program's sessions apart in the
// server's list of them.
PGconn* connect_server(const PgConfig& c, std::string_view role, std::string& why);

// Ends a connection that a forked child inherited without a word to the server: the session is
// the parent's, and libpq's goodbye would end it under the parent. The socket is pointed at
// /dev/null first, so that what libpq still sends on closing goes nowhere.
void abandon(PGconn* pg);

// One connection to the server. A thread borrows one from the store's pool for a statement
// or a transaction and gives it back after; while the thread has a transaction open, it
// keeps its connection. Holds are not on it: they are the hold link's (HoldLink).
struct Link {
  PGconn* pg = nullptr;
  std::vector<char> prepared;  // by Statement::index
  // The session's plan_cache_mode as last set, so that it is set only when a wish differs;
  // None when not known (a rolled-back transaction took back a change made in it).
  PlanWish plans = PlanWish::Default;
  // The process that made the link: a forked child never speaks on its parent's sessions.
  pid_t pid = ::getpid();
  Link() = default;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  bool inherited() const { return pid != ::getpid(); }
  ~Link() {
    if (pg && inherited()) abandon(pg);
    else if (pg) PQfinish(pg);
  }
};

// The server connections of one program's store: at most `size` at a time, whatever the
// number of threads, so that many workstations with many windows each stay within what the
// server allows.
class LinkPool {
public:
  explicit LinkPool(int size) : size_(size < 1 ? 1 : size) {}
  // An idle connection, or a new one (not yet connected: pg null) while fewer than `size`
  // are open, or one that another thread gives back within `wait`; null when none came.
  std::unique_ptr<Link> borrow(std::chrono::milliseconds wait);
  // A connection that is still good waits for the next thread; one that went (pg null or
  // broken) frees its place.
  void give_back(std::unique_ptr<Link> link);
  // Whether a thread that borrows now has a connection without waiting.
  bool spare();
  int size() const { return size_; }

private:
  // Under the mutex: in a forked child the idle links and the count are the parent's; the
  // child starts with none of its own.
  void adopt();

  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Link>> idle_;
  int open_ = 0;  // borrowed or idle
  const int size_;
  pid_t pid_ = ::getpid();
};

// Every hold of one program's store, on one server connection of its own outside the pool:
// session advisory locks on (table, row), so the server lets them go when the program ends,
// however it ends, and a window that holds a document never keeps a connection the others
// need for their statements. Which connection (thread) of the program holds a row is kept
// here, as the server sees one session: another thread of the program is refused as another
// program is. The link is used under the mutex, one short round trip at a time.
class HoldLink {
public:
  explicit HoldLink(const PgConfig& server) : server_(server) {}
  // Ok; RecordLocked (with the reason in `error`) while another connection of this program or
  // another holds the row; StoreError when the server cannot be asked.
  Status hold(std::uint32_t table, RowId id, std::uint64_t owner, std::string& error);
  void release(std::uint32_t table, RowId id, std::uint64_t owner);
  void release_all(std::uint64_t owner);
  Status held_elsewhere(std::uint32_t table, RowId id, std::uint64_t owner, std::string& error);

private:
  // Under the mutex: a link that answers, made again when it went (its holds went with it),
  // and made anew in a forked child, whose holds are none of the parent's.
  Status ready(std::string& error);
  // Under the mutex: one statement on two int4 parameters, whose boolean answer is in `out`.
  Status ask(const char* sql, std::uint32_t table, RowId id, bool& out, std::string& error);

  const PgConfig& server_;
  std::mutex mutex_;
  std::unique_ptr<Link> link_;
  std::map<std::pair<std::uint32_t, RowId>, std::uint64_t> held_;  // by table and row: the owner
};

// What every connection of one store shares. Connections keep it alive, so a store may go
// while threads still hold their connections.
struct StoreConfig {
  PgConfig server;
  SqlDialect dialect;              // names the functions of the store's schema
  std::shared_ptr<LinkPool> pool;
  std::unique_ptr<HoldLink> holds;  // of `server`, which it refers to
  std::shared_ptr<Statements> statements;
  std::uint64_t id = 0;            // never reused, unlike the store's address
  std::int64_t writer_lock = 0;    // the advisory lock a transaction holds on this store
};

// A table's file name taken apart: schema and table as SQL names (not quoted).
struct TableName {
  std::string schema;
  std::string table;
};
bool parse_table_name(const std::string& base, std::string_view file_name, TableName& out);

// The index of a key: "<table>$<key>", shortened with a hash where the server would cut it.
std::string index_name(const std::string& table, const KeyDef& key);
// The index of a table's row ids (its primary key), as the server names it.
std::string row_index_name(const std::string& table);
// What a read that wishes the generic plan asks for, from the lines of the server's generic
// plan of it (EXPLAIN): Generic where each step on `table` reads through `index` (or through
// `also`, where given), Custom where one reads through another index, Default where the table
// is read whole.
PlanWish generic_plan_verdict(const std::vector<std::string_view>& lines, const std::string& table,
                              const std::string& index, const std::string& also = {});
// The same for a search gathered from the word index by the rows' places: Generic unless a step walks
// `index`, the order's, which a rare text would have walk every row.
PlanWish few_words_verdict(const std::vector<std::string_view>& lines, const std::string& index);
// The dialect of the statements on the store's schema `schema`.
SqlDialect dialect(const std::string& schema);
// The server's type of each parameter.
std::vector<Oid> param_oids(const ParamTypes& types);

// NOCASE order. A NOCASE key's text components have sort columns (bytea) that hold
// rt::nocase_sort_key of the text, written with each row. Where a text has no sort column (a
// join's other side, an order or condition that no key gives) the server builds the same
// bytes with the function <schema>.ovrim_sortkey(text).
// The server's functions ovrim_sortkey and ovrim_upper (rt::upper, for searching inside a
// text): name, parameters and properties, body (as pg_proc.prosrc keeps it).
struct ServerFunction {
  std::string name, signature, body;
};
std::vector<ServerFunction> server_functions();
// The function that fails a write's transaction with definition_changed_state unless its
// argument is true.
inline constexpr std::string_view unchanged_function = "ovrim_unchanged";
inline constexpr std::string_view definition_changed_state = "OV001";
// Their CREATE FUNCTION statements in `schema`.
std::vector<std::string> function_sql(const std::string& schema);
// The table of the store's own schema that keeps each table's definition (table_definition), by
// schema and table: an administration's schema holds the dictionary's tables only.
inline constexpr const char* definitions_table = "_ovrim_tables";
// The start of the application name of a session that brings a table to a newer definition.
inline constexpr const char* upgrading_name = "ovrim bijwerken ";
// Tests only: runs as a write outside a transaction starts, the moment at which another
// program may change the table's definition; empty in the program.
inline std::function<void()> before_lone_write;
// Tests only: runs as a read is sent ahead (PgConnection::send_ahead), just before it goes;
// empty in the program.
inline std::function<void()> before_read_ahead;

class PgConnection final : public Connection, public std::enable_shared_from_this<PgConnection> {
public:
  explicit PgConnection(std::shared_ptr<const StoreConfig> config);
  ~PgConnection() override;

  Status open(const TableDef& def, const std::string& file_name, bool create,
              std::unique_ptr<TableStore>& out) override;
  bool exists(const TableDef& def, const std::string& file_name) override;
  Status remove(const TableDef& def, const std::string& file_name) override;
  void expect_opens(const std::vector<std::pair<const TableDef*, std::string>>& tables) override;
  // Work tables are the session's own: the server connection stays this thread's while any
  // exists, and is cleared of them before the pool has it back.
  Status open_temporary(const TableDef& def, const std::string& name, std::unique_ptr<TableStore>& out) override;
  Status remove_temporary(const std::string& name) override;
  bool temporary_exists(const std::string& name) override;
  Status begin(std::chrono::milliseconds wait) override;
  Status commit() override;
  Status rollback() override;
  bool in_transaction() const override { return transaction_; }
  void defer_write_answers() override { deferring_ = transaction_; }
  Status answer_deferred_writes() override;
  std::uint64_t round_trips() const override { return round_trips_; }
  bool answers_over_network() const override { return true; }
  ReadsAhead reads_ahead() const override { return ahead_figures_; }
  std::string last_error() const override { return error_; }

  // Ends the connection for good: the server rolls back an open transaction and lets its
  // holds go. Tables still open on it then answer NotOpen.
  void close();
  bool closed() const { return closed_; }
  std::uint64_t id() const { return id_; }
  std::uint64_t store_id() const { return config_->id; }
  const SqlDialect& dialect() const { return config_->dialect; }

  Status fail(Status s, std::string detail);
  // The failure of a result: the status its SQLSTATE stands for (or `otherwise`), with the
  // server's message.
  Status fail_result(const Result& r, Status otherwise = Status::StoreError);
  // A statement of this connection for the text and parameter types, prepared on first use.
  Statement& statement(const std::string& sql, const std::vector<Oid>& types, bool text_rows = false);
  // Executes with binary parameters, its results in the statement's form
  // (Statement::text_rows). TUPLES_OK and COMMAND_OK are success.
  // A wish that differs from the session's mode sets the mode first, in the same round trip.
  Status run(Statement& st, Params& params, Result& out, PlanWish wish = PlanWish::None);
  // The same, inside a transaction guarded by a savepoint, so that a failing statement (a
  // duplicate key) leaves the transaction usable as the embedded driver does.
  Status run_guarded(Statement& st, Params& params, Result& out);
  // A statement that writes: inside the transaction (guarded or not), or in one of its own
  // that waits for the writer lock. In one of its own the table's stored definition is
  // compared with `definition` after the lock, in the same round trip, and `stale` tells
  // that it differed: nothing is written then.
  Status write(Statement& st, Params& params, Result& out, bool guarded, const TableName& name,
               const std::string& definition, bool& stale);
  Status exec(const char* sql);
  Status make_word_index(const TableDef& def, const TableName& name, const std::vector<std::string>& indexes);
  // The server's generic plan of a prepared statement (EXPLAIN EXECUTE, one line a step), the
  // session left in the generic mode.
  Status generic_plan(Statement& st, Result& out);
  // Without preparing, with text results: for EXPLAIN.
  Status run_text(const std::string& sql, const std::vector<Oid>& types, Params& params, Result& out);
  // A connection that answers: borrowed from the pool, made or made again when it is not
  // in a transaction.
  Status ready();

  // Keeps the borrowed server connection for one operation of the thread (nested ones
  // included) and gives it back to the pool when the outermost ends, unless the thread has
  // a transaction open.
  class Lease {
  public:
    explicit Lease(PgConnection& c) : c_(c) { ++c_.leases_; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (--c_.leases_ == 0) c_.settle();
    }

  private:
    PgConnection& c_;
  };
  // Whether this thread has a server connection of the pool now.
  bool has_link() const { return link_ != nullptr; }

  // A walk's next read sent ahead (ReadSpec::read_ahead): the server runs it while the caller
  // decodes the page before it. Outside a transaction only, only where the session's plan mode
  // is the one the read wishes (nothing else is sent with it), and only while the pool has a
  // connection to spare, so that no other thread waits for one a walk keeps. While its answer is on its
  // way the thread keeps the server connection, and every other statement first takes the
  // answer off the connection and keeps it; a write, a transaction and anything that may
  // change the schema drop it, so that a read after them never gets rows from before them.
  // Counted as a round trip when sent. `owner` is the store whose read it is.
  void send_ahead(Statement& st, Params& params, PlanWish wish, const void* owner);
  // The answer of the read sent ahead when it is `st` with `params` (finished): true with the
  // result in `out`, which may be the statement's failure, to be reported as the read's own.
  // False (nothing taken) when none is kept for that read or its connection went: the caller
  // runs the read itself.
  bool take_ahead(Statement& st, const Params& params, Result& out);
  // Forgets the read sent ahead (for `owner` alone, when given), waiting for its answer when
  // it is on its way.
  void drop_ahead(const void* owner = nullptr);

  // Before a write: the table's stored definition is still `def`'s, or is brought to it;
  // StoreError when a newer program changed it. `oid` follows a table made anew.
  Status check_definition(const TableDef& def, const TableName& name, std::uint32_t& oid);
  // Counts the stores open on a table, whose definitions a transaction's first check asks.
  void table_opened(const TableName& name);
  void table_closed(const TableName& name);
  // Counts the transactions begun, so that a table can tell whether it has been checked in
  // the open one.
  std::uint64_t transaction_serial() const { return transaction_serial_; }
  // The rows the open transaction wrote, for its checked writes (read_mark.h).
  ReadMark read_mark() { return written_.mark(transaction_, transaction_serial_); }
  void wrote(std::uint32_t table, RowId id) { written_.wrote(transaction_serial_, table, id); }
  void wrote_all() { written_.wrote_all(transaction_serial_); }
  bool as_read(std::uint32_t table, RowId id, const ReadMark& m) {
    return written_.as_read(transaction_, transaction_serial_, table, id, m);
  }

  Status hold(std::uint32_t table, RowId id);
  // Whether the session of another connection holds the row (RecordLocked) or none does (Ok),
  // asked of the server's lock table without taking the lock.
  Status held_elsewhere(std::uint32_t table, RowId id);

  // Writes of a transaction whose answers wait (defer_write_answers): sent in the server's
  // pipeline mode, their answers read together when something waits for an answer (every
  // operation that runs a statement, commit), or after `deferred_batch` of them.
  bool deferring() const { return deferring_; }
  // Sends the write; `def` and `table` name it should it fail. Ok, or the failure of an
  // earlier write when the batch was full.
  Status send(Statement& st, Params& params, const TableDef& def, const std::string& table, bool one_row = false);
  // A waiting write of one row that goes with the next ones of the same statement as one
  // statement of many (`rows`: the one-row statement `single` with lists for its parameters,
  // TableStatements::insert_rows_sql or update_rows_sql). They are held until another write
  // of the table, a read, the commit or `merged_rows` of them, so that each table's writes
  // keep their order; writes of different tables do not meet on the server. `counted`: an
  // update of rows as read, each of which must be found (a row stands in a batch once: a
  // second write of it sends the batch first, so the last values stay); it must keep every
  // unique key, as the statement checks its keys row by row in no set order.
  struct RowsForm {
    Statement* single;
    Statement* rows;
    bool counted;
  };
  Status send_row(const RowsForm& form, Params& params, const TableDef& def, const std::string& table, RowId row);
  // Numbering while writes wait: the highest value of a key's last component among the rows
  // with the given leading values (`at`: table, key and those values as bytes), as the
  // server had it plus what the transaction inserted since. The writer lock keeps every
  // other writer out, so nothing else changes it; a write that is not an insert forgets the
  // table's numbers.
  const std::int64_t* number(const std::string& at) const;
  void set_number(const std::string& at, std::int64_t highest, std::uint32_t table, int key);
  bool numbers_key(std::uint32_t table, int key) const { return numbered_.count({table, key}) > 0; }
  void forget_numbers(std::uint32_t table);
  void release(std::uint32_t table, RowId id);
  // The hold of a row erased inside the open transaction lasts until the transaction ends: the
  // commit lets it go, a rollback brings the row back still held. Until then nobody else takes
  // the row as one whose holder has gone. Holding the row again keeps it held.
  void release_at_end(std::uint32_t table, RowId id);
  // A row the open transaction inserted into the table of that quoted name. A commit that
  // loaded many rows into a table has the server gather its statistics at once: until its
  // own autovacuum comes round, the planner would read a freshly loaded table as empty and
  // scan it where an index serves. A long load has them gathered as it goes, too
  // (gather_statistics).
  void count_insert(const std::string& qualified);

private:
  Status connect();
  void lost();
  void settle();
  Status prepare(Statement& st);
  Status table_exists(const TableName& name, bool& found);
  Status check_table(const TableName& name, std::uint32_t& oid, std::vector<std::string>& columns,
                     std::vector<std::string>& indexes, bool& functions);
  Status prepare_table(const TableDef& def, const TableName& name, bool create, std::uint32_t& oid);
  Status stored_definition(const TableName& name, std::string& out);
  Status lock_writers(std::chrono::milliseconds wait);
  // What a wait for the writer lock waits for, when it is an upgrade: a text to add to the
  // message of the timeout.
  std::string upgrade_under_way();
  // Runs a few statements in one round trip; `out[i]` takes the result of step i.
  struct Step {
    Statement* statement;  // or plain `sql` without parameters
    Params* params;
    const char* sql;
  };
  Status pipeline(const Step* steps, int n, Result* out);
  // Runs the statement after setting the session's plan mode to `wish`.
  Status run_planned(Statement& st, Params& params, Result& out, PlanWish wish);
  // A transaction ended without its changes: a plan mode set in it is the server's no more.
  void forget_plans();
  // Reads the answers of the writes sent: Ok, or the failure of the first that failed. With
  // `then`, a statement without parameters sent after them in the same round trip (the
  // commit), its answer in `then_result`: the server skips it when a write before it failed.
  Status collect(const char* then = nullptr, Result* then_result = nullptr);
  Status send_statement(Statement& st, Params& params, const TableDef& def, const std::string& table,
                        bool one_row, long rows);
  // Before a write is sent: its statement prepared (the answers before it taken first), the
  // pipeline on. Then sends it.
  Status ready_to_send(Statement& st);
  Status send_ready(Statement& st, Params& params, const TableDef& def, const std::string& table, bool one_row,
                    long rows);
  // Sends the rows held for one table (batches_[i]) as one statement, and forgets them.
  Status send_batch(std::size_t i);
  Status send_batches();
  void end_deferring();
  // Within the open transaction: the statistics of a table it has loaded `rows` into, where the
  // server counts fewer rows in it than that.
  void gather_statistics(const std::string& qualified, std::int64_t rows);

  // Drops the work tables removed inside a transaction, once it has ended: a drop that a
  // rollback undid would leave one behind.
  void drop_removed_temporaries();
  // Takes the answer of the read sent ahead off the connection, so that another statement can
  // go, and keeps it for the read that wants it.
  void receive_ahead();
  static void params_text(const Params& params, std::string& out);

  std::shared_ptr<const StoreConfig> config_;
  std::uint64_t id_;
  int temporaries_ = 0;  // work tables on the session, which keep the link
  std::vector<std::string> removed_temporaries_;
  std::unique_ptr<Link> link_;  // borrowed from the pool
  PGconn* pg_ = nullptr;        // link_'s, while it is borrowed
  int leases_ = 0;
  bool transaction_ = false;
  std::uint64_t transaction_serial_ = 1;
  WrittenRows written_;
  bool planned_in_transaction_ = false;  // the plan mode was set inside the open transaction
  std::map<std::string, std::int64_t> inserted_;  // rows inserted per table by the open transaction
  std::vector<std::pair<std::uint32_t, RowId>> erased_held_;  // released when the transaction commits
  bool closed_ = false;
  std::string error_;
  std::string definitions_;  // "<schema>"._ovrim_tables
  std::uint64_t round_trips_ = 0;
  // The tables this connection brought to their definition, with the oid they had then: opening
  // one again asks the oid and the stored definition in one question, and goes the whole way
  // only when either moved.
  std::map<std::tuple<std::string, std::string, const TableDef*>, std::uint32_t> prepared_;
  // A table found as it was within the open transaction (transaction_serial_), by an open or a
  // definition check: the transaction holds the writer lock, which an upgrade takes, so
  // opening it again in the same transaction need not ask.
  std::map<std::tuple<std::string, std::string, const TableDef*>, std::uint64_t> seen_in_;
  // What expect_opens asked of the tables opened next (schema, table: oid and stored
  // definition), each taken by its open.
  std::map<std::pair<std::string, std::string>, std::pair<std::uint32_t, std::string>> expected_;
  // The tables open on this connection (schema, table: how many stores), and their stored
  // definitions as the first definition check of the open transaction asked them all at once
  // (definitions_serial_), each taken by its table's check.
  std::map<std::pair<std::string, std::string>, int> open_tables_;
  std::map<std::pair<std::string, std::string>, std::string> asked_definitions_;
  std::uint64_t definitions_serial_ = 0;
  std::string unchanged_;    // the statement that checks a table's definition in a write's transaction
  bool deferring_ = false;
  // A waiting update found its row moved: the transaction keeps nothing (commit rolls back).
  bool refused_in_transaction_ = false;
  struct Sent {
    const TableDef* def;
    std::string table;
    bool one_row = false;  // an update of rows as read: fewer written is a failure
    long rows = 1;
  };
  std::vector<Sent> sent_;  // writes whose answers are still to be read, in order
  // Rows held for one statement of many (send_row), one batch a table.
  struct Batch {
    RowsForm form;
    const TableDef* def;
    std::string table;
    long rows = 0;
    int width = 0;                // parameters a row
    std::string values;           // each row's parameters in turn, each with its length before it
    std::vector<std::uint32_t> at;  // where each row's parameters start in `values`
    std::vector<RowId> ids;       // counted: the rows
  };
  std::vector<Batch> batches_;
  std::string spare_values_;  // a sent batch's buffers, for the next
  std::vector<std::uint32_t> spare_at_;
  Params batch_params_;
  std::unordered_map<std::string, std::int64_t> numbers_;
  std::set<std::pair<std::uint32_t, int>> numbered_;  // tables and keys that numbers_ holds
  Params params_, lock_params_, check_params_;
  struct Ahead {
    bool sent = false;      // on its way: its answer is still to be taken off the connection
    bool received = false;  // its answer kept in `result`
    bool broken = false;    // the connection went before its answer came
    const void* owner = nullptr;
    Statement* statement = nullptr;
    std::string params;  // params_text of its parameters
    Result result;
  };
  Ahead ahead_;
  std::string ahead_params_;  // reused: the parameters of a read, to compare with ahead_'s
  ReadsAhead ahead_figures_;
};

class PgTableStore final : public TableStore {
public:
  PgTableStore(std::shared_ptr<PgConnection> conn, const TableDef& def, std::string file_name,
               TableName name, std::uint32_t oid, bool temporary = false);
  ~PgTableStore() override;

  const TableDef& def() const override { return def_; }
  const std::string& file_name() const override { return file_name_; }
  Status insert(const Record& r, RowId& id) override;
  Status update(RowId id, const Record& r, const Record* before) override;
  ReadMark read_mark() override;
  Status erase(RowId id, const Record* before) override;
  Status get(RowId id, Record& out) override;
  Status read(const ReadSpec& spec, Page& page) override;
  bool reads_through() const override { return true; }
  bool reads_through_from_row() const override { return true; }
  Status next_number(const KeyDef& key, const Record& values, std::int64_t& next) override;
  Status count(std::int64_t& n) override;
  Status estimate_count(std::int64_t& n) override;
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
  void drop_read_ahead() override;
  const KeyDef* duplicate_key() const override { return duplicate_; }
  bool lone_writes() const override { return true; }

  std::string query_plan(const ReadSpec& spec);
  const PgConnection& connection() const { return *conn_; }
  const std::string& qualified_name() const { return sql_.qualified(); }
  const std::string& table() const { return name_.table; }
  const TableStatements& statements() const { return sql_; }

private:
  bool live() const { return !conn_->closed(); }
  Status not_open();
  // The statement that `build` writes, looked up once.
  template <class Build>
  Statement& ready(Statement*& s, Build build);
  Status ready_key(std::vector<Statement*>& cache, const KeyDef& key, Statement*& out,
                   std::string (TableStatements::*build)(const KeyDef&, ParamTypes&) const);
  Status check_values(const Record& r);
  const KeyDef* find_duplicate(const Record& r, RowId self);
  Status changed_or_gone(RowId id);
  // A checked update that changes no field: the row checked and locked, not written.
  Status unchanged(RowId id, const Record& before);
  // Before a write in a transaction: another program may have changed the table's definition
  // since it was opened; the table is then brought to this definition, or the write refused
  // when a newer program changed it. A transaction holds the writer lock that every change of
  // a definition takes, so its first write to the table asks. A write of its own asks in its
  // own transaction (write).
  Status check_definition();
  std::uint64_t checked_transaction_ = 0;
  // A write through the connection; one of its own checks the definition as it writes, and
  // after another program changed it brings the table back or refuses, as check_definition.
  Status write(Statement& st, Result& res, bool guarded);
  // An insert whose answer waits: its row id taken beforehand from the table's sequence.
  Status send_insert(const Record& r, RowId& id);
  Status reserve(RowId& id);
  // The bytes that stand for the table, a key and its leading components in r.
  void number_at(const KeyDef& key, const Record& r);

  // The shared checks (start_read, check_read) and this driver's own: joined tables of
  // this connection.
  Status start(const ReadSpec& spec, Page& page);
  struct Read;
  // Checks the read and binds it into params_: its statement, or null where it reads nothing
  // (with `st` Ok) or fails (`st`).
  const Read* bind(const ReadSpec& spec, Page& page, Status& st);
  // Sends the read after `spec`'s (ReadSpec::read_ahead), which goes on from row `last` of
  // `res`, whose key values are read from the result before the page is decoded.
  void send_ahead(const ReadSpec& spec, const Result& res, int last);
  Read& read_statement(const ReadSpec& spec, std::uint64_t branches);
  // A read's wish as the server's plan bears it out: Generic only while the generic plan of
  // the statement finds the rows through the order's index alone, asked once a statement
  // (a search gathered from the word index: unless it walks the order's index instead).
  PlanWish plan_for(const Read& read);
  PlanWish known_plan(const Read& read) const;

  std::shared_ptr<PgConnection> conn_;
  const TableDef& def_;
  std::string file_name_;
  TableName name_;
  TableStatements sql_;
  std::uint32_t oid_;  // the table's identity on the server, for holds
  // A work table of the session: no other program defines it, so there is no definition to
  // check and no writer to wait for.
  const bool temporary_ = false;
  const std::string definition_;  // table_definition(def_), as the store keeps it
  const KeyDef* duplicate_ = nullptr;

  Statement *insert_ = nullptr, *insert_given_ = nullptr, *insert_rows_ = nullptr, *update_ = nullptr, *update_checked_ = nullptr, *unchanged_ = nullptr, *erase_ = nullptr,
            *erase_checked_ = nullptr, *get_ = nullptr, *exists_ = nullptr, *count_ = nullptr,
            *empty_ = nullptr;
  std::vector<Statement*> next_number_, duplicate_probe_;  // by key index
  struct Read {
    Statement* statement;
    PlanWish wish;
    // A search whose rows are gathered from the word index (ReadPlan::few_words): its Generic
    // wish is borne out unless the server's generic plan walks the order's index instead.
    bool few_words = false;
    // The index a read finds its rows' ids in before it reads them by those ids
    // (TableStatements::index_first): the steps of its generic plan go through the two.
    const KeyDef* found_in = nullptr;
  };
  // Whether the read's word-index searches name few rows (ReadPlan::few_words).
  Status few_words(const ReadSpec& spec, bool& few);
  FewWords few_words_;
  std::unordered_map<int, Statement*> word_counts_;  // by field: the rows its word index names
  std::unordered_map<std::string, Read> reads_;            // by shape
  struct Partial {
    Statement* single = nullptr;
    Statement* rows = nullptr;  // the same of many rows (send_row), made at its first use
  };
  std::unordered_map<std::string, Partial> updates_;       // partial, by the fields they write
  std::vector<int> changed_;                               // reused: the fields an update changes
  // The fields that the checked updates of the open transaction (merged_in_) sent together
  // write (see update): the fields any of them changed.
  std::vector<int> merged_fields_;
  std::uint64_t merged_in_ = 0;
  ReadPlan plan_;                                          // reused, as the shape
  std::string shape_;                                      // reused, so a lookup costs no allocation
  std::vector<const TableStatements*> joined_;             // reused: the joined tables' statements
  ParamTypes types_;
  Params params_;
  // A read sent ahead: the position it goes on from, and its page's scratch (start_read).
  std::unique_ptr<Record> ahead_from_;
  Page ahead_page_;
  std::vector<RowId> reserved_;  // row ids taken from the sequence, not used yet
  std::size_t next_reserved_ = 0;
  std::string number_at_;
};

}  // namespace rt::data::pg_detail
