// The minimum and maximum stock report through the headless driver, on both stores: which
// articles it lists with what exceedance, its options window with the kept output, the sheet
// with its cell types and the printed list.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/documents.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/tests/stock_report_world.h"
#include "ovtrade/stock/minmax.h"
#include "ovtrade/stock/mutation.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing::minmax {
namespace {

namespace fs = std::filesystem;
using orders::testing::day;
using ovlogic::testing::dec;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// The exceedance of a stock against its limits, the choice deciding which limits count.
TEST(MinMaxRule, StrictComparisonsAndTheMinimumFirst) {
  // One row of the rule: the choice, both limits, the stock, and the exact text expected back. An
  // empty optional means the article stays off the report.
  struct Case {
    const char* exceedance;
    std::int32_t minimum, maximum;
    const char* stock;
    std::optional<std::string> listed;
  };
  // Formats through the program's own conversion, so an expected shortage carries the same padding
  // and decimals as the rule's answer, whatever these are.
  const auto text = [](const char* d) { return Ovlogic::DECIMAALNAARSTRING(dec(d)); };
  // Builds the text of a surplus: the leading blanks go, a plus is put before the first digit and
  // the whole is aligned right in 11 positions. The formatted number may take at most 10 of them,
  // as the unsigned subtraction would wrap round for a longer one.
  const auto over = [&](const char* d) {
    const std::string difference = text(d);
    const std::string plus = "+" + std::string(rt::ltrim(difference));
    return std::string(11 - plus.size(), ' ') + plus;
  };
  const std::string over_ten = over("10");
  // A limit of 0 is no limit: with 0/0 even a stock of -3 is not listed. Stock equal to a limit is
  // not listed either, as 10 against minimum 10 shows. The last two rows have the minimum above
  // the maximum, so that 30 breaks both: "B" then answers with the shortage, 30 - 50 = -20, and
  // "X" with the surplus, 30 - 10 = +20.
  for (const Case& c : {Case{"M", 10, 0, "5", text("-5")},
                        Case{"B", 0, 50, "60", over_ten},
                        Case{"X", 0, 50, "60", over_ten},
                        Case{"B", 10, 0, "10", std::nullopt},
                        Case{"B", 0, 50, "50", std::nullopt},
                        Case{"X", 10, 50, "5", std::nullopt},
                        Case{"B", 10, 50, "5", text("-5")},
                        Case{"B", 0, 0, "-3", std::nullopt},
                        Case{"M", 0, 50, "60", std::nullopt},
                        Case{"B", 50, 10, "30", text("-20")},
                        Case{"X", 50, 10, "30", over("20")}}) {
    SCOPED_TRACE(std::string(c.exceedance) + " " + std::to_string(c.minimum) + "/" + std::to_string(c.maximum) + " " +
                 c.stock);
    const auto got = minmax_exceedance(c.exceedance, c.minimum, c.maximum, dec(c.stock));
    EXPECT_EQ(got, c.listed);
  }
  // These two check the helper that made the expected texts: the full width is used and the number
  // ends in the last position, with no blanks after it.
  EXPECT_EQ(over_ten.size(), 11u);
  EXPECT_EQ(over_ten.back(), '0');
}

TEST(MinMaxRule, TheStockEachBasisCompares) {
  // With 20, 15 and 30 each basis gives another figure: "T" takes the first as it is, "B"
  // subtracts the second, 20 - 15 = 5, and "E" adds the third to that, 5 + 30 = 35. An empty basis
  // counts as "T".
  for (const auto& [basis, expected] : {std::pair<const char*, const char*>{"T", "20"}, {"B", "5"}, {"E", "35"}, {"", "20"}})
    EXPECT_EQ(minmax_stock(basis, dec("20"), dec("15"), dec("30")), dec(expected)) << basis;
}

// The world's bolts and drill beside four articles of their own, stock on the world's first
// warehouse and a second one, so that the figures are over all warehouses.
constexpr const char* low = "LAAG";      // minimum 10, stock 3 + 2
constexpr const char* high = "HOOG";     // maximum 50, stock 40 + 20
constexpr const char* exact = "PRECIES"; // minimum 10, maximum 50, stock 10
constexpr const char* free_ = "VRIJ";    // no limits, stock 0
constexpr const char* fertiliser = "MEST";  // group 20, minimum 8, stock 7

class MinMax : public StockReportTest {
protected:
  void SetUp() override {
    StockReportTest::SetUp();
    // A skip in the base's SetUp returns from that function only, so this one has to stop by
    // itself.
    if (IsSkipped()) return;
    // Nothing below is written when this holds, so the tests then rely on the same articles,
    // limits and quantities being in the store already.
    if (copied()) return;
    article_group(20, "Meststoffen");
    for (const char* code : {low, high, exact, free_, fertiliser}) article(code, true, "1", 0);
    // The descriptions sort differently from the codes, so the two orders can be told apart: by
    // code HOOG, LAAG, MEST, by description Aa hoog, Kalk, Zz laag.
    for (const auto& [code, description, minimum, maximum, group] :
         {std::tuple<const char*, const char*, int, int, int>{low, "Zz laag", 10, 0, 10},
          {high, "Aa hoog", 0, 50, 10},
          {exact, "Precies", 10, 50, 10},
          {free_, "Vrij", 0, 0, 10},
          {fertiliser, "Kalk", 8, 0, 20}}) {
      ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
      ART.clear();
      ART.CODE = code;
      // The fetch has to come before the assignments, as it fills ART with the stored record. The
      // update then changes these four fields and keeps the others.
      ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), rt::data::Status::Ok);
      ART.OMSCHRIJVING = description;
      ART.MINIMUMVOORRAAD = minimum;
      ART.MAXIMUMVOORRAAD = maximum;
      ART.GROEP = group;
      ASSERT_EQ(Access::ARTIKEL->try_update(), rt::data::Status::Ok);
      Access::ARTIKEL->close();
    }
    ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::VOORRAAD->open(), rt::Severity::Benign);
    // Neither warehouse of HOOG passes its maximum of 50 alone; only the sum 40 + 20 = 60 does. A
    // report that looked at one warehouse would miss it. VRIJ gets no line at all.
    for (const auto& [code, warehouse, quantity] :
         {std::tuple<const char*, std::uint8_t, const char*>{low, 1, "3"}, {low, 2, "2"}, {high, 1, "40"},
          {high, 2, "20"}, {exact, 1, "10"}, {fertiliser, 1, "7"}})
      ASSERT_EQ(add_mutation_line(code, "Beginvoorraad", dec(quantity), warehouse, day(2026, 1, 1)), LineWrite::Ok);
    Access::VOORRAAD->close();
    Access::REGEL->close();
  }

  // The run is captured by value because callers pass a temporary while the report runs on its own
  // thread. The output is captured as a bare pointer, so it must outlive the run, as a string
  // literal does.
  static auto report(rt::ui::testing::Driver& driver, const MinMaxRun& r, const char* output) {
    return on_thread(driver, "ReportMinMax", [r, output] {
      ReportMinMax(r.group, r.exceedance, r.basis, r.order, output);
    });
  }

  static auto options(rt::ui::testing::Driver& driver) {
    return on_thread(driver, "PresetMinMax", [] { PresetMinMax(); });
  }


};

