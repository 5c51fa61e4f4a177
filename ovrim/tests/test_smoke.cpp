// The program's frame with its real libraries, on Qt's offscreen platform: a user signs on,
// the frame opens the administration, the countries open from their menu. Screenshots of the
// frame are kept beside the test program, for a person to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovrim/hoofdmenu.h"
#include "runtime/qt/application.h"
#include "runtime/ui/driver.h"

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
  while (!run.ended()) app.settle(std::chrono::milliseconds(200));
  run.result();
  EXPECT_FALSE(countries.open());
}

}  // namespace
}  // namespace ovrim
