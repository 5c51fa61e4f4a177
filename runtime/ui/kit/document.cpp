#include "runtime/ui/kit/document.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/fault.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/popup.h"
#include "runtime/ui/spec.h"

namespace rt::ui {

namespace {

// The lines are read in pages of this many rows.
constexpr int page_rows = 100;

struct Line {
  std::unique_ptr<Record> values;
  RecordPosition stored;  // the line as the store holds it; none while it is new
  bool changed = false;
};

struct Column {
  const GridColumn* decl = nullptr;
  std::shared_ptr<Binding> binding;  // field columns
  std::optional<Picture> picture;
};

// What a line's cell shows: its own colours over the row's.
Colours over(Colours row, const Colours& cell) {
  if (cell.text != no_colour) row.text = cell.text;
  if (cell.background != no_colour) row.background = cell.background;
  if (cell.selected_text != no_colour) row.selected_text = cell.selected_text;
  if (cell.selected_background != no_colour) row.selected_background = cell.selected_background;
  return row;
}

// The lines of the running document and what the user does with them in the grid.
class Grid final : public WindowComponent, public DocumentLines {
public:
  explicit Grid(const DocumentDecl& d) : d_(d), g_(d.grid) {
    if (g_.lines == nullptr || g_.relate == nullptr || g_.key == nullptr)
      rt::fault(d.header.procedure + ": the line grid names no table or key");
    if (g_.key->parts().size() <= g_.header_fields.size())
      rt::fault(d.header.procedure + ": the lines' key has no component for the line's number");
    number_ = g_.key->parts()[g_.header_fields.size()].field;
    for (const GridColumn& c : g_.columns) {
      Column col{.decl = &c, .binding = c.field != nullptr ? bind(*c.field) : nullptr};
      const std::string picture = !c.picture.empty() ? c.picture : c.field != nullptr ? default_picture(*c.field) : std::string();
      if (!picture.empty()) col.picture = Picture::parse(picture);
      columns_.push_back(std::move(col));
    }
  }

  // The grid and the totals panel under it.
  std::vector<ControlSpec> controls() {
    ControlSpec grid = list(g_.name, {}, g_.rows_shown);
    for (const GridColumn& c : g_.columns)
      grid.control.list.columns.push_back(
          {.header = c.title, .width = c.width, .align = c.align, .colours = true, .editable = c.editable && c.field != nullptr});
    grid.control.list.enter_moves_on = true;
    grid.control.list.icons = g_.icons;
    std::vector<ControlSpec> out;
    out.push_back(std::move(grid));
    if (!g_.buttons.empty() || g_.scan) {
      std::vector<ControlSpec> buttons;
      if (g_.scan) {
        scan_.emplace(*g_.scan);
        buttons.push_back(scan_->switch_spec());
        buttons.push_back(scan_->entry_spec());
      }
      for (const GridButton& b : g_.buttons) buttons.push_back(std::move(button(b.name, b.text).tip(b.tooltip)));
      out.push_back(row(std::move(buttons)));
    }
    if (!d_.totals.empty()) {
      std::vector<ControlSpec> figures;
      std::vector<ControlSpec> boxes;
      for (std::size_t i = 0; i < d_.totals.size();) {
        const TotalField& t = d_.totals[i];
        if (t.group.empty()) {
          figures.push_back(prompt(t.prompt));
          figures.push_back(figure(t));
          ++i;
          continue;
        }
        std::vector<ControlSpec> lines;
        for (; i < d_.totals.size() && d_.totals[i].group == t.group; ++i) {
          const TotalField& f = d_.totals[i];
          lines.push_back(row({prompt(f.prompt).width(60), figure(f)}));
        }
        ControlSpec box = group(t.group_text, std::move(lines));
        box.control.name = t.group;
        if (!t.group_tip.empty()) box.tip(t.group_tip);
        boxes.push_back(std::move(box));
      }
      if (!figures.empty()) boxes.insert(boxes.begin(), row(std::move(figures)));
      ControlSpec panel = group({}, {row(std::move(boxes))});
      panel.control.name = g_.name + "Totalen";
      out.push_back(std::move(panel));
    }
    return out;
  }

  static ControlSpec figure(const TotalField& t) {
    if (t.image) return image(t.name, std::string());
    return std::move(string(t.name, t.value, t.picture).width(t.width));
  }

