// The CRM window by the headless driver: the day opens at eight in the slots the user chose,
// an appointment added in a slot shows there and among the tasks, the calendar's steps, the
// sharing menu that never writes a row for "Niet toestaan", and the choices kept for the next
// opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcontact/crm/agenda.h"
#include "ovlogic/documents.h"
#include "ovlogic/shell_open.h"
#include "ovcontact/crm/main_crm.h"
#include "ovcontact/tests/contact_fixture.h"
#include "runtime/core/ini.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"

namespace ovcontact::testing {
namespace {

using ovcodes::testing::strip;
using rt::ui::testing::Screen;

// Each test once on the embedded store and once on the data server.
class MainCrmTest : public ContactTest, public ::testing::WithParamInterface<bool> {
protected:
  // The parameter picks the store: true asks for the data server, and without one the test is
  // skipped here. GTEST_SKIP returns from SetUp, so neither the CRM data nor the settings path is
  // set then, while gtest still calls TearDown.
  void SetUp() override {
    ContactTest::SetUp();
    if (GetParam() && !use_data_server()) GTEST_SKIP();
    crm_world();
    // The choices the window reads and writes go to an ini in the test's own folder; the tests
    // open that same path to seed a choice beforehand or to check one afterwards.
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
  }
  // The path is a global that outlives the fixture, so it is emptied before the base class clears
  // up.
  void TearDown() override {
    CON::VOORKEUREN = "";
    ContactTest::TearDown();
  }
  // Starts the window under the driver and hands back its run. A test takes the current window
  // from run.screen(), and after closing it calls run.result() before it looks at what was kept.
  rt::ui::testing::Run<void> open() { return driver_->start("MainCRM", [] { MainCRM(); }); }

  // The sharing row of Jan's agenda for `colleague`: its level, or -1 without a row.
  static int shared_with(const char* colleague) {
    // Looks in the store itself, not on the screen. The key fields are filled in the shared USG
    // buffer after a clear, so nothing of an earlier record takes part in the fetch. The -1 keeps
    // "no row" apart from a stored level 0.
    const rt::OpenGuard open(*Access::USERSAGN);
    USG.clear();
    USG.USERPRIMARY = "JAN";
    USG.USERFOREIGN = colleague;
    return Access::USERSAGN->try_fetch(USG.UserKey) == rt::data::Status::Ok ? static_cast<int>(USG.MUTATIE.value()) : -1;
  }
};

TEST_P(MainCrmTest, AnAppointmentAddedInASlotShowsThereAndAmongTheTasksAndTheChoicesAreKept) {
  auto run = open();
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "CRM");
  EXPECT_EQ(strip(w.text("?MAAND")), month_caption(rt::today()));
  // A page of the day's 48 slots, from 08:00.
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_total, 48);
  // Half-hour slots put 08:00 after 8 * 2 = 16 earlier ones. Rows and selection count from the top
  // of the page, so row 0 is 08:00 and not midnight.
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_before, 16);
  EXPECT_EQ(w.selected("?BROWSE:AGENDA"), 0);
  EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[0][0]), "08:00");
  // Without a relation, no memo and no master data.
  EXPECT_TRUE(w.hidden("?HERINNERING"));
  EXPECT_FALSE(w.enabled("?STAMGEGEVENS"));
  // An empty slot offers only a new appointment.
  EXPECT_FALSE(w.enabled("?AgendaWijzigen"));
  EXPECT_TRUE(w.enabled("?AgendaToevoegen"));

  // Four half hours below the page's first slot. The form must take its start time from this
  // selection, since the test never types one.
  w.select_row("?BROWSE:AGENDA", 4);  // 10:00
  w.press("?AgendaToevoegen");
  Screen f = driver_->wait_for("Toevoegen taak of afspraak");
  EXPECT_EQ(strip(f.value("?ACT:TIJDSTART")), "10:00");
  f.type("?ACT:ONDERWERP", "Bezoek De Vries");
  f.choose("?ACT:SOORT", "Bezoek");
  f.press("?OK");
  // The form has closed, so the window is taken anew from the run before its rows are read.
  w = run.screen();
  EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[4][1]), "Bezoek De Vries");
  EXPECT_TRUE(w.enabled("?AgendaWijzigen"));
  w.choose_tab("?SHEET:AGENDA", "Taken");
  ASSERT_EQ(w.rows("?BROWSE:TAKEN").size(), 1u);
  EXPECT_EQ(strip(w.rows("?BROWSE:TAKEN")[0][2]), "Bezoek De Vries");

  // Fifteen-minute slots: 96 rows from eight o'clock, the appointment in the 10:00 row.
  w.choose("?LOC:INDELING", "15 minuten");
  // A day has 24 * 60 / 15 = 96 quarter hours, 8 * 4 = 32 of them before eight. Ten o'clock is now
  // row (10 - 8) * 4 = 8 of the page, where it was row 4 with half hours: the appointment keeps
  // its time, not its row.
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_total, 96);
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_before, 32);
  EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[8][1]), "Bezoek De Vries");
  // Scrolling moves the page with the selected slot.
  w.scroll("?BROWSE:AGENDA", rt::ui::EventKind::ScrollTop);
  EXPECT_EQ(w.list("?BROWSE:AGENDA").rows_before, 0);
  EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[0][0]), "00:00");
  w.check("?LOC:OUD", true);
  // The ini is read only after the window has closed and its run has ended, so that the check sees
  // what is left for a next opening.
  w.press("?Sluiten");
  run.result();
  const rt::IniFile ini(folder_ / "appset.ini");
  // The section name holds the user code filled out with spaces to eight characters. The tests
  // that seed a relation write the section in the same form.
  EXPECT_EQ(ini.get("Gebruiker:JAN     ", "CrmIndeling", ""), "15");
  EXPECT_EQ(ini.get("Gebruiker:JAN     ", "CrmOud", ""), "1");
  // The same choice once more through the program's own reader, which must turn the stored text
  // back into a number.
  EXPECT_EQ(read_crm_choices().minutes, 15);
}

