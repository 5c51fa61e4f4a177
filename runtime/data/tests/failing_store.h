#pragma once
// A store for the tests that passes everything to a real store but fails one chosen write
// (insert, update, erase or commit) with StoreError, as a full disk or a lost server would.
// Counting every write of an operation and failing each one in turn shows whether the
// operation is kept whole or not at all, whichever write breaks.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "runtime/data/driver.h"

namespace rt::data::testing {

inline constexpr const char* injected_failure = "Schrijven mislukt (opzettelijk, voor de test)";

// Which write fails; shared by a store's connections and tables, which may outlive it.
struct FaultPlan {
  std::atomic<int> writes{0}, fail_at{0};
  std::atomic<bool> failed{false};
  // Whether the connections answer over the network where the real one does (off: as a store
  // in files), for a test of what a caller does on a data server only.
  std::atomic<bool> over_network{false};
  // Told each read a table asks of its store, on the reading thread; set before the reads.
  std::function<void(const TableDef&, const ReadSpec&)> on_read;

  // Counts a write; false when it is the one to fail.
  bool pass() {
    if (++writes != fail_at.load()) return true;
    failed.store(true);
    return false;
  }
};

class FailingStore final : public Store {
public:
  explicit FailingStore(std::shared_ptr<Store> real) : real_(std::move(real)) {}

  // Counts writes from zero again and fails the nth (1-based) from now; 0 fails none.
  void fail_at(int n) {
    plan_->writes.store(0);
    plan_->failed.store(false);
    plan_->fail_at.store(n);
  }
  // Writes since the last fail_at, the failed one included.
  int writes() const { return plan_->writes.load(); }
  // Whether the chosen write came and was failed.
  bool failed() const { return plan_->failed.load(); }
  // Its connections tell that they answer over the network where the real store's do, so that
  // a caller takes the way it takes on a data server (writes sent together).
  void answer_over_network(bool on) { plan_->over_network.store(on); }
  // Shows each read of the store's tables to `watch` (which the reading threads call), as a
  // test of what a window asks of the store sees it.
  void watch_reads(std::function<void(const TableDef&, const ReadSpec&)> watch) { plan_->on_read = std::move(watch); }

  Store& real() { return *real_; }

  std::string_view driver_name() const override { return real_->driver_name(); }
  Connection& connection() override;

private:
  std::shared_ptr<Store> real_;
  std::shared_ptr<FaultPlan> plan_ = std::make_shared<FaultPlan>();
  std::mutex mutex_;
  std::map<Connection*, std::unique_ptr<Connection>> connections_;
};

// Whether a connection's last failure was the injected one, for its last_error.
struct InjectedMark {
  bool set = false;
  // While the connection defers the answers of its writes, an insert chosen to fail is
  // answered Ok and its failure told when the answers are waited for, as a data server does.
  bool deferring = false, failure_waits = false;
  // Whether this write goes through.
  bool pass(FaultPlan& plan) {
    set = !plan.pass();
    return !set;
  }
};

class FailingTable final : public TableStore {
public:
  FailingTable(std::shared_ptr<FaultPlan> plan, std::shared_ptr<InjectedMark> mark,
               std::unique_ptr<TableStore> real)
      : plan_(std::move(plan)), mark_(std::move(mark)), real_(std::move(real)) {}

  TableStore& real() { return *real_; }

  const TableDef& def() const override { return real_->def(); }
  const std::string& file_name() const override { return real_->file_name(); }
  Status insert(const Record& r, RowId& id) override;
  Status update(RowId id, const Record& r, const Record* before) override;
  Status erase(RowId id, const Record* before) override;
  Status get(RowId id, Record& out) override { return real_->get(id, out); }
  Status read(const ReadSpec& spec, Page& page) override {
    if (plan_->on_read) plan_->on_read(real_->def(), spec);
    if (spec.joins.empty()) return real_->read(spec, page);
    // The real driver joins its own tables only.
    ReadSpec inner = spec;
    for (Join& j : inner.joins)
      if (auto* f = dynamic_cast<FailingTable*>(j.store)) j.store = &f->real();
    return real_->read(inner, page);
  }
  bool reads_through() const override { return real_->reads_through(); }
  Status next_number(const KeyDef& key, const Record& values, std::int64_t& next) override {
    return real_->next_number(key, values, next);
  }
  Status count(std::int64_t& n) override { return real_->count(n); }
  Status hold(RowId id) override { return real_->hold(id); }
  Status held_elsewhere(RowId id) override { return real_->held_elsewhere(id); }
  void release(RowId id) override { real_->release(id); }
  Status empty() override { return real_->empty(); }
  const KeyDef* duplicate_key() const override { return real_->duplicate_key(); }

private:
  template <class Write>
  Status write(Write&& w);

