// The payment-request service against a stand-in on both stores: the request each kind sends
// and the row it keeps, what is refused before anything is sent, every answer that is no
// answer (refused key, error document, no JSON, no members, silence, a connection lost), a
// service that asks to wait, and the query's status rules with the row written only on a change.
#include "ovbase/connectors/payment_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "tests/http_server.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovbase::connectors {
namespace {

using ovtest::HttpTestServer;
using rt::Decimal;
using rt::data::Status;
using Json = nlohmann::json;

// A create posts to this path. A query gets the same path with a slash and the token behind it.
constexpr const char* collection = "/v2/paymentrequests";

// A complete answer as a create needs it. The reference and the two dates are fixed and differ
// from what most requests send, so a test can tell a value taken from the answer from one taken
// from the request. The token also returns at the end of the url.
std::string json_reply(std::string token, std::int64_t cents, std::string status = "OPEN") {
  return Json{{"paymentRequestToken", token},
              {"url", "https://tikkie.me/pay/" + token},
              {"amountInCents", cents},
              {"description", "x"},
              {"referenceId", "F_2024017"},
              {"createdDateTime", "2026-12-26T09:12:00.000Z"},
              {"expiryDate", "2027-01-25"},
              {"status", status},
              {"numberOfPayments", 0},
              {"totalAmountPaidInCents", 0}}
      .dump();
}

HttpTestServer::Scripted answer(int status, std::string body, std::vector<std::string> headers = {}) {
  return {.status = status, .headers = std::move(headers), .body = std::move(body), .content_type = "application/json"};
}

// A plain copy of a stored row that outlives the buffer it was read from. The amounts are kept as
// text, so the number of decimals is compared too: "25.00" is not "25".
struct Row {
  std::int64_t relation = 0, invoice = 0, order = 0, reminder = 0;
  std::string reference, token, url, sent, received;
  std::string amount, paid;
  std::int64_t payments = 0, status = 0;
  rt::DateNum made = 0, expires = 0;
};

// Runs the service against a scripted server and a real store, with the clock, the waiting and the
// message boxes replaced. Nothing really sleeps between two asks and no box has to be answered, so
// the calls can be made straight from the test's thread.
class PaymentService : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    register_all_tables();
    folder_ = ovtest::make_temp_folder("ovrim-payments");
    std::shared_ptr<rt::data::Store> real;
    if (std::string(GetParam()) == "postgres") {
      // No PostgreSQL test server means no store. store_ then stays empty, ready() says so, and
      // the tests return at once.
      real = rt::data::pg_test::make_store();
      if (!real) return;
    } else {
      real = std::make_shared<rt::data::SqliteStore>(folder_);
    }
    // Wraps the real store and passes its work on until a test tells it to fail, as the query test
    // does to see whether a write is tried.
    store_ = std::make_shared<rt::data::testing::FailingStore>(real);
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    messages_ = std::make_shared<rt::RecordingMessageService>();
    previous_messages_ = rt::set_message_service(messages_);
    BST::TIKKIE = "\\001\\TIKKIE";
    BST::RELATIE = "\\001\\RELATIE";
    // Comes after the stores and the table names, which the managers need. TearDown goes the other
    // way round.
    init_thread_managers(errors_);
    // The customers the requests are for: a request is kept only for a relation that exists.
    const rt::OpenGuard use(*Access::RELATIE, {.report = false, .keep_position = false});
    ASSERT_TRUE(use);
    // 501 to 504 belong to the four kinds of request in the first test, the lower numbers to the
    // invoices the other tests make. A test with a new relation has to add its number here.
    for (const std::int32_t number : {2, 4, 6, 9, 501, 502, 503, 504}) {
      REL.clear();
      REL.NUMMER = number;
      ASSERT_EQ(Access::RELATIE->try_insert_unchecked(), Status::Ok);
    }
    // A whole number of euros, so a request for 1000.00 passes and one for 1000.01 does not.
    GLO::TIKKIEMAXAMOUNT = 1000;
    GLO::TIKKIETOKEN.set("app-token-123");
    GLO::TIKKIEKEY.set("api-key-456");
    // The fixed clock makes the reference of an account overview predictable: 7 March 2026 at 9:05
    // becomes "R_07-03-2026_09:05". The wait notes the seconds and returns true at once, which
    // tells the service to go on. The short idle timeout bounds the silent case.
    set_payment_service_timing({.today = [] { return rt::make_date(2026, 3, 7); },
                                .now = [] { return rt::make_time(9, 5, 0); },
                                .wait =
                                    [this](std::chrono::seconds s) {
                                      waits_.push_back(static_cast<int>(s.count()));
                                      return true;
                                    },
                                .idle_timeout = std::chrono::milliseconds(1500)});
  }

  void TearDown() override {
    if (!store_) return;
    // The wait set in SetUp writes into waits_, so it has to be gone before the fixture is.
    set_payment_service_timing({});
    kill_thread_managers();
    BST::TIKKIE.set("");
    BST::RELATIE.set("");
    GLO::TIKKIETOKEN.set("");
    GLO::TIKKIEKEY.set("");
    GLO::TIKKIEURL.set("");
    rt::set_message_service(previous_messages_);
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    // The store is let go before its folder is removed, because the embedded one keeps its files
    // there.
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  bool ready() const { return store_ != nullptr; }

  // Each call starts a new server with an empty list of requests and sets its address again. The
  // address is that of the collection even when the script holds a path with a token, since a
  // query builds that path itself.
  void serve(std::map<std::string, std::vector<HttpTestServer::Scripted>> table) {
    server_ = std::make_unique<HttpTestServer>(HttpTestServer::script(std::move(table)));
    GLO::TIKKIEURL.set(server_->url(collection));
  }

  // The invoice in the buffer that a create of kind F reads.
  static void invoice(std::int32_t number, std::int32_t relation) {
    // Clears first, so that nothing of an earlier invoice stays behind. The relation must be one
    // that SetUp has inserted.
    VKF.clear();
    VKF.NUMMER = number;
    VKF.RELATIE = relation;
  }

  // Reads the table through a buffer of its own, in the order of the token. The tests rely on that
  // order: "tok0" to "tok3" come back in the order in which they were made. A table that does not
  // open gives an empty list.
  static std::vector<Row> rows() {
    TIKKIE buffer;
    rt::FileManager f(buffer);
    std::vector<Row> out;
    if (f.open() != rt::Severity::Benign) return out;
    // Sets the key to read by and starts at its beginning; the loop then runs until a read gives
    // something other than Ok.
    f.set(&buffer.TokenKey);
    while (f.try_next() == Status::Ok)
      out.push_back({.relation = buffer.RELATIE.value(),
                     .invoice = buffer.FACTUUR.value(),
                     .order = buffer.ORDER.value(),
                     .reminder = buffer.AANMANING.value(),
                     .reference = buffer.REFERENTIE.str(),
                     .token = buffer.PAYMENTREQUESTTOKEN.str(),
                     .url = buffer.URL.str(),
                     .sent = std::string(buffer.VERZONDEN.get_text()),
                     .received = std::string(buffer.ONTVANGEN.get_text()),
                     .amount = buffer.BEDRAG.value().to_string(),
                     .paid = buffer.BETAALD.value().to_string(),
                     .payments = buffer.AANTALBETALINGEN.value(),
                     .status = buffer.STATUS.value(),
                     .made = static_cast<std::int32_t>(buffer.DATUMAANMAAK),
                     .expires = static_cast<std::int32_t>(buffer.DATUMVERVAL)});
    return out;
  }

  // One request made the way an invoice makes it: token, kind, document, currency, amount.
  std::string create(std::string_view kind, std::string_view document, std::string_view amount,
                     rt::DateNum expiry = 0, std::string_view currency = "EUR") {
    // The empty first argument asks for a new request, while the form with just a token is the
    // query. The amount must be text that parses as a number, because the result is used without a
    // look.
    return TIKKIEBETAALVERZOEK("", kind, document, currency, *Decimal::parse(amount), expiry);
  }

  // Title and text in one string, from the recorder that is in place now. A test that puts in a
  // new one starts with an empty list.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const rt::Message& m : messages_->shown()) out.push_back(m.title + ": " + m.text);
    return out;
  }

  std::filesystem::path folder_;
  std::shared_ptr<rt::data::testing::FailingStore> store_;
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
  rt::ErrorObject errors_;
  std::unique_ptr<HttpTestServer> server_;
  std::vector<int> waits_;
};

