// The article lookup as the Qt front end draws it, on Qt's offscreen platform: rows with the
// extended description on a second line, flags and an expired article. The screenshot is kept
// beside the test program, for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovpick/artikel.h"
#include "ovpick/tests/ovpick_fixture.h"

namespace ovpick::testing {
namespace {

using rt::ui::testing::Screen;

// Fills the tables with one group and five articles, opens the article lookup on them through the
// driver and saves a picture of the window. The assertions cover only that the picture was written
// and what the lookup answers when closed; the drawing itself is left to the eye. The flag texts
// are global, so the teardown empties all six before the base class takes down the rest.
class ArtikelScreens : public ovcodes::testing::ScreensOn<LookupTest> {
protected:
  void TearDown() override {
    for (int i = 1; i <= 6; ++i) GLO::TEKSTFLAG[i] = "";
    ovcodes::testing::ScreensOn<LookupTest>::TearDown();
  }
};

TEST_F(ArtikelScreens, TwoLineRows) {
  insert(Access::GROEP, [] {
    GRP.NUMMER = 1;
    GRP.NAAM = "Veevoeders";
    GRP.SOORT = "A";
  });
  struct Row {
    const char* code;
    const char* search;
    const char* description;
    const char* extended;
    double ean;
    int flag;
    int expired;
  };
  // The rows differ on purpose: flags 3, 1 and 6 match the three texts set below, LM-2000 is the
  // only expired one, and ZO-4000 has no extended description for its second line.
  for (const Row& r : {Row{"KV-1000", "KALVERKORREL", "Kalverkorrel 25 kg", "Opfokkorrel voor kalveren tot 6 maanden",
                           8712345678906.0, 3, 0},
                       Row{"KV-1010", "KALVERMUESLI", "Kalvermuesli 20 kg", "Met vlokken en melasse; los of in zakken",
                           0, 0, 0},
                       Row{"LM-2000", "LEGMEEL", "Legmeel 25 kg", "Volledig voer voor leghennen", 8712345678913.0, 1, 1},
                       Row{"MK-3000", "MELKVEE", "Melkveebrok hoog eiwit", "Brok bij gras met veel energie", 0, 6, 0},
                       Row{"ZO-4000", "ZOUTLIK", "Liksteen 10 kg", "", 8712345678920.0, 0, 0}}) {
    insert(Access::ARTIKEL, [&r] {
      ART.CODE = r.code;
      ART.ZOEKCODE = r.search;
      ART.OMSCHRIJVING = r.description;
      ART.OMSCHRIJVINGUITGEBREID = r.extended;
      ART.EAN = r.ean;
      ART.VLAG = r.flag;
      ART.VERVALLEN = r.expired;
      ART.GROEP = 1;
    });
  }
  GLO::TEKSTFLAG[1] = "Actie";
  GLO::TEKSTFLAG[3] = "Nieuw";
  GLO::TEKSTFLAG[6] = "Uitlopend";
  auto run = driver_->start("SelectArtikel", [] {
    ART.clear();
    GLOBALREQUEST = 4;
    SelectArtikel("");
    return int{GLOBALRESPONSE};
  });
  Screen s = run.screen();
  s.check("?LOC:ToonUitgebreideOmschrijving", true);
  s.check("?ToonVervallen", true);
  // Rows count from 0, so this selects the second one.
  s.select_row("?Browse", 1);
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovpick_artikel_select.png"));
  s.close();
  // Closing without a choice answers 2.
  EXPECT_EQ(run.result(), 2);
}

}  // namespace
}  // namespace ovpick::testing
