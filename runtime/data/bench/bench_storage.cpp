// What the file manager costs over hand-written prepared statements on the same table, one
// operation at a time: insert in one transaction, fetch by unique key, a page of a list in key
// order, and fetch-change-update. Both sides work on tables the driver created, built from the
// same rows in the same order, and read the same keys, so their checksums must agree.
//
//   bench_storage [--driver sqlite|postgres] [--rows N] [--small-rows N]
//
// The page read is timed at two table sizes (--rows and --small-rows) to show that a page
// costs the same however large the table is. A list as a browse reads it (open, then page after
// page through a view) is timed over --rows and over 10,000 rows, in key order (100 pages) and
// sorted by a column that no key holds (10 pages), so that a cost growing with the table shows. The postgres driver
// reads its libpq connection string from OVRIM_BENCH_PG and works in schemas of its own,
// dropped at the end.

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
#include "runtime/data/pg_driver.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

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
constexpr int fetch_count = 100000;
constexpr int page_count = 2000;
constexpr int update_count = 20000;
constexpr int browse_pages = 100;
// Sorted by a column that no key holds, each page sorts the table: fewer pages, one round.
constexpr int column_pages = 10;
constexpr std::int64_t browse_small_rows = 10000;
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
  std::int64_t rows = 1000000;
  std::int64_t small_rows = 0;  // 0: a tenth of rows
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
    } else {
      fail("usage: bench_storage [--driver sqlite|postgres] [--rows N] [--small-rows N]");
    }
  }
  if (o.driver != "sqlite" && o.driver != "postgres") fail("unknown driver: " + o.driver);
  if (o.small_rows == 0) o.small_rows = std::max<std::int64_t>(100, o.rows / 10);
  if (o.small_rows >= o.rows) fail("--small-rows must be smaller than --rows");
  return o;
}

int run(const Options& o) {
  std::unique_ptr<Backend> backend;
  if (o.driver == "sqlite")
    backend = std::make_unique<SqliteBackend>();
  else
    backend = std::make_unique<PostgresBackend>();
  std::printf("Storage benchmark: %s\n", backend->describe().c_str());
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
