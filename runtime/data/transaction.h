#pragma once
// A unit of work over one or more tables: begun on the connections of the tables' stores
// (waiting up to `wait` for other writers), rolled back unless committed.
//
// Transactions nest on a thread. One begun while another is active joins it on the
// connections the outer one already holds, and hands every connection it began itself to the
// outer one when it commits, so nothing is kept before the outermost commit. A joined
// transaction that ends without commit after it has written something dooms the outer one:
// its commit then rolls back, so a multi-record write is kept whole or not at all.
//
// Work queued with at_commit (the after-change hooks) runs when the outermost transaction
// commits, still inside it, and is dropped when it rolls back.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "runtime/data/driver.h"

namespace rt {

class FileManager;

class Transaction {
public:
  static constexpr std::chrono::milliseconds default_wait{2000};

  Transaction(std::initializer_list<FileManager*> tables,
              std::chrono::milliseconds wait = default_wait);
  Transaction(std::span<FileManager* const> tables, std::chrono::milliseconds wait = default_wait);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Outcome of beginning: Ok, TransactionTimeout when another writer kept the store busy
  // beyond the wait, StoreError when a table has no store or the store failed.
  data::Status status() const { return status_; }
  // The table whose store could not begin (or commit), and the driver's detail.
  FileManager* failed_table() const { return failed_; }
  const std::string& error_text() const { return error_text_; }
  // Begun, and neither committed nor rolled back yet.
  bool active() const { return state_ == State::Active; }

  data::Status commit();
  void rollback();

  // Runs `work` when the thread's outermost transaction commits (inside it, before the
  // stores commit) and drops it when that transaction rolls back; at once when none is active.
  static void at_commit(std::function<void()> work);
  // Tells the thread's innermost transaction that a record was written on `connection`.
  static void note_write(data::Connection* connection);
  // Tells the thread's transactions that a write failed. Queued work (a change trigger) has
  // no caller to hand a failure to, so a write of its that fails dooms the transaction whose
  // commit runs it: the commit rolls back and reports the failure instead of keeping the
  // record without the trigger's writes.
  static void note_failed_write();
  // While one lives on the thread, a failed write of queued work dooms nothing: the work
  // reports the failure itself, and the write that queued it is kept (a message that could not
  // be queued for a shop undoes no change of the record it describes). The failed write itself
  // leaves nothing: the stores take back a failed statement alone.
  class OwnFailures {
  public:
    OwnFailures();
    ~OwnFailures();
    OwnFailures(const OwnFailures&) = delete;
    OwnFailures& operator=(const OwnFailures&) = delete;
  };
  // Whether a transaction is active on the calling thread.
  static bool active_on_thread();

private:
  enum class State { Failed, Active, Committed, RolledBack };
  struct Entry {
    data::Connection* connection;
    FileManager* table;
    bool began;            // begun by this transaction (not joined)
    bool written = false;  // a record was written through it in this transaction
  };

  void begin(std::span<FileManager* const> tables, std::chrono::milliseconds wait);
  void end_frame();
  bool holds(data::Connection* c) const;
  static void mark_written(Transaction* from, data::Connection* connection);

  State state_ = State::Failed;
  data::Status status_ = data::Status::Ok;
  FileManager* failed_ = nullptr;
  std::string error_text_;
  std::vector<Entry> entries_;
  std::vector<std::function<void()>> at_commit_;
  Transaction* outer_ = nullptr;
  bool doomed_ = false;  // a joined inner transaction wrote and then rolled back
};

}  // namespace rt
