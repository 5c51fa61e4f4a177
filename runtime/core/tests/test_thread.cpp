/*
 * Runs procedures on threads of their own and checks their numbers, names, hooks, counts and fault
 * messages. A test holds a procedure at a Gate while it looks at the running state, and reads what
 * happened from a Log or from the recording message service. The procedures capture locals of the
 * test by reference, so the test must open its gates and join before it returns. The fixture
 * insists on starting with no procedure thread alive, because the expected numbers depend on it.
 */
#include "runtime/core/thread.h"

#include "runtime/core/errors.h"
#include "runtime/core/fault.h"
#include "runtime/core/messages.h"
#include "tests/wait.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Something a started procedure waits for, so that a test decides when it ends.
struct Gate {
  std::promise<void> promise;
  // Made from the promise above, so the order of the two members matters. Being shared, it lets
  // several threads wait on one gate, also after it has opened.
  std::shared_future<void> future = promise.get_future().share();
  // Only once for each gate: a second set_value throws std::future_error.
  void open() { promise.set_value(); }
  void wait() const { future.wait(); }
};

// Thread-safe list of what happened, in order.
struct Log {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  // Returns a copy made under the lock, so a test can look at the list while threads still add to
  // it.
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return lines;
  }
};

using ovtest::eventually;

class ThreadTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = rt::set_message_service(screen_);
    ASSERT_EQ(rt::procedure_threads_alive(), 0);
  }
  // Joining comes first: a thread still running could otherwise report a fault to the restored
  // service, or use hooks and test data that are going away.
  void TearDown() override {
    rt::join_all();
    for (int id : hooks_) rt::remove_thread_hooks(id);
    rt::set_message_service(previous_);
  }

  std::shared_ptr<rt::RecordingMessageService> screen_ =
      std::make_shared<rt::RecordingMessageService>();
  std::shared_ptr<rt::MessageService> previous_;
  // Hooks that TearDown still has to remove. A test that removes them itself clears this list.
  std::vector<int> hooks_;
};

TEST_F(ThreadTest, FirstThreadIsOneAndEndedNumbersAreReused) {
  EXPECT_EQ(rt::thread_number(), 1);
  EXPECT_TRUE(rt::thread_alive(1));

  Gate gate_a, gate_b;
  std::promise<int> seen_a;
  int a = rt::start("BrowseRelatie", [&] {
    seen_a.set_value(rt::thread_number());
    gate_a.wait();
  });
  int b = rt::start("BrowseArtikel", [&] { gate_b.wait(); });
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(seen_a.get_future().get(), a);
  EXPECT_EQ(rt::thread_name(a), "BrowseRelatie");
  EXPECT_EQ(rt::thread_name(b), "BrowseArtikel");

  gate_a.open();
  // Opening the gate only lets the procedure return; its number comes free a little later, hence
  // the polling.
  ASSERT_TRUE(eventually([&] { return !rt::thread_alive(a); }));
  EXPECT_EQ(rt::thread_name(a), "");
  EXPECT_TRUE(rt::thread_alive(b));

  int c = rt::start("BrowseLand", [] {});
  EXPECT_EQ(c, a);  // the lowest free number
  gate_b.open();
  rt::join_all();
  EXPECT_FALSE(rt::thread_alive(b));
  EXPECT_EQ(rt::thread_number(), 1);

  // A thread not begun through rt::start has number 0, which keeps it apart from the first
  // thread's 1.
  std::thread foreign([] { EXPECT_EQ(rt::thread_number(), 0); });
  foreign.join();
}

TEST_F(ThreadTest, PassesUpToThreeTextParameters) {
  Log log;
  rt::start("Nul", [&] { log.add("-"); });
  rt::join_all();
  // The closing slash in "ART1/12/" shows that the empty third parameter arrived as well.
  rt::start("Drie", [&](const std::string& a, std::string b, const std::string& c) { log.add(a + "/" + b + "/" + c); },
            "ART1", std::string("12"), "");
  rt::join_all();
  EXPECT_EQ(log.get(), (std::vector<std::string>{"-", "ART1/12/"}));
}

