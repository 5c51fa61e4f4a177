// One table of the postgres driver: record writes, key-ordered reads with keyset paging,
// numbering, holds. Every statement is prepared once per connection and shape, and reused;
// values travel as binary parameters and results.

#include <bit>
#include <chrono>
#include <cstring>
#include <limits>
#include <algorithm>

#include "runtime/core/text.h"
#include "runtime/data/pg_internal.h"

namespace rt::data::pg_detail {

namespace {

Oid scalar_oid(ParamType t) {
  switch (t) {
    case ParamType::Integer:
    case ParamType::IntegerList: return int8_oid;
    case ParamType::Real:
    case ParamType::RealList: return float8_oid;
    case ParamType::Text:
    case ParamType::TextList: return text_oid;
    case ParamType::Bytes:
    case ParamType::BytesList: return bytea_oid;
  }
  return text_oid;
}

// Puts a statement's parameters into `params`, in order; a list's values as the elements of
// one array in the server's binary form.
class Binder final : public ValueSink {
public:
  explicit Binder(Params& params) : p_(params) {}
  void integer(std::int64_t v) override {
    if (std::string* a = element(8))
      put(*a, static_cast<std::uint64_t>(v), 8);
    else
      p_.int8(v);
  }
  void real(double v) override {
    if (std::string* a = element(8)) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      put(*a, bits, 8);
    } else {
      p_.float8(v);
    }
  }
  void text(std::string_view v, bool copy) override {
    if (std::string* a = element(v.size()))
      a->append(v);
    else if (copy)
      p_.owned() = v;
    else
      p_.bytes(v);
  }
  void bytes(std::string_view v, bool copy) override { text(v, copy); }
  void list(ParamType element_type, std::size_t count) override {
    std::string& a = p_.owned();
    put(a, 1, 4);  // dimensions
    put(a, 0, 4);  // no nulls
    put(a, scalar_oid(element_type), 4);
    put(a, count, 4);
    put(a, 1, 4);  // the first index
    list_ = &a;
    left_ = count;
  }

private:
  static void put(std::string& out, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xff);
  }
  // The list the next value goes into, its length put before it; null outside a list.
  std::string* element(std::size_t length) {
    if (left_ == 0) return nullptr;
    --left_;
    put(*list_, length, 4);
    return list_;
  }
  Params& p_;
  std::string* list_ = nullptr;
  std::size_t left_ = 0;
};

// Values as bytes, to tell numbering places apart.
class ValueBytes final : public ValueSink {
public:
  explicit ValueBytes(std::string& out) : out_(out) {}
  void integer(std::int64_t v) override { put('i', &v, sizeof v); }
  void real(double v) override { put('r', &v, sizeof v); }
  void text(std::string_view v, bool) override {
    const std::uint64_t n = v.size();
    put('t', &n, sizeof n);
    out_.append(v);
  }
  void bytes(std::string_view v, bool copy) override { text(v, copy); }

private:
  void put(char kind, const void* p, std::size_t n) {
    out_ += kind;
    out_.append(static_cast<const char*>(p), n);
  }
  std::string& out_;
};

void load_value(const Result& r, int row, int col, FieldBase& f, const FieldDef& d) {
  switch (d.storage) {
    case StorageClass::Integer: f.set_int(r.int8(row, col)); return;
    case StorageClass::Real: f.set_real(r.float8(row, col)); return;
    case StorageClass::Text:
    case StorageClass::Blob: f.set_text(r.bytes(row, col)); return;
  }
}

// The same value of a page's rows, in the server's text form (Statement::text_rows).
void load_text_value(const Result& r, int row, int col, FieldBase& f, const FieldDef& d) {
  switch (d.storage) {
    case StorageClass::Integer: f.set_int(r.int8_text(row, col)); return;
    case StorageClass::Real: f.set_real(r.float8_text(row, col)); return;
    case StorageClass::Text: f.set_text(r.bytes(row, col)); return;
    case StorageClass::Blob: f.set_text(r.bytea_text(row, col)); return;
  }
}

// A row id of a page, in the form the page came in.
std::int64_t row_id(const Result& r, int row, int col, bool text) {
  return text ? r.int8_text(row, col) : r.int8(row, col);
}

void load_record(const Result& r, int row, int first, Record& out, const TableDef& def) {
  const auto& fields = out.fields();
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    load_value(r, row, first + static_cast<int>(i), *fields[i], def.fields[i]);
}

// The fields a read asked for, the others blank; every field where it asked for none. `text`:
// the page came in the server's text form.
void load_record(const Result& r, int row, int first, Record& out, const TableDef& def, const std::vector<int>& only,
                 bool text) {
  const auto load = text ? load_text_value : load_value;
  const auto& fields = out.fields();
  if (only.empty()) {
    for (std::size_t i = 0; i < def.fields.size(); ++i)
      load(r, row, first + static_cast<int>(i), *fields[i], def.fields[i]);
    return;
  }
  out.clear();
  for (std::size_t i = 0; i < only.size(); ++i) {
    const auto f = static_cast<std::size_t>(only[i]);
    load(r, row, first + static_cast<int>(i), *fields[f], def.fields[f]);
  }
}

// How long the server's answer on a statement's generic plan is taken as it stands: a table
// that grows (a new administration's) has it pick other plans.
constexpr std::int64_t generic_plan_kept_s = 600;

bool held_by_a_key(const TableDef& def, int field) {
  return std::any_of(def.keys.begin(), def.keys.end(), [&](const KeyDef& k) {
    return std::any_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& p) { return p.field == field; });
  });
}

