// The repair order list: its tabs per status and per customer, the RMA list that holds return
// authorisations alone, a handled repair that cannot be changed, and the one-time debtor's
// delivery name beside his own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovlogic/settings.h"
#include "ovrepair/repairs/repair_list.h"
#include "ovrepair/repairs/repair_rules.h"
#include "ovrepair/tests/repair_fixture.h"

namespace ovrepair::testing {
namespace {

using rt::ui::testing::Screen;
using Numbers = std::vector<std::string>;

class RepairListTest : public RepairTest {
protected:
  void SetUp() override {
    RepairTest::SetUp();
    customer(100, "Bakkerij De Korf");
    customer(900, "Kassaklanten");
    delivery_address(900, 3, "J. Jansen");
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EenmaligeDebiteur", "900"), 0);
    repair(1, status_rma, 100);
    repair(2, status_received, 100);
    // The counter customer's repair goes to his delivery address.
    repair(3, status_received, 900, "", 0, 3);
    repair(4, status_treatment, 100);
    repair(5, status_handled, 100);
  }

  // The numbers the list shows, and the names beside them.
  static Numbers numbers(const Screen& s) {
    Numbers out;
    for (const std::vector<std::string>& row : s.rows("?Browse")) out.push_back(ovcodes::testing::strip(row[3]));
    return out;
  }
  static Numbers names(const Screen& s) {
    Numbers out;
    for (const std::vector<std::string>& row : s.rows("?Browse")) out.push_back(ovcodes::testing::strip(row[6]));
    return out;
  }
};

TEST_F(RepairListTest, EachTabShowsItsStatusNewestFirstAndTheCustomerTabAllOfOne) {
  auto r = driver_->start("BrowseReparatie", [] { BrowseReparatie("O"); });
  Screen s = r.screen();
  EXPECT_EQ(s.caption(), "Reparatieopdrachten");
  // It opens on "Ontvangst".
  EXPECT_EQ(numbers(s), (Numbers{"3", "2"}));
  EXPECT_EQ(names(s), (Numbers{"Kassaklanten (J. Jansen)", "Bakkerij De Korf"}));
  struct Tab {
    const char* tab;
    Numbers shown;
  };
  for (const Tab& t : {Tab{"RMA", {"1"}}, Tab{"Behandeling", {"4"}}, Tab{"Gereed", {}}, Tab{"Historie", {"5"}}}) {
    SCOPED_TRACE(t.tab);
    s.choose_tab("?CurrentTab", t.tab);
    s = r.screen();
    EXPECT_EQ(numbers(s), t.shown);
  }
  // A handled repair is looked at, not changed or removed.
  EXPECT_FALSE(s.enabled("?Wijzigen"));
  EXPECT_FALSE(s.enabled("?Verwijderen"));
  EXPECT_TRUE(s.enabled("?Raadplegen"));
  // The customer tab takes the customer of the row it came from: all his repairs, by address.
  s.choose_tab("?CurrentTab", "Klant");
  s = r.screen();
  EXPECT_EQ(numbers(s), (Numbers{"1", "2", "4", "5"}));
  EXPECT_EQ(ovcodes::testing::strip(s.text("?LOC:NAAM")), "Bakkerij De Korf");
  s.press("?Sluiten");
  r.result();
}

TEST_F(RepairListTest, TheRmaListHoldsReturnAuthorisationsAloneOnEveryTab) {
  auto r = driver_->start("BrowseReparatie", [] { BrowseReparatie("R"); });
  Screen s = r.screen();
  EXPECT_EQ(s.caption(), "RMA");
  EXPECT_EQ(numbers(s), (Numbers{"1"}));
  s.choose_tab("?CurrentTab", "Klant");
  s = r.screen();
  EXPECT_EQ(numbers(s), (Numbers{"1"}));
  s.press("?Sluiten");
  r.result();
}

}  // namespace
}  // namespace ovrepair::testing
