// The web shop's posted requests against a stand-in on the loopback address, on both stores:
// the sender of a queued row (every reply it can get, the row's status and reply after it, the
// password only in what is posted), the send run through it, the checks, the order fetch into
// WEBSYNCIN and the two resets.
#include "ovbase/connectors/web_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/soap_post.h"
#include "ovbase/connectors/web_envelope.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/net/http.h"
#include "runtime/office/xml_message.h"
#include "runtime/ui/clipboard.h"
#include "runtime/ui/driver.h"
#include "tests/http_server.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace ovbase::connectors {
namespace {

using rt::data::Status;
using ovtest::HttpTestServer;
using Scripted = HttpTestServer::Scripted;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

constexpr const char* password = "Dienst&Geheim<1";

std::string reply(std::string_view elements) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><ns1:Antwoord "
         "xmlns:ns1=\"urn:kwt\">" +
         std::string(elements) + "</ns1:Antwoord></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The local names of the element's children and, for the last, its text.
std::vector<std::string> children_of(std::string_view text, std::string_view element) {
  std::vector<std::string> out;
  const auto m = rt::office::XmlMessage::parse(text);
  if (!m) return {"no XML"};
  const rt::office::XmlElement e = m->first(element);
  for (const rt::office::XmlElement& c : e.children()) out.push_back(c.local_name());
  if (!out.empty()) out.push_back(e.children().back().text());
  return out;
}

struct Row {
  std::int64_t id = 0;
  int status = 0;
  std::string description, message, reply;
};

class WebSender : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    register_all_tables();
    folder_ = ovtest::make_temp_folder("ovrim-web-sender");
    std::shared_ptr<rt::data::Store> real;
    if (std::string(GetParam()) == "postgres") {
      real = rt::data::pg_test::make_store();
      if (!real) return;
    } else {
      real = std::make_shared<rt::data::SqliteStore>(folder_);
    }
    store_ = std::make_shared<rt::data::testing::FailingStore>(real);
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
#define OVBASE_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
    GLO::WEBSERVICE = "kwt";
    GLO::WEBLICENTIE = "1234";
    GLO::WEBGEBRUIKERSNAAM = "jan";
    GLO::WEBWACHTWOORD = password;
    GLO::USER = "JAN";
  }

  void TearDown() override {
    driver_.reset();
    server_.reset();
    GLO::WEBSERVER = "";
    GLO::WEBWACHTWOORD = "";
    GLO::WEBRESETCODE = "";
    GLO::USERBEVOEGDHEID[911] = 0;
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  bool ready() const { return store_ != nullptr; }

  // Queued rows with these statuses, numbered from 1; their PWD empty as the producers leave it.
  static void queue_rows(const std::vector<int>& statuses) {
    for (const int status : statuses) {
      WEBSYNCOUT row;
      rt::FileManager out(row);
      const Queued q = queue_message(
          out, {.description = "Merk wijzigen",
                .message = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x:Login xmlns:x=\"urn:kwt\"><PWD></PWD></x:Login>"});
      ASSERT_TRUE(q) << q.detail;
      ASSERT_EQ(out.try_open(), Status::Ok);
      row.ID = static_cast<std::int32_t>(q.number);
      ASSERT_EQ(out.try_fetch(row.IDkey), Status::Ok);
      row.STATUS = static_cast<std::uint8_t>(status);
      ASSERT_EQ(out.try_update(), Status::Ok);
      out.close();
    }
  }

  template <class T>
  static std::vector<Row> rows_of() {
    T buffer;
    rt::FileManager f(buffer);
    std::vector<Row> out;
    if (f.try_open() != Status::Ok) return out;
    f.set(&buffer.IDkey);
    while (f.try_next() == Status::Ok)
      out.push_back({.id = buffer.ID,
                     .status = static_cast<int>(buffer.STATUS),
                     .description = buffer.OMSCHRIJVING.str(),
                     .message = std::string(buffer.BERICHT.get_text()),
                     .reply = std::string(buffer.ANTWOORD.get_text())});
    f.close();
    return out;
  }

  // Runs the procedure on the driver, answers every message it shows ("title: text") and gives
  // them with its result.
  template <class F>
  auto run(F procedure, std::vector<std::string>& told) {
    auto r = driver_->start("Web", procedure);
    while (true) {
      bool message = false;
      EXPECT_TRUE(ovtest::eventually([&] {
        if (r.ended()) return true;
        try {
          Screen s = r.screen();
          if (s.kind() != rt::ui::WindowKind::Message) return false;
          told.push_back(s.message().title + ": " + s.message().text);
          s.answer(rt::MessageAnswer::Ok);
          message = true;
          return true;
        } catch (const rt::ui::testing::DriverError&) {
          return r.ended();
        }
      }));
      if (!message) break;
    }
    return r.result();
  }

  // The stand-in, answering the service's path with these answers in turn.
  void serve(std::vector<Scripted> answers) {
    driver_.reset();
    server_ = std::make_unique<HttpTestServer>(HttpTestServer::script({{"/soap", std::move(answers)}}));
    GLO::WEBSERVER = server_->url("/soap");
    driver_ = std::make_unique<Driver>();
  }
  std::vector<HttpTestServer::Request> posted() const { return server_->requests(); }

  std::unique_ptr<HttpTestServer> server_;
  std::filesystem::path folder_;
  std::shared_ptr<rt::data::testing::FailingStore> store_;
  std::unique_ptr<Driver> driver_ = std::make_unique<Driver>();
};

