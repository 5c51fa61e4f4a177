// The users' windows from the frame's menu, on Qt's offscreen platform: screenshots of the list
// and of the form's rights are kept beside the test program, for a person to look at.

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

class UsersScreens : public ovadmin::testing::SessionTest {
protected:
  std::string shot(const std::string& name) const { return (previous_folder_ / name).string(); }
};

TEST_F(UsersScreens, TheUsersOpenFromTheMenuWithTheirRights) {
  rt::qt::Application app({.offscreen = true});
  app.show();
  Driver driver;
  auto run = driver.start("Hoofdmenu", [] { Hoofdmenu(); });
  Screen login = run.screen();
  login.type("?Gebruikerscode", "JAN");
  login.press("?OK");
  Screen frame = run.screen();
  ASSERT_EQ(frame.kind(), rt::ui::WindowKind::Frame);
  ASSERT_TRUE(frame.enabled("?BEHEERGEBRUIKERS"));

  frame.choose_menu("?BEHEERGEBRUIKERS");
  Screen users = driver.wait_for("Applicatie gebruikers");
  EXPECT_EQ(users.rows("?Browse"), (std::vector<std::vector<std::string>>{{"JAN", "Jan Jansen", "Ja"}}));
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(shot("ovrim_users.png")));

  users.select_row("?Browse", 0);
  users.press("?Wijzigen");
  Screen form = driver.wait_for("Gebruiker gegevens wijzigen");
  for (const char* tab : {"Algemeen", "Financieel", "Verkoop", "Dossier", "Stamgegevens", "Beheer"}) {
    form.choose_tab("?CurrentTab", tab);
    ASSERT_TRUE(app.settle());
    EXPECT_TRUE(app.save_screenshot(shot(std::string("ovrim_users_form_") + tab + ".png")));
  }
  form.press("?Annuleren");
  users.close();
  frame.choose_menu("?EXIT");
  while (!run.ended()) app.settle(std::chrono::milliseconds(200));
  run.result();
}

}  // namespace
}  // namespace ovrim
