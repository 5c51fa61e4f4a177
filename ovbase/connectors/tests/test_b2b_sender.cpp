// The portal's sender, checks, order fetch and dashboards against a stand-in on 127.0.0.1 that
// answers what was written by hand: what is posted (the header, the password filled only in the
// post), how each reply moves the row, the order fetch's row and password requests, and the
// dashboards' queues. On both stores; the send run of two workstations at once on PostgreSQL.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/connectors/b2b_producers.h"
#include "ovbase/connectors/b2b_sender.h"
#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/tests/portal_fixture.h"
#include "ovbase/dictionary/relation_tables.h"
#include "runtime/data/file_manager.h"
#include "runtime/ui/driver.h"
#include "tests/http_server.h"
#include "tests/temp_folder.h"

namespace ovbase::connectors {
namespace {

using testing::element_tree;
using Scripted = ovtest::HttpTestServer::Scripted;

class PortalSenderTest : public testing::PortalTest {
protected:
  // Rows queued as the producers queue them, with these statuses.
  void queue_rows(const std::vector<int>& statuses) {
    // queue_message always gets the same text; the state a test wants is written over the stored
    // row afterwards. The asserts end this helper but not the calling test, so a row that could
    // not be queued shows up again there as a missing row.
    for (const int status : statuses) {
      B2BSYNCOUT row;
      rt::FileManager f(row);
      // The Password element is queued empty. The sender fills it for the post alone, which is why
      // tests can look for the password in the request and expect it nowhere in the row.
      const Queued q = queue_message(f, {.description = "Merk 1", .message = "<soap:Envelope><soap:Body><User>portaal</User>"
                                                                              "<Password></Password></soap:Body></soap:Envelope>"});
      ASSERT_TRUE(q);
      ASSERT_EQ(f.open(), rt::Severity::Benign);
      row.ID = static_cast<std::int32_t>(q.number);
      // The row is read back by the number queue_message gave before it is changed, so that the
      // update writes to that row.
      ASSERT_EQ(f.fetch(row.IDkey), rt::Severity::Benign);
      row.STATUS = static_cast<std::uint8_t>(status);
      // A marker for an earlier reply. A send that gets no usable XML must leave it standing; one
      // that does must replace it.
      row.ANTWOORD = "<eerder/>";
      ASSERT_EQ(f.update(), rt::Severity::Benign);
      f.close();
    }
  }
  void serve(std::map<std::string, std::vector<Scripted>> script) {
    server_ = std::make_unique<ovtest::HttpTestServer>(ovtest::HttpTestServer::script(std::move(script)));
    B2B::SERVER = server_->url("/portal");
  }
  std::unique_ptr<ovtest::HttpTestServer> server_;
};

// Wraps one element in a namespaced result inside a SOAP envelope. The element itself has no
// prefix, and the value goes in as it is, so a value with markup characters would have to be
// escaped by the caller.
std::string reply_of(const std::string& element, const std::string& value) {
  return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
         "<ns1:Result xmlns:ns1=\"urn:b2b\"><" + element + ">" + value + "</" + element + "></ns1:Result></soap:Body></soap:Envelope>";
}

TEST_P(PortalSenderTest, EachReplyMovesTheRowAsThePortalJudgedIt) {
  if (!ready()) return;
  // Element names differ in case on purpose of the table: "errorcode" and "ErrorCode" are both
  // recognised. Only a readable reply that says false gives result 0 and status 0. A refusal or a
  // status 500 keeps the new reply and raises the status from 1 to 2; an empty or non-XML answer
  // raises it too but keeps the old reply.
  const struct {
    const char* what;
    Scripted answer;
    std::uint8_t result;
    int status;              // after, from 1
    const char* reply;       // kept in the row
    const char* shown;       // the one message; "" none
  } cases[] = {
      {"verwerkt", {.body = reply_of("errorcode", "false")}, 0, 0, "errorcode", ""},
      {"geweigerd", {.body = reply_of("ErrorCode", "true")}, 1, 2, "ErrorCode", "Fout: Het bericht is door de portal niet verwerkt."},
      {"een fout van de server", {.status = 500, .body = reply_of("faultstring", "kapot")}, 1, 2, "faultstring",
       "Fout: Het bericht is door de portal niet verwerkt."},
      {"leeg antwoord", {.body = ""}, 1, 2, "<eerder/>", "Fout: Geen bericht ontvangen van de server"},
      {"geen XML", {.body = "errorcode=false"}, 1, 2, "<eerder/>", "Fout: Geen bericht ontvangen van de server"},
  };
  // Every case adds a row and none is removed, so rows().back() is the one just queued.
  for (const auto& c : cases) {
    queue_rows({1});
    const std::int32_t id = static_cast<std::int32_t>(rows().back().id);
    serve({{"/portal", {c.answer}}});
    // Drops what was told before, so that the second call below returns this send's messages
    // alone.
    new_messages();
    EXPECT_EQ(B2BsendSOAP(id), c.result) << c.what;
    const testing::PortalRow r = rows().back();
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_NE(r.reply.find(c.reply), std::string::npos) << c.what << ": " << r.reply;
    // An empty text in the table stands for no message at all, not for a message without text.
    EXPECT_EQ(new_messages(), c.shown[0] ? std::vector<std::string>{c.shown} : std::vector<std::string>{}) << c.what;
    const auto posted = server_->requests();
    ASSERT_EQ(posted.size(), 1u) << c.what;
    EXPECT_EQ(posted[0].header("SOAPAction"), "\"urn:b2bportal/Update\"");
    EXPECT_EQ(posted[0].header("Content-Type"), "text/xml; charset=utf-8");
    // The password is in the post, escaped, and nowhere in the row.
    EXPECT_NE(posted[0].body.find("<Password>Portaal&amp;Geheim&lt;7</Password>"), std::string::npos) << posted[0].body;
    EXPECT_EQ(r.message.find("Geheim"), std::string::npos);
    EXPECT_EQ(r.reply.find("Geheim"), std::string::npos);
  }
}

// Status 0 means sent. Any other value counts up by one with each failed attempt, and at 6 the row
// is given up.
TEST_P(PortalSenderTest, ARowSentBeforeOrNotThereIsNotPostedAndASixthFailureGivesUp) {
  if (!ready()) return;
  serve({{"/portal", {{.body = reply_of("errorcode", "true")}}}});
  // These become rows 1 and 2: the first already sent, the second with five on its counter. Number
  // 99 exists in neither store.
  queue_rows({0, 5});
  EXPECT_EQ(B2BsendSOAP(1), 1);
  EXPECT_EQ(B2BsendSOAP(99), 1);
  // Checked before row 2 is sent, because that send does post.
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_EQ(shown(), (std::vector<std::string>{"Fout: Bericht is reeds verzonden", "Fout: Bericht niet gevonden"}));
  // The scripted refusal takes row 2 from 5 to 6, while row 1 stays at 0.
  EXPECT_EQ(B2BsendSOAP(2), 1);
  EXPECT_EQ(rows()[1].status, 6);
  EXPECT_EQ(rows()[0].status, 0);
  // No server at all: the connection's failure, told once, and the attempt counts.
  B2B::SERVER = "http://127.0.0.1:" + std::to_string(ovtest::HttpTestServer::closed_port()) + "/portal";
  queue_rows({1});
  new_messages();
  // The row goes from 1 to 2 although nothing was delivered: a failed connection uses up an
  // attempt just as a refusal does.
  EXPECT_EQ(B2BsendSOAP(3), 1);
  EXPECT_EQ(rows()[2].status, 2);
  const std::vector<std::string> told = new_messages();
  ASSERT_EQ(told.size(), 1u);
  // A search from position 0 that must find the text at 0 is a test of how the message starts.
  // What follows the bar is the connection's own explanation and is left open.
  EXPECT_EQ(told[0].rfind("Geen verbinding: De server aanvraag kon niet worden uitgevoerd.|", 0), 0u) << told[0];
}

TEST_P(PortalSenderTest, TheChecksSayWhatTheServerAnswered) {
  if (!ready()) return;
  // The login passes on "ok" and the server is up on "online", whatever the case of the element's
  // name. Other words and unreadable replies both give the negative text, so "geen toegang" and a
  // bare "ok" without XML end alike as "mislukt".
  const struct {
    const char* what;
    std::vector<Scripted> login, server;
    const char* login_shows;
    const char* server_shows;
  } cases[] = {
      {"beide goed", {{.body = reply_of("LoginCheckResult", "ok")}}, {{.body = reply_of("servercheckresult", "online")}},
       "Login: Aanmelden is: geslaagd", "Server: De webserver is: online"},
      {"afgewezen", {{.body = reply_of("logincheckresult", "geen toegang")}},
       {{.body = reply_of("servercheckresult", "onderhoud")}}, "Login: Aanmelden is: mislukt",
       "Server: De webserver is: offline"},
      {"geen XML", {{.body = "ok"}}, {{.body = "online"}}, "Login: Aanmelden is: mislukt", "Server: De webserver is: offline"},
  };
  for (const auto& c : cases) {
    // The stand-in tells the two checks apart by their header.
    std::vector<ovtest::HttpTestServer::Request> asked;
    // Both checks post to the same path, so the choice cannot be made by path as serve() does. A
    // request whose SOAPAction lacks LoginCheck gets the server check's answer.
    server_ = std::make_unique<ovtest::HttpTestServer>([&c](const ovtest::HttpTestServer::Request& r) {
      const Scripted& a = r.header("SOAPAction").find("LoginCheck") != std::string::npos ? c.login[0] : c.server[0];
      return ovtest::HttpTestServer::response(a.status, a.content_type, a.body);
    });
    B2B::SERVER = server_->url("/portal");
    new_messages();
    B2BloginCheck();
    B2BserverCheck();
    EXPECT_EQ(new_messages(), (std::vector<std::string>{c.login_shows, c.server_shows})) << c.what;
    const auto posted = server_->requests();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].header("SOAPAction"), "\"urn:b2bportal/LoginCheck\"");
    // element_tree gives the parsed values, so the password appears here unescaped, whereas a
    // search in the raw body would have to look for the escaped form. The whole list is compared,
    // so an extra or reordered element fails too.
    EXPECT_EQ(element_tree(posted[0].body),
              (std::vector<std::string>{"soap:Envelope@xmlns:soap = http://schemas.xmlsoap.org/soap/envelope/",
                                        "soap:Envelope@xmlns:xsi = http://www.w3.org/1999/XMLSchema-instance",
                                        "soap:Envelope@xmlns:xsd = http://www.w3.org/1999/XMLSchema",
                                        testing::body + "User = portaal", testing::body + "Password = Portaal&Geheim<7",
                                        testing::body + "Id = AC-99"}));
    // The server check carries no login.
    EXPECT_EQ(posted[1].header("SOAPAction"), "\"urn:b2bportal/ServerCheck\"");
    // Looks for the login's user name, which the check before it did send.
    EXPECT_EQ(posted[1].body.find("portaal"), std::string::npos);
  }
  // No answer at all.
  B2B::SERVER = "http://127.0.0.1:" + std::to_string(ovtest::HttpTestServer::closed_port()) + "/portal";
  // The two functions behind the checks are asked directly here. With nothing listening they
  // return the same words as for a rejected login and a server that is down.
  EXPECT_EQ(portal_login_result(), "mislukt");
  EXPECT_EQ(portal_server_result(), "offline");
}

