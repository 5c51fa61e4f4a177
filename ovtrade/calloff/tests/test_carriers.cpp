// The carriers' requests against stand-in servers on the loopback address: the bodies byte for
// byte (outbound and return labels, with and without a contact person, SendParcel, the
// cancellation; accents), the answers a service may give (a large label, HTTP errors, no JSON,
// no status, a refusal, "V032", silence, a closed port, a reply past the limit) with the rows,
// files and messages that follow; and the registration window through the headless driver on
// both stores.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "ovtrade/calloff/shipment_wait.h"
#include "ovtrade/calloff/shipments.h"
#include "ovtrade/calloff/zending_window.h"
#include "ovtrade/orders/tests/list_test_support.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "tests/http_server.h"
#include "tests/temp_folder.h"

namespace ovtrade::testing {
namespace carrier_tests {

using ovtest::HttpTestServer;
using ovtrade::orders::testing::put;
using rt::MessageAnswer;
using rt::ui::testing::Screen;
using namespace ovtrade::calloff;

constexpr std::int32_t customer = 1001;

// Encodes three bytes at a time as four characters of 6 bits. A remainder of one byte gives two
// characters and "==", one of two bytes gives three characters and "=". For "M" (77), v is 77 <<
// 16, the groups are 19 and 16, and the result is "TQ==". Empty input gives an empty string.
std::string base64(std::string_view in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size is unsigned: size - 2 would wrap round to a huge number
  // for inputs shorter than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    // The casts keep bytes of 128 and up positive; a signed char would be sign-extended and set
    // bits belonging to its neighbours.
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
  }
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

const std::string pdf = "%PDF-1.4 label";

std::string json_reply(std::string_view body, int status = 200) { return HttpTestServer::response(status, "application/json", body); }

// A successful GLS answer with one unit, its status a string inside the unit. unitNo is given an
// extra "U", so "ZN1" comes with unitNo "UZN1" and a test can see that the row keeps uniqueNo and
// not unitNo. The arguments go into the JSON unescaped, so they may hold no quotes or backslashes.
std::string gls_ok(const std::string& unique_no, const std::string& label = base64(pdf)) {
  return json_reply(R"({"units":[{"status":"200","unitNo":"U)" + unique_no + R"(","uniqueNo":")" + unique_no +
                    R"(","unitTrackingLink":"https://gls.example/t/)" + unique_no + R"(","label":")" + label + "\"}]}");
}

// A stand-in carrier: GLS under /V1/api, SendParcel under /api/shipments; what it answers is
// the test's, per request, numbered from 1.
class StandIn {
public:
  using Answer = std::function<std::string(const HttpTestServer::Request&, int number)>;
  // The server's handler captures this and uses answer_ and count_. Both are declared before
  // server_, so they exist before it starts and outlive it when the object is destroyed; keep that
  // order. The increment comes before the call, which makes the first request number 1.
  explicit StandIn(Answer a)
      : answer_(std::move(a)), server_([this](const HttpTestServer::Request& r) { return answer_(r, ++count_); }) {}
  std::string gls() const { return server_.url("/V1/api"); }
  std::string sendparcel() const { return server_.url("/api/shipments"); }
  std::vector<HttpTestServer::Request> requests() const { return server_.requests(); }

private:
  Answer answer_;
  // Atomic because the handler runs on the server's side while the test's own thread goes on.
  std::atomic<int> count_{0};
  HttpTestServer server_;
};

class Carriers : public TradeTest {
protected:
  // Also called by hand between the cases of a table test. The values set here return literally in
  // the expected bodies, so a change to one of them must be made there too.
  void SetUp() override {
    TradeTest::SetUp();
    GLO::GLSUSER = "gebruiker";
    GLO::GLSPASSWORD = "geheim";
    GLO::SENDPARCELKEY = "sleutel";
    GLO::SENDPARCELSECRET = "zegel";
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
    GLO::AANGEVERADRES = "Dorpsstraat";
    GLO::AANGEVERHUISNUMMER = 5;
    GLO::AANGEVERPOSTCODE = "1234AB";
    GLO::AANGEVERPLAATS = "Ede";
    GLO::AANGEVERLAND = "NL";
    GLO::GLSMAP = labels_.path().string();
    // labels_ belongs to the fixture object and survives a TearDown and SetUp within one test, so
    // the files of the previous case are removed here. Otherwise the check for an empty folder
    // would find them.
    for (const auto& f : std::filesystem::directory_iterator(labels_.path())) std::filesystem::remove_all(f.path());
    set_request_wait(std::chrono::seconds(10));
  }
  void TearDown() override {
    GLO::GLSUSER = "";
    GLO::GLSPASSWORD = "";
    GLO::GLSMAP = "";
    GLO::GLSLINK = "";
    GLO::SENDPARCELURL = "";
    GLO::AANGEVERNAAM = "";
    // Replaces the wait the test ran with, such as the 1.5 seconds of the "silence" case, so that
    // it does not carry over to later tests.
    set_request_wait(std::chrono::seconds(30));
    TradeTest::TearDown();
  }

