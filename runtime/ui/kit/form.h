#pragma once
// A form declared over one row of a table instead of written per table. The caller's procedure
// builds the declaration on its own thread and runs it with what the business hands over
// (rt::ui::Call): Request::Insert, Change, Delete (asked without showing the window) or View.
// The answer is Completed when the row was stored (or deleted), else Cancelled.
//
// Each member below is one capability; a new capability is a new member with a default that
// leaves the forms declared so far as they are.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/wizard.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/tree_list.h"

namespace rt {
class FieldBase;
class FileManager;
class Key;
class Record;
class RelationManager;
class View;
}  // namespace rt

namespace rt::ui {

class LinkTicks;
class Window;

// A field whose value is the key of a row of another table. A form writes only what differs
// from what the dictionary and the registry give (resolved_lookup): a field that the
// dictionary relates to the other table needs nothing written; an argument, another list or
// another text beside the entry is written alone.
struct FormLookup {
  FileManager* other = nullptr;   // the other table's file manager on the running thread
  const Key* key = nullptr;       // its key whose first component the field holds
  FieldBase* name = nullptr;      // the other table's field shown beside the entry (null: none)
  Procedure list = nullptr;       // its list, run in select mode by the button, the key, or a value not found
  ArgumentProcedure list_with = nullptr;  // or a list that takes an argument (BrowseSchema),
  std::string argument;                   // called with this one ("W")
  // The argument read as the list opens, in place of `argument`, where it follows what the
  // form holds (customers, or prospects while the document is for a prospect). Empty: `argument`.
  std::function<std::string()> argument_of;
  // Fields of the form holding the components of `key` before the field's own, in order (a
  // delivery address numbered within its relation): the row is found by them and the field,
  // and a row chosen in the list gives them its values too. Empty: the field is the first.
  std::vector<FieldBase*> key_before;
  Keystroke key_stroke;           // the key in the entry that opens the list (none: only the button)
  bool blank_allowed = true;      // a blank value needs no row of the other table
  // The text beside the entry instead of `name`, where several lookups of the form share the
  // other table's buffer (four accounts on one form): each shows its own row's text.
  std::function<std::string()> name_text;
  // The button's tooltip and icon (an icon replaces the button's "..."); empty: the kit's own.
  std::string button_tip;
  std::string button_icon;
};

struct FormField {
  enum class Kind : std::uint8_t {
    Entry, Check, Spin, DropList,
    Memo,       // several lines of text (`lines`)
    Date,       // an entry of a date ("@d17" unless `picture` says otherwise)
    Radio,      // radio buttons, one per choice of `choices`
    DropCombo,  // a drop list that also takes typed text
    // An entry with a button and the other table's name beside it (`lookup`); of a field, or
    // of a number or code the form keeps (`value`), whose `lookup` then names the other table.
    Lookup,
    Colour,     // a button showing the colour the field holds (`choose_colour`)
    Image,      // a preview of the file whose path the field holds, under `folder`
    File,       // an entry of a path relative to `folder`, with a button (`choose_file`)
    // A masked entry of a password whose field keeps what `hash` makes of it (a
    // hash). The entry never shows what is stored: a stored password shows as a mask of its
    // own; left so, the field keeps its value; emptied, the password goes; typed over, the
    // field takes what `hash` makes of the new one on "OK".
    Password,
    // A button in the tab (`prompt` its text) whose `accepted` is its action; it changes the
    // record, so a view disables it.
    Button,
    // A text the form's hooks keep (`value`, shown through `picture`), with its prompt: a
    // figure computed from the record (a net price), never typed into.
    Display,
  };
  Kind kind = Kind::Entry;
  std::string prompt;               // "Code:"; a check box's own text
  FieldBase* field = nullptr;       // the table's field it edits
  int width = 0;                    // entries: characters
  std::string picture;              // empty: the field's own
  int low = 0, high = 0;            // spin boxes
  std::string choices;              // drop lists: "Printer|#P|Excel|#E"
  std::string tooltip;
  bool history = false;             // Ctrl+H puts back the value of the last row saved
  bool read_only_in_view = false;   // view request: cannot be edited
  int lines = 0;                    // memo boxes: the lines shown
  FieldBase* choice_text = nullptr;   // drop lists and combos from a table: its field shown,
  FieldBase* choice_value = nullptr;  // and its field stored (null: `choices` instead)
  std::function<void(View&)> choice_filter;  // the rows offered: bound conditions on that table's view
  FormLookup lookup;                // lookup fields
  std::function<std::optional<Colour>(Colour current)> choose_colour;  // colour buttons: the colour dialog
  std::function<std::filesystem::path()> folder;  // file pickers and image boxes: where relative paths start
  std::function<std::optional<std::string>()> choose_file;  // file pickers: the file dialog (a full path)
  std::string name;                 // the control's name where not the field's ("?PAR:FOTO")
  // A value kept outside the table (`field` left null, `name` names the control): a check box,
  // a drop list, radio buttons, a lookup or an entry of what the form's hooks keep.
  std::shared_ptr<Binding> value;
  // After the value is accepted (and again for every field on "OK").
  std::function<void()> accepted;
  // Password entries: the value to store for a typed password; false refuses it.
  std::function<bool(std::string_view typed, std::string& stored)> hash;
  std::string heading;      // a caption over this field and those that follow
  bool new_column = false;  // this field starts a new column of the tab
  // A text on the same line after the field ("(1000 punten regeling)").
  std::string after;
  // A small button after the field (its name followed by "Wis") that empties it, a text to
  // blanks and a number to 0, with this tooltip; disabled while the field is empty or the
  // record only shown. Empty: none.
  std::string clear_tip;
  // Entries of a date: a calendar button after the field (its name followed by "Kalender")
  // with this tooltip, whose month grid (date_popup.h) starts on the date the field holds; the
  // day picked is typed into the field through its picture and accepted, as if the user had
  // typed it. Shut while the field is shut. Empty: none.
  std::string calendar;
  // A text on the same line after the field that follows the buffers, read again at every
  // display (the supplier's currency beside a price); its control is the field's name with
  // "Tekst" added. Empty: none.
  std::function<std::string()> after_text;
  // Drop lists and combos from a table: the text a row shows where no one field of it says
  // it (a person's name from its parts), computed from the row read; used over `choice_text`.
  std::function<std::string(const Record& row)> choice_text_of;
  // The choices are read again when the form opens, after a new record is primed, for a
  // `choice_filter` that reads the record (the persons of the address's own relation).
  bool choices_at_open = false;
  // Drop lists and combos from a table: the choices are read again whenever this answers
  // otherwise than at their last reading, asked when the form opens and after every value
  // accepted (the persons of the relation the record holds now). Empty: read once.
  std::function<std::string()> choices_follow;
  // On the line of the field before it (a house number's addition, the place beside the
  // postcode), after that field; its prompt, if any, between them.
  bool same_line = false;
  // Button fields: an icon on the button; without a prompt the button shows the icon alone.
  std::string icon;
  // Button fields whose action changes nothing of the record (a mail link handed to the
  // desktop), and fields of a value the form keeps itself (`value`, not of the record: a
  // window's own settings, a lookup with its button): usable in a view as well.
  bool in_view = false;
  // Button fields: the control that takes the focus once the action has run, the window shown
  // again (the document's grid, where the user goes on); a name the window lacks takes none.
  // Empty: the focus stays where the action left it.
  std::string focus_after;
  // Spin boxes and drop lists: exactly as wide as an entry of `width` characters, so that a
  // grid of values on lines one above the other (a price per break level) lines up whatever
  // the kind of each cell. False: as wide as their picture or their choices.
  bool entry_width = false;
  // Check boxes on a line of their own: at the column's left edge, under the prompts, instead
  // of lined up with the fields (a block of switches above a column's entries, which would
  // otherwise make the column as wide as the prompts and the longest switch together).
  bool flush = false;
};

// What a form says of most of its fields, by name, for the builders below: a form writes
// entry({.prompt = "Naam:", .field = &REL.NAAM, .width = 24}), so that two texts cannot change
// places unnoticed. The builders make the FormField of their kind with what a record's form
// takes by default: Ctrl+H puts back the last value saved, and an entry or lookup is read-only
// while the record is only shown. A field that needs more than this is a FormField of its own.
struct FieldSpec {
  std::string prompt;
  FieldBase* field = nullptr;
  int width = 0;             // entries and lookups: characters
  std::string picture;       // empty: the field's own
  std::string tooltip;
  bool history = true;
  int low = 0, high = 0;     // spin boxes
  std::string name;          // the control's name where not the field's
  bool same_line = false;    // on the line of the field before it
  bool new_column = false;   // starts a new column of its tab
  std::string calendar;      // a date entry's calendar procedure (FormField::calendar)
};
FormField entry(FieldSpec spec);
FormField check(FieldSpec spec);
FormField spin(FieldSpec spec);
FormField lookup(FieldSpec spec, FormLookup lookup = {});

// The lookup a Lookup field runs with, on the calling thread: what its FormLookup writes, the
// rest derived.
// - The other table: the parent of the dictionary's relation whose child end is the field
//   (rt::TableInfo relations and lookups), its manager the thread's.
// - Its key: the one whose first component is the relation's parent field; where the form
//   names a table the field is not related to, that table's primary key.
// - The list, run in select mode, and the column shown beside the entry: the table's lookup in
//   the registry (registry.h, TableLookup); a written argument replaces the registered one.
// A field that no relation leads from, a related table without a registered lookup, or a
// registered lookup whose list is not registered, is a fault of the declaration (rt::fault),
// which the walk of declared windows finds. A table the form names itself without a registered
// lookup takes only what is written.
FormLookup resolved_lookup(const FormField& field);

// A further button of a list on a tab, acting on the list's selected row, which the buffers
// hold when the action runs (none runs without one); the list is read again afterwards.
struct ChildButton {
  std::string name;  // "?Toggle"
  std::string text;
  std::string tooltip;
  std::function<void()> action;
  // Disabled while the list shows no rows, after every reading.
  bool needs_rows = false;
  // Its item in the list's context menu (empty: none): it presses the button, left out while
  // the button is hidden.
  std::string menu_text;
  // Asked once when the form opens, with the form's request: false disables the button for
  // the run (the procedure it calls is not there, the record only shown). Empty: usable.
  std::function<bool(Request form)> usable;
  std::string icon;  // beside the text (empty: none)
  // Asked once the action has run: the control that takes the focus then, its tab brought
  // forward (a value the action copied into a field of another tab, where the user goes on).
  // Empty, or an empty answer: the focus stays where it was.
  std::function<std::string()> focus_after;
};

// A list on a tab of the rows that belong to the form's record (child_list.h).
struct FormChild {
  std::string name;                   // the list control ("?Regels"); its buttons add "Toevoegen" etc.
  FileManager* rows = nullptr;        // the table it lists, on the running thread
  RelationManager* relate = nullptr;  // its relation manager (in-place edits write through it)
  std::vector<ColumnDecl> columns;    // left to right, after the link column if any
  const Key* range = nullptr;         // rows whose first components of this key equal
  std::vector<const FieldBase*> parent_fields;  // these fields of the form's record (null range: every row)
  const Key* order = nullptr;         // the order without a range
  Procedure form = nullptr;           // the child's form, called by the list's buttons (null: none)
  // Or a child form that needs the request of the form it stands on, called in place of `form`.
  ChildFormProcedure form_in = nullptr;
  std::vector<int> editable;          // columns (0-based in `columns`) edited in place
  std::shared_ptr<LinkTicks> ticks;   // a check-box link column in front, saved with the form
  std::string ticks_header;           // that column's header
  int rows_shown = 8;                 // the list's height
  // A "Ga naar:" entry under the list that finds a row by the first component of the key past
  // the range.
  bool locator = false;
  std::vector<std::string> icons;     // the icon files the columns' icon numbers count in
  std::vector<ChildButton> buttons;    // further buttons beside the list's own
  // A button "<name>Wijzigen" with this text that opens the selected row's first editable cell
  // in place (a list without a form, whose rows are only changed there); empty: none. In a
  // view it is disabled.
  std::string edit_button;
  // Rows added, changed and deleted in the list itself, each written at once, in a list
  // without a form: "<name>Toevoegen" (or Insert on the list) puts an empty row at the end with
  // its first editable cell open, stored under the range's key once a value is left there (a
  // cell left empty adds nothing); "<name>Wijzigen" (or Enter, a double click) opens the
  // selected row's first editable cell; "<name>Verwijderen" (or Delete) deletes the selected
  // row after the question. A view disables all three. Needs `editable`.
  bool in_place = false;
  // A further filter on the buffers, the row's in them: false leaves the row out.
  std::function<bool()> filter;
  ListTips tips;                      // the tooltips of its insert, change and delete buttons
  // A list of another table's rows (no range) whose link ticks a new record takes as well:
  // usable during an insert, its ticks written once the record is stored, in the same save.
  bool in_insert = false;
  // Why the list is off while a new record is not stored yet, as its tooltip says then; empty:
  // the kit's own words.
  std::string until_stored;
  // Tables joined to the rows, whose fields columns show (a function's name beside its code).
  std::vector<JoinDecl> joins;
  // A "Raadplegen" button (<name>Raadplegen) that calls the form with View; unlike the
  // changing buttons it keeps working when the form only shows its record.
  bool view_button = false;
  // Which of the form's buttons work (Insert, Change, Delete, View), asked once when the form
  // opens with the button's request and the form's: false disables that button for the run.
  // Empty: all of them.
  std::function<bool(Request button, Request form)> offered;
  // The procedure `form` calls, by name, when `form` is a call of its own that passes arguments
  // read from the buffers (the person form with the relation's web contact). Says nothing to
  // the list; it lets the walk of declared windows check that such a form exists.
  std::string form_name;

