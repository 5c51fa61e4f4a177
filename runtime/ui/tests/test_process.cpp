#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ui/desktop.h"
#include "runtime/ui/process_manager.h"
#include "tests/code_table.h"
#include "tests/wait.h"

namespace rt::ui {
namespace {

using fixture::CodeTableTest;
using fixture::Tables;

// A table with a numeric key, for progress by number steps.
struct STAP : Table<STAP> {
  static TableInfo info() {
    TableInfo i;
    i.label = "STAP";
    i.prefix = "STP";
    i.display_name = "Stap";
    i.file_name = [] { return std::string("\\001\\STP001"); };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

// What a run did, gathered on the procedure's thread.
struct RunLog {
  std::vector<std::string> rows;  // each row's key and the percentage shown as it came
  std::string caption;            // the window's caption during the run
  ProcessManager::Outcome outcome = ProcessManager::Outcome::Running;
  Response response = Response::None;
  std::int64_t processed = 0;
  int percent = -1;
  std::string buffer;  // the key in the table's buffer after the run
};

// A process whose rows a test watches; `on_row` may act on the manager after each row.
struct Watched : ProcessManager {
  Watched(Window& w, View& v, FileManager& f, std::function<std::string()> key)
      : ProcessManager(w, "ReportCode", v, f), key_(std::move(key)) {}

  Next take_record() override {
    log.rows.push_back(key_() + " " + window().control(window().id_of(progress_percent_name)).text);
    if (log.caption.empty()) log.caption = window().caption();
    return on_row ? on_row(*this) : Next::Default;
  }
  std::string caption_prefix() override { return prefix; }

  RunLog finish() {
    log.response = run();
    log.outcome = outcome();
    log.processed = rows_processed();
    log.percent = percent();
    log.buffer = key_();
    return log;
  }

  RunLog log;
  std::string prefix;
  std::function<Next(Watched&)> on_row;

private:
  std::function<std::string()> key_;
};

// The screen is polled (the process shows its progress between ticks, when nothing waits for
// the driver).
using ovtest::eventually;

class Process : public CodeTableTest {
protected:
  // The code table in the order of `key` (0: no progress key, counted rows), one row a tick.
  testing::Run<RunLog> report(const std::string& key, std::function<Next(Watched&)> on_row = {},
                              int rows_per_cycle = 1) {
    return driver_->start("ReportCode", [key, on_row, rows_per_cycle] {
      Tables t;
      View view(t.access);
      view.order(key == "NaamKey" ? &t.TST.NaamKey : &t.TST.CodeKey);
      Window w(progress_window_spec("codes", "Afdrukken annuleren"));
      Watched p(w, view, t.access, [&] { return t.TST.CODE.str(); });
      if (!key.empty()) p.set_progress_key(key == "NaamKey" ? t.TST.NaamKey : t.TST.CodeKey);
      p.set_timer(1);
      p.set_rows_per_cycle(rows_per_cycle);
      p.prefix = "Afdrukken ";
      p.on_row = on_row;
      return p.finish();
    });
  }
};

TEST_F(Process, RowsComeInKeyOrderAndTheProgressFollowsTheKeyOrTheRowCount) {
  seed({{"E", "X", 5, 0}, {"A", "X", 1, 0}, {"C", "X", 3, 0}, {"B", "X", 2, 0}, {"D", "X", 4, 0}});
  struct Case {
    const char* key;
    std::vector<std::string> rows;
    int rows_per_cycle = 1;
  };
  // By the code's letters A..E, by the code where the names are all alike, and by count; the
  // bar shows between cycles, where two rows a cycle put it at the second one's place.
  const std::vector<std::string> by_value = {"A 0%", "B 0%", "C 25%", "D 50%", "E 75%"};
  for (const Case& c : {Case{"CodeKey", by_value}, Case{"NaamKey", by_value},
                        Case{"", {"A 0%", "B 20%", "C 40%", "D 60%", "E 80%"}},
                        Case{"CodeKey", {"A 0%", "B 0%", "C 25%", "D 25%", "E 75%"}, 2},
                        Case{"", {"A 0%", "B 0%", "C 40%", "D 40%", "E 80%"}, 2}}) {
    const RunLog log = report(c.key, {}, c.rows_per_cycle).result();
    EXPECT_EQ(log.rows, c.rows) << c.key;
    EXPECT_EQ(log.outcome, ProcessManager::Outcome::Completed) << c.key;
    EXPECT_EQ(log.response, Response::Completed) << c.key;
    EXPECT_EQ(log.processed, 5) << c.key;
    EXPECT_EQ(log.percent, 100) << c.key;
    EXPECT_EQ(log.caption, "Afdrukken codes") << c.key;
    EXPECT_EQ(log.buffer, "E") << c.key;  // the buffer holds the last row read
  }
}

// In the program a run reads its first row as its window shows; only the driver holds it a
// tick. With a timer of a minute, a run that waited for its first tick would not end within
// the driver's patience.
TEST_F(Process, ARunStartsAtOnceWithoutWaitingForItsFirstTick) {
  seed({{"A", "X", 1, 0}, {"B", "X", 2, 0}});
  ProcessManager::set_first_tick_waits(false);
  struct Held {  // as the driver has it, whatever happens below
    ~Held() { ProcessManager::set_first_tick_waits(true); }
  } held;
  auto run = driver_->start("ReportCode", [] {
    Tables t;
    View view(t.access);
    view.order(&t.TST.CodeKey);
    Window w(progress_window_spec("codes", "Afdrukken annuleren"));
    Watched p(w, view, t.access, [&] { return t.TST.CODE.str(); });
    p.set_timer(6000);
    return p.finish();
  });
  const RunLog log = run.result();
  EXPECT_EQ(log.processed, 2);
  EXPECT_EQ(log.outcome, ProcessManager::Outcome::Completed);
}

TEST_F(Process, NumberStepsFollowTheValueNotTheCount) {
  static std::once_flag once;
  std::call_once(once, [] { Dictionary::instance().add(STAP::definition()); });
  {
    STAP stp;
    FileManager access(stp);
    ASSERT_EQ(access.open(), Severity::Benign);
    for (int n : {110, 10, 60, 20}) {
      stp.NUMMER = n;
      ASSERT_EQ(access.insert(), Severity::Benign);
    }
    access.close();
  }
  auto run = driver_->start("ReportStap", [] {
    STAP stp;
    FileManager access(stp);
    View view(access);
    view.order(&stp.NummerKey);
    Window w(progress_window_spec("stappen", "Afdrukken annuleren"));
    Watched p(w, view, access, [&] { return std::to_string(stp.NUMMER.value()); });
    p.set_progress_key(stp.NummerKey);
    p.set_timer(1);
    p.set_rows_per_cycle(1);
    return p.finish();
  });
  const RunLog log = run.result();
  EXPECT_EQ(log.rows, (std::vector<std::string>{"10 0%", "20 0%", "60 10%", "110 50%"}));
  EXPECT_EQ(log.percent, 100);
}

TEST_F(Process, CancelStopsTheReadingAndKeepsTheRowsDone) {
  seed({{"A", "a", 1, 0}, {"B", "b", 2, 0}, {"C", "c", 3, 0}, {"D", "d", 4, 0}, {"E", "e", 5, 0}, {"F", "f", 6, 0}});
  // After the third row the ticks stop, so that the test presses "Annuleren" right there.
  auto run = report("", [](Watched& p) {
    if (p.rows_processed() == 3) p.window().set_timer(0);
    return Next::Default;
  });
  testing::Screen s = run.screen();
  EXPECT_EQ(s.text(progress_cancel_name), "Annuleren");
  EXPECT_EQ(s.tooltip(progress_cancel_name), "Afdrukken annuleren");
  ASSERT_TRUE(eventually([&] { return s.text(progress_percent_name) == "50%"; }))
      << s.text(progress_percent_name);
  EXPECT_EQ(s.value(progress_bar_name), "50");
  s.press(progress_cancel_name);

  const RunLog log = run.result();
  EXPECT_EQ(log.rows, (std::vector<std::string>{"A 0%", "B 16%", "C 33%"}));
  EXPECT_EQ(log.outcome, ProcessManager::Outcome::Cancelled);
  EXPECT_EQ(log.response, Response::Cancelled);
  EXPECT_EQ(log.processed, 3);
  EXPECT_EQ(log.buffer, "C");
}

TEST_F(Process, ARowThatAsksToStopEndsTheRunLikeCancel) {
  seed({{"A", "a", 1, 0}, {"B", "b", 2, 0}, {"C", "c", 3, 0}});
  const RunLog log = report("CodeKey", [](Watched& p) {
                       return p.rows_processed() == 2 ? Next::Close : Next::Default;
                     }).result();
  EXPECT_EQ(log.rows, (std::vector<std::string>{"A 0%", "B 0%"}));
  EXPECT_EQ(log.outcome, ProcessManager::Outcome::Cancelled);
}

TEST_F(Process, AnEmptyViewEndsAtOnce) {
  for (const char* key : {"CodeKey", ""}) {
    const RunLog log = report(key).result();
    EXPECT_TRUE(log.rows.empty()) << key;
    EXPECT_EQ(log.outcome, ProcessManager::Outcome::NoRecords) << key;
    EXPECT_EQ(log.response, Response::Completed) << key;
    EXPECT_EQ(log.processed, 0) << key;
  }
}

TEST_F(Process, TheWindowTakesCancelBetweenCyclesOfALongRun) {
  std::vector<std::string> codes;
  for (int i = 0; i < 300; ++i) codes.push_back("R" + std::to_string(1000 + i));
  {
    Tables t;
    ASSERT_EQ(t.access.open(), Severity::Benign);
    for (const std::string& code : codes) {
      t.TST.clear();
      t.TST.CODE = code;
      ASSERT_EQ(t.access.insert(), Severity::Benign);
    }
    t.access.close();
  }
  // Rows that take a while, as many a tick as fit in most of its period.
  auto run = report(
      "CodeKey",
      [](Watched&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Next::Default;
      },
      0);
  testing::Screen s = run.screen();
  ASSERT_TRUE(eventually([&] { return s.text(progress_percent_name) != "0%"; }))
      << "shown " << s.text(progress_percent_name) << ", timer " << s.snapshot()->timer;
  s.press(progress_cancel_name);

  const RunLog log = run.result();
  EXPECT_EQ(log.outcome, ProcessManager::Outcome::Cancelled);
  EXPECT_GT(log.processed, 0);
  EXPECT_LT(log.processed, 300);
  ASSERT_EQ(log.rows.size(), static_cast<std::size_t>(log.processed));
  for (std::size_t i = 0; i < log.rows.size(); ++i)
    EXPECT_EQ(log.rows[i].substr(0, 5), codes[i]) << i;
}

// A long run reads its view in ever longer statements: every row comes once, in order, across
// their seams, counted first where no key gives the progress.
TEST_F(Process, ALongRunGetsEveryRowOnceInOrder) {
  std::vector<std::string> codes;
  for (int i = 0; i < 500; ++i) codes.push_back("R" + std::to_string(1000 + i));
  {
    Tables t;
    ASSERT_EQ(t.access.open(), Severity::Benign);
    for (const std::string& code : codes) {
      t.TST.clear();
      t.TST.CODE = code;
      ASSERT_EQ(t.access.insert(), Severity::Benign);
    }
    t.access.close();
  }
  for (const char* key : {"CodeKey", ""}) {
    const RunLog log = report(key, {}, 1000).result();
    EXPECT_EQ(log.outcome, ProcessManager::Outcome::Completed) << key;
    EXPECT_EQ(log.percent, 100) << key;
    ASSERT_EQ(log.rows.size(), codes.size()) << key;
    for (std::size_t i = 0; i < codes.size(); ++i) ASSERT_EQ(log.rows[i].substr(0, 5), codes[i]) << key << " " << i;
  }
}

// Work of a thread that takes no input (no accept loop) shows its progress as it goes, in
// whole percents, with nothing to cancel it by; the window goes with the work.
TEST(WorkProgress, ShowsEachStepAndGoesWithTheWork) {
  auto shown = [] {
    for (const WindowRef& w : open_windows())
      if (w.snapshot()->caption == "Bijwerken") return w.snapshot();
    return std::shared_ptr<const WindowSnapshot>();
  };
  auto control = [](const WindowSnapshot& s, std::string_view name) {
    for (const Control& c : s.controls)
      if (c.name == name) return c;
    return Control();
  };
  std::vector<std::string> steps;
  {
    WorkProgress work("Bijwerken", "Tabel RELATIE wordt bijgewerkt");
    for (std::int64_t done : {0, 1, 50, 51, 200}) {
      work.report(done, 200);
      const auto s = shown();
      ASSERT_TRUE(s);
      steps.push_back(control(*s, progress_bar_name).value + " " + control(*s, progress_percent_name).text);
      EXPECT_EQ(control(*s, progress_status_name).text, "Tabel RELATIE wordt bijgewerkt");
      EXPECT_TRUE(control(*s, progress_cancel_name).hidden);
    }
  }
  EXPECT_FALSE(shown());
  EXPECT_EQ(steps, (std::vector<std::string>{"0 0%", "0 0%", "25 25%", "25 25%", "100 100%"}));
}

// Work in one piece that may be stopped: "Annuleren" with its tooltip, and the press seen
// between the work's steps, at the next tick.
TEST(WorkProgress, CancellableWorkSeesAnnulerenAtItsNextStep) {
  auto shown = [] {
    for (const WindowRef& w : open_windows())
      if (w.snapshot()->caption == "Factuur afdrukken") return w;
    return WindowRef();
  };
  {
    WorkProgress work("Factuur afdrukken", WorkProgress::Cancellable{"Afdrukken annuleren"});
    const WindowRef w = shown();
    ASSERT_TRUE(w);
    const Control* cancel = w.snapshot()->find(progress_cancel_name);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->hidden);
    EXPECT_EQ(cancel->tooltip, "Afdrukken annuleren");
    EXPECT_FALSE(work.cancelled());
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_FALSE(work.cancelled()) << "nothing pressed";
    w.post(Event{.kind = EventKind::Accepted, .control = cancel->id});
    EXPECT_FALSE(work.cancelled()) << "looked at once a tick";
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(work.cancelled());
    EXPECT_TRUE(work.cancelled());
  }
  EXPECT_FALSE(shown());
}

// A test follows cancellable work step by step: the watch sees each step as the window shows
// it, and an "Annuleren" posted from there is seen at the work's very next ask, before the
// window's tick would have come. Work that cannot be stopped is not watched.
TEST(WorkProgress, AStepWatchSeesEachStepAndItsAnnulerenAtTheNextAsk) {
  const auto progress_window = [](std::string_view caption) {
    for (const WindowRef& w : open_windows())
      if (w.snapshot()->caption == caption) return w;
    return WindowRef();
  };
  std::vector<std::string> seen;
  WorkProgress::set_step_watch([&](std::int64_t done, std::int64_t total) {
    const WindowRef w = progress_window("Balans afdrukken");
    if (!w) {
      seen.push_back("unwatched " + std::to_string(done));
      return;
    }
    const auto s = w.snapshot();
    seen.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + s->find(progress_percent_name)->text);
    if (done == 2) w.post(Event{.kind = EventKind::Accepted, .control = s->find(progress_cancel_name)->id});
  });
  {
    WorkProgress plain("Bijwerken", "Tabel RELATIE wordt bijgewerkt");
    plain.report(1, 4);
  }
  int steps = 0;
  {
    WorkProgress work("Balans afdrukken", WorkProgress::Cancellable{.tip = "Afdrukken annuleren", .status = {},
                                                                    .percent_suffix = " Voltooid"});
    for (std::int64_t done = 1; done <= 4 && !work.cancelled(); ++done, ++steps) work.report(done, 4);
  }
  WorkProgress::set_step_watch({});
  EXPECT_EQ(seen, (std::vector<std::string>{"1/4 25% Voltooid", "2/4 50% Voltooid"}));
  EXPECT_EQ(steps, 2);
}

// Work that looks at its window at every step (a watched progress) never seems to wait for the
// user: a tick already due is taken at once, so a test driver never finds the thread idle
// between two steps and acts on the wrong window.
TEST(WorkProgress, LookingAtTheWindowAtEveryStepNeverLeavesTheThreadIdle) {
  WorkProgress::set_step_watch([](std::int64_t, std::int64_t) {});
  {
    WorkProgress work("Balans afdrukken", WorkProgress::Cancellable{.tip = "Afdrukken annuleren", .status = {},
                                                                    .percent_suffix = " Voltooid"});
    int thread = 0;
    for (const WindowRef& w : open_windows())
      if (w.snapshot()->caption == "Balans afdrukken") thread = w.snapshot()->thread;
    ASSERT_NE(thread, 0);
    std::atomic<bool> done{false};
    std::atomic<int> idle{0}, looks{0};
    std::thread watcher([&] {
      while (!done) {
        if (thread_idle(thread)) ++idle;
        ++looks;
      }
    });
    // At least as long as the watcher takes to look a thousand times.
    for (int step = 1; (step <= 2000 || looks < 1000) && step < 10'000'000 && !work.cancelled(); ++step)
      work.report(step % 2000, 2000);
    done = true;
    watcher.join();
    EXPECT_GE(looks.load(), 1000);
    EXPECT_EQ(idle.load(), 0);
  }
  WorkProgress::set_step_watch({});
}

}  // namespace
}  // namespace rt::ui
