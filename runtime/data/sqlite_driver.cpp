// The sqlite store and its per-thread connections: database files, schema, transactions,
// holds. The table operations are in sqlite_table.cpp.

#include "runtime/data/sqlite_driver.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/definition_age.h"
#include "runtime/data/schema_upgrade.h"
#include "runtime/data/sqlite_internal.h"
#include "runtime/data/thread_connections.h"

namespace rt::data {

using namespace sqlite_detail;

namespace {

std::atomic<std::uint64_t> next_store_id{1};
std::atomic<std::uint64_t> next_connection_id{1};

std::string utf8_path(const std::filesystem::path& p) {
  auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
         });
}

int nocase_collation_cb(void*, int na, const void* a, int nb, const void* b) {
  return rt::compare_nocase(std::string_view(static_cast<const char*>(a), na),
                            std::string_view(static_cast<const char*>(b), nb));
}

int order_collation_cb(void*, int na, const void* a, int nb, const void* b) {
  return rt::collate_nocase(std::string_view(static_cast<const char*>(a), na),
                            std::string_view(static_cast<const char*>(b), nb));
}

void sort_key_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (!p) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string k = rt::nocase_sort_key(std::string_view(p, sqlite3_value_bytes(argv[0])));
  sqlite3_result_blob64(ctx, k.data(), k.size(), SQLITE_TRANSIENT);
}

// ovupper(text): the text with every letter as its capital, the folding of NOCASE keys
// without cutting trailing spaces (a search text may end in one).
void upper_callback(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (!p) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string u = rt::upper(std::string_view(p, sqlite3_value_bytes(argv[0])));
  sqlite3_result_text(ctx, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

const char* column_type(StorageClass s) {
  switch (s) {
    case StorageClass::Integer: return "INTEGER NOT NULL DEFAULT 0";
    case StorageClass::Real: return "REAL NOT NULL DEFAULT 0";
    case StorageClass::Text: return "TEXT NOT NULL DEFAULT ''";
    case StorageClass::Blob: return "BLOB NOT NULL DEFAULT x''";
  }
  return "";
}

}  // namespace

namespace sqlite_detail {

std::string index_name(const std::string& table, const KeyDef& key) {
  return table + "$" + key.name;
}

// "\001\REL001", "/001/REL001", "001\REL001" and "REL001": folders and a table name of
// letters, digits and underscores only, so that no name can leave the data folder or
// reach another file.
bool parse_table_name(std::string_view file_name, TableName& out) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  if (!file_name.empty() && (file_name[0] == '\\' || file_name[0] == '/')) start = 1;
  while (start <= file_name.size()) {
    std::size_t end = file_name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = file_name.size();
    parts.push_back(file_name.substr(start, end - start));
    start = end + 1;
  }
  for (auto part : parts) {
    if (part.empty() || part.size() > 64) return false;
    for (unsigned char c : part)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
        return false;
  }
  out.dir.clear();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (i) out.dir += '/';
    out.dir += parts[i];
  }
  out.table = rt::upper(parts.back());
  return true;
}

HoldRegistry& HoldRegistry::instance() {
  // Never destroyed: connections of threads that outlive main() still release into it.
  static auto* registry = new HoldRegistry;
  return *registry;
}

const HoldTable* HoldRegistry::intern(const std::string& db_path, const std::string& table) {
  std::lock_guard lock(mutex_);
  return &*tables_.insert(HoldTable{db_path, table}).first;
}

