/*
 * Reads workbook sheets back as rows of text and compares them with one shared table, `expected`.
 * The same cells arrive by two roads: a workbook saved by our own writer, and a CSV that
 * LibreOffice converts. A change to that table therefore means a change to the input of both
 * tests. Files that are no workbook must give no rows and a message instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/office/spreadsheet.h"
#include "runtime/office/xlsx_reader.h"
#include "tests/libreoffice.h"
#include "tests/skip.h"
#include "tests/temp_folder.h"

namespace rt::office {
namespace {

namespace fs = std::filesystem;

using Cells = std::vector<std::vector<std::string>>;

// Two lists run side by side: cells[i] was read from the sheet row numbered lines[i].
struct Read {
  Cells cells;
  std::vector<std::size_t> lines;
  std::string problem;
};

// Sheets count from 0 here. The problem is asked for after the rows are drained, so trouble met on
// the way is seen too.
Read read(const fs::path& file, std::size_t sheet = 0) {
  const std::unique_ptr<TableSource> source = xlsx_source(file, sheet);
  Read out;
  for (const SourceRow& r : all_rows(*source)) {
    out.cells.push_back(r.cells);
    out.lines.push_back(r.line);
  }
  out.problem = source->problem();
  return out;
}

// The cells the tests write, as the reader gives them back: texts, numbers Dutch, a date, an
// empty cell kept in its place, a sheet row left out.
const Cells expected = {{"Code", "Omschrijving", "Prijs", "Datum"},
                        {"A-1", "Schroef M6", "12,5", "02-03-2026"},
                        {"007", "", "-1234,56"}};

TEST(XlsxReader, OurOwnSheetReadsBackCellForCell) {
  ovtest::TempFolder folder{"ovrim-xlsx-lezen"};
  Workbook book;
  book.add_sheet("Eerste");
  Sheet& sheet = book.add_sheet("Artikelen");
  sheet.set_text(1, 1, "Code");
  sheet.set_text(1, 2, "Omschrijving");
  sheet.set_text(1, 3, "Prijs");
  sheet.set_text(1, 4, "Datum");
  sheet.set_text(2, 1, "A-1");
  sheet.set_text(2, 2, "Schroef M6");
  sheet.set_number(2, 3, Decimal::parse("12.5").value());
  sheet.set_date(2, 4, make_date(2026, 3, 2));
  // Row 3 is never set, so the lines read 1, 2, 4. Column 2 of row 4 is not set either and must
  // come back as "" to keep the price in its column. As text, 007 keeps its zeros.
  sheet.set_text(4, 1, "007");
  // The format groups thousands, yet the expected text is -1234,56: the reader gives the value,
  // not its display.
  sheet.set_number(4, 3, Decimal::parse("-1234.56").value(), "#,##0.00");
  // The extension is .dat on purpose to the check below: the file has to be recognised by its
  // content.
  const fs::path file = folder.path() / "artikelen.dat";
  ASSERT_TRUE(book.save(file));

  EXPECT_TRUE(is_xlsx_file(file));
  EXPECT_EQ(xlsx_sheets(file).names, (std::vector<std::string>{"Eerste", "Artikelen"}));
  const Read r = read(file, 1);
  EXPECT_EQ(r.problem, "");
  EXPECT_EQ(r.cells, expected);
  EXPECT_EQ(r.lines, (std::vector<std::size_t>{1, 2, 4}));
}

TEST(XlsxReader, AFileThatIsNoWorkbookSaysSoAndGivesNoRows) {
  ovtest::TempFolder folder{"ovrim-xlsx-lezen"};
  const fs::path text = folder.path() / "lijst.xlsx";
  std::ofstream(text) << "Code;Omschrijving\n";
  EXPECT_FALSE(is_xlsx_file(text));
  const Read r = read(text);
  EXPECT_TRUE(r.cells.empty());
  EXPECT_EQ(r.problem, "Het bestand \"lijst.xlsx\" is geen leesbaar Excel-bestand (.xlsx).");
  std::string problem;
  // These bytes open with the signature of a zip entry but hold no archive, so a look at the first
  // bytes alone would not turn them down.
  EXPECT_TRUE(xlsx_rows_of_bytes("PK\x03\x04 niets", &problem).empty());
  EXPECT_FALSE(problem.empty());
}

// The spreadsheet program's own file, made from a CSV, reads as the same cells: its shared
// strings, its number and date styles.
TEST(XlsxReader, TheSpreadsheetProgramsFileGivesTheSameCells) {
  if (!ovtest::have_soffice_calc())
    OVTEST_SKIP_MISSING("LibreOffice Calc is not installed here; tools/packages.sh installs it");
  ovtest::TempFolder folder{"ovrim-xlsx-lezen"};
  const fs::path csv = folder.path() / "artikelen.csv";
  std::ofstream(csv, std::ios::binary) << "Code,Omschrijving,Prijs,Datum\n"
                                          "A-1,Schroef M6,12.5,2026-03-02\n"
                                          "\n"
                                          "'007,,-1234.56,\n";
  const fs::path out = folder.path() / "uit";
  fs::create_directory(out);
  ASSERT_EQ(ovtest::soffice_convert({csv}, "xlsx", out, folder.path()), "");
  const Read r = read(out / "artikelen.xlsx");
  EXPECT_EQ(r.problem, "");
  ASSERT_EQ(r.cells.size(), 3U);
  EXPECT_EQ(r.cells[0], expected[0]);
  EXPECT_EQ(r.cells[1], expected[1]);
  // Only the price of the last row is compared, so the test does not depend on how the conversion
  // treats the apostrophe before 007.
  EXPECT_EQ(r.cells[2][2], expected[2][2]);
  EXPECT_EQ(r.lines, (std::vector<std::size_t>{1, 2, 4}));
}

}  // namespace
}  // namespace rt::office
