#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_access.h"
#include "ovlogic/table_report.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "ovlogic/work_files.h"
#include "runtime/core/date.h"
#include "runtime/data/relation_manager.h"
#include "runtime/office/desktop_open.h"
#include "runtime/office/spreadsheet.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "tests/xlsx_reader.h"
#include "tests/recording_opener.h"

namespace ovlogic::testing {
namespace {

namespace fs = std::filesystem;
using namespace Ovlogic;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;


class Spreadsheet : public OvlogicTest {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    opener_ = std::make_shared<ovtest::RecordingOpener>();
    previous_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_);
    OvlogicTest::TearDown();
  }

  // The one sheet of the one workbook opened so far.
  XlsxSheet opened_sheet() {
    const auto opened = opener_->opened();
    EXPECT_EQ(opened.size(), 1u);
    if (opened.empty()) return {};
    auto sheets = read_xlsx(opened[0]);
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? XlsxSheet{} : sheets[0];
  }

  // The .xlsx files in the temporary folder.
  static int sheets_in_temp_folder() {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(GETTEMPFOLDER(), ec)) n += entry.path().extension() == ".xlsx";
    return n;
  }

  std::shared_ptr<ovtest::RecordingOpener> opener_;
  std::shared_ptr<rt::office::DocumentOpener> previous_;
};

const std::string too_long_message =
    "Werkblad: Het werkblad kan niet meer dan 1.048.576 rijen bevatten; er is geen bestand gemaakt.";

TEST_F(Spreadsheet, AReportsSheetHoldsTitlesInRowOneAndItsRowsBelowAndOpensAsATemporaryFile) {
  constexpr std::int32_t ole = 5;
  EXCELWERKBLAD(ole, 1, 1);
  EXCELKOLOM(ole, 1, "Code", 6, "@");
  EXCELKOLOM(ole, 2, "Naam", 40);
  EXCELKOLOM(ole, 3, "Bedrag", 15, "#.##0,00", "R");
  EXCELKOLOM(ole, 4, "Koers", 10, "#.##0,000000");
  int row = 1;
  for (auto [code, naam, bedrag, koers] :
       {std::tuple{"007", "Jansen", "1234.5", "1,123456"}, {"010", "=HYPERLINK(\"x\")", "0.00", "0"}}) {
    ++row;
    EXCELCEL(ole, row, 1, code);
    EXCELCEL(ole, row, 2, naam);
    EXCELCEL(ole, row, 3, bedrag, "D2");
    EXCELCEL(ole, row, 4, koers, "D6b");
  }
  EXCELCEL(ole, row + 1, 3, Formula("=SOM(C2:C" + std::to_string(row) + ")"));
  EXPECT_TRUE(opener_->opened().empty());  // nothing shows before the report finishes
  EXCELWERKBLAD(ole, 255);

  const auto opened = opener_->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].parent_path().string() + "/", GETTEMPFOLDER());
  EXPECT_EQ(opened[0].extension(), ".xlsx");
  EXPECT_EQ(count(userstmp_file()), 1);  // noted for the clean-up of temporary files

  const XlsxSheet s = opened_sheet();
  EXPECT_EQ(s.cell("A1")->value, "Code");
  EXPECT_EQ(s.cell("B1")->value, "Naam");
  EXPECT_EQ(s.cell("C1")->value, "Bedrag");
  EXPECT_GE(s.columns.at(2).width, 40);
  EXPECT_LT(s.columns.at(2).width, 41);
  EXPECT_EQ(s.cell("A2")->value, "007");  // text column: leading zeros stay
  EXPECT_EQ(s.cell("A2")->type, "s");
  EXPECT_EQ(s.cell("C2")->type, "n");
  EXPECT_EQ(std::stod(s.cell("C2")->value), 1234.5);
  EXPECT_EQ(s.cell("C2")->number_format, "#,##0.00");
  EXPECT_EQ(s.cell("C2")->align, "right");
  EXPECT_EQ(std::stod(s.cell("D2")->value), 1.123456);
  EXPECT_EQ(s.cell("D2")->number_format, "#,##0.000000");
  // A name that looks like a formula is a name.
  EXPECT_EQ(s.cell("B3")->type, "s");
  EXPECT_EQ(s.cell("B3")->value, "=HYPERLINK(\"x\")");
  EXPECT_TRUE(s.cell("B3")->formula.empty());
  EXPECT_EQ(std::stod(s.cell("C3")->value), 0);  // "D2": a zero is shown
  EXPECT_EQ(s.cell("D3"), nullptr);               // "D6b": a zero leaves the cell empty
  EXPECT_EQ(s.cell("C4")->formula, "SUM(C2:C3)");
}

