#include "runtime/data/sqlite_driver.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "runtime/core/text.h"
#include "runtime/data/tests/driver_conformance.h"
#include "tests/skip.h"

namespace rt::data {
namespace {

using conformance::fresh_store_folder;
using conformance::TESTART;
using conformance::TESTGRP;
namespace fs = std::filesystem;

// Opens a database file directly, past the driver, to see what it wrote.
struct RawDb {
  explicit RawDb(const fs::path& file) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
  }
  ~RawDb() { sqlite3_close(db); }
  std::string text(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }
  sqlite3* db = nullptr;
};

}  // namespace

namespace conformance {
INSTANTIATE_TEST_SUITE_P(
    Sqlite, DriverConformance,
    ::testing::Values(StoreFactory{"sqlite", [] { return std::make_unique<SqliteStore>(fresh_store_folder()); },
                                   [](Store& first) -> std::unique_ptr<Store> {
                                     return std::make_unique<SqliteStore>(
                                         dynamic_cast<SqliteStore&>(first).folder());
                                   }}),
    store_factory_name);
}

namespace {

class SqliteDriver : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(conn().open(def, conformance::items_file, true, items), Status::Ok) << conn().last_error();
  }
  Connection& conn() { return store->connection(); }
  RowId insert(TableStore& t, std::int64_t nummer) {
    TESTART r;
    r.NUMMER = nummer;
    RowId id = 0;
    EXPECT_EQ(t.insert(r, id), Status::Ok) << conn().last_error();
    return id;
  }

  fs::path folder = fresh_store_folder();
  std::unique_ptr<SqliteStore> store = std::make_unique<SqliteStore>(folder);
  const TableDef& def = TESTART::definition();
  std::unique_ptr<TableStore> items;
};

TEST_F(SqliteDriver, FileNamesPickTheDatabaseFile) {
  std::unique_ptr<TableStore> other, groups;
  ASSERT_EQ(conn().open(def, "/002/TESTART", true, other), Status::Ok);
  ASSERT_EQ(conn().open(TESTGRP::definition(), "TESTGRP", true, groups), Status::Ok);
  insert(*items, 1);
  insert(*other, 2);
  insert(*other, 3);
  EXPECT_EQ(RawDb(folder / "001" / "ovrim.db").text("SELECT count(*) FROM TESTART"), "1");
  EXPECT_EQ(RawDb(folder / "002" / "ovrim.db").text("SELECT count(*) FROM TESTART"), "2");
  EXPECT_EQ(RawDb(folder / "ovrim.db").text("SELECT count(*) FROM TESTGRP"), "0");
  EXPECT_EQ(RawDb(folder / "001" / "ovrim.db").text("PRAGMA journal_mode"), "wal");

  // Another database file name, as a store may be configured with.
  fs::path elsewhere = fresh_store_folder();
  SqliteStore named(elsewhere, "andere.db");
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(named.connection().open(def, "TESTART", true, t), Status::Ok);
  EXPECT_TRUE(fs::exists(elsewhere / "andere.db"));
}

TEST_F(SqliteDriver, KeyOrderComesFromTheKeysIndex) {
  std::unique_ptr<TableStore> groups;
  ASSERT_EQ(conn().open(TESTGRP::definition(), "TESTGRP", true, groups), Status::Ok);
  for (int i = 1; i <= 50; ++i) insert(*items, i);
  TESTART position;
  position.NAAM = "m";
  position.GROEP = 2;
  const int nummer = conformance::field_index(def, "NUMMER"), groep = conformance::field_index(def, "GROEP");
  for (const auto& key : def.keys)
    for (bool backward : {false, true})
      for (int from : {0, 1, 2}) {  // start, at key values, after a row
        ReadSpec spec;
        spec.key = &key;
        spec.backward = backward;
        spec.from = from ? &position : nullptr;
        spec.from_row = from == 2 ? 7 : 0;
        spec.limit = 50;
        spec.conditions.push_back({0, nummer, Condition::Op::Gt, std::int64_t{3}});
        spec.conditions.push_back({0, groep, Condition::Op::Eq, std::int64_t{2}});
        spec.joins.push_back({groups.get(), 0, {groep}, {conformance::field_index(TESTGRP::definition(), "GROEP")}, true});
        std::string plan = sqlite_query_plan(*items, spec);
        std::string where = key.name + (backward ? " backward" : "") + " from " + std::to_string(from) + "\n" + plan;
        EXPECT_NE(plan.find("INDEX TESTART$" + key.name), std::string::npos) << where;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << where;
        EXPECT_NE(plan.find("SEARCH t1 USING INDEX TESTGRP$GroepKey"), std::string::npos) << where;
      }
  // Without a key order, a filled-in value of an OPT key's field is found through that key.
  ReadSpec spec;
  spec.conditions.push_back({0, nummer, Condition::Op::Eq, std::int64_t{12}});
  EXPECT_NE(sqlite_query_plan(*items, spec).find("SEARCH t0 USING INDEX TESTART$NummerKey (NUMMER=?)"),
            std::string::npos)
      << sqlite_query_plan(*items, spec);
}

