#pragma once
// The sales documents: each prints what stands in its table's record buffer on the calling
// thread, with its lines. Each is declared on the document frame (ovprint/document_frame.h).

#include <cstdint>
#include <string_view>

#include "ovprint/document_outcome.h"

// The quote in the VERKOOPORDER buffer (layout of kind "O"). `output` "E" a sheet, "M" a PDF
// in the customer's document folder mailed to `recipient`, anything else printed (the preview
// unless `skip_preview`). 1 when it went out, 0 when cancelled or failed.
std::uint8_t ReportOfferte(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output,
                           std::string_view recipient);

// The confirmation of the order in the VERKOOPORDER buffer (layout of kind "B"), as the quote:
// the lines not yet on a packing slip (all of a completed order); `deliveries_only` 1: only the
// lines with a quantity to deliver now, each with that quantity and its amount. A payment link
// ("Betaal mij met een Tikkie") is printed under the totals. A layout described "PROFORMA..."
// mails it with the invoice's text and terms.
std::uint8_t ReportBevestiging(std::uint8_t layout, std::uint8_t skip_preview, std::uint8_t deliveries_only,
                               std::string_view output, std::string_view recipient,
                               std::string_view payment_link = {});

// The packing slip in the VERKOOPPAKBON buffer with its relation in RELATIE's (layout of kind
// "P", ovprint/packing_slip.cpp); `copy` 1 marks it a copy. `output` empty prints (without the
// preview when `skip_preview`), "PDF" writes the file only, an e-mail address mails the file.
void ReportPakbon(std::uint8_t layout, std::uint8_t copy, std::uint8_t skip_preview, std::string_view output);

// The invoice in the VERKOOPFACTUUR buffer with its lines and VAT (layout of kind "F"), as the
// packing slip; "I" hands it to the electronic invoice when that is there. A payment link is
// printed under the totals. Answers what became of it.
ovprint::DocumentOutcome ReportVerkoopFactuur(std::uint8_t layout, std::uint8_t copy, std::uint8_t from_processing,
                          std::string_view address, std::string_view payment_link = {});
