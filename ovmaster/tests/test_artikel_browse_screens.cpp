// The article list as the Qt front end draws it, offscreen: the marks in front of the rows with
// expired articles shown, the second line of the description, striped rows, the search and
// group line and the buttons. The screenshot is kept beside the test program for a person to
// look at (ovmaster_artikel_browse.png).
#include <gtest/gtest.h>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/articles/artikel_browse.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/settings_store.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;

// Inserts three groups and ten articles, opens BrowseArtikel through the driver and operates its
// window by control name. The rows go in before the window starts, so the list finds them when it
// is filled. The checks are few: the number of rows with both display options on, and that the
// picture could be saved; the looks are left to whoever opens the picture. The flag texts are
// globals shared with other tests, so TearDown blanks them again.
class ArtikelBrowseScreens : public ovcodes::testing::ScreensOn<RelationTest> {
protected:
  void TearDown() override {
    // The six flag texts live outside the fixture, so a text left here would show up in whichever
    // test runs next in the same program.
    for (int flag = 1; flag <= 6; ++flag) GLO::TEKSTFLAG[flag] = "";
    ScreensOn::TearDown();
  }
};

TEST_F(ArtikelBrowseScreens, TheArticleList) {
  GLO::TEKSTFLAG[2] = "Actie";
  GLO::TEKSTFLAG[4] = "Nieuw in assortiment";
  GLO::TEKSTFLAG[6] = "Uitlopend";
  // Drops the stored sort setting of this list, so an order kept from an earlier run cannot change
  // the picture.
  ovtest::program_settings().remove("BrowseArtikel", "SortHeader_1");
  for (const auto& [nummer, naam] : {std::pair{1, "Zuivel"}, std::pair{2, "Veevoer"}, std::pair{3, "Kunstmest"}})
    insert(Access::GROEP, [&] {
      GRP.NUMMER = static_cast<std::int16_t>(nummer);
      GRP.SOORT = "A";
      GRP.NAAM = naam;
    });
  // ZU-1003 and KM-3003 have vervallen 1, the other eight 0. The vlag values used are 0, 2, 4 and
  // 6, matching the three flag texts set above, with 0 for no flag.
  const struct {
    const char *code, *zoek, *omschrijving, *uitgebreid, *eenheid;
    int groep;
    double ean;
    const char* oem;
    int vervallen, web, online, vlag;
  } rows[] = {
      {"ZU-1001", "GOUDSE", "Goudse kaas jong belegen 12 kg", "Ambachtelijk, van boerderijmelk", "ST", 1, 8712345000017, "", 0, 1, 1, 2},
      {"ZU-1002", "ROOMBOTER", "Roomboter ongezouten 250 g", "", "ST", 1, 8712345000024, "", 0, 1, 0, 0},
      {"ZU-1003", "KARNEMELK", "Karnemelk 1 l", "", "ST", 1, 0, "", 1, 0, 0, 0},
      {"VV-2001", "BROKKEN", "Melkveebrok hoog eiwit 25 kg", "Voor melkvee in de stalperiode", "ZAK", 2, 8712345000031, "MV-25", 0, 0, 1, 4},
      {"VV-2002", "MINERALEN", "Mineralenmengsel rundvee", "", "ZAK", 2, 0, "MIN-20", 0, 1, 0, 0},
      {"VV-2003", "LIJNZAAD", "Lijnzaadschilfers 20 kg", "", "ZAK", 2, 0, "", 0, 0, 0, 6},
      {"KM-3001", "KAS", "Kalkammonsalpeter 27% N", "Korrel, big bag 600 kg", "BB", 3, 0, "KAS27", 0, 0, 1, 0},
      {"KM-3002", "PATENT", "Patentkali 30% K2O", "", "ZAK", 3, 8712345000048, "", 0, 0, 0, 0},
      {"KM-3003", "UREUM", "Ureum 46% N", "", "ZAK", 3, 0, "", 1, 0, 0, 0},
      {"VV-2004", "HOOI", "Hooi kuilbaal", "", "BAAL", 2, 0, "", 0, 0, 0, 2},
  };
  for (const auto& r : rows)
    insert(Access::ARTIKEL, [&] {
      ART.CODE = r.code;
      ART.ZOEKCODE = r.zoek;
      ART.OMSCHRIJVING = r.omschrijving;
      ART.OMSCHRIJVINGUITGEBREID = r.uitgebreid;
      ART.EENHEID = r.eenheid;
      ART.GROEP = static_cast<std::int16_t>(r.groep);
      ART.EAN = r.ean;
      ART.OEM = r.oem;
      ART.VERVALLEN = static_cast<std::uint8_t>(r.vervallen);
      ART.WEB = static_cast<std::uint8_t>(r.web);
      ART.ONLINE = static_cast<std::uint8_t>(r.online);
      ART.VLAG = static_cast<std::uint8_t>(r.vlag);
    });
  auto run = driver_->start("BrowseArtikel", [] {
    GLOBALREQUEST = 0;
    BrowseArtikel();
    return GLOBALRESPONSE;
  });
  Screen s = run.screen();
  s.check("?ToonVervallen", true);
  s.check("?LOC:ToonUitgebreideOmschrijving", true);
  s.select_row("?Browse", 1);
  // Ten is the full table: eight current articles plus the two expired ones, which belong in the
  // list because ?ToonVervallen was ticked above.
  EXPECT_EQ(s.list("?Browse").rows.size(), 10u);
  // The window has to finish its pending work first, or the picture could catch a half-drawn list.
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_artikel_browse.png"));
  s.check("?LOC:ToonUitgebreideOmschrijving", false);
  s.close();
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
