// The payment requests' list and form with a recording stand-in for the payment-request service:
// "Verversen" asks the service for each listed request and shows what it answered (open, part
// paid, paid, a state it does not name), tells the requests it could not refresh once, can be
// stopped between two requests, and is off without the service or without rows; the status
// texts; the form only shows a request.
#include <gtest/gtest.h>

#include <map>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/payment_requests.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/desktop.h"
#include "tests/wait.h"

namespace ovledger::receivables {
namespace payment_requests_test {

using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

TEST(PaymentRequestStatus, EachStatusHasItsTextAndAnUnknownOneIsNeverPaid) {
  const std::map<int, std::string> texts = {{0, "Onbekend"},     {1, "Open"},       {2, "Gesloten"},
                                            {3, "Verlopen"},     {4, "max.waarde"}, {5, "max.aantal"},
                                            {6, "Gedeeltelijk"}, {7, "Betaald"},    {8, "Onbekend"},
                                            {255, "Onbekend"}};
  for (const auto& [status, text] : texts) EXPECT_EQ(DISPLAYTIKKIESTATUS(static_cast<std::uint8_t>(status)), text) << status;
}

// What the service answers for a token: the paid amount and its state, or nothing (an error).
struct Answer {
  const char* paid;
  const char* state;  // "OPEN", "EXPIRED", ...; empty: the service fails
};

class PaymentRequestList : public ovledger::testing::JournalWorld {
protected:
  void SetUp() override {
    start_ledger(false);
    put(Access::RELATIE, [] {
      REL.NUMMER = 1001;
      REL.SOORT = "D";
      REL.NAAM = "Boerderij De Hoeve";
    });
    put(Access::RELATIE, [] {
      REL.NUMMER = 1002;
      REL.SOORT = "D";
      REL.NAAM = "Melkveebedrijf Oost";
    });
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      if (name != "TIKKIEBETAALVERZOEK" || !service_) return {};
      return [this](const std::vector<std::string>& a) { return query(a.at(0)); };
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    JournalWorld::TearDown();
  }

  static void request(const char* token, std::int32_t relation, std::uint8_t status, const char* amount = "100.00") {
    put(Access::TIKKIE, [=] {
      TIK.PAYMENTREQUESTTOKEN = token;
      TIK.RELATIE = relation;
      TIK.FACTUUR = 500;
      TIK.BEDRAG = *Decimal::parse(amount);
      TIK.STATUS = status;
      TIK.REFERENTIE = std::string("Factuur 500 ") + token;
    });
  }

  // The service's query as it is contracted: the row found by its token, its paid amount and
  // status written; nothing answered on an error or an unknown token.
  rt::ui::Result query(const std::string& token) {
    std::size_t asked = 0;
    {
      const std::scoped_lock lock(mutex_);
      asked_.push_back(token);
      asked = asked_.size();
    }
    if (waits_) waits_(asked);
    const auto answer = answers_.find(token);
    if (answer == answers_.end() || *answer->second.state == '\0') return rt::ui::Result::of_text("");
    const rt::OpenGuard use(*Access::TIKKIE, {.report = false, .keep_position = true});
    TIK.clear();
    TIK.PAYMENTREQUESTTOKEN = token;
    if (Access::TIKKIE->try_fetch(TIK.TokenKey) != rt::data::Status::Ok) return rt::ui::Result::of_text("");
    const Decimal paid = *Decimal::parse(answer->second.paid);
    const std::string state = answer->second.state;
    TIK.BETAALD = paid;
    TIK.STATUS = paid.sign() > 0 ? (paid < TIK.BEDRAG.value() ? 6 : 7)
                 : state == "OPEN"    ? 1
                 : state == "EXPIRED" ? 3
                                      : 0;
    (void)Access::TIKKIE->try_update();
    return rt::ui::Result::of_text(token);
  }

