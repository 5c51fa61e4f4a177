#include "runtime/ui/browse_manager.h"
#include "runtime/ui/navigation.h"
#include "runtime/core/fault.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <utility>
#include <variant>

#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/ui/popup.h"

namespace rt::ui {

namespace {

bool is_text_field(const FieldBase& f) {
  return f.storage() == StorageClass::Text || f.storage() == StorageClass::Blob;
}

void put_value(FieldBase& f, const Filter::Value& v) {
  if (auto* n = std::get_if<std::int64_t>(&v)) f.set_int(*n);
  else if (auto* d = std::get_if<double>(&v)) f.set_real(*d);
  else f.set_text(std::get<std::string>(v));
}

}  // namespace

BrowseManager::BrowseManager(WindowManager& manager, View& view, FileManager& primary, ControlId list,
                             Request request)
    : manager_(manager),
      window_(manager.window()),
      view_(view),
      primary_(primary),
      list_(list),
      request_(request) {
  if (window_.control(list).kind != ControlKind::List)
    rt::fault("browse on " + window_.control(list).name + ", which is no list");
  manager.add_item(*this);
  window_.change(list).list.navigable = true;
  for (Keystroke k : {plain(KeyCode::Insert), plain(KeyCode::Delete), ctrl(KeyCode::Enter), shift(KeyCode::Enter),
                      plain(KeyCode::ContextMenu)})
    window_.add_key(k);
}

// A browse that goes before its manager (a procedure left by an exception) must not be
// killed by it afterwards.
BrowseManager::~BrowseManager() { manager_.remove_item(*this); }

int BrowseManager::join(FileManager& other,
                        const std::vector<std::pair<std::string_view, std::string_view>>& links,
                        bool inner, int left) {
  joined_.push_back(&other);
  return view_.join(other, links, inner, left);
}

int BrowseManager::join(FileManager& other, const Key& key, const std::vector<std::string_view>& left_fields,
                        bool inner, int left) {
  joined_.push_back(&other);
  return view_.join(other, key, left_fields, inner, left);
}

int BrowseManager::join(FileManager& other, const Key& key,
                        const std::vector<std::variant<std::int64_t, double, std::string>>& values,
                        const std::vector<std::string_view>& left_fields, bool inner, int left,
                        const std::vector<std::variant<std::int64_t, double, std::string>>& after) {
  joined_.push_back(&other);
  return view_.join(other, key, values, left_fields, inner, left, after);
}

void BrowseManager::add_sort_order(const Key& key, ControlId tab, ControlId locator) {
  if (&key.record() != &primary_.buffer())
    rt::fault("sort order " + std::string(key.name()) + " is no key of the browsed table");
  orders_.push_back({&key, tab, locator});
}

void BrowseManager::add_sort_order(const Key& key, ControlId tab, ControlId locator, std::vector<int> header) {
  add_sort_order(key, tab, locator);
  for (int n : header)
    if (n != 0) orders_.back().header.push_back({std::abs(n) - 1, n < 0});
}

void BrowseManager::add_sortable_column(int column, const FieldBase& field, bool nocase) {
  if (&field.record() != &primary_.buffer())
    rt::fault("sortable column " + std::to_string(column) + " is no field of the browsed table");
  if (column < 1) rt::fault("sortable column " + std::to_string(column) + " out of range");
  sortable_.push_back({column - 1, {SortPart(field, nocase)}});
}

void BrowseManager::add_sortable_column(int column, std::vector<SortPart> expression) {
  if (column < 1) rt::fault("sortable column " + std::to_string(column) + " out of range");
  if (expression.empty()) rt::fault("sortable column " + std::to_string(column) + " without an expression");
  // The first part may be a field of a table joined before; the others are the browsed table's.
  for (std::size_t i = 0; i < expression.size(); ++i)
    if (&expression[i].field->record() != &primary_.buffer() && (i > 0 || view_.table_of(*expression[i].field) <= 0))
      rt::fault("sortable column " + std::to_string(column) + " sorts by a field of another table");
  sortable_.push_back({column - 1, std::move(expression)});
}

void BrowseManager::set_filter(Filter filter) { filter_ = std::move(filter); }

void BrowseManager::set_range(std::vector<std::pair<const FieldBase*, const FieldBase*>> child_parent, bool nocase) {
  std::vector<Filter> parts;
  for (const auto& [child, parent] : child_parent) {
    if (&child->record() != &primary_.buffer())
      rt::fault("range on " + std::string(child->name()) + ", which is no field of the browsed table");
    parts.push_back(Filter::where(*child, Filter::Op::Eq, *parent, nocase));
  }
  range_ = Filter::all(std::move(parts));
}

void BrowseManager::put_filter() {
  if (order_.not_blank < 0) {
    view_.filter(Filter::all({range_, filter_}));
    return;
  }
  const FieldBase& f = primary_.buffer().field(order_.not_blank + 1);
  Filter filled = is_text_field(f) ? Filter::where(f, Filter::Op::Ne, "") : Filter::where(f, Filter::Op::Ne, 0);
  view_.filter(Filter::all({range_, filter_, std::move(filled)}));
}

void BrowseManager::apply_filter() {
  if (!started_) return;
  put_filter();
  // What the filter fixes decides which key serves the sort.
  apply_order();
  rows_total_ = -1;
  fill_top();
}

void BrowseManager::add_menu_item(std::string text, ControlId button) {
  menu_items_.emplace_back(std::move(text), button);
}

void BrowseManager::add_reset_control(ControlId id) { reset_controls_.push_back(id); }

void BrowseManager::set_sort_store(SettingsStore* store, std::string section) {
  sort_store_ = store;
  sort_section_ = std::move(section);
  sort_store_set_ = true;
}

RecordPosition BrowseManager::selected_position() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(page_.size())) return {};
  return page_[static_cast<std::size_t>(selected_)].position;
}

std::vector<int> BrowseManager::header_sort() const {
  std::vector<int> out;
  for (const HeaderColumn& h : header_) out.push_back(h.descending ? -(h.column + 1) : h.column + 1);
  return out;
}

// ------------------------------------------------------------------------------------------
// Order

const BrowseManager::SortOrder* BrowseManager::active_order() const {
  return active_ < orders_.size() ? &orders_[active_] : nullptr;
}

