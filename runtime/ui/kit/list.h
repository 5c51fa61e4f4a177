#pragma once
// A list declared over a table instead of written per table: the window that maintains the
// table and is its lookup for the rest of the program. The caller's procedure builds the
// declaration on its own thread, where the record buffer and the managers it names are that
// thread's, and runs it with what the business hands over (rt::ui::Call):
// - Request::None maintains the table, Select is a lookup (on Completed the table's record
//   buffer holds the chosen row), View only shows it.
// - It calls its form with Insert, Change, Delete or View and its print options window from the
//   print button, both on the same thread through Call::call.
// The answer is Completed or Cancelled: a maintenance list completes when it is closed, a
// lookup only when a row was chosen.
//
// Each member below is one capability; a new capability is a new member with a default that
// leaves the lists declared so far as they are.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/data/filter.h"
#include "runtime/ui/control.h"
#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/scan_entry.h"
#include "runtime/ui/spec.h"

namespace rt {
class FieldBase;
class Record;
class FileManager;
class Key;
class RelationManager;
class View;
}  // namespace rt

namespace rt::ui {

class Binding;
class ListHandle;
class Window;

// One state a status column shows: its icon and tooltip where `when` holds on the row in the
// buffers (a line of a run's work table that can be delivered: a tick, "Voldoende voorraad").
struct StatusIcon {
  std::string icon;  // "~Icons\\tick.ico"
  std::string tooltip;
  std::function<bool()> when;
};

struct ColumnDecl {
  std::string header;
  FieldBase* field = nullptr;               // the table's field it shows, or:
  std::shared_ptr<Binding> value;           // a value the row hook computes (field left null)
  int width = 0;                            // dialog units
  std::string picture;                      // empty: the field's own
  Align align = Align::Left;                // the cells
  Align header_align = Align::Left;         // the header
  bool colours = true;                      // striped
  bool resizable = true;                    // the user may drag its width
  // The header sort may sort by this column although no key holds its field: by the
  // upper-cased text of the field.
  bool sortable = false;
  // Or by an expression of several fields of the table, texts upper-cased, each part in the
  // direction clicked ("UPPER(REL:Adres)", "REL:Huisnummer"). Such a sort pages by keyset when
  // the library declared it as a key (rt::declare_sort_key, before the table first opens).
  std::vector<FieldBase*> sort_by;
  // The first field of `sort_by`, a number, negated on the rows where any of these fields of
  // the table is not 0: a quantity the column shows with a sign the row decides (a stock line
  // goes out where it is a sale's), sorted by that signed value. The store orders by the
  // expression, page by page.
  std::vector<const FieldBase*> sort_negated_when;
  std::shared_ptr<Binding> icon;         // an icon of `icons` before the text, row by row
  std::shared_ptr<Binding> tooltip;      // the cell's tooltip, row by row
  std::shared_ptr<Binding> second_line;  // a second line under the text
  std::shared_ptr<Binding> text_colour;  // the cell's text colour, row by row (no_colour: the list's)
  // Fields of `sort_by` sorted against the direction clicked: a flag's column that lists the
  // flagged rows first on the first click ({&ART.WEB, &ART.CODE} with ART.WEB here).
  std::vector<const FieldBase*> sort_reversed;
  // A column that acts on a click (a picking list's plus and minus): the row clicked becomes
  // the selected one, its record is put in the buffers and the hook runs; the page is then
  // shown again. No form opens from such a click.
  std::function<void(ListHandle&)> on_click;
  // A column whose cells are entered in place (a picked quantity over its cell): the row is put
  // in the buffers and the hook takes the text left in the cell; the page is then shown again.
  std::function<void(ListHandle&, const std::string&)> on_edit;
  // A status column: the first of these states whose condition holds on the row (after the
  // row hook) shows its icon and tooltip; none that holds shows neither. Their icons join the
  // list's after `icons`, so no number is counted by hand.
  std::vector<StatusIcon> states;
};

// A table joined to the list's rows, so that a column can show its field (a name beside a
// code): the record of `table` whose key `key` leads with the values of `fields` of the list's
// table; left cleared where none matches unless `inner`, which leaves such rows out.
struct JoinDecl {
  FileManager* table = nullptr;
  const Key* key = nullptr;
  std::vector<std::string_view> fields;
  bool inner = false;
  // The key's leading components fixed to these values, `fields` matching the ones after them
  // (a note table's code of the kind of row: "VKO", then the order's number).
  std::vector<std::variant<std::int64_t, double, std::string>> values;
  // The key's components after `fields` fixed to these values (an entry's line 0: the line of
  // the entry's ID numbered 0).
  std::vector<std::variant<std::int64_t, double, std::string>> after;
  // The table `fields` are of: 0 the list's, n the n-th join declared before this one (a
  // customer's name through the order a line belongs to).
  int left = 0;
};

struct ListControl;

// One tab of the list: its sort order, with the incremental "Ga naar:" locator on the key's
// first field.
struct SortOrder {
  std::string tab;          // "Algemeen"
  const Key* key = nullptr;  // the order and the locator's field
  // A tab of rows of its own (the same table seen from another side): while it shows, the
  // list holds only the rows whose first field equals the second, which a new row starts
  // with (in place of the list's `range`); its buttons call `form` (in place of the list's);
  // and the columns take `widths` (dialog units, by place in `columns`; 0 hides one). Empty:
  // the list's own.
  std::vector<std::pair<FieldBase*, const FieldBase*>> range;
  Procedure form = nullptr;
  std::vector<int> widths;
  std::string tooltip;
  // Controls of the procedure on the tab, under its locator (as the list's further controls).
  std::vector<ListControl> controls;
  // Asked when the window opens and after every event: false hides the tab (empty: shown).
  std::function<bool()> shown;
  // The "Ga naar:" locator (false: none, where the filter fixes the key's first field).
  bool locator = true;
  // The header sort the tab takes each time it is chosen, in place of its key's order (list
  // columns from 1, as ListDecl::first_header_sort counts them, negative descending): a tab
  // whose rows come in a joined table's order (a customer's lines, newest invoice first).
  std::vector<int> header_sort;
};

// The tooltips of the list's buttons.
struct ListTips {
  std::string insert;  // "Een nieuw land toevoegen"
  std::string change;  // "Geselecteerde land wijzigen"
  std::string remove;  // "Geselecteerde land verwijderen"
  std::string view;    // "Geselecteerde land raadplegen"
  std::string select;  // "Kies het geselecteerde land"
  std::string print;   // "Landen afdrukken of exporteren (F5)"
};

// The list's buttons that change rows, and its print button.
enum class ListButton : std::uint8_t { Insert, Change, Delete, Print };

// A right a button needs. Refused, the button does nothing, nor do its key and its item of the
// context menu, and it is hidden, or shown disabled.
struct ButtonRight {
  ListButton button = ListButton::Insert;
  std::int16_t right = 0;
  bool shown_disabled = false;
};

// A further button of the list, after its own, and what it does. The rows are read again
// after it, and the list takes the focus.
struct ListAction {
  std::string name;  // "?Exporteren"
  std::string text;
  std::string icon;
  std::string tooltip;
  std::function<void()> action;
  // Or, in place of `action`, work that needs the list itself: moving it to a row it made
  // (ListHandle::show_buffer_row), or walking its rows (ListHandle::each_row).
  std::function<void(ListHandle&)> with_list;
  bool hidden = false;  // when the window opens
  // When the window opens it is enabled only if the table holds no rows (else disabled).
  bool only_on_empty_table = false;
  // Disabled while the list shows no rows, after every reading.
  bool needs_rows = false;
  // A key of the window that shows the button when it is hidden and hides it when shown.
  Keystroke show_key;
  // A key of the window that enables the button when it is disabled and disables it when enabled.
  Keystroke enable_key;
  // Its item in the list's context menu (empty: none): it presses the button, is left out
  // while the button is hidden and greyed while it is disabled.
  std::string menu_text;
  // Asked after every reading and every change of the selected row: false disables the button
  // (one whose work is not there yet answers false always).
  std::function<bool()> allowed;
  // A copy of the selected row: the list adds a row as its insert button does (the form with
  // Insert, the list shown around the new row), and the form opens on the selected row's
  // values over what the table primed, except its primary key's fields and `copy_leaves`,
  // which keep what the priming gave them. `action`, if any, runs first, with the selected row
  // in the buffers. Enabled only with a selected row while the insert button can be pressed.
  bool copies_row = false;
  std::vector<const FieldBase*> copy_leaves;
  // The selected row is put in the buffers before `action` runs (a window opened for that row);
  // without a selected row the button does nothing.
  bool loads_row = false;
  // A double click (or Enter) on a row presses the button while it can be pressed: the
  // row's own action of a list that has no form to open.
  bool on_row_open = false;
  // After its work the window ends completed, as a lookup's choice ends it (a choice of several
  // tagged rows, which the caller reads where the work left them).
  bool completes = false;
  // A key of the window that presses the button (F5).
  Keystroke key;
  // A key of the window that swaps this button with the action named `swap_with` (two buttons
  // in one place): the shown one is hidden and disabled, the hidden one shown, and enabled
  // while its `allowed` (if any) allows it.
  Keystroke swap_key;
  std::string swap_with;
};

// A panel beside the list that follows its selected row: controls of the kit's vocabulary
// (display strings, groups, images, buttons, a list of the row's children) in one column to
// the right of the list. Each time another row is selected (and after every reading), the row
// is put in the buffers and `on_row` fills the panel; without a row `on_row` runs with the
// buffers cleared. A click on one of the panel's controls (an image, a button) runs
// `on_accepted` with that control's name.
struct ListPanel {
  std::vector<ControlSpec> controls;
  std::function<void(ListHandle&, bool has_row)> on_row;
  std::function<void(ListHandle&, const std::string& name)> on_accepted;
};

// A second list in the window beside the first (its buttons under it, its tabs and further
// controls under both lists), whose rows follow the first's selected row
// (an account's lines beside the chart of accounts). `list` is declared as any list of its own
// table is: its columns, joins, conditions, tabs (without locators), further controls, buttons
// and hooks, its row's form through `form_call`; it has no insert and delete, print, close
// button, scanner, panel or second list of its own, and its header sort is not kept. Its list,
// sheet and buttons are named "?Browse2", "?CurrentTab2", "?Wijzigen2" and "?Raadplegen2".
// Each time another row is selected in the first list (and after the first list's form has
// changed rows) that row is put in the buffers, `follow` takes it (has_row false: none, the
// buffers cleared), and the second list is read anew from the top, its `on_reload` first.
struct ListDecl;
struct ListDetail {
  std::shared_ptr<ListDecl> list;
  std::function<void(bool has_row)> follow;
};

// A further control of a list under its tabs (a search text with its buttons, a drop list of
// another table's rows, a check box), whose value the procedure keeps in `value`. When it is
// accepted, `accepted` runs first; then the list is read again from the top with its filter's
// values taken anew (Refill), or its rows are shown again where they stand (Redraw).
struct ListControl {
  // Display: a value shown, not entered (a figure the hooks compute), its `picture` applied.
  // Spin: a number between `low` and `high`.
  enum class Kind : std::uint8_t { Entry, Check, Button, DropList, Display, Spin };
  enum class After : std::uint8_t { Nothing, Refill, Redraw };
  Kind kind = Kind::Entry;
  std::string name;                // "?LOC:Zoekstring"
  std::string text;                // the prompt before an entry or a drop list; a check box's or button's own text
  std::shared_ptr<Binding> value;  // entries, check boxes and drop lists
  std::string picture;             // entries: "@s20"
  std::string tooltip;
  std::string icon;                // buttons: an icon in place of (or beside) the text
  bool same_row = false;           // on the row of the control before it
  After after = After::Nothing;
  std::function<void()> accepted;
  // Or, in place of `accepted`, work that needs the list itself (as ListAction::with_list).
  std::function<void(ListHandle&)> with_list;
  // Asked after every event of the window: false disables the control.
  std::function<bool()> enabled;
  // Drop lists of another table's rows: its field shown, its field taken, the rows offered
  // (read again, with the filter's values taken anew, each time a drop list of the list changed).
  FieldBase* choice_text = nullptr;
  FieldBase* choice_value = nullptr;
  std::function<void(View&)> choice_filter;
  // Drop lists: fixed choices ("Debiteuren|#D|Crediteuren|#C") in place of a table's rows.
  std::string choices;
  int width = 0;        // the control itself, in dialog units; 0: the front end's
  bool hidden = false;  // when the window opens
  // After `accepted`, a step that changes the window itself (its caption and icon, another
  // control's value or state), before the list is read again.
  std::function<void(Window&)> changed;
  int low = 0, high = 0;  // spin boxes
  Keystroke key;          // buttons: a key of the window that presses it (F7)
  // A key of the window that shows the control when it is hidden and hides it when shown (as
  // ListAction::show_key).
  Keystroke show_key;
  // A key of the window that enables the control when it is disabled and disables it when
  // enabled (as ListAction::enable_key), on the list's rows or on a tab alike; `disabled` is its
  // state when the window opens. The key's state comes on top of `enabled`: the control is
  // usable while both allow it.
  Keystroke enable_key;
  bool disabled = false;
  // Entries: what Enter in the entry does, before `accepted` and the reading of the rows (a
  // search that first tries the text as a code). False: the entry's value is taken, but the
  // list keeps its rows as they are and `accepted` does not run.
  std::function<bool(ListHandle&)> on_enter;
  // Date entries: a calendar button after the entry with this tooltip (calendar.h); the day
  // picked is taken as if typed. Empty: none.
  std::string calendar;
};

// A tab after the sort orders' tabs that holds controls of the procedure instead of a locator
// (a calculation beside the rows). Choosing it leaves the list's order as it is.
struct ListTab {
  std::string text;                   // "Calculatie"
  std::string name;                   // the tab control ("?TabCalculatie")
  std::vector<ListControl> controls;  // top to bottom, as the list's further controls
  // Asked after every event of the window: false disables the tab (empty: always usable).
  std::function<bool()> enabled;
};

// A list whose rows come from a job on another thread (a run's work table that a worker
// builds): until `ready` answers true, asked on the window's timer every `tick` hundredths, the
// list and its second list read nothing and show no rows, while the rest of the window can be
// used. Then `on_ready` runs once on the window's thread (it takes over what the job made, such
// as the keys of a Filter::one_of), the timer stops and both lists are read from the top. The
// job's owner waits for it, or stops it, once the window has closed, before its table goes.
struct ListWait {
  std::function<bool()> ready;
  std::function<void()> on_ready;
  int tick = 10;
};

struct ListDecl {
  std::string procedure;  // "BrowseLand": the error context, window position and sort key
  FileManager* access = nullptr;     // the table's file manager on the running thread
  RelationManager* relate = nullptr;  // its relation manager, which the list opens

