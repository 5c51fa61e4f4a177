/*
 * Describes, writes and reads lines of text in which every field has a fixed position and width. A
 * FixedRecord checks its layout once, when it is built, and turns each format string into a kind
 * and a number of decimals, by which the writer and reader then go. The writer starts from valid
 * empty values, replaces them by name in any order and joins them in line(); the reader cuts out
 * and checks a field each time it is asked for. A mistake in the layout or the call throws
 * std::logic_error, unfit data FixedRecordError. Writer and reader point to the record, which must
 * outlive them.
 */
#include "runtime/core/fixed_record.h"

#include "runtime/core/text.h"

#include <algorithm>
#include <charconv>

namespace rt {
namespace {

// True for an empty string as well, so a caller that needs at least one digit must test for that
// itself.
bool fx_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool fx_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// from_chars leaves v alone when it finds no digits or the number is too large, so both give 0. A
// format width beyond an int therefore fails the comparison with the field's width.
int fx_int(std::string_view digits) {
  int v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return v;
}

std::string fx_quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

// Keeps the kind of fault, the record and the field apart from the message, so a caller can act on
// them without reading the Dutch text.
FixedRecordError::FixedRecordError(Fault fault, std::string record, std::string field, const std::string& what)
    : std::runtime_error(what), fault_(fault), record_(std::move(record)), field_(std::move(field)) {}

// A kind character takes column 1, so the first field then stands at position 2; with '\0' it
// stands at 1. Positions count from 1, the stored offset from 0. width_ holds the columns used so
// far: after a field of 8 at position 2 it is 9, and the next field must be at 10.
FixedRecord::FixedRecord(std::string name, char kind, const std::vector<FixedField>& fields)
    : name_(std::move(name)), kind_(kind), width_(kind == '\0' ? 0 : 1) {
  const auto refuse = [&](std::string_view field, std::string_view why) {
    throw std::logic_error(name_ + ", veld " + std::string(field) + ": " + std::string(why));
  };
  for (const auto& f : fields) {
    Field out{std::string(f.name), f.position - 1, f.width, Kind::Text, 0};
    // Neither gaps nor overlaps are allowed, because line() simply joins the values and would
    // otherwise shift every later field.
    if (f.position != width_ + 1) refuse(f.name, "sluit niet aan op het vorige veld");
    if (f.width < 1) refuse(f.name, "breedte ontbreekt");
    std::string_view fmt = f.format;
    int format_width = f.width;
    if (fmt == "text") {
      out.kind = Kind::Text;
    } else if (fmt == "date") {
      out.kind = Kind::Date;
      format_width = 8;
    } else if (fmt == "digit") {
      out.kind = Kind::Digit;
      format_width = 1;
    } else if (fmt.size() >= 2 && fmt.front() == 'r') {
      // "r5" is a whole number of five columns, padded with blanks in front.
      if (!fx_digits(fmt.substr(1))) refuse(f.name, "onbekend formaat");
      out.kind = Kind::Right;
      format_width = fx_int(fmt.substr(1));
    } else if (fmt.size() >= 3 && fmt.front() == 'n') {
      // What follows the 'n' is an optional minus, a '0', the width and optionally a point with
      // the decimals. "n08.2" is eight columns of which two are decimals, "n-08.2" the same with
      // room for a minus, "n05" five digits. The '0' is a required mark and not part of the width.
      fmt.remove_prefix(1);
      const bool is_signed = fmt.front() == '-';
      if (is_signed) fmt.remove_prefix(1);
      if (fmt.empty() || fmt.front() != '0') refuse(f.name, "onbekend formaat");
      fmt.remove_prefix(1);
      const auto point = fmt.find('.');
      const auto whole = fmt.substr(0, point);
      const auto places = point == std::string_view::npos ? std::string_view() : fmt.substr(point + 1);
      // Missing decimals are fine without a point, but "n08." is refused.
      if (whole.empty() || !fx_digits(whole) || !fx_digits(places) ||
          (point != std::string_view::npos && places.empty()))
        refuse(f.name, "onbekend formaat");
      format_width = fx_int(whole);
      out.decimals = places.empty() ? 0 : fx_int(places);
      // There is no kind for a signed whole number, so a minus is accepted only together with
      // decimals.
      if (out.decimals == 0 && is_signed) refuse(f.name, "onbekend formaat");
      out.kind = out.decimals == 0 ? Kind::Whole : (is_signed ? Kind::Signed : Kind::Fraction);
      // At least one digit must stand before the point (and before it the minus).
      if (out.decimals > 0 && format_width < out.decimals + 2 + (is_signed ? 1 : 0))
        refuse(f.name, "te smal voor de decimalen");
    } else {
      refuse(f.name, "onbekend formaat");
    }
    // The width in the format counts the point and the minus too: "n08.2" belongs to a field of
    // exactly 8 columns, "00000.00".
    if (format_width != f.width) refuse(f.name, "breedte past niet bij het formaat");
    width_ += f.width;
    fields_.push_back(std::move(out));
  }
}

// Returns the first field of that name. An unknown name is a mistake in the calling code, hence
// logic_error and not FixedRecordError.
std::size_t FixedRecord::index(std::string_view field) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == field) return i;
  throw std::logic_error(name_ + " heeft geen veld " + std::string(field));
}