  std::unique_ptr<WindowComponent> attach(FormManager& form) {
    form_ = &form;
    Window& w = form.window();
    list_ = w.id_of(g_.name);
    for (const GridButton& b : g_.buttons) {
      const ControlId id = w.id_of(b.name);
      buttons_.emplace_back(id, &b);
      if (form.request() == Request::View && !b.in_view) w.disable(id);
      if (!b.menu_text.empty()) has_menu_ = true;
      if (b.menu_only) w.hide(id);
      if (!b.follows.empty()) {
        const ControlId followed = w.find(b.follows);
        if (followed == 0) rt::fault(d_.header.procedure + ": " + b.name + " follows no control " + b.follows);
        follows_[&b] = followed;
      }
    }
    if (has_menu_) w.add_key(plain(KeyCode::ContextMenu));
    if (scan_) scan_->attach(w, form.request() == Request::View);
    if (g_.stored || g_.by_form) {
      if (g_.stored && g_.renumber && form.request() != Request::View) w.add_key(shift(KeyCode::Insert));
      for (const GridButton& b : g_.buttons)
        if (b.key) w.add_key(*b.key);
    } else if (form.request() != Request::View) {
      for (const Keystroke k : {plain(KeyCode::Insert), plain(KeyCode::Delete), shift(KeyCode::Insert)}) w.add_key(k);
    }
    if (!g_.stored && form.request() != Request::View)
      form.add_save_step({.write = [this] { return write(); },
                          .saved = [this] { saved(); },
                          .pending = [this] { return pending(); }});
    // Kept in the form's wiring, so the grid leaves the form's components when the form ends.
    struct Link final : WindowComponent {
      Link(FormManager& f, Grid& g) : form(f), grid(g) { form.add_item(grid); }
      ~Link() override { form.remove_item(grid); }
      Link(const Link&) = delete;
      Link& operator=(const Link&) = delete;
      FormManager& form;
      Grid& grid;
    };
    return std::make_unique<Link>(form, *this);
  }

  // The form opened on its record (read, or primed for an insert).
  void open() {
    lines_.clear();
    removed_.clear();
    if (d_.attached) d_.attached(*this);
    if (form_->request() != Request::Insert || g_.stored) read();
    header_changed();
  }

  // A value of the header was accepted: the mode may have changed, and the totals with it.
  void header_changed() {
    apply_looks();
    refill();
    show();
  }

  // The user accepted a value of the header, the form's own hooks done: a field the totals
  // follow reads them again.
  void header_accepted(const FieldBase& field) {
    if (std::find(d_.refill_after.begin(), d_.refill_after.end(), &field) == d_.refill_after.end()) return;
    if (g_.stored) {
      reread();
      return;
    }
    refill();
    show();
  }

  Next take_event(const Event& e) override {
    if (form_ == nullptr) return Next::Default;
    // An EAN of zeros is no code.
    if (scan_ && scan_->take(e, list_, [this] { apply_states(); }, " 0")) return Next::Handled;
    if (e.kind == EventKind::Accepted)
      for (const auto& [id, b] : buttons_)
        if (e.control == id) {
          if (window().usable(id) && b->action) press(*b);
          return Next::Handled;
        }
    if (e.control != list_) return Next::Default;
    if (has_menu_ && (e.kind == EventKind::ContextMenu ||
                      (e.kind == EventKind::Key && e.key == plain(KeyCode::ContextMenu)))) {
      if (e.row >= 0 && e.row < size()) window().change(list_).list.selected = e.row;
      context_menu();
      return Next::Handled;
    }
    const bool view = form_->request() == Request::View;
    if (g_.stored || g_.by_form) return stored_event(e);
    switch (e.kind) {
      case EventKind::NewSelection:
        if (e.row >= 0 && e.row < size()) form_->window().change(list_).list.selected = e.row;
        return Next::Default;
      case EventKind::Accepted:
        if (!view && e.row >= 0 && e.row < size()) open_cell(e.row, next_editable(-1));
        return Next::Handled;
      case EventKind::CellChanged:
        if (view) show();
        else edit(e.row, e.column, e.text);
        return Next::Handled;
      case EventKind::Key:
        if (view) return Next::Default;
        if (e.key == plain(KeyCode::Insert)) add_line();
        else if (e.key == plain(KeyCode::Delete)) remove_line();
        else if (e.key == shift(KeyCode::Insert)) renumber();
        else return Next::Default;
        return Next::Handled;
      default:
        return Next::Default;
    }
  }

