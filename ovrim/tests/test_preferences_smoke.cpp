// Both preference windows from the frame's menus, on Qt's offscreen platform, with a screenshot
// of each tab kept beside the test program for a person to look at.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ovadmin/session/tests/session_fixture.h"
#include "ovrim/hoofdmenu.h"
#include "runtime/qt/application.h"
#include "runtime/ui/driver.h"

namespace ovrim {
namespace {

using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

class PreferencesSmoke : public ovadmin::testing::SessionTest {
 protected:
  // Builds a full path from the fixture's previous_folder_, so the picture does not depend on the
  // working folder of the moment.
  std::string shot(const std::string& name) const { return (previous_folder_ / name).string(); }
};

// One session goes through login, the application's preferences, the user's preferences and the
// exit. Each step needs the window that the step before left in front, so a failed ASSERT ends the
// test.
TEST_F(PreferencesSmoke, BothPreferenceWindowsOpenFromTheirMenus) {
  rt::qt::Application app({.offscreen = true});
  app.show();
  Driver driver;
  auto run = driver.start("Hoofdmenu", [] { Hoofdmenu(); });
  Screen login = run.screen();
  ASSERT_EQ(login.caption(), "Aanmelden");
  login.type("?Gebruikerscode", "JAN");
  login.press("?OK");
  Screen frame = run.screen();
  ASSERT_EQ(frame.kind(), rt::ui::WindowKind::Frame);

  // Checked before choosing, so that a switched-off menu item fails here and not as a wait for a
  // window that never comes.
  ASSERT_TRUE(frame.enabled("?BEHEERVOORKEUREN"));
  frame.choose_menu("?BEHEERVOORKEUREN");
  Screen prefs = driver.wait_for("Applicatie voorkeurinstellingen");
  EXPECT_EQ(prefs.procedure(), "UpdateVoorkeurenApplicatie");
  prefs.key(rt::ui::ctrl(rt::ui::letter('S')));
  for (const char* tab : {"Algemeen", "Printers", "Mail-server", "IP-server", "Speciaal"}) {
    prefs.choose_tab("?Sheet", tab);
    // The screen must come to rest before its picture is taken. A failed save is only an EXPECT,
    // so the remaining tabs still get theirs.
    ASSERT_TRUE(app.settle());
    EXPECT_TRUE(app.save_screenshot(shot(std::string("ovrim_voorkeuren_applicatie_") + tab + ".png")));
  }
  prefs.press("?Annuleren");

  ASSERT_TRUE(frame.enabled("?BESTANDVOORKEUREN"));
  frame.choose_menu("?BESTANDVOORKEUREN");
  Screen user = driver.wait_for("Voorkeuren");
  EXPECT_EQ(user.procedure(), "UpdateVoorkeurenGebruiker");
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(shot("ovrim_voorkeuren_gebruiker.png")));
  user.press("?Annuleren");

  // Leaving the frame ends Hoofdmenu; the loop keeps the application running in steps of 200 ms
  // until then, and only afterwards is the result asked for.
  frame.choose_menu("?EXIT");
  while (!run.ended()) app.settle(std::chrono::milliseconds(200));
  run.result();
}

}  // namespace
}  // namespace ovrim
