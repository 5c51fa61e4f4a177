// The rules a purchase document's window asks, on both stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/purchase_orders.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/date.h"

namespace ovlogic::testing {
namespace {

using PurchaseOrders = TradeTest;

// Only a line of the document itself that received something and is not booked yet counts.
TEST_P(PurchaseOrders, ABookingNeedsAReceivedLineThatIsNotBookedYet) {
  // Leaves before any table is touched when the fixture has marked this test as skipped.
  if (IsSkipped()) return;
  struct PurchaseLine {
    std::int32_t document;
    // Kept as text for dec. The sign does not matter to the rule: "-2" counts as received just as
    // "3" does, and only zero means nothing came in.
    const char* received;
    bool booked;
  };
  const struct {
    const char* what;
    std::vector<PurchaseLine> lines;
    bool received;
  } cases[] = {
      {"no lines", {}, false},
      {"nothing received", {{1, "0", false}}, false},
      {"received and booked", {{1, "5", true}}, false},
      {"received, not booked", {{1, "0", false}, {1, "3", false}}, true},
      {"a return, not booked", {{1, "-2", false}}, true},
      {"another document's", {{2, "3", false}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows of an earlier case would decide a later one: the unbooked return on document 1 would
    // turn the last case, which has a line on document 2 only, from false into true.
    start_again();
    purchase_order(1, 4);
    purchase_order(2, 4);
    int number = 0;
    for (const PurchaseLine& l : c.lines) {
      REG.clear();
      REG.INKOOPID = l.document;
      REG.INKOOPREGEL = ++number;
      REG.ARTIKEL = "BOUT";
      REG.GELEVERD = dec(l.received);
      // A line is booked once it has a warehouse date; 0 stands for no date, and so for not
      // booked.
      REG.MAGAZIJNDATUM = l.booked ? rt::make_date(2026, 3, 2) : 0;
      ASSERT_EQ(Access::REGEL->try_insert(), rt::data::Status::Ok);
    }
    // The marker goes in after the inserts, since those fill the same REG buffer.
    REG.clear();
    REG.ARTIKEL = "KEPT";
    EXPECT_EQ(has_received_lines(1), c.received);
    EXPECT_EQ(rt::rtrimmed(REG.ARTIKEL), "KEPT");  // the caller's buffer as it was
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, PurchaseOrders, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
