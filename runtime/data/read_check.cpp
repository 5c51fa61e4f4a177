/*
 * Checks a read request against a table definition and turns it into a plan of order and start
 * position, and spells table definitions as text that can be compared with a stored one.
 * start_read fills the plan, whose key pointers point into the TableDef it was given, so that
 * definition has to outlive the plan and keep its key lists unchanged. table_definition joins the
 * words the smaller writers make; definition_fingerprint hashes that text, while definition_keeps
 * and page_fill_of search it. A change to how a word is spelled therefore has to be made in its
 * writer and its reader together.
 */
#include "runtime/data/read_check.h"

#include <algorithm>
#include <charconv>

#include "runtime/data/definition_age.h"

namespace rt::data {

// Follows from the order's length and the start that start_read chose. With three components,
// AtValues gives 3 and AfterRow gives 4; AfterRow on a read without an order still gives 1.
int ReadPlan::branches() const {
  const int n = static_cast<int>(order.parts.size());
  switch (from) {
    case ReadFrom::None: return 0;
    case ReadFrom::AtValues: return n;
    case ReadFrom::AfterRow: return n + 1;
  }
  // Reached only when from holds none of the values above.
  return 0;
}

namespace {

// partial_key_for compares the two operator enums by number, and key_definition writes that number
// into the definition text, so renumbering either enum breaks the match.
static_assert(static_cast<int>(KeptTerm::Op::Ge) == static_cast<int>(Condition::Op::Ge) &&
              static_cast<int>(KeptTerm::Op::Lt) == static_cast<int>(Condition::Op::Lt));

// Has to come before a field number is cast to size_t: a negative number would become a huge
// index.
bool field_in(const TableDef& def, int field) {
  return field >= 0 && field < static_cast<int>(def.fields.size());
}

// Sets the message and yields the status in one expression, so a failed check can leave start_read
// with a single return.
Status refuse(std::string& error, std::string why) {
  error = std::move(why);
  return Status::StoreError;
}

// The partial key whose index holds every row the read can find, in the read's order: its
// components are the order's (a text's case as the order compares it), and each term of its
// condition is one of the read's own conditions, the same field, operator and value.
const KeyDef* partial_key_for(const TableDef& def, const ReadSpec& spec, const ReadOrder& order) {
  for (const KeyDef& k : def.partial_keys) {
    // The sizes are compared first because this form of std::equal takes the second range's length
    // on trust. Case counts only for texts: a number component matches whatever the key's nocase
    // says.
    const bool same_order =
        k.parts.size() == order.parts.size() &&
        std::equal(k.parts.begin(), k.parts.end(), order.parts.begin(), [&](const KeyPartDef& a, const OrderPart& b) {
          return a.field == b.field && a.descending == b.descending &&
                 (def.fields[static_cast<std::size_t>(a.field)].storage != StorageClass::Text || k.nocase() == b.nocase);
        });
    if (!same_order) continue;
    bool held = true;
    // Terms match by identity, not by implication: a read with field >= 5 does not qualify for a
    // key kept on field >= 3, though its rows would all be in that index. A condition on a joined
    // table (table other than 0) does not count either.
    for (std::size_t i = 0; i < k.kept.size() && held; ++i)
      held = std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const Condition& c) {
        const auto* v = std::get_if<std::int64_t>(&c.value);
        return c.table == 0 && c.field == k.kept_fields[i] && v && *v == k.kept[i].value &&
               static_cast<int>(c.op) == static_cast<int>(k.kept[i].op);
      });
    // The first match in definition order wins, even if a later partial key would fit as well.
    if (held) return &k;
  }
  return nullptr;
}

}  // namespace

// True for a text field that is a component of at least one case-insensitive key, ordinary or
// partial. Adding or dropping such a key can thus change the table's set of sort columns, and with
// it the definition text.
bool has_sort_column(const TableDef& def, int field) {
  if (!field_in(def, field) || def.fields[static_cast<std::size_t>(field)].storage != StorageClass::Text)
    return false;
  for (const auto* keys : {&def.keys, &def.partial_keys})
    for (const auto& k : *keys)
      if (k.nocase())
        for (const auto& p : k.parts)
          if (p.field == field) return true;
  return false;
}

std::string sort_column(const FieldDef& field) { return sort_column(field.name); }
std::string sort_column(std::string_view field) { return "_sort_" + std::string(field); }

