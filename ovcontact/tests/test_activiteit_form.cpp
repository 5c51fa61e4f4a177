// The activity form: a new task or appointment from its caller's values, the end that follows
// the start, the reminder's minutes, the kind that names an empty subject, the chance of a
// trajectory's activity, the relation unlinked; the reminder queue and the colleague's mail
// only after the activity is stored, under its real number.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovcontact/activities/activiteit_form.h"
#include "ovcontact/activities/mail_link.h"
#include "ovcontact/tests/contact_fixture.h"
#include "ovlogic/agenda.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/driver.h"

namespace ovcontact::testing {
namespace {

using ovcodes::testing::strip;
using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

const rt::DateNum day = rt::make_date(2026, 3, 12);

std::string date_text(rt::DateNum d) { return rt::format("@d6-", rt::Decimal(static_cast<long long>(d))); }
// The text of the choice a drop list shows.
std::string shown(const Screen& f, std::string_view list) {
  const rt::ui::Control c = f.control(list);
  for (const rt::ui::Choice& choice : c.choices)
    if (choice.value == c.value) return strip(choice.text);
  return "";
}

// Each test once on the embedded store and once on the data server.
class ActiviteitFormTest : public ContactTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    ContactTest::SetUp();
    if (GetParam() && !use_data_server()) GTEST_SKIP();
    crm_world();
  }
  // UpdateActiviteit as the CRM window calls it, with activity `number` in the buffer for a
  // change, delete or view; its answer is GLOBALRESPONSE.
  rt::ui::testing::Run<int> form(Request request, std::int32_t number, ActivityCall call = {}) {
    return driver_->start("UpdateActiviteit", [=] {
      const rt::OpenGuard open(*Access::ACTIVITEIT);
      ACT.clear();
      if (number != 0) {
        ACT.NUMMER = number;
        Access::ACTIVITEIT->fetch(ACT.NummerKey);
      }
      ovlogic::set_request(request);
      UpdateActiviteit(call.user, call.binding, call.date, call.start, call.minutes);
      return static_cast<int>(ovlogic::last_response());
    });
  }

  template <class Run>
  static void cancel(Run& run, Screen& f) {
    f.press("?Annuleren");
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  }
};

