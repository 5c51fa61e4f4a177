// A row of buttons above a form's tabs, and a list on a tab of rows that are no records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/kit/tests/kit_fixture.h"
#include "runtime/ui/window.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// Runs a form with a row of buttons above its tabs and a tab of lists whose rows come from hooks
// instead of a table. The form is built and run inside the driver's procedure, while the test
// works its screens from outside. The hooks write a line into one shared log as they run, so the
// tests can check both what the window shows and the order in which the hooks ran. A record "A1"
// has to be seeded before the form is started, because the form fetches it.
class KitFormRowsTest : public CodeTableTest {
protected:
  // `following`: the rows also lead a second list and offer a menu.
  testing::Run<Response> form(Request request, bool following = false) {
    return driver_->start("UpdateCode", [this, request, following] {
      using Kind = FormField::Kind;
      Tables t;
      FormDecl f;
      f.procedure = "UpdateCode";
      f.access = &t.access;
      f.relate = &t.relate;
      f.captions = {"Code raadplegen", "Nieuwe code toevoegen", "Code wijzigen"};
      // The hooks need the window to fill a list, but it does not exist yet while the form is
      // being declared. They share this slot by value and look into it only when they run;
      // before_show puts the window there.
      auto window = std::make_shared<Window*>(nullptr);
      FormRows rows{.name = "?Bestanden",
                    .columns = {{.header = "Naam", .width = 80}, {.header = "Grootte", .width = 30}}};
      rows.shown = [this, window] {
        calls_.add("shown");
        // The closing 1 selects the second row, "b.doc". That selection does not run the selected
        // hook: after the tab is chosen the log holds "shown" alone.
        fill_rows(**window, "?Bestanden",
                  {{.cells = {{.text = "a.pdf", .icon = 1}, {.text = "10"}}},
                   {.cells = {{.text = "b.doc", .icon = 2}, {.text = "20"}}}},
                  1);
      };
      rows.header = [this](int column) { calls_.add("header " + std::to_string(column)); };
      rows.opened = [this](int row) { calls_.add("opened " + std::to_string(row)); };
      // Cells number these icons from 1: 1 is the tick on "a.pdf", 2 the cross on "b.doc".
      rows.icons = {"Icons\\tick.ico", "Icons\\cross.ico"};
      // The second list follows the first's selected row.
      if (following) rows.selected = [this, window](int row) {
        calls_.add("selected " + std::to_string(row));
        // Each fill replaces what the list held, so going from row 0 to row 1 leaves "van b"
        // alone, not both lines.
        fill_rows(**window, "?Details", {{.cells = {{.text = row == 0 ? "van a" : "van b"}}}}, -1);
      };
      if (following) rows.menu = {{.text = "Verwijder", .chosen = [this](int row) { calls_.add("verwijder " + std::to_string(row)); },
                    .enabled = [](int row) { return row == 1; }},
                   {.text = "Kopieer", .chosen = [this](int row) { calls_.add("kopieer " + std::to_string(row)); }}};
      FormRows details{.name = "?Details", .columns = {{.header = "Detail", .width = 80}}};
      // The lists are copied into the tab here, so their hooks must be set before this line.
      f.tabs = {{"Algemeen", {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE}}},
                {.text = "Bestanden", .row_lists = {rows, details}}};
      f.top_buttons = {{.name = "?Notitie", .text = "Notitie", .tooltip = "Notitie bewerken",
                        .action = [this] { calls_.add("notitie"); }, .icon = "Icons\\note.ico", .changes_record = true},
                       {.name = "?Kaart", .text = "Kaart", .action = [this] { calls_.add("kaart"); }}};
      f.before_show = [window](Window& w) { *window = &w; };
      t.access.open();
      t.TST.CODE = "A1";
      t.access.fetch(t.TST.CodeKey);
      const Response r = run_form(f, recording_call(request, settings_.get(), calls_));
      t.access.close();
      return r;
    });
  }
  Calls calls_;
};

