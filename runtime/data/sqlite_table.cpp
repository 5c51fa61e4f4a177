// One table of the sqlite driver: record writes, key-ordered reads with keyset paging,
// numbering, holds. Every statement is prepared once per table and shape, and reused.

#include <optional>
#include <limits>
#include <algorithm>

#include "runtime/core/text.h"
#include "runtime/data/sqlite_internal.h"

namespace rt::data::sqlite_detail {

namespace {

constexpr char empty_bytes[] = "";

// Binds a statement's parameters in order, from `first` on.
class Binder final : public ValueSink {
public:
  explicit Binder(sqlite3_stmt* s, int first = 1) : s_(s), i_(first) {}
  void integer(std::int64_t v) override { sqlite3_bind_int64(s_, i_++, v); }
  void real(double v) override { sqlite3_bind_double(s_, i_++, v); }
  void text(std::string_view v, bool copy) override {
    sqlite3_bind_text64(s_, i_++, v.data() ? v.data() : empty_bytes, v.size(), copy ? SQLITE_TRANSIENT : SQLITE_STATIC,
                        SQLITE_UTF8);
  }
  void bytes(std::string_view v, bool copy) override {
    sqlite3_bind_blob64(s_, i_++, v.data() ? v.data() : empty_bytes, v.size(), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
  }

private:
  sqlite3_stmt* s_;
  int i_;
};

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

void load_record(sqlite3_stmt* s, int first, Record& r, const TableDef& def) {
  const auto& fields = r.fields();
  for (std::size_t i = 0; i < def.fields.size(); ++i) load_value(s, first + static_cast<int>(i), *fields[i], def.fields[i]);
}

// The fields a read asked for, the others blank; every field where it asked for none.
void load_record(sqlite3_stmt* s, int first, Record& r, const TableDef& def, const std::vector<int>& only) {
  if (only.empty()) return load_record(s, first, r, def);
  r.clear();
  const auto& fields = r.fields();
  for (std::size_t i = 0; i < only.size(); ++i) {
    const auto f = static_cast<std::size_t>(only[i]);
    load_value(s, first + static_cast<int>(i), *fields[f], def.fields[f]);
  }
}

}  // namespace

const SqlDialect& dialect() {
  static const SqlDialect d = [] {
    SqlDialect d;
    d.param = '?';
    d.binary_text = " COLLATE BINARY";
    d.sort_function = sort_function;
    d.upper_function = upper_function;
    d.nocase_collation = std::string(" COLLATE ") + order_collation;
    d.empty_blob = "''";
    d.inner_join = " CROSS JOIN ";  // SQLite keeps the tables of a CROSS JOIN in their order
    d.text_search = "instr";
    d.index_hint = &index_name;
    d.unindexed = "+";
    d.word_search = SqlDialect::WordSearch::Match;
    d.like_escape = " ESCAPE '\\'";
    d.joined_set_by_key = true;
    // Day 0 is 28 December 1800, Julian day 2378857.5 at its midnight.
    d.date_part = [](const std::string& day, char part) {
      return std::string("CAST(strftime('") + (part == 'Y' ? "%Y" : "%m") + "', " + day + " + 2378857.5) AS INTEGER)";
    };
    return d;
  }();
  return d;
}

SqliteTableStore::SqliteTableStore(std::shared_ptr<SqliteConnection> conn, const TableDef& def,
                                   std::string file_name, Schema& schema, std::string table)
    : conn_(std::move(conn)),
      def_(def),
      file_name_(std::move(file_name)),
      schema_(schema),
      table_(std::move(table)),
      sql_(dialect(), def, table_, sql_name(schema.alias) + "." + sql_name(table_)),
      hold_name_(HoldRegistry::instance().intern(schema.path, table_)),
      next_number_(def.keys.size()),
      duplicate_probe_(def.keys.size()),
      words_name_(word_fields(def).empty() ? std::string() : sql_name(words_table(table_))) {
  ++schema_.users;
}

SqliteTableStore::~SqliteTableStore() {
  --schema_.users;
  // Its statements serve the table's next opening on this connection.
  for (Stmt* s : {&schema_cookie_, &insert_, &update_, &update_checked_, &erase_, &erase_checked_, &get_, &exists_,
                  &count_, &empty_})
    conn_->recycle(std::move(*s));
  for (auto* keyed : {&next_number_, &duplicate_probe_})
    for (Stmt& s : *keyed) conn_->recycle(std::move(s));
  for (auto* shaped : {&reads_, &updates_})
    for (auto& [shape, s] : *shaped) conn_->recycle(std::move(s));
  for (auto& [field, s] : word_counts_) conn_->recycle(std::move(s));
}

void SqliteTableStore::wrote_words(std::int64_t rows) {
  if (!words_name_.empty()) conn_->wrote_words(sql_.words(), words_name_, sql_.qualified(), rows);
}

Status SqliteTableStore::check_definition() {
  const bool in_transaction = conn_->in_transaction();
  if (in_transaction && checked_transaction_ == conn_->transaction_serial()) return Status::Ok;
  if (Status s = ready(schema_cookie_, [&](ParamTypes&) { return "PRAGMA " + sql_name(schema_.alias) + ".schema_version"; });
      s != Status::Ok)
    return s;
  auto cookie = [&](std::int64_t& out) {
    ResetOnExit reset(schema_cookie_.get());
    if (sqlite3_step(schema_cookie_.get()) != SQLITE_ROW) return conn_->fail_sqlite();
    out = sqlite3_column_int64(schema_cookie_.get(), 0);
    return Status::Ok;
  };
  std::int64_t now = 0;
  if (Status s = cookie(now); s != Status::Ok) return s;
  if (now != cookie_) {
    if (Status s = conn_->prepare_table(def_, schema_, table_, false); s != Status::Ok) return s;
    if (Status s = cookie(cookie_); s != Status::Ok) return s;
  }
  if (in_transaction) checked_transaction_ = conn_->transaction_serial();
  return Status::Ok;
}

Status SqliteTableStore::not_open() {
  return conn_->fail(Status::NotOpen, "Tabel " + table_ + ": de verbinding is gesloten");
}

template <class Build>
Status SqliteTableStore::ready(Stmt& s, Build build) {
  if (s) return Status::Ok;
  types_.clear();
  return conn_->prepare(build(types_), s);
}

Status SqliteTableStore::ready_key(std::vector<Stmt>& cache, const KeyDef& key, Stmt*& out,
                                   std::string (TableStatements::*build)(const KeyDef&, ParamTypes&) const) {
  if (key.index < 0 || key.index >= static_cast<int>(def_.keys.size()))
    return conn_->fail(Status::StoreError, "Sleutel " + key.name + " hoort niet bij " + table_);
  out = &cache[static_cast<std::size_t>(key.index)];
  if (*out) return Status::Ok;
  types_.clear();
  return conn_->prepare((sql_.*build)(def_.keys[static_cast<std::size_t>(key.index)], types_), *out);
}

// ------------------------------------------------------------------------------------------
// Writes

Status SqliteTableStore::check_values(const Record& r) {
  std::string why;
  if (Status s = sql_.check_record(r, why); s != Status::Ok) return conn_->fail(s, std::move(why));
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
          return fields[static_cast<std::size_t>(p.field)]->is_blank();
        }))
      continue;
    Stmt* st = nullptr;
    if (ready_key(duplicate_probe_, key, st, &TableStatements::duplicate_sql) != Status::Ok) continue;
    ResetOnExit reset(st->get());
    Binder bind(st->get());
    sql_.bind_key(key, key.parts.size(), r, bind);
    bind.integer(self);
    if (sqlite3_step(st->get()) == SQLITE_ROW) return &key;
  }
  return nullptr;
}