  std::string caption;         // "Landen"
  std::string select_caption;  // "Selecteer een land": the caption of a lookup
  std::vector<ColumnDecl> columns;  // left to right
  std::vector<SortOrder> orders;    // one tab each, the first shown first
  ListTips tips;
  std::string select_text = "Selecteren";  // the select button, spelled as the table has it
  Keystroke print_key;                     // F5 where the table has it

  // The right whose refusal stops adding rows from the lookup (0: none).
  std::int16_t right = 0;

  // Tables with a Vervallen flag: rows whose flag is set stay out of the list until the check
  // box with this text is ticked, and then show a cross.
  FieldBase* expired = nullptr;
  std::string expired_text;  // "Toon vervallen grootboekrekeningen"

  Procedure form = nullptr;           // the row's form (UpdateLand), called with its request
  Procedure print_options = nullptr;  // the print options window (PresetLand)

  std::vector<JoinDecl> joins;    // tables whose fields columns show beside the list's own
  std::vector<std::string> icons;  // the icon files the columns' icon numbers count in
  // The rows the list shows: structured conditions with values taken at the start and each
  // time a reset control changes (the procedure's parameters, the expired check box ...).
  Filter conditions;
  // A child list: only the rows whose first field equals the second (the parent's buffer);
  // a row its form adds starts with those values.
  std::vector<std::pair<FieldBase*, const FieldBase*>> range;
  // With no sort order the rows come in the file's order until a header is clicked.