// Fills every field with its empty form, so that line() has the full width even when fields are
// never set. The zeros of a date field are the same "00000000" that date() writes for no date.
FixedRecordWriter::FixedRecordWriter(const FixedRecord& record) : record_(&record) {
  values_.reserve(record.fields().size());
  for (const auto& f : record.fields()) {
    switch (f.kind) {
      case FixedRecord::Kind::Text:
      case FixedRecord::Kind::Right: values_.emplace_back(static_cast<std::size_t>(f.width), ' '); break;
      case FixedRecord::Kind::Fraction:
      case FixedRecord::Kind::Signed:
        // Width 8 with 2 decimals gives five zeros, the point and two zeros: "00000.00". In a
        // signed field a zero fills the place of the minus.
        values_.push_back(std::string(static_cast<std::size_t>(f.width - f.decimals - 1), '0') + "." +
                          std::string(static_cast<std::size_t>(f.decimals), '0'));
        break;
      default: values_.emplace_back(static_cast<std::size_t>(f.width), '0'); break;
    }
  }
}

FixedRecordWriter& FixedRecordWriter::number(std::string_view name, const Decimal& value) {
  const auto i = record_->index(name);
  const auto& f = record_->fields()[i];
  const auto does_not_fit = [&] {
    return FixedRecordError(FixedRecordError::Fault::DoesNotFit, record_->name(), f.name,
                            "De waarde " + value.to_string() + " past niet in veld " + f.name + " van het " +
                                record_->name());
  };
  if (f.kind == FixedRecord::Kind::Date || f.kind == FixedRecord::Kind::Text)
    throw std::logic_error(f.name + " is geen getalveld");
  // The value is rounded only to see whether that changes it: 1.005 in a field with two decimals
  // is refused rather than written as another amount.
  const Decimal rounded = value.round(f.decimals);
  if (rounded != value) throw does_not_fit();
  if (value.sign() < 0 && f.kind != FixedRecord::Kind::Signed) throw does_not_fit();
  // Room before the point. A signed field of width 8 with 2 decimals has 8 - 2 - 2 = 4 digits,
  // since the minus keeps its column even for a positive value; the unsigned one has 5.
  const int max_digits = f.kind == FixedRecord::Kind::Signed ? f.width - f.decimals - 2
                         : f.decimals > 0                    ? f.width - f.decimals - 1
                                                             : f.width;
  if (value.integer_digits() > max_digits) throw does_not_fit();
  std::string text = rounded.abs().to_string();
  // The minus is added after the padding, so that it stands in front of the zeros. For -12.50 in
  // "n-08.2" the width is 7, "12.50" becomes "0012.50" and then "-0012.50". The digit check above
  // keeps width - text.size() from going below zero and wrapping around.
  const auto width = static_cast<std::size_t>(f.width - (value.sign() < 0 ? 1 : 0));
  text.insert(0, width - text.size(), f.kind == FixedRecord::Kind::Right ? ' ' : '0');
  if (value.sign() < 0) text.insert(0, 1, '-');
  values_[i] = std::move(text);
  return *this;
}

