// The declared list: what each request shows and answers, the procedures it calls, its sort
// orders and header sort, and the rows with a Vervallen flag.
#include <gtest/gtest.h>

#include "runtime/core/settings_store.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

class KitListTest : public CodeTableTest {
protected:
  testing::Run<std::pair<Response, std::string>> list(Request request, bool refused = false) {
    return driver_->start("BrowseCode", [this, request, refused] {
      Tables t;
      const Response r = run_list(code_list(t), recording_call(request, settings_.get(), calls_, refused));
      return std::pair{r, t.TST.CODE.str()};
    });
  }

  Calls calls_;
};

TEST_F(KitListTest, EachRequestShowsItsButtonsAndCaption) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}});
  struct Case {
    Request request;
    bool refused;
    const char* caption;
    bool select_shown, print_shown, insert_enabled;
  };
  for (const Case& c : {Case{Request::None, false, "Codes", false, true, true},
                        Case{Request::Select, false, "Selecteer een code", true, false, true},
                        Case{Request::Select, true, "Selecteer een code", true, false, false},
                        Case{Request::View, false, "Codes", false, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.request) * 10 + c.refused);
    auto run = list(c.request, c.refused);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), c.caption);
    EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "A", "Mango"}, {"", "B", "Appel"}}));
    EXPECT_EQ(!s.hidden("?Selecteren"), c.select_shown);
    EXPECT_EQ(!s.hidden("?Afdrukken"), c.print_shown);
    EXPECT_EQ(s.enabled("?Toevoegen"), c.insert_enabled);
    if (c.request == Request::View) {
      // Only shown: no button and no double click reaches the form.
      for (const char* b : {"?Wijzigen", "?Verwijderen"}) EXPECT_FALSE(s.enabled(b)) << b;
      s.press("?Raadplegen");
      s.open_row("?Browse", 0);
      EXPECT_EQ(calls_.taken(), std::vector<std::string>{});
    }
    s.close();
    EXPECT_EQ(run.result().first, Response::Cancelled);
  }
}

TEST_F(KitListTest, ButtonsCallTheFormWithTheirRequestAndALookupAnswersTheChosenRow) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}});
  auto run = list(Request::None);
  Screen s = run.screen();
  s.press("?Toevoegen");
  s.select_row("?Browse", 1);
  s.press("?Wijzigen");
  s.press("?Raadplegen");
  s.press("?Afdrukken");
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"form 1", "form 2", "form 6", "print 0"}));
  s.close();
  run.result();

  auto lookup = list(Request::Select);
  Screen l = lookup.screen();
  EXPECT_FALSE(l.enabled("?Wijzigen"));
  EXPECT_FALSE(l.enabled("?Verwijderen"));
  l.select_row("?Browse", 1);
  l.press("?Selecteren");
  EXPECT_EQ(lookup.result(), (std::pair{Response::Completed, std::string("B")}));
}

// A row stored while the print options window is open shows after it closes only where the
// list reads its rows again.
TEST_F(KitListTest, AfterPrintingTheRowsAreReadAgainWhereDeclared) {
  seed({{"A", "Mango", 0, 0}});
  for (bool reread : {false, true}) {
    SCOPED_TRACE(reread);
    auto run = driver_->start("BrowseCode", [this, reread] {
      Tables t;
      ListDecl d = code_list(t);
      d.reread_after_print = reread;
      Call call = recording_call(Request::None, settings_.get(), calls_);
      call.call = [this, reread](Procedure, Request) {
        seed({{reread ? "B" : "C", "Appel", 0, 0}});
        return Response::Completed;
      };
      return run_list(d, call);
    });
    Screen s = run.screen();
    const std::size_t before = s.rows("?Browse").size();
    s.press("?Afdrukken");
    EXPECT_EQ(s.rows("?Browse").size(), before + (reread ? 1 : 0));
    s.close();
    run.result();
  }
}

