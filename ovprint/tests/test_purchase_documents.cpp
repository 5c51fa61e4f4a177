// The purchase order and the price request: the mailed PDF with our order XML beside it and
// copied to the collection folder, the INSBOU003 message and its line errors, the sheet with
// its placing question, and the request's reduced lines. XML files are checked against golden
// files and against schemas derived from the writers' element tables (tests/xml).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/ovprint.h"
#include "ovprint/purchase_documents.h"
#include "ovprint/purchase_order_xml.h"
#include "ovprint/tests/kept_printer.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"
#include "tests/temp_folder.h"
#include "tests/xlsx_reader.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using ovcodes::testing::output_of;
using ovcodes::testing::pdf_text;
using ovlogic::testing::dec;
using ovlogic::testing::supplier;

constexpr std::int32_t purchase_id = 1234;
const fs::path xml_dir = fs::path(OVPRINT_TESTS_DIR) / "xml";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// xmllint's verdict of `file` against the derived schema `xsd`: empty when valid.
std::string schema_faults(const fs::path& file, const char* xsd) {
  const std::string out = output_of("xmllint --noout --schema '" + (xml_dir / xsd).string() + "' '" + file.string() + "' 2>&1");
  return contains(out, " validates") ? std::string() : out;
}

// A line of the purchase order.
struct PurchaseLine {
  const char* number;
  const char* article;
  const char* text;
  const char* ordered;
  const char* back_order = "0";
  const char* price = "0";
  const char* discount = "0";
  const char* unit_price = "1";
  rt::DateNum due = 0;
  const char* extended = "";
};

class PurchaseDocuments : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(documents_);
    const std::int16_t admin = GLO::ADMIN.load();
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "DocFolder", documents_.string()), 0);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "EDIFolder", (temp_.path() / "edi").string()), 0);
    fs::create_directories(temp_.path() / "edi");
    GLO::AANGEVERGLN = "8712345000004";
    GLO::AANGEVERNAAM = "Jansen & Zn. Groothandel";
    GLO::AANGEVERADRES = "Dorpsstraat 1";
    GLO::AANGEVERPLAATS = "Barneveld";
    GLO::AANGEVERPOSTCODE = "3771AA";
    GLO::AANGEVERLAND = "NL";
    GLO::ADMINNAME = "Jansen";
    GLO::SENDBYOUTLOOK = 1;  // the mail goes to the recording desktop below
    GLO::VOORWAARDENINKOOP = 0;
    opener_ = std::make_shared<ovtest::RecordingOpener>();
    previous_opener_ = rt::office::set_document_opener(opener_);
    GLO::USERMAP = (temp_.path() / "jan").string();

    for (const auto& [code, name, ean] : {std::tuple{"BOUT", "Bout M8 verzinkt", 8711111111116.0},
                                          std::tuple{"MOER", "Moer M8", 8711111111123.0}}) {
      ART.clear();
      ART.CODE = code;
      ART.OMSCHRIJVING = name;
      ART.EAN = ean;
      seed(*Access::ARTIKEL);
    }
    for (const auto& [article, code] : {std::pair{"BOUT", "LB-100"}, std::pair{"MOER", "LM-200"}}) {
      PRI.clear();
      PRI.RELATIE = supplier;
      PRI.ARTIKEL = article;
      PRI.VALUTA = "EUR";
      PRI.BESTELCODE = code;
      seed(*Access::PRIJSINKOOP);
    }
    REL.clear();
    REL.NUMMER = 600;
    REL.NAAM = "Boer Bos";
    REL.NAAMEXTRA = "Maatschap";
    seed(*Access::RELATIE);
    order_line({"1", "BOUT", "Bouten M8 <lang>", "10", "2", "2.50", "0", "1", 0, ""});
    order_line({"2", "MOER", "Moeren M8", "4", "0", "12.75", "10", "100", rt::make_date(2027, 1, 8), "Per doos van 100"});
    buffers();
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    GLO::BIJLAGEQUEUE.clear();
    OrderDocumentTest::TearDown();
  }

  static void order_line(const PurchaseLine& l) {
    REG.clear();
    REG.INKOOPID = purchase_id;
    REG.INKOOPREGEL = dec(l.number);
    REG.ARTIKEL = l.article;
    REG.OMSCHRIJVING = l.text;
    REG.EENHEID = "st";
    REG.BESTELD = dec(l.ordered);
    REG.BACKORDER = dec(l.back_order);
    REG.PRIJS = dec(l.price);
    REG.KORTING = dec(l.discount);
    REG.EENHEIDPRIJS = dec(l.unit_price);
    REG.BEDRAG = dec(l.ordered) * dec(l.price) * (dec("100") - dec(l.discount)) / dec("100") / dec(l.unit_price);
    REG.BEDRAG = REG.BEDRAG.value().round(2);
    REG.LEVERDATUM = l.due;
    REG.OMSCHRIJVINGUITGEBREID = l.extended;
    REG.OMSCHRIJVINGUITGEBREIDFACTUUR = std::string_view(l.extended).empty() ? 0 : 1;
    seed(*Access::REGEL);
  }
  // The order and its records in the buffers, as the purchasing windows leave them.
  static void buffers(std::uint8_t status = 1) {
    IKO.clear();
    IKO.ID = purchase_id;
    IKO.NUMMER = purchase_id;
    IKO.RELATIE = supplier;
    IKO.VALUTA = "EUR";
    IKO.DATUM = rt::make_date(2026, 12, 16);
    IKO.LEVERDATUM = rt::make_date(2026, 12, 23);
    IKO.REFERENTIE = "Voorraad week 52";
    IKO.BETALINGSCONDITIE = 1;
    IKO.VERZENDWIJZE = 1;
    IKO.STATUS = status;
    REL.clear();
    REL.NUMMER = supplier;
    REL.NAAM = "Leverancier";
    REL.ADRES = "Industrieweg 7";
    REL.PLAATS = "Ede";
    REL.POSTCODE = "6710AB";
    REL.LAND = "NL";
    REL.ID = "8798765000002";
    REL.KLANTNUMMER = "K-77";
    REL.TELEFOON = "0318-123456";
    BTC.clear();
    BTC.CODE = 1;
    BTC.OMSCHRIJVING = "30 dagen netto";
    VZW.clear();
    VZW.NUMMER = 1;
    VZW.OMSCHRIJVING = "Eigen vervoer";
    VAL.clear();
    VAL.CODE = "EUR";
    VAL.MUNT = "EUR";
  }
  fs::path supplier_folder() const { return documents_; }
  fs::path edi_file() const { return temp_.path() / "edi" / "inkooporder1234.xml"; }
  // Our order XML with its moment taken out, for the golden file.
  static std::string without_timestamp(const std::string& xml) {
    return std::regex_replace(xml, std::regex("TimeStamp=\"[^\"]*\""), "TimeStamp=\"*\"");
  }

  ovtest::TempFolder temp_{"ovrim-purchase"};
  fs::path documents_ = temp_.path() / "Documenten";
  std::shared_ptr<ovtest::RecordingOpener> opener_;
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

