// The nutrient-cycle hub and the feed-year declaration against stand-ins, through their window
// "Verzenden" with the headless driver: the hub's requests as trees written out by hand
// (envelope, namespace, SOAPAction per operation, the hub's host name over the address set),
// the message text arriving unchanged, every answer the hub may give, a hub out of reach; the
// declaration's post and the row it keeps on both stores, the web shop's rows left alone by
// the declaration and the declarations by the web shop's send run.
#include "ovbase/connectors/mineral_hub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/service_settings.h"
#include "ovbase/connectors/tests/element_tree.h"
#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/base64.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "tests/http_server.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovbase::connectors {
namespace {

using ovtest::HttpTestServer;
using rt::MessageAnswer;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;
using testing::element_tree;
using Trees = std::vector<std::string>;

// The production path. The test service has a path of its own on the same server, so the path of a
// request shows which of the two was asked.
constexpr const char* hub_path = "/edi/hub.asmx";
constexpr const char* hub_namespace = "http://www.edi-circle.example/hub";

// The content type is left at the default of Scripted, also for the replies that are no XML.
HttpTestServer::Scripted xml(std::string body, int status = 200) { return {.status = status, .body = std::move(body)}; }

// Wraps a reply in an envelope that declares utf-8, whereas the hub's requests go out as
// ISO-8859-1. The finished text is also what the tests compare with the answer kept in a row or
// shown in a box.
std::string soap(const std::string& inner) {
  return R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)" +
         inner + "</soap:Body></soap:Envelope>";
}

// The settings the calls read, as the test sets them.
class Settings {
public:
  // The reader looks in values at each call, so a test may change a setting after the fixture is
  // built. A name that is not in the map reads as an empty string. The lambda holds the address of
  // this object, which therefore must not be moved or copied while the reader is set.
  Settings() {
    set_service_setting_reader([this](std::string_view key) {
      const auto it = values.find(std::string(key));
      return it == values.end() ? std::string() : it->second;
    });
  }
  // Without this the reader would go on pointing at a map that no longer exists.
  ~Settings() { set_service_setting_reader(nullptr); }
  std::map<std::string, std::string> values;
};

// What a message call came to on the procedure's thread: its result and the hub's answer in
// the row's buffer.
struct Put {
  // Starts at a value that none of the tests expects, so a result that was never filled in cannot
  // pass for 0 or 1.
  int result = -1;
  std::string answer;
};

// Each helper starts a call on a thread of the driver and takes its result there, which leaves the
// test's own thread free to answer boxes and press buttons while the call is still running. The
// server lives in the fixture so that its requests can be read after the calls are done.
class Hub : public ::testing::Test {
protected:
  // The three values come back in the expected Login tree, so a change here needs the same change
  // there. A test value of 1 asks the test service, 0 the production one.
  std::string login(std::uint8_t test = 0) {
    return driver_.start("WebKringloopwijzerLogin", [=] { return WebKringloopwijzerLogin("boer", "geheim", "8712345000001", test); })
        .result();
  }
  // The message stored in the row's buffer, sent; a box of the test service's answer, when
  // one is shown, is read and answered.
  Put put(const std::string& message, std::uint8_t test = 0, std::string* shown = nullptr) {
    // The row's buffer is filled and read inside the lambda, on the thread that makes the call.
    // The answer is copied out as a string before that thread ends.
    auto run = driver_.start("WebKringloopwijzerPutMsg", [=, this] {
      KLB.clear();
      KLB.BERICHT.set_text(message);
      // The two blanks after the address must not reach the request: the path and the SOAPAction
      // are compared without them. The session and the number 4711 return in the expected tree.
      const int result = WebKringloopwijzerPutMsg(server_->url(test == 1 ? "/test/hub.asmx" : hub_path) + "  ", "S-77", 4711, test);
      return Put{result, std::string(KLB.ANTWOORD.get_text())};
    });
    // The box holds up the call, so it has to be answered before result() is asked for. A caller
    // that passes no pointer says that no box is to come.
    if (shown != nullptr) {
      Screen box = driver_.wait_for("Antwoord webserver");
      *shown = box.message().text;
      box.answer(MessageAnswer::Ok);
    }
    return run.result();
  }
  int logout(std::uint8_t test = 0) {
    return driver_.start("WebKringloopwijzerLogout", [=] { return static_cast<int>(WebKringloopwijzerLogout("S-77", test)); })
        .result();
  }

