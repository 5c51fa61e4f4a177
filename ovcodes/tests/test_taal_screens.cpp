// The language form as the Qt front end draws it, on Qt's offscreen platform: the language and
// its fixed texts on the tab "Teksten". The screenshots are kept beside the test program, for a
// person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/general/taal.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;

class TaalScreens : public ScreensOn<CodeTableTest> {};

TEST_F(TaalScreens, TheLanguageFormWithItsTexts) {
  insert(Access::TAAL, [] {
    TAL.CODE = "EN";
    TAL.OMSCHRIJVING = "Engels";
  });
  for (const auto& [key, text] : {std::pair{"Aanhef man", "Dear Sir"}, std::pair{"Aanhef vrouw", "Dear Madam"},
                                  std::pair{"Aanhef algemeen", "Dear Sir or Madam"}})
    insert(Access::TAALTEKST, [&] {
      TLT.TAAL = "EN";
      TLT.SLEUTEL = key;
      TLT.TEKST = text;
      TLT.GROOTTE = 40;
    });
  auto run = driver_->start("UpdateTaal", [] {
    Relate::TAAL->open();
    TAL.CODE = "EN";
    Access::TAAL->fetch(TAL.CodeKey);
    GLOBALREQUEST = 2;
    UpdateTaal();
    Relate::TAAL->close();
    return int{GLOBALRESPONSE};
  });
  Screen form = run.screen();
  EXPECT_EQ(form.caption(), "Taalcode wijzigen");
  shot(form, "taal_form");
  form.choose_tab("?CurrentTab", "Teksten");
  form.select_row("?Teksten", 1);
  EXPECT_EQ(form.rows("?Teksten").size(), 8u);
  shot(form, "taal_teksten");
  // "Wijzigen" opens the text's cell for editing.
  form.press("?TekstenWijzigen");
  shot(form, "taal_tekst_wijzigen");
  form.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovcodes::testing
