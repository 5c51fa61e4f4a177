/*
 * Reads, checks and writes the records of one table through a shared record buffer, and turns
 * failures into messages for the user. Reads put a row in the buffer and keep a copy as read;
 * update and delete hand that copy to the store, which uses it to notice changes by others. The
 * try_ methods leave their outcome in last_, and the methods without that prefix report it through
 * the error object. A write runs rules, before hooks, field check, statement and commit in that
 * order, with after hooks queued for the commit. Managers register per thread, so a rule on one
 * table can look up a record in another.
 */
#include "runtime/data/file_manager.h"
#include "runtime/core/fault.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "runtime/core/text.h"
#include "runtime/core/word_list.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"

namespace rt {

namespace {

using data::Status;

// A proposal that another writer took in the meantime is numbered again; more attempts than
// this mean the store does not keep its writers apart, and the user is asked.
constexpr int max_number_attempts = 100;

// The field's value as a number; none for a blob, a text that is no number, and a REAL that is
// NaN, infinite or beyond what a Decimal holds at all.
std::optional<Decimal> numeric_value(const FieldBase& f) {
  // A Decimal field is stored as a scaled integer, so it gives its typed value; the raw integer
  // would be off by its decimal places.
  switch (f.storage()) {
    case StorageClass::Integer:
      if (f.type() == FieldType::Decimal) return static_cast<const DecimalField&>(f).value();
      return Decimal(static_cast<long long>(f.get_int()));
    case StorageClass::Real: {
      const double v = f.get_real();
      // The finite test is needed beside the limit: NaN compares false with everything, so the
      // limit alone would let it through.
      if (!std::isfinite(v) || std::fabs(v) >= 1e30) return std::nullopt;
      // Nine places while the digits last (Decimal::max_digits), whole units beyond.
      return Decimal::from_double(v, std::fabs(v) < 1e20 ? 9 : 0);
    }
    case StorageClass::Text:
      return Decimal::parse(f.get_text());
    case StorageClass::Blob:
      break;
  }
  return std::nullopt;
}

// The field's value against a rule's bound (<0, 0, >0); none when the field holds no number.
std::optional<int> compare_with(const FieldBase& f, const Decimal& bound) {
  // A value of 5 against a bound of 10 gives -1, 10 gives 0 and 10.5 gives 1.
  if (std::optional<Decimal> v = numeric_value(f)) return *v < bound ? -1 : (*v == bound ? 0 : 1);
  // A finite REAL of 1e30 or more has no Decimal but can still be ranked. Other fields without a
  // number end here with none, which the range rules treat as refused.
  if (f.storage() != StorageClass::Real || !std::isfinite(f.get_real())) return std::nullopt;
  // Far beyond every bound's digits: the double comparison is exact enough.
  const double v = f.get_real(), b = bound.to_double();
  return v < b ? -1 : (v == b ? 0 : 1);
}

// The value's integer part; beyond 18 digits, which no integer field holds, the 64-bit extreme
// of its sign.
std::int64_t saturated_int(const Decimal& v) {
  // Eighteen digits fit in 64 bits whatever they are, nineteen may not. The test is on digits, so
  // 1000000000000000000, which has nineteen, becomes INT64_MAX although it would just fit.
  if (v.integer_digits() > 18) return v.sign() < 0 ? INT64_MIN : INT64_MAX;
  return v.to_int();
}

// One object for the whole process, on which each manager starts.
ErrorObject& default_errors() {
  static ErrorObject errors;
  return errors;
}

// The managers alive on this thread, in order of construction. They are bare pointers that the
// destructor takes out of the calling thread's list, so a manager has to be destroyed on the
// thread that made it.
std::vector<FileManager*>& thread_managers() {
  thread_local std::vector<FileManager*> managers;
  return managers;
}

// ------------------------------------------------------------------------------------------
// Change hooks

struct HookEntry {
  // The handle for removal. Ids count up from 1 and are not given out twice, so an old id cannot
  // remove a newer entry.
  int id;
  std::string label;
  ChangeHooks hooks;
};

// The mutex guards entries and next_id. The count repeats the size of entries and is stored while
// the mutex is held, but read without it.
struct HookRegistry {
  std::mutex mutex;
  std::vector<HookEntry> entries;
  int next_id = 1;
  std::atomic<int> count{0};  // lets a write without hooks skip the lock
};

// Built on first use, so hooks can be registered while other static objects are still being
// constructed.
HookRegistry& hook_registry() {
  static HookRegistry r;
  return r;
}

// Returns copies in order of registration. The lock is gone by the time a caller runs them, so a
// hook may itself write, add or remove hooks without waiting on its own thread's lock.
std::vector<ChangeHooks> hooks_for(std::string_view label) {
  HookRegistry& r = hook_registry();
  std::vector<ChangeHooks> out;
  if (r.count.load(std::memory_order_acquire) == 0) return out;
  std::lock_guard lock(r.mutex);
  for (const HookEntry& e : r.entries)
    if (data::same_name(e.label, label)) out.push_back(e.hooks);
  return out;
}

// The file a table opens now: an alias opens the file of the table it aliases.
std::string current_file_name(const TableDef& def) {
  // The alias counts only when the dictionary knows the other table and that table has a file name
  // function; otherwise the table's own name is used.
  const TableInfo* info = &def.info;
  if (!info->alias_of.empty()) {
    if (const TableDef* other = Dictionary::instance().find(info->alias_of); other && other->info.file_name)
      info = &other->info;
  }
  if (!info->file_name) info = &def.info;
  // The name comes from a function that is called each time, so it may differ from one opening to
  // the next. A table without one uses its label.
  return info->file_name ? stripped(info->file_name(), " \t") : std::string(def.label());
}

// Gives the prefix, a colon, the field name and the value, as in "ABC:Code = 12".
std::string describe_field(const TableDef& def, const FieldBase& f) {
  std::string name = std::string(def.prefix()) + ":" + std::string(f.name());
  // The value itself would end the message where its 0 stands.
  if (f.storage() == StorageClass::Text && f.get_text().find('\0') != std::string_view::npos)
    return name + " bevat het teken 0";
  return name + " = " + f.to_display();
}

// A duplicate as the user knows the row that exists already: the table's noun and the key's
// fields with the values written, "een gebruiker met code JAN", "een prijsafspraak met relatie
// 12, valuta EUR en artikel A1".
std::string duplicate_row(const TableDef& def, const KeyDef& key, const Record& values) {
  std::vector<std::string> parts;
  // A key part holds a field index from 0, while records number their fields from 1; the field's
  // own number bridges the two.
  for (const KeyPartDef& part : key.parts) {
    const FieldDef& field = def.fields[static_cast<std::size_t>(part.field)];
    parts.push_back(lower(field.name) + " " + stripped(values.field(field.number).to_display(), " \t"));
  }
  return "een " + row_noun(def.info) + " met " + word_list(parts);
}

// The order of the tests decides. A lock gives 34 even for a read, while a transaction timeout
// during a read gives 1, because reads leave before that test. DuplicateKey gives 15 for an insert
// or update, but 13 for a delete.
int message_number(FileManager::Operation op, Status st, bool created) {
  using Op = FileManager::Operation;
  if (st == Status::NotOpen) return 45;
  if (op == Op::Open) return created ? 12 : 29;
  if (op == Op::Close) return 6;
  if (st == Status::RecordLocked) return 34;
  if (op == Op::Read) return 1;
  if (st == Status::TransactionTimeout || st == Status::TransactionActive ||
      st == Status::NoTransaction)
    return 27;
  if (st == Status::DuplicateKey && op != Op::Delete) return 15;
  switch (op) {
    case Op::Insert: return 4;
    case Op::Update:
      if (st == Status::RecordChanged) return 7;
      if (st == Status::NoRecord) return 9;
      return 31;
    case Op::Delete:
      if (st == Status::RecordChanged || st == Status::NoRecord) return 9;
      return 13;
    default: return 1;
  }
}

}  // namespace

namespace data {

// Folds only a to z, whatever the locale: "Jan" equals "JAN", while accented letters must match
// byte for byte. Names of different length are unequal.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    return up(static_cast<unsigned char>(x)) == up(static_cast<unsigned char>(y));
  });
}

