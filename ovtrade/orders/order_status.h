#pragma once
// The states of a sales document (VKO:Status), one model for the list, the form, the hand-over
// between them and the runs that move an order on, and the field text the sales order code
// reads trimmed.

#include <cstdint>
#include <string>
#include <string_view>

#include "ovlogic/sales_orders.h"
#include "runtime/core/text.h"
#include "runtime/data/field.h"

namespace ovtrade::orders {

inline constexpr std::uint8_t status_quote = ovlogic::sales_status_quote;          // "Offerte"
inline constexpr std::uint8_t status_web = ovlogic::sales_status_web;              // from the web shop, to be approved
inline constexpr std::uint8_t status_portal = ovlogic::sales_status_portal;        // from the ordering portal, to be accepted
inline constexpr std::uint8_t status_order = ovlogic::sales_status_order;          // open for delivery
inline constexpr std::uint8_t status_backorder = ovlogic::sales_status_backorder;  // lines left to deliver
inline constexpr std::uint8_t status_done = ovlogic::sales_status_done;            // processed, in the history

// A fixed-width field's text without its trailing blanks: the orders code's name for
// rt::rtrimmed, which code outside the orders calls itself.
inline std::string trimmed(std::string_view text) { return rt::rtrimmed(text); }
inline std::string trimmed(const rt::FieldBase& field) { return rt::rtrimmed(field); }

}  // namespace ovtrade::orders