// A column counts as sortable when its field is a component of one of the table's keys (its
// texts then compare as that key's do) or when the procedure declared it sortable, on its
// field or on an expression of several.
std::optional<std::vector<BrowseManager::SortField>> BrowseManager::sort_field(int column) const {
  const int count = static_cast<int>(window_.control(list_).list.columns.size());
  if (column < 0 || column >= count) return std::nullopt;
  for (const SortableColumn& d : sortable_) {
    if (d.column != column) continue;
    std::vector<SortField> out;
    // A part may be a joined table's field (a name beside the code the row holds).
    for (const SortPart& p : d.parts)
      out.push_back({p.field, p.nocase, true, std::max(0, view_.table_of(*p.field)), p.reversed, p.negated_when});
    return out;
  }
  const ColumnSource& s = window_.column_source(list_, column);
  if (!s.sortable) return std::nullopt;
  const FieldBase* f = s.value ? s.value->field() : nullptr;
  if (!f) return std::nullopt;
  if (const int table = view_.table_of(*f); table > 0) {
    // A joined table's field sorts where that table has a key leading with it.
    for (const KeyDef& k : f->record().def().keys)
      if (!k.optional() && k.parts.front().field == f->number() - 1)
        return std::vector<SortField>{{f, k.nocase(), false, table}};
    return std::nullopt;
  }
  if (&f->record() != &primary_.buffer()) return std::nullopt;
  const KeyDef* holder = s.sort_key ? &primary_.key_def(*s.sort_key) : nullptr;
  for (const KeyDef& k : primary_.def().keys)
    if (!holder && std::any_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& p) { return p.field == f->number() - 1; }))
      holder = &k;
  if (!holder) return std::nullopt;
  return std::vector<SortField>{{f, holder->nocase(), false}};
}

// A header sort is read through a key of the table (one of the record's, or a sort a list
// declared) whose components, after those the list's filter fixes to one value, are the
// sorted fields in their order, read backwards where every direction is the opposite of the
// key's: such a key's index gives every page by keyset. An OPT key would leave rows out, so
// it serves only where the column names it. Where no key fits, the view orders by the fields
// themselves.
std::optional<BrowseManager::Order> BrowseManager::resolve(const std::vector<HeaderColumn>& columns) const {
  if (columns.empty()) return std::nullopt;
  std::vector<SortField> fields;
  std::vector<bool> descending;
  for (const HeaderColumn& c : columns) {
    std::optional<std::vector<SortField>> f = sort_field(c.column);
    if (!f) return std::nullopt;
    for (const SortField& p : *f) {
      fields.push_back(p);
      descending.push_back(c.descending != p.reversed);
    }
  }
  const TableDef& def = primary_.def();
  // A joined field sorts first, then only by fields of the browsed table.
  for (std::size_t i = 1; i < fields.size(); ++i)
    if (fields[i].table > 0) return std::nullopt;
  if (fields[0].table > 0) return resolve_through(fields, descending);
  // A signed part is an expression that no key holds.
  const bool signed_part =
      std::any_of(fields.begin(), fields.end(), [](const SortField& f) { return !f.negated_when.empty(); });
  if (columns.size() == 1 && !fields[0].declared) {
    const ColumnSource& s = window_.column_source(list_, columns[0].column);
    if (s.sort_key) {
      const KeyDef& k = primary_.key_def(*s.sort_key);
      return Order{&k, columns[0].descending != k.parts.front().descending, 0, {}};
    }
  }
  auto is_fixed = [&](const KeyDef& k, const KeyPartDef& p) { return fixed_component(k, p); };
  auto fits = [&](const KeyDef& k, std::size_t skip) -> std::optional<bool> {
    const auto& parts = k.parts;
    if (parts.size() - skip < fields.size()) return std::nullopt;
    const bool flip = descending[0] != parts[skip].descending;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const KeyPartDef& p = parts[skip + i];
      // A declared column's texts compare as it says; a key of the other kind does not do.
      const bool folding_fits = !fields[i].declared || !is_text_field(*fields[i].field) ||
                                k.nocase() == fields[i].nocase;
      if (p.field != fields[i].field->number() - 1 || (descending[i] != p.descending) != flip || !folding_fits)
        return std::nullopt;
    }
    return flip;
  };
  // Of the keys that fit, the one after the most fixed components reads the fewest rows that the
  // filter then leaves out (a narrow group's rows in a key on kind and group).
  std::optional<Order> best;
  for (const KeyDef& k : def.keys) {
    if (k.optional() || signed_part) continue;
    for (std::size_t skip = 0; skip < k.parts.size(); ++skip) {
      if (std::optional<bool> flip = fits(k, skip)) {
        if (!best || best->skip < static_cast<int>(skip)) best = Order{&k, *flip, static_cast<int>(skip), {}};
        break;
      }
      if (!is_fixed(k, k.parts[skip])) break;
    }
  }
  if (best) return best;
  Order o;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    o.parts.push_back({fields[i].field->number() - 1, static_cast<bool>(descending[i]),
                       fields[i].nocase && is_text_field(*fields[i].field)});
    for (const FieldBase* f : fields[i].negated_when) o.parts.back().negated_when.push_back(f->number() - 1);
  }
  return o;
}

