#include "runtime/data/statements.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "runtime/core/fault.h"
#include "runtime/core/text.h"

namespace rt::data {

namespace {

std::atomic<std::uint64_t> next_serial{1};

std::string alias(int table) { return "t" + std::to_string(table); }

ParamType storage_param(StorageClass s) {
  switch (s) {
    case StorageClass::Integer: return ParamType::Integer;
    case StorageClass::Real: return ParamType::Real;
    case StorageClass::Text: return ParamType::Text;
    case StorageClass::Blob: return ParamType::Bytes;
  }
  return ParamType::Text;
}

// `named`: each column as the alias and its name ("t1_BEDRAG"), so that a statement around
// the read tells the fields of two tables of the same names apart.
void add_columns(std::string& sql, const TableDef& def, std::string_view table_alias,
                 const std::vector<int>& only = {}, bool named = false) {
  const std::string a = table_alias.empty() ? std::string() : std::string(table_alias) + ".";
  const auto column = [&](const std::string& name) {
    sql += a + sql_name(name);
    if (named) sql += " AS " + sql_name(std::string(table_alias) + "_" + name);
  };
  column(row_column);
  if (only.empty())
    for (const auto& f : def.fields) {
      sql += ", ";
      column(f.name);
    }
  else
    for (int f : only) {
      sql += ", ";
      column(def.fields[static_cast<std::size_t>(f)].name);
    }
}

// The key of `def` whose leading components are `fields`, in any order (a join fixes
// components after its linked ones too: an entry's line 0): a join through it matches as the
// key does (NOCASE, OPT rows left out) and uses its index.
const KeyDef* key_on(const TableDef& def, const std::vector<int>& fields) {
  for (const auto& k : def.keys) {
    if (k.parts.size() < fields.size()) continue;
    const auto lead = k.parts.begin() + static_cast<std::ptrdiff_t>(fields.size());
    if (std::all_of(fields.begin(), fields.end(), [&](int f) {
          return std::any_of(k.parts.begin(), lead, [f](const KeyPartDef& p) { return p.field == f; });
        }))
      return &k;
  }
  return nullptr;
}

// A key of `def` on `field` and then `links` (in any order), nothing else: the key a list
// declares for an equality on a joined table whose rows' links it asks as one set. `every_row`:
// only a key that leaves out no row (no OPT key).
bool set_key(const TableDef& def, int field, const std::vector<int>& links, bool every_row = false) {
  return std::any_of(def.keys.begin(), def.keys.end(), [&](const KeyDef& k) {
    return k.parts.size() == links.size() + 1 && k.parts.front().field == field && (!every_row || !k.optional()) &&
           std::all_of(links.begin(), links.end(), [&](int f) {
             return std::any_of(k.parts.begin() + 1, k.parts.end(), [f](const KeyPartDef& p) { return p.field == f; });
           });
  });
}

// How a condition is put to the store; it depends on the field and on the kind of value.
enum class Form : std::uint8_t {
  Integer,  // a whole number
  Real,     // a floating-point number
  Text,     // a text, compared byte for byte
  Nocase,   // the NOCASE sort form of the value against that of the field
  Upper,    // rt::upper of the value, searched in the field's capitals
  Words,    // the same, asked of the field's word index first (a second value)
  Bytes,    // a blob
  Invalid,
};

// The index a keyed read names. A read that a condition on a joined table narrows (a
// customer's territory, one row in a hundred) walks the key's rows and refuses most of them by
// their link to that table: an index of the same order that carries the link fields refuses
// them from the index alone, where the key's own index needs each row read first. The same
// order: the key is unique on the components both lead with, so what follows them never
// counts, and both leave out the same rows (the other no more than the key's own OPT does).
const KeyDef& index_of(const TableDef& def, const KeyDef& key, const ReadSpec& spec) {
  if (!key.unique()) return key;
  std::vector<int> links;
  bool narrowed = false;
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    const int table = static_cast<int>(j) + 1;
    bool compared = false;
    for_each_condition(spec, [&](const Condition& c) { compared = compared || c.table == table; });
    if (!compared) continue;
    if (spec.joins[j].left != 0) return key;
    narrowed = true;
    links.insert(links.end(), spec.joins[j].left_fields.begin(), spec.joins[j].left_fields.end());
  }
  if (!narrowed) return key;
  for (const KeyDef& k : def.keys) {
    if (&k == &key || k.parts.size() != key.parts.size() || (k.optional() && !key.optional())) continue;
    bool same = true;
    for (std::size_t i = 0; i < k.parts.size() && same; ++i) {
      const KeyPartDef& a = k.parts[i];
      const KeyPartDef& b = key.parts[i];
      same = a.field == b.field && a.descending == b.descending &&
             (def.fields[static_cast<std::size_t>(a.field)].storage != StorageClass::Text || k.nocase() == key.nocase());
    }
    if (same && std::all_of(links.begin(), links.end(), [&](int f) {
          return std::find(k.carried.begin(), k.carried.end(), f) != k.carried.end();
        }))
      return k;
  }
  return key;
}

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
  if (c.op == Condition::Op::Like)
    return f.storage == StorageClass::Text && c.nocase && text ? Form::Upper : Form::Invalid;
  if (searching(c.op)) {
    if (f.storage == StorageClass::Blob) return text ? Form::Bytes : Form::Invalid;
    if (f.storage != StorageClass::Text || !c.nocase) return Form::Text;
    // The trigram index finds a text of 3 characters or more; a joined table's index is not
    // the one the read names.
    return f.words && c.op == Condition::Op::Contains && c.table == 0 && text &&
                   rt::char_count(rt::upper(*text)) >= 3
               ? Form::Words
               : Form::Upper;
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

// The form of a condition in the AND of conditions `with` that it stands in. Where the word
// index answers a LIKE, a search beside a LIKE on the same field (a pattern's pieces beside
// those in their order) leaves the index to that LIKE and is only tried on the rows it names:
// one question of the index instead of several, and the server judges the read by the LIKE's
// estimate instead of the product of all of them, which would take it for rarer than it is.
Form form_in(const Condition& c, const FieldDef& f, std::span<const Condition> with, SqlDialect::WordSearch how) {
  const Form form = form_of(c, f);
  if (form != Form::Words || how != SqlDialect::WordSearch::Like) return form;
  const bool ordered = std::any_of(with.begin(), with.end(), [&](const Condition& o) {
    return o.op == Condition::Op::Like && o.table == c.table && o.field == c.field;
  });
  return ordered ? Form::Upper : form;
}

ParamType form_param(Form f) {
  switch (f) {
    case Form::Integer: return ParamType::Integer;
    case Form::Real: return ParamType::Real;
    case Form::Bytes:
    case Form::Nocase: return ParamType::Bytes;
    default: return ParamType::Text;
  }
}

// Whether an equality condition asks for the blank value (0, or a text of spaces only), as
// its form compares it.
bool asks_blank(const Condition& c, Form form) {
  switch (form) {
    case Form::Integer: {
      std::int64_t i = 0;
      if (auto* v = std::get_if<std::int64_t>(&c.value)) return *v == 0;
      return whole_number(std::get<std::string>(c.value), i) && i == 0;
    }
    case Form::Real: {
      double d = 0;
      if (auto* v = std::get_if<double>(&c.value)) return *v == 0;
      if (auto* v = std::get_if<std::int64_t>(&c.value)) return *v == 0;
      return real_number(std::get<std::string>(c.value), d) && d == 0;
    }
    case Form::Text:
    case Form::Nocase: {
      const std::string text = value_text(c);
      return rt::rtrim(text).empty();
    }
    default: return true;  // no hint for blobs
  }
}

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// What a word index is asked for the capitals `upper`: a phrase of the full-text query
// language (its quotes doubled), or a LIKE pattern whose wildcards and escape are escaped.
std::string word_query_text(SqlDialect::WordSearch how, const std::string& upper) {
  std::string out;
  if (how == SqlDialect::WordSearch::Match) {
    out = "\"";
    for (char ch : upper) {
      if (ch == '"') out += '"';
      out += ch;
    }
    return out + "\"";
  }
  out = "%";
  for (char ch : upper) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

using Group = std::vector<std::vector<Condition>>;

// Whether a read's statement asks an OR group as a list of values (SqlDialect::value_lists):
// two alternatives or more, each one equality of the same field, all compared in one form.
bool asked_as_list(const SqlDialect& d, const TableDef& own, std::span<const TableStatements* const> joined,
                   const Group& group) {
  if (d.value_lists.empty() || group.size() < 2 || group.front().size() != 1) return false;
  const Condition& first = group.front().front();
  const FieldDef& f = def_of(own, joined, first.table).fields[static_cast<std::size_t>(first.field)];
  const Form form = form_of(first, f);
  if (first.op != Condition::Op::Eq ||
      (form != Form::Integer && form != Form::Real && form != Form::Text && form != Form::Nocase && form != Form::Bytes))
    return false;
  return std::all_of(group.begin(), group.end(), [&](const std::vector<Condition>& alternative) {
    if (alternative.size() != 1) return false;
    const Condition& c = alternative.front();
    return c.op == Condition::Op::Eq && c.table == first.table && c.field == first.field && form_of(c, f) == form;
  });
}

// Whether a read's statement without lists asks an OR group as "IN" with a parameter per value:
// two alternatives or more, each one equality of the same whole-number field (the keys a window
// holds, thousands of them). Written as ORs it would nest one expression per value, past the
// depth an embedded store parses.
bool asked_as_in(const SqlDialect& d, const TableDef& own, std::span<const TableStatements* const> joined,
                 const Group& group) {
  if (!d.value_lists.empty() || group.size() < 2 || group.front().size() != 1) return false;
  const Condition& first = group.front().front();
  const FieldDef& f = def_of(own, joined, first.table).fields[static_cast<std::size_t>(first.field)];
  if (first.op != Condition::Op::Eq || form_of(first, f) != Form::Integer) return false;
  return std::all_of(group.begin(), group.end(), [&](const std::vector<Condition>& alternative) {
    if (alternative.size() != 1) return false;
    const Condition& c = alternative.front();
    return c.op == Condition::Op::Eq && c.table == first.table && c.field == first.field && form_of(c, f) == Form::Integer;
  });
}

// Each condition whose value a read's statement binds, with the AND of conditions it stands
// in: its joins' fixed values (the parameters the joins' matches name first), its own, then
// those of its OR groups in order; a group asked as a list once, by its first alternative's
// condition, with the group whose values that one parameter lists (else null).
template <class F>
void for_each_asked(const ReadSpec& spec, const SqlDialect& d, const TableDef& own,
                    std::span<const TableStatements* const> joined, F&& f) {
  for (const Join& j : spec.joins)
    for (const Condition& c : j.on) f(c, std::span<const Condition>(j.on), nullptr);
  for (const Condition& c : spec.conditions) f(c, std::span<const Condition>(spec.conditions), nullptr);
  for (const Group& group : spec.any) {
    if (asked_as_list(d, own, joined, group)) {
      f(group.front().front(), std::span<const Condition>(group.front()), &group);
      continue;
    }
    for (const auto& alternative : group)
      for (const Condition& c : alternative) f(c, std::span<const Condition>(alternative), nullptr);
  }
}

ParamType list_of(ParamType element) {
  switch (element) {
    case ParamType::Integer: return ParamType::IntegerList;
    case ParamType::Real: return ParamType::RealList;
    case ParamType::Text: return ParamType::TextList;
    case ParamType::Bytes: return ParamType::BytesList;
    default: return element;
  }
}

// Negative, zero or positive as a condition's value sorts before, with or after a field's
// value in the order's comparison; nothing when the two cannot be compared here.
std::optional<int> compare_to_field(const Condition& c, const FieldBase& f, const FieldDef& d, bool nocase) {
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
        const int r = nocase ? rt::collate_nocase(*v, f.get_text()) : std::string_view(*v).compare(f.get_text());
        return sign(r, 0);
      }
      return std::nullopt;
    case StorageClass::Blob: return std::nullopt;
  }
  return std::nullopt;
}

using ConditionValue = decltype(Condition::value);

// Negative, zero or positive as value `a` sorts before, with or after value `b` in the order
// of a field of `storage`; nothing when the two cannot be compared here.
std::optional<int> compare_values(const ConditionValue& a, const ConditionValue& b, StorageClass storage, bool nocase) {
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (storage) {
    case StorageClass::Integer:
    case StorageClass::Real: {
      const auto* ia = std::get_if<std::int64_t>(&a);
      const auto* ib = std::get_if<std::int64_t>(&b);
      if (ia && ib) return sign(*ia, *ib);
      const auto real = [](const ConditionValue& v) -> std::optional<double> {
        if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
        if (const auto* d = std::get_if<double>(&v)) return *d;
        return std::nullopt;
      };
      const std::optional<double> ra = real(a), rb = real(b);
      if (ra && rb) return sign(*ra, *rb);
      return std::nullopt;
    }
    case StorageClass::Text: {
      const auto* ta = std::get_if<std::string>(&a);
      const auto* tb = std::get_if<std::string>(&b);
      if (!ta || !tb) return std::nullopt;
      return sign(nocase ? rt::collate_nocase(*ta, *tb) : std::string_view(*ta).compare(*tb), 0);
    }
    case StorageClass::Blob: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void ValueSink::list(ParamType, std::size_t) { rt::fault("a list of values bound for a store that takes none"); }

std::string sql_name(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void append_opt_condition(std::string& sql, const TableDef& def, const KeyDef& key, std::string_view alias,
                          std::string_view empty_blob) {
  sql += '(';
  for (std::size_t i = 0; i < key.parts.size(); ++i) {
    if (i) sql += " OR ";
    const auto& f = def.fields[static_cast<std::size_t>(key.parts[i].field)];
    if (!alias.empty()) (sql += alias) += '.';
    sql += sql_name(f.name);
    switch (f.storage) {
      case StorageClass::Text: sql += " <> ''"; break;
      case StorageClass::Blob: (sql += " <> ") += empty_blob; break;
      default: sql += " <> 0"; break;
    }
  }
  sql += ')';
}

void append_kept_condition(std::string& sql, const TableDef& def, const KeyDef& key, std::string_view alias) {
  static constexpr const char* ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
  for (std::size_t i = 0; i < key.kept.size(); ++i) {
    if (i) sql += " AND ";
    if (!alias.empty()) (sql += alias) += '.';
    sql += sql_name(def.fields[static_cast<std::size_t>(key.kept_fields[i])].name);
    sql += ops[static_cast<int>(key.kept[i].op)];
    sql += std::to_string(key.kept[i].value);
  }
}

int read_columns(const TableDef& def, const std::vector<int>& fields) {
  return 1 + static_cast<int>(fields.empty() ? def.fields.size() : fields.size());
}

Record& page_row(std::vector<std::unique_ptr<Record>>& rows, std::size_t i, const TableDef& def) {
  if (i == rows.size()) {
    rows.push_back(def.make());
  } else if (!rows[i] || (&rows[i]->def() != &def && rows[i]->def().label() != def.label())) {
    rows[i] = def.make();
  }
  return *rows[i];
}

TableStatements::TableStatements(const SqlDialect& dialect, const TableDef& def, std::string table,
                                 std::string qualified)
    : dialect_(dialect),
      def_(def),
      table_(std::move(table)),
      qualified_(std::move(qualified)),
      serial_(next_serial++),
      sort_fields_(rt::data::sort_fields(def)),
      sort_forms_(sort_fields_.size()),
      all_fields_(def.fields.size()),
      words_(qualified_.substr(0, qualified_.size() - sql_name(table_).size()) + sql_name(words_table(table_))) {
  std::iota(all_fields_.begin(), all_fields_.end(), 0);
}

void TableStatements::param(std::string& sql, int n) const { (sql += dialect_.param) += std::to_string(n); }

bool TableStatements::by_form(const TableDef& def, int field, bool nocase) const {
  return nocase && def.fields[static_cast<std::size_t>(field)].storage == StorageClass::Text &&
         (has_sort_column(def, field) || dialect_.nocase_collation.empty());
}

// A key component's value: the sort form (bytes) of a NOCASE text.
ParamType TableStatements::key_param(const TableDef& def, int field, bool nocase) const {
  return by_form(def, field, nocase) ? ParamType::Bytes : storage_param(def.fields[static_cast<std::size_t>(field)].storage);
}

void TableStatements::key_expr(std::string& sql, const TableDef& def, int field, bool nocase,
                               std::string_view table_alias, bool forms) const {
  const auto& f = def.fields[static_cast<std::size_t>(field)];
  std::string column;
  if (!table_alias.empty()) (column += table_alias) += '.';
  if (by_sort_column(def, field, nocase)) {
    sql += column + sql_name(sort_column(f));
    return;
  }
  column += sql_name(f.name);
  if (f.storage == StorageClass::Text && nocase && !forms && !dialect_.nocase_collation.empty())
    sql += column + dialect_.nocase_collation;
  else if (f.storage == StorageClass::Text && nocase)
    sql += dialect_.sort_function + "(" + column + ")";
  else if (f.storage == StorageClass::Text)
    sql += column + dialect_.binary_text;
  else
    sql += column;
}

// ------------------------------------------------------------------------------------------
// Fixed statements

std::string TableStatements::insert_sql(ParamTypes& types, bool row_given) const {
  std::string sql = "INSERT INTO " + qualified_ + " (", values;
  if (row_given) {
    sql += sql_name(row_column) + ", ";
    types.push_back(ParamType::Integer);
    param(values, 1);
    values += ", ";
  }
  for (std::size_t i = 0; i < def_.fields.size(); ++i) {
    sql += (i ? ", " : "") + sql_name(def_.fields[i].name);
    values += i ? ", " : "";
    types.push_back(storage_param(def_.fields[i].storage));
    param(values, static_cast<int>(types.size()));
  }
  for (int f : sort_fields_) {
    sql += ", " + sql_name(sort_column(def_.fields[static_cast<std::size_t>(f)]));
    values += ", ";
    types.push_back(ParamType::Bytes);
    param(values, static_cast<int>(types.size()));
  }
  return sql + ") VALUES (" + values + ")" + (row_given ? std::string() : dialect_.insert_tail);
}

void TableStatements::match_as_read(std::string& sql, ParamTypes& types) const {
  for (const auto& f : def_.fields) {
    sql += " AND " + sql_name(f.name) + " = ";
    types.push_back(storage_param(f.storage));
    param(sql, static_cast<int>(types.size()));
  }
}

std::string TableStatements::update_sql(bool checked, ParamTypes& types) const {
  return update_sql(all_fields_, checked, types);
}

std::string TableStatements::update_sql(std::span<const int> fields, bool checked, ParamTypes& types) const {
  std::string sql = "UPDATE " + qualified_ + " SET ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& d = def_.fields[static_cast<std::size_t>(fields[i])];
    sql += (i ? ", " : "") + sql_name(d.name) + " = ";
    types.push_back(storage_param(d.storage));
    param(sql, static_cast<int>(types.size()));
  }
  for (int f : sort_fields_) {
    if (!std::binary_search(fields.begin(), fields.end(), f)) continue;
    sql += ", " + sql_name(sort_column(def_.fields[static_cast<std::size_t>(f)])) + " = ";
    types.push_back(ParamType::Bytes);
    param(sql, static_cast<int>(types.size()));
  }
  sql += " WHERE " + sql_name(row_column) + " = ";
  types.push_back(ParamType::Integer);
  param(sql, static_cast<int>(types.size()));
  if (checked) match_as_read(sql, types);
  return sql;
}

// The one-row statement's parameters as lists, unnested side by side into the columns v1, v2...
// of the rows v; ROWS FROM takes any number of lists, where unnest of many stops at a hundred.
void TableStatements::rows_from(std::string& sql, ParamTypes& types) const {
  std::string names;
  sql += " ROWS FROM (";
  for (std::size_t i = 0; i < types.size(); ++i) {
    types[i] = list_of(types[i]);
    sql += i ? ", unnest(" : "unnest(";
    param(sql, static_cast<int>(i + 1));
    sql += ')';
    names += (i ? ", v" : "v") + std::to_string(i + 1);
  }
  sql += ") AS v(" + names + ")";
}

std::string TableStatements::insert_rows_sql(ParamTypes& types) const {
  std::string sql = "INSERT INTO " + qualified_ + " (" + sql_name(row_column);
  types.push_back(ParamType::Integer);
  for (const auto& f : def_.fields) {
    sql += ", " + sql_name(f.name);
    types.push_back(storage_param(f.storage));
  }
  for (int f : sort_fields_) {
    sql += ", " + sql_name(sort_column(def_.fields[static_cast<std::size_t>(f)]));
    types.push_back(ParamType::Bytes);
  }
  sql += ") SELECT * FROM";
  rows_from(sql, types);
  return sql;
}

std::string TableStatements::update_rows_sql(std::span<const int> fields, ParamTypes& types, bool checked) const {
  std::string sql = "UPDATE " + qualified_ + " AS t SET ";
  auto column = [&] { return "v.v" + std::to_string(types.size()); };
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& d = def_.fields[static_cast<std::size_t>(fields[i])];
    types.push_back(storage_param(d.storage));
    sql += (i ? ", " : "") + sql_name(d.name) + " = " + column();
  }
  for (int f : sort_fields_) {
    if (!std::binary_search(fields.begin(), fields.end(), f)) continue;
    types.push_back(ParamType::Bytes);
    sql += ", " + sql_name(sort_column(def_.fields[static_cast<std::size_t>(f)])) + " = " + column();
  }
  types.push_back(ParamType::Integer);
  std::string where = " WHERE t." + sql_name(row_column) + " = " + column();
  for (std::size_t i = 0; checked && i < def_.fields.size(); ++i) {
    types.push_back(storage_param(def_.fields[i].storage));
    where += " AND t." + sql_name(def_.fields[i].name) + " = " + column();
  }
  sql += " FROM";
  rows_from(sql, types);
  return sql + where;
}

void TableStatements::changed_fields(const Record& r, const Record& before, std::vector<int>& out) const {
  out.clear();
  const auto& now = r.fields();
  const auto& then = before.fields();
  for (std::size_t i = 0; i < def_.fields.size(); ++i)
    if (!now[i]->equals(*then[i])) out.push_back(static_cast<int>(i));
}

std::string TableStatements::unchanged_sql(std::string_view lock, ParamTypes& types) const {
  std::string sql = "SELECT 1 FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = ";
  types.push_back(ParamType::Integer);
  param(sql, 1);
  match_as_read(sql, types);
  sql += lock;
  return sql;
}

std::string TableStatements::erase_sql(bool checked, ParamTypes& types) const {
  std::string sql = "DELETE FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = ";
  types.push_back(ParamType::Integer);
  param(sql, 1);
  if (checked) match_as_read(sql, types);
  return sql;
}

std::string TableStatements::get_sql(ParamTypes& types) const {
  std::string sql = "SELECT ";
  add_columns(sql, def_, "");
  sql += " FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = ";
  types.push_back(ParamType::Integer);
  param(sql, 1);
  return sql;
}

std::string TableStatements::exists_sql(ParamTypes& types) const {
  std::string sql = "SELECT 1 FROM " + qualified_ + " WHERE " + sql_name(row_column) + " = ";
  types.push_back(ParamType::Integer);
  param(sql, 1);
  return sql;
}

std::string TableStatements::count_sql() const { return "SELECT count(*) FROM " + qualified_; }

std::string TableStatements::empty_sql() const { return "DELETE FROM " + qualified_; }

std::string TableStatements::next_number_sql(const KeyDef& key, ParamTypes& types) const {
  std::string sql = "SELECT MAX(" + sql_name(def_.fields[static_cast<std::size_t>(key.parts.back().field)].name) +
                    ") FROM " + qualified_;
  const char* glue = " WHERE ";
  for (std::size_t i = 0; i + 1 < key.parts.size(); ++i) {
    sql += glue;
    key_expr(sql, def_, key.parts[i].field, key.nocase(), "");
    sql += " = ";
    types.push_back(key_param(def_, key.parts[i].field, key.nocase()));
    param(sql, static_cast<int>(types.size()));
    glue = " AND ";
  }
  if (key.optional()) {
    sql += glue;
    append_opt_condition(sql, def_, key, "", dialect_.empty_blob);
  }
  return sql;
}

std::string TableStatements::duplicate_sql(const KeyDef& key, ParamTypes& types) const {
  std::string sql = "SELECT 1 FROM " + qualified_ + " WHERE ";
  for (const auto& p : key.parts) {
    key_expr(sql, def_, p.field, key.nocase(), "");
    sql += " = ";
    types.push_back(key_param(def_, p.field, key.nocase()));
    param(sql, static_cast<int>(types.size()));
    sql += " AND ";
  }
  if (key.optional()) {
    append_opt_condition(sql, def_, key, "", dialect_.empty_blob);
    sql += " AND ";
  }
  sql += sql_name(row_column) + " <> ";
  types.push_back(ParamType::Integer);
  param(sql, static_cast<int>(types.size()));
  return sql + " LIMIT 1";
}

void TableStatements::bind_key_value(const FieldBase& f, const FieldDef& d, bool sort_form, ValueSink& out) {
  switch (d.storage) {
    case StorageClass::Integer: out.integer(f.get_int()); return;
    case StorageClass::Real: out.real(f.get_real()); return;
    case StorageClass::Blob: out.bytes(f.get_text(), false); return;
    case StorageClass::Text:
      if (sort_form) {
        rt::nocase_sort_key(f.get_text(), scratch_);
        out.bytes(scratch_, true);
      } else {
        out.text(f.get_text(), d.dim > 1);  // a dimensioned field builds its text on each call
      }
      return;
  }
}

void TableStatements::bind_field(const Record& r, std::size_t field, ValueSink& out) const {
  const FieldDef& d = def_.fields[field];
  const FieldBase& f = *r.fields()[field];
  switch (d.storage) {
    case StorageClass::Integer: out.integer(f.get_int()); break;
    case StorageClass::Real: out.real(f.get_real()); break;
    case StorageClass::Blob: out.bytes(f.get_text(), false); break;
    case StorageClass::Text: out.text(f.get_text(), d.dim > 1); break;
  }
}

void TableStatements::bind_record(const Record& r, ValueSink& out) const {
  for (std::size_t i = 0; i < def_.fields.size(); ++i) bind_field(r, i, out);
}

void TableStatements::bind_written(const Record& r, const std::vector<int>* fields, ValueSink& out) {
  if (fields == nullptr) {
    bind_record(r, out);
    bind_sort_forms(r, out);
    return;
  }
  for (int f : *fields) bind_field(r, static_cast<std::size_t>(f), out);
  for (std::size_t i = 0; i < sort_fields_.size(); ++i) {
    const int f = sort_fields_[i];
    if (!std::binary_search(fields->begin(), fields->end(), f)) continue;
    rt::nocase_sort_key(r.fields()[static_cast<std::size_t>(f)]->get_text(), sort_forms_[i]);
    out.bytes(sort_forms_[i], false);
  }
}

void TableStatements::bind_sort_forms(const Record& r, ValueSink& out) {
  const auto& fields = r.fields();
  for (std::size_t i = 0; i < sort_fields_.size(); ++i) {
    std::string& form = sort_forms_[i];
    rt::nocase_sort_key(fields[static_cast<std::size_t>(sort_fields_[i])]->get_text(), form);
    out.bytes(form, false);
  }
}

void TableStatements::bind_key(const KeyDef& key, std::size_t parts, const Record& r, ValueSink& out) {
  const auto& fields = r.fields();
  for (std::size_t i = 0; i < parts && i < key.parts.size(); ++i) {
    const auto f = static_cast<std::size_t>(key.parts[i].field);
    bind_key_value(*fields[f], def_.fields[f], by_form(def_, key.parts[i].field, key.nocase()), out);
  }
}

Status TableStatements::check_record(const Record& r, std::string& error) const {
  if (const FieldBase* f = r.invalid_field()) {
    error = "Ongeldige waarde voor " + std::string(f->name()) + ": " + f->to_display();
    return Status::InvalidValue;
  }
  // A 0 would end the text in one store and be refused by another, whatever the field.
  for (std::size_t i = 0; i < def_.fields.size(); ++i)
    if (def_.fields[i].storage == StorageClass::Text && holds_nul(r.fields()[i]->get_text())) {
      error = "Ongeldige waarde voor " + def_.fields[i].name + ": het teken 0 in een tekst";
      return Status::InvalidValue;
    }
  return Status::Ok;
}

Status TableStatements::check_fields(const Record& r, std::span<const int> fields, std::string& error) const {
  for (int i : fields) {
    const FieldBase& f = *r.fields()[static_cast<std::size_t>(i)];
    const FieldDef& d = def_.fields[static_cast<std::size_t>(i)];
    if (f.check() != Status::Ok) {
      error = "Ongeldige waarde voor " + std::string(f.name()) + ": " + f.to_display();
      return Status::InvalidValue;
    }
    if (d.storage == StorageClass::Text && holds_nul(f.get_text())) {
      error = "Ongeldige waarde voor " + d.name + ": het teken 0 in een tekst";
      return Status::InvalidValue;
    }
  }
  return Status::Ok;
}

void TableStatements::order_part_expr(std::string& sql, const OrderPart& part, std::string_view table_alias) const {
  if (part.negated_when.empty()) {
    key_expr(sql, def_, part.field, part.nocase, table_alias);
    return;
  }
  const auto column = [&](int field) {
    return std::string(table_alias) + "." + sql_name(def_.fields[static_cast<std::size_t>(field)].name);
  };
  sql += "(CASE WHEN ";
  const char* either = "";
  for (const int f : part.negated_when) {
    sql += either + column(f) + " <> 0";
    either = " OR ";
  }
  sql += " THEN -" + column(part.field) + " ELSE " + column(part.field) + " END)";
}

namespace {

// The value of a signed part (OrderPart::negated_when) on record `r`, as the store works it out.
void bind_signed_value(const Record& r, const OrderPart& part, const TableDef& def, ValueSink& out) {
  const auto not_zero = [&](int n) {
    const FieldBase& f = *r.fields()[static_cast<std::size_t>(n)];
    return def.fields[static_cast<std::size_t>(n)].storage == StorageClass::Integer ? f.get_int() != 0
                                                                                   : f.get_real() != 0;
  };
  const bool negated = std::any_of(part.negated_when.begin(), part.negated_when.end(), not_zero);
  const FieldBase& f = *r.fields()[static_cast<std::size_t>(part.field)];
  if (def.fields[static_cast<std::size_t>(part.field)].storage == StorageClass::Integer)
    out.integer(negated ? -f.get_int() : f.get_int());
  else
    out.real(negated ? -f.get_real() : f.get_real());
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Reads
//
// A read from a position is keyset paging over the order (k1..kn: a key's components, or
// those of an order that no key gives) and the row id. The rows after a position
// (v1..vn, r) are those with
//     (k1 = v1 AND .. AND kn = vn AND row > r) OR (k1 = v1 AND .. AND kn > vn) OR .. OR (k1 > v1)
// with each ">" turned to "<" for a component read descending. Each term of that OR is a
// branch, which a store seeks in the key's index (equal prefix, one range), so a page costs
// the same wherever it starts, in a large table or among many equal values. The branches run
// in this order until the page is full: one statement each, or one statement that joins
// them with UNION ALL under one LIMIT (the data server runs them one after the other and
// stops when the page is full). Where the store compares rows and every branch after the
// components a condition holds equal runs in one direction, they are one row comparison
// instead. A position at key values only (row 0) drops the row-id
// branch and makes the last component's range inclusive. An order without an index has
// nothing to seek in: its branches are ORed in one statement, so that a page scans the table
// once, and the store sorts what it finds. Ties go by row id; a unique key has none among
// the rows it orders (an OPT key's blank rows are left out), so its order is its index's alone.

Status TableStatements::check_read(const ReadSpec& spec, const ReadPlan& plan,
                                   std::span<const TableStatements* const> joined, std::string& error) const {
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    const Join& join = spec.joins[j];
    const TableDef& left = def_of(def_, joined, join.left);
    const TableDef& right = joined[j]->def();
    // Texts meet texts, numbers numbers: a server compares nothing else alike.
    for (std::size_t i = 0; i < join.left_fields.size(); ++i) {
      const StorageClass a = left.fields[static_cast<std::size_t>(join.left_fields[i])].storage;
      const StorageClass b = right.fields[static_cast<std::size_t>(join.right_fields[i])].storage;
      const auto number = [](StorageClass s) { return s == StorageClass::Integer || s == StorageClass::Real; };
      if (a != b && !(number(a) && number(b))) {
        error = "Ongeldige koppeling met " + std::string(right.label());
        return Status::StoreError;
      }
    }
  }
  Status refused = Status::Ok;
  for_each_condition(spec, [&](const Condition& c) {
    if (refused != Status::Ok) return;
    const Form form = form_of(c, def_of(def_, joined, c.table).fields[static_cast<std::size_t>(c.field)]);
    const auto* text = std::get_if<std::string>(&c.value);
    if (form == Form::Invalid) {
      error = "Ongeldige voorwaarde op " + table_;
      refused = Status::StoreError;
    } else if (text && form != Form::Bytes && holds_nul(*text)) {
      error = "Ongeldige voorwaarde op " + table_ + ": het teken 0 in een tekst";
      refused = Status::StoreError;
    }
  });
  if (refused != Status::Ok) return refused;
  if (const ReadSpec::Through& t = spec.through; t.join != 0 && t.from) {
    const TableDef& right = joined[static_cast<std::size_t>(t.join - 1)]->def();
    for (const KeyPartDef& p : t.key->parts) {
      const auto f = static_cast<std::size_t>(p.field);
      if (right.fields[f].storage == StorageClass::Text && holds_nul(t.from->fields()[f]->get_text())) {
        error = "Ongeldige beginpositie op " + std::string(right.label()) + ": het teken 0 in een tekst";
        return Status::StoreError;
      }
    }
  }
  if (plan.from != ReadFrom::None)
    for (const OrderPart& p : plan.order.parts) {
      const auto f = static_cast<std::size_t>(p.field);
      if (def_.fields[f].storage == StorageClass::Text && holds_nul(spec.from->fields()[f]->get_text())) {
        error = "Ongeldige beginpositie op " + table_ + ": het teken 0 in een tekst";
        return Status::StoreError;
      }
    }
  return Status::Ok;
}

std::uint64_t TableStatements::branches(const ReadSpec& spec, const ReadPlan& plan, bool unique_empty) const {
  const auto& parts = plan.order.parts;
  const int n = static_cast<int>(parts.size());
  std::uint64_t out = 0;
  for (int branch = 0; branch < plan.branches(); ++branch) {
    bool empty = false;
    for (const auto& c : spec.conditions) {
      if (empty || c.table != 0 || c.op != Condition::Op::Eq) continue;
      for (int p = 0; !empty && p <= branch && p < n; ++p) {
        const OrderPart& part = parts[static_cast<std::size_t>(p)];
        if (c.field != part.field || !part.negated_when.empty()) continue;
        const auto f = static_cast<std::size_t>(part.field);
        auto cmp = compare_to_field(c, *spec.from->fields()[f], def_.fields[f], part.nocase);
        if (!cmp) continue;
        if (p < branch) {
          empty = *cmp != 0;
          continue;
        }
        // The branch holds values strictly after the position's, or at it for the last
        // component of a position at the order's values only.
        const int after = part.descending != spec.backward ? -*cmp : *cmp;
        const bool inclusive = spec.from_row == 0 && p == n - 1;
        empty = after < 0 || (after == 0 && !inclusive);
      }
    }
    if (!empty) out |= std::uint64_t{1} << branch;
  }
  if (unique_empty && plan.from == ReadFrom::AfterRow && !spec.inclusive && unique_at_position(spec, plan))
    out &= ~(std::uint64_t{1} << n);
  return out;
}

// The position's values of the order's components hold those of a unique key (the number of a
// document in the order of its date and number): no row but the position's own holds them,
// so its row-id branch holds none. An OPT key leaves its blank rows out of its uniqueness; a
// NOCASE component holds texts that a key of exact texts tells apart.
bool TableStatements::unique_at_position(const ReadSpec& spec, const ReadPlan& plan) const {
  const auto& parts = plan.order.parts;
  return std::any_of(def_.keys.begin(), def_.keys.end(), [&](const KeyDef& k) {
    if (!k.unique() || k.parts.empty()) return false;
    const bool in_order = std::all_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& kp) {
      return std::any_of(parts.begin(), parts.end(), [&](const OrderPart& p) {
        return p.field == kp.field && p.negated_when.empty() &&
               (def_.fields[static_cast<std::size_t>(p.field)].storage != StorageClass::Text || !p.nocase || k.nocase());
      });
    });
    return in_order && (!k.optional() || !std::all_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& kp) {
      return spec.from->fields()[static_cast<std::size_t>(kp.field)]->is_blank();
    }));
  });
}