  // A hub that answers each path in turn; the settings name it production and test service.
  void serve(std::vector<HttpTestServer::Scripted> production, std::vector<HttpTestServer::Scripted> test = {}) {
    // Each path hands out its replies in order and repeats the last one when more requests come,
    // which lets one reply serve a login, a message and a logout.
    server_ = std::make_unique<HttpTestServer>(HttpTestServer::script({{hub_path, std::move(production)},
                                                                        {"/test/hub.asmx", std::move(test)}}));
    // The test address ends in a slash that must be gone from the request: the path expected is
    // "/test/hub.asmx". The host names differ from the server's own address, so a Host header
    // taken from the address would be noticed.
    settings_.values = {{"WebServerKringloopwijzer", server_->url(hub_path)},
                        {"TestServerKringloopwijzer", server_->url("/test/hub.asmx/")},
                        {"NamespaceKringloopwijzer", hub_namespace},
                        {"HostKringloopwijzer", "edi.hub.example"},
                        {"TestHostKringloopwijzer", "test.edi.hub.example"}};
  }

  // The name comes from the settings, the port from the address the connection really goes to.
  std::string host(bool test) const {
    return std::string(test ? "test.edi.hub.example" : "edi.hub.example") + ":" + std::to_string(server_->port());
  }

  Settings settings_;
  std::unique_ptr<HttpTestServer> server_;
  Driver driver_;
};

TEST_F(Hub, EachOperationPostsItsEnvelopeToTheHubsNameAtTheAddressSet) {
  serve({xml(soap("<LoginResponse><SessionID>S-77</SessionID></LoginResponse>")),
         xml(soap("<PutMsgResponse><PutMsgResult>true</PutMsgResult></PutMsgResponse>")),
         xml(soap("<LogoutResponse><LogoutResult>true</LogoutResult></LogoutResponse>"))});
  // The stored message as the hub must see it, markup, accents and letters Latin-1 lacks.
  const std::string message = "<LEVERING nr=\"1\">Mest &amp; voer: <&\xC3\xA9> \xC5\x81\xC3\xB3\x64\xC5\xBA</LEVERING>";
  EXPECT_EQ(login(), "S-77");
  // The message holds "<&" and a ready "&amp;", so it must travel as escaped text and not as child
  // elements. The envelope is ISO-8859-1, which has the accented e (U+00E9) but not U+0141 or
  // U+017A, so those two letters need another form on the wire and still have to read back the
  // same.
  const Put sent = put(message);
  EXPECT_EQ(sent.result, 1);
  // The hub's answer goes with the row.
  EXPECT_EQ(sent.answer, soap("<PutMsgResponse><PutMsgResult>true</PutMsgResult></PutMsgResponse>"));
  EXPECT_EQ(logout(), 1);

  // The expected lines have the form "path = value", with "@" before the name of an attribute.
  // They are compared as a list, so their order counts as well as their content.
  const std::string envelope = "soap:Envelope";
  const Trees head = {envelope + "@xmlns:soap = http://schemas.xmlsoap.org/soap/envelope/",
                      envelope + "@xmlns:xsd = http://www.w3.org/2001/XMLSchema",
                      envelope + "@xmlns:xsi = http://www.w3.org/2001/XMLSchema-instance"};
  // Takes the body lines by value and puts the three namespace lines before them, in the order in
  // which element_tree gives them.
  const auto with_head = [&](Trees body) {
    Trees all = head;
    all.insert(all.end(), body.begin(), body.end());
    return all;
  };
  // The children carry no prefix. The xmlns attribute on the operation puts them in the hub's
  // namespace, and that is why it has a line of its own in each tree.
  const std::string b = envelope + "/soap:Body/";
  const struct {
    const char* operation;
    Trees tree;
  } expected[] = {
      {"Login", with_head({b + "Login@xmlns = " + hub_namespace, b + "Login/EdiCircleRelationCode_Sender = 8712345000001",
                           b + "Login/Username = boer", b + "Login/Password = geheim"})},
      {"PutMsg", with_head({b + "PutMsg@xmlns = " + hub_namespace, b + "PutMsg/SessionID = S-77",
                            b + "PutMsg/SendersRelationCode_Client = 4711", b + "PutMsg/MsgType = LEVEREAB1.1",
                            b + "PutMsg/Message = " + message})},
      {"Logout", with_head({b + "Logout@xmlns = " + hub_namespace, b + "Logout/SessionID = S-77"})},
  };
  const auto requests = server_->requests();
  // Stops here when the number is wrong, since the loop indexes three requests. They are matched
  // by place: login, message, logout.
  ASSERT_EQ(requests.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].operation);
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].path, hub_path);
    EXPECT_EQ(element_tree(requests[i].body), expected[i].tree);
    // The tree says nothing of the XML declaration, so that is checked on the raw text. It has to
    // name the same character set as the Content-Type header.
    EXPECT_TRUE(requests[i].body.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")) << requests[i].body;
    EXPECT_EQ(requests[i].header("Content-Type"), "text/xml; charset=ISO-8859-1");
    // The action is built from the address set and not from the namespace: for the login it ends
    // in "/edi/hub.asmx/Login". The quotes are part of the header.
    EXPECT_EQ(requests[i].header("SOAPAction"),
              "\"" + server_->url(hub_path) + "/" + std::string(expected[i].operation) + "\"");
    // The connection goes to the test server, but the name sent is the one from the settings.
    EXPECT_EQ(requests[i].header("Host"), host(false));
  }
}

