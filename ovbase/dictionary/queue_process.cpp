/*
 * Works through a series of items in small slices, so that a window can show progress and react to
 * pause and cancel in between. Run() resets the counters and fetches the expected total, Open()
 * starts the window's timer, and TakeEvent() passes each tick to Ask(), which steps with Next()
 * and handles items through ValidateRecord() and TakeRecord(). ProgressCancelled means stopped for
 * whatever reason: it is also set after a normal end, so that later ticks do nothing.
 */
#include "ovbase/dictionary/queue_process.h"

#include <cstdint>
#include <limits>

#include "runtime/core/text.h"

namespace ovbase {

void QProcessManager::Init() {
  ProgressPaused = false;
  ProgressCancelled = false;
}

void QProcessManager::Open() {
  // Control number 0 stands for a control that is not there, here and in the other control checks.
  if (ControlProgress != 0) window_.set_progress_range(ControlProgress, 1, 100);
  if (!ProgressCancelled && !ProgressPaused) window_.set_timer(Timer);
}

void QProcessManager::Close() {}

// Fills in only what is still zero, so earlier settings survive. With RecordsPerCycle left at 0,
// Ask() would handle nothing on each tick and the run would never end.
void QProcessManager::default_zero_fields() {
  if (RecordsPerCycle == 0) RecordsPerCycle = 1;
  if (Low == 0) Low = 1;
  if (High == 0) High = 100;
  if (Timer == 0) Timer = 10;
}

void QProcessManager::SetDefault() {
  default_zero_fields();
  ProgressCancelled = false;
  RecordsProcessed = 0;
  RecordsToProcess = 0;
  // Run() comes through here, so a caller that wants the window to stay open must clear this after
  // Run(), not before.
  CloseWindowAtEnd = true;
}

bool QProcessManager::IsPaused() { return ProgressPaused; }

// Toggles the pause. TakePaused() is not called this way, only from the pause control in
// TakeEvent().
void QProcessManager::SetPause() { SetPause(!IsPaused()); }

void QProcessManager::SetPause(bool paused) { ProgressPaused = paused; }

void QProcessManager::SetTimer(int period) { Timer = period; }

// The four control numbers are all int, so a swapped pair compiles without complaint; mind the
// order progress, cancel, text, pause.
void QProcessManager::SetControls(std::string_view completed_text, int progress, int cancel,
                                  int text, int pause) {
  SetControlProgress(progress);
  SetControlCancel(cancel);
  SetControlText(text);
  SetControlPause(pause);
  SetCompletedText(completed_text);
}

void QProcessManager::SetControlProgress(int control) { ControlProgress = control; }
void QProcessManager::SetControlCancel(int control) { ControlCancel = control; }
void QProcessManager::SetControlText(int control) { ControlPText = control; }
void QProcessManager::SetControlPause(int control) { ControlPause = control; }

void QProcessManager::SetCompletedText(std::string_view text) {
  CompletedText = rt::fit_string(text, 100);
}

void QProcessManager::SetProgressLimits(int timer, int records_per_cycle) {
  Timer = timer;
  RecordsPerCycle = records_per_cycle;
  Low = 1;
  High = 100;
}

// Restarts the counting but keeps RecordsToProcess and a pause, unlike Run(), which fetches the
// total anew.
void QProcessManager::Reset() {
  default_zero_fields();
  ProgressCancelled = false;
  RecordsProcessed = 0;
  show_progress();
}

void QProcessManager::Run() {
  SetDefault();
  RecordsToProcess = GetRecordsToProcess();
  show_progress();
}

void QProcessManager::show_progress() {
  const int percent = GetPorcentile();
  if (ControlPText != 0)
    window_.set_text(ControlPText,
                     std::to_string(percent) + "% " + std::string(rt::rtrim(CompletedText)));
  if (ControlProgress != 0) window_.set_progress(ControlProgress, percent);
}

// With RecordsPerCycle at 5 and 12 items, three ticks handle 5, 5 and 2, and the third also finds
// the end. A pause set during TakeRecord() takes effect at the next tick; the rest of the slice
// still runs.
void QProcessManager::Ask() {
  if (ProgressCancelled || ProgressPaused) return;
  for (int i = 0; i < RecordsPerCycle; ++i) {
    if (!Next()) {
      if (GetEOF()) {
        if (RecordsProcessed <= 0)
          TakeNoRecords();
        else
          TakeCompleted();
      } else {
        TakeCancelled();  // the items ran out before the count said they would
      }
      Close();
      // Set after the closing calls, so a Reset() made from within TakeCompleted() would be undone
      // here.
      ProgressCancelled = true;
      return;
    }
    // Counted before validation, so rejected items move the progress on as well and GetEOF() can
    // reach the total.
    ++RecordsProcessed;
    if (ValidateRecord() == 0) TakeRecord();
    show_progress();
  }
}

void QProcessManager::Kill() {}

// The cancel control works during a pause too. The pause control only pauses; resuming goes
// through SetPause(), after which the next event restarts a stopped timer.
int QProcessManager::TakeEvent(const ProgressEvent& event) {
  switch (event.kind) {
    case ProgressEvent::Kind::Accepted:
      if (ControlCancel != 0 && event.control == ControlCancel && !ProgressCancelled) {
        ProgressCancelled = true;
        TakeCancelled();
        Close();
      } else if (ControlPause != 0 && event.control == ControlPause && !ProgressPaused) {
        SetPause(true);
        TakePaused();
      }
      break;
    case ProgressEvent::Kind::Timer:
      if (!ProgressCancelled && !ProgressPaused) Ask();
      break;
    case ProgressEvent::Kind::Other:
      break;
  }
  // A window whose timer was stopped (by a pause, or by whoever else) ticks again.
  if (window_.timer() == 0 && !ProgressCancelled && !ProgressPaused) window_.set_timer(Timer);
  return 0;
}

void QProcessManager::TakeRecord() {}

int QProcessManager::ValidateRecord() { return 0; }

int QProcessManager::GetPorcentile() {
  // A run without items shows 0 until it ends.
  if (RecordsToProcess <= 0) return 0;
  // Multiplied in 64 bits, since 30,000,000 items times 100 exceeds a 32-bit int. Division rounds
  // down: 2 of 3 gives 66. More items than expected give over 100, as 12 of 10 gives 120.
  const std::int64_t percent = std::int64_t{RecordsProcessed} * 100 / RecordsToProcess;
  if (percent > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(percent);
}

void QProcessManager::TakeNoRecords() {
  if (CloseWindowAtEnd) window_.post_close();
}

void QProcessManager::TakeCancelled() {
  if (CloseWindowAtEnd) window_.post_close();
}

void QProcessManager::TakePaused() {}

void QProcessManager::TakeCompleted() {
  if (CloseWindowAtEnd) window_.post_close();
}

// With this and the total of 0 below, the first Ask() ends at once in TakeNoRecords().
bool QProcessManager::Next() { return false; }

int QProcessManager::GetRecordsToProcess() { return 0; }

// Demands an exact match: with 10 expected, stopping after 8 or after 12 both count as cancelled
// in Ask().
bool QProcessManager::GetEOF() { return RecordsProcessed == RecordsToProcess; }

}  // namespace ovbase
