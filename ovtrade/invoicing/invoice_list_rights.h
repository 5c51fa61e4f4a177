#pragma once
// The rights the invoice list and its windows ask (GETBEVOEGDHEID), by number, and the
// procedures of the other invoice windows that they call by name; in a namespace of their own
// beside the invoice form's rights (which give the right to finalise).

#include <cstdint>

#include "ovtrade/invoicing/invoice_rights.h"

namespace ovtrade::invoicing::list_rights {

inline constexpr std::int16_t right_invoices = 202;  // adding, changing, deleting and copying invoices
inline constexpr std::int16_t right_bulk = 213;      // finalising all open invoices at once

inline constexpr const char* invoice_form = "UpdateVerkoopFactuur";
inline constexpr const char* finalise_window = "PresetVerkoopFactuur";
inline constexpr const char* copy_invoice = "CopyVerkoopFactuur";
inline constexpr const char* reference_form = "UpdateVerkoopFactuurReferentie";
inline constexpr const char* invoice_document = "REPORTVERKOOPFACTUUR";
inline constexpr const char* payment_request = "TIKKIEBETAALVERZOEK";

}  // namespace ovtrade::invoicing::list_rights
