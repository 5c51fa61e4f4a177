/*
 * Turns a text into bar rectangles in page units, with Zint doing the encoding. Zint's vector
 * output gives positions in modules; these are scaled to whole printer dots and only then
 * converted to page units, so that equal modules stay equally wide in print. Failures come back as
 * a message in the result, without bars.
 */
#include "runtime/report/barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace rt::report {

namespace {

int zint_symbology(Symbology s) {
  switch (s) {
    case Symbology::Code39: return BARCODE_CODE39;
    case Symbology::Ean13: return BARCODE_EANX;
    case Symbology::UpcA: return BARCODE_UPCA;
  }
  return BARCODE_CODE39;
}

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// The page's unit at dot `dot` of the grid.
int unit_at(long long dot, int dots) { return static_cast<int>((dot * inch * 2 + dots) / (2LL * dots)); }

}  // namespace

BarcodeBars barcode_bars(Symbology symbology, std::string_view text, Rect area, int left_limit, int right_limit,
                         int dots, int min_dots) {
  BarcodeBars out;
  // Nothing to draw is not an error: the result has no bars and no message.
  if (text.empty() || area.height <= 0 || dots <= 0) return out;
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    out.error = "De streepjescode kon niet worden gemaakt.";
    return out;
  }
  symbol->symbology = zint_symbology(symbology);
  symbol->show_hrt = 0;
  symbol->output_options |= BARCODE_QUIET_ZONES;
  symbol->scale = 0.5f;  // one vector unit per module
  symbol->input_mode = DATA_MODE;
  // The length is passed along because a string_view need not end in a null byte.
  const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                                   static_cast<int>(text.size()), 0);
  // Zint's warnings lie below ZINT_ERROR and still give a usable symbol, so they pass.
  if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
    out.error = "De streepjescode kan \"" + std::string(text) + "\" niet weergeven.";
    return out;
  }
  const zint_vector& v = *symbol->vector;
  const int modules = static_cast<int>(std::lround(v.width));
  // As many whole dots per module as the area holds, never fewer than the least.
  const long long area_dots = static_cast<long long>(std::max(area.width, 0)) * dots / inch;
  // With 600 dots for 113 modules this gives 5 dots each. With 150 dots the division gives 1, so a
  // least of 2 wins and the symbol becomes 226 dots, wider than its area.
  const int per_module = std::max<int>(min_dots, static_cast<int>(area_dots / std::max(modules, 1)));
  const long long symbol_dots = static_cast<long long>(modules) * per_module;
  // The symbol starts on a dot; a symbol wider than the area is moved left to stay within the
  // band where it can.
  long long start = (static_cast<long long>(area.x) * dots + inch - 1) / inch;
  const long long right_dot = static_cast<long long>(right_limit) * dots / inch;
  const long long left_dot = (static_cast<long long>(left_limit) * dots + inch - 1) / inch;
  // With a right limit at dot 800, 226 dots starting at 700 move back to 574. The left limit wins
  // if both cannot be met, and the symbol then runs past the right one.
  if (start + symbol_dots > right_dot) start = std::max(left_dot, right_dot - symbol_dots);
  out.width = unit_at(start + symbol_dots, dots) - unit_at(start, dots);
  for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
    if (r->colour != -1 && r->colour != 7) continue;  // white: the paper
    const long long x = std::lround(r->x), w = std::lround(r->width);
    if (w <= 0) continue;
    // Both edges are rounded from their own dot position instead of adding a rounded width, so
    // rounding errors do not pile up along the symbol.
    const int left = unit_at(start + x * per_module, dots);
    const int right = unit_at(start + (x + w) * per_module, dots);
    const int top = area.y + static_cast<int>(std::lround(r->y / v.height * area.height));
    const int bottom = area.y + static_cast<int>(std::lround((r->y + r->height) / v.height * area.height));
    // A bar whose height rounds to zero still gets one unit.
    out.bars.push_back({left, top, right - left, std::max(1, bottom - top)});
  }
  return out;
}

}  // namespace rt::report
