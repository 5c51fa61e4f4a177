// The electronic documents: UBL invoices checked against the UBL 2.1 schema and the EN 16931
// and Dutch rule sets, the refusals that leave no file, and the portal's EDI invoice and
// despatch messages against files written by hand, with the clock and identifiers fixed.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/electronic_documents.h"
#include "ovprint/tests/order_world.h"
#include "ovprint/xml_file.h"
#include "runtime/core/date.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/process_manager.h"
#include "tests/skip.h"
#include "tests/temp_folder.h"

namespace ovprint::testing {
namespace electronic {

namespace fs = std::filesystem;
using ovlogic::testing::dec;
using rt::ui::testing::Driver;

constexpr std::int32_t ubl_invoice_id = 80;

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a run answered and told.
struct Told {
  int response = 0;
  std::vector<std::string> messages;
};

struct UblLine {
  std::int32_t slip;
  const char* number;
  const char* article;
  const char* quantity;
  const char* price;
  std::uint8_t code;
  const char* discount = "0";
  std::uint8_t hidden = 0;
};

// One invoice of the table: its customer, currency, discount, shipping costs and lines.
struct UblCase {
  const char* name;
  const char* country = "NL";
  const char* vat_number = "";
  std::int32_t kvk = 12345678;
  const char* currency = "EUR";
  std::int16_t discount = 0;
  const char* shipping = "0";
  std::uint8_t digital = 1;
  std::vector<UblLine> lines;
};

class ElectronicDocuments : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const auto& [code, percentage, reverse, exempt] :
         {std::tuple{1, "21", 0, 0}, std::tuple{2, "9", 0, 0}, std::tuple{3, "0", 1, 0}, std::tuple{4, "0", 0, 0},
          std::tuple{5, "21", 0, 0}, std::tuple{6, "0", 0, 1}}) {
      BTW.clear();
      BTW.CODE = code;
      BTW.SOORT = "V";
      BTW.PERCENTAGE = dec(percentage);
      BTW.VERLEGD = static_cast<std::uint8_t>(reverse);
      BTW.ONBELAST = static_cast<std::uint8_t>(exempt);
      seed(*Access::BTWCODE);
    }
    for (const auto& [code, eu] : {std::pair{"NL", 1}, std::pair{"BE", 1}, std::pair{"US", 0}}) {
      LND.clear();
      LND.CODE = code;
      LND.NAAM = code;
      LND.EU = static_cast<std::uint8_t>(eu);
      seed(*Access::LAND);
    }
    VAL.clear();
    VAL.CODE = "USD";
    VAL.NAAM = "Dollar";
    VAL.KOERS = dec("1.1");
    VAL.AFRONDING = dec("0.05");
    seed(*Access::VALUTA);
    VZW.clear();
    VZW.NUMMER = 1;
    VZW.OMSCHRIJVING = "Pakketdienst";
    VZW.BTWCODE = 1;
    seed(*Access::VERZENDWIJZE);
    GLO::AANGEVERNAAM = "Handel Jansen B.V.";
    GLO::AANGEVERADRES = "Dorpsstraat";
    GLO::AANGEVERHUISNUMMER = 12;
    GLO::AANGEVERPOSTCODE = "1234AB";
    GLO::AANGEVERPLAATS = "Ede";
    GLO::AANGEVERLAND = "NL";
    GLO::AANGEVERBTWNUMMER = "NL001234567B01";
    GLO::AANGEVERKVK = 87654321;
    GLO::AANGEVERIBAN = "NL91ABNA0417164300";
    GLO::AANGEVERBIC = "ABNANL2A";
    GLO::AANGEVERGLN = "8712345000004";
    driver_ = std::make_unique<Driver>();
  }
  void TearDown() override {
    driver_.reset();
    set_xml_clock(nullptr);
    set_message_id_source(nullptr);
    OrderDocumentTest::TearDown();
  }

  // The invoice of `c`, stored with the totals and VAT rows of the one calculation.
  void store_invoice(const UblCase& c, std::int32_t id = ubl_invoice_id) {
    REL.clear();
    REL.NUMMER = 300 + id;
    REL.NAAM = "Boerderij De Hoeve";
    REL.ADRES = "Kerkweg";
    REL.HUISNUMMER = 4;
    REL.POSTCODE = "5678CD";
    REL.PLAATS = "Lunteren";
    REL.LAND = c.country;
    REL.KVK = c.kvk;
    REL.BTWREGNR = c.vat_number;
    REL.TELEFOON = "0318-123456";
    REL.KOPIEFACTUURDIGITAAL = c.digital;
    seed(*Access::RELATIE);
    for (const UblLine& l : c.lines) {
      REG.clear();
      REG.VERKOOPPAKBON = l.slip;
      REG.VERKOOPPAKBONREGEL = dec(l.number);
      REG.VERKOOPFACTUUR = id;
      REG.ARTIKEL = l.article;
      REG.OMSCHRIJVING = std::string("Artikel ") + l.article;
      REG.EENHEID = "st";
      REG.GELEVERD = dec(l.quantity);
      REG.PRIJS = dec(l.price);
      REG.KORTING = dec(l.discount);
      REG.EENHEIDPRIJS = dec("1");
      REG.BEDRAG = ovlogic::line_amount({.price = dec(l.price), .discount = dec(l.discount), .quantity = dec(l.quantity)},
                                        ovlogic::cent());
      REG.BTWCODE = l.code;
      REG.VERBERGEN = l.hidden;
      seed(*Access::REGEL);
    }
    VKF.clear();
    VKF.ID = id;
    VKF.NUMMER = 26000 + id;
    VKF.RELATIE = 300 + id;
    VKF.VALUTA = c.currency;
    VKF.KOERS = dec("1");
    VKF.BETALINGSCONDITIE = 1;
    VKF.VERZENDWIJZE = 1;
    VKF.KORTING = c.discount;
    VKF.VERZENDKOSTEN = dec(c.shipping);
    VKF.DATUM = rt::make_date(2026, 12, 16);
    VKF.VERVALDATUM = rt::make_date(2027, 1, 15);
    const ovlogic::Outcome<ovlogic::VatDocument> document = ovlogic::invoice_vat_document();
    ASSERT_TRUE(document) << document.message;
    const ovlogic::Outcome<ovlogic::VatTotals> totals = ovlogic::document_vat(*document);
    ASSERT_TRUE(totals) << totals.message;
    VKF.SUBTOTAAL = totals->subtotal;
    VKF.TOTAALEXCLUSIEF = totals->total_excl;
    VKF.TOTAALINCLUSIEF = totals->total_incl;
    seed(*Access::VERKOOPFACTUUR);
    for (const ovlogic::VatEntry& e : totals->entries) {
      VKB.clear();
      VKB.FACTUUR = id;
      VKB.BTWCODE = static_cast<std::uint8_t>(e.code);
      VKB.PERCENTAGE = e.percentage;
      VKB.BEDRAG = e.base;
      VKB.BEDRAGBTW = e.vat;
      seed(*Access::VERKOOPFACTUURBTW);
    }
  }

  // Runs `procedure` as the program would, answering each message box and keeping its text.
  Told run(std::function<void()> procedure, std::function<void(rt::ui::testing::Screen&)> on_progress = {}) {
    auto r = driver_->start("Elektronisch", [procedure] {
      // A thread of the program has the managers of every table.
      ovbase::init_thread_managers(ovtest::program_errors());
      procedure();
      const int response = GLOBALRESPONSE;
      ovbase::kill_thread_managers();
      return response;
    });
    Told told;
    while (!r.ended()) {
      try {
        rt::ui::testing::Screen s = r.screen();
        if (s.kind() == rt::ui::WindowKind::Message) {
          told.messages.push_back(s.message().text);
          s.answer(rt::MessageAnswer::Ok);
        } else if (on_progress) {
          on_progress(s);
          on_progress = {};
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      } catch (const rt::ui::testing::DriverError&) {
      }
    }
    told.response = r.result();
    return told;
  }

  ovtest::TempFolder folder_{"ovrim-ubl"};
  std::unique_ptr<Driver> driver_;
};

