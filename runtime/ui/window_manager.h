#pragma once
// The window manager: a procedure's window on its thread, from opening through the accept loop
// to closing. Procedures derive from it and override the steps the way their windows differ
// (init, take_accepted, take_event ...); components that serve a window (a browse, the
// resizer) are added to it and see every event first.
//
// The take_ operations answer what the loop does next (Next).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/ui/window.h"

namespace rt {
class SettingsStore;
}

namespace rt::ui {

// What a window handler answers: what happens next with the event and the window.
enum class Next : std::uint8_t {
  Default,  // go on with the default handling of the event
  Handled,  // the event has been handled completely
  Close,    // close the window
};

// What a caller asks of a form or a browse, and what it gets back: the values of the request
// and response globals.
enum class Request : int { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };
enum class Response : int { None = 0, Completed = 1, Cancelled = 2 };

class WindowComponent {
public:
  virtual ~WindowComponent();
  // Before the first event and whenever the window is reset: refresh what is shown. `force`
  // refreshes even what seems unchanged.
  virtual void reset(bool force);
  // Sees every event before the manager; Handled when it handled the event completely.
  virtual Next take_event(const Event& e);
  // When the window closes.
  virtual void kill();
};

class WindowManager {
public:
  WindowManager(Window& window, std::string procedure);
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  Window& window() const { return window_; }
  const std::string& procedure() const { return procedure_; }
  ErrorObject& errors() { return errors_; }

  // Where the window's position and size are kept, under the procedure's name; null keeps none.
  void set_settings(SettingsStore* store) { settings_ = store; }
  SettingsStore* settings() const { return settings_; }
  // The name the position and size are kept under where the window has a layout of its own
  // (fewer columns in one of its modes); empty: the procedure's.
  void set_placement_name(std::string name) { placement_name_ = std::move(name); }

  void add_item(WindowComponent& component);
  void remove_item(WindowComponent& component);

  // "OK": take_completed. "Annuleren": cancels. A close control ends the window with the given
  // response (a hidden "Sluiten" completes a maintenance browse and cancels a lookup).
  void set_ok_control(ControlId id) { ok_ = id; }
  void set_cancel_control(ControlId id) { cancel_ = id; }
  void set_close_control(ControlId id, Response response);
  ControlId ok_control() const { return ok_; }
  ControlId cancel_control() const { return cancel_; }

  // init, then the accept loop, then kill; the response the window ended with.
  Response run();

  // Names the procedure in the error object and opens the window. A derived init does its own
  // steps around open_window(). True runs the accept loop; false ends the procedure without it
  // (the response already set, or Cancelled).
  virtual bool init();
  // The accept loop: resets the window, then hands every event to take_event until the
  // window is to close.
  virtual void ask();
  // Components' kill, the window's position saved, the window closed, the error object's
  // procedure name put back.
  virtual void kill();
  // Every component refreshes; the window shows its variables again.
  virtual void reset(bool force = false);

  virtual Next take_event(const Event& e);
  virtual Next take_window_event(const Event& e);
  virtual Next take_field_event(const Event& e);
  virtual Next take_accepted(const Event& e);
  virtual Next take_selected(const Event& e);
  virtual Next take_new_selection(const Event& e);
  // The window is asked to close (close box, Esc, "Annuleren", the frame): Default lets it,
  // anything else keeps the window open.
  virtual Next take_close_event();
  // The OK control: by default completes the window.
  virtual Next take_completed();

  Response response() const { return response_; }
  void set_response(Response r) { response_ = r; }
  // Ends the loop after the current event with the response set.
  void post_completed();
  void post_cancelled();
  bool closing() const { return closing_; }
  bool window_opened() const { return opened_; }

protected:
  // Names the procedure in the error object (put back by kill).
  void name_procedure();
  // Opens the window and puts it where the user left it last time.
  void open_window();

private:
  Window& window_;
  std::string procedure_;
  std::string placement_name_;
  ErrorObject errors_;
  std::string previous_procedure_;
  bool named_ = false;
  SettingsStore* settings_ = nullptr;
  std::vector<WindowComponent*> items_;
  ControlId ok_ = 0, cancel_ = 0, close_ = 0;
  Response close_response_ = Response::Completed;
  Response response_ = Response::None;
  bool closing_ = false;
  bool opened_ = false;
  bool killed_ = false;
};

// What grows when the user resizes the window; everything else keeps its size and place at the
// top left. The front end does the layout; this only declares it.
class Resizer : public WindowComponent {
public:
  explicit Resizer(WindowManager& manager);
  ~Resizer() override;
  void set_strategy(ControlId id, Grow grow);
  void reset(bool force) override;

private:
  WindowManager& manager_;
  Window& window_;
  std::vector<std::pair<ControlId, Grow>> strategies_;
  bool applied_ = false;
};

}  // namespace rt::ui
