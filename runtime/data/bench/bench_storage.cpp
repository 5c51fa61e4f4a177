// What the file manager costs over hand-written prepared statements on the same table, one
// operation at a time: insert in one transaction, fetch by unique key, a page of a list in key
// order, and fetch-change-update. Both sides work on tables the driver created, built from the
// same rows in the same order, and read the same keys, so their checksums must agree.
//
//   bench_storage [--driver sqlite|postgres] [--rows N] [--small-rows N] [--sorted-lists]
//
// The page read is timed at two table sizes (--rows and --small-rows) to show that a page
// costs the same however large the table is. A list as a browse reads it (open, then page after
// page through a view) is timed over --rows and over 10,000 rows, in key order (100 pages) and
// sorted by a column that no key holds (10 pages), so that a cost growing with the table shows. The postgres driver
// reads its libpq connection string from OVRIM_BENCH_PG and works in schemas of its own,
// dropped at the end.
//
// With --sorted-lists it times only a list of one kind of relation sorted by a declared
// expression of several fields and by a joined name column (see "Sorted lists" below), ms a
// page at --small-rows and --rows.
//
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 2,000 rows unless --rows says
// otherwise, fewer reads and updates, and 200 rows for the list's small table.

#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/filter.h"
#include "runtime/data/pg_driver.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"

namespace rt::bench {
namespace {

using data::Status;

struct BENCH : Table<BENCH> {
  static TableInfo info() {
    TableInfo i;
    i.label = "BENCH";
    i.prefix = "BEN";
    i.display_name = "Bench";
    i.file_name = [] { return std::string("BENCH"); };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<30> NAAM{this, "NAAM"};
  Dec<11, 2> BEDRAG{this, "BEDRAG"};
  Date DATUM{this, "DATUM"};
  Str<40> OMSCHRIJVING{this, "OMSCHRIJVING"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT | key::AUTO};
  Key NaamKey{this, "NaamKey", {NAAM}, key::DUP | key::NOCASE | key::OPT};
};

constexpr int page_size = 50;
// How many reads and updates each side is timed on; a small run does a few of each.
const int fetch_count = ovtest::bench_size(100000, 2000);
const int page_count = ovtest::bench_size(2000, 100);
const int update_count = ovtest::bench_size(20000, 500);
constexpr int browse_pages = 100;
// Sorted by a column that no key holds, each page sorts the table: fewer pages, one round.
constexpr int column_pages = 10;
// Each read and update is timed this many times, each side in turn; the best time counts.
constexpr int rounds = 3;
constexpr double aim = 1.5;
// Inserts in one transaction against COPY of the same rows on the data server.
constexpr double copy_aim = 3;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// ------------------------------------------------------------------------------------------
// The rows: a pure function of the row number, so every table of a size holds the same.

struct Values {
  std::string naam;
  std::int64_t bedrag = 0;  // cents
  std::int32_t datum = 0;
  std::string omschrijving;
};

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Names repeat about twice each, in mixed case (the key is NOCASE), and one row in a hundred
// has none (the key is OPT, so that row is not in it).
std::vector<Values> make_rows(std::int64_t rows) {
  static constexpr const char* surnames[] = {
      "Jansen",  "de Vries", "van den Berg", "Bakker",   "Visser",   "Smit",
      "Meijer",  "de Boer",  "Mulder",       "de Groot", "Bos",      "Vos",
      "Peters",  "Hendriks", "van Leeuwen",  "Dekker",   "Brouwer",  "de Wit",
      "Dijkstra", "Smits",   "de Graaf",     "van der Meer", "van der Linden", "Kok"};
  constexpr std::uint64_t n_surnames = std::size(surnames);
  const std::uint64_t numbers = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(rows) / (2 * n_surnames));
  std::vector<Values> out(static_cast<std::size_t>(rows));
  for (std::int64_t i = 0; i < rows; ++i) {
    const std::uint64_t h = mix(static_cast<std::uint64_t>(i) + 1);
    Values& v = out[static_cast<std::size_t>(i)];
    if (h % 100 != 0) {
      v.naam = std::string(surnames[(h >> 8) % n_surnames]) + " " + std::to_string((h >> 16) % numbers);
      if ((h >> 40) % 4 == 0) v.naam = rt::lower(v.naam);
    }
    v.bedrag = static_cast<std::int64_t>((h >> 20) % 100000000);
    v.datum = 80000 + static_cast<std::int32_t>((h >> 44) % 4000);
    v.omschrijving = "Levering " + std::to_string(i + 1) + " volgens afspraak";
  }
  return out;
}

// Random existing keys, and random existing names to start a page at.
std::vector<std::int64_t> random_keys(std::int64_t rows, int n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<std::int64_t> pick(1, rows);
  std::vector<std::int64_t> out(static_cast<std::size_t>(n));
  for (auto& k : out) k = pick(gen);
  return out;
}

std::vector<std::string> random_starts(const std::vector<Values>& rows, int n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<std::size_t> pick(0, rows.size() - 1);
  std::vector<std::string> out;
  while (static_cast<int>(out.size()) < n) {
    const std::string& naam = rows[pick(gen)].naam;
    if (!naam.empty()) out.push_back(naam);
  }
  return out;
}

// ------------------------------------------------------------------------------------------
// One side of the comparison. Each call runs a whole batch, so the harness adds nothing per
// operation; each returns a checksum of what it read or wrote.

class Side {
public:
  virtual ~Side() = default;
  virtual void insert(const std::vector<Values>& rows) = 0;  // one transaction
  virtual std::int64_t fetch(std::span<const std::int64_t> keys) = 0;
  virtual std::int64_t pages(std::span<const std::string> starts) = 0;
  // Each: the record by key, one cent more, written back in a transaction of its own.
  virtual std::int64_t update(std::span<const std::int64_t> keys) = 0;
};

// Through the file manager, on whatever store it is given.
class OurSide final : public Side {
public:
  explicit OurSide(std::shared_ptr<data::Store> store) : store_(std::move(store)) {
    data::set_store(Storage::Server, store_);
    Status st = file_.try_open();
    data::set_store(Storage::Server, nullptr);
    if (st != Status::Ok)
      fail("ours, open: " + std::string(data::status_text(st)) + " (" + store_->connection().last_error() + ")");
  }
  ~OurSide() override { file_.close(); }

