#pragma once
// The warehouse's list of the goods received on one purchase order: per line the article, its
// description with the memo under it, the quantity received, the unit and the storage place,
// so that the goods are put away.

#include <cstdint>
#include <string_view>

namespace ovprint {

// The caller has the purchase order current in IKO and its supplier in REL. skipPreview 1
// prints straight away; sort "L" by warehouse, else in line order; receivedOnly: only lines
// with a quantity received. 1 when the list was printed; 0 when the preview was closed
// without printing or no line qualified.
std::uint8_t ReportOntvangenGoederen(std::uint8_t skip_preview, std::string_view sort, std::uint8_t received_only);

}  // namespace ovprint
