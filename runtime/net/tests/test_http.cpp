// The HTTP post against a small server on the loopback address: what goes out, what comes back
// whatever the status, and what the caller reads when no answer comes.
#include "runtime/net/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "tests/http_server.h"
#include "tests/wait.h"

namespace rt::net {
namespace {

using namespace std::chrono_literals;
using ovtest::HttpTestServer;

// The handler answers each request alike, so the reply proves only that it was read; what went out
// is checked on the server's own record of the request.
TEST(HttpPost, SendsTheBodyWithItsHeadersOnOneConnectionAndReadsTheReply) {
  HttpTestServer server([](const HttpTestServer::Request&) {
    return HttpTestServer::response(200, "text/xml", "<antwoord>ja</antwoord>");
  });
  // Each é takes two bytes in UTF-8, so these 18 characters make 20 bytes. Content-Length must
  // count the bytes: a count of characters would cut off the last two.
  const std::string body = "<vraag>één</vraag>";
  const HttpReply r = http_post({.url = server.url("/diensten/controle"),
                                 .body = body,
                                 .content_type = "text/xml; charset=utf-8",
                                 .headers = {"X-Extra: 1"}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "<antwoord>ja</antwoord>");

  // This stops the test before requests()[0] is read from an empty list, and a count of one also
  // shows that the post was not repeated.
  ASSERT_EQ(server.requests().size(), 1u);
  const HttpTestServer::Request got = server.requests()[0];
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, "/diensten/controle");
  EXPECT_EQ(got.body, body);
  EXPECT_EQ(got.header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(got.header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(got.header("Connection"), "close");
  EXPECT_EQ(got.header("X-Extra"), "1");
  // Nothing the caller did not ask for.
  EXPECT_EQ(got.header("Expect"), "<none>");
  EXPECT_EQ(got.header("Accept-Encoding"), "<none>");
  EXPECT_EQ(got.header("SOAPAction"), "<none>");
}

TEST(HttpPost, AnErrorStatusStillHandsOverTheBody) {
  HttpTestServer server([](const HttpTestServer::Request&) {
    return HttpTestServer::response(500, "text/xml", "<fout/>");
  });
  const HttpReply r = http_post({.url = server.url(), .body = "x"});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, "<fout/>");
}

TEST(HttpPost, NoAnswerIsADutchTextAndNoStatus) {
  // The empty string makes the server take the request and give no reply, so the "silent" case
  // runs into its idle_timeout of 300 ms.
  HttpTestServer silent([](const HttpTestServer::Request&) { return std::string(); });
  HttpTestServer rambling([](const HttpTestServer::Request&) {
    // These 5000 bytes lie 904 above the max_reply of 4096 in the "too long" case.
    return HttpTestServer::response(200, "text/plain", std::string(5000, 'x'));
  });
  const struct {
    const char* what;
    HttpPost post;
    const char* starts;
  } cases[] = {
      {"refused", {.url = "http://127.0.0.1:" + std::to_string(HttpTestServer::closed_port()) + "/"},
       "Er is geen verbinding met de server 127.0.0.1.|("},
      {"silent", {.url = silent.url(), .idle_timeout = 300ms}, "De server 127.0.0.1 antwoordt niet."},
      {"too long", {.url = rambling.url(), .max_reply = 4096}, "Het antwoord van de server 127.0.0.1 is te lang."},
      {"no web address", {.url = "ftp://127.0.0.1/"}, "Het adres ftp://127.0.0.1/ is ongeldig."},
  };
  for (const auto& c : cases) {
    const HttpReply r = http_post(c.post);
    // Searching backwards from position 0 can match only at the start, so 0 means that the error
    // begins with the expected text; what follows it is left open.
    EXPECT_EQ(r.error.rfind(c.starts, 0), 0u) << c.what << ": " << r.error;
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.body, "") << c.what;
  }
}

TEST(HttpPost, ACancelEndsTheWaitAtOnce) {
  HttpTestServer silent([](const HttpTestServer::Request&) { return std::string(); });
  // Declared after the server and before the future, because the future's destructor waits for the
  // thread. An ASSERT that leaves early thus still finds both alive until the post has ended.
  std::atomic<bool> cancel = false;
  auto posting = std::async(std::launch::async, [&] { return http_post({.url = silent.url()}, &cancel); });
  // The cancel must fall while the post waits for its answer, so the request has to be on the
  // server's list first.
  ASSERT_TRUE(ovtest::eventually([&] { return !silent.requests().empty(); }));
  cancel = true;
  // Far within the 90 seconds the silent server would otherwise be given.
  ASSERT_EQ(posting.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(posting.get().error, http_cancelled_text);
}

}  // namespace
}  // namespace rt::net