Status SqliteTableStore::changed_or_gone(RowId id) {
  if (Status s = ready(exists_, [&](ParamTypes& t) { return sql_.exists_sql(t); }); s != Status::Ok) return s;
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
  few_words_.forget();
  if (!live()) return not_open();
  if (Status s = check_values(r); s != Status::Ok) return s;
  if (Status s = check_definition(); s != Status::Ok) return s;
  if (Status s = ready(insert_, [&](ParamTypes& t) { return sql_.insert_sql(t); }); s != Status::Ok) return s;
  sqlite3_stmt* st = insert_.get();
  ResetOnExit reset(st);
  Binder bind(st);
  sql_.bind_record(r, bind);
  sql_.bind_sort_forms(r, bind);
  if (sqlite3_step(st) != SQLITE_DONE) return write_failed(r, 0);
  id = sqlite3_last_insert_rowid(conn_->db());
  wrote_words(1);
  return Status::Ok;
}

Status SqliteTableStore::update(RowId id, const Record& r, const Record* before) {
  duplicate_ = nullptr;
  few_words_.forget();
  if (!live()) return not_open();
  if (before) sql_.changed_fields(r, *before, changed_);
  // A partial update writes the changed fields alone, so only they need to fit.
  std::string why;
  if (Status s = before && !changed_.empty() ? sql_.check_fields(r, changed_, why) : sql_.check_record(r, why);
      s != Status::Ok)
    return conn_->fail(s, std::move(why));
  if (Status s = check_definition(); s != Status::Ok) return s;
  // Read inside this transaction and not written by it since: the row holds it, with nothing
  // to compare (read_mark.h).
  const bool checked = before && !conn_->as_read(hold_name_, id, before->read_mark());
  if (before && changed_.empty()) return checked ? unchanged(id, *before) : Status::Ok;
  sqlite3_stmt* st = nullptr;
  if (before)
    if (Status s = partial_update(st, checked); s != Status::Ok) return s;
  const bool partial = st != nullptr;
  if (!partial) {
    Stmt& which = checked ? update_checked_ : update_;
    if (Status s = ready(which, [&](ParamTypes& t) { return sql_.update_sql(checked, t); }); s != Status::Ok)
      return s;
    st = which.get();
  }
  ResetOnExit reset(st);
  Binder bind(st);
  sql_.bind_written(r, partial ? &changed_ : nullptr, bind);
  bind.integer(id);
  if (checked) sql_.bind_record(*before, bind);
  if (sqlite3_step(st) != SQLITE_DONE) return write_failed(r, id);
  if (sqlite3_changes(conn_->db()) > 0) {
    conn_->wrote(hold_name_, id);
    wrote_words(1);
    return Status::Ok;
  }
  return before ? changed_or_gone(id) : conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
}

