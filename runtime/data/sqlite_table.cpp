// One table of the sqlite driver: record writes, key-ordered reads with keyset paging,
// numbering, holds. Every statement is prepared once per table and shape, and reused.

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>

#include "runtime/core/text.h"
#include "runtime/data/sqlite_internal.h"

namespace rt::data::sqlite_detail {

namespace {

std::atomic<std::uint64_t> next_serial{1};
// The branch number of a statement that holds every branch of a read, ORed.
constexpr int every_branch = -2;
constexpr char empty_bytes[] = "";

void bind_value(sqlite3_stmt* s, int i, const FieldBase& f, const FieldDef& d) {
  switch (d.storage) {
    case StorageClass::Integer: sqlite3_bind_int64(s, i, f.get_int()); return;
    case StorageClass::Real: sqlite3_bind_double(s, i, f.get_real()); return;
    case StorageClass::Text: {
      // A dimensioned field builds its text on each call, so SQLite takes a copy of it.
      auto v = f.get_text();
      sqlite3_bind_text64(s, i, v.data() ? v.data() : empty_bytes, v.size(),
                          d.dim > 1 ? SQLITE_TRANSIENT : SQLITE_STATIC, SQLITE_UTF8);
      return;
    }
    case StorageClass::Blob: {
      auto v = f.get_text();
      sqlite3_bind_blob64(s, i, v.data() ? v.data() : empty_bytes, v.size(), SQLITE_STATIC);
      return;
    }
  }
}

void load_value(sqlite3_stmt* s, int col, FieldBase& f, const FieldDef& d) {
  switch (d.storage) {
    case StorageClass::Integer: f.set_int(sqlite3_column_int64(s, col)); return;
    case StorageClass::Real: f.set_real(sqlite3_column_double(s, col)); return;
    case StorageClass::Text: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
      f.set_text(std::string_view(p ? p : empty_bytes, sqlite3_column_bytes(s, col)));
      return;
    }
    case StorageClass::Blob: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
      f.set_text(std::string_view(p ? p : empty_bytes, sqlite3_column_bytes(s, col)));
      return;
    }
  }
}

// Binds all fields of r from parameter `first` on; returns the next free parameter.
int bind_record(sqlite3_stmt* s, int first, const Record& r, const TableDef& def) {
  const auto& fields = r.fields();
  for (std::size_t i = 0; i < def.fields.size(); ++i) bind_value(s, first++, *fields[i], def.fields[i]);
  return first;
}

void load_record(sqlite3_stmt* s, int first, Record& r, const TableDef& def) {
  const auto& fields = r.fields();
  for (std::size_t i = 0; i < def.fields.size(); ++i) load_value(s, first + static_cast<int>(i), *fields[i], def.fields[i]);
}