TEST_P(WebSender, ARowIsDoneOnlyWhenTheServiceConfirmsItAndElseOneAttemptFurther) {
  if (!ready()) return;
  const std::string long_reply = reply("<ResultOK>T</ResultOK><Log>" + std::string(70000, 'l') + "</Log>");
  const struct {
    const char* what;
    Scripted answer;
    int status_before, status_after, result;
    std::vector<std::string> told;
    std::string reply;  // the row's after it ("<kept>": as it was)
  } cases[] = {
      {"confirmed", {.body = reply("<ResultOK>T</ResultOK>")}, 1, 0, 0, {}, reply("<ResultOK>T</ResultOK>")},
      {"confirmed at the fifth try, a reply past 64,000 kept whole", {.body = long_reply}, 5, 0, 0, {}, long_reply},
      {"refused", {.body = reply("<ResultOK>F</ResultOK>")}, 1, 2, 1, {"Fout: SOAP bericht is niet verwerkt."},
       reply("<ResultOK>F</ResultOK>")},
      {"refused a fifth time: given up", {.body = reply("<ResultOK>F</ResultOK>")}, 5, 6, 1,
       {"Fout: SOAP bericht is niet verwerkt."}, reply("<ResultOK>F</ResultOK>")},
      {"no XML", {.body = "Internal error"}, 2, 3, 1, {"Fout: SOAP bericht is niet verwerkt."}, "<kept>"},
      {"an empty page", {.body = ""}, 1, 2, 1, {"Fout: Geen bericht ontvangen van de webserver."}, "<kept>"},
      {"lost half-way", {.body = reply("<ResultOK>T</ResultOK>"), .cut_after = 40}, 1, 2, 1,
       {"Fout: De server aanvraag kon niet worden uitgevoerd.|De verbinding met de server 127.0.0.1 is onderbroken.*"},
       "<kept>"},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    serve({c.answer});
    queue_rows({c.status_before});
    ++id;
    std::vector<std::string> told;
    EXPECT_EQ(run([id] { return WebSoapExport(id); }, told), c.result);
    // A text ending in "*": the message begins with it.
    ASSERT_EQ(told.size(), c.told.size());
    for (std::size_t i = 0; i < told.size(); ++i) {
      const std::string& want = c.told[i];
      if (want.ends_with("*")) EXPECT_EQ(told[i].rfind(want.substr(0, want.size() - 1), 0), 0u) << told[i];
      else EXPECT_EQ(told[i], want);
    }
    const Row row = rows_of<WEBSYNCOUT>().at(static_cast<std::size_t>(id - 1));
    EXPECT_EQ(row.status, c.status_after);
    EXPECT_EQ(row.reply, c.reply == "<kept>" ? std::string() : c.reply);
    // The password went in the post only, and header and body name one charset.
    const auto requests = posted();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Content-Type"), "text/xml; charset=ISO-8859-1");
    EXPECT_EQ(requests[0].header("SOAPAction"), "\"" + server_->url("/soap") + "\"");
    EXPECT_NE(requests[0].body.find("<PWD>Dienst&amp;Geheim&lt;1</PWD>"), std::string::npos) << requests[0].body;
    EXPECT_NE(row.message.find("<PWD></PWD>"), std::string::npos);
  }

  // A row that is not there: nothing posted, nothing written.
  serve({{.body = reply("<ResultOK>T</ResultOK>")}});
  std::vector<std::string> told;
  EXPECT_EQ(run([] { return WebSoapExport(99); }, told), 1);
  EXPECT_EQ(told, std::vector<std::string>{"Fout: SOAP bericht niet gevonden."});
  EXPECT_TRUE(posted().empty());
}

