// A declared list's further buttons (their states by the table and the rows, the keys that
// show and enable them, their mirror in the context menu), and a lookup that changes rows
// without a view button.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// The items of an open popup menu: text (without "&") to enabled.
std::map<std::string, bool> menu_items(const Screen& menu) {
  std::map<std::string, bool> out;
  for (const Control& c : menu.snapshot()->controls) {
    std::string text;
    for (char ch : c.text)
      if (ch != '&') text += ch;
    out[text] = c.enabled;
  }
  return out;
}

class KitListActionsTest : public CodeTableTest {
protected:
  // The code list with "Inlezen" (only on an empty table, Ctrl+I turns it over; it stores a
  // row) and "Uitvoer" (hidden until Ctrl+E, only with rows, mirrored in the context menu).
  testing::Run<Response> list(Request request) {
    return driver_->start("BrowseCode", [this, request] {
      Tables t;
      ListDecl d = code_list(t);
      d.expired = nullptr;
      d.actions = {
          {.name = "?Inlezen", .text = "Inlezen", .icon = "Icons\\inbox_download.ico",
           .action = [this] {
             calls_.add("inlezen");
             seed({{"Z", "Nieuw", 0, 0}});
           },
           .only_on_empty_table = true, .enable_key = ctrl(letter('i'))},
          {.name = "?Uitvoer", .text = "Uitvoer", .tooltip = "Alles uitvoeren",
           .action = [this] { calls_.add("uitvoer"); },
           .hidden = true, .needs_rows = true, .show_key = ctrl(letter('e')), .menu_text = "Uitvoer"},
      };
      return run_list(d, recording_call(request, settings_.get(), calls_));
    });
  }

  Calls calls_;
  std::uint8_t old_ = 0;
};

TEST_F(KitListActionsTest, FurtherButtonsFollowTheTableTheRowsTheirKeysAndTheContextMenu) {
  for (bool filled : {false, true}) {
    SCOPED_TRACE(filled);
    if (filled) seed({{"A", "Mango", 0, 0}});
    auto run = list(Request::Select);
    Screen s = run.screen();
    EXPECT_EQ(s.control("?Inlezen").icon, "Icons\\inbox_download.ico");
    EXPECT_EQ(s.tooltip("?Uitvoer"), "Alles uitvoeren");
    EXPECT_EQ(s.enabled("?Inlezen"), !filled);
    EXPECT_TRUE(s.hidden("?Uitvoer"));

    // Hidden, the mirror stays out of the menu.
    s.context_menu("?Browse");
    EXPECT_EQ(menu_items(run.screen()).count("Uitvoer"), 0u);
    run.screen().close();

    s.key("?Browse", ctrl(letter('e')));
    EXPECT_FALSE(s.hidden("?Uitvoer"));
    EXPECT_EQ(s.enabled("?Uitvoer"), filled);
    s.context_menu("?Browse");
    Screen menu = run.screen();
    EXPECT_EQ(menu_items(menu).at("Uitvoer"), filled);
    if (filled) {
      menu.choose_item("Uitvoer");
      EXPECT_EQ(calls_.taken(), std::vector<std::string>{"uitvoer"});
    } else {
      menu.close();
    }

    // Ctrl+I turns "Inlezen" over, each way; the key works from any control of the window.
    s.key("?Browse", ctrl(letter('i')));
    EXPECT_EQ(s.enabled("?Inlezen"), filled);
    s.key("?Locator1", ctrl(letter('i')));
    EXPECT_EQ(s.enabled("?Inlezen"), !filled);
    s.key("?Browse", ctrl(letter('i')));
    EXPECT_EQ(s.enabled("?Inlezen"), filled);
    s.key("?Browse", ctrl(letter('e')));
    EXPECT_TRUE(s.hidden("?Uitvoer"));
    s.close();
    run.result();
  }
}

// A further button named as one of the list's own controls would never be reached (the name
// finds the list's own): the list refuses to open, naming it.
TEST_F(KitListActionsTest, AFurtherButtonNamedAsTheListsOwnIsRefused) {
  for (const char* name : {"?Afdrukken", "?Wijzigen", "?Browse", "?Inlezen"}) {
    SCOPED_TRACE(name);
    auto run = driver_->start("BrowseCode", [this, name] {
      Tables t;
      ListDecl d = code_list(t);
      d.actions = {{.name = "?Inlezen", .text = "Inlezen", .action = [] {}},
                   {.name = name, .text = "Nog een", .action = [] {}, .needs_rows = true}};
      return run_list(d, recording_call(Request::None, settings_.get(), calls_));
    });
    try {
      run.result();
      ADD_FAILURE() << "the list opened";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), "BrowseCode: two controls of the list are named " + std::string(name));
    }
  }
}

