#pragma once
// The dashboards' figures: liquid funds and the balances of debtors and creditors, invoiced
// turnover and order intake over a period, the open quotes, orders and backorders, and the
// sales of one day. They only read, and they ask the store for sums where it can give them:
// a period's invoices and orders are found through their date keys, the lines of its orders
// summed per order in one question, never read line by line (but for the few in another
// currency, whose lines are rounded one by one).
//
// An invoice or order in a currency without a rate is left out of its figure and named in
// `missing`, never counted at a rate of 0. The balances are the ledger's own, booked in the
// base currency: an account kept in another currency is never converted a second time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovledger::receivables {

// A figure's right: true when the user may see it.
using RightCheck = std::function<bool(std::int16_t right)>;
// The rights of the session's user (GETBEVOEGDHEID).
RightCheck user_rights();

inline constexpr std::int16_t right_liquid = 102, right_debtors = 162, right_creditors = 182;

struct FinancialFigures {
  rt::Decimal liquid, debtors, creditors;
  bool liquid_shown = true, debtors_shown = true, creditors_shown = true;  // false: right refused, 0
};

// The fiscal year's balances: the accounts of the cash, bank and telebanking journals, each
// once however many journals share it; the control accounts of the debtor and creditor
// groups, each once. Nullopt when the ledger could not be read (told to the user).
std::optional<FinancialFigures> financial_figures(std::int16_t year, const RightCheck& allowed);

// A period from its first day to its last, both included.
struct Period {
  rt::DateNum first = 0, last = 0;
  friend bool operator==(const Period&, const Period&) = default;
};

// The period of a kind ('D' day, 'W' week, 'M' month, 'J' year): for 'W' the week of `year`
// numbered as GETWEEK numbers it, from the Monday of its week 1 (which may lie in December).
Period sales_period(char kind, int year, int month, int week, rt::DateNum date);

// The comparison period's defaults beside the first one's: the day before, the week and month
// before (week 1 and January going back into the year before, to its last week, 52 or 53).
struct PeriodFields {
  int year = 0, month = 0, week = 0;
  rt::DateNum date = 0;
  friend bool operator==(const PeriodFields&, const PeriodFields&) = default;
};
PeriodFields first_period_defaults(rt::DateNum booking_date, int fiscal_year);
PeriodFields comparison_defaults(const PeriodFields& first);

struct SalesFigure {
  rt::Decimal total;    // whole units
  std::int32_t count = 0;
  rt::Decimal average;  // whole units; 0 without a count
  std::vector<std::string> missing;  // currencies without a rate, left out
};

// Invoiced turnover: every invoice of the period, whatever its status, at its subtotal (an
// invoice in another currency at its own rate, rounded to cents).
std::optional<SalesFigure> invoiced_turnover(const Period& period);
// Order intake: the orders of the period with status 4 or higher, their lines at the rate of
// the order's currency, each rounded to cents.
std::optional<SalesFigure> order_intake(const Period& period);

// "+25% gefactureerd": the first total against the second, rounded to whole percents; "+" only
// for a rise of 1 or more. Empty when the second total is 0 (no percentage of nothing).
std::string difference_text(const rt::Decimal& first, const rt::Decimal& second, std::string_view what);

// The bars of the sales graph: ROUND(50 × total ÷ the largest total, 1) each, the largest never
// taken below 0; all 0 when no total is above 0.
std::vector<int> bar_heights(const std::vector<rt::Decimal>& totals);

struct PortfolioFigures {
  std::int32_t orders = 0, late = 0, backorders = 0, quotes = 0;
  rt::Decimal orders_value, backorders_value, quotes_value;  // whole units
  std::vector<std::string> missing;
};
// The open quotes (status 0, closed ones left out), orders (4, late ones counted: a delivery
// date before `today`) and backorders (5), valued at their lines not yet on a packing slip.
std::optional<PortfolioFigures> portfolio_figures(rt::DateNum today);

struct DayFigures {
  rt::Decimal invoiced;  // total excluding VAT, not rounded further
  std::int32_t invoices = 0;
  std::int32_t deliveries = 0;  // packing slips of the day
  rt::Decimal intake;
  std::int32_t orders = 0;
  std::vector<std::string> missing;
};
// The sales of one day (the older dashboard).
std::optional<DayFigures> day_figures(rt::DateNum day);

}  // namespace ovledger::receivables
