// The electronic documents: UBL invoices checked against the UBL 2.1 schema and the EN 16931
// and Dutch rule sets, the refusals that leave no file, and the portal's EDI invoice and
// despatch messages against files written by hand, with the clock and identifiers fixed.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <cstdio>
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
#include "ovprint/document_frame.h"
#include "ovprint/electronic_documents.h"
#include "ovprint/tests/order_world.h"
#include "ovprint/xml_file.h"
#include "runtime/core/base64.h"
#include "runtime/core/date.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/process_manager.h"
#include "tests/skip.h"
#include "tests/temp_folder.h"
#include "tests/seed.h"

namespace ovprint::testing {
namespace electronic {

namespace fs = std::filesystem;
using ovlogic::testing::dec;
using rt::ui::testing::Driver;

// The id an invoice gets when a test names none. The table test counts up from it, so its first
// case is stored as 81.
constexpr std::int32_t ubl_invoice_id = 80;

// Read in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a run answered and told.
struct Told {
  // The GLOBALRESPONSE the procedure left behind: the tests expect 1 when the file was made and 2
  // when it was refused or cancelled.
  int response = 0;
  std::vector<std::string> messages;
};

// One invoice line, with its decimals as text so that no binary rounding creeps in. Many cases
// fill it by position, so a new field belongs at the end, with a default.
struct UblLine {
  std::int32_t slip;
  std::string number;
  std::string article;
  std::string quantity;
  std::string price;
  std::uint8_t code;
  std::string discount = "0";
  std::uint8_t hidden = 0;
  std::string unit = "1";  // the price is per this many, or times it when `multiply`
  bool multiply = false;
};

// One invoice of the table: its customer, currency, discount, shipping costs and lines.
struct UblCase {
  const char* name;
  const char* country = "NL";
  const char* vat_number = "";
  std::int32_t kvk = 12345678;
  const char* currency = "EUR";
  // A percentage over the whole invoice. A negative value is a surcharge: -3 adds 3 %.
  std::int16_t discount = 0;
  // Only a pointer is kept here, so the text it points at must live until the invoice is stored.
  const char* shipping = "0";
  // With 2 the PDF is embedded in the UBL file and must exist. With 1 the file is made without
  // reading it.
  std::uint8_t digital = 1;
  std::vector<UblLine> lines;
  std::uint8_t payment = 1;  // the payment condition: 7 direct debit, 8 debit card
};

// The fixture seeds the code tables, stores an invoice as rows and runs the program's procedures
// through a driver. The boolean parameter chooses the store, PostgreSQL for true and SQLite for
// false.
class ElectronicDocuments : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    // A skip or a fatal failure in the base class returns only from its own SetUp, so it has to be
    // checked here before any table is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Each tuple is code, percentage, reverse charge and exempt. Codes 3, 4 and 6 all have 0 % and
    // differ only in those flags, and code 5 repeats the 21 % of code 1, so that a test can have
    // two codes under one rate.
    for (const auto& [code, percentage, reverse, exempt] :
         {std::tuple{1, "21", 0, 0}, std::tuple{2, "9", 0, 0}, std::tuple{3, "0", 1, 0}, std::tuple{4, "0", 0, 0},
          std::tuple{5, "21", 0, 0}, std::tuple{6, "0", 0, 1}}) {
      // The record buffer is shared by all rows, so it is emptied first; otherwise a field of the
      // previous row would be stored again.
      BTW.clear();
      BTW.CODE = code;
      BTW.SOORT = "V";
      BTW.PERCENTAGE = dec(percentage);
      BTW.VERLEGD = static_cast<std::uint8_t>(reverse);
      BTW.ONBELAST = static_cast<std::uint8_t>(exempt);
      seed(*Access::BTWCODE);
    }
    // The EU flag separates the two foreign cases: a 0 % line to BE is an intra-community supply,
    // the same line to US an export.
    for (const auto& [code, eu] : {std::pair{"NL", 1}, std::pair{"BE", 1}, std::pair{"US", 0}}) {
      LND.clear();
      LND.CODE = code;
      LND.NAAM = code;
      LND.EU = static_cast<std::uint8_t>(eu);
      seed(*Access::LAND);
    }
    // A currency with a rounding step of 0.05 instead of a cent, for the cases in dollars.
    VAL.clear();
    VAL.CODE = "USD";
    VAL.NAAM = "Dollar";
    VAL.KOERS = dec("1.1");
    VAL.AFRONDING = dec("0.05");
    seed(*Access::VALUTA);
    for (const auto& [code, way, text] : {std::tuple{7, "I", "Automatische incasso"}, std::tuple{8, "P", "Pinbetaling"}}) {
      BTC.clear();
      BTC.CODE = static_cast<std::uint8_t>(code);
      BTC.BETAALWIJZE = way;
      BTC.OMSCHRIJVING = text;
      BTC.VERKOOP = 1;
      seed(*Access::BETALINGSCONDITIE);
    }
    // The shipping method carries a VAT code of its own, so shipping costs fall under code 1, at
    // 21 %.
    VZW.clear();
    VZW.NUMMER = 1;
    VZW.OMSCHRIJVING = "Pakketdienst";
    VZW.BTWCODE = 1;
    seed(*Access::VERZENDWIJZE);
    // The sender's details are program globals, not rows. A test that changes one has to put it
    // back before it stores the next invoice that needs it.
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
    // The driver goes first, while the base class's world is still there.
    driver_.reset();
    // The clock and identifier source are set for the whole program, so they are dropped after
    // each test; a later test would otherwise go on counting from this one's.
    set_xml_clock(nullptr);
    set_message_id_source(nullptr);
    OrderDocumentTest::TearDown();
  }

