// The contact person list and its print options as the Qt front end draws them, offscreen;
// the screenshots are kept beside the test program for a person to look at
// (ovmaster_persoon_browse.png, ovmaster_persoon_preset.png).
#include <gtest/gtest.h>

#include "ovcodes/tests/screens_support.h"
#include "ovmaster/relations/persoon_browse.h"
#include "ovmaster/relations/persoon_report.h"
#include "ovmaster/tests/persoon_world.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;

// Runs the list of persons on the fixture that adds the Qt application, with records made up to
// look like real ones, and opens the print options from it. Each window is left to settle before
// its picture is saved, so that no half-drawn state is kept. The test checks the number of rows
// and the saving, not what the pictures show.
class PersoonScreens : public ovcodes::testing::ScreensOn<PersoonTest> {};

TEST_F(PersoonScreens, TheListOfEveryRelationsPersonsAndItsPrintOptions) {
  relations({{1001, "D", "Melkveebedrijf De Hoeve", "HOEVE", "Rijssen"},
             {1002, "D", "Loonbedrijf Jansen", "JANSEN", "Goor"},
             {2001, "C", "Veevoeders Twente B.V.", "TWENTE", "Hengelo"},
             {3001, "P", "Zuivelboerderij 't Veld", "VELD", "Holten"}});
  functions({{1, "Eigenaar"}, {2, "Inkoper"}, {3, "Administratie"}, {4, "Verkoop binnendienst"}});
  persons({{1, 1001, 1, "Hoeve", "G.J.", "ter", "Gerrit", "M", "06-12345678"},
           {2, 1001, 3, "Hoeve", "A.", "ter", "Anneke", "V", ""},
           {3, 1002, 1, "Jansen", "H.", "", "Henk", "M", "06-23456789"},
           {4, 2001, 4, "Bulten", "M.", "", "Marieke", "V", "06-34567890"},
           {5, 2001, 2, "Brink", "R.", "van den", "Rob", "M", ""},
           {6, 3001, 1, "Veld", "J.", "van 't", "Jan", "M", "06-45678901"},
           {7, 1002, 3, "Jansen-Kok", "E.", "", "Els", "V", ""}});
  auto run = driver_->start("BrowsePersoon", [] {
    BrowsePersoon();
    return int{GLOBALRESPONSE};
  });
  Screen s = run.screen();
  s.select_row("?Browse", 2);
  // All seven persons are expected, from debtors, creditors and a prospect alike: the list opens
  // without a selection on the kind of relation.
  ASSERT_EQ(s.list("?Browse").rows.size(), 7u);
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_persoon_browse.png"));

  s.press("?Afdrukken");
  Screen preset = driver_->wait_for("Afdrukken contactpersonen");
  preset.check("?LOC:Bedrijfsgegevens", true);
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(preset.ref().id(), "ovmaster_persoon_preset.png"));
  // The options were opened from the list, so they are closed first and the list after them.
  // Cancelling prints nothing, and the list's own run then ends with 1.
  preset.press("?Annuleren");
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
}

}  // namespace
}  // namespace ovmaster::testing