// The field index counts from 0. A Decimal goes in as its raw scaled integer, so the value should
// come from a field with the same decimals as the one it is compared with.
Condition equal_to(int table, int field_index, const FieldBase& value, bool nocase) {
  Condition c;
  c.table = table;
  c.field = field_index;
  c.op = Condition::Op::Eq;
  switch (value.storage()) {
    case StorageClass::Integer: c.value = value.get_int(); break;
    case StorageClass::Real: c.value = value.get_real(); break;
    case StorageClass::Text:
    case StorageClass::Blob:
      // The text is copied, so the condition stays valid when the buffer changes. Only text and
      // blobs take nocase; numbers ignore it.
      c.value = std::string(value.get_text());
      c.nocase = nocase;
      break;
  }
  return c;
}

// Converts between fields of different types. Equal type, storage and decimals copy directly, a
// text or blob target takes the text or the displayed value, and the rest goes through Decimal, so
// that differing decimals are rescaled.
void assign_value(FieldBase& to, const FieldBase& from) {
  if (to.storage() == from.storage() && to.type() == from.type() &&
      to.decimals() == from.decimals()) {
    to.copy_from(from);
    return;
  }
  if (to.storage() == StorageClass::Text || to.storage() == StorageClass::Blob) {
    to.set_text(from.storage() == StorageClass::Text ? std::string(from.get_text()) : from.to_display());
    return;
  }
  // The target is numeric from here on. 12.75 becomes 12 in an integer field; in a Decimal of size
  // 7 with 2 decimals, 123456 has six whole digits where five fit, and so takes the 64-bit
  // extreme.
  std::optional<Decimal> v = numeric_value(from);
  // Without a number the target goes blank instead of keeping its old value, so a caller that must
  // tell blank from unconvertible has to test that itself, as the MustExist rule does.
  if (!v) {
    to.clear();
  } else if (to.storage() == StorageClass::Real) {
    to.set_real(v->to_double());
  } else if (to.type() == FieldType::Decimal) {
    // A value with more digits than the field holds becomes the nearest 64-bit scaled value,
    // which the field's check refuses and no stored value equals.
    if (v->integer_digits() > to.size() - to.decimals())
      to.set_int(v->sign() < 0 ? INT64_MIN : INT64_MAX);
    else
      static_cast<DecimalField&>(to) = *v;
  } else {
    to.set_int(saturated_int(*v));
  }
}

}  // namespace data

// The id returned is what remove_change_hooks needs. Hooks apply to writes by every manager of the
// label, on whatever thread.
int add_change_hooks(std::string_view label, ChangeHooks hooks) {
  HookRegistry& r = hook_registry();
  std::lock_guard lock(r.mutex);
  int id = r.next_id++;
  r.entries.push_back({id, std::string(label), std::move(hooks)});
  // Release pairs with the acquire in hooks_for, and storing under the lock keeps the count equal
  // to the list for the next holder of the lock.
  r.count.store(static_cast<int>(r.entries.size()), std::memory_order_release);
  return id;
}

// An unknown id changes nothing. Copies that a running write took or queued for its commit still
// run after the removal.
void remove_change_hooks(int id) {
  HookRegistry& r = hook_registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.entries, [id](const HookEntry& e) { return e.id == id; });
  r.count.store(static_cast<int>(r.entries.size()), std::memory_order_release);
}

// Searches from the newest back, so of several managers with the same label on this thread the one
// constructed last is found. Gives null when there is none.
FileManager* find_file_manager(std::string_view label) {
  auto& managers = thread_managers();
  for (auto it = managers.rbegin(); it != managers.rend(); ++it)
    if (data::same_name((*it)->label(), label)) return *it;
  return nullptr;
}

// ------------------------------------------------------------------------------------------

FileManager::FileManager(Record& buffer)
    : buffer_(buffer),
      def_(buffer.def()),
      errors_(&default_errors()),
      name_(def_.info.display_name.empty() ? std::string(def_.label())
                                           : std::string(def_.info.display_name)) {
  thread_managers().push_back(this);
}

// The hold must go before the table, because release works through table_.
FileManager::~FileManager() {
  release();
  table_.reset();
  std::erase(thread_managers(), this);
}

// Sets up on first need what the constructor leaves out: the rules per field and the two extra
// records. Methods that touch those must call this first; repeated calls do nothing.
void FileManager::use() {
  if (initialized_) return;
  initialized_ = true;
  if (std::string file = current_file_name(def_); !file.empty()) name_ = std::move(file);
  // Field numbers start at 1, so there is one slot more than there are fields and slot 0 stays
  // empty.
  rules_.assign(def_.fields.size() + 1, {});
  // A rule naming a field the table lacks is left out. The slots keep pointers into the
  // definition's list, which therefore must stay as it is while the manager lives.
  for (const ValidationRule& rule : def_.info.rules)
    if (const FieldDef* f = def_.find_field(rule.field)) rules_[f->number].push_back(&rule);
  as_read_ = buffer_.make();
  cursor_ = buffer_.make();
}

// Changes only status and detail. The key, field and other particulars that callers set in last_
// survive, so each entry point clears last_ before it starts.
Status FileManager::fail(Status st, std::string detail) {
  last_.status = st;
  last_.detail = std::move(detail);
  return st;
}

data::Connection* FileManager::connection() const {
  // An open manager stays with the store it was opened on, even if the storage name leads to
  // another store by now.
  if (store_) return &store_->connection();
  std::shared_ptr<data::Store> s = data::store(def_.info.storage);
  return s ? &s->connection() : nullptr;
}

// Keys are found by index, so a key of another table would quietly pick an unrelated key here; the
// label test stops that.
const KeyDef& FileManager::key_def(const Key& key) const {
  if (!data::same_name(key.record().def().label(), label()))
    rt::fault("key " + std::string(key.name()) + " is not a key of " + std::string(label()));
  return def_.keys.at(static_cast<std::size_t>(key.index()));
}

// ------------------------------------------------------------------------------------------
// Opening

