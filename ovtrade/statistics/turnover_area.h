#pragma once
// The turnover of a period's sales invoices per country of the customer or per territory
// (salesperson), by customer within each, printed or one sheet row per invoice; per territory
// with the commission at the territory's percentage where asked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::statistics {

enum class Area : char { Country = 'L', Territory = 'R' };

// One invoice with its turnover (and commission) in the administration's currency.
struct AreaInvoice {
  std::string code, area_name;  // the country or territory
  rt::Decimal percentage;       // RAY:Provisie
  std::int32_t customer = 0;
  std::string name, place;
  std::int32_t invoice = 0;
  rt::DateNum date = 0;
  rt::Decimal turnover, commission;
};

// The period's invoices of one area (`code`, or all where empty) by code, customer and invoice
// number: per country the customers' countries that LAND knows, per territory the invoices'
// territories, none too when all are asked. False when the store failed.
bool area_invoices(Area area, rt::DateNum from, rt::DateNum to, std::string_view code, std::vector<AreaInvoice>& out);

// The commission of a turnover at a percentage, rounded to cents.
rt::Decimal commission_of(const rt::Decimal& turnover, const rt::Decimal& percentage);

rt::ui::PrintOptionsDecl turnover_area_options(Area area);

}  // namespace ovtrade::statistics

void PresetOmzetLand();
void ReportOmzetLand(rt::DateNum from, rt::DateNum to, std::uint8_t totals_only, std::string_view country,
                     std::string_view output);
void PresetOmzetRayon();
void ReportOmzetRayon(rt::DateNum from, rt::DateNum to, std::uint8_t commission, std::uint8_t totals_only,
                      std::string_view territory, std::string_view output);
