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
#include "runtime/core/date.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "runtime/ui/driver.h"
#include "tests/report_fixture.h"

namespace ovprint::testing {
namespace {

namespace report = rt::report;
using ovlogic::testing::customer;
using ovlogic::testing::dec;

constexpr std::int32_t order_number = 4711;

class Paklijst : public ovlogic::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Ovprint::INIT(nullptr, nullptr);
    previous_ = report::set_devices(devices_);
    // Line 1 and 2 in the main warehouse, 2 the nearer place; 3 already on a slip; 4 nothing
    // to deliver now, in the other warehouse.
    stock("BOUT", 1, "B-07");
    stock("MOER", 1, "A-01");
    stock("RING", 2, "C-10");
    line("1", "BOUT", "Bouten M8", "10", "0", 0, "per doos van 100");
    line("2", "MOER", "Moeren M8", "5", "0", 0);
    line("3", "PLUG", "Pluggen", "4", "0", 77);
    line("4", "RING", "Ringen", "0", "6", 0);
    VKO.clear();
    VKO.NUMMER = order_number;
    VKO.RELATIE = customer;
    VKO.DATUM = rt::make_date(2026, 12, 14);
    VKO.LEVERDATUM = rt::make_date(2026, 12, 18);
    VKO.REFERENTIE = "Bestelling week 51";
    VKO.STATUS = 4;
    seed(*Access::VERKOOPORDER);
  }
  void TearDown() override {
    report::set_devices(previous_);
    TradeTest::TearDown();
  }

  static void stock(const char* article, std::uint8_t warehouse, const char* place) {
    VRD.clear();
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = warehouse;
    VRD.LOCATIE = place;
    seed(*Access::VOORRAAD);
  }
  static void line(const char* number, const char* article, const char* text, const char* deliver,
                   const char* back_order, std::int32_t slip, const char* extended = "") {
    REG.clear();
    REG.VERKOOPORDER = order_number;
    REG.VERKOOPORDERREGEL = dec(number);
    REG.ARTIKEL = article;
    REG.OMSCHRIJVING = text;
    REG.EENHEID = "st";
    REG.BESTELD = dec(deliver) + dec(back_order);
    REG.GELEVERD = dec(deliver);
    REG.BACKORDER = dec(back_order);
    REG.VERKOOPPAKBON = slip;
    REG.MAGAZIJN = std::string_view(article) == "RING" ? 2 : 1;
    REG.OMSCHRIJVINGUITGEBREID = extended;
    seed(*Access::REGEL);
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
    VKO.clear();
    VKO.NUMMER = order_number;
    VKO.RELATIE = customer;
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