// A refused print right leaves the print button disabled (or hidden) whatever the rows, and
// its key and menu item do nothing; granted, the print options window finds the selected row
// in the buffers where the list asks for it.
TEST_F(KitListTest, APrintRightGuardsThePrintButtonAndPrintingStartsFromTheSelectedRow) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}, {"C", "Peer", 0, 0}});
  const struct {
    bool refused, shown_disabled, selected;
  } cases[] = {{true, true, false}, {true, false, false}, {false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.refused << c.shown_disabled << c.selected);
    auto run = driver_->start("BrowseCode", [this, c] {
      Tables t;
      ListDecl d = code_list(t);
      d.button_rights = {{.button = ListButton::Print, .right = 52, .shown_disabled = c.shown_disabled}};
      d.print_selected = c.selected;
      d.print_key = plain(KeyCode::F5);
      Call call = recording_call(Request::None, settings_.get(), calls_);
      call.refused = [c](std::int16_t right) { return c.refused && right == 52; };
      call.call = [this, &t](Procedure, Request) {
        calls_.add("print " + t.TST.CODE.str());
        return Response::Completed;
      };
      return run_list(d, call);
    });
    Screen s = run.screen();
    EXPECT_EQ(s.hidden("?Afdrukken"), c.refused && !c.shown_disabled);
    EXPECT_EQ(s.enabled("?Afdrukken"), !c.refused);
    s.select_row("?Browse", 1);
    EXPECT_EQ(s.enabled("?Afdrukken"), !c.refused);
    s.key("?Browse", plain(KeyCode::F5));
    s.context_menu("?Browse");
    Screen menu = run.screen();
    if (c.refused) {
      // Greyed, or left out with its hidden button.
      bool offered = false;
      for (const Control& item : menu.snapshot()->controls)
        if (item.text == "Afdrukken") offered = item.enabled;
      EXPECT_FALSE(offered);
      menu.close();
    } else {
      menu.choose_item("Afdrukken");
    }
    std::vector<std::string> expected;
    if (!c.refused) expected.assign(2, "print B");
    EXPECT_EQ(calls_.taken(), expected);
    s.close();
    run.result();
  }
}

void ArgumentForm(std::string_view) {}
void ArgumentPrintOptions(std::string_view) {}

// A list of one kind of rows calls its form and print options window with that kind, and
// shows its own icon outside a lookup.
TEST_F(KitListTest, AListWithAnArgumentPassesItOnAndShowsItsIcon) {
  seed({{"A", "Mango", 0, 0}});
  for (Request request : {Request::None, Request::Select}) {
    auto run = driver_->start("BrowseCode", [this, request] {
      Tables t;
      ListDecl d = code_list(t);
      d.form = nullptr;
      d.print_options = nullptr;
      d.form_with = ArgumentForm;
      d.print_options_with = ArgumentPrintOptions;
      d.argument = "A";
      d.icon = "Icons\\bricks.ico";
      d.print_in_select = true;
      Call call = recording_call(request, settings_.get(), calls_);
      call.call_with = [this](ArgumentProcedure p, std::string_view argument, Request r) {
        calls_.add(std::string(p == &ArgumentForm ? "form " : "print ") + std::string(argument) + " " +
                   std::to_string(static_cast<int>(r)));
        return Response::Cancelled;
      };
      return run_list(d, call);
    });
    Screen s = run.screen();
    EXPECT_EQ(s.snapshot()->icon, request == Request::None ? "Icons\\bricks.ico" : "Icons\\magnifier.ico");
    s.press("?Toevoegen");
    s.press("?Afdrukken");
    EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"form A 1", "print A 0"}));
    s.close();
    run.result();
  }
}

TEST_F(KitListTest, AnotherTabClearsTheHeaderSortAndTheLocatorFindsOnTheTabsKey) {
  seed({{"A", "Mango", 0, 0}, {"C", "Peer", 0, 0}, {"D", "Banaan", 0, 0}});
  auto run = list(Request::None);
  Screen s = run.screen();
  s.header_click("?Browse", 1);
  s.header_click("?Browse", 1);  // code, descending
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "D", "Banaan"}, {"", "C", "Peer"}, {"", "A", "Mango"}}));
  s.header_click("?Browse", 2);  // no key holds the name, yet it sorts
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "D", "Banaan"}, {"", "A", "Mango"}, {"", "C", "Peer"}}));
  s.choose_tab("?CurrentTab", "Naam");
  EXPECT_EQ(s.list("?Browse").columns[2].sort, 0);
  s.type("?Locator2", "p");
  EXPECT_EQ(s.selected("?Browse"), 2);
  s.close();
  run.result();
  EXPECT_EQ(settings_->get("Ovrim27\\BrowseCode", "SortHeader_1"), "");
}

TEST_F(KitListTest, ACrossInTheFirstCellAndAListThatOnlySelects) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 1}});
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    ListDecl d = code_list(t);
    d.expired_in_first_column = true;
    d.form = nullptr;
    const Response r = run_list(d, recording_call(Request::Select, settings_.get(), calls_));
    return std::pair{r, t.TST.CODE.str()};
  });
  Screen s = run.screen();
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"A", "Mango"}}));  // no column of the cross
  for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Raadplegen"}) EXPECT_TRUE(s.hidden(b)) << b;
  s.check("?ToonVervallen", true);
  const ListData shown = s.list("?Browse");
  ASSERT_EQ(shown.rows.size(), 2u);
  EXPECT_EQ(shown.columns[0].width, 28);  // the box changes no width
  EXPECT_EQ(shown.rows[1].cells[0].icon, 1);
  EXPECT_EQ(shown.rows[1].cells[0].text, "B");
  s.key("?Browse", plain(KeyCode::Insert));  // nothing adds a row
  EXPECT_EQ(calls_.taken(), std::vector<std::string>{});
  s.select_row("?Browse", 1);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (std::pair{Response::Completed, std::string("B")}));
}

