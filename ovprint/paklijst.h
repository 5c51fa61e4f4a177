#pragma once
// The warehouse pick list of the sales order in the VERKOOPORDER buffer: which articles to
// pick, how many and from where, for the lines not yet on a packing slip. Printed plainly on
// the report model (a header with the order and its delivery address, a line per order line)
// until the document layouts give it its designed pages. Each answers 1 when the list went
// out, and also when the order had no line to print; 0 when the user cancelled (the print
// dialog, or the preview closed without printing).

#include <cstdint>
#include <string_view>

// skip_preview 1: straight to the printer the caller chose; order "L": by warehouse and stock
// location, else in line order; deliver_only: only the lines with a quantity to deliver now,
// without the ordered and back-order columns; skip_extended: without the extended
// descriptions; pictures and output are the document layouts' (accepted, not used here).
std::uint8_t ReportPaklijst(std::uint8_t skip_preview, std::string_view order, std::uint8_t deliver_only,
                            std::uint8_t skip_extended, std::uint8_t pictures, std::string_view output);
// The same on a landscape page, every line not on a slip.
std::uint8_t ReportPaklijstLandscape(std::uint8_t skip_preview, std::string_view order, std::uint8_t pictures);