TEST_F(Spreadsheet, FormatCodesDecideWhatACellHolds) {
  struct Case {
    const char* value;
    const char* format;
    const char* type;   // "" = no cell
    const char* shown;  // the text, or the number as the file holds it
    const char* number_format;
  };
  const std::string day = std::to_string(rt::make_date(2026, 12, 12));
  const Case cases[] = {
      {"12.5", "", "n", "12.5", "General"},        // plain numbers become numbers
      {"-3", "", "n", "-3", "General"},
      {"12,5", "", "n", "12.5", "General"},
      {"0.25", "", "n", "0.25", "General"},
      {"007", "", "s", "007", "General"},          // a leading zero is kept as text
      {"1234567890123456", "", "s", "1234567890123456", "General"},  // more digits than stay exact
      {"12-03-2026", "", "s", "12-03-2026", "General"},
      {"Jansen   ", "", "s", "Jansen", "General"},  // trailing blanks of the field do not count
      {"", "", "", "", ""},
      {"=1+1", "", "s", "=1+1", "General"},
      {"0012", "A", "s", "0012", "General"},
      {day.c_str(), "D", "n", "46368", "dd-mm-yyyy"},
      {"0", "D", "", "", ""},
      {"morgen", "D", "s", "morgen", "General"},
      {"1.234,56", "D2", "n", "1234.56", "0.00"},  // as a picture shows it
      {"1,234.56", "D2", "n", "1234.56", "0.00"},
      {"2.35", "D1", "n", "2.4", "0.0"},           // rounded half away from zero
      {"  17,50-", "D2", "n", "-17.5", "0.00"},
      {"0,00", "D2b", "", "", ""},
      {"0,004", "D2b", "", "", ""},                // zero once rounded
      {"n.v.t.", "D2", "s", "n.v.t.", "General"},
      {"5", "d3b", "n", "5", "0.000"},
      {"5", " d2B ", "n", "5", "0.00"},           // the code without regard to case or blanks
      {"5", "D2x", "s", "5", "General"},          // not a code of decimals: the text
      {"1.234.567,891", "D9", "n", "1234567.891", "0.000000000"},
      {"-123.456.789.012,345", "D3", "n", "-123456789012.345", "0.000"},  // all 15 digits
  };
  EXCELWERKBLAD(1, 1, 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXCELCEL(1, static_cast<std::int32_t>(i) + 2, 1, cases[i].value, cases[i].format);
  EXCELWERKBLAD(1, 255);

  const XlsxSheet s = opened_sheet();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto* cell = s.cell("A" + std::to_string(i + 2));
    if (*c.type == '\0') {
      EXPECT_EQ(cell, nullptr) << c.value << " " << c.format;
      continue;
    }
    ASSERT_NE(cell, nullptr) << c.value << " " << c.format;
    EXPECT_EQ(cell->type, c.type) << c.value << " " << c.format;
    if (cell->type == "n")
      EXPECT_EQ(std::stod(cell->value), std::stod(c.shown)) << c.value << " " << c.format;
    else
      EXPECT_EQ(cell->value, c.shown) << c.value << " " << c.format;
    EXPECT_EQ(cell->number_format, c.number_format) << c.value << " " << c.format;
  }
}

