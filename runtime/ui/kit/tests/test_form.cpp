// The declared form: keys its list shows rows by are not stored blank, a table's own field
// check, the saved key of a change, a refused delete, and what a view locks.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/settings_store.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// What the hooks saw, read by the test after the window's thread has ended.
struct Seen {
  std::string saved_at_show;  // the saved key when the window was shown
  bool delete_asked = false;
};

FormDecl code_form(Tables& t, std::string& saved, Seen& seen, bool allow_delete) {
  using Kind = FormField::Kind;
  FormDecl f;
  f.procedure = "UpdateCode";
  f.access = &t.access;
  f.relate = &t.relate;
  f.captions = {"Code raadplegen", "Nieuwe code toevoegen", "Code wijzigen"};
  f.tabs = {{"Algemeen",
             {{.kind = Kind::Entry, .prompt = "&Code:", .field = &t.TST.CODE, .read_only_in_view = true},
              {.kind = Kind::Entry, .prompt = "Naam:", .field = &t.TST.NAAM},
              {.kind = Kind::Spin, .prompt = "Getal:", .field = &t.TST.GETAL, .low = 0, .high = 999},
              {.kind = Kind::Check, .prompt = "Vervallen", .field = &t.TST.VERVALLEN, .read_only_in_view = true}}}};
  f.saved_key = saved_key(saved, t.TST.CODE);
  f.list = [&t] { return code_list(t); };
  f.delete_guard = [&seen, allow_delete] {
    seen.delete_asked = true;
    return allow_delete;
  };
  // The table's own rule: no number above 100.
  f.field_check = [&t](const FieldBase& field) {
    return &field != &t.TST.GETAL || t.TST.GETAL <= 100;
  };
  f.before_show = [&saved, &seen](Window&) { seen.saved_at_show = saved; };
  return f;
}

class KitFormTest : public CodeTableTest {
protected:
  struct Outcome {
    Response response;
    std::string saved_after;
    Seen seen;
  };

  testing::Run<Outcome> form(Request request, std::string code = {}, bool allow_delete = true) {
    return driver_->start("UpdateCode", [this, request, code, allow_delete, refused = refused_] {
      Tables t;
      std::string saved;
      Seen seen;
      t.access.open();
      if (!code.empty()) {
        t.TST.CODE = code;
        t.access.fetch(t.TST.CodeKey);
      }
      FormDecl d = code_form(t, saved, seen, allow_delete);
      d.refused_requests = refused;
      const Response r = run_form(d, recording_call(request, settings_.get(), calls_));
      t.access.close();
      return Outcome{r, saved, seen};
    });
  }

  Calls calls_;
  std::vector<Request> refused_;  // the requests the form does not take
};

TEST_F(KitFormTest, ARowWithoutItsListKeyIsNeverStoredAndNothingTypedIsLost) {
  seed({{"A1", "Appel", 1, 0}});
  struct Case {
    Request request;
    const char* row;    // the row a change starts from
    const char* code;   // typed, and refused
    const char* name;
    const char* fixed;  // the code typed next
  } cases[] = {
      {Request::Insert, "", "", "", "B1"},           // OK on an empty form
      {Request::Insert, "", "  ", "Kers", "C1"},     // blanks only
      {Request::Change, "A1", "", "Appel", "A1"},    // the code of a row wiped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixed);
    auto run = form(c.request, c.row);
    Screen f = run.screen();
    f.type("?TST:CODE", c.code);
    f.type("?TST:NAAM", c.name);
    f.press("?OK");
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), WindowKind::Message);
    EXPECT_EQ(box.caption() + ": " + box.message().text, "Fout: De waarde voor Code moet worden ingevuld.");
    box.answer(MessageAnswer::Ok);
    EXPECT_TRUE(f.open());
    EXPECT_EQ(f.focus(), "?TST:CODE");
    EXPECT_EQ(f.value("?TST:NAAM"), c.name);
    f.type("?TST:CODE", c.fixed);
    f.press("?OK");
    EXPECT_EQ(run.result().response, Response::Completed);
  }
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Appel|1|0", "B1||0|0", "C1|Kers|0|0"}));
}