TEST_P(PaymentService, EachKindSendsItsRequestAndKeepsTheRowTheServiceAnswered) {
  if (!ready()) return;
  struct Case {
    const char* kind;
    const char* document;
    const char* amount;
    rt::DateNum expiry;
    std::string body;  // as sent
    std::int64_t relation, invoice, order, reminder;
  };
  // Amounts go out in whole cents, with a half rounded up: 12.345 becomes 1235. The expiry date is
  // sent one day later, so 31 December 2026 goes out as 2027-01-01, and a date of 0 leaves the
  // member out. The reference is the kind with the document's number, but for an overview it is
  // the date and time.
  const std::vector<Case> cases = {
      {"F", "2024017", "1000.00", rt::make_date(2026, 12, 31),
       R"({"amountInCents":100000,"referenceId":"F_2024017","description":"Factuur 2024017","expiryDate":"2027-01-01"})",
       501, 2024017, 0, 0},
      {"V", "88", "12.345", 0, R"({"amountInCents":1235,"referenceId":"V_88","description":"Order 88"})", 502, 0, 88, 0},
      {"A", "Aanmaning 3 december", "0.01", 0,
       R"({"amountInCents":1,"referenceId":"A_77","description":"Aanmaning 3 december"})", 503, 0, 0, 77},
      {"R", "Rekeningoverzicht", "999.99", 0,
       R"({"amountInCents":99999,"referenceId":"R_07-03-2026_09:05","description":"Rekeningoverzicht"})", 504, 0, 0, 0},
  };
  std::map<std::string, std::vector<HttpTestServer::Scripted>> script;
  std::vector<HttpTestServer::Scripted> replies;
  // Each answer has its own token and amount, 100 to 103 cents. None of them is what was asked
  // for, so the row shows where its amount came from.
  for (std::size_t i = 0; i < cases.size(); ++i) replies.push_back(answer(201, json_reply("tok" + std::to_string(i), 100 + i)));
  script[collection] = replies;
  serve(script);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // For the other kinds the invoice buffer holds number 9. Their rows must have 0 as the
    // invoice, so a number picked up from this buffer would show.
    invoice(c.relation == 501 ? 2024017 : 9, 501);
    // The buffers of all four kinds are filled in each round, every one with its own relation. The
    // relation in the row then tells which buffer the call has read.
    VKO.clear();
    VKO.NUMMER = 88;
    VKO.RELATIE = 502;
    AAN.clear();
    AAN.ID = 77;
    AAN.RELATIE = 503;
    OPP.clear();
    OPP.RELATIE = 504;
    // The token is the return value of a create. An empty string stands for a failure.
    EXPECT_EQ(create(c.kind, c.document, c.amount, c.expiry), "tok" + std::to_string(i)) << c.kind;
  }
  EXPECT_EQ(shown(), std::vector<std::string>{});
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), cases.size());
  const std::vector<Row> kept = rows();
  // Stops the test before the loop below would index a row that is not there.
  ASSERT_EQ(kept.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].path, collection);
    EXPECT_EQ(requests[i].body, c.body);
    EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[i].header("X-App-Token"), "app-token-123");
    EXPECT_EQ(requests[i].header("API-Key"), "api-key-456");
    const Row& r = kept[i];
    EXPECT_EQ(r.token, "tok" + std::to_string(i));
    EXPECT_EQ(r.url, "https://tikkie.me/pay/tok" + std::to_string(i));
    // The amount of the answer, not of the request: the first case asks for 1000.00 and keeps
    // 1.00.
    EXPECT_EQ(r.amount, Decimal::from_scaled(100 + static_cast<int>(i), 2).to_string());
    EXPECT_EQ(r.status, payment_open);
    // From the answer as well, so it is the same for the four kinds, although each sent a
    // reference of its own.
    EXPECT_EQ(r.reference, "F_2024017");
    // The day the service says it made the request, while the test's clock stands at 7 March. The
    // expiry is the service's too, and holds for the kinds that sent none.
    EXPECT_EQ(r.made, rt::make_date(2026, 12, 26));
    EXPECT_EQ(r.expires, rt::make_date(2027, 1, 25));
    // Both texts are kept to the letter, as a record of what was asked and what was answered.
    EXPECT_EQ(r.sent, c.body);
    EXPECT_EQ(r.received, json_reply("tok" + std::to_string(i), 100 + i));
    EXPECT_EQ(std::vector<std::int64_t>({r.relation, r.invoice, r.order, r.reminder}),
              std::vector<std::int64_t>({c.relation, c.invoice, c.order, c.reminder}));
  }
}

