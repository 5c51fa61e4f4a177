// One table of the postgres driver: record writes, key-ordered reads with keyset paging,
// numbering, holds. Every statement is prepared once per connection and shape, and reused;
// values travel as binary parameters and results.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

#include "runtime/core/text.h"
#include "runtime/data/pg_internal.h"

namespace rt::data::pg_detail {

namespace {

std::atomic<std::uint64_t> next_serial{1};
// The branch number of a statement that holds every branch of a read, ORed.
constexpr int every_branch = -2;

Oid storage_type(StorageClass s);

// The type of a key component's value: the sort form (bytea) of a NOCASE text.
Oid key_type(const TableDef& def, int field, bool nocase) {
  const StorageClass s = def.fields[static_cast<std::size_t>(field)].storage;
  return nocase && s == StorageClass::Text ? bytea_oid : storage_type(s);
}

Oid storage_type(StorageClass s) {
  switch (s) {
    case StorageClass::Integer: return int8_oid;
    case StorageClass::Real: return float8_oid;
    case StorageClass::Text: return text_oid;
    case StorageClass::Blob: return bytea_oid;
  }
  return text_oid;
}

void load_value(const Result& r, int row, int col, FieldBase& f, const FieldDef& d) {
  switch (d.storage) {
    case StorageClass::Integer: f.set_int(r.int8(row, col)); return;
    case StorageClass::Real: f.set_real(r.float8(row, col)); return;
    case StorageClass::Text:
    case StorageClass::Blob: f.set_text(r.bytes(row, col)); return;
  }
}

void load_record(const Result& r, int row, int first, Record& out, const TableDef& def) {
  const auto& fields = out.fields();
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    load_value(r, row, first + static_cast<int>(i), *fields[i], def.fields[i]);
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

void add_columns(std::string& sql, const TableDef& def, std::string_view table_alias) {
  const std::string a = table_alias.empty() ? std::string() : std::string(table_alias) + ".";
  sql += a + sql_name(row_column);
  for (const auto& f : def.fields) sql += ", " + a + sql_name(f.name);
}

void param(std::string& sql, int n) { (sql += '$') += std::to_string(n); }

// The key of `def` whose leading components are `fields`, in that order: a join through it
// matches as the key does (NOCASE, OPT rows left out) and uses its index.
const KeyDef* key_on(const TableDef& def, const std::vector<int>& fields) {
  for (const auto& k : def.keys) {
    if (k.parts.size() < fields.size()) continue;
    if (std::equal(fields.begin(), fields.end(), k.parts.begin(),
                   [](int f, const KeyPartDef& p) { return p.field == f; }))
      return &k;
  }
  return nullptr;
}

// How a condition is put to the server; it depends on the field and on the kind of value.
enum class Form : std::uint8_t {
  Integer,  // int8
  Real,     // float8
  Text,     // text, compared byte for byte as the embedded driver's BINARY texts
  Nocase,   // the NOCASE sort form of the value against that of the column
  Upper,    // rt::upper of the value, searched in ovrim_upper of the column
  Bytes,    // bytea
  Invalid,
};

bool whole_number(const std::string& s, std::int64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool real_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

std::string value_text(const Condition& c) {
  if (auto* v = std::get_if<std::int64_t>(&c.value)) return std::to_string(*v);
  if (auto* d = std::get_if<double>(&c.value)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  return std::get<std::string>(c.value);
}

bool searching(Condition::Op op) { return op == Condition::Op::Contains || op == Condition::Op::StartsWith; }

Form form_of(const Condition& c, const FieldDef& f) {
  const auto* text = std::get_if<std::string>(&c.value);
  if (searching(c.op)) {
    if (f.storage == StorageClass::Blob) return text ? Form::Bytes : Form::Invalid;
    return f.storage == StorageClass::Text && c.nocase ? Form::Upper : Form::Text;
  }
  switch (f.storage) {
    case StorageClass::Text: return c.nocase ? Form::Nocase : Form::Text;
    case StorageClass::Blob: return text ? Form::Bytes : Form::Invalid;
    case StorageClass::Integer:
    case StorageClass::Real: {
      if (std::holds_alternative<std::int64_t>(c.value)) return Form::Integer;
      if (std::holds_alternative<double>(c.value)) return Form::Real;
      std::int64_t i;
      double d;
      if (whole_number(*text, i)) return Form::Integer;
      return real_number(*text, d) ? Form::Real : Form::Invalid;
    }
  }
  return Form::Invalid;
}

Oid form_type(Form f) {
  switch (f) {
    case Form::Integer: return int8_oid;
    case Form::Real: return float8_oid;
    case Form::Bytes:
    case Form::Nocase: return bytea_oid;
    default: return text_oid;
  }
}

}  // namespace

PgTableStore::PgTableStore(std::shared_ptr<PgConnection> conn, const TableDef& def,
                           std::string file_name, TableName name, std::uint32_t oid)
    : conn_(std::move(conn)),
      def_(def),
      file_name_(std::move(file_name)),
      name_(std::move(name)),
      qualified_(sql_name(name_.schema) + "." + sql_name(name_.table)),
      oid_(oid),
      serial_(next_serial++),
      next_number_(def.keys.size(), nullptr),
      duplicate_probe_(def.keys.size(), nullptr),
      sort_fields_(sort_fields(def)) {}

Status PgTableStore::not_open() {
  return conn_->fail(Status::NotOpen, "Tabel " + name_.table + ": de verbinding is gesloten");
}

void PgTableStore::ready(Statement*& s, void (PgTableStore::*build)(std::string&, std::vector<Oid>&) const) {
  if (s) return;
  std::string sql;
  std::vector<Oid> types;
  (this->*build)(sql, types);
  s = &conn_->statement(sql, types);
}

Status PgTableStore::ready_key(std::vector<Statement*>& cache, const KeyDef& key,
                               void (PgTableStore::*build)(const KeyDef&, std::string&, std::vector<Oid>&) const,
                               Statement*& out) {
  if (key.index < 0 || key.index >= static_cast<int>(def_.keys.size()))
    return conn_->fail(Status::StoreError, "Sleutel " + key.name + " hoort niet bij " + name_.table);
  Statement*& s = cache[static_cast<std::size_t>(key.index)];
  if (!s) {
    std::string sql;
    std::vector<Oid> types;
    (this->*build)(def_.keys[static_cast<std::size_t>(key.index)], sql, types);
    s = &conn_->statement(sql, types);
  }
  out = s;
  return Status::Ok;
}

// A key component as the key's index holds it: NOCASE texts by their sort form (the sort
// column, or the server's function where the field has none), other texts byte for byte.
void PgTableStore::add_key_expr(std::string& sql, const TableDef& def, int field, bool nocase,
                                std::string_view table_alias) const {
  const auto& f = def.fields[static_cast<std::size_t>(field)];
  std::string column;
  if (!table_alias.empty()) (column += table_alias) += '.';
  if (f.storage == StorageClass::Text && by_sort_column(def, field, nocase)) {
    sql += column + sql_name(sort_column(f));
    return;
  }
  column += sql_name(f.name);
  if (f.storage == StorageClass::Text && nocase)
    sql += conn_->sort_function() + "(" + column + ")";
  else if (f.storage == StorageClass::Text)
    sql += column + " COLLATE \"C\"";
  else
    sql += column;
}

void PgTableStore::bind_key_value(const FieldBase& f, const FieldDef& d, bool nocase) {
  switch (d.storage) {
    case StorageClass::Integer: params_.int8(f.get_int()); return;
    case StorageClass::Real: params_.float8(f.get_real()); return;
    case StorageClass::Blob: params_.bytes(f.get_text()); return;
    case StorageClass::Text:
      if (nocase)
        rt::nocase_sort_key(f.get_text(), params_.owned());
      else if (d.dim > 1)
        params_.owned() = f.get_text();  // a dimensioned field builds its text on each call
      else
        params_.bytes(f.get_text());
      return;
  }
}

void PgTableStore::bind_record(const Record& r) {
  const auto& fields = r.fields();
  for (std::size_t i = 0; i < def_.fields.size(); ++i) bind_key_value(*fields[i], def_.fields[i], false);
}

void PgTableStore::bind_sort_forms(const Record& r) {
  const auto& fields = r.fields();
  for (int f : sort_fields_) rt::nocase_sort_key(fields[static_cast<std::size_t>(f)]->get_text(), params_.owned());
}

// ------------------------------------------------------------------------------------------
// SQL of the fixed statements

void PgTableStore::insert_sql(std::string& sql, std::vector<Oid>& types) const {
  // A unique key that would hold the value twice leaves the row out instead of failing, so
  // that a transaction goes on as on the embedded store; the caller then finds the key.
  sql = "INSERT INTO " + qualified_ + " (";
  std::string values;
  for (std::size_t i = 0; i < def_.fields.size(); ++i) {
    sql += (i ? ", " : "") + sql_name(def_.fields[i].name);
    values += i ? ", " : "";
    param(values, static_cast<int>(i) + 1);
    types.push_back(storage_type(def_.fields[i].storage));
  }
  for (int f : sort_fields_) {
    sql += ", " + sql_name(sort_column(def_.fields[static_cast<std::size_t>(f)]));
    values += ", ";
    param(values, static_cast<int>(types.size()) + 1);
    types.push_back(bytea_oid);
  }
  sql += ") VALUES (" + values + ") ON CONFLICT DO NOTHING RETURNING " + sql_name(row_column);
}

void PgTableStore::update_sql(std::string& sql, std::vector<Oid>& types) const {
  sql = "UPDATE " + qualified_ + " SET ";
  int n = 0;
  for (const auto& f : def_.fields) {
    sql += (n ? ", " : "") + sql_name(f.name) + " = ";
    param(sql, ++n);
    types.push_back(storage_type(f.storage));
  }
  for (int f : sort_fields_) {
    sql += ", " + sql_name(sort_column(def_.fields[static_cast<std::size_t>(f)])) + " = ";
    param(sql, ++n);
    types.push_back(bytea_oid);
  }
  sql += " WHERE " + sql_name(row_column) + " = ";
  param(sql, ++n);
  types.push_back(int8_oid);
}

// The stored row must still equal `before`, field for field, within the one statement that
// writes it: the server checks again on the row's newest version if another writer got there
// first, so the comparison and the write cannot be separated.
void PgTableStore::update_checked_sql(std::string& sql, std::vector<Oid>& types) const {
  update_sql(sql, types);
  int n = static_cast<int>(types.size());
  for (const auto& f : def_.fields) {
    sql += " AND " + sql_name(f.name) + " = ";
    param(sql, ++n);
    types.push_back(storage_type(f.storage));
  }
}

void PgTableStore::erase_sql(std::string& sql, std::vector<Oid>& types) const {
  sql = "DELETE FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = $1";
  types.push_back(int8_oid);
}

void PgTableStore::erase_checked_sql(std::string& sql, std::vector<Oid>& types) const {
  erase_sql(sql, types);
  int n = 1;
  for (const auto& f : def_.fields) {
    sql += " AND " + sql_name(f.name) + " = ";
    param(sql, ++n);
    types.push_back(storage_type(f.storage));
  }
}

void PgTableStore::get_sql(std::string& sql, std::vector<Oid>& types) const {
  sql = "SELECT ";
  add_columns(sql, def_, "");
  sql += " FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = $1";
  types.push_back(int8_oid);
}

void PgTableStore::exists_sql(std::string& sql, std::vector<Oid>& types) const {
  sql = "SELECT 1 FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = $1";
  types.push_back(int8_oid);
}

void PgTableStore::count_sql(std::string& sql, std::vector<Oid>&) const {
  sql = "SELECT count(*) FROM " + qualified_;
}

void PgTableStore::empty_sql(std::string& sql, std::vector<Oid>&) const { sql = "DELETE FROM " + qualified_; }

void PgTableStore::next_number_sql(const KeyDef& key, std::string& sql, std::vector<Oid>& types) const {
  sql = "SELECT MAX(" + sql_name(def_.fields[key.parts.back().field].name) + ") FROM " + qualified_;
  const char* glue = " WHERE ";
  for (std::size_t i = 0; i + 1 < key.parts.size(); ++i) {
    sql += glue;
    add_key_expr(sql, def_, key.parts[i].field, key.nocase(), "");
    sql += " = ";
    param(sql, static_cast<int>(i) + 1);
    types.push_back(key_type(def_, key.parts[i].field, key.nocase()));
    glue = " AND ";
  }
  if (key.optional()) {
    sql += glue;
    append_opt_condition(sql, def_, key, "");
  }
}

void PgTableStore::duplicate_sql(const KeyDef& key, std::string& sql, std::vector<Oid>& types) const {
  sql = "SELECT 1 FROM " + qualified_ + " WHERE ";
  for (std::size_t i = 0; i < key.parts.size(); ++i) {
    add_key_expr(sql, def_, key.parts[i].field, key.nocase(), "");
    sql += " = ";
    param(sql, static_cast<int>(i) + 1);
    sql += " AND ";
    types.push_back(key_type(def_, key.parts[i].field, key.nocase()));
  }
  if (key.optional()) {
    append_opt_condition(sql, def_, key, "");
    sql += " AND ";
  }
  sql += sql_name(row_column) + " <> ";
  param(sql, static_cast<int>(key.parts.size()) + 1);
  sql += " LIMIT 1";
  types.push_back(int8_oid);
}

// ------------------------------------------------------------------------------------------
// Writes

Status PgTableStore::check_values(const Record& r) {
  if (const FieldBase* f = r.invalid_field())
    return conn_->fail(Status::InvalidValue,
                       "Ongeldige waarde voor " + std::string(f->name()) + ": " + f->to_display());
  // The server's texts cannot hold the character 0.
  for (std::size_t i = 0; i < def_.fields.size(); ++i)
    if (def_.fields[i].storage == StorageClass::Text &&
        r.fields()[i]->get_text().find('\0') != std::string_view::npos)
      return conn_->fail(Status::InvalidValue,
                         "Ongeldige waarde voor " + def_.fields[i].name + ": het teken 0 in een tekst");
  return Status::Ok;
}

const KeyDef* PgTableStore::find_duplicate(const Record& r, RowId self) {
  const auto& fields = r.fields();
  const std::string keep = conn_->last_error();
  const KeyDef* found = nullptr;
  for (const auto& key : def_.keys) {
    if (!key.unique()) continue;
    if (key.optional() && std::all_of(key.parts.begin(), key.parts.end(), [&](const KeyPartDef& p) {
          return fields[p.field]->is_blank();
        }))
      continue;
    Statement* st = nullptr;
    if (ready_key(duplicate_probe_, key, &PgTableStore::duplicate_sql, st) != Status::Ok) continue;
    params_.clear();
    for (const auto& p : key.parts) bind_key_value(*fields[p.field], def_.fields[p.field], key.nocase());
    params_.int8(self);
    Result res;
    if (conn_->run(*st, params_, res) == Status::Ok && res.rows() > 0) {
      found = &key;
      break;
    }
  }
  conn_->fail(Status::Ok, keep);
  return found;
}

Status PgTableStore::changed_or_gone(RowId id) {
  ready(exists_, &PgTableStore::exists_sql);
  params_.clear();
  params_.int8(id);
  Result res;
  if (Status s = conn_->run(*exists_, params_, res); s != Status::Ok) return s;
  if (res.rows() > 0)
    return conn_->fail(Status::RecordChanged, "Het item is gewijzigd door een andere gebruiker");
  return conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
}

Status PgTableStore::insert(const Record& r, RowId& id) {
  duplicate_ = nullptr;
  if (!live()) return not_open();
  if (Status s = check_values(r); s != Status::Ok) return s;
  ready(insert_, &PgTableStore::insert_sql);
  params_.clear();
  bind_record(r);
  bind_sort_forms(r);
  Result res;
  if (Status s = conn_->write(*insert_, params_, res, false); s != Status::Ok) return s;
  if (res.rows() == 1) {
    id = res.int8(0, 0);
    return Status::Ok;
  }
  duplicate_ = find_duplicate(r, 0);
  return conn_->fail(Status::DuplicateKey, duplicate_ ? "Dubbele waarde voor " + duplicate_->description
                                                      : "Dubbele waarde in een unieke sleutel");
}

Status PgTableStore::update(RowId id, const Record& r, const Record* before) {
  duplicate_ = nullptr;
  if (!live()) return not_open();
  if (Status s = check_values(r); s != Status::Ok) return s;
  Statement*& which = before ? update_checked_ : update_;
  ready(which, before ? &PgTableStore::update_checked_sql : &PgTableStore::update_sql);
  params_.clear();
  bind_record(r);
  bind_sort_forms(r);
  params_.int8(id);
  if (before) bind_record(*before);
  // Only a write that changes a unique key's value can fail on a duplicate; inside a
  // transaction such a write is guarded, so that the failure does not spoil the rest.
  bool keys_kept = before != nullptr;
  for (const auto& key : def_.keys)
    if (keys_kept && key.unique())
      keys_kept = std::all_of(key.parts.begin(), key.parts.end(), [&](const KeyPartDef& p) {
        return r.fields()[p.field]->equals(*before->fields()[p.field]);
      });
  Result res;
  Status s = conn_->write(*which, params_, res, !keys_kept);
  if (s == Status::DuplicateKey) {
    const std::string message = conn_->last_error();
    duplicate_ = find_duplicate(r, id);
    return conn_->fail(Status::DuplicateKey,
                       duplicate_ ? "Dubbele waarde voor " + duplicate_->description : message);
  }
  if (s != Status::Ok) return s;
  if (res.affected() > 0) return Status::Ok;
  return before ? changed_or_gone(id) : conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
}

Status PgTableStore::erase(RowId id, const Record* before) {
  duplicate_ = nullptr;
  if (!live()) return not_open();
  Statement*& which = before ? erase_checked_ : erase_;
  ready(which, before ? &PgTableStore::erase_checked_sql : &PgTableStore::erase_sql);
  params_.clear();
  params_.int8(id);
  if (before) bind_record(*before);
  Result res;
  if (Status s = conn_->write(*which, params_, res, false); s != Status::Ok) return s;
  if (res.affected() == 0)
    return before ? changed_or_gone(id) : conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
  conn_->release(oid_, id);
  return Status::Ok;
}

Status PgTableStore::get(RowId id, Record& out) {
  if (!live()) return not_open();
  ready(get_, &PgTableStore::get_sql);
  params_.clear();
  params_.int8(id);
  Result res;
  if (Status s = conn_->run(*get_, params_, res); s != Status::Ok) return s;
  if (res.rows() == 0) return conn_->fail(Status::NoRecord, "Geen item met positie " + std::to_string(id));
  load_record(res, 0, 1, out, def_);
  return Status::Ok;
}

Status PgTableStore::next_number(const KeyDef& key, const Record& values, std::int64_t& next) {
  if (!live()) return not_open();
  Statement* st = nullptr;
  if (Status s = ready_key(next_number_, key, &PgTableStore::next_number_sql, st); s != Status::Ok) return s;
  const auto& k = def_.keys[static_cast<std::size_t>(key.index)];
  const auto& fields = values.fields();
  params_.clear();
  for (std::size_t i = 0; i + 1 < k.parts.size(); ++i)
    bind_key_value(*fields[k.parts[i].field], def_.fields[k.parts[i].field], k.nocase());
  Result res;
  if (Status s = conn_->run(*st, params_, res); s != Status::Ok) return s;
  if (res.rows() == 0 || res.null(0, 0)) {
    next = 1;
    return Status::Ok;
  }
  switch (def_.fields[k.parts.back().field].storage) {
    case StorageClass::Integer: next = res.int8(0, 0) + 1; return Status::Ok;
    case StorageClass::Real: next = static_cast<std::int64_t>(res.float8(0, 0)) + 1; return Status::Ok;
    default:
      return conn_->fail(Status::StoreError, "Sleutel " + k.name + " nummert geen getal");
  }
}

Status PgTableStore::count(std::int64_t& n) {
  if (!live()) return not_open();
  ready(count_, &PgTableStore::count_sql);
  params_.clear();
  Result res;
  if (Status s = conn_->run(*count_, params_, res); s != Status::Ok) return s;
  n = res.int8(0, 0);
  return Status::Ok;
}

Status PgTableStore::empty() {
  if (!live()) return not_open();
  ready(empty_, &PgTableStore::empty_sql);
  params_.clear();
  Result res;
  return conn_->write(*empty_, params_, res, false);
}

Status PgTableStore::hold(RowId id) {
  if (!live()) return not_open();
  return conn_->hold(oid_, id);
}

void PgTableStore::release(RowId id) {
  if (live()) conn_->release(oid_, id);
}

// ------------------------------------------------------------------------------------------
// Reads
//
// A read from a position is keyset paging over the order (k1..kn: a key's components, or
// those of an order that no key gives) and the row id. The rows after a position
// (v1..vn, r) are those with
//     (k1 = v1 AND .. AND kn = vn AND row > r) OR (k1 = v1 AND .. AND kn > vn) OR .. OR (k1 > v1)
// with each ">" turned to "<" for a component read descending. Each term of that OR is a
// branch of its own, each ordered and limited, so that the server seeks each in the key's
// index (equal prefix, one range). The branches are joined with UNION ALL in this order
// under one LIMIT: the server runs them one after the other (parallel plans are off on
// our connections) and stops when the page is full, so a page is one round trip and costs
// the same wherever it starts. A position at key values only (row 0) drops the row-id branch
// and makes the last component's range inclusive. An order without an index has nothing to
// seek in: its branches are ORed in one statement, so that a page scans the table once, and
// the server sorts what it finds, comparing NOCASE texts by the sort form a NOCASE key's index
// holds.

Status PgTableStore::start(const ReadSpec& spec, Page& page) {
  std::string why;
  const Status checked = start_read(def_, name_.table, spec, page, plan_, why);
  if (!live()) return not_open();
  if (checked != Status::Ok) return conn_->fail(checked, std::move(why));
  for (const auto& join : spec.joins) {
    auto* other = dynamic_cast<const PgTableStore*>(join.store);
    if (!other || &other->connection() != conn_.get())
      return conn_->fail(Status::StoreError,
                         "Koppelen kan alleen met een tabel van dezelfde verbinding (zelfde thread en "
                         "gegevensopslag)");
    const TableDef& left = join.left == 0 ? def_ : spec.joins[static_cast<std::size_t>(join.left - 1)].store->def();
    // Texts meet texts, numbers numbers: the server compares nothing else.
    for (std::size_t i = 0; i < join.left_fields.size(); ++i) {
      const StorageClass a = left.fields[static_cast<std::size_t>(join.left_fields[i])].storage;
      const StorageClass b = other->def().fields[static_cast<std::size_t>(join.right_fields[i])].storage;
      const auto number = [](StorageClass s) { return s == StorageClass::Integer || s == StorageClass::Real; };
      if (a != b && !(number(a) && number(b)))
        return conn_->fail(Status::StoreError, "Ongeldige koppeling met " + other->table());
    }
  }
  for (const auto& c : spec.conditions) {
    const TableDef& td = c.table == 0 ? def_ : spec.joins[static_cast<std::size_t>(c.table - 1)].store->def();
    const Form form = form_of(c, td.fields[static_cast<std::size_t>(c.field)]);
    const auto* text = std::get_if<std::string>(&c.value);
    // The server's texts cannot hold the character 0; the sort forms never do.
    if (form == Form::Invalid ||
        (text && (form == Form::Text || form == Form::Upper) && text->find('\0') != std::string::npos))
      return conn_->fail(Status::StoreError, "Ongeldige voorwaarde op " + name_.table);
  }
  return Status::Ok;
}

void PgTableStore::branch_sql(const ReadSpec& spec, const ReadPlan& plan, int branch, std::string& sql) const {
  auto joined = [&](std::size_t j) -> const PgTableStore& {
    return static_cast<const PgTableStore&>(*spec.joins[j].store);
  };
  auto def_of = [&](int table) -> const TableDef& {
    return table == 0 ? def_ : joined(static_cast<std::size_t>(table - 1)).def_;
  };
  sql += "SELECT ";
  add_columns(sql, def_, "t0");
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    sql += ", ";
    add_columns(sql, joined(j).def_, alias(static_cast<int>(j) + 1));
  }
  // The joins keep the order written (join_collapse_limit is 1), so the read's own table is
  // the outer loop and its key still gives the order.
  sql += " FROM " + qualified_ + " AS t0";
  // Without an index a NOCASE component's sort form is worked out for every row: once a row
  // (OFFSET 0 keeps the server from folding the subquery in and working it out each time the
  // statement names it), not once for each comparison and again for the sort.
  const auto& parts = plan.order.parts;
  auto folded = [&](const OrderPart& p) {
    return !plan.order.key && p.nocase && def_.fields[static_cast<std::size_t>(p.field)].storage == StorageClass::Text;
  };
  if (std::any_of(parts.begin(), parts.end(), folded)) {
    sql += " CROSS JOIN LATERAL (SELECT ";
    const char* comma = "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!folded(parts[i])) continue;
      sql += comma;
      comma = ", ";
      add_key_expr(sql, def_, parts[i].field, true, "t0");
      sql += " AS o" + std::to_string(i);
    }
    sql += " OFFSET 0) AS k";
  }
  auto order_expr = [&](std::size_t i) {
    if (folded(parts[i]))
      sql += "k.o" + std::to_string(i);
    else
      add_key_expr(sql, def_, parts[i].field, parts[i].nocase, "t0");
  };
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    const auto& join = spec.joins[j];
    const auto& other = joined(j);
    const std::string a = alias(static_cast<int>(j) + 1), l = alias(join.left);
    const TableDef& left = def_of(join.left);
    const KeyDef* through = key_on(other.def_, join.right_fields);
    sql += (join.inner ? " JOIN " : " LEFT JOIN ") + other.qualified_ + " AS " + a + " ON ";
    for (std::size_t i = 0; i < join.right_fields.size(); ++i) {
      if (i) sql += " AND ";
      const bool nocase = through && through->nocase();
      add_key_expr(sql, other.def_, join.right_fields[i], nocase, a);
      sql += " = ";
      add_key_expr(sql, left, join.left_fields[i], nocase, l);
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
  if (plan.order.optional) append_opt_condition(term(), def_, *plan.order.key, "t0");
  int n_param = 0;
  for (const auto& c : spec.conditions) {
    const TableDef& td = def_of(c.table);
    const FieldDef& f = td.fields[static_cast<std::size_t>(c.field)];
    const std::string col = alias(c.table) + "." + sql_name(f.name);
    const Form form = form_of(c, f);
    term();
    ++n_param;
    if (searching(c.op)) {
      // strpos and position look for the value as it is: no character of it is a wildcard.
      if (form == Form::Bytes) {
        sql += "position(";
        param(sql, n_param);
        sql += " IN " + col + ")";
      } else {
        sql += "strpos(";
        if (form == Form::Upper)
          sql += conn_->upper_function() + "(" + col + ")";
        else
          sql += f.storage == StorageClass::Text ? col : col + "::text";
        sql += ", ";
        param(sql, n_param);
        sql += ")";
      }
      sql += c.op == Condition::Op::Contains ? " > 0" : " = 1";
      continue;
    }
    if (form == Form::Nocase)
      add_key_expr(sql, td, c.field, true, alias(c.table));
    else if (form == Form::Text)
      sql += col + " COLLATE \"C\"";
    else
      sql += col;
    static constexpr const char* ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
    sql += ops[static_cast<int>(c.op)];
    param(sql, n_param);
  }

  // The terms of one branch, ANDed; component i is parameter n_param + 1 + i in every branch.
  const int n = static_cast<int>(parts.size());
  auto keyset = [&](int b) {
    for (int i = 0; i <= b; ++i) {
      if (i) sql += " AND ";
      bool descending = spec.backward;
      if (i < n) {
        order_expr(static_cast<std::size_t>(i));
        descending = parts[static_cast<std::size_t>(i)].descending != spec.backward;
      } else {
        sql += "t0." + sql_name(row_column);
      }
      if (i < b)
        sql += " = ";
      else if (plan.from == ReadFrom::AtValues && i == n - 1)
        sql += descending ? " <= " : " >= ";
      else
        sql += descending ? " < " : " > ";
      param(sql, n_param + 1 + i);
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

  // Ties go by row id. A unique key has none among the rows it orders (an OPT key's blank
  // rows are left out), so its order is its index's alone.
  sql += " ORDER BY ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    order_expr(i);
    sql += parts[i].descending != spec.backward ? " DESC, " : ", ";
  }
  if (plan.order.unique)
    sql.resize(sql.size() - 2);
  else
    sql += "t0." + sql_name(row_column) + (spec.backward ? " DESC" : "");
  sql += " LIMIT ";
  param(sql, n_param + plan.branches() + 1);
}

void PgTableStore::read_sql(const ReadSpec& spec, const ReadPlan& plan, std::string& sql,
                            std::vector<Oid>& types) const {
  const auto& parts = plan.order.parts;
  const int n = static_cast<int>(parts.size());
  const int branches = plan.branches();
  for (const auto& c : spec.conditions) {
    const TableDef& td = c.table == 0 ? def_ : spec.joins[static_cast<std::size_t>(c.table - 1)].store->def();
    types.push_back(form_type(form_of(c, td.fields[static_cast<std::size_t>(c.field)])));
  }
  for (int i = 0; i < branches; ++i)
    types.push_back(i < n ? key_type(def_, parts[static_cast<std::size_t>(i)].field, parts[static_cast<std::size_t>(i)].nocase)
                          : int8_oid);
  types.push_back(int8_oid);  // the limit
  if (branches <= 1 || !plan.order.key) {
    // Without an index each branch would scan the whole table: one statement holds them all.
    branch_sql(spec, plan, branches <= 1 ? branches - 1 : every_branch, sql);
    return;
  }
  for (int b = branches - 1; b >= 0; --b) {
    sql += b == branches - 1 ? "(" : " UNION ALL (";
    branch_sql(spec, plan, b, sql);
    sql += ')';
  }
  sql += " LIMIT ";
  param(sql, static_cast<int>(types.size()));
}

Status PgTableStore::read_statement(const ReadSpec& spec, const ReadPlan& plan, Statement*& out) {
  shape_.clear();
  auto put = [this](std::int64_t v) { shape_.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(plan.order.key ? plan.order.key->index : -1);
  put(static_cast<std::int64_t>(plan.order.parts.size()));
  if (!plan.order.key)
    for (const auto& p : plan.order.parts) put(std::int64_t{p.field} << 2 | p.descending << 1 | p.nocase);
  put(spec.backward);
  put(static_cast<int>(plan.from));
  put(static_cast<std::int64_t>(spec.conditions.size()));
  for (const auto& c : spec.conditions) {
    const TableDef& td = c.table == 0 ? def_ : spec.joins[static_cast<std::size_t>(c.table - 1)].store->def();
    const Form form = form_of(c, td.fields[static_cast<std::size_t>(c.field)]);
    put(std::int64_t{c.table} << 32 | std::int64_t{c.field} << 8 | static_cast<int>(c.op) << 4 |
        static_cast<int>(form));
  }
  for (const auto& j : spec.joins) {
    put(static_cast<std::int64_t>(static_cast<const PgTableStore*>(j.store)->serial()));
    put(j.left << 1 | j.inner);
    put(static_cast<std::int64_t>(j.left_fields.size()));
    for (std::size_t i = 0; i < j.left_fields.size(); ++i)
      put(std::int64_t{j.left_fields[i]} << 32 | j.right_fields[i]);
  }
  auto it = reads_.find(shape_);
  if (it == reads_.end()) {
    std::string sql;
    std::vector<Oid> types;
    read_sql(spec, plan, sql, types);
    it = reads_.emplace(shape_, &conn_->statement(sql, types)).first;
  }
  out = it->second;
  return Status::Ok;
}

Status PgTableStore::bind_read(const ReadSpec& spec, const ReadPlan& plan) {
  params_.clear();
  for (const auto& c : spec.conditions) {
    const TableDef& td = c.table == 0 ? def_ : spec.joins[static_cast<std::size_t>(c.table - 1)].store->def();
    switch (form_of(c, td.fields[static_cast<std::size_t>(c.field)])) {
      case Form::Integer:
        if (auto* v = std::get_if<std::int64_t>(&c.value))
          params_.int8(*v);
        else {
          std::int64_t i = 0;
          whole_number(std::get<std::string>(c.value), i);
          params_.int8(i);
        }
        break;
      case Form::Real:
        if (auto* d = std::get_if<double>(&c.value))
          params_.float8(*d);
        else if (auto* v = std::get_if<std::int64_t>(&c.value))
          params_.float8(static_cast<double>(*v));
        else {
          double d = 0;
          real_number(std::get<std::string>(c.value), d);
          params_.float8(d);
        }
        break;
      case Form::Text:
      case Form::Upper: {
        std::string& v = params_.owned();
        if (auto* text = std::get_if<std::string>(&c.value))
          v = *text;
        else
          v = value_text(c);
        if (!rt::is_valid_utf8(v)) v = rt::to_valid_utf8(v);
        if (form_of(c, td.fields[static_cast<std::size_t>(c.field)]) == Form::Upper) v = rt::upper(v);
        break;
      }
      case Form::Nocase:
        if (auto* text = std::get_if<std::string>(&c.value))
          rt::nocase_sort_key(*text, params_.owned());
        else
          rt::nocase_sort_key(value_text(c), params_.owned());
        break;
      case Form::Bytes: params_.bytes(std::get<std::string>(c.value)); break;
      case Form::Invalid: return conn_->fail(Status::StoreError, "Ongeldige voorwaarde op " + name_.table);
    }
  }
  if (plan.from != ReadFrom::None) {
    for (const OrderPart& p : plan.order.parts) {
      const auto f = static_cast<std::size_t>(p.field);
      bind_key_value(*spec.from->fields()[f], def_.fields[f], p.nocase);
    }
    if (plan.from == ReadFrom::AfterRow) {
      // The row-id branch: "at or after" folded into a strict comparison.
      RowId r = spec.from_row;
      if (spec.inclusive) {
        if (!spec.backward && r > LLONG_MIN) --r;
        if (spec.backward && r < LLONG_MAX) ++r;
      }
      params_.int8(r);
    }
  }
  params_.int8(spec.limit);
  return Status::Ok;
}

Status PgTableStore::read(const ReadSpec& spec, Page& page) {
  if (Status s = start(spec, page); s != Status::Ok) return s;
  if (spec.limit <= 0) return Status::Ok;
  Statement* st = nullptr;
  if (Status s = read_statement(spec, plan_, st); s != Status::Ok) return s;
  if (Status s = bind_read(spec, plan_); s != Status::Ok) return s;
  Result res;
  if (Status s = conn_->run(*st, params_, res); s != Status::Ok) return s;

  const int own_columns = static_cast<int>(def_.fields.size()) + 1;
  const int rows = std::min(res.rows(), spec.limit);
  for (int row = 0; row < rows; ++row) {
    const auto i = static_cast<std::size_t>(row);
    page.ids.push_back(res.int8(row, 0));
    load_record(res, row, 1, page_row(page.rows, i, def_), def_);
    int col = own_columns;
    for (std::size_t j = 0; j < spec.joins.size(); ++j) {
      const TableDef& jd = spec.joins[j].store->def();
      Record& buffer = page_row(page.joined[j], i, jd);
      if (res.null(row, col))
        buffer.clear();
      else
        load_record(res, row, col + 1, buffer, jd);
      col += static_cast<int>(jd.fields.size()) + 1;
    }
    ++page.count;
  }
  return Status::Ok;
}

std::string PgTableStore::query_plan(const ReadSpec& spec) {
  Page page;
  if (start(spec, page) != Status::Ok) return conn_->last_error();
  Statement* st = nullptr;
  if (read_statement(spec, plan_, st) != Status::Ok || bind_read(spec, plan_) != Status::Ok)
    return conn_->last_error();
  Result res;
  if (conn_->run_text("EXPLAIN " + st->sql, st->types, params_, res) != Status::Ok) return conn_->last_error();
  std::string out;
  for (int i = 0; i < res.rows(); ++i) (out += res.bytes(i, 0)) += '\n';
  return out;
}

}  // namespace rt::data::pg_detail
