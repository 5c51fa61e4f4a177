/*
 * Checks records of fixed-width text lines, from the declaration of their fields to writing and
 * reading values. A FixedRecord holds the layout and refuses a contradictory one when constructed;
 * a writer starts from an unset record, takes values by field name and yields the line; a reader
 * takes the same layout and a line and gives the values back. Bad values and bad lines raise
 * FixedRecordError with a fault, record and field, while a wrong declaration or an unknown field
 * name raises std::logic_error.
 */
#include "runtime/core/fixed_record.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

using Fault = FixedRecordError::Fault;

// Builds the value from text, so that a case such as 1.234567 does not pass through a
// floating-point literal.
Decimal fx_dec(const char* text) { return Decimal::parse(text).value(); }

// One field of every format, in the widths the exchange files use.
const FixedRecord& sample() {
  static const FixedRecord record("X-record", 'X',
                                  {
                                      {"Nummer", 2, 3, "n03"},
                                      {"Regel", 5, 6, "n06.2"},
                                      {"Koers", 11, 9, "n09.6"},
                                      {"Bedrag", 20, 12, "n-012.2"},
                                      {"Datum", 32, 8, "date"},
                                      {"Status", 40, 1, "digit"},
                                      {"Omschrijving", 41, 5, "text"},
                                  });
  return record;
}

// Cuts by bytes from the zero-based offset, so it suits lines without multi-byte characters before
// or in the field.
std::string slice(const std::string& line, std::string_view field) {
  const auto& f = sample().fields()[sample().index(field)];
  return line.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
}

