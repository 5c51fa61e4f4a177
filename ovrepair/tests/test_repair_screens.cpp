// The workshop's windows on the Qt front end offscreen, saved as pictures: the repair form in
// each status, its line form and the repair list.
#include <gtest/gtest.h>

#include <string>

#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"
#include "ovrepair/repairs/repair_form.h"
#include "ovrepair/repairs/repair_list.h"
#include "ovrepair/repairs/repair_rules.h"
#include "ovrepair/tests/repair_fixture.h"

namespace ovrepair::testing {
namespace {

using rt::ui::testing::Screen;

// Each test starts with one customer, a stock article, an hourly-priced article and one serial
// number, so the forms have names and prices to show.
class RepairScreens : public ovcodes::testing::ScreensOn<RepairTest> {
protected:
  void SetUp() override {
    ScreensOn::SetUp();
    customer(100, "Bakkerij De Korf");
    articles({{"ACCU-12V", 8711000000031.0, 0, false, "", "40.00"}, {"ARBEID", 0, 0, false, "", "45.00"}});
    serial("SN-2026-0042");
  }
  void shot(const Screen& s, const std::string& name) {
    settle();
    // A failed save reports the short picture name, so the broken window is known without stopping
    // the other pictures.
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovrepair_" + name + ".png")) << name;
  }
};

TEST_F(RepairScreens, TheRepairFormInEachStatusItsLineFormAndTheList) {
  const std::uint8_t statuses[] = {status_rma, status_received, status_treatment, status_ready, status_handled};
  std::int32_t number = 40;
  for (const std::uint8_t status : statuses) {
    // Raised before use, so the five repairs are numbered 41 to 45 and none collides with an
    // earlier turn.
    ++number;
    repair(number, status, 100, "SN-2026-0042", status == status_rma ? 1 : 0);
    line(number, "1", "ACCU-12V", "1", 0, "40.00");
    // One and a half times the article's 45.00 makes the line amount of 67.50.
    line(number, "2", "ARBEID", "1.5", 0, "67.50");
    auto r = run("UpdateReparatie", UpdateReparatie, 2, [number] {
      Relate::REPARATIE->open();
      REP.NUMMER = number;
      Access::REPARATIE->fetch(REP.NummerKey);
    });
    Screen f = r.screen();
    // std::to_string widens the byte to an int, so the file name gets the status as digits and not
    // as a character.
    shot(f, "reparatie_status_" + std::to_string(status));
    if (status == status_treatment) {
      f.select_row("?Regels", 1);
      f.press("?CHANGE");
      Screen l = r.screen();
      shot(l, "reparatieregel");
      l.press("?Annuleren");
      // Cancelling may or may not raise a question. The run is checked for its end first, and only
      // a message window is answered.
      if (!r.ended() && r.screen().kind() == rt::ui::WindowKind::Message) r.screen().answer(rt::MessageAnswer::Yes);
      // The line form is gone by now, so the repair form's screen is fetched anew before its own
      // cancel button is pressed.
      f = r.screen();
    }
    f.press("?Annuleren");
    if (!r.ended() && r.screen().kind() == rt::ui::WindowKind::Message) r.screen().answer(rt::MessageAnswer::Yes);
    r.result();
  }
  auto r = driver_->start("BrowseReparatie", [] { BrowseReparatie("O"); });
  Screen s = r.screen();
  shot(s, "reparaties");
  s.press("?Sluiten");
  r.result();
}

}  // namespace
}  // namespace ovrepair::testing
