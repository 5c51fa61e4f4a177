#include "runtime/ui/kit/settings_form.h"

#include <string>
#include <utility>

#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

constexpr std::string_view sheet_name = "?Sheet";

std::string without_ampersand(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '&') out += c;
  return out;
}

class SettingsWindow final : public WindowManager {
 public:
  SettingsWindow(Window& w, const SettingsFormDecl& d) : WindowManager(w, d.procedure), d_(d), calendars_(*this) {
    set_ok_control(w.id_of("?OK"));
    set_cancel_control(w.id_of("?Annuleren"));
    for (const WindowKey& k : d.keys) w.add_key(k.key);
  }

  bool init() override {
    if (!WindowManager::init()) return false;
    follow_gate();
    if (!d_.start_tab.empty()) {
      if (const ControlId tab = settings_tab(window(), d_.start_tab)) show_settings_tab(window(), tab);
    }
    if (d_.on_open) d_.on_open(window());
    return true;
  }

  // The calendars follow the states the hooks left their dates in.
  Next take_event(const Event& e) override {
    const Next next = WindowManager::take_event(e);
    calendars_.follow();
    follow_gate();
    return next;
  }

  Next take_window_event(const Event& e) override {
    return take_key(e) ? Next::Handled : WindowManager::take_window_event(e);
  }

  Next take_field_event(const Event& e) override { return take_key(e) ? Next::Handled : Next::Default; }

  Next take_accepted(const Event& e) override {
    const Next s = WindowManager::take_accepted(e);
    if (s != Next::Default) return s;
    const std::string& name = window().control(e.control).name;
    if (d_.gate && gate_applies() && name == d_.gate->button && d_.gate->run) {
      // The hook sees the window before the check's outcome: the check's own button states
      // stay the check's.
      if (d_.on_accepted) d_.on_accepted(window(), name);
      open_gate(d_.gate->run(window()));
      return Next::Default;
    }
    if (d_.on_accepted && !name.empty()) d_.on_accepted(window(), name);
    return Next::Default;
  }

  Next take_completed() override {
    const bool gated = d_.gate && gate_applies();
    if (gated && !gate_open()) {
      follow_gate();
      return Next::Handled;
    }
    if (d_.check) {
      Verdict v = d_.check();
      // What passed the check has been used: the next "OK" wants a check of its own.
      if (gated) open_gate(false);
      if (v) return refused(*v);
    }
    if (d_.save) {
      if (d_.tables.empty()) {
        if (Verdict v = d_.save()) return refused(*v);
      } else {
        Transaction tx(d_.tables);
        if (tx.status() != data::Status::Ok) return store_failed(tx, tx.status());
        // An exception leaves through the transaction's rollback.
        if (Verdict v = d_.save()) {
          tx.rollback();
          return refused(*v);
        }
        if (const data::Status st = tx.commit(); st != data::Status::Ok) return store_failed(tx, st);
      }
    }
    if (d_.saved) d_.saved();
    return WindowManager::take_completed();
  }

 private:
  void open_gate(bool passed) {
    passed_ = passed;
    if (passed) passed_values_ = watched_values();
    follow_gate();
  }
  bool gate_applies() const { return !d_.gate->applies || d_.gate->applies(); }
  std::vector<std::string> watched_values() const {
    std::vector<std::string> out;
    for (const std::string& name : d_.gate->watched) {
      const ControlId id = window().find(name);
      out.push_back(id == 0 ? std::string() : window().control(id).value);
    }
    return out;
  }
  bool gate_open() const { return passed_ && watched_values() == passed_values_; }
  // "OK" as the gate has it now; a watched value that changed closes the gate for good, so
  // changing it back needs a new check as well.
  void follow_gate() {
    if (!d_.gate) return;
    if (passed_ && watched_values() != passed_values_) passed_ = false;
    window().enable(window().id_of("?OK"), !gate_applies() || passed_);
  }

  bool take_key(const Event& e) {
    if (e.kind != EventKind::Key) return false;
    for (const WindowKey& k : d_.keys) {
      if (k.key != e.key || !k.action) continue;
      k.action(window());
      return true;
    }
    return false;
  }

  Next refused(const Refusal& r) {
    Window& w = window();
    const ControlId id = r.field.empty() ? 0 : w.find(r.field);
    if (id != 0) {
      for (ControlId c = id; c != 0; c = w.control(c).parent) {
        const ControlId parent = w.control(c).parent;
        if (parent != 0 && w.control(parent).name == sheet_name) show_settings_tab(w, c);
      }
    }
    if (!r.message.empty())
      message_service()->show({.title = w.caption(),
                               .text = r.message,
                               .icon = MessageIcon::Exclamation,
                               .buttons = MessageButtons::Ok});
    if (id != 0) w.select(id);
    return Next::Handled;
  }

  Next store_failed(const Transaction& tx, data::Status st) {
    FileManager* failed = tx.failed_table() ? tx.failed_table() : d_.tables.front();
    failed->report(FileManager::Operation::Update, st, tx.error_text());
    return Next::Handled;
  }

  const SettingsFormDecl& d_;
  CalendarButtons calendars_;
  bool passed_ = false;
  std::vector<std::string> passed_values_;
};

WindowSpec window_spec(const SettingsFormDecl& d) {
  WindowSpec spec{.caption = d.caption, .icon = d.icon};
  spec.controls = {
      sheet(std::string(sheet_name), d.tabs),
      row({button("?OK", "OK").default_button().tip(d.ok_tip), button("?Annuleren", "Annuleren")}),
  };
  return spec;
}

}  // namespace

ControlId settings_tab(const Window& window, std::string_view text) {
  const ControlId sheet = window.find(sheet_name);
  if (sheet == 0) return 0;
  const std::string wanted = without_ampersand(text);
  for (ControlId tab : window.children(sheet))
    if (without_ampersand(window.control(tab).text) == wanted) return tab;
  return 0;
}

void show_settings_tab(Window& window, ControlId tab) {
  const ControlId sheet = window.id_of(sheet_name);
  const std::vector<ControlId> tabs = window.children(sheet);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i] != tab) continue;
    window.unhide(tab);
    window.set_value(sheet, std::to_string(i));
    return;
  }
}

Response run_settings_form(const SettingsFormDecl& d, const Call& call) {
  Window w(window_spec(d));
  SettingsWindow f(w, d);
  f.set_settings(call.settings);
  return completed_or_cancelled(f.run());
}

}  // namespace rt::ui
