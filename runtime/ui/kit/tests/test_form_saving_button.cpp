// A button that stores the record and closes the form as "OK" does, and tells a flag whether
// the form ended on its own save: a save it started that was refused leaves the flag down,
// whatever closes the form afterwards.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

TEST_F(FormKitStoreTest, ASavingButtonRaisesItsFlagOnlyWhenItsOwnSaveEndedTheForm) {
  struct Case {
    const char* name;
    bool refused_first;  // the button's save is refused once (the message answered)
    const char* then;    // what closes the form after that refusal
    const char* typed;   // the name typed before the button
    std::string answer;  // the form's answer, the flag, the name stored afterwards
  };
  const Case cases[] = {
      {"saved", false, nullptr, "Eerste", "1|1|Eerste"},
      {"refused, then OK", true, "?OK", "Tweede", "1|0|Tweede"},
      {"refused, then Annuleren", true, "?Annuleren", "Derde", "2|0|Tweede"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = driver_->start("UpdatePartij", [refuse = c.refused_first] {
      PartyTables t;
      const OpenGuard open(t.par);
      t.PAR.NUMMER = 1;
      if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string();
      int flag = -1;  // told exactly once, whatever the outcome
      bool refusing = refuse;
      FormDecl d;
      d.procedure = "UpdatePartij";
      d.access = &t.par;
      d.relate = &t.par_r;
      d.tabs = {{.text = "Algemeen", .fields = {{.prompt = "Naam:", .field = &t.PAR.NAAM}}}};
      d.buttons = {{.name = "?Verwerken", .text = "Verwerken", .saves_and_closes = true,
                    .flag = [&flag](bool stored) { flag = flag == -1 ? static_cast<int>(stored) : 9; }}};
      d.before_store = [&refusing]() -> Verdict {
        if (!std::exchange(refusing, false)) return std::nullopt;
        return Refusal{.message = "Nog niet verwerken."};
      };
      const Response answer = run_form(d, Call{.request = Request::Change});
      t.PAR.NUMMER = 1;
      if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return std::string("not read");
      return std::to_string(static_cast<int>(answer)) + "|" + std::to_string(flag) + "|" + t.PAR.NAAM.str();
    });
    Screen f = run.screen();
    f.type("?PAR:NAAM", c.typed);
    f.press("?Verwerken");
    if (c.refused_first) {
      Screen m = run.screen();
      ASSERT_EQ(m.kind(), WindowKind::Message);
      EXPECT_EQ(m.message().text, "Nog niet verwerken.");
      m.answer(MessageAnswer::Ok);
      run.screen().press(c.then);
      // Cancelling a changed record asks first.
      if (!run.ended() && run.screen().kind() == WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
    }
    EXPECT_EQ(run.result(), c.answer);
  }
}

// A button's action may hand the focus on (to the lines a document's user goes on with): a
// button on a tab and one in the row of OK alike; one that names nothing leaves it alone.
TEST_F(FormKitStoreTest, AButtonHandsTheFocusOnOnceItsActionRan) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return Response::None;
    FormDecl d;
    d.procedure = "UpdatePartij";
    d.access = &t.par;
    d.relate = &t.par_r;
    const auto named = [&t] { t.PAR.NAAM = "Gezet"; };
    d.tabs = {{.text = "Algemeen",
               .fields = {{.prompt = "Naam:", .field = &t.PAR.NAAM},
                          {.prompt = "Groep:", .field = &t.PAR.GROEP},
                          {.kind = FormField::Kind::Button, .prompt = "Zet", .name = "?Zet", .accepted = named,
                           .focus_after = "?PAR:GROEP"},
                          {.kind = FormField::Kind::Button, .prompt = "Blijf", .name = "?Blijf", .accepted = [] {}}}}};
    d.buttons = {{.name = "?Terug", .text = "Terug", .action = [] {}, .focus_after = "?PAR:NAAM"}};
    return run_form(d, Call{.request = Request::Change});
  });
  Screen f = run.screen();
  f.press("?Zet");
  EXPECT_EQ(f.focus(), "?PAR:GROEP");
  EXPECT_EQ(rt::stripped(f.value("?PAR:NAAM")), "Gezet") << "the window is shown again";
  f.press("?Blijf");
  EXPECT_EQ(f.focus(), "?PAR:GROEP");
  f.press("?Terug");
  EXPECT_EQ(f.focus(), "?PAR:NAAM");
  f.press("?Annuleren");
  if (!run.ended() && run.screen().kind() == WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), Response::Cancelled);
}

}  // namespace
}  // namespace rt::ui::fixture