// Mailed twice with the export flag: two PDFs and two order XMLs by the counter, each XML
// beside its PDF and attached after it, as the golden file and the schema have it; the PDF's
// outstanding quantity and the supplier's address; paper with the flag writes no XML.
TEST_P(PurchaseDocuments, TheMailedOrderCarriesItsOrderXmlBesideThePdf) {
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  ASSERT_EQ(ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 1), 1) << ::testing::PrintToString(shown());
  buffers();
  ASSERT_EQ(ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 1), 1);
  for (const char* name : {"Inkooporder1234.pdf", "Inkooporder1234-1.pdf", "Inkooporder1234.xml", "Inkooporder1234-1.xml"})
    EXPECT_TRUE(fs::exists(supplier_folder() / name)) << name;
  const auto drafts = opener_->drafts();
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(drafts[1].attachments,
            (std::vector<fs::path>{supplier_folder() / "Inkooporder1234-1.pdf", supplier_folder() / "Inkooporder1234-1.xml"}));
  EXPECT_EQ(drafts[0].recipient, "inkoop@leverancier.nl");
  EXPECT_EQ(drafts[0].subject, "Inkooporder 1234");

  const fs::path xml = supplier_folder() / "Inkooporder1234.xml";
  EXPECT_EQ(schema_faults(xml, "order.xsd"), "");
  EXPECT_EQ(without_timestamp(read_all(xml)), read_all(xml_dir / "order_golden.xml"));
  EXPECT_TRUE(std::regex_search(read_all(xml), std::regex("TimeStamp=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\"")));

  const std::string text = pdf_text(supplier_folder() / "Inkooporder1234.pdf");
  for (const char* part : {"Inkooporder", "Bouten M8 <lang>", "Per doos van 100", "K-77", "Totaal exclusief BTW", "25,46"})
    EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("BOUT +Bouten M8 <lang> +2 "))) << text;  // 2 outstanding of 10
  const std::string info = output_of("pdfinfo '" + (supplier_folder() / "Inkooporder1234.pdf").string() + "'");
  EXPECT_TRUE(contains(info, "Subject:         Inkooporder 1234")) << info;

  // The telephone the header blanked is the supplier's again after the run.
  EXPECT_EQ(std::string(REL.TELEFOON.get_text()), "0318-123456");
  fs::remove_all(supplier_folder());
  buffers();
  auto devices = std::make_shared<KeptPrinter>();
  const auto previous = rt::report::set_devices(devices);
  EXPECT_EQ(ReportInkooporder(0, 1, "P", "", 1), 1);
  devices->cancel = true;
  EXPECT_EQ(ReportInkooporder(0, 1, "P", "", 1), 0);
  rt::report::set_devices(previous);
  EXPECT_FALSE(devices->pages.empty());
  EXPECT_FALSE(fs::exists(supplier_folder()) && !fs::is_empty(supplier_folder()));
}

