// The debtor list as the Qt front end draws it, offscreen: the marks in front of the rows, the
// label tags, striped rows, the group choice and the buttons. The screenshot is kept beside the
// test program for a person to look at (ovmaster_relatie_browse.png).
#include <gtest/gtest.h>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/relations/relatie_browse.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/settings_store.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;

// Seeds a small administration of one country, one group, two regions and fifteen debtors, then
// opens the list through the driver and saves what the front end drew. The database rows and the
// global label texts must be in place before the list is started. The checks cover the number of
// rows, the settling of the application and the saving of the picture, so a wrong colour or icon
// does not fail the test.
class RelatieBrowseScreens : public ovcodes::testing::ScreensOn<RelationTest> {
protected:
  void TearDown() override {
    // The label texts are globals that outlive the test, so all six are emptied, not just the
    // three set below.
    for (int label = 1; label <= 6; ++label) GLO::TEKSTLABEL[label] = "";
    ScreensOn::TearDown();
  }
};

TEST_F(RelatieBrowseScreens, TheDebtorList) {
  GLO::TEKSTLABEL[1] = "Grootverbruiker";
  GLO::TEKSTLABEL[3] = "Biologisch";
  GLO::TEKSTLABEL[6] = "Betaalt laat";
  // The list keeps its header sort between openings; one left by an earlier test would put other
  // rows on top and move the selection in the picture.
  ovtest::program_settings().remove("BrowseRelatie", "SortHeader_1");
  insert(Access::LAND, [] {
    LND.CODE = "NL";
    LND.NAAM = "Nederland";
  });
  insert(Access::GROEP, [] {
    GRP.NUMMER = 1;
    GRP.SOORT = "D";
    GRP.NAAM = "Veehouders";
  });
  for (const auto& [code, naam] : {std::pair{"OV", "Overijssel - Jan Smit"}, std::pair{"GE", "Gelderland - Anna Kok"}})
    insert(Access::RAYON, [&] {
      RAY.CODE = code;
      RAY.NAAM = naam;
    });
  // The last three numbers vary the marks per row: 1001 has a label, web and online (1, 4, 1),
  // 1002 has none (0, 0, 0), 1003 lacks only web (3, 0, 1) and 1006 has web alone (0, 9, 0).
  const struct {
    int nummer;
    const char *naam, *zoek, *adres;
    int huisnummer;
    const char *postcode, *plaats, *telefoon, *email, *rayon;
    int label, web, online;
  } rows[] = {
      {1001, "Melkveebedrijf De Hoeve", "HOEVE", "Dorpsstraat", 12, "7461AB", "Rijssen", "0548-512345", "info@dehoeve.nl", "OV", 1, 4, 1},
      {1002, "Loonbedrijf Jansen", "JANSEN", "Kanaalweg", 3, "7471CD", "Goor", "0547-281122", "", "OV", 0, 0, 0},
      {1003, "Zuivelboerderij 't Veld", "VELD", "Veldweg", 44, "7451EF", "Holten", "0548-361010", "kaas@tveld.nl", "OV", 3, 0, 1},
      {1004, "Akkerbouw Ter Horst", "TERHORST", "Horsterdijk", 7, "8101GH", "Raalte", "0572-352020", "", "OV", 0, 0, 0},
      {1005, "Varkenshouderij Nijland", "NIJLAND", "Esweg", 2, "7475JK", "Markelo", "0547-363030", "", "OV", 6, 0, 0},
      {1006, "Pluimveebedrijf Oosterveld", "OOSTERVELD", "Oosterweg", 19, "7468LM", "Enter", "0547-384040", "", "OV", 0, 9, 0},
      {1007, "Geitenhouderij Bosch", "BOSCH", "Bosweg", 5, "7261AA", "Ruurlo", "0573-451234", "geit@bosch.nl", "GE", 0, 0, 0},
      {1008, "Maatschap Wolters", "WOLTERS", "Holterweg", 81, "7431BB", "Diepenveen", "0570-591010", "", "OV", 1, 12, 1},
      {1009, "Kwekerij De Linde", "LINDE", "Lindelaan", 1, "7241CC", "Lochem", "0573-252525", "", "GE", 0, 0, 0},
      {1010, "Paardenhouderij Hofman", "HOFMAN", "Hofstraat", 23, "7231DD", "Warnsveld", "0575-431122", "", "GE", 3, 0, 0},
      {1011, "Melkgeitenbedrijf Ter Weele", "TERWEELE", "Weeleweg", 6, "7271EE", "Borculo", "0545-271919", "", "GE", 0, 0, 0},
      {1012, "Vleeskalverhouderij Kamphuis", "KAMPHUIS", "Kampweg", 14, "7481FF", "Haaksbergen", "053-5722233", "", "OV", 0, 15, 1},
      {1013, "Boerderijwinkel Het Erf", "ERF", "Erfweg", 9, "7491GG", "Delden", "074-3761010", "", "OV", 6, 0, 0},
      {1014, "Fruitteelt Van Dijk", "VANDIJK", "Dijkweg", 33, "7251HH", "Vorden", "0575-551818", "", "GE", 0, 0, 0},
      {1015, "Rundveebedrijf Klein Lankhorst", "LANKHORST", "Lankhorsterweg", 2, "7261JJ", "Ruurlo", "0573-452020", "", "GE", 0, 0, 0},
  };
  for (const auto& r : rows) {
    insert(Access::RELATIE, [&] {
      REL.NUMMER = r.nummer;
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
      REL.EMAIL = r.email;
      // Must be one of the region codes inserted above, OV or GE.
      REL.RAYON = r.rayon;
      REL.LABEL = r.label;
      REL.CONTACTWEB = r.web;
      REL.ONLINE = r.online;
    });
  }
  auto run = driver_->start("BrowseRelatie", [] {
    // Request 6 would open the list for viewing only, with the maintenance buttons disabled.
    GLOBALREQUEST = 0;
    BrowseRelatie("D");
    return GLOBALRESPONSE;
  });
  Screen s = run.screen();
  // Rows count from 0, so this selects the third one.
  s.select_row("?Browse", 2);
  EXPECT_EQ(s.list("?Browse").rows.size(), 15u);
  ASSERT_TRUE(app_->settle());
  // An expectation rather than an assertion: when saving fails, the list is still closed and the
  // run still ended below.
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_relatie_browse.png"));
  s.close();
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