// An amount, a number or a date is never cut: its column is at least as wide as its picture's
// largest value, however narrow it was declared, on every tab; a text keeps its declared width.
TEST_F(KitListTest, ANumberOrDateColumnIsAsWideAsItsPicturesLargestValue) {
  seed({{"A", "Mango", 728, 0}});
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    ListDecl d = code_list(t);
    d.columns.push_back({.header = "Bedrag", .field = &t.TST.GETAL, .width = 30, .picture = "@n-15`2"});
    d.columns.push_back({.header = "Getal", .field = &t.TST.GETAL, .width = 10});  // the field's own picture
    d.columns.push_back({.header = "Datum", .field = &t.TST.GETAL, .width = 20, .picture = "@d6-"});
    d.columns.push_back({.header = "Breed", .field = &t.TST.GETAL, .width = 120, .picture = "@n-15`2"});
    d.orders[1].widths = {28, 100, 30, 10, 0, 120};  // the second tab hides the date
    return run_list(d, recording_call(Request::None, settings_.get(), calls_));
  });
  Screen s = run.screen();
  const auto widths = [&s] {
    std::vector<int> w;
    for (const ListColumn& c : s.list("?Browse").columns) w.push_back(c.width);
    return w;
  };
  const int getal = column_width(1, s.list("?Browse").columns[4].picture);
  EXPECT_GT(getal, 10);
  // The cross's column first; then code and name (texts), the amount, the number, the date.
  EXPECT_EQ(widths(), (std::vector<int>{0, 28, 100, 15 * 5 + 4, getal, 10 * 5 + 4, 120}));
  EXPECT_EQ(s.rows("?Browse")[0][3], "         728,00");
  s.choose_tab("?CurrentTab", "Naam");
  EXPECT_EQ(widths(), (std::vector<int>{0, 28, 100, 15 * 5 + 4, getal, 0, 120}));
  s.close();
  run.result();
  for (const char* p : {"@s40", "@k##k", "", "geen picture"}) EXPECT_EQ(column_width(12, p), 12) << p;
  EXPECT_EQ(column_width(0, "@n-15`2"), 0);
}

TEST_F(KitListTest, ExpiredRowsShowWithTheirCrossOnlyWhileTheBoxIsTicked) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 1}, {"C", "Peer", 0, 0}});
  auto run = list(Request::None);
  Screen s = run.screen();
  EXPECT_EQ(s.text("?ToonVervallen"), "Toon vervallen codes");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "A", "Mango"}, {"", "C", "Peer"}}));
  EXPECT_EQ(s.list("?Browse").columns[0].width, 0);

  s.check("?ToonVervallen", true);
  ListData shown = s.list("?Browse");
  EXPECT_EQ(shown.columns[0].width, 14);
  EXPECT_EQ(shown.icons, std::vector<std::string>{"Icons\\cross.ico"});
  ASSERT_EQ(shown.rows.size(), 3u);
  EXPECT_EQ(shown.rows[1].cells[0].icon, 1);
  EXPECT_EQ(shown.rows[1].cells[0].tooltip, "Vervallen");
  EXPECT_EQ(shown.rows[0].cells[0].icon, 0);
  EXPECT_EQ(s.focus(), "?Browse");

  s.check("?ToonVervallen", false);
  EXPECT_EQ(s.rows("?Browse").size(), 2u);
  s.close();
  run.result();
}


