#include "runtime/ui/kit/list.h"

#include <algorithm>
#include <set>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "runtime/core/fault.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/driver.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/open_view.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/view.h"
#include "runtime/ui/browse_manager.h"
#include "runtime/ui/form_fields.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

namespace {

struct ListLocals {
  std::uint8_t own_show_expired = 0;
  std::uint8_t* show_expired_at = &own_show_expired;
  std::uint8_t& show_expired() { return *show_expired_at; }
  int icon = 0;
  std::string icon_tip;
  // The state each status column shows on the row, by the column's declaration (a deque, whose
  // entries stay where the columns' bindings found them).
  struct ColumnState {
    const ColumnDecl* column = nullptr;
    int first_icon = 0;  // the number of the column's first state's icon
    std::int64_t icon = 0;
    std::string tooltip;
  };
  std::deque<ColumnState> states;
  std::vector<std::string> locators;
  std::optional<ScanControls> scan;
};

// What an accepted further control does: its own work and its change to the window.
void take_control(const ListControl& c, ListHandle& h) {
  if (c.with_list) c.with_list(h);
  else if (c.accepted) c.accepted();
  if (c.changed) c.changed(h.window());
}

// Then the rows of `browse` read again (the list's figures first), or only shown again.
void after_control(const ListControl& c, const ListDecl& d, BrowseManager& browse) {
  if (c.after == ListControl::After::Refill) {
    if (d.on_reload) d.on_reload();
    browse.apply_filter();
  } else if (c.after == ListControl::After::Redraw) {
    browse.refresh();
  }
}

class ListWindow final : public WindowManager, public ListHandle {
public:
  ListWindow(Window& w, const ListDecl& d, const Call& call, Request request, ListLocals& locals)
      : WindowManager(w, d.procedure), d_(d), call_(call), request_(request), locals_(locals) {}

  // ListHandle
  Window& window() override { return WindowManager::window(); }
  Request request() const override { return request_; }
  std::size_t tab() const override { return tab_; }
  ControlId tab_control(std::size_t i) const override { return i < tab_ids.size() ? tab_ids[i] : 0; }
  void choose_tab(std::size_t i) override {
    if (i >= d_.orders.size()) return;
    window().set_value(sheet, std::to_string(i));
    take_event(Event{.kind = EventKind::NewSelection, .control = sheet, .row = static_cast<int>(i)});
  }
  void refill() override {
    if (d_.on_reload) d_.on_reload();
    browse->apply_filter();
  }
  void show_buffer_row() override {
    const RecordPosition at = d_.access->position();
    if (at) browse->reset_to(at);
    else browse->refresh();
  }
  void each_row(const std::function<bool(const Record&)>& visit) override { browse->each_row(visit); }
  const Record* selected_row() const override { return browse->selected_position().values.get(); }
  bool empty() const override { return browse->page_rows() == 0; }

  ControlId list = 0, print = 0, expired = 0;
  std::vector<ControlId> actions;  // the buttons of d.actions, in order
  BrowseManager* browse = nullptr;
  // The browse's panel and second list following the selected row (ListBrowse::settle), and
  // the event that has them follow.
  std::function<void()> settle;
  std::function<bool(const Event&)> take_wake;
  ControlId sheet = 0;
  std::size_t tab_ = 0;  // the tab showing, in d.orders
  std::vector<ControlId> tab_ids;  // the sheet's tabs

  // The range and the form of the tab showing: its own, else the list's.
  const std::vector<std::pair<FieldBase*, const FieldBase*>>& range() const {
    return tab_ < d_.orders.size() && !d_.orders[tab_].range.empty() ? d_.orders[tab_].range : d_.range;
  }
  Procedure form() const {
    return tab_ < d_.orders.size() && d_.orders[tab_].form != nullptr ? d_.orders[tab_].form : d_.form;
  }
  // The column widths of the tab showing: its own, else the declared ones (where another tab
  // has changed them).
  void show_widths() {
    if (std::none_of(d_.orders.begin(), d_.orders.end(), [](const SortOrder& o) { return !o.widths.empty(); })) return;
    std::vector<int> widths;
    if (tab_ < d_.orders.size() && !d_.orders[tab_].widths.empty()) widths = d_.orders[tab_].widths;
    else
      for (const ColumnDecl& c : d_.columns) widths.push_back(c.width);
    std::vector<ListColumn>& columns = window().change(list).list.columns;
    const std::size_t first = d_.expired != nullptr && !d_.expired_in_first_column ? 1 : 0;
    for (std::size_t i = 0; i < widths.size() && first + i < columns.size(); ++i)
      columns[first + i].width = column_width(widths[i], columns[first + i].picture);
  }
  // The declaration's further controls, by their place in ListDecl::controls.
  std::vector<ControlId> controls;
  // The further controls that their enable key has disabled (at first: those declared disabled).
  std::set<const ListControl*> key_off;
  bool key_disabled(const ListControl& c) const { return key_off.contains(&c); }
  // Every further control with its place: the list's own and those on its tabs.
  std::vector<const ListControl*> keyed_controls() const {
    std::vector<const ListControl*> out;
    for (const ListControl& c : d_.controls) out.push_back(&c);
    for (const auto& [c, id] : tab_controls) out.push_back(c);
    return out;
  }
  // The controls of the further tabs, and those tabs.
  std::vector<std::pair<const ListControl*, ControlId>> tab_controls;
  std::vector<std::pair<const ListTab*, ControlId>> tabs;
  // The panel's named controls beside the list.
  std::vector<std::pair<std::string, ControlId>> panel_controls;

  void update_controls() {
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const ListControl& c = d_.controls[i];
      if (!c.enabled && !c.enable_key) continue;
      window().enable(controls[i], (!c.enabled || c.enabled()) && !key_disabled(c));
    }
    for (const auto& [c, id] : tab_controls)
      if (c->enabled || c->enable_key) window().enable(id, (!c->enabled || c->enabled()) && !key_disabled(*c));
    for (const auto& [t, id] : tabs)
      if (t->enabled) window().enable(id, t->enabled());
    for (std::size_t i = 0; i < d_.orders.size(); ++i)
      if (d_.orders[i].shown) window().hide(tab_control(i), !d_.orders[i].shown());
  }