Status SqliteTableStore::unchanged(RowId id, const Record& before) {
  // A transaction holds the whole store until its end: the row as read is all there is to check.
  if (Status s = ready(unchanged_, [&](ParamTypes& t) { return sql_.unchanged_sql("", t); }); s != Status::Ok)
    return s;
  sqlite3_stmt* st = unchanged_.get();
  ResetOnExit reset(st);
  Binder bind(st);
  bind.integer(id);
  sql_.bind_record(before, bind);
  switch (sqlite3_step(st)) {
    case SQLITE_ROW: return Status::Ok;
    case SQLITE_DONE: return changed_or_gone(id);
    default: return conn_->fail_sqlite();
  }
}

Status SqliteTableStore::partial_update(sqlite3_stmt*& out, bool checked) {
  out = nullptr;
  if (changed_.empty()) return Status::Ok;
  std::string shape(reinterpret_cast<const char*>(changed_.data()), changed_.size() * sizeof(int));
  shape += checked ? 'c' : 'a';
  auto at = updates_.find(shape);
  if (at == updates_.end()) {
    if (updates_.size() >= partial_updates_kept) return Status::Ok;
    at = updates_.try_emplace(shape).first;
  }
  if (Status s = ready(at->second, [&](ParamTypes& t) { return sql_.update_sql(changed_, checked, t); }); s != Status::Ok) {
    updates_.erase(at);
    return s;
  }
  out = at->second.get();
  return Status::Ok;
}

Status SqliteTableStore::erase(RowId id, const Record* before) {
  duplicate_ = nullptr;
  few_words_.forget();
  if (!live()) return not_open();
  if (Status s = check_definition(); s != Status::Ok) return s;
  Stmt& which = before ? erase_checked_ : erase_;
  if (Status s = ready(which, [&](ParamTypes& t) { return sql_.erase_sql(before != nullptr, t); }); s != Status::Ok)
    return s;
  sqlite3_stmt* st = which.get();
  ResetOnExit reset(st);
  Binder bind(st);
  bind.integer(id);
  if (before) sql_.bind_record(*before, bind);
  if (sqlite3_step(st) != SQLITE_DONE) return conn_->fail_sqlite();
  if (sqlite3_changes(conn_->db()) == 0)
    return before ? changed_or_gone(id) : conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
  conn_->wrote(hold_name_, id);
  conn_->release_at_end(hold_name_, id);
  wrote_words(1);
  return Status::Ok;
}

