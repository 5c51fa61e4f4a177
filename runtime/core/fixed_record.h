#pragma once
// Fixed-width text records: the lines of exchange files that other programs read by position.
// A record kind is declared once, as data, and both the writer and the reader of a file work
// from that one declaration, so they cannot disagree about where a field starts or how it is
// spelt.
//
// Field formats (never the display pictures: these files use a decimal point and no grouping):
//   "n0W"     whole number, zero-filled to W positions, no sign
//   "n0W.D"   zero-filled to W positions counting the point, D decimals, no sign
//   "n-0W.D"  as "n0W.D"; a negative value has a minus in front of its zero-filled digits, so
//             it keeps the width. Negative and positive values have the same number of digits
//             before the point (W - D - 2), so the limit is the same in both directions.
//   "rW"      whole number right-aligned in W positions, blank in front, no sign; not set, it
//             is all blanks (a statistics office's files leave an unknown code blank)
//   "date"    8 positions DDMMYYYY; no date is "00000000"
//   "digit"   one position, 0 to 9
//   "text"    the text blank-padded to the width (counted in characters)
//
// Position 1 holds the record's kind letter; the fields follow it without gaps, and a record is
// always written at its full width. A record declared with kind '\0' has no kind letter: its
// fields start at position 1, and a line is taken for it by its width alone. On reading, the part of a field beyond the end of a shorter
// line reads as blanks, and a blank field is 0, no date or an empty text. A value that does not
// fit its field, a malformed number or an impossible date is a FixedRecordError naming the
// record and the field; the writer never writes a field it cannot read back.

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

struct FixedField {
  std::string_view name;    // the name errors use
  int position = 0;         // first position, counted from 1
  int width = 0;
  std::string_view format;  // see above
};

class FixedRecordError : public std::runtime_error {
public:
  enum class Fault : std::uint8_t { DoesNotFit, Malformed, BadDate };
  FixedRecordError(Fault fault, std::string record, std::string field, const std::string& what);
  Fault fault() const { return fault_; }
  const std::string& record() const { return record_; }
  const std::string& field() const { return field_; }

private:
  Fault fault_;
  std::string record_;
  std::string field_;
};

class FixedRecord {
public:
  enum class Kind : std::uint8_t { Whole, Fraction, Signed, Date, Digit, Text, Right };
  struct Field {
    std::string name;
    int offset = 0;  // in the line, from 0, in characters
    int width = 0;
    Kind kind = Kind::Text;
    int decimals = 0;
  };

  // Throws std::logic_error for a declaration that contradicts itself: a field that does not
  // follow the previous one, a width its format does not have, an unknown format.
  FixedRecord(std::string name, char kind, std::initializer_list<FixedField> fields)
      : FixedRecord(std::move(name), kind, std::vector<FixedField>(fields)) {}
  // The fields made at run time (the columns a user sets); their names are copied.
  FixedRecord(std::string name, char kind, const std::vector<FixedField>& fields);

  const std::string& name() const { return name_; }
  char kind() const { return kind_; }
  int width() const { return width_; }
  const std::vector<Field>& fields() const { return fields_; }
  // The field's index; throws std::logic_error for a name the record does not have.
  std::size_t index(std::string_view field) const;
  bool matches(std::string_view line) const {
    if (kind_ == '\0') return line.size() == static_cast<std::size_t>(width_);
    return !line.empty() && line.front() == kind_;
  }

private:
  std::string name_;
  char kind_;
  int width_ = 1;
  std::vector<Field> fields_;
};

// Builds one line. Fields not set are written as zero, no date or blanks.
class FixedRecordWriter {
public:
  // The record is held by reference and must outlive the writer.
  explicit FixedRecordWriter(const FixedRecord& record);
  explicit FixedRecordWriter(FixedRecord&&) = delete;
  // Whole, fraction, signed, right-aligned and digit fields.
  FixedRecordWriter& number(std::string_view field, const Decimal& value);
  FixedRecordWriter& date(std::string_view field, DateNum value);
  FixedRecordWriter& text(std::string_view field, std::string_view value);
  // The line at full width.
  std::string line() const;

private:
  const FixedRecord* record_;
  std::vector<std::string> values_;  // formatted, one per field
};

// Reads the fields of one line.
class FixedRecordReader {
public:
  // The record is held by reference and must outlive the reader.
  FixedRecordReader(const FixedRecord& record, std::string_view line);
  FixedRecordReader(FixedRecord&&, std::string_view) = delete;
  Decimal number(std::string_view field) const;
  DateNum date(std::string_view field) const;
  // Without trailing blanks.
  std::string text(std::string_view field) const;

private:
  std::string raw(const FixedRecord::Field& field) const;
  const FixedRecord* record_;
  // Its own copy: a reader is often made over a line that does not outlive the statement.
  std::string line_;
  bool ascii_ = true;
  std::vector<std::size_t> starts_;  // byte offset of each character, when not ascii
};

}  // namespace rt