void bind_condition(sqlite3_stmt* s, int i, const Condition& c) {
  if (auto* v = std::get_if<std::int64_t>(&c.value))
    sqlite3_bind_int64(s, i, *v);
  else if (auto* d = std::get_if<double>(&c.value))
    sqlite3_bind_double(s, i, *d);
  else {
    const auto& t = std::get<std::string>(c.value);
    sqlite3_bind_text64(s, i, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

// Whether a condition asks for the blank value (0, or a text of spaces only).
bool is_blank_value(const Condition& c) {
  if (auto* v = std::get_if<std::int64_t>(&c.value)) return *v == 0;
  if (auto* d = std::get_if<double>(&c.value)) return *d == 0;
  return rt::rtrim(std::get<std::string>(c.value)).empty();
}

// A buffer of `def` at rows[i], made only when the page grows past what it held before.
Record& page_row(std::vector<std::unique_ptr<Record>>& rows, std::size_t i, const TableDef& def) {
  if (i == rows.size()) {
    rows.push_back(def.make());
  } else if (!rows[i] || (&rows[i]->def() != &def && rows[i]->def().label() != def.label())) {
    rows[i] = def.make();
  }
  return *rows[i];
}

std::string alias(int table) { return "t" + std::to_string(table); }

void add_columns(std::string& sql, const TableDef& def, int table) {
  std::string a = table < 0 ? std::string() : alias(table) + ".";
  sql += a + sql_name(row_column);
  for (const auto& f : def.fields) sql += ", " + a + sql_name(f.name);
}

// A component of an order as a key's index holds it: texts with the NOCASE folding's
// collation or byte for byte.
void add_order_column(std::string& sql, const TableDef& def, int field, bool nocase,
                      std::string_view table_alias) {
  const auto& f = def.fields[static_cast<std::size_t>(field)];
  if (!table_alias.empty()) (sql += table_alias) += '.';
  sql += sql_name(f.name);
  if (f.storage == StorageClass::Text) sql += nocase ? " COLLATE OVNOCASE" : " COLLATE BINARY";
}

// The key of `def` whose leading components are `fields`, in that order: a join through it
// matches as the key does (its collation, OPT rows left out) and uses its index.
const KeyDef* key_on(const TableDef& def, const std::vector<int>& fields) {
  for (const auto& k : def.keys) {
    if (k.parts.size() < fields.size()) continue;
    if (std::equal(fields.begin(), fields.end(), k.parts.begin(),
                   [](int f, const KeyPartDef& p) { return p.field == f; }))
      return &k;
  }
  return nullptr;
}

// Negative, zero or positive as a condition's value sorts before, with or after a field's
// value under the key's collation; nothing when the two cannot be compared here.
std::optional<int> compare_to_field(const Condition& c, const FieldBase& f, const FieldDef& d,
                                    bool nocase) {
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (d.storage) {
    case StorageClass::Integer:
      if (auto* v = std::get_if<std::int64_t>(&c.value)) return sign(*v, f.get_int());
      return std::nullopt;
    case StorageClass::Real:
      if (auto* v = std::get_if<double>(&c.value)) return sign(*v, f.get_real());
      return std::nullopt;
    case StorageClass::Text:
      if (auto* v = std::get_if<std::string>(&c.value)) {
        if (c.nocase != nocase) return std::nullopt;
        int r = nocase ? rt::compare_nocase(*v, f.get_text()) : std::string_view(*v).compare(f.get_text());
        return sign(r, 0);
      }
      return std::nullopt;
    case StorageClass::Blob: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

SqliteTableStore::SqliteTableStore(std::shared_ptr<SqliteConnection> conn, const TableDef& def,
                                   std::string file_name, Schema& schema, std::string table)
    : conn_(std::move(conn)),
      def_(def),
      file_name_(std::move(file_name)),
      schema_(schema),
      table_(std::move(table)),
      qualified_(sql_name(schema.alias) + "." + sql_name(table_)),
      serial_(next_serial++),
      hold_name_(HoldRegistry::instance().intern(schema.path, table_)),
      next_number_(def.keys.size()),
      duplicate_probe_(def.keys.size()) {
  ++schema_.users;
}

SqliteTableStore::~SqliteTableStore() { --schema_.users; }

Status SqliteTableStore::not_open() {
  return conn_->fail(Status::NotOpen, "Tabel " + table_ + ": de verbinding is gesloten");
}

Status SqliteTableStore::ready(Stmt& s, std::string (SqliteTableStore::*build)() const) {
  if (s) return Status::Ok;
  return conn_->prepare((this->*build)(), s);
}

Status SqliteTableStore::ready_key(std::vector<Stmt>& cache, const KeyDef& key,
                                   std::string (SqliteTableStore::*build)(const KeyDef&) const,
                                   Stmt*& out) {
  if (key.index < 0 || key.index >= static_cast<int>(def_.keys.size()))
    return conn_->fail(Status::StoreError, "Sleutel " + key.name + " hoort niet bij " + table_);
  out = &cache[key.index];
  if (*out) return Status::Ok;
  return conn_->prepare((this->*build)(def_.keys[key.index]), *out);
}

// ------------------------------------------------------------------------------------------
// SQL of the fixed statements

std::string SqliteTableStore::insert_sql() const {
  std::string sql = "INSERT INTO " + qualified_ + " (", values;
  for (std::size_t i = 0; i < def_.fields.size(); ++i) {
    sql += (i ? ", " : "") + sql_name(def_.fields[i].name);
    values += i ? ", ?" : "?";
  }
  return sql + ") VALUES (" + values + ")";
}

std::string SqliteTableStore::update_sql() const {
  std::string sql = "UPDATE " + qualified_ + " SET ";
  for (std::size_t i = 0; i < def_.fields.size(); ++i)
    sql += (i ? ", " : "") + sql_name(def_.fields[i].name) + " = ?";
  return sql + " WHERE " + sql_name(row_column) + " = ?";
}

// The stored row must still equal `before`, field for field, within the one statement that
// writes it: the comparison and the write cannot be separated by another writer.
std::string SqliteTableStore::update_checked_sql() const {
  std::string sql = update_sql();
  for (const auto& f : def_.fields) sql += " AND " + sql_name(f.name) + " = ?";
  return sql;
}

std::string SqliteTableStore::erase_sql() const {
  return "DELETE FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = ?";
}

std::string SqliteTableStore::erase_checked_sql() const {
  std::string sql = erase_sql();
  for (const auto& f : def_.fields) sql += " AND " + sql_name(f.name) + " = ?";
  return sql;
}

std::string SqliteTableStore::get_sql() const {
  std::string sql = "SELECT ";
  add_columns(sql, def_, -1);
  return sql + " FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = ?";
}

std::string SqliteTableStore::exists_sql() const {
  return "SELECT 1 FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = ?";
}

std::string SqliteTableStore::count_sql() const { return "SELECT COUNT(*) FROM " + qualified_; }

std::string SqliteTableStore::empty_sql() const { return "DELETE FROM " + qualified_; }

std::string SqliteTableStore::next_number_sql(const KeyDef& key) const {
  std::string sql = "SELECT MAX(" + sql_name(def_.fields[key.parts.back().field].name) + ") FROM " +
                    qualified_;
  const char* glue = " WHERE ";
  for (std::size_t i = 0; i + 1 < key.parts.size(); ++i) {
    sql += glue;
    add_order_column(sql, def_, key.parts[i].field, key.nocase(), "");
    sql += " = ?";
    glue = " AND ";
  }
  if (key.optional()) {
    sql += glue;
    append_opt_condition(sql, def_, key, "");
  }
  return sql;
}

std::string SqliteTableStore::duplicate_sql(const KeyDef& key) const {
  std::string sql = "SELECT 1 FROM " + qualified_ + " WHERE ";
  for (std::size_t i = 0; i < key.parts.size(); ++i) {
    add_order_column(sql, def_, key.parts[i].field, key.nocase(), "");
    sql += " = ? AND ";
  }
  return sql + sql_name(row_column) + " <> ? LIMIT 1";
}

// ------------------------------------------------------------------------------------------
// Writes

Status SqliteTableStore::check_values(const Record& r) {
  if (const FieldBase* f = r.invalid_field())
    return conn_->fail(Status::InvalidValue,
                       "Ongeldige waarde voor " + std::string(f->name()) + ": " + f->to_display());
  return Status::Ok;
}

// After a failed write: which unique key the value would have doubled, if that was it.
Status SqliteTableStore::write_failed(const Record& r, RowId self) {
  sqlite3* db = conn_->db();
  int rc = sqlite3_extended_errcode(db);
  std::string message = sqlite3_errmsg(db);
  if (rc != SQLITE_CONSTRAINT_UNIQUE) return conn_->fail(Status::StoreError, message);
  duplicate_ = find_duplicate(r, self);
  return conn_->fail(Status::DuplicateKey,
                     duplicate_ ? "Dubbele waarde voor " + duplicate_->description : message);
}

const KeyDef* SqliteTableStore::find_duplicate(const Record& r, RowId self) {
  const auto& fields = r.fields();
  for (const auto& key : def_.keys) {
    if (!key.unique()) continue;
    if (key.optional() && std::all_of(key.parts.begin(), key.parts.end(), [&](const KeyPartDef& p) {
          return fields[p.field]->is_blank();
        }))
      continue;
    Stmt* st = nullptr;
    if (ready_key(duplicate_probe_, key, &SqliteTableStore::duplicate_sql, st) != Status::Ok) continue;
    ResetOnExit reset(st->get());
    int i = 1;
    for (const auto& p : key.parts) bind_value(st->get(), i++, *fields[p.field], def_.fields[p.field]);
    sqlite3_bind_int64(st->get(), i, self);
    if (sqlite3_step(st->get()) == SQLITE_ROW) return &key;
  }
  return nullptr;
}

Status SqliteTableStore::changed_or_gone(RowId id) {
  if (Status s = ready(exists_, &SqliteTableStore::exists_sql); s != Status::Ok) return s;
  ResetOnExit reset(exists_.get());
  sqlite3_bind_int64(exists_.get(), 1, id);
  switch (sqlite3_step(exists_.get())) {
    case SQLITE_ROW:
      return conn_->fail(Status::RecordChanged, "Het item is gewijzigd door een andere gebruiker");
    case SQLITE_DONE:
      return conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
    default: return conn_->fail_sqlite();
  }
}

Status SqliteTableStore::insert(const Record& r, RowId& id) {
  duplicate_ = nullptr;
  if (!live()) return not_open();
  if (Status s = check_values(r); s != Status::Ok) return s;
  if (Status s = ready(insert_, &SqliteTableStore::insert_sql); s != Status::Ok) return s;
  sqlite3_stmt* st = insert_.get();
  ResetOnExit reset(st);
  bind_record(st, 1, r, def_);
  if (sqlite3_step(st) != SQLITE_DONE) {
    Status s = write_failed(r, 0);
    return s;
  }
  id = sqlite3_last_insert_rowid(conn_->db());
  return Status::Ok;
}

Status SqliteTableStore::update(RowId id, const Record& r, const Record* before) {
  duplicate_ = nullptr;
  if (!live()) return not_open();
  if (Status s = check_values(r); s != Status::Ok) return s;
  Stmt& which = before ? update_checked_ : update_;
  if (Status s = ready(which, before ? &SqliteTableStore::update_checked_sql : &SqliteTableStore::update_sql);
      s != Status::Ok)
    return s;
  sqlite3_stmt* st = which.get();
  ResetOnExit reset(st);
  int next = bind_record(st, 1, r, def_);
  sqlite3_bind_int64(st, next++, id);
  if (before) bind_record(st, next, *before, def_);
  if (sqlite3_step(st) != SQLITE_DONE) return write_failed(r, id);
  if (sqlite3_changes(conn_->db()) > 0) return Status::Ok;
  return before ? changed_or_gone(id) : conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
}

Status SqliteTableStore::erase(RowId id, const Record* before) {
  duplicate_ = nullptr;
  if (!live()) return not_open();
  Stmt& which = before ? erase_checked_ : erase_;
  if (Status s = ready(which, before ? &SqliteTableStore::erase_checked_sql : &SqliteTableStore::erase_sql);
      s != Status::Ok)
    return s;
  sqlite3_stmt* st = which.get();
  ResetOnExit reset(st);
  sqlite3_bind_int64(st, 1, id);
  if (before) bind_record(st, 2, *before, def_);
  if (sqlite3_step(st) != SQLITE_DONE) return conn_->fail_sqlite();
  if (sqlite3_changes(conn_->db()) == 0)
    return before ? changed_or_gone(id) : conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
  HoldRegistry::instance().release(hold_name_, id, conn_->id());
  return Status::Ok;
}

Status SqliteTableStore::get(RowId id, Record& out) {
  if (!live()) return not_open();
  if (Status s = ready(get_, &SqliteTableStore::get_sql); s != Status::Ok) return s;
  sqlite3_stmt* st = get_.get();
  ResetOnExit reset(st);
  sqlite3_bind_int64(st, 1, id);
  switch (sqlite3_step(st)) {
    case SQLITE_ROW: load_record(st, 1, out, def_); return Status::Ok;
    case SQLITE_DONE: return conn_->fail(Status::NoRecord, "Geen item met positie " + std::to_string(id));
    default: return conn_->fail_sqlite();
  }
}

Status SqliteTableStore::next_number(const KeyDef& key, const Record& values, std::int64_t& next) {
  if (!live()) return not_open();
  Stmt* st = nullptr;
  if (Status s = ready_key(next_number_, key, &SqliteTableStore::next_number_sql, st); s != Status::Ok)
    return s;
  ResetOnExit reset(st->get());
  const auto& k = def_.keys[key.index];
  const auto& fields = values.fields();
  for (std::size_t i = 0; i + 1 < k.parts.size(); ++i)
    bind_value(st->get(), static_cast<int>(i) + 1, *fields[k.parts[i].field], def_.fields[k.parts[i].field]);
  if (sqlite3_step(st->get()) != SQLITE_ROW) return conn_->fail_sqlite();
  next = sqlite3_column_type(st->get(), 0) == SQLITE_NULL ? 1 : sqlite3_column_int64(st->get(), 0) + 1;
  return Status::Ok;
}

Status SqliteTableStore::count(std::int64_t& n) {
  if (!live()) return not_open();
  if (Status s = ready(count_, &SqliteTableStore::count_sql); s != Status::Ok) return s;
  ResetOnExit reset(count_.get());
  if (sqlite3_step(count_.get()) != SQLITE_ROW) return conn_->fail_sqlite();
  n = sqlite3_column_int64(count_.get(), 0);
  return Status::Ok;
}

Status SqliteTableStore::empty() {
  if (!live()) return not_open();
  if (Status s = ready(empty_, &SqliteTableStore::empty_sql); s != Status::Ok) return s;
  ResetOnExit reset(empty_.get());
  if (sqlite3_step(empty_.get()) != SQLITE_DONE) return conn_->fail_sqlite();
  return Status::Ok;
}

Status SqliteTableStore::hold(RowId id) {
  if (!live()) return not_open();
  std::string error;
  switch (Status s = HoldRegistry::instance().hold(hold_name_, id, conn_->id(), error)) {
    case Status::Ok: return s;
    case Status::RecordLocked:
      return conn_->fail(s, "Het item is in gebruik door een andere gebruiker of proces");
    default: return conn_->fail(s, std::move(error));
  }
}

void SqliteTableStore::release(RowId id) {
  HoldRegistry::instance().release(hold_name_, id, conn_->id());
}

// ------------------------------------------------------------------------------------------
// Reads
//
// A read from a position is keyset paging over the order (k1..kn: a key's components, or
// those of an order that no key gives) and the row id. The rows after a position
// (v1..vn, r) are those with
//     (k1 = v1 AND .. AND kn = vn AND row > r) OR (k1 = v1 AND .. AND kn > vn) OR .. OR (k1 > v1)
// with each ">" turned to "<" for a component read descending. Each term of that OR is a
// statement of its own ("branch"), run in this order until the page is full: SQLite seeks
// each one in the key's index (equal prefix, one range), so a page costs the same wherever
// it starts, in a large table or among many equal values. A position at key values only
// (row 0) drops the row-id branch and makes the last component's range inclusive. An order
// without an index has nothing to seek in: its branches are ORed in one statement, so that a
// page scans the table once, and SQLite sorts what it finds.

Status SqliteTableStore::start(const ReadSpec& spec, Page& page) {
  std::string why;
  const Status checked = start_read(def_, table_, spec, page, plan_, why);
  if (!live()) return not_open();
  if (checked != Status::Ok) return conn_->fail(checked, std::move(why));
  for (const auto& join : spec.joins) {
    auto* other = dynamic_cast<const SqliteTableStore*>(join.store);
    if (!other || &other->connection() != conn_.get())
      return conn_->fail(Status::StoreError,
                         "Koppelen kan alleen met een tabel van dezelfde verbinding (zelfde thread en "
                         "gegevensopslag)");
  }
  return Status::Ok;
}

std::string SqliteTableStore::read_sql(const ReadSpec& spec, const ReadPlan& plan, int branch) const {
  const KeyDef* key = plan.order.key;
  const auto& parts = plan.order.parts;
  auto joined = [&](std::size_t j) -> const SqliteTableStore& {
    return static_cast<const SqliteTableStore&>(*spec.joins[j].store);
  };
  std::string sql = "SELECT ";
  add_columns(sql, def_, 0);
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    sql += ", ";
    add_columns(sql, joined(j).def_, static_cast<int>(j) + 1);
  }
  // The key's index is named, so that the order never comes from sorting, whatever the
  // conditions make SQLite guess.
  sql += " FROM " + qualified_ + " AS t0";
  if (key) sql += " INDEXED BY " + sql_name(index_name(table_, *key));
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    const auto& join = spec.joins[j];
    const auto& other = joined(j);
    const std::string a = alias(static_cast<int>(j) + 1);
    const TableDef& left = join.left == 0 ? def_ : joined(join.left - 1).def_;
    const KeyDef* through = key_on(other.def_, join.right_fields);
    // CROSS JOIN keeps the read's own table the outer loop, so its key still gives the order.
    sql += (join.inner ? " CROSS JOIN " : " LEFT JOIN ") + other.qualified_ + " AS " + a + " ON ";
    for (std::size_t i = 0; i < join.right_fields.size(); ++i) {
      if (i) sql += " AND ";
      if (through)
        add_order_column(sql, other.def_, join.right_fields[i], through->nocase(), a);
      else
        sql += a + "." + sql_name(other.def_.fields[join.right_fields[i]].name);
      sql += " = " + alias(join.left) + "." + sql_name(left.fields[join.left_fields[i]].name);
    }
    if (through && through->optional()) {
      sql += " AND ";
      append_opt_condition(sql, other.def_, *through, a);
    }
  }

  const char* glue = " WHERE ";
  auto term = [&]() -> std::string& {
    sql += glue;
    glue = " AND ";
    return sql;
  };
  if (plan.order.optional) append_opt_condition(term(), def_, *key, "t0");
  for (const auto& c : spec.conditions) {
    const TableDef& td = c.table == 0 ? def_ : joined(c.table - 1).def_;
    const FieldDef& f = td.fields[c.field];
    const std::string col = alias(c.table) + "." + sql_name(f.name);
    const bool nocase = c.nocase && f.storage == StorageClass::Text;
    // Searching inside a text uses instr, so that no character of the value is a wildcard.
    switch (c.op) {
      case Condition::Op::Contains:
        term() += nocase ? "instr(ovupper(" + col + "), ovupper(?)) > 0" : "instr(" + col + ", ?) > 0";
        continue;
      case Condition::Op::StartsWith:
        term() += nocase ? "instr(ovupper(" + col + "), ovupper(?)) = 1" : "instr(" + col + ", ?) = 1";
        continue;
      default: break;
    }
    static constexpr const char* ops[] = {" = ?", " <> ?", " < ?", " <= ?", " > ?", " >= ?"};
    term() += col + (nocase ? " COLLATE OVNOCASE" : "") + ops[static_cast<int>(c.op)];
  }
  // A filled-in value asked for puts its row in every OPT key over that field; saying so
  // lets SQLite use those keys' partial indexes to find it.
  for (const auto& k : def_.keys) {
    if (!k.optional() || &k == key) continue;
    if (std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const Condition& c) {
          return c.table == 0 && c.op == Condition::Op::Eq && !is_blank_value(c) &&
                 std::any_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& p) { return p.field == c.field; });
        }))
      append_opt_condition(term(), def_, k, "t0");
  }
  // The terms of one branch, ANDed.
  auto keyset = [&](int b) {
    const int n = static_cast<int>(parts.size());
    for (int i = 0; i <= b; ++i) {
      if (i) sql += " AND ";
      bool descending = spec.backward;
      if (i < n) {
        const OrderPart& p = parts[static_cast<std::size_t>(i)];
        add_order_column(sql, def_, p.field, p.nocase, "t0");
        descending = p.descending != spec.backward;
      } else {
        sql += "t0." + sql_name(row_column);
      }
      if (i < b)
        sql += " = ?";
      else if (plan.from == ReadFrom::AtValues && i == n - 1)
        sql += descending ? " <= ?" : " >= ?";
      else
        sql += descending ? " < ?" : " > ?";
    }
  };
  if (branch == every_branch) {
    term() += "((";
    for (int b = plan.branches() - 1; b >= 0; --b) {
      keyset(b);
      sql += b ? ") OR (" : "))";
    }
  } else if (branch >= 0) {
    term();
    keyset(branch);
  }

  sql += " ORDER BY ";
  for (const OrderPart& p : parts) {
    add_order_column(sql, def_, p.field, p.nocase, "t0");
    sql += p.descending != spec.backward ? " DESC, " : ", ";
  }
  sql += "t0." + sql_name(row_column) + (spec.backward ? " DESC" : "");
  return sql + " LIMIT ?";
}

