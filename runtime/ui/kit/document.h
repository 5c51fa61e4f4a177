#pragma once
// A document declared over a header table and a table of its lines instead of written per
// document: an order, an invoice, a purchase order, a journal entry. The header is a form
// (form.h); the lines stand in a grid on one of its tabs, entered in place by keyboard, with a
// totals panel under the grid that the document's refill hook recomputes after every change.
//
// The lines are buffered: the grid keeps them in memory while the form runs, and the form's
// save writes the header and then every line (removed, changed, new) in one transaction, so a
// line the store refuses rolls the header back too, and "Annuleren" leaves nothing behind,
// also of a new document whose header was never stored. A new line takes the header's key in
// that save, after the header is numbered. docs/documents.md shows how to declare one.
//
// Keys in the grid: Enter opens the selected line's first editable cell, and a cell left with
// Enter opens the next one (the first of the next line after the last); Ins adds a line after
// the selected one and opens its first cell; Del removes the selected line once the user
// confirms; Shift+Ins numbers the lines again through the grid's renumber hook.
//
// A grid of stored lines (LineGrid::stored) instead shows what the store holds: each line is
// written by a form of its own, which the document's buttons call, and the grid reads the
// lines again afterwards (DocumentLines::line_form, or reread); the document's save writes no
// lines. Such a document's header is stored when a new one is made (StoredAtOnce, at the end),
// and the kit runs that life: create, reserve, discard when given up, release. Enter opens the
// selected line through `opened`, Shift+Ins runs the renumber hook (which writes), and nothing
// is entered in place.
//
// Buffered lines may instead be entered by a form of their own (LineGrid::by_form): the
// buttons open it on a line in the lines' buffer (a form entered for its caller, form.h), and
// their hooks keep what it answered through DocumentLines::add, store and remove; nothing is
// entered in place, and the lines are still written with the header, in its save.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/scan_entry.h"