TEST_F(Hub, OnlyAnExactTrueCountsAndTheTestServiceIsAskedUnderItsOwnName) {
  // One reply serves the three calls of a round, so the good ones hold a session, a message result
  // and a logout result together. In the second case "True" and "TRUE" count as refused, while the
  // session in the same document is still taken.
  const struct {
    const char* what;
    HttpTestServer::Scripted reply;
    std::string session;
    int put, logout;
  } cases[] = {
      {"accepted", xml(soap("<x><SessionID>abc</SessionID><PutMsgResult>true</PutMsgResult><LogoutResult>true</LogoutResult></x>")),
       "abc", 1, 1},
      {"capitals", xml(soap("<x><SessionID>abc</SessionID><PutMsgResult>True</PutMsgResult><LogoutResult>TRUE</LogoutResult></x>")),
       "abc", 0, 0},
      {"no members", xml(soap("<x/>")), "", 0, 0},
      {"a fault", xml(soap("<soap:Fault><faultstring>Sessie verlopen</faultstring></soap:Fault>"), 500), "", 0, 0},
      {"no XML", xml("Service Unavailable", 503), "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The production path gets no replies, and the check on the path below catches a call that
    // goes there in spite of the test flag.
    serve({}, {c.reply});
    EXPECT_EQ(login(1), c.session);
    // With the test flag the hub's answer to a message is shown, when it is one.
    std::string shown;
    // The fault with HTTP status 500 counts as an answer too, and its box is expected. For the
    // plain text with 503 no box may be waited for, because none comes.
    const bool xml_answer = std::string(c.what) != "no XML";
    EXPECT_EQ(put("<m/>", 1, xml_answer ? &shown : nullptr).result, c.put);
    // The box shows the whole document as it came, envelope included.
    if (xml_answer) {
      EXPECT_EQ(shown, c.reply.body);
    }
    EXPECT_EQ(logout(1), c.logout);
    // Login, message and logout each made one request, also after a reply that gave no session.
    ASSERT_EQ(server_->requests().size(), 3u);
    for (const auto& r : server_->requests()) {
      EXPECT_EQ(r.path, "/test/hub.asmx");
      EXPECT_EQ(r.header("Host"), host(true));
    }
  }
}

TEST_F(Hub, AHubThatCannotBeReachedIsToldAndGivesNothing) {
  // This server is there to show that nothing reaches it. The settings it fills in are partly
  // replaced below.
  serve({});
  // A port nobody listens on, so that the connection is refused at once and no timeout has to
  // pass.
  settings_.values["WebServerKringloopwijzer"] = "http://127.0.0.1:" + std::to_string(HttpTestServer::closed_port()) + hub_path;
  // A host name that is no name sends nothing either.
  for (const char* name : {"edi.hub.example", "hub.example/../x"}) {
    settings_.values["HostKringloopwijzer"] = name;
    auto run = driver_.start("WebKringloopwijzerLogin", [] { return WebKringloopwijzerLogin("boer", "geheim", "871"); });
    Screen box = driver_.wait_for("Geen verbinding");
    // The text after the two bars is the cause, which differs between the two rounds, so only the
    // part before it is compared.
    EXPECT_TRUE(box.message().text.starts_with("De server aanvraag kon niet worden uitgevoerd.||")) << box.message().text;
    box.answer(MessageAnswer::Ok);
    // The window stays to try again; closed, the call gives nothing.
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), "Verzenden");
    EXPECT_EQ(w.text("?Start"), "Opnieuw");
    // The call does not return while its window is open. Cancelling gives the empty session that a
    // caller must read as not logged in.
    w.press("?Annuleren");
    EXPECT_EQ(run.result(), "");
  }
  EXPECT_TRUE(server_->requests().empty());
}