// A file enters the upload register only once the service confirmed its last block; a refused
// block leaves it out, and it is not queued again while its block waits.
TEST_P(WebSender, AFileEntersTheUploadRegisterWhenItsLastBlockIsConfirmed) {
  if (!ready()) return;
  std::filesystem::create_directories(folder_ / "beelden");
  std::ofstream(folder_ / "beelden" / "merk.png", std::ios::binary) << std::string(100, 'x');
  GLO::MAPAFBEELDING = (folder_ / "beelden").string();
  const auto registered = [] {
    WEBBESTAND buffer;
    rt::FileManager f(buffer);
    EXPECT_EQ(f.try_open(), Status::Ok);
    buffer.NAAM = "merk.png";
    const bool found = f.try_fetch(buffer.NaamKey) == Status::Ok;
    f.close();
    return found;
  };
  WEBUPDATEBESTAND("merk.png");
  ASSERT_EQ(rows_of<WEBSYNCOUT>().size(), 1u);
  serve({{.body = reply("<ResultOK>F</ResultOK>")}, {.body = reply("<ResultOK>T</ResultOK>")}});
  std::vector<std::string> told;
  EXPECT_EQ(run([] { return WebSoapExport(1); }, told), 1);
  EXPECT_FALSE(registered());
  WEBUPDATEBESTAND("merk.png");
  EXPECT_EQ(rows_of<WEBSYNCOUT>().size(), 1u);
  EXPECT_EQ(run([] { return WebSoapExport(1); }, told), 0);
  EXPECT_TRUE(registered());
  WEBUPDATEBESTAND("merk.png");
  EXPECT_EQ(rows_of<WEBSYNCOUT>().size(), 1u);
  GLO::MAPAFBEELDING = "";
}

// Confirmed, but the row cannot be written: the message went, so the answer is 0, and the user
// is told that it was not archived.
TEST_P(WebSender, AConfirmedRowThatCannotBeWrittenIsToldAndCountsAsSent) {
  if (!ready()) return;
  serve({{.body = reply("<ResultOK>T</ResultOK>")}});
  queue_rows({1});
  store_->fail_at(1);
  std::vector<std::string> told;
  EXPECT_EQ(run([] { return WebSoapExport(1); }, told), 0);
  EXPECT_TRUE(store_->failed());
  store_->fail_at(0);
  EXPECT_EQ(told, std::vector<std::string>{"Fout: SOAP bericht correct verwerkt, archivering mislukt."});
  EXPECT_EQ(rows_of<WEBSYNCOUT>().at(0).status, 1);
}

TEST_P(WebSender, AnnulerenStopsTheWaitAndTheRowStaysPending) {
  if (!ready()) return;
  serve({{.silent = true}});
  queue_rows({1});
  auto r = driver_->start("Web", [] { return WebSoapExport(1); });
  Screen w = r.screen();
  EXPECT_EQ(w.caption(), "Verzenden");
  EXPECT_EQ(w.text("?Onderwerp"), "1");
  ASSERT_TRUE(ovtest::eventually([&] { return posted().size() == 1; }));
  w.press("?Annuleren");
  Screen told = r.screen();
  ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(told.message().text, "Geen bericht ontvangen van de webserver.");
  told.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(r.result(), 1);
  EXPECT_EQ(rows_of<WEBSYNCOUT>().at(0).status, 2);
}

