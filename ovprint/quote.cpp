// The quote: an order used as an offer, printed, mailed as PDF or filled into a sheet.
#include "ovprint/order_document.h"
#include "ovprint/sales_documents.h"

std::uint8_t ReportOfferte(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output,
                           std::string_view recipient) {
  return ovprint::order_document({}, layout, skip_preview, output, recipient, {});
}