TEST_F(Spreadsheet, EachCallersNumberAndEachThreadHasASheetOfItsOwn) {
  EXCELWERKBLAD(5, 1, 1);
  EXCELWERKBLAD(6, 1, 1);
  EXCELCEL(5, 2, 1, "vijf");
  EXCELCEL(6, 2, 1, "zes");
  std::thread other([] {
    EXCELCEL(5, 2, 2, "ander");  // no workbook for 5 on this thread: nothing happens
    EXCELWERKBLAD(5, 255);
  });
  other.join();
  EXPECT_TRUE(opener_->opened().empty());

  EXCELWERKBLAD(6, 255);
  EXCELWERKBLAD(5, 255);
  const auto opened = opener_->opened();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0], opened[1]);
  const auto six = read_xlsx(opened[0]).at(0), five = read_xlsx(opened[1]).at(0);
  EXPECT_EQ(six.cell("A2")->value, "zes");
  EXPECT_EQ(six.cells.size(), 1u);
  EXPECT_EQ(five.cell("A2")->value, "vijf");
  EXPECT_EQ(five.cells.size(), 1u);
}

TEST_F(Spreadsheet, FinishingWithoutAStartedSheetOrWritingWithoutOneDoesNothing) {
  // An empty report starts no sheet, yet finishes it when its window closes.
  EXCELKOLOM(9, 1, "Code", 6, "@");
  EXCELCEL(9, 2, 1, "x");
  EXCELCEL(9, 3, 1, Formula("=SOM(A2:A2)"));
  EXCELWERKBLAD(9, 255);
  EXCELWERKBLAD(9, 255, 4);
  EXPECT_TRUE(opener_->opened().empty());
  EXPECT_TRUE(shown().empty());
  // The sheet is gone once finished: a second finish opens nothing more.
  EXCELWERKBLAD(9, 1, 1);
  EXCELCEL(9, 2, 1, "x");
  EXCELWERKBLAD(9, 255);
  EXCELWERKBLAD(9, 255);
  EXPECT_EQ(opener_->opened().size(), 1u);
}

TEST_F(Spreadsheet, HeadingRowsBoldCellsFilledAndDecimalColumnsAsNumbers) {
  EXCELWERKBLAD(4, 1, 1);
  // A column of "D2" holds numbers with two decimals, never a format of days.
  EXCELKOLOM(4, 1, "Kostprijs", 12, "D2", "R");
  EXCELKOLOM(4, 2, "Gewicht", 12, "D6b");
  EXCELRIJVET(4, 3);
  EXCELCEL(4, 3, 1, "Artikel", "A");
  EXCELCEL(4, 4, 1, "12,5");
  EXCELCELKLEUR(4, 4, 2, 6);   // yellow, on an empty cell
  EXCELCELKLEUR(4, 4, 1, 39);  // over a number
  EXCELCELKLEUR(4, 5, 1, 57);  // no such colour: nothing
  EXCELRIJVET(4, 4);           // after its cells were written
  EXCELWERKBLAD(4, 255);
  const XlsxSheet s = opened_sheet();
  EXPECT_EQ(s.columns.at(1).number_format, "0.00");
  EXPECT_EQ(s.columns.at(2).number_format, "0.000000");
  EXPECT_TRUE(s.cell("A3")->bold);
  EXPECT_FALSE(s.cell("A1")->value.empty());
  const struct {
    const char* ref;
    bool bold;
    const char* fill;
  } cells[] = {{"A4", true, "FFCC99FF"}, {"B4", true, "FFFFFF00"}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.ref);
    ASSERT_NE(s.cell(c.ref), nullptr);
    EXPECT_EQ(s.cell(c.ref)->bold, c.bold);
    EXPECT_EQ(s.cell(c.ref)->fill, c.fill);
  }
  EXPECT_EQ(s.cell("A4")->type, "n");
  EXPECT_EQ(s.cell("A5"), nullptr);
}