// Goes by field number, so the sort columns appear in the same order in each definition text made
// from the same fields.
std::vector<int> sort_fields(const TableDef& def) {
  std::vector<int> out;
  for (int f = 0; f < static_cast<int>(def.fields.size()); ++f)
    if (has_sort_column(def, f)) out.push_back(f);
  return out;
}

// The storage classes go in as their enum numbers, so renumbering StorageClass changes the text of
// tables whose fields did not change. Fill and words are written only when they differ from the
// default, which leaves the text of other tables as it is.
std::string table_definition(const TableDef& def) {
  // The first word is the definition's version, the second names the form of the sort
  // columns: a new form refills every table's sort columns.
  std::string out = "v" + std::to_string(def.info.version) + " " + std::string(sort_form);
  // Before the fields and keys, where a program that knows no fill passes it over as a field
  // it lacks, and still finds its last key whole.
  if (def.info.page_fill != 100) out += " " + page_fill_definition(def.info.page_fill);
  for (const auto& f : def.fields)
    out += " " + f.name + ":" + std::to_string(static_cast<int>(f.storage));
  for (int f : sort_fields(def)) out += " " + sort_column(def.fields[static_cast<std::size_t>(f)]);
  for (const auto& k : def.keys) out += " " + key_definition(def, k);
  for (const auto& k : def.partial_keys) out += " " + key_definition(def, k);
  if (!word_fields(def).empty()) out += " " + words_definition(def);
  return out;
}

// Hashes the definition without its sort form, so two definitions that differ only in that form
// get the same fingerprint.
std::string definition_fingerprint(const TableDef& def) {
  std::string text = table_definition(def);
  if (const std::string_view form = sort_form_of(text); !form.empty()) {
    // One following space goes with the form, so "v3 FORM ID:1" becomes "v3 ID:1" and not a text
    // with two spaces. The position is looked up before the erase, and form is not used after it.
    const std::size_t at = text.find(form);
    text.erase(at, form.size() + (at + form.size() < text.size() ? 1 : 0));
  }
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  // The bytes are taken as unsigned char, so a letter above 127 hashes the same whether char is
  // signed or not. The multiplication wraps modulo 2^64.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Filled from the last digit back, four bits at a time, so the result is always 16 digits with
  // leading zeros kept.
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = digits[hash & 15];
  return out;
}

std::string page_fill_definition(int fill) { return "fill:" + std::to_string(fill); }

// Gives 100, the value table_definition leaves out, when the word is missing or is not a whole
// number to its end.
int page_fill_of(std::string_view definition) {
  const std::size_t at = definition.find(" fill:");
  if (at == std::string_view::npos) return 100;
  // In "v1 x fill:80 A:1" the match is at 4, the number starts at 10 and the next space is at 12,
  // which gives "80". If no space follows, the subtraction yields a huge length that substr cuts
  // to the end of the text.
  const std::string_view word = definition.substr(at + 6, definition.find(' ', at + 1) - (at + 6));
  int fill = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), fill);
  return ec == std::errc() && end == word.data() + word.size() ? fill : 100;
}

std::vector<int> word_fields(const TableDef& def) {
  std::vector<int> out;
  for (int f = 0; f < static_cast<int>(def.fields.size()); ++f)
    if (def.fields[static_cast<std::size_t>(f)].words) out.push_back(f);
  return out;
}

// Gives "words:NAME:CITY" for two such fields. Without any it would be the bare "words", which
// table_definition avoids by checking first.
std::string words_definition(const TableDef& def) {
  std::string out = "words";
  for (int f : word_fields(def)) out += ":" + def.fields[static_cast<std::size_t>(f)].name;
  return out;
}

std::string words_table(std::string_view table) { return std::string(table) + "_words"; }

// A key K with flags 0, a descending ID of storage class 1 and nothing else becomes "key K:0
// -ID:1". The sign or mark that opens each further word is what definition_keeps uses to tell
// where the key ends.
std::string key_definition(const TableDef& def, const KeyDef& key) {
  std::string out = "key " + key.name + ":" + std::to_string(key.flags);
  for (const auto& p : key.parts) {
    const auto& f = def.fields[static_cast<std::size_t>(p.field)];
    out += (p.descending ? " -" : " +") + f.name + ":" + std::to_string(static_cast<int>(f.storage));
  }
  for (int c : key.carried) {
    const auto& f = def.fields[static_cast<std::size_t>(c)];
    out += " &" + f.name + ":" + std::to_string(static_cast<int>(f.storage));
  }
  // A partial key's condition, a term a word: "|STATUS:2:9" (the operator's number).
  for (const KeptTerm& t : key.kept)
    out += " |" + t.field + ":" + std::to_string(static_cast<int>(t.op)) + ":" + std::to_string(t.value);
  return out;
}