Status FileManager::try_open() {
  use();
  last_ = {};
  // Openings nest: only the first reaches the store, and close needs as many calls before it lets
  // the table go.
  if (open_count_ > 0) {
    ++open_count_;
    return Status::Ok;
  }
  std::shared_ptr<data::Store> s = data::store(def_.info.storage);
  if (!s) return fail(Status::StoreError, "Geen gegevensopslag ingesteld");
  std::string file = current_file_name(def_);
  data::Connection& c = s->connection();
  std::unique_ptr<data::TableStore> table;
  Status st = c.open(def_, file, true, table);
  if (st != Status::Ok) {
    // The text is taken first, since asking whether the file exists uses the same connection and
    // could replace it. A file that is not there gets message 12 instead of 29.
    std::string detail = c.last_error();
    last_.created = !c.exists(def_, file);
    if (!file.empty()) name_ = file;  // the message names the file that failed
    return fail(st, std::move(detail));
  }
  // The members are filled only after success, so a failed opening leaves the manager closed.
  store_ = std::move(s);
  table_ = std::move(table);
  name_ = table_->file_name();
  open_count_ = 1;
  invalidate_page();
  return Status::Ok;
}

// Announces openings that are about to follow, grouped per connection, and returns the connections
// that were told. Null entries, managers already open and tables without a store are passed over.
std::vector<data::Connection*> FileManager::expect_opens(std::span<FileManager* const> files) {
  std::vector<std::pair<data::Connection*, std::vector<std::pair<const TableDef*, std::string>>>> per_connection;
  for (FileManager* f : files) {
    if (f == nullptr || f->open_count_ > 0) continue;
    std::shared_ptr<data::Store> s = data::store(f->def_.info.storage);
    if (!s) continue;
    data::Connection* c = &s->connection();
    auto at = std::find_if(per_connection.begin(), per_connection.end(), [&](const auto& p) { return p.first == c; });
    if (at == per_connection.end()) at = per_connection.insert(per_connection.end(), {c, {}});
    at->second.emplace_back(&f->def_, current_file_name(f->def_));
  }
  std::vector<data::Connection*> told;
  for (const auto& [c, tables] : per_connection) {
    // One table gains nothing from an announcement. With two files on one connection and a third
    // on another, only the first connection is told.
    if (tables.size() < 2) continue;
    c->expect_opens(tables);
    told.push_back(c);
  }
  return told;
}

Severity FileManager::open() {
  Status st = try_open();
  return st == Status::Ok ? Severity::Benign : report_last(Operation::Open);
}

// Opens an empty-handed work table with this definition under a generated name. Unlike try_open it
// does not nest: a manager that is already open is refused.
Status FileManager::try_open_temporary() {
  use();
  last_ = {};
  if (open_count_ > 0) return fail(Status::TransactionActive, "Het bestand is al geopend");
  std::shared_ptr<data::Store> s = data::store(def_.info.storage);
  if (!s) return fail(Status::StoreError, "Geen gegevensopslag ingesteld");
  // Unique within the process, so also on every connection of it.
  static std::atomic<std::uint64_t> serial{0};
  // For label "A-B" and serial 7 the name becomes OVWERK_A_B_7. The serial keeps names apart even
  // where the replacement makes two labels alike.
  std::string name = "OVWERK_" + std::string(def_.label()) + "_" + std::to_string(++serial);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  data::Connection& c = s->connection();
  std::unique_ptr<data::TableStore> table;
  if (Status st = c.open_temporary(def_, name, table); st != Status::Ok) return fail(st, c.last_error());
  store_ = std::move(s);
  table_ = std::move(table);
  name_ = name;
  // A name in temporary_ is what tells close to remove the table again.
  temporary_ = std::move(name);
  open_count_ = 1;
  invalidate_page();
  return Status::Ok;
}

// Closing a manager that is not open is no error. The last close works in order: the hold is
// released through the table, the table goes, then a temporary table is removed through the store,
// which therefore goes last.
Severity FileManager::close() {
  if (open_count_ == 0) return Severity::Benign;
  if (--open_count_ > 0) return Severity::Benign;
  release();
  table_.reset();
  if (!temporary_.empty()) {
    if (store_) store_->connection().remove_temporary(temporary_);
    temporary_.clear();
    // Until here name_ was the generated name; messages must show the regular file again.
    if (std::string file = current_file_name(def_); !file.empty()) name_ = std::move(file);
  }
  store_.reset();
  // A sequence does not survive the last close; it has to be set again before next or previous.
  sequence_ = false;
  invalidate_page();
  return Severity::Benign;
}

// Comes before any use of table_ in the reads and writes. It also runs use, so the as-read and
// cursor records exist even when the answer is NotOpen.
Status FileManager::ensure_open() {
  use();
  if (!table_) return fail(Status::NotOpen);
  return Status::Ok;
}

// ------------------------------------------------------------------------------------------
// Reading

void FileManager::take(const Record& row, data::RowId id) {
  // try_reget and try_take pass the buffer itself, which needs no copy.
  if (&row != &buffer_) buffer_.copy_from(row);
  // Must precede the copy below: a shared cursor lives in the as-read record, and a fetch in the
  // middle of a loop would otherwise move the loop to the fetched row.
  detach_cursor();
  as_read_->copy_from(row);
  current_ = id;
}

// After a step the as-read record doubles as the cursor. This makes the delayed copy, so whatever
// overwrites as_read_ without meaning to move the sequence has to call it first.
void FileManager::detach_cursor() {
  if (!cursor_shared_) return;
  cursor_->copy_from(*as_read_);
  cursor_shared_ = false;
}

// Reads the first match into single_, not into page_, so rows read ahead for a sequence stay
// usable. The buffer and the current record change only when a row is found. The table must be
// open.
Status FileManager::read_one(const KeyDef& key, std::vector<data::Condition> conditions) {
  data::ReadSpec spec;
  spec.key = &key;
  spec.conditions = std::move(conditions);
  spec.limit = 1;
  single_.count = 0;
  Status st = table_->read(spec, single_);
  if (st != Status::Ok) return fail(st, connection()->last_error());
  if (single_.count == 0) return fail(Status::NoRecord);
  take(*single_.rows[0], single_.ids[0]);
  return Status::Ok;
}

Status FileManager::try_fetch(const Key& key) {
  last_ = {};
  if (Status st = ensure_open(); st != Status::Ok) return st;
  const KeyDef& k = key_def(key);
  std::vector<data::Condition> conditions;
  // Takes the key values from the buffer, and all parts of the key must match.
  for (const KeyPartDef& p : k.parts) {
    const FieldBase& f = buffer_.field(p.field + 1);
    // No stored record holds a value its field refuses, whatever the store would make of it.
    if (f.check() != Status::Ok) return fail(Status::NoRecord);
    conditions.push_back(data::equal_to(0, p.field, f, k.nocase()));
  }
  return read_one(k, std::move(conditions));
}

// A missing record is reported to the user here, unlike the end of a sequence in next.
Severity FileManager::fetch(const Key& key) {
  return try_fetch(key) == Status::Ok ? Severity::Benign : report_last(Operation::Read);
}

