// The relation lookup: the kind letter's list, wording, icon and "Nieuw"; the group, the
// expired check box and the region of a user who sees only his own; the lookup protocol; the
// label tags; "Nieuw" through the entry wizard.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "ovpick/relatie.h"
#include "ovpick/relatie_wizard.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/kit/list.h"

namespace ovpick::testing {
namespace {

using ovcodes::testing::program_settings;
using rt::ui::testing::Screen;

// One row for seed(). The members with defaults come last, so a test writes only as far as the
// value it needs: {2, "D", "Bes", 12} sets the group and leaves region, expired and label empty.
// The strings are bare pointers and must stay alive until seed() returns.
struct Relation {
  int nummer;
  const char* soort;
  const char* naam;
  int groep = 0;  // 0: the kind's first group
  const char* rayon = "";
  int vervallen = 0;
  int label = 0;
};

// The lookup's answer and what the thread's buffer holds afterwards.
struct Answer {
  // The tests expect 1 after a row was chosen and 2 after the window was closed without a choice.
  int response = 0;
  std::int64_t nummer = 0;
  std::string naam;
  friend bool operator==(const Answer&, const Answer&) = default;
};

// Each test seeds relations on top of one country and three groups, starts the window through
// lookup(), works it through a Screen and then compares the Answer. Groups 1, 2 and 3 are taken by
// SetUp, so a test's own groups need other numbers.
class RelatieSelectTest : public LookupTest {
protected:
  void SetUp() override {
    LookupTest::SetUp();
    // The flag is read here, so a derived fixture must set it before calling this SetUp. Where
    // use_data_server() returns false the test is skipped, not failed.
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    // The tests expect rows in number order, so a sort column kept under this setting from an
    // earlier run must be gone before a window opens.
    program_settings().remove("SelectRelatie", "SortHeader_1");
    // A relation's group and country must exist.
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    group(1, "D", "Debiteuren");
    group(2, "C", "Crediteuren");
    group(3, "P", "Prospects");
  }
  void TearDown() override {
    // These are globals that outlive the fixture: a right refused or a region limit set in one
    // test would otherwise carry over into the next.
    GLO::USERBEVOEGDHEID[45] = 0;
    GLO::USERBEVOEGDHEID[47] = 0;
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    LookupTest::TearDown();
  }

  // Decides in SetUp whether the test runs against the data server; changing it afterwards has no
  // effect.
  bool on_data_server_ = false;

  void seed(std::initializer_list<Relation> rows) {
    for (const Relation& r : rows) {
      insert(Access::RELATIE, [&] {
        REL.NUMMER = r.nummer;
        REL.SOORT = r.soort;
        REL.NAAM = r.naam;
        const std::string soort = r.soort;
        // Group 0 becomes the group SetUp made for the kind: D gets 1, C gets 2, anything else 3.
        // So {6, "C", "Framboos"} lands in group 2, while a row that gives 11 keeps 11, whatever
        // the kind of that group.
        REL.GROEP = r.groep != 0 ? r.groep : soort == "D" ? 1 : soort == "C" ? 2 : 3;
        REL.LAND = "NL";
        REL.RAYON = r.rayon;
        REL.VERVALLEN = r.vervallen;
        REL.LABEL = r.label;
      });
    }
  }
  void group(int nummer, const char* soort, const char* naam) {
    insert(Access::GROEP, [&] {
      GRP.NUMMER = nummer;
      GRP.SOORT = soort;
      GRP.NAAM = naam;
    });
  }

  // SelectRelatie(kind) with `request`, the buffer holding `typed` (a number the caller
  // could not find) and the name the caller left there.
  rt::ui::testing::Run<Answer> lookup(std::string kind, int request = 4, int typed = 0) {
    // Captured by value: lookup() hands back the Run while the window is still open, when its own
    // parameters no longer exist.
    return driver_->start("SelectRelatie", [kind, request, typed] {
      Relate::RELATIE->open();
      REL.clear();
      REL.NUMMER = typed;
      // A marker: if it is still in the Answer, the lookup left the buffer alone; a chosen row
      // replaces it with the relation's name.
      REL.NAAM = "getypt";
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      SelectRelatie(kind);
      // Copied out before the table is closed, so the test compares plain values and not the
      // buffer of the thread that ran the window.
      Answer a{GLOBALRESPONSE, REL.NUMMER.value(), REL.NAAM.str()};
      // The lookup has to use up the request, so that it does not linger for whatever is opened
      // next.
      EXPECT_EQ(GLOBALREQUEST, 0);
      Relate::RELATIE->close();
      return a;
    });
  }