// Writes day, month and year without separators: 1 March 2024 becomes "01032024". Value 0 means no
// date and is written as zeros, which the reader turns back into 0.
FixedRecordWriter& FixedRecordWriter::date(std::string_view name, DateNum value) {
  const auto i = record_->index(name);
  const auto& f = record_->fields()[i];
  if (f.kind != FixedRecord::Kind::Date) throw std::logic_error(f.name + " is geen datumveld");
  if (value == 0) {
    values_[i] = "00000000";
    return *this;
  }
  const Ymd d = to_ymd(value);
  if (!is_valid_date(d.year, d.month, d.day))
    throw FixedRecordError(FixedRecordError::Fault::BadDate, record_->name(), f.name,
                           "Ongeldige datum in veld " + f.name + " van het " + record_->name());
  char buf[9];
  // Writes exactly two digits, so v must lie between 0 and 99; for the century that means a year
  // below 10000.
  const auto two = [](char* at, int v) {
    at[0] = static_cast<char>('0' + v / 10);
    at[1] = static_cast<char>('0' + v % 10);
  };
  two(buf, d.day);
  two(buf + 2, d.month);
  two(buf + 4, d.year / 100);
  two(buf + 6, d.year % 100);
  values_[i].assign(buf, 8);
  return *this;
}

FixedRecordWriter& FixedRecordWriter::text(std::string_view name, std::string_view value) {
  const auto i = record_->index(name);
  const auto& f = record_->fields()[i];
  if (f.kind != FixedRecord::Kind::Text) throw std::logic_error(f.name + " is geen tekstveld");
  // Trailing blanks are the padding; only what is left has to fit.
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // The width counts characters, not bytes, so a value with characters of several bytes may take
  // more bytes than f.width and still fit.
  const auto chars = char_count(value);
  if (chars > static_cast<std::size_t>(f.width))
    throw FixedRecordError(FixedRecordError::Fault::DoesNotFit, record_->name(), f.name,
                           "De tekst " + fx_quoted(value) + " past niet in veld " + f.name + " van het " +
                               record_->name());
  // Padded by the number of characters: "abc" in a field of 5 gets two blanks.
  values_[i] = std::string(value) + std::string(static_cast<std::size_t>(f.width) - chars, ' ');
  return *this;
}

// The fields follow each other in layout order, which the constructor has checked, so joining puts
// each at its position. No line end is added, and the values stay for a further call.
std::string FixedRecordWriter::line() const {
  std::string out = record_->kind() == '\0' ? std::string() : std::string(1, record_->kind());
  for (const auto& v : values_) out += v;
  return out;
}

FixedRecordReader::FixedRecordReader(const FixedRecord& record, std::string_view line)
    : record_(&record), line_(line) {
  // In a plain ASCII line a column is a byte offset and needs no table. Otherwise starts_ records
  // the byte at which each character begins, so that fields behind a longer character are still
  // found by column.
  ascii_ = std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii_) {
    for (std::size_t at = 0; at < line.size();) {
      starts_.push_back(at);
      next_char(line, at);
    }
  }
}

