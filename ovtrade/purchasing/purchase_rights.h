#pragma once
// The rights the purchasing windows ask (GETBEVOEGDHEID), by number, one name each.

#include <cstdint>

namespace ovtrade::purchasing {

inline constexpr std::int16_t right_supplier_open_items = 182;  // "Openposten" of the supplier
inline constexpr std::int16_t right_purchase_description = 211;  // a line's extended description
inline constexpr std::int16_t right_purchase_orders = 302;       // adding, changing, deleting documents
inline constexpr std::int16_t right_purchase_place = 303;        // printing an order, lifting a block
inline constexpr std::int16_t right_purchase_book = 305;         // "Boeken" of received goods
inline constexpr std::int16_t right_purchase_break = 306;        // a line's price break

}  // namespace ovtrade::purchasing
