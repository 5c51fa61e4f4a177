// The one request against the stand-ins on the loopback address: every method, the statuses
// and Retry-After a service answers with, the reply's bound, a reply into a file, a connection
// lost half-way, certificates, and what the connector log keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/net/http.h"
#include "tests/http_server.h"
#include "tests/https_server.h"
#include "tests/temp_folder.h"

namespace rt::net {
namespace {

using namespace std::chrono_literals;
using ovtest::HttpTestServer;
using Scripted = HttpTestServer::Scripted;

// Reads in binary mode, so the bytes are compared as they stand on disk. A file that cannot be
// opened gives an empty string, just as an empty file does.
std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists the direct entries of the folder, folders among them. The iterator promises no order,
// hence the sort before names are compared.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HttpRequest, EveryMethodSendsWhatItShould) {
  // The reply carries the method that arrived, for example {"PUT":1}, so that each case can tell
  // its own reply from that of another method.
  HttpTestServer server([](const HttpTestServer::Request& r) {
    return HttpTestServer::response(200, "application/json", "{\"" + r.method + "\":1}");
  });
  // An empty body is treated by method: POST still announces a length of 0, while GET and DELETE
  // send no Content-Length at all. A DELETE that does have a body sends it, here 14 bytes.
  const struct {
    const char* method;
    const char* body;
    const char* sent_length;  // "<none>": no body at all
  } cases[] = {
      {"GET", "", "<none>"},
      {"GET", "genegeerd", "<none>"},  // a GET carries no body
      {"POST", "{\"a\":1}", "7"},
      {"POST", "", "0"},
      {"PUT", "{\"b\":2}", "7"},
      {"DELETE", "", "<none>"},
      {"DELETE", "{\"force\":true}", "14"},
  };
  for (const auto& c : cases) {
    // The server is shared by the cases and its list keeps growing. The count taken here shows
    // afterwards that the call made one request, and that back() is the request of this case.
    const std::size_t before = server.requests().size();
    const HttpReply r = http_request({.method = c.method,
                                      .url = server.url("/wc/v3/products/12?x=1"),
                                      .headers = {"Authorization: Basic eHl6", "Accept: application/json"},
                                      .body = c.body,
                                      .content_type = "application/json"});
    ASSERT_EQ(r.error, "") << c.method;
    EXPECT_EQ(r.status, 200) << c.method;
    EXPECT_EQ(r.body, "{\"" + std::string(c.method) + "\":1}");
    // -1 stands for a reply without a usable Retry-After, so that it differs from a wait of 0
    // seconds.
    EXPECT_EQ(r.retry_after, -1);
    ASSERT_EQ(server.requests().size(), before + 1);
    const HttpTestServer::Request got = server.requests().back();
    EXPECT_EQ(got.method, c.method);
    EXPECT_EQ(got.path, "/wc/v3/products/12?x=1");
    EXPECT_EQ(got.header("Authorization"), "Basic eHl6");
    EXPECT_EQ(got.header("Content-Length"), c.sent_length) << c.method << " " << c.body;
    // The expected body follows from sent_length and not from c.body: the second GET is given
    // "genegeerd", yet nothing of it may arrive.
    EXPECT_EQ(got.body, std::string(c.sent_length) == "<none>" ? "" : c.body) << c.method;
    EXPECT_EQ(got.header("Expect"), "<none>");
  }
  // The URL is a good one, so the error can only concern the method.
  EXPECT_EQ(http_request({.method = "PATCH", .url = server.url()}).error, "De aanvraag PATCH kan niet worden verstuurd.");
}

TEST(HttpRequest, StatusAndRetryAfterComeBackWithTheBody) {
  char date[64];
  // Retry-After may also be a date. This one lies 120 seconds ahead, written in GMT as HTTP asks;
  // the names of day and month come out in English under the C locale.
  const std::time_t later = std::time(nullptr) + 120;
  std::tm gmt{};
  gmtime_r(&later, &gmt);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &gmt);
  // A path that the script does not name gets a 404 with "niet gevonden" from the test server
  // itself, which the /onbekend case uses.
  HttpTestServer server(HttpTestServer::script({
      {"/druk", {{.status = 429, .headers = {"Retry-After: 7"}, .body = "te vaak"}}},
      {"/onderhoud", {{.status = 503, .headers = {std::string("Retry-After: ") + date}}}},
      {"/fout", {{.status = 500, .body = "<fout/>"}}},
      {"/vreemd", {{.status = 503, .headers = {"Retry-After: straks"}}}},
  }));
  const struct {
    const char* path;
    long status;
    // A plain number comes back exactly, so both bounds are 7. A date is turned into the seconds
    // still left, which shrink while the test runs: anything from 100 to 120 will do. Text that is
    // neither, such as "straks", gives -1, as a missing header does.
    long retry_min, retry_max;
    const char* body;
  } cases[] = {
      {"/druk", 429, 7, 7, "te vaak"},
      {"/onderhoud", 503, 100, 120, ""},
      {"/fout", 500, -1, -1, "<fout/>"},
      {"/vreemd", 503, -1, -1, ""},
      {"/onbekend", 404, -1, -1, "niet gevonden"},
  };
  for (const auto& c : cases) {
    const HttpReply r = http_request({.url = server.url(c.path)});
    // An error status is still an answer: error stays empty for the 404, 429, 500 and 503 alike,
    // and the caller has to look at status.
    EXPECT_EQ(r.error, "") << c.path;
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_GE(r.retry_after, c.retry_min) << c.path;
    EXPECT_LE(r.retry_after, c.retry_max) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
}

TEST(HttpRequest, AReplyUpToItsBoundComesWholeOneByteMoreIsAFailure) {
  const std::string big(100000, 'x');
  HttpTestServer server(HttpTestServer::script({{"/groot", {{.body = big}}}}));
  // The reply is 100000 bytes. Bounds of 100000 and 100001 let it through, 99999 does not, and 0
  // means no bound instead of an empty reply.
  const struct {
    std::size_t bound;
    bool whole;
  } cases[] = {{big.size(), true}, {big.size() + 1, true}, {big.size() - 1, false}, {0, true}};
  for (const auto& c : cases) {
    const HttpReply r = http_request({.url = server.url("/groot"), .max_reply = c.bound});
    if (c.whole) {
      EXPECT_EQ(r.error, "") << c.bound;
      EXPECT_EQ(r.body, big) << c.bound;
    } else {
      EXPECT_EQ(r.error, "Het antwoord van de server 127.0.0.1 is te lang.") << c.bound;
      EXPECT_EQ(r.body, "") << c.bound;  // never a cut reply
      // The server did answer 200, but status is put to 0 as well, so a caller who looks only at
      // the status does not take the call for a success.
      EXPECT_EQ(r.status, 0);
    }
  }
}

TEST(HttpRequest, AConnectionLostHalfWayGivesNoReply) {
  // The connection is cut at 1200, long before the 5000 bytes of the body are out, so a part of
  // the reply has come in by then. Neither that part nor the status may reach the caller.
  HttpTestServer server(HttpTestServer::script({{"/half", {{.body = std::string(5000, 'y'), .cut_after = 1200}}}}));
  const HttpReply r = http_request({.method = "POST", .url = server.url("/half"), .body = "<x/>"});
  EXPECT_EQ(r.error.rfind("De verbinding met de server 127.0.0.1 is onderbroken.", 0), 0u) << r.error;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.body, "");
}

