// The VAT-number check against a stand-in for the EU's service on the loopback address: every
// request it gets is checked against the service's schema (checkVatService-types.xsd beside
// this file), and it answers as the service does, or as the service must not.
#include "ovbase/connectors/btw_check.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "runtime/core/ini.h"
#include "runtime/ui/driver.h"
#include "tests/http_server.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace ovbase {
namespace {

using ovtest::HttpTestServer;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

constexpr const char* soap_ns = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string types_ns(vies_types_namespace);

// libxml2 takes its strings as unsigned characters; this only changes the pointer's type and
// copies nothing.
const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// The service's answer to a check, with its own prefix and these elements after the date.
std::string answer(std::string_view prefix, std::string_view elements) {
  // The elements must already carry the same prefix as the one passed, or the reply is not well
  // formed as to namespaces. Country and number are fixed, so the reply names NL 123456789B01
  // whatever was asked.
  const std::string p(prefix);
  return "<env:Envelope xmlns:env=\"" + std::string(soap_ns) + "\"><env:Header/><env:Body><" + p +
         ":checkVatResponse xmlns:" + p + "=\"" + types_ns + "\"><" + p + ":countryCode>NL</" + p + ":countryCode><" +
         p + ":vatNumber>123456789B01</" + p + ":vatNumber><" + p + ":requestDate>2026-12-14+01:00</" + p +
         ":requestDate>" + std::string(elements) + "</" + p + ":checkVatResponse></env:Body></env:Envelope>";
}

// A SOAP fault instead of an answer; the table below sends it with status 500.
const std::string fault =
    "<env:Envelope xmlns:env=\"" + std::string(soap_ns) +
    "\"><env:Body><env:Fault><faultcode>env:Server</faultcode><faultstring>MS_UNAVAILABLE</faultstring>"
    "</env:Fault></env:Body></env:Envelope>";

// The stand-in: what the requests got wrong, checked against the schema as they come in.
class StandIn {
public:
  // The handler runs on the server's side while the test goes on, and uses this object through the
  // captured pointer. Every request is checked before it is answered. An empty reply makes the
  // handler return nothing at all, which the tests use as a service that stays silent.
  explicit StandIn(std::string reply, int status = 200)
      : server_([this, reply = std::move(reply), status](const HttpTestServer::Request& r) {
          check(r);
          return reply.empty() ? std::string() : HttpTestServer::response(status, "text/xml;charset=UTF-8", reply);
        }) {}

  std::string url() const { return server_.url("/taxation_customs/vies/services/checkVatService"); }
  std::vector<HttpTestServer::Request> requests() const { return server_.requests(); }
  // Returns a copy under the lock, since a request may be adding to the list at that moment.
  std::vector<std::string> faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
  }

private:
  void fault(std::string what) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(what));
  }

  // Notes what is wrong rather than failing at once, and the test compares the list with an empty
  // one afterwards. Faults in path, headers and text add up; a fault in the structure ends the
  // check, because the next step needs the element that is missing.
  void check(const HttpTestServer::Request& r) {
    if (r.path != "/taxation_customs/vies/services/checkVatService") fault("path " + r.path);
    if (r.header("Content-Type") != "text/xml; charset=utf-8") fault("content type " + r.header("Content-Type"));
    if (r.header("SOAPAction") != "<none>") fault("a SOAPAction header");
    if (r.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0) != 0) fault("declaration of " + r.body);
    if (r.body.ends_with("\n") || r.body.ends_with(" ")) fault("blanks after the envelope");
    // The document owns the nodes used below, so it must outlive them. Text that does not parse
    // gives a null document, which the envelope test then reports.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(r.body.data(), static_cast<int>(r.body.size()), nullptr, nullptr, XML_PARSE_NONET), &xmlFreeDoc);
    xmlNode* envelope = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (envelope == nullptr || xmlStrcmp(envelope->name, x("Envelope")) != 0 || envelope->ns == nullptr ||
        xmlStrcmp(envelope->ns->href, x(soap_ns)) != 0)
      return fault("no SOAP 1.1 envelope: " + r.body);
    // The body must be the envelope's only child element, so even an empty SOAP Header counts as a
    // fault.
    xmlNode* body = xmlFirstElementChild(envelope);
    if (body == nullptr || xmlStrcmp(body->name, x("Body")) != 0 || xmlNextElementSibling(body) != nullptr)
      return fault("the envelope holds more or less than its body");
    xmlNode* call = xmlFirstElementChild(body);
    if (call == nullptr || xmlNextElementSibling(call) != nullptr || xmlStrcmp(call->name, x("checkVat")) != 0)
      return fault("the body holds more or less than checkVat");

    // Parser context, schema and validation context are each built from the one before, and are
    // freed in the reverse order. That matters for the last two, as the validation context refers
    // to the schema.
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewParserCtxt(OVBASE_CONNECTOR_TESTS_DIR "/checkVatService-types.xsd"), &xmlSchemaFreeParserCtxt);
    std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(parser.get()), &xmlSchemaFree);
    if (!schema) return fault("the schema does not load");
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> valid(xmlSchemaNewValidCtxt(schema.get()),
                                                                                  &xmlSchemaFreeValidCtxt);
    // Only the checkVat element is validated, because the schema describes the service's types and
    // not the SOAP envelope. Zero means valid; both a violation and an internal error give
    // something else.
    if (xmlSchemaValidateOneElement(valid.get(), call) != 0) fault("checkVat against the schema: " + r.body);
  }

  mutable std::mutex mutex_;
  std::vector<std::string> faults_;
  HttpTestServer server_;  // last: it stops before what its answers use goes
};

