// The administration preferences from the frame's menu, on Qt's offscreen platform: a
// screenshot of each of its tabs is kept beside the test program, for a person to look at.

#include <gtest/gtest.h>

#include <string>

#include "ovadmin/session/tests/session_fixture.h"
#include "ovrim/hoofdmenu.h"
#include "runtime/qt/application.h"
#include "runtime/ui/driver.h"

namespace ovrim {
namespace {

using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

class PrefsSmoke : public ovadmin::testing::SessionTest {
protected:
  std::string shot(const std::string& name) const { return (previous_folder_ / name).string(); }
};

TEST_F(PrefsSmoke, EveryTabOfTheAdministrationPreferencesFromTheMenu) {
  rt::qt::Application app({.offscreen = true});
  app.show();
  Driver driver;
  // Hoofdmenu runs on a thread of its own while the test plays the user, so each screen has to be
  // fetched from the run or waited for before it is used.
  auto run = driver.start("Hoofdmenu", [] { Hoofdmenu(); });
  Screen login = run.screen();
  login.type("?Gebruikerscode", "JAN");
  login.press("?OK");
  Screen frame = run.screen();
  // An assertion, because choosing a disabled item would leave the rest of the test without its
  // window.
  ASSERT_TRUE(frame.enabled("?BEHEERADMINISTRATIE"));
  frame.choose_menu("?BEHEERADMINISTRATIE");
  Screen prefs = driver.wait_for("Administratie voorkeuren");
  EXPECT_EQ(prefs.procedure(), "UpdateVoorkeurenAdministratie");
  prefs.key(rt::ui::ctrl(rt::ui::letter('S')));
  prefs.key(rt::ui::ctrl(rt::ui::letter('E')));
  prefs.key(rt::ui::ctrl(rt::ui::letter('T')));
  for (const char* tab : {"Algemeen", "Financieel", "Telebankieren", "Factuur", "Order", "Voorraad", "Werkplaats",
                          "CRM", "Dossier", "Logistiek", "EDI", "Extra", "Speciaal"}) {
    // The screen must settle before each picture, and failing to do so ends the test, while a
    // picture that cannot be saved only marks its own tab and the loop goes on.
    prefs.choose_tab("?Sheet", tab);
    ASSERT_TRUE(app.settle());
    EXPECT_TRUE(app.save_screenshot(prefs.ref().id(), shot(std::string("ovrim_voorkeuren_") + tab + ".png"))) << tab;
  }
  prefs.press("?Annuleren");
  // The frame's thread ends only once the front end has handled the close, so the loop keeps
  // settling the application until then and takes the result last.
  frame.choose_menu("?EXIT");
  while (!run.ended()) app.settle(std::chrono::milliseconds(200));
  run.result();
}

}  // namespace
}  // namespace ovrim
