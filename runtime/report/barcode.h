#pragma once
// Barcodes on paper: the bars of a symbol as filled boxes on the page, so that the preview, the
// printer and the PDF draw the very same bars. The symbol itself comes from libzint.
//
// A label printer prints whole dots (203 to the inch for most): a bar that falls between two
// dots is printed one dot wider or narrower than its neighbours, and a scanner misreads a
// narrow bar of one dot. The bars are therefore laid on the printer's dot grid, every module
// (the narrowest bar or space) the same whole number of dots and never fewer than two; a
// symbol that needs more than its area is given wider, as far as its band allows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/page.h"

namespace rt::report {

enum class Symbology : std::uint8_t {
  Code39 = 1,  // digits, capitals and - . $ / + % and the space; no check character
  Ean13 = 2,   // 12 digits (the check digit is added) or 13 with a correct check digit
  UpcA = 3,    // 11 digits (the check digit is added) or 12 with a correct check digit
};

// The dots per inch of the grid the bars keep to.
inline constexpr int label_printer_dots = 203;

struct BarcodeBars {
  std::vector<Rect> bars;  // in thousandths of an inch, from the page's top-left corner
  std::string error;       // in Dutch: why there are no bars (a character the symbol cannot hold)
  int width = 0;           // of the whole symbol with its quiet zones
};

// The bars of `text` in `symbology`, the symbol with its quiet zones starting at area.x (moved
// left when it runs past `right_limit`, never before `left_limit`) and filling the area's
// height. Modules of at least `min_dots` dots of the `dots`-per-inch grid.
BarcodeBars barcode_bars(Symbology symbology, std::string_view text, Rect area, int left_limit, int right_limit,
                         int dots = label_printer_dots, int min_dots = 2);

}  // namespace rt::report
