#pragma once
// The composition lines of every composed product, each product's lines under its code and
// description, with on request their worth at warehouse price and the grand total.

#include <cstdint>
#include <string_view>

#include "runtime/core/decimal.h"

namespace ovlogic {
struct TableReport;
}

namespace ovmaster {

// The worth of `aantal` of an article at its warehouse price per `eenheid` (the price unit; 0
// counts as 1), to the cent: the unit divides the price, or multiplies it where the article
// says so.
rt::Decimal samenstelling_waarde(const rt::Decimal& magazijnprijs, const rt::Decimal& aantal,
                                 const rt::Decimal& eenheid, bool vermenigvuldigen);

ovlogic::TableReport producten_report(bool prices);

}  // namespace ovmaster

// prices nonzero: the warehouse-price column and the total. The other two arguments are taken
// and not used. By name it takes one text: "1" shows the prices, anything else leaves them out.
void ReportProducten(std::uint8_t prices, std::uint8_t unused = 0, std::string_view unused_text = {});
