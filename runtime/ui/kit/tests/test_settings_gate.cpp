// A settings form with a check gate: "OK" only after the check passed, closed again by a watched
// value that changes, and open throughout while the window's choice needs no check.
#include <gtest/gtest.h>

#include <string>

#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;

class KitGateTest : public CodeTableTest {
protected:
  Calls calls_;
  std::string file = "a.txt", note;
  int needs_check = 1;
  bool verdict = false;
  int checks = 0, saved = 0;
  bool stay_open = false;

  testing::Run<Response> open() {
    return driver_->start("SettingsGate", [this] {
      SettingsFormDecl d{.procedure = "SettingsGate", .caption = "Controle"};
      d.tabs = {tab("Algemeen", {entry("?File", bind(file), "@s40"), entry("?Note", bind(note), "@s20"),
                                 check("?Needs", "Controle nodig", bind(needs_check)), button("?Check", "Controle")})};
      d.gate = CheckGate{.button = "?Check",
                         .watched = {"?File"},
                         .run = [this](Window&) {
                           ++checks;
                           return verdict;
                         },
                         .applies = [this] { return needs_check != 0; }};
      d.check = [this] { return stay_open ? refuse({}) : passed(); };
      d.save = [this] {
        ++saved;
        return passed();
      };
      return run_settings_form(d, recording_call(Request::None, settings_.get(), calls_));
    });
  }
};

TEST_F(KitGateTest, OkOnlyAfterAPassedCheckUntilAWatchedValueChanges) {
  auto run = open();
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?OK"));
  s.press("?Check");  // refused
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(s.enabled("?OK"));
  verdict = true;
  s.press("?Check");
  EXPECT_TRUE(s.enabled("?OK"));
  s.type("?Note", "iets");  // not watched
  EXPECT_TRUE(s.enabled("?OK"));
  // Another file, and back again: either way a new check.
  s.type("?File", "b.txt");
  EXPECT_FALSE(s.enabled("?OK"));
  s.type("?File", "a.txt");
  EXPECT_FALSE(s.enabled("?OK"));
  s.press("?Check");
  EXPECT_TRUE(s.enabled("?OK"));
  // A window that stays open after its work wants the next check.
  stay_open = true;
  s.press("?OK");
  EXPECT_FALSE(s.enabled("?OK"));
  stay_open = false;
  s.press("?Check");
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(checks, 4);
}

TEST_F(KitGateTest, AChoiceThatNeedsNoCheckKeepsOkEnabled) {
  needs_check = 0;
  verdict = false;
  auto run = open();
  Screen s = run.screen();
  EXPECT_TRUE(s.enabled("?OK"));
  s.press("?Check");  // no gate: the button is the window's own
  EXPECT_EQ(checks, 0);
  s.check("?Needs", true);
  EXPECT_FALSE(s.enabled("?OK"));
  s.check("?Needs", false);
  EXPECT_TRUE(s.enabled("?OK"));
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(saved, 1);
}

}  // namespace
}  // namespace rt::ui::kit_testing