  int size() const override { return static_cast<int>(lines_.size()); }
  void load(int i) const override { buffer().copy_from(*lines_.at(static_cast<std::size_t>(i)).values); }
  void store(int i) override {
    Line& line = lines_.at(static_cast<std::size_t>(i));
    if (line.values->equals(buffer())) return;
    line.values->copy_from(buffer());
    line.changed = true;
  }
  void for_each(const std::function<void()>& each) const override {
    const std::unique_ptr<Record> keep = buffer().clone();
    for (int i = 0; i < size(); ++i) {
      load(i);
      each();
    }
    buffer().copy_from(*keep);
  }
  int selected() const override { return window().control(list_).list.selected; }
  bool peek_selected(const std::function<void()>& look) const override {
    const int i = selected();
    if (i < 0 || i >= size()) return false;
    const std::unique_ptr<Record> keep = buffer().clone();
    load(i);
    look();
    buffer().copy_from(*keep);
    return true;
  }
  void select(int i) override { window().change(list_).list.selected = i < size() ? i : size() - 1; }
  bool fetch_selected() override {
    if (!g_.stored) rt::fault(d_.header.procedure + ": only stored lines are fetched from the store");
    const int at = selected();
    if (at < 0 || at >= size()) return false;
    load(at);
    return g_.lines->try_fetch(*g_.key) == data::Status::Ok;
  }

  void reread() override {
    if (!g_.stored) {
      apply_looks();
      refill();
      show();
      apply_states();
      return;
    }
    // The selection stays on its line where the line is still there, by its key.
    std::unique_ptr<Record> was;
    if (const int at = selected(); at >= 0 && at < size()) was = lines_[static_cast<std::size_t>(at)].values->clone();
    lines_.clear();
    read();
    apply_looks();  // a switch that reads the lines again may change the grid's mode
    int at = std::min(selected(), size() - 1);
    if (was)
      for (int i = 0; i < size(); ++i)
        if (same_key(*lines_[static_cast<std::size_t>(i)].values, *was)) at = i;
    refill();
    show();
    window().change(list_).list.selected = at;
    // The form's states follow the lines as they are now (a line added, changed or removed
    // under the selection), not only a new selection: Enter and Shift+Ins reread without a
    // button pressed.
    apply_states();
  }

  bool line_form(Request request, const std::function<void()>& form) override {
    if (!g_.stored) rt::fault(d_.header.procedure + ": a line form writes stored lines only");
    std::vector<std::unique_ptr<Record>> before;
    for (const Line& l : lines_) before.push_back(l.values->clone());
    if (request == Request::Insert) {
      buffer().clear();
      take_header_key(buffer());
    } else {
      if (selected() < 0 || selected() >= size()) return false;
      // As the store holds it now, and the table positioned on it for the form's write.
      if (!fetch_selected()) {
        reread();
        return false;
      }
    }
    form();
    reread();
    if (request != Request::Insert) return true;
    for (int i = 0; i < size(); ++i) {
      const Record& now = *lines_[static_cast<std::size_t>(i)].values;
      if (std::none_of(before.begin(), before.end(), [&](const auto& b) { return same_key(now, *b); })) {
        select(i);
        break;
      }
    }
    return true;
  }

  void add() override {
    lines_.push_back({.values = buffer().clone(), .changed = true});
    window().change(list_).list.selected = size() - 1;
    reread();
  }

  void remove(int i) override {
    window().change(list_).list.selected = i;
    remove_line();
    apply_states();
  }