bool TableStatements::word_query(const Condition& c, std::string& query) const {
  if (c.table != 0 || form_of(c, def_.fields[static_cast<std::size_t>(c.field)]) != Form::Words) return false;
  std::string text = std::get<std::string>(c.value);
  if (!rt::is_valid_utf8(text)) text = rt::to_valid_utf8(text);
  query = word_query_text(dialect_.word_search, rt::upper(text));
  return true;
}

bool TableStatements::off_other_keys(const Condition& c, const ReadPlan& plan) const {
  using Op = Condition::Op;
  const KeyDef* key = plan.order.key;
  if (dialect_.off_other_keys.empty() || !key || c.table != 0 ||
      (c.op != Op::Lt && c.op != Op::Le && c.op != Op::Gt && c.op != Op::Ge))
    return false;
  const Form form = form_of(c, def_.fields[static_cast<std::size_t>(c.field)]);
  if (form != Form::Integer && form != Form::Real) return false;
  const auto holds = [&](const KeyDef& k) {
    return std::any_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& p) { return p.field == c.field; });
  };
  return !holds(*key) && std::any_of(def_.keys.begin(), def_.keys.end(), holds);
}

std::string TableStatements::words_count_sql(int field) const {
  const std::string name = sql_name(def_.fields[static_cast<std::size_t>(field)].name);
  std::string sql = "SELECT count(*) FROM (SELECT 1 FROM ";
  if (dialect_.word_search == SqlDialect::WordSearch::Like)
    sql += qualified_ + " WHERE " + dialect_.upper_function + "(" + name + ") LIKE ";
  else
    sql += words_ + " WHERE " + name + " MATCH ";
  param(sql, 1);
  sql += " LIMIT ";
  param(sql, 2);
  return sql + ") AS w";
}

