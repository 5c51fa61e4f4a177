#include "ovlogic/reservations.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/table_access.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"

namespace ovlogic {

namespace {

using rt::FileManager;
using rt::data::RowId;
using rt::data::Status;

constexpr std::uint8_t reserve_mode = 1;
constexpr std::uint8_t release_mode = 3;

// A document in one administration's register.
struct Document {
  std::string file;  // the register's file name when it was reserved
  std::string kind;  // upper case
  std::int32_t number = 0;
  friend bool operator<(const Document& a, const Document& b) {
    return std::tie(a.file, a.kind, a.number) < std::tie(b.file, b.kind, b.number);
  }
};

struct Reservation {
  std::uint64_t thread = 0;  // thread_token() of the thread that holds it
  int depth = 0;             // reservations of that thread not yet released
  RowId row = 0;
};

// The reservations this process took. Entries of threads that ended stay until the document is
// reserved again or KILL runs; their holds ended with their threads' connections.
struct Register {
  std::mutex mutex;
  std::map<Document, Reservation> held;
};

Register& process_register() {
  static Register r;
  return r;
}

// Identifies the calling thread for as long as the process runs; unlike a thread id, never
// given to another thread after this one ends.
std::uint64_t thread_token() {
  static std::atomic<std::uint64_t> next{1};
  thread_local const std::uint64_t token = next.fetch_add(1);
  return token;
}

void show_refusal() {
  rt::message_service()->show({.title = "Geen toegang",
                               .text = "Dit document wordt bewerkt door een andere gebruiker of proces.",
                               .icon = rt::MessageIcon::Exclamation,
                               .buttons = rt::MessageButtons::Ok});
}

// Reads the document's row into the buffer; the table must be open.
Status find_row(FileManager& file, const Document& doc) {
  auto& iph = static_cast<IPHOLD&>(file.buffer());
  iph.clear();
  iph.PREFIX = doc.kind;
  iph.ID = doc.number;
  return file.try_fetch(iph.IDkey);
}

enum class Taken { Yes, HeldElsewhere, Failed };

// Holds the row just read or written. Failed when the store could not say (shown).
Taken hold_current(FileManager& file, RowId& row) {
  row = file.position().row;
  const Status st = file.table_store()->hold(row);
  if (st == Status::Ok) return Taken::Yes;
  if (st == Status::RecordLocked) return Taken::HeldElsewhere;
  file.report(FileManager::Operation::Read, st);
  return Taken::Failed;
}

// Takes the document's row in the register: the existing row when nobody holds it (its holder
// is gone), else a new one. Two rounds, for a row that another workstation inserts between our
// read and our insert.
Taken take_row(FileManager& file, const Document& doc, RowId& row) {
  for (int round = 0; round < 2; ++round) {
    Status st = find_row(file, doc);
    if (st == Status::Ok) return hold_current(file, row);
    if (st != Status::NoRecord) {
      file.report(FileManager::Operation::Read, st);
      return Taken::Failed;
    }
    auto& iph = static_cast<IPHOLD&>(file.buffer());
    iph.clear();
    iph.PREFIX = doc.kind;
    iph.ID = doc.number;
    st = file.try_insert();
    // Between our insert and our hold another workstation may find the row and hold it first;
    // then it is theirs, and it stays.
    if (st == Status::Ok) return hold_current(file, row);
    if (st != Status::DuplicateKey) {
      file.report(FileManager::Operation::Insert, st);
      return Taken::Failed;
    }
  }
  return Taken::HeldElsewhere;
}

// Removes the document's row provided it is still `row` and this connection holds it (or can
// hold it: a row whose holder has gone), then lets the hold go. The table must be open.
void remove_row(FileManager& file, const Document& doc, RowId row) {
  rt::data::TableStore* table = file.table_store();
  if (find_row(file, doc) == Status::Ok && file.position().row == row && table->hold(row) == Status::Ok)
    file.try_delete_record();
  table->release(row);
}

Document document(std::string_view kind, std::int32_t number) {
  return {BST::IPHOLD.get(), rt::upper(rt::rtrim(kind)), number};
}

std::uint8_t reserve(const Document& doc, bool tell = true) {
  Register& reg = process_register();
  {
    std::lock_guard lock(reg.mutex);
    auto it = reg.held.find(doc);
    if (it != reg.held.end() && it->second.thread == thread_token()) {
      ++it->second.depth;
      return 0;
    }
  }
  FileManager& file = iphold_file();
  const rt::OpenGuard use(file, ovlogic::use_reported);
  if (!use) return 1;
  RowId row = 0;
  switch (take_row(file, doc, row)) {
    case Taken::Yes: {
      std::lock_guard lock(reg.mutex);
      reg.held[doc] = {thread_token(), 1, row};
      return 0;
    }
    case Taken::HeldElsewhere:
      if (tell) show_refusal();
      return 1;
    case Taken::Failed:
      return 1;
  }
  return 1;
}

std::uint8_t release(const Document& doc) {
  Register& reg = process_register();
  RowId row = 0;
  {
    std::lock_guard lock(reg.mutex);
    auto it = reg.held.find(doc);
    if (it == reg.held.end() || it->second.thread != thread_token()) return 0;
    if (--it->second.depth > 0) return 0;
    row = it->second.row;
    reg.held.erase(it);
  }
  FileManager& file = iphold_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (use) remove_row(file, doc, row);
  return 0;
}

// The thread's reservation of `doc` that one release would end: its row, or 0.
RowId last_reservation(const Document& doc) {
  Register& reg = process_register();
  std::lock_guard lock(reg.mutex);
  auto it = reg.held.find(doc);
  if (it == reg.held.end() || it->second.thread != thread_token() || it->second.depth != 1) return 0;
  return it->second.row;
}

}  // namespace

bool release_in_transaction(std::string_view kind, std::int32_t number) {
  const Document doc = document(kind, number);
  const RowId row = last_reservation(doc);
  if (row == 0) return false;
  FileManager& file = iphold_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use || file.connection() == nullptr || !file.connection()->in_transaction()) return false;
  // The row is the one this thread inserted or took over, and it holds it: whoever changes the
  // register holds the row first, so it is still as it was and need not be read again.
  if (file.table_store()->erase(row, nullptr) != Status::Ok) return false;
  rt::Transaction::note_write(file.connection());
  return true;
}

