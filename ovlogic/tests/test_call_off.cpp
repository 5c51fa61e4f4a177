// Call-off contracts: which contract line an order line draws on, and what each line has left,
// delivered meaning gone out on a packing slip.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/call_off.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/date.h"

namespace ovlogic::testing {
namespace {

rt::DateNum contract_day(int month, int d) { return rt::make_date(2026, month, d); }

class CallOffs : public TradeTest {
protected:
  // Fills the shared VAC record and seeds it, always for the same customer. An end of 0 stands for
  // a contract without an end date.
  static void contract(std::int32_t number, std::uint8_t status, rt::DateNum start, rt::DateNum end) {
    VAC.clear();
    VAC.NUMMER = number;
    VAC.RELATIE = customer;
    VAC.STATUS = status;
    VAC.DATUMSTART = start;
    VAC.DATUMEIND = end;
    seed(*Access::VERKOOPAFROEPCONTRACT);
  }
  // The id serves as the position too, and the discount is 5 for every line, so tests can tell
  // lines apart by id, quantity and price.
  static void contract_line(std::uint16_t id, std::int32_t contract, const char* article, std::int32_t quantity,
                            const char* price) {
    VAR.clear();
    VAR.ID = id;
    VAR.CONTACT = contract;
    VAR.POSITIE = id;
    VAR.ARTIKEL = article;
    VAR.AANTAL = quantity;
    VAR.PRIJS = dec(price);
    VAR.KORTING = dec("5");
    seed(*Access::VERKOOPAFROEPREGEL);
  }
  // An order line drawing on contract line `line`; on a packing slip or not yet.
  static void drawn(std::uint16_t line, const char* delivered, std::int32_t slip, int number) {
    // All these lines belong to order 1, so the caller gives each its own number. A slip of 0
    // means not yet delivered.
    REG.clear();
    REG.VERKOOPORDER = 1;
    REG.VERKOOPORDERREGEL = number;
    REG.ARTIKEL = "KUNSTMEST";
    REG.GELEVERD = dec(delivered);
    REG.VERKOOPPAKBON = slip;
    REG.AFROEPCONTRACT = line;
    seed(*Access::REGEL);
  }
};

TEST_P(CallOffs, AnOrderLineDrawsOnTheOldestActiveLineWithSomethingLeft) {
  if (IsSkipped()) return;
  contract(1, 2, contract_day(1, 1), contract_day(12, 31));
  contract(2, 2, contract_day(1, 1), 0);           // no end
  contract(3, 1, contract_day(1, 1), contract_day(12, 31)); // not active
  contract(4, 2, contract_day(1, 1), contract_day(2, 1));   // ended
  contract_line(10, 1, "KUNSTMEST", 100, "20");
  contract_line(11, 2, "KUNSTMEST", 50, "21");
  contract_line(12, 3, "KUNSTMEST", 50, "22");
  contract_line(13, 4, "KUNSTMEST", 50, "23");
  contract_line(14, 1, "ZAAIGOED", 50, "24");
  drawn(10, "60", 500, 1);  // delivered
  drawn(10, "40", 501, 2);  // delivered: line 10 is used up
  drawn(11, "30", 0, 3);    // not yet on a slip: still left
  EXPECT_EQ(call_off_remaining(10), dec("0"));
  EXPECT_EQ(call_off_remaining(11), dec("50"));

  struct Case {
    const char* name;
    std::uint16_t current;
    bool hidden;
    std::uint16_t line;
    std::int32_t remaining;
  };
  const Case cases[] = {
      {"the oldest with something left", 0, false, 11, 50},
      {"the current line while it counts, also used up", 10, false, 10, 0},
      {"a current line of an inactive contract is replaced", 12, false, 11, 50},
      {"a hidden line keeps its link", 13, true, 13, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The article is given in lower case although the contract lines hold capitals; the match must
    // not depend on case.
    const CallOff got = call_off_for(customer, "kunstmest", c.current, c.hidden, contract_day(6, 1));
    EXPECT_EQ(got.line, c.line);
    EXPECT_EQ(got.remaining, c.remaining);
  }
  EXPECT_EQ(call_off_for(customer, "ZAAIGOED", 0, false, contract_day(6, 1)).price, dec("24"));
  EXPECT_EQ(call_off_for(customer, "ONBEKEND", 11, false, contract_day(6, 1)).line, 0);
  EXPECT_EQ(call_off_for(supplier, "KUNSTMEST", 0, false, contract_day(6, 1)).line, 0);
}

TEST(CallOffRecord, FourteenBytesReadBackAsWritten) {
  // The values are chosen to lose something if a field is stored too narrowly: 513 is 2 * 256 + 1
  // and needs both bytes, and the negative price and remainder need their signs.
  const CallOff c{.line = 513, .price = dec("-1234.56"), .discount = dec("12.5"), .remaining = -7};
  const std::string bytes = pack_call_off(c);
  ASSERT_EQ(bytes.size(), call_off_size);
  const CallOff back = unpack_call_off(bytes);
  EXPECT_EQ(back.line, c.line);
  EXPECT_EQ(back.price, c.price);
  EXPECT_EQ(back.discount, c.discount);
  EXPECT_EQ(back.remaining, c.remaining);
}

// The parameter chooses the store, true for postgres and false for sqlite, and the lambda puts
// that name in the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, CallOffs, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