  // The invoice of `c`, stored with the totals and VAT rows of the one calculation.
  void store_invoice(const UblCase& c, std::int32_t id = ubl_invoice_id) {
    // The order matters: customer and lines are stored first, then the invoice header is filled,
    // then the VAT is calculated from them, and only then can the header and the VAT rows be
    // stored with their amounts.
    REL.clear();
    // Each invoice gets its own customer, numbered after it, so cases with different countries or
    // VAT numbers do not touch each other: invoice 95 belongs to customer 395.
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
      REG.VERKOOPPAKBONREGEL = dec(l.number.c_str());
      REG.VERKOOPFACTUUR = id;
      REG.ARTIKEL = l.article;
      REG.OMSCHRIJVING = "Artikel " + l.article;
      REG.EENHEID = "st";
      REG.GELEVERD = dec(l.quantity.c_str());
      REG.PRIJS = dec(l.price.c_str());
      REG.KORTING = dec(l.discount.c_str());
      REG.EENHEIDPRIJS = dec(l.unit.c_str());
      REG.EENHEIDPRIJSVERMENIGVULDIGING = l.multiply ? 1 : 0;
      // The calculation reads price, discount and price unit from the buffer, so those are set
      // above it. For 250 pieces at 12.00 per 100 it gives 30.00; for 3 at 1.50 times 2, less 10
      // %, it gives 8.10.
      REG.BEDRAG = ovlogic::line_amount(REG, REG.GELEVERD.value(), ovlogic::cent());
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
    VKF.BETALINGSCONDITIE = c.payment;
    VKF.VERZENDWIJZE = 1;
    VKF.KORTING = c.discount;
    VKF.VERZENDKOSTEN = dec(c.shipping);
    VKF.DATUM = rt::make_date(2026, 12, 16);
    VKF.VERVALDATUM = rt::make_date(2027, 1, 15);
    // The call takes no arguments: it works from the header in the buffer and from what was stored
    // above, which is why the header is filled but not yet seeded.
    const ovlogic::Outcome<ovlogic::VatDocument> document = ovlogic::invoice_vat_document();
    // The ASSERT macros return without a value, so this helper has to stay a void function.
    ASSERT_TRUE(document) << document.message;
    const ovlogic::Outcome<ovlogic::VatTotals> totals = ovlogic::document_vat(*document);
    ASSERT_TRUE(totals) << totals.message;
    // The totals come from the program's own calculation, so the stored header agrees with its
    // lines. The refusal test breaks exactly this agreement.
    VKF.SUBTOTAAL = totals->subtotal;
    VKF.TOTAALEXCLUSIEF = totals->total_excl;
    VKF.TOTAALINCLUSIEF = totals->total_incl;
    seed(*Access::VERKOOPFACTUUR);
    // One row per entry of the calculation, with the base and the VAT as it rounded them.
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
    // The procedure runs as a process of the driver while this thread plays the user. It is copied
    // into the lambda, so it does not depend on this function's variables.
    auto r = driver_->start("Elektronisch", [procedure] {
      // A thread of the program has the managers of every table.
      ovbase::init_thread_managers(ovtest::program_errors());
      procedure();
      // Read on the process's own thread, straight after the procedure and before its managers are
      // taken down.
      const int response = GLOBALRESPONSE;
      ovbase::kill_thread_managers();
      return response;
    });
    Told told;
    // The loop polls until the process ends: message boxes are recorded and answered with OK, and
    // other windows are handed to the callback or waited out.
    while (!r.ended()) {
      // Between the check for the end and the question for a screen the window may change or the
      // process may finish. The driver then throws, and the loop simply asks again.
      try {
        rt::ui::testing::Screen s = r.screen();
        if (s.kind() == rt::ui::WindowKind::Message) {
          told.messages.push_back(s.message().text);
          s.answer(rt::MessageAnswer::Ok);
        } else if (on_progress) {
          // The callback gets the first window that is not a message box, once. It is then
          // emptied, so later windows are only waited out and a button is not pressed twice.
          on_progress(s);
          on_progress = {};
        } else {
          // A short pause, so that waiting for the procedure does not keep a processor busy.
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      } catch (const rt::ui::testing::DriverError&) {
      }
    }
    told.response = r.result();
    return told;
  }

  // Declared before the driver and so destroyed after it. Some tests require this folder to be
  // empty at the end, so the fixture itself writes nothing into it.
  ovtest::TempFolder folder_{"ovrim-ubl"};
  std::unique_ptr<Driver> driver_;
};

// ---- schema and rule sets --------------------------------------------------------------

fs::path schemas() { return fs::path(OVRIM_SCHEMAS_DIR); }

// The libxml2 check against the UBL 2.1 invoice schema, loaded once; the errors, or nothing.
std::string schema_errors(const fs::path& file) {
  // A static local is initialised on the first call only. The parsed schema is then kept for the
  // rest of the run, because every invoice of the seeded test is checked against it.
  static xmlSchemaPtr schema = [] {
    // The invoice schema imports the common ones by relative path, so the folders under xsd must
    // keep their published layout.
    const fs::path xsd = schemas() / "ubl-2.1" / "xsd" / "maindoc" / "UBL-Invoice-2.1.xsd";
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.string().c_str());
    xmlSchemaPtr parsed = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    return parsed;
  }();
  // A schema that does not load is returned as an error text. Callers compare with an empty
  // string, so the check then fails instead of passing unseen.
  if (schema == nullptr) return "the UBL 2.1 schema does not load from " + schemas().string();
  std::string errors;
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  // libxml2 wants a plain C function, so the lambda captures nothing and reaches the string
  // through the context pointer. Each error is appended, so one run reports them all.
  xmlSchemaSetValidStructuredErrors(
      valid, [](void* out, xmlErrorPtr e) { *static_cast<std::string*>(out) += std::string(e->message); }, &errors);
  // Zero means valid, a positive number means the file breaks the schema, and -1 is an internal
  // error.
  const int rc = xmlSchemaValidateFile(valid, file.string().c_str(), 0);
  xmlSchemaFreeValidCtxt(valid);
  // A failure that reported no text still has to give a non-empty answer, since an empty one means
  // valid.
  if (rc != 0 && errors.empty()) errors = "not valid";
  return errors;
}

const char* saxon_jar = OVRIM_SAXON_JAR;

// True only when Java ends with exit code 0. The arguments go to the shell as they stand,
// unquoted, so the paths must not contain spaces. Saxon's error output is dropped.
bool saxon(const std::string& args) {
  const std::string command = "java -cp " + std::string(saxon_jar) + " net.sf.saxon.Transform " + args + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// The failed assertions of a rule set's report: "fatal ID" or "warning ID".
std::vector<std::string> failed_asserts(const fs::path& report) {
  std::vector<std::string> out;
  // The report is searched as text, not parsed. Only the opening tag of each failed assertion is
  // needed, as its attributes hold both the rule and its severity.
  const std::string text = file_text(report);
  static const std::regex assert_re(R"(<svrl:failed-assert[^>]*>)");
  // The word boundary keeps the patterns from matching in the middle of a longer attribute name.
  static const std::regex id_re(R"re(\bid="([^"]*)")re"), flag_re(R"re(\bflag="([^"]*)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), assert_re); it != std::sregex_iterator(); ++it) {
    const std::string tag = it->str();
    std::smatch id, flag;
    std::regex_search(tag, id, id_re);
    std::regex_search(tag, flag, flag_re);
    // A tag with id="BR-CO-16" and flag="fatal" becomes "fatal BR-CO-16". Without a flag it counts
    // as fatal, and without an id the whole tag is shown; neither can then match an allowed
    // warning.
    out.push_back((flag.empty() ? std::string("fatal") : flag[1].str()) + " " + (id.empty() ? tag : id[1].str()));
  }
  return out;
}