namespace rt::ui {

// One column of the grid. The hooks read the line from the lines' buffer, which holds it while
// they run.
struct GridColumn {
  std::string name;             // a stable id ("Aantal"): looks and the walk name the column by it
  std::string title;            // the header
  FieldBase* field = nullptr;   // the line's field it shows (and edits), or:
  std::function<std::string()> value;        // a text computed from the line (never typed into)
  std::function<std::string()> second_line;  // a second line under the text (empty: none)
  int width = 40;               // dialog units
  std::string picture;          // empty: the field's own
  Align align = Align::Left;
  bool editable = false;        // entered in place (field columns only)
  // The cell's colours from the line, over the row's (no_colour members keep the row's).
  std::function<Colours()> colours;
  // The cell's tooltip from the line (empty: none).
  std::function<std::string()> tooltip;
  // The cell's icon from the line: 1-based into LineGrid::icons, 0 none (a mark before or in
  // place of the text).
  std::function<int()> icon;
};

// How a column stands in one mode or status of the document (the status field's value, or
// what the grid's `mode` answers), over its declaration.
struct ColumnLook {
  std::string mode;    // "O"
  std::string column;  // GridColumn::name
  bool shown = true;
  std::string title;   // empty: the declared one
  int width = 0;       // 0: the declared one
};

class DocumentLines;

// A button in the row under the grid (stored lines: the line form's "Toevoegen", "Wijzigen" ...).
// The form's states name it by `name`; a view disables it unless it only shows.
struct GridButton {
  std::string name;  // "?INSERT"
  std::string text;
  std::string tooltip;
  std::function<void()> action;
  bool in_view = false;
  // Its item in the grid's context menu (empty: none): it presses the button, left out while
  // the button is hidden, greyed while it is disabled.
  std::string menu_text;
  // No button in the row, only its menu item (greyed while the button's state disables it).
  bool menu_only = false;
  // A menu-only item that does what a control elsewhere on the form does (a button above the
  // grid): greyed also while that control is disabled, so that the form states it once. A name
  // the form lacks is a fault of the declaration. Empty: its own state alone.
  std::string follows;
  // A key of the grid that presses it while it is shown and enabled (Ins for "Toevoegen", as
  // in every list); none when empty.
  std::optional<Keystroke> key;
  // The grid's delete of stored lines (the line form asked to delete): the grid's `removing`
  // hook runs first, and the action only when the hook lets the delete go on.
  bool removes = false;
  // A button that opens the grid's line form (LineGrid::line_form) for this request: its action
  // and its state are the kit's (line_button below). None: a button of the document's own.
  Request opens = Request::None;
};

// The form a grid of stored lines writes its lines with, opened by the buttons line_button
// makes. The kit decides their states from what is declared here, after the form's own rules
// (a state either of them gives holds):
//   "Toevoegen" is off in a view, while the form is not there, or while no line may be added;
//   "Wijzigen" and "Verwijderen" as well without a line, or while the selected one may not be
//   changed; "Raadplegen" while the form is not there or without a line. A "Verwijderen" that
//   `removes` (the grid's `removing` hook first, which may deal with the line without the form)
//   does not wait for the form to be there.
// Enter on a line opens it as a change (in a view: to look at) unless the grid declares its own
// `opened`.
struct LineForm {
  // The form for the request, through DocumentLines::line_form (a button's action).
  std::function<void(Request)> open;
  // The form can be called (its procedure is linked in); empty: always.
  std::function<bool()> there;
  // A new line may be added now (the header names the customer and currency it is priced for);
  // empty: always.
  std::function<bool()> insertable;
  // The selected line, in the buffer, may be changed or deleted (not one on a packing slip);
  // empty: any line.
  std::function<bool()> changeable;
  // "Wijzigen", "Verwijderen" and "Raadplegen" ask for lines, not for a selected one (pressed
  // without one, the form does not open).
  bool any_line = false;
};

// The button of the line form for `request`: "?INSERT" "Toevoegen" (Ins), "?CHANGE" "Wijzigen",
// "?DELETE" "Verwijderen" (Del) or "?VIEW" "Raadplegen" (usable in a view), its name followed by
// `suffix` ("?INSERT:1"), with its item in the grid's menu ("&Toevoegen") unless `menu` is false.
GridButton line_button(Request request, std::string_view suffix = {}, bool menu = true);
// The four in that order.
std::vector<GridButton> line_buttons(std::string_view suffix = {}, bool menu = true);

// What the grid's delete hook (LineGrid::removing) makes of the selected line.
struct LineRemoval {
  enum class Kind : std::uint8_t {
    Go,       // the kit's own delete goes on
    Refused,  // the line stays; `message` says why
    Handled,  // the hook dealt with the line itself (took it off the document)
  };
  Kind kind = Kind::Go;
  // Refused: told in a box titled "Fout" (empty: the hook has told the user).
  std::string message;
  // Handled, stored lines: the lines are read again from the store. A buffered grid shows its
  // lines as the hook left them.
  bool reread = false;
};

struct LineGrid {
  std::string name = "?Regels";  // the list control; the totals' group is the name with "Totalen"
  std::string tab;               // the FormTab (its text) the grid stands on
  FileManager* lines = nullptr;     // the lines' table on the running thread
  RelationManager* relate = nullptr;
  // The lines' key: its leading components take `header_fields` of the header, the component
  // after them is the line's number.
  const Key* key = nullptr;
  std::vector<FieldBase*> header_fields;
  std::vector<GridColumn> columns;  // left to right
  std::vector<ColumnLook> looks;
  // The document's mode or status, read from the header's buffer (empty: no looks apply).
  std::function<std::string()> mode;
  // The colours of a whole row from its line (a line on back order in red).
  std::function<Colours()> row_colours;
  // The background of the even rows, counted from the first row shown, under the row's and the
  // cells' own colours (no_colour: none).
  Colour band = no_colour;
  // A new line's own values, after the header's key and its number are in the buffer.
  std::function<void()> prime;
  // Shift+Ins: numbers the lines again (each loaded and stored through DocumentLines); empty:
  // 1, 2, 3 ... in the order the grid shows them.
  std::function<void(DocumentLines&)> renumber;
  int rows_shown = 12;
  // The lines are written by a form of their own and read again from the store (above).
  bool stored = false;
  // Buffered lines entered by a form of their own through the buttons (above); Enter runs
  // `opened`, and the buttons' keys press them.
  bool by_form = false;
  // Stored lines: which lines the grid shows, the line in the buffer (empty: all); a control
  // that switches it reads the lines again.
  std::function<bool()> shows;
  // Stored lines: Enter or a double click on a line, which the buffer holds. Empty: the line
  // form opens it (LineForm), if the grid has one.
  std::function<void()> opened;
  // Before a line is deleted (Del in a buffered grid, before the kit's question; a stored
  // grid's button that `removes`), the line in the buffer: it refuses, handles the line itself
  // (a line detached rather than deleted), or lets the delete go on. Empty: the delete goes on.
  std::function<LineRemoval(DocumentLines&)> removing;
  std::vector<GridButton> buttons;  // the row under the grid, left to right
  // Stored lines: the form the buttons that open one run (GridButton::opens).
  std::optional<LineForm> line_form;
  std::vector<std::string> icons;   // the icon files the columns' icon numbers count in
  std::optional<ScanEntry> scan;    // at the start of that row
};

// A figure of the totals panel, which the refill hook keeps in the variable `value` shows.
struct TotalField {
  std::string name;    // "?Totaal"
  std::string prompt;  // "Totaal:"
  std::shared_ptr<Binding> value;
  std::string picture;
  int width = 60;
  // Figures of one group stand under each other in a box of that name (a control the form's
  // states can hide), the boxes side by side; empty: the one row of the panel.
  std::string group;
  std::string group_text;  // the box's caption
  std::string group_tip;   // the box's tooltip (how to show or hide it), taken from its first figure
  // A picture in place of a figure: `value` holds the icon file it shows ("Icons\\tick.ico"),
  // empty for none.
  bool image = false;
};

// A figure's value (TotalField::value) from a number the refill keeps, shown through `picture`
// ("@n-14`2") with `after` behind it (" kg"), read whenever the panel shows it: the document keeps
// its totals as numbers, not as texts made for the panel. Never typed into.
std::shared_ptr<Binding> figure_of(const Decimal& number, std::string picture, std::string after = {});
// Of a number computed at each showing (a discount shown as the amount it adds).
std::shared_ptr<Binding> figure_of(std::function<Decimal()> number, std::string picture, std::string after = {});

struct DocumentDecl {
  FormDecl header;  // the form of the header; the grid and its totals join the tab it names
  LineGrid grid;
  std::vector<TotalField> totals;  // the panel under the grid, left to right
  // After the lines are read, and after every change of a line or the header: recompute the
  // totals (and whatever else follows the lines).
  std::function<void(const DocumentLines&)> refill;
  // Header fields whose value the user accepted runs the refill again once the form's own
  // hooks are done (on_user_accepted may change other values the totals follow: a changed
  // shipping method gives new costs); stored lines are read again first. Empty: none.
  std::vector<const FieldBase*> refill_after;
  // When the form opens, before its lines are read: the lines for the hooks to keep (the
  // buttons of stored lines read them again through it). Valid while the form runs.
  std::function<void(DocumentLines&)> attached;
};

// The lines as the grid holds them, for the hooks: one line at a time in the lines' buffer.
class DocumentLines {
public:
  virtual int size() const = 0;
  // Line i (0-based, in the grid's order) into the lines' buffer.
  virtual void load(int i) const = 0;
  // The lines' buffer back into line i (a number or value the hook changed).
  virtual void store(int i) = 0;
  // Every line in turn in the buffer; afterwards the buffer holds what it held before.
  virtual void for_each(const std::function<void()>& each) const = 0;
  // The selected line (-1: none), and selecting one.
  virtual int selected() const = 0;
  virtual void select(int i) = 0;
  // The selected line into the lines' buffer; false, the buffer as it was, when none is selected.
  bool load_selected() const;
  // `look` run with the selected line in the buffer, which holds what it held before afterwards
  // (a button's state read from the selected line leaves an edited line alone); false, `look`
  // not run, when none is selected.
  virtual bool peek_selected(const std::function<void()>& look) const = 0;
  // Stored lines: the selected line into the lines' buffer as the store holds it now, the table
  // positioned on it (a button that writes it, or calls a window on it); false without a
  // selected line, or when the store no longer has it.
  virtual bool fetch_selected() = 0;
  // Stored lines: read from the store again, then the refill and the rows; the selection
  // stays on the line of the same key where there is one, and the form's states follow it.
  // Buffered lines: the looks, the refill, the rows and the states again, of the lines as held.
  virtual void reread() = 0;
  // Stored lines: `form`, a line form that writes the line itself, on the selected line (in the
  // buffer as the store holds it now), or for Insert on a new one, the buffer cleared but for
  // the header's key. Afterwards the lines are read again (as reread), and a line the form added
  // is selected: the first the grid did not hold before (lines that follow it come after it).
  // False, the form not run: no line selected, or the selected one is gone (then read again).
  virtual bool line_form(Request request, const std::function<void()>& form) = 0;
  // Buffered lines: the lines' buffer as a new line after the last, selected; then as reread.
  virtual void add() = 0;
  // Buffered lines: line i leaves the document once the user confirms (after the grid's
  // `removing` hook), a stored one deleted in the save; then as reread.
  virtual void remove(int i) = 0;

protected:
  ~DocumentLines() = default;
};

// Runs the document's form on the calling thread and gives its answer, as run_form does.
Response run_document(const DocumentDecl& document, const Call& call);

// A document whose new header is stored at once, before its form opens: its lines are written
// by forms of their own (a grid of stored lines), which need a header that exists, and it is
// reserved for the workstation from before its window opens until after it closed, as a stored
// one is. The kit runs its whole life:
//   a new one is created (stored and numbered), then declared, reserved through the header's
//   `reserve` (a view reserves nothing, nor a record the header's `view_only` only shows), run
//   as a change under the caption of a new one; after the window closed `closed` hears the
//   answer, a new one given up in any way ("Annuleren", closed without "OK", its reservation
//   refused) is discarded with its lines, and the reservation is released last, whatever
//   happened, so that no other workstation takes a document that is being removed.
// A document whose header is not stored before its "OK" is a plain DocumentDecl: its lines are
// buffered and written with the header (run_document above).
struct StoredAtOnce {
  // A new header from the buffer as the caller primed it: stored and numbered, and left in the
  // buffer as stored. Answers empty, or why it could not be (told in a box titled "Fout"; then
  // nothing opens and the answer is Cancelled).
  std::function<std::string()> create;
  // The document on the record in the buffer, for the caller's request (Insert for a new one,
  // though it is stored by then); none when it cannot be opened after all (the hook has told the
  // user why). Its grid is one of stored lines; the kit takes the header's reserve and release
// (a header whose declaration reserved the record already declares only the release).
  std::function<std::optional<DocumentDecl>(const Call&)> declare;
  // After the window closed, before a new one is discarded and the reservation released: what
  // follows the form's answer (empty: nothing).
  std::function<void(Response)> closed;
  // A new one given up: the header and its lines removed in one transaction. Answers empty, or
  // why they could not be (told in a box titled "Fout"), unless the form never opened (then
  // another's reservation may be why, and the document is the holder's, who told the user).
  std::function<std::string()> discard;
};

// Runs the document's life and its form on the calling thread and gives the form's answer
// (a view, also one the header's view_only made, answers Cancelled).
Response run_document(const StoredAtOnce& document, const Call& call);

}  // namespace rt::ui
