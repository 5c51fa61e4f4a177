#pragma once
// The SQL of the keyed drivers (sqlite, postgres), written once for both: the statements of a
// table (writes, keyset-paged reads, numbering, the duplicate probe) and the order in which
// their parameters are bound. A driver gives its dialect (how a parameter is written, which
// collation compares bytes, its sort and upper functions, a few forms of its own) and keeps
// only how it prepares, binds and steps statements. So both drivers order, page, join and
// compare alike, and a fault mended here is mended for both.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/driver.h"
#include "runtime/data/read_check.h"

namespace rt::data {

// How a statement takes each parameter. The data server needs it to prepare a statement;
// the embedded store ignores it. A list holds values of its element's type, one parameter for
// all of them (SqlDialect::value_lists).
enum class ParamType : std::uint8_t { Integer, Real, Text, Bytes, IntegerList, RealList, TextList, BytesList };
using ParamTypes = std::vector<ParamType>;

// The row id column of every table. Lower case and with an underscore, so that it cannot be
// taken for a dictionary field (those are upper case, and never start with one).
inline constexpr const char* row_column = "_row";

struct SqlDialect {
  // Parameters are numbered, "?1" or "$1", so that a value that several branches of a read
  // compare with is bound once.
  char param = '?';
  // Follows a text that compares byte for byte, as keys without NOCASE do.
  std::string binary_text;
  // The functions of NOCASE order (rt::nocase_sort_key) and of searching (rt::upper), for
  // texts without a sort column.
  std::string sort_function;
  std::string upper_function;
  // Where set, a NOCASE text without a sort column (an order or condition that no key gives)
  // is compared in place with this collation, its values bound as texts: the store compares
  // as it goes instead of building a sort form for every row. Joins always meet sort forms.
  std::string nocase_collation;
  // A blob of no bytes, as OPT conditions compare blobs.
  std::string empty_blob;
  // An inner join that keeps the read's own table the outer loop, so that its key still
  // gives the order.
  std::string inner_join;
  // position(needle IN haystack) of a text: `text_search`(haystack, needle); blobs with
  // position() when `blob_position`, else as texts. `text_cast` turns a number into a text.
  std::string text_search;
  bool blob_position = false;
  std::string text_cast;
  // Names the key's index in a keyed read (SQLite's INDEXED BY), `index_name` giving it.
  std::string (*index_hint)(const std::string& table, const KeyDef& key) = nullptr;
  // An order without an index works out its sort forms once a row in a subquery of its own
  // (LATERAL); without it, each comparison works them out again.
  bool fold_once = false;
  // A keyed read from a position runs its branches in one statement (UNION ALL); without
  // it the driver runs them one by one (branch_statements).
  bool union_branches = false;
  // Put before a column that a condition compares, so that the store does not take that
  // comparison for where its index read starts or stops (SQLite's unary +). Where two
  // comparisons bound one component of the order on the same side (a filter's "number > 0"
  // beside a page's "number > 500000"), a store that does not weigh their values may seek by
  // either, and by the looser one reads every row between the two: a read marks all but the
  // tightest. Empty where the store keeps the tightest itself.
  std::string unindexed;
  // Put before a number's column where a keyed read compares it in a range and its key does
  // not hold the field but another key does (PostgreSQL's unary +), so that the range is a
  // filter on the key's rows, as where the store is told the key's index (index_hint). A
  // server that plans a read once for all its values knows no bound of a range and takes any
  // for a small part of the table: it would read the range through the other key and sort
  // what it finds (a year of a history of ten: a tenth of the table for every page).
  std::string off_other_keys;
  // A keyed read from a position whose branches all follow the same leading equal components
  // asks for the rest as one row comparison, (k1, .., kn, row) > (v1, .., vn, r), which the
  // store seeks in the key's index as it would one branch. The server plans one comparison
  // instead of a branch per component, and cannot read one of them through another index.
  bool row_values = false;
  // A read through a joined table's order (ReadSpec::through) takes each joined record's rows
  // in a LATERAL subquery in the read's own order, and orders the statement by the joined
  // records alone, which the server reads from the joined key's index: the rows of a record
  // come in their order from the subquery, the loop over the records around it. Ordered by
  // both, the server would sort what it joined (it follows an order into a loop inside
  // another by a sort of each outer record's rows at best, which its plan made once for all
  // values leaves out). Without it the statement orders by both, the joined table the outer
  // loop (SQLite orders a loop inside another by its index where the outer one's order ends
  // in its row id).
  bool through_lateral = false;
  // Ends an insert: what the statement answers (the new row id), or nothing.
  std::string insert_tail;
  // How a search inside a text of 3 characters or more asks a field's word index first (the
  // search itself stays, so that the rows found are those without the index): the rows of the
  // index table that hold the text as a phrase of the trigram tokenizer (SQLite's FTS5), or the
  // capitals LIKE the text between wildcards (PostgreSQL's pg_trgm index on the capitals).
  enum class WordSearch : std::uint8_t { None, Match, Like };
  WordSearch word_search = WordSearch::None;
  // Follows a LIKE whose pattern escapes with a backslash, where the store's LIKE has no escape
  // of its own.
  std::string like_escape;
  // The larger of two numbers, as a function of two arguments (SQLite's max, GREATEST).
  std::string larger = "max";
  // The year ('Y') or the month ('M') of a positive day number (rt::DateNum) as an integer;
  // null where the store cannot say.
  std::string (*date_part)(const std::string& day, char part) = nullptr;
  // A join with fixed leading values (a customer's favourites, an order's notes) is written as
  // a LATERAL subquery that the server cannot fold into the read, so that it probes the joined
  // key once a row. As a plain join, a plan made for any value (the server's generic plan)
  // may merge or hash the joined table's rows for that value instead, all of them for every
  // page: a customer's 5,000 favourites sorted anew for 16 articles in code order. So is every
  // join around the branches of a page from a position.
  bool probe_fixed_joins = false;
  // An OR group whose alternatives are each an equality of the same field (the entries of a
  // page, a batch of codes) asks for that field to be one of a list, bound as one parameter:
  // how the field is compared with the list that follows in brackets (PostgreSQL's "= ANY"),
  // empty where the store takes no lists. The server then seeks each value in the index of a
  // key that starts with the field, in the key's order, and a read in that order stops at its
  // limit; the same equalities ORed it finds through a bitmap of all their rows, which it
  // joins and sorts before the limit takes the page from them.
  std::string value_lists;
  // An equality on a joined table also tests the read's link fields against the links of the
  // joined rows that pass it, asked once in a subquery, instead of the joined record being
  // looked up for every row the read passes over.
  bool joined_set = false;
  // The same, but only where the joined table holds a key on the compared field and then the
  // joined fields, which a list declares for such a filter (the customers' territory and
  // number): the set is one range of that key's index. The embedded store's lookup of each
  // row passed over is cheap, so the set pays only where the filter leaves out most rows, which
  // the list knows and the store does not.
  bool joined_set_by_key = false;
  // A keyed read that such an equality narrows, through an index of the key's order that
  // carries the links, finds its rows' ids in that index before it reads the rows (one
  // statement inside the other): a server that tests a condition only on the rows it read
  // from the table would otherwise read every row the filter leaves out. Needs value_lists.
  bool index_first = false;
};

// Whether an OR group leaves out one band of the values of a field of the read's own table:
// the field below one value or above another (the statuses but those of templates).
bool band_left_out(const std::vector<std::vector<Condition>>& group);

// A quoted SQL identifier.
std::string sql_name(std::string_view name);
// The condition of an OPT key's partial index: not all components blank. `alias` qualifies
// the columns ("t0"), or nothing when empty. Reads in the key's order repeat it word for
// word: a server uses a partial index only when the query's WHERE holds its condition.
void append_opt_condition(std::string& sql, const TableDef& def, const KeyDef& key,
                          std::string_view alias, std::string_view empty_blob);

// The condition of a partial key's index (KeyDef::kept), its terms ANDed as the program
// declares them: constants of the declaration, never a value from input. `alias` as above.
// A read through the key repeats it word for word, as for an OPT key.
void append_kept_condition(std::string& sql, const TableDef& def, const KeyDef& key, std::string_view alias);

// Where the statements put their values. Text and bytes stay as they are until the
// statement has run, unless `copy` is set (a value built in a scratch buffer).
class ValueSink {
public:
  virtual void integer(std::int64_t v) = 0;
  virtual void real(double v) = 0;
  virtual void text(std::string_view v, bool copy) = 0;
  virtual void bytes(std::string_view v, bool copy) = 0;
  // The next `count` values are the elements of one parameter, a list of `element`
  // (SqlDialect::value_lists); a store without lists is never given one.
  virtual void list(ParamType element, std::size_t count);

protected:
  ~ValueSink() = default;
};

// The partial updates (TableStatements::update_sql of some fields) a table store keeps
// prepared: the sets of fields that a program changes together are few, and past this many a
// change writes every field, so that a run of unusual changes cannot pile up statements.
inline constexpr std::size_t partial_updates_kept = 32;

// The columns a read gives of a table: its row id, then the fields asked for (ReadSpec::fields,
// Join::fields), every field where none are.
int read_columns(const TableDef& def, const std::vector<int>& fields);

// A buffer of `def` at rows[i], made only when the page grows past what it held before.
Record& page_row(std::vector<std::unique_ptr<Record>>& rows, std::size_t i, const TableDef& def);

// The statements of one table of a keyed driver. One per table store, used by its thread.
class TableStatements {
public:
  // `table` is the table's SQL name, `qualified` with its schema or database.
  TableStatements(const SqlDialect& dialect, const TableDef& def, std::string table, std::string qualified);