TEST_P(ActiviteitFormTest, ANewActivityIsATaskOrAnAppointmentOfTheCallersLengthThatEndsBeforeMidnight) {
  struct Case {
    rt::TimeNum start;
    int minutes;
    rt::TimeNum end;  // stored
    const char* button;
  };
  const rt::TimeNum two = rt::make_time(14, 0, 0), half_past_eleven = rt::make_time(23, 30, 0);
  for (const Case& c : {Case{0, 30, 0, "Agenda"}, Case{two, 30, ovlogic::appointment_end(two, 30), "Taak"},
                        Case{half_past_eleven, 60, rt::make_time(23, 59, 0), "Taak"}}) {
    SCOPED_TRACE(c.start);
    auto run = form(Request::Insert, 0, {.user = "JAN", .date = day, .start = c.start, .minutes = c.minutes});
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Toevoegen taak of afspraak");
    EXPECT_EQ(f.text("?BUTTON:AGENDA"), c.button);
    EXPECT_EQ(f.enabled("?ACT:TIJDSTART"), c.start != 0);
    EXPECT_EQ(strip(f.value("?ACT:DATUMEIND")), date_text(day));
    // A new activity has no chain of its own yet to look into.
    EXPECT_TRUE(f.hidden("?BUTTON:HISTORIE"));
    EXPECT_TRUE(f.hidden("?BUTTON:OPVOLGING"));
    // A task has no moment to be reminded ahead of.
    f.check("?ACT:HERINNERING", true);
    EXPECT_EQ(f.hidden("?ACT:MINUTEN"), c.start == 0);
    EXPECT_EQ(strip(f.value("?ACT:MINUTEN")), c.start == 0 ? "" : "15");
    f.choose("?ACT:SOORT", "Bezoek");
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
  }
  const int end_of_day = rt::make_time(23, 59, 0);
  EXPECT_EQ(activities(),
            (std::vector<std::string>{
                "1|1|JAN|0|0|" + std::to_string(day) + "|0|" + std::to_string(day) + "|0|2|Bezoek|1|0",
                "2|2|JAN|0|0|" + std::to_string(day) + "|" + std::to_string(two) + "|" + std::to_string(day) + "|" +
                    std::to_string(ovlogic::appointment_end(two, 30)) + "|2|Bezoek|1|15",
                "3|3|JAN|0|0|" + std::to_string(day) + "|" + std::to_string(half_past_eleven) + "|" +
                    std::to_string(day) + "|" + std::to_string(end_of_day) + "|2|Bezoek|1|15"}));
  // Each is reminded of under the number it was stored with; the task at midnight of its day.
  EXPECT_EQ(queued(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_P(ActiviteitFormTest, TheEndFollowsTheStartAndAnEndBeforeTheStartBecomesTheStart) {
  const rt::TimeNum two = rt::make_time(14, 0, 0);
  activity({.number = 4, .start_date = day, .end_date = day + 2, .start = two, .end = rt::make_time(14, 30, 0),
            .subject = "Beurs"});
  auto run = form(Request::Change, 4);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Wijzigen taak of afspraak");
  struct Step {
    const char* field;
    std::string typed;
    std::string start_date, end_date, start, end;  // shown afterwards
  };
  const std::vector<Step> steps{
      // Two days later: the end moves as far.
      {"?ACT:DATUMSTART", date_text(day + 2), date_text(day + 2), date_text(day + 4), "14:00", "14:30"},
      // A quarter of an hour later, and the end with it.
      {"?ACT:TIJDSTART", "14:15", date_text(day + 2), date_text(day + 4), "14:15", "14:45"},
      // An end date before the start is the start; on one day an end time before the start too.
      {"?ACT:DATUMEIND", date_text(day), date_text(day + 2), date_text(day + 2), "14:15", "14:45"},
      {"?ACT:TIJDEIND", "13:00", date_text(day + 2), date_text(day + 2), "14:15", "14:15"},
      {"?ACT:TIJDEIND", "15:00", date_text(day + 2), date_text(day + 2), "14:15", "15:00"},
      // Late in the evening the end stays on the day's last minute.
      {"?ACT:TIJDSTART", "23:50", date_text(day + 2), date_text(day + 2), "23:50", "23:59"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.field) + " " + s.typed);
    f.type(s.field, s.typed);
    EXPECT_EQ(strip(f.value("?ACT:DATUMSTART")), s.start_date);
    EXPECT_EQ(strip(f.value("?ACT:DATUMEIND")), s.end_date);
    EXPECT_EQ(strip(f.value("?ACT:TIJDSTART")), s.start);
    EXPECT_EQ(strip(f.value("?ACT:TIJDEIND")), s.end);
  }
  // "Taak" makes it a task without times, "Agenda" an appointment of the caller's length again.
  f.press("?BUTTON:AGENDA");
  EXPECT_EQ(strip(f.value("?ACT:TIJDSTART")), "");
  EXPECT_FALSE(f.enabled("?ACT:TIJDSTART"));
  EXPECT_EQ(f.text("?BUTTON:AGENDA"), "Agenda");
  EXPECT_EQ(f.tooltip("?BUTTON:AGENDA"), "Taak inplannen op tijd");
  cancel(run, f);
  EXPECT_EQ(run.result(), 2);
}

TEST_P(ActiviteitFormTest, TheReminderProposesAQuarterOfAnHourOnceAndOnlyForAnAppointment) {
  activity({.number = 4, .start_date = day, .start = rt::make_time(10, 0, 0), .end = rt::make_time(10, 30, 0)});
  auto run = form(Request::Change, 4, {.minutes = 30});
  Screen f = run.screen();
  EXPECT_TRUE(f.hidden("?ACT:MINUTEN"));
  struct Step {
    bool on;
    bool shown;
    const char* minutes;
  };
  for (const Step& s : {Step{true, true, "15"}, Step{false, false, ""}, Step{true, true, ""}}) {
    SCOPED_TRACE(s.on);
    f.check("?ACT:HERINNERING", s.on);
    EXPECT_EQ(!f.hidden("?ACT:MINUTEN"), s.shown);
    EXPECT_EQ(strip(f.value("?ACT:MINUTEN")), s.minutes);
  }
  // A task keeps no minutes, and is asked none.
  f.type("?ACT:MINUTEN", "10");
  f.press("?BUTTON:AGENDA");
  EXPECT_TRUE(f.hidden("?ACT:MINUTEN"));
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(activities().at(0).substr(activities().at(0).size() - 4), "|1|0");
}

TEST_P(ActiviteitFormTest, AKindNamesOnlyAnEmptySubjectAndTheChanceFollowsDoneAndTrajectory) {
  activity({.number = 4, .trajectory = 0, .start_date = day, .subject = ""});
  activity({.number = 5, .trajectory = 9, .start_date = day, .done = 1, .chance = 60, .subject = "Offerte"});
  {
    auto run = form(Request::Change, 4);
    Screen f = run.screen();
    EXPECT_TRUE(f.hidden("?ACT:KANS"));
    f.choose("?ACT:SOORT", "Bezoek");
    EXPECT_EQ(strip(f.value("?ACT:ONDERWERP")), "Bezoek");
    f.choose("?ACT:SOORT", "Telefoongesprek");
    EXPECT_EQ(strip(f.value("?ACT:ONDERWERP")), "Bezoek");
    cancel(run, f);
  }
  auto run = form(Request::Change, 5);
  Screen f = run.screen();
  EXPECT_FALSE(f.hidden("?ACT:KANS"));
  EXPECT_TRUE(f.enabled("?ACT:KANS"));
  EXPECT_EQ(strip(f.value("?ACT:KANS")), "60");
  f.check("?ACT:VOLTOOID", false);
  EXPECT_EQ(strip(f.value("?ACT:KANS")), "");
  EXPECT_FALSE(f.enabled("?ACT:KANS"));
  cancel(run, f);
}

TEST_P(ActiviteitFormTest, WisUnlinksThePersonFirstAndThenTheRelation) {
  activity({.number = 4, .relation = 5, .person = 3, .start_date = day});
  auto run = form(Request::Change, 4);
  Screen f = run.screen();
  EXPECT_NE(f.text("?ADRESLABEL").find("Akkerbouw De Vries"), std::string::npos);
  EXPECT_EQ(shown(f, "?LOC:CONTACTPERSOON"), "Vries");
  f.press("?BUTTON:WIS");
  EXPECT_NE(f.text("?ADRESLABEL").find("Akkerbouw De Vries"), std::string::npos);
  EXPECT_EQ(shown(f, "?LOC:CONTACTPERSOON"), "");
  f.press("?BUTTON:WIS");
  EXPECT_EQ(f.text("?ADRESLABEL"), "");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(activities().at(0).substr(0, 12), "4|4|JAN|0|0|");
}

TEST_P(ActiviteitFormTest, OnlyUsersWhoseAgendaMayBeChangedAreOfferedAndAViewShowsAnyone) {
  activity({.number = 4, .user = "MIEK", .start_date = day});
  {
    auto run = form(Request::Insert, 0, {.user = "JAN", .date = day});
    Screen f = run.screen();
    std::vector<std::string> offered;
    for (const rt::ui::Choice& c : f.control("?ACT:GEBRUIKER").choices) offered.push_back(strip(c.text));
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"Jan Jansen", "Kees Klaassen", "Piet Pietersen"}));
    cancel(run, f);
  }
  auto run = form(Request::View, 4);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Raadplegen taak of afspraak");
  EXPECT_EQ(shown(f, "?ACT:GEBRUIKER"), "Miek Mulder");
  for (const char* name : {"?BUTTON:KLANT", "?BUTTON:WIS", "?BUTTON:MARKER", "?BUTTON:AGENDA", "?BUTTON:OPVOLGING"})
    EXPECT_FALSE(f.enabled(name)) << name;
  EXPECT_TRUE(f.enabled("?BUTTON:HISTORIE"));
  f.press("?OK");
  EXPECT_EQ(run.result(), 2);
}

