#pragma once
// The journal entry form: one entry's header on the tab of its journal's kind (purchase and
// sales, cash bank and telebanking, memorial and opening balance) above the list of its lines.
// The lines are written by the line form and read again here; every write of the entry goes
// through the ledger core (ovlogic/ledger.h), which keeps line 0 and the balance.

#include <cstdint>
#include <string>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/document.h"

namespace ovledger {

// The caption of the form for request `request` (1 insert, 2 change, 6 view) of an entry of
// journal kind `kind` with order kind `order` (DBJ:OPDRACHT).
std::string entry_caption(int request, char kind, char order);

// What the line list shows of the line in the GROOTBOEKJOURNAAL buffer in an entry of `kind`:
// the number (blank for a sub-line), the debit and credit amounts (blank when 0).
std::string line_number_text();
std::string debit_text(char kind);
std::string credit_text(char kind);

// The form of the entry in the DAGBOEKJOURNAAL buffer, as the walk over the windows opens it.
rt::ui::DocumentDecl entry_document(const rt::ui::Call& call);

}  // namespace ovledger

// The form on the entry in the DAGBOEKJOURNAAL buffer, for GLOBALREQUEST. `period` 0 takes the
// month of the booking date (an opening balance keeps 0); `purchase_order` and `to_book` are
// the received invoice and the document waiting to be booked that the entry starts with.
void UpdateDagboekJournaal(std::uint8_t period, std::int32_t purchase_order, std::int32_t to_book);