  // The states of the buttons that open the line form (LineForm), after the form's own.
  void line_form_states(std::vector<std::pair<std::string, ControlState>>& out) const {
    if (!g_.line_form) return;
    const LineForm& f = *g_.line_form;
    const bool view = form_ != nullptr && form_->request() == Request::View;
    const bool there = !f.there || f.there();
    // Before the form opens there is no line to act on.
    const int at = form_ != nullptr ? selected() : -1;
    const bool line = f.any_line ? size() > 0 : at >= 0 && at < size();
    bool changeable = true;
    if (f.changeable && form_ != nullptr) (void)peek_selected([&] { changeable = f.changeable(); });
    for (const GridButton& b : g_.buttons) {
      bool off = false;
      switch (b.opens) {
        case Request::None:
        case Request::Select:
          continue;
        case Request::Insert:
          off = view || !there || (f.insertable && !f.insertable());
          break;
        case Request::Change:
          off = view || !there || !line || !changeable;
          break;
        case Request::Delete:
          off = view || (!there && !b.removes) || !line || !changeable;
          break;
        case Request::View:
          off = !there || !line;
          break;
      }
      out.push_back({b.name, {.disabled = off}});
    }
  }

private:
  Record& buffer() const { return g_.lines->buffer(); }
  Window& window() const { return form_->window(); }

  // The buttons' items, each as its button stands: left out while hidden, greyed while disabled.
  void context_menu() {
    std::vector<std::pair<ControlId, const GridButton*>> shown;
    std::vector<PopupItem> items;
    for (const auto& [id, b] : buttons_) {
      if (b->menu_text.empty() || (window().control(id).hidden && !b->menu_only)) continue;
      shown.emplace_back(id, b);
      items.push_back({b->menu_text, offered(id, *b)});
    }
    if (items.empty()) return;
    const int chosen = popup(items);
    if (chosen <= 0) return;
    const auto& [id, b] = shown[static_cast<std::size_t>(chosen - 1)];
    if (offered(id, *b) && b->action) press(*b);
  }

  // A button's item is usable as the button is; one that is only an item is always hidden as a
  // button, so only its enabled state counts, and the window around it.
  bool offered(ControlId id, const GridButton& b) const {
    const Control& c = window().control(id);
    if (const auto f = follows_.find(&b); f != follows_.end() && !window().control(f->second).enabled) return false;
    return b.menu_only ? c.enabled && window().usable(c.parent) : window().usable(id);
  }

  // The form's states, and the scanner's entry usable exactly while scanning (the form's states
  // know nothing of it).
  void apply_states() {
    form_->apply_states();
    if (scan_) scan_->show_entry_state();
  }

  // A button's action may change what the form's states follow (a panel shown, a line added).
  void press(const GridButton& b) {
    if (!b.removes || may_remove()) b.action();
    apply_states();
  }

  // The delete hook on the selected line: whether the kit's own delete goes on.
  bool may_remove() {
    const int at = selected();
    if (!g_.removing || at < 0 || at >= size()) return true;
    const std::unique_ptr<Record> keep = buffer().clone();
    load(at);
    const LineRemoval r = g_.removing(*this);
    buffer().copy_from(*keep);
    switch (r.kind) {
      case LineRemoval::Kind::Go:
        return true;
      case LineRemoval::Kind::Refused:
        if (!r.message.empty())
          rt::message_service()->show({.title = "Fout", .text = r.message, .icon = rt::MessageIcon::Stop,
                                       .buttons = rt::MessageButtons::Ok});
        window().select(list_);
        return false;
      case LineRemoval::Kind::Handled:
        if (g_.stored && r.reread) {
          reread();
        } else {
          refill();
          show();
        }
        window().select(list_);
        return false;
    }
    return true;
  }

  // Stored lines: nothing is entered in place; the line is opened by its form.
  Next stored_event(const Event& e) {
    switch (e.kind) {
      case EventKind::NewSelection:
        // The buttons follow the selected line (one on a packing slip is not changed).
        if (e.row >= 0 && e.row < size()) window().change(list_).list.selected = e.row;
        apply_states();
        return Next::Default;
      case EventKind::Accepted:
        if (e.row >= 0 && e.row < size() && (g_.opened || g_.line_form)) {
          window().change(list_).list.selected = e.row;
          const std::unique_ptr<Record> keep = buffer().clone();
          load(e.row);
          if (g_.opened) g_.opened();
          else g_.line_form->open(form_->request() == Request::View ? Request::View : Request::Change);
          buffer().copy_from(*keep);
        }
        return Next::Handled;
      case EventKind::Key:
        for (const auto& [id, b] : buttons_)
          if (b->key && e.key == *b->key) {
            const Control& c = window().control(id);
            if (!c.hidden && c.enabled) press(*b);
            return Next::Handled;
          }
        if (e.key != shift(KeyCode::Insert) || form_->request() == Request::View || !g_.renumber) return Next::Default;
        g_.renumber(*this);
        return Next::Handled;
      default:
        return Next::Default;
    }
  }

