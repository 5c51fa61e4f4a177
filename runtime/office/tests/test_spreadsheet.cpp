#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/office/spreadsheet.h"
#include "tests/libreoffice.h"
#include "tests/temp_folder.h"
#include "tests/xlsx_reader.h"
#include "tests/recording_opener.h"

namespace rt::office {
namespace {

namespace fs = std::filesystem;
using testing::read_xlsx;
using testing::XlsxCell;
using testing::XlsxSheet;

class SpreadsheetFile : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = ovtest::make_temp_folder("ovrim-office");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  XlsxSheet save_and_read(const Workbook& book) {
    const fs::path file = folder_ / "blad.xlsx";
    std::string error;
    EXPECT_TRUE(book.save(file, &error)) << error;
    auto sheets = read_xlsx(file);
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? XlsxSheet{} : sheets[0];
  }

  fs::path folder_;
};

TEST_F(SpreadsheetFile, ColumnsGiveTitlesWidthsAndFormatsAndCellsKeepWhatTheyWereGiven) {
  Workbook book;
  Sheet& sheet = book.add_sheet();
  sheet.set_column(1, {.title = "Code", .width = 6, .format = "@"});
  sheet.set_column(2, {.title = "Bedrag", .width = 15, .format = "#,##0.00", .align = Align::Right});
  sheet.set_column(3, {.title = "Datum", .width = 10});
  sheet.set_column(4, {.title = "Omschrijving", .width = 40});
  sheet.set_text(2, 1, "00123");
  sheet.set_number(2, 2, Decimal::from_scaled(123450, 2));
  sheet.set_date(2, 3, make_date(2026, 12, 12));
  sheet.set_text(2, 4, "=HYPERLINK(\"http://x\";\"klik\")");
  sheet.set_text(3, 1, "10");
  sheet.set_number(3, 2, Decimal(-7), "0.000");
  sheet.set_formula(4, 2, "=SUM(B2:B3)");

  const XlsxSheet s = save_and_read(book);
  EXPECT_EQ(s.name, "Blad1");
  // Titles, bold, in row 1.
  for (auto [ref, title] : {std::pair{"A1", "Code"}, {"B1", "Bedrag"}, {"C1", "Datum"}, {"D1", "Omschrijving"}}) {
    ASSERT_TRUE(s.cell(ref)) << ref;
    EXPECT_EQ(s.cell(ref)->value, title);
    EXPECT_TRUE(s.cell(ref)->bold) << ref;
  }
  // Widths in characters (the file adds the cell's padding).
  for (auto [column, width] : {std::pair{1, 6.0}, {2, 15.0}, {3, 10.0}, {4, 40.0}}) {
    EXPECT_GE(s.columns.at(column).width, width) << column;
    EXPECT_LT(s.columns.at(column).width, width + 1) << column;
  }
  // The text column keeps leading zeros, and its empty cells take text too.
  EXPECT_EQ(s.columns.at(1).number_format, "@");
  EXPECT_EQ(s.cell("A2")->type, "s");
  EXPECT_EQ(s.cell("A2")->value, "00123");
  EXPECT_EQ(s.cell("A2")->number_format, "@");
  EXPECT_EQ(s.cell("A3")->type, "s");
  // Numbers with the column's format and alignment, or their own.
  EXPECT_EQ(s.cell("B2")->type, "n");
  EXPECT_EQ(std::stod(s.cell("B2")->value), 1234.5);
  EXPECT_EQ(s.cell("B2")->number_format, "#,##0.00");
  EXPECT_EQ(s.cell("B2")->align, "right");
  EXPECT_EQ(std::stod(s.cell("B3")->value), -7);
  EXPECT_EQ(s.cell("B3")->number_format, "0.000");
  // A real date.
  EXPECT_EQ(s.cell("C2")->type, "n");
  EXPECT_EQ(s.cell("C2")->value, "46368");
  EXPECT_EQ(s.cell("C2")->number_format, "dd-mm-yyyy");
  // Text that looks like a formula stays text; only set_formula makes one.
  EXPECT_EQ(s.cell("D2")->type, "s");
  EXPECT_EQ(s.cell("D2")->value, "=HYPERLINK(\"http://x\";\"klik\")");
  EXPECT_TRUE(s.cell("D2")->formula.empty());
  EXPECT_EQ(s.cell("B4")->formula, "SUM(B2:B3)");
  EXPECT_EQ(s.cells.size(), 11u);
}

TEST_F(SpreadsheetFile, CellsOutsideTheSheetAreRefusedAndOverlongOrBadTextIsMadeFit) {
  Workbook book;
  Sheet& sheet = book.add_sheet("Gegevens: 2026/1");
  EXPECT_FALSE(sheet.set_text(0, 1, "x"));
  EXPECT_FALSE(sheet.set_text(1, 0, "x"));
  EXPECT_FALSE(sheet.set_number(Sheet::max_rows + 1, 1, Decimal(1)));
  EXPECT_FALSE(sheet.set_column(Sheet::max_columns + 1, {.title = "x"}));
  EXPECT_TRUE(sheet.set_text(Sheet::max_rows, Sheet::max_columns, "laatste"));
  EXPECT_TRUE(sheet.set_text(1, 1, std::string(40000, 'a')));
  EXPECT_TRUE(sheet.set_text(1, 2, "caf\xe9"));  // code page 1252, not UTF-8
  EXPECT_TRUE(sheet.set_date(1, 3, make_date(1850, 6, 1)));  // too early for a date cell
  EXPECT_TRUE(sheet.set_date(1, 4, 0));

  const XlsxSheet s = save_and_read(book);
  EXPECT_EQ(s.name, "Gegevens  2026 1");
  EXPECT_EQ(s.cell("A1")->value.size(), static_cast<std::size_t>(Sheet::max_text));
  EXPECT_EQ(s.cell("B1")->value, "café");
  EXPECT_EQ(s.cell("C1")->value, "01-06-1850");
  EXPECT_EQ(s.cell("D1"), nullptr);
  EXPECT_EQ(s.cell("XFD1048576")->value, "laatste");
}

TEST_F(SpreadsheetFile, AFailedSaveReportsInDutchAndLeavesNoFileBehind) {
  Workbook book;
  book.add_sheet().set_text(1, 1, "x");
  std::string error;
  const fs::path file = folder_ / "bestaat-niet" / "blad.xlsx";
  EXPECT_FALSE(book.save(file, &error));
  EXPECT_NE(error.find("kon niet worden geschreven"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(folder_ / "bestaat-niet"));

  // An existing file is replaced once the new one is complete.
  const fs::path existing = folder_ / "oud.xlsx";
  std::ofstream(existing) << "oud";
  ASSERT_TRUE(book.save(existing, &error)) << error;
  EXPECT_EQ(read_xlsx(existing).at(0).cell("A1")->value, "x");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Temporary files this process holds open that are no longer in any folder: the sheet's rows
// written out go to such a file, which the system drops once it is closed.
int open_removed_files() {
  int n = 0;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (!ec && target.string().ends_with(" (deleted)")) ++n;
  }
  return n;
}

// Far more rows than a sheet keeps in memory, so that most are written out before the end.
constexpr int streamed_rows = 2000;

// A report's sheet: titles, data rows of a code, an amount and a date, and afterwards a
// heading beside the titles, a total under the data, a changed amount, a cleared code, bold
// rows and fills, early and late.
Workbook streamed_book() {
  Workbook book;
  Sheet& sheet = book.add_sheet("Lang");
  sheet.set_column(1, {.title = "Code", .width = 8, .format = "@"});
  sheet.set_column(2, {.title = "Bedrag", .width = 12, .format = "#,##0.00", .align = Align::Right});
  sheet.set_column(3, {.title = "Datum", .width = 10});
  for (int r = 2; r <= streamed_rows + 1; ++r) {
    sheet.set_text(r, 1, "A" + std::to_string(r));
    sheet.set_number(r, 2, Decimal::from_scaled(r * 100 + 25, 2));
    sheet.set_date(r, 3, make_date(2026, 1, 1) + r);
    if (r == 3) sheet.set_row_bold(r);  // while it is the current row
  }
  const int total = streamed_rows + 2;
  sheet.set_formula(total, 2, "=SUM(B2:B" + std::to_string(total - 1) + ")");
  sheet.set_row_bold(total);
  sheet.set_text(1, 4, "Overzicht");  // row 1 went out long ago
  sheet.set_row_bold(10);
  sheet.set_fill(11, 2, 0xFFCC99);
  sheet.set_fill(12, 4, 0x00FF00);  // a cell that holds nothing
  sheet.set_number(13, 2, Decimal(7), "0.000");
  sheet.clear(14, 1);
  sheet.set_text(streamed_rows, 4, "laat");  // a row still in memory
  return book;
}

TEST_F(SpreadsheetFile, ALongSheetIsWrittenOutAsItGrowsAndTakesLaterWritesToEarlierRows) {
  const int removed_before = open_removed_files();
  std::optional<Workbook> book = streamed_book();
  EXPECT_GT(open_removed_files(), removed_before) << "the early rows went to a temporary file";

  const fs::path file = folder_ / "lang.xlsx";
  std::string error;
  ASSERT_TRUE(book->save(file, &error)) << error;
  // Rows written after a save follow the ones before it, and the next save has them all.
  Sheet& sheet = book->sheet(0);
  for (int r = streamed_rows + 3; r <= streamed_rows + 600; ++r) sheet.set_text(r, 1, "na");
  sheet.set_text(5, 4, "later");
  ASSERT_TRUE(book->save(file, &error)) << error;

  const XlsxSheet s = read_xlsx(file).at(0);
  EXPECT_EQ(s.name, "Lang");
  struct Expected {
    std::string ref, type, value, number_format;
    bool bold;
    std::string fill;
  };
  const std::string last = std::to_string(streamed_rows + 1), total = std::to_string(streamed_rows + 2);
  const Expected cells[] = {
      {"A1", "s", "Code", "General", true, ""},
      {"B1", "s", "Bedrag", "General", true, ""},
      {"D1", "s", "Overzicht", "General", false, ""},
      {"A2", "s", "A2", "@", false, ""},
      {"B2", "n", "2.25", "#,##0.00", false, ""},
      {"C2", "n", std::to_string(date_serial(make_date(2026, 1, 3))), "dd-mm-yyyy", false, ""},
      {"A3", "s", "A3", "@", true, ""},
      {"B10", "n", "10.25", "#,##0.00", true, ""},
      {"B11", "n", "11.25", "#,##0.00", false, "FFFFCC99"},
      {"D12", "n", "", "General", false, "FF00FF00"},
      {"B13", "n", "7", "0.000", false, ""},
      {"B14", "n", "14.25", "#,##0.00", false, ""},
      {"D5", "s", "later", "General", false, ""},
      {"D" + std::to_string(streamed_rows), "s", "laat", "General", false, ""},
      {"A" + last, "s", "A" + last, "@", false, ""},
      {"B" + total, "n", "0", "#,##0.00", true, ""},
      {"A" + std::to_string(streamed_rows + 600), "s", "na", "@", false, ""},
  };
  for (const Expected& e : cells) {
    SCOPED_TRACE(e.ref);
    const auto* c = s.cell(e.ref);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, e.type);
    if (e.type == "n" && !e.value.empty()) EXPECT_DOUBLE_EQ(std::stod(c->value), std::stod(e.value));
    else EXPECT_EQ(c->value, e.value);
    EXPECT_EQ(c->number_format, e.number_format);
    EXPECT_EQ(c->bold, e.bold);
    EXPECT_EQ(c->fill, e.fill);
  }
  EXPECT_EQ(s.cell("B" + total)->formula, "SUM(B2:B" + last + ")");
  EXPECT_EQ(s.cell("A14"), nullptr);
  EXPECT_EQ(s.cell("A" + total), nullptr);
  // Titles, three cells a data row, the heading, the total, the filled empty cell, three cells
  // in column D, the rows added after the first save; less the cleared code.
  EXPECT_EQ(s.cells.size(), 3u + 3u * streamed_rows + 1 + 1 + 1 + 2 + 598 - 1);

  book.reset();
  EXPECT_EQ(open_removed_files(), removed_before) << "its temporary file went with the workbook";
}

// A report's long sheet written in row order: its rows go out, and are packed, long before the
// save. Every kind of cell, a row made bold and cells filled while they are current, a number
// format first asked by a row far down, text that needs escaping, and a total under the rows.
Workbook packed_book(int rows) {
  Workbook book;
  Sheet& sheet = book.add_sheet("Gepakt");
  sheet.set_column(1, {.title = "Code", .width = 8, .format = "@"});
  sheet.set_column(2, {.title = "Bedrag", .width = 12, .format = "#,##0.00", .align = Align::Right});
  sheet.set_column(4, {.title = "Omschrijving", .width = 30});
  for (int r = 2; r <= rows + 1; ++r) {
    sheet.set_text(r, 1, "A" + std::to_string(r));
    sheet.set_number(r, 2, Decimal::from_scaled(r * 100 + 25, 2));
    sheet.set_date(r, 3, make_date(2026, 1, 1) + r);
    if (r % 7 == 0) sheet.set_text(r, 4, " <b> & \"" + std::to_string(r) + "\" ");
    if (r % 50 == 0) sheet.set_row_bold(r);
    if (r % 90 == 0) sheet.set_fill(r, 5, 0x00FF00);
    if (r % 110 == 0) sheet.set_align(r, 1, Align::Center);
    if (r > rows / 2) sheet.set_number(r, 5, Decimal(r), r % 2 == 0 ? "0.000" : "0.0");
    if (r % 130 == 0) sheet.set_formula(r, 6, "=B" + std::to_string(r) + "*2");
  }
  sheet.set_formula(rows + 2, 2, "=SUM(B2:B" + std::to_string(rows + 1) + ")");
  sheet.set_row_bold(rows + 2);
  return book;
}

XlsxSheet saved(const Workbook& book, const fs::path& file) {
  std::string error;
  EXPECT_TRUE(book.save(file, &error)) << error;
  // Every part's checksum over the whole of it, the packed rows' included.
  EXPECT_EQ(std::system(("unzip -tqq '" + file.string() + "' >/dev/null").c_str()), 0);
  return read_xlsx(file).at(0);
}

void expect_same_sheet(const XlsxSheet& a, const XlsxSheet& b) {
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (const auto& [ref, c] : a.cells) {
    SCOPED_TRACE(ref);
    const XlsxCell* d = b.cell(ref);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::tie(c.type, c.value, c.formula, c.number_format, c.align, c.bold, c.fill, c.font_colour),
              std::tie(d->type, d->value, d->formula, d->number_format, d->align, d->bold, d->fill, d->font_colour));
  }
  ASSERT_EQ(a.columns.size(), b.columns.size());
  for (const auto& [n, c] : a.columns) {
    EXPECT_EQ(c.width, b.columns.at(n).width);
    EXPECT_EQ(c.number_format, b.columns.at(n).number_format);
    EXPECT_EQ(c.align, b.columns.at(n).align);
  }
}

