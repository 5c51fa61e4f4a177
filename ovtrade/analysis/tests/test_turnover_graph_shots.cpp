// The turnover graph as the Qt front end draws it, on Qt's offscreen platform: all invoices by
// month beside the previous year, by year, a country's, a customer's opened from his form, and
// a revenue account's running balance opened from a ledger card. The screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovcodes/tests/screens_support.h"
#include "ovtrade/analysis/tests/graph_world.h"
#include "ovtrade/tests/ovtrade_fixture.h"

namespace ovtrade::analysis::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace graph_shots {

class TurnoverGraphShots : public GraphWorld<ovcodes::testing::ScreensOn<ovtrade::testing::TradeTest>> {
protected:
  void shot(const rt::ui::testing::Screen& s, const std::string& name) {
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_grafiek_" + name + ".png")) << name;
  }
};

TEST_F(TurnoverGraphShots, ByMonthWithThePreviousYearByYearAndAnAccountsRunningBalance) {
  {
    Open o = open("", "", "2024");
    o.w.check("?LOC:VorigJaar", true);
    EXPECT_EQ(o.w.control("?Grafiek").chart.series.size(), 2U);
    shot(o.w, "maand_vorig_jaar");
    o.w.choose("?LOC:Periodiek", "Jaar");
    EXPECT_EQ(o.w.control("?Grafiek").chart.clusters.size(), 3U);
    shot(o.w, "jaar");
    o.w.choose("?LOC:Soort", "Omzet per land");
    shot(o.w, "land");
    o.w.close();
    o.run.result();
  }
  {
    Open o = open("1001", "", "2024");
    shot(o.w, "klant");
    o.w.close();
    o.run.result();
  }
  {
    Open o = open("", "8000", "2024");
    o.w.check("?LOC:Cumulatief", true);
    o.w.check("?LOC:VorigJaar", true);
    shot(o.w, "rekening_cumulatief");
    o.w.close();
    o.run.result();
  }
}

}  // namespace graph_shots
}  // namespace ovtrade::analysis::testing
