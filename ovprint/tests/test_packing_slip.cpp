// The packing slip on the document frame: its lines with their quantity texts, hidden lines
// left out unless the setting shows them, the date the setting chooses, the dangerous-goods
// text, one band per shipment linked to its own tracking page (web addresses only), the file
// that replaces an earlier one and goes out without mail for "PDF"; the caller's slip keeps
// its stored volume. And the rules behind the layouts' pack and points tokens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/packing_slip.h"
#include "ovprint/sales_documents.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"
#include "tests/temp_folder.h"

namespace ovprint::testing {
namespace packing_slip_tests {

namespace fs = std::filesystem;
using ovcodes::testing::pdf_text;
using ovlogic::testing::customer;
using ovlogic::testing::dec;

// Prints slip 900 to a real PDF and reads that file back. SetUp stores the document folder
// setting, an article with its dangerous-goods code, three order lines and three shipments;
// slip_in_buffers() then fills the slip and customer buffers, which ReportPakbon works from, so it
// has to run before each report. What a reader sees is checked in the extracted text, the links in
// the raw bytes of the file. The pack and points rules are tested apart, without a database.
constexpr std::int32_t slip_number = 900;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string slip_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PackingSlipRules, PacksAndDangerousGoodsPoints) {
  EXPECT_EQ(packs_of(dec("7"), 3), 2);
  EXPECT_EQ(packs_of(dec("7"), 0), 7) << "a pack size of 0 counts as 1";
  // Part of a pack is dropped, not rounded: 2.5 in packs of 1 gives 2, as 7 in packs of 3 does.
  EXPECT_EQ(packs_of(dec("2.5"), 1), 2);
  // 20 pieces of 1.50 make 30, and a maximum of 333 counts each of those three times: 90.
  EXPECT_EQ(dangerous_goods_points(dec("20"), dec("1.50"), 333), 90);
  EXPECT_EQ(dangerous_goods_points(dec("20"), dec("1.50"), -1), 0) << "\"ADR\" adds no points";
  EXPECT_EQ(dangerous_goods_points(dec("20"), dec("1.50"), 0), 0);
}

class PackingSlip : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    // A skip or fatal failure in the base only leaves the base's own SetUp, so it is checked here
    // before anything is seeded.
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(documents_);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolder", documents_.string()), 0);
    ADR.clear();
    ADR.CODE = 1965;
    ADR.INFO = "UN1965 Koolwaterstofgas, 2.1";
    ADR.MAXIMUM = 333;
    seed(*Access::ADRCODE);
    ART.clear();
    ART.CODE = "GASFLES";
    ART.OMSCHRIJVING = "Gasfles 10 kg";
    ART.ADRCODE = 1965;
    ART.ADRINHOUD = dec("1.50");
    ART.EENHEIDVERPAKKING = 3;
    // 20 pieces of 0.125 make 2.5, unlike the 1.5 stored on the slip, so the two volumes can't be
    // mistaken for each other.
    ART.VOLUME = dec("0.125");
    seed(*Access::ARTIKEL);
    slip_line("1", "GASFLES", "Gasfles propaan", "20", "5", 0);
    slip_line("2", "BOUT", "Bouten M8", "7", "0", 0);
    slip_line("3", "GEHEIM", "Verborgen regel", "1", "0", 1);
    seed_order(5);
    // The middle address is no web address; its shipment is stored like the others, and only the
    // link must stay away.
    for (const char* url : {"https://volg.example/A1", "javascript:alert(1)", "https://volg.example/B2"}) {
      ZND.clear();
      ZND.PAKBON = slip_number;
      // The last two characters of the address name the shipment, giving ID-A1 and ID-B2. An
      // address shorter than two characters would make substr throw.
      ZND.TRACKINGID = std::string("ID-") + std::string(url).substr(std::string(url).size() - 2);
      ZND.TRACKINGURL = url;
      seed(*Access::ZENDING);
    }
  }

  // A line of the order on the slip, numbered on the slip as on the order.
  static void slip_line(const char* number, const char* article, const char* text, const char* deliver,
                        const char* back_order, std::uint8_t hidden) {
    REG.clear();
    REG.VERKOOPORDER = order_number;
    REG.VERKOOPORDERREGEL = dec(number);
    REG.VERKOOPPAKBON = slip_number;
    REG.VERKOOPPAKBONREGEL = dec(number);
    REG.ARTIKEL = article;
    REG.OMSCHRIJVING = text;
    REG.EENHEID = "st";
    // Ordered is the sum of delivered and back order: 20 and 5 give the 25 that the first test
    // looks for on the slip.
    REG.BESTELD = dec(deliver) + dec(back_order);
    REG.GELEVERD = dec(deliver);
    REG.BACKORDER = dec(back_order);
    REG.MAGAZIJN = 1;
    REG.VERBERGEN = hidden;
    seed(*Access::REGEL);
  }

  // The slip in the buffers, as a window leaves it for its report.
  static void slip_in_buffers() {
    VKP.clear();
    VKP.NUMMER = slip_number;
    VKP.RELATIE = customer;
    VKP.DATUM = rt::make_date(2026, 12, 15);
    // Two days after the slip's own date, so the printed date tells which of the two the setting
    // chose.
    VKP.LEVERDATUM = rt::make_date(2026, 12, 17);
    VKP.REFERENTIE = "Levering week 51";
    VKP.VOLUME = dec("1.5");
    // Keeps the customer table open for the fetch below and releases it when the helper returns.
    const rt::OpenGuard use(Access::RELATIE);
    REL.clear();
    REL.NUMMER = customer;
    ASSERT_EQ(Access::RELATIE->fetch(REL.NummerKey), rt::Severity::Benign);
  }

  ovtest::TempFolder temp_{"ovrim-pakbon"};
  // Has to stay below temp_, since members are initialised in the order they are declared and this
  // path is built from it.
  fs::path documents_ = temp_.path() / "Documenten";
};