// Warnings of what the file writes on purpose: the agency attributes, the PDF's document type,
// the payment means' due date and the tax point date.
bool allowed_warning(const std::string& failure) {
  // The severity is part of each entry, so the same rule reported as fatal is still a failure. A
  // warning that is not in the set fails the test as well.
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

// Each element, attribute, text and comment of a file with its path, in document order.
std::vector<std::string> flattened(const fs::path& file) {
  // Turning both files into lists lets a golden file be indented freely, while a difference still
  // shows with its full path. For <a><b>x</b></a> the list is /a, /a/b and /a/b=x.
  std::vector<std::string> out, path;
  // Text nodes of nothing but blanks are dropped, so indentation does not count.
  xmlTextReaderPtr r = xmlReaderForFile(file.string().c_str(), nullptr, XML_PARSE_NOBLANKS);
  // The entry names the file, so two different files that both cannot be read do not compare as
  // equal.
  if (r == nullptr) return {"cannot read " + file.string()};
  const auto joined = [&path] {
    std::string p;
    for (const std::string& part : path) p += "/" + part;
    return p;
  };
  // libxml2 gives a null pointer for a name or value that is not there, and a string cannot be
  // built from that.
  const auto str = [](const xmlChar* c) { return c ? std::string(reinterpret_cast<const char*>(c)) : std::string(); };
  int rc;
  while ((rc = xmlTextReaderRead(r)) == 1) {
    const int type = xmlTextReaderNodeType(r);
    // The depth is the number of elements around the node, so cutting the path to it leaves
    // exactly its parents. After /a/b, a following sibling c has depth 1: the path shrinks to /a
    // before c is added.
    path.resize(static_cast<std::size_t>(xmlTextReaderDepth(r)));
    if (type == XML_READER_TYPE_ELEMENT) {
      path.push_back(str(xmlTextReaderConstName(r)));
      const std::string p = joined();
      out.push_back(p);
      // Asked before the attributes are walked, because the reader then stands on an attribute and
      // no longer answers for the element.
      const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
      // Attributes are listed in the order they are written, so a different order counts as a
      // difference.
      while (xmlTextReaderMoveToNextAttribute(r) == 1)
        out.push_back(p + "@" + str(xmlTextReaderConstName(r)) + "=" + str(xmlTextReaderConstValue(r)));
      // An empty element such as <c/> gets no closing node from the reader, so its name is taken
      // off the path here.
      if (empty) path.pop_back();
    } else if (type == XML_READER_TYPE_TEXT) {
      out.push_back(joined() + "=" + str(xmlTextReaderConstValue(r)));
    } else if (type == XML_READER_TYPE_COMMENT) {
      out.push_back(joined() + "#" + str(xmlTextReaderConstValue(r)));
    }
  }
  xmlFreeTextReader(r);
  // The loop ends with 0 at the end of the file and with -1 on a parse error. The extra entry
  // keeps a file that breaks off from matching a whole one.
  if (rc != 0) out.push_back("not well-formed");
  return out;
}

// The expected files lie in the source tree, beside the tests.
const fs::path golden = fs::path(OVPRINT_TESTS_DIR) / "xml";

// Why the UBL schema cannot be checked here, or nothing.
std::string schema_missing() {
  // Only the main schema file is looked for. The answer is a reason to show, and an empty string
  // means the check can run.
  if (!fs::exists(schemas() / "ubl-2.1" / "xsd" / "maindoc" / "UBL-Invoice-2.1.xsd"))
    return "the UBL 2.1 schema is not in " + schemas().string() + " (cmake -DOVRIM_SCHEMAS=...)";
  return {};
}

// Why the rule sets cannot run here, or nothing.
std::string rules_missing() {
  // The pieces are checked in the order they are needed: the Saxon jar, the European rules, then
  // the compiled Dutch ones. The first that is absent gives the reason.
  if (!fs::exists(saxon_jar)) return "Saxon-HE (libsaxonhe-java) is not installed";
  if (!fs::exists(schemas() / "en16931-ubl" / "EN16931-UBL-validation.xslt"))
    return "the EN 16931 rules are not in " + schemas().string();
  if (!fs::exists(OVRIM_NLCIUS_XSLT))
    return std::string("the Dutch rules were not compiled (") + OVRIM_NLCIUS_XSLT + "): install Java and Saxon-HE";
  return {};
}

// Each rule set once over the files of `folder`: the failed assertions per "en/<file>" and
// "nl/<file>".
using RuleFailures = std::map<std::string, std::vector<std::string>>;
// Saxon is given the whole folder at once, so Java starts once per rule set and not once per
// invoice. This requires the folder to hold nothing but XML files.
RuleFailures rule_failures(const fs::path& folder, const fs::path& work) {
  RuleFailures out;
  for (const auto& [set, xslt] : {std::pair{std::string("en"), schemas() / "en16931-ubl" / "EN16931-UBL-validation.xslt"},
                                  std::pair{std::string("nl"), fs::path(OVRIM_NLCIUS_XSLT)}}) {
    // Each set has its own report folder, outside the folder of invoices, so reports neither
    // overwrite each other nor get checked as invoices.
    const fs::path reports = work / ("reports_" + set);
    fs::create_directories(reports);
    if (!saxon("-s:" + folder.string() + " -xsl:" + xslt.string() + " -o:" + reports.string())) {
      // A run that failed leaves one fatal entry under "en/" or "nl/" and no entry per file.
      // Looking up a file of that set with at() then throws, so the failure cannot pass for a
      // clean report.
      out[set + "/"] = {"fatal the rule set did not run"};
      continue;
    }
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".xml")
        out[set + "/" + e.path().filename().string()] = failed_asserts(reports / e.path().filename());
  }
  return out;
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
      // The surcharge on a return cancels the shipping costs: the charges' total is zero, and
      // still written beside them.
      {.name = "retour_toeslag_verzendkosten", .discount = -10, .shipping = "10.00",
       .lines = {{0, "1", "A", "-1", "100.00", 1}}},
      {.name = "pdf_ingesloten", .digital = 2, .lines = {{0, "1", "A", "1", "19.95", 1}}},
      {.name = "incasso", .lines = {{0, "1", "A", "1", "19.95", 1}}, .payment = 7},
      {.name = "pinbetaling", .lines = {{0, "1", "A", "1", "19.95", 1}}, .payment = 8},
      {.name = "prijseenheden",
       .lines = {{0, "1", "SPIJKER", "250", "12.00", 1, "0", 0, "100"}, {0, "2", "DRAAD", "3", "1.50", 1, "10", 0, "2", true}}},
  };
  return cases;
}

