#pragma once
// The figures of the turnover graph: the net turnover of the sales invoices (of the whole
// administration, one customer or the customers of one country) or the balance of one ledger
// account, per month, quarter or year of a fiscal year and, beside it, the year before.
//
// The rules are pure functions over the sums per year and period that one grouped question of
// the trade figures gives (ovlogic/trade_figures.h); a build asks it once.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/trade_figures.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/chart.h"

namespace ovtrade::analysis {

// What the graph shows: its kind ('T' all invoices, 'K' one customer's, 'L' those of one
// country's customers, 'G' one ledger account's lines), the fiscal year, the period length
// ('V' month, 'K' quarter, 'J' year) and the previous year beside it.
struct GraphAsk {
  char kind = 'T';
  std::int32_t relation = 0;
  std::string country;
  std::int32_t account = 0;
  char account_kind = ' ';  // SCH:Soort of the account: 'B' balance sheet, 'V' costs, 'W' revenue
  std::int16_t year = 0;
  char periods = 'V';
  bool previous = false;
  bool cumulative = false;  // kind 'G' only: running balances
};

// The period length a stored or chosen letter means: an older 'M' is 'V', anything unknown 'V'.
char period_length(std::string_view letter);

// The periods a graph shows before any figure: 12 months (13 with the opening balance of a
// balance-sheet account), 4 quarters, none in year mode (each year met adds its own).
using PeriodQueue = std::map<std::int32_t, rt::Decimal>;
PeriodQueue prefilled(const GraphAsk& ask);

struct GraphQueues {
  PeriodQueue current;   // the fiscal year's periods (year mode: one entry per year met)
  PeriodQueue previous;  // the year before's, empty unless asked
};

// The queues of the sums per year and period that the graph's question gives
// (ovlogic::turnover_per_period): in month and quarter mode the year's go to `current` and the
// year before's to `previous` when asked; in year mode each year gets an entry. A period
// without a pre-filled entry (a closing period 13, the opening balance of an account that is no
// balance-sheet account) gets an entry of its own after the last period, numbered with the
// year of its lines, in either year alike; it is never added to another period. With
// `cumulative` each entry holds the balance to date.
GraphQueues place_periods(const GraphAsk& ask, const std::vector<ovlogic::PeriodTurnover>& sums);

// The graph's colours (0x00BBGGRR).
inline constexpr std::int32_t previous_colour = 0xF9BBB5;  // RGB(181, 187, 249)
inline constexpr std::int32_t current_colour = 0xEF4836;   // RGB(54, 72, 239)

// The chart's series from the queues: the previous year's first (named by that year) when
// asked, then the current one's (named by the year, or in year mode "Netto omzet in " and the
// currency sign), a cluster per period in the order made, labelled with the period's name.
void fill_chart(rt::ui::Chart& chart, const GraphAsk& ask, const GraphQueues& queues, std::string_view sign);

// The label under a period's cluster: the period's name (GETPERIODENAAM; the opening balance
// "Beginbalans") within the periods the graph pre-fills, the number itself beyond them (the
// entry numbered with a fiscal year).
std::string period_label(std::int32_t period, const GraphAsk& ask);

// The queues of the graph, from its question; nullopt when the store could not answer. Kind
// 'K' without a customer and 'L' without a country count nothing.
std::optional<GraphQueues> graph_queues(const GraphAsk& ask);

}  // namespace ovtrade::analysis
