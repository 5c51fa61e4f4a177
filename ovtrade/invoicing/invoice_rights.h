#pragma once
// The rights the invoice windows ask for (GETBEVOEGDHEID: nonzero = the user may not).

#include <cstdint>

namespace ovtrade::invoicing {

inline constexpr std::int16_t right_price_agreement = 64;     // a price agreement from a line
inline constexpr std::int16_t right_vat_and_account = 154;    // a line's VAT code and revenue account
inline constexpr std::int16_t right_open_items = 162;
inline constexpr std::int16_t right_finalise = 203;           // finalise one invoice, edit references
inline constexpr std::int16_t right_break = 208;
inline constexpr std::int16_t right_price = 209;
inline constexpr std::int16_t right_discount = 210;
inline constexpr std::int16_t right_description = 211;
inline constexpr std::int16_t right_turnover = 214;
inline constexpr std::int16_t right_payment_condition = 217;
inline constexpr std::int16_t right_credit = 219;             // credit, and detach packing-slip lines

}  // namespace ovtrade::invoicing
