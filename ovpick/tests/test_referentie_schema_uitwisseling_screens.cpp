// The import window of the reference chart as the Qt front end draws it, on Qt's offscreen
// platform: as it opens, and when an import has ended. The screenshots are kept beside the test
// program, for a person to look at.
#include <gtest/gtest.h>

#include "ovcodes/tests/screens_support.h"
#include "ovpick/tests/rgs_exchange_support.h"

namespace ovpick::testing {
namespace {

class RgsImportScreens : public ovcodes::testing::ScreensOn<RgsExchangeTest> {
protected:
  void shot(const rt::ui::testing::Screen& s, const std::string& name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovpick_" + name + ".png")) << name;
  }
};

TEST_F(RgsImportScreens, TheImportWindowBeforeAndAfter) {
  seed({{"BIva", "0100000", "Immateriële vaste activa", "D", 2, ""},
        {"BIvaKou", "0101000", "Kosten van oprichting en van uitgifte van aandelen", "D", 3, ""}});
  run_export();

  auto run = driver_->start("ImportReferentieGrootboekschema", [] { ImportReferentieGrootboekschema(); });
  rt::ui::testing::Screen w = run.screen();
  w.type("?LOC:BRON", exported().string());
  shot(w, "rgs_import");

  w.choose("?LOC:VERWIJDEREN", "Nee");
  w.press("?Start");
  run.screen().answer(rt::MessageAnswer::Yes);
  while (run.screen().text("?Annuleren") != "Sluiten") {
  }
  EXPECT_EQ(run.screen().text("?Status"), "Er zijn 2 van de 2 items geïmporteerd.");
  shot(run.screen(), "rgs_import_klaar");
  run.screen().press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovpick::testing