  void insert(const std::vector<Values>& rows) override {
    Transaction tx({&file_}, std::chrono::seconds(30));
    check(tx.status(), "begin");
    // A load: the writes need not be answered one by one.
    file_.connection()->defer_write_answers();
    for (const Values& v : rows) {
      buffer_.clear();
      buffer_.NAAM = v.naam;
      buffer_.BEDRAG.set_int(v.bedrag);
      buffer_.DATUM = v.datum;
      buffer_.OMSCHRIJVING = v.omschrijving;
      check(file_.try_insert(), "insert");
    }
    check(tx.commit(), "commit");
  }

  std::int64_t fetch(std::span<const std::int64_t> keys) override {
    std::int64_t sum = 0;
    for (std::int64_t k : keys) {
      buffer_.NUMMER = k;
      check(file_.try_fetch(buffer_.NummerKey), "fetch");
      sum += buffer_.NUMMER + buffer_.BEDRAG.get_int() + buffer_.DATUM +
             static_cast<std::int64_t>(buffer_.NAAM.str().size() + buffer_.OMSCHRIJVING.str().size());
    }
    return sum;
  }

  std::int64_t pages(std::span<const std::string> starts) override {
    std::int64_t sum = 0;
    file_.set_read_ahead(page_size);  // as a list says how many rows it shows
    for (const std::string& start : starts) {
      buffer_.NAAM = start;
      file_.set_from(buffer_.NaamKey);
      for (int i = 0; i < page_size; ++i) {
        Status st = file_.try_next();
        if (st == Status::RecordNotAvailable) break;
        check(st, "next");
        sum += buffer_.NUMMER;
      }
    }
    return sum;
  }

  // A list as the browse reads it: opened at its first page, then `pages` pages on, each
  // after the last row of the one before; in key order, or sorted by a column no key holds.
  std::int64_t browse(int pages, bool by_column) {
    View view(file_);
    if (by_column)
      view.order({{buffer_.OMSCHRIJVING.number() - 1, false, true}});
    else
      view.order(&buffer_.NaamKey);
    check(view.open(), "open the list");
    std::int64_t sum = 0;
    check(view.first(page_size), "first page");
    for (int p = 0;; ++p) {
      for (int i = 0; i < view.size(); ++i) sum += view.id(i);
      if (p == pages || view.size() < page_size) break;
      const RecordPosition at = view.position(view.size() - 1);
      check(view.after(at, page_size), "next page");
    }
    view.close();
    return sum;
  }

  std::int64_t update(std::span<const std::int64_t> keys) override {
    std::int64_t sum = 0;
    for (std::int64_t k : keys) {
      buffer_.NUMMER = k;
      check(file_.try_fetch(buffer_.NummerKey), "fetch");
      buffer_.BEDRAG.set_int(buffer_.BEDRAG.get_int() + 1);
      check(file_.try_update(), "update");
      sum += buffer_.BEDRAG.get_int();
    }
    return sum;
  }

private:
  void check(Status st, const char* what) {
    if (st == Status::Ok) return;
    data::Connection* c = file_.connection();
    fail(std::string("ours, ") + what + ": " + std::string(data::status_text(st)) +
         (c ? " (" + c->last_error() + ")" : std::string()));
  }

  std::shared_ptr<data::Store> store_;
  BENCH buffer_;
  FileManager file_{buffer_};
};

// A record as a hand-written program keeps it.
struct Row {
  std::int64_t row = 0, nummer = 0, bedrag = 0, datum = 0;
  std::string naam, omschrijving;
};

// ------------------------------------------------------------------------------------------
// Raw SQLite: the driver's database file, its table and indexes, statements written by hand.
// The WHERE of each repeats the partial index's condition, and texts of the NOCASE key compare
// with the same collation, so SQLite uses the same indexes the driver does.

class Statement {
public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr) != SQLITE_OK)
      fail(std::string("raw sqlite, prepare: ") + sqlite3_errmsg(db) + "\n  " + sql);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(s_); }
  sqlite3_stmt* get() const { return s_; }

private:
  sqlite3_stmt* s_ = nullptr;
};

sqlite3* open_raw(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    fail("raw sqlite, open " + file.string() + ": " + why);
  }
  // As the driver sets up its connections.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return db;
}

class RawSqlite final : public Side {
public:
  explicit RawSqlite(const std::filesystem::path& file) : connection_{open_raw(file)} {}

  void insert(const std::vector<Values>& rows) override {
    exec("BEGIN IMMEDIATE");
    for (const Values& v : rows) {
      sqlite3_stmt* s = number_.get();
      step_row(s, "number");
      const std::int64_t nummer = sqlite3_column_int64(s, 0) + 1;
      sqlite3_reset(s);
      s = insert_.get();
      sqlite3_bind_int64(s, 1, nummer);
      sqlite3_bind_text(s, 2, v.naam.data(), static_cast<int>(v.naam.size()), SQLITE_STATIC);
      sqlite3_bind_int64(s, 3, v.bedrag);
      sqlite3_bind_int64(s, 4, v.datum);
      sqlite3_bind_text(s, 5, v.omschrijving.data(), static_cast<int>(v.omschrijving.size()), SQLITE_STATIC);
      rt::nocase_sort_key(v.naam, sort_form_);
      sqlite3_bind_blob(s, 6, sort_form_.data(), static_cast<int>(sort_form_.size()), SQLITE_STATIC);
      step_done(s, "insert");
    }
    exec("COMMIT");
  }

  std::int64_t fetch(std::span<const std::int64_t> keys) override {
    std::int64_t sum = 0;
    for (std::int64_t k : keys) {
      fetch_one(k, row_);
      sum += row_.nummer + row_.bedrag + row_.datum +
             static_cast<std::int64_t>(row_.naam.size() + row_.omschrijving.size());
    }
    return sum;
  }

  std::int64_t pages(std::span<const std::string> starts) override {
    std::int64_t sum = 0;
    sqlite3_stmt* s = page_.get();
    for (const std::string& start : starts) {
      rt::nocase_sort_key(start, sort_form_);
      sqlite3_bind_blob(s, 1, sort_form_.data(), static_cast<int>(sort_form_.size()), SQLITE_STATIC);
      sqlite3_bind_int(s, 2, page_size);
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        load(s, row_);
        sum += row_.nummer;
      }
      if (rc != SQLITE_DONE) fail_sqlite("page");
      sqlite3_reset(s);
    }
    return sum;
  }

  std::int64_t update(std::span<const std::int64_t> keys) override {
    std::int64_t sum = 0;
    sqlite3_stmt* s = update_.get();
    for (std::int64_t k : keys) {
      fetch_one(k, row_);
      changed_ = row_;
      changed_.bedrag += 1;
      bind_values(s, 1, changed_);
      sqlite3_bind_int64(s, 6, row_.row);
      bind_values(s, 7, row_);
      rt::nocase_sort_key(changed_.naam, sort_form_);
      sqlite3_bind_blob(s, 12, sort_form_.data(), static_cast<int>(sort_form_.size()), SQLITE_STATIC);
      step_done(s, "update");
      if (sqlite3_changes(db_) != 1) fail("raw sqlite, update: the record was changed or is gone");
      sum += changed_.bedrag;
    }
    return sum;
  }

