// A list of child rows on a tab of a declared form: its buttons' tips, the rows of the parent
// as stored (not as its key is being typed), and a form that only shows changes none of them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

thread_local PartyTables* t_tables = nullptr;

// The lines' form: stores the new line as the list primed it.
void InsertRegel() {
  PartyTables& t = *t_tables;
  (void)t.rgl.prime_record();
  PrimeScope::apply(t.rgl);
  t.RGL.VOLG = 1;
  t.RGL.AANTAL = 5;
  (void)t.rgl.insert();
}

FormDecl party_with_lines(PartyTables& t) {
  FormDecl d;
  d.procedure = "UpdatePartij";
  d.access = &t.par;
  d.relate = &t.par_r;
  d.captions = {"Partij raadplegen", "Partij toevoegen", "Partij wijzigen"};
  d.tabs = {{.text = "Algemeen", .fields = {{.prompt = "Nummer:", .field = &t.PAR.NUMMER}}},
            {.text = "Regels",
             .lists = {{.name = "?Regels", .rows = &t.rgl, .relate = &t.rgl_r,
                        .columns = {{.header = "Volg", .field = &t.RGL.VOLG, .width = 20}},
                        .range = &t.RGL.PartijKey, .parent_fields = {&t.PAR.NUMMER}, .form = InsertRegel,
                        .tips = {.insert = "Regel toevoegen", .change = "Regel wijzigen", .remove = "Regel weg"}}}}};
  return d;
}

using FormChildTest = FormKitStoreTest;

// The party form of number 10 in `request`; its result: the lines stored of parties 10 and up,
// as "party|volg".
testing::Run<std::vector<std::string>> party(testing::Driver& driver, Request request) {
  return driver.start("UpdatePartij", [request] {
    PartyTables t;
    t_tables = &t;
    const OpenGuard open(t.par);
    const OpenGuard lines(t.rgl);
    t.PAR.NUMMER = 10;
    if (t.par.try_fetch(t.PAR.NummerKey) != data::Status::Ok) {
      t.PAR.clear();
      t.PAR.NUMMER = 10;
      (void)t.par.insert();
    }
    const FormDecl d = party_with_lines(t);
    Call call{.request = request, .call = [](Procedure p, Request) {
                p();
                return Response::Completed;
              }};
    (void)run_form(d, call);
    std::vector<std::string> out;
    t.rgl.set(&t.RGL.PartijKey);
    while (t.rgl.try_next() == data::Status::Ok)
      if (t.RGL.PARTIJ.get_int() >= 10) out.push_back(std::to_string(t.RGL.PARTIJ.get_int()) + "|" + std::to_string(t.RGL.VOLG.get_int()));
    return out;
  });
}

TEST_F(FormChildTest, ARowAddedFromTheListBelongsToTheParentAsStoredAndAViewAddsNone) {
  {
    auto r = party(*driver_, Request::Change);
    Screen f = r.screen();
    EXPECT_EQ(f.tooltip("?RegelsToevoegen"), "Regel toevoegen");
    EXPECT_EQ(f.tooltip("?RegelsVerwijderen"), "Regel weg");
    f.type("?PAR:NUMMER", "11");  // typed, not stored
    f.press("?RegelsToevoegen");
    EXPECT_EQ(f.rows("?Regels").size(), 1u) << "the stored party's lines";
    f.press("?Annuleren");
    if (Screen ask = r.screen(); ask.kind() == WindowKind::Message) ask.answer(MessageAnswer::Yes);
    EXPECT_EQ(r.result(), std::vector<std::string>{"10|1"});
  }
  auto view = party(*driver_, Request::View);
  Screen v = view.screen();
  for (const char* b : {"?RegelsToevoegen", "?RegelsWijzigen", "?RegelsVerwijderen"}) EXPECT_FALSE(v.enabled(b)) << b;
  v.select_row("?Regels", 0);
  EXPECT_FALSE(v.enabled("?RegelsWijzigen"));
  v.press("?OK");
  EXPECT_EQ(view.result(), std::vector<std::string>{"10|1"});
}