// The console's send run through the sender: a busy service is waited for as it asks (on the
// run's clock, which never sleeps here), and the first refusal ends the run.
TEST_P(WebSender, TheSendRunPostsEachPendingRowAndWaitsForABusyService) {
  if (!ready()) return;
  serve({{.status = 429, .headers = {"Retry-After: 3"}},
         {.body = reply("<ResultOK>T</ResultOK>")},
         {.status = 503},
         {.body = reply("<ResultOK>F</ResultOK>")}});
  queue_rows({1, 6, 2, 1});
  std::vector<int> waits;
  const SendSummary summary = driver_->start("Web", [&waits] {
    WEBSYNCOUT buffer;
    rt::FileManager out(buffer);
    return run_send(out, {.purge_days = 0,
                          .send = [&buffer](std::int64_t number) {
                            return web_send_envelope(buffer.BERICHT.get_text(), number);
                          },
                          .clock = {.today = [] { return rt::DateNum{46000}; },
                                    .wait = [&waits](std::chrono::seconds s) {
                                      waits.push_back(static_cast<int>(s.count()));
                                      return true;
                                    }}});
  }).result();
  EXPECT_EQ(waits, (std::vector<int>{3, 2}));
  EXPECT_EQ(summary.sent, 1);
  EXPECT_EQ(summary.passed_over, 1);
  EXPECT_EQ(summary.failed_number, 3);
  EXPECT_EQ(summary.error, "SOAP bericht is niet verwerkt.");
  std::map<std::int64_t, int> statuses;
  for (const Row& r : rows_of<WEBSYNCOUT>()) statuses[r.id] = r.status;
  EXPECT_EQ(statuses, (std::map<std::int64_t, int>{{1, 0}, {2, 6}, {3, 3}, {4, 1}}));
  EXPECT_EQ(posted().size(), 4u);
}

// The console's run on the worker of its own window posts row by row without a window per row;
// its stop ends the post that waits, and that row stays pending.
TEST_P(WebSender, ARunOnItsWorkerPostsEachRowAndItsStopEndsTheWait) {
  if (!ready()) return;
  serve({{.body = reply("<ResultOK>T</ResultOK>")}, {.silent = true}});
  queue_rows({1, 1});
  std::atomic<bool> stop{false};
  SendSummary summary;
  std::thread console([&] {
    WEBSYNCOUT buffer;
    rt::FileManager out(buffer);
    summary = run_send(out, {.purge_days = 0,
                             .send = [&](std::int64_t) { return web_post_envelope(buffer.BERICHT.get_text(), &stop); },
                             .stop = &stop,
                             .clock = send_clock(&stop)});
  });
  ASSERT_TRUE(ovtest::eventually([&] { return posted().size() == 2; }));
  stop = true;
  console.join();
  EXPECT_EQ(summary.sent, 1);
  EXPECT_EQ(summary.failed_number, 2);
  EXPECT_EQ(summary.error, "Geen bericht ontvangen van de webserver.");
  std::map<std::int64_t, int> statuses;
  for (const Row& r : rows_of<WEBSYNCOUT>()) statuses[r.id] = r.status;
  EXPECT_EQ(statuses, (std::map<std::int64_t, int>{{1, 0}, {2, 2}}));
  EXPECT_NE(posted()[0].body.find("<PWD>Dienst&amp;Geheim&lt;1</PWD>"), std::string::npos);
}