Status FewWords::ask(const TableStatements& sql, const ReadSpec& spec, bool& few, const Count& count) {
  constexpr auto kept_for = std::chrono::minutes(1);
  few = false;
  search_.clear();
  auto note = [&](const Condition& c) {
    if (!sql.word_query(c, query_)) return;
    search_ += std::to_string(c.field);
    search_ += ':';
    search_ += query_;
    search_ += '\0';
  };
  for (const Condition& c : spec.conditions) note(c);
  for (const auto& group : spec.any) {
    search_ += '|';
    for (const auto& alternative : group) {
      search_ += '/';
      for (const Condition& c : alternative) note(c);
    }
  }
  if (search_.find(':') == std::string::npos) return Status::Ok;
  const auto now = std::chrono::steady_clock::now();
  if (kept_ == search_ && now - at_ < kept_for) {
    few = few_;
    return Status::Ok;
  }

  std::optional<std::int64_t> rows;
  auto counted = [&](const Condition& c, std::optional<std::int64_t>& out) -> Status {
    if (!sql.word_query(c, query_)) return Status::Ok;
    std::int64_t n = 0;
    if (Status s = count(c, query_, n); s != Status::Ok) return s;
    out = out ? std::min(*out, n) : n;
    return Status::Ok;
  };
  for (const Condition& c : spec.conditions)
    if (Status s = counted(c, rows); s != Status::Ok) return s;
  for (const auto& group : spec.any) {
    std::int64_t sum = 0;
    bool every = !group.empty();
    for (const auto& alternative : group) {
      std::optional<std::int64_t> n;
      for (const Condition& c : alternative)
        if (Status s = counted(c, n); s != Status::Ok) return s;
      if (!n) every = false;
      else sum += *n;
    }
    if (every) rows = rows ? std::min(*rows, sum) : sum;
  }
  few = rows && *rows < limit;
  kept_ = search_;
  few_ = few;
  at_ = now;
  return Status::Ok;
}

