#pragma once
// WindowGrafiekOmzet, "Grafiek": a column graph of the net turnover per month, quarter or year
// (of the whole administration, one customer or one country's customers), or of one ledger
// account's balance, beside the year before where asked. Opened from the frame's menu, the
// relation form, the order, invoice, contract and repair forms (a customer's) and the ledger
// cards (an account's, with its fiscal year). It only reads; the user's choice of periods, of
// the previous year and of rebuilding at once is kept in the user's section of appset.ini.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ovtrade/analysis/turnover_graph_figures.h"
#include "runtime/ui/kit/views.h"

void WindowGrafiekOmzet(std::string_view relation, std::string_view account, std::string_view year);

namespace ovtrade::analysis {

// The window's values, kept for its run.
struct GraphState {
  std::string kind = "T";   // 'T', 'K', 'L'; 'G' when opened for an account
  std::int32_t relation = 0;
  std::string country;
  std::int32_t account = 0;
  std::int16_t year = 0;
  std::uint8_t previous = 0;
  std::string periods = "V";
  std::uint8_t cumulative = 0;
  std::uint8_t at_once = 1;
  // What the window shows beside the values.
  std::string address;       // the customer's address label
  std::string account_name;  // SCH:Naam
  char account_kind = ' ';   // SCH:Soort
  std::string title;         // the graph's title
  std::string sign;          // the administration currency's sign
  // The mode the caller's arguments set: 'K' a customer given, 'G' an account, ' ' free.
  char mode = ' ';
};

// The values a caller's arguments give (relation, account and fiscal year as text), with the
// user's kept choices where no account was passed.
std::shared_ptr<GraphState> graph_state(std::string_view relation, std::string_view account, std::string_view year);

// What the graph is asked, from the window's values.
GraphAsk graph_ask(const GraphState& state);

// The declaration, for the walk of declared windows and the tests; `state` holds the values.
rt::ui::ViewsDecl turnover_graph_window(const std::shared_ptr<GraphState>& state);

}  // namespace ovtrade::analysis
