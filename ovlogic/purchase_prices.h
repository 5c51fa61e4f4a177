#pragma once
// Purchase prices: a supplier's price of an article in a currency at a break, the break of a
// quantity, and the cost of one stock unit that every purchase comparison and valuation uses.
//
// The supplier's price row (PRIJSINKOOP by supplier, article and currency) gives the price and
// discount of the break asked for ("P" a price per break, "K" a discount per break). A row
// without breaks ("G") whose discount is 0 takes the supplier's agreement on the article's
// group (its discount, also when that is 0), else the supplier's own discount. A purchase
// promotion in force that is below the net price replaces it, without discount; one whose
// first day is still to come is not in force. No row: price and discount 0.
//
// GETINKOOPPRIJS leaves the supplier's row in PRIJSINKOOP's buffer (cleared when there is
// none): callers read its order ratio, packing, quantity and texts from there. Every other
// read leaves the buffers and reading positions as it found them; a table that cannot be read
// counts as one without the row, silently.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <memory>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt {
class FieldBase;
}

namespace ovlogic {

// The purchase price record: the 9 bytes GETINKOOPPRIJS answers, read by position:
// DECIMAL(11,2) price, DECIMAL(5,2) discount %.
struct PurchasePrice {
  rt::Decimal price;
  rt::Decimal discount;
  friend bool operator==(const PurchasePrice&, const PurchasePrice&) = default;
};
inline constexpr std::size_t purchase_price_size = 9;
std::string pack_purchase_price(const PurchasePrice& price);
// Bytes that are too short read as zeros from where they end.
PurchasePrice unpack_purchase_price(std::string_view bytes);

// The supplier's price of the article in the currency at `level` (0 and 1: the base break; a
// level above the highest: the highest) on day `today`. Leaves the row in PRI's buffer.
PurchasePrice supplier_price(std::int32_t supplier, std::string_view article, std::string_view currency, int level,
                             rt::DateNum today);
// The break of the quantity's size in the supplier's row; 0 without breaks or row.
int purchase_break(std::int32_t supplier, std::string_view article, std::string_view currency,
                   const rt::Decimal& quantity);

// The suppliers' rows of article after article in code order, for a run over many articles
// (the order advice over the assortment): read a stretch of the article key at a time ahead of
// the questions (CodeWalk) instead of a fetch per article. An article asked before one asked
// earlier, or again, is fetched on its own; the answers are the same either way.
class SupplierRows {
public:
  // With `fields` (of PRI's buffer) only those and the key's are read, the others left blank:
  // for a run that looks at a few fields of many rows.
  explicit SupplierRows(const std::vector<const rt::FieldBase*>& fields = {});
  ~SupplierRows();
  SupplierRows(const SupplierRows&) = delete;
  SupplierRows& operator=(const SupplierRows&) = delete;

  // Puts the supplier's row of the article in the currency (blank: the base currency) in PRI's
  // buffer; false, the buffer cleared, when there is none or it could not be read. A row fetched
  // on its own is whole.
  bool load(std::int32_t supplier, std::string_view article, std::string_view currency);

private:
  struct Walk;
  std::unique_ptr<Walk> walk_;
};

// The discount a supplier's row without breaks and without a discount of its own takes: the
// supplier's agreement on the article group (its discount, also when that is 0), else the
// supplier's own discount; 0 for supplier 0 or one that is not there.
rt::Decimal purchase_agreement_discount(std::int32_t supplier, std::int16_t group);

// The cost of one stock unit in the base currency: the net price (price less the discount)
// times the rate of the price's currency, divided by the order ratio (stock units per order
// unit; 0 counts as 1), rounded to the cent once, at the end.
rt::Decimal cost_per_stock_unit(const rt::Decimal& price, const rt::Decimal& discount, const rt::Decimal& rate,
                                std::int64_t ratio);

}  // namespace ovlogic

namespace Ovlogic {

// The purchase price record (9 bytes, see PurchasePrice). Supplier 0 has no rows: zeros.
std::string GETINKOOPPRIJS(std::int32_t supplier, std::string_view article, std::string_view currency,
                           std::uint8_t level);
// The break of the quantity at the supplier, for the GETINKOOPPRIJS that follows it.
std::uint8_t GETINKOOPSTAFFEL(std::int32_t supplier, std::string_view article, std::string_view currency,
                              const rt::Decimal& quantity);

}  // namespace Ovlogic