// Each press goes on from the date the one before left, so the order of the steps is part of the
// test.
TEST_P(MainCrmTest, TheCalendarStepsByMonthAndYearAndTodayComesBack) {
  auto run = open();
  Screen w = run.screen();
  const rt::DateNum today = rt::today();
  struct Step {
    const char* button;
    rt::DateNum shown;
  };
  // From 10 March 2026 the steps show 10 April 2026, 10 April 2027, 10 March 2026, 10 February
  // 2026 and 10 February 2025. "?VANDAAG" in the middle makes the backward steps count from today
  // again. The nested calls repeat the presses one by one, so a day adjusted at a month's end is
  // adjusted in the same order on both sides.
  for (const Step& s : {Step{"?VOLGENDEMAAND", step_months(today, 1)}, Step{"?VOLGENDJAAR", step_months(step_months(today, 1), 12)},
                        Step{"?VANDAAG", today}, Step{"?VORIGEMAAND", step_months(today, -1)},
                        Step{"?VORIGJAAR", step_months(step_months(today, -1), -12)}}) {
    SCOPED_TRACE(s.button);
    w.press(s.button);
    // The calendar gives its value as the date number in text, hence the to_string.
    EXPECT_EQ(w.value("?KALENDER"), std::to_string(s.shown));
    EXPECT_EQ(strip(w.text("?MAAND")), month_caption(s.shown));
  }
  w.choose_day("?KALENDER", today + 1);
  EXPECT_EQ(w.value("?KALENDER"), std::to_string(today + 1));
  w.press("?Sluiten");
  run.result();
}

