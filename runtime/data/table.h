#pragma once
// Table definitions: what a table declares besides its fields and keys (label, prefix,
// storage and file name, relations, validation, priming), and the metadata derived from the
// record struct once per table. Everything here is read-only after it is built and shared
// by all threads.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/data/field.h"

namespace rt {

// Where a table's records live.
enum class Storage : std::uint8_t {
  Local,   // the installation's local tables, in the working folder
  Server,  // the data server: per-administration tables and the application-wide server tables
  Ascii,   // a plain text file, one line a record
  Dos,     // a plain binary file of fixed-length records
};

// Relation modes, for update and for delete.
enum class RelationMode : std::uint8_t { None = 0, Clear = 1, Restrict = 2, Cascade = 3 };

// A relation declared on the parent's side: the child's key whose leading components hold
// copies of the parent's link fields.
struct RelationDef {
  std::string_view child;      // child table label
  std::string_view child_key;  // key name of the child, without prefix
  std::vector<std::pair<std::string_view, std::string_view>> links;  // parent field, child field
  RelationMode on_update = RelationMode::None;
  RelationMode on_delete = RelationMode::None;
};

enum class RuleKind : std::uint8_t {
  Range,      // low .. high, both included               -> message 20
  InList,     // one of codes (blank only if allowed)      -> message 19
  MustExist,  // value is a key value of another table     -> message 18
  Lower,      // at most the bound (the bound is allowed)  -> message 21
  Higher,     // at least the bound (the bound is allowed) -> message 22
};

struct ValidationRule {
  std::string_view field;         // field name without prefix
  RuleKind kind = RuleKind::Range;
  Decimal low, high;              // Range; Lower uses high, Higher uses low
  std::vector<std::string_view> codes;  // InList
  bool blank_allowed = false;     // InList
  std::string_view table;         // MustExist: other table label
  std::string_view key;           // MustExist: its key name
  std::string_view field_text;    // %Field
  std::string_view message;       // %Message
};

// What a version of a table's definition did to a field of the version before: renamed it
// (its values stay, under the new name) or dropped it (its values go). A field that the
// dictionary no longer declares and no version dropped stays in the stores, unread, so that
// a later version may declare it again with its values.
struct FieldChange {
  int version = 0;        // the version that made the change
  std::string_view from;  // the field's name before it
  std::string_view to;    // its name from then on; empty: dropped
};
inline FieldChange renamed(int version, std::string_view from, std::string_view to) { return {version, from, to}; }
inline FieldChange dropped(int version, std::string_view field) { return {version, field, {}}; }

// A term of the condition that a partial key's rows meet (declare_partial_key): a whole-number
// field compared with a constant that the program declares, never a value a user gave.
struct KeptTerm {
  enum class Op : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };  // as data::Condition::Op's first six
  std::string field;  // without prefix
  Op op = Op::Eq;
  std::int64_t value = 0;
};

// Keys that the stores keep of a table besides its record's own, declared with the table's
// definition (TableInfo::sorts, partial_keys, carried, word_index), so that a table's schema is
// the same in every program whatever it links. Each names the version of the definition it
// came in (`since`, at most TableInfo::version): a key added to a table raises its version.
// Fields are named without prefix; the declarations mean what declare_sort_key,
// declare_partial_key, declare_carried and declare_word_index below say of theirs.
struct DeclaredSort {
  std::vector<std::string> fields;  // "-NUMMER": descending
  bool nocase = true;
  int since = 1;
};
struct DeclaredPartial {
  std::vector<std::string> fields;
  std::vector<KeptTerm> condition;
  bool nocase = true;
  int since = 1;
};
struct DeclaredCarried {
  std::string key;  // a key of the record, or a declared sort (sort_name)
  std::vector<std::string> fields;
  int since = 1;
};
struct DeclaredWords {
  std::vector<std::string> fields;
  int since = 1;
};

