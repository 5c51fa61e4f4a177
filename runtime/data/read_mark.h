#pragma once
// What a checked write may know of a row read inside the open transaction.
//
// A transaction holds the store's writer lock from its begin to its end: the embedded store's
// BEGIN IMMEDIATE, the data server's advisory lock that every writer takes, a lone write as
// well as a transaction. A row read after that changes only by the transaction's own writes,
// so a checked write of it need not compare every value as read on the store: it is as read
// unless the transaction wrote it since. A connection counts its writes and keeps the row of
// each (WrittenRows); a read inside a transaction leaves its mark on the records it gives.

#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace rt::data {

// The transaction a record was read in (a number no other transaction of the process has) and
// how many writes its connection had made by then. None (0) for a read outside a transaction.
struct ReadMark {
  std::uint64_t transaction = 0;
  std::uint64_t writes = 0;
  explicit operator bool() const { return transaction != 0; }
};

// One connection's writes in its open transaction. `serial` is the connection's count of
// transactions begun: a new one starts the rows afresh.
class WrittenRows {
public:
  // The mark of a read made now.
  ReadMark mark(bool in_transaction, std::uint64_t serial) {
    return in_transaction ? ReadMark{current(serial), writes_} : ReadMark{};
  }
  // An update or erase of `row` of `table` (the store's number for it), sent or made.
  void wrote(std::uint64_t serial, std::uint64_t table, std::int64_t row) {
    current(serial);
    rows_[Row{table, row}] = ++writes_;
  }
  // Rows written without being told one by one (a table emptied, a definition's conversion):
  // no record read before stands as read.
  void wrote_all(std::uint64_t serial) {
    current(serial);
    floor_ = ++writes_;
  }
  // Whether the row holds what a read with mark `m` gave: read inside this transaction, and
  // not written by it since.
  bool as_read(bool in_transaction, std::uint64_t serial, std::uint64_t table, std::int64_t row, const ReadMark& m) {
    if (!in_transaction || !m || m.transaction != current(serial) || m.writes < floor_) return false;
    const auto at = rows_.find(Row{table, row});
    return at == rows_.end() || at->second <= m.writes;
  }

private:
  struct Row {
    std::uint64_t table;
    std::int64_t row;
    bool operator==(const Row&) const = default;
  };
  struct RowHash {
    std::size_t operator()(const Row& r) const {
      return std::hash<std::uint64_t>()(r.table * 0x9e3779b97f4a7c15ULL ^ static_cast<std::uint64_t>(r.row));
    }
  };
  std::uint64_t current(std::uint64_t serial) {
    if (serial != serial_ || transaction_ == 0) {
      serial_ = serial;
      transaction_ = next_transaction().fetch_add(1, std::memory_order_relaxed) + 1;
      rows_.clear();
      floor_ = writes_;
    }
    return transaction_;
  }
  static std::atomic<std::uint64_t>& next_transaction() {
    static std::atomic<std::uint64_t> n{0};
    return n;
  }
  std::uint64_t serial_ = 0, transaction_ = 0, writes_ = 0, floor_ = 0;
  std::unordered_map<Row, std::uint64_t, RowHash> rows_;
};

}  // namespace rt::data
