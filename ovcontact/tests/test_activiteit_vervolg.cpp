// A follow-up planned from a stored activity, and the history of the chain it joins: what the
// follow-up takes over, its appointment of five minutes where no length was given, only new ones
// or a look; the chain's rows with their markers and notes, and the buttons each row's agenda
// allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovcontact/activities/activiteit_form.h"
#include "ovcontact/activities/activiteit_historie.h"
#include "ovcontact/tests/contact_fixture.h"
#include "ovlogic/agenda.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"

namespace ovcontact::testing {
namespace {

using ovcodes::testing::strip;
using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// Drives the follow-up form and the chain's history as a user would, then judges them by the rows
// left in the store and by the reminder queue. The fixture stores activity 7 in chain 2, each test
// adds what else it needs, and dates are counted from this one day so that expected rows can be
// written out. A run is brought to its end with result() before the store is read, because the
// saving happens inside the run.
const rt::DateNum day = rt::make_date(2026, 3, 12);

std::string date_text(rt::DateNum d) { return rt::format("@d6-", rt::Decimal(static_cast<long long>(d))); }

// Gives "" both when nothing is chosen and when the control's value is not among its choices, so a
// name found here also proves that the list offers it.
std::string shown(const Screen& f, std::string_view list) {
  const rt::ui::Control c = f.control(list);
  for (const rt::ui::Choice& choice : c.choices)
    if (choice.value == c.value) return strip(choice.text);
  return "";
}

class VervolgTest : public ContactTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    ContactTest::SetUp();
    // GTEST_SKIP returns from SetUp, so without the data server nothing below is stored and gtest
    // leaves the test body out.
    if (GetParam() && !use_data_server()) GTEST_SKIP();
    // Activity 7 lies in chain 2, not in a chain of its own number, and has a marker, so a test
    // can tell the chain taken over from the source's number and see that the marker is not.
    crm_world();
    // An appointment of Jan's that a chain started earlier, with a trajectory.
    activity({.number = 7, .binding = 2, .trajectory = 9, .relation = 5, .person = 3, .start_date = day,
              .start = rt::make_time(10, 0, 0), .end = rt::make_time(10, 30, 0), .kind = 2, .marker = 3,
              .subject = "Bezoek", .note = "Prijzen besproken"});
  }

  // The follow-up of activity `number` as the activity form's "Opvolging" starts it.
  rt::ui::testing::Run<void> follow_up(std::int32_t number, std::int32_t minutes) {
    // The lambda copies both numbers, because the run goes on after this function has returned.
    // The procedure gives no answer of its own, so the tests look at what was stored.
    return driver_->start("PresetActiviteitUpdateVervolg", [=] {
      PresetActiviteitUpdateVervolg(std::to_string(number), std::to_string(minutes));
    });
  }
};