std::filesystem::path HoldRegistry::lock_file(const std::string& db_path) {
  std::string name = db_path + "-holds";
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::uint64_t HoldRegistry::lock_offset(std::string_view table, RowId id) {
  // FNV-1a over the name and the id's bytes, least significant first, then a finishing mix
  // so that neighbouring ids land far apart. 2^62 bytes make a false refusal (two rows on
  // one byte) as good as impossible.
  std::uint64_t h = 0xcbf29ce484222325u;
  auto add = [&h](unsigned char c) { h = (h ^ c) * 0x100000001b3u; };
  for (char c : table) add(static_cast<unsigned char>(c));
  add(0);
  auto v = static_cast<std::uint64_t>(id);
  for (int i = 0; i < 8; ++i) add(static_cast<unsigned char>(v >> (8 * i)));
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9u;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebu;
  h ^= h >> 31;
  return h >> 2;
}

Status HoldRegistry::hold(const HoldTable* table, RowId id, std::uint64_t owner,
                          std::string& error) {
  std::lock_guard lock(mutex_);
  if (auto it = held_.find({table, id}); it != held_.end())
    return it->second.owner == owner ? Status::Ok : Status::RecordLocked;
  std::uint64_t offset = lock_offset(table->table, id);
  LockFile& file = files_[table->db_path];
  if (!file.locks) {
    std::string why;
    file.locks = rt::ByteLocks::open(lock_file(table->db_path), why);
    if (!file.locks) {
      files_.erase(table->db_path);
      error = "Vergrendelbestand " + table->db_path + "-holds niet te openen: " + why;
      return Status::StoreError;
    }
  }
  if (int& n = file.bytes[offset]; n > 0) {
    ++n;  // another row of this process on the same byte: it is ours already
  } else {
    std::string why;
    switch (file.locks->try_lock(offset, why)) {
      case rt::ByteLocks::Result::Taken: n = 1; break;
      case rt::ByteLocks::Result::Busy:
        unlock(table, offset);  // drops the unused entry, and the file when nothing is left
        return Status::RecordLocked;
      case rt::ByteLocks::Result::Failed:
        unlock(table, offset);
        error = "Vergrendelen in " + table->db_path + "-holds mislukt: " + why;
        return Status::StoreError;
    }
  }
  held_.emplace(std::pair{table, id}, Held{owner, offset});
  return Status::Ok;
}

// Under the mutex: one held row less on the byte; the byte goes when no row uses it, the
// file when no byte is left.
void HoldRegistry::unlock(const HoldTable* table, std::uint64_t offset) {
  auto f = files_.find(table->db_path);
  if (f == files_.end()) return;
  LockFile& file = f->second;
  if (auto b = file.bytes.find(offset); b != file.bytes.end() && --b->second <= 0) {
    if (b->second == 0) file.locks->unlock(offset);
    file.bytes.erase(b);
  }
  if (file.bytes.empty()) files_.erase(f);
}

void HoldRegistry::release(const HoldTable* table, RowId id, std::uint64_t owner) {
  std::lock_guard lock(mutex_);
  auto it = held_.find({table, id});
  if (it == held_.end() || it->second.owner != owner) return;
  unlock(table, it->second.offset);
  held_.erase(it);
}

Status HoldRegistry::held_elsewhere(const HoldTable* table, RowId id, std::uint64_t owner,
                                    std::string& error) {
  std::lock_guard lock(mutex_);
  if (auto it = held_.find({table, id}); it != held_.end())
    return it->second.owner == owner ? Status::Ok : Status::RecordLocked;
  const std::uint64_t offset = lock_offset(table->table, id);
  // The file this process holds rows of answers for the others; without such rows a file
  // opened for the question alone, which holds nothing of ours that closing it could let go.
  std::unique_ptr<rt::ByteLocks> asked;
  rt::ByteLocks* locks = nullptr;
  if (auto f = files_.find(table->db_path); f != files_.end()) {
    if (f->second.bytes.count(offset)) return Status::Ok;  // another row of ours on that byte
    locks = f->second.locks.get();
  } else {
    std::string why;
    asked = rt::ByteLocks::open(lock_file(table->db_path), why);
    if (!asked) {
      error = "Vergrendelbestand " + table->db_path + "-holds niet te openen: " + why;
      return Status::StoreError;
    }
    locks = asked.get();
  }
  std::string why;
  switch (locks->probe(offset, why)) {
    case rt::ByteLocks::Probe::Free: return Status::Ok;
    case rt::ByteLocks::Probe::Held: return Status::RecordLocked;
    case rt::ByteLocks::Probe::Failed: break;
  }
  error = "Vergrendeling in " + table->db_path + "-holds niet na te gaan: " + why;
  return Status::StoreError;
}

void HoldRegistry::release_all(std::uint64_t owner) {
  std::lock_guard lock(mutex_);
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->second.owner == owner) {
      unlock(it->first.first, it->second.offset);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
}

// ------------------------------------------------------------------------------------------

// The main database of an extra connection: no folder is named so.
constexpr const char* extra_main_dir = "*";

SqliteConnection::SqliteConnection(std::shared_ptr<const StoreConfig> config,
                                   SqliteConnection* leader)
    : config_(std::move(config)), id_(next_connection_id++), leader_(leader) {
  std::error_code ec;
  std::filesystem::create_directories(config_->folder, ec);
  auto file = leader_ ? std::filesystem::path(":memory:") : config_->folder / config_->db_file;
  int rc = sqlite3_open_v2(utf8_path(file).c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    error_ = "Database " + utf8_path(file) + " niet te openen: " +
             (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, statement_wait_ms);
  // As many attached files as this build of SQLite allows at all.
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, std::numeric_limits<int>::max());
  sqlite3_create_collation_v2(db_, nocase_collation, SQLITE_UTF8, nullptr, nocase_collation_cb,
                              nullptr);
  sqlite3_create_collation_v2(db_, order_collation, SQLITE_UTF8, nullptr, order_collation_cb, nullptr);
  sqlite3_create_function_v2(db_, sort_function, 1,
                             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             sort_key_function, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db_, upper_function, 1,
                             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             upper_callback, nullptr, nullptr, nullptr);
  // WAL lets readers go on while one thread writes; NORMAL is safe with WAL (a power cut
  // may lose the last commits, never consistency). Relations are the managers' business.
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=OFF");
  // The files' logs are checkpointed by the process's checkpointing thread, not in this
  // connection's commits (sqlite_checkpoints.cpp): the hook takes the place of SQLite's
  // automatic checkpoint.
  sqlite3_wal_autocheckpoint(db_, 0);
  sqlite3_wal_hook(db_, wal::commit_hook, nullptr);
  if (leader_) {
    schemas_.push_back(Schema{extra_main_dir, "main", ":memory:", 0, {}});
  } else {
    auto absolute = std::filesystem::weakly_canonical(file, ec);
    schemas_.push_back(Schema{"", "main", utf8_path(ec ? file : absolute), 0, {}});
    tell_checkpointer(schemas_.back());
  }
  // Holds know a table by its file: the connection's own temp database is one of its own.
  temp_ = Schema{"", "temp", "temp:" + std::to_string(id_), 0, {}};
  error_.clear();
}

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::close() {
  // Tables may keep an extra connection beyond this one; it then reports to nobody.
  for (auto& e : extra_) {
    e->close();
    e->leader_ = nullptr;
  }
  idle_.clear();
  idle_count_ = 0;
  prepared_at_.clear();
  erased_held_.clear();
  if (!db_) return;
  HoldRegistry::instance().release_all(id_);
  // Roll back explicitly: with tables still open, close_v2 only marks the connection as a
  // zombie, and an open transaction would keep the write lock until they are gone.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  for (auto& schema : schemas_) untell_checkpointer(schema);
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// An extra connection's failures are the thread connection's last error too: that is the one
// the managers ask.
Status SqliteConnection::fail(Status s, std::string detail) {
  error_ = std::move(detail);
  if (leader_) leader_->error_ = error_;
  return s;
}

Status SqliteConnection::fail_sqlite(Status s) {
  return fail(s, db_ ? sqlite3_errmsg(db_) : "Verbinding is gesloten");
}

Status SqliteConnection::prepare(const std::string& sql, Stmt& out, bool persistent) {
  if (!db_) return fail(Status::NotOpen, "Verbinding is gesloten");
  if (persistent)
    if (auto it = idle_.find(sql); it != idle_.end() && !it->second.empty()) {
      out = std::move(it->second.back());
      it->second.pop_back();
      --idle_count_;
      return Status::Ok;
    }
  Stmt s;
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                         persistent ? SQLITE_PREPARE_PERSISTENT : 0, s.out(), nullptr) != SQLITE_OK)
    return fail_sqlite();
  out = std::move(s);
  return Status::Ok;
}