// Sorted by a field of a joined table: that table read in its key on the field, and for each
// of its records the browsed rows that link to it, through a key of the browsed table that
// holds the link after the components the filter fixes.
std::optional<BrowseManager::Order> BrowseManager::resolve_through(const std::vector<SortField>& fields,
                                                                   const std::vector<bool>& descending) const {
  const SortField& f = fields.front();
  // Only a table joined to the browsed rows themselves groups them; one joined through another
  // (a customer's name through a line's order) has no link in the browsed table's keys.
  if (view_.join_left(f.table) != 0) return std::nullopt;
  const KeyDef* outer = nullptr;
  for (const KeyDef& k : f.field->record().def().keys)
    if (!k.optional() && k.parts.front().field == f.field->number() - 1) {
      outer = &k;
      break;
    }
  if (!outer) return std::nullopt;
  const bool reversed = descending.front() != outer->parts.front().descending;
  const std::vector<int>& link = view_.join_fields(f.table);
  const std::vector<data::Condition> fixed = view_.conditions();
  // Within a group the rows come in the inner key's order after the link, read backwards with
  // the whole: the further fields must stand there in the directions asked.
  const auto group_order_fits = [&](const KeyDef& k, std::size_t after) {
    if (k.parts.size() < after + fields.size() - 1) return false;
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const KeyPartDef& p = k.parts[after + i - 1];
      if (p.field != fields[i].field->number() - 1 || (p.descending != reversed) != descending[i]) return false;
    }
    return true;
  };
  for (const KeyDef& k : primary_.def().keys) {
    if (k.optional()) continue;
    for (std::size_t skip = 0; skip + link.size() <= k.parts.size(); ++skip) {
      bool holds = true;
      for (std::size_t i = 0; i < link.size() && holds; ++i) holds = k.parts[skip + i].field == link[i];
      if (holds && group_order_fits(k, skip + link.size())) {
        Order o;
        o.key = &k;
        o.skip = static_cast<int>(skip);
        o.reversed = reversed;
        o.through = f.table;
        o.outer = outer;
        return o;
      }
      const int p = k.parts[skip].field;
      const bool is_fixed = std::any_of(fixed.begin(), fixed.end(), [&](const data::Condition& c) {
        return c.table == 0 && c.op == data::Condition::Op::Eq && c.field == p;
      });
      if (!is_fixed) break;
    }
  }
  return std::nullopt;
}

bool BrowseManager::fixed_component(const KeyDef& k, const KeyPartDef& p) const {
  const bool text = primary_.def().fields[static_cast<std::size_t>(p.field)].storage == StorageClass::Text;
  const std::vector<data::Condition> fixed = view_.conditions();
  return std::any_of(fixed.begin(), fixed.end(), [&](const data::Condition& c) {
    return c.table == 0 && c.op == data::Condition::Op::Eq && c.field == p.field && (!text || c.nocase == k.nocase());
  });
}

// A tab's key read through a key that holds the same components after those the filter fixes
// (the kind, a group): the same rows in the same order, but a small kind among a million rows
// is read from its own part of the index instead of being sifted from every row. The tab's key
// may lead with components the filter fixes as well (the status of the orders' tab): what must
// agree is what follows the fixed components of each, so that a user's own orders of one status
// are read through the key on the status, the region and the number. Ties agree too, as the
// tab's key is unique or both break them by row.
bool BrowseManager::blank_rows_left_out(const KeyDef& key) const {
  const std::vector<data::Condition> conditions = view_.conditions();
  return std::any_of(conditions.begin(), conditions.end(), [&](const data::Condition& c) {
    if (c.table != 0 || std::none_of(key.parts.begin(), key.parts.end(), [&](const KeyPartDef& p) { return p.field == c.field; }))
      return false;
    using Op = data::Condition::Op;
    if (const auto* text = std::get_if<std::string>(&c.value)) {
      const bool blank = rt::rtrim(*text).empty();
      return (c.op == Op::Eq && !blank) || (c.op == Op::Ne && blank) || (c.op == Op::Ge && !blank) || c.op == Op::Gt;
    }
    const double v = std::holds_alternative<double>(c.value) ? std::get<double>(c.value)
                                                             : static_cast<double>(std::get<std::int64_t>(c.value));
    switch (c.op) {
      case Op::Eq: return v != 0;
      case Op::Ne: return v == 0;
      case Op::Gt: return v >= 0;
      case Op::Ge: return v > 0;
      case Op::Lt: return v <= 0;
      case Op::Le: return v < 0;
      default: return false;
    }
  });
}

BrowseManager::Order BrowseManager::tab_order(const KeyDef* key) const {
  Order o{key, false, 0, {}};
  // An optional key leaves out its blank rows: of one component, a condition says the same; of
  // several, another key serves only where the filter leaves them out already (a status range
  // that holds no blank status).
  if (!key || (key->optional() && key->parts.size() != 1 && !blank_rows_left_out(*key))) return o;
  auto text_in = [&](const KeyDef& k) {
    return std::any_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& p) {
      return primary_.def().fields[static_cast<std::size_t>(p.field)].storage == StorageClass::Text;
    });
  };
  // The leading components of a key that the filter fixes, the last one left as the order.
  const auto fixed_lead = [&](const KeyDef& k) {
    std::size_t n = 0;
    while (n + 1 < k.parts.size() && fixed_component(k, k.parts[n])) ++n;
    return n;
  };
  const std::size_t own = fixed_lead(*key);
  for (const KeyDef& k : primary_.def().keys) {
    if (k.optional() || &k == key) continue;
    const std::size_t skip = fixed_lead(k);
    if (skip <= own || static_cast<int>(skip) <= o.skip || k.parts.size() - skip != key->parts.size() - own) continue;
    if (!key->unique() && k.unique()) continue;
    if (text_in(*key) && k.nocase() != key->nocase()) continue;
    if (std::equal(key->parts.begin() + static_cast<std::ptrdiff_t>(own), key->parts.end(),
                   k.parts.begin() + static_cast<std::ptrdiff_t>(skip),
                   [](const KeyPartDef& a, const KeyPartDef& b) { return a.field == b.field && a.descending == b.descending; }))
      o = Order{&k, false, static_cast<int>(skip), {}};
  }
  if (o.key != key && key->optional() && key->parts.size() == 1) o.not_blank = key->parts.front().field;
  return o;
}

void BrowseManager::apply_order() {
  std::optional<Order> o = resolve(header_);
  if (!o) {
    header_.clear();
    const SortOrder* so = active_order();
    o = tab_order(so && so->key ? &primary_.key_def(*so->key) : nullptr);
  }
  const bool refilter = o->not_blank != order_.not_blank;
  order_ = std::move(*o);
  if (refilter) put_filter();
  if (order_.through)
    view_.order_through(order_.through, *order_.outer, *order_.key, order_.skip);
  else if (order_.key || order_.parts.empty())
    view_.order(order_.key);
  else
    view_.order(order_.parts);
  Control& c = window_.change(list_);
  for (ListColumn& col : c.list.columns) col.sort = 0;
  for (std::size_t i = 0; i < header_.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    c.list.columns[static_cast<std::size_t>(header_[i].column)].sort = header_[i].descending ? -n : n;
  }
}

std::string BrowseManager::sort_value_name() const { return "SortHeader_" + std::to_string(list_); }

