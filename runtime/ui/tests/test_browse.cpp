/*
 * Drives a browse window over a small code table through its screen, as a user would, and checks
 * what the list shows, what is stored and what the browse returns. A test seeds the table, starts
 * browse(), and works on the Screen it gets from run.screen(); forms, message boxes and menus that
 * open on top are fetched by calling run.screen() again, while the first Screen keeps standing for
 * the browse. Closing the window ends the run, after which run.result() gives the outcome. Sort
 * settings outlive a run, which some tests use by starting a second one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/code_table.h"

namespace rt::ui::fixture {
namespace {

using testing::DriverError;
using testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Code and name of each row on the page.
std::vector<std::string> codes(const Screen& s) {
  std::vector<std::string> out;
  // Cell 0 belongs to the icon column, so the code is cell 1 and the name cell 2.
  for (const auto& r : s.rows("?Browse")) out.push_back(r[1] + " " + r[2]);
  return out;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class BrowseTest : public CodeTableTest {};

// One session through all the maintenance actions. The steps build on each other: the row added
// first is still there at the end, and the row selected for viewing is the one deleted.
TEST_F(BrowseTest, MaintenanceAddsChangesViewsAndDeletesThroughTheForm) {
  // A seeded row holds code, name, number and expired flag, in the order in which stored() joins
  // them with "|".
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 0}});
  auto run = browse();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Codes");
  EXPECT_EQ(codes(s), (std::vector<std::string>{"A1 Appel", "B2 Bes"}));
  EXPECT_EQ(s.selected("?Browse"), 0);
  EXPECT_TRUE(s.enabled("?Wijzigen"));
  EXPECT_TRUE(s.enabled("?Verwijderen"));
  EXPECT_TRUE(s.enabled("?Afdrukken"));
  EXPECT_TRUE(s.hidden("?Selecteren"));

  // Stripes on the even rows of the colour columns only.
  ListData list = s.list("?Browse");
  // Rows count from 1 for the stripes, so rows[1] is the even one. Its icon cell stays plain.
  EXPECT_EQ(list.rows[0].cells[1].colours.background, no_colour);
  EXPECT_EQ(list.rows[1].cells[1].colours.background, stripe_colour);
  EXPECT_EQ(list.rows[1].cells[2].colours.background, 0xF7E8DB);
  EXPECT_EQ(list.rows[1].cells[0].colours.background, no_colour);

  s.press("?Toevoegen");
  Screen form = run.screen();
  EXPECT_EQ(form.caption(), "Nieuwe code toevoegen");
  form.type("?TST:CODE", "C3");
  form.type("?TST:NAAM", "Citroen");
  form.press("?OK");
  EXPECT_EQ(codes(s), (std::vector<std::string>{"A1 Appel", "B2 Bes", "C3 Citroen"}));
  EXPECT_EQ(s.selected("?Browse"), 2);  // on the saved row

  s.select_row("?Browse", 0);
  s.press("?Wijzigen");
  form = run.screen();
  EXPECT_EQ(form.caption(), "Code wijzigen");
  EXPECT_EQ(form.value("?TST:NAAM"), "Appel");
  form.type("?TST:NAAM", "Ananas");
  form.press("?OK");
  EXPECT_EQ(codes(s)[0], "A1 Ananas");
  EXPECT_EQ(s.selected("?Browse"), 0);

  s.select_row("?Browse", 1);
  s.press("?Raadplegen");
  form = run.screen();
  EXPECT_EQ(form.caption(), "Code raadplegen");
  EXPECT_TRUE(form.read_only("?TST:CODE"));
  EXPECT_TRUE(form.read_only("?TST:NAAM"));
  // The driver refuses to type into a read-only entry by throwing, so the name stays "Appel"-like
  // in neither row: nothing reaches the form.
  EXPECT_THROW(form.type("?TST:NAAM", "Braam"), DriverError);
  form.press("?OK");
  EXPECT_FALSE(form.open());

  // No comes first, so that B2 must survive it and still be selected for the second round. Had No
  // deleted as well, Yes would have taken another row and the list below would be one short.
  for (MessageAnswer a : {MessageAnswer::No, MessageAnswer::Yes}) {
    s.press("?Verwijderen");
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), "Bevestig verwijderen");
    EXPECT_EQ(box.message().text, "Weet u zeker dat u het geselecteerde record wilt verwijderen?");
    box.answer(a);
  }
  EXPECT_EQ(codes(s), (std::vector<std::string>{"A1 Ananas", "C3 Citroen"}));
  // The form typed just a code and a name for C3, so its number and flag are stored as 0.
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Ananas|1|0", "C3|Citroen|0|0"}));

  s.close();
  // The response tells how the window was left, not whether records were changed.
  EXPECT_EQ(run.result().response, Response::Cancelled);
}

// Each shortcut must open the same form as its button, recognised by its caption.
TEST_F(BrowseTest, KeysDoubleClickAndContextMenuDoWhatTheButtonsDo) {
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 0}});
  auto run = browse();
  Screen s = run.screen();
  struct Case {
    Keystroke key;
    const char* caption;
  };
  for (Case c : {Case{plain(KeyCode::Insert), "Nieuwe code toevoegen"}, Case{ctrl(KeyCode::Enter), "Code wijzigen"},
                 Case{shift(KeyCode::Enter), "Code raadplegen"}}) {
    s.key("?Browse", c.key);
    Screen form = run.screen();
    EXPECT_EQ(form.caption(), c.caption);
    form.key(plain(KeyCode::Escape));  // nothing typed: closes without asking
    EXPECT_FALSE(form.open());
  }
  s.key("?Browse", plain(KeyCode::Delete));
  // Answering No keeps both rows, so row 1 below is still B2.
  run.screen().answer(MessageAnswer::No);

  s.open_row("?Browse", 1);
  Screen form = run.screen();
  EXPECT_EQ(form.caption(), "Code wijzigen");
  EXPECT_EQ(form.value("?TST:CODE"), "B2");
  form.press("?Annuleren");

  s.context_menu("?Browse");
  Screen menu = run.screen();
  EXPECT_EQ(menu.items(),
            (std::vector<std::string>{"&Toevoegen", "&Wijzigen", "&Verwijderen", "&Raadplegen", "Afdrukken"}));
  menu.choose_item("Afdrukken");
  s.key("?Browse", plain(KeyCode::F5));
  s.context_menu("?Browse");
  run.screen().choose_item("&Raadplegen");
  EXPECT_EQ(run.screen().caption(), "Code raadplegen");
  run.screen().close();

  s.close();
  // One print came from the context menu and one from F5.
  EXPECT_EQ(run.result().prints, 2);
}

// Without a row there is nothing to change, delete, view or print, and the print key has to follow
// its button.
TEST_F(BrowseTest, AnEmptyTableLeavesOnlyInsertToDo) {
  auto run = browse();
  Screen s = run.screen();
  EXPECT_TRUE(s.rows("?Browse").empty());
  for (const char* b : {"?Wijzigen", "?Verwijderen", "?Raadplegen", "?Afdrukken"}) EXPECT_FALSE(s.enabled(b)) << b;
  EXPECT_TRUE(s.enabled("?Toevoegen"));
  s.key("?Browse", plain(KeyCode::F5));  // the print key does nothing
  s.close();
  EXPECT_EQ(run.result().prints, 0);
}

TEST_F(BrowseTest, ALookupSelectsARowAndClosingItLeavesTheBufferAlone) {
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 0}});
  auto run = browse(Request::Select, /*insert_refused=*/true);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Selecteer een code");
  EXPECT_EQ(s.snapshot()->icon, "Icons\\magnifier.ico");
  EXPECT_FALSE(s.hidden("?Selecteren"));
  EXPECT_TRUE(s.hidden("?Afdrukken"));
  for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen"}) EXPECT_FALSE(s.enabled(b)) << b;
  s.key("?Browse", plain(KeyCode::Insert));  // refused right: the key does nothing either
  // run.screen() still gives the browse, which shows that no form opened on top of it.
  EXPECT_EQ(run.screen().caption(), "Selecteer een code");
  s.context_menu("?Browse");
  EXPECT_EQ(run.screen().items(), (std::vector<std::string>{"&Raadplegen", "&Selecten"}));
  run.screen().close();

  s.select_row("?Browse", 1);
  s.press("?Selecteren");
  BrowseOutcome chosen = run.result();
  EXPECT_EQ(chosen.response, Response::Completed);
  EXPECT_EQ(chosen.code, "B2");

  // Closed with the close box: cancelled, and the caller's buffer is as it was.
  auto lookup = driver_->start("BrowseCode", [this] {
    Tables t;
    t.TST.CODE = "ZZ";
    return BrowseCode(t, Request::Select, settings_.get());
  });
  Screen l = lookup.screen();
  l.open_row("?Browse", 0);  // in a lookup a double click selects
  EXPECT_EQ(lookup.result().code, "A1");
  auto closed = driver_->start("BrowseCode", [this] {
    Tables t;
    t.TST.CODE = "ZZ";
    return BrowseCode(t, Request::Select, settings_.get());
  });
  // Selecting a row is not choosing it: the close that follows must still return "ZZ", not "A1".
  closed.screen().select_row("?Browse", 0);
  closed.screen().close();
  BrowseOutcome cancelled = closed.result();
  EXPECT_EQ(cancelled.response, Response::Cancelled);
  EXPECT_EQ(cancelled.code, "ZZ");
}