// The call of the test notes the request; the form itself does nothing.
void NoteRegel() {}

// Party `number`'s lines with a view button, insert refused by `offered`, and a further
// button that needs rows and is not usable in a view; the requests the form got, and the
// presses of the further button.
testing::Run<std::pair<std::vector<Request>, int>> party_rules(testing::Driver& driver, std::int32_t number, Request request) {
  return driver.start("UpdatePartij", [number, request] {
    PartyTables t;
    const OpenGuard open(t.par);
    const OpenGuard lines(t.rgl);
    t.PAR.NUMMER = number;
    if (t.par.try_fetch(t.PAR.NummerKey) != data::Status::Ok) {
      t.PAR.clear();
      t.PAR.NUMMER = number;
      (void)t.par.insert();
    }
    FormDecl d = party_with_lines(t);
    int presses = 0;
    FormChild& c = d.tabs[1].lists[0];
    c.form = NoteRegel;
    c.view_button = true;
    c.offered = [](Request button, Request) { return button != Request::Insert; };
    c.buttons = {{.name = "?Knop", .text = "Knop", .action = [&presses] { ++presses; }, .needs_rows = true,
                  .menu_text = "Knop", .usable = [](Request form) { return form != Request::View; }}};
    std::vector<Request> asked;
    Call call{.request = request, .call = [&asked](Procedure, Request r) {
                asked.push_back(r);
                return Response::Cancelled;
              }};
    (void)run_form(d, call);
    return std::pair(asked, presses);
  });
}

TEST_F(FormChildTest, AViewButtonWorksInAViewWhileButtonsFollowWhatIsOfferedAndTheRows) {
  struct Case {
    const char* what;
    std::int32_t party;
    Request request;
    std::vector<bool> enabled;  // Raadplegen, Toevoegen, Wijzigen, Knop; a row selected where there is one
  };
  for (const Case& c : std::vector<Case>{
           {"lines, change", 1, Request::Change, {true, false, true, true}},
           {"lines, view", 1, Request::View, {true, false, false, false}},
           {"no lines, change", 10, Request::Change, {false, false, false, false}},
       }) {
    SCOPED_TRACE(c.what);
    auto r = party_rules(*driver_, c.party, c.request);
    Screen f = r.screen();
    const bool rows = !f.rows("?Regels").empty();
    if (rows) f.select_row("?Regels", 0);
    std::vector<bool> enabled;
    for (const char* b : {"?RegelsRaadplegen", "?RegelsToevoegen", "?RegelsWijzigen", "?Knop"}) enabled.push_back(f.enabled(b));
    EXPECT_EQ(enabled, c.enabled);
    std::vector<Request> expected;
    if (rows) {
      f.press("?RegelsRaadplegen");
      expected.push_back(Request::View);
      f = r.screen();
    }
    f.press(c.request == Request::View ? "?OK" : "?Annuleren");
    EXPECT_EQ(r.result(), std::pair(expected, 0));
  }
}

// A child form that takes the form's request notes it beside the row's own.
thread_local std::vector<std::pair<Request, Request>>* t_asked = nullptr;
thread_local Request t_row_request = Request::None;
void NoteRegelIn(Request form) {
  if (t_asked != nullptr) t_asked->emplace_back(form, t_row_request);
}

