#pragma once
// The ledger's journal: what it says of an account (its balance over periods of a fiscal year)
// and the one way a journal document is written into it. The reads are on the caller's thread
// and leave the journal's buffer and reading position as they found them; a journal that cannot
// be read counts as empty, silently.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ovlogic/money.h"
#include "runtime/core/decimal.h"

namespace ovlogic {

// The balance of `account` over periods `from` to `to` (0 is the opening balance) of fiscal
// year `year`, debit positive, in the base currency; exact, or nullopt when the journal could
// not be read.
std::optional<rt::Decimal> ledger_balance(std::int16_t year, std::int32_t account, std::uint8_t from,
                                          std::uint8_t to);

// One line of a journal document.
struct LedgerLine {
  rt::Decimal number;   // GBJ:REGEL
  std::int32_t account = 0;
  rt::Decimal amount;   // GBJ:BEDRAG in the base currency, debit positive
  rt::Decimal foreign;  // GBJ:BEDRAGVV, in the document's currency; 0 in the base currency
  std::int32_t relation = 0;  // GBJ:RELATIE
  std::int32_t invoice = 0;   // GBJ:FACTUUR
};

// What a caller says when its document or a line cannot be stored; the rest of the messages are
// the ledger's own.
struct PostingTexts {
  std::string document = "Er kan geen boekstuk worden aangemaakt.";
  std::string line = "Er kan geen grootboekjournaal worden aangemaakt.";
};

// Writes the journal document in the thread's DAGBOEKJOURNAAL buffer (its year, journal, date,
// period and the rest as the caller filled them) with `lines`, inside the caller's transaction
// over DAGBOEKJOURNAAL and GROOTBOEKJOURNAAL, which the caller commits. Refused before anything
// is written unless the lines sum to 0 in both amounts and every account is in the chart and not
// expired. DBJ:STUKNUMMER 0 takes the next number of the year and journal; any other is kept,
// and one another document has is refused. Each line takes the document's ID, year, period,
// date and description. The new DBJ:ID, or a Dutch message.
// `checked`: accounts the caller read in the same transaction, each with whether it is expired,
// which are not read again.
using CheckedAccounts = std::map<std::int32_t, bool>;
Outcome<std::int32_t> post_journal_entry(const std::vector<LedgerLine>& lines, const PostingTexts& texts = {},
                                         const CheckedAccounts& checked = {});

}  // namespace ovlogic

namespace Ovlogic {

// The same, 0 when the journal could not be read. `currency` 0 and 1 (and omitted)
// give the base-currency balance (GBJ:BEDRAG), which the revaluation relies on for accounts
// kept in a foreign currency; 2 gives the balance in the lines' foreign currency (GBJ:BEDRAGVV).
rt::Decimal GETGROOTBOEKSALDO(std::int16_t year, std::int32_t account, std::uint8_t from, std::uint8_t to,
                              std::uint8_t currency = 0);

}  // namespace Ovlogic