Status SqliteTableStore::get(RowId id, Record& out) {
  if (!live()) return not_open();
  if (Status s = ready(get_, [&](ParamTypes& t) { return sql_.get_sql(t); }); s != Status::Ok) return s;
  sqlite3_stmt* st = get_.get();
  ResetOnExit reset(st);
  sqlite3_bind_int64(st, 1, id);
  switch (sqlite3_step(st)) {
    case SQLITE_ROW:
      load_record(st, 1, out, def_);
      out.set_read_mark(conn_->read_mark());
      return Status::Ok;
    case SQLITE_DONE: return conn_->fail(Status::NoRecord, "Geen item met positie " + std::to_string(id));
    default: return conn_->fail_sqlite();
  }
}

Status SqliteTableStore::next_number(const KeyDef& key, const Record& values, std::int64_t& next) {
  if (!live()) return not_open();
  Stmt* st = nullptr;
  if (Status s = ready_key(next_number_, key, st, &TableStatements::next_number_sql); s != Status::Ok) return s;
  ResetOnExit reset(st->get());
  const auto& k = def_.keys[static_cast<std::size_t>(key.index)];
  Binder bind(st->get());
  sql_.bind_key(k, k.parts.size() - 1, values, bind);
  if (sqlite3_step(st->get()) != SQLITE_ROW) return conn_->fail_sqlite();
  next = sqlite3_column_type(st->get(), 0) == SQLITE_NULL ? 1 : sqlite3_column_int64(st->get(), 0) + 1;
  return Status::Ok;
}

Status SqliteTableStore::count(std::int64_t& n) {
  if (!live()) return not_open();
  if (Status s = ready(count_, [&](ParamTypes&) { return sql_.count_sql(); }); s != Status::Ok) return s;
  ResetOnExit reset(count_.get());
  if (sqlite3_step(count_.get()) != SQLITE_ROW) return conn_->fail_sqlite();
  n = sqlite3_column_int64(count_.get(), 0);
  return Status::Ok;
}

Status SqliteTableStore::empty() {
  few_words_.forget();
  if (!live()) return not_open();
  if (Status s = check_definition(); s != Status::Ok) return s;
  if (Status s = ready(empty_, [&](ParamTypes&) { return sql_.empty_sql(); }); s != Status::Ok) return s;
  ResetOnExit reset(empty_.get());
  conn_->wrote_all();
  if (sqlite3_step(empty_.get()) != SQLITE_DONE) return conn_->fail_sqlite();
  wrote_words(sqlite3_changes64(conn_->db()));
  return Status::Ok;
}

Status SqliteTableStore::hold(RowId id) {
  if (!live()) return not_open();
  std::string error;
  switch (Status s = HoldRegistry::instance().hold(hold_name_, id, conn_->id(), error)) {
    case Status::Ok: conn_->keep_held(hold_name_, id); return s;
    case Status::RecordLocked:
      return conn_->fail(s, "Het item is in gebruik door een andere gebruiker of proces");
    default: return conn_->fail(s, std::move(error));
  }
}

Status SqliteTableStore::held_elsewhere(RowId id) {
  if (!live()) return not_open();
  std::string error;
  switch (Status s = HoldRegistry::instance().held_elsewhere(hold_name_, id, conn_->id(), error)) {
    case Status::Ok:
    case Status::RecordLocked: return s;
    default: return conn_->fail(s, std::move(error));
  }
}

void SqliteTableStore::release(RowId id) {
  HoldRegistry::instance().release(hold_name_, id, conn_->id());
}

// ------------------------------------------------------------------------------------------
// Reads: keyset paging as the shared builder writes it (statements.cpp), each branch a
// statement of its own, run from the last until the page is full.

