// A form declared as a wizard: its tabs are the pages, its "OK" the finishing button, which
// stores the record and on_save's further row in one transaction; a refusal of that store, or
// of before_store, on a field of another page shows that page.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

class KitFormWizardTest : public CodeTableTest {
protected:
  // Page 1: code and name, with a check box that skips page 2; page 2: the number (the
  // table's range 0..999 is checked by the write on "OK" only); page 3: expired. on_save adds
  // the row "<code>X"; a name "Weiger" makes before_store refuse it.
  testing::Run<Response> wizard(FinishLook look = FinishLook::BesideNext) {
    return driver_->start("NewCode", [this, look] {
      using Kind = FormField::Kind;
      Tables t;
      std::uint8_t no_number = 0;
      FormDecl f;
      f.procedure = "NewCode";
      f.access = &t.access;
      f.relate = &t.relate;
      f.captions = {"Code", "Nieuwe code", "Code wijzigen"};
      f.tabs = {{"Code",
                 {{.kind = Kind::Entry, .prompt = "&Code:", .field = &t.TST.CODE},
                  {.kind = Kind::Entry, .prompt = "Naam:", .field = &t.TST.NAAM},
                  {.kind = Kind::Check, .prompt = "Zonder getal", .name = "?GeenGetal", .value = bind(no_number)}}},
                {"Getal", {{.kind = Kind::Entry, .prompt = "Getal:", .field = &t.TST.GETAL}}},
                {"Klaar", {{.kind = Kind::Check, .prompt = "Vervallen", .field = &t.TST.VERVALLEN}}}};
      FormWizard w;
      w.spec.finish_look = look;
      w.spec.pages.resize(3);
      w.spec.pages[0].check = [&t] {
        return t.TST.NAAM.is_blank() ? refuse("?TST:NAAM", "Geef een naam op") : passed();
      };
      w.spec.pages[1].skip = [&no_number] { return no_number != 0; };
      w.ok_tip = "Gegevens opslaan";
      f.wizard = std::move(w);
      f.before_store = [&t] {
        return std::string(t.TST.NAAM.get_text()).starts_with("Weiger") ? refuse("?TST:NAAM", "Deze naam mag niet")
                                                                        : passed();
      };
      f.on_save = [&t] {
        const std::string code(t.TST.CODE.get_text());
        t.TST.CODE = code + "X";
        const bool ok = t.access.insert() == Severity::Benign;
        t.TST.CODE = code;
        return ok;
      };
      t.access.open();
      const Response r = run_form(f, recording_call(Request::Insert, settings_.get(), calls_));
      t.access.close();
      return r;
    });
  }
  static int page(const Screen& s) { return std::stoi(s.value("?CurrentTab")) + 1; }
  template <class Run>
  static std::string told(Run& run) {
    Screen box = run.screen();
    if (box.kind() != WindowKind::Message) return {};
    const std::string text = box.message().text;
    box.answer(MessageAnswer::Ok);
    return text;
  }

  Calls calls_;
};

TEST_F(KitFormWizardTest, TheTabsArePagesWithTheFormsOkAsTheFinishingButton) {
  struct State {
    bool previous, next, ok;  // enabled
  };
  auto run = wizard();
  Screen s = run.screen();
  EXPECT_EQ(s.control("?OK").tooltip, "Gegevens opslaan");
  EXPECT_EQ(s.control("?Vorige").text, "<< Vo&rige");
  EXPECT_EQ(s.control("?Volgende").text, "&Volgende >>");
  const std::vector<State> want = {{false, true, false}, {true, true, false}, {true, false, true}};
  s.type("?TST:CODE", "A1");
  // The first page's check stops "Volgende" at its field.
  s.press("?Volgende");
  EXPECT_EQ(told(run), "Geef een naam op");
  EXPECT_EQ(page(s), 1);
  EXPECT_EQ(s.focus(), "?TST:NAAM");
  s.type("?TST:NAAM", "Appel");
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE(p);
    ASSERT_EQ(page(s), p);
    const State& w = want[static_cast<std::size_t>(p - 1)];
    EXPECT_EQ(s.enabled("?Vorige"), w.previous);
    EXPECT_EQ(s.enabled("?Volgende"), w.next);
    EXPECT_EQ(s.enabled("?OK"), w.ok);
    if (p == 2) s.type("?TST:GETAL", "7");
    if (p < 3) s.press("?Volgende");
  }
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Appel|7|0", "A1X|Appel|7|0"}));
}

TEST_F(KitFormWizardTest, ASkippedPageIsPassedOverAndNotCheckedOnOk) {
  auto run = wizard(FinishLook::InsteadOfNext);
  Screen s = run.screen();
  s.type("?TST:CODE", "B1");
  s.type("?TST:NAAM", "Peer");
  s.check("?GeenGetal", true);
  s.press("?Volgende");
  EXPECT_EQ(page(s), 3);
  EXPECT_TRUE(s.hidden("?Volgende"));
  EXPECT_FALSE(s.hidden("?OK"));
  s.press("?Vorige");
  EXPECT_EQ(page(s), 1);
  s.press("?Volgende");
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(stored(), (std::vector<std::string>{"B1|Peer|0|0", "B1X|Peer|0|0"}));
}

// Whatever refuses the store names a field of another page: the user is shown that page with
// the field in focus, and nothing is kept, neither the record nor on_save's row.
TEST_F(KitFormWizardTest, ARefusedStoreShowsThePageOfItsFieldAndKeepsNothing) {
  seed({{"C1X", "Bezet", 0, 0}});
  struct Case {
    const char* code;
    const char* name;
    const char* number;
    bool told;  // a message box says why
    int page;
    const char* focus;
  };
  const std::vector<Case> cases = {
      {"C2", "Weiger", "5", true, 1, "?TST:NAAM"},   // before_store
      {"C3", "Appel", "1500", true, 2, "?TST:GETAL"},  // the write's range rule
      {"C1", "Appel", "5", false, 3, ""},             // on_save's row exists: nothing stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto run = wizard();
    Screen s = run.screen();
    s.type("?TST:CODE", c.code);
    s.type("?TST:NAAM", c.name);
    s.press("?Volgende");
    s.type("?TST:GETAL", c.number);
    s.press("?Volgende");
    ASSERT_EQ(page(s), 3);
    s.press("?OK");
    if (c.told) {
      EXPECT_FALSE(told(run).empty());
    } else {
      // The duplicate key is reported by the write.
      Screen box = run.screen();
      if (box.kind() == WindowKind::Message) box.answer(MessageAnswer::Ok);
    }
    EXPECT_TRUE(s.open());
    EXPECT_EQ(page(s), c.page);
    if (*c.focus != '\0') {
      EXPECT_EQ(s.focus(), c.focus);
    }
    EXPECT_EQ(stored(), (std::vector<std::string>{"C1X|Bezet|0|0"}));
    s.press("?Annuleren");
    Screen ask = run.screen();
    if (ask.kind() == WindowKind::Message) ask.answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
}

}  // namespace
}  // namespace rt::ui::kit_testing