TEST_F(SpreadsheetFile, RowsPackedBesideTheProgramReadBackAsTheSaveWouldHaveWrittenThem) {
  constexpr int rows = 3000;
  const int removed_before = open_removed_files();
  Workbook packed = packed_book(rows);
  EXPECT_EQ(open_removed_files(), removed_before + 2) << "the rows written out, and the same packed";
  // The same sheet, with a column defined anew at the end: the save writes all its rows.
  Workbook merged = packed_book(rows);
  merged.sheet(0).set_column(4, *merged.sheet(0).column(4));
  EXPECT_EQ(open_removed_files(), removed_before + 3) << "defining a column gave the packing up";

  const XlsxSheet first = saved(packed, folder_ / "gepakt.xlsx");
  expect_same_sheet(first, saved(merged, folder_ / "samengevoegd.xlsx"));
  EXPECT_EQ(first.cell("D7")->value, " <b> & \"7\" ");
  EXPECT_EQ(first.cell("E" + std::to_string(rows))->number_format, "0.000");
  EXPECT_EQ(first.cell("E" + std::to_string(rows + 1))->number_format, "0.0");
  EXPECT_EQ(first.cell("B" + std::to_string(rows + 2))->formula, "SUM(B2:B" + std::to_string(rows + 1) + ")");

  // Rows added after a save follow the packed ones, and a write to a row that went out long ago
  // is taken as any: the next save has them all, as the sheet that never packed has them.
  for (Workbook* book : {&packed, &merged}) {
    Sheet& sheet = book->sheet(0);
    for (int r = rows + 3; r <= rows + 900; ++r) sheet.set_number(r, 2, Decimal(r), "0.00000");
  }
  expect_same_sheet(saved(packed, folder_ / "gepakt.xlsx"), saved(merged, folder_ / "samengevoegd.xlsx"));
  for (Workbook* book : {&packed, &merged}) book->sheet(0).set_text(5, 6, "later");
  EXPECT_EQ(open_removed_files(), removed_before + 2) << "the late write gave the packing up";
  const XlsxSheet late = saved(packed, folder_ / "gepakt.xlsx");
  expect_same_sheet(late, saved(merged, folder_ / "samengevoegd.xlsx"));
  EXPECT_EQ(late.cell("F5")->value, "later");
  EXPECT_EQ(late.cell("B" + std::to_string(rows + 900))->number_format, "0.00000");
}

