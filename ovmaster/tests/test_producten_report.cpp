// The product composition report: a line's worth at warehouse price by the price unit (0 as 1,
// multiplying where the article says so), the lines under their product, and the price column
// with its total only when asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/producten_report.h"
#include "ovmaster/tests/product_world.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"

namespace ovmaster::testing {
namespace {

namespace report = rt::report;
using ovcodes::testing::KeptDevices;
using rt::Decimal;
using rt::ui::testing::Screen;

// The parse result is dereferenced unchecked, so the text must be a well-formed number with a
// point, such as "12.50".
Decimal dec(const char* text) { return *Decimal::parse(text); }

TEST(SamenstellingWaarde, ThePriceUnitDividesOrMultipliesAndZeroCountsAsOne) {
  struct Case {
    const char *price, *quantity, *unit;
    bool multiply;
    const char* worth;
  };
  // Worked out: 12.50 x 3 / 100 = 0.375, expected as 0.38, so the worth is rounded to cents. With
  // the flag set the unit multiplies: 1.25 x 2 x 10 = 25.00. A unit of 0 gives what 1 gives, 37.50
  // when dividing and 2.50 when multiplying, so there is no division by zero.
  for (const Case& c : {Case{"12.50", "3", "1", false, "37.50"}, Case{"12.50", "3", "100", false, "0.38"},
                        Case{"12.50", "3", "0", false, "37.50"}, Case{"1.25", "2", "10", true, "25.00"},
                        Case{"1.25", "2", "0", true, "2.50"}, Case{"0", "5", "1", false, "0.00"}}) {
    SCOPED_TRACE(std::string(c.price) + " x " + c.quantity + " / " + c.unit + (c.multiply ? " (x)" : ""));
    EXPECT_EQ(samenstelling_waarde(dec(c.price), dec(c.quantity), dec(c.unit), c.multiply), dec(c.worth));
  }
}

class ProductenReportTest : public ProductWorldTest {
protected:
  // The data server must be chosen before records are written, hence right after the base set-up.
  // GTEST_SKIP returns from this method, so the report settings below are made only when the test
  // will run.
  void SetUp() override {
    RelationTest::SetUp();
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
    // Printing goes to devices the test holds; the ones replaced are kept so that TearDown can put
    // them back.
    previous_devices_ = report::set_devices(devices_);
  }
  // The devices and the company name are global and outlive the fixture, so they are restored for
  // the tests that follow.
  void TearDown() override {
    RelationTest::TearDown();
    report::set_devices(previous_devices_);
    GLO::AANGEVERNAAM = "";
  }

  // Two products: P1 of three components (price units 1, 100 and 0), P2 of one whose unit
  // multiplies and one that no longer exists.
  void world() {
    world_articles({{"P1", "Mengvoer start", "0", "1"}, {"P2", "Mengvoer groei", "0", "1"}, {"K1", "Tarwe", "12.50", "1"},
              {"K2", "Mais", "12.50", "100"}, {"K3", "Soja", "4.00", "0"}, {"K4", "Vitaminen", "1.25", "10", 1}});
    // P2's first line is written before those of P1, yet the report must show P1 first, so the
    // order of writing cannot pass for the right order. No article "WEG" is created above.
    world_lines({{"P2", "K4", 1, "2"}, {"P1", "K1", 1, "3"}, {"P1", "K2", 2, "3"}, {"P1", "K3", 3, "2"}, {"P2", "WEG", 2, "1"}});
  }

  // The first page's texts without the blanks the pictures pad with.
  std::vector<std::string> printed(std::uint8_t prices) {
    // The qualification is needed: this one-argument overload hides the base class's method of the
    // same name.
    return ProductWorldTest::printed("ReportProducten", "Productsamenstelling",
                                     [prices] { ReportProducten(prices, 0, ""); });
  }

  // Shared by the local and the data server test. A failing ASSERT leaves only this method, which
  // is why it returns void.
  void expect_lines_under_their_products() {
    world();
    std::vector<std::string> page = printed(1);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.front(), "Samengestelde producten");
    auto head = std::find(page.begin(), page.end(), "Artikel");
    ASSERT_NE(head, page.end());
    // The last two texts of the page are the footer's and are left out of the comparison.
    std::vector<std::string> body(head, page.end() - 2);  // up to the footer
    // The worths follow from world(): K1 12.50 x 3 / 1 = 37.50, K2 12.50 x 3 / 100 = 0.38, K3 4.00
    // x 2 with unit 0 as 1 = 8.00, K4 1.25 x 2 x 10 = 25.00. Together 70.88, to which the missing
    // article adds nothing.
    EXPECT_EQ(body, (std::vector<std::string>{
                        "Artikel", "Omschrijving", "Aantal", "Magazijnprijs",                  //
                        "Product:", "P1", "Mengvoer start",                                    //
                        "K1", "Tarwe", "3", "37,50",                                           //
                        "K2", "Mais", "3", "0,38",                                             //
                        "K3", "Soja", "2", "8,00",                                             //
                        "Product:", "P2", "Mengvoer groei",                                    //
                        "K4", "Vitaminen", "2", "25,00",                                       //
                        "WEG", "1",                                                            // gone: no worth
                        "Totaal:", "70,88"}));

    // The same records without prices. The last check, for a product's name, keeps an empty page
    // from passing the three checks on what must be gone.
    page = printed(0);
    EXPECT_EQ(std::find(page.begin(), page.end(), "Magazijnprijs"), page.end());
    EXPECT_EQ(std::find(page.begin(), page.end(), "Totaal:"), page.end());
    EXPECT_EQ(std::find(page.begin(), page.end(), "37,50"), page.end());
    EXPECT_NE(std::find(page.begin(), page.end(), "Mengvoer groei"), page.end());
  }

  bool on_data_server_ = false;
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();

private:
  std::shared_ptr<report::Devices> previous_devices_;
};

TEST_F(ProductenReportTest, LinesStandUnderTheirProductWithTheirWorthAndTheTotalOnlyWhenAsked) {
  expect_lines_under_their_products();
}

class ProductenReportOnDataServer : public ProductenReportTest {
protected:
  // Set in the constructor because SetUp, which runs after it, already reads the flag.
  ProductenReportOnDataServer() { on_data_server_ = true; }
};

TEST_F(ProductenReportOnDataServer, LinesStandUnderTheirProductWithTheirWorthAndTheTotalOnlyWhenAsked) {
  expect_lines_under_their_products();
}

TEST_F(ProductenReportTest, ByNameTheFirstArgumentShowsThePricesWhenItIsOne) {
  world();
  const ovbase::Export* e = Ovmaster::find_export("ReportProducten");
  ASSERT_NE(e, nullptr);
  for (const char* argument : {"1", "0"}) {
    SCOPED_TRACE(argument);
    // Called through the export table the arguments are strings and the outcome is read from
    // GLOBALRESPONSE, inside the same run that made the call.
    auto run = driver_->start("ReportProducten", [e, argument] {
      (*e)({argument, "0", ""});
      return int{GLOBALRESPONSE};
    });
    Screen preview = driver_->wait_for("Afdrukvoorbeeld Productsamenstelling");
    // The pages are looked up by the preview window's id, so they are read before the window is
    // closed below.
    const auto pages = report::preview_pages(preview.ref().id());
    ASSERT_TRUE(pages);
    // The total stands in for the whole price column: expected in the round with "1", absent in
    // the round with "0".
    EXPECT_EQ(report::fixture::has_text(*pages->page(0), "Totaal:"), *argument == '1');
    preview.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
  }
}

}  // namespace
}  // namespace ovmaster::testing
