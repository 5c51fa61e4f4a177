// The choice window: each button answers its letter, any other way out answers the blank.
#include "runtime/ui/kit/choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/ui/driver.h"
#include "runtime/ui/keys.h"

namespace rt::ui::kit_testing {
namespace {

using testing::Driver;
using testing::Screen;

// Control names come from the button texts without their ampersand: &SEPA is pressed as ?SEPA. The
// blank serves twice, as the answer of Annuleren and as closed, so a blank result alone does not
// tell which of the two ways out was taken.
ChoiceDecl format_choice() {
  return ChoiceDecl{.procedure = "KiesFormaat",
                    .caption = "Betalingsopdrachten",
                    .icon = {},
                    .lines = {"Wilt u de betalingsopdrachten aanmaken?", "Kies het formaat."},
                    .buttons = {{.text = "&SEPA", .answer = 'S', .tip = "Nieuw formaat"},
                                {.text = "&CLIEOP03", .answer = 'C', .tip = {}},
                                {.text = "Annuleren", .answer = ' ', .tip = {}}},
                    .closed = ' '};
}

TEST(ChoiceWindow, ShowsTheQuestionAndItsButtonsTheFirstTheDefault) {
  Driver driver;
  auto run = driver.start("KiesFormaat", [] { return run_choice(format_choice(), Call{}); });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Betalingsopdrachten");
  // The first line stands in plain ?Vraag; numbering starts with the second, in ?Vraag2.
  EXPECT_EQ(w.text("?Vraag"), "Wilt u de betalingsopdrachten aanmaken?");
  EXPECT_EQ(w.text("?Vraag2"), "Kies het formaat.");
  EXPECT_EQ(w.text("?SEPA"), "&SEPA");
  EXPECT_EQ(w.tooltip("?SEPA"), "Nieuw formaat");
  // The declaration marks no default; the button listed first becomes it.
  EXPECT_TRUE(w.control("?SEPA").default_button);
  EXPECT_FALSE(w.control("?CLIEOP03").default_button);
  w.press("?CLIEOP03");
  EXPECT_EQ(run.result(), 'C');
}

TEST(ChoiceWindow, EveryWayOutAnswersItsLetterOrTheBlank) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> act;
    char answer;
  };
  const Case cases[] = {
      {"first button", [](Screen& w) { w.press("?SEPA"); }, 'S'},
      {"second button", [](Screen& w) { w.press("?CLIEOP03"); }, 'C'},
      {"button without a letter", [](Screen& w) { w.press("?Annuleren"); }, ' '},
      {"close box", [](Screen& w) { w.close(); }, ' '},
      {"Esc", [](Screen& w) { w.key(plain(KeyCode::Escape)); }, ' '},
  };
  // Each way out ends its window, so every case starts a driver and a window of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Driver driver;
    auto run = driver.start("KiesFormaat", [] { return run_choice(format_choice(), Call{}); });
    Screen w = run.screen();
    c.act(w);
    EXPECT_EQ(run.result(), c.answer);
  }
}

TEST(ChoiceWindow, ClosingAnswersTheDeclaredLetter) {
  ChoiceDecl d = format_choice();
  // No button answers X, so this result can only come from closed; a blank could equally be that
  // of Annuleren.
  d.closed = 'X';
  Driver driver;
  // Capturing d by reference holds because it outlives the run, whose result is awaited below.
  auto run = driver.start("KiesFormaat", [&d] { return run_choice(d, Call{}); });
  run.screen().close();
  EXPECT_EQ(run.result(), 'X');
}

}  // namespace
}  // namespace rt::ui::kit_testing