// A hidden column keeps its title, width and format; a column never defined is not made by
// hiding it.
TEST_F(Spreadsheet, AHiddenColumnKeepsItsDefinitionAndAnUndefinedOneStaysAway) {
  EXCELWERKBLAD(6, 1, 1);
  EXCELKOLOM(6, 1, "Artikel", 14, "@");
  EXCELKOLOM(6, 2, "Voorraad", 12, "#.##0,00");
  EXCELKOLOMVERBORGEN(6, 2);
  EXCELKOLOMVERBORGEN(6, 5);
  EXCELCEL(6, 2, 1, "BOUT");
  EXCELCEL(6, 2, 2, "12.5", "D2");
  EXCELWERKBLAD(6, 255);
  const XlsxSheet s = opened_sheet();
  ASSERT_EQ(s.columns.size(), 2u);
  EXPECT_FALSE(s.columns.at(1).hidden);
  EXPECT_TRUE(s.columns.at(2).hidden);
  EXPECT_EQ(s.columns.at(2).number_format, "#,##0.00");
  EXPECT_EQ(s.cell("B1")->value, "Voorraad");
  EXPECT_EQ(s.cell("B2")->type, "n");
}

// A sheet with a heading above its titles: the titles in row 2, bold, the columns' widths and
// formats as EXCELKOLOM gives them, and the heading cells over pairs of columns merged.
TEST_F(Spreadsheet, TitlesInAnyRowAndMergedHeadingsOverPairsOfColumns) {
  EXCELWERKBLAD(6, 1, 1);
  EXCELKOLOMRIJ(6, 2, 1, "Artikel", 14, "@");
  EXCELKOLOMRIJ(6, 2, 2, "EUR", 12, "#.##0,00", "R");
  EXCELKOLOMRIJ(6, 2, 3, "#", 12, {}, "C");
  EXCELCEL(6, 1, 2, "januari", "A");
  EXCELSAMENVOEGEN(6, 1, 2, 1, 3);
  EXCELSAMENVOEGEN(6, 1, 3, 1, 4);  // overlaps: nothing
  EXCELCEL(6, 3, 2, "12.50", "D2");
  EXCELWERKBLAD(6, 255);
  const XlsxSheet s = opened_sheet();
  EXPECT_EQ(s.cell("A1"), nullptr);
  ASSERT_NE(s.cell("A2"), nullptr);
  EXPECT_EQ(s.cell("A2")->value, "Artikel");
  EXPECT_TRUE(s.cell("A2")->bold);
  EXPECT_EQ(s.cell("B2")->value, "EUR");
  EXPECT_NEAR(s.columns.at(1).width, 14, 1);
  EXPECT_EQ(s.columns.at(2).number_format, "#,##0.00");
  EXPECT_EQ(s.columns.at(3).align, "center");
  EXPECT_EQ(s.cell("B3")->type, "n");
  EXPECT_EQ(s.merged, (std::vector<std::string>{"B1:C1"}));
}

TEST_F(Spreadsheet, StartingAgainFinishesTheSheetThatWasStillOpen) {
  EXCELWERKBLAD(3, 1, 1);
  EXCELCEL(3, 2, 1, "eerste");
  EXCELWERKBLAD(3, 1, 1);
  EXPECT_EQ(opener_->opened().size(), 1u);
  EXCELCEL(3, 2, 1, "tweede");
  EXCELWERKBLAD(3, 255);
  const auto opened = opener_->opened();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(read_xlsx(opened[0]).at(0).cell("A2")->value, "eerste");
  EXPECT_EQ(read_xlsx(opened[1]).at(0).cell("A2")->value, "tweede");
}

TEST_F(Spreadsheet, ASheetThatCannotBeOpenedIsKeptAndTheUserToldWhere) {
  opener_->answer = false;
  EXCELWERKBLAD(1, 1, 1);
  EXCELCEL(1, 2, 1, "bewaard");
  EXCELWERKBLAD(1, 255);
  const auto opened = opener_->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(read_xlsx(opened[0]).at(0).cell("A2")->value, "bewaard");
  const auto messages = shown();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Werkblad: Het werkblad is opgeslagen als " + opened[0].string() +
                             ", maar kon niet worden geopend.|Open het bestand zelf.");
}

