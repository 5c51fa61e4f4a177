// The spreadsheets of the shipping methods and the warehouses: titles in row 1, a row per
// record from row 2, with the names of the joined VAT code and account, not their numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/trade_stock_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/trade/magazijn.h"
#include "ovcodes/trade/verzendwijze.h"
#include "runtime/office/desktop_open.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {
namespace {

namespace fs = std::filesystem;

// Runs a report with output "E", reads back the workbook it hands to the document opener and
// compares the cells with literal tables. SetUp points the user folder below the test's own folder
// and installs files_ as the opener, so that sheet() can learn the path of the workbook. TearDown
// puts back the previous opener and empties the user folder. Each test stores its records before
// it calls sheet(), whose result includes the title row.
class TradeStockSheets : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    previous_ = rt::office::set_document_opener(files_);
  }
  void TearDown() override {
    CodeTableTest::TearDown();
    rt::office::set_document_opener(previous_);
    GLO::USERMAP = "";
  }

  // The cells of the one sheet `report` made with output "E", row by row from A1.
  std::vector<std::vector<std::string>> sheet(void (*report)(std::string_view), int columns) {
    auto run = driver_->start("Report", [report] {
      report("E");
      return int{GLOBALRESPONSE};
    });
    EXPECT_EQ(run.result(), 1);
    const std::vector<fs::path> opened = files_->opened();
    EXPECT_EQ(opened.size(), 1u);
    std::vector<std::vector<std::string>> rows;
    // EXPECT_EQ does not leave the function, so an empty list has to be caught here, before back()
    // is called on it.
    if (opened.empty()) return rows;
    const auto sheets = rt::office::testing::read_xlsx(opened.back());
    // The number of rows is not known beforehand: reading stops at the first row that has no cell
    // in any of the columns. A row whose cells exist but are blank does not stop it.
    for (int r = 1;; ++r) {
      std::vector<std::string> row;
      bool any = false;
      for (int c = 0; c < columns; ++c) {
        // Column index 3 in row 2 gives "D2". The single letter limits `columns` to 26.
        const auto* cell = sheets.at(0).cell(std::string(1, static_cast<char>('A' + c)) + std::to_string(r));
        // A missing cell and an empty one both come back as "", so the expected tables do not tell
        // them apart.
        row.push_back(cell != nullptr ? cell->value : "");
        any = any || cell != nullptr;
      }
      if (!any) break;
      rows.push_back(row);
    }
    return rows;
  }

  std::shared_ptr<KeptFiles> files_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_;
};

TEST_F(TradeStockSheets, ShippingMethodsShowTheirVatCodesAndAccountsByName) {
  store_vat(1, "V", "BTW hoog");
  store_account(8300, "W", "Verzendkosten");
  insert(Access::VERZENDWIJZE, [] {
    VZW.NUMMER = 1;
    VZW.OMSCHRIJVING = "Pakket";
    VZW.VERZENDKOSTEN = rt::Decimal::from_scaled(1250, 2);
    VZW.VERZENDKOSTENVERVALLEN = rt::Decimal::from_scaled(25000, 2);
    VZW.BTWCODE = 1;
    VZW.REKENING = 8300;
  });
  store_method(2, "Afhalen");
  // The amounts come back without trailing zeros: 1250 with two decimals is stored as 12.50 and
  // read as "12.5", 25000 as "250".
  EXPECT_EQ(sheet(ReportVerzendwijze, 6),
            (std::vector<std::vector<std::string>>{
                {"Code", "Omschrijving", "Verzendkosten", "Vervallen boven", "BTW", "Grootboekrekening"},
                {"1", "Pakket", "12.5", "250", "BTW hoog", "Verzendkosten"},
                {"2", "Afhalen", "", "", "", ""}}));  // "D2b": blank when 0
}

TEST_F(TradeStockSheets, WarehousesSayJaOrNeeForRegularStock) {
  store_warehouse(1, "Hoofdmagazijn");
  // REGULIER is set to 0 here to get "Nee"; the warehouse made by the helper above has to give
  // "Ja".
  insert(Access::MAGAZIJN, [] {
    MAG.NUMMER = 2;
    MAG.NAAM = "Consignatie";
    MAG.REGULIER = 0;
  });
  EXPECT_EQ(sheet(ReportMagazijn, 3), (std::vector<std::vector<std::string>>{
                                          {"Nummer", "Naam", "Regulier"},
                                          {"1", "Hoofdmagazijn", "Ja"},
                                          {"2", "Consignatie", "Nee"}}));
}

}  // namespace
}  // namespace ovcodes::testing
