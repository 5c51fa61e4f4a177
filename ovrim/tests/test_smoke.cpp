// The program's frame with its real libraries, on Qt's offscreen platform: a user signs on,
// the frame opens the administration, the countries open from their menu. Screenshots of the
// frame are kept beside the test program, for a person to look at.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ovadmin/session/process_basis.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovrim/hoofdmenu.h"
#include "runtime/data/file_manager.h"
#include "runtime/qt/application.h"
#include "runtime/ui/driver.h"
#include "tests/wait.h"

namespace ovrim {
namespace {

using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

class FrameSmoke : public ovadmin::testing::SessionTest {
protected:
  std::string shot(const char* name) const { return (previous_folder_ / name).string(); }
};

TEST_F(FrameSmoke, SignOnOpenTheAdministrationAndTheCountries) {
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
  EXPECT_EQ(frame.text("?LOC:ADMINISTRATIE"), "001 - Testadministratie");
  EXPECT_EQ(frame.status(4), "Gebruiker: Jan Jansen");
  EXPECT_TRUE(frame.enabled("?STAMLANDEN"));
  EXPECT_TRUE(frame.enabled("?HELPINFO"));
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(shot("ovrim_frame.png")));

  frame.choose_menu("?STAMLANDEN");
  Screen countries = driver.wait_for("Landen");
  EXPECT_EQ(countries.procedure(), "BrowseLand");
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(shot("ovrim_frame_landen.png")));

  // Closing the frame closes the session's other windows with it.
  frame.choose_menu("?EXIT");
  // The frame's thread ends once the front end has taken its close.
  ASSERT_TRUE(ovtest::eventually([&] {
    app.settle(std::chrono::milliseconds(20));
    return run.ended();
  }));
  run.result();
  EXPECT_FALSE(countries.open());
}

// Empties a table of the installation through the test thread's managers.
void empty_table(rt::FileManager* file) {
  ASSERT_EQ(file->open(), rt::Severity::Benign);
  ASSERT_EQ(file->table_store()->empty(), rt::data::Status::Ok);
  file->close();
}

// A first start: no users and no administrations. ADMIN signs on without a password, sets one,
// is offered a new administration, makes one through the wizard and finds it filled with the
// base data: the frame's menus work and the countries are there.
TEST_F(FrameSmoke, FirstStartAsksForAPasswordAndMakesTheFirstAdministration) {
  empty_table(Access::USERS);
  empty_table(Access::BASIS);
  ASSERT_TRUE(ovadmin::install_defaults_file());
  rt::qt::Application app({.offscreen = true});
  app.show();
  Driver driver;
  auto run = driver.start("Hoofdmenu", [] { Hoofdmenu(); });

  Screen login = run.screen();
  login.type("?Gebruikerscode", "ADMIN");
  login.press("?OK");

  Screen password = run.screen();
  ASSERT_EQ(password.caption(), "Wijzigen eigen wachtwoord");
  password.type("?LOC:WachtwoordNieuw", "geheim");
  password.type("?LOC:WachtwoordVerificatie", "geheim");
  password.press("?OK");

  Screen offer = run.screen();
  ASSERT_EQ(offer.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(offer.message().title, "Aanmaken nieuwe administratie");
  offer.answer(rt::MessageAnswer::Yes);

  Screen wizard = run.screen();
  ASSERT_EQ(wizard.caption(), "Aanmaken nieuwe administratie");
  EXPECT_EQ(wizard.value("?BAS:NUMMER"), "001");
  wizard.type("?BAS:NAAM", "Eerste administratie");
  while (std::stoi(wizard.value("?Sheet")) < 4) wizard.press("?Volgende");
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(shot("ovrim_wizard_last_step.png")));
  wizard.press("?OK");

  // The base data are read behind a progress window; the frame comes back when it is done.
  Screen frame = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] {
    frame = run.screen();
    return frame.kind() == rt::ui::WindowKind::Frame;
  })) << frame.caption();
  EXPECT_EQ(frame.status(4), "Gebruiker: Beheerder");
  EXPECT_EQ(frame.text("?LOC:ADMINISTRATIE"), "001 - Eerste administratie");
  EXPECT_TRUE(frame.enabled("?STAMLANDEN"));
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(shot("ovrim_frame_first_start.png")));

  frame.choose_menu("?STAMLANDEN");
  Screen countries = driver.wait_for("Landen");
  EXPECT_FALSE(countries.rows("?Browse").empty());
  countries.close();

  frame.choose_menu("?EXIT");
  run.result();
}

}  // namespace
}  // namespace ovrim