TEST_F(FormChildTest, AChildFormGetsTheRequestOfTheFormItStandsOnWithItsRowsOwn) {
  struct Case {
    Request form;
    const char* button;
    Request row;
  };
  for (const Case& c : std::vector<Case>{
           {Request::Change, "?RegelsToevoegen", Request::Insert},
           {Request::Change, "?RegelsWijzigen", Request::Change},
           {Request::Change, "?RegelsVerwijderen", Request::Delete},
           {Request::Change, "?RegelsRaadplegen", Request::View},
           {Request::View, "?RegelsRaadplegen", Request::View},
       }) {
    SCOPED_TRACE(c.button);
    auto r = driver_->start("UpdatePartij", [form = c.form] {
      PartyTables t;
      const OpenGuard open(t.par);
      const OpenGuard lines(t.rgl);
      t.PAR.NUMMER = 1;
      (void)t.par.try_fetch(t.PAR.NummerKey);
      FormDecl d = party_with_lines(t);
      FormChild& ch = d.tabs[1].lists[0];
      ch.form = nullptr;
      ch.form_in = NoteRegelIn;
      ch.view_button = true;
      std::vector<std::pair<Request, Request>> asked;
      t_asked = &asked;
      Call call{.request = form, .call_child = [](ChildFormProcedure p, Request form, Request row) {
                  t_row_request = row;
                  p(form);
                  return Response::Cancelled;
                }};
      (void)run_form(d, call);
      t_asked = nullptr;
      return asked;
    });
    Screen f = r.screen();
    f.select_row("?Regels", 0);
    f.press(c.button);
    f = r.screen();
    f.press(c.form == Request::View ? "?OK" : "?Annuleren");
    EXPECT_EQ(r.result(), (std::vector<std::pair<Request, Request>>{{c.form, c.row}}));
  }
}

TEST_F(FormChildTest, AFurtherButtonsMenuItemPressesIt) {
  auto r = party_rules(*driver_, 1, Request::Change);
  Screen f = r.screen();
  f.context_menu("?Regels", 0);
  Screen menu = r.screen();
  ASSERT_EQ(menu.kind(), WindowKind::Popup);
  menu.choose_item("Knop");
  f = r.screen();
  f.press("?Annuleren");
  EXPECT_EQ(r.result().second, 1);
}

// A further button may hand the focus to a field on another tab (a value it copied there): the
// tab comes forward and the field has the focus; an empty answer leaves both where they were.
TEST_F(FormChildTest, AFurtherButtonHandsTheFocusToAFieldOnAnotherTab) {
  auto r = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    const OpenGuard lines(t.rgl);
    t.PAR.clear();
    t.PAR.NUMMER = 10;
    (void)t.par.insert();
    t.RGL.clear();
    t.RGL.PARTIJ = 10;
    t.RGL.VOLG = 1;
    t.RGL.AANTAL = 5;
    (void)t.rgl.insert();
    FormDecl d = party_with_lines(t);
    d.tabs[0].fields.push_back({.prompt = "Naam:", .field = &t.PAR.NAAM});
    d.tabs[1].lists[0].buttons = {
        {.name = "?Neem", .text = "Neem", .action = [&t] { t.PAR.NAAM = "Regel " + std::to_string(t.RGL.VOLG.get_int()); },
         .focus_after = [] { return std::string("?PAR:NAAM"); }},
        {.name = "?Blijf", .text = "Blijf", .action = [] {}, .focus_after = [] { return std::string(); }}};
    (void)run_form(d, Call{.request = Request::Change});
    return std::string(t.PAR.NAAM.str());
  });
  Screen f = r.screen();
  f.choose_tab("?CurrentTab", "Regels");
  ASSERT_EQ(f.rows("?Regels").size(), 1u);
  f.select_row("?Regels", 0);
  f.focus("?Regels");
  f.press("?Blijf");
  EXPECT_EQ(f.value("?CurrentTab"), "1") << "an empty answer leaves the tab in front";
  EXPECT_NE(f.focus(), "?PAR:NAAM");
  f.press("?Neem");
  EXPECT_EQ(f.value("?CurrentTab"), "0");
  EXPECT_EQ(f.focus(), "?PAR:NAAM");
  EXPECT_EQ(rt::stripped(f.value("?PAR:NAAM")), "Regel 1") << "the window is shown again";
  f.press("?OK");
  EXPECT_EQ(rt::stripped(r.result()), "Regel 1");
}

