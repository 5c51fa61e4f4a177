/*
 * Turns a prototype record and its TableInfo into the TableDef that describes fields, keys and
 * indexes, and keeps the list of known tables. The declare_* functions collect extra sorts,
 * partial keys, carried fields and word indexes in a registry guarded by a mutex. They must run
 * before describe_table, which merges them with the definition's own declarations and marks the
 * label as described; a new sort after that is a fault. Dictionary::add takes finished definitions
 * and refuses a table that has declarations in the registry. Names are compared without prefix and
 * without regard to case throughout.
 */
#include "runtime/data/table.h"
#include "runtime/core/fault.h"
#include "runtime/core/text.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace rt {

namespace {

// Folds only the letters a to z, independent of the locale; bytes above 127, such as accented
// letters, must be identical.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// Drops everything up to the first colon, so "KLA:Naam" gives "Naam"; a name without a colon is
// returned whole. The result is a view into the argument and lives no longer than it does.
std::string_view without_prefix(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Does not return, so the code after a failed check may rely on what was checked, such as a field
// pointer that is not null.
[[noreturn]] void bad_definition(const TableInfo& info, const std::string& what) {
  rt::fault("table " + std::string(info.label) + ": " + what);
}

// Fields are kept in the form that sort_fields_of gives them, with a leading "-" for a descending
// one.
struct SortKeyDecl {
  std::string table;
  std::vector<std::string> fields;
  bool nocase;
};

// A key over only those rows that meet each term of the condition; fields and terms are kept in
// the form of sort_fields_of and condition_of.
struct PartialKeyDecl {
  std::string table;
  std::vector<std::string> fields;
  std::vector<KeptTerm> condition;
  bool nocase;
};

// Fields stored along with a key without being part of its order. The key is named without prefix
// and looked up in describe_table, once the sorts have become keys.
struct CarriedDecl {
  std::string table, key;
  std::vector<std::string> fields;
};

// Sorts, carried fields and word indexes declared apart from a table's definition (by the
// declare_* functions, for the tables a test or measurement makes), and the labels whose
// definitions have been built (after which a new sort could no longer become a key).
struct SortKeyRegistry {
  std::mutex mutex;
  std::vector<SortKeyDecl> sorts;
  std::vector<PartialKeyDecl> partials;
  std::vector<std::pair<std::string, std::string>> words;  // table, field
  std::vector<CarriedDecl> carried;
  std::vector<std::string> described;
};

// Built on first use, so that a declaration made while other static objects are still being set up
// finds a working registry.
SortKeyRegistry& sort_keys() {
  static SortKeyRegistry r;
  return r;
}

// A declared field's name without its direction's mark, and whether it runs descending.
std::pair<std::string_view, bool> sort_part(std::string_view field) {
  const bool descending = field.starts_with('-');
  return {descending ? field.substr(1) : field, descending};
}

// The name follows from the fields and their directions: NAAM and -DATUM give
// "SortNAAM_DATUM_DESC". Callers ask for a key by this name, so a change to the pattern changes
// the name of every declared key.
std::string sort_key_name(const std::vector<std::string>& fields) {
  std::string name = "Sort";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto [field, descending] = sort_part(fields[i]);
    name += (i ? "_" : "") + std::string(field) + (descending ? "_DESC" : "");
  }
  return name;
}

// The sort's name, then each term of the condition: "Part_RAYON_If_STATUS_LT_9_SLUITEN_EQ_0".
std::string partial_key_name(const std::vector<std::string>& fields, const std::vector<KeptTerm>& condition) {
  // Indexed by the operator's numeric value, so the order of this list must stay that of the
  // enumeration behind KeptTerm::op.
  static constexpr const char* ops[] = {"EQ", "NE", "LT", "LE", "GT", "GE"};
  // Cuts off the four letters of "Sort" and keeps the fields, which makes "Part_" plus the field
  // names.
  std::string name = "Part_" + sort_key_name(fields).substr(4) + "_If";
  // A minus sign becomes "M", so -5 is written as "M5". The value is negated as an unsigned number
  // because the lowest 64-bit integer has no positive counterpart.
  for (const KeptTerm& t : condition)
    name += "_" + t.field + "_" + ops[static_cast<int>(t.op)] + "_" + (t.value < 0 ? "M" : "") +
            std::to_string(t.value < 0 ? -static_cast<std::uint64_t>(t.value) : static_cast<std::uint64_t>(t.value));
  return name;
}

// The one spelling under which a field enters the registry and the key names: "KLA:Naam" becomes
// "NAAM".
std::string upper_name(std::string_view field) {
  std::string n(without_prefix(field));
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return n;
}

// The order of the fields counts. The sizes are compared first because std::equal reads as many
// elements of b as a has.
bool same_fields(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), iequals);
}