  // Fills the drop lists of another table with its rows that its filter lets through now.
  // The list's own controls and those on its tabs alike.
  void load_table_choices() {
    for (std::size_t i = 0; i < controls.size(); ++i) load_table_choice(d_.controls[i], controls[i]);
    for (const auto& [c, id] : tab_controls) load_table_choice(*c, id);
  }

  void load_table_choice(const ListControl& c, ControlId id) {
    if (c.kind != ListControl::Kind::DropList || c.choice_value == nullptr) return;
    FileManager* other = find_file_manager(c.choice_value->record().def().label());
    if (other == nullptr)
      rt::fault(d_.procedure + ": no file manager of " + std::string(c.choice_value->record().def().label()));
    const OpenGuard open(*other, OpenGuard::Options{.report = false});
    if (!open) return;
    View view(*other);
    if (c.choice_filter) c.choice_filter(view);
    load_choices(window(), id, view, c.choice_text != nullptr ? *c.choice_text : *c.choice_value, *c.choice_value);
  }

  bool init() override {
    for (const ListAction& a : d_.actions) {
      if (a.show_key) window().add_key(a.show_key);
      if (a.enable_key) window().add_key(a.enable_key);
      if (a.swap_key) window().add_key(a.swap_key);
    }
    for (const ListControl& c : d_.controls)
      if (c.show_key) window().add_key(c.show_key);
    for (const ListControl* c : keyed_controls()) {
      if (c->enable_key) window().add_key(c->enable_key);
      if (c->disabled) key_off.insert(c);
    }
    // The first tab's state decides the first reading; another tab than the sheet's first is
    // then chosen as the user would.
    const std::size_t first =
        d_.first_tab && !d_.orders.empty() ? std::min(d_.first_tab(), d_.orders.size() - 1) : 0;
    tab_ = first;
    if (d_.on_tab) d_.on_tab(*this);
    const bool opened = WindowManager::init();
    if (opened && first != 0) choose_tab(first);
    if (opened && request_ != Request::Select)
      window().post(Event{.kind = EventKind::ScrollTop, .control = list});
    return opened;
  }

  Next take_accepted(const Event& e) override {
    if (print != 0 && e.control == print) {
      window().display();
      if (d_.print_selected && browse->selected() >= 0) browse->load_selected();
      if (d_.print_options_with != nullptr) call_.call_procedure(d_.print_options_with, d_.argument, Request::None);
      else if (d_.print_options != nullptr) call_.call_procedure(d_.print_options, Request::None);
      reset(false);
      window().select(list);
      if (d_.reread_after_print) reset(true);
      return Next::Handled;
    }
    if (expired != 0 && e.control == expired) {
      // The browse has re-read the list already; the cross column takes room only while
      // expired rows are shown.
      if (!d_.expired_in_first_column)
        window().change(list).list.columns.front().width = locals_.show_expired() != 0 ? 14 : 0;
      window().select(list);
      return Next::Handled;
    }
    if (d_.panel && d_.panel->on_accepted) {
      for (const auto& [name, id] : panel_controls) {
        if (e.control != id) continue;
        d_.panel->on_accepted(*this, name);
        window().display();
        return Next::Handled;
      }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (e.control != controls[i]) continue;
      const ListControl& c = d_.controls[i];
      if (c.on_enter && !c.on_enter(*this)) {
        window().display();
        window().select(list);
        return Next::Handled;
      }
      take_control(c, *this);
      if (c.kind == ListControl::Kind::DropList) load_table_choices();
      after_control(c, d_, *browse);
      window().display();
      window().select(list);
      return Next::Handled;
    }
    for (const auto& [c, id] : tab_controls) {
      if (e.control != id) continue;
      take_control(*c, *this);
      if (c->kind == ListControl::Kind::DropList) load_table_choices();
      after_control(*c, d_, *browse);
      window().display();
      return Next::Handled;
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
      if (e.control != actions[i]) continue;
      window().display();
      if (d_.actions[i].copies_row) {
        copy_row(d_.actions[i]);
        window().select(list);
        return Next::Handled;
      }
      if (d_.actions[i].loads_row && !browse->load_selected()) return Next::Handled;
      if (d_.actions[i].with_list) d_.actions[i].with_list(*this);
      else if (d_.actions[i].action) d_.actions[i].action();
      if (d_.actions[i].completes) {
        post_completed();
        return Next::Handled;
      }
      reset(true);
      window().select(list);
      return Next::Handled;
    }
    return WindowManager::take_accepted(e);
  }

  // While the rows wait for their job (ListWait): the timer asks whether it is done.
  std::function<void()> end_wait;
  Next take_window_event(const Event& e) override {
    if (e.kind == EventKind::Timer && end_wait && d_.wait && d_.wait->ready && d_.wait->ready()) {
      window().set_timer(0);
      const std::function<void()> end = std::move(end_wait);
      end_wait = nullptr;
      end();
      update_controls();
      window().display();
      return Next::Handled;
    }
    return WindowManager::take_window_event(e);
  }

