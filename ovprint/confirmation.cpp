// The order confirmation (with a layout described "PROFORMA...", the proforma invoice of the
// order): the quote's design with its own title, lines and payment link.
#include "ovprint/order_document.h"
#include "ovprint/sales_documents.h"

std::uint8_t ReportBevestiging(std::uint8_t layout, std::uint8_t skip_preview, std::uint8_t deliveries_only,
                               std::string_view output, std::string_view recipient, std::string_view payment_link) {
  return ovprint::order_document({.confirmation = true, .deliveries_only = deliveries_only != 0}, layout, skip_preview,
                                 output, recipient, payment_link);
}