TEST_F(KitFormRowsTest, ButtonsAboveTheTabsActAndThoseThatChangeTheRecordWaitInAView) {
  seed({{"A1", "Appel", 7, 0}});
  for (Request request : {Request::Change, Request::View}) {
    auto run = form(request);
    Screen f = run.screen();
    // Above the tabs: declared before the sheet.
    EXPECT_LT(f.control("?Kaart").id, f.control("?CurrentTab").id);
    EXPECT_EQ(f.control("?Notitie").icon, "Icons\\note.ico");
    EXPECT_EQ(f.tooltip("?Notitie"), "Notitie bewerken");
    EXPECT_EQ(f.enabled("?Notitie"), request == Request::Change);
    if (request == Request::Change) f.press("?Notitie");
    f.press("?Kaart");
    f.press("?Annuleren");
    run.result();
  }
  // Change logs "notitie" and "kaart", View only "kaart", as its "?Notitie" is disabled.
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"notitie", "kaart", "kaart"}));
}

TEST_F(KitFormRowsTest, AListOfRowsIsFilledByItsHooksWhenItsTabIsChosenAndTellsWhatTheUserDoes) {
  seed({{"A1", "Appel", 7, 0}});
  auto run = form(Request::Change);
  Screen f = run.screen();
  EXPECT_TRUE(f.rows("?Bestanden").empty());
  f.choose_tab("?CurrentTab", "Algemeen");
  // Choosing the other tab leaves the list unfilled; its shown hook runs only once "Bestanden" is
  // chosen.
  EXPECT_TRUE(calls_.taken().empty());
  f.choose_tab("?CurrentTab", "Bestanden");
  EXPECT_EQ(f.rows("?Bestanden"), (std::vector<std::vector<std::string>>{{"a.pdf", "10"}, {"b.doc", "20"}}));
  EXPECT_EQ(f.selected("?Bestanden"), 1);
  EXPECT_EQ(f.list("?Bestanden").columns.at(1).header, "Grootte");
  f.header_click("?Bestanden", 1);
  f.open_row("?Bestanden", 0);
  // Columns and rows count from 0: "header 1" is "Grootte", "opened 0" is "a.pdf".
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"shown", "header 1", "opened 0"}));
  f.press("?Annuleren");
  run.result();
}

// Rows with a status icon each; a second list that follows the selected row; a menu on a row
// that selects it first and leaves a disabled item without effect.
TEST_F(KitFormRowsTest, RowsShowTheirIconsLeadAFollowingListAndOfferTheirMenu) {
  seed({{"A1", "Appel", 7, 0}});
  auto run = form(Request::Change, true);
  Screen f = run.screen();
  f.choose_tab("?CurrentTab", "Bestanden");
  const ListData shown = f.list("?Bestanden");
  EXPECT_EQ(shown.icons, (std::vector<std::string>{"Icons\\tick.ico", "Icons\\cross.ico"}));
  ASSERT_EQ(shown.rows.size(), 2U);
  EXPECT_EQ(shown.rows[0].cells[0].icon, 1);
  EXPECT_EQ(shown.rows[1].cells[0].icon, 2);

  f.select_row("?Bestanden", 0);
  EXPECT_EQ(f.rows("?Details"), (std::vector<std::vector<std::string>>{{"van a"}}));

  // The menu on row 1 selects it (the details follow) and does what is chosen.
  f.context_menu("?Bestanden", 1);
  run.screen().choose_item("Kopieer");
  EXPECT_EQ(f.selected("?Bestanden"), 1);
  EXPECT_EQ(f.rows("?Details"), (std::vector<std::vector<std::string>>{{"van b"}}));
  // On row 0 "Verwijder" is offered disabled; on row 1 it works.
  f.context_menu("?Bestanden", 0);
  // The refused choice leaves the menu open, so the next line picks "Kopieer" from the same menu;
  // that is why the log has one "selected 0" before "kopieer 0".
  EXPECT_THROW(run.screen().choose_item("Verwijder"), std::exception);
  run.screen().choose_item("Kopieer");
  f.context_menu("?Bestanden", 1);
  run.screen().choose_item("Verwijder");
  // Each menu call logs its selection before the chosen item, so the item acts on a row whose
  // details are already shown.
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"shown", "selected 0", "selected 1", "kopieer 1", "selected 0",
                                                      "kopieer 0", "selected 1", "verwijder 1"}));
  f.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace rt::ui::kit_testing