// A read in a joined table's order walks that table's key in its index and each record's rows
// in the read's key, one loop inside the other, and sorts nothing: from the first record or
// after one, both ways.
TEST_F(SqliteDriver, AReadThroughAJoinedOrderSortsNothing) {
  std::unique_ptr<TableStore> groups;
  ASSERT_EQ(conn().open(TESTGRP::definition(), "TESTGRP", true, groups), Status::Ok);
  const TableDef& grp = TESTGRP::definition();
  const int groep = conformance::field_index(def, "GROEP");
  TESTGRP position;
  position.GROEP = 2;
  for (bool backward : {false, true})
    for (bool after : {false, true}) {
      ReadSpec spec;
      spec.key = def.find_key("DatumKey");
      spec.backward = backward;
      spec.limit = 20;
      spec.conditions.push_back({0, conformance::field_index(def, "NUMMER"), Condition::Op::Gt, std::int64_t{3}});
      spec.joins.push_back({groups.get(), 0, {groep}, {conformance::field_index(grp, "GROEP")}});
      spec.through = {1, grp.find_key("GroepKey"), after ? &position : nullptr, after ? 5 : 0};
      const std::string plan = sqlite_query_plan(*items, spec);
      const std::string where =
          std::string(backward ? "backward" : "forward") + (after ? " after a group" : "") + "\n" + plan;
      EXPECT_NE(plan.find("t1 USING INDEX TESTGRP$GroepKey"), std::string::npos) << where;
      EXPECT_NE(plan.find("SEARCH t0 USING INDEX TESTART$DatumKey (GROEP=?)"), std::string::npos) << where;
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << where;
    }
}

// A filter's bound beside a position's on the same component ("number > 0" and "from 3000")
// must not be where the index read starts: it would walk every row between the two. Each read
// takes about the machine's steps of a plain read from the row it finds first, whichever bound
// is the looser, in either direction, from a position or from the start.
TEST_F(SqliteDriver, AReadSeeksItsTightestBoundWhereAFilterBoundsItsComponentToo) {
  ASSERT_EQ(conn().begin(std::chrono::milliseconds(1000)), Status::Ok);
  for (int i = 1; i <= 4000; ++i) insert(*items, i);
  ASSERT_EQ(conn().commit(), Status::Ok);
  const int nummer = conformance::field_index(def, "NUMMER");
  using Op = Condition::Op;
  const auto bound = [nummer](Op op, std::int64_t v) { return Condition{0, nummer, op, v}; };
  struct Case {
    const char* what;
    bool backward;
    std::int64_t from;  // 0: from the start
    std::vector<Condition> conditions;
    std::int64_t first;  // the first number read
  };
  const Case cases[] = {
      {"forward past a filter's lower bound", false, 3000, {bound(Op::Gt, 0)}, 3000},
      {"backward past a filter's upper bound", true, 1000, {bound(Op::Lt, 4000)}, 1000},
      {"a filter tighter than the position", false, 10, {bound(Op::Ge, 3500)}, 3500},
      {"backward, a filter tighter than the position", true, 3990, {bound(Op::Le, 500), bound(Op::Gt, 0)}, 500},
      {"from the start, two lower bounds", false, 0, {bound(Op::Gt, 0), bound(Op::Ge, 3500)}, 3500},
      {"a range around the position", false, 3000, {bound(Op::Ge, 2000), bound(Op::Le, 3990)}, 3000},
  };
  const auto read = [&](bool backward, std::int64_t from, const std::vector<Condition>& conditions) {
    TESTART position;
    position.NUMMER = from;
    ReadSpec spec;
    spec.key = &def.keys[0];
    spec.backward = backward;
    spec.from = from ? &position : nullptr;
    spec.limit = 10;
    spec.conditions = conditions;
    Page page;
    const std::int64_t before = sqlite_read_steps(*items);
    EXPECT_EQ(items->read(spec, page), Status::Ok) << conn().last_error();
    EXPECT_EQ(page.count, 10);
    return std::pair{page.count > 0 ? page.rows[0]->fields()[static_cast<std::size_t>(nummer)]->get_int() : 0,
                     sqlite_read_steps(*items) - before};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [first, steps] = read(c.backward, c.from, c.conditions);
    EXPECT_EQ(first, c.first);
    const std::int64_t plain = read(c.backward, c.first, {}).second;
    EXPECT_GT(plain, 0);
    EXPECT_LE(steps, 2 * plain + 50) << "a plain read from there: " << plain;
  }
}