// One reply can bring orders and requests for new passwords together. The orders are kept as a row
// in B2BSYNCIN, while each accepted password request becomes an outgoing row in the send queue.
TEST_P(PortalSenderTest, TheOrderFetchKeepsTheOrdersAndGivesNewPasswords) {
  if (!ready()) return;
  // Only the first contact qualifies, being online and not on hold: the second is on hold and the
  // third is not online.
  const struct {
    const char* email;
    int online, hold;
  } contacts[] = {{"piet@example.nl", 1, 0}, {"kees@example.nl", 1, 1}, {"klaas@example.nl", 0, 0}};
  std::int32_t number = 1;
  for (const auto& c : contacts)
    add<PERSOON>([&](PERSOON& p) {
      // Numbers run from 1 in table order, so piet is contact 1, the number expected in the queued
      // row at the end.
      p.NUMMER = number++;
      p.RELATIE = 10;
      p.NAAM = "Contact";
      p.VOORLETTERS = "P.";
      p.EMAILLOGIN = c.email;
      p.ONLINE = static_cast<std::uint8_t>(c.online);
      p.ONLINEHOLD = static_cast<std::uint8_t>(c.hold);
    });
  // Asks for all three contacts and for an address that belongs to nobody. Three of the four must
  // be passed over without a message.
  const std::string passwords = "<RequestForNewPassword><Item><EMAIL>piet@example.nl</EMAIL></Item>"
                                "<Item><EMAIL>kees@example.nl</EMAIL></Item><Item><EMAIL>klaas@example.nl</EMAIL></Item>"
                                "<Item><EMAIL>onbekend@example.nl</EMAIL></Item></RequestForNewPassword>";
  // The 70,000 blanks make the reply longer than 64 KB and put the password requests behind them,
  // so both a cut in storing the reply and a cut in reading it would be noticed.
  const std::string with_orders = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                  "<soap:Body><GetPendingOrdersResult><ErrorMessage></ErrorMessage><NumberOfHeaders>2</NumberOfHeaders>"
                                  "<OrderHeader><Id>7001</Id></OrderHeader><OrderHeader><Id>7002</Id></OrderHeader>" +
                                  std::string(70000, ' ') + passwords + "</GetPendingOrdersResult></soap:Body></soap:Envelope>";
  // Carries an error and no orders but the same password requests, which must still be carried
  // out.
  const std::string without = "<?xml version=\"1.0\"?><r><ErrorMessage>Account geblokkeerd</ErrorMessage>"
                              "<NumberOfHeaders>0</NumberOfHeaders>" + passwords + "</r>";
  // The first fetch gets the orders and the second the error, so the order of the two B2BgetOrders
  // calls below matters.
  serve({{"/portal", {{.body = with_orders}, {.body = without}}}});
  // The thread's buffer may hold an imported row; the new one starts clean all the same.
  BSI.WAARSCHUWING = 1;
  BSI.LOG = "oud logboek";
  B2BgetOrders();
  EXPECT_EQ(shown(), std::vector<std::string>{});
  B2BgetOrders();
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: Account geblokkeerd"});

  const auto posted = server_->requests();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].header("SOAPAction"), "\"urn:b2bportal/GetPendingOrders\"");
  EXPECT_NE(posted[0].body.find("<MaxNumberOfOrders>100</MaxNumberOfOrders>"), std::string::npos);
  B2BSYNCIN in;
  rt::FileManager f(in);
  ASSERT_EQ(f.open(), rt::Severity::Benign);
  // Starts at the beginning of the ID key, so the first read gives the lowest row and the second
  // shows whether there is another.
  f.set(&in.IDkey);
  ASSERT_EQ(f.try_next(), rt::data::Status::Ok);
  // The 2 is the reply's NumberOfHeaders, and matches its two OrderHeader elements.
  EXPECT_EQ(in.OMSCHRIJVING.str(), "Orders ontvangen: 2");
  EXPECT_EQ(in.USER.str(), "jan");
  EXPECT_EQ(in.STATUS, 1);
  EXPECT_EQ(in.WAARSCHUWING, 0);
  EXPECT_EQ(in.LOG.get_text(), "");
  // The whole reply, however long, and the request without the password.
  EXPECT_EQ(std::string(in.ANTWOORD.get_text()), with_orders);
  EXPECT_NE(std::string(in.BERICHT.get_text()).find("<Password></Password>"), std::string::npos);
  EXPECT_NE(f.try_next(), rt::data::Status::Ok);  // none for the answer without orders
  f.close();
  // Each fetch gave the one contact online and not on hold a new password.
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Nieuw wachtwoord voor P. Contact", "Nieuw wachtwoord voor P. Contact"}));
  // The first of the two queued rows belongs to contact 1 and carries a generated password of
  // eight characters.
  EXPECT_EQ(rows()[0].contact, 1);
  EXPECT_EQ(rows()[0].password.size(), 8u);
}

