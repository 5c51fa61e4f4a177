#include "runtime/data/view.h"
#include "runtime/core/fault.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "runtime/core/text.h"
#include "runtime/data/pattern.h"

namespace rt {

namespace {

using data::Status;

int field_index(const TableDef& def, std::string_view name) {
  const FieldDef* f = def.find_field(name);
  if (!f) rt::fault("view names unknown field " + std::string(name) + " of " + std::string(def.label()));
  return f->number - 1;
}

}  // namespace

View::View(FileManager& primary) : primary_(primary), cursor_(primary.buffer().make()) {}

View::~View() = default;

const TableDef& View::table_def(int table) const {
  if (table == 0) return primary_.def();
  return joins_.at(static_cast<std::size_t>(table - 1)).file->def();
}

Record& View::table_buffer(int table) const {
  if (table == 0) return primary_.buffer();
  return joins_.at(static_cast<std::size_t>(table - 1)).file->buffer();
}

int View::join(FileManager& other, const std::vector<std::pair<std::string_view, std::string_view>>& links,
               bool inner, int left) {
  JoinDef j{&other, left, {}, {}, inner};
  const TableDef& left_def = table_def(left);
  for (const auto& [l, r] : links) {
    j.left_fields.push_back(field_index(left_def, l));
    j.right_fields.push_back(field_index(other.def(), r));
  }
  carried_.reset();
  joins_.push_back(std::move(j));
  return static_cast<int>(joins_.size());
}

int View::join(FileManager& other, const Key& key, const std::vector<std::string_view>& left_fields,
               bool inner, int left) {
  const KeyDef& k = other.key_def(key);
  if (left_fields.size() > k.parts.size())
    rt::fault("join through " + k.name + " names more fields than the key has");
  JoinDef j{&other, left, {}, {}, inner};
  const TableDef& left_def = table_def(left);
  for (std::size_t i = 0; i < left_fields.size(); ++i) {
    j.left_fields.push_back(field_index(left_def, left_fields[i]));
    j.right_fields.push_back(k.parts[i].field);
  }
  carried_.reset();
  joins_.push_back(std::move(j));
  return static_cast<int>(joins_.size());
}

int View::join(FileManager& other, const Key& key, const std::vector<Value>& values,
               const std::vector<std::string_view>& left_fields, bool inner, int left,
               const std::vector<Value>& after) {
  const KeyDef& k = other.key_def(key);
  if (values.size() + left_fields.size() + after.size() > k.parts.size())
    rt::fault("join through " + k.name + " names more values and fields than the key has");
  JoinDef j{&other, left, {}, {}, inner};
  const int table = static_cast<int>(joins_.size()) + 1;
  for (std::size_t i = 0; i < values.size(); ++i)
    j.on.push_back(data::Condition{table, k.parts[i].field, data::Condition::Op::Eq, values[i], k.nocase()});
  const TableDef& left_def = table_def(left);
  for (std::size_t i = 0; i < left_fields.size(); ++i) {
    j.left_fields.push_back(field_index(left_def, left_fields[i]));
    j.right_fields.push_back(k.parts[values.size() + i].field);
  }
  const std::size_t after_from = values.size() + left_fields.size();
  for (std::size_t i = 0; i < after.size(); ++i)
    j.on.push_back(
        data::Condition{table, k.parts[after_from + i].field, data::Condition::Op::Eq, after[i], k.nocase()});
  carried_.reset();
  joins_.push_back(std::move(j));
  return table;
}

void View::order(const Key* key) {
  carried_.reset();
  through_.reset();
  key_ = key ? &primary_.key_def(*key) : nullptr;
  order_.clear();
  range_.clear();
}

void View::order(const KeyDef* key) {
  if (key && (key->index < 0 || key->index >= static_cast<int>(primary_.def().keys.size()) ||
              &primary_.def().keys[static_cast<std::size_t>(key->index)] != key))
    rt::fault("view orders by " + key->name + ", which is no key of " + std::string(primary_.def().label()));
  carried_.reset();
  through_.reset();
  key_ = key;
  order_.clear();
  range_.clear();
}

void View::order(std::vector<data::OrderPart> parts) {
  const TableDef& def = primary_.def();
  for (const data::OrderPart& p : parts) {
    std::vector<int> fields = p.negated_when;
    fields.push_back(p.field);
    for (const int f : fields)
      if (f < 0 || f >= static_cast<int>(def.fields.size()))
        rt::fault("view orders by field " + std::to_string(f + 1) + ", which " + std::string(def.label()) +
                  " does not have");
  }
  carried_.reset();
  through_.reset();
  key_ = nullptr;
  order_ = std::move(parts);
  range_.clear();
}

void View::range(int components) {
  carried_.reset();
  range_.clear();
  if (!key_) return;
  int n = std::min(components, static_cast<int>(key_->parts.size()));
  for (int i = 0; i < n; ++i) {
    int f = key_->parts[static_cast<std::size_t>(i)].field;
    range_.push_back(data::equal_to(0, f, primary_.buffer().field(f + 1), key_->nocase()));
  }
}

void View::filter(data::Condition condition) {
  carried_.reset();
  conditions_.push_back(std::move(condition));
}

void View::filter(int table, std::string_view field, data::Condition::Op op, Value value, bool nocase) {
  data::Condition c;
  c.table = table;
  c.field = field_index(table_def(table), field);
  c.op = op;
  c.value = std::move(value);
  c.nocase = nocase;
  carried_.reset();
  conditions_.push_back(std::move(c));
}

void View::filter(std::function<bool()> predicate) {
  carried_.reset();
  predicate_ = std::move(predicate);
}

void View::filter(const Filter& f) {
  carried_.reset();
  Filter::Applied a = f.apply([this](const FieldBase& field) { return table_of(field); });
  filtered_ = std::move(a.conditions);
  groups_ = std::move(a.groups);
}

void View::clear_filter() {
  carried_.reset();
  range_.clear();
  conditions_.clear();
  filtered_.clear();
  groups_.clear();
  predicate_ = nullptr;
}

void View::fields(const std::vector<const FieldBase*>& wanted) {
  carried_.reset();
  wanted_.assign(joins_.size() + 1, {});
  for (const FieldBase* f : wanted) {
    const int table = table_of(*f);
    if (table < 0) rt::fault("view reads field " + std::string(f->name()) + ", which is of none of its tables");
    wanted_[static_cast<std::size_t>(table)].push_back(f->number() - 1);
  }
}

std::vector<int> View::fields_read(int table) const {
  if (static_cast<std::size_t>(table) >= wanted_.size() || wanted_[static_cast<std::size_t>(table)].empty())
    return {};
  std::vector<int> out = wanted_[static_cast<std::size_t>(table)];
  auto compared = [&](const data::Condition& c) {
    if (c.table == table) out.push_back(c.field);
  };
  for (const auto* list : {&range_, &conditions_, &filtered_})
    for (const data::Condition& c : *list) compared(c);
  for (const auto& group : groups_)
    for (const auto& alternative : group)
      for (const data::Condition& c : alternative) compared(c);
  for (const JoinDef& j : joins_)
    if (j.left == table) out.insert(out.end(), j.left_fields.begin(), j.left_fields.end());
  if (table == 0) {
    // A page goes on from the order's values in its last row.
    if (key_)
      for (const KeyPartDef& p : key_->parts) out.push_back(p.field);
    for (const data::OrderPart& p : order_) {
      out.push_back(p.field);
      out.insert(out.end(), p.negated_when.begin(), p.negated_when.end());
    }
  } else {
    const JoinDef& j = joins_[static_cast<std::size_t>(table - 1)];
    out.insert(out.end(), j.right_fields.begin(), j.right_fields.end());
    // The record a row joins is where an order through its table goes on from.
    if (through_ && through_->table == table)
      for (const KeyPartDef& p : through_->outer->parts) out.push_back(p.field);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<data::Condition> View::conditions() const {
  std::vector<data::Condition> out = range_;
  out.insert(out.end(), conditions_.begin(), conditions_.end());
  out.insert(out.end(), filtered_.begin(), filtered_.end());
  return out;
}

const std::vector<int>& View::join_fields(int table) const {
  return joins_.at(static_cast<std::size_t>(table - 1)).left_fields;
}

int View::join_left(int table) const { return joins_.at(static_cast<std::size_t>(table - 1)).left; }

int View::table_of(const FieldBase& field) const {
  if (&field.record() == &primary_.buffer()) return 0;
  for (std::size_t j = 0; j < joins_.size(); ++j)
    if (&field.record() == &joins_[j].file->buffer()) return static_cast<int>(j) + 1;
  return -1;
}

Status View::open() {
  if (Status st = primary_.try_open(); st != Status::Ok) return st;
  for (std::size_t i = 0; i < joins_.size(); ++i) {
    if (Status st = joins_[i].file->try_open(); st != Status::Ok) {
      for (std::size_t j = 0; j < i; ++j) joins_[j].file->close();
      primary_.close();
      return st;
    }
  }
  return Status::Ok;
}

void View::close() {
  carried_.reset();
  if (data::TableStore* table = primary_.table_store()) table->drop_read_ahead();
  for (auto it = joins_.rbegin(); it != joins_.rend(); ++it) it->file->close();
  primary_.close();
}

namespace {

bool is_pattern(const data::Condition& c) { return c.op == data::Condition::Op::Matches; }

// What the store is asked of a condition, added to `out`: for a pattern each plain piece every
// match holds (nothing where none is known, which it answers by true), every other condition
// as it stands. False when nothing was added.
bool store_form(const data::Condition& c, std::vector<data::Condition>& out) {
  const std::size_t before = out.size();
  if (!is_pattern(c)) {
    // The same test twice (a list's own "expired" switch and a filter that says the same) is
    // asked once: the store tests each on every row it reads.
    const bool asked = std::any_of(out.begin(), out.end(), [&](const data::Condition& o) {
      return o.table == c.table && o.field == c.field && o.op == c.op && o.nocase == c.nocase && o.value == c.value;
    });
    if (!asked) out.push_back(c);
    return true;
  }
  const auto* text = std::get_if<std::string>(&c.value);
  if (text == nullptr) return false;
  const rt::TextPattern& pattern = rt::text_pattern(*text);
  const std::vector<std::string>& pieces = pattern.required_pieces();
  for (const std::string& piece : pieces) {
    data::Condition asked = c;
    asked.op = data::Condition::Op::Contains;
    asked.value = piece;
    asked.nocase = true;
    out.push_back(std::move(asked));
  }
  // The pieces in their order leave out the rows that hold them the other way round or away
  // from an anchor, which would otherwise be read only to be sifted out here.
  if (c.nocase && !pattern.required_like().empty()) {
    data::Condition asked = c;
    asked.op = data::Condition::Op::Like;
    asked.value = pattern.required_like();
    out.push_back(std::move(asked));
  }
  return out.size() > before;
}

}  // namespace

bool View::sifts_patterns() const {
  return std::any_of(conditions_.begin(), conditions_.end(), is_pattern) ||
         std::any_of(filtered_.begin(), filtered_.end(), is_pattern);
}

bool View::accept(int raw_index) {
  auto i = static_cast<std::size_t>(raw_index);
  // The ANDed patterns, which the store was asked only a piece of.
  auto row_meets = [&](const data::Condition& c) {
    return data::meets(c, c.table == 0 ? *raw_.rows[i] : *raw_.joined[static_cast<std::size_t>(c.table - 1)][i]);
  };
  for (const auto* list : {&conditions_, &filtered_})
    for (const data::Condition& c : *list)
      if (is_pattern(c) && !row_meets(c)) return false;
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    if (g < value_sets_.size() && value_sets_[g]) {
      const ValueSet& set = *value_sets_[g];
      const Record& r = set.table == 0 ? *raw_.rows[i] : *raw_.joined[static_cast<std::size_t>(set.table - 1)][i];
      if (!set.holds(r.field(set.field + 1))) return false;
      continue;
    }
    const auto& group = groups_[g];
    const bool met = std::any_of(group.begin(), group.end(), [&](const std::vector<data::Condition>& alt) {
      return std::all_of(alt.begin(), alt.end(), [&](const data::Condition& c) {
        return data::meets(c, c.table == 0 ? *raw_.rows[i] : *raw_.joined[static_cast<std::size_t>(c.table - 1)][i]);
      });
    });
    if (!met) return false;
  }
  if (!predicate_) return true;
  primary_.buffer().copy_from(*raw_.rows[i]);
  for (std::size_t j = 0; j < joins_.size(); ++j) joins_[j].file->buffer().copy_from(*raw_.joined[j][i]);
  return predicate_();
}

void View::append(int raw_index) {
  auto i = static_cast<std::size_t>(raw_index);
  if (static_cast<std::size_t>(count_) == items_.size()) items_.emplace_back();
  Item& item = items_[static_cast<std::size_t>(count_)];
  item.id = raw_.ids[i];
  if (count_ == 0) lent_held_ = false;
  // A row lent before and let go by its positions is written again (a list lends every row
  // of the page it shows); one a position still holds is never written again.
  if (item.row && item.row.use_count() > 1) item.row.reset();
  if (!item.row && !item.own) item.row = unshared_row();
  // Else the page's own record becomes the item's, not copied, where it is of the table's own
  // class; the item gives it back to the page before the next read (give_back).
  std::unique_ptr<Record>& row = raw_.rows[i];
  Record* into = item.row ? item.row.get() : item.own.get();
  if (into == nullptr && &row->def() == &primary_.buffer().def()) {
    item.own = std::move(row);
  } else if (into == nullptr) {
    item.own = primary_.buffer().make();
    into = item.own.get();
  }
  if (into != nullptr) {
    into->copy_from(*row);
    into->set_read_mark(row->read_mark());
  }
  item.joined.resize(joins_.size());
  item.joined_ids.assign(joins_.size(), 0);
  // The joined records go to the item as read, never copied, and back to the page before the
  // next read (give_back). Only collect() reads the page after it, and only its primary rows
  // (the last one, if it is still the page's).
  for (std::size_t j = 0; j < joins_.size(); ++j) {
    std::unique_ptr<Record>& read = raw_.joined[j][i];
    const Record& buffer = joins_[j].file->buffer();
    if (!item.joined[j] && &read->def() == &buffer.def()) {
      item.joined[j] = std::move(read);
    } else if (item.joined[j] && &read->def() == &item.joined[j]->def()) {
      std::swap(item.joined[j], read);
    } else {
      if (!item.joined[j]) item.joined[j] = buffer.make();
      item.joined[j]->copy_from(*read);
      item.joined[j]->set_read_mark(read->read_mark());
    }
    if (j < raw_.joined_ids.size() && i < raw_.joined_ids[j].size()) item.joined_ids[j] = raw_.joined_ids[j][i];
  }
  ++count_;
}

void View::give_back() {
  // Each record into the first empty slot of its list, or after the last.
  // A read fills the slots it empties again with records of its own, so the page may already
  // hold a record for every row it can read: one more beyond a page's worth is let go, or a long
  // walk would add a page of records at every page it turns.
  const std::size_t room = items_.size();
  const auto put = [room](std::vector<std::unique_ptr<Record>>& slots, std::size_t& from, std::unique_ptr<Record> record) {
    while (from < slots.size() && slots[from]) ++from;
    if (from < slots.size()) slots[from] = std::move(record);
    else if (slots.size() < room) slots.push_back(std::move(record));
  };
  if (raw_.joined.size() < joins_.size()) raw_.joined.resize(joins_.size());
  std::size_t row_slot = 0;
  std::vector<std::size_t> joined_slot(joins_.size(), 0);
  for (std::size_t k = static_cast<std::size_t>(count_); k < items_.size(); ++k) {
    Item& item = items_[k];
    if (item.own) put(raw_.rows, row_slot, std::move(item.own));
    for (std::size_t j = 0; j < item.joined.size() && j < joins_.size(); ++j)
      if (item.joined[j]) put(raw_.joined[j], joined_slot[j], std::move(item.joined[j]));
  }
}

std::shared_ptr<Record> View::unshared_row() {
  if (lent_held_) return nullptr;
  for (auto it = lent_.begin(); it != lent_.end(); ++it)
    if (it->use_count() == 1) {
      std::shared_ptr<Record> row = std::move(*it);
      lent_.erase(it);
      return row;
    }
  // Every row lent is still held, and stays so until the read ends: its other rows look no
  // further. The rows stay lent all the same: a list holds the page it shows while it reads the
  // next one, and lets it go after, so that the read after that writes the page before again
  // rather than making new rows (a row of many fields costs more to make than to copy). Only
  // the rows lent last are kept, so that positions kept for long (a caller's list of every row
  // read) do not lengthen every read's look.
  constexpr std::size_t kept = 256;
  lent_held_ = true;
  if (lent_.size() > kept) lent_.erase(lent_.begin(), lent_.end() - static_cast<std::ptrdiff_t>(kept));
  return nullptr;
}

// Appends up to n - count_ rows of the read `spec` describes, reading on past rows the
// predicate or an OR group refuses.
bool View::ValueSet::holds(const FieldBase& f) const {
  if (!text) return std::binary_search(numbers.begin(), numbers.end(), f.get_int());
  const std::string_view value = f.get_text();
  if (!nocase) return std::binary_search(texts.begin(), texts.end(), value, std::less<>());
  if (sort_forms) {
    rt::nocase_sort_key(value, form);
    return std::binary_search(texts.begin(), texts.end(), form);
  }
  return std::binary_search(texts.begin(), texts.end(), value,
                            [](std::string_view a, std::string_view b) { return rt::collate_nocase(a, b) < 0; });
}

void View::make_value_sets() {
  // Below this many values a search in order saves little.
  constexpr std::size_t fewest = 8;
  value_sets_.clear();
  for (const auto& group : groups_) {
    std::optional<ValueSet>& set = value_sets_.emplace_back();
    if (group.size() < fewest || group.front().size() != 1) continue;
    const data::Condition& first = group.front().front();
    const StorageClass storage = table_def(first.table).fields[static_cast<std::size_t>(first.field)].storage;
    if (storage != StorageClass::Text && storage != StorageClass::Integer) continue;
    ValueSet made{.table = first.table, .field = first.field, .nocase = first.nocase, .text = storage == StorageClass::Text};
    // Each alternative an equality of that field as meets() tries it: texts compared byte for
    // byte or with the NOCASE folding, whole numbers as numbers.
    const bool every = std::all_of(group.begin(), group.end(), [&](const std::vector<data::Condition>& alt) {
      if (alt.size() != 1) return false;
      const data::Condition& c = alt.front();
      if (c.op != data::Condition::Op::Eq || c.table != first.table || c.field != first.field) return false;
      if (made.text) {
        const auto* v = std::get_if<std::string>(&c.value);
        if (v == nullptr || c.nocase != first.nocase) return false;
        made.texts.push_back(*v);
        return true;
      }
      const auto* v = std::get_if<std::int64_t>(&c.value);
      if (v == nullptr) return false;
      made.numbers.push_back(*v);
      return true;
    });
    if (!every) continue;
    // A sort form is defined for valid UTF-8 without NUL bytes, which a stored text always is.
    made.sort_forms = made.text && made.nocase && std::all_of(made.texts.begin(), made.texts.end(), [](const std::string& t) {
                        return rt::is_valid_utf8(t) && t.find('\0') == std::string::npos;
                      });
    if (made.sort_forms) {
      for (std::string& t : made.texts) t = rt::nocase_sort_key(t);
      std::sort(made.texts.begin(), made.texts.end());
    } else if (made.text && made.nocase)
      std::sort(made.texts.begin(), made.texts.end(),
                [](const std::string& a, const std::string& b) { return rt::collate_nocase(a, b) < 0; });
    else
      std::sort(made.texts.begin(), made.texts.end());
    std::sort(made.numbers.begin(), made.numbers.end());
    set = std::move(made);
  }
}

Status View::collect(data::ReadSpec& spec, int n) {
  data::TableStore* table = primary_.table_store();
  if (!table) return Status::NotOpen;
  make_value_sets();
  // Rows the predicate or an OR group refuses are read past, so read a little more than asked.
  const bool sifting = predicate_ || !groups_.empty() || sifts_patterns();
  spec.limit = sifting ? std::max(n - count_, 16) : n - count_;
  // A sifted page ends at the row that fills it, where the walk goes on from, which is the last
  // row the store read only where no row before it was refused: the read after a page that
  // refused rows is not sent ahead, since it would likely go on from elsewhere.
  if (sifting && refused_) spec.read_ahead = 0;
  bool refused = false;
  std::vector<std::unique_ptr<Record>> saved;
  if (predicate_) {
    saved.push_back(primary_.buffer().clone());
    for (const JoinDef& j : joins_) saved.push_back(j.file->buffer().clone());
  }
  Status st = Status::Ok;
  give_back();
  for (;;) {
    raw_.count = 0;
    st = table->read(spec, raw_);
    if (st != Status::Ok) break;
    for (int i = 0; i < raw_.count && count_ < n; ++i) {
      if (!sifting || accept(i)) append(i);
      else refused = true;
    }
    if (count_ >= n || raw_.count < spec.limit) break;
    // A search that finds little reads on in larger steps, so that a rare text costs a few
    // reads of the store rather than one per handful of rows.
    if (sifting) spec.limit = std::min(spec.limit * 2, 1024);
    auto last = static_cast<std::size_t>(raw_.count - 1);
    // The last row read went to the last item where the page gave it up (append()).
    cursor_->copy_from(raw_.rows[last] ? *raw_.rows[last] : items_[static_cast<std::size_t>(count_ - 1)].record());
    spec.from = cursor_.get();
    spec.from_row = raw_.ids[last];
    spec.inclusive = false;
  }
  if (predicate_) {
    primary_.buffer().copy_from(*saved[0]);
    for (std::size_t j = 0; j < joins_.size(); ++j) joins_[j].file->buffer().copy_from(*saved[j + 1]);
  }
  refused_ = refused;
  return st;
}

Status View::base_spec(data::ReadSpec& spec) const {
  spec.conditions = range_;
  spec.conditions.insert(spec.conditions.end(), slice_.begin(), slice_.end());
  for (const auto* list : {&conditions_, &filtered_})
    for (const data::Condition& c : *list) store_form(c, spec.conditions);
  // The store asks the OR groups as well where it can; the rows are sifted all the same. A
  // group with an alternative the store can only answer by true is left to the sifting.
  spec.any.clear();
  for (const auto& group : groups_) {
    std::vector<std::vector<data::Condition>> alternatives;
    bool always = false;
    for (const auto& alternative : group) {
      std::vector<data::Condition> conditions;
      for (const data::Condition& c : alternative) store_form(c, conditions);
      if (conditions.empty()) always = true;
      alternatives.push_back(std::move(conditions));
    }
    if (!always) spec.any.push_back(std::move(alternatives));
  }
  for (std::size_t i = 0; i < joins_.size(); ++i) {
    const JoinDef& j = joins_[i];
    data::TableStore* other = j.file->table_store();
    if (!other) return Status::NotOpen;
    spec.joins.push_back(
        {other, j.left, j.left_fields, j.right_fields, j.inner, fields_read(static_cast<int>(i) + 1), j.on});
  }
  spec.fields = fields_read(0);
  return Status::Ok;
}

Status View::sum(const FieldBase& field, std::int64_t& scaled) {
  scaled = 0;
  if (!joins_.empty() || predicate_ || !groups_.empty() || sifts_patterns() || through_ || table_of(field) != 0)
    return Status::StoreError;
  data::TableStore* store = primary_.table_store();
  if (!store) return Status::NotOpen;
  data::ReadSpec spec;
  if (Status st = base_spec(spec); st != Status::Ok) return st;
  // The sum reads the field it sums, whatever the rows show, and no other, so that a key
  // carrying it answers from its index alone.
  spec.fields = {field.number() - 1};
  spec.key = key_;
  spec.order = order_;
  return store->sum(spec, field.number() - 1, scaled);
}

Status View::read(const Record* from, data::RowId from_row, bool inclusive, bool backward, int n) {
  count_ = 0;
  const int ahead = std::exchange(read_ahead_, 0);
  std::optional<Carried> carried = std::exchange(carried_, std::nullopt);
  if (n <= 0) return Status::Ok;
  if (through_) return read_through(from, from_row, inclusive, backward, n, ahead, carried);
  data::ReadSpec spec;
  if (Status st = base_spec(spec); st != Status::Ok) return st;
  spec.key = key_;
  spec.order = order_;
  spec.backward = backward;
  spec.from = from;
  spec.from_row = from ? from_row : 0;
  spec.inclusive = inclusive;
  spec.read_ahead = ahead;
  if (Status st = collect(spec, n); st != Status::Ok) {
    count_ = 0;
    return st;
  }
  if (backward) std::reverse(items_.begin(), items_.begin() + count_);
  return Status::Ok;
}

void View::order_through(int table, const KeyDef& outer, const KeyDef& inner, int skip) {
  const JoinDef& j = joins_.at(static_cast<std::size_t>(table - 1));
  if (j.left != 0) rt::fault("a view sorts only through a table joined to its primary one");
  const auto& parts = inner.parts;
  if (skip < 0 || parts.size() < static_cast<std::size_t>(skip) + j.left_fields.size())
    rt::fault("key " + inner.name + " does not hold the fields of the join");
  for (std::size_t i = 0; i < j.left_fields.size(); ++i)
    if (parts[static_cast<std::size_t>(skip) + i].field != j.left_fields[i])
      rt::fault("key " + inner.name + " does not hold the fields of the join after its fixed components");
  key_ = &inner;
  order_.clear();
  range_.clear();
  through_ = Through{table, &outer, &inner, skip};
  group_rows_ = 0;
  whole_rows_ = whole_groups_ = open_run_ = 0;
  group_places_.clear();
  through_at_.reset();
  carried_.reset();
}

// The rows come group by group: first those whose link is blank, then those of each record of
// the joined table in its key's order, each group in the primary's key order. A position
// names its group through its link's values.
Status View::read_through(const Record* from, data::RowId from_row, bool inclusive, bool backward, int n,
                          int ahead, std::optional<Carried>& carried) {
  const Through& t = *through_;
  const JoinDef& j = joins_[static_cast<std::size_t>(t.table - 1)];
  data::TableStore* lookup = j.file->table_store();
  if (!lookup || !primary_.table_store()) return Status::NotOpen;
  const TableDef& joined_def = j.file->def();
  const FieldDef& link_def = primary_.def().fields[static_cast<std::size_t>(j.left_fields.front())];
  const bool batched = j.left_fields.size() == 1 && link_def.storage == StorageClass::Integer && link_def.decimals == 0;
  // A walk on a data server reads its groups in runs sized for its pages (below).
  const bool carry = batched && !backward && ahead > 0 && reads_over_network();
  // The page goes on where the walk's last page ended, within a run of groups whose read filled it.
  const bool carried_on = carry && carried && from && !inclusive && from_row == carried->row;

  // The joined table's own reads only find the groups: they need its key's fields, the link's
  // and those its conditions compare, not the whole of a wide record.
  std::vector<int> group_fields(j.right_fields.begin(), j.right_fields.end());
  for (const KeyPartDef& p : t.outer->parts) group_fields.push_back(p.field);
  for (const auto* list : {&conditions_, &filtered_})
    for (const data::Condition& c : *list)
      if (c.table == t.table) group_fields.push_back(c.field);
  std::sort(group_fields.begin(), group_fields.end());
  group_fields.erase(std::unique(group_fields.begin(), group_fields.end()), group_fields.end());

  // Kept from read to read: made anew, the two buffers of wide tables cost every page some
  // 23,000 instructions (a customer's 17,000), a fortieth of a page of invoices.
  if (!through_link_) through_link_ = primary_.buffer().make();
  if (!through_at_) through_at_ = j.file->buffer().make();
  Record* const link = through_link_.get();  // the primary's link fields of a group
  Record* const at = through_at_.get();      // the group's joined record, once copied in
  data::RowId at_row = 0;  // 0: the blank group
  bool in_blank = true;
  // A group's rows, from the position where it is the position's group; with `on`, the groups
  // after it in the same read (ReadSpec::Through::group).
  auto group = [&](const Record* link_values, const Record* start, data::RowId start_row, bool start_inclusive,
                   bool on = false) -> Status {
    data::ReadSpec spec;
    if (Status st = base_spec(spec); st != Status::Ok) return st;
    spec.key = t.inner;
    spec.backward = backward;
    for (int f : j.left_fields) {
      if (link_values) spec.conditions.push_back(data::equal_to(0, f, link_values->field(f + 1), t.inner->nocase()));
      else {
        std::unique_ptr<Record> blank = primary_.buffer().make();
        spec.conditions.push_back(data::equal_to(0, f, blank->field(f + 1), t.inner->nocase()));
      }
    }
    spec.from = start;
    spec.from_row = start ? start_row : 0;
    spec.inclusive = start_inclusive;
    if (on) spec.through = {.join = t.table, .key = t.outer, .group = static_cast<int>(j.left_fields.size())};
    return collect(spec, n);
  };
  // A store that reads in the joined table's order itself gives the groups after `at` in one
  // statement, as many rows as the page still takes, whatever the numbers of the records (a
  // customer's orders after another's): not where the rows read are sifted here, which would
  // read on from a row inside a group. A walk (a report's) keeps to the runs below, whose reads
  // on a data server are sent ahead of the page that takes them.
  const bool one_way = std::all_of(t.outer->parts.begin(), t.outer->parts.end(), [&](const KeyPartDef& p) {
    return p.descending == t.outer->parts.front().descending;
  });
  const bool in_one_read = ahead == 0 && lookup->reads_through() && primary_.table_store()->reads_through() &&
                           j.on.empty() && one_way && !predicate_ && groups_.empty() && !sifts_patterns();
  // A page down from a row whose link is one whole number reads the rest of its group and the
  // groups after it together, where the store can: one statement where a page past the group
  // took two (the group's rest, then the others after the record its rows brought along). Where
  // the groups have been longer than a page, only the page expected to reach its group's end
  // (the rows of the group up to the position against the groups' average length): the others
  // stay within the group, and the larger statement cost such a page more than the round trip
  // it saves (0.2 ms against the rest of the group alone, fifty invoices a customer, a server on
  // the same machine).
  const bool groups_noted = in_one_read && batched && !backward && !carried_on &&
                            lookup->reads_through_from_row() && primary_.table_store()->reads_through_from_row();
  const bool from_row_once = groups_noted && from;
  // The rows of the position's group up to it, where a page down before read the group from its
  // first row; -1 where none did.
  std::int64_t into_group = -1;
  if (from_row_once)
    for (const auto& [row, place] : group_places_)
      if (row == from_row) {
        into_group = inclusive ? place - 1 : place;
        break;
      }
  const bool ends_group = whole_groups_ > 0 && into_group >= 0 && whole_rows_ < (into_group + n) * whole_groups_;
  const bool from_row_in_one_read =
      from_row_once && (whole_groups_ > 0 ? whole_rows_ < whole_groups_ * n || ends_group : open_run_ < n);
  // Counted after each such page, whichever way it read: a group read from its first row to its
  // last, within the page or from a page before, or the rows of one whose start or end lies
  // outside what was read. The first page from the top only notes where its rows stand.
  auto note_groups = [&] {
    if (!groups_noted) return;
    const int link_field = j.left_fields.front() + 1;
    std::int64_t previous = from ? from->field(link_field).get_int() : 0;
    std::int64_t run = 0;
    // The rows of the current group so far, -1 where its first row was not read.
    std::int64_t in_group = from ? into_group : 0;
    group_places_.clear();
    for (int i = 0; i < count_; ++i) {
      const Item& item = items_[static_cast<std::size_t>(i)];
      const std::int64_t value = item.record().field(link_field).get_int();
      if ((i > 0 || from) && value != previous) {
        if (from) {
          if (in_group >= 0) {
            whole_rows_ += in_group;
            ++whole_groups_;
          } else {
            open_run_ = std::max(open_run_, run);
          }
        }
        run = 0;
        in_group = 0;
      }
      ++run;
      if (in_group >= 0) ++in_group;
      previous = value;
      group_places_.emplace_back(item.id, in_group);
    }
    if (from) open_run_ = std::max(open_run_, run);
  };
  // The rest of the position's group is read first: a page it fills (most pages, where groups
  // are larger than a page) is one read, as in a key's own order, and needs neither the
  // position's joined record nor the next ones. Its rows bring that record with them, where
  // the page goes on past the group.
  bool lead_read = false;
  if (from && !carried_on) {
    for (int f : j.left_fields) link->field(f + 1).copy_from(from->field(f + 1));
    bool link_blank = true;
    for (int f : j.left_fields) link_blank = link_blank && link->field(f + 1).is_blank();
    if (!link_blank) {
      if (Status st = group(link, from, from_row, inclusive, from_row_in_one_read); st != Status::Ok) {
        count_ = 0;
        return st;
      }
      const auto joined = static_cast<std::size_t>(t.table - 1);
      const bool found = count_ > 0 && items_[0].joined_ids[joined] != 0;
      if (count_ > 0 && !found) {
        // A link that finds no record (or a store that does not say): as without this read.
        count_ = 0;
      } else if (count_ >= n || from_row_in_one_read) {
        // The read together (from_row_in_one_read) holds every row to the page's end: none
        // after a link that finds no record, whose position stands after every row.
        note_groups();
        if (backward) std::reverse(items_.begin(), items_.begin() + count_);
        return Status::Ok;
      } else {
        lead_read = true;
        if (found) {
          at->copy_from(*items_[0].joined[joined]);
          at_row = items_[0].joined_ids[joined];
          in_blank = false;
        }
      }
    }
  }
  if (from && !carried_on && !(lead_read && !in_blank)) {
    // The joined record the position's link finds.
    data::ReadSpec find;
    // Matched as the join matches: through the joined table's key on those fields.
    bool nocase = false;
    for (const KeyDef& k : joined_def.keys)
      if (k.parts.size() >= j.right_fields.size() && k.parts.front().field == j.right_fields.front()) {
        nocase = k.nocase();
        break;
      }
    for (std::size_t i = 0; i < j.left_fields.size(); ++i)
      find.conditions.push_back(data::equal_to(0, j.right_fields[i], from->field(j.left_fields[i] + 1), nocase));
    find.limit = 1;
    find.fields = group_fields;
    data::Page page;
    if (Status st = lookup->read(find, page); st != Status::Ok) return st;
    if (page.count > 0) {
      at->copy_from(*page.rows[0]);
      at_row = page.ids[0];
      in_blank = false;
    } else {
      bool blank = true;
      for (int f : j.left_fields) blank = blank && from->field(f + 1).is_blank();
      // A link that finds no record has no place in this order: such a position stands
      // after every row.
      if (!blank) {
        if (!backward) return Status::Ok;
        from = nullptr;
      }
    }
  }
  // The groups of several joined records come in one read where the link is one whole number
  // (an entry's ID, a customer's number): the rows whose link is one of a run of the records'
  // values, in the primary's key order. That order is the groups' order as long as the values
  // rise (fall) with it, so a run ends where they do not; a run of one is a group's own read.
  // A read per group would cost a round trip per group on a server.
  const bool rising = t.inner->parts[static_cast<std::size_t>(t.skip)].descending == backward;
  // The joined records are read this many at a time; a run holds those of one read and the
  // position's group before them.
  constexpr int groups_per_read = 16;
  std::size_t run_batch = groups_per_read + 1;
  // A walk on a data server (carry) reads as many groups at a time as its page and the next
  // few take, each read of the joined records one run whose values go as one list, however
  // many: a statement is a round trip there. The run's read that fills the page tells the store
  // its next rows, which the next page asks first (Carried). On the embedded store, and for a
  // list's pages, a run stays as above.
  constexpr int max_groups_per_read = 256;
  // How many of the next pages a run is sized for (carry): each further page of it is a read sent
  // ahead, where a new run costs two reads waited for (its joined records and its first rows).
  constexpr int pages_carried = 3;
  // The run whose read filled the page (carry).
  std::vector<std::int64_t> filled_by;
  std::vector<std::int64_t> run;
  // Where the first run starts: within the position's group, which leads it.
  const Record* run_start = nullptr;
  data::RowId run_start_row = 0;
  bool run_inclusive = true;
  int unread = 0;  // records whose groups the page did not need
  auto read_run = [&]() -> Status {
    if (run.empty() || count_ >= n) {
      unread += static_cast<int>(run.size());
      run.clear();
      return Status::Ok;
    }
    const int f = j.left_fields.front();
    // The run's values, asked of the store and sifted as an OR group is, for this read only.
    struct Sifted {
      explicit Sifted(std::vector<std::vector<std::vector<data::Condition>>>& g) : groups(g) {}
      Sifted(const Sifted&) = delete;
      Sifted& operator=(const Sifted&) = delete;
      ~Sifted() { groups.pop_back(); }
      std::vector<std::vector<std::vector<data::Condition>>>& groups;
    };
    std::vector<std::vector<data::Condition>> members;
    data::ReadSpec spec;
    std::optional<Sifted> sifted;
    // Padded with its last value, so that every run asks the same statement of the store (a
    // store that asks the values as one list asks the same for any number of them, so a walk's
    // run on the data server goes as it is).
    const std::size_t asked = carry ? run.size() : run_batch;
    if (run.size() > 1) {
      for (std::size_t i = 0; i < asked; ++i)
        members.push_back({data::Condition{0, f, data::Condition::Op::Eq, run[std::min(i, run.size() - 1)], false}});
      groups_.push_back(std::move(members));
      sifted.emplace(groups_);
    }
    if (Status st = base_spec(spec); st != Status::Ok) return st;
    if (run.size() == 1) {
      spec.conditions.push_back(data::Condition{0, f, data::Condition::Op::Eq, run.front(), false});
    } else {
      // The range of the run's values lets the store walk the key from its first to its last.
      const auto [low, high] = std::minmax_element(run.begin(), run.end());
      spec.conditions.push_back(data::Condition{0, f, data::Condition::Op::Ge, *low, false});
      spec.conditions.push_back(data::Condition{0, f, data::Condition::Op::Le, *high, false});
    }
    spec.key = t.inner;
    spec.backward = backward;
    spec.from = run_start;
    spec.from_row = run_start ? run_start_row : 0;
    spec.inclusive = run_start ? run_inclusive : true;
    // A read that fills the page tells the store the next page's, from the page's last row; not
    // where it reads past the page's end (the least a sifted read asks, collect).
    if (carry && n - count_ >= 16) spec.read_ahead = ahead;
    run_start = nullptr;
    const int before = count_;
    const Status st = collect(spec, n);
    if (st == Status::Ok && carry && count_ >= n && count_ - before == spec.limit) filled_by = run;
    run.clear();
    return st;
  };
  // The embedded store walks every row between a run's first value and its last, so a run
  // holds only values that lie close together (an entry's lines beside the next entry's):
  // customers in the order of their names have numbers far apart, and a range over them would
  // walk the orders of every customer in between, a page costing the whole table's share.
  constexpr std::uint64_t spread_per_value = 4;
  auto add_to_run = [&](std::int64_t value) -> Status {
    if (!run.empty()) {
      const bool in_order = rising ? value > run.back() : value < run.back();
      const std::uint64_t span = rising ? static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(run.front())
                                        : static_cast<std::uint64_t>(run.front()) - static_cast<std::uint64_t>(value);
      if (!in_order || (!carry && span >= spread_per_value * (run.size() + 1)))
        if (Status st = read_run(); st != Status::Ok) return st;
    }
    run.push_back(value);
    return run.size() == run_batch ? read_run() : Status::Ok;
  };
  // The joined records after (before) `at`, a few at a time, each a group; `lead`, the rest of
  // the position's group, comes first.
  auto groups_after = [&](bool lead) -> Status {
    if (in_one_read) {
      if (lead)
        if (Status st = group(link, from, from_row, inclusive); st != Status::Ok) return st;
      if (count_ >= n) return Status::Ok;
      data::ReadSpec spec;
      if (Status st = base_spec(spec); st != Status::Ok) return st;
      spec.key = t.inner;
      spec.backward = backward;
      spec.through = {t.table, t.outer, in_blank ? nullptr : at, in_blank ? 0 : at_row};
      return collect(spec, n);
    }
    if (lead) {
      if (!batched) {
        if (Status st = group(link, from, from_row, inclusive); st != Status::Ok) return st;
      } else {
        run.push_back(link->field(j.left_fields.front() + 1).get_int());
        run_start = from;
        run_start_row = from_row;
        run_inclusive = inclusive;
      }
    }
    data::ReadSpec spec;
    spec.key = t.outer;
    spec.backward = backward;
    // As the store can ask them: a pattern by its pieces, the groups' rows then sifted by it.
    for (const auto* list : {&conditions_, &filtered_})
      for (const data::Condition& c : *list)
        if (c.table == t.table) store_form(data::Condition{0, c.field, c.op, c.value, c.nocase}, spec.conditions);
    std::unique_ptr<Record> next = j.file->buffer().make();
    bool started = !in_blank;
    if (started) next->copy_from(*at);
    data::RowId next_row = at_row;
    // The first read asks for about as many records as the rest of the page takes, by the rows
    // a group gave the last read: a page within a few customers' orders costs the reading of
    // those few (on the embedded store a read of sixteen names, from a wide table, cost as
    // much as a page's orders half over). Those after it read the full number.
    spec.limit = groups_per_read;
    if (group_rows_ > 0)
      spec.limit = std::clamp(static_cast<int>(std::ceil((n - count_) / group_rows_)) + 1, 2, groups_per_read);
    // The groups for the rest of the page and the next pages' rows (carry).
    auto size_for_walk = [&] {
      if (!carry || group_rows_ <= 0) return;
      spec.limit = std::clamp(static_cast<int>(std::ceil((n - count_ + pages_carried * ahead) / group_rows_)) + 1, 2,
                              max_groups_per_read);
      run_batch = static_cast<std::size_t>(spec.limit) + 1;
    };
    size_for_walk();
    const int rows_before = count_;
    int groups = lead ? 1 : 0;
    spec.fields = group_fields;
    data::Page page;
    while (count_ < n) {
      spec.from = started ? next.get() : nullptr;
      spec.from_row = started ? next_row : 0;
      spec.inclusive = !started;
      page.count = 0;
      if (Status st = lookup->read(spec, page); st != Status::Ok) return st;
      for (int i = 0; i < page.count && count_ < n; ++i) {
        for (std::size_t k = 0; k < j.left_fields.size(); ++k)
          data::assign_value(link->field(j.left_fields[k] + 1), page.rows[static_cast<std::size_t>(i)]->field(j.right_fields[k] + 1));
        // A blank code has its place in the blank group.
        bool blank = true;
        for (int f : j.left_fields) blank = blank && link->field(f + 1).is_blank();
        if (blank) continue;
        ++groups;
        if (Status st = batched ? add_to_run(link->field(j.left_fields.front() + 1).get_int())
                                : group(link, nullptr, 0, true);
            st != Status::Ok)
          return st;
      }
      // The page's groups are read before the next page of records, which they may make needless.
      if (Status st = read_run(); st != Status::Ok) return st;
      // A run that filled the page and ended with this read's last record is carried to the
      // next page, which goes on from that record.
      if (!filled_by.empty()) {
        const Record& last = *page.rows[static_cast<std::size_t>(page.count - 1)];
        const FieldBase& value = last.field(j.right_fields.front() + 1);
        if (!value.is_blank() && value.get_int() == filled_by.back()) {
          carried_ = Carried{items_[static_cast<std::size_t>(count_ - 1)].id, std::move(filled_by), last.clone(),
                             page.ids[static_cast<std::size_t>(page.count - 1)], page.count < spec.limit};
        }
        filled_by.clear();
      }
      if (page.count < spec.limit) break;
      next->copy_from(*page.rows[static_cast<std::size_t>(page.count - 1)]);
      next_row = page.ids[static_cast<std::size_t>(page.count - 1)];
      started = true;
      spec.limit = groups_per_read;
      size_for_walk();
    }
    const Status st = read_run();
    if (st != Status::Ok || count_ <= rows_before) return st;
    if (carry) {
      // The run that filled the page was read in part: the groups are those its rows came from.
      const int link_field = j.left_fields.front() + 1;
      int seen = 0;
      std::int64_t previous = 0;
      for (int i = rows_before; i < count_; ++i) {
        const std::int64_t value = items_[static_cast<std::size_t>(i)].record().field(link_field).get_int();
        if (i == rows_before || value != previous) ++seen;
        previous = value;
      }
      group_rows_ = static_cast<double>(count_ - rows_before) / seen;
    } else if (groups > unread) {
      group_rows_ = static_cast<double>(count_ - rows_before) / (groups - unread);
    }
    return st;
  };

  Status st = Status::Ok;
  if (carried_on) {
    // The run's rest (the statement the store may have sent ahead), then the groups after it;
    // a rest that fills this page too is carried on again.
    run = carried->run;
    run_start = from;
    run_start_row = from_row;
    run_inclusive = false;
    st = read_run();
    if (st == Status::Ok && !filled_by.empty()) {
      carried_ = Carried{items_[static_cast<std::size_t>(count_ - 1)].id, std::move(filled_by),
                         std::move(carried->last), carried->last_row, carried->ended};
    } else if (st == Status::Ok && count_ < n && !carried->ended) {
      at->copy_from(*carried->last);
      at_row = carried->last_row;
      in_blank = false;
      st = groups_after(false);
    }
  } else if (!backward) {
    if (in_blank) st = group(nullptr, from, from_row, inclusive);
    if (st == Status::Ok && count_ < n) st = groups_after(!in_blank && from && !lead_read);
  } else {
    if (!in_blank) st = groups_after(from != nullptr && !lead_read);
    else if (!from) st = groups_after(false);
    if (st == Status::Ok && count_ < n) st = group(nullptr, in_blank ? from : nullptr, in_blank ? from_row : 0, inclusive);
  }
  if (st != Status::Ok) {
    count_ = 0;
    return st;
  }
  note_groups();
  if (backward) std::reverse(items_.begin(), items_.begin() + count_);
  return Status::Ok;
}

Status View::first(int n) { return read(nullptr, 0, true, false, n); }
Status View::last(int n) { return read(nullptr, 0, true, true, n); }

Status View::after(const RecordPosition& at, int n) {
  return read(at.values.get(), at.row, false, false, n);
}

Status View::before(const RecordPosition& at, int n) {
  return read(at.values.get(), at.row, false, true, n);
}

Status View::from(const RecordPosition& at, int n) {
  return read(at.values.get(), at.row, true, false, n);
}

Status View::up_to(const RecordPosition& at, int n) {
  return read(at.values.get(), at.row, true, true, n);
}

bool View::reads_over_network() const {
  const data::Connection* server = primary_.connection();
  return server && server->answers_over_network();
}

data::RowId View::id(int i) const { return items_.at(static_cast<std::size_t>(i)).id; }

const Record& View::row(int i) const {
  if (i < 0 || i >= count_) rt::fault<std::out_of_range>("view row " + std::to_string(i));
  return items_[static_cast<std::size_t>(i)].record();
}

const Record& View::joined(int table, int i) const {
  if (i < 0 || i >= count_) rt::fault<std::out_of_range>("view row " + std::to_string(i));
  return *items_[static_cast<std::size_t>(i)].joined.at(static_cast<std::size_t>(table - 1));
}

RecordPosition View::position(int i) const {
  if (i < 0 || i >= count_) rt::fault<std::out_of_range>("view row " + std::to_string(i));
  Item& item = items_[static_cast<std::size_t>(i)];
  // The row itself, not a copy: the view writes a row again only once no position holds it.
  if (item.own) item.row = std::shared_ptr<Record>(std::move(item.own));
  if (item.row.use_count() == 1) lent_.push_back(item.row);
  return {item.id, item.row};
}

RecordPosition View::joined_position(int table, int i) const {
  if (i < 0 || i >= count_) rt::fault<std::out_of_range>("view row " + std::to_string(i));
  const Item& item = items_[static_cast<std::size_t>(i)];
  const auto j = static_cast<std::size_t>(table - 1);
  if (table < 1 || j >= item.joined.size()) rt::fault<std::out_of_range>("view join " + std::to_string(table));
  if (item.joined_ids[j] == 0 || !fields_read(table).empty()) return {};
  // A copy: the joined records are written again with the next page.
  std::shared_ptr<Record> values = item.joined[j]->make();
  values->copy_from(*item.joined[j]);
  values->set_read_mark(item.joined[j]->read_mark());
  return {item.joined_ids[j], std::move(values)};
}

bool View::joined_found(int table, int i) const {
  if (i < 0 || i >= count_) rt::fault<std::out_of_range>("view row " + std::to_string(i));
  return items_[static_cast<std::size_t>(i)].joined_ids.at(static_cast<std::size_t>(table - 1)) != 0;
}

void View::load(int i) {
  if (i < 0 || i >= count_) rt::fault<std::out_of_range>("view row " + std::to_string(i));
  const Item& item = items_[static_cast<std::size_t>(i)];
  primary_.buffer().copy_from(item.record());
  if (wanted_.empty() || wanted_.front().empty()) primary_.set_current(item.id, item.record());
  else primary_.set_current(0, primary_.as_read());  // none: the record as read stays as it was
  for (std::size_t j = 0; j < joins_.size(); ++j) joins_[j].file->buffer().copy_from(*item.joined[j]);
}

ViewWalk::ViewWalk(View& view, int first, int max, bool always)
    : view_(view), first_(std::max(1, first)), max_(std::max(first_, max)), always_(always), rows_(first_) {}

Status ViewWalk::first() {
  rows_ = first_;
  // Asked at each walk's start: the view is open by then, and its connection known.
  grows_ = always_ || view_.reads_over_network();
  at_end_ = false;
  end_ = {};
  const int asked = rows_;
  view_.read_ahead_ = following(asked);
  return took(view_.first(asked), asked);
}

Status ViewWalk::next() {
  if (at_end_) return view_.first(0);  // empties the rows
  const int asked = rows_;
  view_.read_ahead_ = following(asked);
  return took(view_.after(end_, asked), asked);
}

int ViewWalk::following(int asked) const { return grows_ ? std::min(asked * 2, max_) : asked; }

Status ViewWalk::took(Status st, int asked) {
  if (st != Status::Ok) return st;
  at_end_ = view_.size() < asked;
  if (view_.size() > 0) end_ = view_.position(view_.size() - 1);
  if (grows_) rows_ = std::min(rows_ * 2, max_);
  return st;
}

}  // namespace rt
