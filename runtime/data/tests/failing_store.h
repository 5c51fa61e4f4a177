#pragma once
// A store for the tests that passes everything to a real store but fails one chosen write
// (insert, update, erase or commit) with StoreError, as a full disk or a lost server would.
// Counting every write of an operation and failing each one in turn shows whether the
// operation is kept whole or not at all, whichever write breaks.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "runtime/data/driver.h"

namespace rt::data::testing {

inline constexpr const char* injected_failure = "Schrijven mislukt (opzettelijk, voor de test)";

class FailingStore final : public Store {
public:
  explicit FailingStore(std::shared_ptr<Store> real) : real_(std::move(real)) {}

  // Counts writes from zero again and fails the nth (1-based) from now; 0 fails none.
  void fail_at(int n) {
    writes_.store(0);
    failed_.store(false);
    fail_at_.store(n);
  }
  // Writes since the last fail_at, the failed one included.
  int writes() const { return writes_.load(); }
  // Whether the chosen write came and was failed.
  bool failed() const { return failed_.load(); }

  // Counts a write; false when it is the one to fail.
  bool pass() {
    int n = ++writes_;
    if (n != fail_at_.load()) return true;
    failed_.store(true);
    return false;
  }

  std::string_view driver_name() const override { return real_->driver_name(); }
  Connection& connection() override;

private:
  std::shared_ptr<Store> real_;
  std::atomic<int> writes_{0}, fail_at_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::map<Connection*, std::unique_ptr<Connection>> connections_;
};

class FailingConnection;

class FailingTable final : public TableStore {
public:
  FailingTable(FailingStore& store, FailingConnection& connection, std::unique_ptr<TableStore> real)
      : store_(store), connection_(connection), real_(std::move(real)) {}

  TableStore& real() { return *real_; }

  const TableDef& def() const override { return real_->def(); }
  const std::string& file_name() const override { return real_->file_name(); }
  Status insert(const Record& r, RowId& id) override;
  Status update(RowId id, const Record& r, const Record* before) override;
  Status erase(RowId id, const Record* before) override;
  Status get(RowId id, Record& out) override { return real_->get(id, out); }
  Status read(const ReadSpec& spec, Page& page) override {
    if (spec.joins.empty()) return real_->read(spec, page);
    // The real driver joins its own tables only.
    ReadSpec inner = spec;
    for (Join& j : inner.joins)
      if (auto* f = dynamic_cast<FailingTable*>(j.store)) j.store = &f->real();
    return real_->read(inner, page);
  }
  Status next_number(const KeyDef& key, const Record& values, std::int64_t& next) override {
    return real_->next_number(key, values, next);
  }
  Status count(std::int64_t& n) override { return real_->count(n); }
  Status hold(RowId id) override { return real_->hold(id); }
  void release(RowId id) override { real_->release(id); }
  Status empty() override { return real_->empty(); }
  const KeyDef* duplicate_key() const override { return real_->duplicate_key(); }

private:
  template <class Write>
  Status write(Write&& w);

  FailingStore& store_;
  FailingConnection& connection_;
  std::unique_ptr<TableStore> real_;
};

class FailingConnection final : public Connection {
public:
  FailingConnection(FailingStore& store, Connection& real) : store_(store), real_(real) {}

  // Whether this write goes through; when not, the failure's text is what last_error tells.
  bool pass() {
    if (store_.pass()) {
      injected_ = false;
      return true;
    }
    injected_ = true;
    return false;
  }

  Status open(const TableDef& def, const std::string& file_name, bool create,
              std::unique_ptr<TableStore>& out) override {
    injected_ = false;
    std::unique_ptr<TableStore> table;
    Status st = real_.open(def, file_name, create, table);
    if (st == Status::Ok) out = std::make_unique<FailingTable>(store_, *this, std::move(table));
    return st;
  }
  bool exists(const TableDef& def, const std::string& file_name) override {
    return real_.exists(def, file_name);
  }
  Status remove(const TableDef& def, const std::string& file_name) override {
    return real_.remove(def, file_name);
  }
  Status begin(std::chrono::milliseconds wait) override {
    injected_ = false;
    return real_.begin(wait);
  }
  // A failed commit keeps the transaction open, as a store that could not write it does:
  // the caller must still roll it back.
  Status commit() override {
    if (!pass()) return Status::StoreError;
    return real_.commit();
  }
  Status rollback() override {
    injected_ = false;
    return real_.rollback();
  }
  bool in_transaction() const override { return real_.in_transaction(); }
  std::string last_error() const override { return injected_ ? injected_failure : real_.last_error(); }

private:
  FailingStore& store_;
  Connection& real_;
  bool injected_ = false;
};

inline Connection& FailingStore::connection() {
  Connection& real = real_->connection();
  std::lock_guard lock(mutex_);
  std::unique_ptr<Connection>& c = connections_[&real];
  if (!c) c = std::make_unique<FailingConnection>(*this, real);
  return *c;
}

template <class Write>
Status FailingTable::write(Write&& w) {
  if (!connection_.pass()) return Status::StoreError;
  return w();
}

inline Status FailingTable::insert(const Record& r, RowId& id) {
  return write([&] { return real_->insert(r, id); });
}
inline Status FailingTable::update(RowId id, const Record& r, const Record* before) {
  return write([&] { return real_->update(id, r, before); });
}
inline Status FailingTable::erase(RowId id, const Record* before) {
  return write([&] { return real_->erase(id, before); });
}

}  // namespace rt::data::testing
