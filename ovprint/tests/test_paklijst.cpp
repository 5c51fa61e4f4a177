// The plain pick list of an order: the lines no packing slip holds, in line order or by
// warehouse and location, only those to deliver when asked, and its answer when the user
// cancels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/procedure_table.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/ovprint.h"
#include "ovprint/paklijst.h"
#include "ovprint/tests/kept_printer.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "runtime/ui/driver.h"
#include "tests/report_fixture.h"

namespace ovprint::testing {
namespace {

namespace report = rt::report;
using ovlogic::testing::customer;

class Paklijst : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    previous_ = report::set_devices(devices_);
    // Line 1 and 2 in the main warehouse, 2 the nearer place; 3 already on a slip; 4 nothing
    // to deliver now, in the other warehouse.
    stock("BOUT", 1, "B-07");
    stock("MOER", 1, "A-01");
    stock("RING", 2, "C-10");
    seed_line({.number = "1", .article = "BOUT", .text = "Bouten M8", .deliver = "10", .extended = "per doos van 100"});
    seed_line({.number = "2", .article = "MOER", .text = "Moeren M8", .deliver = "5"});
    seed_line({.number = "3", .article = "PLUG", .text = "Pluggen", .deliver = "4", .slip = 77});
    seed_line({.number = "4", .article = "RING", .text = "Ringen", .back_order = "6", .warehouse = 2});
    seed_order(4);
  }
  void TearDown() override {
    report::set_devices(previous_);
    OrderDocumentTest::TearDown();
  }

  static void stock(const char* article, std::uint8_t warehouse, const char* place) {
    VRD.clear();
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = warehouse;
    VRD.LOCATIE = place;
    seed(*Access::VOORRAAD);
  }

  // The texts of the printed pages, blanks trimmed, empty ones left out.
  std::vector<std::string> printed() {
    std::vector<std::string> out;
    for (const report::Page& page : devices_->pages)
      for (std::string t : report::fixture::reading_order(page)) {
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        if (!t.empty()) out.push_back(t);
      }
    return out;
  }
  // The articles of the printed lines, in the order printed.
  std::vector<std::string> articles() {
    std::vector<std::string> out;
    for (const std::string& t : printed())
      if (t == "BOUT" || t == "MOER" || t == "PLUG" || t == "RING") out.push_back(t);
    return out;
  }
  bool shows(const std::string& text) {
    const std::vector<std::string> t = printed();
    return std::find(t.begin(), t.end(), text) != t.end();
  }

  std::shared_ptr<KeptPrinter> devices_ = std::make_shared<KeptPrinter>();
  std::shared_ptr<report::Devices> previous_;
};

TEST_P(Paklijst, PrintsTheHeaderAndTheLinesNotOnASlipInLineOrderOrByWarehouseAndPlace) {
  EXPECT_EQ(ReportPaklijst(1, "R", 0, 0, 0, "P"), 1);
  ASSERT_EQ(devices_->pages.size(), 1u);
  EXPECT_LT(devices_->pages[0].width, devices_->pages[0].height);
  EXPECT_EQ(articles(), (std::vector<std::string>{"BOUT", "MOER", "RING"}));
  for (const char* t : {"Magazijnpaklijst", "Order:", "4711", "Klant", "Bestelling week 51", "14-12-2026", "18-12-2026",
                        "vr wk51", "Besteld", "Backorder", "Leveren", "Locatie", "B-07", "per doos van 100", "10", "6"})
    EXPECT_TRUE(shows(t)) << t;

  devices_->pages.clear();
  EXPECT_EQ(ReportPaklijst(1, "L", 0, 0, 0, "P"), 1);
  EXPECT_EQ(articles(), (std::vector<std::string>{"MOER", "BOUT", "RING"}));

  // Landscape: the same lines, on a page wider than high.
  devices_->pages.clear();
  EXPECT_EQ(ReportPaklijstLandscape(1, "L", 0), 1);
  ASSERT_EQ(devices_->pages.size(), 1u);
  EXPECT_GT(devices_->pages[0].width, devices_->pages[0].height);
  EXPECT_EQ(articles(), (std::vector<std::string>{"MOER", "BOUT", "RING"}));
}

TEST_P(Paklijst, DeliverOnlyLeavesOutTheLinesWithNothingToDeliverAndTheOrderedColumns) {
  EXPECT_EQ(ReportPaklijst(1, "R", 1, 1, 0, "P"), 1);
  EXPECT_EQ(articles(), (std::vector<std::string>{"BOUT", "MOER"}));
  EXPECT_TRUE(shows("Leveren"));
  EXPECT_FALSE(shows("Besteld"));
  EXPECT_FALSE(shows("Backorder"));
  EXPECT_FALSE(shows("per doos van 100"));
}

TEST_P(Paklijst, AnswersZeroWhenCancelledAndOneWhenNothingIsLeftToPick) {
  devices_->cancel = true;
  EXPECT_EQ(ReportPaklijst(1, "R", 0, 0, 0, "P"), 0);
  EXPECT_EQ(ReportPaklijstLandscape(1, "R", 0), 0);
  // Every line of another order on a slip: nothing prints, and the list counts as done.
  devices_->cancel = false;
  VKO.NUMMER = order_number + 1;
  EXPECT_EQ(ReportPaklijst(1, "R", 0, 0, 0, "P"), 1);
  EXPECT_TRUE(devices_->pages.empty());

  // The preview closed without printing.
  rt::ui::testing::Driver driver;
  auto run = driver.start("ReportPaklijst", [] {
    ovbase::init_thread_managers(ovtest::program_errors());
    order_header(4);
    const std::uint8_t answer = ReportPaklijst(0, "R", 0, 0, 0, "P");
    ovbase::kill_thread_managers();
    return int{answer};
  });
  rt::ui::testing::Screen preview = driver.wait_for("Afdrukvoorbeeld Magazijnpaklijst");
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), 0);
}

// A caller by name reaches both with the parameters of the procedure table.
TEST_P(Paklijst, BothAreExportedByNameWithTheirParameters) {
  for (const char* name : {"REPORTPAKLIJST", "ReportPaklijstLandscape"}) {
    const ovbase::Export* e = Ovprint::find_export(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(ovlogic::parameters_fault(e->name, e->parameters), "") << name;
  }
  (*Ovprint::find_export("REPORTPAKLIJST"))({"1", "L", "0", "0", "0", "P"});
  EXPECT_EQ(articles(), (std::vector<std::string>{"MOER", "BOUT", "RING"}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Paklijst, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