TEST(HttpRequest, AReplyFileTakesItsNameOnlyWhenTheWholeReplyCameWithSuccess) {
  const ovtest::TempFolder folder("ovrim-http-file");
  // Long enough for /half to break off at 70000 with most of the label still to come.
  const std::string label(300000, 'L');
  HttpTestServer server(HttpTestServer::script({
      {"/label", {{.body = label}}},
      {"/weg", {{.status = 404, .body = "niet gevonden"}}},
      {"/half", {{.body = label, .cut_after = 70000}}},
      {"/leeg", {{.body = ""}}},
  }));
  const struct {
    const char* path;
    const char* error_starts;
    // The two that are easily confused are /weg and /leeg. A 404 leaves the old file alone
    // although there is no error text, while a success with an empty body does replace it, by an
    // empty file.
    std::string kept;  // what the file holds afterwards; "oud" was there before
  } cases[] = {
      {"/label", "", label},
      {"/weg", "", "oud"},
      {"/half", "De verbinding met de server 127.0.0.1 is onderbroken.", "oud"},
      {"/leeg", "", ""},
  };
  for (const auto& c : cases) {
    // Put back for each case, since an earlier one may have replaced it. The unnamed stream closes
    // at the end of this statement, so "oud" is on disk before the request starts.
    std::ofstream(folder / "label.pdf") << "oud";
    const HttpReply r = http_request({.url = server.url(c.path), .reply_file = folder / "label.pdf"});
    EXPECT_EQ(r.error.rfind(c.error_starts, 0), 0u) << c.path << ": " << r.error;
    // With a reply_file the body is not handed over in the reply, not even the text of the 404.
    EXPECT_EQ(r.body, "") << c.path;
    EXPECT_EQ(file_text(folder / "label.pdf"), c.kept) << c.path;
    // One name in the folder proves that the unfinished reply of /half was cleaned up too, and not
    // merely kept away from label.pdf.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"label.pdf"}) << c.path << ": no temporary file left";
  }
  // A folder that is not there: the file cannot be made, and nothing is asked.
  const std::size_t asked = server.requests().size();
  EXPECT_EQ(http_request({.url = server.url("/label"), .reply_file = folder / "geen" / "x.pdf"}).error,
            "Het bestand " + (folder / "geen" / "x.pdf").string() + " kan niet worden aangemaakt.");
  // The count has not moved, so the file is tried before the request goes out: a service is not
  // asked for a reply that has nowhere to go.
  EXPECT_EQ(server.requests().size(), asked);
}