// Generic where the read's key answers it whatever its values: the key's index finds the rows
// through equalities on its leading components and gives their order, and every other
// condition is one that no index can find rows by (a field that no key holds, or <>), so that
// no value could make another plan the better one. The keyset's own range (the branches after
// a position) is the key's too, and so is a range on the first component that no equality
// fixes, a range on a later component, and a range that the read keeps off the other keys
// (SqlDialect::off_other_keys): like the last, a narrow range on a later component would be
// found quicker through a key that leads with it, but a page of the key's order reads it in
// the key's index, whose entries it tests without reading the rows. A search is such a
// condition too where its words are common: no index finds its rows (ReadPlan::few_words), so
// that the plan made once walks the order for any words. Where the word index names few rows,
// the statement gathers them from it by their places in the table and sorts them, the only plan it leaves
// the server, the same for any words: planned for its words instead, a page of the articles
// spent twice as long planning as reading.
PlanWish plan_wish(const TableStatements& sql, const ReadSpec& spec, const ReadPlan& plan) {
  const TableDef& def = sql.def();
  // A pattern's pieces in their order (a LIKE) are the exception: planned for its values the
  // server takes a pattern that starts like many rows for a common one and walks the order,
  // where the plan it settles on reads the few rows the LIKE's trigrams name.
  bool ordered = false;
  for_each_condition(spec, [&](const Condition& c) { ordered = ordered || c.op == Condition::Op::Like; });
  if (ordered) return PlanWish::Default;
  if (plan.few_words) return PlanWish::Generic;
  // Rows found in an index before they are read (TableStatements::index_first): the plan
  // for any value reads that index alone, the same for every value, where planned for its
  // values each page spent as long planning as reading (0.8 ms a page of one territory's slips
  // over a million).
  if (sql.index_first(spec, plan)) return PlanWish::Generic;
  const auto searching = [](const Condition& c) { return c.op == Condition::Op::Contains; };
  // An OR group may also leave out one band of a field's values (the invoices but the
  // periodic ones' templates, whose statuses lie between the others'), as a <> leaves out one
  // value, which no index finds the rows by either (TableStatements::band_left_out).
  const bool searches_only = std::all_of(spec.any.begin(), spec.any.end(), [&](const auto& group) {
    return band_left_out(group) || std::all_of(group.begin(), group.end(), [&](const std::vector<Condition>& alternative) {
             return std::all_of(alternative.begin(), alternative.end(), searching);
           });
  });
  const auto& parts = plan.order.parts;
  if (!plan.order.key || !searches_only) return PlanWish::Default;
  // An equality that compares as the key's index holds the component.
  auto fixes = [&](const Condition& c, const OrderPart& p) {
    return c.table == 0 && c.op == Condition::Op::Eq && c.field == p.field &&
           (def.fields[static_cast<std::size_t>(c.field)].storage != StorageClass::Text || c.nocase == p.nocase);
  };
  auto fixed = parts.begin();
  while (fixed != parts.end() &&
         std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const Condition& c) { return fixes(c, *fixed); }))
    ++fixed;
  // A range that compares as the key's index holds the first component no equality fixes.
  auto bounds = [&](const Condition& c) {
    using Op = Condition::Op;
    return fixed != parts.end() && c.table == 0 && c.field == fixed->field &&
           (c.op == Op::Lt || c.op == Op::Le || c.op == Op::Gt || c.op == Op::Ge) &&
           (def.fields[static_cast<std::size_t>(c.field)].storage != StorageClass::Text || c.nocase == fixed->nocase);
  };
  // A range on a later component, which the key's index tests as it reads its entries (the
  // numbers above 0 of the invoices' history in the order of their amounts).
  auto tested = [&](const Condition& c) {
    using Op = Condition::Op;
    return fixed != parts.end() && c.table == 0 && (c.op == Op::Lt || c.op == Op::Le || c.op == Op::Gt || c.op == Op::Ge) &&
           std::any_of(std::next(fixed), parts.end(), [&](const OrderPart& p) {
             return c.field == p.field &&
                    (def.fields[static_cast<std::size_t>(c.field)].storage != StorageClass::Text || c.nocase == p.nocase);
           });
  };
  for (const Condition& c : spec.conditions) {
    if (searching(c) || std::any_of(parts.begin(), fixed, [&](const OrderPart& p) { return fixes(c, p); })) continue;
    if (c.table != 0 || c.op == Condition::Op::StartsWith) return PlanWish::Default;
    if (bounds(c) || tested(c) || sql.off_other_keys(c, plan)) continue;
    if (c.op != Condition::Op::Ne && held_by_a_key(def, c.field)) return PlanWish::Default;
  }
  return PlanWish::Generic;
}

}  // namespace

SqlDialect dialect(const std::string& schema) {
  SqlDialect d;
  d.param = '$';
  d.binary_text = " COLLATE \"C\"";
  d.sort_function = sql_name(schema) + ".ovrim_sortkey";
  d.upper_function = sql_name(schema) + ".ovrim_upper";
  d.empty_blob = "''::bytea";
  d.inner_join = " JOIN ";  // the joins keep the order written (join_collapse_limit is 1)
  d.text_search = "strpos";
  d.blob_position = true;
  d.text_cast = "::text";
  d.fold_once = true;
  d.probe_fixed_joins = true;
  d.joined_set = true;
  d.index_first = true;
  // Parallel plans are off on our connections, so the branches run one after the other
  // and the server stops when the page is full: a page is one round trip.
  d.union_branches = true;
  d.row_values = true;
  d.through_lateral = true;
  d.off_other_keys = "+";
  // A unique key that would hold the value twice leaves the row out instead of failing, so
  // that a transaction goes on as on the embedded store; the caller then finds the key.
  d.insert_tail = " ON CONFLICT DO NOTHING RETURNING " + sql_name(row_column);
  d.word_search = SqlDialect::WordSearch::Like;
  d.larger = "GREATEST";
  d.date_part = [](const std::string& day, char part) {
    return std::string("CAST(EXTRACT(") + (part == 'Y' ? "YEAR" : "MONTH") + " FROM DATE '1800-12-28' + CAST(" + day +
           " AS INTEGER)) AS BIGINT)";
  };
  d.value_lists = "= ANY";
  return d;
}

std::vector<Oid> param_oids(const ParamTypes& types) {
  std::vector<Oid> out;
  out.reserve(types.size());
  for (ParamType t : types) {
    switch (t) {
      case ParamType::Integer: out.push_back(int8_oid); break;
      case ParamType::Real: out.push_back(float8_oid); break;
      case ParamType::Text: out.push_back(text_oid); break;
      case ParamType::Bytes: out.push_back(bytea_oid); break;
      case ParamType::IntegerList: out.push_back(int8_array_oid); break;
      case ParamType::RealList: out.push_back(float8_array_oid); break;
      case ParamType::TextList: out.push_back(text_array_oid); break;
      case ParamType::BytesList: out.push_back(bytea_array_oid); break;
    }
  }
  return out;
}