// In the signed format the first position is kept for the sign: -5.25 becomes "-00000005.25" and
// 5.25 becomes "000000005.25", both twelve characters wide.
TEST(FixedRecord, NumbersAreWrittenZeroFilledWithAPointAndReadBack) {
  struct Case {
    const char* field;
    const char* value;
    const char* written;
  };
  const Case cases[] = {
      {"Nummer", "0", "000"},
      {"Nummer", "7", "007"},
      {"Nummer", "999", "999"},
      {"Regel", "1", "001.00"},
      {"Regel", "12.5", "012.50"},
      {"Regel", "999.99", "999.99"},
      {"Koers", "1", "01.000000"},
      {"Koers", "1.234567", "01.234567"},
      {"Koers", "99.999999", "99.999999"},
      {"Bedrag", "5.25", "000000005.25"},
      {"Bedrag", "-5.25", "-00000005.25"},
      {"Bedrag", "0", "000000000.00"},
      {"Bedrag", "1234.5", "000001234.50"},
      {"Bedrag", "99999999.99", "099999999.99"},
      {"Bedrag", "-99999999.99", "-99999999.99"},
      {"Bedrag", "-0.01", "-00000000.01"},
      {"Status", "9", "9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    const std::string line = FixedRecordWriter(sample()).number(c.field, fx_dec(c.value)).line();
    // The line has its full width although a single field was set, because the writer fills the
    // others with their unset form.
    EXPECT_EQ(static_cast<int>(line.size()), sample().width());
    EXPECT_EQ(slice(line, c.field), c.written);
    EXPECT_EQ(FixedRecordReader(sample(), line).number(c.field), fx_dec(c.value));
  }
}

// Values are refused rather than cut or rounded: 1.005 has too many decimals for "Regel" and -1
// has no place for its sign. For "Bedrag" 100000000 is refused although "100000000.00" is twelve
// characters, since the first position belongs to the sign.
TEST(FixedRecord, AValueOutsideItsFieldIsRefusedNamingRecordAndField) {
  struct Case {
    const char* field;
    const char* value;
  };
  const Case cases[] = {
      {"Nummer", "1000"},       {"Nummer", "-1"},       {"Nummer", "1.5"},   {"Regel", "1000"},
      {"Regel", "1.005"},       {"Regel", "-1"},        {"Koers", "100"},    {"Koers", "1.0000001"},
      {"Bedrag", "100000000"},  {"Bedrag", "-100000000"}, {"Bedrag", "0.001"}, {"Status", "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    FixedRecordWriter w(sample());
    try {
      w.number(c.field, fx_dec(c.value));
      // Reached when the writer accepted the value, which would otherwise let the case pass
      // without a check.
      ADD_FAILURE() << "written";
    } catch (const FixedRecordError& e) {
      EXPECT_EQ(e.fault(), Fault::DoesNotFit);
      EXPECT_EQ(e.record(), "X-record");
      EXPECT_EQ(e.field(), c.field);
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("X-record"), std::string::npos) << e.what();
    }
  }
  try {
    // Six characters for a field of five: a text that is too long is an error too, not shortened.
    FixedRecordWriter(sample()).text("Omschrijving", "zeslet");
    ADD_FAILURE() << "written";
  } catch (const FixedRecordError& e) {
    EXPECT_EQ(e.fault(), Fault::DoesNotFit);
    EXPECT_EQ(e.field(), "Omschrijving");
  }
}

// Date 0 stands for no date and makes the round trip as eight zeros; a negative number is refused
// instead of being taken for no date.
TEST(FixedRecord, DatesAreDayMonthYearAndNoDateIsZeros) {
  const DateNum d = make_date(2026, 3, 5);
  const std::string line = FixedRecordWriter(sample()).date("Datum", d).line();
  EXPECT_EQ(slice(line, "Datum"), "05032026");
  EXPECT_EQ(FixedRecordReader(sample(), line).date("Datum"), d);
  const std::string none = FixedRecordWriter(sample()).date("Datum", 0).line();
  EXPECT_EQ(slice(none, "Datum"), "00000000");
  EXPECT_EQ(FixedRecordReader(sample(), none).date("Datum"), 0);
  EXPECT_THROW(FixedRecordWriter(sample()).date("Datum", -3), FixedRecordError);
}

TEST(FixedRecord, TextsArePaddedInCharactersAndReadWithoutTheirPadding) {
  const std::string line = FixedRecordWriter(sample()).text("Omschrijving", "één").line();
  // "één" is three characters but five bytes in UTF-8. It still gets two blanks, because the width
  // of five counts characters.
  EXPECT_EQ(line.substr(40), "één  ");
  EXPECT_EQ(FixedRecordReader(sample(), line).text("Omschrijving"), "één");
  // Trailing blanks are dropped before the width is checked, so this text of seven characters fits
  // a field of five.
  EXPECT_EQ(FixedRecordWriter(sample()).text("Omschrijving", "vijf   ").line(),
            FixedRecordWriter(sample()).text("Omschrijving", "vijf").line());
  // Positions count characters, so a field after a multi-byte character is still found.
  std::string accented = FixedRecordWriter(sample()).number("Status", 4).text("Omschrijving", "x").line();
  // The one-byte x gives way to a two-byte é. The é appended below becomes character 46, past the
  // end of the record, and must not show up in the text.
  accented.replace(40, 1, "é");
  const FixedRecordReader r(sample(), accented + "é");
  EXPECT_EQ(r.text("Omschrijving"), "é");
  EXPECT_EQ(r.number("Status"), Decimal(4));
}

TEST(FixedRecord, AnUnsetRecordAndAShortLineReadAsBlank) {
  const std::string empty = FixedRecordWriter(sample()).line();
  // Unset numbers and dates are zeros in their own format, with the point in place and a zero
  // where a sign could stand; an unset text is blanks.
  EXPECT_EQ(empty, "X" "000" "000.00" "00.000000" "000000000.00" "00000000" "0" "     ");
  // The part missing from a short line counts as blanks, and a field that is wholly blank reads as
  // zero, no date or an empty text.
  for (const std::string& line : {empty, std::string("X"), std::string("X00")}) {
    SCOPED_TRACE(line);
    const FixedRecordReader r(sample(), line);
    EXPECT_EQ(r.number("Bedrag"), Decimal());
    EXPECT_EQ(r.number("Koers"), Decimal());
    EXPECT_EQ(r.date("Datum"), 0);
    EXPECT_EQ(r.text("Omschrijving"), "");
  }
  // Cut in the middle of a field: the rest of it is blank, which is not a number.
  EXPECT_THROW(FixedRecordReader(sample(), "X007001").number("Regel"), FixedRecordError);
}

// The reader accepts just the form the writer produces. "0125.0" is a number of the right width,
// but its point is in the wrong place for two decimals; "00132026" has day 0 and month 13. In a
// date field, text that is not eight digits also counts as BadDate.
TEST(FixedRecord, MalformedNumbersAndImpossibleDatesAreRefused) {
  struct Case {
    const char* field;
    const char* text;  // what stands in the field
    Fault fault;
  };
  const Case cases[] = {
      {"Nummer", "0 7", Fault::Malformed},          {"Nummer", "-07", Fault::Malformed},
      {"Nummer", "1e2", Fault::Malformed},          {"Regel", "012,50", Fault::Malformed},
      {"Regel", "0125.0", Fault::Malformed},        {"Regel", "-12.50", Fault::Malformed},
      {"Koers", "1.2345678", Fault::Malformed},     {"Bedrag", "+00000005.25", Fault::Malformed},
      {"Bedrag", "0000-0005.25", Fault::Malformed}, {"Bedrag", "--0000005.25", Fault::Malformed},
      {"Bedrag", "-.0000000525", Fault::Malformed}, {"Status", "x", Fault::Malformed},
      {"Datum", "31022026", Fault::BadDate},        {"Datum", "00132026", Fault::BadDate},
      {"Datum", "01011800", Fault::BadDate},        {"Datum", "2026-3-5", Fault::BadDate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
    std::string line = FixedRecordWriter(sample()).line();
    const auto& f = sample().fields()[sample().index(c.field)];
    // Overwrites one field of an otherwise valid line. The texts in the table have the exact width
    // of their field, so the positions after it do not shift.
    line.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width), c.text);
    const FixedRecordReader r(sample(), line);
    try {
      if (f.kind == FixedRecord::Kind::Date)
        r.date(c.field);
      else
        r.number(c.field);
      ADD_FAILURE() << "read";
    } catch (const FixedRecordError& e) {
      EXPECT_EQ(e.fault(), c.fault);
      EXPECT_EQ(e.field(), c.field);
      EXPECT_EQ(e.record(), "X-record");
    }
  }
}