TEST_P(PaymentService, WhatCannotBeAskedIsRefusedBeforeAnythingIsSent) {
  if (!ready()) return;
  // The server would accept the request, so each refusal below is the program's own.
  serve({{collection, {answer(201, json_reply("tok", 100))}}});
  invoice(1, 2);
  struct Case {
    const char* kind;
    const char* currency;
    const char* amount;
    std::string said;
  };
  // The currency is compared exactly: "eur" and an empty text are refused like a foreign one. The
  // last case has a good amount and currency, so there it is the kind that is refused.
  const Case cases[] = {
      {"F", "eur", "10.00", "Fout: Tikkie betaalverzoeken zijn alleen mogelijk in euro."},
      {"F", "", "10.00", "Fout: Tikkie betaalverzoeken zijn alleen mogelijk in euro."},
      {"F", "EUR", "1000.01", "Fout: Het maximale tikkie bedrag is \xE2\x82\xAC 1.000"},
      {"F", "EUR", "0.00", "Fout: Het bedrag van een betaalverzoek moet groter zijn dan nul."},
      {"X", "EUR", "10.00",
       "Fout: Onbekende soort betaalverzoek \"X\".|Een betaalverzoek is voor een factuur (F), een order (V), een "
       "aanmaning (A) of een rekeningoverzicht (R)."},
  };
  for (const Case& c : cases) {
    // A fresh recorder for each case, so that the comparison holds one message and a second one
    // would be noticed.
    messages_ = std::make_shared<rt::RecordingMessageService>();
    rt::set_message_service(messages_);
    EXPECT_EQ(create(c.kind, "1", c.amount, 0, c.currency), "") << c.amount;
    EXPECT_EQ(shown(), std::vector<std::string>{c.said});
  }
  // The bound is read at each call and printed with a dot for the thousands, so another setting
  // gives another text.
  GLO::TIKKIEMAXAMOUNT = 25000;
  messages_ = std::make_shared<rt::RecordingMessageService>();
  rt::set_message_service(messages_);
  EXPECT_EQ(create("F", "1", "25000.01"), "");
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: Het maximale tikkie bedrag is \xE2\x82\xAC 25.000"});
  // Looked at once for the refusals together, since the same server stood ready for all of them.
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_TRUE(rows().empty());
}

