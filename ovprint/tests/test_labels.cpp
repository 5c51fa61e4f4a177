// The article and shipping labels: their designs filled from the buffers and the run, a page
// per label on the label printer, the EAN as a barcode a scanner reads back from the PDF.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/labels.h"
#include "ovprint/tests/kept_printer.h"
#include "ovprint/tests/order_world.h"
#include "ovprint/tests/page_pictures.h"
#include "runtime/qt/report_devices.h"
#include "runtime/qt/application.h"
#include "tests/program.h"
#include "runtime/qt/report_pdf.h"
#include "tests/report_fixture.h"

namespace ovprint::testing {
namespace {

namespace report = rt::report;
using ovlogic::testing::dec;

// Each test fills the table buffers, runs a label report, and then inspects the pages that the
// installed KeptPrinter has collected instead of printing. The seeded rows are chosen as a pair:
// BOUT has an EAN, a UFI code and prices, while MOER has none of these and serves as the empty
// case.
class Labels : public OrderDocumentTest {
 protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked again here before any table is written. previous_ then stays null, which TearDown
    // relies on.
    if (IsSkipped() || HasFatalFailure()) return;
    printer_ = std::make_shared<KeptPrinter>();
    // The returned devices are kept so that TearDown can put them back; without that, later tests
    // in the same program would still print to this printer.
    previous_ = report::set_devices(printer_);
    // The buffers keep their values between rows, so each row starts with clear(); otherwise MOER
    // below would inherit the EAN and UFI code of BOUT.
    VAL.clear();
    VAL.CODE = "GBP";
    VAL.MUNT = "£";
    seed(*Access::VALUTA);
    ART.clear();
    ART.CODE = "BOUT";
    ART.OMSCHRIJVING = "Bouten M8";
    ART.OMSCHRIJVINGUITGEBREID = "verzinkt";
    // The EAN is stored as a number. Thirteen digits fit a double exactly, and the last one is a
    // valid check digit: 33 from the odd places plus 3 times 27 from the even ones makes 114, and
    // 6 brings it to 120.
    ART.EAN = 8712345678906.0;
    // Stored without hyphens; the label is expected to show it in groups of four, as
    // N1QV-0A3P-0000-C8RT.
    ART.UFI = "N1QV0A3P0000C8RT";
    seed(*Access::ARTIKEL);
    ART.clear();
    ART.CODE = "MOER";
    ART.OMSCHRIJVING = "Moeren M8";
    seed(*Access::ARTIKEL);
    // The two prices differ so that a test can tell which one was printed: price kind "S" gives
    // 2,50 and "A" gives 3,95. There is a row for GBP alone, which makes EUR the case without a
    // price.
    PRV.clear();
    PRV.ARTIKEL = "BOUT";
    PRV.VALUTA = "GBP";
    PRV.PRIJS = dec("2.50");
    PRV.ADVIESPRIJS = dec("3.95");
    seed(*Access::PRIJSVERKOOP);
  }
  // previous_ is null when SetUp stopped early; then there is nothing to put back. The devices are
  // restored before the base class takes its world down.
  void TearDown() override {
    if (previous_) report::set_devices(previous_);
    OrderDocumentTest::TearDown();
  }

  // Layout 9 of kind `kind` putting its band 3 on the label's detail band (`detail`), with
  // added value controls showing `tokens` one under the other.
  static void token_layout(const char* kind, int detail, const std::vector<const char*>& tokens) {
    // The layout row and its control rows are joined by the number 9, which a test passes to the
    // report to have this layout applied.
    LAY.clear();
    LAY.NUMMER = 9;
    LAY.SOORT = kind;
    seed(*Access::LAYOUT);
    LYC.clear();
    LYC.LAYOUT = 9;
    // This row ties the layout's band 3 to the report band numbered `detail`. The added controls
    // below name band 3 too, and that is how they land on the label.
    LYC.CONTROL = static_cast<std::uint16_t>(detail);
    LYC.BAND = 3;
    LYC.TYPE = 0;
    LYC.OMSCHRIJVING = "Detail";
    seed(*Access::LAYOUTCONTROL);
    // Added controls are numbered from 100 upwards, apart from the band row written above.
    int number = 100;
    for (const char* token : tokens) {
      LYC.clear();
      LYC.LAYOUT = 9;
      LYC.CONTROL = static_cast<std::uint16_t>(number);
      LYC.BAND = 3;
      LYC.TYPE = 1;
      LYC.DATABASEVELD = token;
      // Layout units: the label's width is 380 of them.
      LYC.XPOS = 195;
      // Each control stands 20 units below the one before: control 100 at 27, control 101 at 47.
      // Starting at 195 with a width of 174 they end at 369, inside the label's 380.
      LYC.YPOS = static_cast<std::int16_t>(27 + (number - 100) * 20);
      LYC.BREEDTE = 174;
      seed(*Access::LAYOUTCONTROL);
      ++number;
    }
  }