TEST_P(MainCrmTest, SharingWritesAGrantChangesItAndNeverWritesARowForNoAccess) {
  // The table's rule takes a grant only for a colleague signed on (USERSACT).
  stored_row(Access::USERSACT, [] { USA.CODE = "KEES"; });
  auto run = open();
  Screen w = run.screen();
  EXPECT_TRUE(w.hidden("?BROWSE:USERS:DELEN"));
  w.press("?AGENDADELEN");
  ASSERT_FALSE(w.hidden("?BROWSE:USERS:DELEN"));
  const auto rows = w.rows("?BROWSE:USERS:DELEN");
  int kees = -1;
  // The row is looked up by the colleague's name, so the test does not depend on the order of the
  // list. If the name is missing, kees stays -1 and the assertion below stops the test before that
  // is used as a row.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    if (strip(rows[static_cast<std::size_t>(i)][0]) == "Kees Klaassen") kees = i;
  ASSERT_GE(kees, 0);
  struct Step {
    const char* item;
    int stored;  // -1: no row
  };
  // The order matters, as each choice meets the row the last one left. "Niet toestaan" comes first
  // without a row and must add none (-1); "Muteren" then writes level 2 and "Raadplegen" changes
  // it to 1. The second "Niet toestaan" finds a row, which stays with level 0 instead of being
  // deleted.
  for (const Step& s : {Step{"Niet toestaan", -1}, Step{"Muteren", 2}, Step{"Raadplegen", 1}, Step{"Niet toestaan", 0}}) {
    SCOPED_TRACE(s.item);
    w.context_menu("?BROWSE:USERS:DELEN", kees);
    // The menu is a screen of its own, taken from the run; w still stands for the window beneath
    // it. The grant is checked while that window is open, so it must be stored at the choice and
    // not at closing.
    run.screen().choose_item(s.item);
    EXPECT_EQ(shared_with("KEES"), s.stored);
  }
  w.press("?Sluiten");
  run.result();
}

TEST_P(MainCrmTest, AColleaguesAgendaIsChangedOnlyAsFarAsHeSharesIt) {
  // Both colleagues get an appointment at the same time, so only the subject in the 09:00 row can
  // tell whose agenda is shown.
  const rt::TimeNum nine = rt::make_time(9, 0, 0);
  activity({.number = 1, .user = "MIEK", .start_date = rt::today(), .start = nine, .end = rt::make_time(9, 30, 0),
            .subject = "Van Miek"});
  activity({.number = 2, .user = "PIET", .start_date = rt::today(), .start = nine, .end = rt::make_time(9, 30, 0),
            .subject = "Van Piet"});
  auto run = open();
  Screen w = run.screen();
  struct Case {
    const char* owner;
    const char* subject;
    bool changes;
  };
  // Miek's agenda may be viewed only, Piet's changed as well. Viewing is expected for both;
  // adding, changing and deleting, and adding a task, follow the changes flag.
  for (const Case& c : {Case{"Miek Mulder", "Van Miek", false}, Case{"Piet Pietersen", "Van Piet", true}}) {
    SCOPED_TRACE(c.owner);
    w.choose("?LOC:GEBRUIKERNAAM", c.owner);
    w.select_row("?BROWSE:AGENDA", 2);  // 09:00
    EXPECT_EQ(strip(w.rows("?BROWSE:AGENDA")[2][1]), c.subject);
    EXPECT_TRUE(w.enabled("?AgendaRaadplegen"));
    EXPECT_EQ(w.enabled("?AgendaToevoegen"), c.changes);
    EXPECT_EQ(w.enabled("?AgendaWijzigen"), c.changes);
    EXPECT_EQ(w.enabled("?AgendaVerwijderen"), c.changes);
    EXPECT_EQ(w.enabled("?TakenToevoegen"), c.changes);
  }
  // Only the agendas the signed-on user may see are offered (Kees shares his too).
  std::vector<std::string> offered;
  for (const rt::ui::Choice& c : w.control("?LOC:GEBRUIKERNAAM").choices) offered.push_back(strip(c.text));
  // Sorted because the order offered is not what is tested. Comparing the whole list also catches
  // an agenda that should not be there.
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::string>{"Jan Jansen", "Kees Klaassen", "Miek Mulder", "Piet Pietersen"}));
  w.press("?Sluiten");
  run.result();
}

