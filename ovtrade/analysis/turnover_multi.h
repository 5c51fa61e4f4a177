#pragma once
// The multi-selection turnover workbook: PresetOmzetMulti narrows the sales turnover of a
// period by any of seven filters and chooses one of thirteen groupings; ProcessOmzetMulti reads
// the invoice lines of the period, totals them per combination of the seven dimensions and
// writes the result with header rows and subtotals into a new workbook, which opens on the
// desktop.

#include <cstdint>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/ui/kit/print_options.h"

void PresetOmzetMulti();
void ProcessOmzetMulti(rt::DateNum from, rt::DateNum to, std::string_view filter, std::string_view grouping,
                       std::uint8_t totals_only, std::uint8_t margin);

namespace ovtrade::analysis {

rt::ui::PrintOptionsDecl turnover_multi_options();

}  // namespace ovtrade::analysis
