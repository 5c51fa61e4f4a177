/*
 * Builds a window from a SettingsFormDecl, runs it, and stores the caller's values only when "OK"
 * gets through every step. window_spec puts the lists' controls on copies of the tabs, and
 * SettingsWindow then wires browses to those controls by name. Each event goes through the base
 * manager first, after which the gate and the state of "OK" are worked out again. The gate's state
 * is passed_ with the watched values of that moment, and both the button's state and
 * take_completed depend on it.
 */
#include "runtime/ui/kit/settings_form.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/fault.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/browse_manager.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

constexpr std::string_view sheet_name = "?Sheet";

// Drops every ampersand, so "&Speciaal" and "Speciaal" compare equal whichever side carries the
// shortcut mark.
std::string without_ampersand(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '&') out += c;
  return out;
}

// What of a FormChild a settings form cannot give, for want of a record of its own.
void check_settings_list(const SettingsFormDecl& d, const FormChild& c) {
  // One of these is enough for a fault. window_spec calls this before the window exists, so a
  // wrong declaration stops the procedure before anything is shown.
  const bool needs_record = c.range != nullptr || !c.parent_fields.empty() || c.ticks || !c.editable.empty() ||
                            c.in_place || !c.edit_button.empty() || !c.buttons.empty() || c.form_in != nullptr ||
                            c.in_insert || c.usable_when || c.locator;
  if (needs_record) rt::fault(d.procedure + ": list " + c.name + " asks for what only a form's record gives");
  if (c.rows == nullptr || c.relate == nullptr) rt::fault(d.procedure + ": list " + c.name + " names no table");
}

// A list of a settings form's tab, read while the window is open, with the buttons of its form.
struct SettingsListWiring {
  // The order of these members matters: they are destroyed from last to first, so the browse goes
  // before the view it reads and the tables are let go last.
  std::unique_ptr<OpenGuard> open;
  std::unique_ptr<View> view;
  std::unique_ptr<BrowseManager> browse;
};

class SettingsWindow final : public WindowManager {
 public:
  // The declaration is kept by reference, and the lists' update procedures keep `call` the same
  // way, so both must outlive this object.
  SettingsWindow(Window& w, const SettingsFormDecl& d, const Call& call)
      : WindowManager(w, d.procedure), d_(d), calendars_(*this) {
    set_ok_control(w.id_of("?OK"));
    set_cancel_control(w.id_of("?Annuleren"));
    for (const WindowKey& k : d.keys) w.add_key(k.key);
    for (const SettingsList& l : d.lists) wire_list(l.list, call);
  }
  ~SettingsWindow() override {
    // The browses leave the manager before it goes.
    for (SettingsListWiring& l : lists_) l.browse.reset();
  }
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  bool init() override {
    if (!WindowManager::init()) return false;
    follow_gate();
    if (!d_.start_tab.empty()) {
      if (const ControlId tab = settings_tab(window(), d_.start_tab)) show_settings_tab(window(), tab);
    }
    if (d_.on_open) d_.on_open(window());
    // Runs again after follow_gate because start_tab and on_open may have changed the tab shown,
    // and "OK" depends on that tab.
    follow_ok();
    return true;
  }

  // The calendars follow the states the hooks left their dates in; "OK" the tab shown.
  Next take_event(const Event& e) override {
    const Next next = WindowManager::take_event(e);
    calendars_.follow();
    follow_gate();
    return next;
  }

  // The declaration's keys are tried before the base class, so a key listed there wins over the
  // base's own handling of it here.
  Next take_window_event(const Event& e) override {
    return take_key(e) ? Next::Handled : WindowManager::take_window_event(e);
  }

  Next take_field_event(const Event& e) override { return take_key(e) ? Next::Handled : Next::Default; }

  Next take_accepted(const Event& e) override {
    const Next s = WindowManager::take_accepted(e);
    // When the base class has dealt with the control, neither the gate nor on_accepted hears of
    // it.
    if (s != Next::Default) return s;
    const std::string& name = window().control(e.control).name;
    if (d_.gate && gate_applies() && name == d_.gate->button && d_.gate->run) {
      // The hook sees the window before the check's outcome: the check's own button states
      // stay the check's.
      if (d_.on_accepted) d_.on_accepted(window(), name);
      // Returning right after this keeps on_accepted from running a second time for the gate's
      // button.
      open_gate(d_.gate->run(window()));
      return Next::Default;
    }
    if (d_.on_accepted && !name.empty()) d_.on_accepted(window(), name);
    return Next::Default;
  }

