#pragma once
// The storage driver interface. A Store is one configured place where tables live (the
// embedded data folder, a PostgreSQL server, a plain file); each thread talks to it through
// its own Connection; an opened table on that connection is a TableStore. The file and
// relation managers are written against these interfaces only, so every driver behaves the
// same to them: key order with per-component direction, NOCASE and OPT keys, a stable order
// for duplicates (the row id breaks ties), exact values, transactions with a wait.
//
// Drivers never paste a value into SQL: every value is a bound parameter.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/data/read_mark.h"
#include "runtime/data/status.h"
#include "runtime/data/table.h"

namespace rt::data {

// How long a write outside a transaction waits for other writers where the driver frames it
// itself (TableStore::lone_writes).
inline constexpr std::chrono::milliseconds lone_write_wait{10000};

// A record's place in its table: stable for the record's life, never reused while it exists,
// and the tie-break of every key order.
using RowId = std::int64_t;

class TableStore;

// field <op> value, on the read's own table (table 0) or on a joined table (1, 2, ...).
// Values use the field's storage class: Integer fields (decimals as their scaled integer at
// the field's places, dates and times as numbers) take int64, Real double, Text string.
// Matches: the text holds a match of the value as a search pattern (rt::TextPattern). No store
// is asked it: a view asks its store for the pattern's required text (Contains) and its order
// (Like) and tries the rows it gets against the pattern itself.
// Like: the text's capitals fit the value, a LIKE pattern in capitals (rt::fits_like); a text
// field with nocase only.
struct Condition {
  enum class Op : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge, Contains, StartsWith, Matches, Like };
  int table = 0;
  int field = 0;  // 0-based index into that table's TableDef::fields
  Op op = Op::Eq;
  std::variant<std::int64_t, double, std::string> value;
  bool nocase = false;  // texts compared with the NOCASE folding
};

// A table joined to the read's rows: each row of table `left` (0 = the read's own table) is
// matched with the record of `store` whose fields `right_fields` equal its `left_fields`.
// An outer join leaves the joined buffer cleared where no record matches.
struct Join {
  TableStore* store = nullptr;
  int left = 0;
  std::vector<int> left_fields;   // 0-based field indexes in table `left`
  std::vector<int> right_fields;  // 0-based field indexes in the joined table
  bool inner = false;
  // The joined table's fields the caller reads (ReadSpec::fields); empty: every field.
  std::vector<int> fields = {};
  // Equalities of the joined table's fields with fixed values that the match asks as well
  // (the kind a code names: a note of "VKO" for an order's number), before `right_fields`,
  // which follow them in the joined table's key. Each names the join's table in the read
  // (1 the first joined). Part of the match, not of the read's conditions: an outer join keeps
  // the rows that find none.
  std::vector<Condition> on;
};

// One component of an order that no key gives: a field of the read's own table in its
// direction, a text compared with the NOCASE folding (as a NOCASE key compares) when `nocase`.
struct OrderPart {
  int field = 0;  // 0-based index into the table's TableDef::fields; no blob
  bool descending = false;
  bool nocase = false;
  // A number field negated on the rows where any of these number fields is not 0 (0-based, as
  // `field`): a quantity ordered by the sign it has on the row (a stock line's, which goes out
  // where it belongs to a sale). The store orders by that expression; no key gives its order.
  std::vector<int> negated_when;
};