// ---- schema and rule sets --------------------------------------------------------------

fs::path schemas() { return fs::path(OVRIM_SCHEMAS_DIR); }

// The libxml2 schema check; the errors, or nothing.
std::string schema_errors(const fs::path& xsd, const fs::path& file) {
  std::string errors;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.string().c_str());
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  if (schema == nullptr) return "schema " + xsd.string() + " does not load";
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidStructuredErrors(
      valid, [](void* out, xmlErrorPtr e) { *static_cast<std::string*>(out) += std::string(e->message); }, &errors);
  const int rc = xmlSchemaValidateFile(valid, file.string().c_str(), 0);
  xmlSchemaFreeValidCtxt(valid);
  xmlSchemaFree(schema);
  if (rc != 0 && errors.empty()) errors = "not valid";
  return errors;
}

const char* saxon_jar = OVRIM_SAXON_JAR;

bool saxon(const std::string& args) {
  const std::string command = "java -cp " + std::string(saxon_jar) + " net.sf.saxon.Transform " + args + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// The failed assertions of a rule set's report: "fatal ID" or "warning ID".
std::vector<std::string> failed_asserts(const fs::path& report) {
  std::vector<std::string> out;
  const std::string text = file_text(report);
  static const std::regex assert_re(R"(<svrl:failed-assert[^>]*>)");
  static const std::regex id_re(R"re(\bid="([^"]*)")re"), flag_re(R"re(\bflag="([^"]*)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), assert_re); it != std::sregex_iterator(); ++it) {
    const std::string tag = it->str();
    std::smatch id, flag;
    std::regex_search(tag, id, id_re);
    std::regex_search(tag, flag, flag_re);
    out.push_back((flag.empty() ? std::string("fatal") : flag[1].str()) + " " + (id.empty() ? tag : id[1].str()));
  }
  return out;
}

