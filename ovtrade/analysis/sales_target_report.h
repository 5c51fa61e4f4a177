#pragma once
// The sales targets per customer: for each customer with a target row in a fiscal year, the
// turnover and margin targets of months 1 up to a chosen month against what was realised in
// those months (the turnover queue), with the deviation in percent. PresetVerkoopDoelKlant
// chooses the year, the last month and the output; ReportVerkoopDoelKlant prints the list or
// writes it as a sheet of eight columns.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/print_options.h"

void PresetVerkoopDoelKlant();
void ReportVerkoopDoelKlant(std::int16_t year, std::uint8_t month, std::string_view output);

namespace ovtrade::analysis {

// One customer's figures over months 1 to `month` (0 sums nothing, beyond 12 counts 12).
struct TargetMonths {
  std::array<rt::Decimal, 12> turnover_target{};  // VKD:Omzet
  std::array<rt::Decimal, 12> margin_target{};    // VKD:Marge
  std::array<rt::Decimal, 12> turnover{};         // the queue's first year row
  std::array<rt::Decimal, 12> cost{};
};
struct CustomerTargetFigures {
  rt::Decimal turnover_target, turnover, turnover_deviation;  // deviation in percent, to 0.1
  rt::Decimal margin_target;
  // Only where the margin target is not 0: the realised margin and its deviation.
  std::optional<rt::Decimal> margin, margin_deviation;
};
CustomerTargetFigures target_figures(const TargetMonths& months, int month);

// The options window's declaration (year and month default to today's).
rt::ui::PrintOptionsDecl sales_target_options();

}  // namespace ovtrade::analysis