TEST_P(MainCrmTest, TheStoredRelationComesBackWithItsAddressMemoPersonsActivitiesAndTheTabsOfItsKind) {
  stored_row(Access::MEMOSYSTEEM, [] {
    MMS.CODE = "REL";
    MMS.ID = 5;
    MMS.MEMO = "Bel na de oogst terug a.u";
  });
  activity({.number = 1, .relation = 5, .start_date = rt::today(), .subject = "Offerte De Vries"});
  activity({.number = 2, .relation = 0, .start_date = rt::today(), .subject = "Zonder relatie"});
  struct Case {
    const char* stored;
    bool relation;
  };
  // Relation 5 exists and 99 does not. Both cases run through the same checks, and comparing with
  // c.relation demands that a text is present in the one and absent in the other.
  for (const Case& c : {Case{"5", true}, Case{"99", false}}) {
    SCOPED_TRACE(c.stored);
    // Written before the window opens, as the stored relation is taken up at opening. The second
    // round replaces the value of the first.
    rt::IniFile(folder_ / "appset.ini").put("Gebruiker:JAN     ", "CrmRelatie", c.stored);
    auto run = open();
    Screen w = run.screen();
    // A stored relation that is gone is dropped without a word.
    ASSERT_EQ(w.kind(), rt::ui::WindowKind::Normal);
    EXPECT_EQ(w.text("?ADRESLABEL").find("Akkerbouw De Vries") != std::string::npos, c.relation);
    EXPECT_EQ(w.text("?ADRESLABEL").find("Klantnr. 5") != std::string::npos, c.relation);
    EXPECT_EQ(w.hidden("?HERINNERING"), !c.relation);
    if (c.relation) {
      // The memo appears shortened: its last part, " a.u", gives way to three dots.
      EXPECT_EQ(w.text("?HERINNERING"), "Bel na de oogst terug...");
      EXPECT_FALSE(w.hidden("?TabFacturen"));
      EXPECT_FALSE(w.hidden("?TabOrders"));
      EXPECT_TRUE(w.hidden("?TabAanvragen"));
      EXPECT_TRUE(w.enabled("?STAMGEGEVENS"));
      EXPECT_TRUE(w.enabled("?PRIJSLIJST"));
      ASSERT_EQ(w.rows("?BROWSE:PERSOON").size(), 1u);
      EXPECT_EQ(strip(w.rows("?BROWSE:PERSOON")[0][0]), "Vries");
    }
    // The relation's activities; without a relation those that have none.
    ASSERT_EQ(w.rows("?BROWSE:ACTIVITEITEN").size(), 1u);
    // Activity 1 belongs to relation 5 and activity 2 to relation 0, so a single row with the
    // right subject shows that the list follows the current relation.
    EXPECT_EQ(strip(w.rows("?BROWSE:ACTIVITEITEN")[0][2]), c.relation ? "Offerte De Vries" : "Zonder relatie");
    EXPECT_EQ(strip(w.rows("?BROWSE:ACTIVITEITEN")[0][4]), "Jan Jansen");
    w.press("?Sluiten");
    run.result();
    // After the case of 99 the choice reads 0: the number of a relation that is gone does not come
    // back.
    EXPECT_EQ(read_crm_choices().relation, c.relation ? 5 : 0);
  }
}