TEST_F(SpreadsheetFile, ASaveThatFailsLeavesWhatWasThereAndNoPartOfTheNewFile) {
  Workbook book = streamed_book();
  // The name is taken by a folder that holds a file: the finished file cannot replace it.
  const fs::path taken = folder_ / "bezet.xlsx";
  fs::create_directory(taken);
  std::ofstream(taken / "oud") << "oud";
  std::string error;
  EXPECT_FALSE(book.save(taken, &error));
  EXPECT_NE(error.find("Het bestand " + taken.string() + " kon niet worden geschreven"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(taken / "oud"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "no part file left";

  // The rows it wrote out are still there for a save that can go through.
  ASSERT_TRUE(book.save(folder_ / "goed.xlsx", &error)) << error;
  EXPECT_EQ(read_xlsx(folder_ / "goed.xlsx").at(0).cell("A" + std::to_string(streamed_rows + 1))->value,
            "A" + std::to_string(streamed_rows + 1));
}

// The file's own escape for characters XML cannot hold, "_xHHHH_", read back as a spreadsheet
// program reads it.
std::string unescape_file_text(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 4), nullptr, 16));
      i += 6;
      continue;
    }
    out += s[i];
  }
  return out;
}

TEST_F(SpreadsheetFile, ThePackageIsWholeAndTextComesBackAsItWasWhateverItHolds) {
  Workbook book;
  Sheet& first = book.add_sheet("Omzet & <marge>");
  Sheet& second = book.add_sheet("Tweede");
  const std::vector<std::string> texts = {
      "R&D <test> \"quote\" 'apos'", " spaties rondom ", "tab\there", "regel\nregel", "cr\r\nlf",
      std::string("bel\x07en nul") + '\x01', "_x0041_ blijft _x0041_", "_x00 kort_", "€ Łódź ✓"};
  for (std::size_t i = 0; i < texts.size(); ++i) first.set_text(static_cast<int>(i) + 1, 1, texts[i]);
  first.set_formula(1, 2, "=IF(A1<>\"\";\"a&b\";\"\")");
  first.set_fill(2, 2, 0x123456);
  second.set_column(1, {.title = "Bedrag", .width = 0.5, .format = "#,##0.00 \"EUR\""});
  second.set_number(2, 1, Decimal::from_scaled(-1, 2));
  // Enough rows that the second sheet's XML goes into the file in several compressed blocks.
  constexpr int many = 60000;
  for (int r = 3; r <= many; ++r) {
    second.set_number(r, 1, Decimal::from_scaled(r, 2));
    second.set_text(r, 2, "Regel " + std::to_string(r));
  }
  const fs::path file = folder_ / "pakket.xlsx";
  std::string error;
  ASSERT_TRUE(book.save(file, &error)) << error;

  // The zip is sound (every part's checksum over the whole of it), and each part that the
  // content types and relations name is there and is well-formed XML.
  EXPECT_EQ(std::system(("unzip -tqq '" + file.string() + "' >/dev/null").c_str()), 0);
  // unzip reads a name as a pattern: its brackets stand for themselves only when escaped.
  for (const char* part : {"\\[Content_Types\\].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                           "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
    const std::string xml = testing::read_part(file, part);
    ASSERT_FALSE(xml.empty()) << part;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.data(), xml.size())) << part;
    EXPECT_EQ(xml.find_first_of(std::string("\x01\x07\r", 3)), std::string::npos) << part;
  }
  const std::string types = testing::read_part(file, "\\[Content_Types\\].xml");
  EXPECT_NE(types.find("/xl/worksheets/sheet2.xml"), std::string::npos);

  const auto sheets = testing::read_xlsx(file);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "Omzet & <marge>");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto* c = sheets[0].cell("A" + std::to_string(i + 1));
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(unescape_file_text(c->value), texts[i]) << i;
  }
  EXPECT_EQ(sheets[0].cell("B1")->formula, "IF(A1<>\"\";\"a&b\";\"\")");
  EXPECT_EQ(sheets[0].cell("B2")->fill, "FF123456");
  EXPECT_EQ(sheets[1].columns.at(1).number_format, "#,##0.00 \"EUR\"");
  EXPECT_GT(sheets[1].columns.at(1).width, 0);
  EXPECT_EQ(sheets[1].cell("A1")->value, "Bedrag");
  EXPECT_EQ(std::stod(sheets[1].cell("A2")->value), -0.01);
  EXPECT_EQ(sheets[1].cell("B" + std::to_string(many))->value, "Regel " + std::to_string(many));
  EXPECT_GT(fs::file_size(file), 100000u);
}