// Which rows a read returns, in which order, from where.
struct ReadSpec {
  // Order: a key of the table, each component in its own direction, ties by row id; without
  // a key, the fields of `order` in the same way (a list sorted by a column that no key
  // holds: every row, none left out as an OPT key would); with neither, row id order.
  // backward reverses the whole order.
  const KeyDef* key = nullptr;
  std::vector<OrderPart> order;
  bool backward = false;
  // Start: with `from` null, the first row of the order. Otherwise the first row at or after
  // the position (the order's values in *from, then from_row) in the read's direction; with
  // inclusive false, strictly after it. from_row 0 stands before every row of equal values
  // (forward) or after every one (backward), so SET to key values is {from, 0, true} and the
  // next page after row r is {values of r, r, false}.
  const Record* from = nullptr;
  RowId from_row = 0;
  bool inclusive = true;
  // Only rows meeting every condition (ANDed). An OPT key order leaves out rows whose key
  // components are all blank.
  std::vector<Condition> conditions;
  std::vector<Join> joins;
  int limit = 1;
  // Further, groups each of which a row meets by meeting one of its alternatives, an AND of
  // conditions. A store that cannot ask them may leave them to its caller, which then sifts
  // the rows it gets (the plain drivers do).
  std::vector<std::vector<std::vector<Condition>>> any;
  // The fields of the read's own table that the caller looks at (0-based, ascending), which
  // alone a store need fetch: the others may come back blank. Empty: every field. A read over
  // many rows that needs a few of a wide table's fields leaves the store the rest.
  std::vector<int> fields;
  // An order that leads through a joined table (a list sorted by the customer's name): the
  // rows whose join `through.join` (1 the first; joined to the read's own table, matched by its
  // fields alone, no fixed values) finds a record, by that record's `through.key` (a key of
  // the joined table whose components all run one way) and then its row id, each record's
  // rows in the read's own order. From the first such record, or from the one after the
  // record whose values `through.from` holds (its key's components, then through.from_row),
  // strictly. No OR groups (`any`) with it. Only where the store says so
  // (TableStore::reads_through).
  // Or, with `group` set and `through.from` null, from a row of the read's own: the rest of
  // that row's record's rows first, as a read from the position (`from`, in the read's key)
  // whose last `group` conditions name the record's rows (an equality of each of the join's
  // link fields, whole numbers, with the position's values), then the rows of the records
  // after the one those values find, read without those conditions, all under the one limit:
  // a page that goes on past the position's record is one statement. None after a link that
  // finds no record. Only where the store says so (TableStore::reads_through_from_row).
  struct Through {
    int join = 0;  // 0: none
    const KeyDef* key = nullptr;
    const Record* from = nullptr;
    RowId from_row = 0;
    int group = 0;
  };
  Through through;
  // A walk reads on: where this read fills its limit, the caller's next read is this one again
  // from its last row (values and row, not inclusive) with this limit. A store that answers
  // over a network may send that read now, so that the server works on it while the caller
  // goes through these rows; the rows any read returns stay what they would be. 0: none.
  int read_ahead = 0;
};

// Each condition of the read: its joins' fixed values, its own, then those of its OR groups in
// order.
template <class F>
void for_each_condition(const ReadSpec& spec, F&& f) {
  for (const Join& j : spec.joins)
    for (const Condition& c : j.on) f(c);
  for (const Condition& c : spec.conditions) f(c);
  for (const auto& group : spec.any)
    for (const auto& alternative : group)
      for (const Condition& c : alternative) f(c);
}

// A number a store works out for each row of a read and sums (TableStore::sum_figures): a
// field less another, or the larger of two such differences, on the rows that meet `when`, 0
// on the others; each difference of one table of the read (0 its own, 1.. the joined ones, as
// Condition::table), a joined table's fields 0 where its join found no record. Integer fields
// only, compared as stored: the caller sums decimals of the same places, so that the sum is
// exact on every store. Optionally times a rate, rounded per row half away from zero to the
// difference's places (an amount in a document's currency at the document's rate).
struct SumFigure {
  struct Difference {
    int plus = -1;   // 0-based field
    int minus = -1;  // 0-based field taken off `plus`; -1: none
    int table = 0;   // the table of both fields
  };
  // The rate a value is multiplied by: 1 (10^places of the rate field) on the rows that meet
  // every condition of `unit_when` where there are any, else the integer field `field`, or
  // where that is 0 the field `fallback` of the same places (-1: none, the product then 0).
  // A product past 64 bits is no sum a store gives: StoreError, and the caller walks the rows.
  struct Rate {
    int table = 0;
    int field = -1;  // -1: no rate
    int fallback = -1;
    int fallback_table = 0;
    std::vector<Condition> unit_when;
  };
  Difference first;
  // With `plus` set: the larger of `first` and this.
  Difference or_larger;
  // Comparisons (Eq to Ge) of integer fields with integer values, or equalities (Eq, Ne) of
  // text fields with texts compared byte for byte, of any table of the read, ANDed, each value
  // a bound parameter.
  std::vector<Condition> when;
  // In place of a difference: 1 for each row (on the rows `when` picks), so that the sum is the
  // number of rows, asked in the same question as the sums beside it.
  bool rows = false;
  Rate rate;
};