  // Counts the filled boxes on a page, which is how the barcode's bars are drawn. A box without a
  // fill colour is a mere frame and does not count.
  static int bars(const report::Page& page) {
    int n = 0;
    for (const report::Item& item : page.items)
      if (const auto* b = std::get_if<report::BoxItem>(&item); b && b->fill != report::no_colour) ++n;
    return n;
  }

  std::shared_ptr<KeptPrinter> printer_;
  std::shared_ptr<report::Devices> previous_;
};

// The slip is set in the VKP buffer and not seeded, so the report works from the buffer as the
// caller left it. Parcels 3 to 5 of 7 give three pages, whose last texts run from "3 van 7" to "5
// van 7".
TEST_P(Labels, ShippingLabelsCountTheirParcelsWithAndWithoutLayout) {
  VKP.clear();
  VKP.NUMMER = 900;
  VKP.RELATIE = ovlogic::testing::customer;
  VKP.COLLI = 7;
  ReportPakbonEtiket(0, 3, 5);
  ASSERT_EQ(printer_->pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const report::Page& page = printer_->pages[static_cast<std::size_t>(i)];
    const std::vector<std::string> read = report::fixture::reading_order(page);
    EXPECT_EQ(read.front(), "Klant") << "the address block, without a layout too";
    // Just the first text and the last six are compared, so the number of address lines in between
    // does not matter.
    EXPECT_EQ(std::vector<std::string>(read.end() - 6, read.end()),
              (std::vector<std::string>{"Pakbon:", "900", "Collo:", std::to_string(i + 3), "van", "7"}));
    EXPECT_EQ(page.width, report::mm(89));
    EXPECT_EQ(page.height, report::mm(28));
  }
  ASSERT_EQ(printer_->requests.size(), 1u);
  EXPECT_TRUE(printer_->requests[0].label);
  EXPECT_FALSE(printer_->requests[0].ask) << "straight to the printer";

  // A layout adds the run's and the slip's values on the label's band.
  printer_->pages.clear();
  // Both tokens name something the label's own design already shows, so a layout that works makes
  // each text appear twice. The run is for parcel 1 alone, so a second "7" cannot come from the
  // parcel number.
  token_layout("V", 10, {"VKP:COLLI", "ADRESLABEL"});
  ReportPakbonEtiket(9, 1, 1);
  ASSERT_EQ(printer_->pages.size(), 1u);
  const std::vector<std::string> read = report::fixture::reading_order(printer_->pages[0]);
  EXPECT_EQ(std::count(read.begin(), read.end(), "Klant"), 2) << ::testing::PrintToString(read);
  EXPECT_EQ(std::count(read.begin(), read.end(), "7"), 2) << ::testing::PrintToString(read);

  // Last before first, or nothing to count: no label.
  printer_->pages.clear();
  // The two empty runs share one check: 5 to 4 is a reversed range, and 0 to 0 has no parcel to
  // number.
  ReportPakbonEtiket(0, 5, 4);
  ReportPakbonEtiket(0, 0, 0);
  EXPECT_TRUE(printer_->pages.empty());
}

// Price kind, currency and number of copies vary for one article. The price appears when the kind
// is "A" or "S" and a price row exists in that currency; the number of pages equals the number of
// copies.
TEST_P(Labels, ArticleLabelShowsItsPriceTextsAndBarcodeCopiesTimes) {
  const struct {
    const char* code;
    const char* kind;
    const char* currency;
    const char* price;  // empty: none
    int copies;
  } cases[] = {
      {"BOUT", "A", "GBP", "£ 3,95", 2},
      {"BOUT", "S", "GBP", "£ 2,50", 1},
      {"BOUT", "", "GBP", "", 1},
      {"BOUT", "A", "EUR", "", 1},  // no price in that currency: none
      {"BOUT", "A", "GBP", "", 0},  // no copies: no label
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.currency + "/" + std::to_string(c.copies));
    // The printer keeps adding pages, so it is emptied for each case; otherwise the page count
    // would include the copies of the case before.
    printer_->pages.clear();
    ReportArtikelEtiket(c.code, c.kind, c.currency, "Actie!", 0, static_cast<std::int16_t>(c.copies), 1);
    ASSERT_EQ(printer_->pages.size(), static_cast<std::size_t>(c.copies));
    if (c.copies == 0) continue;
    const report::Page& page = printer_->pages.back();
    const std::vector<std::string> read = report::fixture::reading_order(page);
    // The full list is compared, which also shows that the text "Actie!" passed to the run stays
    // off a label printed without a layout that asks for it.
    const std::vector<std::string> expected =
        *c.price ? std::vector<std::string>{"BOUT", c.price, "Bouten M8", "verzinkt"}
                 : std::vector<std::string>{"BOUT", "Bouten M8", "verzinkt"};
    EXPECT_EQ(read, expected);
    // An EAN-13 symbol has 30 dark bars, so more than 20 filled boxes means a barcode was drawn
    // without tying the test to the exact way it is built up.
    EXPECT_GT(bars(page), 20);
    EXPECT_TRUE(printer_->requests.back().label);
  }
  // Without an EAN the barcode area stays empty.
  printer_->pages.clear();
  ReportArtikelEtiket("MOER", "", "EUR", "", 0, 1, 1);
  ASSERT_EQ(printer_->pages.size(), 1u);
  EXPECT_EQ(bars(printer_->pages[0]), 0);
  // An unknown article: told, nothing printed.
  printer_->pages.clear();
  ReportArtikelEtiket("GEEN", "", "EUR", "", 0, 1, 1);
  EXPECT_TRUE(printer_->pages.empty());
  ASSERT_FALSE(shown().empty());
  EXPECT_NE(shown().back().find("Artikel \"GEEN\" bestaat niet"), std::string::npos) << shown().back();
}