// Reads nothing; the first step does. That is why a sequence may be set before the table is
// opened.
void FileManager::start_sequence(const KeyDef* key) {
  use();
  // Clears the sharing, so that a start copied into cursor_ afterwards is the one the first step
  // uses.
  detach_cursor();
  sequence_ = true;
  seq_key_ = key;
  seq_range_.clear();
  started_ = false;
  has_start_ = false;
  cursor_row_ = 0;
  ahead_ = first_ahead_;
  invalidate_page();
}

// Zero or less restores the default, and larger values are capped. It takes effect when a sequence
// is set or changes direction, not in the middle of a run.
void FileManager::set_read_ahead(int rows) {
  first_ahead_ = rows <= 0 ? read_ahead : std::min(rows, max_read_ahead);
}

void FileManager::set(const Key* key) { start_sequence(key ? &key_def(*key) : nullptr); }

// Starts at the values now in the buffer. They are copied, so the caller may change the buffer
// before the first step.
void FileManager::set_from(const Key& key) {
  start_sequence(&key_def(key));
  cursor_->copy_from(buffer_);
  has_start_ = true;
}

// Resumes at a remembered position, with the row number next to the values to tell apart records
// with equal keys. A position without values starts at the beginning.
void FileManager::set(const Key* key, const RecordPosition& at) {
  start_sequence(key ? &key_def(*key) : nullptr);
  if (at.values) {
    cursor_->copy_from(*at.values);
    cursor_row_ = at.row;
    has_start_ = true;
  }
}

// The conditions go along with each page read, so the sequence ends where they no longer match.
// The key is kept by pointer and must outlive the sequence.
void FileManager::set_range(const KeyDef& key, std::vector<data::Condition> range) {
  start_sequence(&key);
  seq_range_ = std::move(range);
}

// The single path behind next and previous: serve a row from the page, or read a new page from the
// cursor when the page is used up or the direction turns.
Status FileManager::step(bool backward) {
  last_ = {};
  if (Status st = ensure_open(); st != Status::Ok) return st;
  if (!sequence_) return fail(Status::RecordNotAvailable);
  if (page_pos_ >= page_.count || page_backward_ != backward) {
    // Rows read ahead the other way are of no use, and the page size starts small again.
    if (page_backward_ != backward) ahead_ = first_ahead_;
    data::ReadSpec spec;
    spec.key = seq_key_;
    spec.backward = backward;
    spec.conditions = seq_range_;
    spec.limit = ahead_;
    // Pages double up to the cap: starting at 8 rows the next ones ask for 16 and 32, so short
    // loops read little and long ones make few calls.
    ahead_ = std::min(ahead_ * 2, max_read_ahead);
    if (started_ || has_start_) {
      spec.from = &cursor();
      spec.from_row = cursor_row_;
      // The start itself counts only for the first row. Once a row was delivered the read
      // continues behind it, or that row would come twice.
      spec.inclusive = !started_;
    }
    invalidate_page();
    page_backward_ = backward;
    if (Status st = table_->read(spec, page_); st != Status::Ok) {
      std::string detail = connection()->last_error();
      invalidate_page();
      return fail(st, std::move(detail));
    }
    // The end is not remembered: the cursor stays on the last row and another step asks the store
    // again, so a row added behind it is still found. The buffer keeps the last record.
    if (page_.count == 0) return fail(Status::RecordNotAvailable);
  }
  // The page is done with the row: it becomes the record as read, and the cursor, without a
  // copy; the buffer is the one copy.
  const auto i = static_cast<std::size_t>(page_pos_++);
  buffer_.copy_from(*page_.rows[i]);
  std::swap(as_read_, page_.rows[i]);
  current_ = page_.ids[i];
  // No detach here, because the cursor is meant to move along with this row.
  cursor_shared_ = true;
  cursor_row_ = current_;
  started_ = true;
  return Status::Ok;
}

Status FileManager::try_next() { return step(false); }
Status FileManager::try_previous() { return step(true); }

// The end of the sequence gives Notify without a message, so a loop can stop quietly; a real
// failure is reported to the user.
Severity FileManager::next() {
  Status st = try_next();
  if (st == Status::Ok) return Severity::Benign;
  if (st == Status::RecordNotAvailable) return Severity::Notify;
  return report_last(Operation::Read);
}

Severity FileManager::previous() {
  Status st = try_previous();
  if (st == Status::Ok) return Severity::Benign;
  if (st == Status::RecordNotAvailable) return Severity::Notify;
  return report_last(Operation::Read);
}

// Clones the record as read, not the buffer with its edits, so the position stays valid after the
// manager moves on. Without a current record the position is empty.
RecordPosition FileManager::position() const {
  if (current_ == 0 || !as_read_) return {};
  std::shared_ptr<Record> values = as_read_->clone();
  values->set_read_mark(as_read_->read_mark());
  return {current_, std::move(values)};
}

// Reads the row again by its number, so the values are those stored now. The sequence keeps its
// own place.
Status FileManager::try_reget(const RecordPosition& at) {
  last_ = {};
  if (Status st = ensure_open(); st != Status::Ok) return st;
  if (!at) return fail(Status::RecordNotAvailable);
  // A missing row is an ordinary answer and has no driver text to pass on.
  if (Status st = table_->get(at.row, buffer_); st != Status::Ok)
    return fail(st, st == Status::NoRecord ? std::string() : connection()->last_error());
  take(buffer_, at.row);
  return Status::Ok;
}

// Makes the remembered values current without asking the store. A later update compares with those
// values, so a change made since then is still noticed.
Status FileManager::try_take(const RecordPosition& at) {
  last_ = {};
  if (Status st = ensure_open(); st != Status::Ok) return st;
  if (!at || !at.values) return fail(Status::RecordNotAvailable);
  buffer_.copy_from(*at.values);
  take(buffer_, at.row);
  // The mark has to be the one from the original read; taking the values over is not a new read.
  as_read_->set_read_mark(at.values->read_mark());
  return Status::Ok;
}

Severity FileManager::reget(const RecordPosition& at) {
  return try_reget(at) == Status::Ok ? Severity::Benign : report_last(Operation::Read);
}

// ------------------------------------------------------------------------------------------
// Writing

const KeyDef* FileManager::auto_key() const {
  // The first autonumbered key counts. Its last part is the field that gets the number, which the
  // callers reach through parts.back().
  for (const KeyDef& k : def_.keys)
    if (k.autonumbered()) return &k;
  return nullptr;
}

// The lowest of the type's limit and the upper bounds in the field's rules. A Short with a Range
// up to 999 gives 999, not 32767.
std::int64_t FileManager::highest_number(const FieldBase& field) const {
  std::int64_t high = INT64_MAX;
  switch (field.type()) {
    case FieldType::Byte: high = 255; break;
    case FieldType::Short: high = 32767; break;
    case FieldType::UShort: high = 65535; break;
    case FieldType::Long: high = 2147483647LL; break;
    case FieldType::ULong: high = 4294967295LL; break;
    default: break;
  }
  const auto number = static_cast<std::size_t>(field.number());
  if (number < rules_.size()) {
    for (const ValidationRule* rule : rules_[number]) {
      if (rule->kind != RuleKind::Range && rule->kind != RuleKind::Lower) continue;
      // A bound with places: the whole numbers at or below it.
      long long bound = rule->high.to_int();
      // to_int cuts towards zero: 999.5 gives 999, which is right, but -2.5 gives -2, which lies
      // above the bound and is lowered to -3.
      if (Decimal(bound) > rule->high) --bound;
      high = std::min<std::int64_t>(high, bound);
    }
  }
  return high;
}

