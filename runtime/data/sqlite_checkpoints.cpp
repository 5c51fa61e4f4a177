// Checkpoints of the WAL files, off the committing threads.
//
// SQLite's automatic checkpoint runs inside the commit of whichever connection finds the log
// past 1,000 pages, and that commit then waits for the disk twice (the log, then the database
// file): every twentieth posting of a bulk run waited so, about half of the run's time. Here a
// commit that finds the log that long only hands its file over, and one thread of the process
// checkpoints it on a connection of its own. The checkpoint is PASSIVE, as SQLite's automatic
// one is: it copies what no reader still needs and waits for no reader or writer, nor they for
// it. The log starts again only through a commit's own checkpoint, which comes far less often
// (commit_hook) and keeps the log bounded.

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "runtime/core/platform.h"
#include "runtime/data/sqlite_internal.h"

namespace rt::data {

namespace {

// SQLite's own threshold: a log of about 4 MB at the usual page size.
constexpr int pages_to_checkpoint = 1000;
// While a log stays long the thread has it again every quarter of that: each of its
// checkpoints waits for the disk twice, and the fewer pages it leaves behind, the shorter the
// committing connection's own checkpoint at pages_inline.
constexpr int pages_between = pages_to_checkpoint / 4;
// Beyond this the committing connection checkpoints, as SQLite's automatic checkpoint would.
constexpr int pages_inline = 8 * pages_to_checkpoint;

struct File {
  int users = 0;          // driver connections that have the file open
  sqlite3* db = nullptr;  // the checkpointer's own, opened at the file's first checkpoint
  bool wanted = false;    // handed over and not yet taken
  int handed_at = 0;      // the log's pages when it was last handed over; 0: not since it started again
  bool busy = false;      // being checkpointed, by the thread or by a commit of its own; db is
                          // the thread's, and closing() takes it only when not busy
  bool failing = false;   // the last checkpoint failed, and said so
};

using Files = std::map<std::string, File, std::less<>>;

struct State {
  std::mutex mutex;
  std::condition_variable work;  // a file handed over, or the thread to stop
  std::condition_variable idle;  // a checkpoint ended
  Files files;  // the WAL files that driver connections have open
  std::deque<std::string> queue;  // files handed over, oldest first
  std::thread thread;
  bool started = false;
  bool stopping = false;  // the process ends: no more checkpoints here
  // A forked copy of the process: it starts no thread of its own (the copy of a process with
  // threads should not), and its commits checkpoint as SQLite's would.
  bool threadless = false;
  std::uint64_t done = 0;
};

State* new_state();

State*& current() {
  // Never destroyed: connections of threads that outlive main() still say they close.
  static State* state = new_state();
  return state;
}

void before_fork() { current()->mutex.lock(); }
void after_fork_parent() { current()->mutex.unlock(); }
// The thread and its connections stay with the parent; the copy starts afresh (the old state,
// whose mutex is locked here, is left as it is).
void after_fork_child() {
  current() = new State;
  current()->threadless = true;
}

State* new_state() {
  rt::at_fork(before_fork, after_fork_parent, after_fork_child);
  return new State;
}

void stop() {
  State& s = *current();
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.work.notify_all();
  if (s.thread.joinable()) s.thread.join();
}

// A connection of the checkpointer's own. It never writes, so it needs none of the driver's
// collations or functions.
bool open_file(const std::string& file, sqlite3*& db, std::string& why) {
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, sqlite_detail::statement_wait_ms);
    // The log is synced before a checkpoint copies it, and the file after, by this
    // connection's setting: the driver's.
    rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  }
  // A connection finds the log only when it first reads the file: a checkpoint before that
  // has nothing to do.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  db = nullptr;
  return false;
}

// False with the reason when the checkpoint failed; a checkpoint that another connection
// runs at the moment is none (the next commit hands the file over again).
bool checkpoint(const std::string& file, sqlite3*& db, std::string& why) {
  if (!db && !open_file(file, db, why)) return false;
  const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return true;
  why = sqlite3_errmsg(db);
  // Opened anew for the next one: what failed may have been the connection's.
  sqlite3_close_v2(db);
  db = nullptr;
  return false;
}

