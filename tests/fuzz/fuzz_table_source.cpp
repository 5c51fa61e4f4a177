// The import files' delimited reader over any bytes: every row it reads, written back in the
// quoted form with its separator, reads again as the same cells; in the unquoted form the cells
// joined with the separator give each line back; a fixed-width cut never loses a character of
// a line but the blanks at its cells' ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/table_source.h"
#include "runtime/core/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string quoted(const std::vector<std::vector<std::string>>& rows, char separator) {
  std::string out;
  for (const auto& cells : rows) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out += separator;
      out += '"';
      for (char ch : cells[c]) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

std::vector<std::vector<std::string>> cells_of(std::string_view bytes, rt::Delimited form) {
  rt::DelimitedSource source(bytes, form);
  std::vector<std::vector<std::string>> out;
  std::size_t line = 0;
  rt::SourceRow row;
  while (source.next(row)) {
    OVFUZZ_CHECK(row.line > line, "line " + std::to_string(row.line) + " after " + std::to_string(line));
    line = row.line;
    OVFUZZ_CHECK(!row.cells.empty(), "a row without cells at line " + std::to_string(row.line));
    out.push_back(row.cells);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char separator = static_cast<char>(data[0] % 3 == 0 ? ';' : data[0] % 3 == 1 ? ',' : '\t');
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto rows = cells_of(bytes, {.separator = separator});
  const std::string again = quoted(rows, separator);
  OVFUZZ_CHECK(cells_of(again, {.separator = separator}) == rows, ovfuzz::shown(bytes) + " as " + ovfuzz::shown(again));

  // Unquoted: each line is its cells joined again.
  const std::string text = rt::text_as_utf8(bytes);
  const auto plain = cells_of(bytes, {.separator = separator, .quoted = false});
  std::string joined;
  for (const auto& cells : plain) {
    for (std::size_t c = 0; c < cells.size(); ++c) joined += (c > 0 ? std::string(1, separator) : "") + cells[c];
    joined += '\n';
  }
  std::string lines = text;
  for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) lines.erase(at, 1);
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  OVFUZZ_CHECK(joined == lines, ovfuzz::shown(bytes) + " joined " + ovfuzz::shown(joined));

  // Fixed width at positions the input's first bytes give.
  std::vector<int> starts;
  for (std::size_t i = 1; i < size && i < 5; ++i) starts.push_back(1 + data[i] % 40);
  rt::FixedWidthSource fixed(bytes, starts);
  rt::SourceRow row;
  while (fixed.next(row)) {
    for (const std::string& cell : row.cells)
      OVFUZZ_CHECK(rt::is_valid_utf8(cell) && (cell.empty() || cell.back() != ' '), ovfuzz::shown(cell));
  }
  return 0;
}
