/*
 * Turns a declaration of choices, views and buttons into a running window. run_views checks the
 * declaration, lays out its controls and hands the events to ViewsWindow. An accepted choice goes
 * through follow to rebuild, a table selection through follow_selection to the views it drives;
 * both end in build_view, which refills a chart or a table from its hook. The order and sort of
 * each table live per window in the thread-local tables_of, from the manager's constructor to its
 * destructor, and the free functions below read them there too. The declaration is held by
 * reference and must outlive the run.
 */
#include "runtime/ui/kit/views.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "runtime/core/fault.h"
#include "runtime/ui/popup.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {

namespace {

constexpr std::string_view close_name = "?Close";

// Lower case byte by byte. The cast matters: a negative char passed to tolower is undefined.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool same_name(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

// The pointer leads into d.views and holds only while that vector is unchanged; nullptr when no
// view has the name.
const ViewDecl* view_named(const ViewsDecl& d, std::string_view name) {
  for (const ViewDecl& v : d.views)
    if (same_name(v.name, name)) return &v;
  return nullptr;
}

// A table view's order: the hook's row shown at each place, and the column it is sorted by
// (1-based, negative descending; 0 the hook's order).
struct TableState {
  // order[place] is the hook's row: years 2023, 2024, 2022 sorted upwards give {2, 0, 1}.
  std::vector<int> order;
  int sort = 0;
};

// The views windows running on this thread, by window: their declaration and their tables.
struct Running {
  // Set by the ViewsWindow constructor; still null in an entry that table_state made for a window
  // without one.
  const ViewsDecl* decl = nullptr;
  std::map<std::string, TableState> tables;
};
// Per thread, so no lock is needed, but the functions that use it must run on the thread of their
// window.
thread_local std::map<const Window*, Running> tables_of;

// Makes a missing entry on the spot, in the hook's order. References into a std::map survive later
// insertions, so a caller may keep one while hooks add other entries.
TableState& table_state(Window& w, const ViewDecl& v) { return tables_of[&w].tables[folded(v.name)]; }

// For callers that have only the window; a window not run by run_views ends in a fault.
const ViewsDecl& running_decl(Window& w) {
  const auto it = tables_of.find(&w);
  if (it == tables_of.end() || it->second.decl == nullptr) rt::fault("no views window runs in " + w.procedure());
  return *it->second.decl;
}

// A cell's value as the user reads it: "1.234,5 %" is 1234.5; a text that is no number, none.
std::optional<double> shown_value(std::string_view text) {
  std::string digits;
  for (char c : text) {
    // A point only groups thousands here, so "1.234" reads as 1234.
    if (c == '.' || c == ' ' || c == '%') continue;
    digits.push_back(c == ',' ? '.' : c);
  }
  // A blank cell, or one with only a percent sign, counts as 0 and so sorts between the negative
  // and the positive amounts.
  if (digits.empty()) return 0.0;
  double v = 0;
  const char* end = digits.data() + digits.size();
  // from_chars knows no locale and wants a decimal point, hence the comma replaced above. It must
  // use up the whole text: "12a" stops at the a and is no number.
  const auto [p, ec] = std::from_chars(digits.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

// Puts `rows` in shown order and leaves in `order` the hook's row for each place. Amounts
// "1.200,5", "-30", "95" and "" sorted upwards give {1, 3, 2, 0}.
void sort_rows(std::vector<ListRow>& rows, std::vector<int>& order, int sort) {
  order.resize(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // The hook's order: the row numbers stay 0, 1, 2 and so on, and the rows are not touched.
  if (sort == 0) return;
  const std::size_t col = static_cast<std::size_t>(std::abs(sort) - 1);
  auto cell = [&](int r) -> const std::string& {
    // Static because the lambda returns a reference; a row with too few cells counts as blank in
    // that column.
    static const std::string none;
    const auto& cells = rows[static_cast<std::size_t>(r)].cells;
    return col < cells.size() ? cells[col].text : none;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const std::string &x = cell(a), &y = cell(b);
    const std::optional<double> vx = shown_value(x), vy = shown_value(y);
    const bool less = vx && vy ? *vx < *vy : x < y;
    const bool more = vx && vy ? *vy < *vx : y < x;
    return sort > 0 ? less : more;
  });
  std::vector<ListRow> sorted;
  sorted.reserve(rows.size());
  // Each row number occurs once in `order`, so no row is moved from twice.
  for (int r : order) sorted.push_back(std::move(rows[static_cast<std::size_t>(r)]));
  rows = std::move(sorted);
}

// Declared ahead because the calls form a ring: filling a table follows its selection, which
// builds the driven views, and a driven table in turn drives its own.
void build_view(Window& w, const ViewsDecl& d, const ViewDecl& v);

// The table's selection changed to the place `shown` (-1 none): its hook and the views it drives.
void follow_selection(Window& w, const ViewsDecl& d, const ViewDecl& v, int shown) {
  const TableState& t = table_state(w, v);
  // From the shown place to the hook's row; a place outside the table becomes -1.
  const int row = shown >= 0 && shown < static_cast<int>(t.order.size()) ? t.order[static_cast<std::size_t>(shown)] : -1;
  // Before the driven views, whose hooks may read what this one stored about the selected row.
  if (v.selected) v.selected(w, row);
  for (const std::string& n : v.drives)
    for (const ViewDecl& other : d.views)
      if (same_name(other.name, n)) build_view(w, d, other);
}

// Refills the table, keeps its sort and selects the same hook row again. Sorted by year with order
// {3, 2, 0, 1}, place 1 is hook row 2; after a fifth, earliest year the order is {4, 3, 2, 0, 1}
// and the selection moves to place 2.
void fill_table(Window& w, const ViewsDecl& d, const ViewDecl& v) {
  const ControlId id = w.id_of(v.name);
  TableState& t = table_state(w, v);
  const int before = w.control(id).list.selected;
  // Read through the old order, so this must come before sort_rows overwrites it. The row is
  // remembered by its number, not by its content.
  const int kept = before >= 0 && before < static_cast<int>(t.order.size()) ? t.order[static_cast<std::size_t>(before)] : -1;
  std::vector<ListRow> rows = v.rows ? v.rows(w) : std::vector<ListRow>{};
  sort_rows(rows, t.order, t.sort);
  // The first row when the kept one is gone or none was selected; -1 only for an empty table.
  int selected = rows.empty() ? -1 : 0;
  for (std::size_t i = 0; i < t.order.size(); ++i)
    if (t.order[i] == kept) selected = static_cast<int>(i);
  ListData& list = w.change(id).list;
  list.rows = std::move(rows);
  list.selected = selected;
  list.at_top = list.at_bottom = true;
  // Columns count from 1 in the sort: -2 marks the second column with -1 and clears the others.
  for (std::size_t c = 0; c < list.columns.size(); ++c) {
    const int n = static_cast<int>(c) + 1;
    list.columns[c].sort = std::abs(t.sort) == n ? (t.sort > 0 ? 1 : -1) : 0;
  }
  // Also when the selection stayed where it was, since the data behind the driven views may have
  // changed with the fill.
  follow_selection(w, d, v, selected);
}

void build_view(Window& w, const ViewsDecl& d, const ViewDecl& v) {
  if (v.kind == ViewKind::Rows) {
    fill_table(w, d, v);
    return;
  }
  const ControlId id = w.id_of(v.name);
  Chart& chart = w.change(id).chart;
  // Takes out only the data; the declared title stays, and the hook adds its series to an empty
  // chart.
  chart.clear_data();
  if (v.build) v.build(w, chart);
}

class ViewsWindow final : public WindowManager {
 public:
  ViewsWindow(Window& w, const ViewsDecl& d) : WindowManager(w, d.procedure), d_(d), resizer_(*this) {
    for (const WindowKey& k : d.keys) w.add_key(k.key);
    set_close_control(w.id_of(close_name), Response::Cancelled);
    // Registered before the run starts, so that the hooks can call the functions that take only a
    // window.
    tables_of[&w].decl = &d;
  }
  // Without this a later window at the same address would find the old sort and a dangling
  // declaration.
  ~ViewsWindow() override { tables_of.erase(&window()); }
  ViewsWindow(const ViewsWindow&) = delete;
  ViewsWindow& operator=(const ViewsWindow&) = delete;

  bool init() override {
    if (!WindowManager::init()) return false;
    Window& w = window();
    std::set<std::string> places;
    for (const ViewDecl& v : d_.views) {
      resizer_.set_strategy(w.id_of(v.name), Grow::Both);
      // The first view of a place shows; the others wait for show_view.
      if (!v.place.empty() && !places.insert(folded(v.place)).second) w.hide(w.id_of(v.name));
    }
    // Before the first build, so the view hooks find what this one prepared.
    if (d_.on_open) d_.on_open(w);
    // Otherwise the views stay empty until something builds them. Views hidden behind another in
    // their place are built here too.
    if (at_once()) {
      std::vector<std::string> all;
      for (const ViewDecl& v : d_.views) all.push_back(v.name);
      rebuild(all);
    }
    w.display();
    return true;
  }

  void kill() override {
    if (d_.on_close && !closed_) {
      // Set before the hook runs, so that a second kill, even one from within the hook, does not
      // call it again.
      closed_ = true;
      d_.on_close(window());
    }
    WindowManager::kill();
  }

  Next take_window_event(const Event& e) override {
    // The declared window keys go first; the base manager sees only what they leave.
    return take_window_key(d_.keys, window(), e) ? Next::Handled : WindowManager::take_window_event(e);
  }
  Next take_field_event(const Event& e) override {
    if (take_window_key(d_.keys, window(), e)) return Next::Handled;
    Window& w = window();
    const std::string& name = w.control(e.control).name;
    for (const ViewDecl& v : d_.views)
      if (v.kind == ViewKind::Rows && same_name(v.name, name)) return take_table_event(v, e);
    return Next::Default;
  }

  Next take_accepted(const Event& e) override {
    // The base manager goes first; an event it takes never reaches the buttons and choices.
    const Next s = WindowManager::take_accepted(e);
    if (s != Next::Default) return s;
    Window& w = window();
    const std::string& name = w.control(e.control).name;
    for (const ViewButton& b : d_.buttons) {
      if (!same_name(b.control.control.name, name)) continue;
      // A button without a hook still counts as handled. Buttons rebuild nothing by themselves;
      // their hook does so if needed.
      if (b.pressed) b.pressed(w);
      w.display();
      return Next::Handled;
    }
    for (const ViewChoice& c : d_.choices) {
      if (c.lookup && same_name(c.lookup->button, name)) {
        // The finding is not asked here: a row from the list is taken as valid and followed like a
        // typed value.
        if (c.lookup->choose && c.lookup->choose()) {
          w.display();
          follow(c);
        }
        // Back to the entry, whether or not something was chosen.
        w.select(w.id_of(c.control.control.name));
        return Next::Handled;
      }
      if (!same_name(c.control.control.name, name)) continue;
      // The finding judges the bound value, so the entry must have stored it by now. An entry
      // without a lookup passes straight on.
      if (c.lookup && c.lookup->found && !c.lookup->found()) {
        // A value of no row: the list to choose one from; leaving it without a choice keeps
        // the user in the entry with what was typed.
        if (!c.lookup->choose || !c.lookup->choose()) {
          w.display();
          w.select(e.control);
          // Leaves before follow: a refused value neither reaches the accepted hook nor rebuilds a
          // view.
          return Next::Handled;
        }
        w.display();
      }
      follow(c);
      return Next::Handled;
    }
    return Next::Default;
  }

 private:
  Next take_table_event(const ViewDecl& v, const Event& e) {
    Window& w = window();
    const ControlId id = w.id_of(v.name);
    // Guards the row numbers below: an event for a row outside the present list selects nothing.
    const int count = static_cast<int>(w.control(id).list.rows.size());
    if (e.kind == EventKind::NewSelection && e.row >= 0 && e.row < count) {
      w.change(id).list.selected = e.row;
      w.set_busy(true);
      follow_selection(w, d_, v, e.row);
      w.set_busy(false);
      w.display();
      return Next::Handled;
    }
    if (e.kind == EventKind::HeaderClick && v.sortable && e.row >= 0) {
      TableState& t = table_state(w, v);
      const int n = e.row + 1;
      // Another column starts upwards, the same one turns round: with sort 2, a click on column
      // index 1 gives -2 and one on index 0 gives 1. Clicks never lead back to 0, the hook's
      // order.
      t.sort = t.sort == n ? -n : n;
      fill_table(w, d_, v);
      w.display();
      return Next::Handled;
    }
    if (!v.menu.empty() && (e.kind == EventKind::ContextMenu || (e.kind == EventKind::Key && e.key == plain(KeyCode::ContextMenu)))) {
      // A menu opened on another row selects it first, so the menu and the driven views speak of
      // the same row.
      if (e.kind == EventKind::ContextMenu && e.row >= 0 && e.row < count && w.control(id).list.selected != e.row) {
        w.change(id).list.selected = e.row;
        follow_selection(w, d_, v, e.row);
        w.display();
      }
      // Asked after the selection moved. It is the hook's row, or -1 when none is selected, and
      // the items must be able to take that.
      const int row = selected_row(w, d_, v.name);
      std::vector<PopupItem> items;
      // An item without an enabled test is always offered.
      for (const ViewMenuItem& item : v.menu) items.push_back({.text = item.text, .enabled = !item.enabled || item.enabled(row)});
      const int chosen = popup(items);
      // The answer counts from 1, so 1 is menu[0]; an answer outside the menu, or on a disabled
      // item, runs nothing.
      if (chosen >= 1 && chosen <= static_cast<int>(v.menu.size()) && items[static_cast<std::size_t>(chosen - 1)].enabled &&
          v.menu[static_cast<std::size_t>(chosen - 1)].chosen) {
        v.menu[static_cast<std::size_t>(chosen - 1)].chosen(w, row);
        w.display();
      }
      return Next::Handled;
    }
    return Next::Default;
  }

  // A declaration without the hook rebuilds at once.
  bool at_once() const { return !d_.at_once || d_.at_once(); }

  void follow(const ViewChoice& c) {
    Window& w = window();
    // A hook that returns false ends it here, even for a choice marked `always`; the window is
    // still redrawn for what the hook changed.
    if (c.accepted && !c.accepted(w)) {
      w.display();
      return;
    }
    // Asked after the accepted hook, which may have changed the answer.
    if (c.always || at_once()) rebuild(c.rebuilds);
    w.display();
  }

  void rebuild(const std::vector<std::string>& names) {
    if (names.empty()) return;
    Window& w = window();
    w.set_busy(true);
    // In the order named, so a view whose hook relies on another's must be named after it.
    for (const std::string& n : names) rebuild_view(w, d_, n);
    w.set_busy(false);
  }

  const ViewsDecl& d_;
  Resizer resizer_;
  bool closed_ = false;
};

// The lines the choices take, before the views.
std::size_t lines_count(const ViewsDecl& d) {
  // Must count as window_spec lays out: a choice on the same line adds none, unless it is the
  // first. Four choices of their own and one on the same line give 4.
  std::size_t n = 0;
  for (const ViewChoice& c : d.choices)
    if (!c.same_line || n == 0) ++n;
  return n;
}

WindowSpec window_spec(const ViewsDecl& d) {
  WindowSpec spec{.caption = d.caption, .icon = d.icon, .resizable = true};
  std::vector<ControlSpec> lines;
  for (const ViewChoice& c : d.choices) {
    std::vector<ControlSpec> parts;
    if (!c.prompt.empty()) parts.push_back(prompt(c.prompt, c.prompt_name));
    parts.push_back(c.control);
    if (c.lookup) parts.push_back(button(c.lookup->button, "...").tip(c.lookup->tip).width(14).lookup());
    for (const ControlSpec& a : c.after) parts.push_back(a);
    // Joins the row of the choice before it; the first choice has none to join and opens a row.
    if (c.same_line && !lines.empty()) {
      for (ControlSpec& p : parts) lines.back().children.push_back(std::move(p));
    } else {
      lines.push_back(row(std::move(parts)));
    }
  }
  for (ControlSpec& l : lines) spec.controls.push_back(std::move(l));
  for (const ViewDecl& v : d.views) {
    // A table without a line count gets 8 lines.
    ControlSpec view = v.kind == ViewKind::Rows ? list(v.name, {}, v.lines > 0 ? v.lines : 8) : chart(v.name, v.chart);
    if (v.kind == ViewKind::Rows) view.control.list.columns = v.columns;
    else if (v.lines > 0) view.lines(v.lines);
    if (v.width > 0) view.width(v.width);
    if (!v.tip.empty()) view.tip(v.tip);
    view.grow(Grow::Both);
    // More controls than choice lines means that the last one holds a view. With 4 lines, the
    // first view meets 4 controls and gets its own place even if marked same_line; the next meets
    // 5 and joins it.
    if (v.same_line && !spec.controls.empty() && spec.controls.back().control.kind == ControlKind::Row &&
        spec.controls.size() > lines_count(d)) {
      spec.controls.back().children.push_back(std::move(view));
    } else if (v.same_line && !spec.controls.empty() && spec.controls.size() > lines_count(d)) {
      // The first pair: the single view is moved out, and a new row takes its place. A third view
      // on the line finds that row and goes in by the branch above.
      ControlSpec before = std::move(spec.controls.back());
      spec.controls.back() = row({std::move(before), std::move(view)});
      spec.controls.back().grow(Grow::Both);
    } else {
      spec.controls.push_back(std::move(view));
    }
  }
  for (const ControlSpec& b : d.below) spec.controls.push_back(b);
  std::vector<ControlSpec> last;
  for (const ViewButton& b : d.buttons) last.push_back(b.control);
  last.push_back(button(std::string(close_name), d.close_text).tip(d.close_tip));
  spec.controls.push_back(row(std::move(last)));
  return spec;
}

void name_fault(std::vector<std::string>& out, std::set<std::string>& seen, std::string_view name, const char* what) {
  // Controls may go unnamed; only names that are given must differ.
  if (name.empty()) return;
  if (!seen.insert(folded(name)).second) out.push_back(std::string(what) + " " + std::string(name) + " is named twice");
}

}  // namespace

void rebuild_view(Window& window, const ViewsDecl& decl, std::string_view view) {
  const ViewDecl* v = view_named(decl, view);
  // A wrong name is a fault of the program, not an empty result.
  if (v == nullptr) rt::fault(decl.procedure + " has no view " + std::string(view));
  // Builds without a redraw, so a caller outside the event handling displays the window itself.
  build_view(window, decl, *v);
}

void rebuild_view(Window& window, std::string_view view) { rebuild_view(window, running_decl(window), view); }
void show_view(Window& window, std::string_view view) { show_view(window, running_decl(window), view); }

void show_view(Window& window, const ViewsDecl& decl, std::string_view view) {
  const ViewDecl* v = view_named(decl, view);
  if (v == nullptr) rt::fault(decl.procedure + " has no view " + std::string(view));
  // Hides the views that share the place and shows this one; a view without a place leaves the
  // others alone.
  if (!v->place.empty())
    for (const ViewDecl& other : decl.views)
      if (same_name(other.place, v->place)) window.hide(window.id_of(other.name), &other != v);
  window.hide(window.id_of(v->name), false);
  window.set_busy(true);
  // Built on each showing, whatever at_once answers.
  build_view(window, decl, *v);
  window.set_busy(false);
  window.display();
}

// Gives the row as the hook numbered it, not the place on screen: with order {3, 2, 0, 1} and
// place 1 selected the answer is 2. No selection gives -1.
int selected_row(Window& window, const ViewsDecl& decl, std::string_view view) {
  const ViewDecl* v = view_named(decl, view);
  if (v == nullptr || v->kind != ViewKind::Rows) rt::fault(decl.procedure + " has no table " + std::string(view));
  const int shown = window.control(window.id_of(v->name)).list.selected;
  const TableState& t = table_state(window, *v);
  return shown >= 0 && shown < static_cast<int>(t.order.size()) ? t.order[static_cast<std::size_t>(shown)] : -1;
}

std::vector<std::string> views_faults(const ViewsDecl& d) {
  std::vector<std::string> out;
  // Starts with the close button's name, so no control checked here may take it, in whatever case.
  std::set<std::string> seen{folded(close_name)};
  for (const ViewDecl& v : d.views) {
    name_fault(out, seen, v.name, "view");
    if (v.kind == ViewKind::Chart && !v.build) out.push_back("view " + v.name + " has no build");
    if (v.kind == ViewKind::Rows && !v.rows) out.push_back("table " + v.name + " has no rows");
    for (const std::string& r : v.drives)
      if (view_named(d, r) == nullptr) out.push_back("table " + v.name + " drives " + r + ", which is no view");
  }
  for (const ViewButton& b : d.buttons) name_fault(out, seen, b.control.control.name, "button");
  // The order of the checks decides which of two equal names is reported: the later one.
  for (const ViewChoice& c : d.choices) {
    const std::string& name = c.control.control.name;
    if (name.empty()) out.push_back("a choice " + c.prompt + " has no name");
    name_fault(out, seen, name, "choice");
    name_fault(out, seen, c.prompt_name, "prompt");
    for (const ControlSpec& a : c.after) name_fault(out, seen, a.control.name, "control");
    for (const std::string& r : c.rebuilds)
      if (view_named(d, r) == nullptr) out.push_back("choice " + name + " rebuilds " + r + ", which is no view");
    if (c.lookup) {
      name_fault(out, seen, c.lookup->button, "lookup");
      if (c.lookup->button.empty() || !c.lookup->found || !c.lookup->choose)
        out.push_back("the lookup of " + name + " lacks its button, its finding or its list");
    }
  }
  return out;
}

Response run_views(const ViewsDecl& d, const Call& call) {
  // Before any window exists; only the first fault is told.
  if (const std::vector<std::string> faults = views_faults(d); !faults.empty()) rt::fault(d.procedure + ": " + faults.front());
  Window w(window_spec(d));
  // Declared after the window and so destroyed before it: its destructor still needs the window to
  // clear the tables.
  ViewsWindow f(w, d);
  f.set_settings(call.settings);
  (void)f.run();
  // The result of the run is dropped: callers get Cancelled however the window was left.
  return Response::Cancelled;
}

}  // namespace rt::ui
