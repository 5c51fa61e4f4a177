/*
 * Works out the price in a fixed order: discount, currency rate, cents, range check.
 */
#include "ovpick/artikel_wizard_prijs.h"

namespace ovpick {

rt::Decimal round_to_step(const rt::Decimal& value, const rt::Decimal& step) {
  const rt::Decimal size = step.abs();
  if (size.is_zero()) return value;
  // Value 1.23, step 0.05: 24.6 rounds to 25, giving 1.25.
  return (value / size).round(0) * size;
}

std::optional<rt::Decimal> warehouse_price(const WarehouseTerms& t) {
  rt::Decimal price = t.purchase;
  // An agreement of 0 still counts: it shuts out the supplier's own discount.
  if (t.agreement) price = round_to_step((rt::Decimal(100) - *t.agreement) * t.purchase / rt::Decimal(100), t.step);
  else if (!t.supplier_discount.is_zero())
    price = round_to_step((rt::Decimal(100) - t.supplier_discount) * t.purchase / rt::Decimal(100), t.step);
  if (t.foreign) price = round_to_step(price * t.rate, t.step);
  price = price.round(2);
  if (!price.fits(9, 2)) return std::nullopt;
  return price;
}

}  // namespace ovpick
