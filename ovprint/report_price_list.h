#pragma once
// The sales price list of the articles marked for it and not expired, in one currency: the
// standard list, or a customer's conditional list where the customer's own price or discount
// replaces the standard one (marked "*"); printed, or as a spreadsheet with stock, breaks,
// recommended and promotion prices, group, brand and the customer's own codes.

#include <cstdint>
#include <string_view>

namespace ovprint {

// sort "C" code, "Z" search code, "O" description, "G" group, else the file's order; group,
// brand and supplier 0 take all; webOnly: only web or online articles; warehouse nonzero: the
// sheet's stock layout with that warehouse's available stock; positiveStockOnly: the sheet
// leaves out articles without available stock; customer 0 the standard list; language a code
// of translated texts, blank none; output "E" a sheet, else paper.
void ReportPrijslijst(std::string_view currency, std::string_view sort, std::int16_t group, std::int32_t brand,
                      std::uint8_t web_only, std::uint8_t warehouse, std::uint8_t positive_stock_only,
                      std::int32_t customer, std::string_view language, std::string_view output,
                      std::int32_t supplier);

}  // namespace ovprint
