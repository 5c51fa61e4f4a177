#pragma once
// The quick booking of a simple purchase invoice: one creditor, one cost account and one VAT
// code, booked as a whole entry through the ledger core.

#include <cstdint>
#include <string>
#include <vector>

#include "ovlogic/ledger.h"
#include "runtime/core/decimal.h"

namespace ovledger {

// What the form hands the booking: amounts in the entry's currency.
struct QuickBooking {
  std::int32_t creditor_account = 0;  // the collective account of the creditor's group
  std::int32_t relation = 0;
  std::int32_t invoice = 0;
  std::int32_t account = 0;  // the cost account
  std::int16_t cost_centre = 0;
  rt::Decimal amount;  // as typed
  bool inclusive = false;
  rt::Decimal vat_amount;
  ovlogic::VatOfLine vat;
  bool fictitious_by_vat_amount = false;  // "FictieveBTW" is "B"
  bool foreign = false;
  rt::Decimal rate{1};
  std::string description;
};

// The VAT a quick booking books for `amount` at `percentage`: none for a fictitious code, whose
// lines cancel each other, so that the entry balances.
rt::Decimal quick_vat_amount(const rt::Decimal& amount, const rt::Decimal& percentage, bool inclusive, bool fictitious);

// The lines of the entry: the creditor's line 0, the cost line 1 and the VAT lines 1.1 and 1.2.
// A foreign entry's lines carry the amounts as foreign amounts and converted base amounts, line
// 0 taking the cent a conversion may leave. Refused when an account a line needs is missing.
ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> quick_booking_lines(const QuickBooking& q);

}  // namespace ovledger

// "Snelboeken inkoopfactuur" over the new header the entries list primed in the DAGBOEKJOURNAAL
// buffer; `period` is the list's (0: the month of the booking date).
void InsertDagboekJournaal(std::uint8_t period);
