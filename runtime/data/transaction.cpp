/*
 * Groups writes on one or more store connections so that they are committed or rolled back
 * together. Active transactions of a thread form a chain from t_innermost through outer_, and a
 * transaction joins it only once begin has succeeded for its tables. An entry's began flag decides
 * who ends the connection: a nested commit passes begun entries and queued work outward, and only
 * a transaction without an outer one commits stores. The chain is thread-local, so a transaction
 * must end on the thread that began it.
 */
#include "runtime/data/transaction.h"

#include <algorithm>
#include <utility>

#include "runtime/data/file_manager.h"

namespace rt {

namespace {

thread_local Transaction* t_innermost = nullptr;
// The outermost transaction while its commit runs the queued work.
thread_local Transaction* t_running_queued = nullptr;

}  // namespace

Transaction::Transaction(std::initializer_list<FileManager*> tables, std::chrono::milliseconds wait) {
  begin(std::span<FileManager* const>(tables.begin(), tables.size()), wait);
}

Transaction::Transaction(std::span<FileManager* const> tables, std::chrono::milliseconds wait) {
  begin(tables, wait);
}

Transaction::~Transaction() {
  if (state_ == State::Active) rollback();
}

bool Transaction::holds(data::Connection* c) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [c](const Entry& e) { return e.connection == c; });
}

// Tables that share a connection give one entry, so two tables of one store begin it once. Null
// tables are skipped, and the first failure ends the loop.
void Transaction::begin(std::span<FileManager* const> tables, std::chrono::milliseconds wait) {
  for (FileManager* table : tables) {
    if (!table) continue;
    data::Connection* c = table->connection();
    if (!c) {
      status_ = data::Status::StoreError;
      failed_ = table;
      error_text_ = "Geen gegevensopslag ingesteld voor " + std::string(table->label());
      break;
    }
    if (holds(c)) continue;
    bool outer_holds = false;
    for (const Transaction* t = t_innermost; t && !outer_holds; t = t->outer_) outer_holds = t->holds(c);
    // A transaction begun directly on the connection counts as joined too, so this object will
    // neither commit nor roll it back.
    if (outer_holds || c->in_transaction()) {
      entries_.push_back({c, table, false});
      continue;
    }
    data::Status st = c->begin(wait);
    if (st != data::Status::Ok) {
      status_ = st;
      failed_ = table;
      error_text_ = c->last_error();
      break;
    }
    entries_.push_back({c, table, true});
  }
  // All or nothing: connections already begun are released in reverse order. The object was never
  // linked into the chain and its state stays Failed, so the destructor has nothing to undo.
  if (status_ != data::Status::Ok) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (it->began) it->connection->rollback();
    entries_.clear();
    return;
  }
  state_ = State::Active;
  outer_ = t_innermost;
  t_innermost = this;
}

void Transaction::end_frame() {
  if (t_innermost == this) {
    t_innermost = outer_;
    return;
  }
  // Ended while a transaction begun inside it is still active: unlink it from the chain so
  // the inner one hands its work to our outer one.
  for (Transaction* t = t_innermost; t; t = t->outer_) {
    if (t->outer_ == this) {
      t->outer_ = outer_;
      return;
    }
  }
}

data::Status Transaction::commit() {
  if (state_ == State::Committed) return data::Status::Ok;
  if (state_ != State::Active)
    return status_ != data::Status::Ok ? status_ : data::Status::NoTransaction;

  // With the outer transaction on A and this one on A and B, B's entry moves outward still marked
  // as begun, while for A only the written mark is passed on.
  if (outer_) {
    // Nothing is kept yet: the outer transaction commits or rolls back all of it.
    for (Entry& e : entries_) {
      if (e.began) {
        outer_->entries_.push_back(e);
      } else if (e.written) {
        mark_written(outer_, e.connection);
      }
    }
    for (auto& work : at_commit_) outer_->at_commit_.push_back(std::move(work));
    at_commit_.clear();
    if (doomed_) outer_->doomed_ = true;
    state_ = State::Committed;
    end_frame();
    return data::Status::Ok;
  }

  // Queued work may write and queue more; all of it belongs to this transaction.
  {
    // The destructor restores the previous pointer even when queued work throws.
    struct Running {
      Transaction* before;
      ~Running() { t_running_queued = before; }
    } running{std::exchange(t_running_queued, this)};
    while (!at_commit_.empty() && !doomed_) {
      // The list is swapped out first because running work may append to at_commit_, which would
      // invalidate the iteration; additions run in the next round.
      auto work = std::exchange(at_commit_, {});
      for (auto& w : work) w();
    }
  }
  if (doomed_) {
    rollback();
    status_ = data::Status::StoreError;
    error_text_ = "Een deel van de transactie is mislukt; niets is opgeslagen";
    return status_;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.began) continue;
    data::Status st = e.connection->commit();
    if (st != data::Status::Ok) {
      failed_ = e.table;
      error_text_ = e.connection->last_error();
      // Stores commit in entry order. With four entries and a failure at index 1, this rolls back
      // 3 and then 2, the failed one follows, and entry 0 has already been committed.
      for (std::size_t j = entries_.size(); j-- > i + 1;)
        if (entries_[j].began) entries_[j].connection->rollback();
      e.connection->rollback();
      at_commit_.clear();
      state_ = State::RolledBack;
      end_frame();
      return st;
    }
  }
  state_ = State::Committed;
  end_frame();
  return data::Status::Ok;
}

void Transaction::rollback() {
  if (state_ != State::Active) return;
  bool wrote_in_outer = false;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->began)
      it->connection->rollback();
    else if (it->written)
      wrote_in_outer = true;
  }
  // A joined connection cannot be undone here alone, so its writes stay pending until the outer
  // transaction rolls back.
  if (outer_ && wrote_in_outer) outer_->doomed_ = true;
  at_commit_.clear();
  state_ = State::RolledBack;
  end_frame();
}

void Transaction::at_commit(std::function<void()> work) {
  if (!t_innermost) {
    work();
    return;
  }
  t_innermost->at_commit_.push_back(std::move(work));
}

// Marks only the nearest transaction holding the connection; commit carries the mark outward.
void Transaction::mark_written(Transaction* from, data::Connection* connection) {
  for (Transaction* t = from; t; t = t->outer_) {
    for (Entry& e : t->entries_) {
      if (e.connection == connection) {
        e.written = true;
        return;
      }
    }
  }
}

void Transaction::note_write(data::Connection* connection) { mark_written(t_innermost, connection); }

namespace {
// A counter rather than a flag, so that nested OwnFailures scopes end correctly.
thread_local int t_own_failures = 0;
}  // namespace

Transaction::OwnFailures::OwnFailures() { ++t_own_failures; }
Transaction::OwnFailures::~OwnFailures() { --t_own_failures; }

void Transaction::note_failed_write() {
  if (t_running_queued && t_own_failures == 0) t_running_queued->doomed_ = true;
}

bool Transaction::active_on_thread() { return t_innermost != nullptr; }

}  // namespace rt
