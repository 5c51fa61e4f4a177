#pragma once
// What the ledger's journal says of an account: its balance over periods of a fiscal year.
// Reads on the caller's thread and leaves the journal's buffer and reading position as it found
// them; a journal that cannot be read counts as empty, silently.

#include <cstdint>
#include <optional>

#include "runtime/core/decimal.h"

namespace ovlogic {

// The balance of `account` over periods `from` to `to` (0 is the opening balance) of fiscal
// year `year`, debit positive, in the base currency; exact, or nullopt when the journal could
// not be read.
std::optional<rt::Decimal> ledger_balance(std::int16_t year, std::int32_t account, std::uint8_t from,
                                          std::uint8_t to);

}  // namespace ovlogic

namespace Ovlogic {

// The same, 0 when the journal could not be read. `currency` 0 and 1 (and omitted)
// give the base-currency balance (GBJ:BEDRAG), which the revaluation relies on for accounts
// kept in a foreign currency; 2 gives the balance in the lines' foreign currency (GBJ:BEDRAGVV).
rt::Decimal GETGROOTBOEKSALDO(std::int16_t year, std::int32_t account, std::uint8_t from, std::uint8_t to,
                              std::uint8_t currency = 0);

}  // namespace Ovlogic
