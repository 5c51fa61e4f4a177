// The relation lookup as the Qt front end draws it, offscreen: label tags, striped rows, the
// group choice and "Nieuw". The screenshot is kept beside the test program for a person to
// look at (ovpick_relatie_select.png).
#include <gtest/gtest.h>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovpick/relatie.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/data/relation_manager.h"

namespace ovpick::testing {
namespace {

using rt::ui::testing::Screen;

// Fills the tables with six relations, opens SelectRelatie through the driver and saves a picture
// of its window. The run stays inside SelectRelatie while the test body works on the screen, and
// ends once the window is closed. The checks cover the number of rows, the saving of the picture
// and the response; the look of labels and stripes is not checked here.
class RelatieScreens : public ovcodes::testing::ScreensOn<LookupTest> {};

TEST_F(RelatieScreens, TheCustomerLookupWithLabels) {
  // Texts for just the label numbers used below: relation 1001 carries 1, 1003 carries 3 and 1005
  // carries 6. The other three rows have 0.
  GLO::TEKSTLABEL[1] = "Grootverbruiker";
  GLO::TEKSTLABEL[3] = "Biologisch";
  GLO::TEKSTLABEL[6] = "Betaalt laat";
  insert(Access::LAND, [] {
    LND.CODE = "NL";
    LND.NAAM = "Nederland";
  });
  insert(Access::GROEP, [] {
    GRP.NUMMER = 1;
    GRP.SOORT = "D";
    GRP.NAAM = "Veehouders";
  });
  const struct {
    int nummer;
    const char *naam, *zoek, *adres;
    int huisnummer;
    const char *postcode, *plaats, *telefoon;
    int label;
  } rows[] = {
      {1001, "Melkveebedrijf De Hoeve", "HOEVE", "Dorpsstraat", 12, "7461AB", "Rijssen", "0548-512345", 1},
      {1002, "Loonbedrijf Jansen", "JANSEN", "Kanaalweg", 3, "7471CD", "Goor", "0547-281122", 0},
      {1003, "Zuivelboerderij 't Veld", "VELD", "Veldweg", 44, "7451EF", "Holten", "0548-361010", 3},
      {1004, "Akkerbouw Ter Horst", "TERHORST", "Horsterdijk", 7, "8101GH", "Raalte", "0572-352020", 0},
      {1005, "Varkenshouderij Nijland", "NIJLAND", "Esweg", 2, "7475JK", "Markelo", "0547-363030", 6},
      {1006, "Pluimveebedrijf Oosterveld", "OOSTERVELD", "Oosterweg", 19, "7468LM", "Enter", "0547-384040", 0},
  };
  for (const auto& r : rows) {
    insert(Access::RELATIE, [&] {
      REL.NUMMER = r.nummer;
      // Kind "D" and group 1 are the same for all six rows, and the lookup opened with "K" must
      // list all of them.
      REL.SOORT = "D";
      REL.GROEP = 1;
      REL.LAND = "NL";
      REL.NAAM = r.naam;
      REL.ZOEKNAAM = r.zoek;
      REL.ADRES = r.adres;
      REL.HUISNUMMER = r.huisnummer;
      REL.POSTCODE = r.postcode;
      REL.PLAATS = r.plaats;
      REL.TELEFOON = r.telefoon;
      REL.LABEL = r.label;
    });
  }
  auto run = driver_->start("SelectRelatie", [] {
    Relate::RELATIE->open();
    // Starts the lookup from an empty relation buffer, so no earlier row plays a part.
    REL.clear();
    GLOBALREQUEST = 4;
    SelectRelatie("K");
    Relate::RELATIE->close();
    return GLOBALRESPONSE;
  });
  Screen s = run.screen();
  s.select_row("?Browse", 2);
  EXPECT_EQ(s.list("?Browse").rows.size(), 6u);
  // Drawing has to finish before the picture is taken; the ASSERT ends the test here if it does
  // not.
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovpick_relatie_select.png"));
  s.close();
  // Selecting a row is not yet choosing it: closing the window afterwards still answers 2, as a
  // cancel does.
  EXPECT_EQ(run.result(), 2);
}

}  // namespace
}  // namespace ovpick::testing