  bool print = true;             // the list has a print button (and F5 where declared)
  bool print_in_select = false;  // the print button and F5 also in a lookup
  bool keep_sort = true;         // the header sort is saved and restored under the procedure
  // The header sort the list opens with where none is kept: list columns from 1 (as
  // `columns` count them), negative descending.
  std::vector<int> first_header_sort;
  bool keep_placement = true;    // the window's position and size are saved and restored
  // Under this name (empty: the procedure's), for a mode of the window laid out otherwise.
  std::string placement_name;
  bool fixed_size = false;       // the window cannot be resized

  // The rights the changing buttons need, in every request.
  std::vector<ButtonRight> button_rights;
  // Buttons the request does not offer (a lookup's change and delete, a view's insert, change
  // and delete) are hidden instead of shown disabled.
  bool hide_unoffered = false;
  // The window's icon in a lookup.
  std::string select_icon = "Icons\\magnifier.ico";

  // Hooks. Computes the row's derived columns from the buffers before the row is shown.
  std::function<void()> on_row;
  // A further filter on the buffers: false leaves the row out.
  std::function<bool()> filter;

  // The cross of an expired row inside the first column's cell instead of a column of its
  // own, so that no column changes width with the check box.
  bool expired_in_first_column = false;
  // A list whose form and print options window take the argument the list itself took
  // (UpdateGroep("A") from BrowseGroep("A")): called in place of `form` and `print_options`.
  ArgumentProcedure form_with = nullptr;
  ArgumentProcedure print_options_with = nullptr;
  std::string argument;
  // The window's icon outside a lookup (empty: the front end's own).
  std::string icon;
  // After the print options window closes the rows are read from the table again, so that
  // what changed meanwhile shows (else the list is only redrawn from where it was).
  bool reread_after_print = false;
  // A lookup also changes and deletes rows through its form, not only adds them.
  bool select_changes = false;
  // The "Raadplegen" button (false: the list has none, nor its key and its menu item).
  bool view_button = true;
  // The insert and delete buttons (false: neither, nor their keys and menu items: a list of
  // rows of another document, which it opens to view or change).
  bool adds_and_removes = true;
  // Further buttons after the list's own (ListAction).
  std::vector<ListAction> actions;
  // Further controls under the tabs, top to bottom. The expired rows' check box joins the last
  // row where it ends in a check box or a drop list.
  std::vector<ListControl> controls;
  // A button after the others that closes the window, with this text ("Sluiten", a lookup's
  // "Annuleren"): a lookup cancelled, any other request completed. Empty: none, only the
  // window's close box and Esc close it.
  std::string close_text;
  // The tooltip of the expired rows' check box.
  std::string expired_tip;
  // The procedure's own variable behind that check box, which its hooks and filter read
  // (null: the kit keeps it).
  std::uint8_t* expired_value = nullptr;