  // What differs between the worlds. The defaults describe a slip without a contact person or
  // delivery address, with an accent in its reference. A delivery address with an empty
  // delivery_name makes the request fall back on the customer's name while keeping the other
  // street and town.
  struct Party {
    bool person = false;
    bool delivery = false;
    std::string delivery_name;
    std::string reference = "Order 77 Café";
    std::string name = "Boerderij De Hoeve";
  };
  // Slip 500 of customer 1001, shipping method 3 (GLS), 3 parcels; 501 on method 1, 502 on 2.
  static void world(const Party& p) {
    put(Access::RELATIE, [&] {
      REL.NUMMER = customer;
      REL.SOORT = "D";
      REL.NAAM = p.name;
      REL.NAAMEXTRA = "t.a.v. inkoop";
      REL.ADRES = "Hoofdweg";
      REL.HUISNUMMER = 12;
      REL.TOEVOEGING = "a";
      REL.POSTCODE = "6711 AB";
      REL.PLAATS = "Ede";
      REL.LAND = "NL";
      REL.TELEFOON = "0318-123456";
      REL.EMAIL = "info@hoeve.nl";
    });
    if (p.person)
      put(Access::PERSOON, [&] {
        PER.NUMMER = 7;
        PER.RELATIE = customer;
        PER.VOORNAAM = "José";
        PER.NAAM = "Bakker";
        PER.EMAIL = "jose@hoeve.nl";
      });
    if (p.delivery)
      put(Access::AFLEVERADRES, [&] {
        AFL.RELATIE = customer;
        AFL.NUMMER = 2;
        AFL.NAAM = p.delivery_name;
        AFL.ADRES = "Schuurweg";
        AFL.HUISNUMMER = 3;
        AFL.POSTCODE = "6712 CD";
        AFL.PLAATS = "Bennekom";
        AFL.LAND = "NL";
      });
    // Pairs of method number and carrier. Method 4 has carrier 0, which is how the window tests
    // choose a method that cannot be registered.
    for (auto [number, carrier] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}, std::pair{4, 0}})
      put(Access::VERZENDWIJZE, [&] {
        VZW.NUMMER = number;
        VZW.OMSCHRIJVING = "Methode " + std::to_string(number);
        VZW.VERVOERDER = carrier;
      });
    // The slips differ in number and method alone. They share 3 parcels and weight 12, which the
    // window takes as the weight of parcel 1.
    for (auto [slip, method] : {std::pair{500, 3}, std::pair{501, 1}, std::pair{502, 2}})
      put(Access::VERKOOPPAKBON, [&] {
        VKP.NUMMER = slip;
        VKP.RELATIE = customer;
        VKP.PERSOON = p.person ? 7 : 0;
        VKP.AFLEVERADRES = p.delivery ? 2 : 0;
        VKP.VERZENDWIJZE = method;
        VKP.REFERENTIE = p.reference;
        VKP.COLLI = 3;
        VKP.GEWICHT = 12;
      });
  }

  // The slip's parties in this thread's buffers, the tables open while `work` runs.
  static void with_slip(std::int32_t slip, const std::function<void()>& work) {
    const rt::OpenGuard open({Access::VERKOOPPAKBON, Access::RELATIE, Access::PERSOON, Access::AFLEVERADRES,
                              Access::ZENDING, Access::VERZENDWIJZE});
    // ASSERT_TRUE returns from this helper and not from the test: when the slip is not found the
    // failure is recorded, work is skipped and the caller goes on.
    ASSERT_TRUE(fetch_slip_parties(slip));
    work();
  }

  // A shipment row as plain values with trailing blanks removed. Tests fill it by position, so the
  // order of the fields matters: tracking, label, url, carrier, status, and then the three texts.
  // The defaulted comparison is what EXPECT_EQ uses.
  struct Row {
    std::string tracking, label, url;
    int carrier, status;
    std::string soort, type, naam;
    friend bool operator==(const Row&, const Row&) = default;
  };
  // Reads the slip's rows in the order of PakbonKey, which for the window tests is the order of
  // registration. The cleared buffer with only PAKBON set is the starting point of the walk. It
  // overwrites this thread's ZND buffer.
  static std::vector<Row> rows(std::int32_t slip) {
    std::vector<Row> out;
    const rt::OpenGuard open({Access::ZENDING});
    ZND.clear();
    ZND.PAKBON = slip;
    Access::ZENDING->set_from(ZND.PakbonKey);
    // The key runs on into the next slip's rows, so the slip number is compared after each read as
    // well as the status.
    while (Access::ZENDING->try_next() == rt::data::Status::Ok && ZND.PAKBON.value() == slip)
      out.push_back({std::string(rt::rtrim(ZND.TRACKINGID.str())), std::string(rt::rtrim(ZND.LINKPDF.str())),
                     std::string(rt::rtrim(ZND.TRACKINGURL.str())), static_cast<int>(ZND.VERVOERDER.value()),
                     static_cast<int>(ZND.STATUS.value()), std::string(rt::rtrim(ZND.SOORT.str())),
                     std::string(rt::rtrim(ZND.TYPE.str())), std::string(rt::rtrim(ZND.NAAM.str()))});
    return out;
  }

  std::string label_path(const std::string& unique_no) const { return (labels_.path() / (unique_no + ".PDF")).string(); }

  ovtest::TempFolder labels_{"ovrim-labels"};
};