void run(State& s) {
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.work.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
    if (s.stopping) return;
    const std::string name = std::move(s.queue.front());
    s.queue.pop_front();
    const auto it = s.files.find(name);
    // Closed since, or a commit checkpoints it itself.
    if (it == s.files.end() || !it->second.wanted || it->second.busy) continue;
    File& f = it->second;  // stays while busy: closing() waits
    f.wanted = false;
    f.busy = true;
    lock.unlock();
    std::string why;
    const bool ok = checkpoint(name, f.db, why);
    lock.lock();
    f.busy = false;
    if (ok) {
      ++s.done;
      f.failing = false;
    } else if (!f.failing) {
      // Not fatal: the log keeps what the file lacks, and the next checkpoint tries again.
      // Said once until one succeeds; the file's path and SQLite's reason hold no secret.
      f.failing = true;
      std::fprintf(stderr, "ovrim: controlepunt van %s mislukt: %s\n", name.c_str(), why.c_str());
    }
    s.idle.notify_all();
  }
}

// Under the mutex: the file to the thread, which starts with the first, once for every
// pages_between that the log grew since the thread last had the file. False when there is no
// thread to take it.
bool hand_over(State& s, Files::iterator file, int pages) {
  if (s.stopping || s.threadless) return false;
  if (!s.started) {
    try {
      s.thread = std::thread([&s] { run(s); });
    } catch (const std::system_error&) {
      s.threadless = true;
      return false;
    }
    s.started = true;
    // Constructed after the thread's first start, so destroyed before what was there already:
    // the thread ends at the end of the process before any of that goes.
    static struct Stopper {
      ~Stopper() { stop(); }
    } stopper;
  }
  File& f = file->second;
  if (pages < f.handed_at) f.handed_at = 0;  // the log has started again since
  if (f.handed_at > 0 && pages < f.handed_at + pages_between) return true;
  f.handed_at = pages;
  if (!f.wanted) {
    f.wanted = true;
    s.queue.push_back(file->first);
    s.work.notify_one();
  }
  return true;
}

}  // namespace

namespace sqlite_detail::wal {

// A checkpoint copies only what was committed when it started, and the log starts again from
// its beginning only when a transaction begins with all of it copied: while one thread keeps
// writing, the checkpoints of another never get there. So once the log has grown to
// pages_inline the committing connection checkpoints it itself, as SQLite's automatic
// checkpoint would, and its next transaction starts the log again; the thread has copied most
// of it by then. A checkpoint of the thread's under way at that moment is not waited for
// (the next commit tries again) unless the log has grown to twice that. Two threads that keep
// writing to one file may still begin each transaction while the other's checkpoint runs: at
// twice pages_inline the commit's checkpoint is FULL, which holds off other writers until it
// has copied everything (readers are not held off).
int commit_hook(void*, sqlite3* db, const char* schema, int pages) {
  if (pages < pages_to_checkpoint) return SQLITE_OK;
  State& s = *current();
  std::unique_lock lock(s.mutex);
  const char* name = sqlite3_db_filename(db, schema);
  const auto it = name ? s.files.find(std::string_view(name)) : s.files.end();
  if (it != s.files.end()) {
    File& f = it->second;  // stays: this connection is one of its users
    if (pages < pages_inline && hand_over(s, it, pages)) return SQLITE_OK;
    if (f.busy) {
      if (pages < 2 * pages_inline) return SQLITE_OK;
      s.idle.wait(lock, [&] { return !f.busy; });
    }
    f.busy = true;
    f.wanted = false;
    lock.unlock();
    // The commit has been made whatever this answers: a checkpoint that fails is tried again
    // at the next.
    sqlite3_wal_checkpoint_v2(db, schema, pages < 2 * pages_inline ? SQLITE_CHECKPOINT_PASSIVE : SQLITE_CHECKPOINT_FULL,
                              nullptr, nullptr);
    lock.lock();
    f.busy = false;
    s.idle.notify_all();
    return SQLITE_OK;
  }
  lock.unlock();  // a file the driver did not say it has open: as SQLite would
  sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

void opened(const std::string& file) {
  State& s = *current();
  std::lock_guard lock(s.mutex);
  ++s.files[file].users;
}

void closing(const std::string& file) {
  State& s = *current();
  std::unique_lock lock(s.mutex);
  auto it = s.files.find(file);
  if (it == s.files.end() || --it->second.users > 0) return;
  // While this waits the file may be opened and closed again by another connection, whose
  // closing then removes it: it is looked up anew after each wake, never held across one.
  s.idle.wait(lock, [&] {
    it = s.files.find(file);
    return it == s.files.end() || !it->second.busy;
  });
  if (it == s.files.end() || it->second.users > 0) return;  // closed or opened again meanwhile
  sqlite3* db = it->second.db;
  s.files.erase(it);
  lock.unlock();
  // Not the file's last connection, since the driver's still has it: nothing to write.
  sqlite3_close_v2(db);
}

}  // namespace sqlite_detail::wal

std::uint64_t sqlite_background_checkpoints() {
  State& s = *current();
  std::lock_guard lock(s.mutex);
  return s.done;
}

}  // namespace rt::data