// A status column shows the first state that holds on the row, its icons numbered after the
// declaration's own (and the expired rows' cross), and none where no state holds.
TEST_F(KitListTest, AStatusColumnShowsTheFirstStateThatHoldsOnTheRow) {
  seed({{"A", "Mango", 5, 0}, {"B", "Appel", 0, 0}, {"C", "Peer", 500, 0}, {"D", "Kiwi", 12, 0}});
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    ListDecl d = code_list(t);
    d.icons = {"Icons\\flag_red.ico"};
    d.columns.insert(d.columns.begin(),
                     ColumnDecl{.header = "", .width = 14,
                                .states = {{"~Icons\\tick.ico", "Voldoende", [&t] { return t.TST.GETAL.value() > 0 && t.TST.GETAL.value() < 100; }},
                                           {"~Icons\\cross.ico", "Onvoldoende", [&t] { return t.TST.GETAL.value() >= 100; }},
                                           {"~Icons\\star.ico", "Veel", [&t] { return t.TST.GETAL.value() > 10; }}}});
    return run_list(d, recording_call(Request::None, settings_.get(), calls_));
  });
  Screen s = run.screen();
  const ListData shown = s.list("?Browse");
  s.close();
  run.result();
  EXPECT_EQ(shown.icons, (std::vector<std::string>{"Icons\\cross.ico", "Icons\\flag_red.ico", "~Icons\\tick.ico",
                                                   "~Icons\\cross.ico", "~Icons\\star.ico"}));
  const struct {
    const char* code;
    int icon;
    const char* tip;
  } cases[] = {
      {"A", 3, "Voldoende"},
      {"B", 0, ""},  // no state holds
      {"C", 4, "Onvoldoende"},
      {"D", 3, "Voldoende"},  // the first that holds, not the last
  };
  ASSERT_EQ(shown.rows.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].code);
    const std::vector<ListCell>& cells = shown.rows[i].cells;
    // The expired rows' column first (hidden), then the status column.
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(cells[2].text, cases[i].code);
    EXPECT_EQ(cells[1].icon, cases[i].icon);
    EXPECT_EQ(cells[1].tooltip, cases[i].tip);
  }
}

// A lookup that keeps its rows: its change and delete buttons call the form as a maintenance
// list's do, without a view button and with a close button of its own.
TEST_F(KitListTest, ALookupThatKeepsItsRowsChangesAndDeletesThemAndHasNoViewButton) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}});
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    ListDecl d = code_list(t);
    d.select_changes = true;
    d.view_button = false;
    d.hide_unoffered = true;
    d.close_text = "Sluiten";
    return run_list(d, recording_call(Request::Select, settings_.get(), calls_));
  });
  Screen s = run.screen();
  EXPECT_TRUE(s.hidden("?Raadplegen"));
  EXPECT_FALSE(s.hidden("?Sluiten"));
  s.select_row("?Browse", 1);
  s.press("?Toevoegen");
  s.press("?Wijzigen");
  s.press("?Verwijderen");
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"form 1", "form 2", "form 3"}));
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), Response::Completed);
}

}  // namespace
}  // namespace rt::ui::kit_testing

namespace rt::ui::kit_testing {
namespace {

// A search text, its clear button and a drop list of a table's rows under the list, and a
// visible close button: the search reaches the store as a bound value, the button runs its
// hook before the list is read again, and the clear button is usable only while there is text.
TEST_F(KitListTest, FurtherControlsRefillTheListThroughItsFilter) {
  seed({{"A", "Mango", 0, 0}, {"B", "Appel", 0, 0}, {"C", "Banaan", 0, 0}});
  auto run = driver_->start("BrowseCode", [this] {
    Tables t;
    std::string search;
    std::string chosen;
    ListDecl d = code_list(t);
    d.conditions = Filter::where(t.TST.NAAM, Filter::Op::Contains, [&search] { return Filter::Value(search); }, true)
                       .only_if([&search] { return !search.empty(); });
    d.controls = {
        {.kind = ListControl::Kind::Entry, .name = "?Zoek", .text = "Zoek:", .value = bind(search),
         .picture = "@s20", .after = ListControl::After::Refill},
        {.kind = ListControl::Kind::Button, .name = "?Wis", .text = "Wis", .same_row = true,
         .after = ListControl::After::Refill, .accepted = [&search] { search.clear(); },
         .enabled = [&search] { return !search.empty(); }},
        {.kind = ListControl::Kind::DropList, .name = "?Keuze", .text = "Keuze:", .value = bind(chosen),
         .choice_text = &t.TST.NAAM, .choice_value = &t.TST.CODE},
    };
    d.close_text = "Annuleren";
    return run_list(d, recording_call(Request::Select, settings_.get(), calls_));
  });
  Screen s = run.screen();
  EXPECT_EQ(s.rows("?Browse").size(), 3u);
  EXPECT_FALSE(s.enabled("?Wis"));
  ASSERT_EQ(s.control("?Keuze").choices.size(), 3u);
  EXPECT_EQ(s.control("?Keuze").choices[1].text, "Appel");

  s.type("?Zoek", "AN");
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "A", "Mango"}, {"", "C", "Banaan"}}));
  EXPECT_TRUE(s.enabled("?Wis"));
  s.type("?Zoek", "a%");  // no wildcard: no name holds it
  EXPECT_TRUE(s.rows("?Browse").empty());
  s.press("?Wis");
  EXPECT_EQ(s.rows("?Browse").size(), 3u);
  EXPECT_EQ(s.value("?Zoek"), "");
  EXPECT_FALSE(s.enabled("?Wis"));

  EXPECT_FALSE(s.hidden("?Sluiten"));
  EXPECT_EQ(s.text("?Sluiten"), "Annuleren");
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

}  // namespace
}  // namespace rt::ui::kit_testing