Status SqliteTableStore::start(const ReadSpec& spec, Page& page) {
  std::string why;
  const Status checked = start_read(def_, table_, spec, page, plan_, why);
  if (!live()) return not_open();
  if (checked != Status::Ok) return conn_->fail(checked, std::move(why));
  joined_.clear();
  for (const auto& join : spec.joins) {
    auto* other = dynamic_cast<const SqliteTableStore*>(join.store);
    if (!other || &other->connection() != conn_.get())
      return conn_->fail(Status::StoreError,
                         "Koppelen kan alleen met een tabel van dezelfde verbinding (zelfde thread en "
                         "gegevensopslag)");
    joined_.push_back(&other->statements());
  }
  if (Status s = sql_.check_read(spec, plan_, joined_, why); s != Status::Ok) return conn_->fail(s, std::move(why));
  // A row's group and the groups after it are two reads here (reads_through_from_row): one
  // statement for both cost the embedded store more than the two.
  if (spec.through.group != 0)
    return conn_->fail(Status::StoreError, "Lezen via een koppeling vanaf een eigen rij kan niet op " + table_);
  return Status::Ok;
}

Status SqliteTableStore::read_statement(const ReadSpec& spec, std::uint64_t branches, sqlite3_stmt*& out) {
  sql_.read_shape(spec, plan_, joined_, branches, shape_);
  auto it = reads_.find(shape_);
  if (it == reads_.end()) {
    Stmt st;
    types_.clear();
    if (Status s = conn_->prepare(sql_.read_sql(spec, plan_, joined_, branches, types_), st); s != Status::Ok) return s;
    it = reads_.emplace(shape_, std::move(st)).first;
  }
  out = it->second.get();
  return Status::Ok;
}

