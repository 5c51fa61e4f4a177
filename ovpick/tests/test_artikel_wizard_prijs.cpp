// The warehouse price of a new stock article, as a table of cases.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ovpick/artikel_wizard_prijs.h"

namespace ovpick {
namespace {

// Runs a table of purchase prices and supplier terms through warehouse_price and compares the
// answer as text, so the number of decimals counts too. The helper dereferences the parse result
// unchecked, so it may only be given valid numbers; the test therefore looks for the empty texts,
// which stand for an absent term or a refusal, before converting.
rt::Decimal d(const char* text) { return *rt::Decimal::parse(text); }

TEST(WarehousePrice, AgreementOrSupplierDiscountRateAndStep) {
  struct Case {
    const char* name;
    const char* purchase;
    const char* agreement;  // empty: the supplier has no agreement for the group
    const char* supplier;
    const char* rate;       // empty: the administration's currency
    const char* step;
    const char* price;      // empty: refused
  };
  // With step 0.05, half of 18.95 is 9.475 and goes up to 9.50; with step 0 it becomes 9.48. A
  // foreign price is rounded only after the rate: 100.00 less 5% is 95, times 0.923456 is
  // 87.72832, so 87.75. The last case passes the limit by rounding alone: 9999999.995 becomes
  // 10000000.00.
  const Case cases[] = {
      {"supplier discount", "10.00", "", "5", "", "0.01", "9.50"},
      {"no discount is not rounded", "10.03", "", "0", "", "0.05", "10.03"},
      {"agreement of 0 still rounds", "10.03", "0", "5", "", "0.05", "10.05"},
      {"agreement before supplier", "10.00", "10", "5", "", "0.01", "9.00"},
      {"half a cent away from zero", "0.10", "", "5", "", "0.01", "0.10"},
      {"to the nearest step", "12.34", "", "5", "", "0.05", "11.70"},
      {"half a step up", "18.95", "", "50", "", "0.05", "9.50"},
      {"step 0: half a cent up", "18.95", "", "50", "", "0", "9.48"},
      {"step 0: the field's cents", "10.00", "", "3.33", "", "0", "9.67"},
      {"step 0 with an agreement", "10.00", "3.33", "0", "", "0", "9.67"},
      {"foreign currency at its rate", "100.00", "", "0", "0.9", "0.01", "90.00"},
      {"foreign rounds after the rate", "100.00", "", "5", "0.923456", "0.05", "87.75"},
      {"foreign without discount", "10.00", "", "0", "1.234567", "0", "12.35"},
      {"largest that fits", "9999999.99", "", "0", "", "0.01", "9999999.99"},
      {"too large", "10000000.00", "", "0", "", "0.01", ""},
      {"too large after the rate", "6000000.00", "", "0", "2", "0.01", ""},
      {"too large once rounded to cents", "19999999.99", "", "0", "0.5", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarehouseTerms t{.purchase = d(c.purchase), .supplier_discount = d(c.supplier), .step = d(c.step)};
    // Left unset when empty, because an agreement of 0 is a different case: it still rounds 10.03
    // to 10.05.
    if (*c.agreement != '\0') t.agreement = d(c.agreement);
    if (*c.rate != '\0') {
      t.foreign = true;
      t.rate = d(c.rate);
    }
    const std::optional<rt::Decimal> price = warehouse_price(t);
    if (*c.price == '\0') {
      // The price is streamed only when the check fails, and then it holds a value.
      EXPECT_FALSE(price) << price->to_string();
    } else {
      ASSERT_TRUE(price);
      EXPECT_EQ(price->to_string(), c.price);
    }
  }
}

}  // namespace
}  // namespace ovpick
