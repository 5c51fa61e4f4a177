// The print of one product's composition: the warehouse prices and their total only when
// asked, the extended description under its line, and the sheet with its bold heading rows,
// number cells and a total that is a formula over them; no lines, no sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovmaster/articles/product_report.h"
#include "ovmaster/tests/product_world.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/wait.h"
#include "tests/xlsx_reader.h"

namespace ovmaster::testing {
namespace {

namespace report = rt::report;
using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using rt::Decimal;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;


// Builds two products, one with lines and one without, and compares the printed composition with
// the sheet made from the same records. Printing goes through the inherited printed() helper; the
// sheet's path is caught by the kept opener and the file is read back from there. The same
// expectations run a second time on the data server, chosen by a flag that a derived fixture sets
// in its constructor. SetUp swaps in the opener and the devices, and TearDown puts the earlier
// ones back.
class ProductReportTest : public ProductWorldTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    // The switch to the data server needs the base fixture in place. When it does not succeed,
    // GTEST_SKIP returns from SetUp here and the test body is not run.
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
    previous_opener_ = rt::office::set_document_opener(opener_);
    previous_devices_ = report::set_devices(devices_);
  }
  void TearDown() override {
    RelationTest::TearDown();
    report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::AANGEVERNAAM = "";
  }

  // P1: 3 of K1 at 12.50 per 100 (0.38), 3 of K2 at 4.00 per 0, i.e. 1 (12.00), whose extended
  // description prints; P2 has no lines.
  void world() {
    world_articles({{"P1", "Mengvoer start", "0", "1"}, {"P2", "Leeg", "0", "1"}, {"K1", "Tarwe", "12.50", "100"},
              {"K2", "Mais", "4.00", "0", 0, 0, 1}});
    world_lines({{"P1", "K1", 1, "3"}, {"P1", "K2", 2, "3"}});
  }

  std::vector<std::string> printed(std::uint8_t prices) {
    return ProductWorldTest::printed("ReportProduct", "Productsamenstelling",
                                     [prices] { ReportProduct("P1", "Mengvoer start", prices); });
  }

  // The sheet, written on a thread as ExcelProduct is.
  std::vector<XlsxSheet> sheet(const char* product, const char* prices) {
    // The lambda holds bare pointers to the texts. That works because the callers pass literals
    // and the result is awaited before this function returns.
    auto run = driver_->start("ExcelProduct", [product, prices] {
      ExcelProduct(product, "Mengvoer start", prices);
      return 0;
    });
    run.result();
    std::vector<XlsxSheet> sheets;
    // With no file opened the loop does not run and the list stays empty, which is how a product
    // without lines is recognised. Clearing the opener afterwards keeps this file out of the next
    // call.
    for (const auto& file : opener_->opened()) sheets = read_xlsx(file);
    opener_->clear();
    return sheets;
  }

