#pragma once
// The articles whose stock over all warehouses lies below their minimum or above their
// maximum ("Overschrijding voorraad"), with how far: the stock compared being the technical,
// the available or the economic stock. A limit of 0 is no limit; a stock equal to a limit is
// no exceedance; an article under its minimum is listed as such even where its maximum is
// lower still. It only reads.
//
// The options window keeps its output (section "Uitvoer") under "VoorraadMinMax" in the
// runtime's default settings file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ovlogic/table_report.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::stock {

inline constexpr std::string_view minmax_key = "VoorraadMinMax";

// A run: one group or all (0); exceedance 'M' minimum, 'X' maximum, else both; stock basis
// 'B' available, 'E' economic, else technical; order 'O' by description, else by code.
struct MinMaxRun {
  std::int16_t group = 0;
  std::string exceedance = "B";
  std::string basis = "T";
  std::string order = "C";
};

// The stock a basis letter compares, from the three figures over all warehouses.
rt::Decimal minmax_stock(std::string_view basis, const rt::Decimal& technical, const rt::Decimal& sold,
                         const rt::Decimal& on_order);

// The exceedance text of a stock against the limits (0: none) as the report prints it:
// below the minimum the negative difference, above the maximum "+" and the difference right
// aligned in 11 positions; nullopt where the article is not listed.
std::optional<std::string> minmax_exceedance(std::string_view exceedance, std::int32_t minimum, std::int32_t maximum,
                                             const rt::Decimal& stock);

rt::ui::PrintOptionsDecl minmax_options();

ovlogic::TableReport minmax_report(const MinMaxRun& run);

}  // namespace ovtrade::stock

void PresetMinMax();
void ReportMinMax(std::int16_t group, std::string_view exceedance, std::string_view basis, std::string_view order,
                  std::string_view output);