// Clears first, then the table's own defaults, then the caller's fill, so the caller has the last
// word. Any earlier number proposal is forgotten.
Severity FileManager::prime_unnumbered(const std::function<void()>& fill) {
  use();
  buffer_.clear();
  primed_number_ = false;
  if (def_.info.prime) def_.info.prime(buffer_);
  if (fill) fill();
  return Severity::Benign;
}

// Marks the number in the buffer as deliberately chosen, so insert keeps it even when it equals
// the proposal. The comparison is by address: it must be the buffer's own field.
void FileManager::keep_number(const FieldBase& field) {
  const KeyDef* k = auto_key();
  if (k && &buffer_.field(k->parts.back().field + 1) == &field) primed_number_ = false;
}

Severity FileManager::prime_record(const std::function<void()>& fill) {
  prime_unnumbered(fill);
  const KeyDef* k = auto_key();
  if (!k) return Severity::Benign;
  last_ = {};
  if (!table_) {
    fail(Status::NotOpen);
    return report_last(Operation::Insert);
  }
  // Only a proposal for the form to show; insert numbers again where it writes.
  std::int64_t next = 0;
  FieldBase& numbered = buffer_.field(k->parts.back().field + 1);
  // The fill has run by now, so the numbering sees the leading key fields it set. When no number
  // can be had the field stays as it is, without a message, and insert settles the matter.
  if (table_->next_number(*k, buffer_, next) == Status::Ok && next <= highest_number(numbered)) {
    numbered.set_int(next);
    primed_number_ = true;
    primed_value_ = next;
  }
  return Severity::Benign;
}

// Runs before the write's own transaction begins. The hooks get the manager itself and may change
// the buffer.
void FileManager::run_before_hooks(Change change) {
  for (const ChangeHooks& h : hooks_for(label()))
    if (h.before) h.before(*this, change);
}

void FileManager::queue_after_hooks(Change change) {
  std::vector<ChangeHooks> hooks = hooks_for(label());
  // For a delete the hooks get the record as read, since the buffer may hold edits that were never
  // stored.
  const Record& source = change == Change::Delete ? *as_read_ : buffer_;
  std::erase_if(hooks, [&](const ChangeHooks& h) { return !h.after || (h.applies && !h.applies(change, source)); });
  if (hooks.empty()) return;
  // The clone and the copied hooks make the queued work independent of the manager, which may have
  // moved on or be gone by the commit.
  std::shared_ptr<const Record> written = source.clone();
  Transaction::at_commit([hooks = std::move(hooks), written, change] {
    for (const ChangeHooks& h : hooks) h.after(change, *written);
  });
}

// Finds which key refused a write. self is the row being updated, which may match its own values;
// an insert passes 0, so any row found counts.
const KeyDef* FileManager::duplicate_key(data::RowId self) {
  if (const KeyDef* k = table_->duplicate_key()) return k;
  // The driver cannot tell: look for another record with the buffer's value, key by key.
  for (const KeyDef& k : def_.keys) {
    if (!k.unique()) continue;
    bool blank = true;
    std::vector<data::Condition> conditions;
    for (const KeyPartDef& p : k.parts) {
      const FieldBase& f = buffer_.field(p.field + 1);
      blank = blank && f.is_blank();
      conditions.push_back(data::equal_to(0, p.field, f, k.nocase()));
    }
    // An optional key that is entirely blank does not clash. One filled part is enough to have it
    // searched.
    if (blank && k.optional()) continue;
    data::ReadSpec spec;
    spec.key = &k;
    spec.conditions = std::move(conditions);
    // At most one match can be the record itself, so two rows are enough to find another.
    spec.limit = 2;
    single_.count = 0;
    // A failed search only skips this key. When no key is found the duplicate is reported without
    // naming one.
    if (table_->read(spec, single_) != Status::Ok) continue;
    for (int i = 0; i < single_.count; ++i)
      if (single_.ids[static_cast<std::size_t>(i)] != self) return &k;
  }
  return nullptr;
}

namespace {

// Passes a failed write on to the transactions (see Transaction::note_failed_write).
class FailedWriteNotice {
public:
  // Keeps a reference, so the destructor sees the status as it is at the end, whichever return was
  // taken. Declared ahead of the write's own transaction, it acts after that one is gone.
  explicit FailedWriteNotice(const Status& outcome) : outcome_(outcome) {}
  ~FailedWriteNotice() {
    if (outcome_ != Status::Ok) Transaction::note_failed_write();
  }
  FailedWriteNotice(const FailedWriteNotice&) = delete;
  FailedWriteNotice& operator=(const FailedWriteNotice&) = delete;

private:
  const Status& outcome_;
};

}  // namespace

// Sets validation so that insert and update know the refusal was already shown and give no second
// message. Without report the text is left in refused_text_.
Status FileManager::check_rules(bool report) {
  int failed = 0;
  if (validate_record(report, &failed) == Severity::Benign) return Status::Ok;
  last_.validation = true;
  last_.field = failed;
  return fail(Status::InvalidValue);
}

Status FileManager::prepare_write(Change change) {
  // The hooks go first, because they may change fields and the check below must see what will be
  // written.
  run_before_hooks(change);
  if (const FieldBase* bad = buffer_.invalid_field()) {
    last_.field = bad->number();
    return fail(Status::InvalidValue, describe_field(def_, *bad));
  }
  return Status::Ok;
}

