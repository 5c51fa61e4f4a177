// The article wizard's three pages as the Qt front end draws them, on Qt's offscreen
// platform; the screenshots are kept beside the test program for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "ovcodes/tests/screens_support.h"
#include "ovpick/tests/artikel_wizard_fixture.h"

namespace ovpick::testing {
namespace {

using rt::ui::testing::Screen;

class ArtikelWizardScreens : public ovcodes::testing::ScreensOn<ArtikelWizardTest> {
protected:
  void shot(const Screen& s, const std::string& name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovpick_artikel_wizard_" + name + ".png")) << name;
  }
};

TEST_F(ArtikelWizardScreens, TheThreePages) {
  seed();
  auto run = start_wizard();
  Screen s = run.screen();
  s.type("?ART:CODE", "SB-M10-60");
  s.type("?ART:ZOEKCODE", "SLOTBOUT");
  s.choose("?ART:GROEP", "Bevestiging");
  s.type("?ART:OMSCHRIJVING", "Slotbout M10 x 60 verzinkt");
  s.type("?ART:OMSCHRIJVINGUITGEBREID", "Slotbout met vierkante kraag, DIN 603, thermisch verzinkt.");
  s.type("?ART:EENHEID", "stk");
  shot(s, "1");
  s.press("?Volgende");
  s.type("?PRI:PRIJS", "12,40");
  s.type("?ART:LEVERANCIER", "101");  // in USD, shown beside the price
  s.type("?PRI:BESTELCODE", "AC-60310");
  s.type("?ART:EAN", "8712345678906");
  s.type("?ART:MINIMUMVOORRAAD", "100");
  s.type("?ART:MAXIMUMVOORRAAD", "1000");
  shot(s, "2");
  s.press("?Volgende");
  s.type("?PRV:PRIJS", "18,95");
  s.type("?PRV:ADVIESPRIJS", "21,50");
  s.type("?PRV:ACTIEPRIJS", "16,95");
  shot(s, "3");
  s.press("?OK");
  EXPECT_EQ(run.result(), (Outcome{1, "SB-M10-60"}));
}

}  // namespace
}  // namespace ovpick::testing
