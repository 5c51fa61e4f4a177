#pragma once
// Raising or lowering the sales prices of one currency by a fixed percentage, rounded to a
// step, optionally for one article group and for the articles whose usual supplier works in a
// given currency; on request the customers' net-price agreements in that currency as well.
//
// The options window (PresetPrijsVerkoopBulk) runs both walks, each with its own progress
// window, in one transaction: the prices and the agreements change together or not at all. A
// cancel or a failed write rolls everything back and says so, so that running again never
// applies the percentage twice. Every row taken is written (its mutation date and the shops'
// messages follow from the table's write rules), also when rounding leaves its prices as they
// were; a price of 0 stays 0. A row whose article, or whose article's supplier, is missing is
// taken only when no filter is set.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

namespace ovtrade {

// What one OK hands the walks.
struct BulkPrijs {
  std::string valuta;          // the prices' currency
  std::string vreemde_valuta;  // the currency of the article's usual supplier; blank: any
  rt::Decimal percentage;
  rt::Decimal afronding = rt::Decimal::from_scaled(1, 2);
  std::int16_t groep = 0;      // the article's group; 0: any
};

// How a run ended.
enum class BulkEinde : std::uint8_t { Klaar, Geannuleerd, Mislukt };

struct BulkUitkomst {
  BulkEinde einde = BulkEinde::Klaar;
  std::int64_t prijzen = 0;    // sales prices written
  std::int64_t afspraken = 0;  // agreements written
  std::string fout;            // what failed, as the user read it
};

// The walk over the sales prices, then, with `afspraken`, over the agreements, on the calling
// thread in one transaction, each with its progress window; the user is told of a walk that
// finds nothing, and of a cancel or a failure, after which nothing is changed.
BulkUitkomst run_prijs_bulk(const BulkPrijs& run, bool afspraken);

}  // namespace ovtrade

// The options window, from the price list with its currency and its group (0: none).
void PresetPrijsVerkoopBulk(std::string_view valuta, std::int16_t groep);
// One walk alone, in a transaction of its own.
void UpdatePrijsVerkoopBulk(std::string_view valuta, std::string_view vreemde_valuta, const rt::Decimal& percentage,
                            const rt::Decimal& afronding, std::int16_t groep);
void UpdatePrijsAfsprakenBulk(std::string_view valuta, std::string_view vreemde_valuta, const rt::Decimal& percentage,
                              const rt::Decimal& afronding, std::int16_t groep);