  Next take_event(const Event& e) override {
    if (take_wake && take_wake(e)) {
      update_controls();  // their rules may read what the panel's hook left
      return Next::Handled;
    }
    // Whatever else the user does acts on the panel of the row he sees selected.
    if (settle && !moves_only(e)) settle();
    if (locals_.scan && locals_.scan->take(e, list, [this] { refill(); })) return Next::Handled;
    if (sheet != 0 && e.control == sheet && e.kind == EventKind::NewSelection && own_tabs()) {
      const auto* before = &range();
      if (e.row >= 0 && static_cast<std::size_t>(e.row) < d_.orders.size()) tab_ = static_cast<std::size_t>(e.row);
      show_widths();
      if (d_.on_tab) d_.on_tab(*this);
      const bool refilter = &range() != before || d_.on_tab;
      browse->set_tab_unread(refilter);
      const Next next = WindowManager::take_event(e);  // the browse takes the tab's order
      browse->set_tab_unread(false);
      if (refilter) {
        browse->set_range(links(range()));
        if (d_.on_tab && d_.on_reload) d_.on_reload();
        browse->apply_filter();
      }
      update_controls();
      return next;
    }
    if (list != 0 && e.control == list && e.kind == EventKind::Accepted && e.row >= 0 && request_ != Request::Select) {
      for (std::size_t i = 0; i < actions.size(); ++i) {
        if (!d_.actions[i].on_row_open || !window().usable(actions[i])) continue;
        // The row clicked is the selected one: its NewSelection came first.
        return take_accepted(Event{.kind = EventKind::Accepted, .control = actions[i]});
      }
    }
    if (list != 0 && e.control == list && e.kind == EventKind::CellChanged) {
      const int first = d_.expired != nullptr && !d_.expired_in_first_column ? 1 : 0;
      const int at = e.column - first;
      if (at >= 0 && static_cast<std::size_t>(at) < d_.columns.size()) {
        const ColumnDecl& c = d_.columns[static_cast<std::size_t>(at)];
        if (c.on_click || c.on_edit) {
          // The row becomes the selected one as a click on it makes it, then acts.
          WindowManager::take_event(Event{.kind = EventKind::NewSelection, .control = list, .row = e.row});
          if (browse->load_selected()) {
            if (c.on_click) c.on_click(*this);
            else c.on_edit(*this, e.text);
          }
          browse->refresh();
          update_controls();
          window().display();
          return Next::Handled;
        }
      }
    }
    if (e.kind == EventKind::Key) {
      for (std::size_t i = 0; i < actions.size(); ++i) {
        const ListAction& a = d_.actions[i];
        if (a.swap_key && e.key == a.swap_key) {
          // Both buttons name the key: the first one declared swaps the pair.
          const auto other = std::find_if(d_.actions.begin(), d_.actions.end(),
                                          [&a](const ListAction& o) { return o.name == a.swap_with; });
          if (other == d_.actions.end()) continue;
          const ControlId there = actions[static_cast<std::size_t>(other - d_.actions.begin())];
          const ControlId shown = window().control(actions[i]).hidden ? there : actions[i];
          const ControlId hidden = shown == there ? actions[i] : there;
          const ListAction& comes = hidden == there ? *other : a;
          window().hide(shown);
          window().disable(shown);
          window().unhide(hidden);
          window().enable(hidden, !comes.allowed || comes.allowed());
          return Next::Handled;
        }
      }
      for (std::size_t i = 0; i < actions.size(); ++i) {
        const ListAction& a = d_.actions[i];
        const Control& c = window().control(actions[i]);
        if (a.show_key && e.key == a.show_key) {
          if (c.hidden) window().unhide(actions[i]);
          else window().hide(actions[i]);
          return Next::Handled;
        }
        if (a.enable_key && e.key == a.enable_key) {
          window().enable(actions[i], !c.enabled);
          update_controls();
          return Next::Handled;
        }
      }
      for (const ListControl* c : keyed_controls()) {
        if (!c->enable_key || e.key != c->enable_key) continue;
        if (!key_off.erase(c)) key_off.insert(c);
        update_controls();
        return Next::Handled;
      }
      for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!d_.controls[i].show_key || e.key != d_.controls[i].show_key) continue;
        if (window().control(controls[i]).hidden) window().unhide(controls[i]);
        else window().hide(controls[i]);
        return Next::Handled;
      }
    }
    const Next next = WindowManager::take_event(e);
    update_controls();
    return next;
  }

  static std::vector<std::pair<const FieldBase*, const FieldBase*>> links(
      const std::vector<std::pair<FieldBase*, const FieldBase*>>& range) {
    std::vector<std::pair<const FieldBase*, const FieldBase*>> out;
    for (const auto& [child, parent] : range) out.emplace_back(child, parent);
    return out;
  }

private:
  // Events that only move through the list (a key held down sends many), after which the panel
  // may wait; and closing, which needs no panel.
  bool moves_only(const Event& e) const {
    if (e.kind == EventKind::CloseRequest || e.kind == EventKind::Changed) return true;
    if (e.control != list || list == 0) return false;
    switch (e.kind) {
      case EventKind::ScrollUp:
      case EventKind::ScrollDown:
      case EventKind::PageUp:
      case EventKind::PageDown:
      case EventKind::ScrollTop:
      case EventKind::ScrollBottom:
      case EventKind::NewSelection: return true;
      default: return false;
    }
  }

  bool own_tabs() const {
    return d_.on_tab || std::any_of(d_.orders.begin(), d_.orders.end(), [](const SortOrder& o) {
             return !o.range.empty() || o.form != nullptr || !o.widths.empty() || !o.controls.empty();
           });
  }

  // The selected row, kept while the form of a new row opens on its values.
  void copy_row(const ListAction& a) {
    if (!browse->load_selected()) return;
    if (a.action) a.action();
    Record& buffer = d_.access->buffer();
    const std::unique_ptr<Record> source = buffer.clone();
    const KeyDef* primary = nullptr;
    for (const KeyDef& k : buffer.def().keys)
      if (k.primary()) primary = &k;
    std::vector<std::pair<FieldBase*, const FieldBase*>> values;
    for (std::size_t f = 0; f < buffer.fields().size(); ++f) {
      FieldBase* field = buffer.fields()[f];
      const auto is_field = [f](const KeyPartDef& p) { return p.field == static_cast<int>(f); };
      const bool keyed = primary != nullptr && std::any_of(primary->parts.begin(), primary->parts.end(), is_field);
      if (keyed || std::find(a.copy_leaves.begin(), a.copy_leaves.end(), field) != a.copy_leaves.end()) continue;
      values.emplace_back(field, source->fields()[f]);
    }
    const PrimeScope copy(*d_.access, std::move(values));
    browse->ask(Request::Insert);
  }

  const ListDecl& d_;
  const Call& call_;
  Request request_;
  ListLocals& locals_;
  CalendarButtons calendars_{*this};
};

class ListBrowse final : public BrowseManager {
public:
  ListBrowse(WindowManager& m, View& view, const ListDecl& d, Request request, ListLocals& locals,
             const std::string& list = "?Browse")
      : BrowseManager(m, view, *d.access, m.window().id_of(list), request), d_(d), locals_(locals),
        window_(m.window()) {}

  void set_queue_record(ListRow& row) override {
    if (d_.expired != nullptr) {
      const bool expired = d_.expired->get_int() != 0;
      locals_.icon = expired ? 1 : 0;
      locals_.icon_tip = expired ? "Vervallen" : "";
    }
    if (d_.on_row) d_.on_row();
    show_states();
    BrowseManager::set_queue_record(row);
  }

  // The status columns of this list on the row in the buffers.
  void show_states() {
    for (ListLocals::ColumnState& s : locals_.states) {
      if (d_.columns.empty() || s.column < d_.columns.data() || s.column >= d_.columns.data() + d_.columns.size())
        continue;
      s.icon = 0;
      s.tooltip.clear();
      for (std::size_t i = 0; i < s.column->states.size(); ++i)
        if (s.column->states[i].when && s.column->states[i].when()) {
          s.icon = s.first_icon + static_cast<int>(i);
          s.tooltip = s.column->states[i].tooltip;
          break;
        }
    }
  }

