#pragma once
// Reading the rows of one sheet of an .xlsx file, as the data import takes any table
// (runtime/core/table_source.h): each row with its sheet row number, its cells as text, empty
// cells in their places. Shared and inline strings as their text, numbers in the Dutch notation
// without grouping ("1234,5"), booleans as "1" or "0", cells whose style is a date format as
// "dd-mm-yyyy".
//
// The package is opened through libzip and its small parts (the workbook, its relations, the
// styles, the shared strings) read whole through pugixml; the sheet itself is streamed through
// libxml2's reader, so a sheet of a million rows never stands in memory.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/table_source.h"

namespace rt::office {

// Whether the file is an .xlsx workbook, by its contents (a zip package with a workbook part),
// whatever its name ends with.
bool is_xlsx_file(const std::filesystem::path& file);

struct XlsxSheets {
  std::vector<std::string> names;  // in the workbook's order
  std::string problem;             // in Dutch, when the file could not be read
};
XlsxSheets xlsx_sheets(const std::filesystem::path& file);

// The rows of sheet `sheet` (from 0). A file or sheet that cannot be read gives no rows and says
// why in problem().
std::unique_ptr<TableSource> xlsx_source(const std::filesystem::path& file, std::size_t sheet = 0);

// Reads the rows of a package held in memory (the fuzz entry point's way in).
std::vector<SourceRow> xlsx_rows_of_bytes(const std::string& bytes, std::string* problem = nullptr);

}  // namespace rt::office
