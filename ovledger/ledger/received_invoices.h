#pragma once
// Received purchase invoices: the purchase orders whose goods came in and whose supplier
// invoice is still to be booked, the lists that choose them for a purchase entry, and the run
// that turns one order into the entry's lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovledger {

// An order's number as the lists show it: the number, a dash and the sequence in two digits.
std::string order_number_text(std::int32_t number, std::uint8_t sequence);

// What the goods receipt posted, back in the order's currency and positive for a normal
// receipt: −(posted / rate) to the cent; nothing (blank) when the receipt set no rate.
std::string received_amount_text(const rt::Decimal& posted, const rt::Decimal& rate);

// Whether the row of a received invoice may be deleted: while nothing was posted for it (the
// posted amount, its whole part, is 0), or with old rows allowed, when its order is dated at
// least two calendar years before `this_year`.
bool received_row_deletable(const rt::Decimal& posted, int order_year, int this_year, bool old_allowed);

rt::ui::ListDecl received_invoices_2017(std::int32_t supplier);
rt::ui::ListDecl received_orders();
rt::ui::FormDecl received_invoice_form();

}  // namespace ovledger

// The lines of the purchase entry in the DAGBOEKJOURNAAL buffer for the received invoice of
// purchase order `order`, with `description`; GLOBALRESPONSE 1 when booked, 2 when cancelled or
// refused (then nothing of the order is booked).
void ProcessOntvangenFactuur(std::int32_t order, std::string_view description);

// The received invoices still to book, of one supplier when `supplier` is not 0.
void SelectOntvangenFactuur2017(std::int32_t supplier);
// The received purchase orders without a row of their own, the older way.
void SelectOntvangenFactuur();
// The row of a received invoice in the TEONTVANGENFACTUREN buffer: view or delete.
void UpdateTeOntvangenFacturen();
// Drops the order in the INKOOPORDER buffer from the older list, or puts it back.
void UPDATEONTVANGENFACTUUR();
