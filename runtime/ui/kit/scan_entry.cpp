/*
 * Turns a check box and an entry into a small scanner station whose state lives in two strings,
 * scanning_ ("0" or "1") and scanned_, which the controls are bound to. The specs come first, the
 * window is built from them, and attach then looks up the ids; until then take refuses every
 * event. take sorts the events and leaves turning the switch on or off to switch_to.
 */
#include "runtime/ui/kit/scan_entry.h"

#include "runtime/ui/binding.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace rt::ui {

ControlSpec ScanControls::switch_spec() {
  ControlSpec toggle =
      check(scan_.switch_name, scan_.start_text.empty() ? scan_.off_text : scan_.start_text, bind(scanning_));
  toggle.tip(scan_.tooltip);
  if (!scan_.icon.empty()) toggle.icon(scan_.icon);
  return toggle;
}

ControlSpec ScanControls::entry_spec() {
  // Its text follows every key, and Enter there is the entry's own, never the default button.
  ControlSpec e = entry(scan_.name, bind(scanned_), scan_.picture);
  e.width(scan_.width).immediate();
  return e;
}

void ScanControls::attach(Window& window, bool view) {
  window_ = &window;
  view_ = view;
  switch_ = window.id_of(scan_.switch_name);
  entry_ = window.id_of(scan_.name);
  show_entry_state();
  if (view) window.disable(switch_);
}

void ScanControls::show_entry_state() {
  // A view keeps the entry off even when `typed` is set, because !view_ stands outside the choice
  // between the two.
  if (window_ != nullptr) window_->enable(entry_, !view_ && (scanning_ == "1" || scan_.typed));
}

bool ScanControls::take(const Event& e, ControlId off_focus, const std::function<void()>& after, std::string_view blank) {
  if (window_ == nullptr) return false;
  Window& w = *window_;
  if (e.kind == EventKind::Selected && scanning_ == "1" && e.control != entry_ && e.control != switch_) {
    switch_to(false, false, off_focus);
    return false;  // the control still takes the focus
  }
  if (e.kind == EventKind::Accepted && e.control == switch_) {
    switch_to(e.text == "1", true, off_focus);
    return true;
  }
  if (e.control != entry_) return false;
  if (e.kind == EventKind::Changed) {
    scanned_ = e.text;
    return true;
  }
  if (e.kind != EventKind::Key || e.key != plain(KeyCode::Enter)) return false;
  // The value is copied before the clear, so the entry is emptied even when the hook does not run.
  // With blank " ", an entry of two spaces is dropped, while "87 " reaches the hook with its
  // space.
  const std::string value = scanned_;
  scanned_.clear();
  w.display(entry_);
  if ((scanning_ == "1" || scan_.typed) && scan_.scanned && value.find_first_not_of(blank) != std::string::npos) {
    scan_.scanned(value);
    if (after) after();
  }
  w.display();
  w.select(entry_);
  return true;
}

// Uses window_ unchecked, so call it only after attach; take has tested that already. The entry is
// enabled before the focus may move to it.
void ScanControls::switch_to(bool on, bool move_focus, ControlId off_focus) {
  Window& w = *window_;
  scanning_ = std::string(1, on ? '1' : '0');
  w.change(switch_).text = on ? scan_.on_text : scan_.off_text;
  show_entry_state();
  w.display(switch_);
  if (move_focus) w.select(on ? entry_ : off_focus);
}

}  // namespace rt::ui