  // The form changed rows: figures over all of them are taken again before the page shows.
  Response ask(Request request) override {
    const Response answer = BrowseManager::ask(request);
    if (d_.on_reload) {
      d_.on_reload();
      window_.display();
    }
    if (follow_detail) follow_detail(true);
    return answer;
  }

  void update_buttons() override {
    BrowseManager::update_buttons();
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const ListAction& a = d_.actions[i];
      if (!a.needs_rows && !a.allowed && !a.copies_row) continue;
      bool on = !a.needs_rows || page_rows() > 0;
      if (a.copies_row) on = on && selected() >= 0 && insert_button != 0 && window_.usable(insert_button);
      if (on && a.allowed) on = a.allowed();
      window_.enable(actions[i], on);
    }
    if (d_.on_buttons && handle != nullptr) d_.on_buttons(*handle);
    follow_later();
  }

  // The panel and the second list follow the selected row once the moves queued with this
  // one are done: of the pages of a key held down only the last row is read for them, while a
  // single move has them follow before the window takes its next event, as it always did.
  void follow_later() {
    const bool panel = d_.panel && d_.panel->on_row && handle != nullptr;
    if (!panel && !follow_detail) return;
    due_ = true;
    if (wake_posted_) return;
    // An event on a list the user cannot reach would be dropped before it came back.
    if (!window_.usable(list())) {
      settle();
      return;
    }
    wake_posted_ = true;
    window_.post(Event{.kind = EventKind::Wake, .control = list()});
  }

  // What follow_later left waiting, now. A wake still queued then finds nothing to do; one
  // the window dropped (the list disabled meanwhile) is not waited for.
  void settle() {
    wake_posted_ = false;
    if (!due_ || following_) return;
    due_ = false;
    follow_row();
    if (follow_detail) follow_detail(false);
  }

  // The event follow_later posted came back.
  bool take_wake(const Event& e) {
    if (e.kind != EventKind::Wake || e.control != list() || e.control == 0) return false;
    settle();
    return true;
  }

  // The panel beside the list shows the selected row.
  void follow_row() {
    if (!d_.panel || !d_.panel->on_row || handle == nullptr || following_) return;
    following_ = true;
    const bool has_row = selected() >= 0 && load_selected();
    if (!has_row) d_.access->buffer().clear();
    d_.panel->on_row(*handle, has_row);
    window_.display();
    following_ = false;
  }

  std::vector<ControlId> actions;
  ListHandle* handle = nullptr;
  ControlId insert_button = 0;  // what a copy of a row follows
  // The second list beside this one follows the selected row (forced: read anew even where the
  // same row stays selected, after the form changed rows).
  std::function<void(bool forced)> follow_detail;

private:
  const ListDecl& d_;
  ListLocals& locals_;
  Window& window_;
  bool following_ = false;
  bool due_ = false;          // the panel or the second list is behind the selected row
  bool wake_posted_ = false;  // and the event that has them follow is queued
};

// The header sort of the columns of `d` that may sort: by their expression, else by their field.
void add_sortable_columns(ListBrowse& b, const ListDecl& d) {
  const int first_column = d.expired != nullptr && !d.expired_in_first_column ? 2 : 1;
  for (std::size_t i = 0; i < d.columns.size(); ++i) {
    const ColumnDecl& c = d.columns[i];
    const int column = first_column + static_cast<int>(i);
    if (!c.sort_by.empty()) {
      std::vector<BrowseManager::SortPart> parts;
      for (const FieldBase* f : c.sort_by) {
        parts.emplace_back(*f, true);
        parts.back().reversed = std::find(c.sort_reversed.begin(), c.sort_reversed.end(), f) != c.sort_reversed.end();
      }
      parts.front().negated_when = c.sort_negated_when;
      b.add_sortable_column(column, std::move(parts));
    } else if (c.sortable && c.field != nullptr && &c.field->record() == &d.access->buffer()) {
      b.add_sortable_column(column, *c.field, true);
    }
  }
}

// The second list of a window (ListDetail) with its tabs, controls and buttons, read anew
// whenever the first list's selected row changes.
class DetailList final : public WindowComponent, public ListHandle {
public:
  DetailList(WindowManager& m, const ListDetail& detail, Request request, ListLocals& locals)
      : manager_(m), detail_(detail), d_(*detail.list), request_(request), view_(*d_.access),
        browse_(m, view_, d_, request, locals, "?Browse2") {
    Window& w = m.window();
    list_ = w.id_of("?Browse2");
    sheet_ = w.id_of("?CurrentTab2");
    tab_ids_ = w.children(sheet_);
    browse_.handle = this;
    browse_.set_band_colour(d_.band);
    for (const JoinDecl& j : d_.joins) browse_.join(*j.table, *j.key, j.values, j.fields, j.inner, j.left, j.after);
    if (!d_.conditions.empty()) browse_.set_filter(d_.conditions);
    // Its tabs only choose between sort orders: one order leaves nothing to choose, and an empty
    // sheet across the window.
    if (d_.orders.size() < 2) w.hide(sheet_);
    for (std::size_t i = 0; i < d_.orders.size() && i < tab_ids_.size(); ++i)
      browse_.add_sort_order(*d_.orders[i].key, tab_ids_[i]);
    add_sortable_columns(browse_, d_);
    const ControlId change = w.id_of("?Wijzigen2"), view = w.id_of("?Raadplegen2");
    if (d_.form_call) {
      if (request != Request::View) browse_.set_change_control(change);
      else w.hide(change);
      if (d_.view_button) browse_.set_view_control(view);
      else w.hide(view);
      browse_.set_update_procedure([this](Request r) { return completed_or_cancelled(d_.form_call(r, *this)); });
    } else {
      w.hide(change);
      w.hide(view);
    }
    for (const ListControl& c : d_.controls) controls_.push_back(w.id_of(c.name));
    for (const ListAction& a : d_.actions) {
      const ControlId id = w.id_of(a.name);
      actions_.push_back(id);
      browse_.actions.push_back(id);
      if (!a.menu_text.empty()) browse_.add_menu_item(a.menu_text, id);
    }
    browse_.set_sort_store(nullptr, {});
    open_.emplace(view_);
    m.add_item(*this);
  }
  ~DetailList() override { manager_.remove_item(*this); }

