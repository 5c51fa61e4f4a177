// The relation entry wizard as the Qt front end draws it, offscreen: its first page with the
// addresses, the next one, and the page of a debtor's documents. The pictures are kept beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/settings.h"
#include "ovcodes/tests/screens_support.h"
#include "ovpick/relatie_wizard.h"
#include "ovpick/tests/ovpick_fixture.h"

namespace ovpick::testing {
namespace {

using rt::ui::testing::Screen;

// Walks the relation wizard once as a debtor and saves a picture of each page it passes. The
// group, country, layout and two settings are stored first, then the wizard runs through driver_
// while the test fills in fields and presses buttons on its Screen. Each picture is taken before
// the press that leaves its page, and the wizard's answer is checked after OK.
class RelatieWizardScreens : public ovcodes::testing::ScreensOn<LookupTest> {
protected:
  void shot(const Screen& s, const char* name) {
    // A failed settle ends only this helper, so the walk goes on without that picture; a failed
    // save is reported by name.
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), std::string("ovpick_relatie_wizard_") + name + ".png")) << name;
  }
};

TEST_F(RelatieWizardScreens, TheFirstPageAndTheDebtorsPage) {
  insert(Access::GROEP, [] {
    GRP.NUMMER = 1;
    GRP.NAAM = "Groothandel";
    GRP.SOORT = "D";
  });
  insert(Access::LAND, [] {
    LND.CODE = "NL";
    LND.NAAM = "Nederland";
  });
  insert(Access::LAYOUT, [] {
    LAY.NUMMER = 1;
    LAY.OMSCHRIJVING = "Factuur standaard";
    LAY.SOORT = "F";
  });
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_1", "Grootverbruiker"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_2", "Nieuwsbrief"), 0);
  // The wizard's GLOBALRESPONSE is handed back as the run's result, which the last check reads.
  auto run = driver_->start("UpdateRelatieWizard", [] {
    GLOBALREQUEST = 1;
    UpdateRelatieWizard("D");
    return static_cast<int>(GLOBALRESPONSE);
  });
  Screen s = run.screen();
  s.type("?REL:NAAM", "Jansen Groothandel B.V.");
  // The choice is made by the text shown, so it must equal the GRP.NAAM stored above; the invoice
  // layout on the last page depends on LAY.OMSCHRIJVING in the same way.
  s.choose("?REL:GROEP", "Groothandel");
  s.type("?REL:ADRES", "Dorpsstraat");
  s.type("?REL:HUISNUMMER", "12");
  s.type("?REL:POSTCODE", "9712 AB");
  s.type("?REL:PLAATS", "Groningen");
  s.type("?REL:TELEFOON", "050-1234567");
  s.type("?REL:EMAIL", "info@jansen.nl");
  shot(s, "algemeen");
  s.press("?Volgende");
  s.check("?REL:SELECTIE_1", true);
  shot(s, "vervolg");
  s.press("?Volgende");
  s.choose("?REL:LAYOUTFACTUUR", "Factuur standaard");
  shot(s, "debiteur");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
}

}  // namespace
}  // namespace ovpick::testing
