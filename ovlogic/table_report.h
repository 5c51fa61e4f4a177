#pragma once
// The report of a table declared beside its list: all its rows in the order of its report key, either printed
// through the print preview (from which the user prints them or saves them as PDF) or, with
// the output "E", written into a spreadsheet that opens when the run ends. A progress window
// runs it ("Afdrukken landen", "Exporteren landen"); its "Annuleren" stops the reading, and
// what was written into the sheet so far stays and is opened all the same. The sheet starts
// with the first row: a run without rows starts and opens none. A run with more rows than a
// sheet holds stops at the first row too many, as a cancel does, with the message of the sheet
// (EXCELCEL), and opens nothing.
//
//   void ReportLand(std::string_view output) {
//     ovlogic::run_report(ovcodes::land_report(), output, Ovcodes::settings());
//   }
//
// Every such report has the same page: a header with the title, the administration's
// identification line, the print date and time, the page number and a box with the column
// titles; a line per row; a footer with the system's footer text and the company name.
//
// It runs on the caller's thread and reads through that thread's record buffer, so the buffer
// holds the last row read when it returns (the list re-reads its page). GLOBALRESPONSE is 1
// when the run went through to the end, 2 when it was cancelled.

#include <cstdint>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/control.h"
#include "runtime/ui/kit/list.h"

namespace rt {
class FileManager;
class SettingsStore;
class Key;
class RelationManager;
class View;
}  // namespace rt

namespace rt::ui {
class Binding;
}

namespace rt::report {
class Report;
class PrintJob;
}

namespace ovlogic {

// A printed column, left to right.
struct ReportColumn {
  std::string title;
  std::shared_ptr<rt::ui::Binding> value;  // a field (rt::ui::bind(LND.CODE)) or a derived local
  std::string picture;                     // empty: the value as it stands
  int width = 0;                           // thousandths of an inch
  rt::ui::Align align = rt::ui::Align::Left;
  // A text block of several lines within the width, the row growing with it (a memo).
  bool wrap = false;
  // A check box instead of a text: ticked where this holds (`value` left null).
  std::function<bool()> ticked;
};

// A column of the spreadsheet, from column 1.
struct SheetColumn {
  std::string title;   // row 1
  int width = 0;       // characters
  std::string format;  // the column's format: "@" text; empty: general
  std::function<std::string()> value;  // the cell's text, from the buffers
  std::string cell_format;             // "A", "D2b" ...; empty: the text as it stands
  // The cell's fill colour, a number of the spreadsheet's classic palette (EXCELCELKLEUR),
  // from the buffers; 0 or empty: none.
  std::function<int()> fill;
  // The column's cells aligned "L", "C" or "R"; empty: the spreadsheet's own alignment.
  std::string alignment;
};

// A cell of the sheet's totals row, written under its last row where the sheet has rows: a
// text (a label, a currency sign), or the sum of the column's rows as a formula
// ("=SOM(I2:I9)").
struct SheetTotal {
  int column = 0;  // from 1
  // An empty text leaves the cell empty (a legend that only some runs have).
  std::function<std::string()> text;
  bool sum = false;
  std::string format;  // the cell's format ("D2"); empty: as it stands
  // A formula of its own in the sheet's Dutch notation, given the totals row's number (the
  // balance of two cells of the row); an empty answer leaves the cell empty.
  std::function<std::string(std::int32_t row)> formula;
};

// A sum under a printed column (from 0, of TableReport::columns): of a value of each row.
struct ColumnSum {
  std::size_t column = 0;
  std::shared_ptr<rt::ui::Binding> of;
  std::string picture;
};

// The rows in groups on a value (a relation's items): a footer under each group with its
// label and its sums, and columns that print on the group's first line only (the relation's
// number and name over its items).
struct ReportGroup {
  std::shared_ptr<rt::ui::Binding> on;
  std::vector<std::size_t> first_line_only;
  std::function<std::string()> label;  // "Subtotaal:"; empty none
  std::size_t label_column = 0;        // where the label ends, right aligned
  std::vector<ColumnSum> sums;
};

// The total under the last row: its label and its sums over all rows.
struct ReportTotal {
  std::function<std::string()> label;  // "Totaal:"
  std::size_t label_column = 0;
  std::vector<ColumnSum> sums;
};

// What a run does where no row qualifies.
enum class WhenEmpty : std::uint8_t {
  Preview,  // the pages as they come (a header without lines)
  Notice,   // "Er zijn geen gegevens gevonden voor verwerking." ("Geen items"); nothing prints
  Silent,   // nothing prints and nothing is told (a run over many relations skips one)
};

// A cell of a row's further band: a value that starts under column `column` (from 0, of
// TableReport::columns) and runs over `span` columns.
struct BandCell {
  std::shared_ptr<rt::ui::Binding> value;
  int column = 0;
  int span = 1;
  // A check box with this label instead of a text, ticked while `value` is set (a flag field).
  std::string check;
  // The text within its columns (an amount under an amount's column: right).
  rt::ui::Align align = rt::ui::Align::Left;
};

// A further band printed under a row's line where `when` holds (a person's company under the
// person): its lines of cells, closed by a rule across the page.
struct RowBand {
  std::vector<std::vector<BandCell>> lines;
  std::function<bool()> when;
};

struct TableReport {
  std::string procedure;  // "ReportLand": the error context
  rt::FileManager* access = nullptr;
  rt::RelationManager* relate = nullptr;