// The branches that are there must be every one from the first on: those before it are empty
// because a condition holds their component at the position's value, so every row read
// shares the components before the first with the position. The rest, the row id's too,
// must run in one direction for a row comparison to give their order. The row comparison
// leaves the equal components out, or the server would seek the index by them alone.
bool TableStatements::row_comparison(const ReadSpec& spec, const ReadPlan& plan, std::uint64_t branches) const {
  if (!dialect_.row_values || !plan.order.key || branches == 0) return false;
  // A pattern's ordered pieces (a LIKE) keep their branches. The server keeps its own choice
  // of plan for them, and for one row comparison it chose one that took thirty times as long
  // a page over a million rows as it takes for the branches.
  bool like = false;
  for_each_condition(spec, [&](const Condition& c) { like = like || c.op == Condition::Op::Like; });
  if (like) return false;
  // Without the row id's branch where no row ties with the position (branches).
  const auto& parts = plan.order.parts;
  const int n = static_cast<int>(parts.size());
  const bool row = plan.from == ReadFrom::AfterRow && (branches >> n & 1);
  const int count = plan.from == ReadFrom::AfterRow && !row ? n : plan.branches();
  const int first = std::countr_zero(branches);
  const std::uint64_t all = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  if (count - first < 2 || branches != (all & ~((std::uint64_t{1} << first) - 1))) return false;
  for (std::size_t i = static_cast<std::size_t>(first); i < parts.size(); ++i)
    if (parts[i].descending != parts[static_cast<std::size_t>(first)].descending || (row && parts[i].descending))
      return false;
  return true;
}

void TableStatements::compared_column(std::string& sql, const Condition& c, std::span<const Condition> with) const {
  if (c.table != 0) return;
  const FieldDef& f = def_.fields[static_cast<std::size_t>(c.field)];
  switch (form_in(c, f, with, dialect_.word_search)) {
    case Form::Nocase: key_expr(sql, def_, c.field, true, alias(0)); break;
    case Form::Text: sql += alias(0) + "." + sql_name(f.name) + dialect_.binary_text; break;
    case Form::Integer:
    case Form::Real: sql += alias(0) + "." + sql_name(f.name); break;
    default: break;
  }
}

std::uint64_t TableStatements::range_bounds_on(const ReadSpec& spec, int field, const std::string& column) const {
  std::uint64_t out = 0;
  std::string compared;
  for (std::size_t i = 0; i < spec.conditions.size() && i < 63; ++i) {
    const Condition& c = spec.conditions[i];
    using Op = Condition::Op;
    if (c.table != 0 || c.field != field) continue;
    if (c.op != Op::Lt && c.op != Op::Le && c.op != Op::Gt && c.op != Op::Ge) continue;
    compared.clear();
    compared_column(compared, c, spec.conditions);
    if (compared != column) continue;  // not the index's own column: it bounds nothing there
    out |= std::uint64_t{1} << i;
  }
  return out;
}

std::uint64_t TableStatements::loose_bounds(const ReadSpec& spec, const ReadPlan& plan, std::uint64_t branches) const {
  const auto& parts = plan.order.parts;
  const int n = static_cast<int>(parts.size());
  if (dialect_.unindexed.empty() || !plan.order.key || n == 0 || std::popcount(branches) > 1) return 0;
  // The component the index range runs over.
  int r = 0;
  const bool from = plan.from != ReadFrom::None;
  std::uint64_t out = 0;
  if (from) {
    if (branches == 0) return 0;
    r = std::countr_zero(branches);
    // The components before it are equal to the position's. A bound of the filter on one of
    // them says nothing more, but the store may take it for the index range instead of the
    // equality: the rest of an account's period after a page then read all of its periods.
    std::string column;
    for (int e = 0; e < std::min(r, n); ++e) {
      column.clear();
      key_expr(column, def_, parts[static_cast<std::size_t>(e)].field, parts[static_cast<std::size_t>(e)].nocase,
               alias(0));
      out |= range_bounds_on(spec, parts[static_cast<std::size_t>(e)].field, column);
    }
    if (r >= n) return out;  // the row id's branch: every component equal to the position's
  } else {
    const auto fixed = [&](int field) {
      return std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const Condition& c) {
        return c.table == 0 && c.field == field && c.op == Condition::Op::Eq;
      });
    };
    while (r < n && fixed(parts[static_cast<std::size_t>(r)].field)) ++r;
    if (r == n) return 0;
  }
  const OrderPart& part = parts[static_cast<std::size_t>(r)];
  const FieldDef& fd = def_.fields[static_cast<std::size_t>(part.field)];
  std::string column;
  key_expr(column, def_, part.field, part.nocase, alias(0));

  struct Bound {
    int bit;
    bool upper, strict;
    ConditionValue value;
  };
  std::vector<Bound> bounds;
  if (from) {
    const FieldBase& f = *spec.from->fields()[static_cast<std::size_t>(part.field)];
    const bool upper = part.descending != spec.backward;
    const bool strict = !(plan.from == ReadFrom::AtValues && r == n - 1);
    switch (fd.storage) {
      case StorageClass::Integer: bounds.push_back({63, upper, strict, f.get_int()}); break;
      case StorageClass::Real: bounds.push_back({63, upper, strict, f.get_real()}); break;
      case StorageClass::Text: bounds.push_back({63, upper, strict, std::string(f.get_text())}); break;
      case StorageClass::Blob: return 0;
    }
  }
  const std::uint64_t on_column = range_bounds_on(spec, part.field, column);
  for (std::size_t i = 0; i < spec.conditions.size() && i < 63; ++i) {
    const Condition& c = spec.conditions[i];
    using Op = Condition::Op;
    if ((on_column >> i & 1) == 0) continue;
    bounds.push_back({static_cast<int>(i), c.op == Op::Lt || c.op == Op::Le, c.op == Op::Lt || c.op == Op::Gt, c.value});
  }
  for (const bool upper : {false, true}) {
    const Bound* tightest = nullptr;
    int count = 0;
    bool comparable = true;
    for (const Bound& b : bounds) {
      if (b.upper != upper) continue;
      ++count;
      if (!tightest) {
        tightest = &b;
        continue;
      }
      const std::optional<int> cmp = compare_values(b.value, tightest->value, fd.storage, part.nocase);
      if (!cmp) {
        comparable = false;
        break;
      }
      const int past = upper ? -*cmp : *cmp;  // further in, on the bound's side
      if (past > 0 || (past == 0 && b.strict && !tightest->strict)) tightest = &b;
    }
    if (count < 2 || !comparable) continue;
    for (const Bound& b : bounds)
      if (b.upper == upper && &b != tightest) out |= std::uint64_t{1} << b.bit;
  }
  return out;
}