// A cell that is absent and one that is empty both give an empty text, so callers need no null
// check.
std::string cell_text(const XlsxSheet& sheet, const std::string& ref) {
  const auto* c = sheet.cell(ref);
  return c == nullptr ? std::string() : c->value;
}

// Articles start in row 4, below the title, a blank row and the headings. Reading stops at the
// first empty cell in column A.
std::vector<std::string> codes(const XlsxSheet& sheet) {
  std::vector<std::string> out;
  for (int row = 4; !cell_text(sheet, "A" + std::to_string(row)).empty(); ++row)
    out.push_back(cell_text(sheet, "A" + std::to_string(row)));
  return out;
}

// The articles each choice lists, in its order, with the figures as numbers over all
// warehouses and the codes as text.
TEST_P(MinMax, TheSheetListsTheExceedancesOfTheChoice) {
  struct Case {
    const char* exceedance;
    const char* order;
    // Group 0 sets no restriction: the first case lists articles of both group 10 and group 20.
    std::int16_t group;
    std::vector<std::string> codes;
  };
  for (const Case& c : {Case{"B", "C", 0, {high, low, fertiliser}},
                        Case{"B", "O", 0, {high, fertiliser, low}},
                        Case{"M", "C", 0, {low, fertiliser}},
                        Case{"X", "C", 0, {high}},
                        Case{"B", "C", 20, {fertiliser}}}) {
    SCOPED_TRACE(std::string(c.exceedance) + c.order + std::to_string(c.group));
    rt::ui::testing::Driver driver;
    auto run = report(driver, {.group = c.group, .exceedance = c.exceedance, .basis = "T", .order = c.order}, "E");
    // Waits for the report to end, so that the sheet is complete before it is read.
    run.result();
    const XlsxSheet sheet = last_sheet();
    EXPECT_EQ(codes(sheet), c.codes);
    EXPECT_EQ(cell_text(sheet, "A1"), "Overschrijding minimum-/maximumvoorraad");
    EXPECT_TRUE(sheet.cell("A1")->bold);
    std::vector<std::string> titles;
    for (const char* ref : {"A3", "B3", "C3", "D3", "E3", "F3"}) titles.push_back(cell_text(sheet, ref));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Artikel", "Omschrijving", "Minimum", "Maximum", "Voorraad", "Overschrijding"}));
    EXPECT_TRUE(sheet.cell("A3")->bold);
    EXPECT_EQ(cell_text(sheet, "A2"), "");
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      const std::string r = std::to_string(i + 4);
      // In a workbook the cell type "n" marks a number.
      EXPECT_NE(sheet.cell("A" + r)->type, "n") << "a code is text";
      for (const char* column : {"C", "D", "E", "F"}) EXPECT_EQ(sheet.cell(column + r)->type, "n") << column << r;
      if (c.codes[i] == std::string(high)) {
        EXPECT_EQ(std::stod(cell_text(sheet, "E" + r)), 60.0);
        // The sheet holds the exceedance as a signed number, 60 - 50 = 10 here and 5 - 10 = -5
        // below, where the rule's text has a plus.
        EXPECT_EQ(std::stod(cell_text(sheet, "F" + r)), 10.0);
      }
      if (c.codes[i] == std::string(low)) {
        EXPECT_EQ(std::stod(cell_text(sheet, "E" + r)), 5.0);
        EXPECT_EQ(std::stod(cell_text(sheet, "F" + r)), -5.0);
      }
    }
  }
}

