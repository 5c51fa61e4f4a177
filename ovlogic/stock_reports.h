#pragma once
// What the stock reports share over TableReport and the print options window: the PDF speaks
// for the trade library, a run without rows says "Geen items", the options window keeps its
// output under the report's key and may narrow the run to one article group.
//
//   ovlogic::TableReport r = ...;
//   ovlogic::stock_report(r);                                  // author, subject, "Geen items"
//   r.header_lines = {[g] { return ovlogic::group_heading(g); }};
//
//   d.kept_output = "Tellijst";                                // section "Uitvoer"
//   d.group = ovlogic::article_group_choice(o->filter_groep, o->groep);
//   ... report(rt::ui::chosen_group(d.group)) ...

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ovlogic/table_report.h"
#include "runtime/ui/control.h"
#include "runtime/ui/kit/print_options.h"

namespace ovlogic {

// The library the stock reports' PDF documents name as their author.
inline constexpr const char* stock_report_author = "Ovtrade";

// Makes `report` one of the stock reports: the PDF's author "Ovtrade", its subject and keywords
// the report procedure's name, and a run without rows tells "Geen items" and prints nothing.
void stock_report(TableReport& report);

// The article groups (GRP:Soort 'A') by number, each shown by its name, for a drop list that
// sets the group number.
std::vector<rt::ui::Choice> article_group_choices();

// The options window's choice of one article group, over the window's variables.
rt::ui::GroupChoice article_group_choice(std::uint8_t& on, std::int16_t& group);

// The name of article group `group`; empty when there is none.
std::string article_group_name(std::int16_t group);

// The page header's line of a run over one group: "Groep:", its number and name; empty for a
// run over all groups (0).
std::string group_heading(std::int16_t group);

// The warehouses by number, each shown by its name (a drop list that sets the number).
std::vector<rt::ui::Choice> warehouse_choices();

// The value of a stock sheet's rows, in three columns after those the sheet has so far:
// "Magazijnprijs", "Prijseenheid" and "Totaal", the total a formula of the row's quantity,
// price and price unit (multiplied by the unit where the article's prices are, else divided),
// so that a figure changed in the sheet counts through; under the rows "Totaal" beside the sum
// of the totals, the totals row bold. The row formula follows whatever the sheet's row writer
// writes already, the sum from the first row under the heading and its gap, which the report
// has set before.
struct StockValueColumns {
  int quantity_column = 0;                 // the sheet's column (from 1) of the quantity valued
  std::function<std::string()> price;      // the row's warehouse price, from the buffers
  std::function<std::string()> unit;       // its price unit
  std::function<bool()> multiply;          // the article's prices are per unit times its price unit
  int unit_width = 8;                      // characters
};
void add_stock_value_columns(TableReport& report, StockValueColumns columns);

// What a report's filter worked out for an article, kept by its code until the article's row
// prints, so that each figure is worked out once; a row the filter did not see works it out
// itself.
template <class T>
class ArticleFigures {
public:
  void keep(std::string article, T value) { waiting_[std::move(article)] = std::move(value); }
  template <class Compute>
  T take(const std::string& article, Compute compute) {
    const auto at = waiting_.find(article);
    if (at == waiting_.end()) return compute();
    T value = std::move(at->second);
    waiting_.erase(at);
    return value;
  }

private:
  std::map<std::string, T> waiting_;  // taken, not output yet
};

}  // namespace ovlogic
