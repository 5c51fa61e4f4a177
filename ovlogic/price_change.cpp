/*
 * Turns a percentage into a factor and applies it to one price at a time.
 */
#include "ovlogic/price_change.h"

#include "ovlogic/money.h"

namespace ovlogic {

rt::Decimal price_change_factor(const rt::Decimal& percentage) {
  // 2.5 percent gives 1.025, -10 percent 0.9.
  return (rt::Decimal(1) + percentage / rt::Decimal(100)).round(4);
}

rt::Decimal changed_price(const rt::Decimal& price, const rt::Decimal& factor, const rt::Decimal& step) {
  if (price.is_zero()) return rt::Decimal(0).round(2);
  return ROUND(price * factor, step).round(2);
}

}  // namespace ovlogic
