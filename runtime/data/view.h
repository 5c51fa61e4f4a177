#pragma once
// A view: the rows of a table in a key order (or an order of its fields that no key gives),
// each with the matching records of joined tables, limited by a range (leading key components
// fixed), conditions the store evaluates and, for what a condition cannot say, a predicate
// evaluated on the record buffers. It is read a page at a time in either direction from a
// noted position, so a list never reads a whole table.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/data/filter.h"

namespace rt {

class View {
public:
  using Value = decltype(data::Condition::value);

  explicit View(FileManager& primary);
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View();

  // Joins `other`: each row of table `left` (0: the primary table, then the joined tables in
  // the order joined) with the record of `other` whose fields equal its fields. An outer join
  // (the default) leaves the joined record cleared where none matches. Returns the joined
  // table's number in the view.
  int join(FileManager& other, const std::vector<std::pair<std::string_view, std::string_view>>& links,
           bool inner = false, int left = 0);
  // The same through the leading components of a key of `other`, matched with `left_fields`.
  int join(FileManager& other, const Key& key, const std::vector<std::string_view>& left_fields,
           bool inner = false, int left = 0);
  // The same with the key's leading components fixed to `values` (the kind of row a code
  // names: MEMOSYSTEEM's "VKO" for an order's note), the components after them matched with
  // `left_fields`, and the ones after those fixed to `after` (an entry's line 0: its ID, then
  // line number 0); with no left fields, every row is matched with the same row (a fiscal
  // year's beside a document, which no field of the document names).
  int join(FileManager& other, const Key& key, const std::vector<Value>& values,
           const std::vector<std::string_view>& left_fields, bool inner = false, int left = 0,
           const std::vector<Value>& after = {});

  // Key order of the primary table (row order without a key). Clears the range.
  void order(const Key* key);
  // The same through the table's definition, whose keys include the sorts lists declared.
  void order(const KeyDef* key);
  // An order that no key gives: the primary table's fields (0-based, as conditions name them)
  // each in its direction, texts compared as a NOCASE key compares them where asked, ties by
  // row; every row is in it. Clears the range, which needs a key.
  void order(std::vector<data::OrderPart> parts);
  // Sorted by a joined table's order (a name beside a code): the rows whose link is blank
  // first, then for each record of joined table `table` (joined to the primary) in the order
  // of its key `outer` the primary rows linking to it, in the order of the primary's key
  // `inner`, whose components after the first `skip` (which the conditions fix) are the
  // join's fields. Each group is read by keyset in its key, so a page costs the same however
  // large the table. A row whose link finds no record has no place in this order. Clears the
  // range.
  void order_through(int table, const KeyDef& outer, const KeyDef& inner, int skip);
  // Only rows whose first `components` key components equal the primary buffer's values now.
  void range(int components);
  void filter(data::Condition condition);
  void filter(int table, std::string_view field, data::Condition::Op op, Value value,
              bool nocase = false);
  // A structured filter, its values taken now; replaces the one given before. Its ANDed
  // conditions go to the store; its OR groups are evaluated on the rows read, which the view
  // reads past as it does for a predicate.
  void filter(const Filter& f);
  // Evaluated with the row in the buffers (the primary's and the joined tables'); the buffers
  // are put back after a read.
  void filter(std::function<bool()> predicate);
  // Removes the range, the conditions and the predicate.
  void clear_filter();
  // Reads only these fields (of the primary table or a joined one) and those that the order,
  // the range, the conditions and the joins name: the others are blank in the rows, in the
  // joined records and in the buffers the predicate sees. A table none of them is of is read
  // whole. For a read over many rows that looks at a few fields of wide tables (a report that
  // prints a few of each). A row so read is no whole record: load() puts it into the buffers
  // to be shown, not written, and its position is not taken up for a write.
  void fields(const std::vector<const FieldBase*>& wanted);

  // Every condition a row must meet now: the range's, those given one by one and the
  // filter's ANDed ones.
  std::vector<data::Condition> conditions() const;
  // The table number of a field of the view's buffers: 0 the primary, 1.. joined; -1 none.
  int table_of(const FieldBase& field) const;
  // The primary's fields (0-based) that joined table `table` is matched with.
  const std::vector<int>& join_fields(int table) const;
  // The table that joined table `table` is matched from: 0 the primary, 1.. a joined one.
  int join_left(int table) const;

  // Opens (closes) the primary and the joined tables, counted.
  data::Status open();
  void close();

  // Pages: up to n rows, always in the order's forward sequence. A page shorter than n
  // reached the end of the view in the direction read.
  data::Status first(int n);
  data::Status last(int n);
  data::Status after(const RecordPosition& at, int n);   // strictly after
  data::Status before(const RecordPosition& at, int n);  // strictly before
  data::Status from(const RecordPosition& at, int n);    // the row at `at` (if still there) onward
  data::Status up_to(const RecordPosition& at, int n);   // the row at `at` (if still there) and back

  // Whether the view's reads are statements to a data server, each a round trip.
  bool reads_over_network() const;

