/*
 * Fixes how a picture such as "@n-14`2" turns a value into text of a set width and reads typed
 * text back. Most tests parse the picture, format a value, compare the text including its blanks,
 * and often pass that text to the matching parse method. Dates and times are plain numbers in
 * which 0 means none and shows as blanks. A number, date or time that cannot be shown gives a row
 * of '#', and text that cannot be read gives an empty result. Numbers use Dutch marks unless the
 * point mode is asked for.
 */
#include "runtime/core/picture.h"

#include "runtime/core/text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rt {
namespace {

// Values go in as text so that a half such as 2.675 is exact; a binary double would already be
// slightly off before any rounding.
Decimal dec(const char* text) { return Decimal::parse(text).value(); }

// "yyyy-mm-dd" or "0"
DateNum date_of(std::string_view text) {
  if (text == "0") return 0;
  // Reads fixed positions: in "2026-03-05" the year is 4 characters at 0, the month 2 at 5 and the
  // day 2 at 8. The copy is there because stoi takes no string_view.
  const auto num = [&](std::size_t at, std::size_t len) { return std::stoi(std::string(text.substr(at, len))); };
  return make_date(num(0, 4), num(5, 2), num(8, 2));
}

// "hh:mm:ss" or "0"
TimeNum time_of(std::string_view text) {
  // 0 is "no time" and differs from midnight, which "00:00:00" would give.
  if (text == "0") return 0;
  const auto num = [&](std::size_t at) { return std::stoi(std::string(text.substr(at, 2))); };
  return make_time(num(0), num(3), num(6));
}

std::string right_aligned(std::string_view shown, int width) {
  // Counts characters, not bytes, so a text with "€" or "é" still lines up. The max below keeps a
  // text that is too long from giving a negative count, which would become a huge size.
  const auto chars = static_cast<int>(char_count(shown));
  return std::string(static_cast<std::size_t>(std::max(width - chars, 0)), ' ') + std::string(shown);
}

Picture pic(std::string_view text) {
  auto p = Picture::parse(text);
  // Throwing names the bad picture in the test's failure; going on would dereference an empty
  // result.
  if (!p) throw std::invalid_argument(std::string(text));
  return *p;
}

// Every picture that the program's windows, lists, reports and files use, with a value it
// typically shows. `shown` is the text without the blanks that right-align it in `width`
// (strings and key-in texts are not padded). With `back`, reading the shown text gives the
// value again.
struct Case {
  const char* picture;
  int width;
  // Written to suit the kind of picture: a decimal number with a point, "yyyy-mm-dd", "hh:mm:ss",
  // or the text itself.
  const char* value;
  const char* shown;
  // False where showing loses something: 1234567.891 is rounded to "1.234.567,89" and "EURO" is
  // cut to "EUR", so neither can come back.
  bool back;
};

// A row reads as picture, width, value, shown, back. In "@n-14`2b" the value -0.004 rounds to zero
// at two decimals, and the 'b' then makes it blank. In "@n-012.2" the sign takes one of the 12
// positions, so -1234.5 gets one zero less than 1234.5.
const Case program_pictures[] = {
    // whole numbers without grouping: numbers of relations, invoices, articles
    {"@n_4", 4, "12", "12", true},
    {"@n_4b", 4, "2026", "2026", true},
    {"@n_6b", 6, "0", "", true},
    {"@n_8", 8, "12345678", "12345678", true},
    {"@n_8b", 8, "12345", "12345", true},
    {"@n_10", 10, "2026001", "2026001", true},
    {"@n_10b", 10, "20260042", "20260042", true},
    {"@n_13b", 13, "8712345678906", "8712345678906", true},
    {"@n_14", 14, "12345678901234", "12345678901234", true},
    {"@n_14b", 14, "8712345678906", "8712345678906", true},
    {"@n_013b", 13, "123456789012", "0123456789012", true},
    // small numbers with the default grouping
    {"@n1", 1, "0", "0", true},
    {"@n1b", 1, "3", "3", true},
    {"@n2", 2, "21", "21", true},
    {"@n2b", 2, "0", "", true},
    {"@n3", 3, "100", "100", true},
    {"@n3b", 3, "7", "7", true},
    {"@n4", 4, "12", "12", true},
    {"@n4b", 4, "30", "30", true},
    {"@n-14", 14, "1234567", "1.234.567", true},
    // leading zeros: fixed-width files, years, account numbers
    {"@n02", 2, "3", "03", true},
    {"@n03", 3, "5", "005", true},
    {"@n04", 4, "2025", "2025", true},
    {"@n04b", 4, "800", "0800", true},
    {"@n06", 6, "8000", "008000", true},
    {"@n06b", 6, "0", "", true},
    {"@n08", 8, "10234", "00010234", true},
    {"@n08b", 8, "10234", "00010234", true},
    {"@n010", 10, "1234", "0000001234", true},
    {"@n06.2", 6, "21", "021,00", true},
    {"@n09.6", 9, "1.08", "01,080000", true},
    {"@n014.2", 14, "1234.5", "00000001234,50", true},
    {"@n-012.2", 12, "-1234.5", "-00001234,50", true},
    {"@n-012.2", 12, "1234.5", "000001234,50", true},
    // points between the thousands
    {"@n10.b", 10, "1234567", "1.234.567", true},
    {"@n-12.", 12, "-1234567", "-1.234.567", true},
    {"@n-12.b", 12, "-1234567", "-1.234.567", true},
    {"@N12.", 12, "1234567", "1.234.567", true},
    {"@N-10.B", 10, "-5000", "-5.000", true},
    {"@N-_10.B", 10, "0", "", true},
    {"@N-_15.B", 15, "123456789", "123.456.789", true},
    // amounts with the decimal comma
    {"@n5`2", 5, "12.5", "12,50", true},
    {"@n_6`1", 6, "12.5", "12,5", true},
    {"@n9`6", 9, "1.08", "1,080000", true},
    {"@n10`2b", 10, "1234.5", "1.234,50", true},
    {"@n13`2b", 13, "0", "", true},
    {"@n14`2", 14, "1234567.891", "1.234.567,89", false},
    {"@n-11`2", 11, "-1234.56", "-1.234,56", true},
    {"@n-11`2b", 11, "0", "", true},
    {"@n-13`2", 13, "-1234.5", "-1.234,50", true},
    {"@n-13`2b", 13, "1234.56", "1.234,56", true},
    {"@n-14`2", 14, "-1234.56", "-1.234,56", true},
    {"@n-14`2b", 14, "-0.004", "", false},
    {"@N-12`2B", 12, "99.999", "100,00", false},
    // decimal point: file formats, payloads, versions
    {"@N12.2", 12, "1234.5", "1.234,50", true},
    {"@n-15.2", 15, "-1234567.5", "-1.234.567,50", true},
    {"@n4.2", 4, "2.7", "2,70", true},
    {"@n5.2", 5, "21", "21,00", true},
    {"@n6.3", 6, "21", "21,000", true},
    {"@n_10.2b", 10, "1234.5", "1234,50", true},
    {"@n_12.2", 12, "1234.5", "1234,50", true},
    {"@n_12.2b", 12, "0", "", true},
    {"@n_15.2", 15, "1234567.89", "1234567,89", true},
    // texts around the number, counted in the width
    {"@n3~%~b", 3, "21", "21%", true},
    {"@n4~%~b", 4, "15", "15%", true},
    {"@n-4~%~b", 4, "-10", "-10%", true},
    {"@n6`2~%~b", 6, "2.5", "2,50%", true},
    {"@n7`2~%~b", 7, "12.5", "12,50%", true},
    {"@n7.2~%~", 7, "0", "0,00%", true},
    {"@n7.2~%~b", 7, "21", "21,00%", true},
    {"@n6~ min~b", 6, "15", "15 min", true},
    {"@n7~ dgn~b", 7, "14", "14 dgn", true},
    {"@n8~ dgn~b", 8, "365", "365 dgn", true},
    {"@n7~ mnd~b", 7, "24", "24 mnd", true},
    {"@n_8~ dagen~", 8, "30", "30 dagen", true},
    {"@n9~ dagen~b", 9, "30", "30 dagen", true},
    {"@n_9~ kg~b", 9, "1500", "1500 kg", true},
    {"@n10`3~ m3~b", 10, "12.5", "12,500 m3", true},
    {"@n_8~+~b", 8, "100", "100+", true},
    {"@n~-~03", 3, "1", "-01", true},
    {"@n~blad: ~9", 9, "12", "blad: 12", true},
    {"@n~Restant afroepcontract ~-33.b", 33, "-1234", "Restant afroepcontract -1.234", true},
    // dates (5 March 2026 is a Thursday)
    {"@D6", 10, "2026-03-05", "5/03/2026", true},
    {"@d06", 10, "2026-03-05", "05/03/2026", true},
    {"@D06.", 10, "2026-03-05", "05.03.2026", true},
    {"@d6-", 10, "2026-03-05", "5-03-2026", true},
    {"@d6-b", 10, "0", "", true},
    {"@D6-b", 10, "2026-12-12", "12-12-2026", true},
    {"@d06-", 10, "2026-03-05", "05-03-2026", true},
    {"@d06-b", 10, "2026-03-05", "05-03-2026", true},
    {"@d10", 10, "2026-03-05", "2026/03/05", true},
    {"@d10-", 10, "2026-03-05", "2026-03-05", true},
    {"@d10-b", 10, "2026-03-05", "2026-03-05", true},
    {"@d12b", 8, "2026-03-05", "20260305", true},
    {"@d17", 10, "2026-03-05", "05-03-2026", true},
    {"@d17b", 10, "0", "", true},
    // times
    {"@t1", 5, "09:05:00", "9:05", true},
    // texts
    {"@s1", 1, "J", "J", true},
    {"@s2", 2, "NL", "NL", true},
    {"@s3", 3, "EURO", "EUR", false},
    {"@s4", 4, "2026", "2026", true},
    {"@s7", 7, "1234 AB", "1234 AB", true},
    {"@s8", 8, "12345678", "12345678", true},
    {"@s10", 10, "RGS-1", "RGS-1", true},
    {"@s11", 11, "10 + 2 gratis", "10 + 2 grat", false},
    {"@s12", 12, "NL-123", "NL-123", true},
    {"@s13", 13, "BActActiva", "BActActiva", true},
    {"@s14", 14, "ART-0001", "ART-0001", true},
    {"@s15", 15, "NL001234567B01", "NL001234567B01", true},
    {"@s20", 20, "Zoeknaam", "Zoeknaam", true},
    {"@s30", 30, "Crème fraîche", "Crème fraîche", true},
    {"@s40", 40, "Coöperatie Landbouwbelang Noord-Nederland U.A.",
     "Coöperatie Landbouwbelang Noord-Nederlan", false},
    {"@s49", 49, "Omschrijving", "Omschrijving", true},
    {"@s50", 50, "Hoofdstraat 1", "Hoofdstraat 1", true},
    {"@s60", 60, "J. de Vries", "J. de Vries", true},
    {"@s80", 80, "info@voorbeeld.nl", "info@voorbeeld.nl", true},
    {"@s255", 255, "Vaste activa", "Vaste activa", true},
    // patterns and key-in pictures
    {"@P<<<<<<<#-##P", 11, "1234501", "12345-01", true},
    {"@P####P", 4, "1234", "1234", true},
    {"@K#### ^^K", 7, "1234 AB", "1234 AB", true},
    {"@K#### ^^Kb", 7, "1234 AB", "1234 AB", true},
    {"@K<<<# ^^KB", 7, "1234 AB", "1234 AB", true},
};

TEST(Picture, EveryPictureOfTheProgram) {
  for (const Case& c : program_pictures) {
    // All rows run through the same checks, so without this trace a failure would not tell which
    // picture it belongs to.
    SCOPED_TRACE(std::string(c.picture) + " " + c.value);
    const Picture p = pic(c.picture);
    EXPECT_EQ(p.width(), c.width);
    // Patterns are not among the text kinds: they format a number, so their text is padded on the
    // left like any other.
    const bool text_kind = p.kind() == Picture::Kind::String || p.kind() == Picture::Kind::KeyIn;
    const std::string expected = text_kind ? std::string(c.shown) : right_aligned(c.shown, c.width);
    switch (p.kind()) {
      case Picture::Kind::Date:
        EXPECT_EQ(p.format_date(date_of(c.value)), expected);
        if (c.back) {
          // The padded text is what gets read, so this also checks that leading blanks are
          // accepted.
          EXPECT_EQ(p.parse_date(expected, 2026), date_of(c.value));
        }
        break;
      case Picture::Kind::Time:
        EXPECT_EQ(p.format_time(time_of(c.value)), expected);
        if (c.back) {
          EXPECT_EQ(p.parse_time(expected), time_of(c.value));
        }
        break;
      case Picture::Kind::String:
      case Picture::Kind::KeyIn:
        EXPECT_EQ(p.format_text(c.value), expected);
        if (c.back) {
          EXPECT_EQ(p.parse_text(expected), c.value);
        }
        break;
      // Number and pattern rows both land here. For a pattern the value is the bare digits:
      // 1234501 is shown as "12345-01" and read back from it.
      default:
        EXPECT_EQ(p.format(dec(c.value)), expected);
        if (c.back) {
          EXPECT_EQ(p.parse_number(expected), dec(c.value));
        }
    }
  }
}

TEST(Picture, ReadsThePictureItself) {
  // From left to right: '-' allows negatives, 14 is the full width, the backtick asks for a
  // decimal comma, and 2 is the number of decimals.
  const Picture amount = pic("@n-14`2");
  EXPECT_EQ(amount.kind(), Picture::Kind::Number);
  EXPECT_EQ(amount.width(), 14);
  EXPECT_EQ(amount.decimals(), 2);
  EXPECT_TRUE(amount.decimal_comma());
  EXPECT_TRUE(amount.allows_negative());
  EXPECT_FALSE(amount.blank_when_zero());

  const Picture payload = pic("n_12.2b  ");  // as the program passes them: no '@', padded
  // Parsing adds the missing '@' and drops the trailing blanks, so both ways of writing a picture
  // end in one text.
  EXPECT_EQ(payload.text(), "@n_12.2b");
  EXPECT_TRUE(payload.decimal_comma());  // Dutch whatever mark the picture writes
  EXPECT_FALSE(payload.allows_negative());
  EXPECT_TRUE(payload.blank_when_zero());

  EXPECT_EQ(pic("@d6-b").kind(), Picture::Kind::Date);
  EXPECT_EQ(pic("@T4").kind(), Picture::Kind::Time);
  EXPECT_EQ(pic("@s40").kind(), Picture::Kind::String);
  EXPECT_EQ(pic("@e12.1").kind(), Picture::Kind::Scientific);
  EXPECT_EQ(pic("@p###p").kind(), Picture::Kind::Pattern);
  EXPECT_EQ(pic("@K#### ^^K").kind(), Picture::Kind::KeyIn);

  // Several of these sit just past a limit: date layouts end at 18 and time layouts at 8,
  // "@n~abc10" never closes its text, and "@P###p" ends in the other case of its letter. "@P-P"
  // has no place for a digit, and "@e5.0" is narrower than the exponent part and a sign need.
  for (const char* bad : {"", "@", "@x5", "@n", "@n0", "@n-", "@n10.2x", "@n~abc10", "@n300",
                          "@n40.31", "@s", "@s0", "@s12a", "@d", "@d0", "@d19", "@d6x", "@t9",
                          "@t0", "@e5.0", "@P###", "@P###p", "@Kabc", "@P-P"}) {
    EXPECT_FALSE(Picture::parse(bad)) << bad;
  }
}

TEST(Picture, RoundsHalfAwayFromZero) {
  // Rounding works on the decimal digits, and its carry may lengthen the number: 999.995 becomes
  // "1.000,00", thousands point included.
  const Picture p = pic("@n-10`2");
  const struct {
    const char* value;
    const char* shown;
  } cases[] = {
      {"0.005", "0,01"},      {"-0.005", "-0,01"},       {"0.0049", "0,00"}, {"1.2349", "1,23"},
      {"2.675", "2,68"},      {"-2.675", "-2,68"},       {"999.995", "1.000,00"},
      {"-999.995", "-1.000,00"}, {"12", "12,00"},
  };
  for (const auto& c : cases) EXPECT_EQ(p.format(dec(c.value)), right_aligned(c.shown, 10)) << c.value;
  EXPECT_EQ(pic("@n_3").format(dec("12.5")), " 13");
  EXPECT_EQ(pic("@n_3").format(dec("-12.5")), "-13");
}

TEST(Picture, NegativeValuesInEverySignStyle) {
  const struct {
    const char* picture;
    const char* negative;
    const char* positive;
  } cases[] = {
      {"@n-11`2", "  -1.234,50", "   1.234,50"},
      {"@n11`2-", "  1.234,50-", "  1.234,50 "},
      {"@n(11`2)", " (1.234,50)", "  1.234,50 "},
      {"@n11`2", "  -1.234,50", "   1.234,50"},  // no sign in the picture: still shown
      {"@n-010`2", "-001234,50", "0001234,50"},
      {"@n010`2-", "001234,50-", "001234,50 "},
      {"@n-*10`2", "-**1234,50", "***1234,50"},
      {"@n~€ ~-12`2", " € -1.234,50", "  € 1.234,50"},
  };
  // placeholder
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    const Picture p = pic(c.picture);
    EXPECT_EQ(p.format(dec("-1234.5")), c.negative);
    EXPECT_EQ(p.format(dec("1234.5")), c.positive);
    if (p.allows_negative()) {
      EXPECT_EQ(p.parse_number(c.negative), dec("-1234.5"));
    }
    EXPECT_EQ(p.parse_number(c.positive), dec("1234.5"));
  }
}