// Tells whether part stands in stored as whole words, under the same sort form. Looking for "key
// K:0 +A:1" in "v1 x key K:0 +A:1 +B:2" fails, since the key goes on with +B. The search moves on
// one character after a failed match, so a later occurrence still counts.
bool definition_keeps(const std::string& stored, const std::string& wanted, const std::string& part) {
  if (sort_form_of(stored) != sort_form_of(wanted)) return false;
  for (std::size_t at = stored.find(part); at != std::string::npos; at = stored.find(part, at + 1)) {
    const std::size_t end = at + part.size();
    if (at > 0 && stored[at - 1] == ' ' && (end == stored.size() || stored[end] == ' ') &&
        // A key's part ends where no component of it follows (+ and - its own, & carried, |
        // a term of a partial key's condition).
        (part.rfind("key ", 0) != 0 || end == stored.size() ||
         std::string_view("+-&|").find(stored[end + 1]) == std::string_view::npos))
      return true;
  }
  return false;
}

// Validates the request before anything is read and fills plan and page. On a refusal the plan may
// be half filled, so it is usable only after Status::Ok.
Status start_read(const TableDef& def, std::string_view table, const ReadSpec& spec, Page& page,
                  ReadPlan& plan, std::string& error) {
  // Plan and page may come from an earlier read, so what that read left is cleared before the
  // first check can return.
  page.count = 0;
  page.ids.clear();
  plan.order.key = nullptr;
  plan.order.parts.clear();
  plan.order.optional = plan.order.unique = false;
  plan.from = ReadFrom::None;
  plan.few_words = false;
  plan.value_ranges = false;
  plan.kept = nullptr;

  if (spec.key) {
    // Both number and name have to agree, which catches a key taken from another table's
    // definition whose number happens to exist here.
    const int index = spec.key->index;
    if (index < 0 || index >= static_cast<int>(def.keys.size()) ||
        def.keys[static_cast<std::size_t>(index)].name != spec.key->name)
      return refuse(error, "Sleutel " + spec.key->name + " hoort niet bij " + std::string(table));
    if (!spec.order.empty())
      return refuse(error, "Lezen op sleutel " + spec.key->name + " en ook op een eigen volgorde");
    const KeyDef& key = def.keys[static_cast<std::size_t>(index)];
    plan.order.key = &key;
    plan.order.optional = key.optional();
    plan.order.unique = key.unique();
    // The key has one case rule, which is copied to each of its components.
    for (const KeyPartDef& p : key.parts) plan.order.parts.push_back({p.field, p.descending, key.nocase()});
  } else {
    for (const OrderPart& p : spec.order) {
      if (!field_in(def, p.field) || def.fields[static_cast<std::size_t>(p.field)].storage == StorageClass::Blob)
        return refuse(error, "Ongeldige volgorde op " + std::string(table));
      // A signed part negates a number where other numbers say so.
      const auto number = [&](int f) {
        return field_in(def, f) && (def.fields[static_cast<std::size_t>(f)].storage == StorageClass::Integer ||
                                    def.fields[static_cast<std::size_t>(f)].storage == StorageClass::Real);
      };
      if (!p.negated_when.empty() && (!number(p.field) || !std::all_of(p.negated_when.begin(), p.negated_when.end(), number)))
        return refuse(error, "Ongeldige volgorde op " + std::string(table));
      plan.order.parts.push_back(p);
    }
  }

  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    const Join& join = spec.joins[j];
    if (!join.store) return refuse(error, "Ongeldige koppeling op " + std::string(table));
    // Tables are numbered with the read's own as 0 and joins[i] as i + 1, so a join can hang only
    // on a table before it: joins[1] may name 0 or 1, not itself. The store used for left was
    // therefore already checked for null in an earlier round.
    const bool left_ok = join.left >= 0 && join.left <= static_cast<int>(j);
    const TableDef* left = !left_ok ? nullptr
                           : join.left == 0 ? &def
                                            : &spec.joins[static_cast<std::size_t>(join.left - 1)].store->def();
    const TableDef& right = join.store->def();
    // Linked by fields, by fixed values, or both; a join by neither would pair every row.
    bool ok = left && (!join.left_fields.empty() || !join.on.empty()) && join.left_fields.size() == join.right_fields.size();
    for (std::size_t i = 0; ok && i < join.left_fields.size(); ++i)
      ok = field_in(*left, join.left_fields[i]) && field_in(right, join.right_fields[i]);
    for (int f : join.fields) ok = ok && field_in(right, f);
    if (!ok) return refuse(error, "Ongeldige koppeling met " + std::string(right.label()));
  }
  for (int f : spec.fields)
    if (!field_in(def, f)) return refuse(error, "Ongeldig veld gevraagd van " + std::string(table));
  for (const Condition& c : spec.conditions) {
    // Uses the same numbering: table 2 is joins[1].
    const bool ok = c.table >= 0 && c.table <= static_cast<int>(spec.joins.size()) &&
                    field_in(c.table == 0 ? def : spec.joins[static_cast<std::size_t>(c.table - 1)].store->def(),
                             c.field);
    if (!ok) return refuse(error, "Ongeldige voorwaarde op " + std::string(table));
  }

  if (const ReadSpec::Through& t = spec.through; t.join != 0) {
    // Through a key of a table joined to the read's own by its fields, one way throughout,
    // the read's own order after it, and no OR groups. A position of the read's own only with
    // the conditions that name its record's rows (Through::group), last: an equality of each
    // link field, whole numbers on both sides, which the record is found by as well.
    const bool joined = t.join > 0 && t.join <= static_cast<int>(spec.joins.size());
    const Join* join = joined ? &spec.joins[static_cast<std::size_t>(t.join - 1)] : nullptr;
    const TableDef* right = join ? &join->store->def() : nullptr;
    bool ok = join && spec.any.empty() && join->left == 0 && join->on.empty() && !join->left_fields.empty() &&
              plan.order.key && t.key && t.key->index >= 0 && t.key->index < static_cast<int>(right->keys.size()) &&
              right->keys[static_cast<std::size_t>(t.key->index)].name == t.key->name && !t.key->parts.empty();
    // The parts are known not to be empty here, so front() is valid.
    for (std::size_t i = 0; ok && i < t.key->parts.size(); ++i)
      ok = t.key->parts[i].descending == t.key->parts.front().descending;
    if (ok && t.group == 0) ok = !spec.from;
    if (ok && t.group != 0) {
      const std::size_t links = join->left_fields.size();
      // The link conditions are the tail of the list: with 2 links and 5 conditions, conditions 3
      // and 4 are checked against left_fields 0 and 1, in that order.
      ok = spec.from && !t.from && t.group == static_cast<int>(links) && spec.conditions.size() >= links;
      for (std::size_t i = 0; ok && i < links; ++i) {
        const Condition& c = spec.conditions[spec.conditions.size() - links + i];
        ok = c.table == 0 && c.op == Condition::Op::Eq && c.field == join->left_fields[i] &&
             def.fields[static_cast<std::size_t>(c.field)].storage == StorageClass::Integer &&
             right->fields[static_cast<std::size_t>(join->right_fields[i])].storage == StorageClass::Integer;
      }
    }
    if (!ok) return refuse(error, "Ongeldige volgorde via een koppeling op " + std::string(table));
  }
  // A partial key is considered only for a read on a key that is not unique and does not go
  // through a join; otherwise kept stays null.
  if (plan.order.key && !plan.order.unique && spec.through.join == 0)
    plan.kept = partial_key_for(def, spec, plan.order);
  // Row id 0 means no row is given, and the start then rests on the values alone. With no order
  // there is nothing to compare them with, so from stays None.
  if (spec.from && spec.from_row != 0)
    plan.from = ReadFrom::AfterRow;
  else if (spec.from && !plan.order.parts.empty())
    plan.from = ReadFrom::AtValues;
  // One slot for each join, in the order of spec.joins. The ids are emptied because resize keeps
  // the contents of slots that already existed.
  page.joined.resize(spec.joins.size());
  page.joined_ids.resize(spec.joins.size());
  for (auto& ids : page.joined_ids) ids.clear();
  return Status::Ok;
}

}  // namespace rt::data
