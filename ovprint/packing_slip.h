#pragma once
// The packing slip document's rules that a layout's tokens show, and its run (the exported
// procedure is ReportPakbon in ovprint/sales_documents.h).

#include <cstdint>
#include <string_view>

#include "ovprint/document_outcome.h"
#include "runtime/core/decimal.h"

namespace ovprint {

// Dangerous-goods points of a line: delivered × content per unit / the code's maximum × 1000,
// to a whole number; none for a maximum of 0 or -1 (the latter prints "ADR" instead).
std::int32_t dangerous_goods_points(const rt::Decimal& delivered, const rt::Decimal& content, std::int16_t maximum);

// Whole packs of a delivered quantity; a pack size of 0 counts as 1.
std::int32_t packs_of(const rt::Decimal& delivered, std::int32_t pack_size);

// The slip in VKP's buffer with its relation in REL's: "" printed, "PDF" a file only, any other
// text a file mailed to that address.
DocumentOutcome packing_slip_run(std::uint8_t layout, std::uint8_t copy, std::uint8_t skip_preview,
                                 std::string_view output);

}  // namespace ovprint
