#pragma once
// The building blocks of the global variables: a text of a fixed length that any thread may
// read while another writes it, arrays indexed from 1, and a list shared between threads.

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/shared_value.h"
#include "runtime/core/text.h"

namespace ovbase {

// A process-wide STRING(N): assigning cuts the value to N characters, as a STRING field does,
// and drops trailing spaces (a blank text is the empty string). Reads return a copy.
template <int N>
class Text {
public:
  static_assert(N > 0);
  static constexpr int length = N;

  Text() = default;
  Text(const Text&) = delete;

  std::string get() const { return value_.get(); }
  void set(std::string_view v) {
    const std::string cut = rt::fit_string(v, N);
    value_.set(std::string(rt::rtrim(cut)));
  }
  operator std::string() const { return get(); }

  Text& operator=(std::string_view v) {
    set(v);
    return *this;
  }
  Text& operator=(const Text& other) {
    set(other.get());
    return *this;
  }
  template <int M>
  Text& operator=(const Text<M>& other) {
    set(other.get());
    return *this;
  }

  // Equal as two STRING fields are: trailing spaces do not count.
  friend bool operator==(const Text& a, std::string_view b) {
    return rt::compare_string(a.get(), b) == 0;
  }

private:
  rt::SharedValue<std::string> value_;
};

namespace detail {
[[noreturn]] void throw_bad_index(int n, std::size_t size);
}

// An array whose elements are numbered 1 to N, as the DIM arrays of the globals are: element
// n of `GLO::USERBEVOEGDHEID` is right n. A number outside 1..N is a fault of the caller and
// throws std::out_of_range.
template <class T, std::size_t N>
class OneBased {
public:
  static constexpr std::size_t size() { return N; }

  T& operator[](int n) { return items_[index(n)]; }
  const T& operator[](int n) const { return items_[index(n)]; }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  static std::size_t index(int n) {
    if (n < 1 || static_cast<std::size_t>(n) > N) detail::throw_bad_index(n, N);
    return static_cast<std::size_t>(n) - 1;
  }
  std::array<T, N> items_{};
};

// A process-wide list of rows that several windows read while one rebuilds it. Every operation
// takes the lock; readers work on a copy.
template <class Row>
class SharedQueue {
public:
  SharedQueue() = default;
  SharedQueue(const SharedQueue&) = delete;
  SharedQueue& operator=(const SharedQueue&) = delete;

  void add(Row row) {
    std::lock_guard lock(m_);
    rows_.push_back(std::move(row));
  }
  // Removes every row for which pred is true; returns how many.
  template <class Pred>
  std::size_t remove_if(Pred pred) {
    std::lock_guard lock(m_);
    return std::erase_if(rows_, pred);
  }
  std::vector<Row> rows() const {
    std::lock_guard lock(m_);
    return rows_;
  }
  std::size_t size() const {
    std::lock_guard lock(m_);
    return rows_.size();
  }
  void clear() {
    std::lock_guard lock(m_);
    rows_ = {};
  }
  // Puts these rows in place of all, at once: a reader sees the old list or the new one.
  void assign(std::vector<Row> rows) {
    std::lock_guard lock(m_);
    rows_ = std::move(rows);
  }

private:
  mutable std::mutex m_;
  std::vector<Row> rows_;
};

}  // namespace ovbase
