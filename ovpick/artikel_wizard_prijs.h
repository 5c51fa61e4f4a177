#pragma once
// The warehouse price that the article entry wizard gives a new stock article: the supplier's
// purchase price less the supplier's discount for the article's group (or else the supplier's
// own discount), rounded to the purchase currency's step and taken into the administration's
// currency at its rate. Exact decimals throughout.

#include <optional>

#include "runtime/core/decimal.h"

namespace ovpick {

struct WarehouseTerms {
  rt::Decimal purchase;                  // the gross purchase price (PRI:Prijs)
  std::optional<rt::Decimal> agreement;  // the discount of the supplier's group agreement, when it has one
  rt::Decimal supplier_discount;         // the supplier's own discount (REL:Korting)
  bool foreign = false;                  // the purchase currency is not the administration's
  rt::Decimal rate;                      // that currency's rate (VAL:Koers): price × rate is ours
  rt::Decimal step;                      // that currency's rounding step (VAL:Afronding); 0: none
};

// `value` to the nearest multiple of `step`, halves away from zero; a step of 0 leaves it as
// it is.
rt::Decimal round_to_step(const rt::Decimal& value, const rt::Decimal& step);

// The warehouse price in cents, or nullopt when it does not fit the article's warehouse price
// (DECIMAL(9,2)): such a price is refused, never cut.
std::optional<rt::Decimal> warehouse_price(const WarehouseTerms& terms);

}  // namespace ovpick