// What rows are grouped by: an integer field of a table of the read (0 its own, 1.. joined),
// its value, or the year, quarter (1 to 4) or month (1 to 12) of a date field (0 for no date);
// or a text field's text, compared byte for byte (blank where an outer join found no record).
struct GroupBy {
  enum class Part : std::uint8_t { Value, Year, Quarter, Month, Text };
  int table = 0;
  int field = 0;
  Part part = Part::Value;
};

// The number of rows of the read (row_count()), or of those `when` picks.
inline SumFigure row_count(std::vector<Condition> when = {}) { return {.first = {}, .or_larger = {}, .when = std::move(when), .rows = true}; }

// The part of integer field `field` of one sign: its value on the rows where it is above 0
// (positive_part) or below 0 (negative_part), 0 on the others.
inline SumFigure positive_part(int field) {
  return {.first = {.plus = field}, .when = {{.field = field, .op = Condition::Op::Gt, .value = std::int64_t{0}}}};
}
inline SumFigure negative_part(int field) {
  return {.first = {.plus = field}, .when = {{.field = field, .op = Condition::Op::Lt, .value = std::int64_t{0}}}};
}

// The sums of figures over one group of rows alike in the fields grouped by: those fields'
// values, outermost first, and one total per figure. A text grouped by has its text in `texts`
// at its place and 0 in `values`; `texts` is empty where no text is grouped by.
struct FigureGroup {
  std::vector<std::int64_t> values;
  std::vector<std::int64_t> totals;
  std::vector<std::string> texts;
};

// The rows of one read. Buffers are reused from read to read, so a page costs no allocation
// once it has been filled before.
struct Page {
  int count = 0;
  std::vector<RowId> ids;
  std::vector<std::unique_ptr<Record>> rows;                 // the read's own table
  std::vector<std::vector<std::unique_ptr<Record>>> joined;  // [join][row]
  // [join][row]: the joined record's row, 0 where none matched; filled by the stores that join.
  std::vector<std::vector<RowId>> joined_ids;
};

class TableStore {
public:
  virtual ~TableStore() = default;
  virtual const TableDef& def() const = 0;
  virtual const std::string& file_name() const = 0;