  // The list's buttons call a form, either kind.
  bool has_form() const { return form != nullptr || form_in != nullptr; }

  // Whether the list is usable, asked at every reset in place of "once the record is stored":
  // while it answers false the list reads no rows and its container is disabled; answering
  // true it works during an insert as well, its range then on fields outside the form's record
  // that the hooks keep (the code a new record's rows go under before the record is stored).
  // Empty: usable once the record is stored.
  std::function<bool()> usable_when;
};

// The controls of a list on a tab as a form shows them (the list, its buttons, in a group
// named as the list with "Groep"), for a window that places them itself (a settings form).
// A locator needs a form's record: a fault here.
ControlSpec form_child_controls(const FormChild& c);

// A tree on a tab whose nodes are read only when they open (tree_list.h), with "+" and "-"
// that open and close all of it: a hierarchy of records such as product categories.
struct FormTree {
  std::string name;                // the list control ("?Boom"); its buttons add "Plus" and "Min"
  std::string header;              // the one column's header
  int width = 160;                 // dialog units
  std::vector<std::string> icons;  // the icon files the nodes' icon numbers count in
  TreeList::Children children;     // the nodes under a node (null: the top ones)
  // The selected node changed (null: none selected).
  std::function<void(const TreeList::Node*)> on_select;
  int rows_shown = 10;
  // The tree as the form made it, for hooks that rebuild it or read its nodes (called once
  // per run, before the window opens).
  std::function<void(TreeList&)> made;
  // The top nodes stay open (a root node over the tree), also after "-".
  bool top_open = false;
  // A node clicked, or Enter on it: what the tree does with it (a tick written); the
  // selection alone, by the arrow keys, does nothing then. Empty: nothing.
  std::function<void(const TreeList::Node*)> on_accept;
  // The tooltips of "+" and "-" (empty: none).
  std::string expand_tip, collapse_tip;
  // A popup menu on the tree (the right mouse button, the menu key) whose two items, named by
  // those tooltips, press "+" and "-"; an item is greyed while its button is disabled.
  bool popup = false;
};

// A list on a tab of rows that are no records of a table (the files of a folder), below the
// trees. The form's hooks fill it (fill_rows below); the kit passes on what the user does.
// An item of a FormRows list's context menu, for the row the menu was opened on.
struct RowMenuItem {
  std::string text;                        // "Annuleer dit voorstel"
  std::function<void(int row)> chosen;
  std::function<bool(int row)> enabled;    // empty: always
};

struct FormRows {
  std::string name;                  // the list control ("?Bestanden")
  std::vector<ListColumn> columns;   // headers and widths; the cells are the rows' texts
  int rows_shown = 8;
  std::function<void()> shown;             // the tab that holds it became the selected one
  std::function<void(int column)> header;  // a column header pressed (0-based)
  std::function<void(int row)> opened;     // a row opened by a double click (0-based)
  // The icon files the cells' icon numbers count in (ListCell::icon, from 1): a status per row.
  std::vector<std::string> icons;
  // Another row became the selected one (0-based; by the user, not by fill_rows): a list that
  // follows this one's selection is filled here.
  std::function<void(int row)> selected;
  // The menu of the right mouse button and the menu key on a row, which it selects first;
  // without a row, or without items, there is none.
  std::vector<RowMenuItem> menu;
};

struct FormTab {
  std::string text;  // "Algemeen"
  std::vector<FormField> fields;  // top to bottom
  std::vector<FormChild> lists;   // below the fields
  std::vector<FormTree> trees;    // below the lists
  std::string name;               // for states and rights ("?TabRegels"); empty: none
  // A tab hidden until this key is pressed in the window, which shows and opens it.
  Keystroke shown_by;
  std::vector<FormRows> row_lists;  // below the trees
  // Its fields stand above the tab sheet, always in sight, instead of on a page of it (the
  // code and name that identify the record). `text` names it only for the form's own files.
  bool above = false;
  // The text of the tab inside which this one is a page, on a sheet of its own (named as that
  // tab with "Blad" added) below that tab's controls: prices per kind under "Prijzen". Empty:
  // a page of the form's sheet.
  std::string within;
  // Controls of a declaration built on the form (a document's line grid and totals), below
  // everything else of the tab; FormDecl::attach makes them work.
  std::vector<ControlSpec> parts;
};

// For which kinds of record (FormDecl::kind, or kind_of) a control is there: for a kind not
// among `shown` it is hidden, for one not among `enabled` disabled (either empty: every kind),
// and for a kind among `required` "OK" refuses it blank. A field's control brings its line
// along: the prompt before it, its lookup button and name, the texts after it, its clear
// button; a tab's name (FormTab::name) the tab. The form applies these when it opens and
// again whenever the kind changes.
// The control a rule of states names: written out ("?TabPrijzen"), or by the field it shows,
// whose name the compiler checks. Either way a name that the window does not have is a fault
// of the declaration when the form opens or applies the rule, naming the form and the name.
struct ControlName {
  ControlName() = default;
  ControlName(const char* name) : name(name) {}
  ControlName(std::string name) : name(std::move(name)) {}
  ControlName(std::string_view name) : name(name) {}
  ControlName(const FieldBase& field);
  std::string name;
};
// The name of the control that shows a field on a form ("?REL:NUMMER"): what a state rule
// (FormDecl::control_states) gives for a field without writing its name out.
std::string control_of(const FieldBase& field);

struct ForKinds {
  ControlName control;  // "?REL:REKENING", "?TabPrijzen", or the field
  std::vector<std::string> shown;
  std::vector<std::string> enabled;
  std::vector<std::string> required;
};

// A right a control needs, for one kind of record or for every kind ("").
struct KindRight {
  std::string kind;
  ControlName control;
  std::int16_t right = 0;
  ControlState refused = {.disabled = true};  // what the control is without the right
};

// A further button in the row of OK, with the key that presses it.
struct FormButton {
  std::string name;  // "?Check"
  std::string text;
  std::string tooltip;
  Keystroke key;
  std::function<void()> action;
  std::string icon;             // "Icons\\coins_green.ico"; empty: text only
  bool changes_record = false;  // disabled when the record is only shown
  // A button that stores the record and closes the form as "OK" does, after its `action` (if
  // any), for a caller that goes on with the stored record ("Factureren"). Once the window has
  // closed, `flag` is told true when the form ended on this button's save, and false however
  // else it ended (its save refused and the form closed otherwise later, or cancelled), so a
  // flag is never left standing. A form that never opens (a reservation refused) tells nothing.
  bool saves_and_closes = false;
  std::function<void(bool stored)> flag;
  // Buttons that save and close: asked before `action`; false ends the press there, nothing
  // stored and the form open (a question answered "Nee", or the button did all itself).
  std::function<bool()> proceed;
  // As FormField::focus_after, for a button that does not close the form.
  std::string focus_after;
};

struct HotKey {
  Keystroke key;
  std::function<void()> action;
};

// Where the key of the row whose change form is open is kept for the change triggers, which
// tell a changed key from a new row by it: filled before the user edits, emptied at closing.
struct SavedKey {
  std::function<void()> fill;
  std::function<void()> empty;
};
// Kept as text in `global`, or as a number through `set`.
SavedKey saved_key(std::string& global, const FieldBase& key);
SavedKey saved_key_number(std::function<void(std::int64_t)> set, const FieldBase& key);
template <class T>
  requires std::is_integral_v<T>
SavedKey saved_key(T& global, const FieldBase& key) {
  return saved_key_number([&global](std::int64_t v) { global = static_cast<T>(v); }, key);
}

// A form whose tabs are the pages of a wizard (wizard.h): "Vorige" and "Volgende" stand before
// the form's buttons, and the finishing button is the form's "OK", which stores the record
// (and runs on_save in the same transaction) as any form does once every page's check passed.
// A refusal of that store on a field of another page shows that page.
struct FormWizard {
  // Its pages, one per tab (none: every tab a page without hooks), how the buttons stand and
  // `tell`. Its sheet and buttons are the form's own controls, whatever the wizard declares; a
  // form stores through on_save, so `tables`, `complete` and `completed` stay empty.
  WizardSpec spec;
  std::string previous_text = "<< Vo&rige";
  std::string next_text = "&Volgende >>";
  std::string ok_tip;  // "OK"'s tooltip; empty: the form's own
};

// A field_rule's refusal that says nothing: the user has just left what would have made the
// value valid (a list closed without a choice) and knows why; the field keeps the focus.
inline constexpr std::string_view refused_quietly{"\0", 1};

struct FormDecl {
  std::string procedure;  // "UpdateLand": the error context and the key of the kept position
  FileManager* access = nullptr;     // the table's file manager on the running thread
  RelationManager* relate = nullptr;  // its relation manager, which the form opens