// The options window offers its choices, runs the report with them and opens again with the
// output kept.
TEST_P(MinMax, TheOptionsWindowRunsTheReportAndKeepsItsOutput) {
  rt::ui::testing::Driver driver;
  {
    auto run = options(driver);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afdrukken voorraad overschrijding");
    EXPECT_EQ(s.value("?LOC:Overschrijding"), "B");
    EXPECT_EQ(s.value("?LOC:Basis"), "T");
    EXPECT_EQ(s.value("?LOC:Sortering"), "C");
    EXPECT_EQ(s.value("?Uitvoer"), "P");
    EXPECT_FALSE(s.enabled("?LOC:Groep"));
    // Choosing goes by the text the list shows, while value() gives the code behind it: "Excel"
    // here reads back as "E" below.
    s.choose("?LOC:Overschrijding", "Minimum");
    s.choose("?LOC:Basis", "Beschikbaar");
    s.choose("?Uitvoer", "Excel");
    s.press("?OK");
    run.result();
  }
  EXPECT_EQ(codes(last_sheet()), (std::vector<std::string>{low, fertiliser}));
  // The empty default makes a missing entry fail the comparison.
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "VoorraadMinMax", ""), "E");
  auto again = options(driver);
  Screen s = again.screen();
  EXPECT_EQ(s.value("?Uitvoer"), "E");
  s.press("?Annuleren");
  again.result();
  EXPECT_TRUE(opener_->opened().empty());
}

// Printed for one group: the heading with the choice and the group, the article's line; a
// choice that lists nothing prints nothing and says so.
TEST_P(MinMax, ThePrintedReportAndAChoiceWithoutExceedances) {
  const fs::path file = folder_ / "minmax.pdf";
  {
    // Declared before the driver, so it is destroyed after it. The block closes both before the
    // PDF is read.
    const ovcodes::testing::PdfFrontEnd front_end(file);
    rt::ui::testing::Driver driver;
    auto run = report(driver, {.group = 20, .exceedance = "B", .basis = "T", .order = "C"}, "P");
    // The report stands in its preview until this is done, so it comes before waiting for the
    // result.
    ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Overschrijding voorraad");
    run.result();
  }
  const std::string text = ovcodes::testing::pdf_text(file);
  // Both "Toon" lines are expected because choice "B" covers both limits.
  for (const char* expected : {"Overschrijding voorraad", "Toon overschrijding minimumvoorraad",
                               "Toon overschrijding maximumvoorraad", "Groep: 20 Meststoffen", "Artikel", "Omschrijving",
                               "Minimum", "Maximum", "Voorraad", "Overschrijding", "MEST", "Kalk", "blad: 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  for (const char* absent : {"LAAG", "HOOG", "PRECIES"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;

  // MEST, the only article set up in group 20, has no maximum, so choice "X" finds nothing there.
  // Either output then gives a message and hands no file to the opener.
  for (const char* output : {"P", "E"}) {
    SCOPED_TRACE(output);
    rt::ui::testing::Driver driver;
    auto run = report(driver, {.group = 20, .exceedance = "X", .basis = "T", .order = "C"}, output);
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.caption(), "Geen items");
    box.answer(rt::MessageAnswer::Ok);
    run.result();
  }
  EXPECT_TRUE(opener_->opened().empty());
}

// The parameter picks the store, and the lambda turns it into the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, MinMax, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing::minmax