TEST(SpreadsheetNotation, DutchNumberFormatsAndFormulasBecomeTheFilesNotation) {
  struct Case {
    const char* dutch;
    const char* file;
  };
  for (Case c : {Case{"#.##0,00", "#,##0.00"}, Case{"0,000", "0.000"}, Case{"##0,0", "##0.0"},
                 Case{"#.##0,000000", "#,##0.000000"}, Case{"@", "@"}, Case{"dd-mm-jjjj", "dd-mm-yyyy"},
                 Case{"uu:mm", "hh:mm"}, Case{"#.##0,00 \"st.\"", "#,##0.00 \"st.\""},
                 Case{"[Rood]-#.##0,00", "[Rood]-#,##0.00"}, Case{"0\\,0", "0\\,0"}})
    EXPECT_EQ(dutch_number_format(c.dutch), c.file) << c.dutch;

  for (Case c : {Case{"=SOM(H2:H14)", "=SUM(H2:H14)"}, Case{"=som(H5-I5)", "=SUM(H5-I5)"},
                 Case{"=ALS(A1>0;1,5;0)", "=IF(A1>0,1.5,0)"},
                 Case{"=AFRONDEN(GEMIDDELDE(B2:B9);2)", "=ROUND(AVERAGE(B2:B9),2)"},
                 Case{"=SOM(EN:EN)", "=SUM(EN:EN)"},  // a column, not the function
                 Case{"=ALS(A1=\"SOM(;)\";WAAR;ONWAAR)", "=IF(A1=\"SOM(;)\",TRUE,FALSE)"},
                 Case{"='Blad 1'!A1+Blad2!B2", "='Blad 1'!A1+Blad2!B2"},
                 Case{"=VERT.ZOEKEN(A2;D:E;2;ONWAAR)", "=VLOOKUP(A2,D:E,2,FALSE)"},
                 Case{"=ONBEKEND(A1)", "=ONBEKEND(A1)"}})
    EXPECT_EQ(dutch_formula(c.dutch), c.file) << c.dutch;
}

