#pragma once
// The file manager: record access to one table on one thread, over that thread's record
// buffer. Every library reads and writes records through it (and deletes and changes linked
// records through the relation manager), never through a driver directly.
//
// Results: the reporting operations return a Severity (Benign on success) and show the
// failure's numbered message once through the error object; the try_ operations return the
// store's Status and show nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/data/driver.h"

namespace rt {

class FileManager;

// Where a record stands: its row, and its values, so that a key order can be resumed there
// even when the row itself has gone meanwhile.
struct RecordPosition {
  data::RowId row = 0;
  std::shared_ptr<const Record> values;
  explicit operator bool() const { return row != 0; }
};

namespace data {
// Label and name comparison, without regard to case.
bool same_name(std::string_view a, std::string_view b);
// The condition "field `field_index` of table `table` equals the value of `value`".
Condition equal_to(int table, int field_index, const FieldBase& value, bool nocase);
// Copies a value between fields whose types may differ (numbers and texts convert).
void assign_value(FieldBase& to, const FieldBase& from);
}  // namespace data

// ------------------------------------------------------------------------------------------
// Change hooks: what the change triggers of a table attach to.

enum class Change : std::uint8_t { Insert, Update, Delete };

struct ChangeHooks {
  // Just before the store writes (or deletes) the buffer; may set fields, cannot refuse.
  std::function<void(FileManager&, Change)> before;
  // After a write that is kept: runs when the write's outermost transaction commits (inside
  // it), with the record as it was written (as it was, for a delete); never for a write that
  // is rolled back.
  std::function<void(Change, const Record& written)> after;
  // Whether `after` concerns the write at all, asked of the record as `after` would get it,
  // before anything is kept for the commit: a hook that passes over most writes (lines of
  // other documents) then costs a long run of writes no copy of each record.
  std::function<bool(Change, const Record& written)> applies;
};

// Registers hooks for every thread's manager of the table `label`; returns an id for removal.
int add_change_hooks(std::string_view label, ChangeHooks hooks);
void remove_change_hooks(int id);

// ------------------------------------------------------------------------------------------

class FileManager {
public:
  // Waits of the transactions a file manager frames its own writes in.
  static constexpr std::chrono::milliseconds lock_recover = data::lone_write_wait;
  // Rows that the first statement of a sequence (next() and previous()) reads, unless
  // set_read_ahead says otherwise; each further statement in the same direction reads twice as
  // many as the one before, up to max_read_ahead, so that a long run costs few statements and a
  // short one reads little past its end.
  static constexpr int read_ahead = 16;
  static constexpr int max_read_ahead = 256;

  // The manager of the table of `buffer`, on the calling thread, which it must stay on. It is
  // findable by the table's label through find_file_manager() while it exists.
  explicit FileManager(Record& buffer);
  ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  const TableDef& def() const { return def_; }
  std::string_view label() const { return def_.label(); }
  Record& buffer() const { return buffer_; }
  // %File of the messages: the table's display name until first use, then its file name.
  const std::string& file_name() const { return name_; }
  bool initialized() const { return initialized_; }
  void set_errors(ErrorObject& errors) { errors_ = &errors; }
  ErrorObject& errors() const { return *errors_; }

  // Opening is counted: the file closes when the last open is closed. A missing file is
  // created. The file name is taken when the file is actually opened (an alias table takes
  // that of the table it aliases).
  Severity open();
  data::Status try_open();
  Severity close();
  bool opened() const { return open_count_ > 0; }
  // Opens the table as a work table of the calling thread's connection: empty, under a name of
  // its own that no other thread or workstation sees, removed when the last open is closed (or
  // with the connection, however the thread ends). Opens that follow while it is open share it,
  // as a report over the work table of its process does. StoreError where the store keeps no
  // work tables; Busy (TransactionActive) while the file is open otherwise.
  data::Status try_open_temporary();
  // The work table's name while the file is open as one; empty otherwise.
  const std::string& temporary_name() const { return temporary_; }
  int open_count() const { return open_count_; }

  // The record whose values of `key` equal those in the buffer.
  Severity fetch(const Key& key);
  data::Status try_fetch(const Key& key);