  // The insert button as the table names it ("Nieuw" with a wizard's icon).
  std::string insert_text = "Toevoegen";
  std::string insert_icon = "Icons\\page_white_add.ico";
  // The insert button shown but disabled whatever the rights (a lookup of several kinds at
  // once, which cannot say which kind a new row is).
  bool insert_disabled = false;
  // The print button first puts the selected row in the buffers, so that the print options
  // window finds it there (without a selected row the buffers stay as they are).
  bool print_selected = false;
  // The rows the list shows when the window opens (a list of many columns and many rows that
  // would look cramped in the default height).
  int rows_shown = 10;
  // A text search over several fields of the table, memos included (rt::TextSearch: plain
  // text, or a pattern while its `pattern` says so), ANDed with `conditions`. The stores serve
  // it from their word index of those fields, declared with rt::declare_word_index; lists
  // that search one table alike share one TextSearch (the article lists, Ovlogic's).
  TextSearch search;
  // Tabs after the sort orders' tabs (ListTab).
  std::vector<ListTab> extra_tabs;
  // Each time the rows are read from the table anew (the window opens, a form was called, a
  // control that refills the list changed), before the page shows: a figure over every row of
  // the list, not only those on the page (the hook reads them itself).
  std::function<void()> on_reload;
  // Once, before the window shows (a picture that follows a setting).
  std::function<void(Window&)> before_show;