// The queue follows what is stored: an activity refused by the table's rules, or whose write
// fails, is neither queued nor told to its colleague.
TEST_P(ActiviteitFormTest, TheReminderQueueAndTheColleaguesMailFollowOnlyAStoredActivity) {
  auto run = form(Request::Insert, 0, {.user = "PIET", .date = day, .start = rt::make_time(10, 0, 0), .minutes = 30});
  Screen f = run.screen();
  f.type("?ACT:ONDERWERP", "Prijs & voorwaarden #2?");
  f.check("?ACT:HERINNERING", true);
  // No kind chosen: the table refuses it, and nothing is queued or asked.
  f.press("?OK");
  Screen refused = run.screen();
  ASSERT_EQ(refused.kind(), rt::ui::WindowKind::Message);
  refused.answer(MessageAnswer::Ok);
  EXPECT_FALSE(run.ended());
  EXPECT_EQ(queued(), std::vector<std::int32_t>{});
  EXPECT_TRUE(opener_->opened().empty());
  f = run.screen();
  f.choose("?ACT:SOORT", "Bezoek");
  f.press("?OK");
  Screen asked = run.screen();
  ASSERT_EQ(asked.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(asked.caption(), "Kennisgeving");
  EXPECT_EQ(asked.message().text, "Wilt u Piet Pietersen een kennisgevingbericht sturen?");
  asked.answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 1);
  // The reminder is the signed-on user's only: Piet's activity is stored, but not queued here.
  EXPECT_EQ(queued(), std::vector<std::int32_t>{});
  ASSERT_EQ(opener_->opened().size(), 1u);
  EXPECT_EQ(opener_->opened()[0].string(),
            mail_link("piet@voorbeeld.nl", "Kennisgeving Ovrim CRM",
                      "Afspraak " + date_text(day) + " 10:00\nOnderwerp: Prijs & voorwaarden #2?\nRelatie: "));

  // For himself, and for a colleague without an address, nobody is asked; a change never asks.
  for (const char* owner : {"JAN", "KEES"}) {
    SCOPED_TRACE(owner);
    auto own = form(Request::Insert, 0, {.user = owner, .date = day, .start = rt::make_time(11, 0, 0), .minutes = 30});
    Screen g = own.screen();
    g.choose("?ACT:SOORT", "Bezoek");
    g.check("?ACT:HERINNERING", true);
    g.press("?OK");
    EXPECT_EQ(own.result(), 1);
  }
  EXPECT_EQ(opener_->opened().size(), 1u);
  EXPECT_EQ(queued(), std::vector<std::int32_t>{2});

  // Its reminder switched off takes it out of the queue; deleted, it is gone from it too.
  auto change = form(Request::Change, 2);
  Screen c = change.screen();
  c.check("?ACT:HERINNERING", false);
  c.press("?OK");
  EXPECT_EQ(change.result(), 1);
  EXPECT_EQ(queued(), std::vector<std::int32_t>{});
  auto again = form(Request::Change, 2);
  Screen a = again.screen();
  a.check("?ACT:HERINNERING", true);
  a.press("?OK");
  EXPECT_EQ(again.result(), 1);
  EXPECT_EQ(queued(), std::vector<std::int32_t>{2});
  auto gone = form(Request::Delete, 2);
  Screen q = gone.screen();
  ASSERT_EQ(q.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(q.message().text, "Weet u zeker dat u het geselecteerde record wilt verwijderen?");
  q.answer(MessageAnswer::Yes);
  EXPECT_EQ(gone.result(), 1);
  EXPECT_EQ(queued(), std::vector<std::int32_t>{});
}

TEST_P(ActiviteitFormTest, AWriteThatFailsLeavesNoActivityNoReminderAndNoMail) {
  // Each write of the save failing in turn: the insert, and the chain's number written after it.
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    auto store = std::make_shared<rt::data::testing::FailingStore>(store_);
    rt::data::set_store(rt::Storage::Server, store);
    auto run = form(Request::Insert, 0, {.user = "PIET", .date = day, .start = rt::make_time(9, 0, 0), .minutes = 15});
    Screen f = run.screen();
    f.choose("?ACT:SOORT", "Bezoek");
    f.check("?ACT:HERINNERING", true);
    store->fail_at(failing);
    f.press("?OK");
    Screen told = run.screen();
    ASSERT_EQ(told.kind(), rt::ui::WindowKind::Message);
    EXPECT_NE(told.message().text.find(rt::data::testing::injected_failure), std::string::npos);
    told.answer(MessageAnswer::Ok);
    EXPECT_TRUE(store->failed());
    store->fail_at(0);
    f = run.screen();
    cancel(run, f);
    EXPECT_EQ(run.result(), 2);
    rt::data::set_store(rt::Storage::Server, store_);
    EXPECT_EQ(activities(), std::vector<std::string>{});
    EXPECT_EQ(queued(), std::vector<std::int32_t>{});
    EXPECT_TRUE(opener_->opened().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ActiviteitFormTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "DataServer" : "Embedded");
                         });