  // The steps run in a fixed order: gate, check, save with its commit, saved, and only then the
  // base class completes the window. Each refusal or store error returns early, so saved never
  // sees values that were not stored, and the window is not completed.
  Next take_completed() override {
    const bool gated = d_.gate && gate_applies();
    if (gated && !gate_open()) {
      follow_gate();
      return Next::Handled;
    }
    if (d_.check) {
      // A Verdict that holds a value is a refusal. The gate shuts on either outcome, so a refused
      // check also costs the user a new run of the gate's button.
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
          // The rollback comes before refused, which shows a message, so the transaction is not
          // held open while the user reads it.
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
  // `run` has already returned by now, so values it changed itself are part of what is remembered
  // and do not shut the gate again.
  void open_gate(bool passed) {
    passed_ = passed;
    if (passed) passed_values_ = watched_values();
    follow_gate();
  }
  // Reads d_.gate without testing it; every caller tests that there is a gate first.
  bool gate_applies() const { return !d_.gate->applies || d_.gate->applies(); }
  std::vector<std::string> watched_values() const {
    std::vector<std::string> out;
    for (const std::string& name : d_.gate->watched) {
      // A name that is not in the window gives an empty string rather than being skipped, which
      // keeps the list as long as `watched` and lets two snapshots be compared place by place.
      const ControlId id = window().find(name);
      out.push_back(id == 0 ? std::string() : window().control(id).value);
    }
    return out;
  }
  bool gate_open() const { return passed_ && watched_values() == passed_values_; }
  // "OK" as the gate has it now; a watched value that changed closes the gate for good, so
  // changing it back needs a new check as well.
  void follow_gate() {
    if (d_.gate && passed_ && watched_values() != passed_values_) passed_ = false;
    follow_ok();
  }

  bool take_key(const Event& e) { return take_window_key(d_.keys, window(), e); }

  // Brings the field into view before the message and gives it the focus afterwards. A field that
  // is empty or not found gives id 0: the message is still shown, but tab and focus stay.
  Next refused(const Refusal& r) {
    Window& w = window();
    const ControlId id = r.field.empty() ? 0 : w.find(r.field);
    if (id != 0) {
      // Climbs from the field to the top of the window. For an entry in a group on a tab it passes
      // the entry and the group, and shows the tab, since that is the control whose parent is the
      // sheet.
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
    // Only reached when `tables` is not empty, so front() has an element to give when the
    // transaction names no failed table.
    FileManager* failed = tx.failed_table() ? tx.failed_table() : d_.tables.front();
    failed->report(FileManager::Operation::Update, st, tx.error_text());
    return Next::Handled;
  }

  void wire_list(const FormChild& c, const Call& call) {
    Window& w = window();
    // This reference holds for this call only: the next emplace_back may move the vector's
    // elements. The objects behind the unique_ptrs stay where they are, so the browse's reference
    // to its view remains good.
    SettingsListWiring& l = lists_.emplace_back();
    l.open = std::make_unique<OpenGuard>(*c.relate);
    l.view = std::make_unique<View>(*c.rows);
    if (c.filter) l.view->filter(c.filter);
    l.browse = std::make_unique<BrowseManager>(*this, *l.view, *c.rows, w.id_of(c.name));
    BrowseManager& b = *l.browse;
    if (c.order != nullptr) b.add_sort_order(*c.order);
    for (const JoinDecl& j : c.joins) b.join(*j.table, *j.key, j.fields, j.inner);
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      const ColumnDecl& col = c.columns[i];
      // The browse counts columns from 1, so the column at index 0 is passed as 1.
      const int column = static_cast<int>(i) + 1;
      // An explicit sort_by wins over `sortable`. Without it a column sorts only on a field of the
      // list's own record; a field from a joined table gets no sort here.
      if (!col.sort_by.empty()) {
        std::vector<BrowseManager::SortPart> parts;
        for (const FieldBase* sf : col.sort_by) parts.emplace_back(*sf, true);
        b.add_sortable_column(column, std::move(parts));
      } else if (col.sortable && col.field != nullptr && &col.field->record() == &c.rows->buffer()) {
        b.add_sortable_column(column, *col.field, true);
      }
    }
    if (!c.has_form()) return;
    // A window that only shows changes none of the rows; it may show one.
    const bool view = call.request == Request::View;
    const auto wire_button = [&](const char* text, Request r, void (BrowseManager::*set)(ControlId)) {
      const ControlId id = w.id_of(c.name + text);
      // In a view, adding, changing and deleting are disabled whatever `offered` says, while the
      // view button still depends on it. A disabled button is not given to the browse either.
      if ((view && r != Request::View) || (c.offered && !c.offered(r, call.request))) {
        w.disable(id);
        return;
      }
      (b.*set)(id);
    };
    wire_button("Toevoegen", Request::Insert, &BrowseManager::set_insert_control);
    wire_button("Wijzigen", Request::Change, &BrowseManager::set_change_control);
    wire_button("Verwijderen", Request::Delete, &BrowseManager::set_delete_control);
    if (c.view_button) wire_button("Raadplegen", Request::View, &BrowseManager::set_view_control);
    // `form` is copied into the lambda, but `call` is held by reference and must last as long as
    // the window runs.
    b.set_update_procedure([&call, form = c.form](Request r) { return call.call_procedure(form, r); });
  }

  // "OK" is off on the tabs that store nothing through it, and while a check gate is shut.
  void follow_ok() {
    // With neither a gate nor such tabs, "OK" is left alone, so a state that a hook gave it stays.
    if (d_.without_ok.empty() && !d_.gate) return;
    Window& w = window();
    bool on = !d_.gate || !gate_applies() || passed_;
    const ControlId sheet = w.id_of(sheet_name);
    const std::vector<ControlId> tabs = w.children(sheet);
    std::size_t shown = 0;
    try {
      // The sheet's value is the index of its tab as text, counted from zero: "2" is the third
      // tab. Text that is no number makes stoul throw, and the first tab is assumed.
      shown = static_cast<std::size_t>(std::stoul(w.control(sheet).value));
    } catch (const std::exception&) {
      shown = 0;
    }
    // An index past the last tab skips this test, and the gate alone decides.
    if (!d_.without_ok.empty() && shown < tabs.size()) {
      const std::string text = without_ampersand(w.control(tabs[shown]).text);
      on = on && std::none_of(d_.without_ok.begin(), d_.without_ok.end(),
                              [&text](const std::string& t) { return without_ampersand(t) == text; });
    }
    w.enable(w.id_of("?OK"), on);
  }

  const SettingsFormDecl& d_;
  CalendarButtons calendars_;
  std::vector<SettingsListWiring> lists_;
  bool passed_ = false;
  std::vector<std::string> passed_values_;
};

WindowSpec window_spec(const SettingsFormDecl& d) {
  WindowSpec spec{.caption = d.caption, .icon = d.icon};
  // A copy, because the lists' controls are appended to the tabs' children and the declaration is
  // const.
  std::vector<ControlSpec> tabs = d.tabs;
  for (const SettingsList& l : d.lists) {
    check_settings_list(d, l.list);
    const auto on = std::find_if(tabs.begin(), tabs.end(), [&l](const ControlSpec& t) {
      return without_ampersand(t.control.text) == without_ampersand(l.tab);
    });
    if (on == tabs.end()) rt::fault(d.procedure + ": list " + l.list.name + " stands on no tab " + l.tab);
    on->children.push_back(form_child_controls(l.list));
  }
  spec.controls = {
      sheet(std::string(sheet_name), std::move(tabs)),
      row({button("?OK", "OK").default_button().tip(d.ok_tip), button("?Annuleren", "Annuleren")}),
  };
  return spec;
}

}  // namespace

// The first entry with this key and an action wins. An entry without an action is passed over, so
// a later one for the same key can still run.
bool take_window_key(const std::vector<WindowKey>& keys, Window& window, const Event& e) {
  if (e.kind != EventKind::Key) return false;
  for (const WindowKey& k : keys) {
    if (k.key != e.key || !k.action) continue;
    k.action(window);
    return true;
  }
  return false;
}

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
    // The sheet is set by index, not by id. An id that is not a child of the sheet ends the loop
    // with nothing changed.
    window.set_value(sheet, std::to_string(i));
    return;
  }
}

Response run_settings_form(const SettingsFormDecl& d, const Call& call) {
  Window w(window_spec(d));
  // Declared after the window, so it is destroyed first and its browses are gone while the window
  // still exists.
  SettingsWindow f(w, d, call);
  f.set_settings(call.settings);
  return completed_or_cancelled(f.run());
}

}  // namespace rt::ui
