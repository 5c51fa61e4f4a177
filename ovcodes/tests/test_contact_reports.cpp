// The reports of the four contact tables: the sheet's titles, widths and cells, and the printed
// page under its title line with the report's own name on the preview and the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/general/contact.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::ui::testing::Screen;

// Swaps the process-wide document opener and report devices for keeping ones, so that a test can
// inspect what a report produced.
class ContactReportsTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    previous_opener_ = rt::office::set_document_opener(opener_);
    previous_devices_ = report::set_devices(devices_);
    devices_->chosen = "rapport.pdf";
  }
  void TearDown() override {
    // The base is torn down while the replacements are still installed. They are then put back in
    // the reverse order of SetUp.
    CodeTableTest::TearDown();
    report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
  }

  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();

private:
  // Holding the earlier opener and devices here keeps them alive until TearDown restores them.
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<report::Devices> previous_devices_;
};

TEST_F(ContactReportsTest, EachReportFillsItsSheetAndPrintsUnderItsTitle) {
  struct Case {
    void (*report)(std::string_view);
    // A function instead of a pointer, so the file manager is looked up at the moment of use.
    rt::FileManager* (*access)();
    rt::FieldBase& number;
    rt::FieldBase& text;
    const char* name;   // the preview's caption and the document's title
    const char* title;  // the page's title line
    std::vector<std::string> titles;
    // The least width of the number column. The check allows less than one unit more, so 5 accepts
    // from 5 up to but not including 6.
    double number_width;
  };
  const Case cases[] = {
      {ReportFunctie, [] { return Access::FUNCTIE; }, FNC.CODE, FNC.OMSCHRIJVING, "Functies",
       "Functies contactpersonen", {"Code", "Omschrijving"}, 5},
      {ReportActiviteitsoort, [] { return Access::ACTIVITEITSOORT; }, ASR.NUMMER, ASR.OMSCHRIJVING, "Activiteiten",
       "Activiteitsoorten", {"Code", "Omschrijving"}, 5},
      {ReportBranche, [] { return Access::BRANCHE; }, BRN.NUMMER, BRN.OMSCHRIJVING, "Branches", "Branches",
       {"Nummer", "Omschrijving"}, 6},
      {ReportInteresse, [] { return Access::INTERESSE; }, INT.NUMMER, INT.OMSCHRIJVING, "Interesses", "Interesses",
       {"Nummer", "Omschrijving"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 goes in before 3, so the sheet's 3 before 7 shows that the report sorts by number and does
    // not follow the order of entry.
    for (int n : {7, 3}) insert(c.access(), [&] {
        c.number.set_int(n);
        c.text.set_text("Nummer " + std::to_string(n));
      });

    // The lambda refers to the loop's case, so result() has to be reached before the loop moves
    // on.
    auto sheet = driver_->start("Report", [&c] {
      c.report("E");
      return 0;
    });
    sheet.result();
    // The opener keeps its files over all four cases, so the last one belongs to this report.
    const auto book = rt::office::testing::read_xlsx(opener_->opened().back());
    ASSERT_EQ(book.size(), 1u);
    const auto& s = book[0];
    // Two columns of the title row, the two records and one row beyond them. That fourth row must
    // read as "-", so a surplus record would fail the comparison.
    const std::vector<std::vector<std::string>> cells = sheet_cells(s, 4, 2);
    EXPECT_EQ(cells, (std::vector<std::vector<std::string>>{
                         c.titles, {"3", "Nummer 3"}, {"7", "Nummer 7"}, {"-", "-"}}));
    // Columns are numbered from 1. Without this check a missing width would make at() throw.
    ASSERT_TRUE(s.columns.count(1));
    EXPECT_GE(s.columns.at(1).width, c.number_width);
    EXPECT_LT(s.columns.at(1).width, c.number_width + 1);

    auto printed = driver_->start("Report", [&c] {
      c.report("P");
      return 0;
    });
    // The caption carries the report's name, which can differ from the title line on the page:
    // "Functies" against "Functies contactpersonen".
    Screen preview = driver_->wait_for(std::string("Afdrukvoorbeeld ") + c.name);
    const auto pages = report::preview_pages(preview.ref().id());
    ASSERT_TRUE(pages);
    const report::Page& page = *pages->page(0);
    EXPECT_EQ(report::fixture::reading_order(page).front(), c.title);
    EXPECT_TRUE(report::fixture::has_text(page, "Nummer 7"));
    preview.press("?Pdf");
    preview.press("?Sluiten");
    // The report returns only after its preview is closed, so waiting for the result before
    // pressing "?Sluiten" would hang.
    printed.result();
    ASSERT_FALSE(devices_->pdfs.empty());
    // The PDFs also pile up over the cases, and the last one is this report's.
    EXPECT_EQ(devices_->pdfs.back().title, c.name);
  }
}

}  // namespace
}  // namespace ovcodes::testing
