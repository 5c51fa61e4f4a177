#pragma once
// "Binnenboeken order" (`ProcessInkoopOrder`): the options of one goods receipt for the purchase
// order in IKO's buffer (date, description, the price updates) with the journal entry it will
// write, then the receipt itself (receipt.h). The order form calls it after it saved the order.

#include <cstdint>
#include <string>

#include "ovtrade/purchasing/receipt.h"

namespace ovtrade::purchasing {

// Which of the three price options the window offers, and which it ticks, after a change of
// either warehouse-price box: mixing and the mutation price exclude each other, mixing needs the
// setting "MengprijsToegestaan", neither is offered without a price difference or without right
// 405 (a ticked box stays usable to clear it).
struct PriceOptions {
  bool mix = false, mutation = false;
  bool mix_enabled = false, mutation_enabled = false;
};
PriceOptions price_options(bool mix, bool mutation, bool difference, bool refused_405, bool mix_allowed,
                           bool mix_was_enabled);

}  // namespace ovtrade::purchasing

// The window on the calling thread; the argument has no effect.
void ProcessInkoopOrder(std::uint8_t unused = 0);