TEST_P(PaymentService, AnAnswerThatIsNoneStoresNothingAndACreateIsNotSentTwice) {
  if (!ready()) return;
  const std::string failed(payment_request_failed_text);
  // Added when the request may have been made although no usable answer came. A plain refusal,
  // such as 400 or 401, goes without it, because then nothing was created.
  const std::string look = "|Het betaalverzoek kan toch zijn aangemaakt: kijk in uw Tikkie App voordat u het opnieuw probeert.";
  struct Case {
    const char* what;
    HttpTestServer::Scripted reply;
    std::string said;
  };
  const std::string error_document = R"({"errors":[{"code":"AMOUNT_TOO_HIGH","message":"Amount exceeds the limit"}]})";
  // An error document with status 200 is judged as a success that lacks its members, so it gets
  // the advice to look. The amount must be a number, and "100" in quotes counts as missing. The
  // token of 17000 characters also stands in the url, so that body is over 34000 bytes. An empty
  // text in a case means that only the start and the end of the message are fixed.
  const Case cases[] = {
      {"refused key", answer(401, R"({"errors":[{"code":"INVALID_API_KEY"}]})"),
       failed + "|De betaaldienst weigert de API-key of het token (HTTP 401)."},
      {"error document", answer(400, error_document),
       failed + "|De betaaldienst antwoordde met HTTP-status 400: Amount exceeds the limit"},
      {"error document as 200", answer(200, error_document),
       failed + "|Het antwoord van de betaaldienst is onvolledig." + look},
      {"no JSON", answer(201, "<html>Gateway</html>"), failed + "|Het antwoord van de betaaldienst is geen JSON." + look},
      {"amount as text", answer(201, R"({"paymentRequestToken":"t","url":"https://x","amountInCents":"100"})"),
       failed + "|Het antwoord van de betaaldienst is onvolledig." + look},
      {"too long", answer(201, json_reply(std::string(17000, 'k'), 100)), ""},
      {"a token no address can carry", answer(201, json_reply("../x?y", 100)),
       failed + "|Het antwoord van de betaaldienst is onvolledig." + look},
      {"silence after the request", {.silent = true}, ""},
      {"lost half-way", {.status = 201, .body = json_reply("tok", 100), .content_type = "application/json", .cut_after = 20},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve({{collection, {c.reply}}});
    messages_ = std::make_shared<rt::RecordingMessageService>();
    rt::set_message_service(messages_);
    invoice(5, 6);
    // An empty token for each of these cases, also where the answer itself held a good one but was
    // cut off half-way.
    EXPECT_EQ(create("F", "5", "10.00"), "");
    const std::vector<std::string> said = shown();
    ASSERT_EQ(said.size(), 1u);
    if (!c.said.empty()) {
      EXPECT_EQ(said[0], "Fout: " + c.said);
    } else {
      // No answer came whole: the request may exist, so the user looks before asking again.
      EXPECT_TRUE(said[0].starts_with("Fout: " + failed + "|")) << said[0];
      EXPECT_TRUE(said[0].ends_with(look)) << said[0];
    }
    // A create is not repeated after a lost or unreadable answer: a second post could leave the
    // customer with two requests for one invoice.
    EXPECT_EQ(server_->requests().size(), 1u);
    EXPECT_TRUE(rows().empty());
  }
}

TEST_P(PaymentService, AServiceThatAsksToWaitIsWaitedForOnTheClockAndAskedAgain) {
  if (!ready()) return;
  serve({{collection,
          {answer(429, "{}", {"Retry-After: 3"}), answer(503, "{}"), answer(201, json_reply("late", 2500))}}});
  invoice(8, 9);
  EXPECT_EQ(create("F", "8", "25.00"), "late");
  // The first wait is the 3 seconds the service named. The 503 names none and gets 2.
  EXPECT_EQ(waits_, (std::vector<int>{3, 2}));
  EXPECT_EQ(server_->requests().size(), 3u);
  ASSERT_EQ(rows().size(), 1u);
  // The 2500 cents of the third answer. The two busy answers before it left no row.
  EXPECT_EQ(rows()[0].amount, "25.00");

  // Busy every time: given up after the third ask, nothing kept.
  waits_.clear();
  // The one reply is repeated for each ask. Three asks have two waits between them, as no wait
  // follows the last.
  serve({{collection, {answer(429, "{}", {"Retry-After: 1"})}}});
  EXPECT_EQ(create("F", "8", "25.00"), "");
  EXPECT_EQ(waits_, (std::vector<int>{1, 1}));
  EXPECT_EQ(server_->requests().size(), 3u);
  // One message in all: the create before it, which did succeed after two waits, said nothing
  // about them.
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: " + std::string(payment_request_failed_text) +
                                               "|De betaaldienst is bezet (HTTP 429); probeer het later opnieuw."});
  // Still the row of the first create.
  EXPECT_EQ(rows().size(), 1u);

  // A wait longer than a call without a window may take is not waited for.
  waits_.clear();
  serve({{collection, {answer(429, "{}", {"Retry-After: 60"}), answer(201, json_reply("never", 100))}}});
  EXPECT_EQ(create("F", "8", "25.00"), "");
  // With 60 seconds asked for, the call gives up at once: no wait is noted and the good answer
  // that stood ready is not fetched.
  EXPECT_TRUE(waits_.empty());
  EXPECT_EQ(server_->requests().size(), 1u);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_P(PaymentService, AQueryTakesThePaymentsOverTheStatusAndWritesOnlyAChange) {
  if (!ready()) return;
  serve({{collection, {answer(201, json_reply("q1", 5000))}}});
  invoice(3, 4);
  // The query works on a row that exists, so one is made first, for 5000 cents. The rules below
  // compare what was paid with that amount.
  ASSERT_EQ(create("F", "3", "50.00"), "q1");
  const std::string path = std::string(collection) + "/q1";
  // The answer to a query has fewer members than that to a create: no url and no dates.
  const auto query_reply = [](const char* status, std::int64_t paid, int payments) {
    return answer(200, Json{{"paymentRequestToken", "q1"},
                            {"status", status},
                            {"amountInCents", 5000},
                            {"numberOfPayments", payments},
                            {"totalAmountPaidInCents", paid}}
                           .dump());
  };
  struct Case {
    HttpTestServer::Scripted reply;
    std::string result;
    int status;
    std::string paid;
    int payments;
  };
  // What was paid goes before the status. 1250 of 5000 cents gives 6, and 5000 or more gives 7,
  // even when the status is EXPIRED or OPEN. With nothing paid the status decides, in capitals or
  // not, and a word that is not known gives 0.
  const Case cases[] = {
      {query_reply("closed", 0, 0), "2", payment_closed, "0.00", 0},
      {query_reply("OPEN", 1250, 1), "6", payment_part_paid, "12.50", 1},  // part paid, whatever the status says
      {query_reply("EXPIRED", 5000, 2), "7", payment_paid, "50.00", 2},
      {query_reply("OPEN", 6000, 3), "7", payment_paid, "60.00", 3},
      {query_reply("Max_Yield_Reached", 0, 0), "4", payment_max_yield, "0.00", 0},
      {query_reply("SOMETHING_NEW", 0, 0), "0", payment_unknown, "0.00", 0},
  };
  for (const Case& c : cases) {
    serve({{path, {c.reply}}});
    // The blanks behind the token must be cut off: they would neither match the scripted path nor
    // the key of the row. The result is the status as text.
    EXPECT_EQ(TIKKIEBETAALVERZOEK("q1   "), c.result);
    // The cases share one row, so each starts from the status the case before it has left.
    const Row r = rows().at(0);
    EXPECT_EQ(r.status, c.status) << c.result;
    EXPECT_EQ(r.paid, c.paid);
    EXPECT_EQ(r.payments, c.payments);
    ASSERT_EQ(server_->requests().size(), 1u);
    EXPECT_EQ(server_->requests()[0].method, "GET");
    EXPECT_EQ(server_->requests()[0].header("API-Key"), "api-key-456");
  }
  EXPECT_EQ(shown(), std::vector<std::string>{});

  // The same answer again changes nothing and writes nothing: a store that refuses every
  // write does not hinder it. A change it cannot write is told.
  store_->fail_at(1);
  // The server of the last case is still there and gives the same answer, so the row already has
  // these values. The result is "0" as before.
  EXPECT_EQ(TIKKIEBETAALVERZOEK("q1"), "0");
  // Shows that the store was not asked to write at all, not that a failed write went unnoticed.
  EXPECT_FALSE(store_->failed());
  EXPECT_EQ(shown(), std::vector<std::string>{});
  // 100 of the 5000 cents paid would make it part paid, which is a change and has to be written.
  serve({{path, {query_reply("OPEN", 100, 1)}}});
  // An empty result and not "6": a status that could not be stored is not reported to the caller.
  EXPECT_EQ(TIKKIEBETAALVERZOEK("q1"), "");
  EXPECT_TRUE(store_->failed());
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: Status wijziging kon niet worden vastgelegd."});
  store_->fail_at(0);
  // The refused write left the row as it was, at the status of the last answer that could be
  // stored.
  EXPECT_EQ(rows().at(0).status, payment_unknown);
}

TEST_P(PaymentService, AQueryWithoutItsRowOrWithoutAnAnswerChangesNothing) {
  if (!ready()) return;
  serve({{collection, {answer(201, json_reply("q2", 700))}}});
  invoice(3, 4);
  ASSERT_EQ(create("F", "3", "7.00"), "q2");
  const std::string path = std::string(collection) + "/q2";
  // A token without a row is refused before the service is asked. An answer with just a status is
  // incomplete and not used, although "CLOSED" could be read from it. None of the texts advises to
  // look in the app, since a query creates nothing.
  const struct {
    const char* token;
    HttpTestServer::Scripted reply;
    std::string said;
  } cases[] = {
      {"nope", answer(200, "{}"), "Fout: Tikkie (Ovrim) niet gevonden"},
      {"q2", answer(200, R"({"status":"CLOSED"})"),
       "Fout: " + std::string(payment_request_failed_text) + "|Het antwoord van de betaaldienst is onvolledig."},
      {"q2", answer(404, R"({"errors":[{"code":"PAYMENT_REQUEST_NOT_FOUND","message":"Not found"}]})"),
       "Fout: " + std::string(payment_request_failed_text) + "|De betaaldienst antwoordde met HTTP-status 404: Not found"},
      {"q2", answer(200, "nonsense"),
       "Fout: " + std::string(payment_request_failed_text) + "|Het antwoord van de betaaldienst is geen JSON."},
  };
  for (const auto& c : cases) {
    // Set anew for each case, with the path of the existing token. The row made above stays in the
    // store throughout.
    serve({{path, {c.reply}}});
    messages_ = std::make_shared<rt::RecordingMessageService>();
    rt::set_message_service(messages_);
    EXPECT_EQ(TIKKIEBETAALVERZOEK(c.token), "");
    EXPECT_EQ(shown(), std::vector<std::string>{c.said});
    const Row r = rows().at(0);
    // The row must still be as the create left it, open and with nothing paid, also after the
    // answer that said CLOSED.
    EXPECT_EQ(r.status, payment_open);
    EXPECT_EQ(r.paid, "0.00");
  }
  EXPECT_EQ(server_->requests().size(), 1u);  // the unknown token asked nothing
}

// Runs each test once for each store. SetUp compares the value with "postgres" and takes the
// embedded store for another one, so a misspelt name would test that store twice.
INSTANTIATE_TEST_SUITE_P(Stores, PaymentService, ::testing::Values("embedded", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ovbase::connectors
