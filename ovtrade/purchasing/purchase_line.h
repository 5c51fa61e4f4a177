#pragma once
// Filling a purchase line: one routine for every window that makes a line from an article and
// the supplier's row (the line form's article change, the barcode of the order form), the
// supplier's order terms as the line form shows them, the quantity rule of the supplier's or
// the article's packing, and the break and price at a quantity. All of it on the thread's
// buffers: REG the line, IKO its document, ART the article, PRI the supplier's row.

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/core/decimal.h"

namespace ovtrade::purchasing {

// The supplier's row of the line's article in the document's currency (PRIJSINKOOP by
// supplier, currency and article), left in PRI's buffer (cleared when there is none).
struct SupplierTerms {
  bool found = false;
  std::int64_t quantity = 0;  // PRI:BestelAantal
  std::int64_t packing = 0;   // PRI:BestelVerpakking
  std::int64_t ratio = 0;     // PRI:BestelVerhouding
  std::int64_t lead_days = 0;  // PRI:Levertijd, else the supplier's REL:Levertijd
  char breaks = 'G';          // PRI:Staffels
  int highest_break = 1;      // the highest break whose quantity is set
};
// `lead_time`: also the supplier's own lead time where the row names none (a read of RELATIE).
SupplierTerms supplier_terms(bool lead_time = true);

// Where a line is made from: the line form's article change, or a scanned article.
enum class LineSource : std::uint8_t { Form, Scan };

// The article in ART's buffer (read here by REG:Artikel) into the line: texts in the
// supplier's language, unit, price unit, print flag, VAT code of the supplier, warehouse, the
// quantity (the form keeps a whole multiple of the article's packing, a scan takes the packing
// or 1), then the supplier's order description, unit and packing where the row names them (the
// form lets the supplier's order quantity win). False when the article does not exist.
bool fill_line_from_article(LineSource source);

// The break and price of the line's quantity at the supplier (price and discount into the
// line), and the line amount recomputed.
void price_line();

// The step of the quantity: the supplier's packing, else the article's, else 1.
std::int64_t quantity_step(const SupplierTerms& terms);

// The quantity rule's packing check of the line's ordered quantity, unless the administration
// switched it off ("GeenControleVerpakkingseenheid"): the message and the corrected quantity
// (put into the line) when it is no whole multiple of the packing; none when it passes.
std::optional<std::string> packing_refusal(const SupplierTerms& terms);

}  // namespace ovtrade::purchasing