// Each thread has its own copy, empty at first, so the procedure and the end hook can read "set
// up" only if the start hook ran on their thread.
thread_local std::string t_library_state;

TEST_F(ThreadTest, HooksWrapTheProcedureOnItsOwnThread) {
  Log log;
  hooks_.push_back(rt::add_thread_hooks(
      [&] {
        t_library_state = "set up";
        log.add("start base");
      },
      [&] { log.add("end base " + t_library_state); }));
  hooks_.push_back(rt::add_thread_hooks([&] { log.add("start lib"); }, [&] { log.add("end lib"); }));

  Gate gate;
  rt::start("BrowseRelatie", [&] {
    log.add("procedure " + t_library_state);
    gate.wait();
  });
  // Three lines are two start hooks and the procedure, so both hooks have run by the time they are
  // removed. The end hooks then follow in reverse order.
  ASSERT_TRUE(eventually([&] { return log.get().size() == 3; }));
  // Hooks removed while the thread runs still tear down what they set up on it.
  for (int id : hooks_) rt::remove_thread_hooks(id);
  hooks_.clear();
  gate.open();
  rt::join_all();
  EXPECT_EQ(log.get(), (std::vector<std::string>{"start base", "start lib", "procedure set up", "end lib",
                                                  "end base set up"}));
  EXPECT_EQ(t_library_state, "");  // the first thread's own copy was never touched

  rt::start("Later", [&] { log.add("later"); });
  rt::join_all();
  EXPECT_EQ(log.get().back(), "later");
  // Five lines from the first thread and one from "Later": the removed hooks no longer run for new
  // threads.
  EXPECT_EQ(log.get().size(), 6u);
}

TEST_F(ThreadTest, FirstThreadRunsTheHooksWhenTheProgramSaysSo) {
  Log log;
  hooks_.push_back(rt::add_thread_hooks([&] { log.add("start 1"); }, [&] { log.add("end 1"); }));
  hooks_.push_back(rt::add_thread_hooks([&] { log.add("start 2"); }, {}));
  EXPECT_TRUE(rt::main_thread_init());
  EXPECT_EQ(log.get(), (std::vector<std::string>{"start 1", "start 2"}));
  rt::main_thread_exit();
  EXPECT_EQ(log.get(), (std::vector<std::string>{"start 1", "start 2", "end 1"}));
}

TEST_F(ThreadTest, CountsTheOtherRunningThreads) {
  Gate gate;
  std::promise<int> seen_inside;
  std::promise<bool> join_refused;
  for (int i = 0; i < 3; ++i) rt::start("Wacht", [&] { gate.wait(); });
  // The count leaves out the thread that asks: this one sees the three waiting threads, while the
  // first thread sees four.
  rt::start("Telt", [&] {
    seen_inside.set_value(rt::procedure_threads_alive());
    try {
      // A procedure thread waiting for all procedure threads would wait for itself, so the call is
      // refused with a logic_error.
      rt::join_all();
      join_refused.set_value(false);
    } catch (const std::logic_error&) {
      join_refused.set_value(true);
    }
    // Keeps this thread alive until the first thread has counted four.
    gate.wait();
  });
  EXPECT_EQ(seen_inside.get_future().get(), 3);
  EXPECT_TRUE(join_refused.get_future().get());
  EXPECT_EQ(rt::procedure_threads_alive(), 4);
  gate.open();
  rt::join_all();
  EXPECT_EQ(rt::procedure_threads_alive(), 0);
  for (int n = 2; n <= 5; ++n) EXPECT_FALSE(rt::thread_alive(n)) << n;
}