// Returns exactly f.width characters: columns beyond the end of a short line come back as blanks,
// so a missing field reads as an empty one.
std::string FixedRecordReader::raw(const FixedRecord::Field& f) const {
  const auto begin = static_cast<std::size_t>(f.offset);
  const auto end = begin + static_cast<std::size_t>(f.width);
  std::string out;
  if (ascii_) {
    // The test matters: substr throws when it starts beyond the end, whereas a length that runs
    // past the end is merely cut off.
    if (begin < line_.size()) out = std::string(line_.substr(begin, end - begin));
  } else if (begin < starts_.size()) {
    const auto from = starts_[begin];
    // The field ends where the next character begins; when the line stops inside or right after
    // the field, it ends with the line.
    const auto to = end < starts_.size() ? starts_[end] : line_.size();
    out = std::string(line_.substr(from, to - from));
  }
  const auto chars = ascii_ ? out.size() : char_count(out);
  out.append(static_cast<std::size_t>(f.width) - chars, ' ');
  return out;
}

Decimal FixedRecordReader::number(std::string_view name) const {
  const auto& f = record_->fields()[record_->index(name)];
  if (f.kind == FixedRecord::Kind::Date || f.kind == FixedRecord::Kind::Text)
    throw std::logic_error(f.name + " is geen getalveld");
  const std::string text = raw(f);
  // A blank field counts as not filled in and gives a default Decimal, whatever the number's kind.
  if (fx_blank(text)) return Decimal();
  std::string_view digits = text;
  const bool negative = f.kind == FixedRecord::Kind::Signed && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  bool ok = !digits.empty();
  if (ok && f.decimals > 0) {
    // For "-0012.50" the minus is gone, leaving 7 characters: 7 - 2 - 1 = 4, where the point must
    // stand. The constructor's minimum width keeps this from going below zero.
    const auto point = digits.size() - static_cast<std::size_t>(f.decimals) - 1;
    ok = digits[point] == '.' && point > 0 && fx_digits(digits.substr(0, point)) &&
         fx_digits(digits.substr(point + 1));
  } else if (ok && f.kind == FixedRecord::Kind::Right) {
    // Blanks in front, then the digits.
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    ok = !digits.empty() && fx_digits(digits);
  } else if (ok) {
    ok = fx_digits(digits);
  }
  if (!ok)
    throw FixedRecordError(FixedRecordError::Fault::Malformed, record_->name(), f.name,
                           "Ongeldig getal " + fx_quoted(text) + " in veld " + f.name + " van het " +
                               record_->name());
  // Only digits with at most one point get this far, and the minus is put back afterwards.
  Decimal v = Decimal::parse(digits).value();
  return negative ? -v : v;
}

// Blanks and zeros both mean no date and give 0. Text that is not all digits and a date that does
// not exist, such as "31022024", end in the same BadDate fault.
DateNum FixedRecordReader::date(std::string_view name) const {
  const auto& f = record_->fields()[record_->index(name)];
  if (f.kind != FixedRecord::Kind::Date) throw std::logic_error(f.name + " is geen datumveld");
  const std::string text = raw(f);
  if (fx_blank(text) || text == "00000000") return 0;
  const std::string_view s = text;
  // Checked before cutting: once all bytes are digits, the eight characters are eight bytes and
  // the fixed positions hold.
  if (fx_digits(s)) {
    const int day = fx_int(s.substr(0, 2));
    const int month = fx_int(s.substr(2, 2));
    const int year = fx_int(s.substr(4, 4));
    if (is_valid_date(year, month, day)) return make_date(year, month, day);
  }
  throw FixedRecordError(FixedRecordError::Fault::BadDate, record_->name(), f.name,
                         "Ongeldige datum " + fx_quoted(text) + " in veld " + f.name + " van het " + record_->name());
}

// Trailing blanks are taken for padding and dropped, while leading ones are kept; blanks at the
// end of a written value therefore do not come back.
std::string FixedRecordReader::text(std::string_view name) const {
  const auto& f = record_->fields()[record_->index(name)];
  if (f.kind != FixedRecord::Kind::Text) throw std::logic_error(f.name + " is geen tekstveld");
  std::string out = raw(f);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace rt