private:
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail_sqlite(sql);
  }
  [[noreturn]] void fail_sqlite(const char* what) {
    fail(std::string("raw sqlite, ") + what + ": " + sqlite3_errmsg(db_));
  }
  void step_row(sqlite3_stmt* s, const char* what) {
    if (sqlite3_step(s) != SQLITE_ROW) fail_sqlite(what);
  }
  void step_done(sqlite3_stmt* s, const char* what) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) fail_sqlite(what);
  }
  static void load(sqlite3_stmt* s, Row& r) {
    r.row = sqlite3_column_int64(s, 0);
    r.nummer = sqlite3_column_int64(s, 1);
    r.naam.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)),
                  static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
    r.bedrag = sqlite3_column_int64(s, 3);
    r.datum = sqlite3_column_int64(s, 4);
    r.omschrijving.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 5)),
                          static_cast<std::size_t>(sqlite3_column_bytes(s, 5)));
  }
  static void bind_values(sqlite3_stmt* s, int first, const Row& r) {
    sqlite3_bind_int64(s, first, r.nummer);
    sqlite3_bind_text(s, first + 1, r.naam.data(), static_cast<int>(r.naam.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, first + 2, r.bedrag);
    sqlite3_bind_int64(s, first + 3, r.datum);
    sqlite3_bind_text(s, first + 4, r.omschrijving.data(), static_cast<int>(r.omschrijving.size()),
                      SQLITE_STATIC);
  }
  void fetch_one(std::int64_t key, Row& out) {
    sqlite3_stmt* s = fetch_.get();
    sqlite3_bind_int64(s, 1, key);
    step_row(s, "fetch");
    load(s, out);
    sqlite3_reset(s);
  }

  // Declared first, so that it closes after every statement is finalized.
  struct Connection {
    sqlite3* db;
    ~Connection() { sqlite3_close_v2(db); }
  } connection_;
  sqlite3* db_ = connection_.db;
  Row row_, changed_;
  std::string sort_form_;
  Statement number_{db_, R"(SELECT MAX(NUMMER) FROM BENCH WHERE (NUMMER <> 0))"};
  Statement insert_{db_, R"(INSERT INTO BENCH (NUMMER, NAAM, BEDRAG, DATUM, OMSCHRIJVING, _sort_NAAM)
                            VALUES (?1, ?2, ?3, ?4, ?5, ?6))"};
  Statement fetch_{db_, R"(SELECT _row, NUMMER, NAAM, BEDRAG, DATUM, OMSCHRIJVING FROM BENCH
                           WHERE NUMMER = ?1 AND (NUMMER <> 0))"};
  Statement page_{db_, R"(SELECT _row, NUMMER, NAAM, BEDRAG, DATUM, OMSCHRIJVING FROM BENCH
                          WHERE (NAAM <> '') AND _sort_NAAM >= ?1
                          ORDER BY _sort_NAAM, _row LIMIT ?2)"};
  // The whole record, provided it is still as it was read: what the driver writes too.
  Statement update_{db_, R"(UPDATE BENCH SET NUMMER = ?1, NAAM = ?2, BEDRAG = ?3, DATUM = ?4,
                            OMSCHRIJVING = ?5, _sort_NAAM = ?12
                            WHERE _row = ?6 AND NUMMER = ?7 AND NAAM = ?8 AND BEDRAG = ?9
                              AND DATUM = ?10 AND OMSCHRIJVING = ?11)"};
};

// ------------------------------------------------------------------------------------------
// Raw PostgreSQL: the driver's schema and table, statements written by hand with binary
// parameters and results. The NOCASE key is an index on the column's sort column, which the
// statements write and compare with the sort form built here.

std::int64_t be64(const char* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return static_cast<std::int64_t>(v);
}

void put_be64(std::int64_t value, char* out) {
  auto v = static_cast<std::uint64_t>(value);
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<char>(v & 0xff);
    v >>= 8;
  }
}

class RawPostgres final : public Side {
public:
  RawPostgres(const std::string& conninfo, std::string schema)
      : pg_(PQconnectdb(conninfo.c_str())), schema_(std::move(schema)) {
    if (PQstatus(pg_) != CONNECTION_OK) fail(std::string("raw postgres, connect: ") + PQerrorMessage(pg_));
    PQsetNoticeProcessor(pg_, [](void*, const char*) {}, nullptr);
    const std::string t = "\"" + schema_ + "\".\"bench\"";
    const std::string columns = R"("_row", "NUMMER", "NAAM", "BEDRAG", "DATUM", "OMSCHRIJVING")";
    prepare("number", "SELECT MAX(\"NUMMER\") FROM " + t + " WHERE (\"NUMMER\" <> 0)", "");
    prepare("insert",
            "INSERT INTO " + t + R"( ("NUMMER", "NAAM", "BEDRAG", "DATUM", "OMSCHRIJVING", "_sort_NAAM"))" +
                " VALUES ($1, $2, $3, $4, $5, $6)",
            "itiitb");
    prepare("fetch",
            "SELECT " + columns + " FROM " + t + " WHERE \"NUMMER\" = $1 AND (\"NUMMER\" <> 0)", "i");
    prepare("page",
            "SELECT " + columns + " FROM " + t +
                " WHERE (\"NAAM\" <> '') AND \"_sort_NAAM\" >= $1 ORDER BY \"_sort_NAAM\", \"_row\" LIMIT $2",
            "bi");
    prepare("update",
            "UPDATE " + t + R"( SET "NUMMER" = $1, "NAAM" = $2, "BEDRAG" = $3, "DATUM" = $4,)" +
                R"( "OMSCHRIJVING" = $5, "_sort_NAAM" = $12 WHERE "_row" = $6 AND "NUMMER" = $7 AND "NAAM" = $8)" +
                R"( AND "BEDRAG" = $9 AND "DATUM" = $10 AND "OMSCHRIJVING" = $11)",
            "itiitiitiitb");
  }
  ~RawPostgres() override { PQfinish(pg_); }

