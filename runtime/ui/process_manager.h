#pragma once
// The process manager: a progress window that works through the rows of a view, a cycle of
// rows on every tick of the window's timer, so that between cycles the window takes the
// user's "Annuleren" and the rest of the program carries on; a cycle ends early once an event
// waits, so "Annuleren" stops the run after the row at hand. Reports and batch runs derive
// from it and handle each row in take_record:
//
//   struct ReportLandProcess : ProcessManager {
//     using ProcessManager::ProcessManager;
//     std::string caption_prefix() override { return output == "E" ? "Exporteren " : "Afdrukken "; }
//     Next take_record() override { ...LND.CODE, LND.NAAM are the row... }
//   };
//   Window w(progress_window_spec("landen", "Afdrukken annuleren"));
//   View view(*Access::LAND);
//   view.order(&LND.CodeKey);
//   ReportLandProcess p(w, "ReportLand", view, *Access::LAND);
//   p.set_progress_key(LND.CodeKey);
//   p.run();  // returns when the rows are done or the user cancelled
//
// Each row is put into the table's record buffer of the thread before take_record, so after
// the run the buffer holds the last row read. Cancelling stops the reading; whatever the rows
// handled so far produced stays.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <string_view>

#include "runtime/data/file_manager.h"
#include "runtime/data/view.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

// The names of the progress window's controls, which the process manager looks for.
inline constexpr std::string_view progress_bar_name = "?Progress:Thermometer";
inline constexpr std::string_view progress_percent_name = "?Progress:PctText";
inline constexpr std::string_view progress_status_name = "?Progress:UserString";
inline constexpr std::string_view progress_cancel_name = "?Progress:Cancel";

// The standard progress window: the caption, a progress bar (0 to 100), the status text, the
// percentage and the "Annuleren" button with the caller's tooltip.
WindowSpec progress_window_spec(std::string caption, std::string cancel_tip);

// The progress window of work on this thread that takes no input and cannot be stopped (a
// table brought up to date as it opens): open from construction to destruction, without
// "Annuleren", its bar moved on by each report. The thread shows it while busy, between its
// own steps, with no accept loop.
class WorkProgress {
public:
  WorkProgress(std::string caption, std::string status);
  void report(std::int64_t done, std::int64_t total);

  // The same window with "Annuleren" and the caller's tooltip, for work that runs in one piece
  // yet may be stopped (a document built page by page): the work asks cancelled() between its
  // steps.
  struct Cancellable {
    std::string tip;
    std::string status;          // the line above the bar
    std::string percent_suffix;  // behind the percentage ("% Voltooid")
  };
  WorkProgress(std::string caption, Cancellable cancel);
  // Whether the user pressed "Annuleren" or closed the window; the window is looked at once a
  // tick at most, so asking after every step costs nothing.
  bool cancelled();

  // What a test follows every cancellable progress by, on the work's thread: called at each
  // step the work reports (the step and of how many), after the window shows it. The next ask
  // of cancelled() then looks at the window at once, so an "Annuleren" posted from here stops
  // the work at its next step. None by default; the work runs as without it.
  using StepWatch = std::function<void(std::int64_t done, std::int64_t total)>;
  static void set_step_watch(StepWatch watch);

private:
  void show(std::int64_t done, std::int64_t total);

  Window window_;
  int percent_ = -1;
  std::string percent_suffix_;
  bool cancellable_ = false;
  bool cancelled_ = false;
  std::chrono::steady_clock::time_point next_look_;
};

class ProcessManager : public WindowManager {
public:
  // How the run ended (Running until it has).
  enum class Outcome : std::uint8_t { Running, Completed, NoRecords, Cancelled, Failed };

  // Timer period and time slice that keep the window answering: a tick every tenth of a
  // second, of which at most this share goes to reading rows.
  static constexpr int default_timer = 10;  // hundredths of a second
  // Rows of the first read of the view; each read after it as the run goes on takes twice as
  // many, up to max_rows_per_page (ViewWalk).
  static constexpr int rows_per_page = ViewWalk::first_rows;
  static constexpr int max_rows_per_page = ViewWalk::max_rows;

  // `view` is ordered and filtered by the caller; its primary table is the table of `primary`,
  // through which read failures are reported.
  ProcessManager(Window& window, std::string procedure, View& view, FileManager& primary);
  ~ProcessManager() override;

  // The progress follows the value of the first field of `key` (the view's order) that the
  // view's rows do not all share: text or number steps by the field's type. Without a key the
  // rows are counted before the run starts and the progress follows the count.
  void set_progress_key(const Key& key) { progress_key_ = &key; }
  // The window's timer while the run goes on (hundredths of a second; default 10).
  void set_timer(int hundredths) { timer_ = hundredths > 0 ? hundredths : default_timer; }
  // At most this many rows per tick (0: as many as fit in most of the timer period).
  void set_rows_per_cycle(int rows) { rows_per_cycle_ = rows > 0 ? rows : 0; }
  // Whether a run waits a timer period (the default one at least) before its first row, and
  // leaves its window idle for a moment before each next tick, for every run in the process.
  // It does neither: the work starts as the window shows and goes on for the whole of each
  // tick, the user's events still taken between two ticks. The headless driver has it wait,
  // so that a test can act on the window before any row is read, and pause, so that the test
  // sees the window idle while the run goes on.
  static void set_first_tick_waits(bool waits);
  static bool first_tick_waits();
  // The status text of the window.
  void set_status(std::string text);
  // Said after the percentage ("42% Voltooid" with " Voltooid").
  void set_percent_suffix(std::string suffix) { percent_suffix_ = std::move(suffix); }

  // The current row: what a derived class does with it. Close stops the run (as "Annuleren"
  // does); anything else goes on with the next row.
  virtual Next take_record();
  // Put before the window's caption just before the run starts ("Afdrukken ", "Exporteren ").
  virtual std::string caption_prefix();

  Outcome outcome() const { return outcome_; }
  std::int64_t rows_processed() const { return processed_; }
  int percent() const { return percent_; }

  // Opens the view and the window and starts the timer. A view that cannot be opened is
  // reported and ends the procedure.
  bool init() override;
  void kill() override;
  // Ticks run cycles; the close box cancels.
  Next take_window_event(const Event& e) override;
  // "Annuleren" cancels.
  Next take_accepted(const Event& e) override;
  Next take_close_event() override;

private:
  struct Step;

  // One cycle of rows; Close when the run has ended.
  Next cycle();
  // The next row into the buffers; false at the end of the view or on a read failure (then
  // reported and the outcome is Failed).
  bool next_row();
  bool has_next();
  bool read_page(bool first);
  void end(Outcome outcome);
  void show_progress();
  bool count_rows();
  void prepare_step();
  void update_percent();

  View& view_;
  FileManager& primary_;
  const Key* progress_key_ = nullptr;
  int timer_ = default_timer;
  int rows_per_cycle_ = 0;
  ControlId bar_ = 0, percent_text_ = 0, status_ = 0, cancel_ = 0;

  Outcome outcome_ = Outcome::Running;
  bool view_open_ = false;
  bool started_ = false;  // the first page has been read
  int position_ = 0;      // index in the view's page of the next row
  ViewWalk walk_;
  std::int64_t processed_ = 0;
  std::int64_t total_ = 0;   // rows counted before the run (no progress key)
  int percent_ = 0;
  std::string percent_suffix_;
  std::unique_ptr<Step> step_;
};

}  // namespace rt::ui
