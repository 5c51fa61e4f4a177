// The session's windows opened from the frame's menus on Qt's offscreen platform, signed on as
// JAN: the administration preferences, the users with their rights and both preference
// windows. A screenshot of each tab is kept beside the test program, for a person to look at.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ovadmin/session/tests/session_fixture.h"
#include "ovrim/hoofdmenu.h"
#include "runtime/qt/application.h"
#include "runtime/ui/driver.h"

namespace ovrim {
namespace {

using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

class SessionScreens : public ovadmin::testing::SessionTest {
protected:
  std::string shot(const std::string& name) const { return (previous_folder_ / name).string(); }

  // The program started and signed on; the frame it shows.
  Screen sign_on() {
    app_.emplace(rt::qt::Application::Options{.offscreen = true});
    app_->show();
    run_.emplace(driver_.start("Hoofdmenu", [] { Hoofdmenu(); }));
    Screen login = run_->screen();
    EXPECT_EQ(login.caption(), "Aanmelden");
    login.type("?Gebruikerscode", "JAN");
    login.press("?OK");
    Screen frame = run_->screen();
    EXPECT_EQ(frame.kind(), rt::ui::WindowKind::Frame);
    return frame;
  }

  // A screenshot of the whole screen once it has settled.
  void screenshot(const std::string& name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(shot(name))) << name;
  }

  // Closes the program through its menu and waits for it to end.
  void leave(Screen& frame) {
    frame.choose_menu("?EXIT");
    while (!run_->ended()) app_->settle(std::chrono::milliseconds(200));
    run_->result();
  }

  std::optional<rt::qt::Application> app_;
  Driver driver_;
  std::optional<decltype(driver_.start("", [] {}))> run_;
};

TEST_F(SessionScreens, EveryTabOfTheAdministrationPreferencesFromTheMenu) {
  Screen frame = sign_on();
  ASSERT_TRUE(frame.enabled("?BEHEERADMINISTRATIE"));
  frame.choose_menu("?BEHEERADMINISTRATIE");
  Screen prefs = driver_.wait_for("Administratie voorkeuren");
  EXPECT_EQ(prefs.procedure(), "UpdateVoorkeurenAdministratie");
  prefs.key(rt::ui::ctrl(rt::ui::letter('S')));
  prefs.key(rt::ui::ctrl(rt::ui::letter('E')));
  prefs.key(rt::ui::ctrl(rt::ui::letter('T')));
  for (const char* tab : {"Algemeen", "Financieel", "Telebankieren", "Factuur", "Order", "Voorraad", "Werkplaats",
                          "CRM", "Dossier", "Logistiek", "EDI", "Extra", "Speciaal"}) {
    prefs.choose_tab("?Sheet", tab);
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(prefs.ref().id(), shot(std::string("ovrim_voorkeuren_") + tab + ".png"))) << tab;
  }
  prefs.press("?Annuleren");
  leave(frame);
}

TEST_F(SessionScreens, TheUsersOpenFromTheMenuWithTheirRights) {
  Screen frame = sign_on();
  ASSERT_TRUE(frame.enabled("?BEHEERGEBRUIKERS"));
  frame.choose_menu("?BEHEERGEBRUIKERS");
  Screen users = driver_.wait_for("Applicatie gebruikers");
  EXPECT_EQ(users.rows("?Browse"), (std::vector<std::vector<std::string>>{{"JAN", "Jan Jansen", "Ja"}}));
  screenshot("ovrim_users.png");

  users.select_row("?Browse", 0);
  users.press("?Wijzigen");
  Screen form = driver_.wait_for("Gebruiker gegevens wijzigen");
  for (const char* tab : {"Algemeen", "Financieel", "Verkoop", "Dossier", "Stamgegevens", "Beheer"}) {
    form.choose_tab("?CurrentTab", tab);
    screenshot(std::string("ovrim_users_form_") + tab + ".png");
  }
  form.press("?Annuleren");
  users.close();
  leave(frame);
}

TEST_F(SessionScreens, BothPreferenceWindowsOpenFromTheirMenus) {
  Screen frame = sign_on();
  ASSERT_TRUE(frame.enabled("?BEHEERVOORKEUREN"));
  frame.choose_menu("?BEHEERVOORKEUREN");
  Screen prefs = driver_.wait_for("Applicatie voorkeurinstellingen");
  EXPECT_EQ(prefs.procedure(), "UpdateVoorkeurenApplicatie");
  prefs.key(rt::ui::ctrl(rt::ui::letter('S')));
  for (const char* tab : {"Algemeen", "Printers", "Mail-server", "IP-server", "Speciaal"}) {
    prefs.choose_tab("?Sheet", tab);
    screenshot(std::string("ovrim_voorkeuren_applicatie_") + tab + ".png");
  }
  prefs.press("?Annuleren");

  ASSERT_TRUE(frame.enabled("?BESTANDVOORKEUREN"));
  frame.choose_menu("?BESTANDVOORKEUREN");
  Screen user = driver_.wait_for("Voorkeuren");
  EXPECT_EQ(user.procedure(), "UpdateVoorkeurenGebruiker");
  screenshot("ovrim_voorkeuren_gebruiker.png");
  user.press("?Annuleren");
  leave(frame);
}

}  // namespace
}  // namespace ovrim