// The feed-year declaration on both stores.
class FeedYear : public ::testing::TestWithParam<const char*> {
protected:
  // The order matters: tables are registered and the store is set before the managers are made for
  // this thread.
  void SetUp() override {
    register_all_tables();
    folder_ = ovtest::make_temp_folder("ovrim-feedyear");
    if (std::string(GetParam()) == "postgres") {
      // Without a PostgreSQL test server there is no store. The pointer then stays empty, and the
      // tests and TearDown return at once when they see that.
      store_ = rt::data::pg_test::make_store();
      if (!store_) return;
    } else {
      store_ = std::make_shared<rt::data::SqliteStore>(folder_);
    }
    // One store serves both places, so it makes no difference in which of them a table is kept.
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    BST::WEBSYNCOUT = "\\001\\WEBSYNCOUT";
    init_thread_managers(errors_);
  }
  void TearDown() override {
    if (!store_) return;
    // The managers work on the store, so they go first. The folder goes last, when the store has
    // let go of its files, and the error code keeps a failing removal from throwing.
    kill_thread_managers();
    BST::WEBSYNCOUT.set("");
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // A row of the out-queue of this kind and status; its number.
  std::int32_t row(std::uint8_t kind, std::uint8_t status, std::string message) {
    // Queued the way the program does it, with the kind filled in before the row is stored. The
    // status is not among the values handed over, so it is set in a second step.
    const Queued q = queue_message(*Access::WEBSYNCOUT,
                                   {.description = "Voerjaaroverzicht 2026",
                                    .message = std::move(message),
                                    .fill = [kind](rt::Record& r) { static_cast<WEBSYNCOUT&>(r).SOORT = kind; }},
                                   {.user = "jan", .date = 46000, .time = 1});
    EXPECT_TRUE(q) << q.detail;
    // Keeps the table open for the fetch and the update below and closes it when the function
    // returns.
    const rt::OpenGuard use(*Access::WEBSYNCOUT, {.report = false, .keep_position = false});
    // The row is fetched whole by its number before the update, so that the other fields are
    // written back as they were and just the status differs.
    WSO.clear();
    WSO.ID = static_cast<std::int32_t>(q.number);
    EXPECT_EQ(Access::WEBSYNCOUT->try_fetch(WSO.IDkey), rt::data::Status::Ok);
    WSO.STATUS = status;
    EXPECT_EQ(Access::WEBSYNCOUT->try_update(), rt::data::Status::Ok);
    return static_cast<std::int32_t>(q.number);
  }

  // The declaration sent from a procedure's thread of the driver, with its own managers.
  int declare(std::int32_t id) {
    return driver_
        .start("WebVoerjaaroverzicht",
               [this, id] {
                 // Managers belong to a thread, and the driver runs this on another one than SetUp
                 // did. The result is taken before they are taken down again.
                 init_thread_managers(errors_);
                 const int result = WebVoerjaaroverzicht(id);
                 kill_thread_managers();
                 return result;
               })
        .result();
  }

  // The -1 values mean that the row could not be read. No status or kind in the tests is negative,
  // so a missing row fails the comparison.
  struct Kept {
    int status = -1, kind = -1;
    std::string reply;
  };
  // Reads through a buffer and a manager of its own, so the outcome is what the store holds and
  // not what a call left in the shared buffer.
  Kept kept(std::int32_t id) {
    WEBSYNCOUT buffer;
    rt::FileManager f(buffer);
    if (f.open() != rt::Severity::Benign) return {};
    buffer.ID = id;
    if (f.try_fetch(buffer.IDkey) != rt::data::Status::Ok) return {};
    return {.status = static_cast<int>(buffer.STATUS.value()),
            .kind = static_cast<int>(buffer.SOORT.value()),
            .reply = std::string(buffer.ANTWOORD.get_text())};
  }

  std::filesystem::path folder_;
  std::shared_ptr<rt::data::Store> store_;
  rt::ErrorObject errors_;
  Settings settings_;
  Driver driver_;
};

// The code sits in an element with a prefix and a namespace of the service's own, so it has to be
// found whatever the prefix is.
std::string verdict(const char* code) {
  return soap(std::string("<ns5:opgaveResponse xmlns:ns5=\"http://mineral.example/v1\"><ns5:resultaatCode>") + code +
              "</ns5:resultaatCode></ns5:opgaveResponse>");
}

TEST_P(FeedYear, TheServicesVerdictSetsTheRowAndTheResult) {
  if (!store_) return;
  // Only "01" gives result 0, with status 1. "02" gives 1 with status 2. Another code, or an
  // envelope without one, gives 1 with status 5. The envelopes are kept with the row, but the
  // plain text that came with HTTP status 500 is not.
  const struct {
    HttpTestServer::Scripted reply;
    int result, status;
    bool reply_kept;
  } cases[] = {
      {xml(verdict("01")), 0, 1, true},
      {xml(verdict("02")), 1, 2, true},
      {xml(verdict("03")), 1, 5, true},
      {xml(soap("<geen/>")), 1, 5, true},
      {xml("Internal error", 500), 1, 5, false},
  };
  for (const auto& c : cases) {
    HttpTestServer server(HttpTestServer::script({{"/mineral", {c.reply}}}));
    // The user name is stored with blanks behind it, which must be cut off before the credentials
    // are encoded. The colon in the password has to stay: Basic authentication splits at the first
    // colon, so "boer.jansen:ge:heim" still reads as user and password.
    settings_.values = {{"WebServerOvmineral", server.url("/mineral")},
                        {"WebUsernameOvmineral", "boer.jansen  "},
                        {"WebPasswordOvmineral", "ge:heim"}};
    const std::string envelope = "<soap:Envelope>aangifte \xC3\xA9\xC3\xA9n</soap:Envelope>";
    // A declaration at status 5 may be sent, so one that failed earlier can be tried again.
    const std::int32_t id = row(web_row_declaration, 5, envelope);
    EXPECT_EQ(declare(id), c.result) << id;
    const Kept k = kept(id);
    EXPECT_EQ(k.status, c.status) << id;
    EXPECT_EQ(k.reply, c.reply_kept ? c.reply.body : "") << id;
    const auto r = server.requests();
    ASSERT_EQ(r.size(), 1u);
    // The stored message is the whole envelope. It is posted byte for byte, with its accents as
    // UTF-8, and not wrapped a second time.
    EXPECT_EQ(r[0].body, envelope);
    EXPECT_EQ(r[0].header("Authorization"), "Basic " + rt::base64("boer.jansen:ge:heim"));
    // Unlike the hub's calls, the action is the bare address without an operation, and the
    // character set is UTF-8.
    EXPECT_EQ(r[0].header("SOAPAction"), "\"" + server.url("/mineral") + "\"");
    EXPECT_EQ(r[0].header("Content-Type"), "text/xml; charset=utf-8");
  }
}

TEST_P(FeedYear, NoRowOrAWebShopRowIsRefusedWithoutTraffic) {
  if (!store_) return;
  // The server would give a good verdict, so the refusals below come from the row and not from the
  // answer.
  HttpTestServer server(HttpTestServer::script({{"/mineral", {xml(verdict("01"))}}}));
  settings_.values = {{"WebServerOvmineral", server.url("/mineral")}};
  const std::int32_t shop = row(web_row_shop, 1, "<bericht/>");
  EXPECT_EQ(declare(shop), 1);
  // A number no row has: the table holds just the shop's row at this point.
  EXPECT_EQ(declare(shop + 100), 1);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(kept(shop).status, 1);

  // The web shop's send run passes a declaration over: neither sent, nor purged, nor counted.
  const std::int32_t declaration = row(web_row_declaration, 0, "<aangifte/>");
  // Two declarations at different statuses, to show that it is the kind that keeps the run away
  // from them and not the status.
  const std::int32_t pending_declaration = row(web_row_declaration, 2, "<aangifte/>");
  std::vector<std::int64_t> sent;
  // The rows are dated 46000 and the run's clock says 46100, so with a purge after one day they
  // are 100 days old. That both declarations can still be read afterwards shows that the purge
  // left them alone.
  const SendSummary s = run_send(*Access::WEBSYNCOUT,
                                 {.purge_days = 1,
                                  .send = [&](std::int64_t n) {
                                    // Notes the number and reports success without any traffic.
                                    // That report is what takes the shop's row from status 1 to 0.
                                    sent.push_back(n);
                                    return SendResult{.kind = SendResult::Kind::Sent};
                                  },
                                  .clock = {.today = [] { return rt::DateNum{46100}; }}});
  EXPECT_EQ(sent, (std::vector<std::int64_t>{shop}));
  EXPECT_EQ(s.passed_over, 2);
  EXPECT_EQ(kept(declaration).status, 0);
  // A row that was gone would give -1 here, so this also proves that it still exists.
  EXPECT_EQ(kept(declaration).kind, web_row_declaration);
  EXPECT_EQ(kept(pending_declaration).status, 2);
  EXPECT_EQ(kept(shop).status, 0);
}

// The value picks the store in SetUp and is also the last part of the test's name, so it may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, FeedYear, ::testing::Values("embedded", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ovbase::connectors