// A record of another office's file: no kind letter, its numbers right-aligned behind blanks,
// an unset one all blanks.
TEST(FixedRecord, ARecordWithoutAKindLetterStartsAtPositionOneWithRightAlignedNumbers) {
  // A kind of '\0' means no letter, so the first field starts at position 1 and the width is 4 + 8
  // + 10 = 22. The "r" formats hold whole numbers padded with blanks on the left.
  static const FixedRecord plain("Z-record", '\0',
                                 {{"Jaar", 1, 4, "n04"}, {"Code", 5, 8, "r8"}, {"Massa", 13, 10, "r10"}});
  EXPECT_EQ(plain.width(), 22);
  struct Case {
    const char* code;  // nullptr: not set
    const char* mass;
    const char* written;
  } cases[] = {
      {"84248200", "0", "2026" "84248200" "         0"},
      {nullptr, "1", "2026" "        " "         1"},
      {"7", "9999999999", "2026" "       7" "9999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    FixedRecordWriter w(plain);
    w.number("Jaar", Decimal(2026)).number("Massa", fx_dec(c.mass));
    // Leaves the field unset for the null case. The line then shows blanks where a value of 0
    // would show a digit, although both read back as zero.
    if (c.code != nullptr) w.number("Code", fx_dec(c.code));
    const std::string line = w.line();
    EXPECT_EQ(line, c.written);
    EXPECT_TRUE(plain.matches(line));
    const FixedRecordReader r(plain, line);
    EXPECT_EQ(r.number("Code"), c.code == nullptr ? Decimal() : fx_dec(c.code));
    EXPECT_EQ(r.number("Massa"), fx_dec(c.mass));
  }
  // Without a kind letter to compare, the length still counts: 4 characters are not the 22 of this
  // record.
  EXPECT_FALSE(plain.matches("2026"));
  // The field has ten positions: 10000000000 needs eleven, and neither a sign nor decimals are
  // allowed.
  for (const char* refused : {"10000000000", "-1", "1.5"}) {
    SCOPED_TRACE(refused);
    EXPECT_THROW(FixedRecordWriter(plain).number("Massa", fx_dec(refused)), FixedRecordError);
  }
  for (const char* malformed : {"    1 2   ", "  +5      ", "       -12"}) {
    SCOPED_TRACE(malformed);
    // The prefix is the year plus eight blanks for "Code", twelve characters, so the malformed
    // text starts at position 13, where "Massa" begins.
    EXPECT_THROW(FixedRecordReader(plain, std::string("2026        ") + malformed).number("Massa"), FixedRecordError);
  }
  // With no kind letter a first field at position 2 leaves a gap. The next two contradict the
  // width of 3 and carry a stray character after the format.
  EXPECT_THROW(FixedRecord("Y", '\0', {{"A", 2, 3, "r3"}}), std::logic_error);
  EXPECT_THROW(FixedRecord("Y", '\0', {{"A", 1, 3, "r4"}}), std::logic_error);
  EXPECT_THROW(FixedRecord("Y", '\0', {{"A", 1, 3, "r3x"}}), std::logic_error);
}

// Each field is wrong in one way. The letter 'Y' takes position 1, so a start at 3 leaves a gap
// and a start at 1 overlaps it. "n-03.2" has three positions, which cannot hold a sign, a digit,
// the point and two decimals.
TEST(FixedRecord, ADeclarationThatContradictsItselfIsRefused) {
  struct Case {
    const char* why;
    FixedField field;
  };
  const Case cases[] = {
      {"gap", {"A", 3, 3, "n03"}},          {"overlap", {"A", 1, 3, "n03"}},
      {"width", {"A", 2, 4, "n03"}},        {"date width", {"A", 2, 6, "date"}},
      {"digit width", {"A", 2, 2, "digit"}}, {"unknown", {"A", 2, 3, "x03"}},
      {"no zero", {"A", 2, 3, "n3"}},       {"signed whole", {"A", 2, 3, "n-03"}},
      {"no places", {"A", 2, 3, "n03."}},   {"too narrow", {"A", 2, 3, "n-03.2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_THROW(FixedRecord("Y", 'Y', {c.field}), std::logic_error);
  }
  // An unknown field name is a mistake in the program, not in the data, so it raises the same kind
  // of error as a wrong declaration.
  EXPECT_THROW((void)sample().index("Onbekend"), std::logic_error);
}

}  // namespace
}  // namespace rt
