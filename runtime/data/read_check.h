#pragma once
// What the drivers of keyed reads (sqlite, postgres) check and work out the same way before
// they read: that a read fits its table, and the order and start it follows. Each driver adds
// only its own rules (which tables it can join, which values its server can compare).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/driver.h"

namespace rt::data {

// The order of a read as a driver builds its statements: the components of a key, or those
// of an order that no key gives, which is then read like a key without an index. Ties go by
// row id.
struct ReadOrder {
  const KeyDef* key = nullptr;   // the table's own definition of the key; null: no index holds it
  std::vector<OrderPart> parts;  // empty: row id order
  bool optional = false;         // rows whose components are all blank are not in it (OPT key)
  bool unique = false;           // no two rows it holds tie (unique key)
};

// Where a read starts.
enum class ReadFrom : std::uint8_t {
  None,      // at the first row of the order
  AtValues,  // at the order's values in ReadSpec::from, before every row that holds them
  AfterRow,  // after (or, inclusive, at) those values and ReadSpec::from_row
};

struct ReadPlan {
  ReadOrder order;
  ReadFrom from = ReadFrom::None;
  // A search asks a word index that names few rows: the store finds them through it and
  // sorts them, instead of reading the key's index until a page is full (FewWords).
  bool few_words = false;
  // Values asked as the range of their one value: the filter's equalities where they fix every
  // component of the key (TableStatements::fixes_whole_key), else the position's values alone,
  // the filter's equalities kept so that the key's index still gives the order after them. A
  // store asks it where its server's plan made once for the read walks another index than the
  // key's (the row ids', or a narrower sort's that holds just what a branch asks).
  bool value_ranges = false;
  // A partial key (TableDef::partial_keys) that orders as the read's key and whose condition
  // the read's filter holds term for term: its index holds every row the read can find, in
  // the read's order, and the read goes through it. Null: the key's own index.
  const KeyDef* kept = nullptr;
  // Keyset paging splits a read from a position into branches, one per component and one for
  // the row id after a row (see the drivers); a read from the start has none.
  int branches() const;
};

// NOCASE keys order by sort forms (rt::nocase_sort_key), which each driver keeps in a hidden
// column beside the text: one for every text field that is a component of a NOCASE key.
// Indexes, keyset paging and locators compare those bytes, so both drivers order alike and
// a database file needs nothing of ours to be read and checked.
bool has_sort_column(const TableDef& def, int field);
// The hidden column of a field: "_sort_" and the field's name. Lower case and with an
// underscore, so that it cannot be taken for a dictionary field.
std::string sort_column(const FieldDef& field);
std::string sort_column(std::string_view field);
// The fields with a sort column, in field order.
std::vector<int> sort_fields(const TableDef& def);
// The fields the stores keep a word index of (FieldDef::words), the index's part of the
// table's definition ("words:NAAM:PLAATS"), and the name of the embedded store's index table.
std::vector<int> word_fields(const TableDef& def);
std::string words_definition(const TableDef& def);
std::string words_table(std::string_view table);
// The part of the definition that holds a page fill other than 100 (TableInfo::page_fill),
// "fill:50", and the page fill a stored definition holds: 100 where it names none.
std::string page_fill_definition(int fill);
int page_fill_of(std::string_view definition);
// Whether a component or condition on `field` compares by the sort column.
inline bool by_sort_column(const TableDef& def, int field, bool nocase) {
  return nocase && has_sort_column(def, field);
}

// What a driver makes of a table, as a text: its columns (with the hidden ones), and each
// key with its flags and components. A driver keeps it with the table; when the dictionary's
// text differs on opening, the table's columns and indexes are rebuilt, keeping its rows.
std::string table_definition(const TableDef& def);
// A short mark of the table's definition, its fields and keys (16 hexadecimal digits of a hash
// of table_definition without the sort form, which is no part of the table's): the same mark,
// the same definition. The dictionary keeps a list of each table's mark at each of its
// versions, so that a change of a table without a raised version is caught before a program
// with it meets a store of the same version.
std::string definition_fingerprint(const TableDef& def);
// The part of it that describes one key.
std::string key_definition(const TableDef& def, const KeyDef& key);
// Whether a stored definition held `part` (a sort column's name, or a key_definition) in the
// form that `wanted` has: what it holds need not be made again.
bool definition_keeps(const std::string& stored, const std::string& wanted, const std::string& part);

// Empties the page and checks the read against the table `def` (called `table` in messages):
// the key is one of the table's, an order names fields of it (no blob), and the conditions'
// and joins' tables and fields exist, each join's left table coming before it. Ok with the
// plan worked out; StoreError with the reason in `error` when the read does not fit. A plan
// that is reused costs no allocation once its parts have grown.
Status start_read(const TableDef& def, std::string_view table, const ReadSpec& spec, Page& page,
                  ReadPlan& plan, std::string& error);

}  // namespace rt::data