TEST(MailLink, EveryPartIsPercentEncodedAndReadsBackAsItWasWritten) {
  // The link's parts read back: each escape its byte again.
  const auto decoded = [](std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size() + 0) {
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  struct Case {
    std::string subject, body;
  };
  for (const Case& c : {Case{"Kennisgeving Ovrim CRM", "Taak\nOnderwerp: Prijs & voorwaarden\nRelatie: Smit #2"},
                        Case{"100% zeker?", "a=b&c=d\r\nregel 2 ? 50%"}, Case{"Überweisung", "Café Noël"}}) {
    SCOPED_TRACE(c.subject);
    const std::string link = mail_link("piet+crm@voorbeeld.nl", c.subject, c.body, 1000);
    ASSERT_TRUE(link.starts_with("mailto:"));
    // Only the separators of the link itself stand unescaped.
    const std::size_t question = link.find('?'), amp = link.find("&body=");
    ASSERT_NE(question, std::string::npos);
    ASSERT_NE(amp, std::string::npos);
    EXPECT_EQ(link.find('?', question + 1), std::string::npos);
    EXPECT_EQ(link.find('&', amp + 1), std::string::npos);
    EXPECT_EQ(link.find_first_of(" #\n\r"), std::string::npos);
    EXPECT_EQ(decoded(link.substr(7, question - 7)), "piet+crm@voorbeeld.nl");
    EXPECT_TRUE(link.substr(question, 9) == "?subject=");
    EXPECT_EQ(decoded(link.substr(question + 9, amp - question - 9)), c.subject);
    std::string body = c.body;
    // Every line break is the pair the standard asks for.
    for (std::size_t at = 0; (at = body.find('\n', at)) != std::string::npos; at += 2)
      if (at == 0 || body[at - 1] != '\r') body.insert(at, "\r");
    EXPECT_EQ(decoded(link.substr(amp + 6)), body);
  }
  // Cut to what the desktop takes, the body ends before an escape, never inside one.
  const std::string cut = mail_link("a@b.nl", "s", std::string(300, '#'), 255);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_EQ((cut.size() - std::string("mailto:a@b.nl?subject=s&body=").size()) % 3, 0u);
}

TEST(NotificationBody, NamesTheMomentTheSubjectAndTheRelation) {
  EXPECT_EQ(notification_body(day, rt::make_time(9, 5, 0), "Bezoek  ", "Smit  "),
            "Afspraak " + date_text(day) + " 09:05\nOnderwerp: Bezoek\nRelatie: Smit");
  EXPECT_EQ(notification_body(day, 0, "Bellen", ""), "Taak\nOnderwerp: Bellen\nRelatie: ");
}

}  // namespace
}  // namespace ovcontact::testing
