// How windows show relation numbers and take discounts.
#include <gtest/gtest.h>

#include "ovbase/dictionary/globals_settings.h"
#include "ovlogic/discounts.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"

namespace {

// Positions from 1 to 9 are taken as they are; 0, a negative number and 10 all fall back to 8.
// With six positions 1040 gets two leading blanks, and zero shows as six blanks.
TEST(Discounts, RelationNumbersTakeTheAdministrationsPositionsWithinWhatALongHolds) {
  const struct {
    std::int64_t positions;
    const char* picture;
  } cases[] = {{0, "@n_8b"}, {-3, "@n_8b"}, {1, "@n_1b"}, {6, "@n_6b"}, {9, "@n_9b"}, {10, "@n_8b"}};
  for (const auto& c : cases) EXPECT_EQ(Ovlogic::relation_number_picture(c.positions), c.picture) << c.positions;
  const rt::Picture shown = *rt::Picture::parse(Ovlogic::relation_number_picture(6));
  EXPECT_EQ(shown.format(rt::Decimal(1040)), "  1040");
  EXPECT_EQ(shown.format(rt::Decimal(0)), "      ");
}

// The picture follows the global at the time of the call. Without decimals 12.5 is rounded for
// display to 13%. The old value is put back because other tests share the global.
TEST(Discounts, ADiscountTakesDecimalsOnlyWhereTheInstallationKeepsThem) {
  const std::uint8_t kept = GLO::DECIMALEKORTING.load();
  const struct {
    std::uint8_t decimals;
    const char* shown;
  } cases[] = {{0, " 13%"}, {1, " 12,50%"}};
  for (const auto& c : cases) {
    GLO::DECIMALEKORTING = c.decimals;
    EXPECT_EQ(rt::Picture::parse(Ovlogic::discount_picture())->format(rt::Decimal::parse("12.5").value()), c.shown);
  }
  GLO::DECIMALEKORTING = kept;
}

}  // namespace
