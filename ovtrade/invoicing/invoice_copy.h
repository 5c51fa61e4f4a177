#pragma once
// The copy of a sales invoice (`CopyVerkoopFactuur`) to a new open invoice for the same or
// another customer: the customer's preferences taken over, prices refreshed, quantities and
// amounts reversed to credit the source. The header and every line are written in one
// transaction, so a refused write leaves no copy at all.

#include <cstdint>
#include <string>

#include "runtime/core/messages.h"

namespace ovtrade::invoicing {

struct InvoiceCopyChoices {
  std::int32_t relation = 0;    // the copy's customer
  bool preferences = false;     // "Voorkeuren klant overnemen"
  bool refresh_prices = false;  // "Prijzen actualiseren"
  bool reverse = false;         // "Waarde/aantallen omkeren"
};

// Why `relation` cannot receive the copy; empty when it may (then it is in RELATIE's buffer).
std::string invoice_copy_refusal(std::int32_t relation);

// The status of a copy of an invoice of `source_status`: a periodic one (4 to 7) stays so.
std::uint8_t copied_invoice_status(std::uint8_t source_status);

struct InvoiceCopyOutcome {
  std::int32_t id = 0;  // VKF:ID of the copy
  std::string error;    // why there is none (nothing was written)
};

// Copies invoice `source` (its VKF:ID) as `choices` say; the copy is left in VKF's buffer.
InvoiceCopyOutcome copy_sales_invoice(std::int32_t source, const InvoiceCopyChoices& choices);

// The closing message: the error (title "Fout") or "De factuur is gekopieerd." (title "Voltooid").
rt::Message invoice_copy_message(const InvoiceCopyOutcome& outcome);

}  // namespace ovtrade::invoicing

// The copy window on the calling thread for the invoice with VKF:ID `id`; GLOBALRESPONSE 1
// after "OK", 2 after "Annuleren".
void CopyVerkoopFactuur(std::int32_t id);