TEST(Picture, ValuesThatDoNotFitShowHashes) {
  EXPECT_EQ(pic("@n4").format(dec("1234")), "1234");  // "1.234" does not fit: the points go
  EXPECT_EQ(pic("@n4").format(dec("12345")), "####");
  EXPECT_EQ(pic("@n_4").format(dec("1234")), "1234");
  EXPECT_EQ(pic("@n_4").format(dec("-1234")), "####");
  EXPECT_EQ(pic("@n-5`2").format(dec("-100")), "#####");
  EXPECT_EQ(pic("@n_3").format(dec("999.5")), "###");  // rounding carries into a fourth digit
  EXPECT_EQ(pic("@n-14`2").format(dec("-1234567890.12")), "-1234567890,12");
  EXPECT_EQ(pic("@n-14`2").format(dec("-123456789012.12")), "##############");
  EXPECT_EQ(pic("@n4~%~b").format(dec("1000")), "####");
  EXPECT_EQ(pic("@n_8~ dagen~").format(dec("100")), "########");
  EXPECT_EQ(pic("@n_40").format(dec("1234567890123456789012345678901")),
            "         1234567890123456789012345678901");
}

TEST(Picture, BlankWhenZero) {
  EXPECT_EQ(pic("@n-10`2b").format(dec("0")), std::string(10, ' '));
  EXPECT_EQ(pic("@n-10`2b").format(dec("-0.004")), std::string(10, ' '));
  EXPECT_EQ(pic("@n-10`2b").format(dec("0.005")), "      0,01");
  EXPECT_EQ(pic("@n-10`2").format(dec("0")), "      0,00");
  EXPECT_EQ(pic("@n-10`2").format(dec("-0.004")), "      0,00");  // no "-0,00"
  EXPECT_EQ(pic("@n_6b").parse_number(""), dec("0"));
}