// Warnings of what the file writes on purpose: the agency attributes, the PDF's document type,
// the payment means' due date and the tax point date.
bool allowed_warning(const std::string& failure) {
  static const std::set<std::string> allowed = {
      "warning UBL-DT-27",  "warning UBL-DT-28",  // schemeAgencyID, listAgencyID
      "warning UBL-CR-656", "warning UBL-CR-657", "warning UBL-CR-660", "warning UBL-CR-661",  // listID
      "warning UBL-CR-654", "warning UBL-CR-678", "warning UBL-CR-679",  // schemeID
      "warning UBL-CR-114",  // the PDF's document type
      "warning UBL-CR-412",  // the payment means' due date
      "warning BR-NL-20",    // the tax point date
  };
  return allowed.contains(failure);
}

const std::vector<UblCase>& ubl_cases() {
  static const std::vector<UblCase> cases = {
      {.name = "twee_tarieven_korting_verzendkosten", .discount = 5, .shipping = "10.00",
       .lines = {{1200, "3", "BOUT", "10", "2.50", 1, "10"}, {1201, "2", "MOER", "4", "1.25", 2},
                 {1200, "4", "GEHEIM", "1", "7.00", 1, "0", 1}}},
      {.name = "twee_codes_een_tarief", .lines = {{0, "1", "A", "2", "10.00", 1}, {0, "2", "B", "1", "5.00", 5}}},
      {.name = "creditfactuur", .lines = {{0, "1", "A", "-2", "10.00", 1}, {0, "2", "B", "1", "-3.00", 2}}},
      {.name = "intracommunautair", .country = "BE", .vat_number = "BE0123456789", .kvk = 0,
       .lines = {{0, "1", "A", "3", "12.00", 4}}},
      {.name = "export", .country = "US", .kvk = 0, .lines = {{0, "1", "A", "3", "12.00", 4}}},
      {.name = "verlegd_en_vrijgesteld", .lines = {{0, "1", "A", "1", "100.00", 3}, {0, "2", "B", "1", "50.00", 6}}},
      {.name = "dollars_stap_005_toeslag", .currency = "USD", .discount = -3,
       .lines = {{0, "1", "A", "3", "3.33", 1}, {0, "2", "B", "1", "0", 0}}},
      {.name = "pdf_ingesloten", .digital = 2, .lines = {{0, "1", "A", "1", "19.95", 1}}},
  };
  return cases;
}