  void insert(const std::vector<Values>& rows) override {
    command("BEGIN");
    for (const Values& v : rows) {
      params_.clear();
      run("number", true);
      const std::int64_t nummer = (PQgetisnull(result_, 0, 0) ? 0 : be64(PQgetvalue(result_, 0, 0))) + 1;
      params_.int8(nummer);
      params_.text(v.naam);
      params_.int8(v.bedrag);
      params_.int8(v.datum);
      params_.text(v.omschrijving);
      rt::nocase_sort_key(v.naam, params_.next());
      run("insert", false);
    }
    command("COMMIT");
  }

  std::int64_t fetch(std::span<const std::int64_t> keys) override {
    std::int64_t sum = 0;
    for (std::int64_t k : keys) {
      fetch_one(k, row_);
      sum += row_.nummer + row_.bedrag + row_.datum +
             static_cast<std::int64_t>(row_.naam.size() + row_.omschrijving.size());
    }
    return sum;
  }

  std::int64_t pages(std::span<const std::string> starts) override {
    std::int64_t sum = 0;
    for (const std::string& start : starts) {
      params_.clear();
      rt::nocase_sort_key(start, params_.next());
      params_.int8(page_size);
      run("page", true);
      for (int i = 0; i < PQntuples(result_); ++i) {
        load(i, row_);
        sum += row_.nummer;
      }
    }
    return sum;
  }

  std::int64_t update(std::span<const std::int64_t> keys) override {
    std::int64_t sum = 0;
    for (std::int64_t k : keys) {
      fetch_one(k, row_);
      changed_ = row_;
      changed_.bedrag += 1;
      params_.clear();
      bind_values(changed_);
      params_.int8(row_.row);
      bind_values(row_);
      rt::nocase_sort_key(changed_.naam, params_.next());
      run("update", false);
      if (std::strcmp(PQcmdTuples(result_), "1") != 0)
        fail("raw postgres, update: the record was changed or is gone");
      sum += changed_.bedrag;
    }
    return sum;
  }

private:
  // Binary parameters, their buffers kept from call to call.
  struct Params {
    std::vector<std::string> values;
    std::vector<const char*> pointers;
    std::vector<int> lengths, formats;
    std::size_t used = 0;
    void clear() { used = 0; }
    std::string& next() {
      if (used == values.size()) values.emplace_back();
      return values[used++];
    }
    void int8(std::int64_t v) {
      std::string& s = next();
      s.resize(8);
      put_be64(v, s.data());
    }
    void text(const std::string& v) { next().assign(v); }
    void finish() {
      pointers.resize(used);
      lengths.resize(used);
      formats.assign(used, 1);
      for (std::size_t i = 0; i < used; ++i) {
        pointers[i] = values[i].data();
        lengths[i] = static_cast<int>(values[i].size());
      }
    }
  };

  // `types`: one letter a parameter, i for int8, t for text and b for bytea.
  void prepare(const char* name, const std::string& sql, std::string_view types) {
    std::vector<Oid> oids;
    for (char t : types) oids.push_back(t == 'i' ? 20 : t == 'b' ? 17 : 25);
    PGresult* r = PQprepare(pg_, name, sql.c_str(), static_cast<int>(oids.size()), oids.data());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) fail(std::string("raw postgres, prepare ") + name + ": " + PQerrorMessage(pg_) + "\n  " + sql);
  }
  void command(const char* sql) {
    PQclear(result_);
    result_ = PQexec(pg_, sql);
    if (PQresultStatus(result_) != PGRES_COMMAND_OK)
      fail(std::string("raw postgres, ") + sql + ": " + PQerrorMessage(pg_));
  }
  void run(const char* name, bool rows) {
    params_.finish();
    PQclear(result_);
    result_ = PQexecPrepared(pg_, name, static_cast<int>(params_.used), params_.pointers.data(),
                             params_.lengths.data(), params_.formats.data(), 1);
    if (PQresultStatus(result_) != (rows ? PGRES_TUPLES_OK : PGRES_COMMAND_OK))
      fail(std::string("raw postgres, ") + name + ": " + PQerrorMessage(pg_));
  }
  void load(int i, Row& r) const {
    r.row = be64(PQgetvalue(result_, i, 0));
    r.nummer = be64(PQgetvalue(result_, i, 1));
    r.naam.assign(PQgetvalue(result_, i, 2), static_cast<std::size_t>(PQgetlength(result_, i, 2)));
    r.bedrag = be64(PQgetvalue(result_, i, 3));
    r.datum = be64(PQgetvalue(result_, i, 4));
    r.omschrijving.assign(PQgetvalue(result_, i, 5), static_cast<std::size_t>(PQgetlength(result_, i, 5)));
  }
  void bind_values(const Row& r) {
    params_.int8(r.nummer);
    params_.text(r.naam);
    params_.int8(r.bedrag);
    params_.int8(r.datum);
    params_.text(r.omschrijving);
  }
  void fetch_one(std::int64_t key, Row& out) {
    params_.clear();
    params_.int8(key);
    run("fetch", true);
    if (PQntuples(result_) != 1) fail("raw postgres, fetch: no record " + std::to_string(key));
    load(0, out);
  }

  PGconn* pg_;
  std::string schema_;
  PGresult* result_ = nullptr;
  Params params_;
  Row row_, changed_;
};


// ------------------------------------------------------------------------------------------
// Sorted lists: a list of one kind of relation sorted by a declared expression of several
// fields (place without case, then house number), as a header sort reads it, page after page,
// against the hand-written keyset statement on the same table. The sort is a key of the
// table because the list declared it, so both read through the same index.

