#pragma once
// The open purchase orders ("Lopende inkooporders"): per order still to place or to receive the
// lines whose goods have not come in, each order's total in its own currency and a grand total
// in the administration's, printed in full, as one line per order, or as a sheet of lines. The
// purchase order list's print button opens the options window with the supplier it shows.

#include <cstdint>
#include <string_view>

#include "runtime/ui/kit/print_options.h"

namespace rt {
class View;
}

namespace ovtrade::purchasing {

// The lines not received of orders in status `low` to `high` (of one supplier where
// `supplier` is not 0), joined with their order (1), its supplier (2) and currency (3), in the
// order of the orders' status key (status, newest order first), each order's lines in line
// order.
void open_purchase_orders_view(rt::View& view, std::uint8_t low, std::uint8_t high, std::int32_t supplier);

// The options window of the purchase order list, for `supplier` (0: all).
rt::ui::PrintOptionsDecl open_purchase_orders_options(std::int32_t supplier);

}  // namespace ovtrade::purchasing

void PresetLopendeInkoopOrders(std::int32_t supplier);
// status 0: to place and to receive; summary 1: a line per order (printed only); output "E" a
// sheet, else printed.
void ReportLopendeInkoopOrders(std::uint8_t status, std::uint8_t summary, std::int32_t supplier,
                               std::string_view output);