// B2BgetDashboard2 fills the queue of daily figures; B2BgetDashboard fills those of carts and
// logins. Both empty their queues before asking, so a failed request leaves nothing of the
// previous answer.
TEST_P(PortalSenderTest, TheDashboardsFillTheirQueuesByElementName) {
  if (!ready()) return;
  // The same day is sent twice and must give two rows: the queue does not merge equal days.
  const std::string day = "<item><DDATE>2026-12-24</DDATE><NHOME>12</NHOME><NLOGIN>3</NLOGIN><NVIEWS>40</NVIEWS>"
                          "<NORDER>2</NORDER><NDETAIL>7</NDETAIL></item>";
  const std::string figures = "<r><ErrorMessage/><arrDashboard>" + day + day + "</arrDashboard></r>";
  // The first login has only a TIMESTAMP, the second also a DATUM and a TIJD, to show that these
  // are filled from their own elements and not worked out from the timestamp.
  const std::string carts = "<r><ErrorMessage/><ShoppingCart><c><PERSONID>5</PERSONID><ARTICLEID>A-1</ARTICLEID>"
                            "<QUANTITY>3</QUANTITY></c></ShoppingCart><LastLogin><l><PERSONID>5</PERSONID>"
                            "<TIMESTAMP>20261224093000</TIMESTAMP></l><l><PERSONID>6</PERSONID><TIMESTAMP>20261223170000"
                            "</TIMESTAMP><DATUM>20261223</DATUM><TIJD>17:00</TIJD></l></LastLogin></r>";
  // Used in this order: the figures, the carts, and then the error for the second call of
  // B2BgetDashboard2.
  serve({{"/portal", {{.body = figures}, {.body = carts}, {.body = "<r><ErrorMessage>Geen rechten</ErrorMessage></r>"}}}});
  B2BgetDashboard2();
  B2BgetDashboard();
  ASSERT_EQ(B2B::QUEUEDASHBOARD.size(), 2u);
  // A copy, not a reference, because the queue is emptied below and the row is put back
  // afterwards.
  const PortalDay d = B2B::QUEUEDASHBOARD.rows()[0];
  EXPECT_EQ(std::vector<std::string>({d.DDATE, d.NHOME, d.NLOGIN, d.NVIEWS, d.NORDER, d.NDETAIL}),
            (std::vector<std::string>{"2026-12-24", "12", "3", "40", "2", "7"}));
  ASSERT_EQ(B2B::QUEUEWINKELWAGEN.size(), 1u);
  EXPECT_EQ(B2B::QUEUEWINKELWAGEN.rows()[0].PERSONID, 5);
  EXPECT_EQ(B2B::QUEUEWINKELWAGEN.rows()[0].ARTICLEID, "A-1");
  EXPECT_EQ(B2B::QUEUEWINKELWAGEN.rows()[0].QUANTITY, "3");
  ASSERT_EQ(B2B::QUEUEAANMELDING.size(), 2u);
  EXPECT_EQ(B2B::QUEUEAANMELDING[0].TIMESTAMP, "20261224093000");
  EXPECT_EQ(B2B::QUEUEAANMELDING[0].DATUM, 0);  // only when the reply carries one
  // "20261223" and "17:00" arrive as text and are stored as a date and a time; the time has no
  // seconds and gets zero.
  EXPECT_EQ(B2B::QUEUEAANMELDING[1].DATUM, rt::make_date(2026, 12, 23));
  EXPECT_EQ(B2B::QUEUEAANMELDING[1].TIJD, rt::make_time(17, 0, 0));
  EXPECT_EQ(shown(), std::vector<std::string>{});
  // An error and no figures: the text, and an empty queue.
  B2BgetDashboard2();
  EXPECT_EQ(B2B::QUEUEDASHBOARD.size(), 0u);
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: Geen rechten"});
  // No answer: the queues stay empty, as they were emptied first.
  B2B::QUEUEDASHBOARD.assign({d});
  B2B::SERVER = "http://127.0.0.1:" + std::to_string(ovtest::HttpTestServer::closed_port()) + "/portal";
  B2BgetDashboard2();
  B2BgetDashboard();
  EXPECT_EQ(B2B::QUEUEDASHBOARD.size(), 0u);
  EXPECT_EQ(B2B::QUEUEWINKELWAGEN.size(), 0u);
  EXPECT_TRUE(B2B::QUEUEAANMELDING.empty());
  B2BCHECKSYNC();
}