TEST_P(ElectronicDocuments, UblInvoicesPassTheSchemaAndBothRuleSets) {
  // Only the schema is needed for the first half, so a machine without Saxon still runs that much
  // before the test stops at the rule sets.
  if (const std::string why = schema_missing(); !why.empty()) OVTEST_SKIP_MISSING(why);
  const fs::path out = folder_ / "ubl";
  fs::create_directories(out);
  std::int32_t id = ubl_invoice_id;
  for (const UblCase& c : ubl_cases()) {
    SCOPED_TRACE(c.name);
    // The id goes up before it is used, so each case has its own invoice, lines and customer in
    // the same tables.
    store_invoice(c, ++id);
    const fs::path pdf = out / (std::string(c.name) + ".pdf");
    // The bytes 1, 2 and 255 are not valid text, so a writer that treated the PDF as text would be
    // caught. The name in it makes each PDF different.
    std::ofstream(pdf, std::ios::binary) << "%PDF-1.4\n\x01\x02\xff invoice " << c.name;
    const Told told = run([pdf, id] { ProcessVerkoopFactuurUBL(id, pdf.string()); });
    EXPECT_EQ(told.response, 1) << (told.messages.empty() ? "" : told.messages[0]);
    fs::path xml = pdf;
    xml.replace_extension(".xml");
    ASSERT_TRUE(fs::exists(xml));
    // The PDF was needed only while the invoice was made. It has to go before the rules run, since
    // Saxon would try to read it as XML.
    fs::remove(pdf);
    EXPECT_EQ(schema_errors(xml), "");
    const std::string text = file_text(xml);
    EXPECT_EQ(text.find("<cbc:ID>1200-4<"), std::string::npos) << "hidden line written";
    if (c.digital == 2) {
      const std::string pdf_bytes = std::string("%PDF-1.4\n\x01\x02\xff invoice ") + c.name;
      // The search includes the bracket on either side, so the element must hold exactly the
      // Base64 of the whole PDF, without line breaks.
      EXPECT_NE(text.find(">" + rt::base64(pdf_bytes) + "</cbc:EmbeddedDocumentBinaryObject>"), std::string::npos);
    } else {
      EXPECT_EQ(text.find("AdditionalDocumentReference"), std::string::npos);
    }
  }
  if (const std::string why = rules_missing(); !why.empty()) OVTEST_SKIP_MISSING(why);
  // A file whose payable amount does not add up, so that the check shows it can fail.
  {
    std::string broken = file_text(out / "twee_tarieven_korting_verzendkosten.xml");
    // This expects the first case, by its name, to be an invoice in euros.
    const std::size_t at = broken.find("<cbc:PayableAmount currencyID=\"EUR\">");
    ASSERT_NE(at, std::string::npos);
    // A digit is put in front of the amount, so 12.34 would become 112.34. The file stays
    // well-formed and only its arithmetic is wrong.
    broken.insert(broken.find('>', at) + 1, "1");
    std::ofstream(out / "geknoeid.xml", std::ios::binary) << broken;
  }
  const RuleFailures failures = rule_failures(out, folder_.path());
  for (const char* set : {"en", "nl"}) {
    const std::vector<std::string>& broken = failures.at(set + std::string("/geknoeid.xml"));
    // A warning is not enough here: each rule set has to reject the altered file as fatal.
    EXPECT_TRUE(std::any_of(broken.begin(), broken.end(), [](const std::string& f) { return f.starts_with("fatal "); }))
        << set << " finds nothing wrong with a payable amount that does not add up";
  }
  // The altered file is not among the cases, so its expected failures are not looked at here.
  for (const UblCase& c : ubl_cases())
    for (const char* set : {"en", "nl"})
      for (const std::string& failure : failures.at(set + ("/" + std::string(c.name) + ".xml")))
        EXPECT_TRUE(allowed_warning(failure)) << c.name << " (" << set << "): " << failure;
}

// The amounts of a written file: each invoice line's, in the file's order, and the total of the lines.
struct UblAmounts {
  std::vector<std::string> lines;
  std::string total;
};
// A plain text search is enough, because in UBL a line's own amount comes before its nested parts,
// so the first amount after the line's opening tag is that line's.
UblAmounts ubl_amounts(const std::string& text) {
  const auto amount_after = [&text](std::size_t from) {
    const std::size_t at = text.find("<cbc:LineExtensionAmount", from);
    // An empty string equals no written amount, so an element that is absent fails the comparison.
    // This also covers a file without a totals element, as a search from npos finds nothing.
    if (at == std::string::npos) return std::string();
    const std::size_t begin = text.find('>', at) + 1;
    return text.substr(begin, text.find('<', begin) - begin);
  };
  UblAmounts out;
  // The search goes on one character further each time, so it moves past the line just found.
  for (std::size_t at = text.find("<cac:InvoiceLine>"); at != std::string::npos;
       at = text.find("<cac:InvoiceLine>", at + 1))
    out.lines.push_back(amount_after(at));
  out.total = amount_after(text.find("<cac:LegalMonetaryTotal>"));
  return out;
}