Status SqliteTableStore::read_statement(const ReadSpec& spec, const ReadPlan& plan, int branch,
                                        sqlite3_stmt*& out) {
  shape_.clear();
  auto put = [this](std::int64_t v) { shape_.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(plan.order.key ? plan.order.key->index : -1);
  put(static_cast<std::int64_t>(plan.order.parts.size()));
  if (!plan.order.key)
    for (const auto& p : plan.order.parts) put(std::int64_t{p.field} << 2 | p.descending << 1 | p.nocase);
  put(spec.backward);
  put(static_cast<int>(plan.from));
  put(branch);
  put(static_cast<std::int64_t>(spec.conditions.size()));
  for (const auto& c : spec.conditions)
    put(std::int64_t{c.table} << 32 | c.field << 8 | static_cast<int>(c.op) << 2 | c.nocase << 1 |
        (c.op == Condition::Op::Eq && is_blank_value(c)));
  for (const auto& j : spec.joins) {
    put(static_cast<std::int64_t>(static_cast<const SqliteTableStore*>(j.store)->serial()));
    put(j.left << 1 | j.inner);
    put(static_cast<std::int64_t>(j.left_fields.size()));
    for (std::size_t i = 0; i < j.left_fields.size(); ++i) put(std::int64_t{j.left_fields[i]} << 32 | j.right_fields[i]);
  }
  auto it = reads_.find(shape_);
  if (it == reads_.end()) {
    Stmt st;
    if (Status s = conn_->prepare(read_sql(spec, plan, branch), st); s != Status::Ok) return s;
    it = reads_.emplace(shape_, std::move(st)).first;
  }
  out = it->second.get();
  return Status::Ok;
}

int SqliteTableStore::bind_read(sqlite3_stmt* s, const ReadSpec& spec, const ReadPlan& plan, int branch,
                                int limit) {
  int i = 1;
  for (const auto& c : spec.conditions) bind_condition(s, i++, c);
  const auto& parts = plan.order.parts;
  const int n = static_cast<int>(parts.size());
  auto keyset = [&](int b) {
    for (int p = 0; p <= b; ++p) {
      if (p < n) {
        const auto f = static_cast<std::size_t>(parts[static_cast<std::size_t>(p)].field);
        bind_value(s, i++, *spec.from->fields()[f], def_.fields[f]);
        continue;
      }
      // The row-id branch: "at or after" folded into a strict comparison.
      RowId r = spec.from_row;
      if (spec.inclusive) {
        if (!spec.backward && r > LLONG_MIN) --r;
        if (spec.backward && r < LLONG_MAX) ++r;
      }
      sqlite3_bind_int64(s, i++, r);
    }
  };
  if (branch == every_branch)
    for (int b = plan.branches() - 1; b >= 0; --b) keyset(b);
  else
    keyset(branch);
  sqlite3_bind_int(s, i, limit);
  return i;
}

// A branch that an equality condition on one of its order's components rules out is
// skipped, so that a range read by condition ("the lines of this order") does not scan the
// whole group of equal values again at its end.
bool SqliteTableStore::branch_is_empty(const ReadSpec& spec, const ReadPlan& plan, int branch) const {
  const auto& parts = plan.order.parts;
  const int n = static_cast<int>(parts.size());
  for (const auto& c : spec.conditions) {
    if (c.table != 0 || c.op != Condition::Op::Eq) continue;
    for (int p = 0; p <= branch && p < n; ++p) {
      const OrderPart& part = parts[static_cast<std::size_t>(p)];
      if (c.field != part.field) continue;
      const auto f = static_cast<std::size_t>(part.field);
      auto cmp = compare_to_field(c, *spec.from->fields()[f], def_.fields[f], part.nocase);
      if (!cmp) continue;
      if (p < branch) {
        if (*cmp != 0) return true;
        continue;
      }
      // The branch holds values strictly after the position's, or at it for the last
      // component of a position at the order's values only.
      const int after = part.descending != spec.backward ? -*cmp : *cmp;
      const bool inclusive = spec.from_row == 0 && p == n - 1;
      if (after < 0 || (after == 0 && !inclusive)) return true;
    }
  }
  return false;
}

Status SqliteTableStore::read(const ReadSpec& spec, Page& page) {
  if (Status s = start(spec, page); s != Status::Ok) return s;
  if (spec.limit <= 0) return Status::Ok;
  const ReadPlan& plan = plan_;
  const int own_columns = static_cast<int>(def_.fields.size()) + 1;

  // Without an index each branch would scan the whole table: one statement holds them all.
  const bool at_once = !plan.order.key && plan.branches() > 1;
  int branch = at_once ? every_branch : plan.branches() - 1;
  do {
    if (branch >= 0 && branch_is_empty(spec, plan, branch)) continue;
    sqlite3_stmt* st = nullptr;
    if (Status s = read_statement(spec, plan, branch, st); s != Status::Ok) return s;
    ResetOnExit reset(st);
    bind_read(st, spec, plan, branch, spec.limit - page.count);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto row = static_cast<std::size_t>(page.count);
      page.ids.push_back(sqlite3_column_int64(st, 0));
      load_record(st, 1, page_row(page.rows, row, def_), def_);
      int col = own_columns;
      for (std::size_t j = 0; j < spec.joins.size(); ++j) {
        const TableDef& jd = spec.joins[j].store->def();
        Record& buffer = page_row(page.joined[j], row, jd);
        if (sqlite3_column_type(st, col) == SQLITE_NULL)
          buffer.clear();
        else
          load_record(st, col + 1, buffer, jd);
        col += static_cast<int>(jd.fields.size()) + 1;
      }
      ++page.count;
    }
    if (rc != SQLITE_DONE) return conn_->fail_sqlite();
  } while (!at_once && --branch >= 0 && page.count < spec.limit);
  return Status::Ok;
}

std::string SqliteTableStore::query_plan(const ReadSpec& spec) {
  Page page;
  if (start(spec, page) != Status::Ok) return conn_->last_error();
  // The statement that reads the position's own values: the whole order's first branch (all
  // of them where no index holds the order).
  const int branch = plan_.from == ReadFrom::None                         ? -1
                     : !plan_.order.key && plan_.branches() > 1           ? every_branch
                     : static_cast<int>(plan_.order.parts.size()) - (plan_.from == ReadFrom::AtValues ? 1 : 0);
  sqlite3_stmt* st = nullptr;
  if (read_statement(spec, plan_, branch, st) != Status::Ok) return conn_->last_error();
  Stmt plan;
  if (conn_->prepare(std::string("EXPLAIN QUERY PLAN ") + sqlite3_sql(st), plan, false) != Status::Ok)
    return conn_->last_error();
  std::string out;
  while (sqlite3_step(plan.get()) == SQLITE_ROW)
    out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3))) + "\n";
  return out;
}

}  // namespace rt::data::sqlite_detail