  // Sequential reading. set(key) starts at the beginning of the key order (row order without a
  // key), set_from(key) at the buffer's values of the key, set(key, position) at a noted
  // record. next() and previous() read on from the last record read, in either direction;
  // at the end they return Notify (try_: RecordNotAvailable) without a message.
  void set(const Key* key = nullptr);
  void set_from(const Key& key);
  void set(const Key* key, const RecordPosition& at);
  Severity next();
  data::Status try_next();
  Severity previous();
  data::Status try_previous();
  // The rows a caller means to read in a row, such as the page of a list: the first statement
  // of each sequence reads that many (1 .. max_read_ahead; 0: read_ahead again).
  void set_read_ahead(int rows);

  // The record last read or written, and reading it again from there.
  RecordPosition position() const;
  // The row of the record last read or written (0: none), without the copy of its values that
  // position() keeps: for a reader that notes many rows to read again by try_reget.
  data::RowId current_row() const { return as_read_ ? current_ : 0; }
  Severity reget(const RecordPosition& at);
  data::Status try_reget(const RecordPosition& at);
  // The row a view of this table read (its position, which holds the values as read) becomes
  // the current record as if it were fetched again, without asking the store: for a caller that
  // read many rows in one statement inside its transaction and now writes them one at a time.
  data::Status try_take(const RecordPosition& at);

  // A new record in the buffer: cleared, the table's insert defaults, and the next number of
  // the first auto-numbered key (a proposal: insert numbers again in its own transaction).
  // Numbers never wrap or leave the field's range: past the highest number the field's type
  // and its range rules allow, the field is left blank, and an insert that must number it says
  // that all numbers are used (message 57) and writes nothing. `fill` puts the values the new
  // record starts with before it is numbered: a child row takes its parent's key there, so that
  // its number counts within that parent.
  Severity prime_record(const std::function<void()>& fill = {});
  // prime_record without the proposal: the auto-numbered key's field stays blank and the store
  // is not asked, for a caller that gives the number itself where it inserts the record
  // (ovlogic's insert_numbered, inside the transaction that writes it).
  Severity prime_unnumbered(const std::function<void()>& fill = {});
  // The number in the buffer's `field` is the caller's: the next insert writes it as it stands
  // instead of numbering the record again, even where it is still prime_record's proposal. For
  // a caller that numbered the record itself inside the insert's transaction, where no one can
  // have taken the number since (ovlogic's insert_numbered). A field other than the
  // auto-numbered key's is left as it was.
  void keep_number(const FieldBase& field);

  // Validates, numbers, writes. A failing rule shows its message (insert) or none (try_insert,
  // which returns InvalidValue); a duplicate shows message 15 with the key's description.
  Severity insert();
  data::Status try_insert();
  // try_insert without the table's rules, for a record stored before the user has filled it
  // (a new document's header, so that its lines have a document): its form checks the rules as
  // it saves. The type checks of the fields and the hooks run as for any write.
  data::Status try_insert_unchecked();
  // try_insert, with the rows that the rules of `found` fields must find in other tables taken
  // as found: for a caller inside a transaction that read those rows itself in it, whose writer
  // lock keeps anyone else from removing them meanwhile. Every other rule is checked; outside a
  // transaction all of them are.
  data::Status try_insert_found(std::initializer_list<const FieldBase*> found);
  data::Status try_insert_found(std::span<const FieldBase* const> found);
  // Tells the connection of each of `files` that is not open yet that it is opened next
  // (data::Connection::expect_opens); answers the connections told, each to be told an empty
  // list once the opens are done.
  static std::vector<data::Connection*> expect_opens(std::span<FileManager* const> files);
  // Writes the buffer over the record last read, provided it is still as it was read: message 7
  // when another user changed it (with show_current, the stored record is read into the buffer
  // and message 8 says so), message 9 when it was deleted.
  Severity update(bool show_current = false);
  data::Status try_update();
  // try_update, with the rows that the rules of `found` fields must find taken as found, as
  // try_insert_found does: inside a transaction that read those rows itself; outside one every
  // rule is checked.
  data::Status try_update_found(std::initializer_list<const FieldBase*> found);
  data::Status try_update_found(std::span<const FieldBase* const> found);
  // Deletes the record last read, provided it is still as it was read. No relation rules: those
  // are the relation manager's.
  Severity delete_record();
  data::Status try_delete_record();

  // Reserves the record last read against other threads and workstations until release() or
  // close; message 34 while another holds it.
  Severity hold();
  data::Status try_hold();
  void release();

