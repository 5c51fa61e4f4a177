// The options windows of the sales targets and of the multi-selection turnover workbook, and the
// printed targets' preview, as the Qt front end draws them on Qt's offscreen platform. The
// screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/analysis/sales_target_report.h"
#include "ovtrade/analysis/turnover_multi.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"

namespace ovtrade::analysis::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace sales_shots {

using ovtrade::testing::dec;

// Puts a small administration behind the options windows and the printed report, so that the
// pictures show filled fields and figures. The checks are few: the windows must open, settle and
// be saved.
class SalesAnalysisShots : public ovcodes::testing::ScreensOn<ovtrade::testing::TradeTest> {
protected:
  void SetUp() override {
    ScreensOn::SetUp();
    GLO::ADMINMUNT = "E";
    GLO::BOEKINGSDATUM = rt::make_date(2026, 6, 30);
    // The rows are written directly to the tables; the book year has to exist for the year used
    // throughout this test.
    ovcodes::testing::raw_insert(Access::BASISJAAR, [] {
      BAJ.NUMMER = GLO::ADMIN.load();
      BAJ.JAAR = 2026;
    });
    for (int number : {1001, 1002})
      ovcodes::testing::raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = number == 1001 ? "Akkerbouw De Vries" : "Loonbedrijf Jansen";
      });
    for (int number : {1001, 1002})
      ovcodes::testing::raw_insert(Access::VERKOOPDOEL, [&] {
        // The month arrays count from 1. Customer 1001 gets 1000 a month and 1002 gets 2000; only
        // 1002 has a margin target, so the print shows a line with margin figures and one without.
        VKD.BOEKJAAR = 2026;
        VKD.RELATIE = number;
        for (int m = 1; m <= 12; ++m) {
          VKD.OMZET[m] = 1000 * (number - 1000);
          VKD.MARGE[m] = number == 1002 ? 300 : 0;
        }
      });
    // One invoice for 1002: up to March its 5400 stands against a target of 6000, which is 10%
    // short.
    ovcodes::testing::raw_insert(Access::VERKOOPFACTUUR, [] {
      VKF.ID = 1;
      VKF.NUMMER = 501;
      VKF.RELATIE = 1002;
      VKF.DATUM = rt::make_date(2026, 2, 1);
      VKF.KOERS = dec("1");
      VKF.TOTAALEXCLUSIEF = dec("5400.00");
    });
  }
  void TearDown() override {
    GLO::ADMINMUNT = "";
    ScreensOn::TearDown();
  }
  void shot(const rt::ui::testing::Screen& s, const std::string& name) {
    // The window must have finished drawing before the picture is taken; if it does not settle, no
    // picture is saved.
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_" + name + ".png")) << name;
  }
};

// Each block ends its procedure before the next one starts, so the windows never overlap in a
// picture.
TEST_F(SalesAnalysisShots, TheOptionsWindowsAndThePrintedTargets) {
  {
    auto run = driver_->start("PresetVerkoopDoelKlant", [] {
      PresetVerkoopDoelKlant();
      return 0;
    });
    rt::ui::testing::Screen w = run.screen();
    shot(w, "verkoopdoelen_opties");
    // Cancelled after the picture, so that no report is started from here.
    w.press("?Annuleren");
    run.result();
  }
  {
    auto run = driver_->start("PresetOmzetMulti", [] {
      PresetOmzetMulti();
      return 0;
    });
    rt::ui::testing::Screen w = run.screen();
    // Filled in first, so that the picture shows a chosen customer and sort order instead of the
    // defaults.
    w.type("?LOC:Klant", "1002");
    w.choose("?LOC:Sorteer", "Rayon / Klant");
    shot(w, "omzet_multi_opties");
    w.press("?Annuleren");
    run.result();
  }
  {
    auto run = driver_->start("ReportVerkoopDoelKlant", [] {
      ReportVerkoopDoelKlant(2026, 3, "P");
      return 0;
    });
    // The preview is awaited by its caption, as the report runs before this window appears.
    rt::ui::testing::Screen preview = driver_->wait_for("Afdrukvoorbeeld Verkoopdoelen");
    shot(preview, "verkoopdoelen_afdruk");
    preview.press("?Sluiten");
    run.result();
  }
}

}  // namespace sales_shots
}  // namespace ovtrade::analysis::testing