// A sort's fields as the registry keeps them: without prefix, in capitals, "-" kept.
std::vector<std::string> sort_fields_of(const std::vector<std::string>& fields) {
  std::vector<std::string> names;
  for (const std::string& f : fields) {
    // The "-" stands before the prefix, so it has to come off first and is put back afterwards:
    // "-KLA:Naam" becomes "-NAAM".
    const auto [field, descending] = sort_part(f);
    names.push_back((descending ? "-" : "") + upper_name(field));
  }
  return names;
}

// Brings the field names of the terms into the registry's spelling. Operator, value and the order
// of the terms stay as given, and all of them end up in the key's name.
std::vector<KeptTerm> condition_of(const std::vector<KeptTerm>& condition) {
  std::vector<KeptTerm> terms = condition;
  for (KeptTerm& t : terms) t.field = upper_name(t.field);
  return terms;
}

std::vector<std::string> upper_names(const std::vector<std::string>& fields) {
  std::vector<std::string> names;
  for (const std::string& f : fields) names.push_back(upper_name(f));
  return names;
}

// Tells whether any declaration was made for this label apart from its definition. It takes no
// lock itself: the caller must hold the registry's mutex.
bool named_by_registry(const SortKeyRegistry& r, std::string_view label) {
  auto is = [&](const std::string& t) { return iequals(t, label); };
  return std::any_of(r.sorts.begin(), r.sorts.end(), [&](const SortKeyDecl& d) { return is(d.table); }) ||
         std::any_of(r.partials.begin(), r.partials.end(), [&](const PartialKeyDecl& d) { return is(d.table); }) ||
         std::any_of(r.carried.begin(), r.carried.end(), [&](const CarriedDecl& d) { return is(d.table); }) ||
         std::any_of(r.words.begin(), r.words.end(), [&](const auto& w) { return is(w.first); });
}

// A version of the definition that a declaration says it came in: from the first up to the
// table's own.
void check_since(const TableInfo& info, const std::string& what, int since) {
  if (since < 1 || since > info.version)
    bad_definition(info, what + " came in version " + std::to_string(since) + " of a definition at version " +
                             std::to_string(info.version));
}

// The components of a declared key (`what`, named in a fault), each of a field of `d` that an
// index can hold, in its declared direction.
std::vector<KeyPartDef> declared_parts(const TableDef& d, const TableInfo& info, const std::string& what,
                                       const std::vector<std::string>& fields) {
  std::vector<KeyPartDef> parts;
  for (const std::string& declared : fields) {
    const auto [name, descending] = sort_part(declared);
    const FieldDef* f = d.find_field(name);
    if (!f) bad_definition(info, what + " names unknown field " + std::string(name));
    if (f->storage == StorageClass::Blob) bad_definition(info, what + " on a memo or blob");
    // Field numbers start at 1, while key parts hold a position in the list of fields that starts
    // at 0.
    parts.push_back({f->number - 1, descending});
  }
  return parts;
}

}  // namespace

// Registers a sort for a table that is still to be described and returns the name of its key.
// Repeating a declaration adds nothing and returns the same name. Whether the fields exist is
// found out only in describe_table.
std::string declare_sort_key(std::string_view table_label, const std::vector<std::string>& fields,
                             bool nocase) {
  if (fields.empty() || fields.size() > 6)
    rt::fault("sort on " + std::string(table_label) + " needs 1 to 6 fields");
  const std::vector<std::string> names = sort_fields_of(fields);
  SortKeyRegistry& r = sort_keys();
  std::lock_guard lock(r.mutex);
  // This search comes before the check on described tables, so repeating a known sort stays
  // allowed after the table was described; only a new one is a fault.
  for (const SortKeyDecl& d : r.sorts)
    if (iequals(d.table, table_label) && same_fields(d.fields, names) && d.nocase == nocase)
      return sort_key_name(names);
  for (const std::string& t : r.described)
    if (iequals(t, table_label))
      rt::fault("sort " + sort_key_name(names) + " declared after table " + std::string(table_label) +
                " was described");
  r.sorts.push_back({std::string(table_label), names, nocase});
  return sort_key_name(names);
}