TEST_P(VervolgTest, AFollowUpIsATaskTheNextDayWithTheSourcesRelationUserTrajectoryAndChain) {
  // No length is given here (0), which is what brings in the five minutes checked further down.
  auto run = follow_up(7, 0);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Vervolg actie plannen");
  EXPECT_EQ(strip(f.value("?ACT:DATUMSTART")), date_text(day + 1));
  EXPECT_EQ(strip(f.value("?ACT:DATUMEIND")), date_text(day + 1));
  // An empty start time makes it a task, though the source was an appointment; the button names
  // what a press would turn it into.
  EXPECT_EQ(strip(f.value("?ACT:TIJDSTART")), "");
  EXPECT_EQ(f.text("?BUTTON:AGENDA"), "Agenda");
  EXPECT_EQ(strip(f.value("?ACT:ONDERWERP")), "");
  EXPECT_EQ(shown(f, "?LOC:CONTACTPERSOON"), "Vries");
  EXPECT_EQ(shown(f, "?ACT:GEBRUIKER"), "Jan Jansen");
  EXPECT_NE(f.text("?ADRESLABEL").find("Akkerbouw De Vries"), std::string::npos);
  // Whoever's agenda Jan may only look at is not offered.
  std::vector<std::string> offered;
  for (const rt::ui::Choice& c : f.control("?ACT:GEBRUIKER").choices) offered.push_back(strip(c.text));
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Miek Mulder"), 0);
  // Timed without a length of its caller's: five minutes from now.
  f.press("?BUTTON:AGENDA");
  // The time comes from the clock, so only its presence can be checked.
  EXPECT_NE(strip(f.value("?ACT:TIJDSTART")), "");
  EXPECT_EQ(f.text("?BUTTON:AGENDA"), "Taak");
  // The subject is still empty at this point, so the kind also becomes the subject, as the stored
  // row shows.
  f.choose("?ACT:SOORT", "Telefoongesprek");
  f.check("?ACT:HERINNERING", true);
  EXPECT_EQ(strip(f.value("?ACT:MINUTEN")), "15");
  f.press("?OK");
  run.result();
  // Inserted under the next number, in the source's chain, and only then queued under it.
  const std::vector<std::string> stored = activities();
  ASSERT_EQ(stored.size(), 2u);
  // Number, chain, user, relation, person and start date. The clock's times come after these, so
  // the row is compared by its beginning and its end only.
  EXPECT_TRUE(stored[1].starts_with("8|2|JAN|5|3|" + std::to_string(day + 1) + "|")) << stored[1];
  // Kind, subject, reminder on and its minutes.
  EXPECT_TRUE(stored[1].ends_with("|1|Telefoongesprek|1|15")) << stored[1];
  {
    // The listed row lacks trajectory and marker, so the record itself is fetched; the guard keeps
    // the table open for this block, and the key's field must be filled before the fetch.
    const rt::OpenGuard open(*Access::ACTIVITEIT);
    ACT.NUMMER = 8;
    ASSERT_EQ(Access::ACTIVITEIT->try_fetch(ACT.NummerKey), rt::data::Status::Ok);
    EXPECT_EQ(ACT.TRAJECT.value(), 9);
    // The source's marker 3 stays behind, while its trajectory 9 is taken over.
    EXPECT_EQ(ACT.MARKER.value(), 0);
    // Worked out from the stored start, as the moment of the press is not known to the test.
    EXPECT_EQ(ACT.TIJDEIND.get_int(), ovlogic::appointment_end(static_cast<rt::TimeNum>(ACT.TIJDSTART.get_int()), 5));
  }
  EXPECT_EQ(queued(), std::vector<std::int32_t>{8});
}

TEST_P(VervolgTest, TheFollowUpFormTakesOnlyANewActivityOrALookAtOne) {
  struct Case {
    Request request;
    const char* refusal;
  };
  // A refused request shows its message instead of the form and answers 2, the same response a
  // cancelled form gives.
  for (const Case& c : {Case{Request::Change, "Met dit formulier kunt u geen item wijzigen"},
                        Case{Request::Delete, "Met dit formulier kunt u geen item verwijderen"}}) {
    SCOPED_TRACE(c.refusal);
    auto run = driver_->start("UpdateActiviteitVervolg", [=] {
      const rt::OpenGuard open(*Access::ACTIVITEIT);
      // The form is called with activity 7 in the buffer, and the arguments below repeat that
      // record's own trajectory, chain, relation, person and user.
      ACT.NUMMER = 7;
      Access::ACTIVITEIT->fetch(ACT.NummerKey);
      ovlogic::set_request(c.request);
      UpdateActiviteitVervolg(9, 2, 5, 3, "JAN", day, 30);
      return static_cast<int>(ovlogic::last_response());
    });
    Screen m = run.screen();
    ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(m.message().text, c.refusal);
    m.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }
  // A source that is gone: empty values on day 1, which the user may cancel.
  auto run = follow_up(99, 30);
  Screen f = run.screen();
  // The missing source leaves date 0, and the next day after that is 1.
  EXPECT_EQ(strip(f.value("?ACT:DATUMSTART")), date_text(1));
  f.press("?Annuleren");
  run.result();
  EXPECT_EQ(activities().size(), 1u);
}

