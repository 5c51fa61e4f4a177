#pragma once
// The period overview: every ledger account with its amounts side by side, one column per
// period, per quarter or per fiscal year, optionally a totals column, subtotals on the leading
// digits of the account number and a total line; printed through the preview or written into
// a sheet. The amounts come from the store, per account and column, in one question.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovledger::statements {

// Room for this many columns, the totals column counted.
inline constexpr int overview_columns = 14;

// What a layout ('M' months, 'K' quarters, 'J' years) offers: the range of its from and to
// values, their picture and what the window proposes.
struct OverviewLayout {
  int low = 0, high = 0;
  std::string picture;
  int from = 0, to = 0;
  bool totals = false;
};
OverviewLayout overview_layout(char layout, int lowest_year, int highest_year);

// The periods read for a layout's from and to: months as they are, quarters as their months
// with the opening period 0 in the first quarter; for years all periods.
struct PeriodSpan {
  int first = 0, last = 0;
};
PeriodSpan overview_periods(char layout, int from, int to);

// The column (from 0) that a period (months, quarters) or a fiscal year (years) falls in.
int overview_column(char layout, int from, int value);

// The number of columns, the totals column counted.
int overview_width(int from, int to, bool totals);
// Whether the window proposes landscape: 9 columns or more.
bool overview_landscape(int from, int to, bool totals);
// The amount columns a printed line holds: all of them in landscape, 8 upright (the columns
// keep their places on the narrower page; more go on a next line).
int overview_columns_a_line(bool landscape);

// An account with its amounts per column; the totals column, where asked, holds the sum of
// the others. An account without its row in the chart shows number 0 and no name.
struct OverviewAccount {
  std::int32_t account = 0;  // as the lines have it: orders the run and makes its group key
  std::int32_t shown = 0;    // as the chart has it
  std::string name;
  std::array<rt::Decimal, overview_columns> cells{};
};

// The accounts with lines in the chosen columns, in number order; nullopt when the ledger could
// not be read (the user has been told).
std::optional<std::vector<OverviewAccount>> overview_accounts(char layout, std::int16_t year, int from, int to,
                                                              bool totals);

// The options window as declared, for the walk over the declared windows.
rt::ui::PrintOptionsDecl period_overview_options();

}  // namespace ovledger::statements

// "Periodeoverzicht": layout, periods or years, landscape, totals column, subtotal level.
void PresetPeriodeOverzicht();
// The overview of `layout` ("M", "K" or "J"), to the preview ("P") or a sheet ("E").
void ReportPeriodeoverzicht(std::string_view layout, std::int16_t year, std::int16_t from, std::int16_t to,
                            std::uint8_t landscape, std::uint8_t level, std::uint8_t totals, std::string_view output);