  // The table's rules for field `number` (1-based): Benign when valid, Notify when not; with
  // `report`, the rule's message (18 to 22) is shown. A field without a rule is valid. This is
  // the one evaluation of a field's rules: the writes validate through it, and a form checks a
  // field with it when the field is accepted.
  Severity validate_field(int number, bool report);
  // The message a rule gave when validate_field last refused a value without reporting it,
  // on one line: what a form shows beside the field instead of a message box; also why
  // try_insert found every number of the auto-numbered key used.
  const std::string& refused_text() const { return refused_text_; }
  // Every field that has a rule, in field order, up to the first that fails (its number in
  // *failed when given).
  Severity validate_record(bool report = true, int* failed = nullptr);

  // What the relation manager and views need besides the operations above: the write of a
  // change in steps, the record as read, and the current record put back or chosen.
  //
  // A change written in steps, for the relation manager, which writes the related records in
  // between inside a transaction of its own over all of them and may try again after a
  // rollback. prepare_change validates the buffer once, as update() does (showing the rule's
  // message); write_change then writes it over the record last read, provided that record is
  // still as it was read, without validating again. A cascaded change of a related record
  // goes through write_change alone: it skips the rules, since a cleared link must be writable
  // even where the field must name an existing record. Hooks and the type checks of the
  // fields run in write_change, once per write.
  Severity prepare_change();
  data::Status write_change();
  // Whether the file is open with a record last read or written: what a change or delete of
  // it needs. Otherwise the failure, for report().
  data::Status try_current();
  // The record last read or written, as it was then: what update and delete compare with to
  // tell whether another user changed or deleted it meanwhile.
  const Record& as_read() const;
  // Makes `values`, at `row`, the record last read, the buffer untouched: a caller whose write
  // was rolled back puts back the record it compares with before it tries again, and a view
  // makes one of its rows the current record.
  void set_current(data::RowId row, const Record& values);
  // After a change refused because another user changed the record (RecordChanged): reads the
  // stored record into the buffer as the record read and says so (message 8), returning the
  // message's answer; none, and nothing shown, when the record can no longer be read.
  std::optional<Severity> show_stored();
  // The outcome of the last operation (Ok when it succeeded).
  data::Status last_status() const { return last_.status; }
  // The field (1-based) that refused the last insert or change, by a rule or by its type: a
  // form puts the focus there. 0 when no field did.
  int refused_field() const { return last_.field; }

  // The buffer, the current record and the reading position, to be put back later: what a
  // lookup in another table saves before it reads and restores afterwards.
  class State {
  public:
    State() = default;
    State(State&&) = default;
    State& operator=(State&&) = default;

  private:
    friend class FileManager;
    std::unique_ptr<Record> buffer, as_read, cursor;
    data::RowId current = 0, cursor_row = 0;
    const KeyDef* key = nullptr;
    std::vector<data::Condition> range;
    bool sequence = false, started = false, has_start = false;
  };
  State save_state() const;
  // The same into a state saved before, whose buffers are used again: for what saves and
  // restores on every page it reads.
  void save_state(State& into) const;
  void restore_state(const State& state);

  // Shows the numbered message of a failed operation (the store's code and text as %ErrorText)
  // and returns its severity. For the relation manager and callers of the try_ operations.
  enum class Operation : std::uint8_t { Open, Close, Read, Insert, Update, Delete };
  Severity report(Operation op, data::Status status);
  // The same with the failure's detail (%ErrorText) given, such as a commit's.
  Severity report(Operation op, data::Status status, std::string detail);
  // Shows message `number` about this file with the store's code and detail.
  Severity report_message(int number, data::Status st, std::string detail);

  // The definition of one of this table's keys; a key of another table is a program fault.
  const KeyDef& key_def(const Key& key) const;
  // Reads the key order of `key` only where `range` holds, from its start (the relation
  // manager's children of a record).
  void set_range(const KeyDef& key, std::vector<data::Condition> range);