TEST(SpreadsheetNotation, DaySerialsCountFromTheFirstOf1900WithItsPhantomLeapDay) {
  struct Case {
    int y, m, d;
    double serial;
  };
  for (Case c : {Case{1900, 1, 1, 1}, Case{1900, 2, 28, 59}, Case{1900, 3, 1, 61}, Case{2024, 2, 29, 45351},
                 Case{2026, 12, 12, 46368}, Case{1899, 12, 31, 0}})
    EXPECT_EQ(date_serial(make_date(c.y, c.m, c.d)), c.serial) << c.y << "-" << c.m << "-" << c.d;
  EXPECT_EQ(date_serial(0), 0);
}


TEST_F(SpreadsheetFile, DocumentsOpenThroughTheInstalledOpenerWithTheirFullPath) {
  auto opener = std::make_shared<ovtest::RecordingOpener>();
  auto previous = set_document_opener(opener);
  const fs::path file = folder_ / "blad.xlsx";
  std::ofstream(file) << "x";

  EXPECT_TRUE(open_document(file));
  EXPECT_FALSE(open_document(folder_ / "ontbreekt.xlsx"));
  opener->answer = false;
  EXPECT_FALSE(open_document(file));
  const std::vector<fs::path> opened = opener->opened();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].is_absolute());
  EXPECT_EQ(opened[0], file);

  EXPECT_EQ(set_document_opener(previous), opener);
}