  FormCaptions captions;  // per request, as the form manager shows them
  std::vector<FormTab> tabs;
  SavedKey saved_key;  // empty: the table's triggers need no saved key

  // The table's list: a unique key of text it sorts by, whose fields the form shows, is not
  // stored blank (the row would be missing from the list or sit there without a code).
  std::function<ListDecl()> list;

  // Hooks. Runs before a delete is asked; false refuses it (the hook tells the user why).
  std::function<bool()> delete_guard;
  // A table's own check of a field when it is accepted and again on "OK", after the
  // dictionary's: false refuses the value without a message box, the line under the fields
  // naming the field whose value is not taken.
  std::function<bool(const FieldBase&)> field_check;
  // Just before the window is shown (pictures that follow settings).
  std::function<void(Window&)> before_show;

  FieldBase* kind = nullptr;         // the field that holds the kind of record; its control changes it
  std::vector<ForKinds> for_kinds;   // the controls that are for some kinds only
  std::vector<KindRight> rights;     // the rights controls need, per kind
  std::vector<FormButton> buttons;   // further buttons before OK
  std::vector<HotKey> hot_keys;      // keys of the whole window
  bool save_and_stay = false;        // an "Opslaan" button: stores and keeps the form on the stored record
  // At open, after the record is read or primed and before the window shows.
  std::function<void()> on_open;
  // A rule of a field when it is accepted and on "OK": the text of a refusal, shown in the form; empty accepts;
  // refused_quietly refuses with no text at all.
  std::function<std::string(const FieldBase&)> field_rule;
  // A list of the form (FormChild::name) got a new selected row.
  std::function<void(const std::string& list)> on_selection;
  // Inside the save's transaction, after the record and the link ticks: false rolls all of it back (it says why).
  std::function<bool()> on_save;
  // After the save's transaction committed, by "OK" or the save-and-stay button: what is told
  // only once the record is stored.
  std::function<void()> after_saved;
  // A new record's own values, after the table's priming (insert only).
  std::function<void()> prime;
  // A field's value was accepted after its checks (again for each field on "OK"): fields
  // that follow it change here.
  std::function<void(const FieldBase&)> on_accepted;
  // On "OK", before the fields are checked again and the record is written: a refusal keeps
  // the form open, tells its message in a box titled "Fout" (empty: the hook has told the user)
  // and puts the focus on its field.
  std::function<Verdict()> before_store;
  // What on_save would write differs from what is stored: closing the form asks first.
  std::function<bool()> save_pending;
  // The states of controls that several values of the record or a setting decide, beyond one
  // kind field: asked at open and again after any field is accepted, each named control (and
  // the prompt that leads its row) takes its state over what the window declares. It only
  // says states: values that follow change in on_accepted, on the user's action.
  std::function<std::vector<std::pair<std::string, ControlState>>()> control_states;
  // A kind of record that no one field holds (a mode the form derives from several fields and
  // its own values): `for_kinds` follows what this answers, applied at open and again when one
  // of the controls named in `kind_controls` is accepted. Used where `kind` is null.
  std::function<std::string()> kind_of;
  std::vector<std::string> kind_controls;
  // A delete the table carries out itself in place of the standard question and delete,
  // after delete_guard allowed it: true when the row is gone (the hook tells the user why not).
  std::function<bool()> delete_record;
  // The window opens where the user left it last time (false: where it is declared, every
  // time; nothing of it is kept, not even its lists' header sorts).
  bool keep_placement = true;
  // With save_and_stay: a Button field of a tab (its name) is the save-and-stay control in
  // place of an "Opslaan" button, and this runs after it stored the record.
  std::string save_and_stay_button;
  std::function<void()> after_save_and_stay;
  // The tabs are the pages of a wizard (FormWizard above); none: a form of tabs.
  std::optional<FormWizard> wizard;
  // "OK"'s tooltip; empty: "Gegevens opslaan en venster sluiten" (a wizard's: its own).
  std::string ok_tip;
  // A row of buttons above the tabs (actions on the record that open other windows).
  std::vector<FormButton> top_buttons;
  // The record is entered for the caller, which stores it with writes of its own (a line of a
  // document whose lines are saved with it, in one transaction): "OK" checks the table's rules
  // as a write would and completes with the record in the buffer, a delete completes once the
  // user confirmed, and nothing is written.
  bool entered_for_caller = false;
  // A delete that delete_guard refuses answers None instead of Cancelled, for callers that
  // tell a refused delete from a question the user said no to.
  bool refused_delete_answers_none = false;
  // A field's value was accepted after its checks by the user's own action, not in the pass of
  // "OK" over every field: rules that ask the user or put a value back act here.
  std::function<void(const FieldBase&)> on_user_accepted;
  // The record is the user's from before the window opens until after it closes, against other
  // windows and workstations (a document's reservation): `reserve` runs first, unless the form
  // only shows the record, and false ends the form at once with Cancelled, nothing opened (it
  // has told the user why); `release` runs after the window has closed, however it closed.
  std::function<bool()> reserve;
  std::function<void()> release;
  // A rule of the record that allows only a look at it (a numbered invoice): when it answers
  // true, a change opens as a view, under the view's caption, and answers Cancelled.
  std::function<bool()> view_only;
  // The requests this form does not take (a form that only shows its record refuses an insert
  // and a change): each is answered with the standard refusal of that request
  // (refused_request.h), Cancelled, and the form does not open.
  std::vector<Request> refused_requests;
  // What a declaration built on the form (document.h) adds while it runs: made once the form
  // is wired, before it opens, with the form's manager, and kept until the form ends. Its
  // save steps run after on_save, in the same transaction.
  std::function<std::unique_ptr<WindowComponent>(FormManager&)> attach;
};

// An address's country, postcode and place on a form: the postcode is typed in the picture of
// its country, and a postcode other than the one looked up last (at open: the one stored)
// gives its place. A postcode whose place is not known, or the same one typed again, keeps the
// place as typed. What the picture and the place are is the business's (ovlogic/windows.h).
struct AddressBlock {
  FieldBase* country = nullptr;
  FieldBase* postcode = nullptr;
  FieldBase* place = nullptr;
  std::function<std::string(std::string_view country)> picture;
  // Empty: the place is not known.
  std::function<std::string(std::string_view country, std::string_view postcode)> place_of;
};
// Adds the block to the form's hooks (before_show, on_open, on_accepted), each after the
// form's own. Fields of one country with two addresses (a visiting and a postal one) take a
// block each.
void add_address_block(FormDecl& form, AddressBlock block);

// The tab whose `name` is `id` ("?TabPrijzen"). A form's own files that add lists, fields or
// buttons to a tab declared elsewhere find it by this name, never by its caption, which is a
// text for the user. A form without the tab is a fault of its declaration (rt::fault): it
// fails where the form is declared, which the walk of declared windows does for every form,
// instead of leaving out what was meant for the tab.
FormTab& tab_of(FormDecl& form, std::string_view id);

// Shows `rows` in the FormRows list `name` of a running form's window, `selected` the selected
// row (-1: none, or a row past the end).
void fill_rows(Window& window, std::string_view name, std::vector<ListRow> rows, int selected);

// Runs the form on the calling thread and gives its answer.
Response run_form(const FormDecl& form, const Call& call);

}  // namespace rt::ui
