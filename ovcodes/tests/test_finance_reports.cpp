// The journals' and VAT codes' print options windows and reports, read back from the
// spreadsheet and the PDF file they make.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovcodes/finance/btw.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "runtime/office/desktop_open.h"
#include "runtime/qt/application.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Cells = std::vector<std::vector<std::string>>;

// Fixture for reports that leave the program as files. A test seeds the tables and then either
// exports through the options window and reads the opened sheet with cells(), or prints through
// the Qt devices and reads the PDF text back. The document opener and three GLO values are shared
// by the whole process, so SetUp sets them and TearDown puts the opener back and empties the
// values.
class FinanceReportTest : public FinanceTest {
protected:
  void SetUp() override {
    FinanceTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::USERNAME = "Jan Jansen";
    GLO::ADMINNAME = "Handelmaatschappij Jansen";
    // From here on a finished sheet is handed to opener_, where cells() finds it, and not to the
    // desktop. The opener that was in place is kept for TearDown.
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    FinanceTest::TearDown();
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::USERNAME = "";
    GLO::ADMINNAME = "";
  }

  // The rows are chosen for their gaps. Journal 3 carries a final 1 and is the one expected to be
  // absent from the reports; journal 7 has no contra account; VAT codes 2 and 3 have no ledger
  // account. The account numbers used by the others must be among those stored first.
  void seed() {
    accounts({{1000, "Kas"}, {1100, "ABN AMRO"}, {1500, "Af te dragen BTW hoog"}});
    journals({{1, "Kasboek", "K", 1000},
              {2, "Bank zakelijk", "B", 1100, "417164300", "NL91ABNA0417164300"},
              {3, "Oude bank", "B", 1100, "", "", 1},
              {7, "Inkoopboek", "I"}});
    vat_codes({{1, "Hoog", "V", "21", 1500}, {2, "Verlegd", "I", "0", 0, 1}, {3, "Laag", "I", "9.5"}});
  }

  // The options window of `preset` ("Afdrukken ..."), with its output chosen and "OK".
  void export_through(const char* name, void (*preset)(), const char* caption) {
    // Runs the window with request 0, and "OK" must end it in response 1. Waiting for the result
    // before returning means the export has finished when the caller goes on to cells().
    auto options = run(name, preset, 0);
    Screen s = options.screen();
    EXPECT_EQ(s.caption(), caption);
    s.choose("?Uitvoer", "Excel");
    s.press("?OK");
    EXPECT_EQ(options.result(), 1);
  }
  // The cells of the one sheet opened, rows 1 to `rows`, columns A to `last`: "-" for none, a
  // number after "#" (account numbers in the ledger's picture stay text).
  Cells cells(int rows, char last) {
    const std::vector<fs::path> opened = opener_->opened();
    // EXPECT does not leave the function, so the separate test for empty is what keeps back() and
    // sheets[0] from being used on an empty vector. The caller then fails on its own comparison
    // with {}.
    EXPECT_EQ(opened.size(), 1u);
    if (opened.empty()) return {};
    const std::vector<XlsxSheet> sheets = read_xlsx(opened.back());
    EXPECT_EQ(sheets.size(), 1u);
    if (sheets.empty()) return {};
    Cells out;
    // Rows are numbered from 1 as in the sheet, and row 1 holds the headings. Asking for one row
    // more than expected proves that nothing follows, as the journals' test does with its fifth
    // row.
    for (int row = 1; row <= rows; ++row) {
      std::vector<std::string> line;
      for (char column = 'A'; column <= last; ++column) {
        // Builds the cell's address from the column letter and the row number, for example "B" and
        // 3 give "B3".
        const auto* cell = sheets[0].cell(std::string(1, column) + std::to_string(row));
        // The "#" keeps a number apart from text with the same digits: a numeric 1500 reads
        // "#1500", while an account written as text reads "001000". A cell that is not there reads
        // "-".
        line.push_back(cell == nullptr ? "-" : cell->type == "n" ? "#" + cell->value : cell->value);
      }
      out.push_back(line);
    }
    return out;
  }
  // The report printed through the Qt front end's devices and saved as PDF from the preview.
  std::string printed(const char* name, void (*preset)(), const char* preview_caption) {
    const fs::path file = folder_ / (std::string(name) + ".pdf");
    {
      // The front end lives for this block alone. The options run is declared after it and so is
      // destroyed first, and both are gone before the file is read below.
      const PdfFrontEnd front_end(file);
      auto options = run(name, preset, 0);
      options.screen().press("?OK");
      // The preview is saved before the result is asked for; result() waits for the options
      // window's procedure to end.
      save_preview_as_pdf(*driver_, preview_caption);
      EXPECT_EQ(options.result(), 1);
    }
    EXPECT_TRUE(fs::exists(file));
    return pdf_text(file);
  }