// ---------------------------------------------------------------------------------------------
// The bodies, byte for byte.

TEST_F(Carriers, TheRequestBodiesStandAsTheServicesExpectThem) {
  // Each case fills the store for a party, builds one body from the buffers and compares it whole,
  // so the order of the fields and the spelling of each key count too.
  struct Case {
    const char* name;
    Party party;
    std::function<std::string(const Addressee&)> body;
    std::string golden;
  };
  // The limit of 30 counts characters, not bytes: the expected "Landbouwcoöperatie De Zuidelij" is
  // 30 characters, though its ö takes two bytes in UTF-8. A cut by bytes would end one letter
  // earlier and could split an accent.
  const std::string name35 = "Landbouwcoöperatie De Zuidelijke Ho";  // 35 characters
  // The expected bodies fix the fallbacks. "6711 AB" loses its blank, and a person's e-mail
  // replaces the customer's while the phone stays. On a return label the first reference stops
  // after 20 characters and the second after 40 of its 42. SendParcel gets "." for missing names
  // and the slip number, 500, for an empty reference. Its arguments 2 and 3 mean piece 2 of 3.
  const std::vector<Case> cases = {
      {"outbound, no person, the customer's address",
       {},
       [](const Addressee& a) { return gls_label_body(a, {.parcel = 3, .weight = 7}); },
       R"({"username":"gebruiker","password":"geheim","shippingSystemName":"Ovrim","systemVersion":"2.73",)"
       R"("shiptype":"P","reference":"Order 77 Café","labelType":"pdf","trackingLinkType":"U",)"
       R"("Addresses":{"DeliveryAddress":{"Name1":"Boerderij De Hoeve","Name2":"t.a.v. inkoop","Street":"Hoofdweg",)"
       R"("HouseNo":"12","HouseNoExt":"a","CountryCode":"NL","ZipCode":"6711AB","City":"Ede","Phone":"0318-123456",)"
       R"("Email":"info@hoeve.nl"}},"Units":[{"unitId":"500-3","weight":7}]})"},
      {"outbound, a person, a delivery address without a name, a long name cut to 30",
       {.person = true, .delivery = true, .name = name35},
       [](const Addressee& a) { return gls_label_body(a, {.parcel = 1, .weight = 12}); },
       R"({"username":"gebruiker","password":"geheim","shippingSystemName":"Ovrim","systemVersion":"2.73",)"
       R"("shiptype":"P","reference":"Order 77 Café","labelType":"pdf","trackingLinkType":"U",)"
       R"("Addresses":{"DeliveryAddress":{"Name1":"Landbouwcoöperatie De Zuidelij","Name2":"t.a.v. inkoop",)"
       R"("Street":"Schuurweg","HouseNo":"3","HouseNoExt":"","CountryCode":"NL","ZipCode":"6712CD","City":"Bennekom",)"
       R"("Contact":"José Bakker","Phone":"0318-123456","Email":"jose@hoeve.nl"}},"Units":[{"unitId":"500-1","weight":12}]})"},
      {"return label: the customer picks up, the company receives, the second reference whole",
       {.reference = "Een referentie van meer dan twintig tekens"},
       [](const Addressee& a) { return gls_label_body(a, {.parcel = 2, .weight = 5, .return_label = true}); },
       R"({"username":"gebruiker","password":"geheim","shippingSystemName":"Ovrim","systemVersion":"2.73",)"
       R"("shiptype":"P","reference":"Een referentie van m","labelType":"pdf","trackingLinkType":"U",)"
       R"("Addresses":{"pickupAddress":{"Name1":"Boerderij De Hoeve","Street":"Hoofdweg","HouseNo":"12",)"
       R"("HouseNoExt":"a","CountryCode":"NL","ZipCode":"6711AB","City":"Ede","Phone":"0318-123456",)"
       R"("Email":"info@hoeve.nl"},"deliveryAddress":{"name1":"Jansen Handel B.V.","street":"Dorpsstraat",)"
       R"("houseNo":"5","HouseNoExt":"","zipCode":"1234AB","city":"Ede","countryCode":"NL","phone":"","email":""}},)"
       R"("sendLabelsByEmail":false,"reference":"Een referentie van meer dan twintig teke",)"
       R"("Units":[{"unitId":"500-2","weight":5}]})"},
      {"SendParcel without a person or reference",
       {.reference = ""},
       [](const Addressee& a) { return sendparcel_body(a, 2, 3, "europlus"); },
       R"({"api_key":"sleutel","api_secret":"zegel","to_company":"Boerderij De Hoeve","to_name":".",)"
       R"("to_lastname":".","to_street":"Hoofdweg","to_hsnr":"12","to_hsnr_add":"a","to_zip":"6711AB",)"
       R"("to_city":"Ede","to_country":"NL","to_email":"info@hoeve.nl","to_phone":"0318-123456",)"
       R"("amount_labels":"3","piecenumber":"2","carrier":"europlus","reference":"500"})"},
      {"SendParcel with a person",
       {.person = true},
       [](const Addressee& a) { return sendparcel_body(a, 1, 1, "dhlforyou"); },
       R"({"api_key":"sleutel","api_secret":"zegel","to_company":"Boerderij De Hoeve","to_name":"José",)"
       R"("to_lastname":"Bakker","to_street":"Hoofdweg","to_hsnr":"12","to_hsnr_add":"a","to_zip":"6711AB",)"
       R"("to_city":"Ede","to_country":"NL","to_email":"jose@hoeve.nl","to_phone":"0318-123456",)"
       R"("amount_labels":"1","piecenumber":"1","carrier":"dhlforyou","reference":"Order 77 Café"})"},
      {"the cancellation", {}, [](const Addressee&) { return gls_delete_body("ZN123"); },
       R"({"unitNo":"ZN123","username":"gebruiker","password":"geheim","shiptype":"P"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already called SetUp once and will call TearDown after the test, so each
    // round first tears down and then sets up. That keeps the calls paired and gives each case an
    // empty store.
    TearDown();
    SetUp();
    world(c.party);
    with_slip(500, [&] {
      const Addressee a = addressee_from_buffers();
      const std::string body = c.body(a);
      EXPECT_EQ(body, c.golden);
      // The debug tab never shows a secret.
      const std::string shown = masked(body);
      for (const char* secret : {"geheim", "sleutel", "zegel"}) EXPECT_EQ(shown.find(secret), std::string::npos);
    });
  }
}

// ---------------------------------------------------------------------------------------------
// A GLS label's request and the answers a service may give.

TEST_F(Carriers, AGlsLabelIsKeptAsRowAndFileOrEveryFailureIsToldAndNothingIsLeftHalf) {
  // The label is 14 + 70000 = 70014 bytes, which becomes 93352 characters of base64. Both lengths
  // are above 65536, so a 64 KB buffer on either the text or the decoded side would show up in the
  // file's size.
  const std::string big_label = base64(pdf + std::string(70000, 'x'));  // above 64 KB
  // kept tells whether a row and a file must exist afterwards. cancelled_again is for labels that
  // GLS did create but that could not be stored here, so that a second request has to withdraw
  // them.
  struct Case {
    const char* name;
    std::function<std::string(const HttpTestServer::Request&, int)> answer;
    bool kept;
    std::string message;  // its start
    bool cancelled_again = false;
  };
  const std::vector<Case> cases = {
      {"a label above 64 KB", [&](auto&, int) { return gls_ok("ZN1", big_label); }, true, ""},
      {"HTTP 500 without JSON", [](auto&, int) { return HttpTestServer::response(500, "text/plain", "kapot"); }, false,
       "Geen juiste response: de server antwoordde met HTTP-status 500."},
      {"no JSON", [](auto&, int) { return HttpTestServer::response(200, "text/html", "<html>"); }, false,
       "Geen juiste response: het antwoord is geen JSON."},
      {"no status", [](auto&, int) { return json_reply(R"({"unitNo":"1"})"); }, false,
       "Geen juiste response: het antwoord bevat geen \"status\"."},
      {"a refusal", [](auto&, int) { return json_reply(R"({"status":"400","message":"Postcode onbekend"})", 400); },
       false, "Fout van de server, code 400: Postcode onbekend"},
      {"silence", [](auto&, int) { return std::string(); }, false, "Geen juiste response: De server 127.0.0.1 antwoordt niet."},
      {"a reply past the limit", [](auto&, int) { return json_reply(std::string(9 * 1024 * 1024, ' ')); }, false,
       "Geen juiste response: Het antwoord van de server 127.0.0.1 is te lang."},
      {"a tracking ID that is no file name, cancelled again",
       [](const HttpTestServer::Request& r, int) {
         // The path separates the two requests: Create gets a tracking ID that would lead out of
         // the label folder if used as a file name, Delete is then accepted. The status is the
         // number 200 here and a string elsewhere, and both forms have to be read.
         return r.path.ends_with("/Label/Delete") ? json_reply(R"({"status":200})") : gls_ok("../../etc/x");
       },
       false, "Label aangemaakt maar niet opgeslagen: de Track & Trace-code \"../../etc/x\" is ongeldig.|Het label is bij GLS weer afgemeld.",
       true},
      {"no label in the reply, the cancellation refused",
       [](const HttpTestServer::Request& r, int) {
         // Create succeeds with an empty label and Delete is refused. The label then still exists
         // at GLS, so the message must name its code, ZN9.
         return r.path.ends_with("/Label/Delete") ? json_reply(R"({"status":"500","message":"Nee"})")
                                                  : gls_ok("ZN9", "");
       },
       false, "Label aangemaakt maar niet opgeslagen: het antwoord bevat geen label.|Het label met Track & Trace-code ZN9 bestaat bij GLS nog",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Has to follow SetUp, which sets the wait to 10 seconds. The empty answer of this case stands
    // for a server that does not reply, and the shorter wait keeps the test from taking the full
    // time.
    if (std::string(c.name) == "silence") set_request_wait(std::chrono::milliseconds(1500));
    world({});
    StandIn carrier(c.answer);
    GLO::GLSLINK = carrier.gls();
    with_slip(500, [&] {
      ShipmentContext context;
      const std::string message = request_gls_label(context, addressee_from_buffers(), {.parcel = 2, .weight = 9});
      // Compares the start alone, because the message may go on after the expected text, as it
      // does when a cancellation is refused.
      EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
      EXPECT_EQ(context.sent.find("geheim"), std::string::npos);
    });
    const auto requests = carrier.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/V1/api/Label/Create?api-version=1.0");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json-patch+json");
    EXPECT_EQ(requests[0].header("Ocp-Apim-Subscription-Key"), "<none>");
    // Holds in both directions: the cases marked cancelled_again need a Delete as their second
    // request, and in the others a Delete in that place is an error.
    EXPECT_EQ(requests.size() > 1 && requests[1].path == "/V1/api/Label/Delete", c.cancelled_again);
    const auto stored = rows(500);
    if (c.kept) {
      ASSERT_EQ(stored.size(), 1u);
      // The label column holds the path of the file written here, not the carrier's text. Carrier
      // 3 is GLS, and status 10 is that of an outbound label; the window test expects 11 for
      // returns.
      EXPECT_EQ(stored[0], (Row{"ZN1", label_path("ZN1"), "https://gls.example/t/ZN1", 3, 10, "P", "", "Boerderij De Hoeve"}));
      std::ifstream in(label_path("ZN1"), std::ios::binary);
      const std::string written((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(written.substr(0, pdf.size()), pdf);
      EXPECT_EQ(written.size(), pdf.size() + 70000);
    } else {
      // A failure may leave neither a row without a file nor a file without a row.
      EXPECT_TRUE(stored.empty());
      EXPECT_TRUE(std::filesystem::is_empty(labels_.path()));
    }
  }
}

TEST_F(Carriers, TheSubscriptionKeyIsSentOnlyWhereTheAdministrationHasOne) {
  world({});
  StandIn carrier([](auto&, int n) { return gls_ok("ZN" + std::to_string(n)); });
  // The link ends in a slash here, unlike in the other tests. The path checked at the end shows
  // that the slash is not doubled when /Label/Create is added.
  GLO::GLSLINK = carrier.gls() + "/";
  for (const char* key : {"", "9f00aa"}) {
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "GLSsubscriptionkey", key);
    with_slip(500, [] {
      ShipmentContext context;
      EXPECT_EQ(request_gls_label(context, addressee_from_buffers(), {.weight = 1}), "");
    });
  }
  const auto r = carrier.requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].header("Ocp-Apim-Subscription-Key"), "<none>");
  EXPECT_EQ(r[1].header("Ocp-Apim-Subscription-Key"), "9f00aa");
  EXPECT_EQ(r[1].path, "/V1/api/Label/Create?api-version=1.0");
}