  std::shared_ptr<FaultPlan> plan_;
  std::shared_ptr<InjectedMark> mark_;
  std::unique_ptr<TableStore> real_;
};

class FailingConnection final : public Connection {
public:
  FailingConnection(std::shared_ptr<FaultPlan> plan, Connection& real)
      : plan_(std::move(plan)), real_(real) {}

  Status open(const TableDef& def, const std::string& file_name, bool create,
              std::unique_ptr<TableStore>& out) override {
    mark_->set = false;
    std::unique_ptr<TableStore> table;
    Status st = real_.open(def, file_name, create, table);
    if (st == Status::Ok) out = std::make_unique<FailingTable>(plan_, mark_, std::move(table));
    return st;
  }
  bool exists(const TableDef& def, const std::string& file_name) override {
    return real_.exists(def, file_name);
  }
  Status remove(const TableDef& def, const std::string& file_name) override {
    return real_.remove(def, file_name);
  }
  Status begin(std::chrono::milliseconds wait) override {
    mark_->set = mark_->deferring = mark_->failure_waits = false;
    return real_.begin(wait);
  }
  // A failed commit keeps the transaction open, as a store that could not write it does:
  // the caller must still roll it back.
  Status commit() override {
    if (answer_deferred_writes() != Status::Ok) return Status::StoreError;
    if (!mark_->pass(*plan_)) return Status::StoreError;
    return real_.commit();
  }
  Status rollback() override {
    mark_->set = mark_->deferring = mark_->failure_waits = false;
    return real_.rollback();
  }
  bool in_transaction() const override { return real_.in_transaction(); }
  bool answers_over_network() const override { return plan_->over_network.load() && real_.answers_over_network(); }
  void defer_write_answers() override {
    mark_->deferring = real_.in_transaction();
    real_.defer_write_answers();
  }
  Status answer_deferred_writes() override {
    const Status real = real_.answer_deferred_writes();
    mark_->deferring = false;
    if (!mark_->failure_waits) return real;
    mark_->failure_waits = false;
    mark_->set = true;
    return Status::StoreError;
  }
  std::string last_error() const override { return mark_->set ? injected_failure : real_.last_error(); }

private:
  std::shared_ptr<FaultPlan> plan_;
  std::shared_ptr<InjectedMark> mark_ = std::make_shared<InjectedMark>();
  Connection& real_;
};

inline Connection& FailingStore::connection() {
  Connection& real = real_->connection();
  std::lock_guard lock(mutex_);
  std::unique_ptr<Connection>& c = connections_[&real];
  if (!c) c = std::make_unique<FailingConnection>(plan_, real);
  return *c;
}

template <class Write>
Status FailingTable::write(Write&& w) {
  if (!mark_->pass(*plan_)) return Status::StoreError;
  return w();
}

inline Status FailingTable::insert(const Record& r, RowId& id) {
  if (mark_->deferring) {
    if (plan_->pass()) return real_->insert(r, id);
    mark_->failure_waits = true;
    return Status::Ok;
  }
  return write([&] { return real_->insert(r, id); });
}
inline Status FailingTable::update(RowId id, const Record& r, const Record* before) {
  return write([&] { return real_->update(id, r, before); });
}
inline Status FailingTable::erase(RowId id, const Record* before) {
  return write([&] { return real_->erase(id, before); });
}

}  // namespace rt::data::testing
