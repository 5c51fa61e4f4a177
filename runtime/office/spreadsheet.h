#pragma once
// Spreadsheet files. A workbook is filled sheet by sheet (column definitions, cells) and written
// as an .xlsx file when it is finished.
//
// A sheet may grow to a million rows, so it does not keep its cells: the rows it was written
// last stay in memory, and the ones before go to a compact temporary file of its own as later
// rows push them out. A write to a row that already went there is kept aside (a title or a
// total written after the data, a row made bold or a cell filled afterwards: they are few),
// and the save merges the three in row order into the file, which is itself written a row at
// a time. Memory stays the same however long the sheet is; rows written out of order in great
// numbers (a sheet filled from the bottom up) would all be kept aside.
//
// The rows written out are also written on as the file's XML and compressed, on threads of the
// sheet's own beside the program that fills it, so that the save copies them packed and is
// left with the rows still in memory. That gives way, for the rest of the sheet, to the merge
// above as soon as the packed rows could differ from what it writes: at a write to a row
// already written out, or a column defined after the first row went out.
//
// Cells hold what they are told to hold: set_text always makes a text cell, also for text that
// starts with "=" or looks like a number, so data typed by a user can never turn into a formula
// or lose its leading zeros. A formula is written only through set_formula.
//
// Number formats and formulas are given in the file's own notation, which the spreadsheet
// program shows in the user's language: "#,##0.00", "=SUM(A2:A9)". The program's callers think
// in the Dutch notation ("#.##0,00", "=SOM(A2:A9)"); dutch_number_format and dutch_formula
// translate.
//
// Rows and columns count from 1, as the user sees them: row 1, column 1 is cell A1.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt::office {

enum class Align : std::uint8_t { General, Left, Center, Right };

// The number format of date cells: day, month and four-digit year with hyphens.
inline constexpr std::string_view date_format = "dd-mm-yyyy";
// The number format that keeps a cell's content as text.
inline constexpr std::string_view text_format = "@";

struct Column {
  std::string title;   // bold in row 1; empty leaves row 1 to the cells
  double width = 0;    // in characters; 0 keeps the spreadsheet program's default
  std::string format;  // number format of the column's cells; empty: general
  Align align = Align::General;
  // Out of sight until the user shows it again (a column a run leaves empty).
  bool hidden = false;
};

namespace detail {
struct SheetRows;
}
namespace xlsx {
class Styles;
}

class Sheet {
public:
  static constexpr int max_rows = 1048576;
  static constexpr int max_columns = 16384;
  // Characters a cell can hold; longer text is cut.
  static constexpr int max_text = 32767;

  explicit Sheet(std::string name);
  ~Sheet();
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  const std::string& name() const { return name_; }

  // Defines column `column`; false (and nothing changed) outside the sheet.
  bool set_column(int column, Column definition);
  // The column's definition, or null when it has none.
  const Column* column(int column) const;

  // Each writes one cell, replacing what it held; false (and nothing written) when the cell is
  // outside the sheet: a row after max_rows is never written. Text that is not valid UTF-8 is
  // read as code page 1252.
  bool set_text(int row, int column, std::string_view text);
  // `format` overrides the column's number format for this cell.
  bool set_number(int row, int column, const Decimal& value, std::string_view format = {});
  // A date cell shown as dd-mm-yyyy; date 0 leaves the cell empty. A date before 1900, which
  // spreadsheets cannot hold as a date, becomes the text "dd-mm-yyyy"; a day number after
  // 31-12-9999 names no date and is refused (false).
  bool set_date(int row, int column, DateNum date);
  // `formula` in the file's notation, with or without its leading "=".
  bool set_formula(int row, int column, std::string_view formula);
  bool clear(int row, int column);
  // Row `row` in bold, the cells written into it before and after alike; false outside the sheet.
  bool set_row_bold(int row);
  // The cell's background filled with the colour 0xRRGGBB, whatever it holds (also when empty);
  // false outside the sheet.
  bool set_fill(int row, int column, std::uint32_t rgb);
  // The cell's letters in the colour 0xRRGGBB; false outside the sheet.
  bool set_font_colour(int row, int column, std::uint32_t rgb);
  // The cell's letters `points` high (1 to 255; a small note under a table); false outside the
  // sheet or for another size.
  bool set_font_size(int row, int column, int points);
  // The cell aligned on its own, over its column's alignment; false outside the sheet.
  bool set_align(int row, int column, Align align);
  // Row `row` `points` high (a row with a note of several lines); false outside the sheet or
  // for a height the file cannot hold (above 409 points, or not above 0).
  bool set_row_height(int row, double points);
  // The cells from (first_row, first_column) to (last_row, last_column) shown as one, holding
  // what the first of them holds (a title above a pair of columns). False, and nothing merged,
  // for a range outside the sheet, of a single cell, or overlapping one merged before.
  bool merge(int first_row, int first_column, int last_row, int last_column);

  struct Range {
    int first_row = 0, first_column = 0, last_row = 0, last_column = 0;
  };
  const std::vector<Range>& merged() const { return merged_; }

private:
  friend class Workbook;
  friend struct detail::SheetRows;

  std::string name_;
  std::vector<Column> columns_;  // index column - 1
  std::vector<bool> defined_;    // which of columns_ were defined
  std::vector<Range> merged_;    // few: titles over groups of columns
  std::unique_ptr<detail::SheetRows> rows_;
};

class Workbook {
public:
  Workbook();
  ~Workbook();
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;

  // A new sheet at the end. Characters that sheet names cannot hold ([ ] : * ? / \) become
  // blanks and the name is cut to 31 characters; an empty or taken name becomes "Blad" and the
  // sheet's number.
  Sheet& add_sheet(std::string_view name = {});
  int sheet_count() const;
  Sheet& sheet(int index);  // from 0
  const Sheet& sheet(int index) const;

  // Writes the workbook to `file`, replacing it only once the new file is complete. On failure
  // false, with the reason in Dutch in *error when given; the old file is then untouched.
  bool save(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
  std::vector<std::unique_ptr<Sheet>> sheets_;
  // The cell styles of all sheets, numbered as the cells first take them: also by the sheets
  // written beside the program as their rows go out, and kept from save to save.
  std::shared_ptr<xlsx::Styles> styles_;
};

// "#.##0,00" -> "#,##0.00", "0,000" -> "0.000", "dd-mm-jjjj" -> "dd-mm-yyyy", "uu:mm" ->
// "hh:mm": points and commas trade places and the Dutch letters for year and hour become the
// file's. Quoted text, escaped characters and [...] sections stay as they are.
std::string dutch_number_format(std::string_view format);

// "=SOM(H2:H9)" -> "=SUM(H2:H9)", "=ALS(A1>0;1,5;0)" -> "=IF(A1>0,1.5,0)": the Dutch names of
// the common functions become the file's names, argument separators ";" become "," and decimal
// commas become points. Quoted text stays as it is; names that are not Dutch stay too.
std::string dutch_formula(std::string_view formula);

// The day number as the spreadsheet's date serial (1 = 1 January 1900); 0 for dates the
// spreadsheet cannot hold as dates (before 1900, or no date).
double date_serial(DateNum date);

}  // namespace rt::office