TEST_P(MainCrmTest, ARelationsActivityIsChangedAsFarAsTheAgendaOfItsUserIsShared) {
  struct Case {
    const char* user;
    bool view, change;
  };
  const std::vector<Case> cases{{"JAN", true, true}, {"MIEK", true, false}, {"KEES", true, true}};
  // The subject repeats the user code, so a row can be matched to its case whatever the order of
  // the list. Each activity lies a day before the last.
  for (std::size_t i = 0; i < cases.size(); ++i)
    activity({.number = static_cast<std::int32_t>(i + 1), .relation = 5, .user = cases[i].user,
              .start_date = rt::today() - static_cast<rt::DateNum>(i), .subject = cases[i].user});
  stored_row(Access::USERS, [] {
    USR.CODE = "BART";
    USR.NAAM = "Bart Bos";
  });
  // Bart is a user who gets no sharing row here and has no entry in cases. His activity still
  // belongs to the relation, so it is listed as the fourth row, but its buttons must all be off.
  activity({.number = 9, .relation = 5, .user = "BART", .start_date = rt::today() - 9, .subject = "BART"});
  rt::IniFile(folder_ / "appset.ini").put("Gebruiker:JAN     ", "CrmRelatie", "5");
  auto run = open();
  Screen w = run.screen();
  const auto rows = w.rows("?BROWSE:ACTIVITEITEN");
  ASSERT_EQ(rows.size(), 4u);
  for (int r = 0; r < 4; ++r) {
    const std::string user = strip(rows[static_cast<std::size_t>(r)][2]);
    SCOPED_TRACE(user);
    w.select_row("?BROWSE:ACTIVITEITEN", r);
    // A user not found in cases keeps false for both, which is what Bart's row expects.
    bool view = false, change = false;
    for (const Case& c : cases)
      if (user == c.user) {
        view = c.view;
        change = c.change;
      }
    EXPECT_EQ(w.enabled("?ActRaadplegen"), view);
    EXPECT_EQ(w.enabled("?ActWijzigen"), change);
    EXPECT_EQ(w.enabled("?ActVerwijderen"), change);
  }
  w.press("?Sluiten");
  run.result();
}

TEST_P(MainCrmTest, TheRelationsInvoicesAndOrdersOfTheStatusChosenAreListed) {
  stored_row(Access::VERKOOPFACTUUR, [] {
    VKF.ID = 1;
    VKF.NUMMER = 0;
    VKF.RELATIE = 5;
    VKF.REFERENTIE = "Nog te factureren";
  });
  stored_row(Access::VERKOOPFACTUUR, [] {
    VKF.ID = 2;
    VKF.NUMMER = 26001;
    VKF.RELATIE = 5;
    // 12150 with two decimals is 121.50, shown in the list as "121,50".
    VKF.TOTAALINCLUSIEF = rt::Decimal::from_scaled(12150, 2);
  });
  stored_row(Access::VERKOOPFACTUUR, [] {
    VKF.ID = 3;
    VKF.NUMMER = 26002;
    VKF.RELATIE = 6;
  });
  // Order 101 gets status 4 and order 102 status 0. The lambda copies both values under their own
  // names, because before C++20 a structured binding cannot be captured directly.
  for (const auto& [number, status] : {std::pair{101, 4}, std::pair{102, 0}})
    stored_row(Access::VERKOOPORDER, [number = number, status = status] {
      VKO.NUMMER = number;
      VKO.RELATIE = 5;
      VKO.STATUS = status;
    });
  rt::IniFile(folder_ / "appset.ini").put("Gebruiker:JAN     ", "CrmRelatie", "5");
  auto run = open();
  Screen w = run.screen();
  std::vector<std::string> invoices;
  for (const auto& r : w.rows("?BROWSE:VERKOOPFACTUUR")) invoices.push_back(strip(r[0]) + " " + strip(r[2]));
  std::sort(invoices.begin(), invoices.end());
  // Number 0 shows as "Proforma", and its empty amount leaves only the joining space behind it.
  // Invoice 26002 is absent because it belongs to relation 6.
  EXPECT_EQ(invoices, (std::vector<std::string>{"26001 121,50", "Proforma "}));
  // No status was stored, so this is the window's own first choice: it lists the order with status
  // 4 and leaves out the one with 0.
  ASSERT_EQ(w.rows("?BROWSE:VERKOOPORDER").size(), 1u);
  EXPECT_EQ(strip(w.rows("?BROWSE:VERKOOPORDER")[0][0]), "101");
  w.choose("?LOC:ORDERSTATUS", "Offertes");
  ASSERT_EQ(w.rows("?BROWSE:VERKOOPORDER").size(), 1u);
  EXPECT_EQ(strip(w.rows("?BROWSE:VERKOOPORDER")[0][0]), "102");
  w.press("?Sluiten");
  run.result();
  // The status chosen is kept with the other choices.
  EXPECT_EQ(read_crm_choices().order_status, 0);
}

