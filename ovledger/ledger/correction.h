#pragma once
// The correction of a booked line's ledger account, from the journal entry form's line list:
// only GBJ:REKENING changes, and only to an account of the old one's currency that no group or
// journal books on by itself.

#include <cstdint>
#include <string>

#include "runtime/ui/kit/form.h"

namespace ovledger {

// Why the line, whose account was `old_account`, may not go to `new_account`; empty when it may.
std::string correction_refusal(std::int32_t old_account, std::int32_t new_account);

rt::ui::FormDecl correction_form();

}  // namespace ovledger

// The form, on the line in the GROOTBOEKJOURNAAL buffer; changes and views only.
void UpdateGrootboekJournaalCorrectie();