// Works like declare_sort_key, with a condition that may not be empty. Two declarations are the
// same when their generated names and case flags match, since the name already holds fields,
// directions, operators and values.
std::string declare_partial_key(std::string_view table_label, const std::vector<std::string>& fields,
                                const std::vector<KeptTerm>& condition, bool nocase) {
  if (fields.empty() || fields.size() > 6)
    rt::fault("partial key on " + std::string(table_label) + " needs 1 to 6 fields");
  if (condition.empty()) rt::fault("partial key on " + std::string(table_label) + " needs a condition");
  std::vector<std::string> names = sort_fields_of(fields);
  std::vector<KeptTerm> terms = condition_of(condition);
  const std::string name = partial_key_name(names, terms);
  SortKeyRegistry& r = sort_keys();
  std::lock_guard lock(r.mutex);
  for (const PartialKeyDecl& d : r.partials)
    if (iequals(d.table, table_label) && partial_key_name(d.fields, d.condition) == name && d.nocase == nocase)
      return name;
  for (const std::string& t : r.described)
    if (iequals(t, table_label))
      rt::fault("partial key " + name + " declared after table " + std::string(table_label) + " was described");
  r.partials.push_back({std::string(table_label), std::move(names), std::move(terms), nocase});
  return name;
}

// Marks text fields to be indexed by word. Repeated fields are not filtered out: describe_table
// merely sets the same flag again. It also checks that the fields exist and hold text.
void declare_word_index(std::string_view table_label, const std::vector<std::string>& fields) {
  SortKeyRegistry& r = sort_keys();
  std::lock_guard lock(r.mutex);
  for (const std::string& t : r.described)
    if (iequals(t, table_label))
      rt::fault("word index declared after table " + std::string(table_label) + " was described");
  for (const std::string& f : fields) {
    std::string n(without_prefix(f));
    for (char& c : n)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    r.words.emplace_back(std::string(table_label), std::move(n));
  }
}

// Adds fields to a key of the record or to a declared sort, named by its generated name. Key and
// fields are checked in describe_table; declaring the same field twice does no harm, as it is
// added to the key once.
void declare_carried(std::string_view table_label, std::string_view key, const std::vector<std::string>& fields) {
  SortKeyRegistry& r = sort_keys();
  std::lock_guard lock(r.mutex);
  for (const std::string& t : r.described)
    if (iequals(t, table_label))
      rt::fault("carried fields declared after table " + std::string(table_label) + " was described");
  CarriedDecl decl{std::string(table_label), std::string(without_prefix(key)), {}};
  for (const std::string& f : fields) {
    std::string n(without_prefix(f));
    for (char& c : n)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    decl.fields.push_back(std::move(n));
  }
  r.carried.push_back(std::move(decl));
}

// Gives the name a sort would have, without checking that it was declared.
std::string sort_name(const std::vector<std::string>& fields) { return sort_key_name(sort_fields_of(fields)); }

// Looks a sort up in the definition itself, not in the registry, and returns the name of its key.
// A sort the definition lacks is a fault, so a forgotten declaration shows when the sort is first
// asked for.
std::string declared_sort(const TableInfo& info, const std::vector<std::string>& fields, bool nocase) {
  const std::vector<std::string> names = sort_fields_of(fields);
  for (const DeclaredSort& d : info.sorts)
    if (d.nocase == nocase && same_fields(sort_fields_of(d.fields), names)) return sort_key_name(names);
  rt::fault("table " + std::string(info.label) + " declares no sort " + sort_key_name(names) +
            ": declare it with the table's definition");
}

// The counterpart of declared_sort for partial keys. The terms must be given in their declared
// order: STATUS < 9 then SLUITEN = 0 makes another name than the reverse.
std::string declared_partial(const TableInfo& info, const std::vector<std::string>& fields,
                             const std::vector<KeptTerm>& condition, bool nocase) {
  const std::string name = partial_key_name(sort_fields_of(fields), condition_of(condition));
  for (const DeclaredPartial& d : info.partial_keys)
    if (d.nocase == nocase && partial_key_name(sort_fields_of(d.fields), condition_of(d.condition)) == name)
      return name;
  rt::fault("table " + std::string(info.label) + " declares no partial key " + name +
            ": declare it with the table's definition");
}