// Each level is compared as a whole, so a button that is on where it should be off fails too:
// level 0 has none, level 1 only the view, level 2 all four.
TEST(HistoryButtons, FollowTheLevelOfTheRowsAgenda) {
  EXPECT_EQ(history_buttons(0), (HistoryButtons{}));
  EXPECT_EQ(history_buttons(1), (HistoryButtons{.view = true}));
  EXPECT_EQ(history_buttons(2), (HistoryButtons{.insert = true, .change = true, .remove = true, .view = true}));
}

TEST_P(VervolgTest, TheHistoryListsTheChainWithItsMarkersNotesAndTheButtonsEachAgendaAllows) {
  // Given no binding, an activity is in the chain of its own number: this one heads chain 2, while
  // number 9 below stands in chain 9 and must not be listed.
  activity({.number = 2, .user = "MIEK", .start_date = day - 7, .marker = 6, .subject = "Eerste contact",
            .note = "Belt terug"});
  activity({.number = 8, .binding = 2, .user = "KEES", .start_date = day + 1, .subject = "Offerte sturen"});
  activity({.number = 9, .user = "JAN", .start_date = day, .subject = "Een andere keten"});
  auto run = driver_->start("BrowseActiviteitHistorie", [] { BrowseActiviteitHistorie("2"); });
  Screen h = run.screen();
  EXPECT_EQ(h.caption(), "Historie");
  const auto rows = h.rows("?Browse");
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::string> subjects;
  for (const auto& r : rows) subjects.push_back(strip(r.at(1)));
  // Sorted, so that the test does not depend on the order in which the browse shows its rows.
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"Bezoek", "Eerste contact", "Offerte sturen"}));
  const rt::ui::ListData list = h.list("?Browse");
  struct Expect {
    std::string subject;
    bool change, view;
    std::string note;
  };
  // Jan may only look at Miek's agenda, so her row allows the view alone. The order of the cases
  // matters: the last row selected must allow inserting, or "?Toevoegen" could not be pressed
  // after the loop.
  for (const Expect& e : {Expect{"Eerste contact", false, true, "Belt terug"},
                          Expect{"Offerte sturen", true, true, ""}, Expect{"Bezoek", true, true, "Prijzen besproken"}}) {
    SCOPED_TRACE(e.subject);
    int at = -1;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      if (strip(rows[static_cast<std::size_t>(i)].at(1)) == e.subject) at = i;
    // Stops here when the subject is not listed, before -1 is used as a row.
    ASSERT_GE(at, 0);
    // Buttons and note follow the selected row, so the selection has to come before the checks;
    // even inserting depends on that row's agenda.
    h.select_row("?Browse", at);
    EXPECT_EQ(h.enabled("?Wijzigen"), e.change);
    EXPECT_EQ(h.enabled("?Verwijderen"), e.change);
    EXPECT_EQ(h.enabled("?Toevoegen"), e.change);
    EXPECT_EQ(h.enabled("?Raadplegen"), e.view);
    EXPECT_EQ(strip(h.value("?ACT:NOTITIE")), e.note);
  }
  (void)list;
  // A new activity from the history joins the chain.
  h.press("?Toevoegen");
  // The form opens on top of the history, so it is awaited by its caption; the history's screen is
  // taken anew from the run once the form has closed.
  Screen f = driver_->wait_for("Toevoegen taak of afspraak");
  f.choose("?ACT:GEBRUIKER", "Jan Jansen");
  f.type("?ACT:DATUMSTART", date_text(day + 3));
  f.choose("?ACT:SOORT", "Bezoek");
  f.press("?OK");
  h = run.screen();
  EXPECT_EQ(h.rows("?Browse").size(), 4u);
  h.close();
  run.result();
  // The next number after 9, in chain 2 although no chain was typed; the relation stays 0.
  EXPECT_EQ(activities().back().substr(0, 11), "10|2|JAN|0|");
}

// Bool() yields false and true, so every VervolgTest runs as Embedded and as DataServer.
INSTANTIATE_TEST_SUITE_P(Stores, VervolgTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "DataServer" : "Embedded");
});

}  // namespace
}  // namespace ovcontact::testing