void BrowseManager::restore_header_sort() {
  SettingsStore* store = sort_store_set_ ? sort_store_ : manager_.settings();
  const std::string section = sort_store_set_ ? sort_section_ : manager_.procedure();
  std::string text = store != nullptr ? store->get(section, sort_value_name()) : std::string();
  if (text.empty())
    for (int n : first_header_) text += (text.empty() ? "" : ",") + std::to_string(n);
  std::vector<HeaderColumn> columns;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view part = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    int n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (ec != std::errc() || end != part.data() + part.size() || n == 0) return;  // not ours: ignore it
    columns.push_back({std::abs(n) - 1, n < 0});
  }
  if (resolve(columns)) header_ = std::move(columns);
}

void BrowseManager::save_header_sort() {
  SettingsStore* store = sort_store_set_ ? sort_store_ : manager_.settings();
  if (!store) return;
  const std::string section = sort_store_set_ ? sort_section_ : manager_.procedure();
  std::string text;
  for (int n : header_sort()) {
    if (!text.empty()) text += ",";
    text += std::to_string(n);
  }
  if (!text.empty()) store->put(section, sort_value_name(), text);
  else if (!store->get(section, sort_value_name()).empty()) store->remove(section, sort_value_name());
}

// ------------------------------------------------------------------------------------------
// Reading pages

int BrowseManager::page_size() const { return std::max(1, window_.control(list_).list.page_size); }

std::vector<BrowseManager::PageRow> BrowseManager::read(Read how, const RecordPosition* at, int shown, int beyond) {
  std::vector<PageRow> out;
  const int n = shown + beyond;
  if (n <= 0 || held_) return out;
  const bool rev = order_.reversed;
  data::Status st = data::Status::Ok;
  switch (how) {
    case Read::First: st = rev ? view_.last(n) : view_.first(n); break;
    case Read::Last: st = rev ? view_.first(n) : view_.last(n); break;
    case Read::After: st = rev ? view_.before(*at, n) : view_.after(*at, n); break;
    case Read::Before: st = rev ? view_.after(*at, n) : view_.before(*at, n); break;
    case Read::From:
      if (rev) {
        // Backwards, "at or past" a row is everything up to and including it, or every row of
        // the value when the position names none: asked as such, not as "before the next row
        // number", which a store may rightly answer without the row where its values are unique.
        constexpr data::RowId last = std::numeric_limits<data::RowId>::max();
        st = view_.up_to(RecordPosition{at->row == 0 ? last : at->row, at->values}, n);
      } else {
        st = view_.from(*at, n);
      }
      break;
  }
  if (st != data::Status::Ok) {
    primary_.report(FileManager::Operation::Read, st);
    return out;
  }

  const int count = view_.size();
  // Rows read backwards stand nearest to where the reading started last.
  const bool backwards = how == Read::Before || how == Read::Last;
  const auto only_counted = [&](int k) { return (backwards ? count - 1 - k : k) >= shown; };
  if (count == 0 || only_counted(backwards ? count - 1 : 0)) {
    out.resize(static_cast<std::size_t>(count));
    return out;
  }
  check_pictures();
  // The rows pass through the buffers so that columns bound to fields and the procedure's
  // derived columns see them; the buffers are put back afterwards.
  // Taken out while in use: a column's hook that read a page of this list again would start
  // from empty ones.
  FileManager::State saved = std::exchange(page_saved_, {});
  std::vector<std::unique_ptr<Record>> saved_joined = std::exchange(page_saved_joined_, {});
  primary_.save_state(saved);
  saved_joined.resize(joined_.size());
  for (std::size_t j = 0; j < joined_.size(); ++j) {
    if (saved_joined[j]) saved_joined[j]->copy_from(joined_[j]->buffer());
    else saved_joined[j] = joined_[j]->buffer().clone();
  }
  out.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const int i = rev ? count - 1 - k : k;
    PageRow r;
    if (only_counted(k)) {
      r.position = view_.position(i);
      out.push_back(std::move(r));
      continue;
    }
    if (!spare_cells_.empty()) {
      r.row.cells = std::move(spare_cells_.back());
      spare_cells_.pop_back();
    }
    r.position = view_.position(i);
    primary_.buffer().copy_from(view_.row(i));
    for (std::size_t j = 0; j < joined_.size(); ++j)
      joined_[j]->buffer().copy_from(view_.joined(static_cast<int>(j) + 1, i));
    set_queue_record(r.row);
    out.push_back(std::move(r));
  }
  primary_.restore_state(saved);
  for (std::size_t j = 0; j < joined_.size(); ++j) joined_[j]->buffer().copy_from(*saved_joined[j]);
  page_saved_ = std::move(saved);
  page_saved_joined_ = std::move(saved_joined);
  return out;
}

// The columns' pictures, parsed once and not for every cell of every page: checked against the
// columns once a read, not once a cell.
void BrowseManager::check_pictures() {
  const auto& columns = window_.control(list_).list.columns;
  pictures_.resize(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    ParsedPicture& p = pictures_[c];
    if (p.text == columns[c].picture) continue;
    p.text = columns[c].picture;
    p.picture = p.text.empty() ? std::nullopt : Picture::parse(p.text);
  }
}

void BrowseManager::set_queue_record(ListRow& row) {
  const auto& columns = window_.control(list_).list.columns;
  const std::vector<ColumnSource>& sources = window_.column_sources(list_);
  if (sources.size() < columns.size())
    rt::fault<std::out_of_range>("list " + window_.control(list_).name + " has columns without a source");
  if (pictures_.size() != columns.size()) check_pictures();
  // The cells may be a page's gone by: each starts afresh, keeping the room its texts had.
  row.cells.resize(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ColumnSource& s = sources[c];
    ListCell& cell = row.cells[c];
    cell.text.clear();
    cell.second_line.clear();
    cell.icon = 0;
    cell.tooltip.clear();
    cell.colours = Colours{};
    // Icons and tooltips in icon columns, and beside the text of any other.
    if (s.icon) {
      const std::int64_t n = s.icon->show_whole();
      cell.icon = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() ? static_cast<int>(n) : 0;
    }
    if (s.tooltip) s.tooltip->show_to(cell.tooltip, nullptr);
    if (!columns[c].icon && s.value) {
      const std::optional<Picture>& p = pictures_[c].picture;
      s.value->show_to(cell.text, p ? &*p : nullptr);
    }
    if (s.second) s.second->show_to(cell.second_line, nullptr);
    if (s.text_colour) {
      const std::int64_t colour = s.text_colour->show_whole();
      if (std::in_range<Colour>(colour)) cell.colours.text = cell.colours.selected_text = static_cast<Colour>(colour);
    }
  }
}