// A definition without a noun is named by its display name in lower case.
std::string row_noun(const TableInfo& info) {
  return info.noun.empty() ? lower(info.display_name) : std::string(info.noun);
}

// Falls back on the singular, and through row_noun on the display name.
std::string rows_noun(const TableInfo& info) {
  return info.plural.empty() ? row_noun(info) : std::string(info.plural);
}

// Builds the complete definition in steps that depend on each other: fields, the record's own
// keys, declared sorts, partial keys, carried fields, word indexes and rules. Anything
// inconsistent is a fault. The prototype is only read; info and make are moved into the result at
// the end.
TableDef describe_table(const Record& prototype, TableInfo info,
                        std::function<std::unique_ptr<Record>()> make) {
  TableDef d;
  int offset = 0;
  for (const FieldBase* f : prototype.fields()) {
    FieldDef fd;
    fd.name = std::string(f->name());
    fd.number = f->number();
    fd.type = f->type();
    fd.storage = f->storage();
    fd.size = f->size();
    fd.decimals = f->decimals();
    fd.dim = f->dim();
    fd.width = f->width();
    // Memos and blobs take no room in the record and get offset -1. The other fields lie one after
    // another without gaps: widths 4 and 30 give offsets 0 and 4 and a record size of 34.
    if (fd.type == FieldType::Memo || fd.type == FieldType::Blob) {
      fd.offset = -1;
    } else {
      fd.offset = offset;
      offset += fd.width;
    }
    // The position here must equal the field's number minus 1, because the code below uses that as
    // an index into this list.
    d.fields.push_back(std::move(fd));
  }
  d.record_size = offset;

  for (const Key* k : prototype.keys()) {
    KeyDef kd;
    kd.name = std::string(k->name());
    // A key without a description of its own is described by prefix and name.
    kd.description = k->declared_description()
                         ? std::string(k->declared_description())
                         : std::string(info.prefix) + ":" + kd.name;
    kd.described = k->declared_description() != nullptr;
    kd.flags = k->flags();
    kd.index = k->index();
    if (k->parts().empty() || k->parts().size() > 6) bad_definition(info, kd.name + " needs 1 to 6 components");
    for (const KeyPart& p : k->parts()) {
      // Compares addresses, not types: a component must belong to this very prototype, since only
      // its number is kept and that would point at some other field here.
      if (&p.field->record() != &prototype) bad_definition(info, kd.name + " names a field of another record");
      kd.parts.push_back({p.field->number() - 1, p.descending});
    }
    if (kd.primary() && kd.index != 0) bad_definition(info, kd.name + " is PRIMARY but not the first key");
    // The last component is the one that gets numbered, so it must be an integer. Taking the last
    // one is sound because a key without components was refused above.
    if (kd.autonumbered()) {
      auto last = d.fields[kd.parts.back().field].storage;
      if (last != StorageClass::Integer) bad_definition(info, kd.name + " numbers a field that is not a number");
    }
    d.keys.push_back(std::move(kd));
  }

  // The definition's own declarations first, then those made apart from it (declare_*).
  std::vector<SortKeyDecl> sorts;
  std::vector<PartialKeyDecl> partials;
  std::vector<CarriedDecl> carried;
  std::vector<std::pair<std::string, std::string>> words;
  for (const DeclaredSort& s : info.sorts) {
    check_since(info, "sort " + sort_name(s.fields), s.since);
    SortKeyDecl decl{std::string(info.label), sort_fields_of(s.fields), s.nocase};
    if (decl.fields.empty() || decl.fields.size() > 6) bad_definition(info, "a sort needs 1 to 6 fields");
    // The same fields with the same case flag are taken once, at their first place in the
    // definition.
    if (std::none_of(sorts.begin(), sorts.end(), [&](const SortKeyDecl& d) {
          return same_fields(d.fields, decl.fields) && d.nocase == decl.nocase;
        }))
      sorts.push_back(std::move(decl));
  }
  for (const DeclaredPartial& p : info.partial_keys) {
    // Built before its version is checked, because the fault names the key by its normalised
    // fields and condition.
    PartialKeyDecl decl{std::string(info.label), sort_fields_of(p.fields), condition_of(p.condition), p.nocase};
    check_since(info, "partial key " + partial_key_name(decl.fields, decl.condition), p.since);
    if (decl.fields.empty() || decl.fields.size() > 6) bad_definition(info, "a partial key needs 1 to 6 fields");
    if (decl.condition.empty()) bad_definition(info, "a partial key needs a condition");
    partials.push_back(std::move(decl));
  }
  for (const DeclaredCarried& c : info.carried) {
    check_since(info, "carried fields of " + c.key, c.since);
    carried.push_back({std::string(info.label), std::string(without_prefix(c.key)), upper_names(c.fields)});
  }
  for (const DeclaredWords& w : info.word_index) {
    check_since(info, "word index", w.since);
    for (std::string& f : upper_names(w.fields)) words.emplace_back(std::string(info.label), std::move(f));
  }
  {
    // Marking the table and copying its declarations happen under one lock. A declaration on
    // another thread therefore either comes earlier and is copied, or comes later and faults; it
    // cannot get lost in between. The copies let the rest run without the lock.
    SortKeyRegistry& r = sort_keys();
    std::lock_guard lock(r.mutex);
    r.described.emplace_back(info.label);
    for (const SortKeyDecl& d : r.sorts)
      if (iequals(d.table, info.label)) sorts.push_back(d);
    for (const PartialKeyDecl& d : r.partials)
      if (iequals(d.table, info.label)) partials.push_back(d);
    for (const CarriedDecl& d : r.carried)
      if (iequals(d.table, info.label)) carried.push_back(d);
    for (const auto& w : r.words)
      if (iequals(w.first, info.label)) words.push_back(w);
  }
  for (const SortKeyDecl& decl : sorts) {
    KeyDef kd;
    kd.name = sort_key_name(decl.fields);
    if (std::any_of(d.keys.begin(), d.keys.end(), [&](const KeyDef& k) { return k.declared && k.name == kd.name; }))
      continue;
    kd.description = std::string(info.prefix) + ":" + kd.name;
    // A sort orders rows and must not refuse equal ones, hence the flag that allows duplicates.
    kd.flags = key::DUP | (decl.nocase ? key::NOCASE : 0u);
    kd.declared = true;
    kd.index = static_cast<int>(d.keys.size());
    kd.parts = declared_parts(d, info, "sort " + kd.name, decl.fields);
    // A key of the record that already holds every row in this order serves the sort.
    const bool served = std::any_of(d.keys.begin(), d.keys.end(), [&](const KeyDef& k) {
      // The sort must equal the first parts of the key, directions included: a key on A, -B, C
      // serves a sort on A, -B but not one on A, B.
      return !k.optional() && k.nocase() == kd.nocase() && k.parts.size() >= kd.parts.size() &&
             std::equal(kd.parts.begin(), kd.parts.end(), k.parts.begin(), [](const KeyPartDef& a, const KeyPartDef& b) {
               return a.field == b.field && a.descending == b.descending;
             });
    });
    // Sorts added earlier in this loop count as keys too. A sort on A, B followed by one on A
    // yields one key, whereas the reverse order yields two.
    if (!served) d.keys.push_back(std::move(kd));
  }
  for (const PartialKeyDecl& decl : partials) {
    KeyDef kd;
    kd.name = partial_key_name(decl.fields, decl.condition);
    if (std::any_of(d.partial_keys.begin(), d.partial_keys.end(), [&](const KeyDef& k) { return k.name == kd.name; }))
      continue;
    kd.description = std::string(info.prefix) + ":" + kd.name;
    kd.flags = key::DUP | (decl.nocase ? key::NOCASE : 0u);
    kd.declared = true;
    // Partial keys are numbered on from the ordinary keys, so the sorts must all be in place
    // before this loop starts: with 3 keys the first partial key gets index 3.
    kd.index = static_cast<int>(d.keys.size() + d.partial_keys.size());
    kd.parts = declared_parts(d, info, "partial key " + kd.name, decl.fields);
    // Whole numbers only: the terms stand in the statements as they are written here.
    for (const KeptTerm& t : decl.condition) {
      const FieldDef* f = d.find_field(t.field);
      if (!f) bad_definition(info, "partial key " + kd.name + " names unknown field " + t.field);
      if (f->storage != StorageClass::Integer)
        bad_definition(info, "partial key " + kd.name + " compares " + t.field + ", which is no whole number");
      // The two lists run in parallel: entry i of kept_fields is the position of the field that
      // term i compares.
      kd.kept.push_back(t);
      kd.kept_fields.push_back(f->number - 1);
    }
    d.partial_keys.push_back(std::move(kd));
  }
  for (const CarriedDecl& decl : carried) {
    // Searched after the sorts were added, so that a declared sort can carry fields as well.
    // Partial keys are kept in a list of their own and are not found here.
    auto k = std::find_if(d.keys.begin(), d.keys.end(), [&](const KeyDef& kd) { return iequals(kd.name, decl.key); });
    if (k == d.keys.end()) bad_definition(info, "carried fields for unknown key " + decl.key);
    if (k->unique()) bad_definition(info, k->name + " is unique and cannot carry fields");
    for (const std::string& name : decl.fields) {
      const FieldDef* f = d.find_field(name);
      if (!f) bad_definition(info, k->name + " carries unknown field " + name);
      if (f->storage == StorageClass::Blob) bad_definition(info, k->name + " carries a memo or blob");
      const int field = f->number - 1;
      // A field that is a component of the key, or is carried already, is not stored a second
      // time.
      const bool in_key = std::any_of(k->parts.begin(), k->parts.end(), [&](const KeyPartDef& p) { return p.field == field; });
      if (!in_key && std::find(k->carried.begin(), k->carried.end(), field) == k->carried.end())
        k->carried.push_back(field);
    }
  }
  for (const auto& [table, field] : words) {
    const FieldDef* f = d.find_field(field);
    if (!f) bad_definition(info, "word index on unknown field " + field);
    if (f->storage != StorageClass::Text) bad_definition(info, "word index on " + field + ", which is no text");
    // Word indexes need no key: the flag on the field is all the definition records.
    d.fields[static_cast<std::size_t>(f->number - 1)].words = true;
  }

  // Must stay above the move of info below, which leaves its rules and label no longer usable
  // here.
  for (const auto& rule : info.rules)
    if (!d.find_field(rule.field)) bad_definition(info, "rule on unknown field " + std::string(rule.field));

  d.info = std::move(info);
  d.make = std::move(make);
  return d;
}