  std::string plural;  // "landen": the progress window's caption
  std::string title;   // "Landen": the page header's title and the PDF document's
  const rt::Key* order = nullptr;  // the report key: the order of the rows and of the progress

  std::vector<ReportColumn> columns;
  std::vector<SheetColumn> sheet;
  // Tables whose fields columns show beside the report's own (a name beside a code), joined
  // as a declared list joins them.
  std::vector<rt::ui::JoinDecl> joins;

  // Hooks. Computes the row's derived locals from the buffers, before the row is output.
  std::function<void()> on_row;
  // A filter on the buffers: false leaves the row out.
  std::function<bool()> filter;

  // The report's name where it differs from the page's title: the PDF document's title and
  // subject and the print preview's caption (empty: the title).
  std::string name;

  // In place of `order`, for an order that no one key of the table gives (a joined table's
  // name), or for conditions the store evaluates: orders the view once its joins are made.
  // The progress then follows `order` where it is given as well (the key the arrangement
  // reads by), else the rows, counted before the run.
  std::function<void(rt::View&)> arrange;
  // Further bands under each row's line, each printed where its condition holds.
  std::vector<RowBand> after_row;

  // Lines of the page header under the administration's line (the relation a report is
  // about), each taken when the report opens; the box of column titles moves down for them.
  std::vector<std::function<std::string()>> header_lines;
  // A row above the sheet's titles (a relation's name), taken when the sheet starts: its
  // texts from column 1, empty ones leave their cell empty. The titles then stand in row 2.
  std::function<std::vector<std::string>()> sheet_heading;
  // Empty rows between that heading and the titles.
  int sheet_heading_gap = 0;
  // Adds to the page once it is laid out: a group with its header over the rows (a product
  // above its lines), a total at the end (the footer of a group over the whole run).
  std::function<void(rt::report::Report& page)> shape;
  // The sheet's totals row under its rows (SheetTotal).
  std::vector<SheetTotal> sheet_totals;
  // Looks of the sheet beyond its cells (EXCELCELKLEUR, EXCELFONTKLEUR, EXCELUITLIJNING,
  // EXCELRIJHOOGTE): of the title row once the columns are defined, and of each data row once
  // it is written, with the row's values still in the buffers.
  std::function<void(std::int32_t ole)> sheet_titles;
  std::function<void(std::int32_t ole, std::int32_t row)> sheet_row;