TEST_F(Carriers, ASendParcelShipmentKeepsItsCarrierAndARefusalIsToldCut) {
  world({});
  StandIn carrier([](const HttpTestServer::Request& r, int n) {
    // Piece 2 is refused with a reason of 100 characters, of which the message keeps 80. The other
    // pieces get numbers from the request count, so piece 3 is answered as 3S3.
    if (r.body.find("\"piecenumber\":\"2\"") != std::string::npos)
      return json_reply(R"({"result":")" + std::string(100, 'F') + R"("})");
    return json_reply(R"({"result":"success","shipment":{"id":"S)" + std::to_string(n) +
                      R"(","tracking_number":"3S)" + std::to_string(n) + R"(","tracking_url":"https://t.example/)" +
                      std::to_string(n) + R"(","pdf_label_url_a6":"https://l.example/)" + std::to_string(n) + R"(.pdf"}})");
  });
  GLO::SENDPARCELURL = carrier.sendparcel();
  std::vector<std::string> messages;
  with_slip(502, [&] {
    ShipmentContext context;
    // Each piece is requested separately and its message kept, so the refusal of piece 2 does not
    // stop piece 3. Two rows remain for three requests.
    for (int piece = 1; piece <= 3; ++piece)
      messages.push_back(request_sendparcel(context, addressee_from_buffers(), piece, 3, carrier_europlus));
  });
  EXPECT_EQ(messages, (std::vector<std::string>{"", "Uw zending kon niet worden aangemeld.|" + std::string(80, 'F'), ""}));
  const auto r = carrier.requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].path, "/api/shipments");
  EXPECT_EQ(r[0].header("Content-Type"), "application/json");
  const auto stored = rows(502);
  ASSERT_EQ(stored.size(), 2u);
  // For SendParcel the label column holds the link from the answer and no file path. The tracking
  // code is tracking_number, "3S1", and not the shipment's id, "S1".
  EXPECT_EQ(stored[0], (Row{"3S1", "https://l.example/1.pdf", "https://t.example/1", 2, 0, "", "", ""}));
  // The kind depends on the carrier first: SendParcel has none. For GLS "P" or "F" gives the word,
  // and "SR" adds the shop return.
  EXPECT_EQ(label_kind(2, "", ""), "");
  EXPECT_EQ(label_kind(3, "P", "SR"), "Pakket (shop return)");
  EXPECT_EQ(label_kind(3, "F", ""), "Vracht");
}