struct SORTBENCH : Table<SORTBENCH> {
  static TableInfo info() {
    TableInfo i;
    i.label = "SORTBENCH";
    i.prefix = "SRT";
    i.display_name = "Gesorteerde lijst";
    i.file_name = [] { return std::string("SORTBENCH"); };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<1> SOORT{this, "SOORT"};
  Str<30> NAAM{this, "NAAM"};
  Str<30> PLAATS{this, "PLAATS"};
  Long HUISNUMMER{this, "HUISNUMMER"};
  Str<2> LAND{this, "LAND"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

// The countries whose names the list shows beside the codes.
struct SORTLAND : Table<SORTLAND> {
  static TableInfo info() {
    TableInfo i;
    i.label = "SORTLAND";
    i.prefix = "SLD";
    i.display_name = "Land";
    i.file_name = [] { return std::string("SORTLAND"); };
    return i;
  }
  Str<2> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
};

const std::string sorted_by_address = declare_sort_key("SORTBENCH", {"SOORT", "PLAATS", "HUISNUMMER"});
// The country name column: the countries by name, the kind's rows by country.
const std::string sorted_by_country = declare_sort_key("SORTBENCH", {"SOORT", "LAND"});
const std::string country_by_name = declare_sort_key("SORTLAND", {"NAAM"});
constexpr int country_count = 26 * 10;

enum class SortedBy : std::uint8_t { Address, CountryName };

std::string country_code(int i) { return {static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26)}; }
constexpr int sorted_pages = 200;

// Kinds D, C and P in turn, places from a few hundred (a tenth of them in lower case, some
// blank), house numbers 1 to 200.
void fill_sorted(data::Store& store, std::int64_t rows) {
  data::set_store(Storage::Server, std::shared_ptr<data::Store>(&store, [](data::Store*) {}));
  SORTBENCH b;
  FileManager f(b);
  if (f.try_open() != Status::Ok) fail("sorted list, open: " + store.connection().last_error());
  {
    Transaction tx({&f}, std::chrono::seconds(60));
    if (tx.status() != Status::Ok) fail("sorted list, begin");
    for (std::int64_t i = 0; i < rows; ++i) {
      const std::uint64_t h = mix(static_cast<std::uint64_t>(i) + 77);
      b.clear();
      b.NUMMER = i + 1;
      b.SOORT = i % 3 == 0 ? "D" : i % 3 == 1 ? "C" : "P";
      b.NAAM = "Relatie " + std::to_string(i + 1);
      if (h % 50 != 0) {
        std::string place = "Plaats " + std::to_string((h >> 8) % 400);
        b.PLAATS = (h >> 20) % 10 == 0 ? rt::lower(place) : place;
      }
      b.HUISNUMMER = static_cast<std::int64_t>((h >> 32) % 200) + 1;
      // One in twenty without a country; the others spread over the countries.
      if ((h >> 40) % 20 != 0) b.LAND = country_code(static_cast<int>((h >> 44) % country_count));
      if (f.try_insert() != Status::Ok) fail("sorted list, insert: " + store.connection().last_error());
    }
    if (tx.commit() != Status::Ok) fail("sorted list, commit");
  }
  f.close();
  // Names in another order than the codes.
  SORTLAND l;
  FileManager lf(l);
  if (lf.try_open() != Status::Ok) fail("sorted list, open the countries: " + store.connection().last_error());
  for (int i = 0; i < country_count; ++i) {
    l.CODE = country_code(i);
    l.NAAM = "Land " + std::to_string(mix(static_cast<std::uint64_t>(i)) % 100000);
    if (lf.try_insert() != Status::Ok) fail("sorted list, insert a country: " + store.connection().last_error());
  }
  lf.close();
  data::set_store(Storage::Server, nullptr);
}

// Ours: the view as the browse sets it up for the header sort, opened and paged forward.
std::int64_t sorted_ours(data::Store& store, SortedBy by) {
  data::set_store(Storage::Server, std::shared_ptr<data::Store>(&store, [](data::Store*) {}));
  SORTBENCH b;
  SORTLAND l;
  FileManager f(b), lf(l);
  View view(f);
  const int land = view.join(lf, l.CodeKey, {"LAND"});
  view.filter(Filter::where(b.SOORT, Filter::Op::Eq, "D", true));
  if (by == SortedBy::Address)
    view.order(b.def().find_key(sorted_by_address));
  else
    view.order_through(land, *l.def().find_key(country_by_name), *b.def().find_key(sorted_by_country), 1);
  if (view.open() != Status::Ok) fail("sorted list, open the view");
  std::int64_t sum = 0;
  if (view.first(page_size) != Status::Ok) fail("sorted list, first page");
  for (int p = 0;; ++p) {
    for (int i = 0; i < view.size(); ++i) sum += view.id(i) + static_cast<const SORTBENCH&>(view.row(i)).HUISNUMMER;
    if (p == sorted_pages || view.size() < page_size) break;
    if (view.after(view.position(view.size() - 1), page_size) != Status::Ok) fail("sorted list, next page");
  }
  view.close();
  data::set_store(Storage::Server, nullptr);
  return sum;
}

// The raw statements: the kind fixed, then the order's values after those of the last row
// read. Both orders carry a text's sort form, a number and the row: the place, the house
// number; or the country's name and row (blank where the relation has no country, so those
// come first, as in the list).
struct SortedSql {
  std::string from, columns, order;
};

SortedSql sorted_sql(SortedBy by, bool postgres, const std::string& schema) {
  auto n = [&](const char* name) { return postgres ? "\"" + std::string(name) + "\"" : std::string(name); };
  const std::string rel = postgres ? "\"" + schema + "\".\"sortbench\"" : "SORTBENCH";
  const std::string land = postgres ? "\"" + schema + "\".\"sortland\"" : "SORTLAND";
  const std::string blank = postgres ? "''::bytea" : "x''";
  const std::string own = "r." + n("_row") + ", r." + n("NUMMER") + ", r." + n("SOORT") + ", r." + n("NAAM") + ", r." +
                          n("PLAATS") + ", r." + n("HUISNUMMER") + ", ";
  if (by == SortedBy::Address)
    return {rel + " AS r", own + "r." + n("_sort_PLAATS") + ", r." + n("HUISNUMMER"),
            "r." + n("_sort_PLAATS") + ", r." + n("HUISNUMMER") + ", r." + n("_row")};
  const std::string name = "coalesce(l." + n("_sort_NAAM") + ", " + blank + ")", row = "coalesce(l." + n("_row") + ", 0)";
  return {rel + " AS r LEFT JOIN " + land + " AS l ON l." + n("_sort_CODE") + " = r." + n("_sort_LAND"),
          own + name + ", " + row + ", r." + n("LAND") + ", l." + n("NAAM"), name + ", " + row + ", r." + n("_row")};
}

std::int64_t sorted_raw_sqlite(const std::filesystem::path& file, SortedBy by) {
  struct Db {
    sqlite3* db;
    ~Db() { sqlite3_close_v2(db); }
  } db{open_raw(file)};
  const SortedSql q = sorted_sql(by, false, {});
  Statement first(db.db, ("SELECT " + q.columns + " FROM " + q.from + " WHERE r._sort_SOORT = ?1 ORDER BY " + q.order +
                          " LIMIT ?2").c_str());
  Statement next(db.db, ("SELECT " + q.columns + " FROM " + q.from + " WHERE r._sort_SOORT = ?1 AND (" + q.order +
                         ") > (?2, ?3, ?4) ORDER BY " + q.order + " LIMIT ?5").c_str());
  const std::string kind = rt::nocase_sort_key("D");
  std::string text;
  std::int64_t number = 0, row = 0, sum = 0;
  for (int p = 0; p <= sorted_pages; ++p) {
    sqlite3_stmt* s = p == 0 ? first.get() : next.get();
    sqlite3_bind_blob(s, 1, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
    if (p == 0) {
      sqlite3_bind_int(s, 2, page_size);
    } else {
      sqlite3_bind_blob(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(s, 3, number);
      sqlite3_bind_int64(s, 4, row);
      sqlite3_bind_int(s, 5, page_size);
    }
    int n = 0, rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      row = sqlite3_column_int64(s, 0);
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(s, 6));
      text.assign(blob ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 6)));
      number = sqlite3_column_int64(s, 7);
      sum += row + sqlite3_column_int64(s, 5);
      ++n;
    }
    if (rc != SQLITE_DONE) fail(std::string("raw sqlite, sorted page: ") + sqlite3_errmsg(db.db));
    sqlite3_reset(s);
    if (n < page_size) break;
  }
  return sum;
}

