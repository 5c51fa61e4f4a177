#pragma once
// The slow-moving stock: the stock articles that have stock now and have had neither a
// delivery to a customer nor a purchase receipt on or after a reference date, with their last
// delivery, their storage location in the default warehouse and, on request, their value at
// today's warehouse price. Stock mutations do not count as movement.
//
// The options window PresetVoorraadIncourant keeps its output choice in the default settings
// file (section "Uitvoer", value "VoorraadIncourant").

#include <cstdint>
#include <string_view>

#include "runtime/core/date.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovlogic {
struct TableReport;
}

namespace ovtrade::stock {

struct SlowMovingChoice {
  rt::DateNum date = 0;    // the reference date
  std::int16_t group = 0;  // 0: every group
  bool value = true;
};

ovlogic::TableReport slow_moving_report(const SlowMovingChoice& choice);

rt::ui::PrintOptionsDecl slow_moving_options();

}  // namespace ovtrade::stock

void PresetVoorraadIncourant();
// `output` "E" is a sheet, anything else prints.
void ReportVoorraadIncourant(rt::DateNum date, std::int16_t group, std::uint8_t value, std::string_view output);
