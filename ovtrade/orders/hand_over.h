#pragma once
// What every caller of the sales order form does around it: the form leaves per-thread requests
// when it closes (GLO::STARTCHANGE, an order to open again; GLO::STARTPROCESS, the order it
// showed last to be processed, with the delivery's weight and volume) and its caller carries
// them out. One function, so that the order list and the other callers of the form agree.

#include <functional>

#include "runtime/ui/window_manager.h"

namespace ovtrade::orders {

// Calls the order form (UpdateVerkoopOrder, by name, mode 0) with `request` for the order in
// the thread's VERKOOPORDER buffer, then opens each order the form asks to reopen (for a change
// while it is an order, else to view), running `before_reopen` first (the list shows its
// orders), and afterwards the processing window for the order the last form showed, when asked.
// Answers the last form's response; without the form it is cancelled.
rt::ui::Response hand_over(rt::ui::Request request, const std::function<void()>& before_reopen = {});

}  // namespace ovtrade::orders
