#pragma once
// The turnover speed per stock article: how many times its average stock was sold in a
// period, in units over all warehouses together. The begin and end stock are the technical
// stock on the start and end date; the sales are the delivered quantities of the packing-slip
// lines moved in the period, both days included; the ratio is sales over the average of begin
// and end. An end before the start counts no sales and leaves the end stock at the begin.
//
// The options window PresetOmzetsnelheid keeps its output choice in the default settings file
// (section "Uitvoer", value "Omzetsnelheid").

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

struct TurnoverChoice {
  rt::DateNum start = 0, end = 0;
  std::int16_t group = 0;  // 0: every group
  char sort = 'C';         // 'C' code, 'O' description, else no order
};

ovlogic::TableReport turnover_report(const TurnoverChoice& choice);

// The period the window starts with, from the booking date `booked` and the lowest fiscal
// year: the same day a year earlier (a day past the month's end rolling over), or 1 January of
// the booking year where the year before lies below the lowest fiscal year.
struct Period {
  rt::DateNum start = 0, end = 0;
};
Period default_turnover_period(rt::DateNum booked, std::int16_t lowest_year);

rt::ui::PrintOptionsDecl turnover_options();

}  // namespace ovtrade::stock

void PresetOmzetsnelheid();
// `output` "E" is a sheet, anything else prints.
void ReportOmzetsnelheid(rt::DateNum start, rt::DateNum end, std::int16_t group, std::string_view sort,
                         std::string_view output);