// What a table struct declares in its static info().
struct TableInfo {
  std::string_view label;         // "RELATIE"
  std::string_view prefix;        // "REL"
  std::string_view display_name;  // "Relatie"
  // One row as a user names it in a message ("gebruiker"), and several ("gebruikers"); empty:
  // the display name in lower case.
  std::string_view noun;
  std::string_view plural;
  Storage storage = Storage::Server;
  // The file name when the table is opened: a fixed name, or the current value of the
  // table's name variable. Called on the opening thread; must be safe to call from any thread.
  std::function<std::string()> file_name;
  std::string_view alias_of;      // label of the table whose file this one opens, if any
  bool has_owner = false;         // opened with an owner string / password
  std::vector<RelationDef> relations;  // as parent, in the order the relation manager applies them
  // Fields of other tables that hold a key of this one without a key of their own to find them
  // by (an account of a group beside its indexed one): no rule follows them, the relation
  // manager leaves them alone; what names them is a form's lookup of this table's rows. Their
  // child_key stays empty and their modes None.
  std::vector<RelationDef> lookups;
  std::vector<std::string_view> parents;  // labels of the parents (opened together with this table)
  std::vector<ValidationRule> rules;
  std::function<void(Record&)> prime;  // insert defaults, before numbering
  // The version of the table's definition: raised with every change of its fields or keys
  // that the stores must make. A program brings a stored table up to its own version, never
  // back: a table that a newer version changed is refused until the program is updated.
  // Tables stored before versions were kept count as version 0.
  int version = 1;
  // The renames and drops of fields, each with the version that made it, in the order made;
  // a stored table takes those of the versions after its own.
  std::vector<FieldChange> field_changes;
  // How full (percent) the data server packs the table's pages with new rows. A table whose
  // rows are written again in batches (every article of a receipt with its mixed price, in
  // one transaction) leaves half of each page free, so that the new version of each of its
  // rows fits on the row's own page: the server then writes none of the indexes again, as
  // long as no field of a key or of the word index changed. The embedded store packs its
  // pages itself and ignores it.
  int page_fill = 100;
  // The sorts, partial keys, carried fields and word index of the table (DeclaredSort and on),
  // in the order the definition lists them after the record's keys.
  std::vector<DeclaredSort> sorts;
  std::vector<DeclaredPartial> partial_keys;
  std::vector<DeclaredCarried> carried;
  std::vector<DeclaredWords> word_index;
};

// One row of the table as a user names it ("gebruiker"), and several ("gebruikers").
std::string row_noun(const TableInfo& info);
std::string rows_noun(const TableInfo& info);

struct FieldDef {
  std::string name;  // "NUMMER"
  int number = 0;    // 1-based
  FieldType type{};
  StorageClass storage{};
  int size = 0, decimals = 0, dim = 1, width = 0;
  int offset = 0;    // byte offset in the fixed record layout (memos and blobs: -1)
  // The stores keep a word index of the text (declare_word_index), which a search for a
  // text of 3 characters or more inside it asks first.
  bool words = false;
};

struct KeyPartDef {
  int field = 0;  // 0-based index into TableDef::fields
  bool descending = false;
};

struct KeyDef {
  std::string name;         // "NummerKey"
  std::string description;  // "REL:NummerKey", or the Dutch description where one is given
  bool described = false;   // the description is given in words, not the key's name
  std::vector<KeyPartDef> parts;
  // Fields the key's index holds after its own, in no order of the key's (declare_carried):
  // a read or sum that asks only these and the key's fields is answered from the index alone.
  std::vector<int> carried;
  // A partial key's condition (TableDef::partial_keys), each term's field resolved in
  // `kept_fields`; empty for every other key.
  std::vector<KeptTerm> kept;
  std::vector<int> kept_fields;
  unsigned flags = 0;
  // A sort or partial key that the definition declares (TableInfo::sorts, declare_sort_key),
  // not a key of the record.
  bool declared = false;
  // Its place in TableDef::keys; a partial key's is past them (keys.size() and on), so that no
  // read or lookup names it as its key.
  int index = 0;
  bool unique() const { return !(flags & key::DUP); }
  bool nocase() const { return flags & key::NOCASE; }
  bool optional() const { return flags & key::OPT; }
  bool primary() const { return flags & key::PRIMARY; }
  bool autonumbered() const { return flags & key::AUTO; }
};

struct TableDef {
  TableInfo info;
  std::vector<FieldDef> fields;
  std::vector<KeyDef> keys;
  // Keys over the rows that a fixed condition keeps (declare_partial_key), after `keys` and
  // apart from them: no record navigation, lookup or uniqueness goes through one.
  std::vector<KeyDef> partial_keys;
  int record_size = 0;  // sum of the fixed widths
  std::function<std::unique_ptr<Record>()> make;

  const FieldDef* find_field(std::string_view name) const;  // case-insensitive, prefix optional
  const KeyDef* find_key(std::string_view name) const;      // case-insensitive, prefix optional
  std::string_view label() const { return info.label; }
  std::string_view prefix() const { return info.prefix; }
};

