// The currencies' report: exported to a sheet and saved as PDF from the preview, each read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/tests/ledger_world.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "runtime/office/desktop_open.h"
#include "runtime/qt/application.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::ui::testing::Screen;

// Prints the currencies in two ways, to an Excel sheet and to a PDF saved from the preview, and
// reads each result back. preset() starts the print dialog on another thread, and the test chooses
// the output there and waits for the response. SetUp fills the ledger world, sets the user folder
// and the administration's name, and installs opener_, from which the sheet test takes the path of
// the workbook. TearDown restores the opener and empties both globals.
class ValutaReportTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    build_ledger_world();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINNAME = "Handelmaatschappij Jansen";
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    CodeTableTest::TearDown();
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINNAME = "";
  }
  rt::ui::testing::Run<int> preset() {
    return driver_->start("PresetValuta", [] {
      GLOBALREQUEST = 0;
      PresetValuta();
      return int{GLOBALRESPONSE};
    });
  }

  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(ValutaReportTest, TheSheetHoldsTitlesAndEveryCurrencyWithItsRateAsANumber) {
  auto run = preset();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken valutasoorten");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  ASSERT_EQ(opener_->opened().size(), 1u);
  const auto sheets = rt::office::testing::read_xlsx(opener_->opened()[0]);
  ASSERT_EQ(sheets.size(), 1u);
  const auto& sheet = sheets[0];
  // Four rows are read where three are expected; the row of "-" shows that nothing follows the
  // last currency.
  const std::vector<std::vector<std::string>> rows = sheet_cells(sheet, 4, 4);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Code", "Naam", "Munt", "Koers"},
                      {"EUR", "Euro", "\u20ac", "1"},
                      {"USD", "Amerikaanse dollar", "$", "0.9"},
                      {"-", "-", "-", "-"},
                  }));
  // Type "n" is a numeric cell, so the rate can be calculated with, while format "@" marks the
  // code as text.
  EXPECT_EQ(sheet.cell("D3")->type, "n");
  EXPECT_EQ(sheet.cell("A2")->number_format, "@");
  const std::vector<double> widths = {6, 30, 6, 8};
  for (int c = 1; c <= 4; ++c) {
    ASSERT_TRUE(sheet.columns.count(c));
    // Each width may exceed its nominal value by less than 1: the name column must be at least 30
    // and below 31. The sheet counts columns from 1, the vector from 0.
    EXPECT_GE(sheet.columns.at(c).width, widths[static_cast<std::size_t>(c - 1)]) << c;
    EXPECT_LT(sheet.columns.at(c).width, widths[static_cast<std::size_t>(c - 1)] + 1) << c;
  }
}

TEST_F(ValutaReportTest, APdfSavedFromThePreviewReadsBackWithTheRates) {
  const fs::path file = folder_ / "valuta.pdf";
  {
    // The block ends the front end's life before the file is examined.
    const PdfFrontEnd front_end(file);
    auto run = preset();
    // The output is left at its initial choice, which leads to the preview.
    run.screen().press("?OK");
    save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Valutasoorten");
    EXPECT_EQ(run.result(), 1);
  }
  ASSERT_TRUE(fs::exists(file));
  // 2>&1 adds the tool's own error messages to the text, so a failed conversion shows up in the
  // failure output below.
  const std::string text = output_of("pdftotext -layout '" + file.string() + "' - 2>&1");
  // On paper the rate has six decimals and a comma, "0,900000", where the sheet holds 0.9. Just
  // the presence of each text is checked, not its place.
  for (const char* expected : {"Valutasoorten", "Code", "Naam", "Munt", "Koers", "Amerikaanse dollar", "0,900000",
                               "1,000000", "Handelmaatschappij Jansen"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

}  // namespace
}  // namespace ovcodes::testing
