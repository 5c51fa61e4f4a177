// The countries' list in its three modes.
#include <gtest/gtest.h>

#include <atomic>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/trade/land.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovlogic/windows.h"
#include "runtime/core/settings_store.h"
#include "runtime/ui/kit/list.h"

namespace ovcodes::testing {
namespace {

using rt::ui::Align;
using rt::ui::KeyCode;
using rt::ui::plain;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Runs the countries' list for maintenance (request 0) and as a lookup (request 4), and checks its
// buttons, keys, menu, sorting and answer. A test seeds the table, starts the list on a thread of
// its own, works it through Screen and reads the outcome after the list has closed. Printing is
// replaced by this counter, which is atomic because the list's thread raises it while the test's
// thread reads it.
std::atomic<int> g_prints{0};

// The countries' list with a print options window that only counts its calls.
void BrowseLandCountingPrints() {
  // The declaration is changed in a local copy. With the options window replaced by a count, no
  // second window opens over the list and the test can go on with it after each print.
  rt::ui::ListDecl d = land_browse();
  d.print_options = [] { ++g_prints; };
  ovlogic::run_list(d, Ovcodes::settings());
}

class LandBrowseTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    // The counter outlives a test, so it starts again at zero for the next one.
    g_prints = 0;
  }
  void TearDown() override {
    // The right is a global too. Left at 1 it would take adding away from lookups in later tests.
    GLO::USERBEVOEGDHEID[8] = 0;
    CodeTableTest::TearDown();
  }
};

TEST_F(LandBrowseTest, MaintenanceShowsEveryButtonAndPrintsFromButtonKeyAndMenu) {
  seed({{"NL", "Nederland", 1, 6}, {"BE", "Belgie", 1, 17}, {"DE", "Duitsland", 1, 43}});
  auto run = start("BrowseLand", BrowseLandCountingPrints, 0);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Landen");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"BE", "Belgie"}, {"DE", "Duitsland"}, {"NL", "Nederland"}}));
  const auto columns = s.list("?Browse").columns;
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].header_align, Align::Center);
  EXPECT_EQ(columns[0].width, 28);
  EXPECT_EQ(columns[1].width, 164);
  EXPECT_TRUE(columns[1].colours);

  struct Button {
    const char* name;
    const char* text;
    const char* icon;
    const char* tip;
    // Compared with enabled(): ?Selecteren and ?Sluiten have their texts and tips in maintenance
    // as well, but cannot be used there.
    bool shown;
  };
  for (const Button& b : {
           Button{"?Toevoegen", "Toevoegen", "Icons\\page_white_add.ico", "Een nieuw land toevoegen", true},
           Button{"?Wijzigen", "Wijzigen", "Icons\\page_white_edit.ico", "Geselecteerde land wijzigen", true},
           Button{"?Verwijderen", "Verwijderen", "Icons\\page_white_delete.ico", "Geselecteerde land verwijderen", true},
           Button{"?Raadplegen", "Raadplegen", "Icons\\page_white_magnify.ico", "Geselecteerde land raadplegen", true},
           Button{"?Selecteren", "Selecteren", "Icons\\page_white_get.ico", "Kies het geselecteerde land", false},
           Button{"?Afdrukken", "Afdrukken", "Icons\\print.ico", "Landen afdrukken of exporteren (F5)", true},
           Button{"?Sluiten", "Sluiten", "", "Venster sluiten", false},
       }) {
    const rt::ui::Control c = s.control(b.name);
    EXPECT_EQ(c.text, b.text) << b.name;
    EXPECT_EQ(c.icon, b.icon) << b.name;
    EXPECT_EQ(c.tooltip, b.tip) << b.name;
    EXPECT_EQ(s.enabled(b.name), b.shown) << b.name;
  }
  EXPECT_EQ(s.control("?Afdrukken").key, plain(KeyCode::F5));

  // The locator, through "Ga naar:".
  s.type("?Locator1", "n");
  // Typing "n" moves the selection, which is an index into the rows. Sorted by code they are BE,
  // DE, NL, so the index must lead to the third row.
  EXPECT_EQ(s.rows("?Browse")[static_cast<std::size_t>(s.selected("?Browse"))][0], "NL");

  s.press("?Afdrukken");
  EXPECT_EQ(s.focus(), "?Browse");
  s.key("?Browse", plain(KeyCode::F5));
  s.context_menu("?Browse");
  Screen menu = run.screen();
  EXPECT_EQ(menu.items(),
            (std::vector<std::string>{"&Toevoegen", "&Wijzigen", "&Verwijderen", "&Raadplegen", "Afdrukken"}));
  menu.choose_item("Afdrukken");
  // One print each from the button, F5 and the context menu.
  EXPECT_EQ(g_prints, 3);

  s.close();
  EXPECT_EQ(run.result().response, 2);
}