// What the button stores shows at once, and the buttons that need rows follow the new rows.
TEST_F(KitListActionsTest, AFurtherButtonsRowsShowAtOnce) {
  auto run = list(Request::None);
  Screen s = run.screen();
  s.key("?Browse", ctrl(letter('e')));
  EXPECT_FALSE(s.enabled("?Uitvoer"));
  s.press("?Inlezen");
  EXPECT_EQ(calls_.taken(), std::vector<std::string>{"inlezen"});
  EXPECT_EQ(s.rows("?Browse"), (std::vector<std::vector<std::string>>{{"Z", "Nieuw"}}));
  EXPECT_EQ(s.focus(), "?Browse");
  EXPECT_TRUE(s.enabled("?Uitvoer"));
  s.close();
  run.result();
}

TEST_F(KitListActionsTest, ALookupThatChangesAndDeletesRowsWithoutAViewButton) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}});
  for (Request request : {Request::Select, Request::None}) {
    SCOPED_TRACE(static_cast<int>(request));
    auto run = driver_->start("BrowseCode", [this, request] {
      Tables t;
      ListDecl d = code_list(t);
      d.select_changes = true;
      d.view_button = false;
      return run_list(d, recording_call(request, settings_.get(), calls_));
    });
    Screen s = run.screen();
    EXPECT_TRUE(s.hidden("?Raadplegen"));
    s.select_row("?Browse", 1);
    s.press("?Wijzigen");
    s.press("?Verwijderen");
    s.key("?Browse", shift(KeyCode::Enter));  // would view the row
    EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"form 2", "form 3"}));
    s.context_menu("?Browse");
    EXPECT_EQ(menu_items(run.screen()).count("Raadplegen"), 0u);
    run.screen().close();
    s.close();
    run.result();
  }
}

// "Kopiëren": the form of a new row opens on the selected row's values but for the primary key
// and the fields the list leaves to the priming; a cancelled form adds nothing. The copy
// follows the insert button and needs a row; a button whose work is not there stays disabled.
TEST_F(KitListActionsTest, ACopyOpensTheNewRowsFormOnTheSelectedRowsValues) {
  seed({{"A", "Mango", 7, 0}, {"B", "Appel", 3, 0}});
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    auto run = driver_->start("BrowseCode", [this, refused] {
      Tables t;
      ListDecl d = code_list(t);
      d.expired = nullptr;
      d.button_rights = {{.button = ListButton::Insert, .right = 8, .shown_disabled = true}};
      d.actions = {
          {.name = "?Kopieren", .text = "Kopiëren", .action = [this, &t] { calls_.add("kopie " + t.TST.CODE.str()); },
           .menu_text = "Kopiëren", .copies_row = true, .copy_leaves = {&t.TST.GETAL}},
          {.name = "?Label", .text = "Label", .needs_rows = true, .allowed = [] { return false; }},
      };
      Call call = recording_call(Request::None, settings_.get(), calls_, refused);
      call.call = [this, &t](Procedure, Request r) {
        calls_.add("form " + std::to_string(static_cast<int>(r)));
        return UpdateCode(t, r, settings_.get());
      };
      return run_list(d, call);
    });
    Screen s = run.screen();
    EXPECT_FALSE(s.enabled("?Label"));
    EXPECT_EQ(s.enabled("?Kopieren"), !refused);
    if (refused) {
      s.close();
      run.result();
      continue;
    }
    s.select_row("?Browse", 0);
    s.press("?Kopieren");
    Screen form = run.screen();
    EXPECT_EQ(form.value("?TST:CODE").find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(form.value("?TST:NAAM"), "Mango");
    EXPECT_EQ(form.value("?TST:GETAL").find_first_not_of(' '), std::string::npos);
    form.press("?Annuleren");
    EXPECT_EQ(stored().size(), 2u);

    // From the context menu, as the button.
    s.context_menu("?Browse");
    run.screen().choose_item("Kopiëren");
    form = run.screen();
    form.type("?TST:CODE", "C");
    form.press("?OK");
    EXPECT_EQ(stored(), (std::vector<std::string>{"A|Mango|7|0", "B|Appel|3|0", "C|Mango|0|0"}));
    EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"kopie A", "form 1", "kopie A", "form 1"}));
    // An ordinary insert after it starts empty.
    s.press("?Toevoegen");
    EXPECT_EQ(run.screen().value("?TST:NAAM"), "");
    run.screen().press("?Annuleren");
    calls_.taken();
    s.close();
    run.result();
  }
}