  // Writes all fields, memos and blobs included. DuplicateKey when a unique key (leaving out
  // blank OPT keys) would hold the value twice; InvalidValue when a field's check() fails.
  virtual Status insert(const Record& r, RowId& id) = 0;
  // With `before` given, the row must still hold exactly those values: RecordChanged when it
  // differs, NoRecord when it is gone. Nothing is written then. A `before` whose read mark
  // (Record::read_mark) says it was read inside the open transaction, which has not written
  // the row since, holds them without a compare (read_mark.h).
  virtual Status update(RowId id, const Record& r, const Record* before) = 0;
  virtual Status erase(RowId id, const Record* before) = 0;
  virtual Status get(RowId id, Record& out) = 0;
  // Every row a read gives with all of its table's fields carries the mark of a read made now,
  // and so does a record just written as it was written; none where the store keeps none.
  virtual Status read(const ReadSpec& spec, Page& page) = 0;
  virtual ReadMark read_mark() { return {}; }
  // Whether read() takes an order through a joined table (ReadSpec::through), and one that
  // starts at a row of the read's own (ReadSpec::Through::group).
  virtual bool reads_through() const { return false; }
  virtual bool reads_through_from_row() const { return false; }
  // One more than the highest value of the key's last component among the rows whose other
  // components equal those in `values` (1 when there is none).
  virtual Status next_number(const KeyDef& key, const Record& values, std::int64_t& next) = 0;
  virtual Status count(std::int64_t& n) = 0;
  // The rows of the table as the store estimates them without reading it (a list's scroll
  // bar); a store that keeps no estimate counts them.
  virtual Status estimate_count(std::int64_t& n) { return count(n); }
  // Reserves a row for this connection until released or the connection ends; RecordLocked
  // while another connection (thread or workstation) holds it.
  virtual Status hold(RowId id) = 0;
  virtual void release(RowId id) = 0;
  // Whether another connection holds the row, asked without holding it, so that whoever
  // holds it next is never refused because of the question: RecordLocked while another
  // connection holds it, Ok when none does (or this one does). A store that cannot tell
  // answers StoreError.
  virtual Status held_elsewhere(RowId) { return Status::StoreError; }
  // Removes every row.
  virtual Status empty() = 0;
  // The caller reads no further (ReadSpec::read_ahead): a read of this store sent ahead is
  // forgotten, and its connection free for anything else.
  virtual void drop_read_ahead() {}
  // After DuplicateKey: the unique key that would have held the value twice, for the
  // message; nullptr when the driver cannot tell.
  virtual const KeyDef* duplicate_key() const { return nullptr; }
  // Whether a write outside a transaction (update, erase) is as good as the same write between
  // begin and commit and cheaper than them: the driver frames it in a short transaction of its
  // own that waits up to lone_write_wait for other writers (TransactionTimeout after that), as
  // begin does. A manager then writes a change of one record that nothing else joins without a
  // transaction of its own.
  virtual bool lone_writes() const { return false; }
  // The sum of integer field `field` (0-based; decimals as their scaled integer) over the rows
  // a read from the start of `spec` would give (its conditions, no joins): one question to
  // the store instead of reading every row. 0 when no row meets them. A store that cannot
  // sum answers StoreError.
  virtual Status sum(const ReadSpec&, int, std::int64_t&) { return Status::StoreError; }
  // The sum of each of `figures` over the rows a read from the start of `spec` would give (its
  // conditions, no joins), in one question to the store, into `totals` (one per figure, 0 when
  // no row counts). StoreError where a figure names what the store cannot work out, or a
  // store cannot sum.
  virtual Status sum_figures(const ReadSpec&, std::span<const SumFigure>, std::vector<std::int64_t>& totals) {
    totals.clear();
    return Status::StoreError;
  }
  // The same per group of the rows alike in `by` (outermost first), in one question: one
  // FigureGroup per group that has rows, in the order of their values. The read may join
  // tables (no order through one, no start): a figure, a group and a condition may then name
  // their fields. StoreError as sum_figures, or where a field of `by` is no integer of its
  // table, or the store cannot work out a part of a date.
  virtual Status sum_figures_grouped(const ReadSpec&, std::span<const GroupBy> /*by*/, std::span<const SumFigure>,
                                     std::vector<FigureGroup>& groups) {
    groups.clear();
    return Status::StoreError;
  }
  // By the values of fields of the read's own table (0-based).
  Status sum_figures_grouped(const ReadSpec& spec, std::span<const int> by, std::span<const SumFigure> figures,
                             std::vector<FigureGroup>& groups) {
    std::vector<GroupBy> fields;
    for (const int f : by) fields.push_back({.field = f});
    return sum_figures_grouped(spec, std::span<const GroupBy>(fields), figures, groups);
  }
};