// A filter that bounds a component the position fixes (the periods of a card, the rows after
// one of a period's) must not become the index range of the rows after the position's with its
// values: the read would walk every row between the filter's bounds. Reading on from a row in
// the middle of a date's rows takes about the steps of a page.
TEST_F(SqliteDriver, AReadOnFromARowSeeksThePositionsValuesWhereAFilterBoundsThem) {
  ASSERT_EQ(conn().begin(std::chrono::milliseconds(1000)), Status::Ok);
  std::vector<RowId> ids;
  for (int i = 1; i <= 4000; ++i) {
    TESTART r;
    r.NUMMER = i;
    r.GROEP = 1;
    r.DATUM = 80000 + i % 4;
    r.VOLGNR = i;
    RowId id = 0;
    ASSERT_EQ(items->insert(r, id), Status::Ok) << conn().last_error();
    ids.push_back(id);
  }
  ASSERT_EQ(conn().commit(), Status::Ok);
  const int groep = conformance::field_index(def, "GROEP"), datum = conformance::field_index(def, "DATUM");
  using Op = Condition::Op;
  const std::vector<Condition> filter = {{0, groep, Op::Eq, std::int64_t{1}},
                                         {0, datum, Op::Ge, std::int64_t{80000}},
                                         {0, datum, Op::Le, std::int64_t{80003}}};
  // Number 2001 has date 80001, with 500 rows of that date on either side of it.
  TESTART position;
  position.GROEP = 1;
  position.DATUM = 80001;
  const auto read = [&](bool backward, const std::vector<Condition>& conditions) {
    ReadSpec spec;
    spec.key = def.find_key("DatumKey");
    spec.backward = backward;
    spec.from = &position;
    spec.from_row = ids[2000];
    spec.inclusive = false;
    spec.limit = 10;
    spec.conditions = conditions;
    Page page;
    const std::int64_t before = sqlite_read_steps(*items);
    EXPECT_EQ(items->read(spec, page), Status::Ok) << conn().last_error();
    EXPECT_EQ(page.count, 10);
    return std::pair{page.count > 0 ? page.ids[0] : 0, sqlite_read_steps(*items) - before};
  };
  for (const bool backward : {false, true}) {
    SCOPED_TRACE(backward);
    const auto [first, steps] = read(backward, filter);
    EXPECT_EQ(first, backward ? ids[1996] : ids[2004]);
    const std::int64_t plain = read(backward, {filter[0]}).second;
    EXPECT_LE(steps, 2 * plain + 50) << "a plain read from there: " << plain;
  }
}

// What the stock sqlite3 shell says of a database file: `PRAGMA integrity_check`, its output
// and error output. Empty when there is no shell on this machine.
std::string shell_check(const fs::path& file) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) return {};
  const std::string command = "sqlite3 '" + file.string() + "' 'PRAGMA integrity_check' 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// Keys hold sort forms in columns of their own: nothing of the program is needed to read a