TEST_P(MainCrmTest, TheFilesTabListsTheRelationsFilesByFilterAndOpensDocumentsOnly) {
  GLO::ADMINMAP = folder_.string();
  rt::IniFile(folder_ / "appset.ini").put("Gebruiker:JAN     ", "CrmRelatie", "5");
  // The files go into the folder for relation 5, the one stored as current above. It must exist by
  // now, since an ofstream makes files but no directories.
  const std::filesystem::path documents = Ovlogic::GETDOCUMENTPATH(5, 1);
  for (const char* name : {"offerte.PDF", "brief.doc", "verslag.docx", "lijst.xlsx", "start.sh"})
    std::ofstream(documents / name) << name;
  auto run = open();
  Screen w = run.screen();
  struct Case {
    const char* filter;
    std::vector<std::string> shown;
  };
  // "offerte.PDF" checks that the filter ignores case. "Alle bestanden" has to come last: the
  // steps after the loop need both the PDF and start.sh in the list.
  for (const Case& c : {Case{"Word documenten", {"brief.doc", "verslag.docx"}}, Case{"PDF bestanden", {"offerte.PDF"}},
                        Case{"Excel werkbladen", {"lijst.xlsx"}},
                        Case{"Alle bestanden", {"brief.doc", "lijst.xlsx", "offerte.PDF", "start.sh", "verslag.docx"}}}) {
    SCOPED_TRACE(c.filter);
    w.choose("?LOC:FILTER", c.filter);
    std::vector<std::string> shown;
    for (const auto& r : w.rows("?BROWSE:BESTANDEN")) shown.push_back(strip(r[0]));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.shown);
  }
  // Reads the rows anew at each call and gives the place in the list's own order, not in the
  // sorted copy used above; -1 when the name is not listed.
  const auto row_of = [&w](const char* name) {
    const auto rows = w.rows("?BROWSE:BESTANDEN");
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      if (strip(rows[static_cast<std::size_t>(i)][0]) == name) return i;
    return -1;
  };
  w.select_row("?BROWSE:BESTANDEN", row_of("offerte.PDF"));
  w.press("?BestandOpenen");
  // The whole list is compared, so exactly one file was handed to the opener, with its full path.
  EXPECT_EQ(opener_->opened(), std::vector<std::filesystem::path>{documents / "offerte.PDF"});
  // Anything but a document is refused, named.
  w.select_row("?BROWSE:BESTANDEN", row_of("start.sh"));
  w.press("?BestandOpenen");
  Screen refused = run.screen();
  ASSERT_EQ(refused.kind(), rt::ui::WindowKind::Message);
  EXPECT_NE(refused.message().text.find("start.sh"), std::string::npos);
  // The message must be answered before the window can be used again. The opener's count then
  // still stands at 1: the refused file never reached it.
  refused.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(opener_->opened().size(), 1u);
  w = run.screen();
  w.press("?Sluiten");
  run.result();
  GLO::ADMINMAP = "";
}

// Needs no window or store, so it stands outside the fixture and runs once.
TEST(DocumentFiles, OnlyDocumentsOpenFromAFolderWhateverTheCase) {
  struct Case {
    const char* name;
    bool document;
  };
  // The last extension decides, in upper or lower case: "verslag.Docx" passes, while
  // "oud.docm.bak" counts as .bak and is refused. A name without an extension is no document
  // either.
  for (const Case& c : {Case{"offerte.PDF", true}, Case{"brief.doc", true}, Case{"verslag.Docx", true},
                        Case{"lijst.xlsx", true}, Case{"foto.jpg", true}, Case{"setup.exe", false},
                        Case{"start.sh", false}, Case{"link.url", false}, Case{"oud.docm.bak", false},
                        Case{"geen-extensie", false}, Case{"macro.vbs", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ovlogic::is_document_file(c.name), c.document);
  }
}

// Bool() gives false and then true, so each TEST_P runs as Embedded and as DataServer; the
// function puts these words in the test names in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Stores, MainCrmTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "DataServer" : "Embedded");
});

}  // namespace
}  // namespace ovcontact::testing