// The rows a read can hold, as its word-index searches tell them: those of an ANDed search,
// or of an OR group whose every alternative searches, at most `few` of each. Under `few` they
// are found through the index and sorted; above it the key's index is read in order, which
// fills a page quickly when many rows hold the text.
// The answer is kept for the search and taken again for its next pages (and for the further
// reads of one page that a sifted pattern makes): it only chooses between two plans that find
// the same rows, and counting a text that many rows hold reads its whole part of the index, the
// larger the table the more. A write through this table, or a minute gone by, counts anew.
Status SqliteTableStore::few_words(const ReadSpec& spec, bool& few) {
  return few_words_.ask(sql_, spec, few, [this](const Condition& c, const std::string& query, std::int64_t& rows) {
    Stmt& st = word_counts_[c.field];
    if (!st)
      if (Status s = conn_->prepare(sql_.words_count_sql(c.field), st); s != Status::Ok) return s;
    ResetOnExit reset(st.get());
    sqlite3_bind_text(st.get(), 1, query.data(), static_cast<int>(query.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.get(), 2, FewWords::limit);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return conn_->fail_sqlite();
    rows = sqlite3_column_int64(st.get(), 0);
    return Status::Ok;
  });
}

namespace {

// A set of keys asked as "IN" costs the embedded store every key at every read: each is bound
// and put into a table of the statement's own before the first row is found, so that a page of
// a list limited to the 200,000 debtors a window holds costs the 200,000, not its 20 rows.
// Where the keys are values of the field the read's order leads with, the rows come key by key
// in that order, so the page needs only the keys from its position on, as many as give its
// rows: the read asks them a few at a time (more each time, so that keys that find no row cost
// a few statements, not one each), each step's rows after the last step's.
constexpr std::size_t fewest_keys = 512;   // below this the whole set is asked at once
constexpr std::size_t first_keys = 64;     // the keys of the first step; each next step four times as many
constexpr std::size_t most_keys = 16384;

// The keys of group `g`, when it is such a set: each alternative one equality of the order's
// leading field of the read's own table with a whole number.
bool keys_of(const ReadSpec& spec, const ReadPlan& plan, std::size_t g, std::vector<std::int64_t>& keys) {
  const auto& group = spec.any[g];
  if (group.size() < fewest_keys || plan.order.parts.empty() || spec.through.join != 0) return false;
  const int field = plan.order.parts.front().field;
  keys.clear();
  keys.reserve(group.size());
  for (const std::vector<Condition>& alternative : group) {
    if (alternative.size() != 1) return false;
    const Condition& c = alternative.front();
    const auto* v = std::get_if<std::int64_t>(&c.value);
    if (c.table != 0 || c.field != field || c.op != Condition::Op::Eq || v == nullptr) return false;
    keys.push_back(*v);
  }
  return true;
}

}  // namespace

Status SqliteTableStore::read(const ReadSpec& spec, Page& page) {
  if (Status s = start(spec, page); s != Status::Ok) return s;
  if (spec.limit <= 0) return Status::Ok;
  std::vector<std::int64_t> keys;
  for (std::size_t g = 0; g < spec.any.size(); ++g)
    if (keys_of(spec, plan_, g, keys)) return read_by_keys(spec, g, page);
  return read_rows(spec, page);
}

Status SqliteTableStore::read_by_keys(const ReadSpec& spec, std::size_t group, Page& page) {
  std::vector<std::int64_t> keys;
  keys_of(spec, plan_, group, keys);
  const OrderPart lead = plan_.order.parts.front();
  const bool down = lead.descending != spec.backward;
  // Keys the read's own conditions on that field refuse find no row (a list limited to its
  // keys and read from a number on).
  std::erase_if(keys, [&](std::int64_t k) {
    return std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const Condition& c) {
      const auto* v = std::get_if<std::int64_t>(&c.value);
      if (c.table != 0 || c.field != lead.field || v == nullptr) return false;
      switch (c.op) {
        case Condition::Op::Eq: return k != *v;
        case Condition::Op::Ne: return k == *v;
        case Condition::Op::Lt: return k >= *v;
        case Condition::Op::Le: return k > *v;
        case Condition::Op::Gt: return k <= *v;
        case Condition::Op::Ge: return k < *v;
        default: return false;
      }
    });
  });
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  if (down) std::reverse(keys.begin(), keys.end());
  // The keys before the position lead to no row of the read.
  std::size_t at = 0;
  if (spec.from != nullptr) {
    const std::int64_t from = spec.from->field(lead.field + 1).get_int();
    at = static_cast<std::size_t>(
        std::find_if(keys.begin(), keys.end(), [&](std::int64_t k) { return down ? k <= from : k >= from; }) - keys.begin());
  }
  // The read as asked but with a step's keys in place of the set: copied once, without the set.
  ReadSpec step;
  step.key = spec.key;
  step.order = spec.order;
  step.backward = spec.backward;
  step.from = spec.from;
  step.from_row = spec.from_row;
  step.inclusive = spec.inclusive;
  step.conditions = spec.conditions;
  step.joins = spec.joins;
  step.limit = spec.limit;
  step.fields = spec.fields;
  step.through = spec.through;
  for (std::size_t g = 0; g < spec.any.size(); ++g)
    if (g != group) step.any.push_back(spec.any[g]);
  step.any.emplace_back();
  auto& asked = step.any.back();
  const Condition& model = spec.any[group].front().front();
  Page none;
  for (std::size_t size = first_keys; at < keys.size() && page.count < spec.limit; size = std::min(size * 4, most_keys)) {
    // A step of fewer keys repeats its last, so that each size is one statement, prepared once.
    asked.assign(size, {model});
    for (std::size_t i = 0; i < size; ++i) asked[i].front().value = keys[std::min(at + i, keys.size() - 1)];
    at += size;
    if (Status s = start(step, none); s != Status::Ok) return s;
    if (Status s = read_rows(step, page); s != Status::Ok) return s;
  }
  return Status::Ok;
}

