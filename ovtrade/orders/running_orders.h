#pragma once
// The running orders report: the open quotes, orders or backorders with their lines that are
// not yet on a packing slip, with each order's total and a grand total in the administration's
// currency, printed (full or short list) or as a sheet. The order list's print button opens
// its options window with the selection of the tab it shows.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/ui/kit/print_options.h"

namespace rt {
class View;
}

namespace ovtrade::orders {

// What the report lists: statuses `first` to `last`, optionally of one customer or one region,
// a delivery date (that date, or with `earlier` every date up to it; orders without one never
// pass), and orders dated within a period when `from` is not 0.
struct RunningSelection {
  std::uint8_t first = 4, last = 4;
  std::int32_t customer = 0;
  std::string region;
  rt::DateNum delivery = 0;
  bool earlier = false;
  rt::DateNum from = 0, to = 0;
};

// The report's reading: the selected lines joined with their order (1), its customer (2),
// currency (3) and region (4), in the order of the orders' status key (status, newest order
// first), each order's lines in their own order.
void running_orders_view(rt::View& view, const RunningSelection& selection);

// The options window of the order list's call: its status, the upper status bound (not 0 on
// the delivery-date tab), customer, region, delivery date and earlier dates.
rt::ui::PrintOptionsDecl running_orders_options(std::uint8_t status, std::uint8_t upper, std::int32_t customer,
                                                std::string_view region, rt::DateNum delivery, std::uint8_t earlier);

// The printed title: "Lopende offertes", "... orders", "... backorders" by the first status
// ("." for another), with the region's or else the customer's name in brackets.
std::string running_orders_title(const RunningSelection& selection);

}  // namespace ovtrade::orders

void PresetLopendeOrders(std::uint8_t status, std::uint8_t upper, std::int32_t customer, std::string_view region,
                         rt::DateNum delivery, std::uint8_t earlier);
void ReportLopendeOrders(std::uint8_t first, std::uint8_t last, std::uint8_t short_list, std::int32_t customer,
                         std::string_view region, rt::DateNum delivery, std::uint8_t earlier, std::string_view output,
                         rt::DateNum from = 0, rt::DateNum to = 0);