// The copy into the collection folder (per relation), and the order XML of a direct delivery
// whose address has no name: the customer's names, the supplier back in the buffer after.
TEST_P(PurchaseDocuments, TheOrderXmlOfADirectDeliveryIsCopiedIntoTheRelationsFolder) {
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  const std::int16_t admin = GLO::ADMIN.load();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "XMLKopie1", "1"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "XMLFolder", (temp_.path() / "verzamel").string()), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "XMLFolderRelatie", "1"), 0);
  IKO.DIRECTELEVERING = 1;
  IKO.AFNEMER = 600;
  IKO.AFNEMERADRES = 1;
  AFL.clear();
  AFL.RELATIE = 600;
  AFL.NUMMER = 1;
  AFL.ADRES = "Veldweg 3";
  AFL.PLAATS = "Lunteren";
  AFL.TELEFOON = "0318-999999";
  ASSERT_EQ(ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 1), 1) << ::testing::PrintToString(shown());
  const fs::path copy = temp_.path() / "verzamel" / std::to_string(supplier) / "Inkooporder1234.xml";
  ASSERT_TRUE(fs::exists(copy));
  const std::string xml = read_all(copy);
  for (const char* part : {"<naam>Boer Bos</naam>", "<naamextra>Maatschap</naamextra>", "<plaats>Lunteren</plaats>",
                           "<telefoon>0318-999999</telefoon>"})
    EXPECT_TRUE(contains(xml, part)) << part << "\n" << xml;
  EXPECT_EQ(schema_faults(copy, "order.xsd"), "");
  EXPECT_EQ(REL.NUMMER.value(), supplier);
  EXPECT_EQ(std::string(REL.NAAM.get_text()), "Leverancier");
  EXPECT_EQ(std::string(REL.TELEFOON.get_text()), "0318-123456");

  // A collection folder that cannot be made: told, the mail and the result untouched.
  std::ofstream(temp_.path() / "bezet") << "een bestand";
  ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "XMLFolder", (temp_.path() / "bezet").string()), 0);
  buffers();
  EXPECT_EQ(ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 1), 1);
  EXPECT_TRUE(contains(shown().back(), "Het XML-bestand kon niet worden opgeslagen.")) << shown().back();
  EXPECT_EQ(opener_->drafts().size(), 2u);
}