// A mail for the mail program goes to the installed opener only with a recipient that cannot
// pass for an option and files that are there, by their full path.
TEST_F(SpreadsheetFile, AMailForTheMailProgramGoesThroughTheInstalledOpenerWithItsFiles) {
  auto opener = std::make_shared<ovtest::RecordingOpener>();
  auto previous = set_document_opener(opener);
  const fs::path file = folder_ / "Offerte4711.pdf";
  std::ofstream(file) << "x";
  const MailDraft draft{.recipient = "piet@example.nl", .subject = "Offerte 4711", .text = "Hierbij", .attachments = {file}};

  EXPECT_TRUE(compose_mail(draft));
  for (const MailDraft& refused : {MailDraft{.recipient = "", .subject = {}, .text = {}, .attachments = {}},
                                   MailDraft{.recipient = "-x@y.nl", .subject = {}, .text = {}, .attachments = {}},
                                   MailDraft{.recipient = "a@b.nl", .subject = {}, .text = {}, .attachments = {folder_ / "weg.pdf"}},
                                   MailDraft{.recipient = "a@b.nl", .subject = {}, .text = {}, .attachments = {"Offerte4711.pdf"}}})
    EXPECT_FALSE(compose_mail(refused)) << refused.recipient;
  opener->answer = false;
  EXPECT_FALSE(compose_mail(draft));
  const std::vector<MailDraft> drafts = opener->drafts();
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(drafts[0].recipient, "piet@example.nl");
  EXPECT_EQ(drafts[0].subject, "Offerte 4711");
  EXPECT_EQ(drafts[0].attachments, std::vector<fs::path>{file});
  set_document_opener(previous);
}

}  // namespace
}  // namespace rt::office

