#pragma once
// The annual accounts: the balance of every financial-statement heading (RUBRIEK) of a fiscal
// year, and of the year before, written into the cells of a workbook template the user laid
// out. Each heading names its own cells; the window names those of the company name and the
// two year labels. The store sums the lines per account and year in one question; the headings
// are added up here, and the workbook is written once, at the end.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/office/workbook_template.h"

namespace ovledger::statements {

// A cell as the user types it: one column letter and a row of one or two digits ("B3",
// "d12"; letters of either case). Nullopt when blank or of another form.
std::optional<rt::office::WorkbookCell> annual_cell(std::string_view text);

// Whether the text is blank or a cell as above.
bool annual_cell_valid(std::string_view text);

// One account's sum of lines over the chosen periods of one year.
struct AnnualAccountSum {
  std::int16_t year = 0;
  std::int32_t account = 0;
  rt::Decimal amount;
};

struct AnnualAccount {
  char kind = ' ';  // 'B', 'V' or 'W'
  std::int16_t heading = 0;
};

struct AnnualHeading {
  std::string name;
  std::string name_cell, balance_cell, previous_cell;
};

struct HeadingTotal {
  std::int16_t heading = 0;
  std::string name;  // "Onbekende rubriek" for a heading the table lacks, which has no cells
  rt::Decimal balance, previous;
  std::string name_cell, balance_cell, previous_cell;
};

// The headings' totals of the accounts of the statement (balance sheet: the 'B' accounts; else
// the 'V' and 'W' accounts, 'W' reversed so that revenue shows positive), in heading order.
// Sums of `year` go to the balance, of the year before to the previous balance; an account
// without a heading, of another kind or not in `accounts` is left out.
std::vector<HeadingTotal> heading_totals(bool balance_sheet, std::int16_t year, const std::vector<AnnualAccountSum>& sums,
                                         const std::map<std::int32_t, AnnualAccount>& accounts,
                                         const std::map<std::int16_t, AnnualHeading>& headings);

// The year label: the year ("2023") on the profit and loss; on the balance sheet the last day
// of period `to`'s month as day-month-year ("30-06-2023").
std::string annual_year_label(bool balance_sheet, int year, int to);

// The amount as the cell receives it: rounded to whole units.
double annual_amount(const rt::Decimal& amount);

// What the run writes: the cells, in the order given, and the heading cells that are no cells
// (each "cel \"XX\" van rubriek 12"), which are passed over.
struct AnnualCells {
  std::vector<rt::office::WorkbookCell> cells;
  std::vector<std::string> passed_over;
};

struct AnnualLabels {
  std::string company, year, previous_year;  // the values
  std::string company_cell, year_cell, previous_cell;
};

AnnualCells annual_cells(const std::vector<HeadingTotal>& totals, const AnnualLabels& labels, bool with_previous);

// Where the filled workbook of `template_file` goes: `folder`, under the template's name and the
// year, never over an existing file.
std::string annual_target(const std::string& folder, const std::string& template_file, int year);

}  // namespace ovledger::statements

void PresetJaarrekening(std::string_view kind);
void ProcessJaarrekening(std::string_view kind, std::int16_t year, std::uint8_t previous_year, std::uint8_t from,
                         std::uint8_t to, std::string_view template_file, std::string_view company_cell,
                         std::string_view year_cell, std::string_view previous_cell);
