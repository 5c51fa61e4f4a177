#pragma once
// The headless driver: tests run procedures on threads of their own and work their windows
// the way a person at the screen would. After every action the driver waits until the
// procedure's thread is idle again in an accept loop (it waits on the window layer's change
// notifications, never on a clock), then reads the window's latest snapshot.
//
//   Driver d;
//   auto run = d.start("BrowseLand", [&] { return BrowseLand(Request::None); });
//   Screen s = run.screen();
//   s.press("?Toevoegen");            // opens the form on the same thread
//   Screen form = run.screen();
//   form.type("?LND:Code", "NL");
//   form.press("?OK");
//   EXPECT_EQ(run.screen().rows("?Browse")[0][0], "NL");
//
// File, colour and printer dialogs are answered the same way (Screen::dialog, Screen::answer).
// The driver also shows the program's messages: it installs the window message service for
// its lifetime, so a message box is the active window of its thread until a test answers it.
// Waits give up after the driver's timeout with a DriverError that lists the open windows.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/ui/clipboard.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/thread.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialog.h"

namespace rt::ui::testing {

class DriverError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Driver;

namespace detail {

struct RunState;

// Wakes waiting drivers on every change of the window layer, and on the start and end of
// every procedure thread, whose numbers it keeps track of.
struct Signal final : DesktopObserver {
  std::mutex mutex;
  std::condition_variable changed;
  // Under mutex: what runs on each thread number now. A number goes to a new thread as soon
  // as its thread has ended, so a wait for one thread keeps the generation it began with: a
  // new generation under the number means that thread has ended.
  struct Occupant {
    std::uint64_t generation = 0;
    bool ended = false;
    std::weak_ptr<RunState> run;  // a procedure the driver started, if it is one
  };
  std::map<int, Occupant> threads;
  std::uint64_t generations = 0;

  void desktop_changed(const DesktopChange&) override;
  void poke();
};

struct RunState {
  std::shared_ptr<Signal> signal;
  // Under signal->mutex:
  int thread = 0;  // set by the procedure's thread as it begins
  std::uint64_t generation = 0;  // its thread's, under that number
  bool done = false;
  std::exception_ptr error;

  // On the procedure's thread, first thing: claims the thread's number for this run.
  static void begin(const std::shared_ptr<RunState>& self);
  // Runs `store` (which keeps the result) and marks the run done, under the signal's lock.
  void finish(const std::function<void()>& store);
};

template <class R>
struct ResultState : RunState {
  std::optional<R> value;
};
template <>
struct ResultState<void> : RunState {};

}  // namespace detail

// A menu of a window's menu bar, or one of its items, as the driver reads it.
struct MenuEntry {
  std::string name;  // "?FILEMENU"
  std::string text;  // "&Bestand"
  bool menu = false;       // a menu or sub-menu: `items` holds what it shows
  bool separator = false;  // a line
  bool enabled = true;     // itself, not counting the menus it sits in
  bool hidden = false;
  std::optional<bool> checked;  // items with a check mark
  Keystroke key;
  std::string help;  // the help text the status bar shows for it
  std::vector<MenuEntry> items;
};

// One window as the driver sees it.
class Screen {
public:
  Screen(Driver& driver, WindowRef window) : driver_(&driver), window_(std::move(window)) {}

  WindowRef ref() const { return window_; }
  std::shared_ptr<const WindowSnapshot> snapshot() const;
  bool open() const { return window_.open(); }
  std::string caption() const;
  std::string procedure() const;
  WindowKind kind() const;

  // Reading controls, by name.
  Control control(std::string_view name) const;
  std::string text(std::string_view name) const;
  std::string value(std::string_view name) const;
  // Enabled and shown, and so is everything it sits in.
  bool enabled(std::string_view name) const;
  bool hidden(std::string_view name) const;
  bool read_only(std::string_view name) const;
  std::string tooltip(std::string_view name) const;
  // The cell texts of the list's visible page.
  std::vector<std::vector<std::string>> rows(std::string_view list) const;
  ListData list(std::string_view name) const;
  int selected(std::string_view list) const;
  std::string focus() const;  // the focused control's name
  bool keypad_comma() const;
  // Message boxes: the message; popups: the items' texts.
  Message message() const;
  std::vector<std::string> items() const;
  // The menu bar: the window's menus and the items that stand on it (a frame's are the main
  // window's), in order.
  std::vector<MenuEntry> menu_bar() const;
  // The status bar's zone texts, zone 1 first; one zone's text, numbered from 1.
  std::vector<std::string> status() const;
  std::string status(int zone) const;