PgTableStore::PgTableStore(std::shared_ptr<PgConnection> conn, const TableDef& def,
                           std::string file_name, TableName name, std::uint32_t oid, bool temporary)
    : conn_(std::move(conn)),
      def_(def),
      file_name_(std::move(file_name)),
      name_(std::move(name)),
      sql_(conn_->dialect(), def, name_.table, sql_name(name_.schema) + "." + sql_name(name_.table)),
      oid_(oid),
      temporary_(temporary),
      definition_(table_definition(def)),
      next_number_(def.keys.size(), nullptr),
      duplicate_probe_(def.keys.size(), nullptr) {
  conn_->table_opened(name_);
}

PgTableStore::~PgTableStore() {
  drop_read_ahead();
  conn_->table_closed(name_);
}

void PgTableStore::drop_read_ahead() {
  PgConnection::Lease lease(*conn_);
  conn_->drop_ahead(this);
}

Status PgTableStore::check_definition() {
  if (temporary_ || !conn_->in_transaction() || checked_transaction_ == conn_->transaction_serial()) return Status::Ok;
  if (Status s = conn_->check_definition(def_, name_, oid_); s != Status::Ok) return s;
  checked_transaction_ = conn_->transaction_serial();
  return Status::Ok;
}

Status PgTableStore::write(Statement& st, Result& res, bool guarded) {
  if (temporary_) {
    conn_->drop_ahead();
    if (conn_->in_transaction() && guarded) return conn_->run_guarded(st, params_, res);
    return conn_->run(st, params_, res);
  }
  // Each change of the definition that comes between costs a try; three in a row are no
  // longer a race but a fault.
  for (int tries = 0;; ++tries) {
    bool stale = false;
    const Status s = conn_->write(st, params_, res, guarded, name_, definition_, stale);
    if (!stale || tries == 2) return s;
    if (Status c = conn_->check_definition(def_, name_, oid_); c != Status::Ok) return c;
  }
}

Status PgTableStore::not_open() {
  return conn_->fail(Status::NotOpen, "Tabel " + name_.table + ": de verbinding is gesloten");
}

template <class Build>
Statement& PgTableStore::ready(Statement*& s, Build build) {
  if (!s) {
    types_.clear();
    const std::string sql = build(types_);
    s = &conn_->statement(sql, param_oids(types_));
  }
  return *s;
}

Status PgTableStore::ready_key(std::vector<Statement*>& cache, const KeyDef& key, Statement*& out,
                               std::string (TableStatements::*build)(const KeyDef&, ParamTypes&) const) {
  if (key.index < 0 || key.index >= static_cast<int>(def_.keys.size()))
    return conn_->fail(Status::StoreError, "Sleutel " + key.name + " hoort niet bij " + name_.table);
  out = &ready(cache[static_cast<std::size_t>(key.index)], [&](ParamTypes& t) {
    return (sql_.*build)(def_.keys[static_cast<std::size_t>(key.index)], t);
  });
  return Status::Ok;
}

// ------------------------------------------------------------------------------------------
// Writes

Status PgTableStore::check_values(const Record& r) {
  std::string why;
  if (Status s = sql_.check_record(r, why); s != Status::Ok) return conn_->fail(s, std::move(why));
  return Status::Ok;
}