// Two consoles start the same queue: the one that holds it sends, the other is told who does;
// once the first has stopped, the second sends what was left pending.
TEST_P(WebSender, TwoConsolesStartOneQueueOneSendsTheOtherIsTold) {
  if (!ready()) return;
  serve({{.silent = true}, {.body = reply("<ResultOK>T</ResultOK>")}});
  queue_rows({1, 1});
  const auto console = [](const std::string& who, const std::atomic<bool>& stop, std::string& refusal) {
    WEBSYNCOUT buffer;
    rt::FileManager out(buffer);
    SenderClaim claim(out, who);
    if (!claim.held()) {
      refusal = claim.refusal();
      return SendSummary{};
    }
    return run_send(out, {.purge_days = 0,
                          .send = [&](std::int64_t) { return web_post_envelope(buffer.BERICHT.get_text(), &stop); },
                          .stop = &stop,
                          .clock = send_clock(&stop)});
  };
  std::atomic<bool> stop_jan{false}, stop_piet{false};
  std::string refused_jan, refused_piet;
  SendSummary jan;
  std::thread first([&] { jan = console("jan", stop_jan, refused_jan); });
  ASSERT_TRUE(ovtest::eventually([&] { return posted().size() == 1; }));  // jan waits for the service
  std::thread second([&] { (void)console("piet", stop_piet, refused_piet); });
  second.join();
  EXPECT_EQ(refused_piet, "De berichten worden al verzonden door jan.|Wacht tot dat klaar is.");
  EXPECT_EQ(posted().size(), 1u);
  stop_jan = true;
  first.join();
  EXPECT_EQ(refused_jan, "");
  EXPECT_EQ(jan.sent, 0);
  // Piet now sends both: the first row one attempt further, still pending.
  SendSummary piet;
  std::thread again([&] { piet = console("piet", stop_piet, refused_piet = {}); });
  again.join();
  EXPECT_EQ(refused_piet, "");
  EXPECT_EQ(piet.sent, 2) << piet.error;
  std::map<std::int64_t, int> statuses;
  for (const Row& r : rows_of<WEBSYNCOUT>()) statuses[r.id] = r.status;
  EXPECT_EQ(statuses, (std::map<std::int64_t, int>{{1, 0}, {2, 0}}));
}

TEST_P(WebSender, TheChecksTellWhatTheServiceAnsweredAndLeaveAFailureOnTheClipboard) {
  if (!ready()) return;
  const struct {
    const char* what;
    void (*check)();
    Scripted answer;
    std::string told;
    bool on_clipboard;
    std::string operation;  // of the request
  } cases[] = {
      {"login passed", WebLoginCheck, {.body = reply("<Test_LoginClarionResult>T</Test_LoginClarionResult>")},
       "Weblogin: Aanmelden is: geslaagd", false, "urn:Test_LoginClarion"},
      {"login refused", WebLoginCheck, {.body = reply("<Test_LoginClarionResult>F</Test_LoginClarionResult>")},
       "Weblogin: Aanmelden is: mislukt", true, "urn:Test_LoginClarion"},
      {"login without its result", WebLoginCheck, {.body = reply("<ResultOK>T</ResultOK>")},
       "Weblogin: Aanmelden is: mislukt", true, "urn:Test_LoginClarion"},
      {"server online", WebServerCheck, {.body = reply("<TestResult>connectie</TestResult>")},
       "Webserver: De webserver is: online", false, "Test"},
      {"server answers otherwise", WebServerCheck, {.body = reply("<TestResult>onderhoud</TestResult>")},
       "Webserver: De webserver is: offline", true, "Test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    serve({c.answer});
    std::vector<std::string> told;
    run(c.check, told);
    EXPECT_EQ(told, std::vector<std::string>{c.told});
    EXPECT_EQ(driver_->clipboard(), c.on_clipboard ? c.answer.body : std::string());
    const auto requests = posted();
    ASSERT_EQ(requests.size(), 1u);
    const auto m = rt::office::XmlMessage::parse(requests[0].body);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->root().child("Body").child(c.operation.substr(c.operation.find(':') + 1)));
  }
  // No service at all.
  driver_.reset();
  GLO::WEBSERVER = "http://127.0.0.1:" + std::to_string(HttpTestServer::closed_port()) + "/soap";
  driver_ = std::make_unique<Driver>();
  std::vector<std::string> told;
  run(WebLoginCheck, told);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("Geen verbinding: De server aanvraag kon niet worden uitgevoerd. Fout: ", 0), 0u) << told[0];
}