  // Acting; each waits until the window's thread is idle again.
  void type(std::string_view name, std::string_view text);
  // Types key by key into a field that starts empty, then leaves it: characters as they
  // stand, Backspace takes the last one back, and the keypad's decimal key types what it
  // types in that field on the screen (keypad_decimal). Keys of other kinds are refused.
  void type_keys(std::string_view name, const std::vector<Keystroke>& keys);
  void check(std::string_view name, bool on);
  void choose(std::string_view name, std::string_view choice);  // drop lists, options: by text
  void press(std::string_view name);
  void focus(std::string_view name);
  void key(Keystroke k);                          // to the focused control
  void key(std::string_view name, Keystroke k);   // focus that control first
  void select_row(std::string_view list, int row);
  void open_row(std::string_view list, int row);  // double click
  // Edits a cell of a list in place (its column is editable), or clicks its check box
  // ("1" ticks it, "0" clears it).
  void edit_cell(std::string_view list, int row, int column, std::string_view text);
  // Clicks a cell of a list whose column acts on a click (a plus or minus of a picking list).
  void click_cell(std::string_view list, int row, int column) { edit_cell(list, row, column, {}); }
  void header_click(std::string_view list, int column, std::uint8_t modifiers = modifier::None);
  // `times` steps go together, as a key held down sends them; the list shows each in turn.
  void scroll(std::string_view list, EventKind how, int times = 1);
  // Tree lists: a click on the expander of `row`, opening or closing it.
  void expander(std::string_view list, int row, bool open);
  void resize_list(std::string_view list, int rows);
  // The right mouse button on a control; on a list, on `row` when it is one (the row is
  // selected first, as under the mouse).
  void context_menu(std::string_view name, int row = -1);
  // Chooses an item of the menu bar by its name, after checking that it and every menu it
  // sits in can be used.
  void choose_menu(std::string_view name);
  // The window becomes the active one, or stops being it.
  void activate(bool on = true);
  void choose_tab(std::string_view sheet, std::string_view tab_text);
  void resize(const WindowPlacement& placement);
  void close();
  void answer(MessageAnswer answer);        // message boxes
  // File, colour and printer dialogs: what they ask, and the answer a person would give (the
  // fields of the dialog's kind), or cancel when it is not `chosen`.
  DialogRequest dialog() const;
  void answer(const DialogAnswer& answer);
  void choose_item(std::string_view text);  // popups; "&Wijzigen" or "Wijzigen"
  // Month grids: a click on `day`, which picks it.
  void choose_day(std::string_view grid, DateNum day);

private:
  const Control& usable(const WindowSnapshot& s, std::string_view name) const;
  std::shared_ptr<const WindowSnapshot> ready() const;
  void post(std::vector<Event> events);

  Driver* driver_;
  WindowRef window_;
};

// A procedure started by the driver.
template <class R>
class Run {
public:
  int thread() const { return thread_; }
  // The window that takes input on the procedure's thread, once the thread is idle.
  Screen screen() const;
  bool ended() const;
  // Waits until the procedure has returned (DriverError after the timeout), rethrows what it
  // threw, and gives its result.
  R result() const;

private:
  friend class Driver;
  Run(Driver& d, int thread, std::shared_ptr<detail::ResultState<R>> state)
      : driver_(&d), thread_(thread), state_(std::move(state)) {}
  Driver* driver_;
  int thread_;
  std::shared_ptr<detail::ResultState<R>> state_;
};

class Driver {
public:
  explicit Driver(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Closes what its procedures still show, waits for them and for their threads to end, and
  // puts the previous message service back.
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Starts `procedure` on a thread of its own (rt::start) and waits until it is idle or done.
  template <class F>
  Run<std::invoke_result_t<F&>> start(std::string name, F procedure);

  // Until the thread waits in an accept loop with nothing queued, or its procedure has
  // returned, or the thread has ended.
  void wait_idle(int thread);
  // The same for the thread that ran under the number when `generation` was taken.
  void wait_idle(int thread, std::uint64_t generation);
  // What runs under the thread number now, for wait_idle.
  std::uint64_t generation(int thread);
  // The thread's active window once it is idle; DriverError when it shows none.
  Screen screen(int thread);
  // Waits for a window with this caption on any thread, whose thread is idle.
  Screen wait_for(std::string_view caption);
  // Closes everything the driver's procedures still show and waits until they have ended.
  void finish();

  std::chrono::milliseconds timeout() const { return timeout_; }
  // What the windows put on the clipboard last (the driver's recording clipboard).
  std::string clipboard() const { return clipboard_->text(); }

private:
  template <class R>
  friend class Run;
  friend class Screen;

  // Waits under the signal's lock until `ready` holds; DriverError naming `what` after the
  // timeout.
  void wait_until(const std::function<bool()>& ready, std::string_view what);
  void wait_done(const detail::RunState& state);
  // The run's thread once it is idle; DriverError once the procedure has returned (its thread
  // number may already belong to another thread then).
  Screen screen(const detail::RunState& state);
  void track(std::shared_ptr<detail::RunState> state);
  std::string describe_desktop() const;

  std::chrono::milliseconds timeout_;
  std::shared_ptr<detail::Signal> signal_;
  std::shared_ptr<MessageService> previous_messages_;
  std::shared_ptr<RecordingClipboard> clipboard_ = std::make_shared<RecordingClipboard>();
  std::shared_ptr<ClipboardService> previous_clipboard_;
  bool previous_first_tick_waits_ = false;
  int hooks_ = 0;
  std::vector<std::shared_ptr<detail::RunState>> runs_;  // under signal_->mutex
};

template <class F>
Run<std::invoke_result_t<F&>> Driver::start(std::string name, F procedure) {
  using R = std::invoke_result_t<F&>;
  auto state = std::make_shared<detail::ResultState<R>>();
  state->signal = signal_;
  int thread = rt::start(std::move(name), [state, procedure = std::move(procedure)]() mutable {
    detail::RunState::begin(state);
    try {
      if constexpr (std::is_void_v<R>) {
        procedure();
        state->finish({});
      } else {
        R r = procedure();
        state->finish([&] { state->value = std::move(r); });
      }
    } catch (...) {
      auto error = std::current_exception();
      state->finish([&] { state->error = error; });
    }
  });
  track(state);
  wait_until([&] { return state->thread != 0; }, "procedure " + std::to_string(thread) + " to begin");
  wait_idle(thread, state->generation);
  return Run<R>(*this, thread, std::move(state));
}

template <class R>
Screen Run<R>::screen() const {
  return driver_->screen(*state_);
}

template <class R>
bool Run<R>::ended() const {
  std::lock_guard lock(state_->signal->mutex);
  return state_->done;
}

template <class R>
R Run<R>::result() const {
  driver_->wait_done(*state_);
  if (state_->error) std::rethrow_exception(state_->error);
  if constexpr (!std::is_void_v<R>) return *state_->value;
}

}  // namespace rt::ui::testing