  ControlId list() const { return list_; }
  BrowseManager& browse() { return browse_; }

  // The first list's selected row, in `first`'s buffer, becomes the rows of this one.
  void follow(BrowseManager& first, FileManager& table, bool forced) {
    const RecordPosition at = first.selected() >= 0 ? first.selected_position() : RecordPosition{};
    if (!forced && followed_ && at.row == *followed_) return;
    followed_ = at.row;
    const bool has_row = at && first.load_selected();
    if (!has_row) table.buffer().clear();
    if (detail_.follow) detail_.follow(has_row);
    refill();
    manager_.window().display();
  }

  // ListHandle
  Window& window() override { return manager_.window(); }
  Request request() const override { return request_; }
  std::size_t tab() const override { return tab_; }
  ControlId tab_control(std::size_t i) const override { return i < tab_ids_.size() ? tab_ids_[i] : 0; }
  void choose_tab(std::size_t i) override {
    if (i >= d_.orders.size()) return;
    window().set_value(sheet_, std::to_string(i));
    manager_.take_event(Event{.kind = EventKind::NewSelection, .control = sheet_, .row = static_cast<int>(i)});
  }
  void refill() override {
    if (d_.on_reload) d_.on_reload();
    browse_.apply_filter();
  }
  void show_buffer_row() override {
    const RecordPosition at = d_.access->position();
    if (at) browse_.reset_to(at);
    else browse_.refresh();
  }
  void each_row(const std::function<bool(const Record&)>& visit) override { browse_.each_row(visit); }
  const Record* selected_row() const override { return browse_.selected_position().values.get(); }
  bool empty() const override { return browse_.page_rows() == 0; }

  Next take_event(const Event& e) override {
    Window& w = manager_.window();
    if (e.control == 0) return Next::Default;
    if (e.control == sheet_ && e.kind == EventKind::NewSelection) {
      // The browse has taken the tab's order already; the tab's state decides its rows.
      if (e.row >= 0 && static_cast<std::size_t>(e.row) < d_.orders.size()) tab_ = static_cast<std::size_t>(e.row);
      if (d_.on_tab) d_.on_tab(*this);
      refill();
      w.display();
      return Next::Handled;
    }
    if (e.kind != EventKind::Accepted) return Next::Default;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (e.control != controls_[i]) continue;
      take_control(d_.controls[i], *this);
      after_control(d_.controls[i], d_, browse_);
      w.display();
      w.select(list_);
      return Next::Handled;
    }
    for (std::size_t i = 0; i < actions_.size(); ++i) {
      if (e.control != actions_[i]) continue;
      const ListAction& a = d_.actions[i];
      w.display();
      if (a.loads_row && !browse_.load_selected()) return Next::Handled;
      if (a.with_list) a.with_list(*this);
      else if (a.action) a.action();
      manager_.reset(true);
      w.select(list_);
      return Next::Handled;
    }
    return Next::Default;
  }

private:
  WindowManager& manager_;
  const ListDetail& detail_;
  const ListDecl& d_;
  Request request_;
  View view_;
  ListBrowse browse_;
  std::optional<OpenView> open_;
  ControlId list_ = 0, sheet_ = 0;
  std::vector<ControlId> tab_ids_, controls_, actions_;
  std::size_t tab_ = 0;
  std::optional<data::RowId> followed_;  // the first list's row shown, once one was
};

// A further control of the list (with its prompt) at the end of `line`.
void add_control(std::vector<ControlSpec>& line, const ListControl& c) {
  switch (c.kind) {
    case ListControl::Kind::Entry:
      if (!c.text.empty()) line.push_back(prompt(c.text));
      line.push_back(entry(c.name, c.value, c.picture).tip(c.tooltip));
      break;
    case ListControl::Kind::Check:
      line.push_back(check(c.name, c.text, c.value).tip(c.tooltip));
      break;
    case ListControl::Kind::Button: {
      ControlSpec b = button(c.name, c.text).tip(c.tooltip);
      if (!c.icon.empty()) b.icon(c.icon);
      if (c.key) b.key(c.key);
      line.push_back(std::move(b));
      break;
    }
    case ListControl::Kind::DropList:
      if (!c.text.empty()) line.push_back(prompt(c.text));
      // A table's rows are striped as the list's are.
      line.push_back(drop_list(c.name, c.value, c.choices).tip(c.tooltip).striped(c.choice_value != nullptr));
      break;
    case ListControl::Kind::Display:
      if (!c.text.empty()) line.push_back(prompt(c.text));
      line.push_back(string(c.name, c.value, c.picture).tip(c.tooltip));
      break;
    case ListControl::Kind::Spin: {
      if (!c.text.empty()) line.push_back(prompt(c.text));
      ControlSpec spin(ControlKind::Spin, c.name);
      spin.bind(c.value).picture(c.picture).range(c.low, c.high).tip(c.tooltip);
      line.push_back(std::move(spin));
      break;
    }
  }
  line.back().hidden(c.hidden);
  if (c.width > 0) line.back().width(c.width);
  if (c.kind == ListControl::Kind::Entry && !c.calendar.empty())
    line.push_back(calendar_button(c.name, c.calendar).hidden(c.hidden));
}

