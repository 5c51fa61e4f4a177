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

class KitFormRowsTest : public CodeTableTest {
protected:
  testing::Run<Response> form(Request request) {
    return driver_->start("UpdateCode", [this, request] {
      using Kind = FormField::Kind;
      Tables t;
      FormDecl f;
      f.procedure = "UpdateCode";
      f.access = &t.access;
      f.relate = &t.relate;
      f.captions = {"Code raadplegen", "Nieuwe code toevoegen", "Code wijzigen"};
      auto window = std::make_shared<Window*>(nullptr);
      FormRows rows{.name = "?Bestanden",
                    .columns = {{.header = "Naam", .width = 80}, {.header = "Grootte", .width = 30}}};
      rows.shown = [this, window] {
        calls_.add("shown");
        fill_rows(**window, "?Bestanden",
                  {{.cells = {{.text = "a.pdf"}, {.text = "10"}}}, {.cells = {{.text = "b.doc"}, {.text = "20"}}}}, 1);
      };
      rows.header = [this](int column) { calls_.add("header " + std::to_string(column)); };
      rows.opened = [this](int row) { calls_.add("opened " + std::to_string(row)); };
      f.tabs = {{"Algemeen", {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE}}},
                {.text = "Bestanden", .row_lists = {rows}}};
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
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"notitie", "kaart", "kaart"}));
}

TEST_F(KitFormRowsTest, AListOfRowsIsFilledByItsHooksWhenItsTabIsChosenAndTellsWhatTheUserDoes) {
  seed({{"A1", "Appel", 7, 0}});
  auto run = form(Request::Change);
  Screen f = run.screen();
  EXPECT_TRUE(f.rows("?Bestanden").empty());
  f.choose_tab("?CurrentTab", "Algemeen");
  EXPECT_TRUE(calls_.taken().empty());
  f.choose_tab("?CurrentTab", "Bestanden");
  EXPECT_EQ(f.rows("?Bestanden"), (std::vector<std::vector<std::string>>{{"a.pdf", "10"}, {"b.doc", "20"}}));
  EXPECT_EQ(f.selected("?Bestanden"), 1);
  EXPECT_EQ(f.list("?Bestanden").columns.at(1).header, "Grootte");
  f.header_click("?Bestanden", 1);
  f.open_row("?Bestanden", 0);
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"shown", "header 1", "opened 0"}));
  f.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace rt::ui::kit_testing
