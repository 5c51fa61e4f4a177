#pragma once
// The stock list of one warehouse (or of all together): every stock article with its storage
// location, its technical stock and, on request, its value at the warehouse price; printed or
// as a sheet. With a reference date it is the historical list: the stock on that date, valued
// at the warehouse price of that date, and articles that have stopped being stock articles
// are listed too, marked "!". An article is listed when its stock is above 0 (`positive`),
// exactly 0 (`zero`) or below 0 (`negative`), as asked; an expired article without stock never.
//
// The options window PresetVoorraad keeps its output choice in the default settings file
// (section "Uitvoer", value "VoorraadTechnisch"), which it reads and never writes, and for the
// current list to a sheet it can hand over to the matrix of all warehouses instead.

#include <cstdint>
#include <string_view>

#include "runtime/core/date.h"

namespace rt::ui {
class Arguments;
struct PrintOptionsDecl;
}  // namespace rt::ui

namespace ovlogic {
struct TableReport;
}

namespace ovtrade::stock {

struct StockListChoice {
  std::uint8_t warehouse = 0;  // 0: all warehouses together
  std::int16_t group = 0;      // 0: every group
  bool positive = true, zero = false, negative = true, value = true;
  rt::DateNum date = 0;  // 0: the current list
};

ovlogic::TableReport stock_list_report(const StockListChoice& choice);

// The options window, with its callers' arguments: the warehouse number, the reference date as
// a day number and the group number, each as text and each possibly empty (an empty date: the
// current list).
rt::ui::PrintOptionsDecl stock_list_options(std::string_view warehouse, std::string_view date, std::string_view group);

}  // namespace ovtrade::stock

void PresetVoorraad(std::string_view warehouse, std::string_view date, std::string_view group);
// `output` "E" is a sheet, anything else prints; a `date` of 0 is the current list.
void ReportVoorraad(std::uint8_t warehouse, std::int16_t group, std::uint8_t positive, std::uint8_t zero,
                    std::uint8_t negative, std::uint8_t value, std::string_view output, rt::DateNum date);