  rt::ui::testing::Run<int> list() {
    return run("BrowseTikkie", [] { BrowseTikkie(""); }, 0, [] {});
  }
  // The list's rows as "token status-text paid".
  static std::vector<std::string> rows(const Screen& s) {
    std::vector<std::string> out;
    const rt::ui::ListData data = s.list("?Browse");
    std::map<std::string, std::size_t> column;
    for (std::size_t c = 0; c < data.columns.size(); ++c) column[data.columns[c].header] = c;
    for (const rt::ui::ListRow& row : data.rows)
      out.push_back(rt::stripped(rt::stripped(row.cells[column.at("Token")].text) + " " +
                                 rt::stripped(row.cells[column.at("Status")].text) + " " +
                                 rt::stripped(row.cells[column.at("Betaald")].text) + " " +
                                 rt::stripped(row.cells[column.at("Debiteur")].text)));
    return out;
  }
  static std::string stored(const char* token) {
    const rt::OpenGuard use(*Access::TIKKIE);
    TIK.clear();
    TIK.PAYMENTREQUESTTOKEN = token;
    if (Access::TIKKIE->try_fetch(TIK.TokenKey) != rt::data::Status::Ok) return "(geen)";
    return std::to_string(TIK.STATUS.value()) + " " + TIK.BETAALD.value().normalized().to_string();
  }

  bool service_ = true;
  std::map<std::string, Answer> answers_;
  std::mutex mutex_;
  std::vector<std::string> asked_;
  // Called with the number of requests asked so far, this one included, before it is answered.
  std::function<void(std::size_t)> waits_;
};

TEST_F(PaymentRequestList, RefreshShowsWhatTheServiceAnsweredAndTellsTheFailuresOnce) {
  request("OPEN", 1001, 1);
  request("PART", 1001, 1);
  request("PAID", 1001, 1);
  request("ODD", 1001, 1);
  request("FAIL", 1002, 1);
  request("GONE", 1002, 1);
  request("OLD", 1002, 3);  // expired: not on the "Open" filter, so not asked
  answers_ = {{"OPEN", {"0", "OPEN"}},
              {"PART", {"40.00", "OPEN"}},
              {"PAID", {"100.00", "OPEN"}},
              {"ODD", {"0", "SOMETHING_NEW"}},
              {"FAIL", {"0", ""}}};

  auto run = list();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Tikkie betaalverzoeken");
  EXPECT_EQ(rows(s).size(), 6U);
  ASSERT_TRUE(s.enabled("?Verversen"));
  s.press("?Verversen");
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().kind() == rt::ui::WindowKind::Message; }));
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "De status van deze betaalverzoeken kon niet worden opgehaald:|FAIL|GONE");
  box.answer(MessageAnswer::Ok);
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().kind() != rt::ui::WindowKind::Message; }));
  {
    const std::scoped_lock lock(mutex_);
    EXPECT_EQ(asked_.size(), 6U);
  }
  // Still open on the "Open" filter: the one the service left open and the two it could not tell.
  std::vector<std::string> open = rows(run.screen());
  std::sort(open.begin(), open.end());
  EXPECT_EQ(open, (std::vector<std::string>{"FAIL Open  1002", "GONE Open  1002", "OPEN Open  1001"}));
  EXPECT_EQ(run.screen().list("?Browse").columns.front().width, 0) << "the status column is hidden on the status tab";
  for (const auto& [token, expected] : std::map<const char*, const char*>{
           {"PART", "6 40"}, {"PAID", "7 100"}, {"ODD", "0 0"}, {"FAIL", "1 0"}, {"OLD", "3 0"}})
    EXPECT_EQ(stored(token), expected) << token;

  // The debtor tab takes the debtor of the row the user was on, and shows the status column.
  run.screen().select_row("?Browse", 0);
  const std::string on_row = rows(run.screen()).front();
  run.screen().choose_tab("?CurrentTab", "Debiteur");
  const std::string debtor = on_row.substr(on_row.rfind(' ') + 1);
  std::vector<std::string> of_debtor = rows(run.screen());
  std::sort(of_debtor.begin(), of_debtor.end());
  const std::vector<std::string> expected =
      debtor == "1001" ? std::vector<std::string>{"ODD Onbekend  1001", "OPEN Open  1001", "PAID Betaald 100,00 1001",
                                                  "PART Gedeeltelijk 40,00 1001"}
                       : std::vector<std::string>{"FAIL Open  1002", "GONE Open  1002", "OLD Verlopen  1002"};
  EXPECT_EQ(of_debtor, expected);
  EXPECT_GT(run.screen().list("?Browse").columns.front().width, 0);
  run.screen().press("?Sluiten");
  run.result();
}