TEST_P(WebSender, AnOrderIsFetchedIntoTheInQueueOnceWithTheShopsMarkers) {
  if (!ready()) return;
  const auto order = [](std::string_view id, std::string_view reference, std::string_view markers) {
    return reply("<ResultOK>T</ResultOK><Order><PS_OrderID>" + std::string(id) + "</PS_OrderID><PS_Referentie>" +
                 std::string(reference) + "</PS_Referentie></Order>" + std::string(markers));
  };
  const struct {
    const char* what;
    std::string body;
    int result;
    std::vector<std::string> told;
    std::string stored;  // the new row's description; empty: none
  } cases[] = {
      {"more to come", order("101", "REF-1", "<MaxOrderID_Highest>101</MaxOrderID_Highest><MaxOrderID_DB_Highest>103</MaxOrderID_DB_Highest>"),
       1, {}, "Weborder 101 referentie: REF-1"},
      {"the last", order("103", "REF-3", "<MaxOrderID_Highest>103</MaxOrderID_Highest><MaxOrderID_DB_Highest>103</MaxOrderID_DB_Highest>"),
       0, {}, "Weborder 103 referentie: REF-3"},
      {"without markers, a long reference", order("104", "Bestelling-van-de-boer-12", ""), 0, {},
       "Weborder 104 referentie: Bestelling-van-"},
      {"an order fetched before", order("101", "REF-1", "<MaxOrderID_Highest>101</MaxOrderID_Highest><MaxOrderID_DB_Highest>103</MaxOrderID_DB_Highest>"),
       1, {}, ""},
      {"nothing new", reply("<ResultOK>T</ResultOK>"), 0, {}, ""},
      {"refused", reply("<ResultOK>F</ResultOK>"), 2, {"Fout: Ophalen bericht(en) mislukt."}, ""},
      {"no XML", "<Order>", 2, {"Fout: Ophalen bericht(en) mislukt."}, ""},
  };
  std::size_t stored = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    serve({{.body = c.body}});
    std::vector<std::string> told;
    EXPECT_EQ(run(WebSoapImport, told), c.result);
    EXPECT_EQ(told, c.told);
    const std::vector<Row> in = rows_of<WEBSYNCIN>();
    if (!c.stored.empty()) ++stored;
    ASSERT_EQ(in.size(), stored);
    if (c.stored.empty()) continue;
    EXPECT_EQ(in.back().description, c.stored);
    EXPECT_EQ(in.back().status, 1);
    EXPECT_EQ(in.back().reply, c.body);
    // The request as posted, but for the password.
    EXPECT_EQ(children_of(in.back().message, "KWT_AUTO_GetOrders"), (std::vector<std::string>{"Login", "BatchSize", "1"}));
    EXPECT_EQ(children_of(in.back().message, "Login"),
              (std::vector<std::string>{"LIC", "GN", "PWD", "Actie", "OvrimVersie", std::string(web_version_text())}));
    EXPECT_NE(in.back().message.find("<PWD></PWD>"), std::string::npos) << in.back().message;
    EXPECT_NE(posted().at(0).body.find("<PWD>Dienst&amp;Geheim&lt;1</PWD>"), std::string::npos);
  }

  // The store refuses the row: told once, nothing stored.
  serve({{.body = order("105", "REF-5", "")}});
  store_->fail_at(1);
  std::vector<std::string> told;
  EXPECT_EQ(run(WebSoapImport, told), 2);
  EXPECT_EQ(told, std::vector<std::string>{"Fout: SOAP bericht kon niet in wachtrij worden geplaatst."});
  EXPECT_EQ(rows_of<WEBSYNCIN>().size(), stored);
}