bool TableStatements::branch_statements(const ReadPlan& plan) const {
  return plan.order.key && plan.branches() > 1 && !dialect_.union_branches;
}

void TableStatements::read_shape(const ReadSpec& spec, const ReadPlan& plan,
                                 std::span<const TableStatements* const> joined, std::uint64_t branches,
                                 std::string& out) const {
  out.clear();
  auto put = [&out](std::int64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(plan.order.key ? plan.order.key->index : -1);
  put(static_cast<std::int64_t>(plan.order.parts.size()));
  if (!plan.order.key)
    for (const auto& p : plan.order.parts) {
      put(std::int64_t{p.field} << 2 | p.descending << 1 | p.nocase);
      put(static_cast<std::int64_t>(p.negated_when.size()));
      for (const int f : p.negated_when) put(f);
    }
  put(spec.backward);
  put(spec.through.join);
  put(spec.through.key ? spec.through.key->index : -1);
  put(spec.through.from != nullptr);
  put(spec.through.group);
  put(plan.few_words);
  put(plan.value_ranges);
  put(plan.kept && !plan.few_words ? plan.kept->index : -1);
  put(static_cast<int>(plan.from));
  put(static_cast<std::int64_t>(branches));
  put(static_cast<std::int64_t>(loose_bounds(spec, plan, branches)));
  put(static_cast<std::int64_t>(spec.conditions.size()));
  put(static_cast<std::int64_t>(spec.any.size()));
  for (const auto& group : spec.any) {
    // A list's statement is the same for any number of values.
    if (asked_as_list(dialect_, def_, joined, group)) {
      put(-1);
      continue;
    }
    put(static_cast<std::int64_t>(group.size()));
    for (const auto& alternative : group) put(static_cast<std::int64_t>(alternative.size()));
  }
  for_each_asked(spec, dialect_, def_, joined, [&](const Condition& c, std::span<const Condition> with, const Group*) {
    const Form form = form_in(c, def_of(def_, joined, c.table).fields[static_cast<std::size_t>(c.field)], with,
                              dialect_.word_search);
    put(std::int64_t{c.table} << 32 | std::int64_t{c.field} << 8 | static_cast<int>(c.op) << 4 |
        static_cast<int>(form) << 1 | (c.op == Condition::Op::Eq && asks_blank(c, form)));
  });
  auto put_fields = [&](const std::vector<int>& fields) {
    put(static_cast<std::int64_t>(fields.size()));
    for (int f : fields) put(f);
  };
  put_fields(spec.fields);
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    const Join& join = spec.joins[j];
    put(static_cast<std::int64_t>(joined[j]->serial()));
    put(join.left << 1 | join.inner);
    put(static_cast<std::int64_t>(join.left_fields.size()));
    for (std::size_t i = 0; i < join.left_fields.size(); ++i)
      put(std::int64_t{join.left_fields[i]} << 32 | join.right_fields[i]);
    put_fields(join.fields);
  }
}