// Opens the real window through the driver, with the service's address and waiting time read from
// a settings file in a temporary folder.
class VatCheckTest : public ::testing::Test {
protected:
  void SetUp() override { CON::VOORKEUREN = (folder_.path() / "appset.ini").string(); }
  // The setting is global, so it is emptied before the folder with the file disappears.
  void TearDown() override { CON::VOORKEUREN = ""; }

  // Writes both settings each time, so a waiting time from an earlier call does not linger. An
  // empty one leaves the default in force.
  void settings(const std::string& address, const std::string& wait = "") {
    rt::IniFile ini(CON::VOORKEUREN.get());
    ASSERT_TRUE(ini.put_all({{"AppSet", "VIESadres", address}, {"AppSet", "VIESwachttijd", wait}}));
  }

  // What the window shows, in a form that can be compared as a whole; failed tells whether the
  // failure text is visible.
  struct Shown {
    std::string number, status, name, address;
    bool failed = false;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  // Lets GoogleTest print the fields when two of these differ.
  friend std::ostream& operator<<(std::ostream& o, const Shown& s) {
    return o << '{' << s.number << '|' << s.status << '|' << s.name << '|' << s.address << '|' << s.failed << '}';
  }

  // Opens the window and reads it once the answer (or its absence) shows.
  Shown check(const std::string& country, const std::string& number) {
    auto run = driver_.start("CheckBTWnummer", [=] { CheckBTWnummer(country, number); });
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), "BTW nummer controle (VIES)");
    // Takes a new snapshot at every look, as an old one would stay busy forever.
    EXPECT_TRUE(ovtest::eventually([&] { return !w.snapshot()->busy; }));
    Shown s{w.text("?BTWnummer"), w.text("?Status"), w.text("?Naam"), w.text("?Adres"), !w.hidden("?Mislukt")};
    if (s.failed) {
      EXPECT_EQ(w.text("?Mislukt"), "Controle kon niet worden uitgevoerd");
    }
    // The window stays open after the answer, so it must be closed before result() can return.
    w.press("?Sluiten");
    run.result();
    return s;
  }

  ovtest::TempFolder folder_{"ovrim-vies"};
  Driver driver_;
};

