#pragma once
// The rights the sales order windows and runs ask (GETBEVOEGDHEID), by number, one name each.

#include <cstdint>

#include "ovbase/procedures.h"

namespace ovtrade::orders {

inline constexpr std::int16_t right_agreement = 64;          // price agreements from the line
inline constexpr std::int16_t right_vat = 154;               // the line's VAT code
inline constexpr std::int16_t right_open_items = 162;        // the customer's open items
inline constexpr std::int16_t right_break = 208;             // the line's price break
inline constexpr std::int16_t right_price = 209;             // the line's price
inline constexpr std::int16_t right_discount = 210;          // the line's discount
inline constexpr std::int16_t right_description = 211;       // the line's description
inline constexpr std::int16_t right_graphs = 214;            // the turnover graph
inline constexpr std::int16_t right_payment = 217;           // the order's payment condition
inline constexpr std::int16_t right_shipping = 218;          // the order's shipping method
inline constexpr std::int16_t right_to_credit = 219;         // negative lines on an invoice
inline constexpr std::int16_t right_orders = 251;            // the order list
inline constexpr std::int16_t right_process = 252;           // processing an order
inline constexpr std::int16_t right_unblock = 253;           // lifting an order's block
inline constexpr std::int16_t right_margin = 255;            // "Marge tonen"
inline constexpr std::int16_t right_production = 256;        // production orders
inline constexpr std::int16_t right_edit_orders = 302;       // "Orders bewerken"
inline constexpr std::int16_t right_place_purchase = 303;    // placing a purchase order made from an order
inline constexpr std::int16_t right_purchase_history = 310;  // purchase history and prices

// Whether a window or run another library or a later part of the program provides is there:
// the buttons that call one by name stay off until it is.
inline bool present(std::string_view procedure) { return ovbase::has_procedure(procedure); }

}  // namespace ovtrade::orders