  // The header's key into the leading components of a line's key.
  void take_header_key(Record& line) const {
    for (std::size_t i = 0; i < g_.header_fields.size(); ++i)
      line.field(g_.key->parts()[i].field->number()).copy_from(*g_.header_fields[i]);
  }

  bool same_key(const Record& a, const Record& b) const {
    return std::all_of(g_.key->parts().begin(), g_.key->parts().end(), [&](const KeyPart& p) {
      const int n = p.field->number();
      return a.field(n).equals(b.field(n));
    });
  }

  // The document's lines as stored, in the key's order.
  void read() {
    const std::unique_ptr<Record> keep = buffer().clone();
    buffer().clear();
    take_header_key(buffer());
    View view(*g_.lines);
    view.order(g_.key);
    view.range(static_cast<int>(g_.header_fields.size()));
    if (view.open() == data::Status::Ok) {
      for (data::Status st = view.first(page_rows); st == data::Status::Ok;) {
        for (int i = 0; i < view.size(); ++i) {
          if (g_.stored && g_.shows) {
            buffer().copy_from(view.row(i));
            if (!g_.shows()) continue;
          }
          lines_.push_back({view.row(i).clone(), view.position(i)});
        }
        if (view.size() < page_rows) break;
        st = view.after(view.position(view.size() - 1), page_rows);
      }
      view.close();
    }
    buffer().copy_from(*keep);
  }

  // The columns' titles, widths and whether they show, for the document's mode now.
  void apply_looks() {
    const std::string mode = g_.mode ? g_.mode() : std::string();
    std::vector<ListColumn> columns = window().control(list_).list.columns;
    for (std::size_t i = 0; i < g_.columns.size(); ++i) {
      const GridColumn& c = g_.columns[i];
      columns[i].header = c.title;
      columns[i].width = c.width;
      for (const ColumnLook& look : g_.looks) {
        if (look.mode != mode || look.column != c.name) continue;
        if (!look.title.empty()) columns[i].header = look.title;
        if (look.width > 0) columns[i].width = look.width;
        if (!look.shown) columns[i].width = 0;
      }
      columns[i].width = column_width(columns[i].width, columns[i].picture);
      // A document only shown takes nothing in its cells.
      columns[i].editable = c.editable && c.field != nullptr && columns[i].width > 0 &&
                            form_->request() != Request::View && !g_.stored && !g_.by_form;
    }
    if (columns != window().control(list_).list.columns) window().change(list_).list.columns = std::move(columns);
  }

  void refill() {
    if (!d_.refill) return;
    d_.refill(*this);
    for (const TotalField& t : d_.totals)
      if (t.image) {
        const ControlId id = window().id_of(t.name);
        if (std::string file = t.value->show(nullptr); window().control(id).icon != file) window().change(id).icon = std::move(file);
      }
    window().display();
  }

  void show() {
    std::vector<ListRow> rows;
    for_each([this, &rows] {
      Colours row_colours = g_.row_colours ? g_.row_colours() : Colours{};
      if (g_.band != no_colour && rows.size() % 2 == 1 && row_colours.background == no_colour)
        row_colours.background = g_.band;
      ListRow& r = rows.emplace_back();
      for (const Column& c : columns_) {
        ListCell& cell = r.cells.emplace_back();
        if (c.binding) cell.text = c.binding->show(c.picture ? &*c.picture : nullptr);
        else if (c.decl->value) cell.text = c.decl->value();
        if (c.decl->second_line) cell.second_line = c.decl->second_line();
        if (c.decl->tooltip) cell.tooltip = c.decl->tooltip();
        if (c.decl->icon) cell.icon = c.decl->icon();
        cell.colours = c.decl->colours ? over(row_colours, c.decl->colours()) : row_colours;
      }
    });
    ListData& l = window().change(list_).list;
    l.rows = std::move(rows);
    l.at_top = l.at_bottom = true;
    l.rows_before = 0;
    l.rows_total = size();
    if (l.selected >= size()) l.selected = size() - 1;
  }