// A button's work with the list at hand: it moves the list to the row it stored, off the page
// shown, and walks the rows as the list shows them (a header sort read backwards, the filter).
TEST_F(KitListActionsTest, AButtonMovesTheListToItsNewRowAndWalksTheRowsAsShown) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}, {"C", "Peer", 0, 0}, {"D", "Kers", 0, 0}, {"E", "Vijg", 0, 1}});
  std::vector<std::string> walked;
  auto run = driver_->start("BrowseCode", [this, &walked] {
    Tables t;
    ListDecl d = code_list(t);
    d.rows_shown = 2;
    d.actions = {{.name = "?Nieuw", .text = "Nieuw",
                  .with_list =
                      [this, &t](ListHandle& h) {
                        seed({{"X", "Druif", 0, 0}});
                        t.TST.CODE = "X";
                        EXPECT_EQ(t.access.try_fetch(t.TST.CodeKey), data::Status::Ok);
                        h.show_buffer_row();
                      }},
                 {.name = "?Alle", .text = "Alle",
                  .with_list =
                      [&walked, &t](ListHandle& h) {
                        h.each_row([&walked, &t](const Record& row) {
                          walked.emplace_back(rt::rtrim(row.field(t.TST.CODE.number()).get_text()));
                          return walked.size() < 4;
                        });
                      }}};
    return run_list(d, recording_call(Request::None, settings_.get(), calls_));
  });
  Screen s = run.screen();
  s.press("?Nieuw");
  const auto rows = s.rows("?Browse");
  ASSERT_GE(s.selected("?Browse"), 0);
  EXPECT_EQ(rows.at(static_cast<std::size_t>(s.selected("?Browse")))[1], "X");
  EXPECT_NE(rows.front()[1], "A") << "the page moved off the top";
  s.header_click("?Browse", 1);
  s.header_click("?Browse", 1);  // code, descending
  s.press("?Alle");
  EXPECT_EQ(walked, (std::vector<std::string>{"X", "D", "C", "B"}));
  walked.clear();
  s.check("?ToonVervallen", true);
  s.press("?Alle");
  EXPECT_EQ(walked, (std::vector<std::string>{"X", "E", "D", "C"}));
  s.close();
  run.result();
}

// The declared height is what the window shows and what a page reads.
TEST_F(KitListActionsTest, AListShowsTheRowsItDeclares) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}, {"C", "Peer", 0, 0}, {"D", "Kers", 0, 0}});
  for (const int shown : {3, 10}) {
    auto run = driver_->start("BrowseCode", [this, shown] {
      Tables t;
      ListDecl d = code_list(t);
      if (shown != 10) d.rows_shown = shown;
      return run_list(d, recording_call(Request::None, settings_.get(), calls_));
    });
    Screen s = run.screen();
    EXPECT_EQ(s.control("?Browse").lines, shown);
    EXPECT_EQ(s.rows("?Browse").size(), shown == 3 ? 3u : 4u);
    s.close();
    run.result();
  }
}

// A button that ends the window as a choice does: completed after its work, in a lookup too,
// where closing the window cancels; a check box that a key shows and hides.
TEST_F(KitListActionsTest, AButtonThatCompletesTheWindow) {
  seed({{"A", "Mango", 0, 0}});
  for (const bool pressed : {true, false}) {
    SCOPED_TRACE(pressed);
    auto run = driver_->start("BrowseCode", [this] {
      Tables t;
      ListDecl d = code_list(t);
      d.actions = {{.name = "?OK", .text = "OK", .action = [this] { calls_.add("ok"); }, .completes = true}};
      d.controls = {{.kind = ListControl::Kind::Check, .name = "?Oud", .text = "Oude rijen", .value = bind(old_),
                     .hidden = true, .show_key = ctrl(letter('u'))}};
      return run_list(d, recording_call(Request::Select, settings_.get(), calls_));
    });
    Screen s = run.screen();
    // A hidden further control comes and goes with its key.
    EXPECT_TRUE(s.hidden("?Oud"));
    s.key("?Browse", ctrl(letter('u')));
    EXPECT_FALSE(s.hidden("?Oud"));
    s.key("?Browse", ctrl(letter('u')));
    EXPECT_TRUE(s.hidden("?Oud"));
    if (pressed) s.press("?OK");
    else s.close();
    EXPECT_EQ(run.result(), pressed ? Response::Completed : Response::Cancelled);
    EXPECT_EQ(calls_.taken(), pressed ? std::vector<std::string>{"ok"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace rt::ui::kit_testing
