/*
 * Turns the bytes of a text file into rows of UTF-8 cells, either split at a separator or cut at
 * fixed positions. Both readers decode the whole text when they are built and then hand out one
 * row per call of next, keeping their place and line number between calls. A reader therefore runs
 * through its text once, and all_rows takes only what has not been read yet.
 */
#include "runtime/core/table_source.h"

#include <algorithm>
#include <utility>

#include "runtime/core/fixed_record.h"
#include "runtime/core/text.h"

namespace rt {

TableSource::~TableSource() = default;

// The mark is looked at first: text that has it goes to to_valid_utf8 even when damaged, never to
// the code page. Without it the text is judged as a whole, so one invalid byte makes all of it
// code page 1252.
std::string text_as_utf8(std::string_view bytes) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (bytes.starts_with(bom)) return to_valid_utf8(bytes.substr(bom.size()));
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return cp1252_to_utf8(bytes);
}

std::vector<SourceRow> all_rows(TableSource& source) {
  std::vector<SourceRow> rows;
  // One row serves for all calls; moving it out is fine because next clears the cells before it
  // fills them.
  SourceRow row;
  while (source.next(row)) rows.push_back(std::move(row));
  return rows;
}

// ------------------------------------------------------------------------------------------
// Delimited

DelimitedSource::DelimitedSource(std::string_view bytes, Delimited form) : text_(text_as_utf8(bytes)), form_(form) {}

bool DelimitedSource::next(SourceRow& row) {
  const std::string_view t = text_;
  row.cells.clear();
  if (at_ >= t.size()) return false;
  // Taken before any cell is read, since line breaks inside quotes raise line_ further on.
  row.line = line_;
  std::string cell;
  bool quoted_cell = false;  // the cell being read started with a quote
  bool in_quotes = false;
  std::size_t i = at_;
  for (;;) {
    // The end of the text closes the row as a line break does, also inside open quotes. "a;" gives
    // two cells, the second empty; a text ending in a line break gives no extra row, as at_ then
    // stands at the end.
    if (i >= t.size()) {
      row.cells.push_back(std::move(cell));
      at_ = i;
      return true;
    }
    const char c = t[i];
    if (in_quotes) {
      if (c == '"') {
        // Inside quotes a doubled quote is one character of the cell: "a""b" in the file reads as
        // a"b.
        if (i + 1 < t.size() && t[i + 1] == '"') {
          cell += '"';
          i += 2;
        } else {
          in_quotes = false;
          ++i;
        }
        continue;
      }
      if (c == '\n') ++line_;
      cell += c;
      ++i;
      continue;
    }
    if (c == form_.separator) {
      row.cells.push_back(std::move(cell));
      cell.clear();
      quoted_cell = false;
      ++i;
      continue;
    }
    // A CR counts as a line end only with an LF behind it; alone it stays in the cell.
    if (c == '\n' || (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) {
      row.cells.push_back(std::move(cell));
      at_ = i + (c == '\r' ? 2 : 1);
      ++line_;
      return true;
    }
    // A quote opens a quoted cell only as its first character, so 5" pipe keeps its quote.
    if (c == '"' && form_.quoted && cell.empty() && !quoted_cell) {
      quoted_cell = in_quotes = true;
      ++i;
      continue;
    }
    // Text after a closing quote, or a quote inside an unquoted cell, is kept as it stands.
    cell += c;
    ++i;
  }
}

// ------------------------------------------------------------------------------------------
// Fixed width

FixedWidthSource::FixedWidthSource(std::string_view bytes, std::vector<int> starts)
    : text_(text_as_utf8(bytes)), starts_(std::move(starts)) {
  // Makes the starts rising, distinct and beginning at 1, so that the widths in next are at least
  // 1 and no text before the first start is lost: {9, 0, 4, 4} becomes {1, 4, 9}. unique needs the
  // sort before it.
  std::sort(starts_.begin(), starts_.end());
  starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
  std::erase_if(starts_, [](int s) { return s < 1; });
  if (starts_.empty() || starts_.front() != 1) starts_.insert(starts_.begin(), 1);
}

bool FixedWidthSource::next(SourceRow& row) {
  row.cells.clear();
  if (at_ >= text_.size()) return false;
  const std::string_view t = text_;
  std::size_t end = t.find('\n', at_);
  if (end == std::string_view::npos) end = t.size();
  std::string_view line = t.substr(at_, end - at_);
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Without a final line break this lies one past the size, which the test at the top takes as the
  // end.
  at_ = end + 1;
  row.line = line_++;
  // The codec cuts the columns: a record of text fields, the last as wide as this line needs.
  const int chars = static_cast<int>(char_count(line));
  std::vector<std::string> names;
  names.reserve(starts_.size());
  for (std::size_t c = 0; c < starts_.size(); ++c) names.push_back("kolom " + std::to_string(c + 1));
  std::vector<FixedField> fields;
  for (std::size_t c = 0; c < starts_.size(); ++c) {
    // With starts {1, 4, 9} a line of 12 characters gives widths 3, 5 and 4. A line of 6 would
    // give the last column -2, so it is held at 1.
    const int width = c + 1 < starts_.size() ? starts_[c + 1] - starts_[c] : std::max(1, chars - starts_[c] + 1);
    fields.push_back({.name = names[c], .position = starts_[c], .width = width, .format = "text"});
  }
  const FixedRecord record("regel", '\0', fields);
  const FixedRecordReader reader(record, line);
  for (const std::string& name : names) row.cells.push_back(reader.text(name));
  return true;
}

}  // namespace rt