  // A list whose tabs are states of one window (a tab's own rows, buttons and column widths
  // that a procedure decides):
  // - The tab shown when the window opens, by place in `orders` (empty: the first).
  std::function<std::size_t()> first_tab;
  // - Runs when a tab is chosen (and for the first one at opening), before its rows are read
  //   from the top with the filter's values taken anew.
  std::function<void(ListHandle&)> on_tab;
  // - Runs after the kit has set its buttons' states (each reading, each change of the
  //   selected row): the procedure's own rule over them.
  std::function<void(ListHandle&)> on_buttons;
  // - Calls the row's form for the request in place of `form`, and may move the list meanwhile
  //   (another tab, another row): its answer is the form's.
  std::function<Response(Request, ListHandle&)> form_call;
  // The background of the even rows, counted from the first row shown.
  Colour band = stripe_colour;
  // A scanner's entry on a row of its own under the buttons: each value taken adds what the
  // hook makes of it, and the rows are read again from the table (a view disables both).
  std::optional<ScanEntry> scan;
  // A panel beside the list that follows the selected row (ListPanel).
  std::optional<ListPanel> panel;
  // A second list beside this one that follows the selected row (ListDetail).
  std::optional<ListDetail> detail;
  // Under the list's buttons, in the list's own column (a second list's under its own
  // buttons): the legend of its status icons (rt::ui::legend, ticks.h), where it reads beside
  // the rows it explains without taking their width.
  std::optional<ControlSpec> legend;
  // The rows wait for a job on another thread (ListWait).
  std::optional<ListWait> wait;
};

// What a list's hooks may do with the list while it runs.
class ListHandle {
public:
  virtual Window& window() = 0;
  // The request the list runs with (None, Select or View).
  virtual Request request() const = 0;
  // The tab showing, by place in ListDecl::orders, and the tab's control.
  virtual std::size_t tab() const = 0;
  virtual ControlId tab_control(std::size_t tab) const = 0;
  // Shows the tab as the user's choice would (on_tab, then its rows from the top).
  virtual void choose_tab(std::size_t tab) = 0;
  // The rows from the top, with the filter's values taken anew.
  virtual void refill() = 0;
  // The rows around the row the table's buffer holds (the record read last through the
  // table's file manager), that row selected.
  virtual void show_buffer_row() = 0;
  // Every row the list holds, from its first, in the order it shows them (the tab's or a header
  // sort), within its range and filter: `visit` sees each as read, until it answers false.
  virtual void each_row(const std::function<bool(const Record&)>& visit) = 0;
  // The selected row as it was read (null: none), and whether the page shows no rows.
  virtual const Record* selected_row() const = 0;
  virtual bool empty() const = 0;

protected:
  ~ListHandle() = default;
};

// Runs the list on the calling thread and gives its answer.
Response run_list(const ListDecl& list, const Call& call);

}  // namespace rt::ui
