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

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/kit/form.h"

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
  // A new line's own values, after the header's key and its number are in the buffer.
  std::function<void()> prime;
  // Shift+Ins: numbers the lines again (each loaded and stored through DocumentLines); empty:
  // 1, 2, 3 ... in the order the grid shows them.
  std::function<void(DocumentLines&)> renumber;
  int rows_shown = 12;
};

// A figure of the totals panel, which the refill hook keeps in the variable `value` shows.
struct TotalField {
  std::string name;    // "?Totaal"
  std::string prompt;  // "Totaal:"
  std::shared_ptr<Binding> value;
  std::string picture;
  int width = 60;
};

struct DocumentDecl {
  FormDecl header;  // the form of the header; the grid and its totals join the tab it names
  LineGrid grid;
  std::vector<TotalField> totals;  // the panel under the grid, left to right
  // After the lines are read, and after every change of a line or the header: recompute the
  // totals (and whatever else follows the lines).
  std::function<void(const DocumentLines&)> refill;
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

protected:
  ~DocumentLines() = default;
};

// Runs the document's form on the calling thread and gives its answer, as run_form does.
Response run_document(const DocumentDecl& document, const Call& call);

}  // namespace rt::ui
