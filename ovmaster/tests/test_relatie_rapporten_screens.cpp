// The price agreements' print options and printed list, and the product composition report,
// as the Qt front end draws them, offscreen; the screenshots are kept beside the test program
// for a person to look at (ovmaster_relatie_afspraken_preset.png,
// ovmaster_relatie_afspraken_preview.png, ovmaster_producten_preview.png).
#include <gtest/gtest.h>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/relations/producten_report.h"
#include "ovmaster/relations/relatie_rapporten.h"
#include "ovmaster/tests/relatie_form_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::Decimal;
using rt::ui::testing::Screen;

// Draws the reports through the Qt front end on data of its own, chosen to look real in a picture;
// apart from the windows' answers, the tests do not check the values shown.
class RelatieRapportenScreens : public ovcodes::testing::ScreensOn<RelatieFormTest> {
protected:
  void SetUp() override {
    // The base goes first, and the globals the reports read are filled after it.
    ovcodes::testing::ScreensOn<RelatieFormTest>::SetUp();
    GLO::ADMIN = 1;
    GLO::ADMINVALUTA = "EUR";
    GLO::USERNAME = "Jan Jansen";
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
  }
  void TearDown() override {
    // The globals are emptied after the base has closed down, so they keep their values while it
    // does.
    ovcodes::testing::ScreensOn<RelatieFormTest>::TearDown();
    GLO::ADMIN = 0;
    GLO::ADMINVALUTA = "";
    GLO::USERNAME = "";
    GLO::AANGEVERNAAM = "";
  }

  void world() {
    seed_codes();
    insert(Access::GROEP, [] {
      GRP.NUMMER = 5;
      GRP.NAAM = "Kunstmest";
      GRP.SOORT = "A";
    });
    // The rate of 1 leaves prices unconverted, and the euro sign puts a character outside ASCII on
    // the drawn page.
    insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.NAAM = "Euro";
      VAL.MUNT = "€";
      VAL.KOERS = 1;
    });
    struct Article {
      const char *code, *name, *price;
    };
    // P1 is the product whose composition is printed at the end; the other three are its parts and
    // also carry the agreements.
    for (Article a : {Article{"0012", "Kalkammonsalpeter 27%", "18.40"}, Article{"A2", "Patentkali 25 kg", "7.50"},
                      Article{"KAS-40", "Kalkammonsalpeter big bag", "210.00"}, Article{"P1", "Bemestingspakket", "0"}})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = a.name;
        ART.GROEP = 5;
        ART.MAGAZIJNPRIJS = *Decimal::parse(a.price);
        ART.EENHEIDPRIJS = 1;
      });
    add_relation(400, "D", "Melkveebedrijf De Hoeve", [] { REL.KORTING = *Decimal::parse("2.5"); });
    struct Agreement {
      const char *valuta, *artikel;
      int groep;
      const char *prijs, *korting;
      int staffel;
    };
    // Four kinds of line for the page: a group discount, a price of its own, a step number with
    // neither price nor discount, and a price with a discount on top.
    for (Agreement a : {Agreement{"", "", 5, "0", "7.5", 0}, Agreement{"EUR", "0012", 0, "21.95", "0", 0},
                        Agreement{"EUR", "A2", 0, "0", "0", 2}, Agreement{"EUR", "KAS-40", 0, "1245.00", "3", 0}})
      insert(Access::PRIJSAFSPRAAK, [&] {
        PRA.RELATIE = 400;
        PRA.VALUTA = a.valuta;
        PRA.ARTIKEL = a.artikel;
        PRA.GROEP = a.groep;
        PRA.PRIJS = *Decimal::parse(a.prijs);
        PRA.KORTING = *Decimal::parse(a.korting);
        PRA.STAFFEL = a.staffel;
        PRA.STAFFELS = "G";
      });
    // Raised inside the lambda, so the parts are numbered 1, 2 and 3 in the order of the list.
    int regel = 0;
    for (auto [artikel, aantal] : {std::pair{"0012", "40"}, std::pair{"A2", "12"}, std::pair{"KAS-40", "1"}})
      insert(Access::SAMENSTELLING, [&] {
        SAM.PRODUCT = "P1";
        SAM.ARTIKEL = artikel;
        SAM.REGEL = ++regel;
        SAM.AANTAL = *Decimal::parse(aantal);
      });
  }
};

TEST_F(RelatieRapportenScreens, TheAgreementsOptionsAndPagesAndTheProductComposition) {
  world();
  auto run = driver_->start("PresetRelatieAfspraken", [] {
    PresetRelatieAfspraken(400);
    return int{GLOBALRESPONSE};
  });
  Screen preset = run.screen();
  // Excel is chosen first because the two boxes can be ticked only then; the picture is to show
  // them enabled and ticked.
  preset.choose("?Uitvoer", "Excel");
  preset.check("?LOC:Uitgebreid", true);
  preset.check("?LOC:Marge", true);
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(preset.ref().id(), "ovmaster_relatie_afspraken_preset.png"));
  // Going back to the printer unticks the boxes, so the preview that follows shows the agreements
  // without steps or margins.
  preset.choose("?Uitvoer", "Printer");
  preset.press("?OK");
  // The options window is still waiting behind this preview, so the run answers only after the
  // preview has been closed.
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Prijs-, korting-, staffelafspraken");
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovmaster_relatie_afspraken_preview.png"));
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);

  // A second run in the same test, started after the first has ended; it prints from the same
  // stored articles and composition lines.
  auto products = driver_->start("ReportProducten", [] {
    ReportProducten(1);
    return int{GLOBALRESPONSE};
  });
  Screen page = driver_->wait_for("Afdrukvoorbeeld Productsamenstelling");
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(page.ref().id(), "ovmaster_producten_preview.png"));
  page.press("?Sluiten");
  EXPECT_EQ(products.result(), 1);
}

}  // namespace
}  // namespace ovmaster::testing
