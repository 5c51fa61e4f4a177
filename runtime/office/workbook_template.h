#pragma once
// A workbook from a spreadsheet template: a user-made .xlsx, .xltx or .xlsm whose first sheet
// gets values in given cells, written as a new workbook; the template itself never changes.
//
// Everything the user laid out stays as it is: styles, the other sheets, defined names, charts
// and the macros of a macro workbook. A cell that is set keeps its style and loses what it held
// (a formula too; the cells that shared its formula keep it, each as its own). Numbers go in as numbers, so that the template's own formulas add them up;
// texts go into the package's shared strings when it keeps them there, else into the cell.
// The cached results of formulas and the calculation chain are dropped, and the workbook asks
// to be recalculated, so that the program that opens it shows sums of the new values.
//
// A template is written as a workbook (.xltx becomes .xlsx; a macro workbook stays one); an old
// .xls (or anything else) is refused with a Dutch message that asks for an .xlsx.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "runtime/office/templates.h"

namespace rt::office {

// One cell of the first sheet: row and column from 1 (column 1 is "A").
struct WorkbookCell {
  int row = 0;
  int column = 0;
  std::variant<double, std::string> value;
};

// Why `source` cannot serve as a workbook template (it does not exist, is an old .xls, is no
// workbook, or is damaged), for the user in Dutch; empty when it may.
std::string workbook_template_problem(const std::filesystem::path& source);

// The extension the workbook made from `source` is to carry: ".xlsm" for a macro workbook,
// else ".xlsx".
std::string workbook_extension(const std::filesystem::path& source);

// The template with `cells` set, written to `target` under a temporary name beside it first
// (nothing is left there on failure). A cell named twice takes the later value.
TemplateResult fill_workbook_template(const std::filesystem::path& source, const std::filesystem::path& target,
                                      const std::vector<WorkbookCell>& cells);

}  // namespace rt::office
