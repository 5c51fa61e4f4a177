#pragma once
// The report of every composed product: its components with quantity, weight and volume, and
// on request its cost price, selling price and margin.

#include <cstdint>
#include <string_view>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

void PresetProductSamenstelling();
// price and margin nonzero show them; output "P" prints, "E" writes the spreadsheet.
void ReportProductSamenstelling(std::uint8_t price, std::uint8_t margin, std::string_view output);

namespace ovmaster {

rt::ui::PrintOptionsDecl product_samenstelling_preset();

// The selling price of a product after its discount: the price's own discount, or where that
// is 0 the default discount of the product's group.
struct ProductVerkoop {
  rt::Decimal korting;
  rt::Decimal verkoopprijs;
};
ProductVerkoop product_verkoopprijs(const rt::Decimal& prijs, const rt::Decimal& korting,
                                    const rt::Decimal& groep_korting);

}  // namespace ovmaster