TEST(Picture, ImpliedDecimalPoint) {
  const Picture p = pic("@n07v2");
  EXPECT_EQ(p.format(dec("123.45")), "0012345");
  EXPECT_EQ(p.parse_number("0012345"), dec("123.45"));
  EXPECT_EQ(p.parse_number("123,45"), dec("123.45"));
}

TEST(Picture, ReadsTypedNumbers) {
  const Picture amount = pic("@n-14`2");
  const struct {
    const char* typed;
    const char* value;
  } accepted[] = {
      {"1.234,56", "1234.56"}, {"1234,56", "1234.56"},  {"-12", "-12"},      {"12-", "-12"},
      {"(12)", "-12"},         {" - 12 ", "-12"},        {"+7", "7"},         {"1.234", "1234"},
      {"12.5", "12.5"},        {"1.234.567,8", "1234567.8"}, {"12,345", "12.35"}, {",5", "0.5"},
      {"007", "7"},            {"", "0"},                 {"   ", "0"},
  };
  for (const auto& c : accepted) EXPECT_EQ(amount.parse_number(c.typed), dec(c.value)) << c.typed;
  for (const char* typed : {"abc", "12a", "1,2,3", "1.23.4", "--12", "-12-", "-", "1 234",
                            "12.345.678.901.234", "1,234.5"}) {
    EXPECT_FALSE(amount.parse_number(typed)) << typed;
  }

  EXPECT_EQ(pic("@N12.2").parse_number("1.234,50"), dec("1234.5"));
  EXPECT_FALSE(pic("@N12.2").parse_number("1,234.50"));  // which is the decimal mark?
  EXPECT_EQ(pic("@n_6b").parse_number("1.234"), dec("1234"));
  EXPECT_EQ(pic("@n4~%~b").parse_number("15%"), dec("15"));
  EXPECT_EQ(pic("@n4~%~b").parse_number("15 %"), dec("15"));
  EXPECT_FALSE(pic("@n4~%~b").parse_number("-5"));  // no sign in the picture
  EXPECT_EQ(pic("@n-4~%~b").parse_number("-5%"), dec("-5"));
  EXPECT_FALSE(pic("@n-4~%~b").parse_number("-100"));  // "-100%" does not fit
  EXPECT_EQ(pic("@n~blad: ~9").parse_number("blad: 3"), dec("3"));
  EXPECT_EQ(pic("@n9_`2").parse_number("1 234,5"), dec("1234.5"));
  EXPECT_EQ(pic("@n9_`2").format(dec("1234.5")), " 1 234,50");
  EXPECT_FALSE(pic("@d6").parse_number("12"));  // a date picture reads dates
}

