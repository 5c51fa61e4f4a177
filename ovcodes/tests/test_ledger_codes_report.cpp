// The reports of the chart of accounts, the headings and the cost centres, read back from the
// sheet and from the PDF saved from the preview.
#include <gtest/gtest.h>

#include <filesystem>

#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/finance/rubriek.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/tests/ledger_codes_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/settings.h"
#include "runtime/office/desktop_open.h"
#include "runtime/qt/application.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {
namespace {

namespace fs = std::filesystem;
using rt::office::testing::read_xlsx;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Runs the sheet reports of accounts, headings and cost centres over a small seeded administration
// and compares the cells of each workbook. It also prints the chart of accounts through its
// options window and preview, and searches the text of the saved PDF. SetUp fills the tables and
// puts files_ in place of the process's document opener, so the workbook a report opens ends up
// there. TearDown puts the former opener back, since the opener outlives a single test.
class LedgerCodesReportTest : public LedgerCodesTest {
protected:
  void SetUp() override {
    LedgerCodesTest::SetUp();
    GLO::ADMINNAME = "Handelmaatschappij Jansen";
    // Both tests expect account 999 as "0999", four positions wide.
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PositiesSchema", "4");
    previous_ = rt::office::set_document_opener(files_);
    heading(10, "Vaste activa");
    heading(80, "Omzet");
    // The last two numbers are the heading and the expired flag. Account 4100 has no heading, so
    // its sheet row ends in "0" and "-"; 8500 is expired and must appear in neither the sheet nor
    // the PDF.
    accounts({{999, "Inventaris", "B", 10}, {4100, "Huur", "V"}, {8000, "Omzet hoog", "W", 80},
              {8500, "Omzet oud", "W", 80, 1}});
    insert(Access::RUBRIEK, [] {
      RUB.NUMMER = 5;
      RUB.NAAM = "Kas en bank";
      RUB.CELNAAM = "A5";
      RUB.CELSALDO = "C5";
      RUB.CELVORIGBOEKJAAR = "0D5";
    });
    // Stored as 3, 1, 2 with 2 expired, while the sheet must show 1 and then 3: this covers both
    // the sorting and the filter.
    for (auto [number, name, expired] : {std::tuple{3, "Inkoop", 0}, {1, "Verkoop", 0}, {2, "Oud", 1}})
      insert(Access::KOSTENPLAATS, [&] {
        KST.NUMMER = static_cast<std::int16_t>(number);
        KST.NAAM = name;
        KST.VERVALLEN = expired;
      });
  }
  void TearDown() override {
    LedgerCodesTest::TearDown();
    rt::office::set_document_opener(previous_);
    GLO::ADMINNAME = "";
  }

  std::shared_ptr<KeptFiles> files_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_;
};

TEST_F(LedgerCodesReportTest, EachSheetHoldsItsTitlesAndTheRowsInUseWithCodesAsText) {
  struct Case {
    const char* name;
    void (*report)(std::string_view);
    Rows rows;  // every cell, "-" where there is none
    std::vector<std::string> text_columns;
  } cases[] = {
      {"ReportSchema", ReportSchema,
       {{"Rekening", "Naam", "Soort", "OB", "Rubriek", "Omschrijving"},
        {"0999", "Inventaris", "Balans", "-", "10", "Vaste activa"},
        {"4100", "Huur", "Verlies", "-", "0", "-"},
        {"8000", "Omzet hoog", "Winst", "-", "80", "Omzet"},
        {"-", "-", "-", "-", "-", "-"}},
       {"A", "D"}},
      {"ReportRubriek", ReportRubriek,
       {{"Code", "Naam", "CEL naam", "CEL saldo", "CEL saldo vorig bj.", "-"},
        {"5", "Kas en bank", "A5", "C5", "0D5", "-"},
        {"10", "Vaste activa", "-", "-", "-", "-"},
        {"80", "Omzet", "-", "-", "-", "-"},
        {"-", "-", "-", "-", "-", "-"}},
       {"A", "C", "D", "E"}},
      {"ReportKostenplaats", ReportKostenplaats,
       {{"Nr.", "Naam", "-", "-", "-", "-"},
        {"1", "Verkoop", "-", "-", "-", "-"},
        {"3", "Inkoop", "-", "-", "-", "-"},
        {"-", "-", "-", "-", "-", "-"},
        {"-", "-", "-", "-", "-", "-"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must find exactly one opened file, so the workbook of the previous case is dropped
    // first.
    files_->clear();
    auto run = driver_->start(c.name, [report = c.report] {
      report("E");
      return int{GLOBALRESPONSE};
    });
    EXPECT_EQ(run.result(), 1);
    ASSERT_EQ(files_->opened().size(), 1u);
    const auto sheets = read_xlsx(files_->opened()[0]);
    ASSERT_EQ(sheets.size(), 1u);
    // Five rows by six columns are read, more than some reports fill; the "-" cells in the
    // expected rows prove that nothing follows the last record or title.
    const Rows rows = sheet_cells(sheets[0], 5, 6);
    EXPECT_EQ(rows, c.rows);
    for (const std::string& column : c.text_columns) {
      // Columns are keyed from 1, so "A" gives 1 and "D" gives 4.
      const int number = column[0] - 'A' + 1;
      ASSERT_TRUE(sheets[0].columns.count(number)) << column;
      // "@" is the spreadsheet format for text, which keeps the leading zero of a code such as
      // "0999".
      EXPECT_EQ(sheets[0].columns.at(number).number_format, "@") << column;
    }
  }
}

TEST_F(LedgerCodesReportTest, ThePrintedChartOfAccountsReadsBackFromItsPdfWithoutTheExpired) {
  const fs::path file = folder_ / "rekeningschema.pdf";
  {
    // The front end lives only in this block, so it is gone before the PDF is read.
    const PdfFrontEnd front_end(file);
    auto run = driver_->start("PresetSchema", [] {
      GLOBALREQUEST = 0;
      PresetSchema();
      return int{GLOBALRESPONSE};
    });
    Screen options = run.screen();
    EXPECT_EQ(options.caption(), "Afdrukken rekeningschema");
    options.press("?OK");
    save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Rekeningschema");
    EXPECT_EQ(run.result(), 1);
  }
  ASSERT_TRUE(fs::exists(file));
  // Error output is merged into the text, so a failing pdftotext shows up in the messages below.
  const std::string text = output_of("pdftotext -layout '" + file.string() + "' - 2>&1");
  for (const char* expected : {"Rekeningschema", "Nummer", "Omzetbelasting", "Verdicht", "0999", "Inventaris",
                               "Balans", "Vaste activa", "4100", "Verlies", "8000", "Winst", "Omzet hoog"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  // The full name is searched, because "Omzet" alone also occurs in "Omzet hoog".
  EXPECT_EQ(text.find("Omzet oud"), std::string::npos) << "expired accounts are not printed";
}

}  // namespace
}  // namespace ovcodes::testing
