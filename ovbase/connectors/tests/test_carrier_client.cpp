// The carrier's login test against a stand-in: the request as it goes (address, body, content
// type, the subscription header only from the administration's key), every answer the carrier
// or the road to it may give, told in one message box, and a carrier the program does not know.
#include "ovbase/connectors/carrier_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/connectors/service_settings.h"
#include "ovbase/dictionary/globals_settings.h"
#include "runtime/core/messages.h"
#include "tests/http_server.h"

namespace ovbase::connectors {
namespace {

using ovtest::HttpTestServer;

// The address set in the tests ends in "/V1/api/", so the client has to add
// "Authentication/ValidateLogin" itself. The script is keyed by the path without a query, while a
// recorded request path still carries "?api-version=1.0".
constexpr const char* login = "/V1/api/Authentication/ValidateLogin";

HttpTestServer::Scripted json(int status, std::string body) {
  return {.status = status, .body = std::move(body), .content_type = "application/json"};
}

// The message service, the carrier's settings, the setting reader and the wait are process-wide,
// so SetUp replaces them and TearDown puts them back for the tests that follow.
class CarrierLogin : public ::testing::Test {
protected:
  void SetUp() override {
    messages_ = std::make_shared<rt::RecordingMessageService>();
    previous_ = rt::set_message_service(messages_);
    GLO::GLSUSER.set("jan");
    GLO::GLSPASSWORD.set("geheim");
    // The lambda reads key_ when the client asks, not when it is installed, so a test can change
    // the key between two calls. It points into the fixture and must be taken out before the
    // fixture goes. A setting other than the key reads as empty.
    set_service_setting_reader([this](std::string_view key) { return key == "GLSsubscriptionkey" ? key_ : std::string(); });
    // The silent case waits this bound out, so it takes a second and a half instead of the 30
    // seconds TearDown sets again.
    set_carrier_wait(std::chrono::milliseconds(1500));
  }
  void TearDown() override {
    set_carrier_wait(std::chrono::milliseconds(30000));
    set_service_setting_reader(nullptr);
    GLO::GLSUSER.set("");
    GLO::GLSPASSWORD.set("");
    GLO::GLSLINK.set("");
    rt::set_message_service(previous_);
  }

  // The test against a stand-in answering `reply`; what it was told.
  std::vector<std::string> test_with(HttpTestServer::Scripted reply, std::string_view carrier = "GLS") {
    // A new server for each call keeps its list of requests to that one call, and its address has
    // to be set again because the server is another one.
    server_ = std::make_unique<HttpTestServer>(HttpTestServer::script({{login, {std::move(reply)}}}));
    GLO::GLSLINK.set(server_->url("/V1/api/"));
    // A fresh recorder leaves out what earlier calls said. The service replaced here is not kept:
    // previous_ still holds the one from before SetUp.
    messages_ = std::make_shared<rt::RecordingMessageService>();
    rt::set_message_service(messages_);
    CHECKLOGINAPI(carrier);
    std::vector<std::string> out;
    for (const rt::Message& m : messages_->shown()) out.push_back(m.title + ": " + m.text);
    return out;
  }

  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_;
  std::unique_ptr<HttpTestServer> server_;
  std::string key_;
};

TEST_F(CarrierLogin, EveryAnswerIsToldWithTheCarriersCode) {
  // The code told is the HTTP status when that is a refusal, otherwise the status in the body: 200
  // with 401 inside gives 401, 500 with 200 inside gives 500. A body without a readable status
  // gives 0. The last reply is 1127 bytes long and is not read as an accepted login, although it
  // says 200.
  const struct {
    const char* what;
    HttpTestServer::Scripted reply;
    std::string said;  // ending in "|": the start of what is said
  } cases[] = {
      {"accepted", json(200, R"({"status":200,"message":"OK"})"), "OK: Aanmelding geslaagd"},
      {"accepted, status as text", json(200, R"({"status":"200"})"), "OK: Aanmelding geslaagd"},
      {"refused by the carrier", json(200, R"({"status":401,"message":"Invalid login"})"),
       "Fout: Aanmelding mislukt, foutcode 401"},
      {"refused by its gateway", json(401, R"({"statusCode":401,"message":"Access denied"})"),
       "Fout: Aanmelding mislukt, foutcode 401"},
      {"a 200 inside a refusal", json(500, R"({"status":200})"), "Fout: Aanmelding mislukt, foutcode 500"},
      {"no status", json(200, R"({"message":"?"})"), "Fout: Aanmelding mislukt, foutcode 0"},
      {"no JSON", json(200, "<html/>"), "Fout: Aanmelding mislukt, foutcode 0"},
      {"silence", {.silent = true}, "Fout: Aanmelding mislukt.|"},
      {"over the bound", json(200, R"({"status":200,"message":")" + std::string(1100, 'x') + "\"}"),
       "Fout: Aanmelding mislukt.|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> said = test_with(c.reply);
    ASSERT_EQ(said.size(), 1u);
    // The bar is part of the text compared. The size check asks for a reason after it, whose
    // wording is left open.
    if (c.said.ends_with("|"))
      EXPECT_TRUE(said[0].starts_with(c.said) && said[0].size() > c.said.size()) << said[0];
    else
      EXPECT_EQ(said[0], c.said);
    const auto requests = server_->requests();
    // One request in the silent case too: a login that gets no answer is not sent again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, std::string(login) + "?api-version=1.0");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json-patch+json");
    EXPECT_EQ(requests[0].body, R"({"username":"jan","password":"geheim"})");
  }
}

TEST_F(CarrierLogin, TheSubscriptionHeaderComesOnlyFromTheAdministrationsKey) {
  // The password of the carrier's test account brings no key of the program's own.
  for (const char* password : {"QualKont", "qualkont", "geheim"}) {
    GLO::GLSPASSWORD.set(password);
    for (const std::string key : {"", "9c03bd2a"}) {
      // The next call picks this up through the reader set in SetUp.
      key_ = key;
      test_with(json(200, R"({"status":200})"));
      EXPECT_EQ(server_->requests().at(0).header("Ocp-Apim-Subscription-Key"), key.empty() ? "<none>" : key)
          << password;
    }
  }
}

TEST_F(CarrierLogin, AnUnknownCarrierOrNoAddressSendsNothing) {
  // test_with sets a working address, so it is the name that stops the call. The comparison is
  // exact: "gls" is as unknown as "DHL".
  EXPECT_EQ(test_with(json(200, R"({"status":200})"), "DHL"),
            std::vector<std::string>{"Fout: Aanmelding mislukt: de vervoerder \"DHL\" is onbekend."});
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_EQ(test_with(json(200, R"({"status":200})"), "gls"),
            std::vector<std::string>{"Fout: Aanmelding mislukt: de vervoerder \"gls\" is onbekend."});
  EXPECT_TRUE(server_->requests().empty());
  server_.reset();
  GLO::GLSLINK.set("");
  // Done by hand here, since test_with would set an address again.
  messages_ = std::make_shared<rt::RecordingMessageService>();
  rt::set_message_service(messages_);
  CHECKLOGINAPI("GLS");
  ASSERT_EQ(messages_->shown().size(), 1u);
  EXPECT_EQ(messages_->shown()[0].text, "Aanmelding mislukt: er is geen URL van GLS ingesteld.");
}

}  // namespace
}  // namespace ovbase::connectors
