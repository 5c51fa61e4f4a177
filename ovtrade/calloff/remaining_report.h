#pragma once
// What remains to be called off on the contracts in force, contract by contract and line by
// line, printed through the preview or written to a sheet. Its options window is opened by the
// contract list's "Afdrukken".

#include <cstdint>
#include <string_view>

#include "runtime/core/decimal.h"

namespace rt {
class View;
}
namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::calloff {

// The line's remainder in money: at the line's own price per its own price unit (times it where
// the line multiplies), to the cent.
rt::Decimal remaining_value(const rt::Decimal& remaining, const rt::Decimal& price, const rt::Decimal& price_unit,
                            bool multiply);

rt::ui::PrintOptionsDecl remaining_options();

// The report of one customer's contracts (0: all), to the printer or ("E") a sheet.
void report_remaining(std::int32_t customer, std::string_view output);

// The report's rows on a view of the contract lines: the lines of the contracts in force (of
// one customer, 0: all) with their contract, article, customer and currency.
void remaining_view(rt::View& view, std::int32_t customer);

// Said under a contract with nothing left.
extern const char* const contract_done;

}  // namespace ovtrade::calloff

void PresetArfroepContracten(std::int32_t customer = 0);
void ReportAfroepContracten(std::int32_t customer, std::string_view output);