  const TableDef& def() const { return def_; }
  const std::string& qualified() const { return qualified_; }
  const std::string& words() const { return words_; }
  // Never reused by another table store: part of the shape of a read that joins it.
  std::uint64_t serial() const { return serial_; }
  const std::vector<int>& sort_fields() const { return sort_fields_; }

  // Fixed statements. Writes take the fields, then the sort columns (bind_record and then
  // bind_sort_forms); a checked update or erase also takes the fields as read, so that the
  // comparison and the write are one statement that no other writer can come between.
  // With `row_given` the row id comes first, chosen by the caller, and the insert answers
  // nothing: a duplicate is an error of the statement.
  std::string insert_sql(ParamTypes& types, bool row_given = false) const;  // [row,] fields, sort forms
  std::string update_sql(bool checked, ParamTypes& types) const;  // fields, sort forms, row [, fields]
  // An update that writes only `fields` (ascending numbers, not empty) and the sort columns
  // among them: a change of a few fields leaves the others' indexes alone, where writing
  // every field again has the store rework each index. Parameters: those fields and their
  // sort forms (bind_written with the same fields), the row [, every field as read].
  std::string update_sql(std::span<const int> fields, bool checked, ParamTypes& types) const;
  // The same insert (row given) and checked update of many rows in one statement, for a store
  // with lists (SqlDialect::value_lists): each parameter of the one-row statement becomes the
  // list of that value of every row, in the same order, the rows taken from the lists side by
  // side. The update touches each listed row once, so a row may stand in it once only.
  std::string insert_rows_sql(ParamTypes& types) const;
  // Unless `checked`, without the fields as read (the rows hold them: read_mark.h).
  std::string update_rows_sql(std::span<const int> fields, ParamTypes& types, bool checked = true) const;
  // The fields whose values in r differ from those in `before`, replacing `out`.
  void changed_fields(const Record& r, const Record& before, std::vector<int>& out) const;
  // A checked update that changes no field: the row found as read and held for the rest of the
  // transaction by `lock` (the store's clause, empty where the writer holds the whole store),
  // without a new version of the row and of each of its index entries, which writing every
  // field again costs on a wide table. Parameters: the row, every field as read.
  std::string unchanged_sql(std::string_view lock, ParamTypes& types) const;
  std::string erase_sql(bool checked, ParamTypes& types) const;   // row [, fields]
  std::string get_sql(ParamTypes& types) const;                   // row
  std::string exists_sql(ParamTypes& types) const;                // row
  std::string count_sql() const;
  std::string empty_sql() const;
  // The key's leading components (bind_key with all but the last).
  std::string next_number_sql(const KeyDef& key, ParamTypes& types) const;
  // The key's components (bind_key), then the row that may hold them itself.
  std::string duplicate_sql(const KeyDef& key, ParamTypes& types) const;

