// The repair documents: each status and mode with its title (Dutch, or English under a layout
// whose copy caption reads "COPY"), the columns and prices it shows, the totals of the quote and
// the return slip with shipping costs in the base of their VAT code, a hidden line counted but
// not printed, the PDF names by status or layout, and the mail's text by status.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/repair_documents.h"
#include "ovprint/tests/kept_printer.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"
#include "tests/temp_folder.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using ovcodes::testing::output_of;
using ovcodes::testing::pdf_text;
using ovlogic::testing::customer;
using ovlogic::testing::dec;

// Keys the seeded lines to the repair buffer, and returns as the 512 in the expected file names
// and mail subjects.
constexpr std::int32_t repair_number = 512;

// The match is a plain, case-sensitive substring: "Totaal" is also found in "Totaal incl. BTW",
// but not in "Subtotaal".
bool repair_has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Fixture for both tests. SetUp stores the settings, the shipping method and three repair lines.
// Each test then fills the repair record with repair_buffer before it calls the report, since the
// status travels in that buffer and not as an argument.
class Repair : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before the tables are used.
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(documents_);
    const std::int16_t admin = GLO::ADMIN.load();
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "DocFolder", documents_.string()), 0);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "VoorwaardenReparatie", "0"), 0);
    GLO::SENDBYOUTLOOK = 1;
    opener_ = std::make_shared<ovtest::RecordingOpener>();
    // The opener is replaced for the whole process, so the earlier one is kept for TearDown to put
    // back.
    previous_opener_ = rt::office::set_document_opener(opener_);
    seed_vat_codes();
    VZW.clear();
    VZW.NUMMER = 3;
    VZW.OMSCHRIJVING = "Pakketdienst";
    VZW.VERZENDKOSTEN = dec("10.00");
    VZW.BTWCODE = 1;
    seed(*Access::VERZENDWIJZE);
    repair_line("1", "ACCU", "Accu vervangen", "1", "100.00", 1);
    repair_line("2", "ARBEID", "Arbeid", "2", "25.00", 2, "Gereinigd en getest");
    // The last argument hides this line. Its 30,00 still counts in the subtotal: 100,00 + 50,00 +
    // 30,00 = 180,00.
    repair_line("3", "KLEIN", "Klein materiaal", "1", "30.00", 1, "", 1);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    OrderDocumentTest::TearDown();
  }
  // Stores one line under the repair number. The amount is quantity times price with no discount,
  // so "2" at "25.00" gives 50.00.
  static void repair_line(const char* number, const char* article, const char* text, const char* quantity,
                          const char* price, std::uint8_t vat, const char* extended = "", std::uint8_t hidden = 0) {
    REG.clear();
    REG.REPARATIE = repair_number;
    REG.REPARATIEREGEL = dec(number);
    REG.ARTIKEL = article;
    REG.OMSCHRIJVING = text;
    REG.EENHEID = "st";
    REG.GELEVERD = dec(quantity);
    REG.PRIJS = dec(price);
    REG.BEDRAG = dec(quantity) * dec(price);
    REG.BTWCODE = vat;
    REG.VERBERGEN = hidden;
    REG.OMSCHRIJVINGUITGEBREID = extended;
    seed(*Access::REGEL);
  }
  // The repair in its buffer, as the repair form leaves it.
  static void repair_buffer(std::uint8_t status) {
    REP.clear();
    REP.NUMMER = repair_number;
    REP.RELATIE = customer;
    REP.VALUTA = "EUR";
    // The shipping method SetUp stored, with costs of 10,00. A test that wants none sets this to 0
    // afterwards.
    REP.VERZENDWIJZE = 3;
    REP.STATUS = status;
    REP.ARTIKEL = "MAAIER";
    REP.OMSCHRIJVING = "Zitmaaier 107";
    REP.KLACHT = "Start niet";
    REP.INTERVENTIE = "Accu vervangen";
    REP.DATUM = rt::make_date(2026, 12, 14);
  }
  fs::path customer_folder() const { return documents_; }

  // Must stay declared before documents_, whose initializer uses it: members are initialized in
  // the order of declaration.
  ovtest::TempFolder temp_{"ovrim-repair"};
  fs::path documents_ = temp_.path() / "Documenten";
  std::shared_ptr<ovtest::RecordingOpener> opener_;
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

