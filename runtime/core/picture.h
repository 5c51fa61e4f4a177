#pragma once
// Display pictures: the formatting codes with which entry fields, list columns and report
// controls show a value and read back what the user typed. A picture is parsed once and then
// formats any number of values.
//
// Numbers  @n[~pre~][sign][fill]size[group][sep places][sign][~post~][b]
//          sign '-' before the size: leading minus; '-' after it: trailing minus; '(' or ')':
//          parentheses. Without a sign a negative value still shows a leading minus (a value
//          is never shown as something else), but typing a negative value is refused.
//          fill '0' leading zeros, '*' leading asterisks, '_' leading blanks; any fill drops
//          the default grouping. group '.' or '_' (blanks). sep '.' or '`' marks the decimal
//          places, 'v' an implied point that is not shown. Whatever marks the picture writes,
//          numbers show the Dutch way: a decimal comma and a point between thousands
//          ("1.234,56"); a value that only overflows through its points loses them. size is
//          the width of the whole text,
//          including signs, separators and the texts between tildes; the value is rounded
//          half away from zero to the places and right-aligned; a value that does not fit
//          shows as size '#' characters. 'b': blank when the rounded value is zero.
// Scientific @e<width><sep><n>[b]: n digits before the point, as many after as the width
//          leaves, and a three-digit exponent: @e12.1 shows 1967865 as " 1.9679e+006".
// Dates    @d[0]<1..18>[sep][<|>range][b]; sep '.', '-', '`' (comma), '_' (blank), default
//          '/'. 1 mm/dd/yy, 2 mm/dd/yyyy, 3 mmm dd, yyyy, 4 mmmmmmmmm dd, yyyy, 5 dd/mm/yy,
//          6 dd/mm/yyyy, 7 dd mmm yy, 8 dd mmm yyyy, 9 yy/mm/dd, 10 yyyy/mm/dd, 11 yymmdd,
//          12 yyyymmdd, 13 mm/yy, 14 mm/yyyy, 15 yy/mm, 16 yyyy/mm, 17 the Dutch short date
//          dd-mm-yyyy, 18 the Dutch long date ("donderdag 5 maart 2026"). Without the '0'
//          the leading zero of the first day or month becomes a blank (" 5-03-2026" for
//          @d6-, "05-03-2026" for @d06-), and the day after a month name has none. Month
//          names are Dutch. Date 0 shows blank.
//          A two-digit year typed in lands in a window of 100 years: by default from 80
//          years before this year to 19 after it; '<' r puts the window from r years back,
//          '>' r ends it r years ahead.
// Times    @t[0]<1..8>[sep][b]; 1 hh:mm, 2 hhmm, 3 hh:mmXM, 4 hh:mm:ss, 5 hhmmss,
//          6 hh:mm:ssXM, 7 hh:mm and 8 hh:mm:ss (the Dutch 24-hour times, always with
//          leading zeros); sep and the leading zero as for dates. Time 0 shows blank.
// Strings  @s<n>: the text cut to n characters (not bytes); no padding.
// Patterns @p...p / @P...P: a whole number through '#' (a digit) and '<' (a digit, blank
//          while the number has only had zeros), other characters shown as they stand.
// Key-in   @k...k / @K...K: typed text checked position by position: '#' digit, '<' digit or
//          blank when leading, '@' letter, '^' capital (typed small letters become capitals),
//          '_' small letter, '?' any character, '|' the text may stop here, '\' the next
//          character is shown as it stands; other characters are shown and inserted when not
//          typed ("1234ab" in @K#### ^^K becomes "1234 AB").
//
// Marks: what a number shows between thousands and before its decimals. Windows, reports and
// spreadsheets show them the Dutch way; a message for another program (a web-service payload)
// takes the point mode: a decimal point and a comma between thousands ("1,234.56", "1234.56"
// for "n_8.2"), read back the same way.
//
// The letter after '@' may be either case; the '@' itself may be left out ("n_8b"). Pictures
// of numbers, dates, times and patterns give text of exactly width() characters (blank: all
// spaces); strings and key-in texts are not padded.

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Picture {
public:
  enum class Kind : std::uint8_t { Number, Scientific, Date, Time, String, Pattern, KeyIn };
  enum class Marks : std::uint8_t { Dutch, Point };

  // nullopt when the text is not a picture.
  static std::optional<Picture> parse(std::string_view text, Marks marks = Marks::Dutch);

  Kind kind() const { return kind_; }
  // The picture as written, with the '@' and without trailing blanks.
  const std::string& text() const { return text_; }
  // Characters of formatted text (the largest for dates with month or day names).
  int width() const { return width_; }
  // Numbers: places after the separator; scientific: digits after the point.
  int decimals() const { return places_; }
  bool decimal_comma() const { return decimal_ == ','; }
  bool blank_when_zero() const { return blank_; }
  // Whether a negative value may be typed in.
  bool allows_negative() const;

  // Every picture shows every kind of value, converted as the runtime converts: a number
  // through a date picture is a day number, a text through a number picture the number it
  // starts with (0 when none).
  std::string format(const Decimal& value) const;
  std::string format_date(DateNum date) const;
  std::string format_time(TimeNum time) const;
  std::string format_text(std::string_view value) const;
  // The same into `out`, reusing its storage where the picture only cuts the text.
  void format_text_into(std::string& out, std::string_view value) const;

  // Reading typed text back. Blank input is 0 (no date, no time, empty text). nullopt for
  // input that the picture cannot take, and for a picture of another kind: parse_number for
  // numbers, scientific and pattern pictures, parse_date for dates, parse_time for times,
  // parse_text for strings and key-in pictures.
  // Numbers: "1.234,56", "1234,56", "-12", "12-", "(12)", with or without the texts between
  // the tildes; a '.' or ',' counts as the group separator only where it stands before
  // groups of three digits, otherwise as the decimal mark. Rounded to the places; refused
  // when the result would not fit the width.
  std::optional<Decimal> parse_number(std::string_view input) const;
  // Day, month and year in the picture's order, with any of "/-. ," between them or as
  // digits only ("05032026", "050326"); a Dutch month name or abbreviation in place of the
  // month ("5 maart 2026"). Refuses days that the calendar does not have.
  std::optional<DateNum> parse_date(std::string_view input) const;
  // As above with the year that places two-digit years, instead of today's.
  std::optional<DateNum> parse_date(std::string_view input, int this_year) const;
  // "9:05", "0905", "9:05:30", "905", "9", optionally followed by AM or PM.
  std::optional<TimeNum> parse_time(std::string_view input) const;
  std::optional<std::string> parse_text(std::string_view input) const;

private:
  enum class Sign : std::uint8_t { None, Leading, Trailing, Parentheses };
  enum class Fill : std::uint8_t { Blank, Zero, Asterisk };
  // One position of a pattern or key-in picture: a kind character ('#', '<', '@', '^', '_',
  // '?', '|') or 'L' for a literal of `len` UTF-8 bytes.
  struct Slot {
    char kind = 'L';
    std::uint8_t len = 0;
    char bytes[4] = {};
  };

  Picture() = default;
  static bool parse_number_picture(std::string_view body, Picture& p);
  static bool parse_scientific_picture(std::string_view body, Picture& p);
  static bool parse_date_picture(std::string_view body, Picture& p);
  static bool parse_time_picture(std::string_view body, Picture& p);
  static bool parse_slots(std::string_view body, char letter, Picture& p);

  std::string blank() const;
  std::string overflow() const;
  std::string format_number(const Decimal& value) const;
  std::string format_scientific(const Decimal& value) const;
  std::string format_pattern(const Decimal& value) const;
  std::string format_keyin(std::string_view value) const;
  std::optional<Decimal> parse_plain_number(std::string_view input) const;
  std::optional<Decimal> parse_scientific(std::string_view input) const;
  std::optional<Decimal> parse_pattern(std::string_view input) const;
  std::optional<std::string> parse_keyin(std::string_view input) const;

  std::string text_;
  std::string prefix_, suffix_;  // numbers: the texts between tildes
  std::vector<Slot> slots_;      // patterns and key-in pictures
  Kind kind_ = Kind::Number;
  Sign sign_ = Sign::None;
  Fill fill_ = Fill::Blank;
  bool blank_ = false;
  bool implied_point_ = false;  // 'v'
  bool zero_fill_ = false;      // dates and times: the '0'
  char group_ = 0;              // '.', ' ' or 0
  char decimal_ = 0;            // ',' or 0
  char separator_ = 0;          // dates and times; 0 for the layout's own
  int width_ = 0;
  int places_ = 0;
  int int_digits_ = 0;    // scientific: digits before the point
  int affix_chars_ = 0;   // characters of prefix_ and suffix_
  int layout_ = 0;        // date 1..18, time 1..8
  int window_start_ = -80;  // first year of the two-digit year window, from this year
};

// One-off conversions; they throw std::invalid_argument for a text that is no picture.
std::string format(std::string_view picture, const Decimal& value);
// A number in the point mode, as web-service payloads write it.
std::string format_point(std::string_view picture, const Decimal& value);
std::string format_date(std::string_view picture, DateNum date);
std::string format_time(std::string_view picture, TimeNum time);
std::string format_text(std::string_view picture, std::string_view value);
std::optional<Decimal> deformat_number(std::string_view picture, std::string_view input);
std::optional<DateNum> deformat_date(std::string_view picture, std::string_view input);
std::optional<TimeNum> deformat_time(std::string_view picture, std::string_view input);
std::optional<std::string> deformat_text(std::string_view picture, std::string_view input);

}  // namespace rt
