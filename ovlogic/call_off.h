#pragma once
// Call-off contracts: a customer agrees a quantity of an article at a price, and order lines draw
// on it. One balance for the order lines, the call-off windows and the documents: what a
// contract line has left is its quantity less what was delivered on it, delivered meaning a
// line that drew on it and went out on a packing slip.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovlogic {

// What is left of contract line `line` (VAR:ID); 0 for a line that does not exist.
rt::Decimal call_off_remaining(std::uint16_t line);

// The contract line an order line of `article` for `relation` draws on.
struct CallOff {
  std::uint16_t line = 0;  // VAR:ID, 0: none
  rt::Decimal price;
  rt::Decimal discount;
  std::int32_t remaining = 0;
};

// The lines of the relation's active contracts (status 2, `today` from the start to the end
// date, an end date of 0 open) for the article count. The line the order line drew on so far
// (`current`) stays while it counts; a hidden line keeps its link whatever the contracts say;
// else the oldest line with something left; else none. Reads on the caller's thread and leaves
// the buffers and positions of the contract tables and REGEL as it found them.
CallOff call_off_for(std::int32_t relation, std::string_view article, std::uint16_t current, bool hidden,
                     rt::DateNum today);

// The 14-byte record: USHORT line (little-endian), DECIMAL(9,2) price, DECIMAL(5,2) discount,
// LONG remaining (little-endian).
inline constexpr std::size_t call_off_size = 14;
std::string pack_call_off(const CallOff& c);
CallOff unpack_call_off(std::string_view bytes);

}  // namespace ovlogic

namespace Ovlogic {

std::string CHECKAFROEPCONTRACT(std::int32_t relation, std::string_view article, std::uint16_t current,
                                std::uint8_t hidden = 0);

}  // namespace Ovlogic
