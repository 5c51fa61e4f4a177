/*
 * Turns a tree of AND, OR and field-comparison nodes into flat, bound conditions that a store can
 * evaluate. The static builders record fields, operands and predicates; apply calls the predicates
 * and takes the values afresh on each run. It hands parts to expand, which multiplies them out
 * into alternatives, with value_for converting each operand to its field's storage form. Nodes
 * keep the addresses of their fields, so the fields must outlive the filter. Separately, meets
 * tests one such condition against a record in memory.
 */
#include "runtime/data/filter.h"
#include "runtime/core/fault.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/pattern.h"

namespace rt {

namespace {

// A filter whose ORs would multiply out to more alternatives than this is a mistake of its
// declaration, not something to evaluate row by row.
constexpr std::size_t most_alternatives = 256;

Filter::Value storage_value(const FieldBase& f) {
  switch (f.storage()) {
    case StorageClass::Integer: return f.get_int();
    case StorageClass::Real: return f.get_real();
    case StorageClass::Text:
    // The text is copied, because value_for passes a field of a scratch record that is gone once
    // it returns.
    case StorageClass::Blob: return std::string(f.get_text());
  }
  return std::string();
}

}  // namespace

// A source field wins over a function, and a function over the fixed value. The source is assigned
// into a scratch record of the target's own table, which converts it without touching the live
// record.
Filter::Value Filter::Bound::value_for(const FieldBase& target) const {
  if (source_) {
    std::unique_ptr<Record> scratch = target.record().make();
    FieldBase& f = scratch->field(target.number());
    data::assign_value(f, *source_);
    return storage_value(f);
  }
  Value v = compute_ ? compute_() : fixed_;
  const bool text = target.storage() == StorageClass::Text || target.storage() == StorageClass::Blob;
  if (text) {
    if (auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return v;
  }
  if (auto* s = std::get_if<std::string>(&v)) {
    // Text typed for a number: its value where it reads as one, else one that no row holds.
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), n);
    // The whole text must read as a number: "12" gives 12, while "12a", " 12" and a number past 64
    // bits give the lowest 64-bit number.
    if (ec != std::errc() || end != s->data() + s->size()) n = INT64_MIN;
    if (target.storage() == StorageClass::Real) return static_cast<double>(n);
    return n;
  }
  if (target.storage() == StorageClass::Real)
    if (auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
  // The cast drops the fraction towards zero, so 2.9 is compared as 2.
  if (target.storage() == StorageClass::Integer)
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  return v;
}

Filter Filter::all(std::vector<Filter> parts) {
  Filter f;
  f.kind_ = Kind::All;
  f.parts_ = std::move(parts);
  return f;
}

Filter Filter::any(std::vector<Filter> parts) {
  Filter f;
  f.kind_ = Kind::Any;
  f.parts_ = std::move(parts);
  return f;
}

Filter Filter::where(const FieldBase& field, Op op, Bound value, bool nocase) {
  Filter f;
  f.kind_ = Kind::Leaf;
  f.field_ = &field;
  f.op_ = op;
  f.value_ = std::make_shared<Bound>(std::move(value));
  f.nocase_ = nocase;
  return f;
}

// Each field gets two leaves, a Contains and a Matches, with opposite predicates, so the choice
// between plain text and pattern is made when the filter is applied. The closures share ownership
// of one TextSearch, which keeps its functions alive for copies of the filter.
Filter Filter::search(TextSearch s) {
  if (s.empty()) return {};
  auto shared = std::make_shared<TextSearch>(std::move(s));
  auto text = [shared] {
    std::string t = shared->text();
    const auto end = t.find_last_not_of(' ');
    t.erase(end == std::string::npos ? 0 : end + 1);
    return t;
  };
  auto pattern = [shared] { return shared->pattern && shared->pattern(); };
  std::vector<Filter> parts;
  for (const FieldBase* f : shared->fields) {
    parts.push_back(where(*f, Op::Contains, [text] { return Value(text()); }, true).only_if([pattern] {
      return !pattern();
    }));
    parts.push_back(where(*f, Op::Matches, [text] { return Value(text()); }, true).only_if(pattern));
  }
  Filter any = Filter::any(std::move(parts));
  any.only_if([text] { return !text().empty(); });
  return any;
}

Filter Filter::one_of(const FieldBase& field, std::function<std::vector<std::int64_t>()> keys) {
  if (field.storage() != StorageClass::Integer)
    rt::fault("one_of on " + std::string(field.name()) + ", which holds no whole numbers");
  Filter f;
  f.kind_ = Kind::OneOf;
  f.field_ = &field;
  f.keys_ = std::move(keys);
  return f;
}

// A later call replaces the earlier predicate. The reference returned may be to a temporary, so a
// chained call must be copied within the same expression, as push_back does in search.
Filter& Filter::only_if(std::function<bool()> active) {
  active_ = std::move(active);
  return *this;
}

// An inactive part asks nothing; so does an OR none of whose parts is active.
Filter::Alternatives Filter::expand(const std::function<int(const FieldBase&)>& table_of) const {
  // One alternative without conditions is true for every row and leaves an AND unchanged when
  // multiplied in; an empty list of alternatives would be met by no row.
  if (!active()) return {{}};
  switch (kind_) {
    case Kind::Leaf: {
      const int table = table_of(*field_);
      if (table < 0) rt::fault("filter on " + std::string(field_->name()) + ", a field of no table of the list");
      data::Condition c;
      c.table = table;
      // Field numbers count from 1 and a condition's field from 0; meets adds the 1 back.
      c.field = field_->number() - 1;
      c.op = op_;
      c.value = value_->value_for(*field_);
      c.nocase = nocase_ && field_->storage() == StorageClass::Text;
      return {{std::move(c)}};
    }
    case Kind::All: {
      // Multiplies the parts out: (a or b) and (c or d) becomes ac, bc, ad, bd. The limit is
      // tested after each part, so 16 by 16 alternatives just pass and 17 by 16 fault before a
      // further part is multiplied in.
      Alternatives out{{}};
      for (const Filter& p : parts_) {
        Alternatives next;
        for (const auto& right : p.expand(table_of))
          for (const auto& left : out) {
            auto both = left;
            both.insert(both.end(), right.begin(), right.end());
            next.push_back(std::move(both));
          }
        if (next.size() > most_alternatives) rt::fault("filter with too many alternatives");
        out = std::move(next);
      }
      return out;
    }
    case Kind::OneOf: {
      Alternatives out = one_of_alternatives(table_of);
      if (out.size() > most_alternatives) rt::fault("filter with too many alternatives");
      return out;
    }
    case Kind::Any: {
      Alternatives out;
      for (const Filter& p : parts_) {
        // Skipping is essential: expand answers an inactive part with the always-true alternative,
        // which would make the whole OR let every row through.
        if (!p.active()) continue;
        for (auto& alt : p.expand(table_of)) out.push_back(std::move(alt));
      }
      if (out.empty()) return {{}};
      if (out.size() > most_alternatives) rt::fault("filter with too many alternatives");
      return out;
    }
  }
  return {{}};
}

// The equalities of a OneOf, one per key; without keys one that no row meets (no stored whole
// number is the lowest of 64 bits: the fields hold 32 at most), so that the group stays a plain
// condition a store can ask.
Filter::Alternatives Filter::one_of_alternatives(const std::function<int(const FieldBase&)>& table_of) const {
  const int table = table_of(*field_);
  if (table < 0) rt::fault("filter on " + std::string(field_->name()) + ", a field of no table of the list");
  std::vector<std::int64_t> keys = keys_ ? keys_() : std::vector<std::int64_t>{};
  // Sorting brings equal keys together, which unique needs: 7, 3, 7 leaves 3 and 7, two
  // alternatives.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  if (keys.empty()) keys.push_back(INT64_MIN);
  Alternatives out;
  out.reserve(keys.size());
  for (const std::int64_t k : keys) {
    data::Condition c;
    c.table = table;
    c.field = field_->number() - 1;
    c.op = Op::Eq;
    c.value = k;
    out.push_back({std::move(c)});
  }
  return out;
}

// The ANDed parts at the top become the store's conditions; each OR among them stays a group.
Filter::Applied Filter::apply(const std::function<int(const FieldBase&)>& table_of) const {
  Applied out;
  if (!active()) return out;
  std::vector<const Filter*> top;
  // Nested ANDs are flattened instead of expanded, so that ORs side by side are not multiplied:
  // two ORs of 20 leaves stay two groups of 20, where expand would reach 400 and fault. Parts are
  // gathered back to front and turned round at the end, which keeps a flat AND in its declared
  // order.
  if (kind_ == Kind::All) {
    std::vector<const Filter*> pending{this};
    while (!pending.empty()) {
      const Filter* f = pending.back();
      pending.pop_back();
      for (auto it = f->parts_.rbegin(); it != f->parts_.rend(); ++it) {
        if (!it->active()) continue;
        if (it->kind_ == Kind::All) pending.push_back(&*it);
        else top.push_back(&*it);
      }
    }
    std::reverse(top.begin(), top.end());
  } else {
    top.push_back(this);
  }
  for (const Filter* f : top) {
    // A set of keys at the top stands as its own group, however many keys it holds.
    Alternatives alts = f->kind_ == Kind::OneOf ? f->one_of_alternatives(table_of) : f->expand(table_of);
    // A lone alternative is no choice, so its conditions join the plain ones; a set of one key
    // becomes an equality, and the always-true alternative adds nothing.
    if (alts.size() == 1) {
      for (auto& c : alts.front()) out.conditions.push_back(std::move(c));
      continue;
    }
    out.groups.push_back(std::move(alts));
  }
  return out;
}

namespace data {

// A value of another type than the field's storage form meets nothing, even under Ne, so the
// condition must come with its value already converted, as value_for does.
bool meets(const Condition& c, const Record& r) {
  const FieldBase& f = r.field(c.field + 1);
  auto order = [&](int cmp) {
    switch (c.op) {
      case Condition::Op::Eq: return cmp == 0;
      case Condition::Op::Ne: return cmp != 0;
      case Condition::Op::Lt: return cmp < 0;
      case Condition::Op::Le: return cmp <= 0;
      case Condition::Op::Gt: return cmp > 0;
      case Condition::Op::Ge: return cmp >= 0;
      default: return false;
    }
  };
  auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
  switch (f.storage()) {
    case StorageClass::Integer:
      if (auto* v = std::get_if<std::int64_t>(&c.value)) return order(sign(f.get_int(), *v));
      return false;
    case StorageClass::Real:
      if (auto* v = std::get_if<double>(&c.value)) return order(sign(f.get_real(), *v));
      return false;
    case StorageClass::Text:
    case StorageClass::Blob: {
      const std::string* v = std::get_if<std::string>(&c.value);
      if (!v) return false;
      const std::string_view text = f.get_text();
      if (c.op == Condition::Op::Matches) return rt::text_pattern(*v).found_in(text);
      if (c.op == Condition::Op::Like) return rt::fits_like(rt::upper(text), *v);
      if (c.op == Condition::Op::Contains || c.op == Condition::Op::StartsWith) {
        const std::string hay = c.nocase ? rt::upper(text) : std::string(text);
        const std::string needle = c.nocase ? rt::upper(*v) : *v;
        const std::size_t at = hay.find(needle);
        return c.op == Condition::Op::Contains ? at != std::string::npos : at == 0;
      }
      const int cmp = c.nocase ? rt::collate_nocase(text, *v) : text.compare(*v);
      return order(sign(cmp, 0));
    }
  }
  return false;
}

}  // namespace data

}  // namespace rt