void BrowseManager::show(std::vector<PageRow> rows, int selected, bool at_top, bool at_bottom) {
  page_ = std::move(rows);
  const int size = static_cast<int>(page_.size());
  selected_ = size == 0 ? -1 : std::clamp(selected, 0, size - 1);
  Control& c = window_.change(list_);
  // The cells of the rows that go are used again by the next page read.
  for (ListRow& gone : c.list.rows)
    if (spare_cells_.size() < static_cast<std::size_t>(2 * page_size() + 2)) spare_cells_.push_back(std::move(gone.cells));
  c.list.rows.clear();
  for (int k = 0; k < size; ++k) {
    // The cells go to the control; the page keeps their places, and takes them back when its
    // rows are shown again (take_page).
    ListRow row = std::move(page_[static_cast<std::size_t>(k)].row);
    // Stripes by position on the page: the 2nd, 4th ... row, whatever scrolled.
    const Colour background = (k + 1) % 2 == 0 ? band_ : no_colour;
    // A cell's own text colour (set_queue_record) keeps over the stripes.
    for (std::size_t col = 0; col < row.cells.size() && col < c.list.columns.size(); ++col)
      if (c.list.columns[col].colours) {
        Colours& colours = row.cells[col].colours;
        colours = Colours{colours.text, background, colours.selected_text, no_colour};
      }
    c.list.rows.push_back(std::move(row));
  }
  c.list.selected = selected_;
  c.list.at_top = at_top;
  c.list.at_bottom = at_bottom;
  // The list's rows as the store estimates them, put right where the page shows better: at its
  // end, or past the estimate. The store knows its whole table only: a list that leaves rows
  // out learns its size from its pages, and asks no count each time its filter moves.
  if (rows_total_ < 0 && filter_.empty() && range_.empty() && order_.not_blank < 0) {
    std::int64_t n = -1;
    if (data::TableStore* store = primary_.table_store(); store && store->estimate_count(n) != data::Status::Ok) n = -1;
    rows_total_ = n;
  }
  if (at_top) rows_before_ = 0;
  if (at_bottom && rows_before_ < 0 && rows_total_ >= 0) rows_before_ = std::max<std::int64_t>(0, rows_total_ - size);
  if (at_bottom && rows_before_ >= 0) rows_total_ = rows_before_ + size;
  if (!at_bottom && rows_before_ >= 0) rows_total_ = std::max(rows_total_, rows_before_ + size + 1);
  constexpr std::int64_t most = std::numeric_limits<int>::max();
  c.list.rows_before = rows_before_ < 0 ? -1 : static_cast<int>(std::min(rows_before_, most));
  c.list.rows_total = rows_total_ < 0 ? -1 : static_cast<int>(std::min(rows_total_, most));
  update_buttons();
}

// The same rows stay, their stripes and the page's place with them: only the selection moves,
// and the buttons follow it only when it did.
void BrowseManager::reselect(int row) {
  if (row == selected_ || row < 0 || row >= static_cast<int>(page_.size())) return;
  selected_ = row;
  window_.change(list_).list.selected = row;
  update_buttons();
}

// The page moved by `rows` (down when positive), as far as its place is known.
void BrowseManager::moved(std::int64_t rows) {
  if (rows_before_ >= 0) rows_before_ = std::max<std::int64_t>(0, rows_before_ + rows);
}

std::vector<BrowseManager::PageRow> BrowseManager::take_page() {
  std::vector<ListRow>& shown = window_.change(list_).list.rows;
  if (shown.size() != page_.size())
    rt::fault("the rows of list " + window_.control(list_).name + " changed behind its browse");
  for (std::size_t k = 0; k < page_.size(); ++k) page_[k].row = std::move(shown[k]);
  shown.clear();
  return std::move(page_);
}

// The scroll bar shows where the page stands in the whole list, so a page never guesses its
// edges: it reads one row more than it shows, and a page that ends where it starts reading
// looks one row past its other end.
bool BrowseManager::first_of_list(const std::vector<PageRow>& rows) {
  return rows.empty() || read(Read::Before, &rows.front().position, 0, 1).empty();
}

void BrowseManager::fill_top() {
  const int n = page_size();
  auto rows = read(Read::First, nullptr, n, 1);
  const bool at_bottom = static_cast<int>(rows.size()) <= n;
  if (!at_bottom) rows.pop_back();
  show(std::move(rows), 0, true, at_bottom);
}

void BrowseManager::fill_bottom() {
  rows_before_ = -1;
  const int n = page_size();
  auto rows = read(Read::Last, nullptr, n, 1);
  const bool at_top = static_cast<int>(rows.size()) <= n;
  if (!at_top) rows.erase(rows.begin());
  const int last = static_cast<int>(rows.size()) - 1;
  show(std::move(rows), last, at_top, true);
}

