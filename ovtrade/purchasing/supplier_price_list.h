#pragma once
// The supplier price list (BrowsePrijslijstInkoop): the sales price list's window for one
// supplier, with what he charges in one currency. One window for three uses: the article lookup
// of the purchase line form (select request), the quick add of the order form (lines added to
// the document it holds, "I" and its ID) and a new order or price request from the purchase
// order list ("I" or "A"). The panel shows the supplier's price, order terms and breaks; picking
// steps by his packing and never below his order quantity.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ovtrade/prices/price_list.h"

namespace ovtrade::purchasing {

// The parameters as the callers pass them; "C" for the supplier is asked before this.
prices::PriceListOpening read_supplier_opening(std::string_view currency, std::string_view supplier,
                                               std::string_view document);

// The side of the supplier's prices for the price list of `opening`.
std::shared_ptr<prices::PriceListSide> supplier_side(const prices::PriceListOpening& opening);

// The declaration for the walk and the tests, on the calling thread.
rt::ui::ListDecl supplier_price_list(const prices::PriceListOpening& opening);

}  // namespace ovtrade::purchasing

std::int32_t BrowsePrijslijstInkoop(std::string_view currency, std::string_view supplier, std::string_view document);