  int size() const { return count_; }
  data::RowId id(int i) const;
  const Record& row(int i) const;
  const Record& joined(int table, int i) const;  // table 1, 2, ...
  RecordPosition position(int i) const;
  // The position of row i's record of joined table `table` (1, 2, ...), to be taken up for its
  // write as position(i) is: none where no record matched or the table was not read whole
  // (fields()).
  RecordPosition joined_position(int table, int i) const;
  // Whether a record of joined table `table` matched row i (an outer join's cleared record
  // is none), on the stores that tell; false where a store does not.
  bool joined_found(int table, int i) const;
  // Puts row i into the buffers and makes it the primary's current record, so that an update
  // or delete through the managers applies to it. A row of a primary read in part (fields())
  // goes into the buffers as read, its other fields blank, and leaves the table no current
  // record: an update or delete after it is refused, never written over a record with blanks.
  void load(int i);

  // The sum of a number field of the primary table (a decimal as its scaled integer) over
  // every row of the view, asked of the store in one question. StoreError where the store
  // cannot answer it alone: a view with joins, a predicate, OR groups or an order through a
  // joined table.
  data::Status sum(const FieldBase& field, std::int64_t& scaled);
  // The sums of figures the store works out for each row of the view (data::SumFigure: the
  // larger of two differences of the primary table's number fields, on the rows a comparison
  // picks), asked in one question as sum is: one scaled integer per figure, at the places of
  // the decimals it names. StoreError where sum would be, or where those differ in places.
  data::Status sum_figures(std::span<const data::SumFigure> figures, std::vector<std::int64_t>& scaled);
  // The same per group of the rows alike in `by`, in one question: a group per value met, in
  // the order of the values, each with its values and one sum per figure (the sum of a field
  // split by sign: data::positive_part, data::negative_part). A group is an integer or a text
  // field of the primary or of a joined table (a text byte for byte, in the store's order of
  // texts, its text in FigureGroup::texts), or the year, quarter or month of a date field of
  // either (GroupField); a figure may name fields of joined tables (their numbers in the view, as
  // table_of gives them), and a rate (data::SumFigure::Rate). StoreError where the store cannot
  // answer it alone: a predicate, OR groups, a pattern, an order through a joined table, a
  // store that cannot group (the plain files), a rated product past 64 bits. Then the rows are
  // walked instead: grouped_figures (runtime/data/grouped_figures.h) does both.
  struct GroupField {
    const FieldBase* field = nullptr;
    data::GroupBy::Part part = data::GroupBy::Part::Value;
  };
  data::Status sum_grouped(std::span<const GroupField> by, std::span<const data::SumFigure> figures,
                           std::vector<data::FigureGroup>& groups);
  // By the values of fields of the primary table.
  data::Status sum_grouped(std::span<const FieldBase* const> by, std::span<const data::SumFigure> figures,
                           std::vector<data::FigureGroup>& groups);

private:
  struct JoinDef {
    FileManager* file;
    int left;
    std::vector<int> left_fields, right_fields;
    bool inner;
    std::vector<data::Condition> on;  // the key's fixed leading components
  };
  struct Item {
    data::RowId id = 0;
    // The row: its own record until a position is taken of it, which goes back to the page
    // for the next read to fill (give_back); once lent, shared with the positions taken of it
    // (position), and then never written again. One of the two at most.
    std::unique_ptr<Record> own;
    std::shared_ptr<Record> row;
    std::vector<std::unique_ptr<Record>> joined;
    std::vector<data::RowId> joined_ids;
    const Record& record() const { return own ? *own : *row; }
  };

  struct Through {
    int table;
    const KeyDef* outer;
    const KeyDef* inner;
    int skip;
  };
  const TableDef& table_def(int table) const;
  data::Status base_spec(data::ReadSpec& spec) const;
  // What a read fetches of table `table` (ReadSpec::fields): the fields asked for and those the
  // view itself compares; empty (every field) where none were asked for.
  std::vector<int> fields_read(int table) const;
  data::Status collect(data::ReadSpec& spec, int n);
  // The run of groups whose rows a walk's page ended within (the page filled by the run's read):
  // the next page of the walk goes on with the same read from the page's last row, the read the
  // store may have sent ahead (ReadSpec::read_ahead), and then with the joined records after
  // the run's last.
  struct Carried {
    data::RowId row = 0;            // the page's last row
    std::vector<std::int64_t> run;  // the run's values, as its read asked them
    std::unique_ptr<Record> last;   // the joined record the run ends with
    data::RowId last_row = 0;
    bool ended = false;             // no joined record after it
  };
  data::Status read_through(const Record* from, data::RowId from_row, bool inclusive, bool backward, int n,
                            int ahead, std::optional<Carried>& carried);
  Record& table_buffer(int table) const;
  data::Status read(const Record* from, data::RowId from_row, bool inclusive, bool backward, int n);
  bool accept(int raw_index);
  // An OR group of equalities of one field with many values (a batch of codes, a run of
  // numbers), tried on a row by a search among its values in order instead of one after another.
  struct ValueSet {
    int table = 0, field = 0;
    bool nocase = false, text = false;
    std::vector<std::string> texts;  // in the order the comparison gives
    std::vector<std::int64_t> numbers;
    // NOCASE texts held as their sort forms, in byte order: a row's value is made into its
    // sort form once and found byte for byte, not collated with a dozen values.
    bool sort_forms = false;
    mutable std::string form;  // the row's value's sort form, kept for its buffer
    bool holds(const FieldBase& f) const;
  };
  // The value set of each group that is one (groups_ order), made for a read.
  void make_value_sets();
  // Whether an ANDed condition is a pattern, which the rows read are tried against.
  bool sifts_patterns() const;
  void append(int raw_index);
  // The records of the items past the page read so far (count_) that no position holds go
  // back to the page, for the store to fill: a read's rows and joined records are then held
  // once, by the page or by the items, not by both (a page of 400 lines with three headers
  // joined is some 6 MB of records).
  void give_back();
  // A row buffer no position holds, one whose positions are gone; none where every row lent
  // is still held, and then none for the rest of the read.
  std::shared_ptr<Record> unshared_row();

