// The sales targets and the turnover trend as the Qt front end draws them, on Qt's offscreen
// platform: a customer's targets with their charts, the trend's tables and its charts. The
// screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/analysis/sales_targets.h"
#include "ovtrade/analysis/tests/graph_world.h"
#include "ovtrade/analysis/turnover_trend.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"

namespace ovtrade::analysis::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace targets_shots {

using ovtrade::testing::dec;

// The same small administration, but drawn by the real front end, so the checks are few and the
// pictures are the result.
class SalesTargetsShots : public GraphWorld<ovcodes::testing::ScreensOn<ovtrade::testing::TradeTest>> {
protected:
  void SetUp() override {
    GraphWorld::SetUp();
    if (IsSkipped()) return;
    GLO::BOEKINGSDATUM = rt::make_date(2024, 6, 1);
    for (std::int16_t year = 2021; year <= 2025; ++year)
      ovcodes::testing::raw_insert(Access::BASISJAAR, [&] {
        BAJ.NUMMER = GLO::ADMIN.load();
        BAJ.JAAR = year;
      });
    // The same warehouse values as in the figure tests, each on the first line of its invoice.
    for (auto [invoice, value] : {std::pair{1, "40.40"}, std::pair{2, "120.60"}})
      ovcodes::testing::raw_insert(Access::REGEL, [&] {
        REG.VERKOOPFACTUUR = invoice;
        REG.VERKOOPPAKBONREGEL = rt::Decimal(1);
        REG.MAGAZIJNPRIJS = dec(value);
      });
    for (std::int16_t year : {std::int16_t{2024}, std::int16_t{2023}})
      ovcodes::testing::raw_insert(Access::VERKOOPDOEL, [&] {
        VKD.BOEKJAAR = year;
        VKD.RELATIE = 1001;
        for (int m = 1; m <= 12; ++m) {
          // Each month gets a target, so the charts have target bars all year: for 2024 the
          // turnover target climbs from 70 in January to 180 in December and the margin target
          // from 24 to 68, while 2023 stays level.
          VKD.OMZET[m] = year == 2024 ? 60 + 10 * m : 40;
          VKD.MARGE[m] = year == 2024 ? 20 + 4 * m : 15;
        }
      });
  }
  void TearDown() override {
    GLO::BOEKINGSDATUM = 0;
    GraphWorld::TearDown();
  }
  void shot(const rt::ui::testing::Screen& s, const std::string& name) {
    // The window must have finished drawing before it is captured. A failed ASSERT leaves this
    // helper only, so the calling test goes on and still closes its window.
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_" + name + ".png")) << name;
  }
};

// Each window runs in its own block and is closed before the next one starts.
TEST_F(SalesTargetsShots, ACustomersTargetsAndTheTrendInBothModes) {
  {
    auto run = driver_->start("WindowVerkoopdoelen", [] { WindowVerkoopdoelen("REL"); });
    rt::ui::testing::Screen w = run.screen();
    w.type("?LOC:Relatie", "1001");
    // The row count guards against keeping a picture of an empty window.
    EXPECT_EQ(w.rows("?Jaren").size(), 2U);
    shot(w, "verkoopdoelen_klant");
    w.close();
    run.result();
  }
  {
    auto run = driver_->start("WindowOmzetverloopDebiteuren", [] { WindowOmzetverloopDebiteuren("D"); });
    rt::ui::testing::Screen w = run.screen();
    // The trend is filled only after this button is pressed, so it comes before the count and the
    // picture.
    w.press("?Start");
    EXPECT_EQ(w.rows("?Jaren").size(), 2U);
    shot(w, "omzetverloop_tabel");
    // The same window now shows its charts, so the second picture needs no new calculation.
    w.press("?Grafiek");
    shot(w, "omzetverloop_grafiek");
    w.close();
    run.result();
  }
}

}  // namespace targets_shots
}  // namespace ovtrade::analysis::testing