// Payloads for other programs: the same pictures with a decimal point, and a comma where the
// thousands are grouped.
TEST(Picture, PointModeWritesAndReadsADecimalPoint) {
  const struct {
    const char* picture;
    const char* value;
    const char* dutch;
    const char* point;
  } cases[] = {
      {"n_10.2", "1234.5", "   1234,50", "   1234.50"},
      {"n10.2", "1234.5", "  1.234,50", "  1,234.50"},
      {"n-_12.4", "-0.00005", "     -0,0001", "     -0.0001"},
      {"n7.2~%~b", "12.5", " 12,50%", " 12.50%"},
      {"n7.2~%~b", "0", "       ", "       "},
      {"n_9", "1234567", "  1234567", "  1234567"},
      {"n012.3", "-3.25", "-0000003,250", "-0000003.250"},
      {"e12.1", "1967865", " 1.9679e+006", " 1.9679e+006"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format(c.picture, dec(c.value)), c.dutch) << c.picture;
    EXPECT_EQ(format_point(c.picture, dec(c.value)), c.point) << c.picture;
    const Picture point = Picture::parse(c.picture, Picture::Marks::Point).value();
    if (std::string_view(c.point).find_first_not_of(' ') != std::string_view::npos && point.kind() == Picture::Kind::Number) {
      EXPECT_EQ(point.parse_number(c.point), Picture::parse(c.picture)->parse_number(c.dutch)) << c.picture;
    }
  }
  // Dates, times and texts have no marks to change.
  EXPECT_EQ(Picture::parse("d10-b", Picture::Marks::Point)->format_date(make_date(2026, 3, 5)), "2026-03-05");
  EXPECT_EQ(Picture::parse("d12b", Picture::Marks::Point)->format_date(0), "        ");
  EXPECT_THROW(format_point("x", dec("1")), std::invalid_argument);
}