// The INSBOU003 message: golden and valid for a sound order; each line without EAN or
// supplier's code told and no file left; refused without both GLNs; a folder that cannot be
// written told, with no file.
TEST_P(PurchaseDocuments, TheInsbou003MessageIsWholeOrNotThere) {
  ASSERT_EQ(ReportInkooporder(0, 0, "I", "", 0), 1) << ::testing::PrintToString(shown());
  EXPECT_EQ(schema_faults(edi_file(), "Order_insbou003.xsd"), "");
  EXPECT_EQ(read_all(edi_file()), read_all(xml_dir / "insbou003_golden.xml"));

  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> told;
    bool earlier_removed;  // a run that starts the message removes the earlier one
  };
  const std::vector<Case> cases = {
      {"free-text line 3", [] { order_line({"3", "", "Graag voor 10 uur leveren", "1"}); },
       {": Geen EAN op regel 3"}, true},
      {"no code and no EAN",
       [] {
         order_line({"3", "", "Vrije tekst", "1"});
         order_line({"4", "ONBEKEND", "Zonder bestelcode", "1"});
       },
       {": Geen EAN op regel 3|Geen bestelcode op regel 3", ": Geen EAN op regel 4|Geen bestelcode op regel 4"}, true},
      {"no own GLN", [] { GLO::AANGEVERGLN = ""; }, {"GLN-nummer"}, false},
      {"no supplier GLN", [] { REL.ID = ""; }, {"GLN-nummer"}, false},
      {"folder missing", [] { ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EDIFolder", "/nergens/edi"), 0); },
       {"Fout: Fout: het bestand kan niet worden aangemaakt /nergens/edi/inkooporder1234.xml"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.earlier_removed) {
      ASSERT_EQ(ReportInkooporder(0, 0, "I", "", 0), 1);  // the sound message, written again
    } else {
      fs::remove(edi_file());
    }
    buffers();
    const std::size_t before = shown().size();
    c.change();
    EXPECT_EQ(ReportInkooporder(0, 0, "I", "", 0), 0);
    EXPECT_FALSE(fs::exists(edi_file()));
    EXPECT_TRUE(fs::is_empty(temp_.path() / "edi"));
    const std::vector<std::string> now = shown();
    ASSERT_EQ(now.size(), before + c.told.size());
    for (std::size_t i = 0; i < c.told.size(); ++i) EXPECT_TRUE(contains(now[before + i], c.told[i])) << now[before + i];
    // Back to the sound order.
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EDIFolder", (temp_.path() / "edi").string()), 0);
    GLO::AANGEVERGLN = "8712345000004";
    for (const char* number : {"3", "4"}) {
      REG.clear();
      REG.INKOOPID = purchase_id;
      REG.INKOOPREGEL = dec(number);
      if (Access::REGEL->try_fetch(REG.InkoopKey) == rt::data::Status::Ok) {
        ASSERT_EQ(Access::REGEL->try_delete_record(), rt::data::Status::Ok);
      }
    }
    buffers();
  }
}

// A value XML cannot carry fails the file with a message naming its line; text the writer must
// escape is escaped; numbers are written with a point.
TEST(PurchaseOrderXml, ValuesAreCheckedEscapedAndNumbersPlain) {
  ovtest::TempFolder temp{"ovrim-xml"};
  XmlFileWriter x;
  ASSERT_TRUE(x.create(temp.path() / "a.xml"));
  EXPECT_TRUE(x.open("a") && x.element("b", "R&D <\"x\"> é"));
  EXPECT_FALSE(x.element("c", std::string("bel\x07"), "regel 7"));
  EXPECT_EQ(x.error(), "regel 7, c: het stuurteken 7 kan niet in een XML-bestand");
  EXPECT_FALSE(x.commit());
  EXPECT_TRUE(fs::is_empty(temp.path()));
  ASSERT_TRUE(x.create(temp.path() / "b.xml"));
  EXPECT_FALSE(x.element("c", "\xff\xfe"));
  EXPECT_TRUE(fs::is_empty(temp.path()));
  // What XML 1.0 has no character for, though libxml2's UTF-8 check lets it through.
  for (const char* unfit : {"\xef\xbf\xbf", "\xef\xbf\xbe", "\xf4\x90\x80\x80", "\xed\xa0\x80"}) {
    ASSERT_TRUE(x.create(temp.path() / "b.xml"));
    EXPECT_FALSE(x.open("a") && x.element("c", unfit)) << unfit;
    EXPECT_TRUE(fs::is_empty(temp.path()));
  }
  ASSERT_TRUE(x.create(temp.path() / "c.xml"));
  // A comment takes any text ("--" would end it: a blank parts them).
  ASSERT_TRUE(x.comment("Ovrim -- test -") && x.open("a") && x.element("b", "R&D <x> é") && x.commit());
  EXPECT_TRUE(contains(read_all(temp.path() / "c.xml"), "<!--Ovrim - - test - -->"));
  EXPECT_TRUE(contains(read_all(temp.path() / "c.xml"), "<b>R&amp;D &lt;x&gt; é</b>"));
  EXPECT_TRUE(contains(read_all(temp.path() / "c.xml"), "encoding=\"UTF-8\""));
  for (const auto& [in, out] : std::vector<std::pair<const char*, const char*>>{
           {"12.50", "12.5"}, {"3.00", "3"}, {"-0.25", "-0.25"}, {"0.00", "0"}, {"100", "100"}})
    EXPECT_EQ(xml_number(*rt::Decimal::parse(in)), out) << in;
  EXPECT_EQ(xml_date(rt::make_date(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(xml_date(0), "");
}

// The sheet: title, headings and amounts as number cells the total's formula adds; status 2
// asks whether to place the order (No answers 0); an order without lines opens nothing. The
// request's sheet has the article's own description and the ordered quantity as a number.
TEST_P(PurchaseDocuments, TheSheetsAndThePlacingQuestion) {
  struct Case {
    const char* name;
    bool request;
    std::uint8_t status;
    std::vector<rt::MessageAnswer> answers;
    std::uint8_t result;
    std::size_t asked;
  };
  const std::vector<Case> cases = {
      {"order status 2, no", false, 2, {rt::MessageAnswer::No}, 0, 1},
      {"order status 2, yes", false, 2, {rt::MessageAnswer::Yes}, 1, 1},
      {"order status 1", false, 1, {}, 1, 0},
      {"request status 2", true, 2, {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opener_->clear();
    buffers(c.status);
    for (const rt::MessageAnswer a : c.answers) messages_->script(a);
    const std::size_t before = shown().size();
    EXPECT_EQ(c.request ? ReportAanvraag(0, 0, "E", "") : ReportInkooporder(0, 0, "E", "", 1), c.result);
    ASSERT_EQ(shown().size(), before + c.asked);
    if (c.asked != 0) {
      EXPECT_EQ(shown().back(), "Inkooporder plaatsen: Wilt u de order definitief plaatsen?");
    }
    const auto opened = opener_->opened();
    ASSERT_EQ(opened.size(), 1u);
    const auto sheets = rt::office::testing::read_xlsx(opened[0]);
    ASSERT_FALSE(sheets.empty());
    const auto& s = sheets[0];
    auto cell = [&s](const char* ref) { return s.cell(ref) ? s.cell(ref)->value : std::string("<leeg>"); };
    EXPECT_EQ(cell("A1"), "Inkooporder 1234");
    EXPECT_TRUE(s.cell("A1")->bold && s.cell("A3")->bold);
    EXPECT_EQ(cell("B3"), "Uw code");
    EXPECT_EQ(cell("B4"), "LB-100");
    EXPECT_EQ(cell("C4"), c.request ? "Bout M8 verzinkt" : "Bouten M8 <lang>");
    EXPECT_EQ(cell("D4"), c.request ? "10" : "2");
    EXPECT_EQ(s.cell("D4")->type, c.request ? "n" : "s");
    EXPECT_EQ(s.cell("H4")->type, "n");
    EXPECT_EQ(cell("H4"), "25");
    // The order's extended description takes a row of its own.
    const int total_row = c.request ? 6 : 7;
    EXPECT_EQ(cell(("C" + std::to_string(total_row - 1)).c_str()), c.request ? "Moer M8" : "Per doos van 100");
    EXPECT_EQ(cell(("G" + std::to_string(total_row)).c_str()), "Totaal");
    ASSERT_NE(s.cell("H" + std::to_string(total_row)), nullptr);
    EXPECT_EQ(s.cell("H" + std::to_string(total_row))->formula, "SUM(H4:H" + std::to_string(total_row - 1) + ")");
    EXPECT_TRUE(s.cell("G" + std::to_string(total_row))->bold);
  }
  // No lines: no workbook, no question.
  opener_->clear();
  buffers(2);
  IKO.ID = 999;
  const std::size_t before = shown().size();
  EXPECT_EQ(ReportInkooporder(0, 0, "E", "", 0), 1);
  EXPECT_TRUE(opener_->opened().empty());
  EXPECT_EQ(shown().size(), before);
}

// The price request: the ordered quantity however much is received, no prices, the supplier's
// code under setting 'L' (blank without a price row), the request's own file and mail text.
TEST_P(PurchaseDocuments, ThePriceRequestAsksForTheOrderedQuantityWithoutPrices) {
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "InkooporderArtikelcode", "L"), 0);
  order_line({"3", "ZONDERPRIJS", "Geen inkoopprijs", "5"});
  buffers();
  ASSERT_EQ(ReportAanvraag(0, 1, "M", "inkoop@leverancier.nl"), 1) << ::testing::PrintToString(shown());
  const fs::path pdf = supplier_folder() / "Aanvraag1234.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = pdf_text(pdf);
  EXPECT_TRUE(std::regex_search(text, std::regex("LB-100 +Bouten M8 <lang> +10 "))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\n +Geen inkoopprijs +5 "))) << text;
  for (const char* absent : {"Bedrag", "2,50", "Totaal"}) EXPECT_FALSE(contains(text, absent)) << absent;
  EXPECT_TRUE(contains(text, "Prijsaanvraag") && contains(text, "Aanvraag:"));
  const auto drafts = opener_->drafts();
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].attachments, std::vector<fs::path>{pdf});
  EXPECT_EQ(drafts[0].subject, "Prijsaanvraag 1234");
  EXPECT_FALSE(fs::exists(supplier_folder() / "Aanvraag1234.xml"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, PurchaseDocuments, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