  std::optional<ReportGroup> group;
  std::optional<ReportTotal> total;
  WhenEmpty when_empty = WhenEmpty::Preview;
  // The progress window's caption where it is not "Afdrukken " and the plural.
  std::string caption;
  // Empty rows left between the sheet's rows and its totals row; the sums run over them too.
  int sheet_totals_gap = 0;
  // The book year whose identification line the page header shows (none: the administration's).
  std::function<std::int16_t()> book_year;
  // A sheet of fewer rows than the report reads (a row per document of several lines): the row
  // read is written only where `sheet_takes_row` holds (after on_row), from what the columns
  // give then; at the end, also after a cancel, one more where `sheet_last_row` holds. A sheet
  // starts with its first row written.
  std::function<bool()> sheet_takes_row;
  std::function<bool()> sheet_last_row;
  // A row taken that makes several rows of the sheet (a document's row per article group):
  // how many, and, before each is written from what the columns give, which one (from 0).
  std::function<std::size_t()> sheet_row_times;
  std::function<void(std::size_t part)> sheet_row_part;
  // Writes what follows the totals row in the sheet (a journal under the rows), given the first
  // free row after it; called only where the sheet was started.
  std::function<void(std::int32_t ole, std::int32_t row)> sheet_closing;
  // false: straight to the printer, without the preview and without the print dialog (one
  // report of a series).
  bool preview = true;
  // The sheet's totals row in bold, whatever its cells hold.
  bool sheet_totals_bold = false;
  // Told before a sheet that a cancel cut short opens (it is finished all the same, its totals
  // over the rows written), so that no one takes it for the whole; empty: it opens untold.
  std::string cancelled_sheet;
  // false: a cancel outputs nothing, the sheet cut short is let go unopened.
  bool cancel_keeps_sheet = true;

  // A designed page of its own in place of the one the columns make (the picking list): the
  // run prints each row through `print_row` (the detail band alone where it is empty) and,
  // after the last row, `closing` (a total, the band that brings the sign-off fields); both
  // may restyle the page between rows. `opened` fills its texts once the job has opened.
  std::function<rt::report::Report()> page;
  std::function<void(rt::report::Report& page, rt::report::PrintJob& job)> print_row;
  std::function<void(rt::report::Report& page, rt::report::PrintJob& job)> closing;
  std::function<void()> opened;
  // An order that no key of the store gives (a joined table's field: the lines of a document
  // by warehouse and stock location): the rows are read in `order` and kept, each with the
  // buffers of its table and of `kept` (the joined tables), then output in the order of the
  // texts `sort_key` gives them, compared as a NOCASE key compares, ties as read. Meant for
  // the lines of one document, which all stay in memory.
  std::function<std::string()> sort_key;
  std::vector<rt::FileManager*> kept;

  // The page on its side (A4 landscape), for more columns than an upright page holds (a
  // column per month of a year).
  bool landscape = false;

  // The PDF document's author where it is not the user's name: the library a report speaks
  // for ("Ovtrade" for the stock reports).
  std::string author;
  // The PDF document's subject and keywords where they are not the report's name (the
  // report procedure's name, which the stock reports give).
  std::string subject;
  std::string keywords;
};

// A number (not below 0) as a part of a sort_key's text, which compares as the number does (a
// warehouse before the place within it): twenty digits with leading zeros.
std::string number_key(std::int64_t n);

// What became of a run.
enum class RunOutcome : std::uint8_t {
  Done,     // the pages were printed (from the preview too) or the sheet was made
  Stopped,  // the user closed the preview without printing, or cancelled
  NoRows,   // no row qualified: nothing started (a notice where the report asks for one)
};

// Runs the report as run_report does, and says which of the three became of it.
RunOutcome run_report_outcome(const TableReport& report, std::string_view output, rt::SettingsStore* settings);

// Runs the report on the calling thread; any output other than "E" prints. The print preview
// keeps its position in `settings`, the calling library's store. True when the pages were
// printed (from the preview too) or the sheet was made; false when the user closed the preview
// without printing, cancelled, or no row qualified.
bool run_report(const TableReport& report, std::string_view output, rt::SettingsStore* settings);

}  // namespace ovlogic
