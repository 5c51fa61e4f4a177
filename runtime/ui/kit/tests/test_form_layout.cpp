// Fields above a form's sheet, pages inside a tab, the hook of the user's own accepts (not the
// pass of "OK"), and a refused delete that answers none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/field.h"
#include "runtime/ui/kit/tests/kit_fixture.h"
#include "runtime/ui/window.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// Each test seeds row A1, starts a form on it, through form or a lambda of its own, and then works
// the screen or waits for the answer. The form's hooks and the recording call share calls_, which
// the test reads back.
class KitFormLayoutTest : public CodeTableTest {
protected:
  testing::Run<Response> form(Request request, bool allow_delete = true) {
    // The procedure is still running after this method returns, so request and allow_delete are
    // captured by value.
    return driver_->start("UpdateCode", [this, request, allow_delete] {
      using Kind = FormField::Kind;
      // The declaration holds pointers into t, so both live in this frame until run_form is back.
      Tables t;
      FormDecl f;
      f.procedure = "UpdateCode";
      f.access = &t.access;
      f.relate = &t.relate;
      f.captions = {"Code raadplegen", "Nieuwe code toevoegen", "Code wijzigen"};
      FormTab head{.text = "Kop", .fields = {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE}}};
      head.above = true;
      FormTab prices{.text = "Prijzen", .name = "?TabPrijzen"};
      FormTab sales{.text = "Verkoop", .fields = {{.kind = Kind::Entry, .prompt = "Naam:", .field = &t.TST.NAAM}},
                    .name = "?TabVerkoop"};
      // within names the outer tab by its text, not by its ?Tab name. Sales is listed before
      // "Prijzen" and purchase after it, so both orders are covered.
      sales.within = "Prijzen";
      FormTab purchase{.text = "Inkoop", .fields = {{.kind = Kind::Entry, .prompt = "Getal:", .field = &t.TST.GETAL}},
                       .name = "?TabInkoop"};
      purchase.within = "Prijzen";
      FormTab later{.text = "Overig", .name = "?TabOverig", .shown_by = ctrl(letter('o'))};
      f.tabs = {head, {.text = "Algemeen", .name = "?TabAlgemeen"}, sales, prices, purchase, later};
      f.on_user_accepted = [this](const FieldBase& field) { calls_.add("user " + std::string(field.name())); };
      f.on_accepted = [this](const FieldBase& field) { calls_.add("accepted " + std::string(field.name())); };
      f.delete_guard = [allow_delete] { return allow_delete; };
      f.refused_delete_answers_none = true;
      t.access.open();
      // fetch finds the row by the code put in the key field here, so a test must seed A1 first.
      t.TST.CODE = "A1";
      t.access.fetch(t.TST.CodeKey);
      const Response r = run_form(f, recording_call(request, settings_.get(), calls_));
      t.access.close();
      return r;
    });
  }
  Calls calls_;
};

TEST_F(KitFormLayoutTest, FieldsAboveTheSheetAndPagesInsideATabKeepTheSheetsOwnOrder) {
  seed({{"A1", "Appel", 7, 0}});
  auto run = form(Request::Change);
  Screen f = run.screen();
  // The code stands before the sheet, on no page of it.
  EXPECT_LT(f.control("?TST:CODE").id, f.control("?CurrentTab").id);
  EXPECT_LT(f.control("?Kop").id, f.control("?TST:CODE").id);
  // The sheet has the form's own pages in declared order; the inner pages sit on a sheet of
  // their own inside "Prijzen", whatever their place in the declaration.
  std::vector<std::string> pages;
  // Controls are kept only when the sheet is their direct parent, so Verkoop and Inkoop, which
  // hang deeper under "Prijzen", drop out.
  for (const Control& c : f.snapshot()->controls)
    if (c.parent == f.control("?CurrentTab").id) pages.push_back(c.text);
  EXPECT_EQ(pages, (std::vector<std::string>{"Algemeen", "Prijzen", "Overig"}));
  EXPECT_EQ(f.control("?TabPrijzenBlad").parent, f.control("?TabPrijzen").id);
  EXPECT_EQ(f.control("?TabVerkoop").parent, f.control("?TabPrijzenBlad").id);
  EXPECT_EQ(f.control("?TabInkoop").parent, f.control("?TabPrijzenBlad").id);
  // A tab shown by its key is still found by its place on the form's sheet.
  EXPECT_TRUE(f.hidden("?TabOverig"));
  f.key(ctrl(letter('o')));
  EXPECT_FALSE(f.hidden("?TabOverig"));
  // Pages count from 0 on the sheet itself: Algemeen 0, Prijzen 1, Overig 2. In f.tabs Overig is
  // at index 5, so the declared index would be wrong here.
  EXPECT_EQ(f.value("?CurrentTab"), "2");
  f.press("?Annuleren");
  run.result();
}