// Invoices of random lines (the price unit whole, with decimals or 0, dividing or multiplying),
// discounts, shipping costs and currencies, each through the one VAT calculation, the schema
// and both rule sets; each line in the file carries the invoice line's amount, and they add up
// to the file's total. The seed is printed; OVRIM_SEED repeats a run.
TEST_P(ElectronicDocuments, SeededInvoicesAddUpUnderEveryRule) {
  if (const std::string why = schema_missing(); !why.empty()) OVTEST_SKIP_MISSING(why);
  const unsigned seed = ovtest::test_seed(20261225);
  std::mt19937 random(seed);
  // Both ends are included: pick(0, 3) == 0 holds one time in four. Every call takes from the same
  // generator, so adding or moving one changes all later invoices of a given seed.
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const auto cents = [](int v) {
    char buf[32];
    // The sign is written apart, because -50 / 100 is 0 and would lose it: -50 becomes "-0.50" and
    // -1234 becomes "-12.34".
    std::snprintf(buf, sizeof buf, "%s%d.%02d", v < 0 ? "-" : "", std::abs(v) / 100, std::abs(v) % 100);
    return std::string(buf);
  };
  const fs::path out = folder_ / "seeded";
  fs::create_directories(out);
  // The writer is the same on either store: the second store reads a sample.
  const int invoices = GetParam() ? 40 : 200;
  for (int n = 0; n < invoices; ++n) {
    UblCase c{.name = "seeded", .currency = pick(0, 3) == 0 ? "USD" : "EUR",
              .discount = static_cast<std::int16_t>(pick(0, 2) == 0 ? pick(-5, 15) : 0),
              .shipping = "0"};
    // Kept in a variable of its own, because the case holds only a pointer to the text; a
    // temporary would be gone before the invoice is stored.
    const std::string shipping = cents(pick(0, 1) == 0 ? pick(1, 5000) : 0);
    c.shipping = shipping.c_str();
    const int lines = pick(1, 5);
    for (int l = 1; l <= lines; ++l) {
      const std::uint8_t codes[] = {1, 2, 3, 4, 5, 6};
      // "1" is listed twice to make the plain price the commonest. The list also has units with
      // decimals and a unit of 0.
      const char* units[] = {"1", "1", "100", "2.50", "0.50", "1.25", "0"};
      // The ranges include the awkward values: returns and zero quantities, about one price in ten
      // negative, surcharges per line and hidden lines. The line number is the counter, so no two
      // lines of an invoice share a key.
      c.lines.push_back({.slip = pick(0, 2) == 0 ? 0 : 1200 + pick(0, 1), .number = std::to_string(l),
                         .article = "ART" + std::to_string(l), .quantity = std::to_string(pick(-3, 40)),
                         .price = cents(pick(0, 9) == 0 ? -pick(1, 2000) : pick(0, 20000)),
                         .code = codes[pick(0, 5)], .discount = std::to_string(pick(0, 3) == 0 ? pick(-10, 50) : 0),
                         .hidden = static_cast<std::uint8_t>(pick(0, 9) == 0 ? 1 : 0),
                         .unit = units[pick(0, 6)], .multiply = pick(0, 3) == 0});
    }
    const std::int32_t id = 1000 + n;
    store_invoice(c, id);
    // The PDF is only named and never written: these invoices do not embed it, and the XML gets
    // its name from it.
    const fs::path pdf = out / ("factuur_" + std::to_string(id) + ".pdf");
    const Told told = run([pdf, id] { ProcessVerkoopFactuurUBL(id, pdf.string()); });
    fs::path xml = pdf;
    xml.replace_extension(".xml");
    // Without a line that counts there is nothing to send: told, no file.
    if (told.response != 1) {
      // A refusal is accepted for one reason only, that no line has an amount. A different message
      // means the writer rejected an invoice it should have made.
      ASSERT_EQ(told.messages.size(), 1u);
      EXPECT_NE(told.messages[0].find("een regel met een bedrag"), std::string::npos) << told.messages[0] << " seed " << seed;
      EXPECT_FALSE(fs::exists(xml));
      continue;
    }
    ASSERT_TRUE(fs::exists(xml)) << "seed " << seed;
    EXPECT_EQ(schema_errors(xml), "") << xml.filename() << " seed " << seed;
    // The invoice's shown lines in their order (slip descending, then line), as the file has them.
    std::vector<std::pair<std::pair<std::int32_t, int>, rt::Decimal>> shown;
    // The expected amounts come from the same calculation that stored them, so this checks what
    // the writer does with a line, not the formula itself.
    for (const UblLine& l : c.lines) {
      if (l.hidden != 0) continue;
      REG.clear();
      REG.PRIJS = dec(l.price.c_str());
      REG.KORTING = dec(l.discount.c_str());
      REG.EENHEIDPRIJS = dec(l.unit.c_str());
      REG.EENHEIDPRIJSVERMENIGVULDIGING = l.multiply ? 1 : 0;
      // The slip is negated so that an ascending sort puts the highest first: slips 1201, 1200 and
      // 0 sort as -1201, -1200 and 0. The line number is compared as a number, not as text.
      shown.push_back({{-l.slip, std::stoi(l.number)}, ovlogic::line_amount(REG, dec(l.quantity.c_str()), ovlogic::cent())});
    }
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const UblAmounts written = ubl_amounts(file_text(xml));
    // Checked before the loop, which uses one index for both lists.
    ASSERT_EQ(written.lines.size(), shown.size()) << xml.filename() << " seed " << seed;
    rt::Decimal sum(0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // A zero is expected as "0.00", however many decimals the Decimal itself would show.
      EXPECT_EQ(written.lines[i], shown[i].second.is_zero() ? "0.00" : shown[i].second.to_string()) << xml.filename() << " line " << i + 1 << " seed " << seed;
      sum = sum + shown[i].second;
    }
    EXPECT_EQ(written.total, sum.is_zero() ? "0.00" : sum.round(2).to_string()) << xml.filename() << " seed " << seed;
  }
  if (const std::string why = rules_missing(); !why.empty()) OVTEST_SKIP_MISSING(why);
  // Here a rule set that did not run shows up as a fatal failure under its own name, and fails the
  // test like any other.
  for (const auto& [file, failed] : rule_failures(out, folder_.path()))
    for (const std::string& failure : failed)
      EXPECT_TRUE(allowed_warning(failure)) << file << ": " << failure << " (OVRIM_SEED=" << seed << ")";
}

// The file of an invoice to a customer in another EU country, paid by debit card, with the PDF
// inside, element by element as written by hand from the file's description.
TEST_P(ElectronicDocuments, AnIntraCommunityInvoiceIsTheGoldenFile) {
  // The id is part of the expected content: 95 makes invoice number 26095 and customer 395, so it
  // cannot change without the golden file.
  store_invoice({.name = "intracommunautair", .country = "BE", .vat_number = "BE0123456789", .kvk = 0, .digital = 2,
                 .lines = {{0, "1", "A", "3", "12.00", 4}}, .payment = 8},
                95);
  const fs::path pdf = folder_ / "factuur.pdf";
  // These eight bytes are embedded in the invoice, so the golden file depends on them too.
  std::ofstream(pdf, std::ios::binary) << "%PDF-1.4";
  const Told told = run([pdf] { ProcessVerkoopFactuurUBL(95, pdf.string()); });
  EXPECT_EQ(told.response, 1) << (told.messages.empty() ? "" : told.messages[0]);
  EXPECT_EQ(flattened(folder_ / "factuur.xml"), flattened(golden / "ubl_intracommunautair_golden.xml"));
}

// A Dutch customer paying by direct debit: 5 % off per VAT code as the calculation rounds it,
// shipping costs, two codes of one rate in one breakdown, a line discount, a price per 100 and
// a hidden line left out.
TEST_P(ElectronicDocuments, AnInvoiceWithDiscountAndShippingIsTheGoldenFile) {
  // The lines come to 22.50 under code 1, 5.00 under code 2 and 30.00 (250 at 12.00 per 100) under
  // code 5, so 52.50 of goods falls under 21 %. The discount on code 1 is 1.125 before rounding,
  // which is where rounding per code shows.
  store_invoice({.name = "korting_verzendkosten", .discount = 5, .shipping = "10.00",
                 .lines = {{1200, "3", "BOUT", "10", "2.50", 1, "10"}, {1201, "2", "MOER", "4", "1.25", 2},
                           {1200, "4", "GEHEIM", "1", "7.00", 1, "0", 1},
                           {0, "1", "SPIJKER", "250", "12.00", 5, "0", 0, "100"}},
                 .payment = 7},
                96);
  const fs::path pdf = folder_ / "factuur.pdf";
  // No PDF is written here: this customer does not get it embedded, and the invoice must still be
  // made.
  const Told told = run([pdf] { ProcessVerkoopFactuurUBL(96, pdf.string()); });
  EXPECT_EQ(told.response, 1) << (told.messages.empty() ? "" : told.messages[0]);
  EXPECT_EQ(flattened(folder_ / "factuur.xml"), flattened(golden / "ubl_korting_verzendkosten_golden.xml"));
}

