#pragma once
// The documents to a customer about a contract and about what it owes: the call-off contract,
// the payment reminder and the account statement. Each prints what its caller left in the
// thread's buffers or passes by number, on paper, as a PDF in the relation's document folder,
// or as a PDF handed to the mail.

#include <cstdint>
#include <string_view>

#include "ovprint/document_outcome.h"
#include "runtime/core/date.h"

// The call-off contract in the VERKOOPAFROEPCONTRACT buffer with its lines (layout of kind
// "C"). `output` "E" a sheet, "M" a PDF ("Contract17.pdf", "-1" ... when taken) mailed to
// `address`, anything else paper. `overview` nonzero: no prices, totals or signature, but under
// each line what was delivered on which packing slip and what remains. 1 when it went out, 0
// when cancelled or failed.
std::uint8_t ReportAfroepContract(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output,
                                  std::string_view address, std::uint8_t overview = 0);

// The payment reminder `reminder` (AAN:ID) of its relation (layout of kind "M"): `preview` 0
// straight to the printer; a non-blank `archive` or `address` writes "Aanmaning-877-2.pdf" over
// an earlier one, and an address mails it, with a PDF copy of each of its invoices when
// `attach_invoices`. What became of it; the exported procedure answers nothing.
ovprint::DocumentOutcome ReportAanmaning(std::int32_t reminder, std::uint8_t layout, std::uint8_t copy,
                                         std::uint8_t preview, std::string_view archive, std::string_view address,
                                         std::uint8_t attach_invoices);

// The statement of account of `relation` on `date` from the open-items work file its caller
// filled (layout of kind "R"): `overdue_only` leaves out items not yet due, `disputed` 0 leaves
// out items with a "DVF" note. `mail` an address mails the PDF, "ARCHIEF" only saves it, blank
// prints (`preview` 0 without preview). `payment_request` asks for a payment request for the
// total. 1 when it went out, 0 when cancelled or failed.
std::uint8_t ReportRekeningOverzicht(std::uint8_t layout, std::uint8_t copy, std::uint8_t preview,
                                     std::uint8_t overdue_only, std::uint8_t disputed, rt::DateNum date,
                                     std::string_view mail, std::int32_t relation, std::uint8_t payment_request = 0);