TEST_P(PackingSlip, APdfReplacesTheEarlierFileWithItsLinesDangerousGoodsAndLinkedShipments) {
  const fs::path file = documents_ / "Pakbon900.pdf";
  // The unnamed stream closes at the end of this statement, so the earlier file is complete on
  // disk before the report replaces it.
  std::ofstream(file) << "een eerdere pakbon";
  slip_in_buffers();
  {
    const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
    // The second argument marks a copy: 1 here puts "Kopie" on the slip, 0 in the next test leaves
    // it off.
    ReportPakbon(0, 1, 1, "PDF");
  }
  EXPECT_EQ(GLOBALRESPONSE, 1);
  // The message is only built when the check fails, so shown()[0] is never read from an empty
  // list.
  EXPECT_TRUE(shown().empty()) << shown()[0];
  EXPECT_EQ(VKP.VOLUME.value(), dec("1.5")) << "the caller's slip keeps its stored volume";
  const std::string text = pdf_text(file);
  for (const char* t : {"Pakbon", "Kopie", "900", "Levering week 51", "4711", "Gasfles propaan", "Bouten M8", "25", "20",
                        "UN1965 Koolwaterstofgas", "ID-A1", "ID-B2", "Handtekening voor ontvangst:", "15-12-2026"})
    EXPECT_TRUE(has(text, t)) << t << "\n" << text;
  EXPECT_FALSE(has(text, "Verborgen regel"));
  // A link's target is not part of the page text, so the addresses are searched in the file
  // itself.
  const std::string bytes = slip_bytes(file);
  EXPECT_TRUE(has(bytes, "/URI (https://volg.example/A1)"));
  EXPECT_TRUE(has(bytes, "/URI (https://volg.example/B2)"));
  EXPECT_FALSE(has(bytes, "javascript")) << "only a web address becomes a link";
  // No temporary file may stay behind beside the finished one.
  EXPECT_FALSE(fs::exists(documents_ / "Pakbon900.pdf.tmp"));
  // Draws the first page to ovprint_pakbon.png. Error output is joined to the normal output, so an
  // empty answer means the PDF was read without a complaint.
  EXPECT_EQ(ovcodes::testing::output_of("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" + file.string() +
                                        "' ovprint_pakbon 2>&1"),
            "");
}

TEST_P(PackingSlip, TheSettingsShowHiddenLinesAndTheDeliveryDate) {
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "UnhidePakbonRegels", "1"), 0);
  // With "L" the slip carries the delivery date, 17-12-2026; without this setting the first test
  // finds the slip date, 15-12-2026.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DatumPakbon", "L"), 0);
  slip_in_buffers();
  {
    const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
    ReportPakbon(0, 0, 1, "PDF");
  }
  const std::string text = pdf_text(documents_ / "Pakbon900.pdf");
  EXPECT_TRUE(has(text, "Verborgen regel")) << text;
  EXPECT_TRUE(has(text, "17-12-2026")) << text;
  EXPECT_FALSE(has(text, "Kopie")) << text;
}

// Each test runs once per database, and the generator puts the database's name in the test's name
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Drivers, PackingSlip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace packing_slip_tests
}  // namespace ovprint::testing
