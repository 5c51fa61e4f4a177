// Holds under load on the data server: several programs (processes) with many windows
// (threads) each, every window holding a document of its own from start to end and working on
// it (reading it and others, changing it in a transaction, trying another window's document,
// which is refused at once), as an office of workstations with open orders and invoices does.
// It counts failures that say every server connection is in use, other failures, and
// operations that waited over a second, and gives the worst wait of each kind of operation and
// the most server connections the programs had at once. At the end each document's counter
// must equal the changes its window made.
//
//   OVRIM_BENCH_PG="host=... port=... user=... password=... dbname=..."
//   bench_holds [--programs 8] [--windows 20] [--seconds 30] [--think 10] [--no-holds]
//
// --think is a window's pause between two rounds of its work, in ms; --no-holds does the same
// work without any hold, so that what a hold adds to a wait shows.
//
// The tables go to a schema of their own, dropped at the end. Meant for a server with its
// default max_connections (100).
//
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h) makes it 2 programs x 4 windows for 2 s unless the
// options say otherwise; such a run fails on a failure or a lost change, not on a slow hold or
// read, which a busy machine makes.

#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/data/pg_driver.h"
#include "tests/bench_size.h"

namespace rt::bench {
namespace {

using data::Status;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct HOLDDOC : Table<HOLDDOC> {
  static TableInfo info() {
    TableInfo i;
    i.label = "HOLDDOC";
    i.prefix = "HLD";
    i.display_name = "Holddoc";
    i.file_name = [] { return std::string("\\001\\HOLDDOC"); };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<30> NAAM{this, "NAAM"};
  Long TELLER{this, "TELLER"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

struct Options {
  int programs = ovtest::bench_size(8, 2);
  int windows = ovtest::bench_size(20, 4);
  int seconds = ovtest::bench_size(30, 2);
  int think_ms = 10;  // between two rounds of a window's work
  bool holds = true;  // false: the same work without holds, to tell their share of a wait
};

Options parse(int argc, char** argv) {
  Options o;
  auto number = [](const char* s, int most) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < 1 || v > most) fail(std::string("not a number from 1 to ") + std::to_string(most) + ": " + s);
    return static_cast<int>(v);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (i + 1 < argc && a == "--programs") o.programs = number(argv[++i], 64);
    else if (i + 1 < argc && a == "--windows") o.windows = number(argv[++i], 200);
    else if (i + 1 < argc && a == "--seconds") o.seconds = number(argv[++i], 3600);
    else if (i + 1 < argc && a == "--think") o.think_ms = number(argv[++i], 10000);
    else if (a == "--no-holds") o.holds = false;
    else fail("usage: bench_holds [--programs N] [--windows N] [--seconds N] [--think MS] [--no-holds]");
  }
  return o;
}

// What the windows of one program counted; written by the program to its parent as one line.
struct Tally {
  long operations = 0;
  long pool_full = 0;  // "... verbindingen met de gegevensserver zijn in gebruik"
  long other_failures = 0;
  long slow = 0;       // operations over a second
  long changes = 0;
  // Opening (the table and the document, with the program's first connections) is timed apart
  // from the work that follows.
  double worst_open_ms = 0, worst_hold_ms = 0, worst_read_ms = 0, worst_change_ms = 0;

  void add(const Tally& t) {
    operations += t.operations;
    pool_full += t.pool_full;
    other_failures += t.other_failures;
    slow += t.slow;
    changes += t.changes;
    worst_open_ms = std::max(worst_open_ms, t.worst_open_ms);
    worst_hold_ms = std::max(worst_hold_ms, t.worst_hold_ms);
    worst_read_ms = std::max(worst_read_ms, t.worst_read_ms);
    worst_change_ms = std::max(worst_change_ms, t.worst_change_ms);
  }
};

// One window: works until the deadline on document `doc` (rows 1 .. documents).
// The work starts at `start`, when every window has had the time to open its document.
Tally window(data::Store& store, int doc, int documents, const Options& o, Clock::time_point start,
             Clock::time_point until, std::uint64_t seed) {
  const bool holds = o.holds;
  Tally t;
  std::mt19937_64 random(seed);
  data::Connection& c = store.connection();
  std::unique_ptr<data::TableStore> table;
  auto failed = [&](Status s) {
    if (s == Status::Ok) return false;
    if (c.last_error().find("verbindingen met de gegevensserver zijn in gebruik") != std::string::npos) ++t.pool_full;
    else ++t.other_failures;
    return true;
  };
  auto timed = [&](double& worst, auto work) {
    const auto start = Clock::now();
    const Status s = work();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    worst = std::max(worst, ms);
    if (&worst == &t.worst_open_ms) return s;
    ++t.operations;
    if (ms > 1000) ++t.slow;
    return s;
  };
  if (failed(timed(t.worst_open_ms, [&] { return c.open(HOLDDOC::definition(), HOLDDOC::info().file_name(), false, table); })))
    return t;
  const data::RowId mine = doc;  // rows were inserted in order, the row id is the number
  if (holds && failed(timed(t.worst_open_ms, [&] { return table->hold(mine); }))) return t;
  std::this_thread::sleep_until(start);
  for (int round = 0; Clock::now() < until; ++round) {
    HOLDDOC r;
    failed(timed(t.worst_read_ms, [&] { return table->get(mine, r); }));
    const auto other = static_cast<data::RowId>(1 + random() % static_cast<std::uint64_t>(documents));
    failed(timed(t.worst_read_ms, [&] { return table->get(other, r); }));
    // Another window's document is refused at once: that window has it open.
    if (holds && other != mine) {
      const Status s = timed(t.worst_hold_ms, [&] { return table->hold(other); });
      if (s == Status::Ok) {
        ++t.other_failures;  // two windows would have one document
        table->release(other);
      } else if (s != Status::RecordLocked) {
        failed(s);
      }
    }
    if (round % 4 == 0) {
      const Status s = timed(t.worst_change_ms, [&] {
        if (Status b = c.begin(10s); b != Status::Ok) return b;
        HOLDDOC change;
        Status w = table->get(mine, change);
        if (w == Status::Ok) {
          change.TELLER = static_cast<std::int64_t>(change.TELLER) + 1;
          w = table->update(mine, change, nullptr);
        }
        if (w != Status::Ok) {
          c.rollback();
          return w;
        }
        return c.commit();
      });
      if (!failed(s)) ++t.changes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(o.think_ms));
  }
  // Kept until every window has ended its last round.
  std::this_thread::sleep_until(until + 2s);
  if (holds) table->release(mine);
  return t;
}

// One program: its windows on threads of their own, the tally written to `out`.
void program(const data::PgConfig& config, int index, const Options& o, Clock::time_point start,
             Clock::time_point until, int out) {
  data::PgStore store(config);
  std::vector<Tally> tallies(static_cast<std::size_t>(o.windows));
  std::vector<std::thread> threads;
  const int documents = o.programs * o.windows;
  for (int w = 0; w < o.windows; ++w)
    threads.emplace_back([&, w] {
      tallies[static_cast<std::size_t>(w)] =
          window(store, index * o.windows + w + 1, documents, o, start, until, static_cast<std::uint64_t>(index * 1000 + w));
    });
  for (auto& t : threads) t.join();
  Tally all;
  for (const Tally& t : tallies) all.add(t);
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%ld %ld %ld %ld %ld %.3f %.3f %.3f %.3f\n", all.operations,
                              all.pool_full, all.other_failures, all.slow, all.changes, all.worst_open_ms, all.worst_hold_ms,
                              all.worst_read_ms, all.worst_change_ms);
  if (::write(out, line, static_cast<std::size_t>(n)) != n) std::perror("bench_holds: write");
}

int run(const Options& o) {
  const char* conninfo = std::getenv("OVRIM_BENCH_PG");
  if (!conninfo || !*conninfo) fail("bench_holds needs OVRIM_BENCH_PG, a libpq connection string");
  data::PgConfig config;
  std::string why;
  if (!data::parse_pg_conninfo(conninfo, config, why)) fail("OVRIM_BENCH_PG cannot be read: " + why);
  std::random_device rd;
  config.schema = "ovholds" + std::to_string(rd() % 1000000);
  const int documents = o.programs * o.windows;
  {
    data::PgStore store(config);
    data::Connection& c = store.connection();
    std::unique_ptr<data::TableStore> table;
    if (c.open(HOLDDOC::definition(), HOLDDOC::info().file_name(), true, table) != Status::Ok ||
        c.begin(10s) != Status::Ok)
      fail("the table cannot be made: " + c.last_error());
    for (int d = 1; d <= documents; ++d) {
      HOLDDOC r;
      r.NUMMER = d;
      r.NAAM = "document " + std::to_string(d);
      data::RowId id = 0;
      if (table->insert(r, id) != Status::Ok || id != d) fail("document " + std::to_string(d) + ": " + c.last_error());
    }
    if (c.commit() != Status::Ok) fail("the documents cannot be stored: " + c.last_error());
  }

  std::fflush(nullptr);
  // The windows' time to open their documents before the work starts.
  const auto start = Clock::now() + (ovtest::bench_small() ? 1s : 5s);
  const auto until = start + std::chrono::seconds(o.seconds);
  std::vector<pid_t> pids;
  std::vector<int> pipes;
  for (int p = 0; p < o.programs; ++p) {
    int fds[2];
    if (::pipe(fds) != 0) fail("no pipe");
    const pid_t pid = ::fork();
    if (pid < 0) fail("no fork");
    if (pid == 0) {
      ::close(fds[0]);
      program(config, p, o, start, until, fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    pids.push_back(pid);
    pipes.push_back(fds[0]);
  }
  PGconn* watch = PQconnectdb(conninfo);
  if (PQstatus(watch) != CONNECTION_OK) fail("no connection to watch the server's sessions");
  PQsetNoticeProcessor(watch, [](void*, const char*) {}, nullptr);
  const std::string pattern = "ovrim " + config.schema + "%";
  const char* params[1] = {pattern.c_str()};
  int most = 0;
  while (Clock::now() < until + 3s) {
    PGresult* r = PQexecParams(watch, "SELECT count(*) FROM pg_stat_activity WHERE application_name LIKE $1", 1,
                               nullptr, params, nullptr, nullptr, 0);
    if (PQresultStatus(r) == PGRES_TUPLES_OK) most = std::max(most, std::atoi(PQgetvalue(r, 0, 0)));
    PQclear(r);
    std::this_thread::sleep_for(100ms);
  }
  Tally all;
  int broken = 0;
  for (std::size_t p = 0; p < pids.size(); ++p) {
    std::string line;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipes[p], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<std::size_t>(n));
    ::close(pipes[p]);
    int status = 0;
    ::waitpid(pids[p], &status, 0);
    Tally t;
    if (std::sscanf(line.c_str(), "%ld %ld %ld %ld %ld %lf %lf %lf %lf", &t.operations, &t.pool_full,
                    &t.other_failures, &t.slow, &t.changes, &t.worst_open_ms, &t.worst_hold_ms, &t.worst_read_ms,
                    &t.worst_change_ms) != 9 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ++broken;
    all.add(t);
  }

  // Every change a window counted is in its document, and no other.
  long counted = -1;
  const std::string sum = "SELECT sum(\"TELLER\") FROM \"" + config.schema + "_001\".holddoc";
  if (PGresult* r = PQexec(watch, sum.c_str()); PQresultStatus(r) == PGRES_TUPLES_OK) {
    counted = std::atol(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  for (const std::string& schema : {config.schema, config.schema + "_001"})
    PQclear(PQexec(watch, ("DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE").c_str()));
  PQfinish(watch);

  std::printf("%d programs x %d windows, %d s, %d ms between rounds, %s, on %s\n", o.programs, o.windows,
              o.seconds, o.think_ms, o.holds ? "each window holding its document" : "without holds", data::describe(config).c_str());
  std::printf("  operations                 %ld\n", all.operations);
  std::printf("  \"in gebruik\" failures      %ld\n", all.pool_full);
  std::printf("  other failures             %ld\n", all.other_failures);
  std::printf("  operations over 1 s        %ld (after opening)\n", all.slow);
  std::printf("  worst opening              %.1f ms\n", all.worst_open_ms);
  std::printf("  worst hold                 %.1f ms\n", all.worst_hold_ms);
  std::printf("  worst read                 %.1f ms\n", all.worst_read_ms);
  std::printf("  worst change (transaction) %.1f ms\n", all.worst_change_ms);
  std::printf("  server connections at most %d\n", most);
  std::printf("  changes counted / stored   %ld / %ld\n", all.changes, counted);
  // A change waits for the writers before it (the store's writer lock), holds or none: what a
  // hold could make wait are the holds and the reads (for a connection of the pool).
  const bool sound = broken == 0 && all.pool_full == 0 && all.other_failures == 0 && counted == all.changes;
  const bool met = sound && all.worst_hold_ms < 1000 && all.worst_read_ms < 1000;
  std::printf("  aim (no failure, no hold or read over 1 s, every change stored): %s\n", met ? "met" : "NOT met");
  return (ovtest::bench_small() ? sound : met) ? 0 : 1;
}

}  // namespace
}  // namespace rt::bench

int main(int argc, char** argv) {
  try {
    return rt::bench::run(rt::bench::parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_holds: %s\n", e.what());
    return 2;
  }
}