// An empty article code makes the report take the article and its texts from the order line in
// REG. The line's description replaces "Bouten M8", and the extended description is printed only
// when the line's invoice flag is 1.
TEST_P(Labels, OrderLineLabelPrintsTheLinesTextsAndLeavesTheCallersArticleAsFound) {
  for (const bool on_invoice : {true, false}) {
    SCOPED_TRACE(on_invoice);
    REG.clear();
    REG.ARTIKEL = "BOUT";
    REG.OMSCHRIJVING = "Bouten op maat";
    REG.OMSCHRIJVINGUITGEBREID = "gezaagd op 40 mm";
    REG.OMSCHRIJVINGUITGEBREIDFACTUUR = on_invoice ? 1 : 0;
    // ART is given a different article than the line's, with a text that is not in the table, so a
    // report that leaves BOUT behind or merely rereads MOER would be noticed.
    ART.clear();
    ART.CODE = "MOER";
    ART.OMSCHRIJVING = "wat de aanroeper had";
    // A full copy of the record, since the comparison after the run has to cover every field and
    // not just the code.
    const std::unique_ptr<rt::Record> before = ART.clone();
    printer_->pages.clear();
    // Kind "A" with GBP would give 3,95 for BOUT when asked by its code, so the missing price
    // below is due to the order line and not to a missing price row.
    ReportArtikelEtiket("", "A", "GBP", "", 0, 1, 1);
    ASSERT_EQ(printer_->pages.size(), 1u);
    const std::vector<std::string> read = report::fixture::reading_order(printer_->pages[0]);
    const std::vector<std::string> expected =
        on_invoice ? std::vector<std::string>{"BOUT", "Bouten op maat", "gezaagd op 40 mm"}
                   : std::vector<std::string>{"BOUT", "Bouten op maat"};
    EXPECT_EQ(read, expected) << "no price for an order line";
    EXPECT_TRUE(ART.equals(*before));
  }
}

// The second run must not repeat the first one's values: MOER has no UFI code, so its label has to
// show the empty pattern and its own text instead of those of BOUT.
TEST_P(Labels, ALayoutShowsEachRunsOwnUfiCodeAndText) {
  token_layout("E", 8, {"MOD:UFI", "MOD:TEKST"});
  const struct {
    const char* article;
    const char* text;
    const char* ufi;
  } cases[] = {{"BOUT", "Actie!", "N1QV-0A3P-0000-C8RT"}, {"MOER", "Op = op", "-    -    -    "}};
  // An empty code still gives four groups of four blanks with hyphens between them. On the page
  // the leading blanks are gone, which is why the MOER case above starts at the first hyphen.
  EXPECT_EQ(label_ufi(""), "    -    -    -    ");
  for (const auto& c : cases) {
    printer_->pages.clear();
    ReportArtikelEtiket(c.article, "", "EUR", c.text, 9, 1, 1);
    ASSERT_EQ(printer_->pages.size(), 1u);
    EXPECT_TRUE(report::fixture::has_text(printer_->pages[0], c.ufi))
        << c.article << ::testing::PrintToString(report::fixture::reading_order(printer_->pages[0]));
    EXPECT_TRUE(report::fixture::has_text(printer_->pages[0], c.text)) << c.article;
  }
}