TEST_F(BrowseTest, AViewOnlyBrowseNeverOpensTheForm) {
  seed({{"A1", "Appel", 1, 0}});
  auto run = browse(Request::View);
  Screen s = run.screen();
  s.press("?Raadplegen");
  s.open_row("?Browse", 0);
  // Neither the button nor the double click has put a form on top, so the caption is still the
  // browse's.
  EXPECT_EQ(run.screen().caption(), "Codes");
  s.close();
  EXPECT_EQ(stored(), std::vector<std::string>{"A1|Appel|1|0"});
}

TEST_F(BrowseTest, HeaderSortIsKeptPerUserAndTabsAndShiftClickDropIt) {
  // "Appel" and "appel" are equal without regard to case, so their order shows how ties fall: by
  // code, B2 before D4.
  seed({{"A1", "Peer", 1, 0}, {"B2", "Appel", 2, 0}, {"C3", "Mango", 3, 0}, {"D4", "appel", 4, 0}});
  auto run = browse();
  Screen s = run.screen();
  s.header_click("?Browse", 2);  // Naam, case-insensitive
  EXPECT_EQ(codes(s), (std::vector<std::string>{"B2 Appel", "D4 appel", "C3 Mango", "A1 Peer"}));
  s.header_click("?Browse", 2);  // again: reversed
  // Ties are reversed too: the whole order is read backwards, so D4 now comes before B2.
  EXPECT_EQ(codes(s), (std::vector<std::string>{"A1 Peer", "C3 Mango", "D4 appel", "B2 Appel"}));
  // The sign is the direction and the size is the column's rank in the sort: -1 is the first sort
  // column, descending.
  EXPECT_EQ(s.list("?Browse").columns[2].sort, -1);
  s.header_click("?Browse", 0);  // the icon column sorts nothing
  EXPECT_EQ(s.list("?Browse").columns[2].sort, -1);
  s.close();
  run.result();
  // Columns are saved counting from 1, with a minus for descending: index 2 becomes "-3".
  EXPECT_EQ(settings_->get("BrowseCode", "SortHeader_1"), "-3");

  run = browse();
  Screen again = run.screen();
  EXPECT_EQ(codes(again), (std::vector<std::string>{"A1 Peer", "C3 Mango", "D4 appel", "B2 Appel"}));
  // A further column within the same key order, and reversed, where no key has that order.
  again.header_click("?Browse", 2);
  // Ctrl adds the code as second sort column behind the name instead of replacing it.
  again.header_click("?Browse", 1, modifier::Ctrl);
  EXPECT_EQ(again.list("?Browse").columns[1].sort, 2);
  EXPECT_EQ(codes(again), (std::vector<std::string>{"B2 Appel", "D4 appel", "C3 Mango", "A1 Peer"}));
  again.header_click("?Browse", 1, modifier::Ctrl);
  EXPECT_EQ(again.list("?Browse").columns[1].sort, -2);
  // Just the tie turns round: the names still ascend, and within "appel" the codes now descend.
  EXPECT_EQ(codes(again), (std::vector<std::string>{"D4 appel", "B2 Appel", "C3 Mango", "A1 Peer"}));
  // The locator follows the sort column.
  again.type("?LocatorCode", "m");
  EXPECT_EQ(again.rows("?Browse")[static_cast<std::size_t>(again.selected("?Browse"))][1], "C3");

  // Shift drops the header sort whichever column is clicked, and the tab's own order by code
  // returns.
  again.header_click("?Browse", 1, modifier::Shift);
  EXPECT_EQ(codes(again), (std::vector<std::string>{"A1 Peer", "B2 Appel", "C3 Mango", "D4 appel"}));
  again.header_click("?Browse", 2);
  again.choose_tab("?CurrentTab", "Naam");  // another sort order clears the header sort
  EXPECT_EQ(again.list("?Browse").columns[2].sort, 0);
  EXPECT_EQ(codes(again), (std::vector<std::string>{"B2 Appel", "D4 appel", "C3 Mango", "A1 Peer"}));
  again.close();
  run.result();
  // The tab change had cleared the sort, so an empty setting replaces the earlier "-3".
  EXPECT_EQ(settings_->get("BrowseCode", "SortHeader_1"), "");
}