  void bind_record(const Record& r, ValueSink& out) const;
  void bind_sort_forms(const Record& r, ValueSink& out);
  // What an update writes: `fields` of r and their sort forms, or with null every field.
  void bind_written(const Record& r, const std::vector<int>* fields, ValueSink& out);
  // The first `parts` components of `key` in r, as the key's index holds them.
  void bind_key(const KeyDef& key, std::size_t parts, const Record& r, ValueSink& out);

  // InvalidValue, with the message in `error`, when a field of r does not fit its
  // declaration (a text with the character 0 among them).
  Status check_record(const Record& r, std::string& error) const;
  // The same for `fields` of r only: a partial update writes no others.
  Status check_fields(const Record& r, std::span<const int> fields, std::string& error) const;

  // Reads. `joined` holds the statements of each joined table, as spec.joins names them.
  // StoreError, with the reason in `error`, when a condition's value cannot be compared with
  // its field, or a text that a condition or the start position compares holds the
  // character 0: no stored text holds it, and the two drivers' servers would compare it
  // differently.
  Status check_read(const ReadSpec& spec, const ReadPlan& plan, std::span<const TableStatements* const> joined,
                    std::string& error) const;
  // The branches of a read from a position that can hold rows (bit b for branch b): a
  // branch that an equality condition rules out is left out, so that a range read by
  // condition ("the lines of this order") does not scan the whole group of equal values
  // again at its end; so is the row id's branch where the position's values fix a unique
  // key (unique_at_position), unless `unique_empty` is false. 0 with no branches (a read from
  // the start) or none left.
  std::uint64_t branches(const ReadSpec& spec, const ReadPlan& plan, bool unique_empty = true) const;
  // What tells two reads' statements apart, replacing `out`.
  void read_shape(const ReadSpec& spec, const ReadPlan& plan, std::span<const TableStatements* const> joined,
                  std::uint64_t branches, std::string& out) const;
  // The statement of the read's `branches` (all of them in one statement, or a single one
  // for a driver that runs them one by one). Parameters: the conditions, the start
  // position's values (one per component, then the row id), the limit; the same numbers in
  // every branch, so that bind_read serves every statement of the read.
  std::string read_sql(const ReadSpec& spec, const ReadPlan& plan, std::span<const TableStatements* const> joined,
                       std::uint64_t branches, ParamTypes& types) const;
  void bind_read(const ReadSpec& spec, const ReadPlan& plan, std::span<const TableStatements* const> joined,
                 int limit, ValueSink& out);
  // The index in which a keyed read finds its rows' ids before it reads the rows
  // (SqlDialect::index_first), or null where it reads them from its key's order.
  const KeyDef* index_first(const ReadSpec& spec, const ReadPlan& plan) const;
  // Whether equalities fix every component of the read's key, which is not unique: the order
  // left is the row id, which the table's own index of row ids gives as well.
  bool fixes_whole_key(const ReadSpec& spec, const ReadPlan& plan) const;
  // Whether a read of several branches joins the other tables once around them (read_sql):
  // not where the joins leave out rows (an inner join, a condition on a joined table), as
  // the branches' LIMIT would then count rows that are not shown.
  bool joins_around_branches(const ReadSpec& spec) const;
  // The read whose rows `figures` are summed over: `asked` from its start, with its joins,
  // fetching the fields the figures, groups and joins name. StoreError, with the reason in
  // `error`, where it has a start or an order through a joined table, or a figure or group names
  // a field that is no integer of its table, or a condition that is no comparison of one with an
  // integer (or an equality of a text with a text).
  Status sum_figures_read(const ReadSpec& asked, std::span<const SumFigure> figures, ReadSpec& spec,
                          std::string& error, std::span<const GroupBy> by = {}) const;
  // The sums of `figures` over the rows of that read, one integer each, then the number of rows
  // whose rated product passed 64 bits (which makes the sums no answer). Parameters: the read's,
  // then the figures' conditions in order (bind_read, then bind_sum_figures). Grouped by `by`:
  // their values first in each row of the answer, a row per group in the order of those values.
  std::string sum_figures_sql(const ReadSpec& spec, const ReadPlan& plan, std::span<const TableStatements* const> joined,
                              std::span<const SumFigure> figures, ParamTypes& types,
                              std::span<const GroupBy> by = {}) const;
  static void bind_sum_figures(std::span<const SumFigure> figures, ValueSink& out);
  // What tells two sums of figures apart beside their read's shape, added to `shape`.
  static void add_figures_shape(std::span<const SumFigure> figures, std::string& shape,
                                std::span<const GroupBy> by = {});
  // Whether the driver runs the read's branches one by one, from the last: a keyed read from
  // a position on a driver without union_branches. An order without an index has nothing
  // to seek in, so its branches are always one statement that scans the table once.
  bool branch_statements(const ReadPlan& plan) const;
  // Whether a condition asks a word index, and with which value (bound as the count's first
  // parameter); the count of the rows the index names for a field, at most the second.
  bool word_query(const Condition& c, std::string& query) const;
  std::string words_count_sql(int field) const;
  // Whether a keyed read compares condition `c` with SqlDialect::off_other_keys. Also where
  // equalities fix the whole key, so that the row id is the order left: the plan made once then
  // walks the row ids' own index, and the read asks for the range of each fixed value
  // (ReadPlan::value_ranges), which leaves the key's index alone to give that order.
  bool off_other_keys(const Condition& c, const ReadPlan& plan) const;

private:
  // A component or joined field as a key's index holds it: a NOCASE text by its sort form
  // (the sort column, or the sort function where the field has none), other texts byte for
  // byte.
  // `forms`: NOCASE texts by their sort form always (a join's two sides).
  void key_expr(std::string& sql, const TableDef& def, int field, bool nocase, std::string_view alias,
                bool forms = false) const;
  // A component of an order that no key gives: as key_expr, or the signed expression of a
  // part negated on some rows (OrderPart::negated_when).
  void order_part_expr(std::string& sql, const OrderPart& part, std::string_view alias) const;
  // Whether a component or condition on `field` compares by sort forms, its values bound as
  // such.
  bool by_form(const TableDef& def, int field, bool nocase) const;
  ParamType key_param(const TableDef& def, int field, bool nocase) const;
  void param(std::string& sql, int n) const;
  void rows_from(std::string& sql, ParamTypes& types) const;
  // A checked write's condition: every field still as the record was read, so that the write
  // finds no row where another user changed it meanwhile.
  void match_as_read(std::string& sql, ParamTypes& types) const;
  void bind_key_value(const FieldBase& f, const FieldDef& d, bool sort_form, ValueSink& out);
  void bind_field(const Record& r, std::size_t field, ValueSink& out) const;
  // What select_sql writes: a whole statement; a branch of a union that joins outside it (the
  // rows of this table alone, every column); or the statement around such a union (`rows`),
  // which joins the other tables and orders, and leaves the LIMIT to its caller.
  // Or (IndexOnly) the row ids of a Whole statement's rows, found in the index alone
  // (index_first). Or (AfterGroup) the rows of the records after the one a read from a row of
  // its own starts in (ReadSpec::Through::group), as the statement that reads that record's
  // rest first numbers its parameters: `spec` without the conditions that name the record's
  // rows and without the position, the record found by their values (the parameters after its
  // conditions), its limit parameter `limit_param`. Or (Group) that record's rest: a Whole
  // statement whose joins each look up their rows.
  enum class SelectPart { Whole, Branch, AroundBranches, IndexOnly, Group, AfterGroup };
  void select_sql(const ReadSpec& spec, const ReadPlan& plan, std::span<const TableStatements* const> joined,
                  std::uint64_t branches, bool ored, std::string& sql, SelectPart part = SelectPart::Whole,
                  std::string_view rows = {}, int limit_param = 0) const;
  // The statement of a read from a row of its own through a joined table's order (read_sql),
  // for a store that runs a read's branches in one statement (SqlDialect::union_branches).
  std::string through_from_row_sql(const ReadSpec& spec, const ReadPlan& plan,
                                   std::span<const TableStatements* const> joined, std::uint64_t branches,
                                   int limit_param) const;
  // Whether the position's values fix a unique key, so that its row-id branch is empty.
  bool unique_at_position(const ReadSpec& spec, const ReadPlan& plan) const;
  // Whether a keyed read's branches are asked as one row comparison (SqlDialect::row_values).
  bool row_comparison(const ReadSpec& spec, const ReadPlan& plan, std::uint64_t branches) const;
  // The column a condition of the read's own table compares, as the condition puts it.
  void compared_column(std::string& sql, const Condition& c, std::span<const Condition> with) const;
  // The bounds of a read that SqlDialect::unindexed marks: bit i for condition i of the read,
  // bit 63 for the position's own bound. Of the comparisons that bound the component the
  // read's index range runs over (the statement's branch, or the first that no equality
  // fixes) on one side, all but the tightest; none where their values cannot be compared. And
  // in a branch after a position, every comparison of a component before the branch's, which
  // the position's values fix.
  std::uint64_t loose_bounds(const ReadSpec& spec, const ReadPlan& plan, std::uint64_t branches) const;
  // The range comparisons (bit i for condition i) of field `field` as `column`, the index's
  // expression of it, compares it.
  std::uint64_t range_bounds_on(const ReadSpec& spec, int field, const std::string& column) const;

