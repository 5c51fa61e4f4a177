// The related articles' windows and the where-used list as the Qt front end draws them, on
// Qt's offscreen platform. The screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/articles/gerelateerd_artikel.h"
#include "ovmaster/articles/komt_voor_in.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/decimal.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;

// Seeds KAS27 as a main article, as a related article and as a component, then walks through both
// windows and saves a picture of each state. What is asserted is only that each save reports
// success, so the contents are checked by eye. The single test depends on seed() having run before
// the first procedure starts, since both windows read the same stored rows.
class GerelateerdScreens : public ovcodes::testing::ScreensOn<RelationTest> {
protected:
  void seed() {
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "A";
      GRP.NAAM = "Meststoffen";
    });
    // KAS27B gets no relations or compositions of its own: it is the code typed later as the
    // replacement for KAS27.
    for (auto [code, name] : {std::tuple{"KAS27", "Kalkammonsalpeter 27% N, big bag"},
                              std::tuple{"TRIPEL45", "Tripelsuperfosfaat 45%"}, std::tuple{"KALI60", "Kali 60 korrel"},
                              std::tuple{"STROOI12", "Kunstmeststrooier 12 m"}, std::tuple{"NPK12", "NPK 12-10-18 mengsel"},
                              std::tuple{"GRAS20", "Graslandmengsel najaar"}, std::tuple{"KAS27B", "Kalkammonsalpeter 27% N, zak 25 kg"}})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.OMSCHRIJVING = name;
        ART.GROEP = 1;
        ART.WEB = 1;
      });
    // KAS27 leads three rows and follows NPK12 in one, so both tabs of the window have something
    // to show.
    for (auto [main, position, related] : {std::tuple{"KAS27", 1, "TRIPEL45"}, std::tuple{"KAS27", 2, "KALI60"},
                                          std::tuple{"KAS27", 3, "STROOI12"}, std::tuple{"NPK12", 1, "KAS27"}})
      insert(Access::GERELATEERDARTIKEL, [&] {
        GRA.GERELATEERD = main;
        GRA.VOLGORDE = position;
        GRA.ARTIKEL = related;
      });
    // Quantities are scaled by two decimals: 3500 becomes 35.00 and 1250 becomes 12.50.
    for (auto [product, line, quantity] : {std::tuple{"NPK12", 2, 3500}, std::tuple{"GRAS20", 1, 1250}})
      insert(Access::SAMENSTELLING, [&] {
        SAM.PRODUCT = product;
        SAM.REGEL = line;
        SAM.ARTIKEL = "KAS27";
        SAM.AANTAL = rt::Decimal::from_scaled(quantity, 2);
      });
  }
};

TEST_F(GerelateerdScreens, TheListItsFormTheReplacementAndTheWhereUsedList) {
  seed();
  auto run = driver_->start("BrowseGerelateerdArtikel", [] {
    GLOBALREQUEST = 0;
    BrowseGerelateerdArtikel("KAS27", "Kalkammonsalpeter 27% N, big bag");
  });
  Screen s = run.screen();
  // Rows count from 0, so this selects the second one.
  s.select_row("?Browse", 1);
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_gerelateerd_hoofd.png"));
  s.choose_tab("?CurrentTab", "Is bijartikel van");
  s.select_row("?Browse", 0);
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_gerelateerd_bij.png"));
  // Back to the first tab, so that the form opens on a row where KAS27 is the main article.
  s.choose_tab("?CurrentTab", "Is hoofdartikel van");
  s.select_row("?Browse", 1);
  s.press("?Wijzigen");
  Screen form = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(form.ref().id(), "ovmaster_gerelateerd_form.png"));
  form.press("?Annuleren");
  s.press("?Vervang");
  Screen w = run.screen();
  w.type("?LOC:Nieuw", "KAS27B");
  settle();
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovmaster_gerelateerd_vervang.png"));
  // "OK" leaves this window open: the same screen is captured again with the outcome and is closed
  // by "Annuleren".
  w.press("?OK");
  settle();
  EXPECT_TRUE(app_->save_screenshot(w.ref().id(), "ovmaster_gerelateerd_vervangen.png"));
  w.press("?Annuleren");
  s.close();
  run.result();

  auto where = driver_->start("BrowseKomtVoorIn", [] {
    GLOBALREQUEST = 0;
    BrowseKomtVoorIn("KAS27");
  });
  Screen l = where.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(l.ref().id(), "ovmaster_komt_voor_in.png"));
  l.close();
  where.result();
}

}  // namespace
}  // namespace ovmaster::testing