// Two workstations start the portal's send run at once: one sends, the other is told so; every
// row reaches the portal once, in number order, with a busy answer waited for.
TEST_P(PortalSenderTest, TwoWorkstationsSendEveryRowOnceInOrder) {
  if (!ready()) return;
  queue_rows({1, 1, 1, 1, 1, 1});
  // Seven answers for six rows: the first is a 503 asking for one second's patience, after which
  // the same row must be offered again.
  std::vector<Scripted> answers = {{.status = 503, .headers = {"Retry-After: 1"}}};
  for (int i = 0; i < 6; ++i) answers.push_back({.body = reply_of("errorcode", "false")});
  serve({{"/portal", answers}});
  for (std::int64_t i = 1; i <= 6; ++i) {
    // Each row says which it is, so that the order reaches the stand-in.
    B2BSYNCOUT row;
    rt::FileManager f(row);
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    row.ID = static_cast<std::int32_t>(i);
    ASSERT_EQ(f.fetch(row.IDkey), rt::Severity::Benign);
    row.BERICHT = "<soap:Envelope><soap:Body><Password></Password><Nr>" + std::to_string(i) + "</Nr></soap:Body></soap:Envelope>";
    ASSERT_EQ(f.update(), rt::Severity::Benign);
    f.close();
  }
  const std::string server = B2B::SERVER.get();
  // Both threads wait on this one signal, so that they go for the claim as nearly together as
  // possible.
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  // Each thread has its own record and file manager, as two separate programs would. The claim is
  // declared after the queue and so is released before it, and it lasts until run_send has
  // returned; releasing it earlier would let the other run start among the same rows.
  const auto workstation = [&](const std::string& user) {
    start.wait();
    B2BSYNCOUT row;
    rt::FileManager queue(row);
    const SenderClaim claim(queue, user);
    if (!claim.held()) return SendSummary{.error = claim.refusal()};
    // The number passed in is not used: the row to send is the one the queue's file manager stands
    // on. The wait returns true at once, so the retry after the 503 takes no real second.
    SendRun run{.send = [&](std::int64_t) { return portal_send_row(queue); },
                .clock = {.today = [] { return rt::today(); }, .wait = [](std::chrono::seconds) { return true; }}};
    return run_send(queue, run);
  };
  auto first = std::async(std::launch::async, workstation, "jan");
  auto second = std::async(std::launch::async, workstation, "piet");
  go.set_value();
  const SendSummary a = first.get(), b = second.get();
  // It is left open which of the two wins; only the total is fixed.
  EXPECT_EQ(a.sent + b.sent, 6);
  EXPECT_FALSE(a.failed || b.failed);
  // The one that sent nothing either found the claim taken and has the refusal's text, or came
  // after the other had finished, got the claim and found no rows left. In the second case its
  // error is empty, and that is accepted too.
  const std::string& refused = a.sent == 0 ? a.error : b.error;
  if (a.sent == 0 || b.sent == 0) {
    EXPECT_TRUE(refused.empty() || refused.starts_with("De berichten worden al verzonden")) << refused;
  }
  std::vector<std::string> order;
  // Skips the four characters of "<Nr>" and takes one digit, which is enough for rows 1 to 6.
  for (const auto& r : server_->requests())
    order.push_back(r.body.substr(r.body.find("<Nr>") + 4, 1));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "1", "2", "3", "4", "5", "6"}));  // the first busy, then again
  for (const testing::PortalRow& r : rows()) EXPECT_EQ(r.status, 0) << r.id;
}