// The shared path of all inserts: decide on numbering, check, then write in a loop that takes a
// new number when another writer got there first.
Status FileManager::insert_record(bool report, bool rules) {
  last_ = {};
  const FailedWriteNotice notice(last_.status);
  if (Status st = ensure_open(); st != Status::Ok) return st;
  const KeyDef* k = auto_key();
  FieldBase* numbered = k ? &buffer_.field(k->parts.back().field + 1) : nullptr;
  // A primed 17 that still reads 17 is only a proposal and is numbered again. A 20 typed over it
  // is kept as entered.
  bool number = numbered && (numbered->is_blank() ||
                             (primed_number_ && numbered->get_int() == primed_value_));
  // At the end of the numbers the user hears that, rather than what the rules make of a blank.
  if (number) {
    std::int64_t next = 0;
    if (table_->next_number(*k, buffer_, next) == Status::Ok && next > highest_number(*numbered)) {
      last_.key = k;
      // A value other than 0 makes insert show message 57 with this number.
      last_.exhausted = highest_number(*numbered);
      errors().set_file(name_);
      refused_text_ = errors().message_text(57, std::to_string(last_.exhausted));
      return fail(Status::InvalidValue, describe_field(def_, *numbered));
    }
  }
  if (rules)
    if (Status st = check_rules(report); st != Status::Ok) return st;
  if (Status st = prepare_write(Change::Insert); st != Status::Ok) return st;
  // An insert that numbers nothing is one statement, which a driver that frames a lone write
  // itself sends with the writer lock in one round trip, as an update (update_record).
  const bool alone = !number && writes_alone();
  // Each attempt has its own transaction, left uncommitted when the number turns out to be taken.
  // Without numbering the loop runs once.
  for (int attempt = 1;; ++attempt) {
    std::optional<Transaction> tx;
    if (!alone) {
      tx.emplace(std::initializer_list<FileManager*>{this}, lock_recover);
      if (tx->status() != Status::Ok) return fail(tx->status(), tx->error_text());
    }
    if (number) {
      std::int64_t next = 0;
      if (Status st = table_->next_number(*k, buffer_, next); st != Status::Ok) {
        last_.key = k;
        last_.numbering = true;
        return fail(st, connection()->last_error());
      }
      // Past the last number the field may hold: no wrapping, no value its rules refuse.
      if (const std::int64_t highest = highest_number(*numbered); next > highest) {
        last_.key = k;
        last_.exhausted = highest;
        errors().set_file(name_);
        refused_text_ = errors().message_text(57, std::to_string(highest));
        return fail(Status::InvalidValue, describe_field(def_, *numbered));
      }
      // The number goes into the buffer, so the caller can read after the insert which one was
      // given.
      numbered->set_int(next);
      if (numbered->check() != Status::Ok)
        return fail(Status::InvalidValue, describe_field(def_, *numbered));
    }
    data::RowId id = 0;
    Status st = table_->insert(buffer_, id);
    if (st == Status::DuplicateKey) {
      const KeyDef* dup = duplicate_key(0);
      // Only a clash on the numbered key is cured by another number; a duplicate in any other key
      // is the user's to solve. After the hundredth attempt numbering is set and insert asks
      // whether to go on.
      if (number && dup == k) {
        if (attempt < max_number_attempts) continue;
        last_.numbering = true;
      }
      last_.key = dup;
      if (dup) last_.duplicate = duplicate_row(def_, *dup, buffer_);
      return fail(st);
    }
    if (st != Status::Ok) return fail(st, connection()->last_error());
    Transaction::note_write(connection());
    current_ = id;
    // The as-read record is about to be overwritten, and a running sequence must keep its place.
    detach_cursor();
    as_read_->copy_from(buffer_);
    // With the values and the mark in place the new record can be updated at once, without reading
    // it again.
    as_read_->set_read_mark(table_->read_mark());
    queue_after_hooks(Change::Insert);
    if (tx)
      if (Status c = tx->commit(); c != Status::Ok) {
        // The commit failed, so the row does not exist and may not be current.
        current_ = 0;
        return fail(c, tx->error_text());
      }
    // The number now belongs to a stored record and is no longer a proposal. Rows read ahead are
    // dropped because they may lack the new one.
    primed_number_ = false;
    invalidate_page();
    return Status::Ok;
  }
}

Status FileManager::try_insert() { return insert_record(false); }

// Skips the validation rules only; hooks, numbering and the field check still apply.
Status FileManager::try_insert_unchecked() { return insert_record(false, false); }

Status FileManager::try_insert_found(std::initializer_list<const FieldBase*> found) {
  return try_insert_found(std::span<const FieldBase* const>(found.begin(), found.size()));
}

// The caller names fields whose MustExist lookup it has already done. That is accepted only inside
// a transaction of this thread; outside one the rules look again. The fields are matched by
// address, so they must be those of this buffer.
Status FileManager::try_insert_found(std::span<const FieldBase* const> found) {
  if (!Transaction::active_on_thread()) return insert_record(false);
  found_ = found;
  const Status st = insert_record(false);
  found_ = {};
  return st;
}

// Repeats the whole insert for as long as the user answers message 38 with a retry. Refusals by a
// rule were already shown and return Notify at once.
Severity FileManager::insert() {
  for (;;) {
    Status st = insert_record(true);
    if (st == Status::Ok) return Severity::Benign;
    if (last_.validation) return Severity::Notify;
    if (last_.exhausted != 0) {
      errors().set_file(name_);
      return errors().throw_message(57, std::to_string(last_.exhausted));
    }
    if (!last_.numbering) return report_last(Operation::Insert);
    errors().set_file(name_);
    errors().set_key(last_.key ? last_.key->description : std::string());
    errors().set_error(static_cast<int>(st), std::string(data::status_text(st)));
    errors().set_file_error(0, last_.detail);
    if (errors().throw_message(38) != Severity::Benign) return Severity::Notify;
  }
}

// Opens every update: clears last_, then requires an open table and a current record. A refusal
// here already counts as a failed write for the transactions.
Status FileManager::try_current() {
  last_ = {};
  const FailedWriteNotice notice(last_.status);
  if (Status st = ensure_open(); st != Status::Ok) return st;
  if (current_ == 0) return fail(Status::RecordNotAvailable);
  return Status::Ok;
}

const Record& FileManager::as_read() const {
  if (!as_read_) rt::fault("no record of " + std::string(label()) + " was read");
  return *as_read_;
}

// Makes a record obtained elsewhere current without reading it. The values become what a later
// update or delete compares with; the buffer is left alone.
void FileManager::set_current(data::RowId row, const Record& values) {
  use();
  detach_cursor();
  if (&values != as_read_.get()) as_read_->copy_from(values);
  current_ = row;
}

// True when the write can go out as a single statement. An after hook rules it out, because its
// work is queued for a commit; before hooks do not matter.
bool FileManager::writes_alone() const {
  data::Connection* c = table_ ? connection() : nullptr;
  if (!c || !table_->lone_writes() || Transaction::active_on_thread() || c->in_transaction()) return false;
  const std::vector<ChangeHooks> hooks = hooks_for(label());
  return std::none_of(hooks.begin(), hooks.end(), [](const ChangeHooks& h) { return bool(h.after); });
}

// The store compares the record as read with the stored one in the statement that writes, so
// a change by another user is found there and only there: nothing can slip in between.
//
// A change that no transaction of the thread takes in and that queues no work for a commit is
// one statement. Where the driver frames a lone write itself (the data server sends begin, the
// writer lock, the write and commit in one round trip) we leave out our own transaction, which
// would cost a round trip to begin and one to commit; the wait for other writers, the change
// check in the statement and the holds stay as they are.
Status FileManager::update_record() {
  const FailedWriteNotice notice(last_.status);
  // Expects try_current to have passed, and the rules to be checked by the caller if they should
  // apply.
  if (Status st = prepare_write(Change::Update); st != Status::Ok) return st;
  std::optional<Transaction> tx;
  if (!writes_alone()) {
    tx.emplace(std::initializer_list<FileManager*>{this}, lock_recover);
    if (tx->status() != Status::Ok) return fail(tx->status(), tx->error_text());
  }
  Status st = table_->update(current_, buffer_, as_read_.get());
  if (st == Status::DuplicateKey) {
    // Passing the current row keeps the record from being named as its own duplicate.
    last_.key = duplicate_key(current_);
    if (last_.key) last_.duplicate = duplicate_row(def_, *last_.key, buffer_);
    return fail(st);
  }
  // These are findings about the record, not driver errors, so no driver text goes with them.
  if (st == Status::RecordChanged || st == Status::NoRecord) return fail(st);
  if (st != Status::Ok) return fail(st, connection()->last_error());
  Transaction::note_write(connection());
  queue_after_hooks(Change::Update);
  // The as-read record is renewed only after the commit, so after a failed one a new try still
  // compares with what was really read.
  if (tx)
    if (Status c = tx->commit(); c != Status::Ok) return fail(c, tx->error_text());
  detach_cursor();
  as_read_->copy_from(buffer_);
  // As written: a later write of the same record inside the transaction needs no compare.
  as_read_->set_read_mark(table_->read_mark());
  invalidate_page();
  return Status::Ok;
}

