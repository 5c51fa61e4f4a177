#pragma once
// The calling thread's file managers of the tables this library reads and writes, and how every
// operation opens one. Not part of the library's interface.
//
// Each table is reached through one function, so that when the root library gives every thread
// its managers, only these functions change.

#include <cstdint>

#include "ovlogic/adopted.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovlogic {

rt::FileManager& basisvar_file();
rt::FileManager& configuratie_file();
rt::FileManager& usersbev_file();
rt::FileManager& iphold_file();
rt::FileManager& userstmp_file();

// The thread's manager of a table where the root library gave the thread one; else one of this
// library's own over the same buffer (a thread without managers, such as a test's), one per
// table and thread, as the root library's would be.
template <class Table>
rt::FileManager& manager_of(rt::FileManager* thread_manager, Table& buffer) {
  if (thread_manager != nullptr) return *thread_manager;
  thread_local rt::FileManager own(buffer);
  if (rt::ErrorObject* errors = adopted_errors()) own.set_errors(*errors);
  return own;
}

// Reads of BASISVAR sent to the store since the program started (a statement each), for the
// benchmark of the settings load.
void count_basisvar_read();
std::uint64_t basisvar_reads();

// How every operation here opens its table: when it is done, the caller's buffer and reading
// position are put back, so that a caller working on the same table finds it as it left it.
// Reported: a table that cannot be opened shows its message; silent: the operation falls back.
inline constexpr rt::OpenGuard::Options use_reported{.report = true, .keep_position = true};
inline constexpr rt::OpenGuard::Options use_silent{.report = false, .keep_position = true};

// Reads the row whose `key` values `set_key` puts in the buffer and hands it to `take`; the
// caller's buffer and position of the table are put back after. False when there is no such row
// or the table cannot be read.
template <class Record, class SetKey, class Take>
bool read_row(rt::FileManager* thread_manager, Record& record, rt::Key Record::*key, SetKey set_key, Take take) {
  rt::FileManager& file = manager_of(thread_manager, record);
  const rt::OpenGuard use(file, use_silent);
  if (!use) return false;
  auto& row = static_cast<Record&>(file.buffer());
  row.clear();
  set_key(row);
  if (file.try_fetch(row.*key) != rt::data::Status::Ok) return false;
  take(static_cast<const Record&>(row));
  return true;
}

// Reads every row of `view` (its order, range and filter set, opened) page by page and hands each
// to `take` as its table's record. False when a read failed.
template <class Table, class Take>
bool each_row(rt::View& view, Take take, int page_rows = 2048) {
  rt::data::Status st = view.first(page_rows);
  while (st == rt::data::Status::Ok) {
    for (int i = 0; i < view.size(); ++i) take(static_cast<const Table&>(view.row(i)));
    if (view.size() < page_rows) return true;
    st = view.after(view.position(view.size() - 1), page_rows);
  }
  return st == rt::data::Status::NoRecord || st == rt::data::Status::RecordNotAvailable;
}

}  // namespace ovlogic