Status SqliteTableStore::read_rows(const ReadSpec& spec, Page& page) {
  if (Status s = few_words(spec, plan_.few_words); s != Status::Ok) return s;
  const std::uint64_t branches = sql_.branches(spec, plan_);
  if (plan_.branches() > 0 && branches == 0) return Status::Ok;
  const int own_columns = read_columns(def_, spec.fields);
  // Rows read whole carry the read's mark (TableStore::read_mark).
  const ReadMark mark = spec.fields.empty() ? conn_->read_mark() : ReadMark{};

  // One statement for the whole read, or one for each branch, from the last.
  const bool one_by_one = sql_.branch_statements(plan_);
  int branch = one_by_one ? plan_.branches() - 1 : 0;
  do {
    if (one_by_one && !(branches >> branch & 1)) continue;
    sqlite3_stmt* st = nullptr;
    if (Status s = read_statement(spec, one_by_one ? std::uint64_t{1} << branch : branches, st); s != Status::Ok)
      return s;
    ResetOnExit reset(st);
    Binder bind(st);
    sql_.bind_read(spec, plan_, joined_, spec.limit - page.count, bind);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto row = static_cast<std::size_t>(page.count);
      page.ids.push_back(sqlite3_column_int64(st, 0));
      Record& own = page_row(page.rows, row, def_);
      load_record(st, 1, own, def_, spec.fields);
      own.set_read_mark(mark);
      int col = own_columns;
      for (std::size_t j = 0; j < spec.joins.size(); ++j) {
        const TableDef& jd = spec.joins[j].store->def();
        Record& buffer = page_row(page.joined[j], row, jd);
        const bool none = sqlite3_column_type(st, col) == SQLITE_NULL;
        page.joined_ids[j].push_back(none ? 0 : sqlite3_column_int64(st, col));
        if (none) {
          buffer.clear();
        } else {
          load_record(st, col + 1, buffer, jd, spec.joins[j].fields);
          if (spec.joins[j].fields.empty()) buffer.set_read_mark(spec.joins[j].store->read_mark());
        }
        col += read_columns(jd, spec.joins[j].fields);
      }
      ++page.count;
    }
    read_steps_ += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    read_reprepares_ += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 1);
    if (rc != SQLITE_DONE) return conn_->fail_sqlite();
  } while (one_by_one && --branch >= 0 && page.count < spec.limit);
  return Status::Ok;
}

// A figure times its rate passed what a sum of 64 bits holds on a row: the caller walks the
// rows instead.
constexpr const char* past_64_bits = "Een bedrag maal koers past niet in 64 bits";

Status SqliteTableStore::sum(const ReadSpec& spec, int field, std::int64_t& total) {
  // A sum of one field is a sum of figures with one plain figure.
  const SumFigure figure{.first = {.plus = field}};
  std::vector<std::int64_t> totals;
  const Status st = sum_figures(spec, std::span(&figure, 1), totals);
  total = st == Status::Ok ? totals[0] : 0;
  return st;
}

Status SqliteTableStore::sum_figures(const ReadSpec& asked, std::span<const SumFigure> figures,
                                     std::vector<std::int64_t>& totals) {
  totals.assign(figures.size(), 0);
  ReadSpec spec;
  if (std::string error; sql_.sum_figures_read(asked, figures, spec, error) != Status::Ok)
    return conn_->fail(Status::StoreError, error);
  Page page;
  if (Status s = start(spec, page); s != Status::Ok) return s;
  sql_.read_shape(spec, plan_, joined_, 0, shape_);
  TableStatements::add_figures_shape(figures, shape_);
  auto it = reads_.find(shape_);
  if (it == reads_.end()) {
    Stmt st;
    types_.clear();
    if (Status s = conn_->prepare(sql_.sum_figures_sql(spec, plan_, joined_, figures, types_), st); s != Status::Ok) return s;
    it = reads_.emplace(shape_, std::move(st)).first;
  }
  sqlite3_stmt* st = it->second.get();
  ResetOnExit reset(st);
  Binder bind(st);
  sql_.bind_read(spec, plan_, joined_, std::numeric_limits<int>::max(), bind);
  TableStatements::bind_sum_figures(figures, bind);
  if (sqlite3_step(st) != SQLITE_ROW) return conn_->fail_sqlite();
  if (sqlite3_column_int64(st, static_cast<int>(figures.size())) != 0)
    return conn_->fail(Status::StoreError, past_64_bits);
  for (std::size_t i = 0; i < figures.size(); ++i) totals[i] = sqlite3_column_int64(st, static_cast<int>(i));
  return Status::Ok;
}