TEST_P(ElectronicDocuments, UblInvoicesPassTheSchemaAndBothRuleSets) {
  const fs::path out = folder_ / "ubl";
  fs::create_directories(out);
  std::int32_t id = ubl_invoice_id;
  for (const UblCase& c : ubl_cases()) {
    SCOPED_TRACE(c.name);
    store_invoice(c, ++id);
    const fs::path pdf = out / (std::string(c.name) + ".pdf");
    std::ofstream(pdf, std::ios::binary) << "%PDF-1.4\n\x01\x02\xff invoice " << c.name;
    const Told told = run([pdf, id] { ProcessVerkoopFactuurUBL(id, pdf.string()); });
    EXPECT_EQ(told.response, 1) << (told.messages.empty() ? "" : told.messages[0]);
    fs::path xml = pdf;
    xml.replace_extension(".xml");
    ASSERT_TRUE(fs::exists(xml));
    fs::remove(pdf);
    EXPECT_EQ(schema_errors(schemas() / "ubl-2.1" / "xsd" / "maindoc" / "UBL-Invoice-2.1.xsd", xml), "");
    const std::string text = file_text(xml);
    EXPECT_EQ(text.find("<cbc:ID>1200-4<"), std::string::npos) << "hidden line written";
    if (c.digital == 2) {
      const std::string pdf_bytes = std::string("%PDF-1.4\n\x01\x02\xff invoice ") + c.name;
      EXPECT_NE(text.find(">" + base64(pdf_bytes) + "</cbc:EmbeddedDocumentBinaryObject>"), std::string::npos);
    } else {
      EXPECT_EQ(text.find("AdditionalDocumentReference"), std::string::npos);
    }
  }
  if (!fs::exists(saxon_jar)) OVTEST_SKIP_MISSING("Saxon-HE (libsaxonhe-java) is not installed");
  if (!fs::exists(schemas() / "en16931-ubl")) OVTEST_SKIP_MISSING("the rule sets are not in " + schemas().string());
  // The Dutch Schematron, compiled to XSLT by the build.
  const fs::path nl(OVRIM_NLCIUS_XSLT);
  if (!fs::exists(nl)) OVTEST_SKIP_MISSING("the Dutch rules were not compiled (" + nl.string() + "): install Java and Saxon-HE");
  const fs::path en_reports = folder_ / "en", nl_reports = folder_ / "nl";
  fs::create_directories(en_reports);
  fs::create_directories(nl_reports);
  // Each rule set once over the folder.
  ASSERT_TRUE(saxon("-s:" + out.string() + " -xsl:" +
                    (schemas() / "en16931-ubl" / "EN16931-UBL-validation.xslt").string() + " -o:" + en_reports.string()));
  ASSERT_TRUE(saxon("-s:" + out.string() + " -xsl:" + nl.string() + " -o:" + nl_reports.string()));
  for (const UblCase& c : ubl_cases()) {
    for (const fs::path& reports : {en_reports, nl_reports}) {
      for (const std::string& failure : failed_asserts(reports / (std::string(c.name) + ".xml")))
        EXPECT_TRUE(allowed_warning(failure)) << c.name << " (" << reports.filename() << "): " << failure;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ElectronicDocuments, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace electronic
}  // namespace ovprint::testing
