#pragma once
// The material consumption of a period ("Materiaalverbruik"): the packing slips' lines that
// carry a warehouse, each at its warehouse price, with a subtotal per slip and a total, and the
// journal this consumption amounts to, per ledger account, the groups' stock accounts credited
// and their cost accounts debited. The journal is only shown: nothing is booked or written.
//
// The options window keeps its output (section "Uitvoer") under "Materiaalverbruik" in the
// runtime's default settings file.

#include <cstdint>
#include <map>
#include <string_view>

#include "ovlogic/table_report.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::stock {

inline constexpr std::string_view material_use_key = "Materiaalverbruik";

// The options window's period at opening: the month before that of `booking_date`.
std::pair<rt::DateNum, rt::DateNum> material_use_period(rt::DateNum booking_date);

rt::ui::PrintOptionsDecl material_use_options();

ovlogic::TableReport material_use_report(rt::DateNum from, rt::DateNum to, std::uint8_t short_list);

}  // namespace ovtrade::stock

void PresetMateriaalVerbruik();
void ReportMateriaalverbruik(rt::DateNum from, rt::DateNum to, std::uint8_t short_list, std::string_view output);
