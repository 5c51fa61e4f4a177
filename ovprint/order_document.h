#pragma once
// The quote and the order confirmation share one design and one run: the confirmation is the
// quote with its own title, a payment link and its own choice of lines and quantities.

#include <cstdint>
#include <string>
#include <string_view>

namespace ovprint {

struct OrderDocumentKind {
  bool confirmation = false;
  bool deliveries_only = false;  // the confirmation of what is delivered now, at its amounts
};

// The order in the thread's VERKOOPORDER buffer: "E" a sheet, "M" a PDF in the customer's
// document folder mailed to `recipient`, anything else paper. 1 when it went out, 0 when it
// was cancelled or failed (told in Dutch).
std::uint8_t order_document(const OrderDocumentKind& kind, std::uint8_t layout, std::uint8_t skip_preview,
                            std::string_view output, std::string_view recipient, std::string_view payment_link);

}  // namespace ovprint
