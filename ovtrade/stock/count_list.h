#pragma once
// The count list ("Tellijst") of one warehouse: a line per stock article with its storage
// location, on request the stock the system expects, and an empty box for the counted
// quantity, with boxes for who counted and who booked the corrections; or a sheet with columns
// for the counted quantity and, on request, the correction as a formula. The counts are booked
// as any correction, through the mutation form or the import.
//
// The options window keeps its sort order (section "Sortering") and its output (section
// "Uitvoer") under "Tellijst" in the runtime's default settings file.

#include <cstdint>
#include <string>
#include <string_view>

#include "ovlogic/table_report.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::stock {

// The kept choices of the options window.
inline constexpr std::string_view count_list_key = "Tellijst";

// What a run lists: the warehouse, one group or all (0), with the stock and the sheet's formula,
// sorted 'C' by article code, 'O' by description, 'L' by storage location (those without one
// first); another letter leaves the code order.
struct CountListRun {
  std::uint8_t warehouse = 0;
  std::int16_t group = 0;
  std::uint8_t show_stock = 0;
  std::uint8_t formula = 0;
  std::string sort = "C";
};

rt::ui::PrintOptionsDecl count_list_options();

// The report of a run, printed or written to a sheet by ovlogic::run_report.
ovlogic::TableReport count_list_report(const CountListRun& run);

}  // namespace ovtrade::stock

void PresetTellijst();
void ReportTellijst(std::uint8_t warehouse, std::int16_t group, std::uint8_t show_stock, std::uint8_t formula,
                    std::string_view sort, std::string_view output);
