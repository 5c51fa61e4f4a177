#pragma once
// A barcode scanner's entry, switched on by a check box: on, the entry takes the focus; Enter
// there takes what was scanned and never presses the window's default button, and the entry is
// emptied for the next scan; the switch goes off as soon as the focus moves to any other
// control. A document puts it beside its grid's buttons (LineGrid::scan), a list under its own
// buttons (ListDecl::scan).

#include <functional>
#include <string>
#include <string_view>

#include "runtime/ui/control.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

struct Event;
class Window;

struct ScanEntry {
  std::string name;          // the entry ("?LOC:EAN")
  std::string switch_name;   // the check box ("?LOC:BARCODESCANNEN")
  std::string off_text, on_text;  // the check box's text ("Scannen: UIT", "Scannen: AAN")
  std::string start_text;         // its text until first switched ("Barcode scannen UIT"); empty: off_text
  std::string tooltip;       // the check box's
  std::string picture;       // the entry's
  int width = 60;
  std::string icon;          // the check box's, beside its text
  // The entry also takes a value typed with the switch off (Enter takes it the same way); else
  // it is usable only while the switch is on.
  bool typed = false;
  // A value scanned (not empty); the grid's buttons and states follow as after a button, a
  // list reads its rows again.
  std::function<void(const std::string& value)> scanned;
};

// The switch and the entry of a ScanEntry while its window runs, for the list and the document
// that carry one. It keeps what the two controls show, so it stays where it was made.
class ScanControls {
public:
  explicit ScanControls(const ScanEntry& scan) : scan_(scan) {}
  ScanControls(const ScanControls&) = delete;
  ScanControls& operator=(const ScanControls&) = delete;

  // The two controls for the window's spec, the switch first.
  ControlSpec switch_spec();
  ControlSpec entry_spec();
  // Once the window is built; a view offers neither.
  void attach(Window& window, bool view);
  // The event when it is the scanner's (true). A value entered that is more than `blank`
  // characters goes to the hook, and `after` runs (what the window shows next); the switch
  // turned off puts the focus on `off_focus`.
  bool take(const Event& e, ControlId off_focus, const std::function<void()>& after, std::string_view blank = " ");
  // The entry's state as the switch leaves it, for a window that sets the states of its
  // controls again.
  void show_entry_state();

private:
  void switch_to(bool on, bool move_focus, ControlId off_focus);

  const ScanEntry& scan_;
  Window* window_ = nullptr;
  bool view_ = false;
  ControlId switch_ = 0, entry_ = 0;
  std::string scanning_ = "0", scanned_;
};

}  // namespace rt::ui