// A header sort re-reads the list around the row the user had selected, which stays selected;
// the locator's text, looked up in the old order, goes.
TEST_F(BrowseTest, AHeaderSortKeepsTheSelectedRowAndClearsTheLocator) {
  seed({{"A1", "Peer", 1, 0}, {"B2", "Appel", 2, 0}, {"C3", "Mango", 3, 0}, {"D4", "Kiwi", 4, 0},
        {"E5", "Bes", 5, 0}, {"F6", "Druif", 6, 0}});
  auto run = browse();
  Screen s = run.screen();
  // With six rows and a page of three, the page contents depend on where the re-read starts.
  s.resize_list("?Browse", 3);
  // Reads the list afresh on each call, since a sort replaces the page and may move the selection.
  auto selected = [&] { return s.rows("?Browse")[static_cast<std::size_t>(s.selected("?Browse"))][1]; };
  s.type("?LocatorCode", "d");
  ASSERT_EQ(selected(), "D4");
  struct Step {
    int column;
    std::uint8_t modifiers;
    std::vector<std::string> page;
  };
  // By name the rows run Appel, Bes, Druif, Kiwi, Mango, Peer. From Kiwi upwards that gives Kiwi,
  // Mango, Peer; reversed, Kiwi, Druif, Bes. Adding the number changes nothing because no names
  // are equal. Shift returns to code order from D4. Each step starts from the sort the previous
  // one left.
  for (const Step& step : {Step{2, modifier::None, {"D4 Kiwi", "C3 Mango", "A1 Peer"}},
                           Step{2, modifier::None, {"D4 Kiwi", "F6 Druif", "E5 Bes"}},
                           Step{3, modifier::Ctrl, {"D4 Kiwi", "F6 Druif", "E5 Bes"}},
                           Step{0, modifier::Shift, {"D4 Kiwi", "E5 Bes", "F6 Druif"}}}) {
    s.header_click("?Browse", step.column, step.modifiers);
    EXPECT_EQ(selected(), "D4") << step.column;
    EXPECT_EQ(codes(s), step.page) << step.column;
    EXPECT_EQ(s.value("?LocatorCode"), "") << step.column;
  }
  s.close();
  run.result();
}

