// The CRM window by the headless driver: the day opens at eight in the slots the user chose,
// an appointment added in a slot shows there and among the tasks, the calendar's steps, the
// sharing menu that never writes a row for "Niet toestaan", and the choices kept for the next
// opening.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "ovcontact/crm/agenda.h"
#include "ovcontact/crm/main_crm.h"
#include "ovcontact/tests/contact_fixture.h"
#include "runtime/core/ini.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"

namespace ovcontact::testing {
namespace {

using ovcodes::testing::strip;
using rt::ui::testing::Screen;

class MainCrmTest : public ContactTest {
protected:
  void SetUp() override {
    ContactTest::SetUp();
    crm_world();
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
  }
  void TearDown() override {
    CON::VOORKEUREN = "";
    ContactTest::TearDown();
  }
  rt::ui::testing::Run<void> open() { return driver_->start("MainCRM", [] { MainCRM(); }); }

  // The sharing row of Jan's agenda for `colleague`: its level, or -1 without a row.
  static int shared_with(const char* colleague) {
    const rt::OpenGuard open(*Access::USERSAGN);
    USG.clear();
    USG.USERPRIMARY = "JAN";
    USG.USERFOREIGN = colleague;
    return Access::USERSAGN->try_fetch(USG.UserKey) == rt::data::Status::Ok ? static_cast<int>(USG.MUTATIE.value()) : -1;
  }
};

TEST_F(MainCrmTest, AnAppointmentAddedInASlotShowsThereAndAmongTheTasksAndTheChoicesAreKept) {
  auto run = open();
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "CRM");
  EXPECT_EQ(strip(w.text("?MAAND")), month_caption(rt::today()));
  // A page of the day's 48 slots, from 08:00.
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_total, 48);
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_before, 16);
  EXPECT_EQ(w.selected("?BROWSE:AGENDA"), 0);
  EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[0][0]), "08:00");
  // Without a relation, no memo and no master data.
  EXPECT_TRUE(w.hidden("?HERINNERING"));
  EXPECT_FALSE(w.enabled("?STAMGEGEVENS"));
  // An empty slot offers only a new appointment.
  EXPECT_FALSE(w.enabled("?AgendaWijzigen"));
  EXPECT_TRUE(w.enabled("?AgendaToevoegen"));

  w.select_row("?BROWSE:AGENDA", 4);  // 10:00
  w.press("?AgendaToevoegen");
  Screen f = driver_->wait_for("Toevoegen taak of afspraak");
  EXPECT_EQ(strip(f.value("?ACT:TIJDSTART")), "10:00");
  f.type("?ACT:ONDERWERP", "Bezoek De Vries");
  f.choose("?ACT:SOORT", "Bezoek");
  f.press("?OK");
  w = run.screen();
  EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[4][1]), "Bezoek De Vries");
  EXPECT_TRUE(w.enabled("?AgendaWijzigen"));
  w.choose_tab("?SHEET:AGENDA", "Taken");
  ASSERT_EQ(w.rows("?BROWSE:TAKEN").size(), 1u);
  EXPECT_EQ(strip(w.rows("?BROWSE:TAKEN")[0][2]), "Bezoek De Vries");

  // Fifteen-minute slots: 96 rows from eight o'clock, the appointment in the 10:00 row.
  w.choose("?LOC:INDELING", "15 minuten");
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_total, 96);
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_before, 32);
  EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[8][1]), "Bezoek De Vries");
  // Scrolling moves the page with the selected slot.
  w.scroll("?BROWSE:AGENDA", rt::ui::EventKind::ScrollTop);
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_before, 0);
  EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[0][0]), "00:00");
  w.check("?LOC:OUD", true);
  w.press("?Sluiten");
  run.result();
  const rt::IniFile ini(folder_ / "appset.ini");
  EXPECT_EQ(ini.get("Gebruiker:JAN     ", "CrmIndeling", ""), "15");
  EXPECT_EQ(ini.get("Gebruiker:JAN     ", "CrmOud", ""), "1");
  EXPECT_EQ(read_crm_choices().minutes, 15);
}

TEST_F(MainCrmTest, TheCalendarStepsByMonthAndYearAndTodayComesBack) {
  auto run = open();
  Screen w = run.screen();
  const rt::DateNum today = rt::today();
  struct Step {
    const char* button;
    rt::DateNum shown;
  };
  for (const Step& s : {Step{"?VOLGENDEMAAND", step_months(today, 1)}, Step{"?VOLGENDJAAR", step_months(step_months(today, 1), 12)},
                        Step{"?VANDAAG", today}, Step{"?VORIGEMAAND", step_months(today, -1)},
                        Step{"?VORIGJAAR", step_months(step_months(today, -1), -12)}}) {
    SCOPED_TRACE(s.button);
    w.press(s.button);
    EXPECT_EQ(w.value("?KALENDER"), std::to_string(s.shown));
    EXPECT_EQ(strip(w.text("?MAAND")), month_caption(s.shown));
  }
  w.choose_day("?KALENDER", today + 1);
  EXPECT_EQ(w.value("?KALENDER"), std::to_string(today + 1));
  w.press("?Sluiten");
  run.result();
}

TEST_F(MainCrmTest, SharingWritesAGrantChangesItAndNeverWritesARowForNoAccess) {
  // The table's rule takes a grant only for a colleague signed on (USERSACT).
  stored_row(Access::USERSACT, [] { USA.CODE = "KEES"; });
  auto run = open();
  Screen w = run.screen();
  EXPECT_TRUE(w.hidden("?BROWSE:USERS:DELEN"));
  w.press("?AGENDADELEN");
  ASSERT_FALSE(w.hidden("?BROWSE:USERS:DELEN"));
  const auto rows = w.rows("?BROWSE:USERS:DELEN");
  int kees = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    if (strip(rows[static_cast<std::size_t>(i)][0]) == "Kees Klaassen") kees = i;
  ASSERT_GE(kees, 0);
  struct Step {
    const char* item;
    int stored;  // -1: no row
  };
  for (const Step& s : {Step{"Niet toestaan", -1}, Step{"Muteren", 2}, Step{"Raadplegen", 1}, Step{"Niet toestaan", 0}}) {
    SCOPED_TRACE(s.item);
    w.context_menu("?BROWSE:USERS:DELEN", kees);
    run.screen().choose_item(s.item);
    EXPECT_EQ(shared_with("KEES"), s.stored);
  }
  w.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovcontact::testing
