#pragma once
// A list's filter as structured conditions: ANDs and ORs of "field op value" over the fields
// of a view's tables. The values are taken when the filter is applied (a procedure's
// parameter, a variable behind a check box, the parent's key of a child list), so a filter is
// rebuilt on each apply; they reach the store as bound values, never as text of a statement.
//
//   Filter f = Filter::all({
//       Filter::where(REL.Soort, Op::Eq, LOC.Soort),                  // the procedure's parameter
//       Filter::where(REL.Vervallen, Op::Eq, 0).only_if([&] { return !show_expired; }),
//       Filter::any({Filter::where(REL.Naam, Op::Contains, LOC.Zoek, true),
//                    Filter::where(REL.Plaats, Op::Contains, LOC.Zoek, true)}),
//   });

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/data/driver.h"

namespace rt {

// A search text over several text fields of a table (memos included), as a list offers it:
// a row is found when one of `fields` holds the text without regard to case, or, while
// `pattern` answers true, a match of it as a search pattern (rt::TextPattern: a text that is
// no valid pattern is searched as it is). A blank text finds every row. The stores serve it
// from the word index they keep of the fields (rt::declare_word_index), for a text or a
// pattern's required text of 3 characters or more.
struct TextSearch {
  std::vector<const FieldBase*> fields;
  std::function<std::string()> text;  // the text now; its trailing blanks do not count
  std::function<bool()> pattern;      // null: plain text always
  bool empty() const { return fields.empty() || !text; }
};

class Filter {
public:
  using Op = data::Condition::Op;
  using Value = decltype(data::Condition::value);

  // A value as the filter takes it when applied: fixed (in the field's storage form: numbers
  // as int64 with decimals as their scaled integer, texts as text), the value a field or
  // variable holds then, or what a function answers then.
  class Bound {
  public:
    Bound(int v) : fixed_(std::int64_t{v}) {}
    Bound(std::int64_t v) : fixed_(v) {}
    Bound(double v) : fixed_(v) {}
    Bound(const char* v) : fixed_(std::string(v)) {}
    Bound(std::string v) : fixed_(std::move(v)) {}
    Bound(const FieldBase& source) : source_(&source) {}
    template <class F>
      requires std::is_invocable_r_v<Value, F&>
    Bound(F f) : compute_(std::move(f)) {}
    // The value for a condition on `target`, converted to its storage form.
    Value value_for(const FieldBase& target) const;

  private:
    Value fixed_;
    const FieldBase* source_ = nullptr;
    std::function<Value()> compute_;
  };

  // No condition: every row.
  Filter() = default;
  static Filter all(std::vector<Filter> parts);
  static Filter any(std::vector<Filter> parts);
  // `field` (of the view's primary or a joined table) compared with `value`; texts with the
  // NOCASE folding where `nocase`.
  static Filter where(const FieldBase& field, Op op, Bound value, bool nocase = false);
  // The rows a text search finds (TextSearch); no condition while its text is blank.
  static Filter search(TextSearch s);
  // The rows whose whole-number `field` holds one of the keys `keys` answers when the filter is
  // applied (the debtors a window holds): one OR group of equalities, which a store that takes
  // lists asks as one list, seeking each key in the index. As many keys as the window holds (no
  // limit of alternatives at the top of a filter); none lets no row through.
  static Filter one_of(const FieldBase& field, std::function<std::vector<std::int64_t>()> keys);
  // Only while `active` answers true when applied (the expired flag's check box off); else it
  // asks nothing.
  Filter& only_if(std::function<bool()> active);

  bool empty() const { return kind_ == Kind::All && parts_.empty() && !field_; }

  // What the filter asks now, for the tables of a view (`table_of` gives a field's table
  // number: 0 the primary, 1.. the joined; -1 none of them): the conditions every row must
  // meet, which the store evaluates, and the OR groups left over, each a list of alternatives
  // that are themselves ANDs of conditions (a row meets a group when it meets one of them).
  struct Applied {
    std::vector<data::Condition> conditions;
    std::vector<std::vector<std::vector<data::Condition>>> groups;
    // Whether one of the groups can be met at all (an empty OR is never met).
    bool impossible = false;
  };
  Applied apply(const std::function<int(const FieldBase&)>& table_of) const;

private:
  enum class Kind : std::uint8_t { All, Any, Leaf, OneOf };
  // Disjunctive form: alternatives, each an AND of conditions.
  using Alternatives = std::vector<std::vector<data::Condition>>;
  bool active() const { return !active_ || active_(); }
  Alternatives expand(const std::function<int(const FieldBase&)>& table_of) const;
  Alternatives one_of_alternatives(const std::function<int(const FieldBase&)>& table_of) const;

  Kind kind_ = Kind::All;
  std::vector<Filter> parts_;
  const FieldBase* field_ = nullptr;
  Op op_ = Op::Eq;
  std::shared_ptr<Bound> value_;
  bool nocase_ = false;
  std::function<bool()> active_;
  std::function<std::vector<std::int64_t>()> keys_;  // OneOf
};

namespace data {
// Whether the record holds a value meeting the condition (on its own field), compared as the
// drivers compare: texts byte for byte or with the NOCASE folding, Contains and StartsWith on
// the whole text without wildcards.
bool meets(const Condition& c, const Record& r);
}  // namespace data

}  // namespace rt