// The scroll bar shows whether the page holds the list's first or last row, whichever way the
// page was read (a full page is no proof of more rows past it), and where the page stands
// among the list's rows as it moves.
TEST_F(BrowseTest, ThePageKnowsWhetherItHoldsTheFirstOrTheLastRow) {
  // The last digit is the row's place, which the checks below calculate with: a page starting at
  // A04 has '4' - '1' = 3 rows before it. This works for single digits, so at most nine rows.
  seed({{"A01", "a", 0, 0}, {"A02", "a", 0, 0}, {"A03", "a", 0, 0}, {"A04", "a", 0, 0}, {"A05", "a", 0, 0},
        {"A06", "a", 0, 0}, {"A07", "a", 0, 0}, {"A08", "a", 0, 0}, {"A09", "a", 0, 0}});
  auto run = browse();
  Screen s = run.screen();
  // Makes an action that scrolls n times. The kind and count are captured by value because the
  // action runs after this call has returned; the screen is captured by reference and outlives the
  // steps.
  auto times = [&](EventKind how, int n) {
    return [&s, how, n] {
      for (int i = 0; i < n; ++i) s.scroll("?Browse", how);
    };
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* first;
    bool at_top, at_bottom;
  };
  // The order matters, as each step starts from the page and selection the previous one left. With
  // rows A01 to A03 shown and the first selected, three rows down move the selection twice and
  // then the page once, to A02; five more bring the page to A07.
  const Step steps[] = {
      {"resized", [&] { s.resize_list("?Browse", 3); }, "A01", true, false},
      {"sorted", [&] { s.header_click("?Browse", 1); }, "A01", true, false},
      {"page down", times(EventKind::PageDown, 1), "A04", false, false},
      {"page down to the end", times(EventKind::PageDown, 1), "A07", false, true},
      {"page up", times(EventKind::PageUp, 1), "A04", false, false},
      {"page up to the start", times(EventKind::PageUp, 1), "A01", true, false},
      {"row down past the page", times(EventKind::ScrollDown, 3), "A02", false, false},
      {"row down to the end", times(EventKind::ScrollDown, 5), "A07", false, true},
      {"row up to the start", times(EventKind::ScrollUp, 8), "A01", true, false},
      {"bottom", times(EventKind::ScrollBottom, 1), "A07", false, true},
      {"resized at the bottom", [&] { s.resize_list("?Browse", 4); }, "A06", false, true},
      {"top", times(EventKind::ScrollTop, 1), "A01", true, false},
      {"resized at the top", [&] { s.resize_list("?Browse", 3); }, "A01", true, false},
      {"all rows fit", [&] { s.resize_list("?Browse", 9); }, "A01", true, true},
  };
  for (const Step& step : steps) {
    step.act();
    const ListData list = s.list("?Browse");
    // Stops here on an empty list, because front() below needs a row.
    ASSERT_FALSE(list.rows.empty()) << step.what;
    EXPECT_EQ(list.rows.front().cells[1].text, step.first) << step.what;
    // Every row keeps its cells, those the page kept from before as well as those it read.
    for (std::size_t k = 1; k < list.rows.size(); ++k)
      EXPECT_EQ(list.rows[k].cells[1].text, "A0" + std::to_string(step.first[2] - '0' + static_cast<int>(k)))
          << step.what << ", row " << k;
    EXPECT_EQ(list.at_top, step.at_top) << step.what;
    EXPECT_EQ(list.at_bottom, step.at_bottom) << step.what;
    // The scroll bar's handle: the rows before the page, of the nine.
    EXPECT_EQ(list.rows_before, step.first[2] - '1') << step.what;
    EXPECT_EQ(list.rows_total, 9) << step.what;
  }
  s.close();
  run.result();
}

