#pragma once
// The header sorts of the order list over a table of a million orders, keys that the dictionary
// declares with VERKOOPORDER so that every page of a sorted status tab is read by keyset from an index
// instead of sorting the tab's rows: each leads with the status, which the tab's filter fixes
// (the history's hundreds of thousands of orders are one status), then the sorted fields. And
// the delivery-date tab's day, which leaves a few orders of a large range of open ones. The
// customer's and the region's names sort through keys of their own tables on the name, each
// customer's or region's orders then read from a key after the status (View::order_through).

#include <string>
#include <vector>

namespace ovtrade::orders {

// The names of those keys, as the dictionary declares them (a sort it lacks is a fault when the
// program starts).
const std::vector<std::string>& order_list_sorts();

// The name of the partial key of the region tab's open orders (not processed, not closed), in
// the tab's order: the tab's filter holds its condition, so the tab reads through it.
const std::string& region_open_orders();

}  // namespace ovtrade::orders