TEST_F(LandBrowseTest, AnEmptyTableOffersOnlyAddingAndPrintingComesWithTheFirstRow) {
  auto run = start("BrowseLand", BrowseLandCountingPrints, 0);
  Screen s = run.screen();
  EXPECT_TRUE(s.rows("?Browse").empty());
  for (const char* b : {"?Wijzigen", "?Verwijderen", "?Afdrukken"}) EXPECT_FALSE(s.enabled(b)) << b;
  // The key is tried apart from the button: it too must do nothing while there is no row to print.
  s.key("?Browse", plain(KeyCode::F5));
  EXPECT_EQ(g_prints, 0);

  s.press("?Toevoegen");
  Screen form = run.screen();
  form.type("?LND:CODE", "LU");
  form.type("?LND:NAAM", "Luxemburg");
  form.press("?OK");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"LU", "Luxemburg"}}));
  // The same list is still open, so the button has to come alive when the form returns with the
  // first row, not at the next start.
  EXPECT_TRUE(s.enabled("?Afdrukken"));
  s.close();
  run.result();
}

TEST_F(LandBrowseTest, ALookupChoosesARowOrLeavesTheCallersBufferAlone) {
  seed({{"NL", "Nederland", 1, 6}, {"BE", "Belgie", 1, 17}, {"DE", "Duitsland", 1, 43}});
  auto run = start("BrowseLand", BrowseLand, 4);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Selecteer een land");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\magnifier.ico");
  EXPECT_TRUE(s.enabled("?Selecteren"));
  EXPECT_TRUE(s.hidden("?Afdrukken"));
  EXPECT_FALSE(s.enabled("?Wijzigen"));
  EXPECT_FALSE(s.enabled("?Verwijderen"));
  s.context_menu("?Browse");
  EXPECT_EQ(run.screen().items(), (std::vector<std::string>{"&Toevoegen", "&Raadplegen", "&Selecten"}));
  // The menu is the window on top, and it is closed before the list is worked again.
  run.screen().close();
  // Rows count from 0 in code order BE, DE, NL, so row 1 is DE although it was seeded last.
  s.select_row("?Browse", 1);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (Outcome{1, "DE"}));

  // The buffer holds NL beforehand and BE is selected in the list. Closing without choosing must
  // answer 2 and still leave NL, so moving through rows may not leak into the caller's record.
  auto closed = start("BrowseLand", BrowseLand, 4, "NL");
  Screen c = closed.screen();
  c.select_row("?Browse", 0);
  c.close();
  EXPECT_EQ(closed.result(), (Outcome{2, "NL"}));
}

TEST_F(LandBrowseTest, OnTheDataServerALookupFindsTheRowsAsOnTheEmbeddedStore) {
  // The store is switched before seed(), so that the rows land on the server. Where that does not
  // succeed, the test ends here.
  if (!use_data_server()) return;
  seed({{"NL", "Nederland", 1, 6}, {"BE", "Belgie", 1, 17}});
  auto run = start("BrowseLand", BrowseLand, 4);
  Screen s = run.screen();
  s.select_row("?Browse", 1);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (Outcome{1, "NL"}));
}