// A list ranged on a value the form keeps apart from its record: usable during an insert
// once the value is there, its new rows under that value.
TEST_F(FormChildTest, AListUsableOnAKeptValueWorksDuringAnInsertOnceTheValueIsThere) {
  auto r = driver_->start("UpdatePartij", [] {
    PartyTables t;
    t_tables = &t;
    const OpenGuard open(t.par);
    const OpenGuard lines(t.rgl);
    PARTIJ kept;  // the number the form remembers once it is typed
    FormDecl d = party_with_lines(t);
    FormChild& c = d.tabs[1].lists[0];
    c.parent_fields = {&kept.NUMMER};
    c.usable_when = [&kept] { return kept.NUMMER.get_int() != 0; };
    d.on_accepted = [&t, &kept](const FieldBase& f) {
      if (&f == &t.PAR.NUMMER && kept.NUMMER.get_int() == 0) kept.NUMMER = t.PAR.NUMMER.get_int();
    };
    Call call{.request = Request::Insert, .call = [](Procedure p, Request) {
                p();
                return Response::Completed;
              }};
    (void)run_form(d, call);
    std::vector<std::string> out;
    t.rgl.set(&t.RGL.PartijKey);
    while (t.rgl.try_next() == data::Status::Ok)
      if (t.RGL.PARTIJ.get_int() == 12) out.push_back(std::to_string(t.RGL.VOLG.get_int()));
    return out;
  });
  Screen f = r.screen();
  EXPECT_FALSE(f.enabled("?RegelsToevoegen")) << "no value yet";
  f.type("?PAR:NUMMER", "12");
  f.choose_tab("?CurrentTab", "Regels");
  ASSERT_TRUE(f.enabled("?RegelsToevoegen"));
  f.press("?RegelsToevoegen");
  EXPECT_EQ(f.rows("?Regels").size(), 1u);
  f.press("?Annuleren");
  if (Screen ask = r.screen(); ask.kind() == WindowKind::Message) ask.answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), std::vector<std::string>{"1"}) << "the row's own form stored it";
}

// Party 1's lines added, changed and deleted in the list itself; the lines stored of party 1
// after the form, as "volg:aantal;".
testing::Run<std::string> party_in_place(testing::Driver& driver, Request request) {
  return driver.start("UpdatePartij", [request] {
    PartyTables t;
    const OpenGuard open(t.par);
    const OpenGuard lines(t.rgl);
    t.PAR.NUMMER = 1;
    (void)t.par.try_fetch(t.PAR.NummerKey);
    FormDecl d = party_with_lines(t);
    FormChild& c = d.tabs[1].lists[0];
    c.form = nullptr;
    c.columns.push_back({.header = "Aantal", .field = &t.RGL.AANTAL, .width = 30});
    c.editable = {1};
    c.in_place = true;
    (void)run_form(d, Call{.request = request});
    std::string out;
    t.rgl.set(&t.RGL.PartijKey);
    while (t.rgl.try_next() == data::Status::Ok)
      if (t.RGL.PARTIJ.get_int() == 1)
        out += std::to_string(t.RGL.VOLG.get_int()) + ":" + std::to_string(t.RGL.AANTAL.get_int()) + ";";
    return out;
  });
}

