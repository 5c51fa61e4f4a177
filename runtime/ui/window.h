#pragma once
// The window model. The thread that runs a procedure builds its window from a WindowSpec,
// opens it, runs its accept loop (wait_event, then the managers handle the event) and closes
// it; everything here is called on that thread only. Front ends see the model through the
// snapshots it publishes (desktop.h) and talk back through its event queue.
//
// Opening a window on a thread that already shows one blocks the one below until the new one
// closes: message boxes, popups, forms and lookups are modal on their thread.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/desktop.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

namespace detail {
struct Channel;
}

class Window {
public:
  explicit Window(WindowSpec spec);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowId id() const;
  WindowRef ref() const;
  WindowKind kind() const { return kind_; }
  // The procedure the window belongs to: where its position is kept, what tests find it by.
  const std::string& procedure() const { return procedure_; }
  void set_procedure(std::string name);

  // Shows the window (publishes its first snapshot) and blocks the thread's window below it.
  void open();
  // Takes it off the screen and gives the input back to the window below.
  void close();
  bool is_open() const { return open_; }
  bool blocked() const { return blocked_; }

  const std::string& caption() const { return caption_; }
  void set_caption(std::string text);
  const std::string& icon() const { return icon_; }
  void set_icon(std::string file);
  bool resizable() const { return resizable_; }
  void set_resizable(bool on);
  const WindowPlacement& placement() const { return placement_; }
  void set_placement(const WindowPlacement& p);
  // Hundredths of a second between timer events; 0 stops them.
  int timer() const { return timer_; }
  void set_timer(int hundredths);
  // The next timer event at once, the ones after it a period apart.
  void tick_now();
  // The next timer event after `delay` instead of a period from now.
  void tick_in(std::chrono::milliseconds delay);
  // A key the front end should post although no button carries it (Ctrl+H, Insert ...).
  void add_key(Keystroke k);
  // Frames: how the windows inside it are shown; the other windows ignore it.
  const MdiLook& mdi_look() const { return mdi_look_; }
  void set_mdi_look(const MdiLook& look);
  const Message& message() const { return message_; }
  void set_message(Message m);
  // The procedure is busy and takes no input for a while (the front end shows a busy cursor);
  // publish() shows it before the work starts.
  bool busy() const { return busy_; }
  void set_busy(bool on);
  // The window takes the frame's navigation commands itself (WindowSnapshot::record_navigation).
  bool record_navigation() const { return record_navigation_; }
  void set_record_navigation(bool on);

  // Controls, numbered from 1.
  const std::vector<Control>& controls() const { return controls_; }
  const Control& control(ControlId id) const;
  // For changing a control's properties; the change is published when the thread next waits.
  Control& change(ControlId id);
  ControlId find(std::string_view name) const;   // 0 when there is none
  ControlId id_of(std::string_view name) const;  // std::out_of_range when there is none
  std::vector<ControlId> children(ControlId parent) const;

  void set_text(ControlId id, std::string text);
  void set_value(ControlId id, std::string value);
  void enable(ControlId id, bool on = true);
  void disable(ControlId id) { enable(id, false); }
  void hide(ControlId id, bool on = true);
  void unhide(ControlId id) { hide(id, false); }
  void set_read_only(ControlId id, bool on = true);
  void set_tooltip(ControlId id, std::string text);
  // The lookup button of a field (Control::lookup): 0 when it has none.
  ControlId lookup_of(ControlId field) const;
  void set_picture(ControlId id, std::string picture);
  // Whether the user can reach the control: it and every control it sits in are enabled and
  // not hidden.
  bool usable(ControlId id) const;

  ControlId focus() const { return focus_; }
  // Gives the control the focus (the runtime's SELECT). A focus move the user made before
  // this, still queued, is dropped: the procedure's choice stands.
  void select(ControlId id);

  // The status bar's zones, numbered from 1. std::logic_error when the window has no status
  // bar, std::out_of_range for a zone it does not have.
  void set_status_text(int zone, std::string text);
  const std::string& status_text(int zone) const;
  void set_status_width(int zone, int width);
  // Menu items with a check mark.
  void set_checked(ControlId id, bool on);
  bool checked(ControlId id) const;

  void bind(ControlId id, std::shared_ptr<Binding> binding);
  Binding* binding(ControlId id) const;
  const ColumnSource& column_source(ControlId list, int column) const;
  // All of a list's columns' sources, by column.
  const std::vector<ColumnSource>& column_sources(ControlId list) const;

  // Every bound control shows its variable's value again; a control holding text that its
  // picture refused keeps that text until the user changes it.
  void display();
  void display(ControlId id);
  // Drops text that pictures refused: every control shows its variable again.
  void discard_refused();
  // Reads screen text into the control's variable through its picture. False when the
  // picture refuses it: the control keeps the text, marked invalid, and the variable its
  // value.
  bool take_value(ControlId id, std::string_view text);

  // The next event for the managers, after publishing what changed. Events the user could
  // not have caused (on disabled or hidden controls, typing into read-only ones) are dropped;
  // a key that a button carries becomes that button's Accepted; typed values are already in
  // their variables when the event is returned.
  Event wait_event();
  // Queues an event to this window from its own thread.
  void post(Event e);
  void post_close();
  // Publishes the model now, if anything changed since the last publication.
  void publish();

private:
  struct Source {
    std::shared_ptr<Binding> binding;
    std::vector<ColumnSource> columns;
  };

  void add(ControlSpec& spec, ControlId parent);
  void announce_lookup(Control& button);
  void choose_mnemonics();
  Control& at(ControlId id);
  void set_blocked(bool on);
  bool accept(Event& e);
  void show(ControlId id);
  std::shared_ptr<const WindowSnapshot> snapshot() const;
  void check_thread() const;
  std::size_t zone_index(int number) const;

  std::shared_ptr<detail::Channel> channel_;
  WindowKind kind_;
  std::string procedure_;
  std::string caption_, icon_;
  bool resizable_;
  WindowPlacement placement_;
  int timer_;
  std::vector<Keystroke> keys_;
  Message message_;
  MdiLook mdi_look_;
  std::vector<Control> controls_;
  // The controls of the last snapshot, and which have changed since (all mutation goes
  // through change()): a snapshot copies only those.
  mutable ControlList published_;
  mutable std::vector<bool> changed_;
  std::vector<Source> sources_;
  // The controls with a binding, in control order: the window shows its variables again
  // whenever it waits for an event, and a list's window holds hundreds of controls of which
  // a few are bound.
  std::vector<ControlId> bound_;
  ControlId focus_ = 0;
  std::uint64_t focus_serial_ = 1;  // grows whenever the procedure moves the focus
  std::uint64_t focus_posted_ = 0;  // events posted up to then do not move it back
  ControlId status_bar_ = 0;
  bool open_ = false;
  bool blocked_ = false;
  bool busy_ = false;
  bool record_navigation_ = false;
  bool dirty_ = true;
  std::uint64_t version_ = 0;
  // What the letters were last chosen over (the texts, states and keys they depend on): they
  // are chosen again only when that changed.
  std::size_t mnemonics_over_ = 0;
  std::chrono::steady_clock::time_point next_tick_;
};

}  // namespace rt::ui