namespace rt::office {
namespace {

// A title row in white on dark blue with some titles centred, and rows of their own height:
// set while the row is in memory, after it went to the temporary file, and on a title that
// comes from its column; the looks of one cell leave its neighbours' alone.
TEST_F(SpreadsheetFile, CellsTakeTheirOwnLetterColourAndAlignmentAndRowsTheirOwnHeight) {
  Workbook book;
  Sheet& sheet = book.add_sheet();
  sheet.set_column(1, {.title = "Naam", .width = 20, .format = "@"});
  sheet.set_column(2, {.title = "Saldo", .width = 12, .format = "#,##0.00", .align = Align::Right});
  sheet.set_fill(1, 1, 0x333399);
  sheet.set_font_colour(1, 1, 0xFFFFFF);
  sheet.set_font_colour(1, 2, 0xFFFFFF);
  sheet.set_align(1, 2, Align::Center);
  for (int r = 2; r <= 1500; ++r) {
    sheet.set_text(r, 1, "regel " + std::to_string(r));
    sheet.set_number(r, 2, Decimal(r));
  }
  sheet.set_row_height(3, 15);     // long written out
  sheet.set_row_height(1500, 30);  // still in memory
  sheet.set_font_colour(4, 2, 0xFF0000);
  sheet.set_align(4, 2, Align::Left);
  // A size of its own, given before the colour or after it, keeps both; alone it stays black.
  sheet.set_font_size(4, 1, 8);
  sheet.set_font_colour(4, 1, 0x808080);
  sheet.set_font_colour(1499, 1, 0x808080);
  sheet.set_font_size(1499, 1, 8);
  sheet.set_font_size(6, 1, 14);
  EXPECT_FALSE(sheet.set_font_size(7, 1, 0));
  EXPECT_FALSE(sheet.set_font_size(7, 1, 256));
  sheet.set_row_height(1502, 12.5);  // a row without cells
  EXPECT_FALSE(sheet.set_row_height(5, 0));
  EXPECT_FALSE(sheet.set_row_height(5, 410));

  const XlsxSheet s = save_and_read(book);
  ASSERT_NE(s.cell("A1"), nullptr);
  EXPECT_EQ(s.cell("A1")->value, "Naam");
  EXPECT_TRUE(s.cell("A1")->bold);
  EXPECT_EQ(s.cell("A1")->fill, "FF333399");
  EXPECT_EQ(s.cell("A1")->font_colour, "FFFFFFFF");
  EXPECT_EQ(s.cell("B1")->font_colour, "FFFFFFFF");
  EXPECT_EQ(s.cell("B1")->align, "center");
  EXPECT_EQ(s.cell("B1")->value, "Saldo");
  // A cell of its own look keeps its column's number format.
  EXPECT_EQ(s.cell("B4")->font_colour, "FFFF0000");
  EXPECT_EQ(s.cell("B4")->align, "left");
  EXPECT_EQ(s.cell("B4")->number_format, "#,##0.00");
  EXPECT_EQ(s.cell("B4")->value, "4");
  EXPECT_EQ(s.cell("B5")->font_colour, "FF000000");
  EXPECT_EQ(s.cell("B5")->align, "right");
  for (const auto& [cell, size, colour] : {std::tuple{"A4", "8", "FF808080"}, std::tuple{"A1499", "8", "FF808080"},
                                           std::tuple{"A6", "14", "FF000000"}, std::tuple{"A7", "11", "FF000000"},
                                           std::tuple{"B4", "11", "FFFF0000"}}) {
    SCOPED_TRACE(cell);
    ASSERT_NE(s.cell(cell), nullptr);
    EXPECT_EQ(s.cell(cell)->font_size, size);
    EXPECT_EQ(s.cell(cell)->font_colour, colour);
  }
  EXPECT_EQ(s.row_heights, (std::map<int, double>{{3, 15}, {1500, 30}, {1502, 12.5}}));
}

// A row written out and read back, or one laid out where a row written out before lay, holds
// nothing of the row before it: wide rows of a look of their own alternate with narrow plain
// ones (every third wide, so that no row is always read into the same place), far past the rows
// kept in memory, and each comes back as it was written.
TEST_F(SpreadsheetFile, EachRowKeepsItsOwnCellsAndLookWhateverRowCameBefore) {
  Workbook book;
  Sheet& sheet = book.add_sheet();
  sheet.set_column(1, {.title = "Code", .format = "@"});
  sheet.set_column(3, {.title = "Bedrag", .format = "#,##0.00"});
  constexpr int rows = 1200;
  const std::string long_text = "een tekst langer dan wat een string zelf houdt ";
  for (int r = 2; r <= rows; ++r) {
    if (r % 3 == 0) {
      sheet.set_text(r, 1, long_text + std::to_string(r));
      sheet.set_number(r, 3, Decimal::from_scaled(r * 100 + 25, 2), "0.000");
      sheet.set_fill(r, 5, 0xFFCC99);
      sheet.set_font_colour(r, 6, 0xFF0000);
      sheet.set_align(r, 7, Align::Center);
      sheet.set_text(r, 8, "breed");
      sheet.set_row_bold(r);
    } else {
      sheet.set_text(r, 1, "k" + std::to_string(r));
      sheet.set_number(r, 3, Decimal(r));
    }
  }

  const XlsxSheet s = save_and_read(book);
  for (int r = 2; r <= rows; ++r) {
    SCOPED_TRACE(r);
    const std::string n = std::to_string(r);
    const XlsxCell* code = s.cell("A" + n);
    const XlsxCell* amount = s.cell("C" + n);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(amount, nullptr);
    if (r % 3 == 0) {
      EXPECT_EQ(code->value, long_text + n);
      EXPECT_TRUE(code->bold);
      EXPECT_EQ(amount->value, n + ".25");
      EXPECT_EQ(amount->number_format, "0.000");
      ASSERT_NE(s.cell("E" + n), nullptr);
      EXPECT_EQ(s.cell("E" + n)->fill, "FFFFCC99");
      ASSERT_NE(s.cell("F" + n), nullptr);
      EXPECT_EQ(s.cell("F" + n)->font_colour, "FFFF0000");
      ASSERT_NE(s.cell("G" + n), nullptr);
      EXPECT_EQ(s.cell("G" + n)->align, "center");
      ASSERT_NE(s.cell("H" + n), nullptr);
      EXPECT_EQ(s.cell("H" + n)->value, "breed");
    } else {
      EXPECT_EQ(code->value, "k" + n);
      EXPECT_FALSE(code->bold);
      EXPECT_EQ(code->number_format, "@");
      EXPECT_EQ(amount->value, n);
      EXPECT_EQ(amount->number_format, "#,##0.00");
      EXPECT_FALSE(amount->bold);
      EXPECT_EQ(amount->fill, "");
      for (const char* column : {"B", "E", "F", "G", "H"}) EXPECT_EQ(s.cell(column + n), nullptr) << column;
    }
  }
  EXPECT_EQ(s.cells.size(), 2u + (rows / 3) * 6 + (rows - 1 - rows / 3) * 2);
}

// A row first written after the rows around it went to the temporary file takes nothing of the
// row before it, not even its height.
TEST_F(SpreadsheetFile, ARowWrittenLateTakesNothingOfTheRowBeforeIt) {
  Workbook book;
  Sheet& sheet = book.add_sheet();
  for (int r = 2; r <= 1000; ++r)
    if (r != 5) sheet.set_text(r, 1, "regel " + std::to_string(r));
  sheet.set_row_height(4, 30);
  sheet.set_row_bold(4);
  sheet.set_text(5, 2, "later");  // long after rows 4 and 6 were written out

  const XlsxSheet s = save_and_read(book);
  EXPECT_EQ(s.row_heights, (std::map<int, double>{{4, 30}}));
  ASSERT_NE(s.cell("B5"), nullptr);
  EXPECT_EQ(s.cell("B5")->value, "later");
  EXPECT_FALSE(s.cell("B5")->bold);
  EXPECT_EQ(s.cell("A5"), nullptr);
  EXPECT_TRUE(s.cell("A4")->bold);
}

// A number goes into the file as the shortest text that reads back as the same number, as the
// standard library writes it: plainly, or with an exponent where that is shorter.
TEST_F(SpreadsheetFile, NumbersAreWrittenInTheShortestTextThatReadsBackTheSame) {
  const Decimal numbers[] = {
      Decimal(0),
      Decimal(7),
      Decimal(-12),
      Decimal(99999),
      Decimal(100000),    // 1e+05 is as long
      Decimal(1000000),   // 1e+06 is shorter
      Decimal(-30000000),
      Decimal(1234000),
      Decimal::from_scaled(123456789012345, 0),
      Decimal::from_scaled(999999999999999, 0),
      Decimal::from_scaled(1000000000000000, 0),
      Decimal::from_scaled(1225, 2),
      Decimal::from_scaled(-5, 2),
      Decimal::from_scaled(1, 3),
      Decimal::from_scaled(1, 4),  // 1e-04 is shorter
      Decimal::from_scaled(15, 5),
      Decimal::from_scaled(-1, 7),
      Decimal::from_scaled(1234567, 6),
      Decimal::from_scaled(333333333333333, 15),
      Decimal::from_scaled(12345678901234567, 2),  // more digits than a double holds
      Decimal::from_scaled(2675, 3),
      Decimal::from_scaled(-12345678, 4),
  };
  Workbook book;
  Sheet& sheet = book.add_sheet();
  for (std::size_t i = 0; i < std::size(numbers); ++i) sheet.set_number(static_cast<int>(i) + 1, 1, numbers[i]);

  const XlsxSheet s = save_and_read(book);
  for (std::size_t i = 0; i < std::size(numbers); ++i) {
    char expected[64];
    const auto [end, ec] = std::to_chars(expected, expected + sizeof expected, numbers[i].to_double());
    ASSERT_EQ(ec, std::errc());
    const XlsxCell* cell = s.cell("A" + std::to_string(i + 1));
    ASSERT_NE(cell, nullptr) << numbers[i].to_string();
    EXPECT_EQ(cell->value, std::string(expected, end)) << numbers[i].to_string();
  }
}

// Titles above pairs of columns: the merged ranges go into the file whatever was written when,
// a range that overlaps another or is one cell is refused, and the spreadsheet program opens the
// file with the title where the range starts.
TEST_F(SpreadsheetFile, MergedCellsShowTheirFirstCellsValueAndTheProgramOpensThem) {
  Workbook book;
  Sheet& sheet = book.add_sheet();
  sheet.set_text(1, 4, "januari");
  EXPECT_TRUE(sheet.merge(1, 4, 1, 5));
  for (int r = 3; r <= 1200; ++r) sheet.set_number(r, 4, Decimal(r));
  sheet.set_text(1, 26, "december");
  EXPECT_TRUE(sheet.merge(1, 26, 1, 27));  // Z1:AA1, written after rows went out
  EXPECT_TRUE(sheet.merge(2, 1, 3, 2));
  EXPECT_FALSE(sheet.merge(1, 5, 1, 6));   // overlaps D1:E1
  EXPECT_FALSE(sheet.merge(7, 7, 7, 7));   // one cell
  EXPECT_FALSE(sheet.merge(1, 6, 1, Sheet::max_columns + 1));
  EXPECT_FALSE(sheet.merge(4, 3, 3, 3));   // upside down

  const fs::path file = folder_ / "samengevoegd.xlsx";
  ASSERT_TRUE(book.save(file));
  const XlsxSheet s = read_xlsx(file).at(0);
  EXPECT_EQ(s.merged, (std::vector<std::string>{"D1:E1", "Z1:AA1", "A2:B3"}));
  EXPECT_EQ(s.cell("Z1")->value, "december");

  if (!ovtest::have_soffice_calc()) GTEST_SKIP() << "no spreadsheet program to open the file with";
  ASSERT_EQ(ovtest::soffice_convert({file}, "csv", folder_, folder_), "");
  std::ifstream csv(folder_ / "samengevoegd.csv");
  std::string first;
  std::getline(csv, first);
  EXPECT_NE(first.find("januari"), std::string::npos) << first;
  EXPECT_NE(first.find("december"), std::string::npos) << first;
}

}  // namespace
}  // namespace rt::office