void TableStatements::select_sql(const ReadSpec& spec, const ReadPlan& plan,
                                 std::span<const TableStatements* const> joined, std::uint64_t branches, bool ored,
                                 std::string& sql, SelectPart part, std::string_view rows, int limit_param) const {
  const auto& parts = plan.order.parts;
  const KeyDef* key = plan.order.key;
  // The partial key the read goes through (ReadPlan::kept): not where a word index names the
  // rows, which are then gathered from it and sorted.
  const KeyDef* kept = plan.few_words ? nullptr : plan.kept;
  // Whether the page's rows are first found in the index alone (index_first) and then read
  // by their row ids: the statement that reads them, or the one inside it that finds them.
  const bool rows_first =
      (part == SelectPart::Whole || part == SelectPart::Group) && index_first(spec, plan) != nullptr;
  const bool finding = part == SelectPart::IndexOnly;
  // Each component of the key asked for the range of its one value (ReadPlan::value_ranges):
  // the filter's equalities where they fix the whole key, else the position's values alone:
  // the filter's equalities stay, so that the key's index still gives the order after them.
  const bool value_ranges = plan.value_ranges && key && !finding;
  const bool filter_ranges = value_ranges && fixes_whole_key(spec, plan);
  // An order through a joined table (ReadSpec::through): its records, then each one's rows.
  const ReadSpec::Through& thr = spec.through;
  const bool after_group = part == SelectPart::AfterGroup;
  const bool through = thr.join != 0 && (part == SelectPart::Whole || after_group);
  const bool lateral = through && dialect_.through_lateral;
  // The LATERAL subquery's own conditions of the read's table, its order and its limit: inside
  // it, so that the server reads each record's rows from the key's index in its order, as many
  // as a page takes at most, instead of gathering and sorting them all (a limit outside would
  // keep those conditions from it). Written into `own_terms` and put in at `own_at`.
  std::string own_terms;
  std::size_t own_at = 0;
  bool into_own = false;
  const TableStatements* thr_table = through ? joined[static_cast<std::size_t>(thr.join - 1)] : nullptr;
  const std::string thr_alias = through ? alias(thr.join) : std::string();
  // The joined record's key components, then its row id, each in the read's direction.
  auto through_order = [&] {
    const bool down = thr.key->parts.front().descending != spec.backward;
    for (const KeyPartDef& p : thr.key->parts) {
      key_expr(sql, thr_table->def_, p.field, thr.key->nocase(), thr_alias);
      sql += down ? " DESC, " : ", ";
    }
    sql += thr_alias + "." + sql_name(row_column) + (down ? " DESC" : "");
  };
  // The read's own rows of the joined record: its link fields those of the record.
  auto through_link = [&] {
    const Join& join = spec.joins[static_cast<std::size_t>(thr.join - 1)];
    const KeyDef* by = key_on(thr_table->def_, join.right_fields);
    const bool nocase = by && by->nocase();
    for (std::size_t i = 0; i < join.right_fields.size(); ++i) {
      if (i) sql += " AND ";
      key_expr(sql, def_, join.left_fields[i], nocase, "t0", true);
      sql += " = ";
      key_expr(sql, thr_table->def_, join.right_fields[i], nocase, thr_alias, true);
    }
  };
  sql += "SELECT ";
  if (part == SelectPart::Branch) {
    // Every column: the statement around the branches joins and orders by them.
    sql += "t0.*";
  } else if (finding) {
    sql += "t0." + sql_name(row_column);
  } else {
    add_columns(sql, def_, "t0", spec.fields, named_columns_);
    for (std::size_t j = 0; j < spec.joins.size(); ++j) {
      sql += ", ";
      add_columns(sql, joined[j]->def_, alias(static_cast<int>(j) + 1), spec.joins[j].fields, named_columns_);
    }
  }
  if (part == SelectPart::AroundBranches) {
    ((sql += " FROM (") += rows) += ") AS t0";
  } else if (rows_first) {
    // The rows by their ids alone, before the joins and the order: OFFSET 0 keeps the server
    // from folding them into a walk of the order's index that tries each row against the ids.
    sql += " FROM (SELECT * FROM " + qualified_ + " AS t0 WHERE t0." + sql_name(row_column) + " " +
           dialect_.value_lists + "(ARRAY(";
    select_sql(spec, plan, joined, branches, ored, sql, SelectPart::IndexOnly);
    sql += ")) OFFSET 0) AS t0";
  } else if (lateral) {
    // The joined records, which the statement orders; the read's rows of each in their order,
    // found by the link. Not the joined records in a subquery of their own: the server plans
    // a subquery for all its rows, and would sort them all rather than read its index.
    sql += " FROM " + thr_table->qualified_ + " AS " + thr_alias + " CROSS JOIN LATERAL (SELECT * FROM " +
           qualified_ + " AS t0 WHERE ";
    through_link();
    // The read's own conditions, order and limit follow here (`own_terms`), once written.
    own_at = sql.size();
    sql += ") AS t0";
  } else if (through) {
    // The joined table the outer loop, read in its key's index.
    sql += " FROM " + thr_table->qualified_ + " AS " + thr_alias;
    if (dialect_.index_hint) sql += " INDEXED BY " + sql_name(dialect_.index_hint(thr_table->table_, *thr.key));
    sql += " CROSS JOIN " + qualified_ + " AS t0";
  } else {
    sql += " FROM " + qualified_ + " AS t0";
  }
  // The key's index is named where the store can be told, so that the order never comes
  // from sorting, whatever the conditions make it guess. Not where a search asks a word index
  // that names few rows: those are then found through it and sorted, instead of the search
  // being tried on every row in the key's order until a page is full.
  if (part != SelectPart::AroundBranches && !rows_first && !lateral && key && dialect_.index_hint && !plan.few_words)
    sql += " INDEXED BY " + sql_name(dialect_.index_hint(table_, kept ? *kept : index_of(def_, *key, spec)));
  // Without an index a NOCASE component's sort form is worked out once a row (OFFSET 0 keeps
  // the server from folding the subquery in and working it out each time the statement
  // names it), not once for each comparison and again for the sort.
  auto folded = [&](const OrderPart& p) {
    return dialect_.fold_once && !key && p.nocase &&
           def_.fields[static_cast<std::size_t>(p.field)].storage == StorageClass::Text &&
           !has_sort_column(def_, p.field);
  };
  if (std::any_of(parts.begin(), parts.end(), folded)) {
    sql += " CROSS JOIN LATERAL (SELECT ";
    const char* comma = "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!folded(parts[i])) continue;
      sql += comma;
      comma = ", ";
      key_expr(sql, def_, parts[i].field, true, "t0", true);
      sql += " AS o" + std::to_string(i);
    }
    sql += " OFFSET 0) AS k";
  }
  auto order_expr = [&](std::size_t i) {
    if (folded(parts[i]))
      sql += "k.o" + std::to_string(i);
    else
      order_part_expr(sql, parts[i], "t0");
  };
  // The read's order: its key's components, then the row where the key is not unique.
  auto order_by = [&] {
    sql += " ORDER BY ";
    if (through) {
      through_order();
      // Each record's rows come in their order from the LATERAL subquery. Said here as well,
      // the plan made once (which goes without incremental sorts) sorted the rows of every
      // record after the position for a page: 190,306 orders, 4.6 s at a million.
      if (lateral) return;
      sql += ", ";
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      order_expr(i);
      sql += parts[i].descending != spec.backward ? " DESC, " : ", ";
    }
    if (plan.order.unique)
      sql.resize(sql.size() - 2);
    else
      sql += "t0." + sql_name(row_column) + (spec.backward ? " DESC" : "");
  };
  int n_param = 0;
  // The joins' own conditions are not the read's: a joined set (below) narrows only the read's.
  bool in_where = false;
  // A read whose rows are one of a list of values of a field of its own (a page of entries'
  // lines by their IDs) passes over few rows: looking up their joined records costs less than
  // a joined set, which would gather every joined row that passes for each statement.
  const bool own_list = std::any_of(spec.any.begin(), spec.any.end(), [&](const Group& group) {
    return asked_as_list(dialect_, def_, joined, group) && group.front().front().table == 0;
  });
  // One condition, its value the next parameter.
  // `loose`: a bound the index is not to start or stop at (loose_bounds).
  // `list`: an equality asked for its field to be one of a list, the parameter.
  auto condition = [&](const Condition& c, std::span<const Condition> with, bool loose = false,
                       bool off_keys = false, bool list = false) {
    const TableDef& td = def_of(def_, joined, c.table);
    const FieldDef& f = td.fields[static_cast<std::size_t>(c.field)];
    const std::string col = alias(c.table) + "." + sql_name(f.name);
    const Form form = form_in(c, f, with, dialect_.word_search);
    ++n_param;
    if (c.op == Condition::Op::Like) {
      // On the capitals, where the word index of a field has them.
      sql += dialect_.upper_function + "(" + col + ") LIKE ";
      param(sql, n_param);
      sql += dialect_.like_escape;
      return;
    }
    if (searching(c.op)) {
      // The word index first, so that a row it does not name is not searched (its value is
      // the parameter after the search's own). Only where it names few rows: a text that many
      // rows hold fills a page from the key's order in a few rows, while the rows the index
      // names would be gathered anew for every page, more of them the larger the table.
      // A server that keeps the word index as an index of the table is given the rows it
      // names as a list of their places in the table, which it can only read from there and
      // sort: so the plan it makes once serves every text, as the one for common texts (the
      // order walked with the search tried on each row, no index asked) does. The LIKE of the
      // list holds the text wherever it stands, which is all a search inside the text asks:
      // tried again on each row it cost as much as the rest of the page's reading.
      const bool row_ids = form == Form::Words && dialect_.word_search == SqlDialect::WordSearch::Like &&
                           plan.few_words && c.table == 0;
      if (form == Form::Words && dialect_.word_search == SqlDialect::WordSearch::Match) {
        if (plan.few_words) {
          sql += alias(c.table) + "." + sql_name(row_column) + " IN (SELECT rowid FROM " + words_ + " WHERE " +
                 sql_name(f.name) + " MATCH ";
          param(sql, n_param + 1);
          sql += ") AND ";
        } else {
          param(sql, n_param + 1);
          sql += " IS NOT NULL AND ";
        }
      } else if (row_ids) {
        sql += alias(c.table) + ".ctid = ANY(ARRAY(SELECT ctid FROM " + qualified_ + " WHERE " +
               dialect_.upper_function + "(" + sql_name(f.name) + ") LIKE ";
        param(sql, n_param + 1);
        sql += ")) AND ";
        if (c.op == Condition::Op::Contains) {
          param(sql, n_param);
          sql += " IS NOT NULL";
          ++n_param;
          return;
        }
      }
      // Searched as it is: no character of the value is a wildcard.
      if (form == Form::Bytes && dialect_.blob_position) {
        sql += "position(";
        param(sql, n_param);
        sql += " IN " + col + ")";
      } else {
        sql += dialect_.text_search + "(";
        if (form == Form::Upper || form == Form::Words)
          sql += dialect_.upper_function + "(" + col + ")";
        else
          sql += f.storage == StorageClass::Text || f.storage == StorageClass::Blob ? col : col + dialect_.text_cast;
        sql += ", ";
        param(sql, n_param);
        sql += ")";
      }
      sql += c.op == Condition::Op::Contains ? " > 0" : " = 1";
      if (form == Form::Words) {
        ++n_param;
        if (dialect_.word_search == SqlDialect::WordSearch::Match) {
          // Asked above.
        } else if (dialect_.word_search == SqlDialect::WordSearch::Like) {
          if (!row_ids) {
            sql += " AND ";
            param(sql, n_param);
            sql += " IS NOT NULL";
          }
        } else {
          sql += " AND ";
          param(sql, n_param);
          sql += " IS NOT NULL";
        }
      }
      return;
    }
    const std::size_t compared_from = sql.size();
    if (loose) sql += dialect_.unindexed;
    if (off_keys) sql += dialect_.off_other_keys;
    if (form == Form::Nocase)
      key_expr(sql, td, c.field, true, alias(c.table));
    else if (form == Form::Text)
      sql += col + dialect_.binary_text;
    else
      sql += col;
    if (list) {
      sql += " " + dialect_.value_lists + "(";
      param(sql, n_param);
      sql += ")";
      return;
    }
    if (filter_ranges && c.table == 0 && c.op == Condition::Op::Eq &&
        std::any_of(key->parts.begin(), key->parts.end(), [&](const KeyPartDef& p) { return p.field == c.field; })) {
      const std::string compared = sql.substr(compared_from);
      sql += " >= ";
      param(sql, n_param);
      sql += " AND " + compared + " <= ";
      param(sql, n_param);
      return;
    }
    static constexpr const char* ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
    sql += ops[static_cast<int>(c.op)];
    param(sql, n_param);
    if (in_where && c.table != 0 && c.op == Condition::Op::Eq && (dialect_.joined_set || dialect_.joined_set_by_key) &&
        !own_list && !(through && c.table == thr.join)) {
      const Join& join = spec.joins[static_cast<std::size_t>(c.table) - 1];
      if (join.left != 0 || !join.on.empty()) return;
      // The set is asked where the rows are found, in the index; the condition that the
      // joined record gives here then only confirms them.
      if (rows_first) return;
      if (!dialect_.joined_set && !set_key(joined[static_cast<std::size_t>(c.table) - 1]->def_, c.field, join.right_fields))
        return;
      // An equality on a joined table (a customer's territory) leaves out most rows of the
      // read's order, for each of which the server would look up the joined record to compare
      // it. The links of the joined rows that pass are asked once, through the joined table's
      // index on the compared field, and each row of the order is tested against that set
      // from its own fields. The condition itself stays, so the rows are the same. IS TRUE
      // keeps the server from turning the set into a join of its own, which it may place after
      // the other joins. Not for a range or an inequality, which more often leave in most
      // joined rows: their set would cost more than the lookups it saves.
      const TableStatements& other = *joined[static_cast<std::size_t>(c.table) - 1];
      const KeyDef* through = key_on(other.def_, join.right_fields);
      const bool nocase = through && through->nocase();
      const std::string compared = sql.substr(compared_from);
      // In the index there is no joined record: the set alone tells the rows apart.
      if (finding) sql.resize(compared_from);
      sql += finding ? "((" : " AND ((";
      for (std::size_t i = 0; i < join.left_fields.size(); ++i) {
        if (i) sql += ", ";
        key_expr(sql, def_, join.left_fields[i], nocase, "t0", true);
      }
      sql += ") IN (SELECT ";
      for (std::size_t i = 0; i < join.right_fields.size(); ++i) {
        if (i) sql += ", ";
        key_expr(sql, other.def_, join.right_fields[i], nocase, alias(c.table), true);
      }
      sql += " FROM " + other.qualified_ + " AS " + alias(c.table) + " WHERE " + compared;
      // A filled-in value asked for is in the OPT keys over its field: their partial indexes
      // answer it. Not where a key of every row holds the field and the links (the list's key
      // for the set): its index answers the set alone, where an OPT key's condition on the
      // field itself would have the server read each joined row (192 customers of a territory
      // read one by one for every page).
      const bool set_by_key = set_key(other.def_, c.field, join.right_fields, true);
      if (dialect_.joined_set && !asks_blank(c, form) && !set_by_key)
        for (const KeyDef& k : other.def_.keys)
          if (k.optional() &&
              std::any_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& p) { return p.field == c.field; })) {
            sql += " AND ";
            append_opt_condition(sql, other.def_, k, alias(c.table), dialect_.empty_blob);
          }
      // Where it stands for the condition, the set holds just the links that the join
      // matches: an OPT key's blank rows are no match.
      if (finding && through && through->optional()) {
        sql += " AND ";
        append_opt_condition(sql, other.def_, *through, alias(c.table), dialect_.empty_blob);
      }
      sql += ")) IS TRUE";
    }
  };
  // A branch numbers its parameters as the whole statement does, the joins' first: it writes
  // them and takes them back.
  const std::size_t before_joins = sql.size();
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    // The table of an order through a join is in the FROM already.
    if (through && static_cast<int>(j) + 1 == thr.join) continue;
    const auto& join = spec.joins[j];
    const TableStatements& other = *joined[j];
    const std::string a = alias(static_cast<int>(j) + 1), l = alias(join.left);
    const TableDef& left = def_of(def_, joined, join.left);
    // The key the match follows: its fixed values, then the linked fields.
    std::vector<int> lead;
    for (const Condition& c : join.on) lead.push_back(c.field);
    lead.insert(lead.end(), join.right_fields.begin(), join.right_fields.end());
    const KeyDef* through = key_on(other.def_, lead);
    // Around the branches every join probes: the server plans the page for any limit as a
    // tenth of the rows it reads, and for that many it would read a joined table whole into a
    // hash (every customer for a page of 16 slips, 4 ms at 2,000 customers) where a page
    // looks up its few rows.
    // So does every join of a read through a joined table's order that takes its rows from
    // LATERAL subqueries, so that the rows stay in the order the subqueries give them, and of
    // the rest of the position's group before them (SelectPart::Group): planned freely, that
    // part hashed the regions for the group's few orders and then sorted those again, a sixth
    // of a page of the history by the customers' names.
    const bool probed =
        dialect_.probe_fixed_joins &&
        (!join.on.empty() || part == SelectPart::AroundBranches || part == SelectPart::Group || lateral);
    sql += join.inner ? dialect_.inner_join : std::string(" LEFT JOIN ");
    if (probed)
      sql += "LATERAL (SELECT * FROM " + other.qualified_ + " AS " + a + " WHERE ";
    else
      sql += other.qualified_ + " AS " + a + " ON ";
    for (std::size_t i = 0; i < join.on.size(); ++i) {
      if (i) sql += " AND ";
      condition(join.on[i], join.on);
    }
    for (std::size_t i = 0; i < join.right_fields.size(); ++i) {
      if (i || !join.on.empty()) sql += " AND ";
      const bool nocase = through && through->nocase();
      key_expr(sql, other.def_, join.right_fields[i], nocase, a, true);
      sql += " = ";
      key_expr(sql, left, join.left_fields[i], nocase, l, true);
    }
    if (through && through->optional()) {
      sql += " AND ";
      append_opt_condition(sql, other.def_, *through, a, dialect_.empty_blob);
    }
    // OFFSET 0 keeps the server from folding the subquery into the join it replaces.
    if (probed) sql += " OFFSET 0) AS " + a + " ON TRUE";
  }
  if (part == SelectPart::Branch || finding) sql.resize(before_joins);
  in_where = true;
  if (part == SelectPart::AroundBranches) {
    // The rows come in their order from the branches; the joins may mix them.
    order_by();
    return;
  }

  const char* glue = " WHERE ";
  auto term = [&]() -> std::string& {
    if (into_own) return sql += " AND ";
    sql += glue;
    glue = " AND ";
    return sql;
  };
  // Writes a condition of the read's own table alone: in the LATERAL subquery, where there is one.
  auto own = [&](auto&& write) {
    if (!lateral) return write();
    std::swap(sql, own_terms);
    into_own = true;
    write();
    into_own = false;
    std::swap(sql, own_terms);
  };
  if (plan.order.optional && finding) {
    // Kept off the OPT key's own partial index, which holds no links, where the numbers allow.
    term() += '(';
    for (std::size_t i = 0; i < key->parts.size(); ++i) {
      const FieldDef& f = def_.fields[static_cast<std::size_t>(key->parts[i].field)];
      if (i) sql += " OR ";
      if (f.storage == StorageClass::Integer || f.storage == StorageClass::Real) sql += dialect_.off_other_keys;
      sql += "t0." + sql_name(f.name);
      switch (f.storage) {
        case StorageClass::Text: sql += " <> ''"; break;
        case StorageClass::Blob: (sql += " <> ") += dialect_.empty_blob; break;
        default: sql += " <> 0"; break;
      }
    }
    sql += ')';
  } else if (plan.order.optional) {
    own([&] { append_opt_condition(term(), def_, *key, "t0", dialect_.empty_blob); });
  }
  const std::uint64_t loose = ored ? 0 : loose_bounds(spec, plan, branches);
  // A condition on a field of the partial key's condition is not weighed against the index's
  // condition either: SQLite would compare its bound value with the index's constant and
  // prepare the statement anew at every bind. The constant's own term proves the index.
  const auto kept_field = [&](const Condition& c) {
    return kept && c.table == 0 &&
           std::find(kept->kept_fields.begin(), kept->kept_fields.end(), c.field) != kept->kept_fields.end();
  };
  for (std::size_t i = 0; i < spec.conditions.size(); ++i) {
    const auto write = [&] {
      term();
      condition(spec.conditions[i], spec.conditions, (i < 63 && (loose >> i & 1)) || kept_field(spec.conditions[i]),
                off_other_keys(spec.conditions[i], plan));
    };
    if (spec.conditions[i].table == 0)
      own(write);
    else
      write();
  }
  // The partial key's condition as its index says it, beside the filter's own terms (bound,
  // the same values): so each planner proves that the index holds the read's rows, which a
  // bound value never shows (the data server's plan made once for every value reads no
  // partial index for it; the embedded store would plan the statement anew at every bind).
  // The terms are constants that the program declares with the key, never values from input.
  // Written plain, not kept off other keys' indexes as a bound range is: the proof wants the
  // index's own expression.
  if (kept && !finding) own([&] { append_kept_condition(term(), def_, *kept, "t0"); });
  // Each OR group: its alternatives, each an AND of conditions.
  for (const auto& group : spec.any) {
    if (asked_as_list(dialect_, def_, joined, group)) {
      term();
      condition(group.front().front(), group.front(), false, false, true);
      continue;
    }
    if (asked_as_in(dialect_, def_, joined, group)) {
      const Condition& first = group.front().front();
      const FieldDef& f = def_of(def_, joined, first.table).fields[static_cast<std::size_t>(first.field)];
      term() += alias(first.table) + "." + sql_name(f.name) + " IN (";
      for (std::size_t a = 0; a < group.size(); ++a) {
        if (a) sql += ", ";
        param(sql, ++n_param);
      }
      sql += ")";
      continue;
    }
    term() += "(";
    if (group.empty()) sql += "1 = 0";
    // A band left out is two ranges, each kept off another key that holds the field as a
    // range of the read's own conditions is.
    const bool band = band_left_out(group);
    for (std::size_t a = 0; a < group.size(); ++a) {
      sql += a ? " OR (" : "(";
      if (group[a].empty()) sql += "1 = 1";
      for (std::size_t i = 0; i < group[a].size(); ++i) {
        if (i) sql += " AND ";
        condition(group[a][i], group[a], false, band && off_other_keys(group[a][i], plan));
      }
      sql += ")";
    }
    sql += ")";
  }
  // A filled-in value asked for puts its row in every OPT key over that field; saying so
  // lets the store use those keys' partial indexes to find it. Not where the read's own index
  // holds every field it reads and compares (a sum through a key that carries the amounts):
  // a condition on a field beyond it would send the server to the rows after all. Nor where
  // the read's own key finds the rows through that equality (one EAN code's articles in the
  // EAN-and-code order): the hint would only offer the server another index, and a plan made
  // once that reads through another index is planned anew for every page (0.4 ms of planning
  // for a page of one article that takes 0.01 ms to read).
  // An equality compares as the key's index holds the component: a text's case as the key's.
  const auto fixes = [&](const OrderPart& p) {
    return std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const Condition& c) {
      return c.table == 0 && c.op == Condition::Op::Eq && c.field == p.field &&
             (def_.fields[static_cast<std::size_t>(c.field)].storage != StorageClass::Text || c.nocase == p.nocase);
    });
  };
  std::vector<int> found_by_key;
  if (key)
    for (const OrderPart& p : plan.order.parts) {
      if (!fixes(p)) break;
      found_by_key.push_back(p.field);
    }
  const auto in_index = [key](int field) {
    return std::any_of(key->parts.begin(), key->parts.end(), [field](const KeyPartDef& p) { return p.field == field; }) ||
           std::find(key->carried.begin(), key->carried.end(), field) != key->carried.end();
  };
  const bool index_alone = key && !spec.fields.empty() && spec.joins.empty() && spec.any.empty() &&
                           std::all_of(spec.fields.begin(), spec.fields.end(), in_index) &&
                           std::all_of(spec.conditions.begin(), spec.conditions.end(),
                                       [&](const Condition& c) { return c.table == 0 && in_index(c.field); });
  for (const auto& k : def_.keys) {
    // The equalities themselves hold the rows the index finds to them.
    if (!k.optional() || &k == key || finding) continue;
    if (index_alone &&
        !std::all_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& p) { return in_index(p.field); }))
      continue;
    if (std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const Condition& c) {
          return c.table == 0 && c.op == Condition::Op::Eq &&
                 std::find(found_by_key.begin(), found_by_key.end(), c.field) == found_by_key.end() &&
                 !asks_blank(c, form_of(c, def_.fields[static_cast<std::size_t>(c.field)])) &&
                 std::any_of(k.parts.begin(), k.parts.end(), [&](const KeyPartDef& p) { return p.field == c.field; });
        }))
      own([&] { append_opt_condition(term(), def_, k, "t0", dialect_.empty_blob); });
  }

  // The joined records after the position's: the range of its first component, where the
  // joined key's index starts, and the row comparison of every component and the row id.
  int through_params = 0;
  if (through) {
    if (!lateral) {
      term() += "(";
      through_link();
      sql += ")";
    }
    if (thr.key->optional()) append_opt_condition(term(), thr_table->def_, *thr.key, thr_alias, dialect_.empty_blob);
    if (thr.from || after_group) {
      const bool down = thr.key->parts.front().descending != spec.backward;
      const int values = static_cast<int>(thr.key->parts.size()) + 1;
      // The record's component i (its row id after the last): a parameter, or after a
      // position's group looked up by the group's link values, which follow the conditions.
      // A link that finds none leaves every comparison with it unknown, and the read empty.
      auto value = [&](int i) {
        if (!after_group) {
          param(sql, n_param + 1 + i);
          return;
        }
        sql += "(SELECT ";
        if (i + 1 < values)
          key_expr(sql, thr_table->def_, thr.key->parts[static_cast<std::size_t>(i)].field, thr.key->nocase(), "tp");
        else
          sql += "tp." + sql_name(row_column);
        sql += " FROM " + thr_table->qualified_ + " AS tp WHERE ";
        const Join& join = spec.joins[static_cast<std::size_t>(thr.join - 1)];
        for (std::size_t l = 0; l < join.right_fields.size(); ++l) {
          if (l) sql += " AND ";
          sql += "tp." + sql_name(thr_table->def_.fields[static_cast<std::size_t>(join.right_fields[l])].name) + " = ";
          param(sql, n_param + 1 + static_cast<int>(l));
        }
        // Found as the join finds it, in its key's index: an OPT key's partial index only where
        // the statement says its condition, which a plan made once for any link cannot take
        // from the value (it read the customers' region-and-number index whole, 947 buffers).
        if (const KeyDef* by = key_on(thr_table->def_, join.right_fields); by && by->optional()) {
          sql += " AND ";
          append_opt_condition(sql, thr_table->def_, *by, "tp", dialect_.empty_blob);
        }
        sql += ")";
      };
      key_expr(term(), thr_table->def_, thr.key->parts.front().field, thr.key->nocase(), thr_alias);
      sql += down ? " <= " : " >= ";
      value(0);
      term() += "(";
      for (const KeyPartDef& p : thr.key->parts) {
        key_expr(sql, thr_table->def_, p.field, thr.key->nocase(), thr_alias);
        sql += ", ";
      }
      sql += thr_alias + "." + sql_name(row_column) + (down ? ") < (" : ") > (");
      for (int i = 0; i < values; ++i) {
        if (i) sql += ", ";
        value(i);
      }
      sql += ")";
      if (!after_group) through_params = values;
    }
  }

  // Component i of the order, or the row id after the last; its value is parameter
  // n_param + 1 + i in every branch.
  const int n = static_cast<int>(parts.size());
  auto component = [&](int i) {
    if (i < n)
      order_expr(static_cast<std::size_t>(i));
    else
      sql += "t0." + sql_name(row_column);
  };
  auto descending = [&](int i) { return (i < n && parts[static_cast<std::size_t>(i)].descending) != spec.backward; };
  // The rows past the position on a component (or row comparison) read in one direction; at
  // it too for the last component of a position at values only.
  auto past = [&](bool down, bool inclusive) {
    if (inclusive)
      sql += down ? " <= " : " >= ";
    else
      sql += down ? " < " : " > ";
  };
  // The components before `first` equal to the position's.
  auto equal_before = [&](int first) {
    for (int i = 0; i < first; ++i) {
      component(i);
      if (value_ranges) {
        sql += " >= ";
        param(sql, n_param + 1 + i);
        sql += " AND ";
        component(i);
        sql += " <= ";
      } else {
        sql += " = ";
      }
      param(sql, n_param + 1 + i);
      sql += " AND ";
    }
  };
  // One branch.
  auto keyset = [&](int b) {
    equal_before(b);
    if (loose >> 63 & 1) sql += dialect_.unindexed;
    component(b);
    past(descending(b), plan.from == ReadFrom::AtValues && b == n - 1);
    param(sql, n_param + 1 + b);
  };
  // The branches from `first` on as one row comparison.
  auto row_keyset = [&](int first) {
    equal_before(first);
    const int last = plan.from == ReadFrom::AfterRow && (branches >> n & 1) ? n : n - 1;
    auto members = [&](auto&& member) {
      sql += '(';
      for (int i = first; i <= last; ++i) {
        if (i > first) sql += ", ";
        member(i);
      }
      sql += ')';
    };
    members(component);
    past(descending(first), plan.from == ReadFrom::AtValues);
    members([&](int i) { param(sql, n_param + 1 + i); });
  };
  if (plan.branches() > 0) {
    if (ored) {
      term() += "((";
      bool first = true;
      for (int b = plan.branches() - 1; b >= 0; --b) {
        if (!(branches >> b & 1)) continue;
        if (!first) sql += ") OR (";
        first = false;
        keyset(b);
      }
      sql += "))";
    } else if (std::popcount(branches) > 1) {  // read_sql chose the row comparison
      term();
      row_keyset(std::countr_zero(branches));
    } else {
      term();
      keyset(std::countr_zero(branches));
    }
  }

  order_by();
  sql += " LIMIT ";
  const int limit_at = limit_param > 0 ? limit_param : n_param + through_params + plan.branches() + 1;
  param(sql, limit_at);
  if (lateral) {
    own_terms += " ORDER BY ";
    for (const OrderPart& p : parts) {
      order_part_expr(own_terms, p, "t0");
      own_terms += p.descending != spec.backward ? " DESC, " : ", ";
    }
    if (plan.order.unique)
      own_terms.resize(own_terms.size() - 2);
    else
      own_terms += "t0." + sql_name(row_column) + (spec.backward ? " DESC" : "");
    own_terms += " LIMIT ";
    param(own_terms, limit_at);
    sql.insert(own_at, own_terms);
  }
}