TEST_F(KitFormTest, TheTablesOwnCheckRefusesAValueQuietlyAndOkStoresNothingUntilItIsPut) {
  auto run = form(Request::Insert);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Nieuwe code toevoegen");
  f.type("?TST:CODE", "K1");
  f.type("?TST:GETAL", "500");
  EXPECT_EQ(f.focus(), "?TST:GETAL");
  EXPECT_EQ(run.screen().ref(), f.ref());  // no message box, but the form says why
  EXPECT_EQ(f.text("?Melding"), "De waarde voor Getal is niet toegestaan.");
  f.press("?OK");
  EXPECT_TRUE(f.open());
  EXPECT_TRUE(stored().empty());
  f.type("?TST:GETAL", "50");
  EXPECT_EQ(f.text("?Melding"), "");
  f.press("?OK");
  EXPECT_EQ(run.result().response, Response::Completed);
  EXPECT_EQ(stored(), std::vector<std::string>{"K1||50|0"});
}

TEST_F(KitFormTest, AChangeKeepsTheRowsKeyWhileOpenAndEmptiesItHoweverItEnds) {
  seed({{"A1", "Appel", 1, 0}});
  for (const char* button : {"?OK", "?Annuleren"}) {
    SCOPED_TRACE(button);
    auto run = form(Request::Change, "A1");
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Code wijzigen");
    f.press(button);
    const Outcome o = run.result();
    EXPECT_EQ(o.seen.saved_at_show, "A1");
    EXPECT_EQ(o.saved_after, "");
  }
  // An insert has no row to keep.
  auto run = form(Request::Insert);
  run.screen().press("?Annuleren");
  EXPECT_EQ(run.result().seen.saved_at_show, "");
}

TEST_F(KitFormTest, ADeleteTheTableRefusesShowsNothingAndKeepsTheRow) {
  seed({{"A1", "Appel", 1, 0}});
  auto refused = form(Request::Delete, "A1", false);
  const Outcome o = refused.result();
  EXPECT_TRUE(o.seen.delete_asked);
  EXPECT_EQ(o.response, Response::Cancelled);
  EXPECT_EQ(stored().size(), 1u);

  auto allowed = form(Request::Delete, "A1", true);
  Screen box = allowed.screen();
  EXPECT_EQ(box.caption(), "Bevestig verwijderen");
  box.answer(MessageAnswer::Yes);
  EXPECT_EQ(allowed.result().response, Response::Completed);
  EXPECT_TRUE(stored().empty());
}

TEST_F(KitFormTest, AViewLocksTheDeclaredFieldsAndAnswersCancelled) {
  seed({{"A1", "Appel", 7, 1}});
  auto run = form(Request::View, "A1");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Code raadplegen");
  EXPECT_EQ(f.value("?TST:CODE"), "A1");
  EXPECT_TRUE(f.read_only("?TST:CODE"));
  f.press("?OK");
  EXPECT_EQ(run.result().response, Response::Cancelled);
}

// A form that only shows its record: an insert and a change are told the standard refusal and
// open nothing; a view and a delete go on as in any form.
TEST_F(KitFormTest, ARefusedRequestIsToldAndOpensNothing) {
  seed({{"A1", "Appel", 7, 0}});
  refused_ = {Request::Insert, Request::Change};
  struct Case {
    Request request;
    const char* text;
  };
  for (const Case& c : {Case{Request::Insert, "Met dit formulier kunt u geen item toevoegen"},
                        Case{Request::Change, "Met dit formulier kunt u geen item wijzigen"}}) {
    auto run = form(c.request, "A1");
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), WindowKind::Message);
    EXPECT_EQ(box.caption(), "Ongeldige actie");
    EXPECT_EQ(box.message().text, c.text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result().response, Response::Cancelled);
  }
  auto view = form(Request::View, "A1");
  EXPECT_EQ(view.screen().caption(), "Code raadplegen");
  view.screen().press("?OK");
  EXPECT_EQ(view.result().response, Response::Cancelled);

  auto removed = form(Request::Delete, "A1");
  EXPECT_EQ(removed.screen().caption(), "Bevestig verwijderen");
  removed.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(removed.result().response, Response::Completed);
  EXPECT_TRUE(stored().empty());
}

}  // namespace
}  // namespace rt::ui::kit_testing