void SqliteConnection::recycle(Stmt&& statement) {
  // Enough for every table of a program's windows; beyond it the oldest texts are not told
  // apart from the rest, and all go.
  constexpr std::size_t most = 4096;
  if (!statement || !db_) return;
  sqlite3_reset(statement.get());
  sqlite3_clear_bindings(statement.get());
  if (idle_count_ >= most) {
    idle_.clear();
    idle_count_ = 0;
  }
  idle_[sqlite3_sql(statement.get())].push_back(std::move(statement));
  ++idle_count_;
}

Status SqliteConnection::exec(const std::string& sql) {
  if (!db_) return fail(Status::NotOpen, "Verbinding is gesloten");
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail_sqlite();
  return Status::Ok;
}

bool SqliteConnection::in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }

Status SqliteConnection::begin(std::chrono::milliseconds wait) {
  if (!db_) return fail(Status::NotOpen, "Verbinding is gesloten");
  if (in_transaction()) return fail(Status::TransactionActive, "Er loopt al een transactie");
  // IMMEDIATE takes the write lock now, so that the wait is here and not at some write in
  // the middle of the transaction. SQLite's busy handler retries until the wait is over.
  auto ms = std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 24 * 3600 * 1000);
  sqlite3_busy_timeout(db_, static_cast<int>(ms));
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db_, statement_wait_ms);
  ++transaction_serial_;
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
    return fail(Status::TransactionTimeout,
                "Database bezet: geen transactie binnen " + std::to_string(ms) + " ms");
  if (rc != SQLITE_OK) return fail_sqlite();
  for (auto& e : extra_) {
    if (Status s = e->begin(wait); s != Status::Ok) {
      const std::string why = error_;
      rollback();
      return fail(s, why);
    }
  }
  return Status::Ok;
}

// In WAL mode SQLite keeps a transaction over several files atomic per file only, attached or
// not; the extra connections lose nothing there.
Status SqliteConnection::commit() {
  if (!in_transaction()) return fail(Status::NoTransaction, "Geen transactie om vast te leggen");
  for (auto& e : extra_) {
    if (!e->in_transaction()) continue;
    if (Status s = e->exec("COMMIT"); s != Status::Ok) {
      const std::string why = error_;
      rollback();
      return fail(s, why);
    }
  }
  if (Status s = exec("COMMIT"); s != Status::Ok) return s;
  end_erased_holds(true);
  for (auto& e : extra_) e->merge_loaded_words();
  merge_loaded_words();
  drop_removed_temporaries();
  return Status::Ok;
}

Status SqliteConnection::rollback() {
  if (!in_transaction()) return fail(Status::NoTransaction, "Geen transactie om terug te draaien");
  for (auto& e : extra_) {
    e->words_written_.clear();
    if (e->in_transaction()) e->exec("ROLLBACK");
  }
  words_written_.clear();
  end_erased_holds(false);
  const Status s = exec("ROLLBACK");
  drop_removed_temporaries();
  return s;
}

void SqliteConnection::release_at_end(const HoldTable* table, RowId id) {
  if (in_transaction())
    erased_held_.emplace_back(table, id);
  else
    HoldRegistry::instance().release(table, id, id_);
}

void SqliteConnection::keep_held(const HoldTable* table, RowId id) {
  std::erase(erased_held_, std::pair{table, id});
}

void SqliteConnection::end_erased_holds(bool committed) {
  for (auto& e : extra_) e->end_erased_holds(committed);
  for (const auto& [table, id] : std::exchange(erased_held_, {}))
    if (committed) HoldRegistry::instance().release(table, id, id_);
}

void SqliteConnection::wrote_words(const std::string& words, const std::string& words_name,
                                   const std::string& table, std::int64_t rows) {
  if (!in_transaction()) return;
  WordsWritten& w = words_written_[words];
  if (w.name.empty()) {
    w.name = words_name;
    w.table = table;
  }
  w.rows += rows;
}

// A word index grows by a piece for every transaction that writes to it, and the pieces are
// merged a few at a time as they pile up: a million rows loaded in ten transactions left ten
// pieces, and a search asked each of them (a rare word 0.50 ms a page, 0.22 once they were
// one). A transaction that wrote many rows, a tenth of the table or more, leaves its index in
// one piece: the million so loaded took some 5 % longer. Small writes leave the merging to the
// index itself. The rows are committed by then, and a merge that cannot be done now (another
// connection writing) leaves the index as it was, whole and correct.
void SqliteConnection::merge_loaded_words() {
  constexpr std::int64_t least_rows = 1000;
  std::map<std::string, WordsWritten> written;
  written.swap(words_written_);
  if (!db_) return;
  // Maintenance only: what fails here is no failure of the commit, nor the connection's error.
  for (const auto& [words, w] : written) {
    if (w.rows < least_rows) continue;
    std::int64_t rows = 0;
    {
      Stmt count;
      const std::string sql = "SELECT count(*) FROM " + w.table;
      if (sqlite3_prepare_v2(db_, sql.c_str(), -1, count.out(), nullptr) != SQLITE_OK ||
          sqlite3_step(count.get()) != SQLITE_ROW)
        continue;
      rows = sqlite3_column_int64(count.get(), 0);
    }
    if (w.rows < rows / 10) continue;
    sqlite3_exec(db_, ("INSERT INTO " + words + " (" + w.name + ") VALUES ('optimize')").c_str(), nullptr, nullptr,
                 nullptr);
  }
}

// ------------------------------------------------------------------------------------------
// Database files

