// The currency windows as the Qt front end draws them, on Qt's offscreen platform: the list,
// the form of a foreign currency with its inverse rate, and the revaluation window. The
// screenshots are kept beside the test program, for a person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "ovbase/dictionary/globals_session.h"
#include "ovcodes/finance/herwaardering.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/tests/ledger_world.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/screens_support.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

class ValutaScreens : public ScreensOn<CodeTableTest> {
protected:
  void SetUp() override {
    ScreensOn::SetUp();
    build_ledger_world();
  }
};

TEST_F(ValutaScreens, TheListTheFormAndTheRevaluationWindow) {
  auto run = driver_->start("BrowseValuta", [] {
    GLOBALREQUEST = 0;
    BrowseValuta();
    return int{GLOBALRESPONSE};
  });
  Screen list = run.screen();
  list.select_row("?Browse", 1);
  settle();
  shot(list, "valuta_browse");

  list.press("?Wijzigen");
  Screen form = run.screen();
  EXPECT_EQ(form.value("?LOC:InverseKoers"), "1 EUR = 1,111111 USD");
  settle();
  shot(form, "valuta_form");
  form.type("?VAL:KOERS", "1");
  form.press("?OK");
  run.screen().answer(MessageAnswer::Yes);
  Screen window = run.screen();
  EXPECT_EQ(window.caption(), "Herwaarderen vreemde valuta rekening(en)");
  settle();
  shot(window, "valuta_herwaardering");
  window.press("?Annuleren");
  settle();
  list.close();
  run.result();
}

}  // namespace
}  // namespace ovcodes::testing