Status FileManager::try_update() {
  if (Status st = try_current(); st != Status::Ok) return st;
  if (Status st = check_rules(false); st != Status::Ok) return st;
  return update_record();
}

Status FileManager::try_update_found(std::initializer_list<const FieldBase*> found) {
  return try_update_found(std::span<const FieldBase* const>(found.begin(), found.size()));
}

// Outside a transaction this is a plain try_update and the named fields are looked up again.
// found_ is emptied right after the rules, so it cannot affect a later check.
Status FileManager::try_update_found(std::span<const FieldBase* const> found) {
  if (!Transaction::active_on_thread()) return try_update();
  if (Status st = try_current(); st != Status::Ok) return st;
  found_ = found;
  const Status st = check_rules(false);
  found_ = {};
  if (st != Status::Ok) return st;
  return update_record();
}

Severity FileManager::update(bool show_current) {
  Status st = try_current();
  if (st == Status::Ok) st = check_rules(true);
  // The user has already seen the rule's message. This has to come before the general report.
  if (last_.validation) return Severity::Notify;
  if (st == Status::Ok) st = update_record();
  if (st == Status::Ok) return Severity::Benign;
  // Replaces the user's edits in the buffer with the stored record. If that record cannot be read,
  // the ordinary message for a changed record follows.
  if (st == Status::RecordChanged && show_current)
    if (std::optional<Severity> answer = show_stored()) return *answer;
  return report_last(Operation::Update);
}

// The first half of update, checks without writing; write_change is the second half and does not
// repeat the rules.
Severity FileManager::prepare_change() {
  if (try_current() != Status::Ok) return report_last(Operation::Update);
  return check_rules(true) == Status::Ok ? Severity::Benign : Severity::Notify;
}

Status FileManager::write_change() {
  if (Status st = try_current(); st != Status::Ok) return st;
  return update_record();
}

std::optional<Severity> FileManager::show_stored() {
  if (!table_ || current_ == 0 || table_->get(current_, buffer_) != Status::Ok) return std::nullopt;
  detach_cursor();
  // The stored record becomes the new basis, so a next update compares with what the user now
  // sees.
  as_read_->copy_from(buffer_);
  errors().set_file(name_);
  return errors().throw_message(8);
}

// The rules are not consulted. The record as read goes along, so a row changed by someone else is
// refused instead of deleted.
Status FileManager::delete_current() {
  last_ = {};
  const FailedWriteNotice notice(last_.status);
  if (Status st = ensure_open(); st != Status::Ok) return st;
  if (current_ == 0) return fail(Status::RecordNotAvailable);
  run_before_hooks(Change::Delete);
  // One statement as well, alone as a change is (see update_record).
  std::optional<Transaction> tx;
  if (!writes_alone()) {
    tx.emplace(std::initializer_list<FileManager*>{this}, lock_recover);
    if (tx->status() != Status::Ok) return fail(tx->status(), tx->error_text());
  }
  Status st = table_->erase(current_, as_read_.get());
  if (st == Status::RecordChanged || st == Status::NoRecord) return fail(st);
  if (st != Status::Ok) return fail(st, connection()->last_error());
  Transaction::note_write(connection());
  queue_after_hooks(Change::Delete);
  if (tx)
    if (Status c = tx->commit(); c != Status::Ok) return fail(c, tx->error_text());
  // A second delete or an update now gives RecordNotAvailable. The buffer keeps the values of the
  // deleted record.
  current_ = 0;
  invalidate_page();
  return Status::Ok;
}

Status FileManager::try_delete_record() { return delete_current(); }

Severity FileManager::delete_record() {
  return delete_current() == Status::Ok ? Severity::Benign : report_last(Operation::Delete);
}

Status FileManager::try_hold() {
  last_ = {};
  if (Status st = ensure_open(); st != Status::Ok) return st;
  if (current_ == 0) return fail(Status::RecordNotAvailable);
  // Already held by this manager; asking again would leave one hold too many to release.
  if (held_ == current_) return Status::Ok;
  if (Status st = table_->hold(current_); st != Status::Ok) return fail(st);
  // The old hold goes only once the new one is in hand, so a refused hold leaves the earlier one
  // standing. A manager keeps one hold at a time.
  release();
  held_ = current_;
  return Status::Ok;
}

Severity FileManager::hold() {
  return try_hold() == Status::Ok ? Severity::Benign : report_last(Operation::Read);
}

// May be called without a hold or without a table; it then just forgets the row.
void FileManager::release() {
  if (held_ != 0 && table_) table_->release(held_);
  held_ = 0;
}

// ------------------------------------------------------------------------------------------
// Validation

Severity FileManager::validate_field(int number, bool report) {
  use();
  // Numbers outside the table's fields count as valid, since no rule belongs to them.
  if (number < 1 || number >= static_cast<int>(rules_.size())) return Severity::Benign;
  return validate_rules(number, report);
}

// Goes through the fields in order of number and stops at the first refusal, so the user sees one
// message. failed is written only on a refusal.
Severity FileManager::validate_record(bool report, int* failed) {
  use();
  for (int n = 1; n < static_cast<int>(rules_.size()); ++n) {
    if (rules_[static_cast<std::size_t>(n)].empty()) continue;
    if (validate_rules(n, report) != Severity::Benign) {
      if (failed) *failed = n;
      return Severity::Notify;
    }
  }
  return Severity::Benign;
}