// A refused invoice: told why, GLOBALRESPONSE 2, and nothing in the folder, not even a
// temporary file.
TEST_P(ElectronicDocuments, RefusedUblInvoicesLeaveNoFile) {
  const UblCase good{.name = "goed", .lines = {{0, "1", "A", "1", "10.00", 1}}};
  // Each entry spoils one thing in an invoice that is otherwise good. The case is changed before
  // it is stored, the world afterwards; the last field is a part of the message expected.
  struct Refusal {
    const char* name;
    std::function<void(UblCase&)> change_case;
    std::function<void()> change_world;
    bool no_pdf = false;
    bool no_name = false;
    const char* told;
  };
  const Refusal refusals[] = {
      {"geen bestandsnaam", {}, {}, false, true, "geen bestandsnaam"},
      {"pdf ontbreekt", [](UblCase& c) { c.digital = 2; }, {}, true, false, "ontbreekt; er is geen UBL-bestand"},
      {"geen regels", [](UblCase& c) { c.lines.clear(); }, {}, false, false, "een regel met een bedrag"},
      {"klant zonder KvK", [](UblCase& c) { c.kvk = 0; }, {}, false, false, "het KvK-nummer van de klant"},
      {"intracommunautair zonder btw-nummer", [](UblCase& c) { c.country = "BE"; c.lines[0].code = 4; }, {}, false,
       false, "het btw-nummer van de klant met landcode"},
      {"geen eigen IBAN", {}, [] { GLO::AANGEVERIBAN = ""; }, false, false, "het eigen IBAN"},
      {"btw-nummer zonder landcode", {}, [] { GLO::AANGEVERBTWNUMMER = "001234567B01"; }, false, false,
       "het eigen btw-nummer met landcode"},
      {"totalen kloppen niet",  {},
       [] {
         // The header fetched by the loop below is still in the buffer. One cent more in the
         // stored total is enough to disagree with the lines.
         VKF.TOTAALINCLUSIEF = VKF.TOTAALINCLUSIEF.value() + dec("0.01");
         ASSERT_EQ(Access::VERKOOPFACTUUR->open(), rt::Severity::Benign);
         ASSERT_EQ(Access::VERKOOPFACTUUR->try_update(), rt::data::Status::Ok);
         Access::VERKOOPFACTUUR->close();
       },
       false, false, "kloppen niet met haar regels"},
  };
  std::int32_t id = 200;
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    UblCase c = good;
    if (r.change_case) r.change_case(c);
    store_invoice(c, ++id);
    // Puts back what an earlier entry may have emptied, so that each entry has only its own fault.
    GLO::AANGEVERIBAN = "NL91ABNA0417164300";
    GLO::AANGEVERBTWNUMMER = "NL001234567B01";
    if (r.change_world) {
      ASSERT_EQ(Access::VERKOOPFACTUUR->open(), rt::Severity::Benign);
      VKF.ID = id;
      // Brings the stored header into the buffer, for a change that updates the invoice itself.
      ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), rt::data::Status::Ok);
      Access::VERKOOPFACTUUR->close();
      r.change_world();
    }
    // Every entry has its own folder, so a file left behind points at the entry that left it.
    const fs::path dir = folder_ / std::to_string(id);
    fs::create_directories(dir);
    const fs::path pdf = dir / "factuur.pdf";
    if (!r.no_pdf) std::ofstream(pdf) << "%PDF-1.4";
    const std::string name = r.no_name ? std::string() : pdf.string();
    const Told told = run([name, id] { ProcessVerkoopFactuurUBL(id, name); });
    EXPECT_EQ(told.response, 2);
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_NE(told.messages[0].find(r.told), std::string::npos) << told.messages[0];
    // The PDF is the test's own file. Once it is gone, whatever remains was left by the refused
    // run. Removing a file that was not made is no error.
    fs::remove(pdf);
    EXPECT_TRUE(fs::is_empty(dir));
  }
  // Leaves the globals as SetUp made them.
  GLO::AANGEVERIBAN = "NL91ABNA0417164300";
  GLO::AANGEVERBTWNUMMER = "NL001234567B01";
}