std::int64_t sorted_raw_postgres(const std::string& conninfo, const std::string& schema, SortedBy by) {
  struct Conn {
    PGconn* pg;
    ~Conn() { PQfinish(pg); }
  } c{PQconnectdb(conninfo.c_str())};
  if (PQstatus(c.pg) != CONNECTION_OK) fail(std::string("raw postgres, connect: ") + PQerrorMessage(c.pg));
  const SortedSql q = sorted_sql(by, true, schema);
  auto prepare = [&](const char* name, const std::string& sql, std::vector<Oid> types) {
    PGresult* r = PQprepare(c.pg, name, sql.c_str(), static_cast<int>(types.size()), types.data());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) fail(std::string("raw postgres, prepare ") + name + ": " + PQerrorMessage(c.pg));
  };
  prepare("first", "SELECT " + q.columns + " FROM " + q.from + R"( WHERE r."_sort_SOORT" = $1 ORDER BY )" + q.order + " LIMIT $2",
          {17, 20});
  prepare("next",
          "SELECT " + q.columns + " FROM " + q.from + R"( WHERE r."_sort_SOORT" = $1 AND ()" + q.order +
              ") > ($2, $3, $4) ORDER BY " + q.order + " LIMIT $5",
          {17, 17, 20, 20, 20});
  const std::string kind = rt::nocase_sort_key("D");
  std::string text, number(8, '\0'), row(8, '\0'), limit(8, '\0');
  put_be64(page_size, limit.data());
  std::int64_t sum = 0;
  for (int p = 0; p <= sorted_pages; ++p) {
    std::vector<const std::string*> params =
        p == 0 ? std::vector<const std::string*>{&kind, &limit} : std::vector<const std::string*>{&kind, &text, &number, &row, &limit};
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const std::string* v : params) {
      values.push_back(v->data());
      lengths.push_back(static_cast<int>(v->size()));
      formats.push_back(1);
    }
    PGresult* r = PQexecPrepared(c.pg, p == 0 ? "first" : "next", static_cast<int>(values.size()), values.data(),
                                 lengths.data(), formats.data(), 1);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      std::string why = PQerrorMessage(c.pg);
      PQclear(r);
      fail("raw postgres, sorted page: " + why);
    }
    const int n = PQntuples(r);
    for (int i = 0; i < n; ++i) {
      row.assign(PQgetvalue(r, i, 0), 8);
      text.assign(PQgetvalue(r, i, 6), static_cast<std::size_t>(PQgetlength(r, i, 6)));
      number.assign(PQgetvalue(r, i, 7), 8);
      sum += be64(row.data()) + be64(PQgetvalue(r, i, 5));
    }
    PQclear(r);
    if (n < page_size) break;
  }
  return sum;
}

// ------------------------------------------------------------------------------------------
// The limit of inserting on the data server: COPY of the same rows, numbered the same, into a
// table the driver made, in one transaction. No statement a row and no answer a row; the
// inserts of a transaction should come within a few times of it.

std::string copy_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

double copy_insert_ms(const std::string& conninfo, const std::string& schema, const std::vector<Values>& rows) {
  PGconn* pg = PQconnectdb(conninfo.c_str());
  if (PQstatus(pg) != CONNECTION_OK) fail(std::string("copy, connect: ") + PQerrorMessage(pg));
  auto command = [&](const std::string& sql, ExecStatusType want) {
    PGresult* r = PQexec(pg, sql.c_str());
    const bool ok = PQresultStatus(r) == want;
    PQclear(r);
    if (!ok) fail("copy, " + sql + ": " + PQerrorMessage(pg));
  };
  static constexpr char hex[] = "0123456789abcdef";
  std::string line, form;
  const auto start = std::chrono::steady_clock::now();
  {
    command("BEGIN", PGRES_COMMAND_OK);
    command("COPY \"" + schema + R"(".bench ("NUMMER", "NAAM", "BEDRAG", "DATUM", "OMSCHRIJVING", "_sort_NAAM"))" +
                " FROM STDIN",
            PGRES_COPY_IN);
    std::int64_t nummer = 0;
    for (const Values& v : rows) {
      rt::nocase_sort_key(v.naam, form);
      line = std::to_string(++nummer) + '\t' + copy_text(v.naam) + '\t' + std::to_string(v.bedrag) + '\t' +
             std::to_string(v.datum) + '\t' + copy_text(v.omschrijving) + "\t\\\\x";
      for (unsigned char c : form) {
        line += hex[c >> 4];
        line += hex[c & 15];
      }
      line += '\n';
      if (PQputCopyData(pg, line.data(), static_cast<int>(line.size())) != 1)
        fail(std::string("copy, data: ") + PQerrorMessage(pg));
    }
    if (PQputCopyEnd(pg, nullptr) != 1) fail(std::string("copy, end: ") + PQerrorMessage(pg));
    for (PGresult* r; (r = PQgetResult(pg));) {
      const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
      if (!ok) fail(std::string("copy: ") + PQerrorMessage(pg));
    }
    command("COMMIT", PGRES_COMMAND_OK);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  PQfinish(pg);
  return ms;
}


// ------------------------------------------------------------------------------------------
// Where the tables live. Each table of the run gets a place of its own, named by a tag: the
// driver makes the table there, for our side on a store, for the raw side before it connects.

class Backend {
public:
  virtual ~Backend() = default;
  virtual std::string describe() const = 0;
  virtual std::shared_ptr<data::Store> make_store(const std::string& tag) = 0;
  virtual std::unique_ptr<Side> make_raw(const std::string& tag) = 0;
  // The sorted list's pages read by hand from the table of the store made for `tag`.
  virtual std::int64_t sorted_raw(const std::string& tag, SortedBy by) = 0;
};