  // Cell 3 holds the name. Cell 0 is the expired mark and cell 1 the label's tag, so a column
  // added before the name shifts this index.
  static std::vector<std::string> names(const Screen& s) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(r[3]);
    return out;
  }
};

// The table takes no other kinds than these three, so a kind the lookup does not know lists
// nothing: it is not read as one it knows.
const std::initializer_list<Relation> kinds = {{1, "D", "Appel"}, {2, "C", "Bes"}, {3, "P", "Citroen"}, {4, "D", "Druif"}};

// Upper and lower case differ per letter: "k" works as "K", but "d" is not taken for "D" and lists
// nothing.
TEST_F(RelatieSelectTest, TheKindLetterDecidesRowsWordingIconAndNieuw) {
  seed(kinds);
  const struct {
    const char* kind;
    std::vector<std::string> rows;
    const char* caption;
    const char* expired_tip;
    const char* icon;
    bool nieuw;
    bool kind_choice;
  } cases[] = {
      {"K", {"Appel", "Druif"}, "Selecteer een klant", "Vervallen klanten weergeven", "user_green", true, false},
      {"k", {"Appel", "Druif"}, "Selecteer een klant", "Vervallen klanten weergeven", "user_green", true, false},
      {"L", {"Bes"}, "Selecteer een leverancier", "Vervallen leveranciers weergeven", "user_red", true, false},
      {"D", {"Appel", "Druif"}, "Selecteer een debiteur", "Vervallen debiteuren weergeven", "user_green", true, false},
      {"C", {"Bes"}, "Selecteer een crediteur", "Vervallen crediteuren weergeven", "user_red", true, false},
      {"P", {"Citroen"}, "Selecteer een prospect", "Vervallen prospects weergeven", "user_orange", true, false},
      {"B", {"Appel", "Bes", "Druif"}, "Selecteer een debiteur of crediteur",
       "Vervallen debiteuren of crediteuren weergeven", "user_green", false, true},
      // Not recognised: exactly that kind, worded as for both.
      {"d", {}, "Selecteer een debiteur of crediteur", "Vervallen debiteuren of crediteuren weergeven",
       "user_green", false, false},
      {"", {}, "Selecteer een debiteur of crediteur", "Vervallen debiteuren of crediteuren weergeven",
       "user_green", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("kind '") + c.kind + "'");
    auto run = lookup(c.kind);
    Screen s = run.screen();
    EXPECT_EQ(names(s), c.rows);
    EXPECT_EQ(s.caption(), c.caption);
    EXPECT_EQ(s.snapshot()->icon, std::string("Icons\\") + c.icon + ".ico");
    EXPECT_EQ(s.tooltip("?ToonVervallen"), c.expired_tip);
    EXPECT_EQ(s.text("?ToonVervallen"), "Vervallen");
    EXPECT_EQ(s.text("?Toevoegen"), "Nieuw");
    // "Nieuw" is only greyed when it does not apply, whereas the three other buttons are hidden
    // altogether.
    EXPECT_EQ(s.enabled("?Toevoegen"), c.nieuw);
    for (const char* other : {"?Wijzigen", "?Verwijderen", "?Raadplegen"}) EXPECT_TRUE(s.hidden(other)) << other;
    // One flag drives both checks: where both kinds are listed the kind can be chosen and the
    // group cannot. An unknown kind is worded the same, yet has no kind choice and keeps its group
    // list enabled.
    EXPECT_EQ(s.hidden("?LOC:Soort"), !c.kind_choice);
    EXPECT_EQ(s.enabled("?LOC:Groep"), !c.kind_choice);
    // Closing lets SelectRelatie return; only then does the run's body read the buffer and produce
    // the Answer that result() gives.
    s.close();
    EXPECT_EQ(run.result(), (Answer{2, 0, "getypt"}));
  }
}

TEST_F(RelatieSelectTest, BothKindsSwitchBetweenKindsWithoutEverOfferingNieuw) {
  seed(kinds);
  // A second creditors' group beside group 2, so that the group list must hold two choices once
  // the window is switched to creditors.
  group(11, "C", "Leveranciers voer");
  auto run = lookup("B");
  Screen s = run.screen();
  s.choose("?LOC:Soort", "Crediteuren");
  EXPECT_EQ(names(s), (std::vector<std::string>{"Bes"}));
  EXPECT_EQ(s.caption(), "Selecteer een crediteur");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\user_red.ico");
  EXPECT_TRUE(s.enabled("?LOC:Groep"));
  EXPECT_EQ(s.control("?LOC:Groep").choices.size(), 2u);
  // Narrowing to one kind does not bring "Nieuw" back: the window was opened for both.
  EXPECT_FALSE(s.enabled("?Toevoegen"));
  // The tooltip stays as the kind passed set it.
  EXPECT_EQ(s.tooltip("?ToonVervallen"), "Vervallen debiteuren of crediteuren weergeven");

  s.choose("?LOC:Soort", "Debiteuren en Crediteuren");
  EXPECT_EQ(names(s), (std::vector<std::string>{"Appel", "Bes", "Druif"}));
  EXPECT_EQ(s.snapshot()->icon, "Icons\\user_green.ico");
  EXPECT_FALSE(s.enabled("?LOC:Groep"));
  EXPECT_FALSE(s.enabled("?Toevoegen"));
  s.close();
  run.result();
}

TEST_F(RelatieSelectTest, AGroupListsItsRelationsAndExpiredOnesOnlyWhenTicked) {
  group(11, "D", "Veehouders");
  group(12, "D", "Akkerbouwers");
  group(13, "C", "Voerleveranciers");
  // Citroen is expired, and Druif is a creditor placed in debtors' group 11. Without a group the
  // kind counts, so only Appel and Bes are listed at first.
  seed({{1, "D", "Appel", 11}, {2, "D", "Bes", 12}, {3, "D", "Citroen", 11, "", 1}, {4, "C", "Druif", 11}});
  auto run = lookup("D");
  Screen s = run.screen();
  EXPECT_EQ(names(s), (std::vector<std::string>{"Appel", "Bes"}));
  // Only the kind's groups are offered.
  std::vector<std::string> offered;
  // The choices come in order of group number, not name: 1, 11, 12. Group 13 belongs to creditors
  // and is left out.
  for (const rt::ui::Choice& c : s.control("?LOC:Groep").choices) offered.push_back(c.text);
  EXPECT_EQ(offered, (std::vector<std::string>{"Debiteuren", "Veehouders", "Akkerbouwers"}));
  EXPECT_EQ(s.tooltip("?LOC:Groep"), "Selecteer een groep");

  // A group is not tested against the kind: a creditor in a debtors' group shows.
  s.choose("?LOC:Groep", "Veehouders");
  EXPECT_EQ(names(s), (std::vector<std::string>{"Appel", "Druif"}));
  // The column of the expired mark takes no room until expired relations are shown; then it is 14
  // wide.
  EXPECT_EQ(s.list("?Browse").columns[0].width, 0);
  s.check("?ToonVervallen", true);
  EXPECT_EQ(names(s), (std::vector<std::string>{"Appel", "Citroen", "Druif"}));
  EXPECT_EQ(s.list("?Browse").columns[0].width, 14);
  const auto rows = s.list("?Browse").rows;
  EXPECT_EQ(rows[1].cells[0].tooltip, "Vervallen");
  EXPECT_EQ(rows[0].cells[0].tooltip, "");
  s.close();
  run.result();
}

TEST_F(RelatieSelectTest, AUserWhoSeesOnlyHisOwnSeesHisRegionsDebtorsAndProspects) {
  // A region code has two letters: the user's region is the one his longer code starts with.
  GLO::USER = "JBOS";
  GLO::ALLEENEIGENORDERSFACTUREN = 1;
  // Every kind has one relation in region JB and one in PV. Creditors are listed whatever their
  // region, and so are debtors as long as both kinds are shown together.
  seed({{1, "D", "Appel", 0, "JB"}, {2, "D", "Bes", 0, "PV"}, {3, "P", "Citroen", 0, "PV"},
        {4, "P", "Druif", 0, "JB"}, {5, "C", "Eik", 0, "PV"}, {6, "C", "Framboos", 0, "JB"}});
  const struct {
    const char* kind;
    std::vector<std::string> rows;
  } cases[] = {
      {"D", {"Appel"}},
      {"K", {"Appel"}},
      {"P", {"Druif"}},
      {"C", {"Eik", "Framboos"}},
      {"B", {"Appel", "Bes", "Eik", "Framboos"}},
  };
  for (const auto& c : cases) {
    auto run = lookup(c.kind);
    Screen s = run.screen();
    EXPECT_EQ(names(s), c.rows) << c.kind;
    if (std::string(c.kind) == "B") {
      // Switched to debtors, the region counts again.
      s.choose("?LOC:Soort", "Debiteuren");
      EXPECT_EQ(names(s), (std::vector<std::string>{"Appel"}));
    }
    s.close();
    run.result();
  }
}

// The same conditions reach the PostgreSQL store as bound values.
class RelatieSelectOnServerTest : public RelatieSelectTest {
protected:
  void SetUp() override {
    // Must come before the base SetUp, which reads it.
    on_data_server_ = true;
    RelatieSelectTest::SetUp();
  }
};

TEST_F(RelatieSelectOnServerTest, KindGroupAndRegionOnTheDataServer) {
  GLO::USER = "JB";
  GLO::ALLEENEIGENORDERSFACTUREN = 1;
  group(11, "D", "Veehouders");
  seed({{1, "D", "Appel", 11, "JB"}, {2, "D", "Bes", 0, "PV"}, {3, "C", "Citroen", 0, "PV"},
        {4, "P", "Druif", 0, "JB"}, {5, "D", "Eik", 11, "JB", 1}});
  // The first pair spells out its type so that the type of the whole list can be deduced; the
  // others can then be plain braces. Eik is missing under "K" because it is expired.
  for (const auto& [kind, rows] : {std::pair<std::string, std::vector<std::string>>{"K", {"Appel"}},
                                   {"C", {"Citroen"}}, {"P", {"Druif"}}, {"B", {"Appel", "Bes", "Citroen"}}}) {
    auto run = lookup(kind);
    Screen s = run.screen();
    EXPECT_EQ(names(s), rows) << kind;
    s.close();
    run.result();
  }
  auto run = lookup("D", 4, 5);
  Screen s = run.screen();
  s.choose("?LOC:Groep", "Veehouders");
  s.check("?ToonVervallen", true);
  EXPECT_EQ(names(s), (std::vector<std::string>{"Appel", "Eik"}));
  // Row 1 counts from zero: with group 11 and the expired ones shown the list is Appel, Eik, so
  // this opens Eik, number 5.
  s.open_row("?Browse", 1);
  EXPECT_EQ(run.result(), (Answer{1, 5, "Eik"}));
}

TEST_F(RelatieSelectTest, ARefusedRightDisablesNieuwForItsKinds) {
  seed(kinds);
  GLO::USERBEVOEGDHEID[45] = 1;  // no new debtors or prospects
  const struct {
    const char* kind;
    bool nieuw;
  } cases[] = {{"D", false}, {"K", false}, {"P", false}, {"C", true}, {"L", true}};
  for (const auto& c : cases) {
    auto run = lookup(c.kind);
    Screen s = run.screen();
    // A refused right greys the button but leaves it in view.
    EXPECT_FALSE(s.hidden("?Toevoegen")) << c.kind;
    EXPECT_EQ(s.enabled("?Toevoegen"), c.nieuw) << c.kind;
    s.close();
    run.result();
  }
}

TEST_F(RelatieSelectTest, OpensOnTheTypedNumberChoosingFillsTheBufferClosingLeavesIt) {
  std::vector<Relation> many;
  // Relation holds only a pointer to its name, so the built strings are kept here while the rows
  // are seeded. Relation 45 takes element 44.
  static const std::vector<std::string> names_of = [] {
    std::vector<std::string> n;
    for (int i = 1; i <= 60; ++i) n.push_back("Relatie " + std::to_string(i));
    return n;
  }();
  for (int i = 1; i <= 60; ++i) seed({{i, "D", names_of[static_cast<std::size_t>(i - 1)].c_str()}});

  {
    auto run = lookup("D", 4, 45);
    Screen s = run.screen();
    const int at = s.selected("?Browse");
    // Fatal on purpose: a negative position, cast to an unsigned index, would read far outside the
    // rows.
    ASSERT_GE(at, 0);
    EXPECT_EQ(s.rows("?Browse")[static_cast<std::size_t>(at)][3], "Relatie 45");
    s.close();
    EXPECT_EQ(run.result(), (Answer{2, 45, "getypt"}));
  }
  {
    auto run = lookup("D", 4, 0);
    Screen s = run.screen();
    EXPECT_EQ(s.rows("?Browse")[0][3], "Relatie 1");
    // Index 2 is the third row, Relatie 3, because the list runs by number. Sorted by name,
    // Relatie 10 and Relatie 11 would follow Relatie 1.
    s.select_row("?Browse", 2);
    s.press("?Selecteren");
    EXPECT_EQ(run.result(), (Answer{1, 3, "Relatie 3"}));
  }
  {
    auto run = lookup("D", 4, 0);
    run.screen().open_row("?Browse", 1);  // a double click chooses as well
    EXPECT_EQ(run.result(), (Answer{1, 2, "Relatie 2"}));
  }
  // Viewing: nothing to add.
  auto run = lookup("D", 6, 0);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?Toevoegen"));
  s.close();
  run.result();
}

TEST_F(RelatieSelectTest, ALabelShowsItsColouredTagWithTheAdministrationsText) {
  GLO::TEKSTLABEL[1] = "Paars";
  GLO::TEKSTLABEL[4] = "Goede klant";
  GLO::TEKSTLABEL[6] = "Wanbetaler";
  // Label 0 means no label. Label 7 is expected to show neither icon nor text, just like 0.
  seed({{1, "D", "Appel", 0, "", 0, 0}, {2, "D", "Bes", 0, "", 0, 1}, {3, "D", "Citroen", 0, "", 0, 4},
        {4, "D", "Druif", 0, "", 0, 6}, {5, "D", "Eik", 0, "", 0, 7}});
  auto run = lookup("D");
  Screen s = run.screen();
  const rt::ui::ListData list = s.list("?Browse");
  // A cell's icon counts from 1 into the list's icon files, with 0 for none: icon 1 is icons[0].
  auto icon_file = [&list](int icon) { return icon == 0 ? std::string() : list.icons[static_cast<std::size_t>(icon - 1)]; };
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"", ""},
      {"Icons\\tag_purple.ico", "Paars"},
      {"Icons\\tag_yellow.ico", "Goede klant"},
      {"Icons\\tag_red.ico", "Wanbetaler"},
      {"", ""},
  };
  // Fatal, since the loop below indexes the rows by the size of the expected list.
  ASSERT_EQ(list.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const rt::ui::ListCell& tag = list.rows[i].cells[1];
    EXPECT_EQ(std::pair(icon_file(tag.icon), tag.tooltip), expected[i]) << i;
  }
  EXPECT_EQ(list.columns[2].header, "Nummer*");
  EXPECT_EQ(list.columns[6].header, "Postcode");
  s.close();
  run.result();
}

