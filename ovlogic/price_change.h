#pragma once
// A change of prices by a fixed percentage, as the bulk runs over the sales prices and the
// customers' net-price agreements make it.

#include "runtime/core/decimal.h"

namespace ovlogic {

// The factor of a change by `percentage` percent: 1 + percentage / 100, held with four
// decimals.
rt::Decimal price_change_factor(const rt::Decimal& percentage);

// A price times the factor, exactly, rounded to the nearest multiple of `step` (halves away
// from zero) and held with two decimals. A price of 0 stays 0, whatever the step.
rt::Decimal changed_price(const rt::Decimal& price, const rt::Decimal& factor, const rt::Decimal& step);

}  // namespace ovlogic