Status SqliteConnection::find_schema(const std::string& dir, bool create, SqliteConnection*& owner,
                                     Schema*& out) {
  if (!db_) return fail(Status::AccessDenied, error_.empty() ? "Verbinding is gesloten" : error_);
  owner = this;
  for (auto& s : schemas_)
    if (s.dir == dir) {
      out = &s;
      return Status::Ok;
    }
  for (auto& e : extra_)
    for (auto& s : e->schemas_)
      if (s.dir == dir) {
        owner = e.get();
        out = &s;
        return Status::Ok;
      }
  auto file = config_->folder / std::filesystem::path(dir) / config_->db_file;
  std::error_code ec;
  // Two threads making the same new file at once would fight over its journal mode, and the
  // loser would get "database is locked" at once rather than after a wait: one at a time.
  static std::mutex making_files;
  std::unique_lock making(making_files);
  if (!std::filesystem::exists(file, ec)) {
    if (!create) return fail(Status::FileNotFound, "Bestand " + utf8_path(file) + " bestaat niet");
    std::filesystem::create_directories(file.parent_path(), ec);
    // A new file is switched to WAL by a connection of its own: the journal mode cannot
    // change inside a transaction, and this one may be in one.
    sqlite3* fresh = nullptr;
    int rc = sqlite3_open_v2(utf8_path(file).c_str(), &fresh,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(fresh, statement_wait_ms);
      rc = sqlite3_exec(fresh, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    std::string why = fresh ? sqlite3_errmsg(fresh) : sqlite3_errstr(rc);
    sqlite3_close_v2(fresh);
    if (rc != SQLITE_OK)
      return fail(Status::AccessDenied, "Database " + utf8_path(file) + " niet aan te maken: " + why);
  }
  making.unlock();
  return attach(dir, file, owner, out);
}

bool SqliteConnection::has_room() const {
  return static_cast<int>(schemas_.size()) - 1 < sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
}

Status SqliteConnection::attach(const std::string& dir, const std::filesystem::path& file,
                                SqliteConnection*& owner, Schema*& out) {
  if (!has_room()) detach_unused();
  if (!has_room() && !leader_) {
    // Every place holds a file in use: an extra connection takes this one.
    for (auto& e : extra_) {
      if (!e->has_room()) e->detach_unused();
      if (e->has_room()) return e->attach(dir, file, owner, out);
    }
    auto e = std::make_shared<SqliteConnection>(config_, this);
    if (!e->db_) return fail(Status::StoreError, e->error_);
    // Inside the thread's transaction from the start, as the files attached here are.
    if (in_transaction()) {
      if (Status s = e->exec("BEGIN IMMEDIATE"); s != Status::Ok) return s;
      ++e->transaction_serial_;
    }
    extra_.push_back(e);
    return e->attach(dir, file, owner, out);
  }
  owner = this;
  // The alias only has to be unique on this connection; SQLite compares names without
  // regard to case, while folder names may differ in case alone.
  std::string alias = "a";
  for (char c : dir) alias += c == '/' ? '_' : c;
  const std::string base = alias.substr(1);
  for (int n = 2; std::any_of(schemas_.begin(), schemas_.end(),
                              [&](const Schema& s) { return iequals(s.alias, alias); });
       ++n) {
    alias.resize(1);
    alias += std::to_string(n);
    alias += '_';
    alias += base;
  }

  Stmt st;
  if (Status s = prepare("ATTACH DATABASE ?1 AS " + sql_name(alias), st, false); s != Status::Ok)
    return s;
  std::string path = utf8_path(file);
  sqlite3_bind_text(st.get(), 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
  if (sqlite3_step(st.get()) != SQLITE_DONE) return fail_sqlite();
  // Not allowed inside a transaction; the file then keeps the default until a later attach.
  sqlite3_exec(db_, ("PRAGMA " + sql_name(alias) + ".synchronous=NORMAL").c_str(), nullptr, nullptr,
               nullptr);
  // Read through the memory map: a key's rows lie scattered over the file (a ledger account's
  // lines among everyone's), and fetching each through a read of its own costs more than
  // the sum of them. As much of the file as SQLite maps at all (it caps the size it is asked
  // for at its build's limit, 2 GB in Debian's): the map takes address space, not memory.
  sqlite3_exec(db_, ("PRAGMA " + sql_name(alias) + ".mmap_size=1099511627776").c_str(), nullptr, nullptr, nullptr);
  // A write transaction keeps its changed pages in the cache until it commits; with SQLite's
  // 2 MB a large one (a load of many records into a table with a dozen indexes) spills them
  // to the log and reads them back again and again. So changed pages may take up to 32 MB
  // before they spill, while pages only read keep to SQLite's 2 MB: past the memory map a long
  // read (a report over a million articles) would otherwise fill 32 MB on every reading
  // thread, and the system's file cache serves those pages again anyway.
  sqlite3_exec(db_, ("PRAGMA " + sql_name(alias) + ".cache_spill=-32768").c_str(), nullptr, nullptr, nullptr);

  std::error_code ec;
  auto absolute = std::filesystem::weakly_canonical(file, ec);
  schemas_.push_back(Schema{dir, alias, utf8_path(ec ? file : absolute), 0, {}});
  tell_checkpointer(schemas_.back());
  out = &schemas_.back();
  return Status::Ok;
}

void SqliteConnection::detach_unused() {
  for (auto it = std::next(schemas_.begin()); it != schemas_.end();) {
    if (it->users != 0) {
      ++it;
      continue;
    }
    // Detaching the file's last connection closes it: the checkpointer's goes first.
    untell_checkpointer(*it);
    if (sqlite3_exec(db_, ("DETACH DATABASE " + sql_name(it->alias)).c_str(), nullptr, nullptr, nullptr) ==
        SQLITE_OK) {
      it = schemas_.erase(it);
    } else {
      tell_checkpointer(*it);
      ++it;
    }
  }
}

// SQLite names no file for an in-memory database; a file not in WAL mode never calls the hook.
void SqliteConnection::tell_checkpointer(Schema& schema) {
  const char* file = sqlite3_db_filename(db_, schema.alias.c_str());
  if (!file || !*file) return;
  schema.wal_file = file;
  wal::opened(schema.wal_file);
}

void SqliteConnection::untell_checkpointer(Schema& schema) {
  if (schema.wal_file.empty()) return;
  wal::closing(schema.wal_file);
  schema.wal_file.clear();
}

Status SqliteConnection::table_exists(const Schema& schema, const std::string& table,
                                      bool& exists) {
  Stmt st;
  if (Status s = prepare("SELECT 1 FROM " + sql_name(schema.alias) +
                             ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                         st, false);
      s != Status::Ok)
    return s;
  sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
  int rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail_sqlite();
  exists = rc == SQLITE_ROW;
  return Status::Ok;
}

namespace {

// A key's index as SQLite keeps its statement in sqlite_master: from the index's name on.
std::string index_statement(const TableDef& def, const std::string& table, const KeyDef& key) {
  std::string sql = sql_name(index_name(table, key)) + " ON " + sql_name(table) + " (";
  for (std::size_t i = 0; i < key.parts.size(); ++i) {
    const int field = key.parts[i].field;
    const auto& f = def.fields[static_cast<std::size_t>(field)];
    if (i) sql += ", ";
    if (by_sort_column(def, field, key.nocase())) {
      sql += sql_name(sort_column(f));
    } else {
      sql += sql_name(f.name);
      if (f.storage == StorageClass::Text) sql += " COLLATE BINARY";
    }
    if (key.parts[i].descending) sql += " DESC";
  }
  // Carried fields come after the row id, which otherwise ends the index unnamed and breaks
  // the key's ties, so that the key's order stays as it is.
  if (!key.carried.empty()) sql += ", " + sql_name(row_column);
  for (int c : key.carried) sql += ", " + sql_name(def.fields[static_cast<std::size_t>(c)].name);
  sql += ')';
  if (key.optional()) {
    sql += " WHERE ";
    append_opt_condition(sql, def, key, "", dialect().empty_blob);
  }
  if (!key.kept.empty()) {
    sql += " WHERE ";
    append_kept_condition(sql, def, key, "");
  }
  return (key.unique() ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + sql;
}

}  // namespace

// How the embedded store takes each step of a schema upgrade, on one table of one file.
class SqliteSchema final : public SchemaDialect {
public:
  SqliteSchema(SqliteConnection& conn, std::string schema_name, std::string table)
      : conn_(conn), schema_(std::move(schema_name)), table_(std::move(table)),
        qualified_(schema_ + "." + sql_name(table_)) {}

  std::string index_name(const KeyDef& key) const override { return sqlite_detail::index_name(table_, key); }

  Status take(const TableDef& def, const UpgradeStep& step) override {
    using Kind = UpgradeStep::Kind;
    // Its conversions rewrite rows untold: none read before stands as read.
    conn_.wrote_all();
    switch (step.kind) {
      case Kind::DropIndex: return conn_.exec("DROP INDEX " + schema_ + "." + sql_name(step.name));
      case Kind::AddColumn:
        return conn_.exec("ALTER TABLE " + qualified_ + " ADD COLUMN " + sql_name(step.name) + " " +
                          column_type(step.storage));
      case Kind::ChangeType: return change_type(step);
      case Kind::RenameColumn:
        if (Status s = drop_word_triggers(); s != Status::Ok) return s;
        return conn_.exec("ALTER TABLE " + qualified_ + " RENAME COLUMN " + sql_name(step.from) + " TO " +
                          sql_name(step.name));
      case Kind::DropColumn:
        if (Status s = drop_word_triggers(); s != Status::Ok) return s;
        return conn_.exec("ALTER TABLE " + qualified_ + " DROP COLUMN " + sql_name(step.name));
      case Kind::RefillSortForms: {
        std::string sets;
        for (int f : step.fields) {
          const FieldDef& field = def.fields[static_cast<std::size_t>(f)];
          sets += (sets.empty() ? "" : ", ") + sql_name(sort_column(field)) + " = " + sort_function + "(" +
                  sql_name(field.name) + ")";
        }
        return in_rows("UPDATE " + qualified_ + " SET " + sets, step);
      }
      case Kind::FillWordIndex: {
        std::string columns, values;
        for (int f : word_fields(def)) {
          const std::string name = sql_name(def.fields[static_cast<std::size_t>(f)].name);
          columns += ", " + name;
          values += ", " + std::string(upper_function) + "(" + name + ")";
        }
        return in_rows("INSERT INTO " + schema_ + "." + sql_name(words_table(table_)) + " (rowid" + columns +
                           ") SELECT " + sql_name(row_column) + values + " FROM " + qualified_,
                       step);
      }
      case Kind::MakeIndex: {
        // The name qualified by the file, as SQLite wants it; the statement it keeps starts at
        // the name.
        const std::string statement = index_statement(def, table_, *step.key);
        const std::size_t at = statement.find(" INDEX ") + 7;
        return conn_.exec(statement.substr(0, at) + schema_ + "." + statement.substr(at));
      }
      case Kind::MakeWordIndex: return conn_.make_word_index(def, schema_, table_);
      case Kind::SetPageFill: return Status::Ok;
    }
    return Status::Ok;
  }

  Status batch_ends(std::int64_t batch, std::vector<BatchEnd>& out) override {
    out.clear();
    const std::string row = sql_name(row_column);
    Stmt st;
    if (Status s = conn_.prepare("SELECT " + row + ", n FROM (SELECT " + row + ", row_number() OVER (ORDER BY " + row +
                                     ") AS n, count(*) OVER () AS c FROM " + qualified_ +
                                     ") WHERE n % ?1 = 0 OR n = c ORDER BY " + row,
                                 st, false);
        s != Status::Ok)
      return s;
    sqlite3_bind_int64(st.get(), 1, batch);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
      out.push_back({sqlite3_column_int64(st.get(), 0), sqlite3_column_int64(st.get(), 1)});
    return rc == SQLITE_DONE ? Status::Ok : conn_.fail_sqlite();
  }

private:
  // A statement over the rows of the step's batch.
  Status in_rows(const std::string& sql, const UpgradeStep& step) {
    if (step.upto == 0) return conn_.exec(sql);
    const std::string row = sql_name(row_column);
    Stmt st;
    if (Status s = conn_.prepare(sql + " WHERE " + row + " > ?1 AND " + row + " <= ?2", st, false); s != Status::Ok)
      return s;
    sqlite3_bind_int64(st.get(), 1, step.after);
    sqlite3_bind_int64(st.get(), 2, step.upto);
    return sqlite3_step(st.get()) == SQLITE_DONE ? Status::Ok : conn_.fail_sqlite();
  }

  // The word index's triggers name the columns, which SQLite then neither drops nor renames;
  // the upgrade makes the word index again after a column changed.
  Status drop_word_triggers() {
    const std::string words = words_table(table_);
    for (const char* what : {"_i", "_u", "_d"})
      if (Status s = conn_.exec("DROP TRIGGER IF EXISTS " + schema_ + "." + sql_name(words + what)); s != Status::Ok)
        return s;
    return Status::Ok;
  }

  // SQLite changes no column's type in place: the values go to a new column of the new type,
  // which takes the old one's name.
  Status change_type(const UpgradeStep& step) {
    static constexpr const char* cast[] = {"INTEGER", "REAL", "TEXT", "BLOB"};
    const std::string column = sql_name(step.name), changed = sql_name("_changed_" + step.name);
    if (Status s = drop_word_triggers(); s != Status::Ok) return s;
    const std::string statements[] = {
        "ALTER TABLE " + qualified_ + " ADD COLUMN " + changed + " " + column_type(step.storage),
        "UPDATE " + qualified_ + " SET " + changed + " = CAST(" + column + " AS " +
            cast[static_cast<int>(step.storage)] + ")",
        "ALTER TABLE " + qualified_ + " DROP COLUMN " + column,
        "ALTER TABLE " + qualified_ + " RENAME COLUMN " + changed + " TO " + column,
    };
    for (const std::string& sql : statements)
      if (Status s = conn_.exec(sql); s != Status::Ok) return s;
    return Status::Ok;
  }

  SqliteConnection& conn_;
  std::string schema_, table_, qualified_;
};

Status SqliteConnection::schema_cookie(const Schema& schema, std::int64_t& out) {
  Stmt st;
  if (Status s = prepare("PRAGMA " + sql_name(schema.alias) + ".schema_version", st); s != Status::Ok) return s;
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) out = sqlite3_column_int64(st.get(), 0);
  sqlite3_reset(st.get());
  recycle(std::move(st));
  return rc == SQLITE_ROW ? Status::Ok : fail_sqlite();
}

Status SqliteConnection::stored_definition(const Schema& schema, const std::string& table,
                                           std::string& out) {
  out.clear();
  bool has = false;
  if (Status s = table_exists(schema, definitions_table, has); s != Status::Ok || !has) return s;
  Stmt st;
  if (Status s = prepare("SELECT definition FROM " + sql_name(schema.alias) + "." + sql_name(definitions_table) +
                             " WHERE name = ?1",
                         st, false);
      s != Status::Ok)
    return s;
  sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? Status::Ok : fail_sqlite();
}

// Makes the table, or brings it to the dictionary's definition by the steps of the shared
// upgrade (schema_upgrade.h), refusing a table that a newer definition or another of the same version made. Each table keeps the
// definition it was last brought to, so that opening an up-to-date table only reads, and
// never waits for another thread's write transaction. All of it is one transaction.
Status SqliteConnection::prepare_table(const TableDef& def, const Schema& schema,
                                       const std::string& table, bool create) {
  bool exists = false;
  if (Status s = table_exists(schema, table, exists); s != Status::Ok) return s;
  if (!exists && !create)
    return fail(Status::FileNotFound, "Tabel " + table + " bestaat niet in " + schema.path);
  const std::string wanted = table_definition(def);
  std::string stored;
  if (exists) {
    if (Status s = stored_definition(schema, table, stored); s != Status::Ok) return s;
    switch (stored_age(stored, wanted)) {
      case DefinitionAge::Same: return Status::Ok;
      case DefinitionAge::Newer: return fail(Status::StoreError, newer_definition_text(def.label()));
      case DefinitionAge::Other: return fail(Status::StoreError, other_definition_text(def.label()));
      case DefinitionAge::Older: break;
    }
  }

  // Inside the caller's transaction a savepoint; otherwise a write transaction of its own
  // (IMMEDIATE, so that it waits for other writers instead of failing on a stale snapshot).
  const bool nested = in_transaction();
  if (Status s = exec(nested ? "SAVEPOINT ov_prepare" : "BEGIN IMMEDIATE"); s != Status::Ok) return s;
  const std::string schema_name = sql_name(schema.alias), qualified = schema_name + "." + sql_name(table);
  bool refused = false;  // the stored definition is not to be changed: its refusal as it stands
  auto run = [&]() -> Status {
    if (Status s = stored_definition(schema, table, stored); s != Status::Ok) return s;  // again, under the lock
    if (const DefinitionAge age = stored_age(stored, wanted); age == DefinitionAge::Same) {
      return Status::Ok;
    } else if (age == DefinitionAge::Newer || age == DefinitionAge::Other) {
      refused = true;
      return fail(Status::StoreError, age == DefinitionAge::Newer ? newer_definition_text(def.label())
                                                                    : other_definition_text(def.label()));
    }
    const std::vector<int> sorted = sort_fields(def);
    std::string sql = "CREATE TABLE IF NOT EXISTS " + qualified + " (" + sql_name(row_column) + " INTEGER PRIMARY KEY";
    for (const auto& f : def.fields) sql += ", " + sql_name(f.name) + " " + column_type(f.storage);
    for (int f : sorted) sql += ", " + sql_name(sort_column(def.fields[static_cast<std::size_t>(f)])) + " " +
                                column_type(StorageClass::Blob);
    sql += ')';
    if (Status s = exec(sql); s != Status::Ok) return s;
    if (Status s = exec("CREATE TABLE IF NOT EXISTS " + schema_name + "." + sql_name(definitions_table) +
                        " (name TEXT PRIMARY KEY, definition TEXT NOT NULL)");
        s != Status::Ok)
      return s;

    StoredTable have{stored, {}, {}};
    Stmt st;
    if (Status s = prepare("SELECT name FROM pragma_table_info(?1, ?2)", st, false); s != Status::Ok) return s;
    sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    sqlite3_bind_text(st.get(), 2, schema.alias.data(), static_cast<int>(schema.alias.size()), SQLITE_STATIC);
    while (sqlite3_step(st.get()) == SQLITE_ROW)
      have.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    if (Status s = prepare("SELECT name FROM " + schema_name +
                               ".sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE "
                               "AND sql IS NOT NULL",
                           st, false);
        s != Status::Ok)
      return s;
    sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    while (sqlite3_step(st.get()) == SQLITE_ROW)
      have.indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    st = Stmt();
    SqliteSchema dialect(*this, schema_name, table);
    if (Status s = upgrade_table(def, have, dialect); s != Status::Ok) return s;

    if (Status s = prepare("INSERT OR REPLACE INTO " + schema_name + "." + sql_name(definitions_table) +
                               " (name, definition) VALUES (?1, ?2)",
                           st, false);
        s != Status::Ok)
      return s;
    sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    sqlite3_bind_text(st.get(), 2, wanted.data(), static_cast<int>(wanted.size()), SQLITE_STATIC);
    if (sqlite3_step(st.get()) != SQLITE_DONE) return fail_sqlite();
    return Status::Ok;
  };
  Status s = run();
  if (s != Status::Ok) {
    std::string why = error_;
    if (nested)
      sqlite3_exec(db_, "ROLLBACK TO ov_prepare; RELEASE ov_prepare", nullptr, nullptr, nullptr);
    else
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (refused) return fail(Status::StoreError, why);
    return fail(Status::StoreError, "Tabel " + table + (exists ? " niet bij te werken: " : " niet aan te maken: ") + why);
  }
  return exec(nested ? "RELEASE ov_prepare" : "COMMIT");
}

// The word index: an FTS5 table of the capitals (ovupper) of the declared texts under the trigram
// tokenizer, row for row the table's, made anew and empty (the upgrade fills it from the rows, a
// batch at a time: FillWordIndex). Triggers keep it, so that
// every write (also a whole table emptied) changes it in the write's own statement and
// transaction; they belong to the storage, as an index does, not to the business. Without
// declared fields whatever an earlier definition made goes.
Status SqliteConnection::make_word_index(const TableDef& def, const std::string& schema_name,
                                         const std::string& table) {
  const std::string words = words_table(table);
  for (const char* what : {"_i", "_u", "_d"})
    if (Status s = exec("DROP TRIGGER IF EXISTS " + schema_name + "." + sql_name(words + what)); s != Status::Ok) return s;
  if (Status s = exec("DROP TABLE IF EXISTS " + schema_name + "." + sql_name(words)); s != Status::Ok) return s;
  const std::vector<int> fields = word_fields(def);
  if (fields.empty()) return Status::Ok;
  std::string columns, values, sets;
  for (int f : fields) {
    const std::string name = sql_name(def.fields[static_cast<std::size_t>(f)].name);
    const std::string sep = columns.empty() ? "" : ", ";
    columns += sep + name;
    values += sep + upper_function + "(new." + name + ")";
    sets += sep + name + " = " + upper_function + "(new." + name + ")";
  }
  const std::string row = sql_name(row_column), w = sql_name(words);
  const std::string statements[] = {
      "CREATE VIRTUAL TABLE " + schema_name + "." + w + " USING fts5(" + columns +
          ", tokenize = 'trigram case_sensitive 1')",
      // Trigger bodies name their tables without the file: those of the trigger's own.
      "CREATE TRIGGER " + schema_name + "." + sql_name(words + "_i") + " AFTER INSERT ON " + sql_name(table) +
          " BEGIN INSERT INTO " + w + " (rowid, " + columns + ") VALUES (new." + row + ", " + values + "); END",
      "CREATE TRIGGER " + schema_name + "." + sql_name(words + "_u") + " AFTER UPDATE OF " + columns + " ON " +
          sql_name(table) + " BEGIN UPDATE " + w + " SET " + sets + " WHERE rowid = old." + row + "; END",
      "CREATE TRIGGER " + schema_name + "." + sql_name(words + "_d") + " AFTER DELETE ON " + sql_name(table) +
          " BEGIN DELETE FROM " + w + " WHERE rowid = old." + row + "; END",
  };
  for (const std::string& sql : statements)
    if (Status s = exec(sql); s != Status::Ok) return s;
  return Status::Ok;
}

Status SqliteConnection::open(const TableDef& def, const std::string& file_name, bool create,
                              std::unique_ptr<TableStore>& out) {
  TableName name;
  if (!parse_table_name(file_name, name))
    return fail(Status::InvalidFileName, "Ongeldige bestandsnaam: " + file_name);
  Schema* schema = nullptr;
  SqliteConnection* owner = nullptr;
  if (Status s = find_schema(name.dir, create, owner, schema); s != Status::Ok) return s;
  // A table opened before on this connection is checked again only when its file's schema
  // moved since; the stores' writes ask the cookie in the same way (check_definition). Only a
  // committed schema counts: a transaction that rolls back puts the cookie back, and a later
  // change could bring it to the same number without the table this transaction made.
  const auto checked = std::make_tuple(schema->path, name.table, &def);
  std::int64_t cookie = -1;
  if (owner->schema_cookie(*schema, cookie) != Status::Ok) cookie = -1;
  const auto known = owner->prepared_at_.find(checked);
  if (cookie < 0 || known == owner->prepared_at_.end() || known->second != cookie) {
    owner->prepared_at_.erase(checked);
    if (Status s = owner->prepare_table(def, *schema, name.table, create); s != Status::Ok) return s;
    if (owner->in_transaction() || owner->schema_cookie(*schema, cookie) != Status::Ok)
      cookie = -1;
    else
      owner->prepared_at_[checked] = cookie;
  }
  auto store = std::make_unique<SqliteTableStore>(owner->shared_from_this(), def, file_name, *schema, name.table);
  if (cookie >= 0) store->checked_at(cookie);
  out = std::move(store);
  return Status::Ok;
}

bool SqliteConnection::exists(const TableDef&, const std::string& file_name) {
  TableName name;
  Schema* schema = nullptr;
  SqliteConnection* owner = nullptr;
  bool found = false;
  return parse_table_name(file_name, name) &&
         find_schema(name.dir, false, owner, schema) == Status::Ok &&
         owner->table_exists(*schema, name.table, found) == Status::Ok && found;
}

Status SqliteConnection::remove(const TableDef&, const std::string& file_name) {
  TableName name;
  if (!parse_table_name(file_name, name))
    return fail(Status::InvalidFileName, "Ongeldige bestandsnaam: " + file_name);
  Schema* schema = nullptr;
  SqliteConnection* owner = nullptr;
  if (Status s = find_schema(name.dir, false, owner, schema); s != Status::Ok) return s;
  bool found = false;
  if (Status s = owner->table_exists(*schema, name.table, found); s != Status::Ok) return s;
  if (!found) return fail(Status::FileNotFound, "Tabel " + name.table + " bestaat niet");
  if (Status s = owner->exec("DROP TABLE " + sql_name(schema->alias) + "." + sql_name(name.table)); s != Status::Ok)
    return s;
  // Its word index goes with it (its triggers went with the table).
  if (Status s = owner->exec("DROP TABLE IF EXISTS " + sql_name(schema->alias) + "." + sql_name(words_table(name.table)));
      s != Status::Ok)
    return s;
  // A table made again under the name starts from its own definition.
  bool kept = false;
  if (owner->table_exists(*schema, definitions_table, kept) == Status::Ok && kept) {
    Stmt st;
    if (owner->prepare("DELETE FROM " + sql_name(schema->alias) + "." + sql_name(definitions_table) + " WHERE name = ?1",
                       st, false) == Status::Ok) {
      sqlite3_bind_text(st.get(), 1, name.table.data(), static_cast<int>(name.table.size()), SQLITE_STATIC);
      sqlite3_step(st.get());
    }
  }
  return Status::Ok;
}

Status SqliteConnection::open_temporary(const TableDef& def, const std::string& name,
                                        std::unique_ptr<TableStore>& out) {
  if (!db_) return fail(Status::NotOpen, "Verbinding is gesloten");
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      }))
    return fail(Status::InvalidFileName, "Ongeldige naam van een werktabel: " + name);
  const std::string table = rt::upper(name);
  // A name used before on this connection starts empty again.
  if (Status s = exec("DROP TABLE IF EXISTS temp." + sql_name(table)); s != Status::Ok) return s;
  if (Status s = prepare_table(def, temp_, table, true); s != Status::Ok) return s;
  out = std::make_unique<SqliteTableStore>(shared_from_this(), def, name, temp_, table);
  return Status::Ok;
}