TEST_F(LandBrowseTest, RightEightOnlyStopsAddingFromTheLookup) {
  seed({{"NL", "Nederland", 1, 6}});
  struct Case {
    int request;
    int level;
    bool can_add;
  };
  // Level 1 takes adding away under request 4. The other two cases show that neither the lookup
  // nor the level does so by itself.
  for (Case c : {Case{4, 1, false}, Case{4, 0, true}, Case{0, 1, true}}) {
    SCOPED_TRACE(::testing::Message() << "request " << c.request << ", level " << c.level);
    GLO::USERBEVOEGDHEID[8] = static_cast<std::uint8_t>(c.level);
    auto run = start("BrowseLand", BrowseLand, c.request);
    Screen s = run.screen();
    EXPECT_EQ(s.enabled("?Toevoegen"), c.can_add);
    // Insert is a second way to the form beside the button. Where adding is barred no form opens,
    // so the window on top is still the list and its caption is expected again.
    s.key("?Browse", rt::ui::plain(KeyCode::Insert));
    Screen now = run.screen();
    EXPECT_EQ(now.caption(), c.can_add ? "Nieuw land toevoegen" : s.caption());
    // The form has to go before the list can take the next button.
    if (c.can_add) now.press("?Annuleren");
    // Viewing and choosing stay.
    s.press("?Raadplegen");
    EXPECT_EQ(run.screen().caption(), "Land raadplegen");
    run.screen().press("?OK");
    if (c.request == 4) {
      s.press("?Selecteren");
      EXPECT_EQ(run.result(), (Outcome{1, "NL"}));
    } else {
      s.close();
      run.result();
    }
  }
}

TEST_F(LandBrowseTest, SortingByTheNameHeaderAndThePlaceAreKeptForTheNextTime) {
  // The mixed case is deliberate. By plain character values the capitals would come first, giving
  // Belgie, Oostenrijk, duitsland, nederland; the expected order ignores case.
  seed({{"NL", "nederland", 1, 6}, {"BE", "Belgie", 1, 17}, {"AT", "Oostenrijk", 1, 38}, {"DE", "duitsland", 1, 43}});
  auto run = start("BrowseLand", BrowseLand, 0);
  Screen s = run.screen();
  s.header_click("?Browse", 1);
  EXPECT_EQ(s.rows("?Browse"),
            (Rows{{"BE", "Belgie"}, {"DE", "duitsland"}, {"NL", "nederland"}, {"AT", "Oostenrijk"}}));
  // A second click on the same header turns the order round.
  s.header_click("?Browse", 1);
  const Rows descending{{"AT", "Oostenrijk"}, {"NL", "nederland"}, {"DE", "duitsland"}, {"BE", "Belgie"}};
  EXPECT_EQ(s.rows("?Browse"), descending);
  const rt::WindowPlacement moved{.x = 40, .y = 30, .width = 420, .height = 300};
  s.resize(moved);
  s.close();
  run.result();
  // The setting counts columns from 1 and marks descending with a minus: header index 1 becomes 2,
  // and the second click makes it -2.
  EXPECT_EQ(program_settings().get("Ovrim27\\BrowseLand", "SortHeader_1"), "-2");

  auto again = start("BrowseLand", BrowseLand, 0);
  Screen a = again.screen();
  // No header is clicked in this run, so the descending order can only come from what the first
  // run saved.
  EXPECT_EQ(a.rows("?Browse"), descending);
  EXPECT_EQ(a.list("?Browse").columns[1].sort, -1);
  EXPECT_EQ(a.snapshot()->placement, moved);  // and where the user left it
  a.close();
  again.result();
}

}  // namespace
}  // namespace ovcodes::testing