// The requests as the program carries them: in a process window whose post runs on a worker. A
// reply closes it; no connection asks whether to try again, and No ends it with the attempt
// counted and nothing more said.
TEST_P(PortalSenderTest, TheWindowCarriesTheRequestAndAsksAgainWithoutAConnection) {
  if (!ready()) return;
  // Without a carrier set, the requests go through the program's own window, which the driver then
  // watches and operates.
  set_portal_carrier(nullptr);
  rt::ui::testing::Driver driver;
  serve({{"/portal", {{.body = reply_of("errorcode", "false")}, {.body = reply_of("logincheckresult", "ok")}}}});
  queue_rows({1, 1});
  // The call runs beside the test; result() waits for it to end. It can end without a key press
  // here because a reply closes the window by itself.
  auto sent = driver.start("B2BsendSOAP", [] { return B2BsendSOAP(1); });
  EXPECT_EQ(sent.result(), 0);
  EXPECT_EQ(rows()[0].status, 0);

  auto login = driver.start("B2BloginCheck", [] { B2BloginCheck(); });
  rt::ui::testing::Screen told = driver.wait_for("Login");
  EXPECT_EQ(told.message().text, "Aanmelden is: geslaagd");
  // B2BloginCheck does not return until its message is answered, so this must come before
  // result().
  told.answer(rt::MessageAnswer::Ok);
  login.result();

  B2B::SERVER = "http://127.0.0.1:" + std::to_string(ovtest::HttpTestServer::closed_port()) + "/portal";
  auto failed = driver.start("B2BsendSOAP", [] { return B2BsendSOAP(2); });
  rt::ui::testing::Screen ask = driver.wait_for("Geen verbinding");
  // Only the start and the end are compared, since the connection's explanation between the double
  // bars can differ.
  EXPECT_EQ(ask.message().text.rfind("De server aanvraag kon niet worden uitgevoerd.||", 0), 0u) << ask.message().text;
  EXPECT_TRUE(ask.message().text.ends_with("||Wilt u het opnieuw proberen?")) << ask.message().text;
  ask.answer(rt::MessageAnswer::No);
  // After No the send reports failure and row 2 goes from 1 to 2, the same outcome as without a
  // window.
  EXPECT_EQ(failed.result(), 1);
  EXPECT_EQ(rows()[1].status, 2);
  EXPECT_EQ(server_->requests().size(), 2u);
}