TEST_F(ThreadTest, FaultInAProcedureIsReportedAndEndsOnlyItsThread) {
  Log log;
  hooks_.push_back(rt::add_thread_hooks({}, [&] { log.add("end"); }));
  rt::start("BrowseRelatie", [] {
    // The name set here replaces the started name in the message. The next fault names
    // ProcessOpenposten, so the setting does not carry over to a later thread.
    rt::ErrorObject().set_procedure_name("UpdateRelatie");
    throw std::runtime_error("vector::at");
  });
  rt::join_all();
  // An int has no what() text, so the message falls back on "onbekende fout".
  rt::start("ProcessOpenposten", [] { throw 42; });
  rt::join_all();
  // Must stay directly above the start call, with the fault on that same line, because the message
  // quotes the line number.
  const unsigned line = __LINE__ + 1;
  rt::start("BrowseArtikel", [] { rt::fault<std::out_of_range>("lijst heeft geen kolom 9"); });
  rt::join_all();

  EXPECT_EQ(log.get(), (std::vector<std::string>{"end", "end", "end"}));
  auto shown = screen_->shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].title, "Programmafout");
  EXPECT_EQ(shown[0].text, "Er is een programmafout opgetreden in UpdateRelatie.|vector::at");
  EXPECT_EQ(shown[1].text, "Er is een programmafout opgetreden in ProcessOpenposten.|onbekende fout");
  EXPECT_EQ(shown[2].text, "Er is een programmafout opgetreden in BrowseArtikel.|lijst heeft geen kolom 9"
                           "|Plaats: runtime/core/tests/test_thread.cpp, regel " + std::to_string(line));
}

TEST_F(ThreadTest, FailedStartHookSkipsTheProcedureAndUndoesTheEarlierHooks) {
  Log log;
  hooks_.push_back(rt::add_thread_hooks([&] { log.add("start ok"); }, [&] { log.add("end ok"); }));
  // The end hook paired with a failing start hook is not run, as its set-up never finished; only
  // the earlier pair is undone.
  hooks_.push_back(rt::add_thread_hooks([] { throw std::runtime_error("geen verbinding"); },
                                        [&] { log.add("end failed"); }));
  rt::start("BrowseRelatie", [&] { log.add("procedure"); });
  rt::join_all();
  EXPECT_EQ(log.get(), (std::vector<std::string>{"start ok", "end ok"}));
  ASSERT_EQ(screen_->shown().size(), 1u);
  EXPECT_EQ(screen_->shown()[0].text, "Er is een programmafout opgetreden in BrowseRelatie.|geen verbinding");
}

TEST_F(ThreadTest, ManyThreadsStartingThreadsNeverShareANumber) {
  constexpr int starters = 8, each = 8;
  // One flag for each thread number, set while a worker holds it. At most 8 + 64 procedure threads
  // can exist at once, so with the lowest free number handed out 256 places are ample.
  std::array<std::atomic<bool>, 256> holding{};
  std::atomic<int> ran = 0, clashes = 0;
  auto worker = [&] {
    int n = rt::thread_number();
    // exchange returns the old flag, so true means that another worker holds the same number at
    // this moment. Numbers below 2 never belong to a started procedure.
    if (n < 2 || n >= static_cast<int>(holding.size()) || holding[n].exchange(true)) {
      ++clashes;
      return;
    }
    std::this_thread::sleep_for(100us);
    // Cleared before the worker ends, since its number may go to a new thread right after that.
    holding[n] = false;
    ++ran;
  };
  for (int s = 0; s < starters; ++s) {
    rt::start("Starter", [&] {
      for (int i = 0; i < each; ++i) rt::start("Worker", worker);
    });
  }
  // Has to wait also for workers that starters launch during the wait; otherwise ran could fall
  // short of 64.
  rt::join_all();
  EXPECT_EQ(ran, starters * each);
  EXPECT_EQ(clashes, 0);
  EXPECT_EQ(rt::procedure_threads_alive(), 0);
}

}  // namespace
