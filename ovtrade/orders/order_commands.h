#pragma once
// The command buttons of the sales order form: what they keep while the form runs.

namespace ovtrade::orders {

struct OrderCommandsState {};

}  // namespace ovtrade::orders