// Accepts a name with or without prefix, in any case, and gives null when there is no such field.
// The pointer leads into the definition's own list and is valid as long as that list is unchanged.
const FieldDef* TableDef::find_field(std::string_view name) const {
  name = without_prefix(name);
  for (const auto& f : fields)
    if (iequals(f.name, name)) return &f;
  return nullptr;
}

// Searches the record's keys and the declared sorts, not the partial keys. A sort that was left
// out because another key serves it is not found under its own name.
const KeyDef* TableDef::find_key(std::string_view name) const {
  name = without_prefix(name);
  for (const auto& k : keys)
    if (iequals(k.name, name)) return &k;
  return nullptr;
}

// Created on first use, so that tables can register themselves during static initialisation,
// whatever the order.
Dictionary& Dictionary::instance() {
  static Dictionary d;
  return d;
}

// Keeps the address and no copy, so the definition must outlive its use through the dictionary.
// Adding the same object again does nothing; another object with the same label, in any case, is a
// fault.
void Dictionary::add(const TableDef& def) {
  {
    // The registry's lock is released before the dictionary's own is taken, so the two are not
    // held together here and their order cannot cause a deadlock.
    SortKeyRegistry& r = sort_keys();
    std::lock_guard lock(r.mutex);
    if (named_by_registry(r, def.label()))
      rt::fault("table " + std::string(def.label()) +
                ": a key declared apart from its definition; declare it with the table (TableInfo::sorts)");
  }
  std::lock_guard lock(mutex_);
  for (const auto* t : tables_)
    if (t == &def) return;
  for (const auto* t : tables_)
    if (iequals(t->label(), def.label())) rt::fault("table " + std::string(def.label()) + " declared twice");
  tables_.push_back(&def);
}

// Gives null for an unknown label. The lock protects the list only, not the definition that the
// pointer leads to.
const TableDef* Dictionary::find(std::string_view label) const {
  std::lock_guard lock(mutex_);
  for (const auto* t : tables_)
    if (iequals(t->label(), label)) return t;
  return nullptr;
}

// Returns a copy of the list in the order of adding, so a caller can walk through it without the
// lock while other tables are added.
std::vector<const TableDef*> Dictionary::tables() const {
  std::lock_guard lock(mutex_);
  return tables_;
}

}  // namespace rt