// file and check its indexes. A file whose NOCASE index still names the collation the
// program used to register is brought to that form when its table opens.
TEST_F(SqliteDriver, TheStockShellReadsAndChecksEveryFile) {
  const fs::path file = folder / "001" / "ovrim.db";
  std::int64_t nummer = 0;
  for (const char* naam : {"Zeeman", "élan", "Appel", "eend", "Ëlla", "çava", "", "Über"}) {
    TESTART r;
    r.NAAM = naam;
    r.NUMMER = ++nummer;
    RowId id = 0;
    ASSERT_EQ(items->insert(r, id), Status::Ok) << naam << ": " << conn().last_error();
  }
  items.reset();
  store.reset();
  const std::string first = shell_check(file);
  if (first.empty()) OVTEST_SKIP_MISSING("no sqlite3 shell (Debian package sqlite3, tools/packages.sh)");
  EXPECT_EQ(first, "ok\n");

  // As an earlier version left the file: the NOCASE index on the text with its collation,
  // no definitions kept.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_create_collation(db, "OVNOCASE", SQLITE_UTF8, nullptr, [](void*, int na, const void* a, int nb, const void* b) {
      return rt::compare_nocase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                                std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
    });
    for (const char* sql : {"DROP INDEX \"TESTART$NaamKey\"",
                            "CREATE UNIQUE INDEX \"TESTART$NaamKey\" ON \"TESTART\" (\"NAAM\" COLLATE OVNOCASE) "
                            "WHERE (\"NAAM\" <> '')",
                            "UPDATE TESTART SET _sort_NAAM = x''", "DROP TABLE _ovrim_tables"})
      EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  EXPECT_NE(shell_check(file).find("no such collation sequence"), std::string::npos);

  store = std::make_unique<SqliteStore>(folder);
  ASSERT_EQ(conn().open(def, conformance::items_file, true, items), Status::Ok) << conn().last_error();
  ReadSpec spec;
  spec.key = def.find_key("NaamKey");
  spec.limit = 20;
  Page page;
  ASSERT_EQ(items->read(spec, page), Status::Ok);
  std::vector<std::string> names;
  for (int i = 0; i < page.count; ++i) names.emplace_back(static_cast<TESTART&>(*page.rows[static_cast<std::size_t>(i)]).NAAM.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Appel", "çava", "eend", "élan", "Ëlla", "Über", "Zeeman"}));
  items.reset();
  store.reset();
  EXPECT_EQ(shell_check(file), "ok\n");
}

TEST_F(SqliteDriver, OneConnectionReachesMoreFoldersThanCanBeAttachedAtOnce) {
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 15; ++i) {
      std::unique_ptr<TableStore> t;
      ASSERT_EQ(conn().open(def, "\\M" + std::to_string(i) + "\\TESTART", true, t), Status::Ok)
          << i << ": " << conn().last_error();
      insert(*t, round + 1);
      std::int64_t n = 0;
      ASSERT_EQ(t->count(n), Status::Ok);
      EXPECT_EQ(n, round + 1);
    }
}

// Descriptors of this process open on files whose path starts with `prefix`.
int open_descriptors(const std::string& prefix) {
  int n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code unreadable;
    if (fs::read_symlink(entry.path(), unreadable).string().starts_with(prefix)) ++n;
  }
  return n;
}

// Each commit a transaction of its own, as a bulk run writes.
void insert_committed(Connection& c, TableStore& t, std::int64_t first, int rows) {
  for (std::int64_t nummer = first; nummer < first + rows; ++nummer) {
    ASSERT_EQ(c.begin(std::chrono::seconds(60)), Status::Ok) << c.last_error();
    TESTART r;
    r.NUMMER = nummer;
    r.NAAM = "artikel " + std::to_string(nummer);
    r.GROEP = static_cast<std::int16_t>(nummer % 7);
    r.VOLGNR = nummer;
    RowId id = 0;
    ASSERT_EQ(t.insert(r, id), Status::Ok) << c.last_error();
    ASSERT_EQ(c.commit(), Status::Ok) << c.last_error();
  }
}