TEST_F(FormChildTest, RowsAddedChangedAndDeletedInTheListItselfAreWrittenAtOnce) {
  auto r = party_in_place(*driver_, Request::Change);
  Screen f = r.screen();
  f.choose_tab("?CurrentTab", "Regels");
  EXPECT_EQ(f.tooltip("?RegelsToevoegen"), "Regel toevoegen");
  // The cells as the list shows them, without the blanks that right-align the numbers.
  const auto shown = [&f] {
    std::vector<std::string> out;
    for (const std::vector<std::string>& row : f.rows("?Regels")) {
      std::string line;
      for (std::string cell : row) line += (line.empty() ? "" : ":") + cell.erase(0, cell.find_first_not_of(' '));
      out.push_back(line);
    }
    return out;
  };

  // A new row stands empty at the end, its editable cell open; a refused value keeps it open.
  const std::uint64_t opened = f.list("?Regels").edit_requests;
  f.press("?RegelsToevoegen");
  ASSERT_EQ(f.rows("?Regels").size(), 3u);
  EXPECT_EQ(f.selected("?Regels"), 2);
  EXPECT_EQ(f.list("?Regels").edit_column, 1);
  EXPECT_EQ(f.list("?Regels").edit_requests, opened + 1);
  f.edit_cell("?Regels", 2, 1, "150");
  EXPECT_NE(f.text("?Melding"), "") << "the rule's refusal beside the list";
  EXPECT_EQ(f.rows("?Regels").size(), 3u);
  EXPECT_EQ(f.list("?Regels").edit_requests, opened + 2);
  f.edit_cell("?Regels", 2, 1, "7");
  EXPECT_EQ(f.text("?Melding"), "");
  EXPECT_EQ(shown(), (std::vector<std::string>{"1:10", "2:20", "3:7"})) << "numbered within the party, the value as typed";

  // Whatever else the user does with the list takes an empty row away; so does a cell left empty.
  for (const char* how : {"another row", "empty"}) {
    SCOPED_TRACE(how);
    f.key("?Regels", plain(KeyCode::Insert));
    ASSERT_EQ(f.rows("?Regels").size(), 4u);
    if (std::string_view(how) == "empty") f.edit_cell("?Regels", 3, 1, "");
    else f.select_row("?Regels", 0);
    EXPECT_EQ(f.rows("?Regels").size(), 3u);
  }

  // A double click changes the row in place.
  f.open_row("?Regels", 0);
  EXPECT_EQ(f.list("?Regels").edit_column, 1);
  f.edit_cell("?Regels", 0, 1, "11");

  // A delete asks first: "Nee" keeps the row, "Ja" deletes it, by the button as by the key.
  struct Delete {
    const char* how;
    MessageAnswer answer;
    std::size_t rows;
  };
  for (const Delete& c : {Delete{"button", MessageAnswer::No, 3}, Delete{"key", MessageAnswer::Yes, 2}}) {
    SCOPED_TRACE(c.how);
    f.select_row("?Regels", 1);
    if (std::string_view(c.how) == "key") f.key("?Regels", plain(KeyCode::Delete));
    else f.press("?RegelsVerwijderen");
    Screen ask = r.screen();
    ASSERT_EQ(ask.kind(), WindowKind::Message);
    ask.answer(c.answer);
    f = r.screen();
    EXPECT_EQ(f.rows("?Regels").size(), c.rows);
  }
  f.press("?Annuleren");
  EXPECT_EQ(r.result(), "1:11;3:7;") << "the list's writes stand whatever the form ends in";
}

TEST_F(FormChildTest, AViewAddsChangesAndDeletesNoRowInPlace) {
  auto r = party_in_place(*driver_, Request::View);
  Screen f = r.screen();
  f.choose_tab("?CurrentTab", "Regels");
  f.select_row("?Regels", 0);
  for (const char* b : {"?RegelsToevoegen", "?RegelsWijzigen", "?RegelsVerwijderen"}) EXPECT_FALSE(f.enabled(b)) << b;
  const std::uint64_t opened = f.list("?Regels").edit_requests;
  f.key("?Regels", plain(KeyCode::Insert));
  f.open_row("?Regels", 0);
  EXPECT_EQ(f.rows("?Regels").size(), 2u);
  EXPECT_EQ(f.list("?Regels").edit_requests, opened);
  f.key("?Regels", plain(KeyCode::Delete));
  EXPECT_EQ(r.screen().kind(), WindowKind::Normal) << "no question of a delete";
  f.press("?OK");
  EXPECT_EQ(r.result(), "1:10;2:20;");
}

}  // namespace
}  // namespace rt::ui::fixture
