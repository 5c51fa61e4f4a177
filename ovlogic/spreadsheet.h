#pragma once
// Spreadsheet export: a report that runs with spreadsheet output fills a sheet cell by cell
// while it reads its rows, and when its progress window closes the finished workbook is saved
// as a temporary .xlsx file and opened in the desktop's spreadsheet program.
//
//   EXCELWERKBLAD(ole, 1, 1);                   // before the first row: a new workbook
//   EXCELKOLOM(ole, 1, "Code", 6, "@");         // title in row 1, width, a text column
//   EXCELKOLOM(ole, 2, "Bedrag", 15, "#.##0,00", "R");
//   EXCELCEL(ole, row, 1, LND.CODE.str());      // data rows from 2
//   EXCELCEL(ole, row, 2, bedrag.to_string(), "D2");
//   EXCELCEL(ole, row + 1, 2, Ovlogic::Formula("=SOM(B2:B" + std::to_string(row) + ")"));
//   EXCELWERKBLAD(ole, 255);                    // when the window closes: save and open
//
// `ole` names the caller's sheet: each thread has at most one open workbook per number, so a
// report's progress window passes its own number and two reports never write into each
// other's sheet.
//
// Formulas: a value passed as text is always written as text, also when it starts with "=":
// names, remarks and codes come from users, and none of them may ever turn into a formula. A
// formula is written only when the caller passes it as a Formula, in the spreadsheet's Dutch
// notation ("=SOM(H2:H9)", ";" between arguments), which becomes the file's own notation.
//
// Failures to save or to open the sheet are told to the user once, here; the caller carries on.
// So is a sheet that grows past the last row a spreadsheet holds (a write to row 1,048,577):
// from that write on nothing more is taken, and finishing shows "Het werkblad kan niet meer dan
// 1.048.576 rijen bevatten; er is geen bestand gemaakt." instead of saving a sheet that lacks
// rows.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Ovlogic {

// A formula for EXCELCEL, in the spreadsheet's Dutch notation, starting with "=".
class Formula {
public:
  explicit Formula(std::string dutch) : text_(std::move(dutch)) {}
  const std::string& text() const { return text_; }

private:
  std::string text_;
};

// Action 1 starts a new workbook with one sheet for `ole` (one still open for that number is
// finished first, so that nothing written is lost). Action 255 finishes it: the workbook is
// saved as a new temporary .xlsx file, noted among the user's temporary files, and opened with
// the desktop's spreadsheet program; without a started workbook nothing happens. `rows` (the
// caller's row count) is not needed and is ignored, as are other actions.
void EXCELWERKBLAD(std::int32_t ole, std::uint8_t action, std::int32_t rows = 0);

// Defines column `column` (from 1) of the sheet: `title` in row 1, `width` in characters, and
// the number format of its cells in Dutch notation: "@" text (codes keep their leading zeros),
// "#.##0,00", "0,000" ...; omitted: general. `alignment` "L", "C" or "R" aligns the column's
// cells; omitted: the spreadsheet's own alignment. The last argument is not used.
void EXCELKOLOM(std::int32_t ole, std::int32_t column, std::string_view title, std::int32_t width,
                std::string_view format = {}, std::string_view alignment = {}, std::uint8_t unused = 0);

// EXCELKOLOM with the title in row `title_row` in place of row 1 (a sheet with a heading above
// its titles): a bold text cell, the row made bold.
void EXCELKOLOMRIJ(std::int32_t ole, std::int32_t title_row, std::int32_t column, std::string_view title,
                   std::int32_t width, std::string_view format = {}, std::string_view alignment = {});

// Hides column `column`, defined before, until the user shows it again (a column the run
// leaves empty); a column not defined is left alone.
void EXCELKOLOMVERBORGEN(std::int32_t ole, std::int32_t column);

// Writes one cell (rows and columns from 1; data rows from 2). Trailing blanks of `value` do
// not count. By `format`:
//   omitted  in a text column ("@") the text; otherwise a plain number ("12.5", "-3", "12,5")
//            becomes a number cell in the column's format, anything else text. A number with a
//            superfluous leading zero ("007") or more than 15 digits stays text, so that no
//            digit is lost.
//   "A"      always text (account numbers as their picture shows them).
//   "D"      the value is a day number: a date cell shown dd-mm-jjjj; 0 leaves the cell empty.
//   "Dn"     a number with n decimals (D1, D2, D3, D6 ...), read with a decimal point or comma
//            and with or without thousands separators ("1.234,50"); shown in the column's
//            number format when it has one.
//   "Dnb"    the same, but the cell stays empty when the number is 0.
//   other    the text as it is.
// A value that the format cannot read (a "D2" value "n.v.t.") is written as text. Without a
// started workbook, or outside the sheet, nothing is written.
void EXCELCEL(std::int32_t ole, std::int32_t row, std::int32_t column, std::string_view value,
              std::string_view format = {});
// Writes a formula into the cell.
void EXCELCEL(std::int32_t ole, std::int32_t row, std::int32_t column, const Formula& formula);

// Row `row` of the sheet in bold (a heading row), the cells written into it before and after.
void EXCELRIJVET(std::int32_t ole, std::int32_t row);
// Fills the cell with colour `palette` of the spreadsheet's classic palette of 56 colours
// (3 red, 6 yellow, 33 sky blue ...); a number outside 1..56 fills nothing.
void EXCELCELKLEUR(std::int32_t ole, std::int32_t row, std::int32_t column, std::int32_t palette);
// The cell's letters in colour `palette` of the same palette (2 white); outside 1..56 nothing.
void EXCELFONTKLEUR(std::int32_t ole, std::int32_t row, std::int32_t column, std::int32_t palette);
// The cell's letters `points` high (a note in small letters); outside 1..255 nothing.
void EXCELFONTGROOTTE(std::int32_t ole, std::int32_t row, std::int32_t column, std::int32_t points);
// The cell aligned "L", "C" or "R" over its column's alignment; another value changes nothing.
void EXCELUITLIJNING(std::int32_t ole, std::int32_t row, std::int32_t column, std::string_view alignment);
// Row `row` `points` (whole points) high (a row with a note); a height of 0 or below, or above 409,
// changes nothing.
void EXCELRIJHOOGTE(std::int32_t ole, std::int32_t row, std::int32_t points);
// The cells from (row, column) to (last_row, last_column) merged into one that shows the first
// one's value (a heading over a pair of columns); a range of one cell, outside the sheet or
// overlapping one merged before merges nothing.
void EXCELSAMENVOEGEN(std::int32_t ole, std::int32_t row, std::int32_t column, std::int32_t last_row,
                      std::int32_t last_column);
// That palette's colour as 0xRRGGBB, or -1 outside 1..56.
std::int64_t classic_palette_colour(std::int32_t palette);

}  // namespace Ovlogic

namespace ovlogic {

// True when the sheet of `ole` met the row limit above: a caller that writes row after row
// stops there.
bool sheet_too_long(std::int32_t ole);

// Lets the workbook of `ole` go unsaved and unopened (a report whose cancel outputs nothing).
void drop_workbook(std::int32_t ole);

// For tests: the rows a sheet holds (Sheet::max_rows), so that the limit can be met without
// writing a million rows. Returns the limit it replaces.
int set_sheet_row_limit(int rows);

}  // namespace ovlogic