// One thread's connection to a store.
class Connection {
public:
  virtual ~Connection() = default;
  // Opens the table named `file_name` (as the table's definition names files: "\001\REL001",
  // "BASIS", "POSTCODE", a path for plain files). A missing table is created when `create`
  // is set, else FileNotFound.
  virtual Status open(const TableDef& def, const std::string& file_name, bool create,
                      std::unique_ptr<TableStore>& out) = 0;
  virtual bool exists(const TableDef& def, const std::string& file_name) = 0;
  virtual Status remove(const TableDef& def, const std::string& file_name) = 0;
  // The tables about to be opened one after another on this connection, by definition and file
  // name: a driver that asks a data server about every table it opens may ask about all of them
  // in one question here and answer their opens from it. An empty list ends that: the answers
  // serve only the opens that follow at once.
  virtual void expect_opens(const std::vector<std::pair<const TableDef*, std::string>>& tables) { (void)tables; }

  // A work table of `def`'s layout that lives on this connection alone: no other thread or
  // workstation sees it, and it goes when it is removed or the connection ends, whatever
  // happens in between. `name` is a plain name the caller keeps unique on the connection
  // (letters, digits, '_'). Made empty; a store that keeps no such tables answers StoreError.
  virtual Status open_temporary(const TableDef& def, const std::string& name, std::unique_ptr<TableStore>& out) {
    (void)def, (void)name, (void)out;
    return Status::StoreError;
  }
  // Removes the work table `name` of this connection (its stores answer NotOpen after).
  virtual Status remove_temporary(const std::string& name) {
    (void)name;
    return Status::FileNotFound;
  }
  virtual bool temporary_exists(const std::string& name) {
    (void)name;
    return false;
  }

  // One transaction over every table of this connection. begin waits up to `wait` for other
  // writers (TransactionTimeout after that); TransactionActive when one is already open.
  virtual Status begin(std::chrono::milliseconds wait) = 0;
  virtual Status commit() = 0;
  virtual Status rollback() = 0;
  virtual bool in_transaction() const = 0;
  // For a load of many records: the writes of the open transaction need not be answered one
  // by one. A driver may then send them without waiting for each answer (the data server's
  // pipeline); a write that failed is reported, naming it, by the next operation that waits
  // for an answer (commit at the latest), and the transaction can then only roll back.
  // Ends with the transaction. A driver that answers each write at once does nothing.
  // An erase by row alone (TableStore::erase without `before`) goes with them, and a row
  // already gone is then no failure: for a row the caller holds. The writes still waiting at
  // the commit go with it, in one round trip, unless one of them may be refused without
  // failing at the server (a checked update or erase that finds its row changed).
  virtual void defer_write_answers() {}
  // Waits for the answers of the writes sent without waiting and ends defer_write_answers, so
  // that a caller hears a failure among them as theirs: Ok, or the first failure, after which
  // the transaction can only roll back.
  virtual Status answer_deferred_writes() { return Status::Ok; }
  // Detail of the last failure, for %ErrorText; never holds a password.
  virtual std::string last_error() const = 0;
  // How often this connection has waited for a data server's answer since it was made: what a
  // piece of work costs over the network, which tests of its speed count. 0 for a store in files.
  virtual std::uint64_t round_trips() const { return 0; }
  // The reads sent ahead of their turn (ReadSpec::read_ahead) since the connection was made:
  // how many were sent, how many a read took, and how long the reads that took them waited
  // for their answers (the server's work still to do, the sending, and the reading of the
  // answer off the connection, which a large answer's rows wait for in the sockets' buffers).
  struct ReadsAhead {
    std::uint64_t sent = 0, taken = 0;
    std::chrono::nanoseconds waited{0};
  };
  virtual ReadsAhead reads_ahead() const { return {}; }
  // Whether every statement waits for a data server's answer over the network, so that one
  // larger statement costs less than several small ones. A store in files reads a statement's
  // rows where it is, and larger ones only hold more memory.
  virtual bool answers_over_network() const { return false; }
};

// A configured store, shared by all threads.
class Store {
public:
  virtual ~Store() = default;
  virtual std::string_view driver_name() const = 0;  // "sqlite", "postgres", "ascii", "dos"
  // The calling thread's connection, made on first use and closed when the thread ends.
  virtual Connection& connection() = 0;
};

}  // namespace rt::data
