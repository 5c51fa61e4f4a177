#pragma once
// Batch runs over a set of items inside a progress window: a fixed number of items per timer
// tick, a progress bar, a percentage text and pause and cancel buttons. QProcessManager drives
// the run; QueueProcessManager takes its items from an in-memory list.
//
// The window is reached through ProgressWindow only, so that any window (the window layer's,
// or a test's fake) can host a run. The caller's event loop hands every event of the window to
// TakeEvent: timer ticks and accepted buttons drive the run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovbase {

// What a run needs from its window. Controls are addressed by their numbers; a run only
// addresses controls that it was given (number not 0).
class ProgressWindow {
public:
  virtual ~ProgressWindow() = default;
  virtual void set_progress_range(int control, int low, int high) = 0;
  virtual void set_progress(int control, int value) = 0;
  virtual void set_text(int control, std::string_view text) = 0;
  // The window's timer period in hundredths of a second; 0 = no timer events.
  virtual int timer() const = 0;
  virtual void set_timer(int period) = 0;
  // Posts the close-window event: the window closes once its loop takes the event.
  virtual void post_close() = 0;
};

// One event of the window, as the caller's loop hands it over.
struct ProgressEvent {
  enum class Kind : std::uint8_t { Accepted, Timer, Other };
  Kind kind = Kind::Other;
  int control = 0;  // Accepted: the control that was accepted (a button pressed)
};

class QProcessManager {
public:
  explicit QProcessManager(ProgressWindow& window) : window_(window) {}
  virtual ~QProcessManager() = default;
  QProcessManager(const QProcessManager&) = delete;
  QProcessManager& operator=(const QProcessManager&) = delete;

  ProgressWindow& window() const { return window_; }

  int ControlPText = 0;     // progress text (0 = none)
  int ControlCancel = 0;    // cancel button (0 = none)
  int ControlPause = 0;     // pause button (0 = none)
  int ControlProgress = 0;  // progress bar (0 = none)
  std::string CompletedText;  // shown after the percentage; at most 100 characters
  int RecordsProcessed = 0;
  int RecordsToProcess = 0;
  int RecordsPerCycle = 1;
  std::int16_t Low = 1;
  std::int16_t High = 100;
  int Timer = 10;  // the window's timer period while the run goes on
  bool CloseWindowAtEnd = true;
  bool ProgressCancelled = false;  // the run has ended: cancelled, completed or failed
  bool ProgressPaused = false;

  virtual void Init();
  virtual void Open();
  virtual void Close();
  virtual void SetDefault();
  virtual bool IsPaused();
  virtual void SetPause();  // toggles
  virtual void SetPause(bool paused);
  virtual void SetTimer(int period);
  virtual void SetControls(std::string_view completed_text, int progress, int cancel,
                           int text, int pause);
  virtual void SetControlProgress(int control);
  virtual void SetControlCancel(int control);
  virtual void SetControlText(int control);
  virtual void SetControlPause(int control);
  virtual void SetCompletedText(std::string_view text);
  virtual void Reset();
  virtual void Run();
  virtual void Ask();
  virtual void Kill();
  // Always 0.
  virtual int TakeEvent(const ProgressEvent& event);
  // Handles the current item: the work of the run, in a derived class.
  virtual void TakeRecord();
  // 0 = handle the item; a derived class returns non-zero to skip it.
  virtual int ValidateRecord();
  virtual int GetPorcentile();
  virtual void TakeNoRecords();
  virtual void TakeCancelled();
  virtual void TakePaused();
  virtual void TakeCompleted();
  // Fetches the next item; false when there is none.
  virtual bool Next();
  virtual int GetRecordsToProcess();
  virtual bool GetEOF();

  void SetProgressLimits(int timer, int records_per_cycle);

protected:
  // The percentage in the text and the bar.
  void show_progress();
  // Zero fields take their defaults.
  void default_zero_fields();

private:
  ProgressWindow& window_;
};

// A run over the items of a list. The list must outlive the run; items may be changed by
// TakeRecord but not added or removed while the run goes on.
template <class T>
class QueueProcessManager : public QProcessManager {
public:
  using QProcessManager::QProcessManager;
  using QProcessManager::Init;

  std::vector<T>* Q = nullptr;

  virtual void Init(std::vector<T>& queue) {
    Q = &queue;
    Init();
  }

  // The item that Next fetched last: the one TakeRecord and ValidateRecord handle.
  T& Current() const { return (*Q)[current_]; }

  bool Next() override {
    if (Q == nullptr || RecordsProcessed < 0) return false;
    const auto index = static_cast<std::size_t>(RecordsProcessed);
    if (index >= Q->size()) return false;
    current_ = index;
    return true;
  }

  int GetRecordsToProcess() override {
    if (Q == nullptr) return 0;
    constexpr std::size_t most = 0x7fffffff;
    return static_cast<int>(Q->size() < most ? Q->size() : most);
  }

private:
  std::size_t current_ = 0;
};

}  // namespace ovbase