TEST_F(KitFormLayoutTest, TheUsersHookRunsOnTheUsersAcceptsAndNotInThePassOfOk) {
  seed({{"A1", "Appel", 7, 0}});
  auto run = form(Request::Change);
  Screen f = run.screen();
  f.type("?TST:NAAM", "Peer");
  // taken also empties the record: were "user NAAM" still in it, the loop after OK would fail.
  EXPECT_EQ(calls_.taken(), (std::vector<std::string>{"accepted NAAM", "user NAAM"}));
  f.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  // rfind from position 0 can only match at the start, so npos means the entry lacks the "user "
  // prefix; "accepted NAAM" passes.
  for (const std::string& call : calls_.taken()) EXPECT_EQ(call.rfind("user ", 0), std::string::npos) << call;
}

TEST_F(KitFormLayoutTest, ARefusedDeleteAnswersNoneAndAnAllowedOneIsAsked) {
  seed({{"A1", "Appel", 7, 0}});
  // The refused run ends without an answer from the test, whereas the allowed one below waits for
  // Yes.
  EXPECT_EQ(form(Request::Delete, false).result(), Response::None);
  EXPECT_EQ(stored().size(), 1u);
  auto allowed = form(Request::Delete, true);
  allowed.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(allowed.result(), Response::Completed);
  EXPECT_TRUE(stored().empty());
}

// A button declared on the line of the button before it stands beside it.
TEST_F(KitFormLayoutTest, ButtonsOnOneLineShareARow) {
  seed({{"A1", "Appel", 7, 0}});
  auto run = driver_->start("UpdateCode", [this] {
    using Kind = FormField::Kind;
    Tables t;
    FormDecl f;
    f.procedure = "UpdateCode";
    f.access = &t.access;
    f.relate = &t.relate;
    f.tabs = {{.text = "Algemeen",
               .fields = {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE},
                          {.kind = Kind::Button, .prompt = "Een", .name = "?Een", .accepted = [] {}},
                          {.kind = Kind::Button, .prompt = "Twee", .name = "?Twee", .accepted = [] {}, .same_line = true},
                          {.kind = Kind::Button, .prompt = "Drie", .name = "?Drie", .accepted = [] {}}}}};
    t.access.open();
    t.TST.CODE = "A1";
    t.access.fetch(t.TST.CodeKey);
    const Response r = run_form(f, recording_call(Request::Change, settings_.get(), calls_));
    t.access.close();
    return r;
  });
  Screen f = run.screen();
  const auto parent = [&](const char* name) { return f.control(name).parent; };
  EXPECT_EQ(parent("?Een"), parent("?Twee"));
  // Drie lacks same_line, so it starts a new row; sharing a row shows as having the same parent
  // control.
  EXPECT_NE(parent("?Een"), parent("?Drie"));
  // The procedure returns only after the form is left, and result needs it to have returned.
  f.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace rt::ui::kit_testing