TEST_F(Spreadsheet, ASheetPastItsLastRowIsToldOnceAndNeitherSavedNorOpened) {
  constexpr std::int32_t last = rt::office::Sheet::max_rows;
  // Each kind of write past the last row; after it nothing more is taken.
  const std::function<void(std::int32_t)> too_far[] = {
      [](std::int32_t ole) { EXCELCEL(ole, last + 1, 1, "te ver"); },
      [](std::int32_t ole) { EXCELCEL(ole, last + 1, 2, Formula("=SOM(B2:B3)")); },
      [](std::int32_t ole) { EXCELRIJVET(ole, last + 1); },
      [](std::int32_t ole) { EXCELCELKLEUR(ole, last + 1, 1, 6); },
  };
  for (std::size_t i = 0; i < std::size(too_far); ++i) {
    SCOPED_TRACE(i);
    EXCELWERKBLAD(7, 1, 1);
    EXCELKOLOM(7, 1, "Code", 6, "@");
    EXCELCEL(7, 2, 1, "001");
    too_far[i](7);
    for (std::int32_t row = 3; row < 6; ++row) EXCELCEL(7, row, 1, "daarna");
    EXPECT_TRUE(sheet_too_long(7));
    EXCELWERKBLAD(7, 255);
    EXPECT_EQ(shown(), std::vector<std::string>(i + 1, too_long_message)) << "once a sheet";
    EXPECT_FALSE(sheet_too_long(7)) << "finished";
  }
  EXPECT_TRUE(opener_->opened().empty());
  EXPECT_EQ(sheets_in_temp_folder(), 0);
  EXPECT_EQ(count(userstmp_file()), 0);

  // The last row itself is a row like any other.
  EXCELWERKBLAD(7, 1, 1);
  EXCELCEL(7, last, 1, "laatste");
  EXCELWERKBLAD(7, 255);
  EXPECT_EQ(opened_sheet().cell("A" + std::to_string(last))->value, "laatste");
  EXPECT_EQ(shown().size(), 4u) << "no message more";
}

TEST_F(Spreadsheet, AReportWithMoreRowsThanTheSheetHoldsStopsThereWithTheMessageAndOpensNothing) {
  for (int i = 1; i <= 10; ++i) {
    rt::FileManager& file = userstmp_file();
    const rt::OpenGuard use(file, ovlogic::use_reported);
    ASSERT_TRUE(use);
    UST.clear();
    UST.USERID = 1;
    UST.BESTAND = "blad" + std::to_string(i) + ".xlsx";
    ASSERT_EQ(file.try_insert(), rt::data::Status::Ok);
  }
  // A sheet of five rows: the titles and four records.
  const int previous_limit = set_sheet_row_limit(5);
  rt::RelationManager relate(userstmp_file());
  int rows_read = 0;
  TableReport d{.procedure = "ReportTijdelijk", .access = &userstmp_file(), .relate = &relate,
                .plural = "tijdelijke bestanden", .title = "Tijdelijke bestanden", .order = &UST.UserKey};
  d.columns.push_back({.title = "Bestand", .value = rt::ui::bind(UST.BESTAND), .width = 3000});
  d.sheet.push_back({.title = "Bestand", .width = 30, .value = [] { return UST.BESTAND.str(); }});
  d.on_row = [&rows_read] { ++rows_read; };
  run_report(d, rt::ui::output_sheet, nullptr);
  set_sheet_row_limit(previous_limit);

  EXPECT_EQ(rows_read, 5) << "the run stops at the first row too many";
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_EQ(shown(), std::vector<std::string>{"Werkblad: Het werkblad kan niet meer dan 5 rijen bevatten; er is geen "
                                              "bestand gemaakt."});
  EXPECT_TRUE(opener_->opened().empty());
  EXPECT_EQ(sheets_in_temp_folder(), 0);
  EXPECT_EQ(count(userstmp_file()), 10);
}

}  // namespace
}  // namespace ovlogic::testing