class SqliteBackend final : public Backend {
public:
  SqliteBackend() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovrim-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("no temporary folder for the databases");
    root_ = pattern;
  }
  ~SqliteBackend() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string describe() const override {
    return std::string("sqlite ") + sqlite3_libversion() + ", databases in " + root_.string();
  }
  std::shared_ptr<data::Store> make_store(const std::string& tag) override {
    return std::make_shared<data::SqliteStore>(root_ / tag);
  }
  std::unique_ptr<Side> make_raw(const std::string& tag) override {
    return std::make_unique<RawSqlite>(root_ / tag / "ovrim.db");
  }
  std::int64_t sorted_raw(const std::string& tag, SortedBy by) override {
    return sorted_raw_sqlite(root_ / tag / "ovrim.db", by);
  }

private:
  std::filesystem::path root_;
};

class PostgresBackend final : public Backend {
public:
  PostgresBackend() {
    const char* conninfo = std::getenv("OVRIM_BENCH_PG");
    if (!conninfo || !*conninfo) fail("--driver postgres needs OVRIM_BENCH_PG, a libpq connection string");
    conninfo_ = conninfo;
    std::string why;
    if (!data::parse_pg_conninfo(conninfo_, config_, why)) fail("OVRIM_BENCH_PG cannot be read: " + why);
    std::random_device rd;
    run_ = "ovbench" + std::to_string(rd() % 1000000);
  }
  ~PostgresBackend() override {
    PGconn* pg = PQconnectdb(conninfo_.c_str());
    PQsetNoticeProcessor(pg, [](void*, const char*) {}, nullptr);
    for (const std::string& schema : schemas_) {
      PQclear(PQexec(pg, ("DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE").c_str()));
    }
    PQfinish(pg);
  }
  std::string describe() const override { return "postgres " + data::describe(config_); }
  std::shared_ptr<data::Store> make_store(const std::string& tag) override {
    data::PgConfig c = config_;
    c.schema = schema_of(tag);
    schemas_.push_back(c.schema);
    return std::make_shared<data::PgStore>(c);
  }
  std::unique_ptr<Side> make_raw(const std::string& tag) override {
    return std::make_unique<RawPostgres>(conninfo_, schema_of(tag));
  }
  std::int64_t sorted_raw(const std::string& tag, SortedBy by) override {
    return sorted_raw_postgres(conninfo_, schema_of(tag), by);
  }
  // The rows copied into a table the driver made, in ms.
  double copy(const std::string& tag, const std::vector<Values>& rows) {
    {
      OurSide maker(make_store(tag));
    }
    return copy_insert_ms(conninfo_, schema_of(tag), rows);
  }

private:
  std::string schema_of(const std::string& tag) const {
    std::string s = run_ + "_" + tag;
    std::replace(s.begin(), s.end(), '-', '_');
    return s;
  }

  std::string conninfo_;
  data::PgConfig config_;
  std::string run_;
  std::vector<std::string> schemas_;
};

// ------------------------------------------------------------------------------------------
// The run