Status SqliteConnection::remove_temporary(const std::string& name) {
  if (!db_) return Status::Ok;  // it went with the connection
  if (!temporary_exists(name)) return fail(Status::FileNotFound, "Werktabel " + name + " bestaat niet");
  const std::string table = rt::upper(name);
  if (in_transaction()) {
    removed_temporaries_.push_back(table);
    return Status::Ok;
  }
  if (Status s = exec("DROP TABLE temp." + sql_name(table)); s != Status::Ok) return s;
  return forget_temporary(table);
}

// The definition kept of a work table goes with it, so that one made again under the name
// starts from its own.
Status SqliteConnection::forget_temporary(const std::string& table) {
  Stmt st;
  if (Status s = prepare("DELETE FROM temp." + sql_name(definitions_table) + " WHERE name = ?1", st, false);
      s != Status::Ok)
    return s;
  sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
  return sqlite3_step(st.get()) == SQLITE_DONE ? Status::Ok : fail_sqlite();
}

bool SqliteConnection::temporary_exists(const std::string& name) {
  bool found = false;
  if (!db_ || table_exists(temp_, rt::upper(name), found) != Status::Ok) return false;
  return found && std::find(removed_temporaries_.begin(), removed_temporaries_.end(), rt::upper(name)) ==
                      removed_temporaries_.end();
}

