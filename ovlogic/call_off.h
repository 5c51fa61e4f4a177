#pragma once
// Call-off contracts: a customer agrees a quantity of an article at a price, and order lines draw
// on it. One balance for the order lines, the call-off windows and the documents: what a
// contract line has left is its quantity less what was delivered on it, delivered meaning a
// line that drew on it and went out on a packing slip.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovlogic {

// What is left of contract line `line` (VAR:ID); 0 for a line that does not exist.
rt::Decimal call_off_remaining(std::uint16_t line);

// The balance of a contract line over the order lines that draw on it. Delivered: the lines on
// a packing slip, by their delivered quantity. On order: the lines not yet on a packing slip,
// each by the larger of what is still ordered (ordered less delivered before) and what goes out
// now. The differences may be negative when more was called off than contracted.
struct CallOffBalance {
  rt::Decimal contracted;
  rt::Decimal delivered;
  rt::Decimal on_order;
  rt::Decimal to_deliver() const { return contracted - delivered; }
  rt::Decimal to_order() const { return contracted - delivered - on_order; }
};
// Whether the order line in REG's buffer counts in the balance: delivered on a packing slip, or
// not on one yet (a packing-slip line with nothing delivered counts nowhere).
bool call_off_counts(const rt::Decimal& delivered, std::int32_t slip);
// What one order line adds to `balance`.
void add_to_balance(CallOffBalance& balance, const rt::Decimal& ordered, const rt::Decimal& delivered_before,
                    const rt::Decimal& delivered, std::int32_t slip);
// Contract line `line` read with every order line that draws on it; a line that no longer
// exists counts 0 contracted, its order lines all the same.
CallOffBalance call_off_balance(std::uint16_t line);

// The balances of every contract line that order lines draw on, by line ID, for a report over
// many lines: one read of the order lines in REG:AfroepKey order, of the fields the balance
// needs. `contracted` stays 0: the caller holds the contract line. False when the order lines
// could not be read.
bool call_off_balances(std::unordered_map<std::uint16_t, CallOffBalance>& out);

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

// What is not yet called off of contract line `line`: contracted less delivered and on order.
std::int32_t GETRESTANTAFROEPCONTRACT(std::uint16_t line);

// What is not yet called off of `article` over the lines of the active contracts (status 2,
// today from their start to their end date, an end date of 0 open), each line as
// GETRESTANTAFROEPCONTRACT gives it but never below 0: a line called off beyond its quantity
// takes nothing from the others. 0 for an article on no active contract.
std::int32_t GETRESTANTAFROEPARTIKEL(std::string_view article);

std::string CHECKAFROEPCONTRACT(std::int32_t relation, std::string_view article, std::uint16_t current,
                                std::uint8_t hidden = 0);

}  // namespace Ovlogic