// The refresh runs in a window of its own, which the user stops between two requests: while the
// service takes its time over the second, "Annuleren" and Yes. The third is never asked, and
// the two it could not tell are named, once.
TEST_F(PaymentRequestList, RefreshStopsBetweenTwoRequestsAndTellsTheFailuresSoFar) {
  for (const char* token : {"EEN", "TWEE", "DRIE"}) request(token, 1001, 1);
  answers_ = {{"EEN", {"0", ""}}, {"TWEE", {"0", ""}}, {"DRIE", {"0", ""}}};
  std::promise<void> second_asked, go_on;
  waits_ = [&](std::size_t asked) {
    if (asked != 2) return;
    second_asked.set_value();
    go_on.get_future().wait();
  };
  // The user, clicking "Annuleren" meanwhile, as the desktop would: without waiting for the
  // list's thread, which is busy with the service.
  std::thread user([&] {
    second_asked.get_future().wait();
    for (const rt::ui::WindowRef& ref : rt::ui::open_windows())
      if (const auto s = ref.snapshot(); s && s->caption == "Tikkie betaalverzoeken verversen")
        if (const rt::ui::Control* c = s->find("?Annuleren"))
          ref.post({.kind = rt::ui::EventKind::Accepted, .control = c->id});
    go_on.set_value();
  });

  auto run = list();
  ASSERT_EQ(rows(run.screen()).size(), 3U);
  run.screen().press("?Verversen");
  user.join();
  Screen ask = run.screen();
  EXPECT_EQ(ask.message().title, "Verversen stoppen");
  ask.answer(MessageAnswer::Yes);
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().kind() == rt::ui::WindowKind::Message; }));
  std::vector<std::string> asked;
  {
    const std::scoped_lock lock(mutex_);
    asked = asked_;
  }
  ASSERT_EQ(asked.size(), 2U);
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "De status van deze betaalverzoeken kon niet worden opgehaald:|" + asked[0] + "|" + asked[1]);
  box.answer(MessageAnswer::Ok);
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().caption() == "Tikkie betaalverzoeken"; }));
  EXPECT_EQ(rows(run.screen()).size(), 3U);
  run.screen().press("?Sluiten");
  run.result();
  const std::scoped_lock lock(mutex_);
  EXPECT_EQ(asked_.size(), 2U) << "a request was asked after the stop";
}

TEST_F(PaymentRequestList, RefreshIsOffWithoutTheServiceOrWithoutRows) {
  {
    auto run = list();
    EXPECT_FALSE(run.screen().enabled("?Verversen"));
    run.screen().press("?Sluiten");
    run.result();
  }
  request("OPEN", 1001, 1);
  service_ = false;
  auto run = list();
  EXPECT_EQ(rows(run.screen()).size(), 1U);
  EXPECT_FALSE(run.screen().enabled("?Verversen"));
  run.screen().press("?Sluiten");
  run.result();
}

TEST_F(PaymentRequestList, TheFormOnlyShowsARequestAndADeleteIsLocal) {
  request("OPEN", 1001, 6, "80.00");
  const auto form = [this](int request) {
    return run("UpdateTikkie", [] { UpdateTikkie(); }, request, [] {
      Relate::TIKKIE->open();
      TIK.clear();
      TIK.PAYMENTREQUESTTOKEN = "OPEN";
      Access::TIKKIE->fetch(TIK.TokenKey);
    });
  };
  for (const auto& [request, text] : std::map<int, const char*>{{1, "Met dit formulier kunt u geen item toevoegen"},
                                                                 {2, "Met dit formulier kunt u geen item wijzigen"}}) {
    auto refused = form(request);
    Screen box = refused.screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.caption(), "Ongeldige actie");
    EXPECT_EQ(box.message().text, text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(refused.result(), 2);
  }
  {
    auto view = form(6);
    Screen f = view.screen();
    EXPECT_EQ(f.caption(), "Tikkie raadplegen");
    EXPECT_EQ(rt::stripped(f.text("?LOC:Status")), "Gedeeltelijk");
    EXPECT_TRUE(f.read_only("?TIK:BEDRAG"));
    EXPECT_TRUE(f.hidden("?TabVerzonden"));
    f.key(rt::ui::ctrl(rt::ui::letter('U')));
    EXPECT_FALSE(view.screen().hidden("?TabVerzonden"));
    view.screen().press("?OK");
    view.result();
  }
  auto removed = form(3);
  removed.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(removed.result(), 1);
  EXPECT_EQ(stored("OPEN"), "(geen)");
  const std::scoped_lock lock(mutex_);
  EXPECT_TRUE(asked_.empty());
}

}  // namespace payment_requests_test
}  // namespace ovledger::receivables