// All rules of the field must pass, and the first that refuses ends the check. A message text in
// the rule takes the place of the text generated here.
Severity FileManager::validate_rules(int number, bool report) {
  const FieldBase& field = buffer_.field(number);
  for (const ValidationRule* rule : rules_[static_cast<std::size_t>(number)]) {
    errors().set_field(std::string(rule->field_text));
    int message = 0;
    std::string text(rule->message);
    switch (rule->kind) {
      case RuleKind::Range:
      case RuleKind::Lower:
      case RuleKind::Higher: {
        std::optional<int> above_low = compare_with(field, rule->low);
        std::optional<int> below_high = compare_with(field, rule->high);
        bool ok = false;
        if (rule->kind == RuleKind::Range) {
          message = 20;
          // Both bounds are included: with 1 to 10 the value 10 passes and 10.5 is refused. A
          // field that holds no number fails as well.
          ok = above_low && below_high && *above_low >= 0 && *below_high <= 0;
          if (text.empty())
            text = rule->low.normalized().to_string() + " .. " + rule->high.normalized().to_string();
        } else if (rule->kind == RuleKind::Lower) {
          message = 21;
          ok = below_high && *below_high <= 0;
          if (text.empty()) text = rule->high.normalized().to_string();
        } else {
          message = 22;
          ok = above_low && *above_low >= 0;
          if (text.empty()) text = rule->low.normalized().to_string();
        }
        if (ok) message = 0;
        break;
      }
      case RuleKind::InList: {
        // Codes are compared exactly, case included. A field without text is compared by its
        // displayed value, and for an empty one only blank_allowed decides.
        std::string value = field.storage() == StorageClass::Text ? std::string(field.get_text())
                                                                   : field.to_display();
        bool ok = value.empty() ? rule->blank_allowed
                                : std::find(rule->codes.begin(), rule->codes.end(), value) !=
                                      rule->codes.end();
        if (!ok) {
          message = 19;
          if (text.empty()) {
            for (std::string_view code : rule->codes) {
              if (!text.empty()) text += ",";
              // Without a text of its own the rule lists its codes: for A and B the message gets
              // 'A','B'.
              text += "'" + std::string(code) + "'";
            }
          }
        }
        break;
      }
      case RuleKind::MustExist: {
        // The caller has already found this record (see try_insert_found).
        if (std::find(found_.begin(), found_.end(), &field) != found_.end()) break;
        FileManager* other = find_file_manager(rule->table);
        if (!other)
          rt::fault("no file manager of " + std::string(rule->table) + " on this thread");
        const KeyDef* k = other->def().find_key(rule->key);
        if (!k) rt::fault("no key " + std::string(rule->key) + " in " + std::string(rule->table));
        // The lookup overwrites the other manager's buffer and current record, and it may even be
        // this manager. Everything is put back below, so a loop over that table can go on.
        State saved = other->save_state();
        bool opened_here = !other->opened();
        bool found = false;
        if (!opened_here || other->try_open() == Status::Ok) {
          // Only the first part of the key is compared, so any record with the value there
          // satisfies the rule.
          FieldBase& target = other->buffer().field(k->parts.front().field + 1);
          data::assign_value(target, field);
          // A value that either field refuses, or a text that is no number for a numeric key
          // (too many digits, say), is in no record; the store is not asked.
          const bool numeric_target =
              target.storage() == StorageClass::Integer || target.storage() == StorageClass::Real;
          const bool converts = !numeric_target || field.is_blank() ||
                                field.storage() != StorageClass::Text || numeric_value(field);
          // The condition is built from the target field, because its type and decimals are those
          // stored in the looked-up table.
          found = converts && field.check() == Status::Ok && target.check() == Status::Ok &&
                  other->read_one(*k, {data::equal_to(0, k->parts.front().field, target, k->nocase())}) ==
                      Status::Ok;
          if (opened_here) other->close();
        }
        // Must follow close, which ends the sequence, and precede the message, which should appear
        // with the original record in the buffer. A table that could not be opened counts as not
        // found.
        other->restore_state(saved);
        if (!found) {
          message = 18;
          if (text.empty()) text = other->def().info.display_name;
        }
        break;
      }
    }
    if (message != 0) {
      // Checking without report shows nothing; the text waits in refused_text_ for whoever asks.
      if (!report) {
        errors().set_file(name_);
        refused_text_ = errors().message_text(message, text);
        std::replace(refused_text_.begin(), refused_text_.end(), '|', ' ');
        return Severity::Notify;
      }
      errors().set_file(name_);
      return errors().throw_message(message, text);
    }
  }
  return Severity::Benign;
}

// ------------------------------------------------------------------------------------------
// State

FileManager::State FileManager::save_state() const {
  State s;
  save_state(s);
  return s;
}

// Reuses the records already in s, so saving repeatedly into the same State makes no new ones.
// Rows read ahead, the hold and the opening count are not part of it.
void FileManager::save_state(State& s) const {
  const auto keep = [](std::unique_ptr<Record>& into, const Record* from) {
    if (!from) into.reset();
    else if (into) into->copy_from(*from);
    else into = from->clone();
  };
  keep(s.buffer, &buffer_);
  s.current = current_;
  keep(s.as_read, as_read_.get());
  // A shared cursor is saved as a record of its own, so restoring does not depend on the sharing.
  keep(s.cursor, cursor_ ? &cursor() : nullptr);
  s.cursor_row = cursor_row_;
  s.key = seq_key_;
  s.range = seq_range_;
  s.sequence = sequence_;
  s.started = started_;
  s.has_start = has_start_;
}

void FileManager::restore_state(const State& s) {
  buffer_.copy_from(*s.buffer);
  current_ = s.current;
  // Ends the sharing before either record is written; otherwise the as-read record would go on
  // serving as the cursor and the restored place would be lost.
  detach_cursor();
  // A state saved before the first use has neither record, and then these keep their present
  // contents.
  if (s.as_read) as_read_->copy_from(*s.as_read);
  if (s.cursor) cursor_->copy_from(*s.cursor);
  cursor_row_ = s.cursor_row;
  seq_key_ = s.key;
  seq_range_ = s.range;
  sequence_ = s.sequence;
  started_ = s.started;
  has_start_ = s.has_start;
  // The page belongs to the sequence as it was just now. The next step reads again from the
  // restored cursor.
  invalidate_page();
}

// ------------------------------------------------------------------------------------------
// Reporting

Severity FileManager::report(Operation op, Status st) {
  // Particulars such as key and detail are kept only if they belong to the same status; otherwise
  // an older failure would colour this message.
  if (last_.status != st) {
    last_ = {};
    last_.status = st;
  }
  return report_last(op);
}

Severity FileManager::report(Operation op, Status st, std::string detail) {
  last_ = {};
  last_.status = st;
  last_.detail = std::move(detail);
  return report_last(op);
}

// For a caller that picks the message number itself. last_ is neither used nor changed.
Severity FileManager::report_message(int number, Status st, std::string detail) {
  ErrorObject& e = errors();
  e.set_file(name_);
  e.set_error(static_cast<int>(st), std::string(data::status_text(st)));
  e.set_file_error(0, std::move(detail));
  return e.throw_message(number);
}

// Fills the error object first, so the message has the file, status and detail of this failure at
// hand. The return value is the severity that comes back from showing it.
Severity FileManager::report_last(Operation op) {
  Status st = last_.status;
  ErrorObject& e = errors();
  e.set_file(name_);
  e.set_error(static_cast<int>(st), std::string(data::status_text(st)));
  e.set_file_error(0, last_.detail);
  int number = message_number(op, st, last_.created);
  // A key the tables describe in words keeps the words; any other names the row that exists.
  if (number == 15 && last_.key && !last_.key->described && !last_.duplicate.empty())
    return e.show_as(15, "Er bestaat al " + last_.duplicate + ".");
  if (number == 15) return e.throw_message(15, last_.key ? last_.key->description : std::string());
  return e.throw_message(number);
}

}  // namespace rt