  // The first column after `column` that the user enters in place now; -1 when none.
  int next_editable(int column) const {
    const std::vector<ListColumn>& columns = window().control(list_).list.columns;
    for (int i = column + 1; i < static_cast<int>(columns.size()); ++i)
      if (columns[static_cast<std::size_t>(i)].editable) return i;
    return -1;
  }

  // Opens a cell for the user to edit, as Enter on its line does.
  void open_cell(int row, int column) {
    ListData& l = window().change(list_).list;
    l.selected = row;
    if (column < 0) return;
    l.edit_column = column;
    ++l.edit_requests;
  }

  // A value left in a cell: read through the column's picture, checked by the table's rules,
  // kept in the line; then the next cell opens.
  void edit(int row, int column, const std::string& text) {
    const std::vector<ListColumn>& columns = window().control(list_).list.columns;
    if (row < 0 || row >= size() || column < 0 || column >= static_cast<int>(columns.size()) ||
        !columns[static_cast<std::size_t>(column)].editable) {
      show();
      return;
    }
    const Column& c = columns_[static_cast<std::size_t>(column)];
    const std::unique_ptr<Record> keep = buffer().clone();
    load(row);
    if (!c.binding->take(text, c.picture ? &*c.picture : nullptr)) {
      form_->refuse(list_, "De waarde \"" + text + "\" kan hier niet worden ingevuld.");
    } else if (g_.lines->validate_field(c.decl->field->number(), false) != Severity::Benign) {
      form_->refuse(list_, g_.lines->refused_text());
    } else {
      form_->refuse(list_, {});
      store(row);
      buffer().copy_from(*keep);
      refill();
      show();
      const int next = next_editable(column);
      if (next >= 0) open_cell(row, next);
      else if (row + 1 < size()) open_cell(row + 1, next_editable(-1));
      return;
    }
    // Refused: the cell shows the line's value again and stays open.
    buffer().copy_from(*keep);
    show();
    open_cell(row, column);
  }

  // Ins: a new line after the selected one, numbered after the highest, its first cell open.
  void add_line() {
    const std::unique_ptr<Record> keep = buffer().clone();
    std::int64_t highest = 0;
    for (const Line& l : lines_) highest = std::max(highest, l.values->field(number_->number()).get_int());
    (void)g_.lines->prime_record([this] { take_header_key(buffer()); });
    number_->set_int(highest + 1);
    if (g_.prime) g_.prime();
    const int at = selected() >= 0 ? selected() + 1 : size();
    lines_.insert(lines_.begin() + at, Line{.values = buffer().clone(), .changed = true});
    buffer().copy_from(*keep);
    refill();
    show();
    open_cell(at, next_editable(-1));
  }

  // Del: the selected line goes once the user confirms; a stored one at the save.
  void remove_line() {
    const int at = selected();
    if (at < 0 || at >= size()) return;
    if (!may_remove()) return;
    if (form_->errors().throw_message(11) != Severity::Benign) return;
    Line& line = lines_[static_cast<std::size_t>(at)];
    if (line.stored) removed_.push_back(std::move(line.stored));
    lines_.erase(lines_.begin() + at);
    refill();
    show();
    window().change(list_).list.selected = std::min(at, size() - 1);
  }

  // Shift+Ins: the lines numbered again, by the declared rule or 1, 2, 3 ... as shown.
  void renumber() {
    const std::unique_ptr<Record> keep = buffer().clone();
    if (g_.renumber) {
      g_.renumber(*this);
    } else {
      for (int i = 0; i < size(); ++i) {
        load(i);
        number_->set_int(i + 1);
        store(i);
      }
    }
    buffer().copy_from(*keep);
    refill();
    show();
  }

  bool pending() const {
    return !removed_.empty() || std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.changed; });
  }