// The page from `at` on, topped up from before it where the list ends first; where `at` now
// stands on the page.
BrowseManager::Page BrowseManager::read_from(const RecordPosition& at) {
  const int n = page_size();
  Page page;
  page.rows = read(Read::From, &at, n, 1);
  page.at_bottom = static_cast<int>(page.rows.size()) <= n;
  if (!page.at_bottom) {
    page.rows.pop_back();
    page.at_top = first_of_list(page.rows);
    return page;
  }
  if (page.rows.empty()) return page;
  const int missing = n - static_cast<int>(page.rows.size());
  auto before = read(Read::Before, &page.rows.front().position, missing, 1);
  page.at_top = static_cast<int>(before.size()) <= missing;
  if (!page.at_top) before.erase(before.begin());
  page.start = static_cast<int>(before.size());
  page.rows.insert(page.rows.begin(), std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
  return page;
}

void BrowseManager::fill_from(const RecordPosition& at) {
  rows_before_ = -1;
  Page page = read_from(at);
  if (page.rows.empty()) {
    fill_bottom();
    return;
  }
  show(std::move(page.rows), page.start, page.at_top, page.at_bottom);
}

void BrowseManager::reset_from_top() { fill_top(); }

void BrowseManager::refresh() {
  if (page_.empty()) {
    fill_top();
    return;
  }
  const data::RowId keep = selected_position().row;
  int selected = selected_;
  Page page = read_from(page_.front().position);
  if (page.rows.empty()) {
    fill_bottom();
    return;
  }
  for (std::size_t i = 0; i < page.rows.size(); ++i)
    if (page.rows[i].position.row == keep) selected = static_cast<int>(i);
  moved(-page.start);  // topped up from before where the list ends first
  show(std::move(page.rows), selected, page.at_top, page.at_bottom);
}

void BrowseManager::reset_to(const RecordPosition& at) { fill_from(at); }

void BrowseManager::locate(std::string_view text) {
  if (order_.through) return;  // no value of the browsed table to look for
  // The key's leading components that the filter fixes to one value (a child list's range)
  // are not what the user looks for.
  int skip = order_.skip;
  if (order_.key) {
    const std::vector<data::Condition> fixed = view_.conditions();
    auto is_fixed = [&](int field) {
      return std::any_of(fixed.begin(), fixed.end(), [field](const data::Condition& c) {
        return c.table == 0 && c.field == field && c.op == data::Condition::Op::Eq;
      });
    };
    while (static_cast<std::size_t>(skip) + 1 < order_.key->parts.size() &&
           is_fixed(order_.key->parts[static_cast<std::size_t>(skip)].field))
      ++skip;
  }
  const FieldBase* sorted =
      order_.key ? &primary_.buffer().field(order_.key->parts[static_cast<std::size_t>(skip)].field + 1)
      : !order_.parts.empty() ? &primary_.buffer().field(order_.parts.front().field + 1)
                              : nullptr;
  if (!sorted) return;
  const FieldBase& first = *sorted;
  std::unique_ptr<Record> values = primary_.buffer().make();
  // The components the filter fixes hold their value, so the locator searches among its rows.
  if (order_.key)
    for (int i = 0; i < skip; ++i) {
      const int f = order_.key->parts[static_cast<std::size_t>(i)].field;
      for (const data::Condition& c : view_.conditions())
        if (c.table == 0 && c.field == f && c.op == data::Condition::Op::Eq) put_value(values->field(f + 1), c.value);
    }
  FieldBase& target = values->field(first.number());
  if (is_text_field(first)) {
    target.set_text(text);
  } else {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    std::string digits(t);
    std::replace(digits.begin(), digits.end(), ',', '.');
    std::optional<Decimal> v = t.empty() ? std::optional<Decimal>(Decimal(0)) : Decimal::parse(digits);
    if (!v) return;
    if (first.type() == FieldType::Decimal) static_cast<DecimalField&>(target) = *v;
    else if (first.storage() == StorageClass::Real) target.set_real(v->to_double());
    else target.set_int(v->round(0).to_int());
  }
  fill_from(RecordPosition{0, std::shared_ptr<const Record>(std::move(values))});
}

// ------------------------------------------------------------------------------------------
// Scrolling

void BrowseManager::scroll_down() {
  if (page_.empty()) return;
  const int last = static_cast<int>(page_.size()) - 1;
  if (selected_ < last) {
    reselect(selected_ + 1);
    return;
  }
  auto more = read(Read::After, &page_.back().position, 1, 1);
  if (more.empty()) {
    window_.change(list_).list.at_bottom = true;
    return;
  }
  const bool at_bottom = more.size() < 2;
  std::vector<PageRow> rows = take_page();
  const bool full = static_cast<int>(rows.size()) >= page_size();
  if (full) {
    rows.erase(rows.begin());
    moved(1);
  }
  rows.push_back(std::move(more.front()));
  const int sel = static_cast<int>(rows.size()) - 1;
  show(std::move(rows), sel, !full && window_.control(list_).list.at_top, at_bottom);
}

void BrowseManager::scroll_up() {
  if (page_.empty()) return;
  if (selected_ > 0) {
    reselect(selected_ - 1);
    return;
  }
  // Rows before come in list order: the nearest one last.
  auto more = read(Read::Before, &page_.front().position, 1, 1);
  if (more.empty()) {
    window_.change(list_).list.at_top = true;
    return;
  }
  const bool at_top = more.size() < 2;
  std::vector<PageRow> rows = take_page();
  const bool full = static_cast<int>(rows.size()) >= page_size();
  if (full) rows.pop_back();
  moved(-1);
  rows.insert(rows.begin(), std::move(more.back()));
  show(std::move(rows), 0, at_top, !full && window_.control(list_).list.at_bottom);
}

void BrowseManager::page_down() {
  if (page_.empty()) return;
  const int n = page_size();
  auto more = read(Read::After, &page_.back().position, n, 1);
  if (more.empty()) {
    const int last = static_cast<int>(page_.size()) - 1;
    // Where the page already knew it ends, only the selection can move.
    if (window_.control(list_).list.at_bottom) reselect(last);
    else show(take_page(), last, window_.control(list_).list.at_top, true);
    return;
  }
  if (static_cast<int>(more.size()) > n) {
    more.pop_back();
    moved(static_cast<std::int64_t>(page_.size()));
    show(std::move(more), selected_, false, false);
    return;
  }
  if (static_cast<int>(more.size()) == n) {
    moved(static_cast<std::int64_t>(page_.size()));
    show(std::move(more), selected_, false, true);
    return;
  }
  std::vector<PageRow> rows = take_page();
  for (PageRow& r : more) rows.push_back(std::move(r));
  const bool at_top = static_cast<int>(rows.size()) <= n && window_.control(list_).list.at_top;
  if (static_cast<int>(rows.size()) > n) {
    moved(static_cast<std::int64_t>(rows.size()) - n);
    rows.erase(rows.begin(), rows.end() - n);
  }
  const int last = static_cast<int>(rows.size()) - 1;
  show(std::move(rows), last, at_top, true);
}

void BrowseManager::page_up() {
  if (page_.empty()) return;
  const int n = page_size();
  auto more = read(Read::Before, &page_.front().position, n, 1);
  if (more.empty()) {
    if (window_.control(list_).list.at_top) reselect(0);
    else show(take_page(), 0, true, window_.control(list_).list.at_bottom);
    return;
  }
  if (static_cast<int>(more.size()) > n) {
    more.erase(more.begin());
    moved(-n);
    show(std::move(more), selected_, false, false);
    return;
  }
  if (static_cast<int>(more.size()) == n) {
    show(std::move(more), selected_, true, false);
    return;
  }
  for (PageRow& r : take_page()) more.push_back(std::move(r));
  const bool at_bottom = static_cast<int>(more.size()) <= n && window_.control(list_).list.at_bottom;
  if (static_cast<int>(more.size()) > n) more.resize(static_cast<std::size_t>(n));
  show(std::move(more), 0, true, at_bottom);
}

// ------------------------------------------------------------------------------------------
// Header sort and tabs

void BrowseManager::header_click(int column, std::uint8_t modifiers) {
  if (modifiers & modifier::Shift) {
    if (header_.empty()) return;
    header_.clear();
    apply_order();
    show_sorted();
    return;
  }
  std::vector<HeaderColumn> want = header_;
  if (modifiers & modifier::Ctrl) {
    auto it = std::find_if(want.begin(), want.end(), [&](const HeaderColumn& h) { return h.column == column; });
    if (it != want.end()) it->descending = !it->descending;
    else want.push_back({column, false});
  } else {
    const bool again = !want.empty() && want.front().column == column;
    want = {{column, again && !header_.front().descending}};
  }
  if (!resolve(want)) return;
  header_ = std::move(want);
  apply_order();
  show_sorted();
}

// In a new order the row the user had selected stays selected, among its new neighbours. The
// locator's text was looked for in the old order: it goes.
void BrowseManager::show_sorted() {
  if (const SortOrder* so = active_order(); so && so->locator) {
    if (!window_.take_value(so->locator, "")) {
      window_.change(so->locator).invalid = false;
      window_.display(so->locator);
    }
  }
  const RecordPosition at = selected_position();
  if (at) fill_from(at);
  else fill_top();
}

void BrowseManager::switch_tab(ControlId sheet, int tab_index) {
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    const ControlId tab = orders_[i].tab;
    // Another list's sheet in the same window is not this list's.
    if (tab == 0 || window_.control(tab).parent != sheet) continue;
    const auto tabs = window_.children(window_.control(tab).parent);
    if (tab_index < 0 || tab_index >= static_cast<int>(tabs.size()) || tabs[static_cast<std::size_t>(tab_index)] != tab)
      continue;
    if (i == active_ && header_.empty() && orders_[i].header.empty()) return;
    const RecordPosition at = selected_position();
    active_ = i;
    header_.clear();
    if (!orders_[i].header.empty() && resolve(orders_[i].header)) header_ = orders_[i].header;
    apply_order();
    // Read now, the new order would go under the filter of the tab left: a tab whose filter
    // narrows a long key (a region's open orders) would walk it past every row that filter
    // leaves out, only to be read again under its own.
    if (tab_unread_) return;
    if (at) fill_from(at);
    else fill_top();
    return;
  }
}