// Runs the report for six pairs of status and mode and reads the text back from the PDF each one
// leaves, then looks closer at the quote: the order of its VAT lines, its PDF properties and its
// form without shipping.
TEST_P(Repair, EachStatusPrintsItsDocument) {
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  struct Case {
    std::uint8_t status, mode;
    const char* file;
    const char* title;
    const char* mail_text;  // the setting naming it: its file is not there, so the mail names nothing
    std::vector<const char*> shows, leaves_out;
  };
  // The status picks the file name and, with the mode, the title and columns: status 1 gives
  // "Reparatiebon (inname)" without amounts in mode 1, but "Werkbon" with amounts in mode 2, both
  // as Reparatiebon512.pdf.
  const std::vector<Case> cases = {
      {0, 0, "RMA512.pdf", "RMA", "DocRMA", {"Accu vervangen", "Start niet"},
       {"Verzendwijze:", "Interventie:", "Bedrag", "Totaal", "Klein materiaal"}},
      {1, 1, "Reparatiebon512.pdf", "Reparatiebon (inname)", "DocReparatie", {"Accu vervangen"},
       {"Betalingsconditie:", "Bedrag", "Totaal incl. BTW"}},
      // 180,00 of lines (the hidden 30,00 counted), 10,00 shipping under 21%: 140,00 at 21% and
      // 50,00 at 9%.
      {2, 0, "Prijsopgaaf512.pdf", "Prijsopgaaf", "DocPrijsopgaaf",
       {"Subtotaal", "180,00", "Verzendkosten", "10,00", "Totaal ex. BTW", "190,00", "21% BTW", "29,40", "9% BTW",
        "4,50", "Totaal incl. BTW", "223,90", "Interventie:", "Pakketdienst"},
       {"Klein materiaal"}},
      {9, 1, "Reparatiebon512.pdf", "Reparatiebon (uitgifte)", "DocReparatie", {"223,90", "Gereinigd en getest"}, {}},
      {1, 2, "Reparatiebon512.pdf", "Werkbon", "DocReparatie", {"Bedrag", "Interventie:"}, {"Totaal incl. BTW"}},
      {5, 0, "Reparatiebon512.pdf", "Auto titel", "DocReparatie", {"Bedrag"}, {"Totaal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Four cases write Reparatiebon512.pdf. Without an empty folder the later ones would get a
    // counter in their name, and the text of an earlier case would be read.
    fs::remove_all(customer_folder());
    fs::create_directories(customer_folder());
    repair_buffer(c.status);
    ASSERT_EQ(ReportReparatie(0, 0, c.mode, "klant@boer.nl"), 1) << ::testing::PrintToString(shown());
    const fs::path pdf = customer_folder() / c.file;
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = pdf_text(pdf);
    EXPECT_TRUE(repair_has(text, c.title)) << text;
    for (const char* part : c.shows) EXPECT_TRUE(repair_has(text, part)) << part << "\n" << text;
    for (const char* part : c.leaves_out) EXPECT_FALSE(repair_has(text, part)) << part << "\n" << text;
    // The drafts pile up over the cases, so the last one belongs to this run.
    EXPECT_EQ(opener_->drafts().back().subject, std::string(c.title) + " 512");
  }
  // The VAT lines in ascending code order.
  fs::remove_all(customer_folder());
  fs::create_directories(customer_folder());
  repair_buffer(2);
  ASSERT_EQ(ReportReparatie(0, 0, 0, "klant@boer.nl"), 1);
  const std::string text = pdf_text(customer_folder() / "Prijsopgaaf512.pdf");
  // Code 1 is the 21% and code 2 the 9%, so the order follows the code and not the height of the
  // rate. The loop above has already found both captions in this document.
  EXPECT_LT(text.find("21% BTW"), text.find("9% BTW"));
  const std::string info = output_of("pdfinfo '" + (customer_folder() / "Prijsopgaaf512.pdf").string() + "'");
  // The PDF's own subject is not the mail's: the mail takes the title, here "Prijsopgaaf 512".
  EXPECT_TRUE(repair_has(info, "Subject:         Reparatieopdracht 512")) << info;
  // Without shipping costs no band with them.
  repair_buffer(2);
  REP.VERZENDWIJZE = 0;
  ASSERT_EQ(ReportReparatie(0, 0, 0, "klant@boer.nl"), 1);
  // The folder was not emptied after the previous quote, so this one gets the counter -1.
  const std::string plain = pdf_text(customer_folder() / "Prijsopgaaf512-1.pdf");
  EXPECT_FALSE(repair_has(plain, "Verzendkosten")) << plain;
  EXPECT_TRUE(repair_has(plain, "Totaal ex. BTW"));
}

// A layout's document name: as it stands ("Werkbon", or "\Werkbon" as older layouts hold it),
// joined to the folder; "*" the name by status. Under a layout whose copy caption reads "COPY"
// the English titles.
TEST_P(Repair, TheLayoutNamesTheFileAndAnEnglishLayoutTheTitle) {
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  // Writes layout 4 and its copy caption, inserting them the first time and updating them for
  // later cases. An ASSERT in here leaves only the lambda, not the test.
  auto layout = [](const char* document, const char* copy_caption) {
    LAY.clear();
    LAY.NUMMER = 4;
    LAY.SOORT = "W";
    LAY.DOCUMENT = document;
    if (Access::LAYOUT->open() == rt::Severity::Benign) {
      if (Access::LAYOUT->try_fetch(LAY.NummerKey) == rt::data::Status::Ok) {
        // The fetch has filled the buffer with the stored row, so the new name must be set again
        // or the update would write the old one back.
        LAY.DOCUMENT = document;
        ASSERT_EQ(Access::LAYOUT->try_update(), rt::data::Status::Ok);
      } else {
        LAY.DOCUMENT = document;
        ASSERT_EQ(Access::LAYOUT->try_insert(), rt::data::Status::Ok);
      }
      Access::LAYOUT->close();
    }
    LYC.clear();
    LYC.LAYOUT = 4;
    LYC.CONTROL = 3;
    LYC.BAND = 1;
    LYC.TEKST = copy_caption;
    LYC.BREEDTE = 1500;
    if (Access::LAYOUTCONTROL->open() == rt::Severity::Benign) {
      if (Access::LAYOUTCONTROL->try_fetch(LYC.LayoutKey) == rt::data::Status::Ok) {
        // Set again after the fetch for the same reason: the third case has to turn the stored
        // "Kopie" into "COPY".
        LYC.TEKST = copy_caption;
        ASSERT_EQ(Access::LAYOUTCONTROL->try_update(), rt::data::Status::Ok);
      } else {
        ASSERT_EQ(Access::LAYOUTCONTROL->try_insert(), rt::data::Status::Ok);
      }
      Access::LAYOUTCONTROL->close();
    }
  };
  struct Case {
    const char* document;
    const char* copy_caption;
    std::uint8_t status;
    const char* file;
    const char* title;
  };
  // The order matters: the folder is not emptied between cases, so the second "Werkbon" becomes
  // Werkbon512-1.pdf. That also shows the leading backslash is dropped, as both names meet in the
  // same counter.
  for (const Case& c : std::vector<Case>{{"Werkbon", "Kopie", 9, "Werkbon512.pdf", "Reparatiebon (uitgifte)"},
                                         {"\\Werkbon", "Kopie", 9, "Werkbon512-1.pdf", "Reparatiebon (uitgifte)"},
                                         {"*", "COPY", 2, "Prijsopgaaf512.pdf", "Price charges"},
                                         {"*", "COPY", 1, "Reparatiebon512.pdf", "Repair (intake)"}}) {
    SCOPED_TRACE(c.file);
    layout(c.document, c.copy_caption);
    repair_buffer(c.status);
    ASSERT_EQ(ReportReparatie(4, 1, 1, "klant@boer.nl"), 1) << ::testing::PrintToString(shown());
    ASSERT_TRUE(fs::exists(customer_folder() / c.file));
    const std::string text = pdf_text(customer_folder() / c.file);
    EXPECT_TRUE(repair_has(text, c.title)) << text;
    EXPECT_TRUE(repair_has(text, c.copy_caption)) << text;
  }
  // Printed, and cancelled.
  auto devices = std::make_shared<KeptPrinter>();
  const auto previous = rt::report::set_devices(devices);
  repair_buffer(2);
  // With no mail address the pages go to the kept printer. A printed document returns 1, a
  // cancelled one 0.
  EXPECT_EQ(ReportReparatie(0, 1, 1, ""), 1);
  EXPECT_FALSE(devices->pages.empty());
  devices->cancel = true;
  EXPECT_EQ(ReportReparatie(0, 0, 1, ""), 0);
  // The checks above are EXPECTs, so a failing one still reaches this line and the devices are put
  // back.
  rt::report::set_devices(previous);
}

// Each test runs twice, with false as "sqlite" and true as "postgres" at the end of its name.
INSTANTIATE_TEST_SUITE_P(Drivers, Repair, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