// A sort that a list orders a table by: a key of the table's definition (duplicates allowed,
// no OPT: every row is in it, blanks included), so that both drivers keep an index for it and
// the schema upgrade builds that index, and a list sorted so pages by keyset as in any key.
// The leading fields are those the list fixes by its filter (the relation kind), then the
// sorted ones. A declaration names fields without prefix, each ascending or, marked with a
// leading "-", descending; texts compare as a NOCASE key's where `nocase`. A table of the
// program's dictionary declares its sorts with its definition (TableInfo::sorts) and nowhere
// else: the dictionary refuses a table that these functions named (Dictionary::add). They
// serve the tables that a test or a measurement makes of its own, declared before the table's
// definition is first built; declaring the same sort again is harmless. Returns the key's name.
std::string declare_sort_key(std::string_view table_label, const std::vector<std::string>& fields,
                             bool nocase = true);

// A key over only the rows that meet `condition` (every term), in the order of `fields` as a
// declared sort's, ties by row: both drivers keep it as a partial index, which the schema
// upgrade builds. A read whose filter holds each term of the condition (the same field,
// operator and value) and whose key orders as this one reads through its index, and says the
// terms in its statement as constants, so that each store's planner can prove the index
// holds every row the read can find. Made for a tab whose filter leaves a small fixed part
// of a large range (the open orders of a region among its history), which no key narrows in
// the tab's order. Not a key of the table: it holds only some rows, so nothing but such a read
// uses it. The condition's terms are whole-number fields against constants of the program.
// Declared as a sort is (TableInfo::partial_keys); declaring the same key again is harmless.
// Returns the key's name.
std::string declare_partial_key(std::string_view table_label, const std::vector<std::string>& fields,
                                const std::vector<KeptTerm>& condition, bool nocase = true);

// Fields that the index of key `key` of a table (a key of its record, or a declared sort by the
// name declare_sort_key returned) holds besides the key's own, named without prefix, so that a
// sum over a range of the key (the amounts of an account's lines) reads the index alone, not
// each row. The key's order and what it finds are as without them. Only a key that allows
// duplicates carries fields (the embedded store's index of a unique key would otherwise be
// unique over them too). Declared as a sort is (TableInfo::carried); declaring the same fields
// again is harmless.
void declare_carried(std::string_view table_label, std::string_view key, const std::vector<std::string>& fields);

// A search inside texts that a list offers over a large table ("contains", without case),
// served by a word index that both stores keep of each of the table's `fields` (texts, named
// without prefix): a search for 3 characters or more then reads the rows that hold the text
// from the index instead of reading every row; a shorter one reads them all, as without it.
// The rows found are the same either way. Declared as a sort is (TableInfo::word_index);
// declaring a field again is harmless.
void declare_word_index(std::string_view table_label, const std::vector<std::string>& fields);

// The name of a sort over `fields` (as declare_sort_key names them), for a carried
// declaration that names the sort's key.
std::string sort_name(const std::vector<std::string>& fields);

// The name of the sort over `fields` that the definition `info` declares (TableInfo::sorts),
// as declare_sort_key returns it, for the code that orders by it; a fault when the definition
// declares no such sort, so that a list never orders by a key that no store keeps.
std::string declared_sort(const TableInfo& info, const std::vector<std::string>& fields, bool nocase = true);
template <class T>
std::string declared_sort(const std::vector<std::string>& fields, bool nocase = true) {
  return declared_sort(T::info(), fields, nocase);
}
// The same of a partial key (TableInfo::partial_keys).
std::string declared_partial(const TableInfo& info, const std::vector<std::string>& fields,
                             const std::vector<KeptTerm>& condition, bool nocase = true);
template <class T>
std::string declared_partial(const std::vector<std::string>& fields, const std::vector<KeptTerm>& condition,
                             bool nocase = true) {
  return declared_partial(T::info(), fields, condition, nocase);
}

// Builds a TableDef from a prototype record and its info; the declared sorts of its label
// become keys after the record's own.
TableDef describe_table(const Record& prototype, TableInfo info,
                        std::function<std::unique_ptr<Record>()> make);

// Every table the program knows, by label; the dictionary registers each table once. A table
// whose keys a declare_* function above named is refused (a fault): the program's tables
// declare every key with their definition, so that no program keeps another schema of one.
class Dictionary {
public:
  static Dictionary& instance();
  void add(const TableDef& def);
  const TableDef* find(std::string_view label) const;  // case-insensitive
  std::vector<const TableDef*> tables() const;

private:
  mutable std::mutex mutex_;
  std::vector<const TableDef*> tables_;
};

template <class T>
const TableDef& Table<T>::definition() {
  static const TableDef def = [] {
    T prototype;
    TableDef d = describe_table(prototype, T::info(), [] { return std::make_unique<T>(); });
    return d;
  }();
  return def;
}

template <class T>
const TableDef& Table<T>::def() const {
  return definition();
}

}  // namespace rt