// The commits hand their file's log to the process's checkpointing thread, which opens a
// connection of its own to it; two threads committing at once lose no row, and the log (whose
// file never shrinks) stays within the bound that the commits keep when that thread falls
// behind: 16,000 pages, a fraction of what they wrote.
TEST_F(SqliteDriver, CommitsFromTwoThreadsWhileTheLogIsCheckpointedBesideThem) {
  const fs::path file = fs::canonical(folder) / "001" / "ovrim.db";
  const std::string log = file.string() + "-wal";
  constexpr int rows = 4000;
  auto writer = [&](std::int64_t first) {
    std::unique_ptr<TableStore> t;
    ASSERT_EQ(store->connection().open(def, conformance::items_file, false, t), Status::Ok);
    insert_committed(store->connection(), *t, first, rows);
  };
  std::thread other(writer, 1'000'000);
  writer(1);
  other.join();
  // The checkpointing thread's descriptor on the log besides those of the two writers: by now
  // its connection has been opened, or will be once it gets to the file.
  for (int wait = 0; wait < 600 && open_descriptors(log) < 2; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(open_descriptors(log), 2);
  std::int64_t n = 0;
  ASSERT_EQ(items->count(n), Status::Ok);
  EXPECT_EQ(n, 2 * rows);
  const auto page_size = std::stoll(RawDb(file).text("PRAGMA page_size"));
  EXPECT_LE(static_cast<std::int64_t>(fs::file_size(log)), (16'000 + 100) * (page_size + 24) + 32);
}

// The checkpointing thread lets go of a file before the driver's last connection to it
// closes, so that this close still checkpoints the file and removes its log, and nothing of
// the file is left open.
TEST_F(SqliteDriver, TheLastCloseStillCheckpointsTheFileAndRemovesItsLog) {
  const fs::path file = fs::canonical(folder) / "001" / "ovrim.db";
  const std::string log = file.string() + "-wal";
  int rows = 0;
  for (int wait = 0; wait < 600 && open_descriptors(log) < 2; ++wait) {
    if (rows < 3000) {
      insert_committed(conn(), *items, rows + 1, 500);
      rows += 500;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_GE(open_descriptors(log), 2) << "the checkpointing thread never took the file";
  items.reset();
  store.reset();
  EXPECT_FALSE(fs::exists(log));
  EXPECT_EQ(open_descriptors(file.parent_path().string()), 0);
  EXPECT_EQ(RawDb(file).text("SELECT count(*) FROM TESTART"), std::to_string(rows));
}

// Holds between processes. The other process is this test program again, started with the
// store's folder in OVRIM_HOLD_PEER: it then runs only the peer below, which takes orders on
// its standard input ("hold N", "release N") and answers each with one line.

constexpr const char* peer_variable = "OVRIM_HOLD_PEER";

TEST(SqliteHoldPeer, ServesOrdersOfAnotherProcess) {
  const char* folder = std::getenv(peer_variable);
  if (!folder) GTEST_SKIP() << "the other side of the holds between processes";
  SqliteStore store{fs::path(folder)};
  std::unique_ptr<TableStore> items;
  ASSERT_EQ(store.connection().open(TESTART::definition(), conformance::items_file, false, items),
            Status::Ok);
  std::string order;
  RowId id = 0;
  while (std::cin >> order >> id) {
    if (order == "hold" || order == "probe") {
      Status s = order == "hold" ? items->hold(id) : items->held_elsewhere(id);
      std::cout << (s == Status::Ok ? "ok" : s == Status::RecordLocked ? "locked" : "fault") << std::endl;
    } else {
      items->release(id);
      std::cout << "released" << std::endl;
    }
  }
}

class Peer {
public:
  explicit Peer(const fs::path& folder) {
    // A peer that died early must fail the test, not end it by a write to its closed pipe.
    ::signal(SIGPIPE, SIG_IGN);
    int to[2], from[2];
    if (::pipe(to) != 0 || ::pipe(from) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to[0], 0);
      ::dup2(from[1], 1);
      ::close(to[1]);
      ::close(from[0]);
      ::setenv(peer_variable, folder.c_str(), 1);
      ::execl("/proc/self/exe", "peer", "--gtest_filter=SqliteHoldPeer.*", nullptr);
      ::_exit(127);
    }
    ::close(to[0]);
    ::close(from[1]);
    orders_ = ::fdopen(to[1], "w");
    answers_ = ::fdopen(from[0], "r");
  }
  ~Peer() {
    if (orders_) std::fclose(orders_);
    if (answers_) std::fclose(answers_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  // The peer's answer to one order; empty when it is gone. The answer is the last line it
  // writes before reading on, so test output of its own is passed over.
  std::string ask(const std::string& order, RowId id) {
    if (!orders_ || !answers_) return {};
    std::fprintf(orders_, "%s %lld\n", order.c_str(), static_cast<long long>(id));
    std::fflush(orders_);
    char line[256];
    while (std::fgets(line, sizeof line, answers_)) {
      std::string answer(line);
      while (!answer.empty() && answer.back() == '\n') answer.pop_back();
      if (answer == "ok" || answer == "locked" || answer == "fault" || answer == "released")
        return answer;
    }
    return {};
  }
  void kill_hard() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

private:
  pid_t pid_ = -1;
  std::FILE* orders_ = nullptr;
  std::FILE* answers_ = nullptr;
};

TEST_F(SqliteDriver, HoldsAreExclusiveBetweenProcesses) {
  RowId id = insert(*items, 1), other = insert(*items, 2);
  Peer peer(folder);

  EXPECT_EQ(peer.ask("probe", id), "ok");
  ASSERT_EQ(peer.ask("hold", id), "ok");
  EXPECT_EQ(items->held_elsewhere(id), Status::RecordLocked);
  EXPECT_EQ(items->held_elsewhere(other), Status::Ok);
  EXPECT_EQ(items->hold(id), Status::RecordLocked);
  EXPECT_EQ(items->hold(other), Status::Ok);
  EXPECT_EQ(peer.ask("hold", other), "locked");
  EXPECT_EQ(peer.ask("release", id), "released");
  EXPECT_EQ(items->hold(id), Status::Ok);
  EXPECT_EQ(peer.ask("probe", id), "locked");
  EXPECT_EQ(peer.ask("hold", id), "locked");

  // Let go by a release, or by the end of the thread that held it: free for the peer.
  items->release(other);
  EXPECT_EQ(peer.ask("hold", other), "ok");
  items->release(id);
  std::thread([&] {
    std::unique_ptr<TableStore> mine;
    ASSERT_EQ(store->connection().open(def, conformance::items_file, false, mine), Status::Ok);
    EXPECT_EQ(mine->hold(id), Status::Ok);
    EXPECT_EQ(peer.ask("hold", id), "locked");
  }).join();
  EXPECT_EQ(peer.ask("hold", id), "ok");
  EXPECT_EQ(peer.ask("hold", id), "ok");  // holding again is no conflict

  // A process that dies leaves no hold behind.
  EXPECT_EQ(items->held_elsewhere(id), Status::RecordLocked);
  peer.kill_hard();
  EXPECT_EQ(items->held_elsewhere(id), Status::Ok);
  EXPECT_EQ(items->hold(id), Status::Ok);
  EXPECT_EQ(items->hold(other), Status::Ok);
}

}  // namespace
}  // namespace rt::data

namespace rt::data {
namespace {

constexpr const char* upgrade_peer_variable = "OVRIM_UPGRADE_PEER";

// The other side of the test below, run as a process of its own: the later program opens the
// items table in the folder of OVRIM_UPGRADE_PEER, which brings it to its definition, and
// stores a row.
TEST(SqliteUpgradePeer, OpensTheItemsAsALaterVersion) {
  const char* folder = std::getenv(upgrade_peer_variable);
  if (!folder) GTEST_SKIP() << "the later program of the upgrade between processes";
  SqliteStore store{fs::path(folder)};
  std::unique_ptr<TableStore> items;
  ASSERT_EQ(store.connection().open(conformance::TESTART_LATER::definition(), conformance::items_file, false, items), Status::Ok)
      << store.connection().last_error();
  conformance::TESTART_LATER r;
  r.NUMMER = 99;
  r.LAND = "NL";
  RowId id = 0;
  ASSERT_EQ(items->insert(r, id), Status::Ok) << store.connection().last_error();
}

// A program with the table open while a later version in another process changes it writes
// with its old column list no more.
TEST_F(SqliteDriver, AProgramStopsWritingWhenALaterOneInAnotherProcessChangedTheTable) {
  insert(*items, 1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv(upgrade_peer_variable, folder.c_str(), 1);
    ::execl("/proc/self/exe", "peer", "--gtest_filter=SqliteUpgradePeer.*", nullptr);
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  TESTART r;
  r.NUMMER = 2;
  RowId id = 0;
  EXPECT_EQ(items->insert(r, id), Status::StoreError);
  EXPECT_NE(conn().last_error().find("Werk het programma bij"), std::string::npos) << conn().last_error();
  std::int64_t n = 0;
  ASSERT_EQ(items->count(n), Status::Ok);
  EXPECT_EQ(n, 2);
}

}  // namespace
}  // namespace rt::data