// With the trace on, the log shows the posts but neither the service's password nor the new
// password a contact's message carries.
TEST_P(PortalSenderTest, TheTraceKeepsThePasswordsOut) {
  if (!ready()) return;
  const ovtest::TempFolder logs("ovrim-portal-log");
  rt::net::set_connector_log(logs / "connectors.log");
  rt::net::set_http_trace(true);
  serve({{"/portal", {{.body = reply_of("errorcode", "false")}}}});
  // PER is the shared record that B2BUPDATETABEL reads, so it is cleared first to keep other
  // tests' values out of the message.
  PER.clear();
  PER.NUMMER = 5;
  PER.RELATIE = 10;
  PER.NAAM = "Jansen";
  B2BUPDATETABEL("PER", 1);
  // The contact's generated password is taken from the queued row, as it is different from the
  // service's own and cannot be known beforehand.
  const std::string contact_password = rows().back().password;
  ASSERT_EQ(contact_password.size(), 8u);
  EXPECT_EQ(B2BsendSOAP(static_cast<std::int32_t>(rows().back().id)), 0);
  // Tracing is switched off and the log let go before the file is read and before its folder is
  // removed at the end of the test.
  rt::net::set_http_trace(false);
  rt::net::set_connector_log({});
  std::ifstream in(logs / "connectors.log", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Proves that the post was logged at all; without it the two absences below would also hold for
  // an empty log.
  EXPECT_NE(log.find("Contacts"), std::string::npos) << log;
  EXPECT_EQ(log.find("Geheim"), std::string::npos) << log;
  EXPECT_EQ(log.find("<Password>" + contact_password), std::string::npos) << log;
  // The post itself carries both.
  EXPECT_NE(server_->requests()[0].body.find("<Password>" + contact_password + "</Password>"), std::string::npos);
}

// Runs each test once per store. The store's name becomes the end of the test's name, where
// GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, PortalSenderTest, ::testing::Values("embedded", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace ovbase::connectors