TEST(Picture, ScientificNotation) {
  EXPECT_EQ(pic("@e12.1").format(dec("1967865")), " 1.9679e+006");
  EXPECT_EQ(pic("@E9.0").format(dec("1967865")), " .20e+007");
  EXPECT_EQ(pic("@E9.0").format(dec("-1967865")), "-.20e+007");
  EXPECT_EQ(pic("@e12.1").format(dec("0.000000032")), " 3.2000e-008");
  EXPECT_EQ(pic("@e12.1").format(dec("9.99996")), " 1.0000e+001");
  EXPECT_EQ(pic("@e12.1").format(dec("0")), " 0.0000e+000");
  EXPECT_EQ(pic("@e12.1b").format(dec("0")), std::string(12, ' '));
  EXPECT_EQ(pic("@e12`1").format(dec("1967865")), " 1,9679e+006");
  EXPECT_TRUE(pic("@e12`1").decimal_comma());

  const Picture p = pic("@e12.1");
  EXPECT_EQ(p.parse_number(" 1.9679e+006"), dec("1967900"));
  EXPECT_EQ(p.parse_number("1,5e3"), dec("1500"));
  EXPECT_EQ(p.parse_number("-2.5E-2"), dec("-0.025"));
  EXPECT_EQ(p.parse_number("12"), dec("12"));
  EXPECT_EQ(p.parse_number("0.000"), dec("0"));
  for (const char* typed : {"e5", "1.2.3", "1e", "1e+", "abc", "1e99"}) EXPECT_FALSE(p.parse_number(typed)) << typed;
}

