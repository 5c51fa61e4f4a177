// The open lines of an article with the real order form behind them: "Wijzigen" opens the row's
// order for a change, "Raadplegen" (and all a user without right 251 has) to view, and the list
// reads its lines again when the form has closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/procedures.h"
#include "ovtrade/orders/order_lines_per_article.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace {

using rt::ui::testing::Screen;

class LinesPerArticleScreen : public OrderWorld<TradeTest> {
protected:
  void SetUp() override {
    OrderWorld<TradeTest>::SetUp();
    ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
      if (name != "UpdateVerkoopOrder") return {};
      return [](const std::vector<std::string>&) { UpdateVerkoopOrder(0); };
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    OrderWorld<TradeTest>::TearDown();
  }

  rt::ui::testing::Run<int> list(const char* article) {
    return driver_->start("BrowseVerkoopOrderArtikelen", [article] {
      GLOBALREQUEST = 0;
      BrowseVerkoopOrderArtikelen(article);
      return static_cast<int>(GLOBALRESPONSE);
    });
  }
};

TEST_F(LinesPerArticleScreen, TheButtonsOpenTheRowsOrderInTheOrderForm) {
  store_order({.number = 1, .status = 4});
  store_order({.number = 2, .status = 5, .reference = "Tweede"});
  store_line(1, "1", "KAS-27N", "Kalk", "12", "0", "10");
  store_line(2, "1", "KAS-27N", "Kalk", "5", "5", "10");
  store_line(2, "2", "VOER-RS", "Brok", "5", "0", "2");
  auto run = list("KAS-27N");
  Screen s = run.screen();
  ASSERT_EQ(s.rows("?Browse").size(), 2u);
  EXPECT_EQ(strip(s.rows("?Browse")[0][0]), "12");
  s.select_row("?Browse", 1);
  s.press("?Wijzigen");
  Screen form = run.screen();
  EXPECT_EQ(form.caption(), "Wijzigen backorder 2");
  form.press("?Annuleren");
  s = run.screen();
  EXPECT_EQ(s.caption(), "Verkooporders per artikel");
  s.select_row("?Browse", 0);
  s.press("?Raadplegen");
  form = run.screen();
  EXPECT_EQ(form.caption(), "Raadplegen order 1");
  form.close();
  s = run.screen();
  s.close();
  run.result();

  refuse(251);
  run = list("KAS-27N");
  s = run.screen();
  s.open_row("?Browse", 0);
  form = run.screen();
  EXPECT_EQ(form.caption(), "Raadplegen order 1");
  form.close();
  run.screen().close();
  run.result();
}

}  // namespace
}  // namespace ovtrade::testing