// The list control of `d`, named `name`, with its columns and icons.
ControlSpec list_control(const ListDecl& d, ListLocals& locals, const std::string& name) {
  std::vector<ColumnSpec> columns;
  // The cross of an expired row is icon 1; the declaration's icons follow it, then the states'.
  std::vector<std::string> icons;
  if (d.expired != nullptr) icons.push_back("Icons\\cross.ico");
  icons.insert(icons.end(), d.icons.begin(), d.icons.end());
  const bool cross_column = d.expired != nullptr && !d.expired_in_first_column;
  if (cross_column) columns.push_back(icon_column(bind(locals.icon), bind(locals.icon_tip), 0));
  for (const ColumnDecl& c : d.columns) {
    ListLocals::ColumnState* state = nullptr;
    if (!c.states.empty()) {
      state = &locals.states.emplace_back();
      state->column = &c;
      state->first_icon = static_cast<int>(icons.size()) + 1;
      for (const StatusIcon& s : c.states) icons.push_back(s.icon);
    }
    // A status column of nothing but its icons.
    ColumnSpec col = c.field != nullptr ? column(c.header, *c.field, c.width, c.picture)
                     : c.value || state == nullptr ? column(c.header, c.value, c.width, c.picture)
                                                   : icon_column(bind(state->icon), bind(state->tooltip), c.width);
    col.colours(c.colours).align(c.align).header_align(c.header_align);
    if (!c.resizable) col.fixed_width();
    if (c.icon) col.with_icon(c.icon);
    if (c.tooltip) col.tooltip(c.tooltip);
    if (state != nullptr) col.with_icon(bind(state->icon)).tooltip(bind(state->tooltip));
    if (c.second_line) col.second_line(c.second_line);
    if (c.text_colour) col.text_colour(c.text_colour);
    col.look.clickable = static_cast<bool>(c.on_click);
    col.look.editable = static_cast<bool>(c.on_edit);
    if (d.expired != nullptr && d.expired_in_first_column && columns.empty())
      col.with_icon(bind(locals.icon)).tooltip(bind(locals.icon_tip));
    columns.push_back(std::move(col));
  }
  ControlSpec browse_list = rt::ui::list(name, std::move(columns), d.rows_shown);
  if (!icons.empty()) browse_list.icons(std::move(icons));
  return browse_list;
}

// Further controls, a row of them at a time, into `out`; `line` keeps the last row open.
void further_controls(const std::vector<ListControl>& controls, std::vector<ControlSpec>& out,
                      std::vector<ControlSpec>& line) {
  for (const ListControl& c : controls) {
    if (!c.same_row && !line.empty()) out.push_back(row(std::exchange(line, {})));
    add_control(line, c);
  }
}

ControlSpec action_button(const ListAction& a) {
  ControlSpec b = button(a.name, a.text).icon(a.icon).tip(a.tooltip);
  if (a.key) b.key(a.key);
  if (a.hidden) b.hidden();
  if (a.only_on_empty_table || a.needs_rows || a.allowed || a.copies_row) b.disabled();
  return b;
}

// The second list beside the first, with its buttons under it; its tabs and further controls
// go under both lists, across the window (`under`).
ControlSpec detail_spec(const ListDecl& d, ListLocals& locals, std::vector<ControlSpec>& under) {
  std::vector<ControlSpec> part{list_control(d, locals, "?Browse2")};
  std::vector<ControlSpec> buttons{
      button("?Wijzigen2", "Wijzigen").icon("Icons\\page_white_edit.ico").tip(d.tips.change).disabled(),
      button("?Raadplegen2", "Raadplegen").icon("Icons\\page_white_magnify.ico").tip(d.tips.view).disabled(),
  };
  for (const ListAction& a : d.actions) buttons.push_back(action_button(a));
  part.push_back(row(std::move(buttons)));
  if (d.legend) part.push_back(*d.legend);
  std::vector<ControlSpec> tabs;
  for (const SortOrder& o : d.orders) {
    ControlSpec page = tab(o.tab, {});
    if (!o.tooltip.empty()) page.tip(o.tooltip);
    tabs.push_back(std::move(page));
  }
  under.push_back(sheet("?CurrentTab2", std::move(tabs)));
  std::vector<ControlSpec> line;
  further_controls(d.controls, under, line);
  if (!line.empty()) under.push_back(row(std::move(line)));
  return group({}, std::move(part));
}

// The names of a spec's controls, its children's included, each once: a control is found by its
// name, and a second of the same name (a further button named as one of the list's own) would
// never be reached.
void check_unique_names(const std::string& procedure, const std::vector<ControlSpec>& controls,
                        std::set<std::string>& seen) {
  for (const ControlSpec& c : controls) {
    if (!c.control.name.empty() && !seen.insert(c.control.name).second)
      rt::fault(procedure + ": two controls of the list are named " + c.control.name);
    check_unique_names(procedure, c.children, seen);
  }
}

WindowSpec list_spec(const ListDecl& d, ListLocals& locals, ListLocals& detail_locals) {
  ControlSpec browse_list = list_control(d, locals, "?Browse");

  // One tab per sort order, each with its own "Ga naar:" locator.
  std::vector<ControlSpec> tabs;
  locals.locators.assign(d.orders.size(), std::string());
  for (std::size_t i = 0; i < d.orders.size(); ++i) {
    std::vector<ControlSpec> rows, line;
    if (d.orders[i].locator) {
      ControlSpec locator = entry("?Locator" + std::to_string(i + 1), bind(locals.locators[i]), "@s20");
      locator.width(20).immediate();
      rows.push_back(row({prompt("Ga naar:"), std::move(locator)}));
    }
    further_controls(d.orders[i].controls, rows, line);
    if (!line.empty()) rows.push_back(row(std::move(line)));
    ControlSpec page = tab(d.orders[i].tab, std::move(rows));
    if (!d.orders[i].tooltip.empty()) page.tip(d.orders[i].tooltip);
    tabs.push_back(std::move(page));
  }
  for (const ListTab& t : d.extra_tabs) {
    std::vector<ControlSpec> rows, line;
    further_controls(t.controls, rows, line);
    if (!line.empty()) rows.push_back(row(std::move(line)));
    ControlSpec page(ControlKind::Tab, t.name, t.text);
    page.contains(std::move(rows));
    tabs.push_back(std::move(page));
  }

  WindowSpec spec{.caption = d.caption, .resizable = !d.fixed_size};
  if (d.panel) spec.controls.push_back(row({std::move(browse_list), group({}, d.panel->controls)}));
  else spec.controls.push_back(std::move(browse_list));
  std::vector<ControlSpec> buttons{
      button("?Toevoegen", d.insert_text).icon(d.insert_icon).tip(d.tips.insert),
      button("?Wijzigen", "Wijzigen").icon("Icons\\page_white_edit.ico").tip(d.tips.change).disabled(),
      button("?Verwijderen", "Verwijderen").icon("Icons\\page_white_delete.ico").tip(d.tips.remove).disabled(),
      button("?Raadplegen", "Raadplegen").icon("Icons\\page_white_magnify.ico").tip(d.tips.view),
      button("?Selecteren", d.select_text).icon("Icons\\page_white_get.ico").tip(d.tips.select).hidden(),
      button("?Afdrukken", "Afdrukken").icon("Icons\\print.ico").tip(d.tips.print).key(d.print_key).hidden(),
  };
  for (const ListAction& a : d.actions) buttons.push_back(action_button(a));
  // Shown only where the list has a close button of its own, last in the row.
  ControlSpec close = button("?Sluiten", d.close_text.empty() ? std::string("Sluiten") : d.close_text).tip("Venster sluiten");
  if (d.close_text.empty()) close.hidden();
  buttons.push_back(std::move(close));
  spec.controls.push_back(row(std::move(buttons)));
  if (d.legend) spec.controls.push_back(*d.legend);
  if (d.scan) {
    locals.scan.emplace(*d.scan);
    spec.controls.push_back(row({locals.scan->switch_spec(), locals.scan->entry_spec()}));
  }
  spec.controls.push_back(sheet("?CurrentTab", std::move(tabs)));
  std::vector<ControlSpec> line;
  further_controls(d.controls, spec.controls, line);
  // The expired rows' check box joins a row of check boxes that ends the further controls.
  const bool beside = !d.controls.empty() && (d.controls.back().kind == ListControl::Kind::Check ||
                                              d.controls.back().kind == ListControl::Kind::DropList);
  if (d.expired != nullptr && beside)
    line.push_back(check("?ToonVervallen", d.expired_text, bind(locals.show_expired())).tip(d.expired_tip));
  if (!line.empty()) spec.controls.push_back(row(std::move(line)));
  if (d.expired != nullptr && !beside)
    spec.controls.push_back(check("?ToonVervallen", d.expired_text, bind(locals.show_expired())).tip(d.expired_tip));
  // A second list stands beside all of the first's.
  if (d.detail && d.detail->list) {
    std::vector<ControlSpec> under;
    ControlSpec beside = detail_spec(*d.detail->list, detail_locals, under);
    spec.controls = {row({group({}, std::exchange(spec.controls, {})), std::move(beside)})};
    for (ControlSpec& c : under) spec.controls.push_back(std::move(c));
  }
  std::set<std::string> names;
  check_unique_names(d.procedure, spec.controls, names);
  return spec;
}

