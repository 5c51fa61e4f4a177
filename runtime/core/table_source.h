#pragma once
// A file of rows and columns as the data import reads it, whatever its format: rows of cells
// (UTF-8), each with the number of the line (or sheet row) it starts on, so that a refused row
// can be named. No limit of width or columns: a line is taken whole, never cut.
//
// Two readers here, over the file's bytes:
// - delimited: cells split at a separator; a cell that starts with a double quote runs to the
//   closing quote, separators and line breaks inside it, "" standing for one quote (RFC 4180).
//   The unquoted form takes a quote as any other character. Lines end with CR LF or LF.
// - fixed width: each line cut at column positions the user sets.
// Both take the bytes as UTF-8 when they start with its byte order mark or are valid UTF-8, and
// otherwise as code page 1252. The .xlsx reader lives with the other office files
// (runtime/office/xlsx_reader.h).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct SourceRow {
  std::size_t line = 0;  // from 1
  std::vector<std::string> cells;
};

class TableSource {
public:
  virtual ~TableSource();
  // The next row; false at the end (or when the file cannot be read further: see problem()).
  virtual bool next(SourceRow& row) = 0;
  // Why the reading stopped before the end, in Dutch; empty when it did not.
  virtual std::string problem() const { return {}; }
};

// The bytes of a text file as UTF-8: the byte order mark dropped, bytes that are not UTF-8 read
// as code page 1252.
std::string text_as_utf8(std::string_view bytes);

struct Delimited {
  char separator = ';';
  bool quoted = true;  // RFC 4180 quotes; false: a quote is plain text
};

class DelimitedSource final : public TableSource {
public:
  // The bytes are decoded first (text_as_utf8).
  DelimitedSource(std::string_view bytes, Delimited form);
  bool next(SourceRow& row) override;

private:
  std::string text_;
  Delimited form_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
};

// Cuts each line at `starts`, the first positions (from 1, in characters, rising) of its
// columns; a column runs to the position before the next one's start, the last one to the end of
// the line. Blanks at a cell's end are dropped; a line shorter than a column's start gives an
// empty cell. An empty line at the very end is no row.
class FixedWidthSource final : public TableSource {
public:
  FixedWidthSource(std::string_view bytes, std::vector<int> starts);
  bool next(SourceRow& row) override;

private:
  std::string text_;
  std::vector<int> starts_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
};

// Every row of a source, for files small enough to be held whole (the preview, the tests).
std::vector<SourceRow> all_rows(TableSource& source);

}  // namespace rt
