#pragma once
// The manual matching of one ledger line of a relation's card to another invoice: the line's
// invoice number changes, and the number it was booked with is kept beside it for as long as
// the two differ.

#include <cstdint>

#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/form.h"

namespace ovtrade::accounts {

// The original invoice a line keeps after it is matched to `invoice`: 0 when that is the one it
// was booked with (`original` 0: it was never matched before, so the booked one is `before`).
std::int32_t kept_original(std::int32_t invoice, std::int32_t before, std::int32_t original);

rt::ui::FormDecl matching_form(const rt::ui::Call& call);

}  // namespace ovtrade::accounts

void UpdateSubgrootboekkaart();