  // Inside the form's save, after the header is written (and numbered): the removed lines and
  // those whose key changed go first, so that a number given again is free, then the changed
  // lines, then the new ones. The first refusal (the write has told the user) rolls back all.
  Severity write() {
    Transaction tx({g_.lines});
    if (tx.status() != data::Status::Ok) {
      FileManager& failed = tx.failed_table() != nullptr ? *tx.failed_table() : *g_.lines;
      failed.report_message(27, tx.status(), tx.error_text());
      return Severity::Notify;
    }
    const std::unique_ptr<Record> keep = buffer().clone();
    const Severity written = write_lines();
    buffer().copy_from(*keep);
    if (written != Severity::Benign) return written;
    if (const data::Status st = tx.commit(); st != data::Status::Ok) {
      g_.lines->report_message(27, st, tx.error_text());
      return Severity::Notify;
    }
    return Severity::Benign;
  }

  Severity write_lines() {
    for (Line& l : lines_) take_header_key(*l.values);
    auto remove = [this](const RecordPosition& at) {
      g_.lines->set_current(at.row, *at.values);
      return g_.relate->delete_record(false);
    };
    for (const RecordPosition& at : removed_)
      if (const Severity s = remove(at); s != Severity::Benign) return s;
    for (const Line& l : lines_)
      if (l.stored && !same_key(*l.values, *l.stored.values))
        if (const Severity s = remove(l.stored); s != Severity::Benign) return s;
    for (const Line& l : lines_) {
      if (!l.stored || !l.changed || !same_key(*l.values, *l.stored.values)) continue;
      g_.lines->set_current(l.stored.row, *l.stored.values);
      buffer().copy_from(*l.values);
      if (const Severity s = g_.relate->update(); s != Severity::Benign) return s;
    }
    for (const Line& l : lines_) {
      if (l.stored && same_key(*l.values, *l.stored.values)) continue;
      buffer().copy_from(*l.values);
      if (const Severity s = g_.lines->insert(); s != Severity::Benign) return s;
    }
    return Severity::Benign;
  }

  // Stored: the lines as the store now holds them (a form that stays open goes on with them).
  void saved() {
    lines_.clear();
    removed_.clear();
    read();
    show();
  }

  const DocumentDecl& d_;
  const LineGrid& g_;
  FieldBase* number_ = nullptr;
  std::vector<Column> columns_;
  FormManager* form_ = nullptr;
  ControlId list_ = 0;
  std::vector<std::pair<ControlId, const GridButton*>> buttons_;
  bool has_menu_ = false;
  std::optional<ScanControls> scan_;
  std::vector<Line> lines_;
  std::vector<RecordPosition> removed_;  // stored lines the user removed
  std::map<const GridButton*, ControlId> follows_;  // the controls menu-only items follow
};

}  // namespace

std::shared_ptr<Binding> figure_of(const Decimal& number, std::string picture, std::string after) {
  return figure_of([&number] { return number; }, std::move(picture), std::move(after));
}

std::shared_ptr<Binding> figure_of(std::function<Decimal()> number, std::string picture, std::string after) {
  return bind([number = std::move(number), picture = std::move(picture), after = std::move(after)] {
    return rt::format(picture, number()) + after;
  }, [](std::string_view) { return false; });
}

GridButton line_button(Request request, std::string_view suffix, bool menu) {
  struct Kind {
    const char* name;
    const char* text;
    std::optional<Keystroke> key;
  };
  const Kind k = request == Request::Insert   ? Kind{"?INSERT", "Toevoegen", plain(KeyCode::Insert)}
                 : request == Request::Change ? Kind{"?CHANGE", "Wijzigen", std::nullopt}
                 : request == Request::Delete ? Kind{"?DELETE", "Verwijderen", plain(KeyCode::Delete)}
                 : request == Request::View   ? Kind{"?VIEW", "Raadplegen", std::nullopt}
                                              : Kind{};
  if (k.name == nullptr) rt::fault("a line form's button opens a line for no request");
  return {.name = k.name + std::string(suffix), .text = k.text, .in_view = request == Request::View,
          .menu_text = menu ? "&" + std::string(k.text) : std::string(), .key = k.key, .opens = request};
}

std::vector<GridButton> line_buttons(std::string_view suffix, bool menu) {
  std::vector<GridButton> out;
  for (const Request r : {Request::Insert, Request::Change, Request::Delete, Request::View})
    out.push_back(line_button(r, suffix, menu));
  return out;
}

bool DocumentLines::load_selected() const {
  const int i = selected();
  if (i < 0 || i >= size()) return false;
  load(i);
  return true;
}