// ------------------------------------------------------------------------------------------
// Actions

void BrowseManager::update_buttons() {
  const bool row = selected_ >= 0;
  for (ControlId id : {change_, delete_, view_control_, select_})
    if (id) window_.enable(id, row);
  if (print_) window_.enable(print_, !page_.empty());
}

void BrowseManager::each_row(const std::function<bool(const Record&)>& visit) {
  constexpr int batch = 200;
  // A key read backwards gives its rows in the order shown from its last.
  const bool rev = order_.reversed;
  data::Status st = rev ? view_.last(batch) : view_.first(batch);
  while (st == data::Status::Ok && view_.size() > 0) {
    const int count = view_.size();
    for (int k = 0; k < count; ++k)
      if (!visit(view_.row(rev ? count - 1 - k : k))) return;
    if (count < batch) return;
    const RecordPosition edge = view_.position(rev ? 0 : count - 1);
    st = rev ? view_.before(edge, batch) : view_.after(edge, batch);
  }
  if (st != data::Status::Ok) primary_.report(FileManager::Operation::Read, st);
}

bool BrowseManager::load_selected() {
  const RecordPosition at = selected_position();
  if (!at) return false;
  if (primary_.try_reget(at) != data::Status::Ok) {
    // Deleted by someone else meanwhile: show what is there now.
    refresh();
    return false;
  }
  return true;
}

Response BrowseManager::ask(Request request) {
  if (request_ == Request::View || !form_) return Response::Cancelled;
  if (request != Request::Insert && !load_selected()) return Response::Cancelled;
  Response response = Response::Cancelled;
  for (;;) {
    record_navigation::take_request();
    record_navigation::list_calls_form(true);
    response = form_(request);
    record_navigation::list_calls_form(false);
    if (response == Response::Completed) {
      if (request == Request::Insert || request == Request::Change) {
        // The form leaves the saved row in the buffer: show the list around it.
        const RecordPosition at = primary_.position();
        if (at) fill_from(at);
        else refresh();
      } else {
        refresh();
      }
    }
    // The form closed for the frame's navigation: on to the next row, in the same form.
    const auto move = record_navigation::take_request();
    if (!move || (request != Request::Change && request != Request::View)) break;
    if (request == Request::Change && response != Response::Completed) break;
    // At either end the form opens on the same row again.
    switch (*move) {
      case Navigation::First: fill_top(); break;
      case Navigation::PageUp: page_up(); break;
      case Navigation::Previous: scroll_up(); break;
      case Navigation::Next: scroll_down(); break;
      case Navigation::PageDown: page_down(); break;
      case Navigation::Last: fill_bottom(); break;
    }
    if (!selected_position() || !load_selected()) break;
  }
  window_.select(list_);
  return response;
}

void BrowseManager::select() {
  if (!load_selected()) return;
  before_lookup_.reset();
  manager_.post_completed();
}

void BrowseManager::press(ControlId button) {
  window_.post(Event{.kind = EventKind::Accepted, .control = button});
}

