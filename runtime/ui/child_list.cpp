#include "runtime/ui/child_list.h"

#include <algorithm>
#include <optional>

#include "runtime/core/fault.h"
#include "runtime/core/picture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"

namespace rt::ui {

LinkTicks::LinkTicks(std::function<std::string()> row, std::function<bool()> linked,
                     std::function<Severity(const std::string&, bool)> write)
    : row_(std::move(row)), linked_(std::move(linked)), write_(std::move(write)) {}

bool LinkTicks::ticked() const {
  if (auto it = ticks_.find(row_()); it != ticks_.end()) return it->second;
  return linked_();
}

void LinkTicks::set(bool on) {
  const std::string row = row_();
  // A tick put back as it is stored is no change.
  ticks_.erase(row);
  if (linked_() != on) ticks_[row] = on;
}

Severity LinkTicks::write_all() const {
  for (const auto& [row, on] : ticks_)
    if (write_(row, on) != Severity::Benign) return Severity::Notify;
  return Severity::Benign;
}

ColumnSpec link_column(std::string header, std::shared_ptr<LinkTicks> ticks, int width) {
  ColumnSpec c = column(std::move(header),
                        bind([ticks] { return std::string(ticks->ticked() ? "1" : "0"); }, nullptr), width);
  c.look.check = true;
  c.look.align = Align::Center;
  c.source.sortable = false;
  return c;
}

// The browse of the list, which reads nothing while the form's record is not stored.
class ChildList::Browse final : public BrowseManager {
public:
  Browse(ChildList& owner, WindowManager& m, View& view, FileManager& rows, ControlId list)
      : BrowseManager(m, view, rows, list), owner_(owner) {}
  void reset(bool force) override {
    if (owner_.active()) BrowseManager::reset(force);
  }
  Next take_event(const Event& e) override {
    return owner_.active() ? BrowseManager::take_event(e) : Next::Default;
  }
  void update_buttons() override {
    BrowseManager::update_buttons();
    for (ControlId id : owner_.row_buttons_) owner_.form_.window().enable(id, page_rows() > 0);
  }

private:
  ChildList& owner_;
};

ChildList::ChildList(FormManager& form, View& view, FileManager& rows, RelationManager& relate,
                     ControlId list, ControlId container)
    : form_(form), view_(view), rows_(rows), relate_(relate), list_(list), container_(container ? container : list) {
  // Ahead of the browse: ticks and edits are this list's, not the browse's.
  form_.add_item(*this);
  browse_ = std::make_unique<Browse>(*this, form_, view_, rows_, list_);
}

ChildList::~ChildList() {
  browse_.reset();
  form_.remove_item(*this);
}

void ChildList::add_row_button(ControlId button) { row_buttons_.push_back(button); }

BrowseManager& ChildList::browse() { return *browse_; }

bool ChildList::active() const {
  if (usable_) return usable_();
  return in_insert_ || form_.request() != Request::Insert;
}

void ChildList::set_range(const Key& key, std::vector<const FieldBase*> parent_fields, ControlId locator) {
  range_key_ = &key;
  parent_fields_ = std::move(parent_fields);
  const Record& parent = form_.access().buffer();
  for (const FieldBase*& f : parent_fields_) {
    if (f == nullptr || &f->record() != &parent) continue;
    if (!stored_) stored_ = parent.make();
    f = &stored_->field(f->number());
  }
  std::vector<std::pair<const FieldBase*, const FieldBase*>> links;
  for (std::size_t i = 0; i < parent_fields_.size() && i < key.parts().size(); ++i)
    links.emplace_back(key.parts()[i].field, parent_fields_[i]);
  browse_->set_range(std::move(links), key.nocase());
  browse_->add_sort_order(key, 0, locator);
}

void ChildList::set_form(std::function<Response(Request)> form) {
  browse_->set_update_procedure([this, form = std::move(form)](Request r) {
    std::vector<std::pair<FieldBase*, const FieldBase*>> link;
    if (range_key_)
      for (std::size_t i = 0; i < parent_fields_.size() && i < range_key_->parts().size(); ++i)
        link.emplace_back(range_key_->parts()[i].field, parent_fields_[i]);
    const PrimeScope scope(rows_, std::move(link));
    return form(r);
  });
}

void ChildList::add_link_column(int column, std::shared_ptr<LinkTicks> ticks) {
  form_.add_save_step({.write = [ticks] { return ticks->write_all(); },
                       .saved = [this, ticks] {
                         ticks->clear();
                         if (active()) browse_->refresh();
                       },
                       .pending = [ticks] { return ticks->pending(); }});
  links_[column] = std::move(ticks);
}

void ChildList::set_editable(int column) {
  form_.window().change(list_).list.columns.at(static_cast<std::size_t>(column)).editable = true;
  editable_.push_back(column);
}

void ChildList::edit_selected(int column) {
  if (std::find(editable_.begin(), editable_.end(), column) == editable_.end() || form_.request() == Request::View) return;
  ListData& list = form_.window().change(list_).list;
  if (list.selected < 0) return;
  list.edit_column = column;
  ++list.edit_requests;
}

void ChildList::reset(bool force) {
  // Ahead of the browse, which reads the range from it.
  if (stored_ && form_.stored() != nullptr) stored_->copy_from(*form_.stored());
  Window& w = form_.window();
  const bool now = active();
  w.enable(container_, now);
  const bool unstored = !now && !usable_ && !until_stored_.empty();
  if (unstored && !telling_) {
    own_tip_ = w.control(container_).tooltip;
    w.set_tooltip(container_, own_tip_.empty() ? until_stored_ : own_tip_ + "\n" + until_stored_);
    telling_ = true;
  } else if (!unstored && telling_) {
    w.set_tooltip(container_, own_tip_);
    telling_ = false;
  }
  // The record's key may have changed since the last read (stored by save-and-stay), or the
  // list has just become usable on a value the form kept meanwhile: the range takes the
  // parent's values again.
  if (now && range_key_ && (force || (usable_ && !was_active_))) browse_->apply_filter();
  // Unusable again, the rows of the value before go.
  if (!now && was_active_) {
    w.change(list_).list.rows.clear();
    w.change(list_).list.selected = -1;
  }
  was_active_ = now;
}

void ChildList::set_in_place(int column) {
  if (std::find(editable_.begin(), editable_.end(), column) == editable_.end())
    rt::fault("list " + form_.window().control(list_).name + " adds rows in place in a column it does not edit");
  in_place_ = column;
}

int ChildList::new_row() const {
  if (!adding_) return -1;
  const std::size_t shown = form_.window().control(list_).list.rows.size();
  // Read again by the browse meanwhile (a refresh shows its own rows only): the row is gone.
  return shown == static_cast<std::size_t>(browse_->page_rows()) + 1 ? static_cast<int>(shown) - 1 : -1;
}

void ChildList::drop_new_row() {
  const int row = new_row();
  adding_ = false;
  if (row < 0) return;
  ListData& list = form_.window().change(list_).list;
  list.rows.pop_back();
  list.selected = browse_->selected();
}

void ChildList::add_in_place() {
  drop_new_row();
  if (in_place_ < 0 || !active() || form_.request() == Request::View) return;
  ListData& list = form_.window().change(list_).list;
  list.rows.push_back(ListRow{.cells = std::vector<ListCell>(list.columns.size())});
  list.selected = static_cast<int>(list.rows.size()) - 1;
  list.edit_column = in_place_;
  ++list.edit_requests;
  adding_ = true;
}

void ChildList::delete_selected() {
  drop_new_row();
  if (in_place_ < 0 || !active() || form_.request() == Request::View || !browse_->load_selected()) return;
  // Asked first; a refusal of the relation rules or a failed write is told there.
  (void)relate_.delete_record(true);
  browse_->refresh();
}

namespace {

// What the user does with the list other than leave a value in the new row's cell, or with a
// button or a tab of the form, takes the new row away before anyone reads the list.
bool leaves_new_row(const Event& e, ControlId list, int row) {
  if (e.control != list)
    return e.control != 0 && (e.kind == EventKind::Accepted || e.kind == EventKind::NewSelection);
  switch (e.kind) {
    case EventKind::CellChanged:
    case EventKind::NewSelection: return e.row != row;
    case EventKind::Selected:
    case EventKind::Timer:
    case EventKind::GainFocus:
    case EventKind::LoseFocus:
    case EventKind::Wake: return false;
    default: return true;
  }
}

}  // namespace

Next ChildList::take_event(const Event& e) {
  // A list usable on a value the form keeps follows it from the next event on (a code typed
  // for a new record, then the tab chosen), not only at the form's resets.
  if (usable_ && active() != was_active_) {
    reset(false);
    browse_->reset(false);
  }
  if (const int row = new_row(); row >= 0) {
    if (leaves_new_row(e, list_, row)) drop_new_row();
    else if (e.control == list_ && e.kind == EventKind::NewSelection) return Next::Handled;  // the browse has no such row
    else if (e.control == list_ && e.kind == EventKind::CellChanged) {
      store_new_row(e.column, e.text);
      return Next::Handled;
    }
  } else {
    adding_ = false;
  }
  if (in_place_ >= 0 && e.control == list_ && active() && form_.request() != Request::View) {
    // Enter and a double click change the row in place, as the keys add and delete.
    if (e.kind == EventKind::Accepted && e.row >= 0) {
      browse_->take_event(Event{.kind = EventKind::NewSelection, .control = list_, .row = e.row});
      if (browse_->load_selected()) edit_selected(in_place_);
      return Next::Handled;
    }
    if (e.kind == EventKind::Key && e.key == plain(KeyCode::Insert)) {
      add_in_place();
      return Next::Handled;
    }
    if (e.kind == EventKind::Key && e.key == plain(KeyCode::Delete)) {
      delete_selected();
      return Next::Handled;
    }
  }
  if (e.control != list_ || e.kind != EventKind::CellChanged || !active()) return Next::Default;
  // The window has made the edited row the selected one; the browse learns it as from a click.
  browse_->take_event(Event{.kind = EventKind::NewSelection, .control = list_, .row = e.row});
  if (!browse_->load_selected()) {
    browse_->refresh();
    return Next::Handled;
  }
  if (auto it = links_.find(e.column); it != links_.end()) {
    if (form_.request() == Request::View) return Next::Handled;
    it->second->set(e.text == "1");
    browse_->refresh();
    return Next::Handled;
  }
  if (std::find(editable_.begin(), editable_.end(), e.column) != editable_.end()) edit(e.column, e.text);
  return Next::Handled;
}

// The row is in the buffers: the text goes into the column's field through its picture, is
// checked by the table's rules and written with the relation rules, as the child's form would.
void ChildList::edit(int column, const std::string& text) {
  Window& w = form_.window();
  const Control& list = w.control(list_);
  const ColumnSource& source = w.column_source(list_, column);
  Binding* b = source.value.get();
  FieldBase* field = b ? b->field() : nullptr;
  if (!field || &field->record() != &rows_.buffer() || form_.request() == Request::View) {
    browse_->refresh();
    return;
  }
  const std::string& picture_text = list.list.columns.at(static_cast<std::size_t>(column)).picture;
  std::optional<Picture> picture = picture_text.empty() ? std::nullopt : Picture::parse(picture_text);
  const std::unique_ptr<Record> before = rows_.buffer().clone();
  if (!b->take(text, picture ? &*picture : nullptr)) {
    form_.refuse(list_, "De waarde \"" + text + "\" kan hier niet worden ingevuld.");
  } else if (rows_.validate_field(field->number(), false) != Severity::Benign) {
    form_.refuse(list_, rows_.refused_text());
  } else if (relate_.update() == Severity::Benign) {
    form_.refuse(list_, {});
  } else {
    rows_.buffer().copy_from(*before);
  }
  browse_->refresh();
}

// The new row's value: a record primed as the child's form would prime it, the range's values
// in it, the text taken through the column's picture and the record written by the table's
// rules. A refusal says why beside the list and opens the cell again; an empty cell adds nothing.
void ChildList::store_new_row(int column, const std::string& text) {
  Window& w = form_.window();
  const ColumnSource& source = w.column_source(list_, column);
  Binding* b = source.value.get();
  FieldBase* field = b ? b->field() : nullptr;
  if (text.find_first_not_of(' ') == std::string::npos || !field || &field->record() != &rows_.buffer() ||
      std::find(editable_.begin(), editable_.end(), column) == editable_.end()) {
    drop_new_row();
    form_.refuse(list_, {});
    return;
  }
  const std::string& picture_text = w.control(list_).list.columns.at(static_cast<std::size_t>(column)).picture;
  std::optional<Picture> picture = picture_text.empty() ? std::nullopt : Picture::parse(picture_text);
  const std::unique_ptr<Record> before = rows_.buffer().clone();
  std::vector<std::pair<FieldBase*, const FieldBase*>> link;
  if (range_key_)
    for (std::size_t i = 0; i < parent_fields_.size() && i < range_key_->parts().size(); ++i)
      link.emplace_back(range_key_->parts()[i].field, parent_fields_[i]);
  const PrimeScope scope(rows_, std::move(link));
  std::string refusal;
  bool stored = false;
  if (rows_.prime_record([this] { PrimeScope::apply(rows_); }) != Severity::Benign) {
    refusal = "Er kan geen regel worden toegevoegd.";
  } else if (!b->take(text, picture ? &*picture : nullptr)) {
    refusal = "De waarde \"" + text + "\" kan hier niet worden ingevuld.";
  } else if (rows_.validate_field(field->number(), false) != Severity::Benign) {
    refusal = rows_.refused_text();
  } else {
    // The write tells its own refusals (a row that is there already).
    stored = rows_.insert() == Severity::Benign;
  }
  if (stored) {
    adding_ = false;
    form_.refuse(list_, {});
    const RecordPosition at = rows_.position();
    if (at) browse_->reset_to(at);
    else browse_->refresh();
    return;
  }
  rows_.buffer().copy_from(*before);
  form_.refuse(list_, refusal);
  // The row stays, empty again, its cell open for another value.
  ListData& list = w.change(list_).list;
  list.rows.back().cells.at(static_cast<std::size_t>(column)).text.clear();
  list.selected = static_cast<int>(list.rows.size()) - 1;
  list.edit_column = column;
  ++list.edit_requests;
}

}  // namespace rt::ui