// ---------------------------------------------------------------------------------------------
// The cancellation of one label.

TEST_F(Carriers, ALabelIsCancelledAtGlsBeforeItsRowAndFileGo) {
  struct Case {
    const char* name;
    MessageAnswer answer;
    std::string reply;
    int carrier = 3;
    bool gone;
    std::string message;
  };
  // V032 counts as a successful cancellation in spite of status 404: the label is already gone at
  // GLS, so keeping the row would leave something that can never be cancelled. A real refusal, an
  // unreadable answer and a SendParcel row leave both the row and the file in place.
  const std::vector<Case> cases = {
      {"No sends nothing", MessageAnswer::No, "", 3, false, ""},
      {"accepted", MessageAnswer::Yes, R"({"status":200})", 3, true, ""},
      {"V032 with another status", MessageAnswer::Yes, R"({"status":404,"message":"V032 label already deleted"})", 3, true, ""},
      {"refused", MessageAnswer::Yes, R"({"status":400,"message":"V010 niet gevonden"})", 3, false,
       "GLS weigert het afmelden, code 400: V010 niet gevonden"},
      {"no JSON", MessageAnswer::Yes, "nee", 3, false, "Geen juiste response: het antwoord is geen JSON."},
      {"a SendParcel row is not sent to GLS", MessageAnswer::Yes, "", 2, false,
       "Een zending van SendParcel kan hier niet worden afgemeld.|Het label blijft staan."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    world({});
    StandIn carrier([&](auto&, int) { return json_reply(c.reply); });
    GLO::GLSLINK = carrier.gls();
    put(Access::ZENDING, [&] {
      ZND.PAKBON = 500;
      ZND.VERVOERDER = c.carrier;
      ZND.TRACKINGID = "ZN5";
      ZND.LINKPDF = label_path("ZN5");
    });
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the procedure starts.
    std::ofstream(label_path("ZN5")) << pdf;
    // ZENDINGAFMELDEN works on the row in ZND's buffer. The buffers belong to a thread, so the row
    // has to be read inside the started function and not in the test's body.
    auto run = driver_->start("ZENDINGAFMELDEN", [] {
      const rt::OpenGuard open({Access::ZENDING});
      ZND.clear();
      ZND.PAKBON = 500;
      Access::ZENDING->set_from(ZND.PakbonKey);
      EXPECT_EQ(Access::ZENDING->try_next(), rt::data::Status::Ok);
      ZENDINGAFMELDEN();
      return 0;
    });
    Screen question = run.screen();
    EXPECT_EQ(question.message().text, "Weet u zeker dat u het geselecteerde label wilt verwijderen?");
    question.answer(c.answer);
    // The message must be answered before run.result(), since the procedure waits for that answer.
    if (!c.message.empty()) {
      Screen told = run.screen();
      EXPECT_EQ(told.message().text, c.message);
      told.answer(MessageAnswer::Ok);
    }
    run.result();
    const auto requests = carrier.requests();
    // One request for a confirmed GLS row, none after No or for a SendParcel row. A repeated
    // request would fail this check too.
    EXPECT_EQ(requests.size(), c.answer == MessageAnswer::Yes && c.carrier == 3 ? 1u : 0u);
    if (!requests.empty()) {
      EXPECT_EQ(requests[0].path, "/V1/api/Label/Delete");
      EXPECT_EQ(requests[0].body, gls_delete_body("ZN5"));
    }
    EXPECT_EQ(rows(500).empty(), c.gone);
    EXPECT_EQ(std::filesystem::exists(label_path("ZN5")), !c.gone);
  }
}

// ---------------------------------------------------------------------------------------------
// The registration window.

class CarrierWindow : public Carriers {
protected:
  // GLOBALRESPONSE is read in the started function, directly after the window closes. The tests
  // expect 1 after Klaar and 2 after Annuleren.
  rt::ui::testing::Run<int> open(std::int32_t slip) {
    return driver_->start("ZendingAanmelden", [slip] {
      ZendingAanmelden(slip);
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The whole course of the window for a GLS slip, kept in a method so that the embedded store and
  // the data server run the same steps: refuse, register with returns, look at what was sent,
  // start again with one refusal, print and finish.
  void gls_with_returns() {
    world({});
    StandIn carrier([](const HttpTestServer::Request& r, int n) {
      // Creations are numbered ZN1 to ZN6 in order of request. ZN2 is therefore the return label
      // of parcel 1, and it is the one whose cancellation is refused later.
      if (r.path.ends_with("/Label/Delete"))
        return json_reply(r.body.find("ZN2") != std::string::npos ? R"({"status":"500","message":"Nee"})" : R"({"status":"200"})");
      return gls_ok("ZN" + std::to_string(n));
    });
    GLO::GLSLINK = carrier.gls();
    auto run = open(500);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Zending aanmelden (pakbon 500)");
    EXPECT_FALSE(s.enabled("?TabLabels"));
    EXPECT_EQ(strip(s.value("?LOC:Colli")), "3");
    // The carrier rule: GLS shows the return box and the weights of parcels 2 and 3.
    EXPECT_FALSE(s.hidden("?LOC:Retour"));
    EXPECT_FALSE(s.hidden("?LOC:Gewicht3"));
    EXPECT_TRUE(s.hidden("?LOC:Gewicht4"));
    // The weight fields follow the number of parcels both ways: 5 shows the fifth, and going back
    // to 3 hides the fourth again.
    s.type("?LOC:Colli", "5");
    EXPECT_FALSE(s.hidden("?LOC:Gewicht5"));
    s.type("?LOC:Colli", "3");
    EXPECT_TRUE(s.hidden("?LOC:Gewicht4"));
    // A parcel without weight stops the registration on its weight.
    s.press("?Button:Aanmelden");
    EXPECT_EQ(s.focus(), "?LOC:Gewicht3");
    // The weights are checked before anything is sent, so a stopped registration leaves no label
    // at the carrier.
    EXPECT_TRUE(carrier.requests().empty());
    s.type("?LOC:Gewicht2", "4");
    s.type("?LOC:Gewicht3", "6");
    s.check("?LOC:Retour", true);
    s.press("?Button:Aanmelden");
    EXPECT_FALSE(s.enabled("?TabVervoerder"));
    // Each parcel gives its outbound label and then its return, so three parcels make six labels
    // in pairs.
    EXPECT_EQ(s.rows("?Labels"), (std::vector<std::vector<std::string>>{
                                     {"ZN1", "Pakket"}, {"ZN2", "Pakket (shop return)"}, {"ZN3", "Pakket"},
                                     {"ZN4", "Pakket (shop return)"}, {"ZN5", "Pakket"}, {"ZN6", "Pakket (shop return)"}}));
    const auto sent = carrier.requests();
    ASSERT_EQ(sent.size(), 6u);
    // Request 2 * (parcel - 1) is the outbound label and the one after it the return, which makes
    // index 3 the return of parcel 2 and index 5 that of parcel 3. A return carries its parcel's
    // weight. The 12 of parcel 1 was not typed but comes from the slip.
    for (auto [i, unit] : {std::pair{0, "500-1\",\"weight\":12"}, std::pair{3, "500-2\",\"weight\":4"},
                           std::pair{5, "500-3\",\"weight\":6"}})
      EXPECT_NE(sent[static_cast<std::size_t>(i)].body.find(unit), std::string::npos) << i;
    std::vector<int> statuses;
    for (const Row& r : rows(500)) statuses.push_back(r.status);
    EXPECT_EQ(statuses, (std::vector<int>{10, 11, 10, 11, 10, 11}));
    // Ctrl+D shows what was sent last, its password masked.
    s.key(rt::ui::ctrl(rt::ui::letter('d')));
    EXPECT_FALSE(s.hidden("?TabDebugSent"));
    EXPECT_EQ(s.value("?LOC:DebugSent").find("geheim"), std::string::npos);
    EXPECT_NE(s.value("?LOC:DebugSent").find("********"), std::string::npos);
    // Starting again cancels at GLS first; the one it refuses stays, named.
    s.press("?Button:Opnieuw");
    Screen question = run.screen();
    EXPECT_EQ(question.message().text, "Weet u zeker dat u de aangemaakte labels wilt verwijderen?");
    question.answer(MessageAnswer::Yes);
    Screen told = run.screen();
    EXPECT_EQ(told.message().text, "Deze labels zijn niet verwijderd:|ZN2: GLS weigert het afmelden, code 500: Nee");
    told.answer(MessageAnswer::Ok);
    // The message was the front window until it was answered, so the registration window is
    // fetched again before its rows are read.
    s = run.screen();
    // What GLS refused to cancel stays in the list and in the folder; the accepted ones lose their
    // file as well as their row.
    EXPECT_EQ(s.rows("?Labels"), (std::vector<std::vector<std::string>>{{"ZN2", "Pakket (shop return)"}}));
    EXPECT_TRUE(std::filesystem::exists(label_path("ZN2")));
    EXPECT_FALSE(std::filesystem::exists(label_path("ZN1")));
    s.press("?Button:AfdrukkenAlle");
    // Once the labels have been printed the window can no longer be left through Annuleren, which
    // leaves Klaar with answer 1.
    EXPECT_TRUE(s.hidden("?Button:Annuleren"));
    s.press("?Button:Klaar");
    EXPECT_EQ(run.result(), 1);
  }

  // Three parcels in two ways. Carrier 1, slip 501, gets three shipments that are each piece 1 of
  // 1. Carrier 2, slip 502, gets one shipment of 3 with pieces 1, 2 and 3.
  void sendparcel_by_carrier() {
    world({});
    StandIn carrier([](const HttpTestServer::Request&, int n) {
      // The fields stand beside "result" here, not inside a "shipment" object as in the request
      // test, and there are no links. Such an answer still has to give a row per parcel.
      return json_reply(R"({"result":"success","id":"S)" + std::to_string(n) + R"(","tracking_number":"3S)" +
                        std::to_string(n) + R"("})");
    });
    GLO::SENDPARCELURL = carrier.sendparcel();
    for (std::int32_t slip : {501, 502}) {
      auto run = open(slip);
      Screen s = run.screen();
      EXPECT_TRUE(s.hidden("?LOC:Retour"));
      s.press("?Button:Aanmelden");
      EXPECT_EQ(s.rows("?Labels").size(), 3u);
      // Annuleren answers 2 but does not withdraw the labels already made: their rows are read
      // from the store at the end.
      s.press("?Button:Annuleren");
      EXPECT_EQ(run.result(), 2);
    }
    std::vector<std::string> pieces;
    for (const auto& r : carrier.requests()) {
      // Cuts out the text from "amount_labels" up to the comma before "carrier". This depends on
      // the field order that the body test fixes. The requests of both slips are in one list,
      // those of 501 first.
      const auto at = r.body.find("\"amount_labels\"");
      pieces.push_back(r.body.substr(at, r.body.find(",\"carrier\"") - at));
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{
                          R"("amount_labels":"1","piecenumber":"1")", R"("amount_labels":"1","piecenumber":"1")",
                          R"("amount_labels":"1","piecenumber":"1")", R"("amount_labels":"3","piecenumber":"1")",
                          R"("amount_labels":"3","piecenumber":"2")", R"("amount_labels":"3","piecenumber":"3")"}));
    EXPECT_EQ(rows(501).at(0).carrier, 1);
    EXPECT_EQ(rows(502).at(0).carrier, 2);
  }
};

TEST_F(CarrierWindow, GlsParcelsWithReturnsAreRegisteredShownAndStartedAgain) { gls_with_returns(); }
TEST_F(CarrierWindow, GlsParcelsWithReturnsOnTheDataServer) {
  // Switches stores before the world is filled. If there is no data server to switch to, the test
  // ends here without opening the window.
  if (!use_data_server()) return;
  gls_with_returns();
}
TEST_F(CarrierWindow, SendParcelMakesAShipmentPerParcelOrOneOfAllParcels) { sendparcel_by_carrier(); }
TEST_F(CarrierWindow, SendParcelOnTheDataServer) {
  if (!use_data_server()) return;
  sendparcel_by_carrier();
}

// The window loads slip 500 and its customer into the same buffers the caller uses. The caller
// first puts in values that occur nowhere in the store, 999 and "De aanroeper", and reads them
// back on its own thread after the window has closed.
TEST_F(CarrierWindow, TheCallersBuffersAreItsOwnAgainAfterwards) {
  world({});
  auto run = driver_->start("ZendingAanmelden", [] {
    VKP.clear();
    VKP.NUMMER = 999;
    REL.clear();
    REL.NAAM = "De aanroeper";
    ZendingAanmelden(500);
    return std::to_string(VKP.NUMMER.value()) + " " + std::string(rt::rtrim(REL.NAAM.str()));
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Zending aanmelden (pakbon 500)");
  s.press("?Button:Annuleren");
  EXPECT_EQ(run.result(), "999 De aanroeper");
}

TEST_F(CarrierWindow, AMethodWithoutCarrierRegistersNothingAndAClosedPortIsTold) {
  world({});
  // A port on which nothing listens, so connecting fails at once; this differs from the "silence"
  // case, where the connection is made but no answer comes.
  GLO::GLSLINK = "http://127.0.0.1:" + std::to_string(HttpTestServer::closed_port()) + "/V1/api";
  auto run = open(500);
  Screen s = run.screen();
  // Method 4 has no carrier. The focus returns to the method and the carrier tab stays enabled, so
  // another method can be chosen in the same window.
  s.type("?LOC:Verzendwijze", "4");
  s.press("?Button:Aanmelden");
  EXPECT_EQ(s.focus(), "?LOC:Verzendwijze");
  EXPECT_TRUE(s.enabled("?TabVervoerder"));
  s.type("?LOC:Verzendwijze", "3");
  // With one parcel the slip's own weight is enough, and the failed connection is told once.
  s.type("?LOC:Colli", "1");
  s.press("?Button:Aanmelden");
  Screen told = run.screen();
  EXPECT_EQ(told.message().text.substr(0, 60), "Geen juiste response: Er is geen verbinding met de server 12");
  told.answer(MessageAnswer::Ok);
  s = run.screen();
  EXPECT_TRUE(s.rows("?Labels").empty());
  s.press("?Button:Annuleren");
  run.result();
}

}  // namespace carrier_tests
}  // namespace ovtrade::testing