const KeyDef* PgTableStore::find_duplicate(const Record& r, RowId self) {
  const auto& fields = r.fields();
  const std::string keep = conn_->last_error();
  const KeyDef* found = nullptr;
  for (const auto& key : def_.keys) {
    if (!key.unique()) continue;
    if (key.optional() && std::all_of(key.parts.begin(), key.parts.end(), [&](const KeyPartDef& p) {
          return fields[static_cast<std::size_t>(p.field)]->is_blank();
        }))
      continue;
    Statement* st = nullptr;
    if (ready_key(duplicate_probe_, key, st, &TableStatements::duplicate_sql) != Status::Ok) continue;
    params_.clear();
    Binder bind(params_);
    sql_.bind_key(key, key.parts.size(), r, bind);
    bind.integer(self);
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
  Statement& st = ready(exists_, [&](ParamTypes& t) { return sql_.exists_sql(t); });
  params_.clear();
  params_.int8(id);
  Result res;
  if (Status s = conn_->run(st, params_, res); s != Status::Ok) return s;
  if (res.rows() > 0)
    return conn_->fail(Status::RecordChanged, "Het item is gewijzigd door een andere gebruiker");
  return conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
}

void PgTableStore::number_at(const KeyDef& key, const Record& r) {
  number_at_.assign(reinterpret_cast<const char*>(&oid_), sizeof oid_);
  number_at_.append(reinterpret_cast<const char*>(&key.index), sizeof key.index);
  ValueBytes out(number_at_);
  sql_.bind_key(key, key.parts.size() - 1, r, out);
}

Status PgTableStore::reserve(RowId& id) {
  if (next_reserved_ == reserved_.size()) {
    // The sequence is looked up once: written inside nextval, the server looked it up in its
    // catalogue again for every number, four fifths of the statement's time.
    Statement& st = conn_->statement(
        "SELECT nextval(q.s) FROM (SELECT pg_get_serial_sequence($1, $2)::regclass AS s OFFSET 0) AS q, "
        "generate_series(1, $3)",
        {text_oid, text_oid, int8_oid});
    params_.clear();
    params_.bytes(sql_.qualified());
    params_.bytes(row_column);
    params_.int8(deferred_batch);
    Result res;
    if (Status s = conn_->run(st, params_, res); s != Status::Ok) return s;
    reserved_.clear();
    next_reserved_ = 0;
    for (int i = 0; i < res.rows(); ++i) reserved_.push_back(res.int8(i, 0));
    if (reserved_.empty()) return conn_->fail(Status::StoreError, "Geen nieuwe positie voor " + name_.table);
  }
  id = reserved_[next_reserved_++];
  return Status::Ok;
}

// The row id comes from the table's sequence beforehand, so that the caller has it at once;
// a duplicate is then an error of the statement, answered with the others.
Status PgTableStore::send_insert(const Record& r, RowId& id) {
  RowId row = 0;
  if (Status s = reserve(row); s != Status::Ok) return s;
  Statement& st = ready(insert_given_, [&](ParamTypes& t) { return sql_.insert_sql(t, true); });
  params_.clear();
  Binder bind(params_);
  bind.integer(row);
  sql_.bind_record(r, bind);
  sql_.bind_sort_forms(r, bind);
  Statement& rows = ready(insert_rows_, [&](ParamTypes& t) { return sql_.insert_rows_sql(t); });
  if (Status s = conn_->send_row({&st, &rows, false}, params_, def_, name_.table, row); s != Status::Ok) return s;
  id = row;
  conn_->count_insert(sql_.qualified());
  // The keys that number within this transaction count the new row.
  for (const KeyDef& key : def_.keys) {
    if (!conn_->numbers_key(oid_, key.index)) continue;
    const FieldBase& last = *r.fields()[static_cast<std::size_t>(key.parts.back().field)];
    const StorageClass storage = def_.fields[static_cast<std::size_t>(key.parts.back().field)].storage;
    if (storage != StorageClass::Integer && storage != StorageClass::Real) continue;
    const std::int64_t value = storage == StorageClass::Integer ? last.get_int() : static_cast<std::int64_t>(last.get_real());
    number_at(key, r);
    if (const std::int64_t* highest = conn_->number(number_at_); highest && *highest < value)
      conn_->set_number(number_at_, value, oid_, key.index);
  }
  return Status::Ok;
}

Status PgTableStore::insert(const Record& r, RowId& id) {
  PgConnection::Lease lease(*conn_);
  duplicate_ = nullptr;
  few_words_.forget();
  if (!live()) return not_open();
  if (Status s = check_values(r); s != Status::Ok) return s;
  if (Status s = check_definition(); s != Status::Ok) return s;
  if (conn_->deferring()) return send_insert(r, id);
  Statement& st = ready(insert_, [&](ParamTypes& t) { return sql_.insert_sql(t); });
  params_.clear();
  Binder bind(params_);
  sql_.bind_record(r, bind);
  sql_.bind_sort_forms(r, bind);
  Result res;
  if (Status s = write(st, res, false); s != Status::Ok) return s;
  if (res.rows() == 1) {
    id = res.int8(0, 0);
    conn_->count_insert(sql_.qualified());
    return Status::Ok;
  }
  duplicate_ = find_duplicate(r, 0);
  return conn_->fail(Status::DuplicateKey, duplicate_ ? "Dubbele waarde voor " + duplicate_->description
                                                      : "Dubbele waarde in een unieke sleutel");
}

Status PgTableStore::update(RowId id, const Record& r, const Record* before) {
  PgConnection::Lease lease(*conn_);
  duplicate_ = nullptr;
  few_words_.forget();
  if (!live()) return not_open();
  conn_->forget_numbers(oid_);
  // A checked update writes the fields it changes and the others as read (which the store
  // gave), so only those it changes need to fit, as on the embedded store.
  if (before) sql_.changed_fields(r, *before, changed_);
  if (before && !changed_.empty()) {
    std::string why;
    if (Status s = sql_.check_fields(r, changed_, why); s != Status::Ok) return conn_->fail(s, std::move(why));
  } else if (Status s = check_values(r); s != Status::Ok) {
    return s;
  }
  if (Status s = check_definition(); s != Status::Ok) return s;
  // Read inside this transaction and not written by it since: the row holds it, with nothing
  // to compare or lock (read_mark.h).
  const bool checked = before != nullptr && !conn_->as_read(oid_, id, before->read_mark());
  if (before && !checked && changed_.empty()) return Status::Ok;
  // Only a write that changes a unique key's value can fail on a duplicate; inside a
  // transaction such a write is guarded, so that the failure does not spoil the rest.
  bool keys_kept = before != nullptr;
  for (const auto& key : def_.keys)
    if (keys_kept && key.unique())
      keys_kept = std::all_of(key.parts.begin(), key.parts.end(), [&](const KeyPartDef& p) {
        return r.fields()[static_cast<std::size_t>(p.field)]->equals(*before->fields()[static_cast<std::size_t>(p.field)]);
      });
  // Inside a transaction whose answers wait, a checked update that keeps its keys goes with the
  // table's next ones as one statement (PgConnection::send_row), which writes one set of
  // fields: the fields that any of them changed so far. A field it does not change is written
  // with the value it was checked to have, which leaves the row as it was. A row it does not
  // change at all is written so too (the same lock as unchanged() takes), where checking it
  // alone would break the run of rows into two statements, on a table whose pages leave room
  // for the row's new version (TableInfo::page_fill): there it takes no index entry.
  const bool merged = before != nullptr && keys_kept && conn_->deferring();
  // A checked update writes only the fields it changes (see TableStatements::update_sql).
  Statement* partial = nullptr;
  Partial* form = nullptr;
  if (before) {
    if (changed_.empty() && (!merged || def_.info.page_fill >= 100 || merged_in_ != conn_->transaction_serial() ||
                             merged_fields_.empty()))
      return unchanged(id, *before);
    if (merged) {
      if (merged_in_ != conn_->transaction_serial()) {
        merged_fields_.clear();
        merged_in_ = conn_->transaction_serial();
      }
      if (!std::includes(merged_fields_.begin(), merged_fields_.end(), changed_.begin(), changed_.end())) {
        std::vector<int> wider;
        std::set_union(merged_fields_.begin(), merged_fields_.end(), changed_.begin(), changed_.end(),
                       std::back_inserter(wider));
        merged_fields_.swap(wider);
      }
      changed_ = merged_fields_;
    }
    if (changed_.empty()) return unchanged(id, *before);
    std::string shape(reinterpret_cast<const char*>(changed_.data()), changed_.size() * sizeof(int));
    shape += checked ? 'c' : 'a';
    if (auto at = updates_.find(shape); at != updates_.end()) {
      form = &at->second;
    } else if (!changed_.empty() && updates_.size() < partial_updates_kept) {
      types_.clear();
      const std::string sql = sql_.update_sql(changed_, checked, types_);
      form = &updates_[shape];
      form->single = &conn_->statement(sql, param_oids(types_));
    }
    if (form) partial = form->single;
  }
  Statement& st = partial ? *partial
                          : ready(checked ? update_checked_ : update_,
                                  [&](ParamTypes& t) { return sql_.update_sql(checked, t); });
  params_.clear();
  Binder bind(params_);
  sql_.bind_written(r, partial ? &changed_ : nullptr, bind);
  bind.integer(id);
  if (checked) sql_.bind_record(*before, bind);
  // Inside a transaction whose answers wait, an update goes with them: a record changed since
  // it was read, or a duplicate, is told then and keeps nothing of the transaction, as a
  // waiting insert's duplicate does.
  if (merged && partial) {
    if (!form->rows) {
      types_.clear();
      const std::string sql = sql_.update_rows_sql(changed_, types_, checked);
      form->rows = &conn_->statement(sql, param_oids(types_));
    }
    conn_->wrote(oid_, id);
    return conn_->send_row({partial, form->rows, true}, params_, def_, name_.table, id);
  }
  if (conn_->deferring()) {
    conn_->wrote(oid_, id);
    return conn_->send(st, params_, def_, name_.table, true);
  }
  Result res;
  Status s = write(st, res, !keys_kept);
  if (s == Status::DuplicateKey) {
    const std::string message = conn_->last_error();
    duplicate_ = find_duplicate(r, id);
    return conn_->fail(Status::DuplicateKey,
                       duplicate_ ? "Dubbele waarde voor " + duplicate_->description : message);
  }
  if (s != Status::Ok) return s;
  if (res.affected() > 0) {
    conn_->wrote(oid_, id);
    return Status::Ok;
  }
  return before ? changed_or_gone(id) : conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
}

ReadMark PgTableStore::read_mark() { return conn_->read_mark(); }

Status PgTableStore::unchanged(RowId id, const Record& before) {
  // The lock an update that keeps every key takes: the row stays as read until the end, as
  // after a write of the same values.
  Statement& st = ready(unchanged_, [&](ParamTypes& t) { return sql_.unchanged_sql(" FOR NO KEY UPDATE", t); });
  params_.clear();
  Binder bind(params_);
  bind.integer(id);
  sql_.bind_record(before, bind);
  if (conn_->deferring()) return conn_->send(st, params_, def_, name_.table, true);
  Result res;
  if (Status s = write(st, res, false); s != Status::Ok) return s;
  return res.affected() > 0 ? Status::Ok : changed_or_gone(id);
}

Status PgTableStore::erase(RowId id, const Record* before) {
  PgConnection::Lease lease(*conn_);
  duplicate_ = nullptr;
  few_words_.forget();
  if (!live()) return not_open();
  conn_->forget_numbers(oid_);
  if (Status s = check_definition(); s != Status::Ok) return s;
  Statement& st = ready(before ? erase_checked_ : erase_,
                        [&](ParamTypes& t) { return sql_.erase_sql(before != nullptr, t); });
  params_.clear();
  Binder bind(params_);
  bind.integer(id);
  if (before) sql_.bind_record(*before, bind);
  // Inside a transaction whose answers wait, an erase by row alone goes with them: the caller
  // holds the row, so it is there (see Connection::defer_write_answers).
  if (!before && conn_->deferring()) {
    conn_->wrote(oid_, id);
    if (Status s = conn_->send(st, params_, def_, name_.table); s != Status::Ok) return s;
    conn_->release_at_end(oid_, id);
    return Status::Ok;
  }
  Result res;
  if (Status s = write(st, res, false); s != Status::Ok) return s;
  if (res.affected() == 0)
    return before ? changed_or_gone(id) : conn_->fail(Status::NoRecord, "Het item bestaat niet meer");
  conn_->wrote(oid_, id);
  conn_->release_at_end(oid_, id);
  return Status::Ok;
}

Status PgTableStore::get(RowId id, Record& out) {
  PgConnection::Lease lease(*conn_);
  if (!live()) return not_open();
  Statement& st = ready(get_, [&](ParamTypes& t) { return sql_.get_sql(t); });
  params_.clear();
  params_.int8(id);
  Result res;
  if (Status s = conn_->run(st, params_, res); s != Status::Ok) return s;
  if (res.rows() == 0) return conn_->fail(Status::NoRecord, "Geen item met positie " + std::to_string(id));
  load_record(res, 0, 1, out, def_);
  out.set_read_mark(conn_->read_mark());
  return Status::Ok;
}

Status PgTableStore::next_number(const KeyDef& key, const Record& values, std::int64_t& next) {
  PgConnection::Lease lease(*conn_);
  if (!live()) return not_open();
  Statement* st = nullptr;
  if (Status s = ready_key(next_number_, key, st, &TableStatements::next_number_sql); s != Status::Ok) return s;
  const auto& k = def_.keys[static_cast<std::size_t>(key.index)];
  // While writes wait for their answers, a number asked before counts on.
  const bool deferring = conn_->deferring();
  if (deferring) {
    number_at(k, values);
    if (const std::int64_t* highest = conn_->number(number_at_)) {
      next = *highest + 1;
      return Status::Ok;
    }
  }
  params_.clear();
  Binder bind(params_);
  sql_.bind_key(k, k.parts.size() - 1, values, bind);
  Result res;
  if (Status s = conn_->run(*st, params_, res); s != Status::Ok) return s;
  std::int64_t highest = 0;
  if (res.rows() > 0 && !res.null(0, 0)) {
    switch (def_.fields[static_cast<std::size_t>(k.parts.back().field)].storage) {
      case StorageClass::Integer: highest = res.int8(0, 0); break;
      case StorageClass::Real: highest = static_cast<std::int64_t>(res.float8(0, 0)); break;
      default: return conn_->fail(Status::StoreError, "Sleutel " + k.name + " nummert geen getal");
    }
  }
  if (deferring) conn_->set_number(number_at_, highest, oid_, k.index);
  next = highest + 1;
  return Status::Ok;
}

Status PgTableStore::count(std::int64_t& n) {
  PgConnection::Lease lease(*conn_);
  if (!live()) return not_open();
  Statement& st = ready(count_, [&](ParamTypes&) { return sql_.count_sql(); });
  params_.clear();
  Result res;
  if (Status s = conn_->run(st, params_, res); s != Status::Ok) return s;
  n = res.int8(0, 0);
  return Status::Ok;
}

// The server's own count from its last analysis of the table; a table it has not analysed
// yet is counted.
Status PgTableStore::estimate_count(std::int64_t& n) {
  {
    PgConnection::Lease lease(*conn_);
    if (!live()) return not_open();
    Statement& st = conn_->statement("SELECT reltuples::int8 FROM pg_class WHERE oid = ($1::int8)::oid", {int8_oid});
    params_.clear();
    params_.int8(oid_);
    Result res;
    if (Status s = conn_->run(st, params_, res); s != Status::Ok) return s;
    if (res.rows() > 0 && res.int8(0, 0) >= 0) {
      n = res.int8(0, 0);
      return Status::Ok;
    }
  }
  return count(n);
}

Status PgTableStore::empty() {
  PgConnection::Lease lease(*conn_);
  few_words_.forget();
  if (!live()) return not_open();
  conn_->forget_numbers(oid_);
  if (Status s = check_definition(); s != Status::Ok) return s;
  Statement& st = ready(empty_, [&](ParamTypes&) { return sql_.empty_sql(); });
  params_.clear();
  Result res;
  conn_->wrote_all();
  return write(st, res, false);
}

Status PgTableStore::hold(RowId id) {
  PgConnection::Lease lease(*conn_);
  if (!live()) return not_open();
  return conn_->hold(oid_, id);
}

Status PgTableStore::held_elsewhere(RowId id) {
  PgConnection::Lease lease(*conn_);
  if (!live()) return not_open();
  return conn_->held_elsewhere(oid_, id);
}

void PgTableStore::release(RowId id) {
  PgConnection::Lease lease(*conn_);
  if (live()) conn_->release(oid_, id);
}

// ------------------------------------------------------------------------------------------
// Reads: keyset paging as the shared builder writes it (statements.cpp), every branch in
// one statement.

Status PgTableStore::start(const ReadSpec& spec, Page& page) {
  std::string why;
  const Status checked = start_read(def_, name_.table, spec, page, plan_, why);
  if (!live()) return not_open();
  if (checked != Status::Ok) return conn_->fail(checked, std::move(why));
  joined_.clear();
  for (const auto& join : spec.joins) {
    auto* other = dynamic_cast<const PgTableStore*>(join.store);
    if (!other || &other->connection() != conn_.get())
      return conn_->fail(Status::StoreError,
                         "Koppelen kan alleen met een tabel van dezelfde verbinding (zelfde thread en "
                         "gegevensopslag)");
    joined_.push_back(&other->statements());
  }
  if (Status s = sql_.check_read(spec, plan_, joined_, why); s != Status::Ok) return conn_->fail(s, std::move(why));
  return Status::Ok;
}

PgTableStore::Read& PgTableStore::read_statement(const ReadSpec& spec, std::uint64_t branches) {
  sql_.read_shape(spec, plan_, joined_, branches, shape_);
  auto it = reads_.find(shape_);
  if (it == reads_.end()) {
    types_.clear();
    const std::string sql = sql_.read_sql(spec, plan_, joined_, branches, types_);
    it = reads_.emplace(shape_, Read{&conn_->statement(sql, param_oids(types_), true), plan_wish(sql_, spec, plan_),
                                     plan_.few_words, sql_.index_first(spec, plan_)})
             .first;
  }
  return it->second;
}

// The server may find a generic plan's rows through another index that gives the same order
// once the key's leading components are fixed (a unique code's index for the articles of one
// group), which is as quick as the key's own for a large group and reads past nearly every row
// for a small one. Only a plan whose every step on the table reads the key's index is taken.
// One that reads the table through another index is not left to the server either, which
// after five runs keeps a generic plan it costs below the ones planned for the values: a page
// of a cost centre's lines of a year went through the row ids' index from the position on,
// sifting every line after it, quick while the cost centre's lines lay thick in the table and
// reading the rest of the table for the last page of a year or of a rare one. Such a read is
// planned for its values every run; a table read whole (a small one) keeps the server's choice.
PlanWish generic_plan_verdict(const std::vector<std::string_view>& lines, const std::string& table,
                              const std::string& index, const std::string& also) {
  const std::string on = " on " + table + " ", quoted_on = " on " + sql_name(table) + " ";
  const auto through = [&](std::string_view line, const std::string& name) {
    return !name.empty() && (line.find("using " + name + " on ") != std::string_view::npos ||
                             line.find("using " + sql_name(name) + " on ") != std::string_view::npos);
  };
  bool keyed = true, other_index = false;
  for (const std::string_view line : lines) {
    if (line.find(on) == std::string_view::npos && line.find(quoted_on) == std::string_view::npos) continue;
    const bool through_key = through(line, index) || through(line, also);
    keyed = keyed && through_key;
    other_index = other_index || (!through_key && (line.find(" using ") != std::string_view::npos ||
                                                   line.find("Bitmap Heap Scan") != std::string_view::npos));
  }
  return keyed ? PlanWish::Generic : other_index ? PlanWish::Custom : PlanWish::Default;
}

// A search's rows gathered from the word index are read from their places in the table and
// sorted, the same work for any text, where the index of the order is walked until
// a page is full, quick for a text that many rows hold but through every row for a rare one: a
// generic plan that walks it (the server costs the rows it cannot count as a handful, which a
// small table may make cheaper to walk) is planned for the text's own rows every run instead.
PlanWish few_words_verdict(const std::vector<std::string_view>& lines, const std::string& index) {
  const std::string own = "using " + index + " on ", quoted_own = "using " + sql_name(index) + " on ";
  const bool walks = std::any_of(lines.begin(), lines.end(), [&](std::string_view line) {
    return line.find(own) != std::string_view::npos || line.find(quoted_own) != std::string_view::npos;
  });
  return walks ? PlanWish::Custom : PlanWish::Generic;
}

namespace {

std::int64_t steady_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The server's answer on the statement's generic plan where it was asked lately, else None.
PlanWish PgTableStore::known_plan(const Read& read) const {
  if (read.wish != PlanWish::Generic) return read.wish;
  const Statement& st = *read.statement;
  const PlanWish known = st.generic_plan.load(std::memory_order_relaxed);
  return known != PlanWish::None &&
                 steady_seconds() - st.generic_asked.load(std::memory_order_relaxed) < generic_plan_kept_s
             ? known
             : PlanWish::None;
}

// Asked of the server once in a while for each statement (generic_plan_verdict).
PlanWish PgTableStore::plan_for(const Read& read) {
  if (const PlanWish known = known_plan(read); known != PlanWish::None) return known;
  Statement& st = *read.statement;
  const std::int64_t now = steady_seconds();
  Result plan;
  const std::string keep = conn_->last_error();
  if (conn_->generic_plan(st, plan) != Status::Ok) {
    conn_->fail(Status::Ok, keep);
    return PlanWish::Default;  // asked again next time
  }
  std::vector<std::string_view> lines;
  for (int i = 0; i < plan.rows(); ++i) lines.push_back(plan.bytes(i, 0));
  // The index the read goes through: its rows' ids first, else a partial key's (ReadPlan::kept),
  // else its key's own.
  const KeyDef& own = plan_.kept && !plan_.few_words ? *plan_.kept : *plan_.order.key;
  const std::string index = index_name(name_.table, read.found_in ? *read.found_in : own);
  const PlanWish verdict =
      read.few_words ? few_words_verdict(lines, index)
                     : generic_plan_verdict(lines, name_.table, index, read.found_in ? row_index_name(name_.table) : "");
  st.generic_plan.store(verdict, std::memory_order_relaxed);
  st.generic_asked.store(now, std::memory_order_relaxed);
  return verdict;
}

// Counted for the text's own pattern: the server reads a common text's first rows in the
// table's order, a rare one's from the word index.
Status PgTableStore::few_words(const ReadSpec& spec, bool& few) {
  return few_words_.ask(sql_, spec, few, [this](const Condition& c, const std::string& query, std::int64_t& rows) {
    Statement*& st = word_counts_[c.field];
    if (st == nullptr) st = &conn_->statement(sql_.words_count_sql(c.field), {text_oid, int8_oid});
    params_.clear();
    params_.bytes(query);
    params_.int8(FewWords::limit);
    Result res;
    if (Status s = conn_->run(*st, params_, res, PlanWish::Custom); s != Status::Ok) return s;
    rows = res.int8(0, 0);
    return Status::Ok;
  });
}

const PgTableStore::Read* PgTableStore::bind(const ReadSpec& spec, Page& page, Status& st) {
  st = start(spec, page);
  if (st != Status::Ok || spec.limit <= 0) return nullptr;
  if (st = few_words(spec, plan_.few_words); st != Status::Ok) return nullptr;
  std::uint64_t branches = sql_.branches(spec, plan_);
  // A page of one branch joins the other tables within it. Where the server chooses its plan
  // (a condition that another key holds: a region's orders in the order of their status) such
  // a page took twice as long as the same page read as two branches with the joins probed
  // around them (1.9 against 0.9 ms at 100,000 orders), so it keeps the row id's branch. Not
  // where the joins stay within each branch (a condition on a joined table): the empty branch
  // then only adds its joins and conditions, the set of a joined equality asked once more (a
  // page of one territory's slips over a million took 1.5 to 1.9 against 1.0 to 1.4 ms with it).
  if (std::popcount(branches) == 1 && plan_wish(sql_, spec, plan_) != PlanWish::Generic &&
      (spec.joins.empty() || sql_.joins_around_branches(spec)))
    branches = sql_.branches(spec, plan_, false);
  // From a row through a joined table's order the records after the row's still follow.
  if (plan_.branches() > 0 && branches == 0 && spec.through.group == 0) return nullptr;
  const Read* statement = &read_statement(spec, branches);
  // Equalities that fix every component of a key that is not unique leave the row id as the
  // order, which the row ids' own index gives as well: the plan made once walked it from the
  // position on, testing each row (a page of one shipping method's slips, one in ten), which
  // would read the rest of the table for a rare value, so every page was planned for its
  // values (0.5 ms of planning beside 0.3 ms of reading). Asked as the range of their one
  // value, they fix nothing for the server, and only the key's index gives the order.
  // Known from the statement's earlier runs, so that a read sent ahead meanwhile is not in the
  // way of the question.
  // The same in the branch of the position's own values and a later row id: another index
  // that holds the filter's and the position's components and the row id fits it best (the
  // status and number one for the day's orders to receive in the order of their status and
  // number), so every page was planned for its values (0.6 ms of planning beside 0.02 ms of
  // reading). The position's values asked as ranges, the key's index serves every branch.
  const auto n = static_cast<int>(plan_.order.parts.size());
  const bool row_branch = plan_.from == ReadFrom::AfterRow && n < 64 && (branches >> n & 1) != 0;
  if (known_plan(*statement) == PlanWish::Custom && (sql_.fixes_whole_key(spec, plan_) || row_branch)) {
    plan_.value_ranges = true;
    statement = &read_statement(spec, branches);
  }
  params_.clear();
  Binder binder(params_);
  sql_.bind_read(spec, plan_, joined_, spec.limit, binder);
  params_.finish();
  return statement;
}

// The next read of a walk goes on from the page's last row, as the view asks it: its values
// decoded from the result on their own, its statement sent before the page is decoded.
void PgTableStore::send_ahead(const ReadSpec& spec, const Result& res, int last) {
  if (conn_->in_transaction()) return;
  if (!ahead_from_) ahead_from_ = def_.make();
  const bool text = res.text();
  load_record(res, last, 1, *ahead_from_, def_, spec.fields, text);
  ReadSpec next = spec;
  next.from = ahead_from_.get();
  next.from_row = row_id(res, last, 0, text);
  next.inclusive = false;
  next.limit = spec.read_ahead;
  next.read_ahead = 0;
  Status st = Status::Ok;
  const Read* statement = bind(next, ahead_page_, st);
  // Sent only in the plan mode the session is in (PgConnection::send_ahead).
  if (statement != nullptr) conn_->send_ahead(*statement->statement, params_, plan_for(*statement), this);
}

Status PgTableStore::read(const ReadSpec& spec, Page& page) {
  PgConnection::Lease lease(*conn_);
  Status st = Status::Ok;
  const Read* statement = bind(spec, page, st);
  if (statement == nullptr) return st;
  Result res;
  if (!conn_->take_ahead(*statement->statement, params_, res)) {
    // Sent ahead for another read of this store: the walk went elsewhere.
    conn_->drop_ahead(this);
    if (Status s = conn_->run(*statement->statement, params_, res, plan_for(*statement)); s != Status::Ok) return s;
  } else if (res.status() != PGRES_TUPLES_OK) {
    return conn_->fail_result(res);
  }

  const int own_columns = read_columns(def_, spec.fields);
  const int rows = std::min(res.rows(), spec.limit);
  if (spec.read_ahead > 0 && rows == spec.limit) send_ahead(spec, res, rows - 1);
  // Rows read whole carry the read's mark (TableStore::read_mark); the joined tables are of
  // this connection.
  const ReadMark mark = conn_->read_mark();
  const bool text = res.text();
  for (int row = 0; row < rows; ++row) {
    const auto i = static_cast<std::size_t>(row);
    page.ids.push_back(row_id(res, row, 0, text));
    Record& own = page_row(page.rows, i, def_);
    load_record(res, row, 1, own, def_, spec.fields, text);
    own.set_read_mark(spec.fields.empty() ? mark : ReadMark{});
    int col = own_columns;
    for (std::size_t j = 0; j < spec.joins.size(); ++j) {
      const TableDef& jd = spec.joins[j].store->def();
      Record& buffer = page_row(page.joined[j], i, jd);
      const bool none = res.null(row, col);
      page.joined_ids[j].push_back(none ? 0 : row_id(res, row, col, text));
      if (none) {
        buffer.clear();
      } else {
        load_record(res, row, col + 1, buffer, jd, spec.joins[j].fields, text);
        if (spec.joins[j].fields.empty()) buffer.set_read_mark(mark);
      }
      col += read_columns(jd, spec.joins[j].fields);
    }
    ++page.count;
  }
  return Status::Ok;
}

// A figure times its rate passed what a sum of 64 bits holds on a row: the caller walks the
// rows instead.
constexpr const char* past_64_bits = "Een bedrag maal koers past niet in 64 bits";

Status PgTableStore::sum(const ReadSpec& spec, int field, std::int64_t& total) {
  // A sum of one field is a sum of figures with one plain figure.
  const SumFigure figure{.first = {.plus = field}};
  std::vector<std::int64_t> totals;
  const Status st = sum_figures(spec, std::span(&figure, 1), totals);
  total = st == Status::Ok ? totals[0] : 0;
  return st;
}

Status PgTableStore::sum_figures(const ReadSpec& asked, std::span<const SumFigure> figures,
                                 std::vector<std::int64_t>& totals) {
  PgConnection::Lease lease(*conn_);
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
    types_.clear();
    const std::string sql = sql_.sum_figures_sql(spec, plan_, joined_, figures, types_);
    it = reads_.emplace(shape_, Read{&conn_->statement(sql, param_oids(types_)), PlanWish::Default}).first;
  }
  params_.clear();
  Binder bind(params_);
  sql_.bind_read(spec, plan_, joined_, std::numeric_limits<int>::max(), bind);
  TableStatements::bind_sum_figures(figures, bind);
  Result res;
  if (Status s = conn_->run(*it->second.statement, params_, res, it->second.wish); s != Status::Ok) return s;
  if (res.int8(0, static_cast<int>(figures.size())) != 0) return conn_->fail(Status::StoreError, past_64_bits);
  for (std::size_t i = 0; i < figures.size(); ++i) totals[i] = res.int8(0, static_cast<int>(i));
  return Status::Ok;
}

Status PgTableStore::sum_figures_grouped(const ReadSpec& asked, std::span<const GroupBy> by,
                                         std::span<const SumFigure> figures, std::vector<FigureGroup>& groups) {
  PgConnection::Lease lease(*conn_);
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
    types_.clear();
    const std::string sql = sql_.sum_figures_sql(spec, plan_, joined_, figures, types_, by);
    it = reads_.emplace(shape_, Read{&conn_->statement(sql, param_oids(types_)), PlanWish::Default}).first;
  }
  params_.clear();
  Binder bind(params_);
  sql_.bind_read(spec, plan_, joined_, std::numeric_limits<int>::max(), bind);
  TableStatements::bind_sum_figures(figures, bind);
  Result res;
  if (Status s = conn_->run(*it->second.statement, params_, res, it->second.wish); s != Status::Ok) return s;
  const int keys = static_cast<int>(by.size());
  for (int row = 0; row < res.rows(); ++row) {
    if (res.int8(row, keys + static_cast<int>(figures.size())) != 0) {
      groups.clear();
      return conn_->fail(Status::StoreError, past_64_bits);
    }
    FigureGroup& g = groups.emplace_back();
    for (int i = 0; i < keys; ++i) {
      if (by[static_cast<std::size_t>(i)].part != GroupBy::Part::Text) {
        g.values.push_back(res.int8(row, i));
        continue;
      }
      g.values.push_back(0);
      g.texts.resize(by.size());
      g.texts[static_cast<std::size_t>(i)] = std::string(res.bytes(row, i));
    }
    for (std::size_t i = 0; i < figures.size(); ++i) g.totals.push_back(res.int8(row, keys + static_cast<int>(i)));
  }
  return Status::Ok;
}

std::string PgTableStore::query_plan(const ReadSpec& spec) {
  PgConnection::Lease lease(*conn_);
  Page page;
  if (start(spec, page) != Status::Ok) return conn_->last_error();
  Statement& st = *read_statement(spec, sql_.branches(spec, plan_)).statement;
  params_.clear();
  Binder bind(params_);
  sql_.bind_read(spec, plan_, joined_, spec.limit, bind);
  Result res;
  if (conn_->run_text("EXPLAIN " + st.sql, st.types, params_, res) != Status::Ok) return conn_->last_error();
  std::string out;
  for (int i = 0; i < res.rows(); ++i) (out += res.bytes(i, 0)) += '\n';
  return out;
}

}  // namespace rt::data::pg_detail