  // Created with the fixture object, so it is there when SetUp hands it over, and each test starts
  // with no opened documents.
  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(FinanceReportTest, TheJournalsInUseGoIntoTheSheetWithTheirKindAndContraAccount) {
  seed();
  export_through("PresetDagboek", PresetDagboek, "Afdrukken dagboeken");
  // Journal 3 is missing, so 7 follows 2 directly. The contra account is text of six digits, and
  // an absent account leaves its number and name cells out altogether. The last row of dashes
  // shows that the sheet ends after three journals.
  EXPECT_EQ(cells(5, 'F'), (Cells{
                               {"Dagboek", "Naam", "Soort", "T-rekening", "Naam", "IBAN"},
                               {"#1", "Kasboek", "Kas", "001000", "Kas", "-"},
                               {"#2", "Bank zakelijk", "Bank", "001100", "ABN AMRO", "NL91ABNA0417164300"},
                               {"#7", "Inkoopboek", "Inkoop", "-", "-", "-"},
                               {"-", "-", "-", "-", "-", "-"},
                           }));
}

TEST_F(FinanceReportTest, TheVatCodesGoIntoTheSheetWithTheirAccountOnlyWhereTheyHaveOne) {
  seed();
  export_through("PresetBtw", PresetBtw, "Afdrukken BTW-codes");
  // Unlike in the journals' sheet, the account is a number here: "#1500", not "001500".
  // Percentages are plain numbers without a fixed count of decimals, so 9.5 reads "#9.5" where the
  // PDF shows "9,50%".
  EXPECT_EQ(cells(4, 'F'), (Cells{
                               {"Code", "Omschrijving", "Percentage", "Soort", "BTW-rek.", "Naam"},
                               {"#1", "Hoog", "#21", "Verkoop", "#1500", "Af te dragen BTW hoog"},
                               {"#2", "Verlegd", "#0", "Inkoop", "-", "-"},
                               {"#3", "Laag", "#9.5", "Inkoop", "-", "-"},
                           }));
}

TEST_F(FinanceReportTest, PrintedJournalsAndVatCodesReadBackFromThePdf) {
  seed();
  // `preset` is the name of the run, the base name of the PDF file and the trace label. The
  // strings in `present` must occur somewhere in the text of the PDF, and those in `absent`
  // nowhere.
  struct Case {
    const char* preset;
    void (*procedure)();
    const char* preview;
    std::vector<std::string> present, absent;
  };
  for (const Case& c : {
           Case{"PresetDagboek", PresetDagboek, "Afdrukvoorbeeld Dagboeken",
                {"Dagboeken", "001 - Handelmaatschappij Jansen", "T-rekening", "Kasboek", "Bank", "Inkoop",
                 "001100 ABN AMRO", "NL91ABNA0417164300"},
                {"Oude bank"}},
           Case{"PresetBtw", PresetBtw, "Afdrukvoorbeeld BTW-codes",
                {"BTW-codes", "BTW-rekening", "21,00%", "9,50%", "Verkoop", "001500 Af te dragen BTW hoog"},
                {}},
       }) {
    SCOPED_TRACE(c.preset);
    const std::string text = printed(c.preset, c.procedure, c.preview);
    // The whole text of the PDF goes into the message, since the position alone would not show
    // what was printed instead.
    for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
    for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << " in\n" << text;
  }
}

}  // namespace
}  // namespace ovcodes::testing
