#pragma once
// A list on a form of the rows that belong to the form's record: the rows of a child table
// ranged on the record's key, with buttons that call the child's form; or the rows of another
// table with a check-box column whose ticks link them to the record. Ticks are kept aside and
// written in the form's save, inside its transaction, so "Annuleren" writes none of them.
// Cells of columns declared editable are edited in place and written at once, as the child's
// form would write them. A list without a form may add and delete its rows in place as well:
// a new row stands empty at the end of the list until a value is left in its cell, and is
// written then, under the range's key; a row is deleted after the usual question.
//
// While the form's record is not stored yet (an insert before save-and-stay) the list shows no
// rows and its container (the tab or group with the list and its buttons) is disabled. The
// range takes the parent's key as stored, not as the user is typing it: a row added from the
// list belongs to the parent that exists, under the key it has there.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/browse_manager.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/spec.h"

namespace rt {
class RelationManager;
class View;
}  // namespace rt

namespace rt::ui {

// The ticks of a check-box link column, by row.
class LinkTicks {
public:
  // `row` names the row the buffers hold; `linked` tells whether it is linked in the store;
  // `write` links (on) or unlinks it inside the form's save and tells the user when it fails.
  LinkTicks(std::function<std::string()> row, std::function<bool()> linked,
            std::function<Severity(const std::string& row, bool on)> write);

  // The row in the buffers: ticked as the user left it, else as stored.
  bool ticked() const;
  void set(bool on);
  bool pending() const { return !ticks_.empty(); }
  Severity write_all() const;
  void clear() { ticks_.clear(); }

private:
  std::function<std::string()> row_;
  std::function<bool()> linked_;
  std::function<Severity(const std::string&, bool)> write_;
  std::map<std::string, bool> ticks_;
};

// The check-box column of `ticks`.
ColumnSpec link_column(std::string header, std::shared_ptr<LinkTicks> ticks, int width);

class ChildList : public WindowComponent {
public:
  // The list control `list` of the form's window shows `view`, whose primary table is the
  // table of `rows`; `container` is what is disabled while the form's record is not stored
  // (0: the list itself).
  ChildList(FormManager& form, View& view, FileManager& rows, RelationManager& relate, ControlId list,
            ControlId container = 0);
  ~ChildList() override;

  // The rows whose first components of `key` equal `parent_fields` (of the form's record), in
  // the key's order; taken again from the record whenever the form resets. `locator`: an entry
  // that finds a row by the key's first component past the range (0: none).
  void set_range(const Key& key, std::vector<const FieldBase*> parent_fields, ControlId locator = 0);
  // The child's form, called by the list's buttons; a new row starts with the parent's key.
  void set_form(std::function<Response(Request)> form);
  // A check-box column (0-based list column) of `ticks`, saved with the form.
  void add_link_column(int column, std::shared_ptr<LinkTicks> ticks);
  // A column edited in place; its binding is a field of the rows' table.
  void set_editable(int column);
  // Opens the selected row's cell of the column (an editable one) for the user to edit.
  void edit_selected(int column);
  // Rows are added and deleted in place too, and changed by Enter or a double click on them:
  // a new one and a changed one open their cell of `column` (an editable one). The keys Insert
  // and Delete on the list add and delete; nothing of it in a view.
  void set_in_place(int column);
  // An empty row at the end of the list, selected, its cell open: stored once a value is left
  // in it, with the range's values and the table's priming; a cell left empty stores nothing,
  // and whatever else the user does with the list takes the row away again.
  void add_in_place();
  // The selected row, after the question of the delete (RelationManager::delete_record).
  void delete_selected();

  // A button enabled only while the list shows rows, decided after every reading.
  void add_row_button(ControlId button);

  BrowseManager& browse();
  // The form's record is stored, so the list has rows of it (or the list takes a new record's
  // ticks too).
  bool active() const;
  // A list of another table's rows, not ranged on the record: usable while a new record is
  // entered, its ticks written when the record is stored.
  void set_in_insert(bool on) { in_insert_ = on; }
  // Usable while `when` answers true, asked at every reset, in place of the rule above (a
  // list ranged on a value the form keeps outside its record, usable during an insert).
  void set_usable(std::function<bool()> when) { usable_ = std::move(when); }
  // While a new record is not stored yet: the tooltip of the disabled container, which says
  // why it is off and when it comes on.
  void set_until_stored(std::string why) { until_stored_ = std::move(why); }

  void reset(bool force) override;
  Next take_event(const Event& e) override;

private:
  class Browse;
  void edit(int column, const std::string& text);
  // The empty row's place in the list while it stands there (-1: none). The browse knows
  // nothing of it: it goes before the browse reads or moves the page.
  int new_row() const;
  void drop_new_row();
  void store_new_row(int column, const std::string& text);

  FormManager& form_;
  View& view_;
  FileManager& rows_;
  RelationManager& relate_;
  ControlId list_, container_;
  const Key* range_key_ = nullptr;
  std::vector<const FieldBase*> parent_fields_;
  // The form's record as stored, whose fields stand in for the parent fields of the form's record.
  std::unique_ptr<Record> stored_;
  std::map<int, std::shared_ptr<LinkTicks>> links_;
  std::vector<int> editable_;
  int in_place_ = -1;       // the column a row added or changed in place opens
  bool adding_ = false;     // the empty row of add_in_place is shown
  std::vector<ControlId> row_buttons_;
  std::unique_ptr<Browse> browse_;
  bool in_insert_ = false;
  std::function<bool()> usable_;
  bool was_active_ = false;  // as the last reset found it
  std::string until_stored_;
  std::string own_tip_;     // the container's tooltip, while it tells why it is off
  bool telling_ = false;
};

}  // namespace rt::ui