void release_after_transaction(std::string_view kind, std::int32_t number, bool committed) {
  const Document doc = document(kind, number);
  if (!committed) {
    release(doc);
    return;
  }
  Register& reg = process_register();
  std::lock_guard lock(reg.mutex);
  auto it = reg.held.find(doc);
  if (it != reg.held.end() && it->second.thread == thread_token()) reg.held.erase(it);
}

bool reserve_in_transaction(std::string_view kind, std::int32_t number) {
  const Document doc = document(kind, number);
  Register& reg = process_register();
  {
    std::lock_guard lock(reg.mutex);
    // Another thread's entry is asked of the store below: it may have ended, and its hold too.
    if (auto it = reg.held.find(doc); it != reg.held.end() && it->second.thread == thread_token()) return false;
  }
  FileManager& file = iphold_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use || file.connection() == nullptr || !file.connection()->in_transaction()) return false;
  // The transaction holds the store's writer lock: no other workstation writes a row of the
  // register between this read and the insert.
  Status st = find_row(file, doc);
  if (st == Status::NoRecord) {
    auto& iph = static_cast<IPHOLD&>(file.buffer());
    iph.clear();
    iph.PREFIX = doc.kind;
    iph.ID = doc.number;
    st = file.try_insert();
  }
  if (st != Status::Ok) return false;
  const RowId row = file.position().row;
  // A new row is held before anyone can see it; a row found is free only when its holder went.
  if (file.table_store()->hold(row) != Status::Ok) return false;
  std::lock_guard lock(reg.mutex);
  reg.held[doc] = {thread_token(), 1, row};
  return true;
}

void reserve_after_transaction(std::string_view kind, std::int32_t number, bool committed) {
  if (committed) return;
  const Document doc = document(kind, number);
  Register& reg = process_register();
  RowId row = 0;
  {
    std::lock_guard lock(reg.mutex);
    auto it = reg.held.find(doc);
    if (it == reg.held.end() || it->second.thread != thread_token()) return;
    row = it->second.row;
    reg.held.erase(it);
  }
  FileManager& file = iphold_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (use) file.table_store()->release(row);
}

ReservationRegister::ReservationRegister() {
  // Nothing to put back: the guard only keeps the table open.
  open_.emplace(rt::OpenGuard::Table(iphold_file()), rt::OpenGuard::Options{.report = false, .keep_position = false});
}

bool reserve_quietly(std::string_view kind, std::int32_t number) {
  return reserve(document(kind, number), false) == 0;
}

void release_process_reservations() {
  Register& reg = process_register();
  std::map<Document, Reservation> held;
  {
    std::lock_guard lock(reg.mutex);
    held.swap(reg.held);
  }
  // Only the open administration's register can be reached by its file name; rows left in
  // another one are not held by anyone once this process ends, and the next reservation of
  // their document takes them over.
  const std::string file_name = BST::IPHOLD.get();
  std::vector<std::pair<Document, RowId>> rows;
  for (const auto& [doc, reservation] : held)
    if (doc.file == file_name) rows.emplace_back(doc, reservation.row);
  if (rows.empty()) return;
  FileManager& file = iphold_file();
  const rt::OpenGuard use(file, ovlogic::use_silent);
  if (!use) return;
  for (const auto& [doc, row] : rows) remove_row(file, doc, row);
}

}  // namespace ovlogic

namespace Ovlogic {

std::uint8_t UPDATEIPHOLD(std::string_view kind, std::int32_t number, std::uint8_t mode) {
  switch (mode) {
    case ovlogic::reserve_mode:
      return ovlogic::reserve(ovlogic::document(kind, number));
    case ovlogic::release_mode:
      return ovlogic::release(ovlogic::document(kind, number));
    default:
      return 0;
  }
}

}  // namespace Ovlogic
