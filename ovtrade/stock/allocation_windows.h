#pragma once
// The windows of the stock allocation to back orders: its options window, which names the run's
// work table, has the back-order lines searched and the stock allocated, and opens the list of
// the result; the list, from which an allocated line's order is opened and processed; and the
// list's print options and report. All on the thread of the options window.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ovlogic/table_report.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/kit/settings_form.h"

namespace ovtrade::stock {

// What the options window asks; kept under "Sortering" and "Leveringsstop" ("VoorraadToewijzing").
struct AllocationChoice {
  std::int32_t warehouse = 0;
  std::string priority = "F";
  std::uint8_t leave_out_stopped = 1;
};
AllocationChoice kept_allocation_choice();
void keep_allocation_choice(const AllocationChoice& choice);

rt::ui::SettingsFormDecl allocation_options(AllocationChoice& choice);

// The caption's "Magazijn: 1 Hoofdmagazijn (FIFO)", of the warehouse in the MAGAZIJN buffer.
std::string warehouse_line(std::uint8_t warehouse, char priority);

// The list of the work table named on this thread, as the allocation left it.
rt::ui::ListDecl allocation_list(std::uint8_t warehouse, char priority);

rt::ui::PrintOptionsDecl allocation_report_options(char priority, std::uint8_t only_allocated);
ovlogic::TableReport allocation_report(char priority, std::uint8_t only_allocated);

}  // namespace ovtrade::stock

void PresetToewijzenVoorraad();
// The steps of the run over the work table the options window named on this thread; each tells
// its failure itself and leaves GLOBALRESPONSE cancelled then. The search leaves out customers
// with a delivery stop as the options window last kept the choice.
void ProcessToewijzenZoeken(std::uint8_t warehouse);
void ProcessToewijzenVoorraad(std::uint8_t warehouse, std::string_view priority);
void BrowseToewijzenVoorraad(std::uint8_t warehouse, std::string_view priority);
void PresetReportToewijzenVoorraad(std::string_view priority, std::uint8_t only_allocated);
void ReportToewijzenVoorraad(std::string_view priority, std::uint8_t only_allocated, std::string_view output);
