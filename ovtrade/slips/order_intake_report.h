#pragma once
// The order intake report ("Intake verkooporders"): the sales orders of a period by order date,
// one line per order with its lines summed: delivered or not, the turnover in the
// administration's currency and, for a user with the right to see it, the cost at warehouse
// price, the margin and its percentage; totals at the end. Optionally of one territory and one
// customer; printed or written to a sheet.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::slips {

rt::ui::PrintOptionsDecl order_intake_options();

// The order's delivery as the report says it: status 4 "Nee", 5 "Deels", else "Ja".
std::string intake_delivered(std::uint8_t status);
// The cost at warehouse price of the order line in REG's buffer, its article in ART's: what a
// delivered line cost, else its quantity to deliver at the article's warehouse price.
rt::Decimal intake_line_cost();
// The margin as a percentage of the turnover, to one decimal; 0 without turnover.
rt::Decimal intake_percentage(const rt::Decimal& margin, const rt::Decimal& turnover);

}  // namespace ovtrade::slips

void PresetVerkooporderIntake();
void ReportVerkooporderIntake(rt::DateNum from, rt::DateNum to, std::string_view territory, std::int32_t customer,
                              std::string_view output, std::uint8_t margin);