// A keyed read that a joined table's equality narrows, through an index of the key's order
// that carries the links (index_of): the server tests each entry's links against the joined
// set only after reading its row from the table, the index being no more than the way to the
// rows. Asked for the row ids first, from the index alone, and only then for those rows,
// it reads the page's rows and no others. The statement that finds them holds every condition
// of the read, the joined ones as their sets, so that it finds the same rows: no condition of
// the read's own table beyond the index's fields, no OR, and none on a joined table but such
// an equality.
const KeyDef* TableStatements::index_first(const ReadSpec& spec, const ReadPlan& plan) const {
  const KeyDef* key = plan.order.key;
  if (!dialect_.index_first || !dialect_.joined_set || !key || plan.few_words || !spec.any.empty() ||
      spec.through.join != 0)
    return nullptr;
  const KeyDef& index = index_of(def_, *key, spec);
  // An index that is not unique holds the row id after its components.
  if (&index == key || index.unique()) return nullptr;
  const auto held = [&](int field) {
    return std::any_of(index.parts.begin(), index.parts.end(), [field](const KeyPartDef& p) { return p.field == field; }) ||
           std::find(index.carried.begin(), index.carried.end(), field) != index.carried.end();
  };
  bool sets = false;
  for (const Condition& c : spec.conditions) {
    using Op = Condition::Op;
    if (c.table == 0) {
      if (c.op == Op::Like || searching(c.op) || !held(c.field)) return nullptr;
      continue;
    }
    const Join& join = spec.joins[static_cast<std::size_t>(c.table) - 1];
    if (c.op != Op::Eq || join.left != 0 || !join.on.empty()) return nullptr;
    sets = true;
  }
  return sets ? &index : nullptr;
}