// Getal is in no key: the list sorts by the field itself, pages through equal values both
// ways, and keeps the sort for the next time.
TEST_F(BrowseTest, AColumnThatNoKeyHoldsSortsPagesAndIsKept) {
  // The numbers repeat on purpose: two rows have 1 and three have 2, so paging has to cross groups
  // of equal values.
  seed({{"A1", "Peer", 2, 0}, {"B2", "appel", 1, 0}, {"C3", "Mango", 2, 0}, {"D4", "Appel", 1, 0},
        {"E5", "kiwi", 3, 0}, {"F6", "Bes", 2, 0}});
  auto run = browse();
  Screen s = run.screen();
  s.header_click("?Browse", 3);
  EXPECT_EQ(codes(s), (std::vector<std::string>{"B2 appel", "D4 Appel", "A1 Peer", "C3 Mango", "F6 Bes", "E5 kiwi"}));
  s.header_click("?Browse", 3);  // descending; equal numbers still by row
  EXPECT_EQ(codes(s), (std::vector<std::string>{"E5 kiwi", "A1 Peer", "C3 Mango", "F6 Bes", "B2 appel", "D4 Appel"}));
  s.header_click("?Browse", 2, modifier::Ctrl);  // then by name, without regard to case
  // Within number 2 the names give Bes, Mango, Peer. B2 and D4 have equal names as well, so they
  // stay in row order.
  EXPECT_EQ(codes(s), (std::vector<std::string>{"E5 kiwi", "F6 Bes", "C3 Mango", "A1 Peer", "B2 appel", "D4 Appel"}));
  s.close();
  run.result();
  // The sort columns are listed by rank: index 3 descending as -4, then index 2 ascending as 3.
  EXPECT_EQ(settings_->get("BrowseCode", "SortHeader_1"), "-4,3");

  run = browse();
  Screen again = run.screen();
  EXPECT_EQ(again.list("?Browse").columns[3].sort, -1);
  EXPECT_EQ(again.list("?Browse").columns[2].sort, 2);
  again.resize_list("?Browse", 4);
  EXPECT_EQ(codes(again), (std::vector<std::string>{"E5 kiwi", "F6 Bes", "C3 Mango", "A1 Peer"}));
  again.scroll("?Browse", EventKind::PageDown);
  // Just two rows follow the first page, so the last page is filled up with two already seen.
  EXPECT_EQ(codes(again), (std::vector<std::string>{"C3 Mango", "A1 Peer", "B2 appel", "D4 Appel"}));
  again.scroll("?Browse", EventKind::ScrollTop);
  // From the first row, three moves reach the fourth and last row of the page; the next one shifts
  // the page.
  again.scroll("?Browse", EventKind::ScrollDown);
  again.scroll("?Browse", EventKind::ScrollDown);
  again.scroll("?Browse", EventKind::ScrollDown);
  again.scroll("?Browse", EventKind::ScrollDown);  // one row on, past the page
  EXPECT_EQ(codes(again), (std::vector<std::string>{"F6 Bes", "C3 Mango", "A1 Peer", "B2 appel"}));
  again.scroll("?Browse", EventKind::PageUp);
  // One row lies before the page, so a page up moves it by that one row.
  EXPECT_EQ(codes(again), (std::vector<std::string>{"E5 kiwi", "F6 Bes", "C3 Mango", "A1 Peer"}));
  // The locator follows the first sort column.
  again.type("?LocatorCode", "1");
  // The numbers descend, so the first row at or past 1 is the first of those with 1, which is B2.
  EXPECT_EQ(again.rows("?Browse")[static_cast<std::size_t>(again.selected("?Browse"))][1], "B2");
  again.close();
  run.result();
}

