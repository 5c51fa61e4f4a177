#pragma once
// The purchase order list `BrowseInkoopOrder` ("Inkooporders"): price requests, orders to place,
// orders to receive, the history, the orders due on a delivery date and the documents of one
// supplier, each on a tab of its own. Started from the frame without an argument, and from the
// relation form with a supplier's number, which shows that supplier's tab alone.

#include <cstddef>
#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::purchasing {

enum : std::size_t {
  tab_requests,
  tab_orders,
  tab_to_receive,
  tab_history,
  tab_delivery,
  tab_supplier,
};

// The declaration for the start argument ('' or a relation's number as text).
rt::ui::ListDecl purchase_list(std::string_view start);

}  // namespace ovtrade::purchasing

// The list on the calling thread.
void BrowseInkoopOrder(std::string_view start);
