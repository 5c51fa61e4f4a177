#pragma once
// The economic stock: what the administration carries the financial risk of, summed over every
// warehouse. Per stock article the technical stock, what is sold and not delivered, what is
// ordered and not received, the available (technical - sold) and the economic (technical -
// sold + ordered) quantities: the list window with its jumps to the article's open order
// lines, the options window and the report, printed or as a sheet with the economic value at
// the warehouse price.
//
// The options window keeps its output under "VoorraadEconomisch" in section "Uitvoer" of the
// runtime's default settings file.

#include <cstdint>
#include <string_view>

#include "runtime/ui/kit/list.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovlogic {
struct TableReport;
}

namespace ovtrade::stock {

rt::ui::ListDecl economic_stock_browse();

// The options window with the group its caller passes as text (empty or 0: no group).
rt::ui::PrintOptionsDecl economic_stock_options(std::string_view group);

// The report of one group (0: all), printed or to a sheet by ovlogic::run_report.
ovlogic::TableReport economic_stock_report(std::int16_t group);

// Asks once, at the first warehouse whose index was checked too long ago, and on Yes rebuilds
// that one's index and that of every further warehouse that is due.
void remind_economic_index();

}  // namespace ovtrade::stock

void BrowseVoorraadEconomisch();
void PresetVoorraadEconomisch(std::string_view group);
// `output` "E" is a sheet, anything else prints.
void ReportVoorraadEconomisch(std::int16_t group, std::string_view output);
