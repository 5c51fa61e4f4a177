#pragma once
// Turnover per customer: every customer's invoiced turnover within a period without VAT and
// shipping costs in the administration's currency and its share of the whole, optionally of
// one customer group, territory, country or line of business; in a sheet also the cost of what
// was sold and the margin, for a user with the right to see margins. The run asks the trade
// figures' grouped questions (ovlogic::turnover_per_customer), writes their rows into a work
// table of its own connection (rt::WorkTable) in one transaction, and prints the report over
// it or writes the sheet; the work table goes when the run ends, is cancelled or fails.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/date.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::statistics {

// The options window ("Omzet klanten").
rt::ui::PrintOptionsDecl turnover_customers_options();

// Tests: as set_turnover_articles_probe, for this run.
void set_turnover_customers_probe(std::function<void(const std::string& work_table)> probe);

}  // namespace ovtrade::statistics

void PresetOmzetDebiteuren();
// Group 0, territory and country blank, branch 0: all; output 'E' the sheet (with the cost and
// margin columns where `margin` is set), otherwise the report.
void ProcessOmzetDebiteuren(rt::DateNum from, rt::DateNum to, std::int16_t group, std::string_view territory,
                            std::string_view country, std::int32_t branch, std::string_view output, std::uint8_t margin);
// The report over the work table of the running ProcessOmzetDebiteuren on this thread; without
// one it does nothing.
void ReportOmzetDebiteuren(rt::DateNum from, rt::DateNum to, std::int16_t group, std::string_view territory,
                           std::string_view country, std::int32_t branch, double total);