  void expect_print_and_sheet() {
    world();
    std::vector<std::string> page = printed(1);
    auto head = std::find(page.begin(), page.end(), "Artikel");
    ASSERT_NE(head, page.end());
    // The search stops at the column heads, so the product's title must stand above them; finding
    // it lower down would not count.
    EXPECT_NE(std::find(page.begin(), head, "Product: P1  Mengvoer start"), head);
    // The last two texts of the page are left out. The total is that of the rounded shares: 3 x
    // 12.50 / 100 = 0.375 becomes 0.38, and with 12.00 that makes 12.38.
    EXPECT_EQ(std::vector<std::string>(head, page.end() - 2),
              (std::vector<std::string>{"Artikel", "Omschrijving", "Aantal", "Magazijnprijs",  //
                                        "K1", "Tarwe", "3", "0,38",                             //
                                        "K2", "Mais", "3", "12,00", "Gebroken, gedroogd",       //
                                        "Totaal:", "12,38"}));

    page = printed(0);
    for (const char* absent : {"Magazijnprijs", "Totaal:", "0,38", "12,38"})
      EXPECT_EQ(std::find(page.begin(), page.end(), absent), page.end()) << absent;

    const std::vector<XlsxSheet> sheets = sheet("P1", "1");
    ASSERT_EQ(sheets.size(), 1u);
    const XlsxSheet& s = sheets[0];
    // The rows run: 1 the product, 3 the heads, 4 and 5 the two lines, 6 the extended description
    // of K2, and 7 the total.
    const struct {
      const char *ref, *value;
      bool bold;
    } cells[] = {
        {"A1", "P1", true},     {"B1", "Mengvoer start", true}, {"A3", "Artikel", true},
        {"D3", "Magazijnprijs", true}, {"A4", "K1", false},    {"B5", "Mais", false},
        {"B6", "Gebroken, gedroogd", false}, {"C7", "Totaal", false},
    };
    for (const auto& c : cells) {
      SCOPED_TRACE(c.ref);
      ASSERT_NE(s.cell(c.ref), nullptr);
      EXPECT_EQ(s.cell(c.ref)->value, c.value);
      EXPECT_EQ(s.cell(c.ref)->bold, c.bold);
    }
    // Shares and quantities are numbers the total adds up.
    ASSERT_NE(s.cell("D4"), nullptr);
    EXPECT_EQ(s.cell("D4")->type, "n");
    // The cell holds the rounded share, not 0.375, so the formula adds the same amounts as the
    // printed total.
    EXPECT_DOUBLE_EQ(std::stod(s.cell("D4")->value), 0.38);
    EXPECT_EQ(s.cell("D4")->number_format, "#,##0.00");
    EXPECT_EQ(s.cell("C4")->type, "n");
    ASSERT_NE(s.cell("D7"), nullptr);
    // The range also takes in row 6, which holds the description; SUM passes over empty and text
    // cells.
    EXPECT_EQ(s.cell("D7")->formula, "SUM(D4:D6)");
    EXPECT_NEAR(s.columns.at(2).width, 30, 1);

    const std::vector<XlsxSheet> plain = sheet("P1", "0");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].cell("D3"), nullptr);
    EXPECT_EQ(plain[0].cell("D4"), nullptr);
    // Without prices the word "Totaal" goes too, not just the amounts in column D.
    EXPECT_EQ(plain[0].cell("C7"), nullptr);

    EXPECT_TRUE(sheet("P2", "1").empty()) << "no lines, no file";
  }

  bool on_data_server_ = false;
  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<report::Devices> previous_devices_;
};

TEST_F(ProductReportTest, PrintAndSheetShowPricesAndTotalOnlyWhenAsked) { expect_print_and_sheet(); }

class ProductReportOnDataServer : public ProductReportTest {
protected:
  ProductReportOnDataServer() { on_data_server_ = true; }
};

TEST_F(ProductReportOnDataServer, PrintAndSheetShowPricesAndTotalOnlyWhenAsked) { expect_print_and_sheet(); }

TEST_F(ProductReportTest, TheOptionsWindowSendsThePrinterOrTheSheet) {
  world();
  auto run = driver_->start("PresetProduct", [] {
    PresetProduct("P1", "Mengvoer start", 1);
    return int{GLOBALRESPONSE};
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken productsamenstelling");
  EXPECT_FALSE(s.hidden("?PrinterPicture"));
  s.choose("?Uitvoer", "Excel");
  // The picture follows the choice at once, before OK is pressed.
  EXPECT_TRUE(s.hidden("?PrinterPicture"));
  EXPECT_FALSE(s.hidden("?ExcelPicture"));
  s.press("?OK");
  // The window's result can be back before the sheet is written, so it says nothing yet about the
  // file.
  EXPECT_EQ(run.result(), 1);
  // The sheet is written on a thread of its own.
  ASSERT_TRUE(ovtest::eventually([&] { return !opener_->opened().empty(); }));
  ASSERT_EQ(opener_->opened().size(), 1u);
  EXPECT_EQ(read_xlsx(opener_->opened()[0]).at(0).cell("A1")->value, "P1");
}

}  // namespace
}  // namespace ovmaster::testing