TEST_F(BrowseTest, TheLocatorFindsTheFirstRowAtOrPastWhatIsTypedWithoutRegardToCase) {
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 0}, {"C3", "Citroen", 3, 0}});
  auto run = browse();
  Screen s = run.screen();
  struct Case {
    const char* typed;
    const char* selected;
  };
  // "b" finds B2 despite its case; "B3" is no code, so the next one, C3, is taken; an empty text
  // goes to the first row; and "z", past every code, lands on the last.
  for (Case c : {Case{"b", "B2"}, Case{"B3", "C3"}, Case{"", "A1"}, Case{"z", "C3"}}) {
    s.type("?LocatorCode", c.typed);
    auto rows = s.rows("?Browse");
    ASSERT_GE(s.selected("?Browse"), 0);
    EXPECT_EQ(rows[static_cast<std::size_t>(s.selected("?Browse"))][1], c.selected) << c.typed;
  }
  s.choose_tab("?CurrentTab", "Naam");
  s.type("?LocatorNaam", "CI");
  EXPECT_EQ(s.rows("?Browse")[static_cast<std::size_t>(s.selected("?Browse"))][2], "Citroen");
  s.close();
  run.result();
}

TEST_F(BrowseTest, ExpiredRowsAppearWithTheirIconOnlyWhenAsked) {
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 1}});
  auto run = browse();
  Screen s = run.screen();
  EXPECT_EQ(codes(s), std::vector<std::string>{"A1 Appel"});
  s.check("?ToonVervallen", true);
  ListData list = s.list("?Browse");
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.icons, std::vector<std::string>{"Icons\\cross.ico"});
  // Icon 0 is none; 1 is the first entry of the list's icon table, here the cross.
  EXPECT_EQ(list.rows[0].cells[0].icon, 0);
  EXPECT_EQ(list.rows[1].cells[0].icon, 1);
  EXPECT_EQ(list.rows[1].cells[0].tooltip, "Vervallen");
  s.close();
  run.result();
}