void BrowseManager::context_menu() {
  std::vector<std::pair<std::string, ControlId>> entries;
  if (insert_) entries.emplace_back("&Toevoegen", insert_);
  if (change_) entries.emplace_back("&Wijzigen", change_);
  if (delete_) entries.emplace_back("&Verwijderen", delete_);
  if (view_control_) entries.emplace_back("&Raadplegen", view_control_);
  if (select_ && request_ == Request::Select) entries.emplace_back("&Selecten", select_);
  // An item mirrors its button: left out while the button is hidden, greyed while disabled.
  for (const auto& item : menu_items_)
    if (!window_.control(item.second).hidden) entries.push_back(item);
  if (entries.empty()) return;
  std::vector<PopupItem> items;
  for (const auto& [text, button] : entries) items.push_back({text, window_.usable(button)});
  const int chosen = popup(items);
  if (chosen > 0) press(entries[static_cast<std::size_t>(chosen - 1)].second);
}

bool BrowseManager::take_key(const Event& e) {
  struct KeyButton {
    Keystroke key;
    ControlId button;
  };
  for (KeyButton b : {KeyButton{plain(KeyCode::Insert), insert_}, KeyButton{ctrl(KeyCode::Enter), change_},
                      KeyButton{plain(KeyCode::Delete), delete_},
                      KeyButton{shift(KeyCode::Enter), view_control_}}) {
    if (e.key != b.key) continue;
    if (b.button && window_.usable(b.button)) press(b.button);
    return true;
  }
  if (e.key == plain(KeyCode::ContextMenu)) {
    context_menu();
    return true;
  }
  return false;
}

// ------------------------------------------------------------------------------------------
// Events

void BrowseManager::reset(bool force) {
  if (!started_) {
    started_ = true;
    if (view_.open() == data::Status::Ok) view_open_ = true;
    else primary_.report(FileManager::Operation::Open, primary_.try_open());
    if (request_ == Request::Select)
      before_lookup_ = std::make_unique<FileManager::State>(primary_.save_state());
    put_filter();
    restore_header_sort();
    apply_order();
    if (request_ == Request::Select && header_.empty()) {
      // A lookup opens at the value the caller's buffer holds, among the rows of the values
      // the filter fixes where the tab's order is read through a key that leads with them.
      std::unique_ptr<Record> values = primary_.buffer().clone();
      if (order_.key)
        for (int i = 0; i < order_.skip; ++i) {
          const int f = order_.key->parts[static_cast<std::size_t>(i)].field;
          for (const data::Condition& c : view_.conditions())
            if (c.table == 0 && c.field == f && c.op == data::Condition::Op::Eq) put_value(values->field(f + 1), c.value);
        }
      fill_from(RecordPosition{0, std::shared_ptr<const Record>(std::move(values))});
    } else {
      fill_top();
    }
    return;
  }
  if (force) refresh();
}

Next BrowseManager::take_event(const Event& e) {
  if (e.control == list_ && e.control != 0) {
    switch (e.kind) {
      case EventKind::NewSelection:
        selected_ = window_.control(list_).list.selected;
        update_buttons();
        return Next::Default;
      case EventKind::Accepted:
        if (e.row < 0) return Next::Default;
        selected_ = window_.control(list_).list.selected;
        if (request_ == Request::Select && select_ && window_.usable(select_)) select();
        else if (change_ && window_.usable(change_)) ask(Request::Change);
        else if (view_control_ && window_.usable(view_control_)) ask(Request::View);
        return Next::Handled;
      case EventKind::ScrollDown: scroll_down(); return Next::Handled;
      case EventKind::ScrollUp: scroll_up(); return Next::Handled;
      case EventKind::PageDown: page_down(); return Next::Handled;
      case EventKind::PageUp: page_up(); return Next::Handled;
      case EventKind::ScrollTop: fill_top(); return Next::Handled;
      case EventKind::ScrollBottom: fill_bottom(); return Next::Handled;
      case EventKind::HeaderClick: header_click(e.row, e.key.modifiers); return Next::Handled;
      case EventKind::ContextMenu: context_menu(); return Next::Handled;
      case EventKind::Key: return take_key(e) ? Next::Handled : Next::Default;
      case EventKind::Changed: type_ahead(e.text); return Next::Handled;
      case EventKind::Resize: refresh(); return Next::Default;
      default: return Next::Default;
    }
  }
  if (e.control == 0) return Next::Default;

  if (e.kind == EventKind::Accepted) {
    const std::pair<ControlId, Request> actions[] = {{insert_, Request::Insert},
                                                     {change_, Request::Change},
                                                     {delete_, Request::Delete},
                                                     {view_control_, Request::View}};
    for (auto [button, request] : actions) {
      if (button != 0 && e.control == button) {
        ask(request);
        return Next::Handled;
      }
    }
    if (select_ != 0 && e.control == select_) {
      select();
      return Next::Handled;
    }
    if (std::find(reset_controls_.begin(), reset_controls_.end(), e.control) != reset_controls_.end())
      apply_filter();
  }
  if (e.kind == EventKind::Changed || e.kind == EventKind::Accepted) {
    const SortOrder* so = active_order();
    if (so && so->locator == e.control) {
      locate(e.text);
      return Next::Handled;
    }
  }
  // Enter in a lookup's locator chooses the row it found, as Enter on the list does.
  if (e.kind == EventKind::Key && e.key == plain(KeyCode::Enter) && request_ == Request::Select) {
    const SortOrder* so = active_order();
    if (so && so->locator == e.control) {
      selected_ = window_.control(list_).list.selected;
      if (selected_ >= 0 && select_ && window_.usable(select_)) select();
      return Next::Handled;
    }
  }
  if (e.kind == EventKind::NewSelection && window_.control(e.control).kind == ControlKind::Sheet)
    switch_tab(e.control, e.row);
  return Next::Default;
}

// Typing on the list finds the row as the locator does, and the locator shows what was typed.
void BrowseManager::type_ahead(const std::string& text) {
  if (const SortOrder* so = active_order(); so && so->locator) {
    if (!window_.take_value(so->locator, text)) window_.change(so->locator).invalid = false;
    window_.display(so->locator);
  }
  locate(text);
}

void BrowseManager::kill() {
  save_header_sort();
  if (before_lookup_ && manager_.response() != Response::Completed) primary_.restore_state(*before_lookup_);
  before_lookup_.reset();
  if (view_open_) view_.close();
  view_open_ = false;
}

}  // namespace rt::ui