  FileManager& primary_;
  std::vector<JoinDef> joins_;
  const KeyDef* key_ = nullptr;
  std::vector<data::OrderPart> order_;
  std::vector<data::Condition> range_, conditions_, filtered_;
  std::vector<std::vector<std::vector<data::Condition>>> groups_;
  std::vector<std::optional<ValueSet>> value_sets_;
  std::function<bool()> predicate_;
  std::optional<Through> through_;
  // The rows a group of the order through a joined table gave in the last read of the groups
  // after a position (0: none read yet), which sizes the next read of the joined records.
  double group_rows_ = 0;
  // How long the groups were that pages down from a row in that order read whole (their rows,
  // how many), and the most rows of one group such a page read without its end: which chooses
  // how such a page reads.
  std::int64_t whole_rows_ = 0, whole_groups_ = 0, open_run_ = 0;
  // Each row of the last such page (or the first page from the top) with the rows of its group
  // up to and with it, -1 where the group's first row was not read: a page down from one of them
  // knows how far into its group it starts.
  std::vector<std::pair<data::RowId, std::int64_t>> group_places_;
  // The buffers a read in that order fills: the primary's link fields, the group's joined record.
  std::unique_ptr<Record> through_link_, through_at_;
  std::vector<std::vector<int>> wanted_;  // per table, as fields() named them

  // The rows the next read after this one asks from its last row on, where a walk reads on
  // (ViewWalk): a store may send that read ahead (ReadSpec::read_ahead). Taken by the next read.
  friend class ViewWalk;
  int read_ahead_ = 0;
  // Whether the last read's predicate or OR groups refused a row it read.
  bool refused_ = false;
  // Set by a walk's page that a run of groups filled (Carried), taken by the next read.
  std::optional<Carried> carried_;
  // The bounds of the slice of rows grouped_figures asks or walks now, beside the conditions.
  friend data::Status grouped_figures_slice(View& view, std::vector<data::Condition> slice);
  std::vector<data::Condition> slice_;

  data::Page raw_;
  std::unique_ptr<Record> cursor_;
  // Mutable: a position taken of a row shares the item's record from then on.
  mutable std::vector<Item> items_;
  // Rows positions were taken of, to be written again once those positions are gone (a list
  // takes the position of every row it shows, and lets them go with its page).
  mutable std::vector<std::shared_ptr<Record>> lent_;
  // The read found every row lent held: no position lets go of one before it ends.
  bool lent_held_ = false;
  int count_ = 0;
};

// A view read from its first row to its last by one reader that walks on (a report, an
// export, a batch run). On a data server each statement after the first reads twice as many
// rows as the one before, up to max_rows, as a table's sequence reads ahead
// (FileManager::read_ahead): a statement is a round trip there, and a page of 64 rows a trip
// made a long read cost one trip per 64 rows. The rows held stay bounded by the largest
// statement. On a store in files every statement reads `first` rows: larger ones cost no less
// there, and their rows fall out of the processor's caches between being read and being used.
// A list that shows a page reads its pages through the view itself, each as large as it shows.
// Each statement tells the store the one after it (ReadSpec::read_ahead), so that a data server
// works on the next statement while the walker goes through the rows of this one.
class ViewWalk {
public:
  static constexpr int first_rows = 64;
  static constexpr int max_rows = 1024;

  // `max` applies on a data server (View::reads_over_network), or everywhere where `always`.
  explicit ViewWalk(View& view, int first = first_rows, int max = max_rows, bool always = false);

  // The first statement's rows (from the first row of the view), then the next statement's
  // after the last row read. The rows are the view's: size(), row(i), load(i). next() after
  // the end reads nothing.
  data::Status first();
  data::Status next();
  // Whether the last statement reached the end of the view (read fewer rows than it asked).
  bool at_end() const { return at_end_; }
  // Rows the next statement asks for.
  int next_rows() const { return rows_; }

private:
  data::Status took(data::Status st, int asked);
  // Rows the statement after one of `asked` rows asks for.
  int following(int asked) const;

  View& view_;
  int first_, max_;
  bool always_, grows_ = false;
  int rows_;
  bool at_end_ = false;
  RecordPosition end_;
};

}  // namespace rt