  const SqlDialect& dialect_;
  const TableDef& def_;
  std::string table_;
  std::string qualified_;
  std::uint64_t serial_;
  std::vector<int> sort_fields_;
  std::vector<std::string> sort_forms_;  // bound by a write, by sort_fields_
  std::vector<int> all_fields_;          // 0 .. the number of fields - 1
  std::string words_;                    // the word index's table, qualified as the table is
  std::string scratch_;
  // Set while the statement of a sum of figures writes the read inside it (add_columns' named).
  mutable bool named_columns_ = false;
};

// Whether a read's word-index searches name few rows (ReadPlan::few_words): fewer than `limit`
// by the counts of each word condition's rows (TableStatements::words_count_sql), the least of
// the conditions every row must meet, the sum over an OR group's alternatives when each of them
// asks a word index. The answer for the last search (its fields and texts) is kept a while,
// since every page of it asks again and counting a common text's rows reads more of the index
// the larger the table. One per table store, as its statements.
class FewWords {
public:
  static constexpr std::int64_t limit = 2000;
  // How many rows the word index of the condition's field names for `query`, at most `limit`.
  using Count = std::function<Status(const Condition& c, const std::string& query, std::int64_t& rows)>;
  Status ask(const TableStatements& sql, const ReadSpec& spec, bool& few, const Count& count);
  // After a write through the store: the next page counts anew.
  void forget() { kept_.clear(); }

private:
  std::string search_;  // reused, so a page of a kept search costs no allocation
  std::string kept_;    // field numbers and queries of the answer kept, empty: none
  bool few_ = false;
  std::chrono::steady_clock::time_point at_;
  std::string query_;
};

// The definition of a read's table: 0 is the table's own, 1 and on the joined ones in order.
inline const TableDef& def_of(const TableDef& own, std::span<const TableStatements* const> joined, int table) {
  return table == 0 ? own : joined[static_cast<std::size_t>(table - 1)]->def();
}

}  // namespace rt::data
