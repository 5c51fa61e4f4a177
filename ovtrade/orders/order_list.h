#pragma once
// The list of quotes, orders and backorders: eight tabs over the orders' status, delivery date,
// customer and sales region, the order form behind its buttons with the form's hand-over, and
// the pick lists of a selection. Started on a thread of its own with its start mode: "" the
// orders, "O" the quotes, "B2B" the orders awaiting approval, "D" the orders due for delivery,
// or a debtor's number for that customer's orders only.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::orders {

// The tabs, by place.
enum OrderTab : std::size_t {
  tab_quotes,
  tab_web,
  tab_orders,
  tab_backorders,
  tab_history,
  tab_delivery,
  tab_customer,
  tab_region
};

// The declaration for `start`, on the calling thread's buffers and managers.
rt::ui::ListDecl order_list(std::string_view start);

}  // namespace ovtrade::orders

void BrowseVerkoopOrder(std::string_view start);