Status SqliteTableStore::sum_figures_grouped(const ReadSpec& asked, std::span<const GroupBy> by,
                                             std::span<const SumFigure> figures, std::vector<FigureGroup>& groups) {
  groups.clear();
  ReadSpec spec;
  if (std::string error; sql_.sum_figures_read(asked, figures, spec, error, by) != Status::Ok)
    return conn_->fail(Status::StoreError, error);
  Page page;
  if (Status s = start(spec, page); s != Status::Ok) return s;
  sql_.read_shape(spec, plan_, joined_, 0, shape_);
  TableStatements::add_figures_shape(figures, shape_, by);
  auto it = reads_.find(shape_);
  if (it == reads_.end()) {
    Stmt st;
    types_.clear();
    if (Status s = conn_->prepare(sql_.sum_figures_sql(spec, plan_, joined_, figures, types_, by), st); s != Status::Ok) return s;
    it = reads_.emplace(shape_, std::move(st)).first;
  }
  sqlite3_stmt* st = it->second.get();
  ResetOnExit reset(st);
  Binder bind(st);
  sql_.bind_read(spec, plan_, joined_, std::numeric_limits<int>::max(), bind);
  TableStatements::bind_sum_figures(figures, bind);
  const int keys = static_cast<int>(by.size());
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_int64(st, keys + static_cast<int>(figures.size())) != 0) {
      groups.clear();
      return conn_->fail(Status::StoreError, past_64_bits);
    }
    FigureGroup& g = groups.emplace_back();
    for (int i = 0; i < keys; ++i) {
      if (by[static_cast<std::size_t>(i)].part != GroupBy::Part::Text) {
        g.values.push_back(sqlite3_column_int64(st, i));
        continue;
      }
      g.values.push_back(0);
      g.texts.resize(by.size());
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      if (p) g.texts[static_cast<std::size_t>(i)].assign(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
    }
    for (std::size_t i = 0; i < figures.size(); ++i) g.totals.push_back(sqlite3_column_int64(st, keys + static_cast<int>(i)));
  }
  if (rc != SQLITE_DONE) {
    groups.clear();
    return conn_->fail_sqlite();
  }
  return Status::Ok;
}

std::string SqliteTableStore::sum_figures_plan(const ReadSpec& asked, std::span<const SumFigure> figures) {
  ReadSpec spec;
  Page page;
  if (std::string error; sql_.sum_figures_read(asked, figures, spec, error) != Status::Ok) return error;
  if (start(spec, page) != Status::Ok) return conn_->last_error();
  ParamTypes types;
  Stmt plan;
  if (conn_->prepare("EXPLAIN QUERY PLAN " + sql_.sum_figures_sql(spec, plan_, joined_, figures, types), plan, false) !=
      Status::Ok)
    return conn_->last_error();
  std::string out;
  while (sqlite3_step(plan.get()) == SQLITE_ROW)
    out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3))) + "\n";
  return out;
}

std::string SqliteTableStore::sum_plan(const ReadSpec& spec, int field) {
  const SumFigure figure{.first = {.plus = field}};
  ReadSpec read;
  std::string error;
  if (sql_.sum_figures_read(spec, std::span(&figure, 1), read, error) != Status::Ok) return error;
  Page page;
  if (start(read, page) != Status::Ok) return conn_->last_error();
  ParamTypes types;
  Stmt plan;
  if (conn_->prepare("EXPLAIN QUERY PLAN " + sql_.sum_figures_sql(read, plan_, joined_, std::span(&figure, 1), types), plan,
                     false) != Status::Ok)
    return conn_->last_error();
  std::string out;
  while (sqlite3_step(plan.get()) == SQLITE_ROW)
    out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3))) + "\n";
  return out;
}

std::string SqliteTableStore::query_plan(const ReadSpec& spec) {
  Page page;
  if (start(spec, page) != Status::Ok) return conn_->last_error();
  // The statement that reads the position's own values: the whole order's first branch (all
  // of them where one statement holds them).
  const std::uint64_t all = plan_.branches() > 0 ? (std::uint64_t{1} << plan_.branches()) - 1 : 0;
  const std::uint64_t first = plan_.branches() > 0 ? std::uint64_t{1} << (plan_.branches() - 1) : 0;
  sqlite3_stmt* st = nullptr;
  if (read_statement(spec, sql_.branch_statements(plan_) ? first : all, st) != Status::Ok) return conn_->last_error();
  Stmt plan;
  if (conn_->prepare(std::string("EXPLAIN QUERY PLAN ") + sqlite3_sql(st), plan, false) != Status::Ok)
    return conn_->last_error();
  std::string out;
  while (sqlite3_step(plan.get()) == SQLITE_ROW)
    out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3))) + "\n";
  return out;
}

}  // namespace rt::data::sqlite_detail