// The named controls of a panel's spec, its groups' children included.
void collect_names(const Window& w, const ControlSpec& c, std::vector<std::pair<std::string, ControlId>>& out) {
  if (!c.control.name.empty()) out.emplace_back(c.control.name, w.id_of(c.control.name));
  for (const ControlSpec& child : c.children) collect_names(w, child, out);
}

// Whether the table holds no row at all, whatever the list's filter: one row read, not counted.
bool table_is_empty(FileManager& table) {
  data::TableStore* store = table.table_store();
  if (store == nullptr) return false;
  data::Page page;
  return store->read(data::ReadSpec{.limit = 1}, page) == data::Status::Ok && page.count == 0;
}

}  // namespace

Response run_list(const ListDecl& d, const Call& call) {
  if (d.access == nullptr || d.relate == nullptr)
    rt::fault(d.procedure + " runs on a thread without the table's managers");
  const Request request =
      call.request == Request::Select || call.request == Request::View ? call.request : Request::None;
  const bool select = request == Request::Select;
  const bool insert_refused = select && call.is_refused(d.right);

  ListLocals locals, detail_locals;
  if (d.expired_value != nullptr) locals.show_expired_at = d.expired_value;
  Window w(list_spec(d, locals, detail_locals));
  ListWindow m(w, d, call, request, locals);
  m.set_settings(d.keep_placement ? call.settings : nullptr);
  m.set_placement_name(d.placement_name);
  m.list = w.id_of("?Browse");
  // The hidden "Sluiten" is what ends the window: a maintenance list completes, a lookup that
  // nobody chose from is cancelled.
  m.set_close_control(w.id_of("?Sluiten"), select ? Response::Cancelled : Response::Completed);

  const OpenGuard table(*d.relate);
  if (!table) return Response::Cancelled;

  View view(*d.access);
  if (d.filter) view.filter([&d] { return d.filter(); });
  ListBrowse b(m, view, d, request, locals);
  m.browse = &b;
  m.settle = [&b] { b.settle(); };
  m.take_wake = [&b](const Event& e) { return b.take_wake(e); };
  b.handle = &m;
  b.set_band_colour(d.band);
  for (const JoinDecl& j : d.joins) b.join(*j.table, *j.key, j.values, j.fields, j.inner, j.left, j.after);
  const OpenView open_view(view);
  m.sheet = w.id_of("?CurrentTab");
  m.tab_ids = w.children(m.sheet);
  // A list of no sort order and no tab of its own has nothing to show on its sheet.
  if (d.orders.empty() && d.extra_tabs.empty()) w.hide(m.sheet);
  if (!m.range().empty()) b.set_range(ListWindow::links(m.range()));
  m.show_widths();
  // Expired rows stay out in the store, so that a page of a large table costs the same with
  // the check box off; ticking it asks again without the condition.
  const Filter conditions = d.search.empty() ? d.conditions : Filter::all({d.conditions, Filter::search(d.search)});
  if (d.expired != nullptr) {
    b.set_filter(Filter::all({conditions, Filter::where(*d.expired, Filter::Op::Eq, 0).only_if([&locals] {
                                return locals.show_expired() == 0;
                              })}));
  } else if (!conditions.empty()) {
    b.set_filter(conditions);
  }

  const ControlId insert = w.id_of("?Toevoegen"), change = w.id_of("?Wijzigen"), remove = w.id_of("?Verwijderen"),
                  view_button = w.id_of("?Raadplegen"), select_button = w.id_of("?Selecteren");
  b.set_select_control(select_button);
  if (select) w.unhide(select_button);
  if (request != Request::View) {
    b.set_insert_control(insert);
    // A lookup only adds: its change and delete buttons stay disabled, unless it keeps its rows.
    if (!select || d.select_changes) {
      b.set_change_control(change);
      b.set_delete_control(remove);
    }
    if (insert_refused) b.set_insert_control(0);
  } else {
    w.disable(insert);
  }
  if (d.hide_unoffered) {
    if ((select && !d.select_changes) || request == Request::View) {
      w.hide(change);
      w.hide(remove);
    }
    if (request == Request::View) w.hide(insert);
  }
  // A refused print right leaves the print button, its key and its menu item without effect
  // however many rows the list shows.
  std::optional<bool> print_refused_shown;
  for (const ButtonRight& r : d.button_rights) {
    if (!call.is_refused(r.right)) continue;
    ControlId id = insert;
    switch (r.button) {
      case ListButton::Insert: b.set_insert_control(0); break;
      case ListButton::Change: b.set_change_control(0); id = change; break;
      case ListButton::Delete: b.set_delete_control(0); id = remove; break;
      case ListButton::Print: print_refused_shown = r.shown_disabled; continue;
    }
    if (r.shown_disabled) w.disable(id);
    else w.hide(id);
  }
  if (!d.adds_and_removes) {
    b.set_insert_control(0);
    b.set_delete_control(0);
    w.hide(insert);
    w.hide(remove);
  }
  if (d.view_button) b.set_view_control(view_button);
  else w.hide(view_button);
  // A list without a form only offers its rows: nothing to add, change, delete or view.
  const bool tab_forms = std::any_of(d.orders.begin(), d.orders.end(), [](const SortOrder& o) { return o.form != nullptr; });
  if (d.form == nullptr && d.form_with == nullptr && !d.form_call && !tab_forms) {
    b.set_insert_control(0);
    b.set_change_control(0);
    b.set_delete_control(0);
    b.set_view_control(0);
    for (ControlId id : {insert, change, remove, view_button}) w.hide(id);
  }
  b.set_update_procedure([&d, &call, &m](Request r) {
    // A new row of a ranged list belongs to the range: its form starts it with the parent's values.
    const PrimeScope prime(*d.access, m.range());
    if (d.form_call) return completed_or_cancelled(d.form_call(r, m));
    if (d.form_with != nullptr && m.form() == d.form)
      return completed_or_cancelled(call.call_procedure(d.form_with, d.argument, r));
    return completed_or_cancelled(call.call_procedure(m.form(), r));
  });

  if (select) {
    w.set_caption(d.select_caption);
    w.set_icon(d.select_icon);
  } else if (!d.icon.empty()) {
    w.set_icon(d.icon);
  }

  const std::vector<ControlId> tabs = w.children(w.id_of("?CurrentTab"));
  {
    // The list's columns count after the expired rows' own column where it has one.
    const int shift = d.expired != nullptr && !d.expired_in_first_column ? 1 : 0;
    for (std::size_t i = 0; i < d.orders.size(); ++i) {
      std::vector<int> header;
      for (int n : d.orders[i].header_sort) header.push_back(n < 0 ? n - shift : n + shift);
      b.add_sort_order(*d.orders[i].key, tabs[i], d.orders[i].locator ? w.id_of("?Locator" + std::to_string(i + 1)) : 0,
                       std::move(header));
    }
  }
  add_sortable_columns(b, d);
  if (d.expired != nullptr) {
    m.expired = w.id_of("?ToonVervallen");
    b.add_reset_control(m.expired);
  }
  m.browse = &b;
  for (const ListControl& c : d.controls) m.controls.push_back(w.id_of(c.name));
  if (d.panel)
    for (const ControlSpec& c : d.panel->controls) collect_names(w, c, m.panel_controls);
  for (const SortOrder& o : d.orders)
    for (const ListControl& c : o.controls) m.tab_controls.emplace_back(&c, w.id_of(c.name));
  for (const ListTab& t : d.extra_tabs) {
    if (!t.name.empty()) m.tabs.emplace_back(&t, w.id_of(t.name));
    for (const ListControl& c : t.controls) m.tab_controls.emplace_back(&c, w.id_of(c.name));
  }
  if (locals.scan) locals.scan->attach(w, request == Request::View);
  // The second list reads its own table beside the first's.
  std::optional<OpenGuard> detail_table;
  std::optional<DetailList> detail;
  if (d.detail && d.detail->list) {
    const ListDecl& dd = *d.detail->list;
    if (dd.access == nullptr || dd.relate == nullptr) rt::fault(d.procedure + ": a second list without its table's managers");
    detail_table.emplace(*dd.relate);
    if (!*detail_table) return Response::Cancelled;
    detail.emplace(m, *d.detail, request == Request::View ? Request::View : Request::None, detail_locals);
    b.follow_detail = [&detail, &b, &d](bool forced) { detail->follow(b, *d.access, forced); };
  }
  m.load_table_choices();
  m.update_controls();

  // A fixed-size list has no resizer, which would make its window resizable.
  std::optional<Resizer> resizer;
  if (!d.fixed_size) {
    resizer.emplace(m).set_strategy(m.list, Grow::Both);
    if (detail) resizer->set_strategy(detail->list(), Grow::Both);
  }

  if (select && insert_refused) w.disable(insert);
  if (d.insert_disabled) {
    b.set_insert_control(0);
    w.disable(insert);
  }
  if (d.print && (!select || d.print_in_select)) {
    const ControlId print = w.id_of("?Afdrukken");
    if (!print_refused_shown) {
      m.print = print;
      w.unhide(print);
      b.set_print_control(print);
    } else {
      w.disable(print);
      w.hide(print, !*print_refused_shown);
    }
    b.add_menu_item("Afdrukken", print);
  }
  b.insert_button = insert;
  for (const ListAction& a : d.actions) {
    const ControlId id = w.id_of(a.name);
    m.actions.push_back(id);
    b.actions.push_back(id);
    if (!a.menu_text.empty()) b.add_menu_item(a.menu_text, id);
    if (a.only_on_empty_table && table_is_empty(*d.access)) w.enable(id);
  }
  if (call.settings != nullptr && d.keep_sort)
    b.set_sort_store(call.settings, call.settings->name() + "\\" + d.procedure);
  else
    b.set_sort_store(nullptr, {});
  {
    // The list's columns count after the expired rows' own column where it has one.
    const int shift = d.expired != nullptr && !d.expired_in_first_column ? 1 : 0;
    std::vector<int> first;
    for (int n : d.first_header_sort) first.push_back(n < 0 ? n - shift : n + shift);
    b.set_first_header_sort(std::move(first));
  }
  if (d.wait && d.wait->ready) {
    b.hold(true);
    if (detail) detail->browse().hold(true);
    m.end_wait = [&d, &b, &detail, &m] {
      b.hold(false);
      if (detail) detail->browse().hold(false);
      if (d.wait->on_ready) d.wait->on_ready();
      m.refill();
      if (b.follow_detail) b.follow_detail(true);
    };
    w.set_timer(std::max(1, d.wait->tick));
  }
  if (d.before_show) d.before_show(w);
  if (d.on_reload) d.on_reload();
  m.update_controls();

  return completed_or_cancelled(m.run());
}

}  // namespace rt::ui