TEST_P(WebSender, TheResetsPostTheirCodeOnlyAndTellAsTheyShould) {
  if (!ready()) return;
  const ovtest::TempFolder logs("ovrim-web-log");
  rt::net::set_connector_log(logs / "connectors.log");
  rt::net::set_http_trace(true);

  // The order marker: a good reply goes to the clipboard, without a word.
  serve({{.body = reply("<ResultOK>T</ResultOK>")}});
  std::vector<std::string> told;
  run([] { WebResetOrders(0); }, told);
  EXPECT_EQ(told, std::vector<std::string>{});
  EXPECT_EQ(driver_->clipboard(), reply("<ResultOK>T</ResultOK>"));
  EXPECT_EQ(children_of(posted().at(0).body, "KWT_RPC_Reset_OrderID_Highest"),
            (std::vector<std::string>{"Login", "HighestID", "0"}));
  serve({{.body = reply("<ResultOK>F</ResultOK>")}});
  run([] { WebResetOrders(7); }, told);
  EXPECT_EQ(told, std::vector<std::string>{"Fout: Ophalen bericht(en) mislukt."});

  // The shop's wipe: behind right 911 and a code of the installation's.
  const struct {
    const char* what;
    std::uint8_t right;
    const char* code;
    std::string body;
    std::vector<std::string> told;
    bool posted, on_clipboard;
  } cases[] = {
      {"refused the right", 1, "Wis&Alles", reply("<ResultOK>T</ResultOK>"),
       {"Geen toegang: U bent niet bevoegd om de webshop te resetten."}, false, false},
      {"no code", 0, "", reply("<ResultOK>T</ResultOK>"),
       {"Fout: Er is geen resetcode van de webshop ingesteld.|Vul deze in bij de instellingen van de webshop."}, false,
       false},
      {"done", 0, "Wis&Alles", reply("<ResultOK>T</ResultOK>"), {"Webshop reset: Reset webshop: geslaagd"}, true, false},
      {"not done", 0, "Wis&Alles", reply("<ResultOK>F</ResultOK>"), {"Webshop reset: Reset webshop: mislukt"}, true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    serve({{.body = c.body}});
    rt::ui::copy_to_clipboard("");
    GLO::USERBEVOEGDHEID[911] = c.right;
    GLO::WEBRESETCODE = c.code;
    std::vector<std::string> got;
    run(WebServerReset, got);
    EXPECT_EQ(got, c.told);
    ASSERT_EQ(posted().size(), c.posted ? 1u : 0u);
    EXPECT_EQ(driver_->clipboard(), c.on_clipboard ? c.body : std::string());
    if (!c.posted) continue;
    const auto m = rt::office::XmlMessage::parse(posted()[0].body);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->first("ACode").text(), "Wis&Alles");
    EXPECT_EQ(m->first("Actie").text(), "INITALL");
    EXPECT_TRUE(m->first("KWT_RPC_Init"));
  }
  rt::net::set_http_trace(false);
  rt::net::set_connector_log({});
  std::ifstream in(logs / "connectors.log", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(log.find("KWT_RPC_Init"), std::string::npos);
  EXPECT_EQ(log.find("Geheim"), std::string::npos) << log;
  EXPECT_EQ(log.find("Wis&"), std::string::npos) << log;
}

// One charset in header and body: the header names the one the envelope declares; and the post
// keeps to the time-outs and the SOAPAction of every posting window.
TEST(SoapPost, TheHeaderNamesTheEnvelopesCharsetAndThePostItsTimeOuts) {
  const struct {
    const char* envelope;
    const char* content_type;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "text/xml; charset=ISO-8859-1"},
      {"\xEF\xBB\xBF <?xml version='1.0' encoding = 'UTF-8' ?><a/>", "text/xml; charset=UTF-8"},
      {"<?xml version=\"1.0\"?><a encoding=\"x\"/>", "text/xml; charset=utf-8"},
      {"<a/>", "text/xml; charset=utf-8"},
      {"", "text/xml; charset=utf-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(soap_content_type(c.envelope), c.content_type) << c.envelope;
  const rt::net::HttpPost post = soap_http_post({.url = "https://winkel.example/soap",
                                                 .soap_action = "https://winkel.example/soap",
                                                 .envelope = "<a/>",
                                                 .secrets = {"geheim"}});
  EXPECT_EQ(post.connect_timeout, std::chrono::milliseconds(12000));
  EXPECT_EQ(post.idle_timeout, std::chrono::milliseconds(90000));
  EXPECT_EQ(post.headers, std::vector<std::string>{"SOAPAction: \"https://winkel.example/soap\""});
  EXPECT_EQ(post.max_reply, soap_reply_limit);
  EXPECT_EQ(post.secrets, std::vector<std::string>{"geheim"});
}

INSTANTIATE_TEST_SUITE_P(Stores, WebSender, ::testing::Values("embedded", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace ovbase::connectors
