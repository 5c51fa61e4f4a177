#pragma once
// What a purchase price form shows of the supplier's price in PRIJSINKOOP's buffer: the net
// price of each break, the discount agreement a row without breaks falls back on, the article's
// warehouse price in the price's currency and the cost of a stock unit that a new warehouse
// price would take. The article form's purchase price and the supplier's purchase price share
// them, so the two forms never disagree on a figure.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"
#include "runtime/data/field.h"

namespace ovlogic {

// The fields of break 2 (`i` 0) to 4 (2) of the row in PRI's buffer.
struct PriceBreak {
  rt::Long& quantity;
  rt::Dec<11, 2>& price;
  rt::Dec<5, 2>& discount;
};
PriceBreak price_break(int i);

struct PurchasePriceFigures {
  rt::Decimal agreement;  // the discount agreement, in mode "G" only
  rt::Decimal warehouse;  // the article's warehouse price in the price's currency
  rt::Decimal net;        // break 1: the price less its discount (else the agreement)
  std::array<rt::Decimal, 3> net_break{};  // breaks 2 to 4; 0 where a break is not in use
  std::int64_t ratio = 1;                  // stock units per order unit; 0 counts as 1
  // The net price of break 1 per stock unit in the base currency, the one figure a warehouse
  // price is compared with and revalued to; 0 without a rate.
  rt::Decimal stock_unit_cost;
  std::optional<CurrencyRate> rate;  // none: the currency cannot be used (rate_fault says why)
  std::string rate_fault;
};

// Brings the breaks of the row in PRI's buffer in line with its mode (none for "G"; for "P" no
// discounts; for "K" no break prices; a break without a quantity ends the chain, clearing the
// ones after it) and works out the figures, with the article in ART's buffer (its group and
// warehouse price: the caller's article, which may not be stored yet).
PurchasePriceFigures purchase_price_figures();

// Whether the warehouse price differs from what the row's price would make it, for a row of
// the article's main supplier: what a form offers to revalue.
bool warehouse_price_differs(const PurchasePriceFigures& figures);

// "Standaard is " and the supplier's lead time: "onbekend" for 0, "1 dag", "5 dagen".
std::string standard_lead_time_text(std::int64_t days);

}  // namespace ovlogic