TEST(HttpRequest, PlainHttpGoesOnlyToTheLoopbackAddress) {
  HttpTestServer server(HttpTestServer::script({{"/", {{.body = "ok"}}}}));
  const std::string port = std::to_string(server.port());
  const struct {
    std::string url;
    bool sent;
  } cases[] = {
      {"http://127.0.0.1:" + port + "/", true},
      {"http://localhost:" + port + "/", true},
      {"http://127.1.2.3:" + port + "/", false},  // loopback, but nobody listens there: refused by the system
      {"http://shop.example.invalid/", false},
      {"http://10.0.0.1/", false},
      {"http://127.0.0.1.example.invalid/", false},
  };
  for (const auto& c : cases) {
    const HttpReply r = http_request({.url = c.url});
    if (c.sent) {
      EXPECT_EQ(r.error, "") << c.url;
      EXPECT_EQ(r.body, "ok") << c.url;
    } else {
      // The loop accepts any error, because a refusal by http_request and a connection that failed
      // both count as not sent. The exact texts below tell the two apart.
      EXPECT_NE(r.error, "") << c.url;
    }
  }
  // This text can come only from the check of the address itself; a name that could not be looked
  // up would read differently.
  EXPECT_EQ(http_request({.url = "http://shop.example.invalid/api"}).error,
            "Het adres http://shop.example.invalid/api is niet beveiligd: gebruik een adres dat met https:// begint.");
  EXPECT_EQ(http_request({.url = "ftp://127.0.0.1/"}).error, "Het adres ftp://127.0.0.1/ is ongeldig.");
}

TEST(HttpRequest, CertificatesAndNamesAreAlwaysChecked) {
  const ovtest::TempFolder folder("ovrim-https-cert");
  const ovtest::TestCertificate shown = ovtest::make_test_certificate(folder.path(), "server", "localhost");
  // Bears the same name as the first certificate, so when it is the one trusted, the refusal is
  // due to the authority and not to the name.
  const ovtest::TestCertificate other = ovtest::make_test_certificate(folder.path(), "ander", "localhost");
  ovtest::HttpsTestServer server(shown);
  const std::string refused = "Het certificaat van de server ";
  const struct {
    const char* what;
    std::string url;
    // The certificate to trust, in place of the system's authorities; an empty path leaves those
    // in force, and they do not know the test certificate.
    std::filesystem::path ca;
    // An empty text marks the one case that must get through. In "another name" the certificate is
    // trusted and the same server is reached, but it bears localhost and the URL says 127.0.0.1.
    const char* starts;
  } cases[] = {
      {"trusted", server.url("localhost", "/pad"), shown.cert, ""},
      {"another authority", server.url("localhost", "/pad"), other.cert, "Het certificaat van de server localhost"},
      {"the system's authorities", server.url("localhost", "/pad"), {}, "Het certificaat van de server localhost"},
      {"another name", server.url("127.0.0.1", "/pad"), shown.cert, "Het certificaat van de server 127.0.0.1"},
  };
  for (const auto& c : cases) {
    const HttpReply r = http_request({.method = "PUT", .url = c.url, .body = "inhoud", .ca_file = c.ca});
    EXPECT_EQ(r.error.rfind(c.starts, 0), 0u) << c.what << ": " << r.error;
    if (std::string(c.starts).empty()) {
      EXPECT_EQ(r.status, 200) << c.what;
      // The server answers with the method, path and body it received, so this one text shows that
      // the whole request arrived.
      EXPECT_EQ(r.body, "PUT /pad inhoud") << c.what;
    } else {
      // The certificate is judged before any HTTP answer is read, hence no status.
      EXPECT_EQ(r.status, 0) << c.what;
    }
  }
}

