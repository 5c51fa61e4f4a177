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

}  // namespace
}  // namespace rt::office