// "Annuleren" in the progress window: told, and no file.
TEST_P(ElectronicDocuments, ACancelledUblInvoiceLeavesNoFile) {
  store_invoice({.name = "annuleren", .lines = {{0, "1", "A", "1", "10.00", 1}, {0, "2", "B", "1", "5.00", 2}}});
  const fs::path pdf = folder_ / "factuur.pdf";
  std::ofstream(pdf) << "%PDF-1.4";
  // Proves that the progress window really appeared. Without it, a run refused for another reason
  // could look like a cancelled one.
  bool pressed = false;
  const Told told = run([pdf] { ProcessVerkoopFactuurUBL(ubl_invoice_id, pdf.string()); },
                        [&](rt::ui::testing::Screen& s) {
                          EXPECT_EQ(s.caption(), "Maak UBL factuur");
                          s.press(rt::ui::progress_cancel_name);
                          pressed = true;
                        });
  EXPECT_TRUE(pressed);
  EXPECT_EQ(told.response, 2);
  ASSERT_EQ(told.messages.size(), 1u);
  EXPECT_NE(told.messages[0].find("niet gemaakt"), std::string::npos) << told.messages[0];
  fs::remove(pdf);
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

// ---- EDI -----------------------------------------------------------------------------------

class EdiMessages : public ElectronicDocuments {
protected:
  // Adds what the portal's messages need: a fixed clock and identifiers, the EDI settings,
  // articles with their GTINs, and one customer with a delivery address and a packing slip.
  void SetUp() override {
    ElectronicDocuments::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    set_xml_clock([] { return std::chrono::sys_days{std::chrono::year{2026} / 12 / 16} + std::chrono::hours{10}; });
    // Counts up from 0 at each call, and each number picks one character of the identifier. The
    // first identifier of a test is therefore 0123456789ABCDEF, as the file names below expect.
    set_message_id_source([n = 0u]() mutable { return n++; });
    EDI::PORTAAL = "T";
    EDI::MAPEXPORT = (folder_ / "edi").string();
    // A GLN has 13 digits and a double holds whole numbers exactly up to about 9 x 10^15, so no
    // digit is lost.
    EDI::PAKLIJSTGLN = 8710000000001.0;
    fs::create_directories(folder_ / "edi");
    // ZAAD-S has no EAN of its own while ZAAD has one; the GTIN test relies on that pair.
    for (const auto& [code, ean, weight, text] :
         {std::tuple{"BOUT", 8712345678906.0, "0.25", "Bouten M8 verzinkt"}, std::tuple{"ZAAD", 8719876543210.0, "20", "Graszaad"},
          std::tuple{"ZAAD-S", 0.0, "15", "Graszaad"}}) {
      ART.clear();
      ART.CODE = code;
      ART.OMSCHRIJVING = text;
      ART.EAN = ean;
      ART.GEWICHT = dec(weight);
      seed(*Access::ARTIKEL);
    }
    REL.clear();
    REL.NUMMER = 390;
    REL.NAAM = "Boerderij De Hoeve";
    REL.NAAMEXTRA = "Maatschap";
    REL.ADRES = "Kerkweg";
    REL.HUISNUMMER = 4;
    REL.TOEVOEGING = "a";
    REL.POSTCODE = "5678CD";
    REL.PLAATS = "Lunteren";
    REL.LAND = "NL";
    REL.GLN = 8711111111113.0;
    REL.BTWREGNR = "NL123456789B01";
    seed(*Access::RELATIE);
    AFL.clear();
    AFL.RELATIE = 390;
    AFL.NUMMER = 2;
    AFL.ADRES = "Schuurweg";
    AFL.HUISNUMMER = 9;
    AFL.POSTCODE = "5679EF";
    AFL.PLAATS = "Barneveld";
    AFL.LAND = "NL";
    seed(*Access::AFLEVERADRES);
    // A second currency at rate 1, rounding to 0.05, which the EDI invoice is stored in.
    VAL.clear();
    VAL.CODE = "EUS";
    VAL.NAAM = "Euro (oud)";
    VAL.KOERS = dec("1");
    VAL.AFRONDING = dec("0.05");
    seed(*Access::VALUTA);
    VKP.clear();
    VKP.NUMMER = 1300;
    VKP.RELATIE = 390;
    VKP.AFLEVERADRES = 2;
    VKP.DATUM = rt::make_date(2026, 12, 15);
    seed(*Access::VERKOOPPAKBON);
  }

  // Invoice 90: two articles and a text line on packing slip 1300, discount and shipping costs.
  void store_edi_invoice(std::int32_t id = 90, bool with_lines = true, const char* excl = "40.88",
                         const char* incl = "48.00") {
    struct L {
      const char* number;
      const char* article;
      const char* text;
      const char* quantity;
      const char* price;
      const char* discount;
      const char* amount;
      std::uint8_t code;
    };
    // Without lines the header and VAT rows are stored all the same, so the absence of lines is
    // the only reason to refuse the invoice.
    if (with_lines)
      for (const L& l : {L{"1", "BOUT", "Bouten M8 verzinkt", "10", "2.50", "10", "22.50", 1},
                         L{"2", "", "Let op: pallet retour", "0", "0", "0", "0", 0},
                         L{"3", "ZAAD-S", "Graszaad", "2", "5.00", "0", "10.00", 2}}) {
        REG.clear();
        REG.VERKOOPPAKBON = 1300;
        REG.VERKOOPPAKBONREGEL = dec(l.number);
        REG.VERKOOPFACTUUR = id;
        REG.ARTIKEL = l.article;
        REG.OMSCHRIJVING = l.text;
        REG.GELEVERD = dec(l.quantity);
        REG.PRIJS = dec(l.price);
        REG.KORTING = dec(l.discount);
        REG.BEDRAG = dec(l.amount);
        REG.BTWCODE = l.code;
        seed(*Access::REGEL);
      }
    // The amounts are written by hand here. Code 1 is 22.50 less 5 % plus 10.00 shipping, 31.375
    // and so 31.38, with 6.59 VAT; code 2 is 10.00 less 5 %, 9.50, with 0.86 VAT. Together the
    // bases make the 40.88 excluding VAT.
    for (const auto& [code, pct, base, vat] : {std::tuple{1, "21", "31.38", "6.59"}, std::tuple{2, "9", "9.50", "0.86"}}) {
      VKB.clear();
      VKB.FACTUUR = id;
      VKB.BTWCODE = static_cast<std::uint8_t>(code);
      VKB.PERCENTAGE = dec(pct);
      VKB.BEDRAG = dec(base);
      VKB.BEDRAGBTW = dec(vat);
      seed(*Access::VERKOOPFACTUURBTW);
    }
    VKF.clear();
    VKF.ID = id;
    VKF.NUMMER = 26000 + id;
    VKF.RELATIE = 390;
    VKF.VALUTA = "EUS";
    VKF.DATUM = rt::make_date(2026, 12, 16);
    VKF.VERVALDATUM = rt::make_date(2027, 1, 15);
    VKF.OPMERKING = "Levering volgens afspraak week 51 en 52";
    VKF.KORTING = 5;
    VKF.VERZENDKOSTEN = dec("10.00");
    // The lines before discount and shipping: 22.50 + 10.00.
    VKF.SUBTOTAAL = dec("32.50");
    VKF.TOTAALEXCLUSIEF = dec(excl);
    VKF.TOTAALINCLUSIEF = dec(incl);
    seed(*Access::VERKOOPFACTUUR);
  }

  // Order 4711 of relation 390 to its delivery address 2: two lines to ship, one on a packing
  // slip already, one with nothing to deliver now.
  void store_order() {
    order_header(1);
    VKO.RELATIE = 390;
    VKO.AFLEVERADRES = 2;
    VKO.VERZENDWIJZE = 1;
    VKO.OPMERKING = "Achterom";
    seed(*Access::VERKOOPORDER);
    seed_line({.number = "1", .article = "BOUT", .text = "Bouten M8 verzinkt", .deliver = "5", .price = "2.50"});
    seed_line({.number = "2", .article = "KRAM", .text = "Krammen", .deliver = "3", .slip = 1300, .price = "1.00"});
    seed_line({.number = "3", .article = "ZAAD-S", .text = "Graszaad", .deliver = "2", .price = "5.00",
               .extended = "Zak van 15 kg"});
    seed_line({.number = "4", .article = "BOUT", .text = "Bouten later", .deliver = "0", .back_order = "3"});
  }
  // The order and its customer in the caller's buffers, as the pick list leaves them.
  static void despatch(std::int32_t order) {
    // The order is read first, because the customer's number comes from it. Each buffer is cleared
    // before its key is set, so nothing of an earlier record stays in it.
    VKO.clear();
    VKO.NUMMER = order;
    ovprint::document_read(Access::VERKOOPORDER, VKO.NummerKey);
    REL.clear();
    REL.NUMMER = VKO.RELATIE.value();
    ovprint::document_read(Access::RELATIE, REL.NummerKey);
    ProcessPaklijstEDI(order);
  }

  // Everything in the export folder, in no fixed order, so a temporary file left behind would be
  // counted too.
  std::vector<fs::path> written() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder_ / "edi")) files.push_back(e.path());
    return files;
  }
};

TEST_P(EdiMessages, TheInvoiceMessageIsTheGoldenFile) {
  store_edi_invoice();
  // The second argument asks for a test message; the credit invoice below passes 0 and expects no
  // such flag.
  const Told told = run([] { ProcessEDIverkoopFactuur(90, 1); });
  EXPECT_EQ(told.response, 1) << (told.messages.empty() ? "" : told.messages[0]);
  const std::vector<fs::path> files = written();
  // One file exactly, so neither a second message nor a leftover goes unnoticed.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "INV_0123456789ABCDEF.XML");
  EXPECT_EQ(flattened(files[0]), flattened(golden / "edi_invoice_golden.xml"));
}

