#pragma once
// The dashboards: WindowDashboard, the key figures of the open administration on four pages
// chosen by buttons (the frame's toolbar starts it), and WindowDashboardOud, the financial
// figures and one day's sales on one page (no menu starts it). Both only read.

#include <cstdint>
#include <memory>
#include <string>

#include "ovledger/receivables/dashboard_figures.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/pages.h"

void WindowDashboard();
void WindowDashboardOud();

namespace ovledger::receivables {

// What the dashboards show and the fields the user sets, kept for the window's run.
struct DashboardState {
  RightCheck allowed = user_rights();
  // Financial
  rt::Decimal liquid, debtors, creditors;
  std::string year_line;
  // Sales: the two periods' fields
  std::string kind = "D";
  std::int16_t year = 0, year2 = 0;
  std::uint8_t month = 1, month2 = 1, week = 1, week2 = 1;
  std::int32_t date = 0, date2 = 0;
  std::uint8_t compare = 0;
  std::string invoiced_text, intake_text;
  // Portfolio
  std::int32_t orders = 0, late = 0, backorders = 0, quotes = 0;
  rt::Decimal orders_value, backorders_value, quotes_value;
  // The older dashboard's day
  std::int32_t day = 0;
  rt::Decimal invoiced_day, intake_day;
  std::int32_t invoices_day = 0, deliveries_day = 0, orders_day = 0;
};

// The declarations, for the walk of declared windows and the tests; `state` holds the values.
rt::ui::PagesDecl dashboard_window(const std::shared_ptr<DashboardState>& state);
rt::ui::PagesDecl older_dashboard_window(const std::shared_ptr<DashboardState>& state);
std::shared_ptr<DashboardState> dashboard_state();

}  // namespace ovledger::receivables