// Every component of a key that is not unique fixed by an equality that compares as its index
// holds it: the order left is the row id's alone.
bool TableStatements::fixes_whole_key(const ReadSpec& spec, const ReadPlan& plan) const {
  const KeyDef* key = plan.order.key;
  if (!key || key->unique() || plan.few_words) return false;
  return std::all_of(key->parts.begin(), key->parts.end(), [&](const KeyPartDef& p) {
    return std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const Condition& c) {
      return c.table == 0 && c.op == Condition::Op::Eq && c.field == p.field &&
             (def_.fields[static_cast<std::size_t>(c.field)].storage != StorageClass::Text || c.nocase == key->nocase());
    });
  });
}

bool band_left_out(const Group& group) {
  using Op = Condition::Op;
  if (group.size() != 2 || group[0].size() != 1 || group[1].size() != 1) return false;
  const Condition& a = group[0][0];
  const Condition& b = group[1][0];
  const auto below = [](Op op) { return op == Op::Lt || op == Op::Le; };
  const auto above = [](Op op) { return op == Op::Gt || op == Op::Ge; };
  return a.table == 0 && b.table == 0 && a.field == b.field &&
         ((below(a.op) && above(b.op)) || (above(a.op) && below(b.op)));
}

std::string TableStatements::read_sql(const ReadSpec& spec, const ReadPlan& plan,
                                      std::span<const TableStatements* const> joined, std::uint64_t branches,
                                      ParamTypes& types) const {
  const auto& parts = plan.order.parts;
  const int n = static_cast<int>(parts.size());
  const int count = plan.branches();
  for_each_asked(spec, dialect_, def_, joined, [&](const Condition& c, std::span<const Condition> with, const Group* list) {
    const TableDef& td = def_of(def_, joined, c.table);
    const Form form = form_in(c, td.fields[static_cast<std::size_t>(c.field)], with, dialect_.word_search);
    const ParamType type = form == Form::Nocase && !by_form(td, c.field, true) ? ParamType::Text : form_param(form);
    types.push_back(list ? list_of(type) : type);
    if (form == Form::Words) types.push_back(ParamType::Text);
  });
  if (const ReadSpec::Through& t = spec.through; t.join != 0 && t.from) {
    const TableDef& right = joined[static_cast<std::size_t>(t.join - 1)]->def();
    for (const KeyPartDef& p : t.key->parts) types.push_back(key_param(right, p.field, t.key->nocase()));
    types.push_back(ParamType::Integer);
  }
  for (int i = 0; i < count; ++i)
    types.push_back(i < n ? key_param(def_, parts[static_cast<std::size_t>(i)].field, parts[static_cast<std::size_t>(i)].nocase)
                          : ParamType::Integer);
  types.push_back(ParamType::Integer);  // the limit

  if (spec.through.join != 0 && spec.through.group != 0)
    return through_from_row_sql(spec, plan, joined, branches, static_cast<int>(types.size()));
  std::string sql;
  if (count == 0 || !plan.order.key || std::popcount(branches) == 1 || row_comparison(spec, plan, branches)) {
    select_sql(spec, plan, joined, branches, !plan.order.key, sql);
    return sql;
  }
  // The other tables are joined to the page the branches found, not within each branch: the
  // server plans the joins once instead of once a branch (planning a page of three branches
  // with five joins took it longer than reading the page), and joins a page's rows instead of
  // choosing, branch by branch, to read a joined table whole for a branch it guesses large.
  // Not where the joins leave out rows (an inner join, a condition on a joined table): the
  // branches' LIMIT would then count rows that are not shown.
  const bool joined_outside = joins_around_branches(spec);
  bool first = true;
  for (int b = count - 1; b >= 0; --b) {
    if (!(branches >> b & 1)) continue;
    sql += first ? "(" : " UNION ALL (";
    first = false;
    select_sql(spec, plan, joined, std::uint64_t{1} << b, false, sql,
               joined_outside ? SelectPart::Branch : SelectPart::Whole);
    sql += ')';
  }
  sql += " LIMIT ";
  param(sql, static_cast<int>(types.size()));
  if (!joined_outside) return sql;
  std::string around;
  select_sql(spec, plan, joined, branches, false, around, SelectPart::AroundBranches, sql);
  around += " LIMIT ";
  param(around, static_cast<int>(types.size()));
  return around;
}

// The rest of the position's record's rows (its branches, each with its joins: the order
// around them would not be the statement's), then the rows of the records after it, under the
// one limit: a server runs the parts in turn and stops where the page is full. Every part
// numbers its parameters as the read from the position alone does, so that it binds the same.
std::string TableStatements::through_from_row_sql(const ReadSpec& spec, const ReadPlan& plan,
                                                  std::span<const TableStatements* const> joined,
                                                  std::uint64_t branches, int limit_param) const {
  ReadSpec group = spec;
  group.through = {};
  ReadSpec rest = spec;
  rest.conditions.resize(spec.conditions.size() - static_cast<std::size_t>(spec.through.group));
  rest.from = nullptr;
  rest.from_row = 0;
  rest.inclusive = true;
  ReadPlan rest_plan = plan;
  rest_plan.from = ReadFrom::None;
  std::string sql;
  const auto part = [&](auto&& write) {
    sql += sql.empty() ? "(" : " UNION ALL (";
    write();
    sql += ")";
  };
  if (std::popcount(branches) == 1 || row_comparison(group, plan, branches)) {
    if (branches != 0) part([&] { select_sql(group, plan, joined, branches, false, sql, SelectPart::Group); });
  } else {
    for (int b = plan.branches() - 1; b >= 0; --b)
      if (branches >> b & 1)
        part([&] { select_sql(group, plan, joined, std::uint64_t{1} << b, false, sql, SelectPart::Group); });
  }
  part([&] { select_sql(rest, rest_plan, joined, 0, false, sql, SelectPart::AfterGroup, {}, limit_param); });
  sql += " LIMIT ";
  param(sql, limit_param);
  return sql;
}

bool TableStatements::joins_around_branches(const ReadSpec& spec) const {
  bool outside = !spec.joins.empty() &&
                 std::none_of(spec.joins.begin(), spec.joins.end(), [](const Join& j) { return j.inner; });
  const auto own = [](const Condition& c) { return c.table == 0; };
  outside = outside && std::all_of(spec.conditions.begin(), spec.conditions.end(), own);
  for (const auto& group : spec.any)
    for (const auto& alternative : group) outside = outside && std::all_of(alternative.begin(), alternative.end(), own);
  return outside;
}

void TableStatements::bind_read(const ReadSpec& spec, const ReadPlan& plan,
                                std::span<const TableStatements* const> joined, int limit, ValueSink& out) {
  auto bind = [&](const Condition& c, Form form) {
    const auto* text = std::get_if<std::string>(&c.value);
    switch (form) {
      case Form::Integer: {
        std::int64_t i = 0;
        if (auto* v = std::get_if<std::int64_t>(&c.value))
          i = *v;
        else
          whole_number(*text, i);
        out.integer(i);
        break;
      }
      case Form::Real: {
        double d = 0;
        if (auto* v = std::get_if<double>(&c.value))
          d = *v;
        else if (auto* v = std::get_if<std::int64_t>(&c.value))
          d = static_cast<double>(*v);
        else
          real_number(*text, d);
        out.real(d);
        break;
      }
      case Form::Text:
      case Form::Upper:
      case Form::Words:
        scratch_ = text ? *text : value_text(c);
        if (!rt::is_valid_utf8(scratch_)) scratch_ = rt::to_valid_utf8(scratch_);
        if (form != Form::Text) scratch_ = rt::upper(scratch_);
        out.text(scratch_, true);
        if (form == Form::Words) out.text(word_query_text(dialect_.word_search, scratch_), true);
        break;
      case Form::Nocase:
        rt::nocase_sort_key(text ? *text : value_text(c), scratch_);
        out.bytes(scratch_, true);
        break;
      case Form::Bytes: out.bytes(*text, false); break;
      case Form::Invalid: out.text({}, false); break;  // refused by check_read before
    }
  };
  for_each_asked(spec, dialect_, def_, joined, [&](const Condition& c, std::span<const Condition> with, const Group* list) {
    const TableDef& td = def_of(def_, joined, c.table);
    Form form = form_in(c, td.fields[static_cast<std::size_t>(c.field)], with, dialect_.word_search);
    if (form == Form::Nocase && !by_form(td, c.field, true)) form = Form::Text;  // compared by the collation
    if (!list) return bind(c, form);
    out.list(form_param(form), list->size());
    for (const auto& alternative : *list) bind(alternative.front(), form);
  });
  if (const ReadSpec::Through& t = spec.through; t.join != 0 && t.from) {
    const TableDef& right = joined[static_cast<std::size_t>(t.join - 1)]->def();
    for (const KeyPartDef& p : t.key->parts) {
      const auto f = static_cast<std::size_t>(p.field);
      bind_key_value(*t.from->fields()[f], right.fields[f], by_form(right, p.field, t.key->nocase()), out);
    }
    out.integer(t.from_row);
  }
  if (plan.from != ReadFrom::None) {
    for (const OrderPart& p : plan.order.parts) {
      const auto f = static_cast<std::size_t>(p.field);
      if (!p.negated_when.empty())
        bind_signed_value(*spec.from, p, def_, out);
      else
        bind_key_value(*spec.from->fields()[f], def_.fields[f], by_form(def_, p.field, p.nocase), out);
    }
    if (plan.from == ReadFrom::AfterRow) {
      // The row-id branch: "at or after" folded into a strict comparison.
      RowId r = spec.from_row;
      if (spec.inclusive) {
        if (!spec.backward && r > LLONG_MIN) --r;
        if (spec.backward && r < LLONG_MAX) ++r;
      }
      out.integer(r);
    }
  }
  out.integer(limit);
}

}  // namespace rt::data