TEST(Picture, EveryDateLayout) {
  const DateNum d = make_date(2026, 3, 5);
  const struct {
    const char* picture;
    int width;
    const char* shown;
    bool whole_date;  // without a day the text reads back as the first of the month
  } cases[] = {
      {"@d1", 8, " 3/05/26", true},          {"@d2", 10, " 3/05/2026", true},
      {"@d3", 12, " mrt 5, 2026", true},     {"@d4", 18, "     maart 5, 2026", true},
      {"@d5", 8, " 5/03/26", true},          {"@d6", 10, " 5/03/2026", true},
      {"@d7", 9, " 5 mrt 26", true},         {"@d8", 11, " 5 mrt 2026", true},
      {"@d9", 8, "26/03/05", true},          {"@d10", 10, "2026/03/05", true},
      {"@d11", 6, "260305", true},           {"@d12", 8, "20260305", true},
      {"@d13", 5, " 3/26", false},           {"@d14", 7, " 3/2026", false},
      {"@d15", 5, "26/03", false},           {"@d16", 7, "2026/03", false},
      {"@d17", 10, "05-03-2026", true},      {"@d18", 27, "     donderdag 5 maart 2026", true},
      {"@d01", 8, "03/05/26", true},         {"@d03", 12, "mrt 05, 2026", true},
      {"@d07-", 9, "05-mrt-26", true},       {"@d8_", 11, " 5 mrt 2026", true},
      {"@d6`", 10, " 5,03,2026", true},      {"@d017.", 10, "05-03-2026", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    const Picture p = pic(c.picture);
    EXPECT_EQ(p.width(), c.width);
    EXPECT_EQ(p.format_date(d), c.shown);
    EXPECT_EQ(p.format_date(0), std::string(static_cast<std::size_t>(c.width), ' '));
    EXPECT_EQ(p.parse_date(c.shown, 2026), c.whole_date ? d : make_date(2026, 3, 1));
  }
  EXPECT_EQ(pic("@d18").format_date(make_date(2026, 12, 12)), "  zaterdag 12 december 2026");
  EXPECT_EQ(pic("@d4").format_date(make_date(2026, 9, 30)), "september 30, 2026");
}

TEST(Picture, DatesAtTheEdges) {
  const Picture p = pic("@d06-");
  EXPECT_EQ(p.format_date(make_date(2024, 2, 29)), "29-02-2024");
  EXPECT_EQ(p.format_date(4), "01-01-1801");
  EXPECT_EQ(p.format_date(make_date(9999, 12, 31)), "31-12-9999");
  EXPECT_EQ(p.format_date(-1), "##########");
  EXPECT_EQ(p.parse_date("29-2-2024", 2026), make_date(2024, 2, 29));
  EXPECT_EQ(p.parse_date("29-2-2000", 2026), make_date(2000, 2, 29));
  for (const char* typed : {"29-2-2025", "29-2-1900", "31-02-2026", "31-4-2026", "0-1-2026",
                            "32-1-2026", "5-13-2026", "5-0-2026", "31-12-1800", "1-1-10000"}) {
    EXPECT_FALSE(p.parse_date(typed, 2026)) << typed;
  }
}

TEST(Picture, ReadsTypedDates) {
  const Picture p = pic("@d6-");
  const DateNum march5 = make_date(2026, 3, 5);
  for (const char* typed : {"5-3-2026", "05-03-2026", "5/3/2026", "5.3.2026", "5 3 2026", "05032026",
                            "050326", "5-3-26", "5 maart 2026", "5 MAART 2026", "5 mrt 2026",
                            "5-mrt-26", "5 maa 2026", "donderdag 5 maart 2026", " 5-03-2026 "}) {
    EXPECT_EQ(p.parse_date(typed, 2026), march5) << typed;
  }
  EXPECT_EQ(p.parse_date("", 2026), 0);
  for (const char* typed : {"abc", "5-3", "5", "5-3-2026-1", "5 ma 2026", "5 maart 3 2026",
                            "5 maart april 2026", "5-3-226", "5032026", "5-3-2026000000000", "5-3-2026!", "123-3-2026"}) {
    EXPECT_FALSE(p.parse_date(typed, 2026)) << typed;
  }
  // The picture's order decides which number is the day.
  EXPECT_EQ(pic("@d2").parse_date("3/5/2026", 2026), march5);
  EXPECT_EQ(pic("@d10-").parse_date("2026-3-5", 2026), march5);
  EXPECT_EQ(pic("@d12").parse_date("20260305", 2026), march5);
  EXPECT_EQ(pic("@d3").parse_date("maart 5, 2026", 2026), march5);
  EXPECT_FALSE(pic("@n_8").parse_date("5-3-2026", 2026));
}

TEST(Picture, TwoDigitYearsLandInAWindowAroundThisYear) {
  const Picture standard = pic("@d6-");
  EXPECT_EQ(year_of(*standard.parse_date("1-1-46", 2026)), 1946);  // 80 years back
  EXPECT_EQ(year_of(*standard.parse_date("1-1-45", 2026)), 2045);  // 19 years ahead
  EXPECT_EQ(year_of(*standard.parse_date("1-1-00", 2026)), 2000);
  EXPECT_EQ(year_of(*standard.parse_date("1-1-99", 2026)), 1999);
  EXPECT_EQ(year_of(*standard.parse_date("1-1-26", 2080)), 2026);
  const Picture ahead = pic("@d6->10");  // the window ends 10 years ahead
  EXPECT_EQ(year_of(*ahead.parse_date("1-1-36", 2026)), 2036);
  EXPECT_EQ(year_of(*ahead.parse_date("1-1-37", 2026)), 1937);
  const Picture back = pic("@d6-<20b");  // the window starts 20 years back
  EXPECT_EQ(year_of(*back.parse_date("1-1-06", 2026)), 2006);
  EXPECT_EQ(year_of(*back.parse_date("1-1-05", 2026)), 2105);
  EXPECT_TRUE(back.blank_when_zero());
  // Without a year given, this year's window.
  EXPECT_EQ(standard.parse_date("5-3-2026"), make_date(2026, 3, 5));
}

TEST(Picture, EveryTimeLayout) {
  const TimeNum morning = make_time(9, 5, 30), evening = make_time(21, 5, 30);
  const struct {
    const char* picture;
    int width;
    const char* morning;
    const char* evening;
    bool seconds;
  } cases[] = {
      {"@t1", 5, " 9:05", "21:05", false},          {"@t2", 4, "0905", "2105", false},
      {"@t3", 7, " 9:05AM", " 9:05PM", false},      {"@t4", 8, " 9:05:30", "21:05:30", true},
      {"@t5", 6, "090530", "210530", true},        {"@t6", 10, " 9:05:30AM", " 9:05:30PM", true},
      {"@t7", 5, "09:05", "21:05", false},          {"@t8", 8, "09:05:30", "21:05:30", true},
      {"@t01", 5, "09:05", "21:05", false},         {"@t1.", 5, " 9.05", "21.05", false},
      {"@t04_", 8, "09 05 30", "21 05 30", true},  {"@t7.", 5, "09:05", "21:05", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    const Picture p = pic(c.picture);
    EXPECT_EQ(p.width(), c.width);
    EXPECT_EQ(p.format_time(morning), c.morning);
    EXPECT_EQ(p.format_time(evening), c.evening);
    EXPECT_EQ(p.format_time(0), std::string(static_cast<std::size_t>(c.width), ' '));
    EXPECT_EQ(p.parse_time(c.evening), c.seconds ? evening : make_time(21, 5, 0));
  }
  EXPECT_EQ(pic("@t3").format_time(make_time(0, 0, 0)), "12:00AM");
  EXPECT_EQ(pic("@t3").format_time(make_time(12, 0, 0)), "12:00PM");
  EXPECT_EQ(pic("@t1").format_time(make_time(23, 59, 59, 99)), "23:59");  // hundredths are cut
  EXPECT_EQ(pic("@t1").format_time(-5), "#####");
}

TEST(Picture, ReadsTypedTimes) {
  const Picture p = pic("@t4");
  const struct {
    const char* typed;
    TimeNum time;
  } accepted[] = {
      {"9:05", make_time(9, 5, 0)},      {"09:05", make_time(9, 5, 0)},    {"0905", make_time(9, 5, 0)},
      {"905", make_time(9, 5, 0)},       {"9:05:30", make_time(9, 5, 30)}, {"090530", make_time(9, 5, 30)},
      {"9.05", make_time(9, 5, 0)},      {"9", make_time(9, 0, 0)},        {"9:05 pm", make_time(21, 5, 0)},
      {"12:00AM", make_time(0, 0, 0)},   {"12:30pm", make_time(12, 30, 0)}, {"0:00", make_time(0, 0, 0)},
      {"23:59:59", make_time(23, 59, 59)}, {"", 0},
  };
  for (const auto& c : accepted) EXPECT_EQ(p.parse_time(c.typed), c.time) << c.typed;
  for (const char* typed : {"24:00", "9:60", "9:05:60", "13pm", "0am", "abc", "9h05", "1234567",
                            "9:05:30:10", "123:00"}) {
    EXPECT_FALSE(p.parse_time(typed)) << typed;
  }
  EXPECT_NE(*p.parse_time("0:00"), 0);  // midnight is a time, not "no time"
}

TEST(Picture, StringsCountCharactersNotBytes) {
  const Picture p = pic("@s5");
  EXPECT_EQ(p.format_text("Coöperatie"), "Coöpe");
  EXPECT_EQ(p.format_text("€ 12,50"), "€ 12,");
  EXPECT_EQ(p.format_text("ab"), "ab");
  EXPECT_EQ(p.parse_text("abc   "), "abc");
  EXPECT_EQ(p.parse_text("  abcdefg"), "  abc");
  EXPECT_EQ(p.format(dec("12.50")), "12.5");
  EXPECT_FALSE(p.parse_number("12"));
}

TEST(Picture, PatternsFillFromTheRight) {
  const Picture order = pic("@P<<<<<<<#-##P");
  EXPECT_EQ(order.format(dec("1234501")), "   12345-01");
  EXPECT_EQ(order.format(dec("5")), "       0-05");
  EXPECT_EQ(order.format(dec("0")), "       0-00");
  EXPECT_EQ(order.format(dec("123456789012")), "###########");
  EXPECT_EQ(order.format(dec("-5")), "###########");
  EXPECT_EQ(pic("@P<<<<<<<#-##Pb").format(dec("0")), std::string(11, ' '));
  EXPECT_EQ(pic("@P###-###P").format(dec("12")), "000-012");
  EXPECT_EQ(pic("@p<#/##/##p").format(dec("10193")), " 1/01/93");

  EXPECT_EQ(order.parse_number("12345-1"), dec("1234501"));
  EXPECT_EQ(order.parse_number("1234501"), dec("1234501"));
  EXPECT_EQ(order.parse_number("   12345-01"), dec("1234501"));
  EXPECT_EQ(order.parse_number(""), dec("0"));
  for (const char* typed : {"12345-123", "1-2-3", "abc", "12345678901", "-"}) {
    EXPECT_FALSE(order.parse_number(typed)) << typed;
  }
  // A text through a pattern: the number it starts with (the digits of a postcode).
  EXPECT_EQ(pic("@P####P").format_text("1234AB"), "1234");
}

TEST(Picture, KeyInChecksEveryPosition) {
  const Picture postcode = pic("@K#### ^^K");
  EXPECT_EQ(postcode.parse_text("1234ab"), "1234 AB");
  EXPECT_EQ(postcode.parse_text("1234 AB"), "1234 AB");
  EXPECT_EQ(postcode.parse_text(" 1234 aB "), "1234 AB");
  EXPECT_EQ(postcode.parse_text(""), "");
  for (const char* typed : {"12345", "123AB", "AB1234", "1234 A", "1234 ABC", "1234 A1", "1234-AB"}) {
    EXPECT_FALSE(postcode.parse_text(typed)) << typed;
  }
  EXPECT_EQ(postcode.format_text("1234ab"), "1234 AB");
  EXPECT_EQ(postcode.format_text("B-1000"), "B-1000");  // kept as it is when it does not match
  EXPECT_EQ(postcode.format_text(""), std::string(7, ' '));
  EXPECT_EQ(pic("@K#### ^^Kb").format_text(""), "");

  EXPECT_EQ(pic("@K<<<# ^^KB").parse_text("123AB"), " 123 AB");
  EXPECT_EQ(pic("@K###|-##K").parse_text("123"), "123");
  EXPECT_EQ(pic("@K###|-##K").parse_text("12345"), "123-45");
  EXPECT_EQ(pic("@K\\###K").parse_text("12"), "#12");
  EXPECT_EQ(pic("@K@_?K").parse_text("aB€"), "ab€");
  EXPECT_FALSE(pic("@n_8").parse_text("1234"));
}

TEST(Picture, ValuesOfAnotherKindAreConverted) {
  EXPECT_EQ(pic("@d06-").format(dec("82529")), "12-12-2026");
  EXPECT_EQ(pic("@d06-").format_text("82529"), "12-12-2026");
  EXPECT_EQ(pic("@n_8").format_date(82529), "   82529");
  EXPECT_EQ(pic("@n_8").format_text("12 stuks"), "      12");
  EXPECT_EQ(pic("@n_8").format_text("geen getal"), "       0");
  EXPECT_EQ(pic("@t1").format(dec("3240001")), " 9:00");
  EXPECT_EQ(pic("@d6").format(dec("1000000000000000000000000000000")), "##########");
}

TEST(Picture, OneOffConversions) {
  EXPECT_EQ(format("@n-14`2", dec("1234.56")), "      1.234,56");
  EXPECT_EQ(format_date("@d17", make_date(2026, 3, 5)), "05-03-2026");
  EXPECT_EQ(format_time("@t7", make_time(9, 5, 0)), "09:05");
  EXPECT_EQ(format_text("@s3", "abcdef"), "abc");
  EXPECT_EQ(deformat_number("@n-14`2", "1.234,56"), dec("1234.56"));
  EXPECT_EQ(deformat_date("@d6-", "5-3-2026"), make_date(2026, 3, 5));
  EXPECT_EQ(deformat_time("@t1", "9:05"), make_time(9, 5, 0));
  EXPECT_EQ(deformat_text("@K#### ^^K", "1234ab"), "1234 AB");
  EXPECT_THROW(format("@x12", dec("1")), std::invalid_argument);
}

}  // namespace
}  // namespace rt