TEST_P(EdiMessages, TheDespatchMessageIsTheGoldenFile) {
  store_order();
  // The buffers are filled inside the run, on the thread that makes the message.
  const Told told = run([] { despatch(order_number); });
  EXPECT_EQ(told.response, 1) << (told.messages.empty() ? "" : told.messages[0]);
  const std::vector<fs::path> files = written();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "SHIPMENT_0123456789ABCDEF.XML");
  EXPECT_EQ(flattened(files[0]), flattened(golden / "edi_despatch_golden.xml"));
}

// What no message can be made of: told (with its title), and no file.
TEST_P(EdiMessages, MessagesThatCannotBeMadeAreToldAndLeaveNoFile) {
  store_edi_invoice(90);
  store_edi_invoice(91, false);
  // The settings are changed on this thread before each run, and the procedure is then run through
  // the driver. Order 4712 is not stored, so it has no lines to deliver.
  const struct {
    const char* name;
    std::function<void()> set;
    std::function<void()> procedure;
    const char* told;
  } cases[] = {
      {"geen Transus", [] { EDI::PORTAAL = ""; }, [] { ProcessEDIverkoopFactuur(90, 0); }, "geen EDI-portaal"},
      {"geen map", [] { EDI::MAPEXPORT = ""; }, [] { ProcessEDIverkoopFactuur(90, 0); }, "geen EDI-exportmap"},
      {"factuur zonder regels", {}, [] { ProcessEDIverkoopFactuur(91, 0); }, "heeft geen regels"},
      {"order zonder leverbare regels", {}, [] { despatch(4712); }, "Er zijn geen regels gevonden om uit te leveren"},
      {"levering zonder map", [] { EDI::MAPEXPORT = ""; }, [] { despatch(order_number); },
       "Bestand kon niet worden aangemaakt"},
  };
  store_order();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restored for every case, so that only the setting the case changes is wrong.
    EDI::PORTAAL = "T";
    EDI::MAPEXPORT = (folder_ / "edi").string();
    if (c.set) c.set();
    const Told told = run(c.procedure);
    EXPECT_EQ(told.response, 2);
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_NE(told.messages[0].find(c.told), std::string::npos) << told.messages[0];
    // All cases share one export folder, so it has to be empty after each of them.
    EXPECT_TRUE(written().empty());
  }
}

TEST_P(EdiMessages, ACreditInvoiceWithoutVatIsMarkedSoAndWritesNoTestFlag) {
  // The negative total makes it a credit invoice, and equal totals with and without VAT make it
  // free of duty. The VAT rows still hold 6.59 and 0.86, so the marks are expected from the
  // header's totals.
  store_edi_invoice(90, true, "-40.88", "-40.88");
  EXPECT_EQ(run([] { ProcessEDIverkoopFactuur(90, 0); }).response, 1);
  // With at() a run that wrote nothing ends in an exception and not in reading past the end of the
  // list.
  const std::vector<std::string> flat = flattened(written().at(0));
  const auto has = [&](const std::string& entry) { return std::find(flat.begin(), flat.end(), entry) != flat.end(); };
  EXPECT_TRUE(has("/Messages/Message/InvoiceType=CRE"));
  EXPECT_TRUE(has("/Messages/Message/IsDutyFree=Y"));
  EXPECT_TRUE(has("/Messages/Message/InvoiceCharge/IsDutyFree=Y"));
  // The list has an entry with the bare path for every element, so this shows the element is
  // absent whatever its value would be.
  EXPECT_FALSE(has("/Messages/Message/IsTestMessage"));
}

TEST_P(EdiMessages, TheGtinOfAnSArticleIsItsBasesAndTheBufferKeepsTheArticleAskedFor) {
  // An article ending in -S without a GTIN takes that of the article before the suffix, yet the
  // buffer must end on the one asked for: ZAAD-S gives ZAAD's number and leaves ZAAD-S. An unknown
  // article gives 0 and an empty buffer.
  const struct {
    const char* article;
    double gtin;
    const char* buffer;
  } cases[] = {
      {"BOUT", 8712345678906.0, "BOUT"},
      {"ZAAD-S", 8719876543210.0, "ZAAD-S"},
      {"ZAAD", 8719876543210.0, "ZAAD"},
      {"ONBEKEND", 0, ""},
      {"ONBEKEND-S", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GETEAN(c.article), c.gtin) << c.article;
    // The trailing blanks are cut off before comparing.
    EXPECT_EQ(std::string(rt::rtrim(ART.CODE.get_text())), c.buffer) << c.article;
  }
}

// Runs without the fixture, so with the program's own identifier source and not the counter.
TEST(MessageIdentifier, SixteenCharactersOfTheAlphabetNeverAnIOrAnO) {
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string id = GETMESSAGEID();
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"), std::string::npos) << id;
    seen.insert(id);
  }
  // With 34 characters in 16 places there are about 3 x 10^24 identifiers, so a double among 500
  // means a broken source, not bad luck.
  EXPECT_EQ(seen.size(), 500u);
}

// A file streamed piece by piece into an element gives the Base64 of the whole, in one line.
TEST(XmlFileBase64, AFileIsStreamedWhole) {
  ovtest::TempFolder folder("ovrim-base64");
  // The length is not a multiple of three (100001 = 3 x 33333 + 2). Padding therefore belongs at
  // the very end, and a piece encoded on its own would put it in the middle.
  std::string bytes(100001, '\0');
  // The fixed seed gives the same bytes on every run.
  std::mt19937 random(7);
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  std::ofstream(folder / "groot.pdf", std::ios::binary) << bytes;
  XmlFileWriter xml;
  ASSERT_TRUE(xml.create(folder / "uit.xml"));
  // The chain stops at the first step that fails, and the writer's own error is then shown.
  ASSERT_TRUE(xml.open("a") && xml.base64_of(folder / "groot.pdf") && xml.close() && xml.commit()) << xml.error();
  EXPECT_EQ(file_text(folder / "uit.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>" + rt::base64(bytes) + "</a>\n");
  // A file that is not there fails the file, and leaves nothing.
  ASSERT_TRUE(xml.create(folder / "niet.xml"));
  // The same writer is used again after a finished file. Opening the element works; it is the
  // absent PDF that has to make the step fail.
  EXPECT_FALSE(xml.open("a") && xml.base64_of(folder / "weg.pdf"));
  EXPECT_FALSE(fs::exists(folder / "niet.xml"));
  // Only groot.pdf and uit.xml may be there, so the failed file left no temporary one either.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// Every test in the suite runs once per store, and the store's name ends the test's name. The
// class inherits the fixture's set-up but not the tests of ElectronicDocuments, which is why both
// suites are instantiated.
INSTANTIATE_TEST_SUITE_P(Drivers, EdiMessages, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

INSTANTIATE_TEST_SUITE_P(Drivers, ElectronicDocuments, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace electronic
}  // namespace ovprint::testing
