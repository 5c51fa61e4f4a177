#pragma once
// The form of one line of the journal entry open in the entry form: its account or relation,
// cost centre, date, description, amount and VAT, checked as they are entered. Its save goes
// through the ledger core, which writes the line with its sub-lines (period transfer, VAT) and
// keeps line 0 and the balance, all in the form's transaction.

#include <cstdint>
#include <string>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/form.h"

namespace ovledger {

// Why a line may not be booked directly on `account`: a collective account of a debtor or
// creditor group, or (in an entry of a period) the account of a cash or bank journal; empty
// when it may.
std::string direct_booking_refusal(std::int32_t account, bool entry_has_period);

rt::ui::FormDecl line_form();

}  // namespace ovledger

// The form on the line in the GROOTBOEKJOURNAAL buffer of the entry in DAGBOEKJOURNAAL's, for
// GLOBALREQUEST.
void UpdateGrootboekJournaal();