TEST(HttpRequest, AServiceAddressedByItsNameIsReachedAtTheAddressGivenAndCheckedByThatName) {
  const ovtest::TempFolder folder("ovrim-https-named");
  const ovtest::TestCertificate named = ovtest::make_test_certificate(folder.path(), "hub", "hub.example");
  ovtest::HttpsTestServer server(named);
  const struct {
    const char* what;
    // Takes the place of the URL's host when the certificate is checked and in the error texts,
    // but not for the connection: other.example is reached, and refused on its certificate. A
    // value with a slash is no host name and is turned down as such.
    std::string host_name;
    const char* starts;
  } cases[] = {
      {"its name", "hub.example", ""},
      {"another name", "other.example", "Het certificaat van de server other.example"},
      {"no name", "hub.example/x", "De servernaam hub.example/x is ongeldig."},
  };
  for (const auto& c : cases) {
    const HttpReply r =
        http_request({.method = "POST", .url = server.url("127.0.0.1", "/pad"), .body = "x", .ca_file = named.cert,
                      .host_name = c.host_name});
    EXPECT_EQ(r.error.rfind(c.starts, 0), 0u) << c.what << ": " << r.error;
    if (std::string(c.starts).empty()) {
      EXPECT_EQ(r.body, "POST /pad x") << c.what;
    }
  }
  // Without the name the address itself is what the certificate must bear.
  EXPECT_EQ(http_request({.url = server.url("127.0.0.1", "/pad"), .ca_file = named.cert}).error.rfind(
                "Het certificaat van de server 127.0.0.1", 0),
            0u);
}

TEST(HttpRequest, TheConnectorLogKeepsFailuresAlwaysAndTheTraceOnlyWhenAskedRedacted) {
  const ovtest::TempFolder folder("ovrim-http-log");
  const std::filesystem::path log = folder / "connectors.log";
  // The log's path and the trace switch are not part of a request: they stay in force for later
  // calls, so the test switches the trace off and empties the path again.
  set_connector_log(log);
  HttpTestServer server(HttpTestServer::script({
      {"/ok", {{.body = "<Antwoord>goed</Antwoord>"}}},
      {"/fout", {{.status = 500, .body = "<Fout>stuk</Fout>"}}},
  }));
  // Secrets are recognised in two ways. The password under urn:PWD is not announced anywhere and
  // must be masked by its element, also with a prefix before the name; k-77 is handed over in the
  // request's secrets. LIC shows that other values stay readable.
  const std::string envelope = "<Login><LIC>123</LIC><GN>winkel</GN><urn:PWD>Geheim!9</urn:PWD></Login><Key>k-77</Key>";
  const HttpRequest ok{.method = "POST",
                       .url = server.url("/ok"),
                       .headers = {"Authorization: Basic c2VjcmV0", "X-Api-Key: abc123", "SOAPAction: urn:x"},
                       .body = envelope,
                       .secrets = {"k-77"}};
  // A copy that differs in its URL only, so the same secrets are at stake in the failing call.
  HttpRequest failing = ok;
  failing.url = server.url("/fout");

  // Off: a call that went well leaves nothing; one that failed leaves its line.
  ASSERT_EQ(http_request(ok).error, "");
  // The file is made by the first entry, so its absence proves that nothing at all was written.
  EXPECT_FALSE(std::filesystem::exists(log));
  // An error status counts as a failure for the log, although the caller gets no error text for
  // it.
  ASSERT_EQ(http_request(failing).status, 500);
  std::string text = file_text(log);
  EXPECT_NE(text.find("POST " + server.url("/fout") + ": status 500"), std::string::npos) << text;
  EXPECT_NE(text.find("<Fout>stuk</Fout>"), std::string::npos) << text;
  EXPECT_EQ(text.find("Geheim!9"), std::string::npos) << text;

  // On: every header and body, with each secret as ***.
  std::filesystem::remove(log);
  set_http_trace(true);
  const HttpReply traced = http_request(ok);
  // Switched off before the next ASSERT can leave the test, so that later tests do not run with
  // the trace on.
  set_http_trace(false);
  ASSERT_EQ(traced.error, "");
  text = file_text(log);
  // In the trace ">" marks a header that was sent, "<" one that came in and "<<" the body of the
  // reply. SOAPAction and LIC stand among the masked values to show that the masking does not take
  // too much.
  for (const char* shown : {"> POST /ok HTTP/1.1", "> Authorization: ***", "> X-Api-Key: ***", "> SOAPAction: urn:x",
                            "<urn:PWD>***</urn:PWD>", "<Key>***</Key>", "<LIC>123</LIC>", "<< <Antwoord>goed</Antwoord>",
                            "< HTTP/1.1 200 OK"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  // Searched for in the whole log, so a secret that slipped through in another place than the
  // lines above is found as well.
  for (const char* hidden : {"c2VjcmV0", "abc123", "Geheim!9", "k-77"})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in\n" << text;
  set_connector_log({});
}

}  // namespace
}  // namespace rt::net