double time_ms(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Our side and the raw side of one table size, both filled.
struct Pair {
  std::unique_ptr<Side> ours, raw;
  double insert_ours = 0, insert_raw = 0;
};

Pair build(Backend& backend, const std::vector<Values>& rows) {
  const std::string n = std::to_string(rows.size());
  Pair p;
  p.ours = std::make_unique<OurSide>(backend.make_store("ours" + n));
  {
    // The driver makes the raw side's table, so that both have the same schema.
    OurSide maker(backend.make_store("raw" + n));
  }
  p.raw = backend.make_raw("raw" + n);
  p.insert_ours = time_ms([&] { p.ours->insert(rows); });
  p.insert_raw = time_ms([&] { p.raw->insert(rows); });
  return p;
}

struct Timing {
  double ours = 0, raw = 0;
};

// Best of the rounds for each side, the sides taking turns to go first; the checksums of the
// two sides must agree round by round.
Timing compare(Pair& p, const char* what, const std::function<std::int64_t(Side&)>& work) {
  Timing best{1e300, 1e300};
  for (int r = 0; r < rounds; ++r) {
    std::int64_t sum_ours = 0, sum_raw = 0;
    auto run_ours = [&] { best.ours = std::min(best.ours, time_ms([&] { sum_ours = work(*p.ours); })); };
    auto run_raw = [&] { best.raw = std::min(best.raw, time_ms([&] { sum_raw = work(*p.raw); })); };
    if (r % 2 == 0) {
      run_ours();
      run_raw();
    } else {
      run_raw();
      run_ours();
    }
    if (sum_ours != sum_raw)
      fail(std::string(what) + ": our side read " + std::to_string(sum_ours) + ", the raw side " +
           std::to_string(sum_raw));
  }
  return best;
}

void print_row(const char* what, long long count, double ours, double raw) {
  const double ratio = ours / raw;
  std::printf("  %-30s %9lld %11.1f %11.1f %8.2f%s\n", what, count, ours, raw, ratio,
              ratio > aim ? "  above the aim" : "");
}

struct Options {
  std::string driver = "sqlite";
  std::int64_t rows = ovtest::bench_size<std::int64_t>(1000000, 2000);
  std::int64_t small_rows = 0;  // 0: a tenth of rows
  bool sorted_lists = false;    // only the sorted lists
};

Options parse(int argc, char** argv) {
  Options o;
  auto number = [](const char* s) {
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (!*s || *end || v < 100 || v > 100000000) fail(std::string("not a table size from 100 to 100000000: ") + s);
    return static_cast<std::int64_t>(v);
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (i + 1 < argc && a == "--driver") {
      o.driver = argv[++i];
    } else if (i + 1 < argc && a == "--rows") {
      o.rows = number(argv[++i]);
    } else if (i + 1 < argc && a == "--small-rows") {
      o.small_rows = number(argv[++i]);
    } else if (a == "--sorted-lists") {
      o.sorted_lists = true;
    } else {
      fail("usage: bench_storage [--driver sqlite|postgres] [--rows N] [--small-rows N] [--sorted-lists]");
    }
  }
  if (o.driver != "sqlite" && o.driver != "postgres") fail("unknown driver: " + o.driver);
  if (o.small_rows == 0) o.small_rows = std::max<std::int64_t>(100, o.rows / 10);
  if (o.small_rows >= o.rows) fail("--small-rows must be smaller than --rows");
  return o;
}

// The sorted list at both sizes: ms a page, ours against the raw statements, best of the
// rounds with the sides taking turns; both must read the same rows.
int run_sorted_lists(Backend& backend, const Options& o) {
  std::printf("\n  a list of one kind of relation, sorted as a header sort reads it: %d pages of %d after the first\n",
              sorted_pages, page_size);
  std::printf("  %-34s %9s %11s %11s %8s\n", "sorted by", "records", "ours ms/p", "raw ms/p", "ours/raw");
  for (std::int64_t n : {o.small_rows, o.rows}) {
    const std::string tag = "sorted" + std::to_string(n);
    std::shared_ptr<data::Store> store = backend.make_store(tag);
    fill_sorted(*store, n);
    for (SortedBy by : {SortedBy::Address, SortedBy::CountryName}) {
      Timing best{1e300, 1e300};
      for (int r = 0; r < rounds; ++r) {
        std::int64_t ours = 0, raw = 0;
        auto run_ours = [&] { best.ours = std::min(best.ours, time_ms([&] { ours = sorted_ours(*store, by); })); };
        auto run_raw = [&] { best.raw = std::min(best.raw, time_ms([&] { raw = backend.sorted_raw(tag, by); })); };
        if (r % 2 == 0) {
          run_ours();
          run_raw();
        } else {
          run_raw();
          run_ours();
        }
        if (ours != raw) fail("sorted list: our side read " + std::to_string(ours) + ", the raw side " + std::to_string(raw));
      }
      const double ratio = best.ours / best.raw;
      // The kind's rows are a third of the table; a small one ends before the pages do.
      const std::int64_t pages = std::min<std::int64_t>(sorted_pages + 1, (n + 2) / 3 / page_size + 1);
      std::printf("  %-34s %9lld %11.3f %11.3f %8.2f%s\n",
                  by == SortedBy::Address ? "place, house number (declared)" : "joined country name", static_cast<long long>(n),
                  best.ours / static_cast<double>(pages), best.raw / static_cast<double>(pages), ratio,
                  ratio > aim ? "  above the aim" : "");
      std::fflush(stdout);
    }
  }
  std::printf("  (raw: one hand-written keyset statement a page; for the country name the relations\n"
              "   joined to the countries, ordered by the name's sort form, the country's row and the row)\n");
  return 0;
}

int run(const Options& o) {
  std::unique_ptr<Backend> backend;
  if (o.driver == "sqlite")
    backend = std::make_unique<SqliteBackend>();
  else
    backend = std::make_unique<PostgresBackend>();
  std::printf("Storage benchmark: %s\n", backend->describe().c_str());
  if (o.sorted_lists) return run_sorted_lists(*backend, o);
#ifndef NDEBUG
  std::printf("  (a build with assertions: build Release for numbers that mean something)\n");
#endif

  // The page at the small size first, its tables gone before the large ones are built.
  Timing small_page;
  {
    std::vector<Values> rows = make_rows(o.small_rows);
    Pair p = build(*backend, rows);
    auto starts = random_starts(rows, page_count, 3);
    small_page = compare(p, "page", [&](Side& s) { return s.pages(starts); });
  }

  std::vector<Values> rows = make_rows(o.rows);
  Pair p = build(*backend, rows);
  auto fetch_keys = random_keys(o.rows, fetch_count, 1);
  auto starts = random_starts(rows, page_count, 3);
  auto update_keys = random_keys(o.rows, update_count, 2);
  Timing fetch = compare(p, "fetch", [&](Side& s) { return s.fetch(fetch_keys); });
  Timing page = compare(p, "page", [&](Side& s) { return s.pages(starts); });
  Timing update = compare(p, "update", [&](Side& s) { return s.update(update_keys); });

  std::printf("\n  %lld records; reads and updates best of %d rounds\n", static_cast<long long>(o.rows), rounds);
  std::printf("  %-30s %9s %11s %11s %8s\n", "operation", "count", "ours ms", "raw ms", "ours/raw");
  print_row("insert, one transaction", o.rows, p.insert_ours, p.insert_raw);
  print_row("fetch by unique key", fetch_count, fetch.ours, fetch.raw);
  print_row("page of 50 in NOCASE key order", page_count, page.ours, page.raw);
  print_row("update: fetch, change, update", update_count, update.ours, update.raw);
  if (auto* server = dynamic_cast<PostgresBackend*>(backend.get())) {
    const double copied = server->copy("copy" + std::to_string(o.rows), rows);
    std::printf("  %-30s %9lld %11.1f %11.1f %8.2f%s\n", "insert against COPY (the limit)",
                static_cast<long long>(o.rows), p.insert_ours, copied, p.insert_ours / copied,
                p.insert_ours / copied > copy_aim ? "  above the aim" : "");
  }

  std::printf("\n  %-30s %9s %11s %11s %8s\n", "page of 50 by table size", "records", "ours us", "raw us",
              "ours/raw");
  for (auto [n, t] : {std::pair{o.small_rows, small_page}, std::pair{o.rows, page}})
    std::printf("  %-30s %9lld %11.1f %11.1f %8.2f\n", "", static_cast<long long>(n),
                t.ours * 1000 / page_count, t.raw * 1000 / page_count, t.ours / t.raw);
  std::fflush(stdout);

  // The list: the large table against a small one, built the same way.
  auto& large = static_cast<OurSide&>(*p.ours);
  const std::int64_t browse_small_rows = ovtest::bench_small() ? o.small_rows : 10000;
  OurSide small(backend->make_store("browse" + std::to_string(browse_small_rows)));
  small.insert(make_rows(browse_small_rows));
  std::printf("\n  list of 50 a page: opened, then scrolled page by page\n");
  std::printf("  %-30s %9s %9s %11s %11s\n", "order", "records", "pages", "ms", "ms/page");
  for (bool by_column : {false, true}) {
    const int pages = by_column ? column_pages : browse_pages;
    for (auto [n, side] : {std::pair{browse_small_rows, &small}, std::pair{o.rows, &large}}) {
      double best = 1e300;
      for (int r = 0; r < (by_column ? 1 : rounds); ++r)
        best = std::min(best, time_ms([&, side = side] { side->browse(pages, by_column); }));
      std::printf("  %-30s %9lld %9d %11.1f %11.2f\n", by_column ? "a column no key holds, NOCASE" : "NOCASE key",
                  static_cast<long long>(n), pages + 1, best, best / (pages + 1));
      std::fflush(stdout);
    }
  }
  std::printf("  (key order: best of %d rounds; a column no key holds: one round)\n", rounds);
  return 0;
}

}  // namespace
}  // namespace rt::bench

int main(int argc, char** argv) {
  try {
    return rt::bench::run(rt::bench::parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_storage: %s\n", e.what());
    return 1;
  }
}
