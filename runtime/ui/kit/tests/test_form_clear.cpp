// A field's clear button: it empties a text or a number, and is usable only while there is
// something to clear in a record that may be changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

// The test seeds the table, works the form through the screen of its run, and reads the rows back
// with stored() once the form has ended.
class KitFormClearTest : public CodeTableTest {
protected:
  testing::Run<Response> form(Request request, std::string code) {
    // Request and code are captured by value because the lambda can still be running after form()
    // has returned. The code must be one that was seeded, for the fetch to fill the record the
    // form edits.
    return driver_->start("UpdateCode", [this, request, code] {
      using Kind = FormField::Kind;
      Tables t;
      FormDecl f;
      f.procedure = "UpdateCode";
      f.access = &t.access;
      f.relate = &t.relate;
      f.captions = {"Code raadplegen", "Nieuwe code toevoegen", "Code wijzigen"};
      f.tabs = {{"Algemeen",
                 {{.kind = Kind::Entry, .prompt = "Code:", .field = &t.TST.CODE},
                  {.kind = Kind::Entry, .prompt = "Naam:", .field = &t.TST.NAAM, .clear_tip = "Naam wissen"},
                  {.kind = Kind::Entry, .prompt = "Getal:", .field = &t.TST.GETAL, .after = "stuks",
                   .clear_tip = "Getal wissen"}}}};
      t.access.open();
      t.TST.CODE = code;
      t.access.fetch(t.TST.CodeKey);
      const Response r = run_form(f, recording_call(request, settings_.get(), calls_));
      t.access.close();
      return r;
    });
  }
  // Kept on the fixture and not inside form(), since the run still refers to it after that method
  // has returned.
  Calls calls_;
};

TEST_F(KitFormClearTest, AClearButtonEmptiesItsFieldAndIsUsableOnlyWhileThereIsSomethingToClear) {
  seed({{"A1", "Appel", 7, 0}, {"B2", "", 0, 0}});
  {
    auto run = form(Request::Change, "A1");
    Screen f = run.screen();
    EXPECT_EQ(f.tooltip("?TST:NAAMWis"), "Naam wissen");
    EXPECT_TRUE(f.enabled("?TST:NAAMWis"));
    EXPECT_TRUE(f.enabled("?TST:GETALWis"));
    f.press("?TST:NAAMWis");
    f.press("?TST:GETALWis");
    // A cleared text may come back as blanks, so a value without any other character counts as
    // empty.
    EXPECT_EQ(f.value("?TST:NAAM").find_first_not_of(" "), std::string::npos);
    EXPECT_FALSE(f.enabled("?TST:NAAMWis"));
    EXPECT_FALSE(f.enabled("?TST:GETALWis"));
    f.type("?TST:NAAM", "Peer");
    EXPECT_TRUE(f.enabled("?TST:NAAMWis"));
    f.press("?OK");
    EXPECT_EQ(run.result(), Response::Completed);
  }
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Peer|0|0", "B2||0|0"}));

  // Nothing to clear, or nothing that may be changed.
  struct Case {
    Request request;
    const char* code;
  };
  // B2 may be changed but has nothing to clear. A1 by now reads Peer|0, so in the view its name
  // could be cleared and it is the request that shuts that button.
  for (const Case& c : {Case{Request::Change, "B2"}, Case{Request::View, "A1"}}) {
    SCOPED_TRACE(c.code);
    auto run = form(c.request, c.code);
    Screen f = run.screen();
    EXPECT_FALSE(f.enabled("?TST:NAAMWis"));
    EXPECT_FALSE(f.enabled("?TST:GETALWis"));
    f.press("?Annuleren");
    run.result();
  }
}

}  // namespace
}  // namespace rt::ui::kit_testing
