#pragma once
// The lines of the sales order form: what the grid's panels and switches keep while the form runs.

namespace ovtrade::orders {

struct OrderLinesState {};

}  // namespace ovtrade::orders
