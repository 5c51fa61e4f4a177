/*
 * Supplies the choice lists, header texts and sheet columns that stock reports have in common. The
 * lists and group names are read silently from small code tables through guarded access, so an
 * unreadable table gives an empty result. The value columns extend a TableReport in place: they
 * append columns and wrap its row writer, and the report run calls these closures later, with each
 * row in the buffers.
 */
#include "ovlogic/stock_reports.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

// The rows of a small code table in the order of `key`, those `wanted` passes; the caller's
// buffer and position are put back.
template <class Wanted>
std::vector<rt::ui::Choice> choices_of(rt::FileManager& file, const rt::Key& key, const rt::FieldBase& text,
                                       const rt::FieldBase& value, Wanted wanted) {
  // The filter and both fields look at the record buffer that try_next fills, so the manager must
  // work over that same buffer.
  std::vector<rt::ui::Choice> out;
  // The guard comes before the clear, so that the caller's record is kept before it is wiped.
  const rt::OpenGuard use(file, use_silent);
  if (!use) return out;
  file.buffer().clear();
  file.set(&key);
  // Any status but Ok ends the list, so a failed read returns the rows gathered so far.
  while (file.try_next() == rt::data::Status::Ok)
    if (wanted()) out.push_back({rt::rtrimmed(text), std::to_string(value.get_int())});
  return out;
}

// The letters of a sheet's column (from 1): 1 "A", 27 "AA".
std::string column_letters(int column) {
  // There is no zero digit, hence the minus one: 28 gives 'B', then 1 gives 'A', so "AB"; 52 gives
  // "AZ". A column below 1 gives an empty text.
  std::string out;
  for (; column > 0; column = (column - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (column - 1) % 26));
  return out;
}

}  // namespace

// Copies the procedure's name, so report.procedure must be set before this call.
void stock_report(TableReport& report) {
  report.author = stock_report_author;
  report.subject = report.procedure;
  report.keywords = report.procedure;
  report.when_empty = WhenEmpty::Notice;
}

std::vector<rt::ui::Choice> article_group_choices() {
  return choices_of(manager_of(Access::GROEP, GRP), GRP.NummerKey, GRP.NAAM, GRP.NUMMER,
                    [] { return rt::rtrimmed(GRP.SOORT) == "A"; });
}

// The choice keeps pointers to both variables, which must therefore outlive it.
rt::ui::GroupChoice article_group_choice(std::uint8_t& on, std::int16_t& group) {
  return rt::ui::GroupChoice{.on = &on, .group = &group, .rows = article_group_choices};
}

std::string article_group_name(std::int16_t group) {
  std::string name;
  // Group 0 stands for all groups and is not looked up.
  if (group == 0) return name;
  (void)read_row(
      Access::GROEP, GRP, &GROEP::NummerKey, [group](GROEP& r) { r.NUMMER = group; },
      [&name](const GROEP& r) { name = rt::rtrimmed(r.NAAM); });
  return name;
}

std::string group_heading(std::int16_t group) {
  if (group == 0) return {};
  return "Groep: " + std::to_string(group) + " " + article_group_name(group);
}

std::vector<rt::ui::Choice> warehouse_choices() {
  return choices_of(manager_of(Access::MAGAZIJN, MAG), MAG.NummerKey, MAG.NAAM, MAG.NUMMER, [] { return true; });
}

// Positions are fixed from the columns present now, so add any others that belong before these
// first. With five columns present the three become 6, 7 and 8: F, G and H.
void add_stock_value_columns(TableReport& report, StockValueColumns columns) {
  const int price_column = static_cast<int>(report.sheet.size()) + 1, unit_column = price_column + 1,
            total_column = price_column + 2;
  report.sheet.push_back({.title = "Magazijnprijs", .width = 12, .format = "#.##0,00", .value = columns.price,
                          .cell_format = "D2b"});
  report.sheet.push_back({.title = "Prijseenheid", .width = columns.unit_width, .value = columns.unit});
  report.sheet.push_back({.title = "Totaal", .width = 12, .format = "#.##0,00"});
  const std::string quantity = column_letters(columns.quantity_column),
                    price = column_letters(price_column), unit = column_letters(unit_column),
                    total = column_letters(total_column);
  // Runs after the row's plain cells are written, so the formula replaces the empty Totaal cell.
  // With the quantity in C, row 4 gets =(C4*F4/G4), or =(C4*F4*G4) when multiply() holds for that
  // row.
  report.sheet_row = [before = std::move(report.sheet_row), multiply = std::move(columns.multiply), quantity, price,
                      unit, total_column](std::int32_t ole, std::int32_t row) {
    if (before) before(ole, row);
    const std::string r = std::to_string(row);
    Ovlogic::EXCELCEL(ole, row, total_column,
                      Ovlogic::Formula("=(" + quantity + r + "*" + price + r + (multiply() ? "*" : "/") + unit + r + ")"));
  };
  report.sheet_totals.push_back({.column = unit_column, .text = [] { return std::string("Totaal"); }});
  // The rows stand under the sheet's heading and titles, as the report has placed them by now.
  const std::int32_t first = report.sheet_heading ? 3 + report.sheet_heading_gap : 2;
  // The argument is the totals row itself, so the sum stops one above it: without a heading, ten
  // rows fill 2 to 11 and row 12 gets =SOM(H2:H11). The max keeps the range from running
  // backwards.
  report.sheet_totals.push_back({.column = total_column, .formula = [total, first](std::int32_t row) {
                                   return "=SOM(" + total + std::to_string(first) + ":" + total +
                                          std::to_string(std::max(row - 1, first)) + ")";
                                 }});
  report.sheet_totals_bold = true;
}

}  // namespace ovlogic
