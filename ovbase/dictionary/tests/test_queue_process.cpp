/*
 * Drives the queue run by hand, without a real window or clock. A fake window stores what the run
 * writes to it, and a derived recorder stores the items and endings the run hands over. Tests
 * prepare a run, feed it ticks and button presses through TakeEvent, and then inspect both.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ovbase/dictionary/queue_process.h"

namespace ovbase {
namespace {

constexpr int bar = 1, cancel = 2, text = 3, pause = 4;

// Keeps the last value written per control number. The timer is just a stored number that never
// fires, so a run advances only when a test sends a tick.
class FakeWindow : public ProgressWindow {
public:
  void set_progress_range(int control, int low, int high) override {
    range[control] = {low, high};
  }
  void set_progress(int control, int value) override { progress[control] = value; }
  void set_text(int control, std::string_view t) override { texts[control] = t; }
  int timer() const override { return period; }
  void set_timer(int p) override { period = p; }
  // Counted rather than flagged, so that closing twice would be noticed.
  void post_close() override { ++closes; }

  std::map<int, std::pair<int, int>> range;
  std::map<int, int> progress;
  std::map<int, std::string> texts;
  int period = 0;
  int closes = 0;
};

// Records what the run hands to the derived class.
class Recorder : public QueueProcessManager<int> {
public:
  using QueueProcessManager::QueueProcessManager;
  void TakeRecord() override { taken.push_back(Current()); }
  // A nonzero result skips the item: TakeRecord is not called for it, though it still counts as
  // processed.
  int ValidateRecord() override { return skip_even && Current() % 2 == 0; }
  // Each ending is noted first and then passed to the base class, so the normal handling still
  // takes place.
  void TakeNoRecords() override { ends += "none;"; QueueProcessManager::TakeNoRecords(); }
  void TakeCompleted() override { ends += "completed;"; QueueProcessManager::TakeCompleted(); }
  void TakeCancelled() override { ends += "cancelled;"; QueueProcessManager::TakeCancelled(); }
  void TakePaused() override { ends += "paused;"; }

  std::vector<int> taken;
  std::string ends;
  bool skip_even = false;
};

const ProgressEvent tick{ProgressEvent::Kind::Timer};
ProgressEvent pressed(int control) { return {ProgressEvent::Kind::Accepted, control}; }

struct QueueRun : ::testing::Test {
  // Declared before run, which is constructed with it; members are destroyed in reverse order, so
  // the window also outlives the run.
  FakeWindow window;
  Recorder run{window};
  std::vector<int> items;

  void start(int count, int per_cycle) {
    for (int i = 1; i <= count; ++i) items.push_back(i);
    run.Init(items);
    // The trailing blanks are deliberate input: the window is expected to show "0% Verwerkt"
    // without them.
    run.SetControls("Verwerkt   ", bar, cancel, text, pause);
    // Limits given before Run survive it, because the defaults fill in only those that are zero.
    run.SetProgressLimits(10, per_cycle);
    run.Run();
    run.Open();
  }
};

// Ticks take 3, 3, 3 and then the 1 item left, and the run ends within that fourth tick without
// needing a fifth.
TEST_F(QueueRun, TenItemsThreePerTickEndCompletedOnTheFourthTick) {
  start(10, 3);
  EXPECT_EQ(window.range[bar], std::make_pair(1, 100));
  EXPECT_EQ(window.period, 10);
  EXPECT_EQ(window.texts[text], "0% Verwerkt");

  struct Step {
    std::size_t taken;
    const char* text;
  };
  for (Step s : {Step{3, "30% Verwerkt"}, Step{6, "60% Verwerkt"}, Step{9, "90% Verwerkt"},
                 Step{10, "100% Verwerkt"}}) {
    EXPECT_EQ(run.TakeEvent(tick), 0);
    EXPECT_EQ(run.taken.size(), s.taken);
    EXPECT_EQ(window.texts[text], s.text);
  }
  EXPECT_EQ(window.progress[bar], 100);
  EXPECT_EQ(run.taken, items);
  EXPECT_EQ(run.ends, "completed;");
  // Also true after a normal end, so this flag alone does not tell a completed run from a
  // cancelled one; the ending that was called does.
  EXPECT_TRUE(run.ProgressCancelled);
  EXPECT_EQ(window.closes, 1);

  // An ended run ignores further ticks and buttons.
  run.TakeEvent(tick);
  run.TakeEvent(pressed(cancel));
  EXPECT_EQ(run.ends, "completed;");
  EXPECT_EQ(window.closes, 1);
}

// Opening an empty run only shows 0%; the ending waits for the first tick.
TEST_F(QueueRun, EmptyQueueEndsWithoutRecordsOnTheFirstTick) {
  start(0, 1);
  EXPECT_EQ(window.texts[text], "0% Verwerkt");
  EXPECT_EQ(window.progress[bar], 0);
  run.TakeEvent(tick);
  EXPECT_EQ(run.ends, "none;");
  EXPECT_EQ(window.closes, 1);
  EXPECT_TRUE(run.taken.empty());
}

TEST_F(QueueRun, WindowStaysOpenWhenAskedAndSkippedItemsStillCount) {
  start(4, 4);
  run.CloseWindowAtEnd = false;  // after Run, whose defaults set it
  // Items 2 and 4 are skipped, so 1 and 3 are taken while RecordsProcessed reaches 4. Without
  // counting the skipped ones the run would stick at 50%.
  run.skip_even = true;
  run.TakeEvent(tick);
  run.TakeEvent(tick);
  EXPECT_EQ(run.taken, (std::vector<int>{1, 3}));
  EXPECT_EQ(run.RecordsProcessed, 4);
  EXPECT_EQ(run.ends, "completed;");
  EXPECT_EQ(window.closes, 0);
}

TEST_F(QueueRun, PauseStopsTicksUntilResumedAndCancelEndsTheRun) {
  start(5, 1);
  run.TakeEvent(tick);
  ASSERT_EQ(run.taken.size(), 1u);

  run.TakeEvent(pressed(pause));
  EXPECT_TRUE(run.IsPaused());
  run.TakeEvent(pressed(pause));  // the button only pauses
  EXPECT_EQ(run.ends, "paused;");
  // Lets the test see who restarts the timer: a tick during the pause leaves it at 0, and the
  // first tick after resuming sets it to 10 again.
  window.period = 0;  // the window stopped its timer meanwhile
  run.TakeEvent(tick);
  EXPECT_EQ(run.taken.size(), 1u);
  EXPECT_EQ(window.period, 0);  // not restarted while paused

  run.SetPause();  // toggles back
  EXPECT_FALSE(run.IsPaused());
  run.TakeEvent(tick);
  EXPECT_EQ(run.taken.size(), 2u);
  EXPECT_EQ(window.period, 10);
  EXPECT_EQ(window.texts[text], "40% Verwerkt");

  run.TakeEvent(pressed(cancel));
  EXPECT_TRUE(run.ProgressCancelled);
  EXPECT_EQ(run.ends, "paused;cancelled;");
  EXPECT_EQ(window.closes, 1);
  run.TakeEvent(tick);
  run.TakeEvent(pressed(cancel));
  EXPECT_EQ(run.taken.size(), 2u);
  EXPECT_EQ(window.closes, 1);
}

// Items that run out before the count says: the run has failed.
TEST(QProcessManager, ItemsRunningOutEarlyCancelTheRun) {
  struct Short : QProcessManager {
    using QProcessManager::QProcessManager;
    int GetRecordsToProcess() override { return 5; }
    // Succeeds with 0 and 1 items processed and fails at 2, while the run was told to expect 5.
    // One tick may take 10, so all of this happens in a single cycle.
    bool Next() override { return RecordsProcessed < 2; }
    void TakeCancelled() override { ++cancelled; }
    void TakeCompleted() override { ++completed; }
    int cancelled = 0, completed = 0;
  };
  FakeWindow window;
  Short run(window);
  run.Init();
  run.SetProgressLimits(10, 10);
  run.Run();
  run.TakeEvent(tick);
  EXPECT_EQ(run.RecordsProcessed, 2);
  EXPECT_EQ(run.cancelled, 1);
  EXPECT_EQ(run.completed, 0);
  EXPECT_TRUE(run.ProgressCancelled);
}

TEST(QProcessManager, PercentageIsTheWholePartAndZeroWithoutItems) {
  FakeWindow window;
  QProcessManager run(window);
  struct Case {
    int processed, to_process, percent;
  };
  // Fractions are dropped, not rounded: 2 of 3 gives 66, and 1 of 200 gives 0. A total of zero
  // gives 0 instead of a division by zero. In the last case 2000000000 times 100 does not fit in
  // 32 bits, so the calculation has to be wider than that.
  for (Case c : {Case{1, 3, 33}, Case{2, 3, 66}, Case{3, 3, 100}, Case{0, 0, 0}, Case{2, 0, 0},
                 Case{1, 200, 0}, Case{2000000000, 2000000000, 100}}) {
    run.RecordsProcessed = c.processed;
    run.RecordsToProcess = c.to_process;
    EXPECT_EQ(run.GetPorcentile(), c.percent) << c.processed << "/" << c.to_process;
  }
}

TEST(QProcessManager, DefaultsFillOnlyZeroFieldsAndCompletedTextIsCut) {
  FakeWindow window;
  QProcessManager run(window);
  run.RecordsPerCycle = 0;
  run.Timer = 0;
  run.High = 50;
  // Unlike the limits, this flag and the processed count are reset whatever they held, so a caller
  // who wants the window to stay open must say so afterwards.
  run.CloseWindowAtEnd = false;
  run.RecordsProcessed = 7;
  run.SetDefault();
  EXPECT_EQ(run.RecordsPerCycle, 1);
  EXPECT_EQ(run.Timer, 10);
  EXPECT_EQ(run.High, 50);
  EXPECT_TRUE(run.CloseWindowAtEnd);
  EXPECT_EQ(run.RecordsProcessed, 0);

  run.SetCompletedText(std::string(120, 'x'));
  EXPECT_EQ(run.CompletedText.size(), 100u);
}

}  // namespace
}  // namespace ovbase
