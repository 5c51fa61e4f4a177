#pragma once
// The .xlsx package as the spreadsheet writer puts it together: the cell styles, each sheet's
// XML written a row at a time into a temporary file, and the zip file around them.
//
// Written here rather than through a general spreadsheet library because a long report is
// nearly all cells: what a cell costs decides how long the user waits. A cell is appended as
// text into a buffer (numbers in their shortest exact form), and the parts are compressed at
// zlib's fastest level, where a sheet's repetitive XML loses little.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "runtime/office/spreadsheet.h"

namespace rt::office::xlsx {

// The workbook's cell styles, one per combination that the cells use; style 0 is the default.
class Styles {
public:
  // `fill` 0xRRGGBB, or -1 for none.
  int get(const std::string& number_format, Align align, bool bold, std::int64_t fill = -1);
  std::string xml() const;

private:
  struct Style {
    int number_format = 0;  // the file's number format id
    Align align = Align::General;
    bool bold = false;
    int fill = 0;  // index in fills_; 0 none
  };
  int number_format_id(const std::string& format);

  std::map<std::tuple<std::string, Align, bool, std::int64_t>, int> index_;
  std::vector<Style> styles_{Style{}};
  std::vector<std::pair<int, std::string>> custom_formats_;  // id, format
  std::map<std::string, int, std::less<>> format_ids_;
  std::vector<std::uint32_t> fills_;  // the solid fills' colours, from fill 2 on
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

// One sheet's XML, rows and cells in the order the file must have them (rows going down, cells
// left to right within a row).
class SheetXml {
public:
  struct ColumnXml {
    int column = 0;      // from 1
    double width = 0;    // in characters; 0 the program's default
    int style = 0;
  };

  // `selected`: the sheet the workbook opens on. The column definitions go in first.
  SheetXml(bool selected, const std::vector<ColumnXml>& columns);

  void start_row(int row);  // from 1
  void text(int column, std::string_view utf8, int style);
  void number(int column, double value, int style);
  void formula(int column, std::string_view formula, int style);  // without the leading "="
  void blank(int column, int style);
  void end_row();

  // Ends the XML; the file with it, read from the start, or null with `problem` set.
  TempFile finish();
  const std::string& problem() const { return problem_; }

private:
  void open_cell(int column, int style);
  void flush();

  TempFile file_;
  std::string out_;
  std::string row_;  // the current row's number
  std::vector<std::string> letters_;  // column letters, by column - 1
  std::string problem_;
};

// Writes the package to `file`: the workbook with its sheets (names and their finished XML, in
// order) and the styles. False with the reason (in Dutch) in `problem`.
bool write_package(const std::filesystem::path& file, std::vector<std::pair<std::string, TempFile>> sheets,
                   const Styles& styles, std::string& problem);

// The column width as the file holds it: characters of the default font plus its padding.
double file_column_width(double characters);

}  // namespace rt::office::xlsx
