/*
 * Lets a test drive the runtime's windows without a front end: it reads what a window shows from
 * its snapshot and acts by posting events to it. Procedures run on threads of their own, so the
 * driver waits until the thread concerned is at rest, has ended or has finished its run. All those
 * waits share one mutex and condition, held in the signal that the desktop observer, the thread
 * hooks and the run states notify. A screen stands for one window; its acting methods check that
 * the window takes input, post their events in one batch and return after the wait. What cannot be
 * done throws a DriverError.
 */
#include "runtime/ui/driver.h"

#include <algorithm>

#include "runtime/core/text.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/process_manager.h"

namespace rt::ui::testing {

namespace detail {

// Every wait of the driver asks for a thread at rest (or ended, or done), and a thread comes
// to rest only after it published what it shows, announcing that apart: a publish alone
// never makes a wait ready. Waking the waiting test on each one, as a burst of pages does,
// cost the window's thread as much as the page itself; the front end coalesces them too.
void Signal::desktop_changed(const DesktopChange& change) {
  if (change.kind != DesktopChange::Kind::Published) poke();
}

void Signal::poke() {
  // Taking the lock orders the notification after any waiter's check of its condition.
  { std::lock_guard lock(mutex); }
  changed.notify_all();
}

// Has to run on the procedure's own thread, since thread_number() names the caller. The generation
// is copied into the run so that a later look can tell this thread from another that got the same
// number. The thread's record refers to the run weakly, so it does not keep a run alive.
void RunState::begin(const std::shared_ptr<RunState>& self) {
  {
    std::lock_guard lock(self->signal->mutex);
    self->thread = thread_number();
    auto& occupant = self->signal->threads[self->thread];
    occupant.run = self;
    self->generation = occupant.generation;
  }
  self->signal->changed.notify_all();
}

// The result is stored under the same mutex and before done is set, so whoever sees done under
// that mutex also finds the result in place.
void RunState::finish(const std::function<void()>& store) {
  {
    std::lock_guard lock(signal->mutex);
    if (store) store();
    done = true;
  }
  signal->changed.notify_all();
}

}  // namespace detail

namespace {

// Drops every ampersand, so a caption with an access key matches its plain text: "&Opslaan"
// becomes "Opslaan". A doubled ampersand disappears as well, which does no harm where both sides
// of a comparison pass through here.
std::string strip_ampersand(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '&') out += c;
  return out;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Driver

Driver::Driver(std::chrono::milliseconds timeout)
    : timeout_(timeout), signal_(std::make_shared<detail::Signal>()) {
  add_observer(signal_);
  // The services and the tick setting found here are kept and put back by the destructor. Drivers
  // whose lives overlap therefore have to end in reverse order.
  previous_messages_ = set_message_service(std::make_shared<WindowMessageService>());
  previous_clipboard_ = set_clipboard_service(clipboard_);
  // A run's window shows for a tick before its first row, so that a test can act on it first.
  previous_first_tick_waits_ = ProcessManager::first_tick_waits();
  ProcessManager::set_first_tick_waits(true);
  // A thread number is reused once its thread ended: what is known of it starts afresh.
  std::shared_ptr<detail::Signal> signal = signal_;
  // The hooks hold the signal by shared pointer and not through the driver, so they touch nothing
  // of the driver itself.
  hooks_ = add_thread_hooks(
      [signal] {
        std::lock_guard lock(signal->mutex);
        // Replaces the whole record, so the run and the ended mark of the number's former thread
        // go with it. The counter serves all thread numbers together: if thread 4 had generation 7
        // and its number is used again, the new record gets a higher one.
        signal->threads[thread_number()] = {.generation = ++signal->generations};
      },
      [signal] {
        {
          std::lock_guard lock(signal->mutex);
          signal->threads[thread_number()].ended = true;
        }
        signal->changed.notify_all();
      });
}

Driver::~Driver() {
  try {
    // Comes before the hooks and the observer are removed, because the waits in finish() are woken
    // through them.
    finish();
  } catch (...) {
    // A procedure that would not end is the failing test's to report; the driver still
    // has to let go of the desktop.
  }
  remove_thread_hooks(hooks_);
  remove_observer(signal_.get());
  set_message_service(previous_messages_);
  set_clipboard_service(previous_clipboard_);
  ProcessManager::set_first_tick_waits(previous_first_tick_waits_);
}

void Driver::track(std::shared_ptr<detail::RunState> state) {
  std::lock_guard lock(signal_->mutex);
  runs_.push_back(std::move(state));
}

// Calls ready with the signal's mutex held, so a condition reads the thread records and the runs
// directly. The deadline is fixed on entry and wake-ups do not extend it: with a timeout of 5000
// ms, a condition still false after 2 s of notifications has 3 s left. When time runs out the
// condition gets one last check before the wait gives up.
void Driver::wait_until(const std::function<bool()>& ready, std::string_view what) {
  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  std::unique_lock lock(signal_->mutex);
  while (!ready()) {
    if (signal_->changed.wait_until(lock, deadline) == std::cv_status::timeout && !ready()) {
      // Let go before the desktop is described, so that threads announcing a change are not held
      // up meanwhile.
      lock.unlock();
      throw DriverError("gave up waiting for " + std::string(what) + "; open windows:\n" +
                        describe_desktop());
    }
  }
}

std::uint64_t Driver::generation(int thread) {
  std::lock_guard lock(signal_->mutex);
  auto it = signal_->threads.find(thread);
  // 0 stands for a number without a record, such as that of a thread started before the hooks were
  // added and not used by a run.
  return it == signal_->threads.end() ? 0 : it->second.generation;
}

void Driver::wait_idle(int thread) { wait_idle(thread, generation(thread)); }

void Driver::wait_idle(int thread, std::uint64_t generation) {
  wait_until(
      [&] {
        auto it = signal_->threads.find(thread);
        // Another generation means that the thread waited for is gone and its number has passed
        // on. Say events went to thread 4 at generation 7 and it ended on them: finding generation
        // 8 there ends the wait, where otherwise it would last until the newcomer came to rest.
        if (it != signal_->threads.end() && it->second.generation != generation) return true;
        if (thread_idle(thread)) return true;
        // A thread without a record can end the wait only by being idle; the lines below need the
        // record.
        if (it == signal_->threads.end()) return false;
        if (it->second.ended) return true;
        std::shared_ptr<detail::RunState> run = it->second.run.lock();
        // A finished run ends the wait even when its thread lives on without coming to rest.
        return run && run->done;
      },
      "thread " + std::to_string(thread) + " to become idle");
}

void Driver::wait_done(const detail::RunState& state) {
  wait_until([&] { return state.done; }, "a procedure to end");
}

Screen Driver::screen(const detail::RunState& state) {
  int thread = 0;
  {
    std::lock_guard lock(signal_->mutex);
    thread = state.thread;
  }
  wait_until(
      [&] {
        if (state.done) return true;
        auto it = signal_->threads.find(state.thread);
        // Being idle is not enough: the number may belong to another thread by now, whose window
        // is not this run's.
        return it != signal_->threads.end() && it->second.generation == state.generation &&
               thread_idle(state.thread);
      },
      "thread " + std::to_string(thread) + " to become idle");
  WindowRef w;
  {
    std::lock_guard lock(signal_->mutex);
    // The wait above also ends when the procedure has returned, and then there is no screen to
    // give.
    if (state.done) throw DriverError("procedure on thread " + std::to_string(thread) + " has ended");
    w = active_window(thread);
  }
  if (!w) throw DriverError("thread " + std::to_string(thread) + " shows no window");
  return Screen(*this, w);
}

Screen Driver::screen(int thread) {
  wait_idle(thread);
  WindowRef w = active_window(thread);
  if (!w) throw DriverError("thread " + std::to_string(thread) + " shows no window");
  return Screen(*this, w);
}

// Looks through the windows of all threads for an exact caption. The window must also be the
// active one of a thread at rest, so one that lies under another window of its own thread is not
// returned until that other one has gone.
Screen Driver::wait_for(std::string_view caption) {
  WindowRef found;
  wait_until(
      [&] {
        for (const WindowRef& w : open_windows()) {
          auto s = w.snapshot();
          if (s && s->caption == caption && thread_idle(w.thread()) &&
              active_window(w.thread()) == w) {
            found = w;
            return true;
          }
        }
        return false;
      },
      "a window \"" + std::string(caption) + "\"");
  return Screen(*this, found);
}

void Driver::finish() {
  std::vector<std::shared_ptr<detail::RunState>> runs;
  {
    std::lock_guard lock(signal_->mutex);
    // Copied, because wait_until() takes the same mutex for each run. The list is cleared only
    // after all runs have ended; when a wait throws, it stays as it was.
    runs = runs_;
  }
  for (const auto& state : runs) {
    // Close whatever the procedure still shows, until it returns.
    wait_until(
        [&] {
          if (state->done) return true;
          // Thread 0 means that the run has not begun yet. A busy thread is left alone until it
          // rests, as its active window may still change.
          if (state->thread == 0 || !thread_idle(state->thread)) return false;
          WindowRef w = active_window(state->thread);
          if (!w) return false;
          // "Are you sure?" is answered yes, or a form with changes would never close.
          auto s = w.snapshot();
          const Control* yes = s && s->kind == WindowKind::Message ? s->find("?Ja") : nullptr;
          // Posting happens inside the condition, which is checked again whenever the thread comes
          // to rest. A changed form may take three rounds: the close request, ?Ja on the question
          // it raises, and then the check that finds the run done. One timeout covers all the
          // rounds of a run.
          w.post(yes ? Event{.kind = EventKind::Accepted, .control = yes->id}
                     : Event{.kind = EventKind::CloseRequest});
          // Still false after posting: only the procedure's return ends this wait, not the closing
          // of a window.
          return false;
        },
        "a procedure to end");
  }
  {
    std::lock_guard lock(signal_->mutex);
    runs_.clear();
  }
  if (thread_number() <= 1) join_all();
}

// Gives one line for each window that has a snapshot, such as: thread 2: "Klanten" (blocked) idle.
// It ends up in the message of a wait that gave up, to show where the procedures were stuck.
std::string Driver::describe_desktop() const {
  std::string out;
  for (const WindowRef& w : open_windows()) {
    auto s = w.snapshot();
    if (!s) continue;
    out += "  thread " + std::to_string(s->thread) + ": \"" + s->caption + "\"";
    if (s->kind == WindowKind::Message) out += " message \"" + s->message.text + "\"";
    if (s->blocked) out += " (blocked)";
    out += thread_idle(s->thread) ? " idle\n" : " busy\n";
  }
  return out.empty() ? "  (none)\n" : out;
}

// ------------------------------------------------------------------------------------------
// Screen: reading

std::shared_ptr<const WindowSnapshot> Screen::snapshot() const {
  // Takes the snapshot of this moment, so two reads in a row may see different states. Facts that
  // belong together have to come from one snapshot, held while they are used.
  auto s = window_.snapshot();
  if (!s) throw DriverError("window has no snapshot");
  return s;
}

std::string Screen::caption() const { return snapshot()->caption; }
std::string Screen::procedure() const { return snapshot()->procedure; }
WindowKind Screen::kind() const { return snapshot()->kind; }

Control Screen::control(std::string_view name) const {
  auto s = snapshot();
  const Control* c = s->find(name);
  if (!c) throw DriverError("window \"" + s->caption + "\" has no control " + std::string(name));
  return *c;
}

std::string Screen::text(std::string_view name) const { return control(name).text; }
std::string Screen::value(std::string_view name) const { return control(name).value; }

bool Screen::enabled(std::string_view name) const {
  auto s = snapshot();
  const Control* c = s->find(name);
  if (!c) throw DriverError("window \"" + s->caption + "\" has no control " + std::string(name));
  // Walks up through the parents, since a control can be used only if everything around it can: an
  // enabled button on a hidden tab gives false.
  for (; c; c = s->control(c->parent))
    if (!c->enabled || c->hidden) return false;
  return true;
}

// Looks at the control's own flag only, unlike enabled(), which also counts its parents.
bool Screen::hidden(std::string_view name) const { return control(name).hidden; }
bool Screen::read_only(std::string_view name) const { return control(name).read_only; }
std::string Screen::tooltip(std::string_view name) const { return control(name).tooltip; }
ListData Screen::list(std::string_view name) const { return control(name).list; }
int Screen::selected(std::string_view list) const { return control(list).list.selected; }

std::vector<std::vector<std::string>> Screen::rows(std::string_view list) const {
  std::vector<std::vector<std::string>> out;
  for (const ListRow& r : control(list).list.rows) {
    std::vector<std::string> cells;
    for (const ListCell& c : r.cells) cells.push_back(c.text);
    out.push_back(std::move(cells));
  }
  return out;
}

std::string Screen::focus() const {
  auto s = snapshot();
  const Control* c = s->control(s->focus);
  // An empty name means that the focus is on no control of the snapshot.
  return c ? c->name : std::string();
}

bool Screen::keypad_comma() const { return snapshot()->keypad_comma; }

Message Screen::message() const {
  auto s = snapshot();
  if (s->kind != WindowKind::Message)
    throw DriverError("window \"" + s->caption + "\" is no message box");
  return s->message;
}

std::vector<std::string> Screen::items() const {
  auto s = snapshot();
  if (s->kind != WindowKind::Popup) throw DriverError("window \"" + s->caption + "\" is no popup menu");
  std::vector<std::string> out;
  for (const Control& c : s->controls) out.push_back(c.text);
  return out;
}

namespace {

// An item of a menu, or one that stands on the menu bar itself.
bool is_menu_item(const WindowSnapshot& s, const Control& c) {
  if (c.kind != ControlKind::MenuItem) return false;
  // The items at the top of a popup have no parent either, but they belong to choose_item() and do
  // not count as items of a menu bar.
  if (c.parent == 0) return s.kind != WindowKind::Popup;
  const Control* parent = s.control(c.parent);
  return parent && parent->kind == ControlKind::Menu;
}

MenuEntry menu_entry(const WindowSnapshot& s, const Control& c) {
  MenuEntry e;
  e.name = c.name;
  e.text = c.text;
  e.menu = c.kind == ControlKind::Menu;
  e.separator = c.kind == ControlKind::MenuItem && c.text == "-";
  e.enabled = c.enabled;
  e.hidden = c.hidden;
  // Only a value of "1" or "0" makes an item one that can be ticked; for other values checked
  // keeps its default, so a plain item is told apart from an unticked one.
  if (c.kind == ControlKind::MenuItem && (c.value == "1" || c.value == "0")) e.checked = c.value == "1";
  e.key = c.key;
  e.help = c.tooltip;
  // Children are found by their parent's id and keep the order of the controls. Submenus are
  // filled in by recursion, and hidden or disabled entries are included with their flags.
  if (e.menu)
    for (const Control& child : s.controls)
      if (child.parent == c.id && (child.kind == ControlKind::Menu || child.kind == ControlKind::MenuItem))
        e.items.push_back(menu_entry(s, child));
  return e;
}

// The reference points into the snapshot, so the caller has to hold that while using it.
const Control& status_bar_of(const WindowSnapshot& s) {
  for (const Control& c : s.controls)
    if (c.kind == ControlKind::StatusBar) return c;
  throw DriverError("window \"" + s.caption + "\" has no status bar");
}

}  // namespace

std::vector<MenuEntry> Screen::menu_bar() const {
  auto s = snapshot();
  std::vector<MenuEntry> out;
  for (const Control& c : s->controls) {
    if (c.kind == ControlKind::MenuItem && c.parent == 0 && is_menu_item(*s, c)) {
      out.push_back(menu_entry(*s, c));
      continue;
    }
    if (c.kind != ControlKind::Menu) continue;
    const Control* parent = s->control(c.parent);
    // A menu inside another menu is skipped, since menu_entry() has already put it among its
    // parent's items; otherwise it would appear twice.
    if (!parent || parent->kind != ControlKind::Menu) out.push_back(menu_entry(*s, c));
  }
  return out;
}

std::vector<std::string> Screen::status() const {
  auto s = snapshot();
  std::vector<std::string> out;
  for (const StatusZone& z : status_bar_of(*s).zones) out.push_back(z.text);
  return out;
}

std::string Screen::status(int zone) const {
  std::vector<std::string> zones = status();
  // Zones count from 1: with three zones, 1 to 3 are accepted and zone 1 is element 0.
  if (zone < 1 || zone > static_cast<int>(zones.size()))
    throw DriverError("the status bar has no zone " + std::to_string(zone));
  return zones[static_cast<std::size_t>(zone - 1)];
}

// ------------------------------------------------------------------------------------------
// Screen: acting

std::shared_ptr<const WindowSnapshot> Screen::ready() const {
  auto s = snapshot();
  // The acting methods pass through here before they post. The caller keeps the returned snapshot
  // for as long as it uses a control that usable() found in it.
  if (!window_.open()) throw DriverError("window \"" + s->caption + "\" has closed");
  if (s->blocked)
    throw DriverError("window \"" + s->caption + "\" takes no input: another window of its thread is open");
  return s;
}

const Control& Screen::usable(const WindowSnapshot& s, std::string_view name) const {
  const Control* c = s.find(name);
  if (!c) throw DriverError("window \"" + s.caption + "\" has no control " + std::string(name));
  // The same walk as in enabled(), but it throws and tells whether the control or a parent was
  // hidden or disabled. The result is a reference into the snapshot.
  for (const Control* p = c; p; p = s.control(p->parent))
    if (!p->enabled || p->hidden)
      throw DriverError("control " + std::string(name) + " of \"" + s.caption + "\" is " +
                        (p->hidden ? "hidden" : "disabled"));
  return *c;
}

void Screen::post(std::vector<Event> events) {
  // The generation before the events go: the thread may end on them, and its number go to
  // another thread before the wait looks.
  const std::uint64_t generation = driver_->generation(window_.thread());
  // Together, as the front end posts what one gesture does.
  if (!window_.post_all(std::move(events))) throw DriverError("window closed while the driver acted on it");
  // On return the thread has come to rest, ended or finished its run, so the next read sees what
  // the events did. The wait follows the thread and not the window, which may have closed on them.
  driver_->wait_idle(window_.thread(), generation);
}

void Screen::type(std::string_view name, std::string_view text) {
  auto s = ready();
  const Control& c = usable(*s, name);
  if (c.read_only) throw DriverError("control " + std::string(name) + " is read-only");
  // The field is selected first, as when a user enters it. An immediate field then gets Changed
  // and no Accepted; another field gets only Accepted. Either way the text arrives whole, in a
  // single event.
  post({Event{.kind = EventKind::Selected, .control = c.id},
        Event{.kind = c.immediate ? EventKind::Changed : EventKind::Accepted, .control = c.id,
              .text = std::string(text)}});
}

void Screen::type_keys(std::string_view name, const std::vector<Keystroke>& keys) {
  auto s = ready();
  const Control& c = usable(*s, name);
  if (c.read_only) throw DriverError("control " + std::string(name) + " is read-only");
  std::vector<Event> events{Event{.kind = EventKind::Selected, .control = c.id}};
  // Starts empty and not from the field's present text, so the keys replace what stood there.
  std::string text;
  for (Keystroke k : keys) {
    const auto code = static_cast<unsigned>(k.key);
    if ((k.modifiers & ~modifier::Shift) != 0)
      throw DriverError("type_keys types no " + key_name(k) + "; use key() for keys of the window");
    // The printable ASCII codes, 0x20 to 0x7E, are taken as the character itself. Shift is let
    // through above but does not change the character.
    if (code >= 0x20 && code < 0x7F) {
      text += static_cast<char>(code);
    } else if (k.key == KeyCode::KeypadDecimal) {
      text += keypad_decimal(c);
    } else if (k.key == KeyCode::Backspace) {
      // A whole character, also one of several bytes.
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
    } else {
      throw DriverError("type_keys types no " + key_name(k));
    }
    // An immediate field hears of each key: A, B, Backspace gives Changed with "A", "AB" and "A".
    // Another field gets one Accepted with "A" after the loop. Backspace on an empty text still
    // sends a Changed, with empty text.
    if (c.immediate) events.push_back(Event{.kind = EventKind::Changed, .control = c.id, .text = text});
  }
  if (!c.immediate) events.push_back(Event{.kind = EventKind::Accepted, .control = c.id, .text = text});
  post(std::move(events));
}

void Screen::check(std::string_view name, bool on) {
  auto s = ready();
  const Control& c = usable(*s, name);
  if (c.kind != ControlKind::Check) throw DriverError(std::string(name) + " is no check box");
  // Sends the box's own value for the wanted state, so this sets the box and does not toggle it.
  post({Event{.kind = EventKind::Selected, .control = c.id},
        Event{.kind = EventKind::Accepted, .control = c.id, .text = on ? c.true_value : c.false_value}});
}

void Screen::choose(std::string_view name, std::string_view choice) {
  auto s = ready();
  const Control& c = usable(*s, name);
  std::string value;
  bool found = false;
  if (c.kind == ControlKind::Option) {
    // For an option group the text is matched against its radio buttons, but the event goes to the
    // group and carries the button's true value.
    for (const Control& r : s->controls)
      if (r.parent == c.id && r.kind == ControlKind::Radio && strip_ampersand(r.text) == strip_ampersand(choice)) {
        value = r.true_value;
        found = true;
      }
  } else {
    // In a drop list the text must match exactly, and the value behind it is sent: choosing
    // "PDF-bestanden (*.pdf)" in a dialog's filter list sends "*.pdf". If two choices have the
    // same text, the last one counts.
    for (const Choice& ch : c.choices)
      if (ch.text == choice) {
        value = ch.value;
        found = true;
      }
  }
  if (!found) throw DriverError(std::string(name) + " offers no choice \"" + std::string(choice) + "\"");
  post({Event{.kind = EventKind::Selected, .control = c.id},
        Event{.kind = EventKind::Accepted, .control = c.id, .text = value}});
}

void Screen::press(std::string_view name) {
  auto s = ready();
  const Control& c = usable(*s, name);
  post({Event{.kind = EventKind::Accepted, .control = c.id}});
}

void Screen::focus(std::string_view name) {
  auto s = ready();
  post({Event{.kind = EventKind::Selected, .control = usable(*s, name).id}});
}

void Screen::key(Keystroke k) {
  auto s = ready();
  // Goes to whatever had the focus in the snapshot; the overload with a name selects that control
  // first, in the same batch.
  post({Event{.kind = EventKind::Key, .control = s->focus, .key = k}});
}

void Screen::key(std::string_view name, Keystroke k) {
  auto s = ready();
  const Control& c = usable(*s, name);
  post({Event{.kind = EventKind::Selected, .control = c.id},
        Event{.kind = EventKind::Key, .control = c.id, .key = k}});
}

void Screen::select_row(std::string_view list, int row) {
  auto s = ready();
  const Control& c = usable(*s, list);
  // Rows count from 0 within the rows the snapshot holds, so with ten rows the last is 9.
  if (row < 0 || row >= static_cast<int>(c.list.rows.size()))
    throw DriverError("list " + std::string(list) + " shows no row " + std::to_string(row));
  post({Event{.kind = EventKind::NewSelection, .control = c.id, .row = row}});
}

void Screen::open_row(std::string_view list, int row) {
  auto s = ready();
  const Control& c = usable(*s, list);
  if (row < 0 || row >= static_cast<int>(c.list.rows.size()))
    throw DriverError("list " + std::string(list) + " shows no row " + std::to_string(row));
  // The row is selected before it is accepted, so the procedure handles the Accepted with that row
  // as its selection.
  post({Event{.kind = EventKind::NewSelection, .control = c.id, .row = row},
        Event{.kind = EventKind::Accepted, .control = c.id, .row = row}});
}

void Screen::edit_cell(std::string_view list, int row, int column, std::string_view text) {
  auto s = ready();
  const Control& c = usable(*s, list);
  if (row < 0 || row >= static_cast<int>(c.list.rows.size()))
    throw DriverError("list " + std::string(list) + " shows no row " + std::to_string(row));
  // Columns count from 0, and only one that is a check, editable or clickable can be changed.
  if (column < 0 || column >= static_cast<int>(c.list.columns.size()) ||
      !(c.list.columns[static_cast<std::size_t>(column)].check ||
        c.list.columns[static_cast<std::size_t>(column)].editable ||
        c.list.columns[static_cast<std::size_t>(column)].clickable))
    throw DriverError("list " + std::string(list) + " has no column " + std::to_string(column) +
                      " to edit");
  post({Event{.kind = EventKind::CellChanged, .control = c.id, .text = std::string(text), .row = row,
              .column = column}});
}

void Screen::header_click(std::string_view list, int column, std::uint8_t modifiers) {
  auto s = ready();
  const Control& c = usable(*s, list);
  // The column travels in the event's row field, and the modifiers in a keystroke without a key.
  post({Event{.kind = EventKind::HeaderClick, .control = c.id, .row = column,
              .key = Keystroke{KeyCode::None, modifiers}}});
}

void Screen::expander(std::string_view list, int row, bool open) {
  auto s = ready();
  const Control& c = usable(*s, list);
  // The range is checked before the row is read, and a row without an expander is refused.
  if (!c.list.tree || row < 0 || row >= static_cast<int>(c.list.rows.size()) ||
      c.list.rows[static_cast<std::size_t>(row)].expander == Expander::None)
    throw DriverError(std::string(list) + " has no expander on row " + std::to_string(row));
  post({Event{.kind = open ? EventKind::Expand : EventKind::Collapse, .control = c.id, .row = row}});
}

void Screen::scroll(std::string_view list, EventKind how, int times) {
  auto s = ready();
  // A count below 1 is taken as 1. With 3, three equal events go in one batch and there is a
  // single wait after the last.
  post(std::vector<Event>(static_cast<std::size_t>(std::max(times, 1)), Event{.kind = how, .control = usable(*s, list).id}));
}

void Screen::resize_list(std::string_view list, int rows) {
  auto s = ready();
  // The new number of rows goes in the row field and the event names the list; resize() sends the
  // same kind of event without a control, for the window itself.
  post({Event{.kind = EventKind::Resize, .control = usable(*s, list).id, .row = rows}});
}

void Screen::context_menu(std::string_view name, int row) {
  auto s = ready();
  const Control& c = usable(*s, name);
  std::vector<Event> events;
  // A negative row asks for the menu of the control as it is. Otherwise the row is selected first,
  // in the same batch, so that the menu opens for that row.
  if (row >= 0) {
    if (c.kind != ControlKind::List || row >= static_cast<int>(c.list.rows.size()))
      throw DriverError(std::string(name) + " shows no row " + std::to_string(row));
    events.push_back(Event{.kind = EventKind::NewSelection, .control = c.id, .row = row});
  }
  events.push_back(Event{.kind = EventKind::ContextMenu, .control = c.id});
  post(std::move(events));
}

void Screen::choose_menu(std::string_view name) {
  auto s = ready();
  // The check covers the parents too, so an enabled item in a disabled or hidden menu cannot be
  // chosen.
  const Control& c = usable(*s, name);
  if (!is_menu_item(*s, c)) throw DriverError(std::string(name) + " is no item of a menu");
  if (c.text == "-") throw DriverError(std::string(name) + " is a separator");
  post({Event{.kind = EventKind::Accepted, .control = c.id}});
}

void Screen::activate(bool on) {
  ready();
  post({Event{.kind = on ? EventKind::GainFocus : EventKind::LoseFocus}});
}

void Screen::choose_tab(std::string_view sheet, std::string_view tab_text) {
  auto s = ready();
  const Control& c = usable(*s, sheet);
  int index = 0;
  for (const Control& t : s->controls) {
    if (t.parent != c.id) continue;
    if (strip_ampersand(t.text) == strip_ampersand(tab_text)) {
      // The event carries the tab's position among the sheet's children, counted from 0, and other
      // controls of the window do not count. With tabs "&Algemeen" and "&Adres", choosing "Adres"
      // sends 1.
      post({Event{.kind = EventKind::NewSelection, .control = c.id, .row = index}});
      return;
    }
    ++index;
  }
  throw DriverError(std::string(sheet) + " has no tab \"" + std::string(tab_text) + "\"");
}

void Screen::resize(const WindowPlacement& placement) {
  ready();
  post({Event{.kind = EventKind::Resize, .placement = placement}});
}

void Screen::close() {
  ready();
  // This is a request: the procedure may put up a question first, so the window can still be open
  // on return.
  post({Event{.kind = EventKind::CloseRequest}});
}

void Screen::answer(MessageAnswer answer) {
  auto s = ready();
  if (s->kind != WindowKind::Message) throw DriverError("window \"" + s->caption + "\" is no message box");
  if (!offers(s->message.buttons, answer))
    throw DriverError("message \"" + s->caption + "\" offers no " + button_text(answer));
  // A message's buttons are controls named by a question mark and their text, the same naming by
  // which finish() finds ?Ja.
  press("?" + button_text(answer));
}

DialogRequest Screen::dialog() const {
  auto s = snapshot();
  std::optional<DialogRequest> r = dialog_request(*s);
  if (!r) throw DriverError("window \"" + s->caption + "\" is no dialog");
  return *r;
}

void Screen::answer(const DialogAnswer& answer) {
  auto s = ready();
  const DialogRequest r = dialog();
  if (!answer.chosen) {
    press("?Annuleren");
    return;
  }
  std::vector<Event> events;
  auto give = [&](std::string_view name, std::string text) {
    // The control is checked while the batch is still being gathered, so an answer that does not
    // fit the dialog throws before anything is posted.
    events.push_back(Event{.kind = EventKind::Accepted, .control = usable(*s, name).id, .text = std::move(text)});
  };
  switch (r.kind) {
    case DialogKind::OpenFile:
    case DialogKind::SaveFile: give("?Bestand", answer.file); break;
    // Sent as a decimal number of 0x00BBGGRR: pure red is "255" and pure blue "16711680".
    case DialogKind::Colour: give("?Kleur", std::to_string(answer.colour)); break;
    case DialogKind::Printer:
      give("?Printer", answer.printer);
      give("?Van", std::to_string(answer.from));
      give("?Tot", std::to_string(answer.to));
      give("?Aantal", std::to_string(answer.copies));
      break;
  }
  // Goes last, because the procedure takes the answer from the controls when ?OK arrives.
  events.push_back(Event{.kind = EventKind::Accepted, .control = usable(*s, "?OK").id});
  post(std::move(events));
}

void Screen::choose_item(std::string_view text) {
  auto s = ready();
  if (s->kind != WindowKind::Popup) throw DriverError("window \"" + s->caption + "\" is no popup menu");
  for (const Control& c : s->controls)
    if (strip_ampersand(c.text) == strip_ampersand(text)) {
      // The first item with this text decides: if it is disabled this throws, and no later item
      // with the same text is tried.
      if (!c.enabled) throw DriverError("menu item \"" + std::string(text) + "\" is disabled");
      post({Event{.kind = EventKind::Accepted, .control = c.id}});
      return;
    }
  throw DriverError("popup menu has no item \"" + std::string(text) + "\"");
}

void Screen::choose_day(std::string_view grid, DateNum day) {
  auto s = ready();
  const Control& c = usable(*s, grid);
  if (c.kind != ControlKind::MonthGrid) throw DriverError("control " + std::string(grid) + " is no month grid");
  // A year of 0 from to_ymd() marks a number that is no date. The day itself is sent as its number
  // in text.
  if (to_ymd(day).year == 0) throw DriverError("no day " + std::to_string(day) + " to click in " + std::string(grid));
  post({Event{.kind = EventKind::Accepted, .control = c.id, .text = std::to_string(day)}});
}

}  // namespace rt::ui::testing
