#pragma once
// The order advice: per article of one supplier, one article group or the whole assortment,
// how much to order so that the economic stock (technical stock less what is sold and not yet
// delivered, plus what is on order) comes back to the article's maximum, or its minimum where
// it has no maximum, with the supplier's order terms applied. Printed, or written to a sheet;
// with one supplier it may at the same time become one new purchase order to place, written
// with its lines in one transaction when the run ends.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::purchasing {

// What the advice of one article is computed from. Packing, ratio and the minimum order
// quantity come from the supplier's row where it names them; 0 means none.
struct AdviceTerms {
  rt::Decimal economic;      // the economic stock
  std::int64_t minimum = 0;  // ART:MinimumVoorraad, 0 = not set
  std::int64_t maximum = 0;  // ART:MaximumVoorraad, 0 = not set
  std::int64_t least = 0;    // PRI:BestelAantal
  std::int64_t packing = 0;  // PRI:BestelVerpakking, else ART:EenheidVerpakking
  std::int64_t ratio = 0;    // PRI:BestelVerhouding: stock units per order unit
};

struct Advice {
  rt::Decimal advice;    // what brings the stock back, before the terms
  rt::Decimal quantity;  // to order, in order units where a ratio applies; 0: not listed
  bool exceeds = false;  // "!": what is ordered, in stock units, takes the stock past its maximum
};

// An article without a minimum is never advised; one whose economic stock is below it gets
// the advice up to its maximum (else its minimum), raised to the minimum order quantity,
// rounded to the packing (down with a maximum, up without) and turned into order units (the
// same way).
Advice advise(const AdviceTerms& terms);

// The economic stock of an article from its four stock figures: an article not kept in stock
// counts no technical stock.
rt::Decimal economic_stock(const rt::Decimal& technical, const rt::Decimal& sold, const rt::Decimal& on_order,
                           bool kept_in_stock);

// The options window "Besteladvies".
rt::ui::PrintOptionsDecl order_advice_options();

// The run of ReportBesteladvies: supplier and group (0: all), whether to make the purchase
// order (one supplier only), the output ("P" printer, "E" sheet).
void run_order_advice(std::int32_t supplier, std::int16_t group, bool make_order, std::string_view output);

}  // namespace ovtrade::purchasing

void PresetBesteladvies();
void ReportBesteladvies(std::int32_t supplier, std::int16_t group, std::uint8_t make_order, std::string_view output);