namespace {

// The buttons that open the line form take their actions from it.
DocumentDecl with_line_form(const DocumentDecl& document) {
  DocumentDecl d = document;
  LineGrid& g = d.grid;
  if (!g.line_form) {
    for (const GridButton& b : g.buttons)
      if (b.opens != Request::None) rt::fault(d.header.procedure + ": " + b.name + " opens a line form the grid lacks");
    return d;
  }
  if (!g.stored || !g.line_form->open) rt::fault(d.header.procedure + ": a line form opens stored lines only");
  const std::function<void(Request)> open = g.line_form->open;
  for (GridButton& b : g.buttons)
    if (b.opens != Request::None) b.action = [open, r = b.opens] { open(r); };
  return d;
}

}  // namespace

Response run_document(const DocumentDecl& declared, const Call& call) {
  const DocumentDecl document = with_line_form(declared);
  Grid grid(document);
  FormDecl form = document.header;
  if (document.grid.line_form)
    form.control_states = [rule = form.control_states, &grid] {
      std::vector<std::pair<std::string, ControlState>> out;
      if (rule) out = rule();
      grid.line_form_states(out);
      return out;
    };
  auto tab = std::find_if(form.tabs.begin(), form.tabs.end(), [&](const FormTab& t) { return t.text == document.grid.tab; });
  if (tab == form.tabs.end()) rt::fault(form.procedure + ": the line grid stands on a tab the form lacks: " + document.grid.tab);
  for (ControlSpec& c : grid.controls()) tab->parts.push_back(std::move(c));
  form.on_open = [open = form.on_open, &grid] {
    if (open) open();
    grid.open();
  };
  form.on_accepted = [accepted = form.on_accepted, &grid](const FieldBase& field) {
    if (accepted) accepted(field);
    grid.header_changed();
  };
  if (!document.refill_after.empty())
    form.on_user_accepted = [accepted = form.on_user_accepted, &grid](const FieldBase& field) {
      if (accepted) accepted(field);
      grid.header_accepted(field);
    };
  form.attach = [attach = form.attach, &grid](FormManager& f) {
    if (attach) rt::fault(f.procedure() + ": a document's form attaches nothing of its own");
    return grid.attach(f);
  };
  const OpenGuard lines(*document.grid.relate);
  if (!lines) return Response::Cancelled;
  return run_form(form, call);
}

Response run_document(const StoredAtOnce& document, const Call& call) {
  const auto tell = [](const std::string& text) {
    rt::message_service()->show({.title = "Fout", .text = text, .icon = rt::MessageIcon::Stop});
  };
  const bool is_new = call.request == Request::Insert;
  if (is_new) {
    if (!document.create || !document.discard) rt::fault("a document stored at once needs its create and discard");
    if (const std::string refused = document.create(); !refused.empty()) {
      tell(refused);
      return Response::Cancelled;
    }
  }
  std::optional<DocumentDecl> declared = document.declare(call);
  if (!declared) {
    // Another's reservation may be why: the discard then leaves the document to its holder.
    if (is_new) (void)document.discard();
    return Response::Cancelled;
  }
  if (!declared->grid.stored) rt::fault(declared->header.procedure + ": a document stored at once has stored lines");
  Call run = call;
  if (is_new) {
    run.request = Request::Change;
    declared->header.captions.change = declared->header.captions.insert;
  }
  // The kit holds the reservation past the form, for the discard of a new one; a delete is
  // reserved as a change is.
  FormDecl& header = declared->header;
  const bool only_shown = run.request == Request::Change && header.view_only && header.view_only();
  const bool held = run.request != Request::View && !only_shown;
  if (held && header.reserve && !header.reserve()) {
    if (is_new) (void)document.discard();
    return Response::Cancelled;
  }
  const std::function<void()> release = std::exchange(header.release, {});
  header.reserve = {};
  struct Reservation {
    const std::function<void()>& release;
    bool held;
    ~Reservation() {
      if (held && release) release();
    }
  } reservation{release, held};
  const Response answer = run_document(*declared, run);
  if (document.closed) document.closed(answer);
  if (is_new && answer != Response::Completed)
    if (const std::string refused = document.discard(); !refused.empty()) tell(refused);
  return call.request == Request::View ? Response::Cancelled : answer;
}

}  // namespace rt::ui