// "Nieuw" runs the entry wizard of the listed kind with an insert request; the list then
// stands on what it added, ready to be chosen.
std::atomic<int> g_wizard_request{-1};
std::string g_wizard_kind;
// Takes the wizard's place: it notes the request and the kind it was called with, clears the
// request, and inserts creditor 9 without showing a window. Like a real form it reports 1 when the
// insert succeeded and 2 otherwise.
void WizardDouble(std::string_view kind) {
  g_wizard_request = GLOBALREQUEST;
  g_wizard_kind = std::string(kind);
  GLOBALREQUEST = 0;
  REL.clear();
  REL.NUMMER = 9;
  REL.SOORT = "C";
  REL.NAAM = "Nieuwe leverancier";
  REL.GROEP = 2;
  REL.LAND = "NL";
  GLOBALRESPONSE = Access::RELATIE->insert() == rt::Severity::Benign ? 1 : 2;
}

TEST_F(RelatieSelectTest, NieuwEntersARelationOfTheKindThroughTheWizardAndTheListShowsIt) {
  seed({{1, "C", "Bes"}, {2, "C", "Druif"}});
  // Checks the real wiring first, because the run below replaces form_with by the double.
  EXPECT_EQ(relatie_select("L").form_with, &UpdateRelatieWizard);
  auto run = driver_->start("SelectRelatie", [] {
    Relate::RELATIE->open();
    GLOBALREQUEST = 4;
    // lookup() cannot be used here: it calls SelectRelatie, which leaves no room to swap the
    // wizard. The declaration is therefore built and run directly.
    rt::ui::ListDecl d = relatie_select("L");
    d.form_with = WizardDouble;
    ovlogic::run_list(d, Ovpick::settings());
    Answer a{GLOBALRESPONSE, REL.NUMMER.value(), REL.NAAM.str()};
    Relate::RELATIE->close();
    return a;
  });
  Screen s = run.screen();
  s.press("?Toevoegen");
  EXPECT_EQ(g_wizard_request, 1);
  // Opened with "L", yet the wizard receives the letter stored in the table, "C".
  EXPECT_EQ(g_wizard_kind, "C");
  EXPECT_EQ(names(s), (std::vector<std::string>{"Bes", "Druif", "Nieuwe leverancier"}));
  // No row is selected first, so getting number 9 back shows that the list moved to the new
  // relation by itself.
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (Answer{1, 9, "Nieuwe leverancier"}));
}

}  // namespace
}  // namespace ovpick::testing