TEST_F(BrowseTest, AListOverAHundredThousandRowsReadsOnlyPages) {
  constexpr int total = 100000;
  {
    Tables t;
    ASSERT_EQ(t.access.open(), Severity::Benign);
    Transaction tx({&t.access});
    ASSERT_EQ(tx.status(), data::Status::Ok);
    for (int i = 1; i <= total; ++i) {
      char code[16];
      // Padding to six digits makes the order of the texts equal to that of the numbers, which the
      // expected codes below rely on.
      std::snprintf(code, sizeof code, "%06d", i);
      t.TST.clear();
      t.TST.CODE = code;
      t.TST.NAAM = "Rij";
      data::RowId id = 0;
      ASSERT_EQ(t.access.table_store()->insert(t.TST, id), data::Status::Ok);
    }
    ASSERT_EQ(tx.commit(), data::Status::Ok);
    t.access.close();
  }
  store_->reset();

  auto run = browse();
  Screen s = run.screen();
  auto first = [&] { return s.rows("?Browse").front()[1]; };
  EXPECT_EQ(s.rows("?Browse").size(), 10u);
  EXPECT_EQ(first(), "000001");
  s.scroll("?Browse", EventKind::PageDown);
  s.scroll("?Browse", EventKind::PageDown);
  // Two pages of ten rows past 000001.
  EXPECT_EQ(first(), "000021");
  s.scroll("?Browse", EventKind::PageUp);
  EXPECT_EQ(first(), "000011");
  s.scroll("?Browse", EventKind::ScrollBottom);
  EXPECT_EQ(s.rows("?Browse").back()[1], "100000");
  EXPECT_EQ(s.selected("?Browse"), 9);
  s.scroll("?Browse", EventKind::ScrollDown);  // at the end: nothing moves
  EXPECT_EQ(s.rows("?Browse").back()[1], "100000");
  EXPECT_TRUE(s.list("?Browse").at_bottom);
  // Moves the selection from the last row to the one above it; the page itself stays.
  s.scroll("?Browse", EventKind::ScrollUp);
  EXPECT_EQ(s.selected("?Browse"), 8);
  s.type("?LocatorCode", "05");
  // "05" sorts after "049999" and before "050000", so the latter is the first row at or past it.
  EXPECT_EQ(s.rows("?Browse")[static_cast<std::size_t>(s.selected("?Browse"))][1], "050000");
  s.header_click("?Browse", 1);  // the code column again: descending, read backwards
  s.header_click("?Browse", 1);
  EXPECT_EQ(first(), "050000");  // the selected row stays where the user is
  s.scroll("?Browse", EventKind::PageDown);
  // Descending, the next page starts ten codes lower: 50000 - 10 = 49990.
  EXPECT_EQ(first(), "049990");
  s.close();
  run.result();
  // Ten reads of about a page each; a list that read the table would have read 100,000 rows.
  EXPECT_LT(store_->rows_read(), 200) << store_->rows_read();
}

TEST_F(BrowseTest, ScrollingRowByRowKeepsTheStripesOnEvenRows) {
  seed({{"A1", "a", 0, 0}, {"A2", "b", 0, 0}, {"A3", "c", 0, 0}, {"A4", "d", 0, 0}});
  auto run = browse();
  Screen s = run.screen();
  s.resize_list("?Browse", 3);
  ASSERT_EQ(s.rows("?Browse").size(), 3u);
  // The first two moves take the selection down the page of three, and the third shifts the page
  // by one row.
  for (int i = 0; i < 3; ++i) s.scroll("?Browse", EventKind::ScrollDown);
  EXPECT_EQ(codes(s), (std::vector<std::string>{"A2 b", "A3 c", "A4 d"}));
  EXPECT_EQ(s.selected("?Browse"), 2);
  // Stripes go by the place on the page: A2 was striped as second row and is now plain as the
  // first, while A3 has taken over the stripe.
  ListData list = s.list("?Browse");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(list.rows[static_cast<std::size_t>(i)].cells[1].colours.background,
              i == 1 ? stripe_colour : no_colour);
  s.close();
  run.result();
}

}  // namespace
}  // namespace rt::ui::fixture