void SqliteConnection::drop_removed_temporaries() {
  for (const std::string& table : std::exchange(removed_temporaries_, {})) {
    if (exec("DROP TABLE IF EXISTS temp." + sql_name(table)) == Status::Ok) forget_temporary(table);
  }
}

}  // namespace sqlite_detail

// ------------------------------------------------------------------------------------------

SqliteStore::SqliteStore(std::filesystem::path folder, std::string db_file)
    : config_(std::make_shared<StoreConfig>(
          StoreConfig{std::move(folder), std::move(db_file), next_store_id++})) {}

SqliteStore::~SqliteStore() {
  // This thread's connection goes with the store; other threads close theirs when they end.
  ThreadConnections<SqliteConnection>::drop(config_->id);
}

const std::filesystem::path& SqliteStore::folder() const { return config_->folder; }

Connection& SqliteStore::connection() {
  return ThreadConnections<SqliteConnection>::get(config_->id,
                                          [&] { return std::make_shared<SqliteConnection>(config_); });
}

std::string sqlite_query_plan(TableStore& table, const ReadSpec& spec) {
  auto* t = dynamic_cast<SqliteTableStore*>(&table);
  return t ? t->query_plan(spec) : std::string();
}

std::int64_t sqlite_read_steps(TableStore& table) {
  auto* t = dynamic_cast<SqliteTableStore*>(&table);
  return t ? t->read_steps() : 0;
}

std::int64_t sqlite_read_reprepares(TableStore& table) {
  auto* t = dynamic_cast<SqliteTableStore*>(&table);
  return t ? t->read_reprepares() : 0;
}

std::string sqlite_sum_plan(TableStore& table, const ReadSpec& spec, int field) {
  auto* t = dynamic_cast<SqliteTableStore*>(&table);
  return t ? t->sum_plan(spec, field) : std::string();
}

std::string sqlite_sum_figures_plan(TableStore& table, const ReadSpec& spec, std::span<const SumFigure> figures) {
  auto* t = dynamic_cast<SqliteTableStore*>(&table);
  return t ? t->sum_figures_plan(spec, figures) : std::string();
}

}  // namespace rt::data