// Two runs at once on two threads, each with its own article: each label shows its own UFI code
// and text, never the other run's.
TEST_P(Labels, TwoRunsAtOnceEachPrintTheirOwnUfiCodeAndText) {
  token_layout("E", 8, {"MOD:UFI", "MOD:TEKST"});
  const auto run = [](const char* article, const char* text) {
    // The table managers are set up per thread, so each worker makes its own before its first
    // report and ends them before the thread finishes.
    ovbase::init_thread_managers(ovtest::program_errors());
    for (int i = 0; i < 5; ++i) ReportArtikelEtiket(article, "", "EUR", text, 9, 2, 1);
    ovbase::kill_thread_managers();
  };
  std::thread first(run, "BOUT", "eerste");
  std::thread second(run, "MOER", "tweede");
  // Both threads must be done before the pages are read, because they add to the same printer.
  first.join();
  second.join();
  // Two threads, five runs each and two copies per run make 20 pages.
  ASSERT_EQ(printer_->pages.size(), 20u);
  for (const report::Page& page : printer_->pages) {
    // The article code on the page decides which run it belongs to; every other text must then
    // agree with it, and a page that carries both codes or neither fails.
    const bool bout = report::fixture::has_text(page, "BOUT");
    EXPECT_NE(bout, report::fixture::has_text(page, "MOER"));
    EXPECT_EQ(report::fixture::has_text(page, "N1QV-0A3P-0000-C8RT"), bout);
    EXPECT_EQ(report::fixture::has_text(page, "eerste"), bout);
    EXPECT_EQ(report::fixture::has_text(page, "tweede"), !bout);
  }
}

// The label printer's resolution: the PDF of the label rendered at 203 dpi reads back as the
// EAN's digits.
TEST_P(Labels, TheLabelsBarcodeDecodesFromItsPdfAtTheLabelPrintersResolution) {
  ReportArtikelEtiket("BOUT", "", "EUR", "", 0, 1, 1);
  ASSERT_EQ(printer_->pages.size(), 1u);
  const std::filesystem::path pdf = folder_ / "etiket.pdf";
  {
    // The application is declared before the sink and so outlives it. The block ends both before
    // the outside programs read the file.
    const rt::qt::Application app({.offscreen = true});
    rt::qt::PdfSink sink(pdf, {.title = "Artikeletiket"});
    ASSERT_TRUE(sink.ready()) << sink.error();
    sink.add(printer_->pages[0]);
    ASSERT_TRUE(sink.finish());
  }
  const std::string png = (folder_ / "etiket").string();
  // With -singlefile pdftoppm adds no page number, so the picture is exactly "etiket.png", the
  // name the next command reads.
  ovcodes::testing::output_of("pdftoppm -r 203 -gray -png -singlefile '" + pdf.string() + "' '" + png + "'");
  EXPECT_EQ(ovcodes::testing::output_of("zbarimg -q --raw '" + png + ".png'"), "8712345678906\n");
}

// Pictures of an article label through a layout and of a shipping label, measured with the real
// fonts, for a person to judge.
// The pictures come from one store: this suite is instantiated on the embedded one alone.
class LabelsPictures : public Labels {};

TEST_P(LabelsPictures, PicturesOfAnArticleAndAShippingLabel) {
  const rt::qt::Application app({.offscreen = true});
  // The Qt application must exist before the measuring devices are made, since Qt needs it for its
  // fonts.
  printer_->measure = rt::qt::make_report_devices();
  token_layout("E", 8, {"MOD:UFI", "MOD:TEKST"});
  ReportArtikelEtiket("BOUT", "A", "GBP", "Actie!", 9, 1, 1);
  EXPECT_TRUE(keep_page_picture(printer_->pages, folder_, "ovprint_artikeletiket", 203));
  printer_->pages.clear();
  VKP.clear();
  VKP.NUMMER = 900;
  VKP.RELATIE = ovlogic::testing::customer;
  VKP.COLLI = 7;
  ReportPakbonEtiket(0, 3, 3);
  EXPECT_TRUE(keep_page_picture(printer_->pages, folder_, "ovprint_verzendetiket", 203));
  // The fixture, and the printer with it, outlives the local application, so the devices that
  // depend on Qt are let go while the application still exists.
  printer_->measure.reset();
}

INSTANTIATE_TEST_SUITE_P(Drivers, Labels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });
INSTANTIATE_TEST_SUITE_P(Drivers, LabelsPictures, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