  // The open table, or null; for views and joins.
  data::TableStore* table_store() const { return table_.get(); }
  // The calling thread's connection to this table's store (the one it is open on, else the
  // configured one); null when no store is configured for the table's kind.
  data::Connection* connection() const;

private:
  void use();
  data::Status fail(data::Status st, std::string detail = {});
  data::Status ensure_open();
  data::Status read_one(const KeyDef& key, std::vector<data::Condition> conditions);
  data::Status step(bool backward);
  void take(const Record& row, data::RowId id);
  void invalidate_page() { page_pos_ = 0; page_.count = 0; }
  // The cursor of a sequence is the record as read until something else changes that record;
  // then it gets a copy of its own.
  const Record& cursor() const { return cursor_shared_ ? *as_read_ : *cursor_; }
  void detach_cursor();
  void start_sequence(const KeyDef* key);
  const KeyDef* duplicate_key(data::RowId self);
  const KeyDef* auto_key() const;
  // The highest number `field` may take: its type's, lowered by its range rules.
  std::int64_t highest_number(const FieldBase& field) const;
  Severity validate_rules(int number, bool report);
  // The rules of a write, checked once before anything is written: Ok, or InvalidValue with
  // the rule's message shown when `report`.
  data::Status check_rules(bool report);
  // The before hooks, then the type check of every field (which catches a value a hook set
  // too): the last step before the store writes.
  data::Status prepare_write(Change change);
  data::Status insert_record(bool report, bool rules = true);
  // The fields whose rows try_insert_found and try_update_found take as found, while they run.
  std::span<const FieldBase* const> found_;
  // The write of a change whose rules were checked (or are skipped): for a caller whose
  // try_current() succeeded.
  data::Status update_record();
  data::Status delete_current();
  void run_before_hooks(Change change);
  void queue_after_hooks(Change change);
  // Whether a change of the current record may go to the store without a transaction of
  // ours (see update_record).
  bool writes_alone() const;
  Severity report_last(Operation op);

  Record& buffer_;
  const TableDef& def_;
  ErrorObject* errors_;
  bool initialized_ = false;
  std::string name_;
  std::string temporary_;
  int open_count_ = 0;
  std::shared_ptr<data::Store> store_;
  std::unique_ptr<data::TableStore> table_;

  // The record last read or written, as it was then: what update and delete compare against.
  data::RowId current_ = 0;
  std::unique_ptr<Record> as_read_;

  // Sequential reading: order, range and the last record read (the cursor).
  bool sequence_ = false;
  const KeyDef* seq_key_ = nullptr;
  std::vector<data::Condition> seq_range_;
  std::unique_ptr<Record> cursor_;
  data::RowId cursor_row_ = 0;
  bool started_ = false;    // cursor_ is the record read last
  bool has_start_ = false;  // not started: cursor_ holds where to start (set_from, set at)
  bool cursor_shared_ = false;  // cursor() is *as_read_
  bool page_backward_ = false;
  data::Page page_;
  int page_pos_ = 0;
  int first_ahead_ = read_ahead;  // rows of a sequence's first statement
  int ahead_ = read_ahead;        // rows of its next statement
  data::Page single_;  // fetches and duplicate probes
  // The table's rules by field number (index 0 unused), gathered at first use.
  std::vector<std::vector<const ValidationRule*>> rules_;

  data::RowId held_ = 0;

  // Numbering proposed by prime_record, renumbered on insert while the field still holds it.
  bool primed_number_ = false;
  std::int64_t primed_value_ = 0;

  // Detail of the last failure, for its message.
  struct LastFailure {
    data::Status status = data::Status::Ok;
    std::string detail;
    const KeyDef* key = nullptr;   // duplicate key
    std::string duplicate;         // the row the duplicate already exists as, for the user
    bool validation = false;       // a rule failed (and reported itself when asked)
    int field = 0;                 // the field refused: by a rule or by its type
    bool numbering = false;        // the auto-numbered key could not be numbered
    std::int64_t exhausted = 0;    // nonzero: every number up to this one is used
    bool created = false;          // open tried to create the file
  } last_;
  std::string refused_text_;
};

// A work table for one run: the file opened as a temporary table (try_open_temporary) for as
// long as the guard lives, and gone with it, whether the run ends, is cancelled or fails.
class WorkTable {
public:
  explicit WorkTable(FileManager& file) : file_(file), status_(file.try_open_temporary()) {}
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;
  ~WorkTable() {
    if (status_ == data::Status::Ok) file_.close();
  }
  data::Status status() const { return status_; }
  const std::string& name() const { return file_.temporary_name(); }

private:
  FileManager& file_;
  data::Status status_;
};

// The calling thread's file manager of a table, by label (case-insensitive), or null.
FileManager* find_file_manager(std::string_view label);

}  // namespace rt
