#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/office/tests/workbook_packages.h"
#include "runtime/office/workbook_template.h"
#include "tests/libreoffice.h"
#include "tests/skip.h"
#include "tests/temp_folder.h"
#include "tests/xlsx_reader.h"

namespace rt::office {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// The spreadsheet program opens the filled workbook and works its formulas out anew: the
// template's sum over the cells set, and the second sheet's figure over that sum. Saved again by
// it, the workbook holds the results it calculated.
TEST(WorkbookTemplateLibreOffice, TheSpreadsheetProgramAddsUpTheFilledCells) {
  if (!ovtest::have_soffice_calc())
    OVTEST_SKIP_MISSING("LibreOffice Calc is not installed here; tools/packages.sh installs it");
  ovtest::TempFolder folder{"ovrim-werkmap-lo"};
  struct Case {
    const char* name;
    WorkbookShape shape;
  } cases[] = {{"sjabloon.xltx", {}}, {"gedeeld.xltx", {.shared_strings = true}}};
  std::vector<fs::path> filled;
  for (const Case& c : cases) {
    write_zip(folder.path() / c.name, workbook_package(c.shape));
    filled.push_back(folder.path() / (fs::path(c.name).stem().string() + ".xlsx"));
    const TemplateResult result = fill_workbook_template(
        folder.path() / c.name, filled.back(),
        {{.row = 3, .column = 2, .value = 1250.0}, {.row = 5, .column = 2, .value = -250.0},
         {.row = 4, .column = 1, .value = std::string("Vlottende activa")}});
    ASSERT_TRUE(result.ok) << result.message;
  }
  const fs::path out = folder.path() / "opnieuw";
  fs::create_directory(out);
  ASSERT_EQ(ovtest::soffice_convert(filled, "xlsx", out, folder.path()), "");
  for (const fs::path& file : filled) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<XlsxSheet> sheets = read_xlsx(out / file.filename());
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].cell("B10")->value, "1000");
    EXPECT_EQ(sheets[0].cell("D10")->value, "winst");
    EXPECT_EQ(sheets[0].cell("A4")->value, "Vlottende activa");
    EXPECT_EQ(sheets[1].cell("A1")->value, "2000");
  }
}

// Set over the first cells of two shared formulas, the workbook still computes the cells that
// shared them: the spreadsheet program works out the formulas each took over.
TEST(WorkbookTemplateLibreOffice, CellsSharingAFormulaOfACellSetStillCompute) {
  if (!ovtest::have_soffice_calc())
    OVTEST_SKIP_MISSING("LibreOffice Calc is not installed here; tools/packages.sh installs it");
  ovtest::TempFolder folder{"ovrim-werkmap-lo"};
  // A1:A4 1 to 4; B1:B4 twice A; C1:C4 the running total of A.
  std::string rows;
  for (int r = 1; r <= 4; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
    rows += r == 1 ? "<c r=\"B1\"><f t=\"shared\" ref=\"B1:B4\" si=\"0\">A1*2</f><v>2</v></c>"
                     "<c r=\"C1\"><f t=\"shared\" ref=\"C1:C4\" si=\"1\">SUM($A$1:A1)</f><v>1</v></c>"
                   : "<c r=\"B" + n + "\"><f t=\"shared\" si=\"0\"/><v>0</v></c><c r=\"C" + n +
                         "\"><f t=\"shared\" si=\"1\"/><v>0</v></c>";
    rows += "</row>";
  }
  const fs::path source = folder.path() / "gedeeld.xlsx", filled = folder.path() / "gevuld.xlsx";
  write_zip(source, workbook_package_with_rows(rows));
  const TemplateResult result = fill_workbook_template(
      source, filled, {{.row = 1, .column = 2, .value = 100.0}, {.row = 1, .column = 3, .value = 7.0}});
  ASSERT_TRUE(result.ok) << result.message;
  const fs::path out = folder.path() / "opnieuw";
  fs::create_directory(out);
  ASSERT_EQ(ovtest::soffice_convert({filled}, "xlsx", out, folder.path()), "");
  const XlsxSheet sheet = read_xlsx(out / filled.filename())[0];
  for (const auto& [cell, value] : std::vector<std::pair<const char*, const char*>>{
           {"B1", "100"}, {"B2", "4"}, {"B3", "6"}, {"B4", "8"}, {"C1", "7"}, {"C2", "3"}, {"C3", "6"}, {"C4", "10"}}) {
    SCOPED_TRACE(cell);
    ASSERT_TRUE(sheet.cell(cell));
    EXPECT_EQ(sheet.cell(cell)->value, value);
  }
}

}  // namespace
}  // namespace rt::office