TEST_F(VatCheckTest, TheAnswerShowsAsTheServiceGaveIt) {
  const std::string full = "<ns2:valid>true</ns2:valid><ns2:name>Jansen Handel B.V.</ns2:name>"
                           "<ns2:address>Dorpsstraat 1\n1234AB ERGENS</ns2:address>";
  // Three outcomes: "true" or "1" gives Geldig, any other text in a proper answer gives Ongeldig,
  // and whatever is not a proper answer leaves the status empty and shows the failure text. The
  // number is shown in all cases. A name of 60 characters is cut to 50, and a good body sent with
  // status 503 still counts as a failure.
  const struct {
    const char* what;
    std::string reply;
    int status;
    Shown shown;
  } cases[] = {
      {"valid", answer("ns2", full), 200,
       {"NL123456789B01", "Geldig", "Jansen Handel B.V.", "Dorpsstraat 1\n1234AB ERGENS"}},
      // What counts is the namespace, not the prefix; and "1" is true in a schema's boolean.
      {"another prefix, 1", answer("v", "<v:valid>1</v:valid><v:name>Jansen</v:name>"), 200,
       {"NL123456789B01", "Geldig", "Jansen", ""}},
      {"no name", answer("ns2", "<ns2:valid>true</ns2:valid>"), 200, {"NL123456789B01", "Geldig", "", ""}},
      {"invalid", answer("ns2", "<ns2:valid>false</ns2:valid><ns2:name>---</ns2:name><ns2:address>---</ns2:address>"),
       200, {"NL123456789B01", "Ongeldig", "---", "---"}},
      {"not a boolean", answer("ns2", "<ns2:valid>TRUE</ns2:valid>"), 200, {"NL123456789B01", "Ongeldig", "", ""}},
      {"cut to the fields", answer("ns2", "<ns2:valid>true</ns2:valid><ns2:name>" + std::string(60, 'n') + "</ns2:name>"),
       200, {"NL123456789B01", "Geldig", std::string(50, 'n'), ""}},
      {"fault", fault, 500, {"NL123456789B01", "", "", "", true}},
      {"another namespace",
       "<e:Envelope xmlns:e=\"" + std::string(soap_ns) + "\"><e:Body><ns2:checkVatResponse xmlns:ns2=\"urn:elders\">"
           "<ns2:valid>true</ns2:valid></ns2:checkVatResponse></e:Body></e:Envelope>",
       200, {"NL123456789B01", "", "", "", true}},
      {"garbage", "<html><body>Service Unavailable", 200, {"NL123456789B01", "", "", "", true}},
      {"valid with an error status", answer("ns2", full), 503, {"NL123456789B01", "", "", "", true}},
  };
  for (const auto& c : cases) {
    StandIn service(c.reply, c.status);
    settings(service.url());
    EXPECT_EQ(check("NL", "123456789B01"), c.shown) << c.what;
    // Exactly one request: a failed check is not repeated by itself.
    ASSERT_EQ(service.requests().size(), 1u) << c.what;
    EXPECT_EQ(service.faults(), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(VatCheckTest, TheRequestCarriesTheCodeAndNumberAsPassed) {
  StandIn service(answer("ns2", "<ns2:valid>false</ns2:valid>"));
  settings(service.url());
  // Characters that mean something in XML travel as text.
  EXPECT_EQ(check("BE", "0123<&>").status, "Ongeldig");
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.faults(), std::vector<std::string>{});
  const std::string body = service.requests()[0].body;
  // Only the value and the closing tag are looked for, so attributes on the opening tag would not
  // matter.
  EXPECT_NE(body.find(">BE</urn:countryCode>"), std::string::npos) << body;
  EXPECT_NE(body.find(">0123&lt;&amp;&gt;</urn:vatNumber>"), std::string::npos) << body;
}

TEST_F(VatCheckTest, NoAnswerShowsTheFailureText) {
  StandIn silent("");
  // An accepted connection that stays silent and a refused one must look the same to the user.
  const struct {
    const char* what;
    std::string address;
  } cases[] = {
      {"silence", silent.url()},
      {"refused", "http://127.0.0.1:" + std::to_string(HttpTestServer::closed_port()) + "/"},
  };
  for (const auto& c : cases) {
    settings(c.address, "30");  // three tenths of a second without a byte
    EXPECT_EQ(check("NL", "123456789B01"), (Shown{"NL123456789B01", "", "", "", true})) << c.what;
  }
  // Shows that the silence was not the consequence of a bad request.
  EXPECT_EQ(silent.faults(), std::vector<std::string>{});
}

TEST_F(VatCheckTest, SluitenWhileWaitingStopsTheQuestion) {
  StandIn silent("");
  settings(silent.url());  // the service's own 90 seconds
  auto run = driver_.start("CheckBTWnummer", [] { CheckBTWnummer("NL", "123456789B01"); });
  Screen w = run.screen();
  // Waits until the question has reached the service; closing sooner could stop the window before
  // it had asked anything.
  ASSERT_TRUE(ovtest::eventually([&] { return !silent.requests().empty(); }));
  EXPECT_TRUE(w.snapshot()->busy);
  w.press("?Sluiten");
  run.result();  // the window is gone long before the 90 seconds
}

TEST(VatCheckSettings, TheServiceAndItsTimesUnlessTheSettingsSayOtherwise) {
  ovtest::TempFolder folder("ovrim-vies");
  CON::VOORKEUREN = (folder.path() / "appset.ini").string();
  // The settings file does not exist yet, so these are the built-in values.
  VatCheckSettings s = vat_check_settings();
  EXPECT_EQ(s.address, "https://ec.europa.eu/taxation_customs/vies/services/checkVatService");
  EXPECT_EQ(s.idle_timeout, std::chrono::seconds(90));
  EXPECT_EQ(s.connect_timeout, std::chrono::seconds(12));

  rt::IniFile ini(CON::VOORKEUREN.get());
  // The address has blanks around it that must be trimmed. The waiting time is in hundredths of a
  // second: 250 becomes 2,500 milliseconds.
  ASSERT_TRUE(ini.put_all({{"AppSet", "VIESadres", " http://127.0.0.1:8080/vies "}, {"AppSet", "VIESwachttijd", "250"}}));
  s = vat_check_settings();
  EXPECT_EQ(s.address, "http://127.0.0.1:8080/vies");
  EXPECT_EQ(s.idle_timeout, std::chrono::milliseconds(2500));
  // What is not a time keeps the service's own.
  ASSERT_TRUE(ini.put("AppSet", "VIESwachttijd", "veel"));
  EXPECT_EQ(vat_check_settings().idle_timeout, std::chrono::seconds(90));
  // There is no fixture here to do it, and the setting would otherwise name a file in a removed
  // folder.
  CON::VOORKEUREN = "";
}

}  // namespace
}  // namespace ovbase
