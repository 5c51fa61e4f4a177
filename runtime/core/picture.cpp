/*
 * Turns numbers, dates, times and text into display text laid out by a picture, and reads typed
 * text back by the same picture. Picture::parse picks the kind from the first letter and fills in
 * width, marks, sign, layout or slots, which formatting and reading then consult. Numbers are
 * rounded as decimal digits, not as binary fractions. A number, date or time that does not fit
 * comes out as a row of '#', and typed text that is refused as nullopt. The free functions at the
 * end parse their picture at each call.
 */
#include "runtime/core/picture.h"
#include "runtime/core/fault.h"

#include "runtime/core/text.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace rt {
namespace {

__extension__ using Uint128 = unsigned __int128;

// Lower case, as parse_date lowers a typed word before it looks here. No name is longer than nine
// letters, the room layout_width allows for 'A' and 'w'.
constexpr std::string_view month_names[12] = {"januari", "februari", "maart",     "april",
                                              "mei",     "juni",     "juli",      "augustus",
                                              "september", "oktober", "november", "december"};
constexpr std::string_view month_abbreviations[12] = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                                      "jul", "aug", "sep", "okt", "nov", "dec"};
constexpr std::string_view weekday_names[7] = {"zondag",    "maandag", "dinsdag", "woensdag",
                                               "donderdag", "vrijdag", "zaterdag"};
constexpr std::string_view weekday_abbreviations[7] = {"zo", "ma", "di", "wo", "do", "vr", "za"};

// Date layouts, one character per element:
//   d day, two digits (the first element of a layout: a blank for the leading zero)
//   e day without leading zero       m month, two digits (first: as d)
//   y year, two digits               Y year, four digits
//   a month abbreviation             A month name            w weekday name
//   / the picture's separator, '/' when none; _ the picture's separator, ' ' when none
// Fixed layouts are the locale's: they ignore the picture's zero and separator.
struct Layout {
  std::string_view form;
  bool fixed = false;
};
// The index is the layout number of the picture. Entry 0 only fills the place, since
// parse_date_picture accepts 1 to 18; a layout added here needs that limit raised too.
constexpr std::array<Layout, 19> date_layouts = {{
    {""},       {"m/d/y"},  {"m/d/Y"},  {"a e, Y"}, {"A e, Y"}, {"d/m/y"},      {"d/m/Y"},
    {"d_a_y"},  {"d_a_Y"},  {"y/m/d"},  {"Y/m/d"},  {"ymd"},    {"Ymd"},        {"m/y"},
    {"m/Y"},    {"y/m"},    {"Y/m"},    {"d-m-Y", true},        {"w e A Y", true},
}};
// Time layouts: h hours (first element: blank for the leading zero), H hours with leading
// zero, M minutes, S seconds, X AM or PM (hours counted 1 to 12), : the picture's separator.
constexpr std::array<Layout, 9> time_layouts = {{
    {""}, {"h:M"}, {"HM"}, {"h:MX"}, {"h:M:S"}, {"HMS"}, {"h:M:SX"}, {"H:M", true}, {"H:M:S", true},
}};

// These four know ASCII alone and ignore the locale, so a byte of a longer UTF-8 character is
// neither digit nor letter.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Bytes of the UTF-8 character that starts at s[i] (1 for a stray byte).
std::size_t char_bytes(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t n = 1;
  if (lead >= 0xF0 && lead <= 0xF7) n = 4;
  else if (lead >= 0xE0) n = 3;
  else if (lead >= 0xC0) n = 2;
  // A character cut off by the end of the text counts as a stray byte, so a caller that copies n
  // bytes stays inside the text.
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// Reads a run of at most 4 digits (enough for every count in a picture but the sizes).
bool read_small(std::string_view s, std::size_t& i, int& out) {
  // "12345" gives 1234 and leaves i at the 5; a caller that then expects the end or a mark refuses
  // the picture, and out cannot overflow.
  const std::size_t start = i;
  int v = 0;
  while (i < s.size() && is_digit(s[i]) && i - start < 4) v = v * 10 + (s[i++] - '0');
  out = v;
  return i > start;
}

// Digits of a magnitude with a number of them after the point, as held while formatting and
// reading: at most 31 significant digits, 30 places and a carry, with room to spare (a longer
// number is cut at the buffer's end, never written past it).
struct Digits {
  std::array<char, 96> d{};
  int n = 0;
  void push(char c) {
    if (n < static_cast<int>(d.size())) d[static_cast<std::size_t>(n++)] = c;
  }
  // Holds only for digits without leading zeros, which round_digits sees to: it writes zero as a
  // single '0'.
  bool is_zero() const { return n == 1 && d[0] == '0'; }
};

// `digits` (no sign, scale of them after the point) rounded half away from zero to `places`
// and written as the digits of value * 10^places, without leading zeros (at least "0").
// The caller keeps digits + places within the buffer.
void round_digits(std::string_view digits, int scale, int places, Digits& out) {
  // With digits "12355", scale 3 and places 1 (12.355), keep is 3 and the digit at index 3 is '5',
  // so "123" is rounded up to "124", that is 12.4.
  out.n = 0;
  const int n = static_cast<int>(digits.size());
  bool up = false;
  int keep = n;
  if (scale > places) {
    // keep is 0 for 0.7 rounded to whole (digits "7", scale 1) and the 7 still rounds up; it is
    // negative when the first dropped place lies in front of the digits, as for 0.005 at one
    // place, and then nothing rounds.
    keep = n - (scale - places);
    up = keep >= 0 && keep < n && digits[static_cast<std::size_t>(keep)] >= '5';
  }
  for (int i = 0; i < keep; ++i) {
    const char c = digits[static_cast<std::size_t>(i)];
    if (out.n == 0 && c == '0') continue;
    out.push(c);
  }
  if (up) {
    int i = out.n - 1;
    while (i >= 0 && out.d[static_cast<std::size_t>(i)] == '9') out.d[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++out.d[static_cast<std::size_t>(i)];
    } else if (out.n == 0) {
      // Nothing but zeros was kept: the carry itself is the first digit.
      out.push('1');
    } else {  // 999 became 000: 1000
      out.d[0] = '1';
      out.push('0');
    }
  }
  // Missing places are added as zeros: 5 at two places becomes "500". Zero is left without them
  // and becomes "0" below, which is_zero relies on.
  if (out.n > 0)
    for (int i = scale; i < places; ++i) out.push('0');
  if (out.n == 0) out.push('0');
}

// The sign is lost here; callers take it from the value and drop it when the rounded digits are
// zero.
void rounded_magnitude(const Decimal& v, int places, Digits& out) {
  std::array<char, 48> buf;
  round_digits(v.magnitude_digits(buf), v.scale(), places, out);
}

// The value of `digits` / 10^places, or nullopt when it needs more than the digits a Decimal
// carries (trailing zeros after the point do not count). `digits` holds no leading zeros (but
// may be "0").
std::optional<Decimal> to_decimal(bool negative, const Digits& digits, int places) {
  int n = digits.n;
  while (n > Decimal::max_digits && places > 0 && digits.d[static_cast<std::size_t>(n - 1)] == '0') --n, --places;
  // The loop above shortens digits and places together, so the value stays the same; only zeros
  // after the point may go. Past this check m has at most max_digits digits to gather.
  if (n > Decimal::max_digits || places > Decimal::max_scale) return std::nullopt;
  Int128 m = 0;
  for (int i = 0; i < n; ++i) m = m * 10 + (digits.d[static_cast<std::size_t>(i)] - '0');
  return Decimal::from_scaled(negative ? -m : m, places);
}

// The number a text stands for where a number is needed: the text itself when it is a plain
// number, else the number it starts with ("1234AB" is 1234), else 0.
Decimal number_of_text(std::string_view text) {
  const std::string_view s = trim(text);
  if (auto whole = Decimal::parse(s)) return *whole;
  // Collects a sign, digits and one mark with digits after it: "12,x" stops before the comma and
  // gives 12, and a text without digits gives 0.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const std::size_t digits_start = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (i < s.size() && (s[i] == '.' || s[i] == ',') && i + 1 < s.size() && is_digit(s[i + 1])) {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  if (i == digits_start) return Decimal();
  return Decimal::parse(s.substr(0, i)).value_or(Decimal());
}

std::string plain_number_text(const Decimal& v) { return v.normalized().to_string(); }

// A day or time number held in a Decimal; nullopt when out of range.
std::optional<std::int32_t> to_int32(const Decimal& v) {
  // Ten digits before the point fit a long long, so to_int() is called for such a value alone; the
  // next test narrows it to 32 bits.
  if (v.integer_digits() > 10) return std::nullopt;
  const long long n = v.to_int();
  if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(n);
}

// With lead ' ' the 7 becomes " 7", with '0' "07". Meant for 0 to 99: a hundreds digit is dropped.
void append_two(std::string& out, int v, char lead) {
  out += v < 10 ? lead : static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

// Counts the widest case for a varying element: "w e A Y" is 9+1+2+1+9+1+4 = 27. format_date pads
// shorter text to this width.
int layout_width(std::string_view form) {
  int w = 0;
  for (const char c : form) {
    switch (c) {
      case 'd': case 'e': case 'm': case 'y': case 'h': case 'H': case 'M': case 'S': case 'X':
        w += 2;
        break;
      case 'Y': w += 4; break;
      case 'a': w += 3; break;
      case 'A': case 'w': w += 9; break;
      default: w += 1;
    }
  }
  return w;
}

char separator_char(char picture_char) {
  switch (picture_char) {
    case '`': return ',';
    case '_': return ' ';
    default: return picture_char;  // '.', '-'
  }
}

// Month of a typed word: the abbreviation, or at least three letters of the name.
int month_of_word(std::string_view word) {
  // The word must be lower case. "mrt" is no beginning of "maart", so the abbreviation is tested
  // by itself; "ma" matches neither, being Monday in is_weekday_word.
  for (int m = 0; m < 12; ++m) {
    if (word == month_abbreviations[m]) return m + 1;
    if (word.size() >= 3 && month_names[m].starts_with(word)) return m + 1;
  }
  return 0;
}

bool is_weekday_word(std::string_view word) {
  for (int d = 0; d < 7; ++d)
    if (word == weekday_names[d] || word == weekday_abbreviations[d]) return true;
  return false;
}

// "a.b.c" style grouping: every `group` in the integer part stands before exactly three
// digits, and the first group has one to three digits.
bool valid_grouping(std::string_view integer_part, char group) {
  // "1.234.567" passes; "12.5" fails on its last group of one digit and "1234.567" on its first of
  // four.
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const std::size_t end = integer_part.find(group, start);
    const std::size_t len = (end == std::string_view::npos ? integer_part.size() : end) - start;
    if (first ? (len < 1 || len > 3) : len != 3) return false;
    if (end == std::string_view::npos) return true;
    first = false;
    start = end + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Reading a picture

std::optional<Picture> Picture::parse(std::string_view text, Marks marks) {
  std::string_view t = trim(text);
  if (!t.empty() && t.front() == '@') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  Picture p;
  p.text_ = "@";
  p.text_ += t;
  const char letter = t.front();
  const std::string_view body = t.substr(1);
  bool ok = false;
  switch (to_lower(letter)) {
    case 'n': p.kind_ = Kind::Number; ok = parse_number_picture(body, p); break;
    case 'e': p.kind_ = Kind::Scientific; ok = parse_scientific_picture(body, p); break;
    case 'd': p.kind_ = Kind::Date; ok = parse_date_picture(body, p); break;
    case 't': p.kind_ = Kind::Time; ok = parse_time_picture(body, p); break;
    case 's': {
      p.kind_ = Kind::String;
      std::size_t i = 0;
      // A width after 's' is required, above zero and at most four digits: anything left over
      // fails the i == body.size() test.
      ok = read_small(body, i, p.width_) && i == body.size() && p.width_ > 0;
      break;
    }
    case 'p': p.kind_ = Kind::Pattern; ok = parse_slots(body, letter, p); break;
    case 'k': p.kind_ = Kind::KeyIn; ok = parse_slots(body, letter, p); break;
    default: break;
  }
  if (!ok) return std::nullopt;
  // parse_number_picture sets the Dutch marks, so the swap waits until it is done: 1234.56 then
  // shows as "1,234.56" in place of "1.234,56". A blank as group mark stays.
  if (marks == Marks::Point && (p.kind_ == Kind::Number || p.kind_ == Kind::Scientific)) {
    if (p.decimal_ == ',') p.decimal_ = '.';
    if (p.group_ == '.') p.group_ = ',';
  }
  return p;
}

// Takes the parts in fixed order: prefix, sign, fill, size, group mark, decimals, closing sign,
// suffix and 'b'. "n-10.2" thus means a leading minus, width 10 and 2 places, and -1234.5 is shown
// as " -1.234,50".
bool Picture::parse_number_picture(std::string_view b, Picture& p) {
  std::size_t i = 0;
  const auto read_affix = [&](std::string& out) {
    if (i < b.size() && b[i] == '$') {
      while (i < b.size() && b[i] == '$') out += b[i++];
    } else if (i < b.size() && b[i] == '~') {
      const std::size_t end = b.find('~', i + 1);
      if (end == std::string_view::npos) return false;
      out.assign(b.substr(i + 1, end - i - 1));
      i = end + 1;
    }
    return true;
  };
  if (!read_affix(p.prefix_)) return false;
  if (i < b.size() && b[i] == '-') p.sign_ = Sign::Leading, ++i;
  else if (i < b.size() && b[i] == '(') p.sign_ = Sign::Parentheses, ++i;

  bool has_fill = false;
  // Runs before the size, so the first 0 of "n010" is the fill and the width is 10. A zero wins
  // over '*' whatever their order, and '_' leaves the fill as it is but still counts as has_fill.
  while (i < b.size() && (b[i] == '0' || b[i] == '_' || b[i] == '*')) {
    if (b[i] == '0') p.fill_ = Fill::Zero;
    else if (b[i] == '*' && p.fill_ == Fill::Blank) p.fill_ = Fill::Asterisk;
    has_fill = true;
    ++i;
  }
  const std::size_t size_start = i;
  int size = 0;
  while (i < b.size() && is_digit(b[i])) {
    size = size * 10 + (b[i++] - '0');
    // Tested inside the loop, before a long run of digits could overflow size.
    if (size > 255) return false;
  }
  if (i == size_start || size == 0) return false;
  p.width_ = size;

  // A point directly before digits is the decimal point; elsewhere it groups.
  bool explicit_group = false;
  if (i < b.size() && b[i] == '.' && !(i + 1 < b.size() && is_digit(b[i + 1]))) {
    p.group_ = '.', explicit_group = true, ++i;
  } else if (i < b.size() && b[i] == '_') {
    p.group_ = ' ', explicit_group = true, ++i;
  }
  char separator = 0;
  if (i < b.size() && (b[i] == '.' || b[i] == '`' || b[i] == 'v')) {
    separator = b[i++];
    while (i < b.size() && is_digit(b[i])) {
      p.places_ = p.places_ * 10 + (b[i++] - '0');
      if (p.places_ > Decimal::max_scale) return false;
    }
  }
  // The program speaks Dutch whatever the picture's own marks: a decimal comma and a point
  // between thousands, so "1.234,56" reads the same in every window and report.
  p.decimal_ = (separator == '.' || separator == '`') ? ',' : 0;
  // With 'v' decimal_ stays 0 and format_number writes the places without a mark: 12.34 in "n6v2"
  // ends in "1234".
  p.implied_point_ = separator == 'v';
  // "n10.2" groups by default with a point and "n010.2" does not, because a fill was given.
  if (!explicit_group) p.group_ = has_fill ? 0 : '.';

  if (i < b.size() && b[i] == '-') {
    if (p.sign_ == Sign::None) p.sign_ = Sign::Trailing;
    ++i;
  } else if (i < b.size() && b[i] == ')') {
    p.sign_ = Sign::Parentheses;
    ++i;
  }
  if (!read_affix(p.suffix_)) return false;
  if (i < b.size() && (b[i] == 'b' || b[i] == 'B')) p.blank_ = true, ++i;
  // Affixes count in characters, as width_ does: a "€" is three bytes but one position.
  p.affix_chars_ = static_cast<int>(char_count(p.prefix_) + char_count(p.suffix_));
  return i == b.size();
}

bool Picture::parse_scientific_picture(std::string_view b, Picture& p) {
  std::size_t i = 0;
  int width = 0;
  if (!read_small(b, i, width)) return false;
  if (i >= b.size() || (b[i] != '.' && b[i] != '`' && b[i] != '_')) return false;
  p.decimal_ = separator_char(b[i]);
  ++i;
  if (!read_small(b, i, p.int_digits_)) return false;
  if (i < b.size() && (b[i] == 'b' || b[i] == 'B')) p.blank_ = true, ++i;
  // A sign position, the point and "e+000" besides the digits.
  p.width_ = width;
  // "e9.1" has one digit before the point, so 9 - 1 - 7 = 1 after it: sign, digit, point, digit
  // and "e+000" fill the nine.
  p.places_ = width - p.int_digits_ - 7;
  return i == b.size() && p.places_ >= 0 && p.int_digits_ + p.places_ >= 1 &&
         p.int_digits_ + p.places_ <= Decimal::max_digits;
}

bool Picture::parse_date_picture(std::string_view b, Picture& p) {
  std::size_t i = 0;
  // A zero is the flag only with a digit behind it: "d06" is layout 6 with zeros, while "d0" is
  // read as layout 0 and refused below.
  if (i < b.size() && b[i] == '0' && i + 1 < b.size() && is_digit(b[i + 1])) p.zero_fill_ = true, ++i;
  if (!read_small(b, i, p.layout_) || p.layout_ < 1 || p.layout_ > 18) return false;
  if (i < b.size() && (b[i] == '.' || b[i] == '`' || b[i] == '-' || b[i] == '_'))
    p.separator_ = separator_char(b[i++]);
  if (i < b.size() && (b[i] == '<' || b[i] == '>')) {
    const char direction = b[i++];
    int range = 0;
    if (!read_small(b, i, range) || range > 99) return false;
    // Offset from the current year to the first of the hundred years a two-digit year can mean. In
    // 2024 "<80" starts at 2024 - 80 = 1944, and ">20" at 2024 + 20 - 99 = 1945 and so ends in
    // 2044.
    p.window_start_ = direction == '<' ? -range : range - 99;
  }
  if (i < b.size() && (b[i] == 'b' || b[i] == 'B')) p.blank_ = true, ++i;
  p.width_ = layout_width(date_layouts[static_cast<std::size_t>(p.layout_)].form);
  return i == b.size();
}

bool Picture::parse_time_picture(std::string_view b, Picture& p) {
  std::size_t i = 0;
  if (i < b.size() && b[i] == '0' && i + 1 < b.size() && is_digit(b[i + 1])) p.zero_fill_ = true, ++i;
  // Keeps layout_ within time_layouts, which format_time indexes without a check.
  if (!read_small(b, i, p.layout_) || p.layout_ < 1 || p.layout_ > 8) return false;
  if (i < b.size() && (b[i] == '.' || b[i] == '`' || b[i] == '-' || b[i] == '_'))
    p.separator_ = separator_char(b[i++]);
  if (i < b.size() && (b[i] == 'b' || b[i] == 'B')) p.blank_ = true, ++i;
  p.width_ = layout_width(time_layouts[static_cast<std::size_t>(p.layout_)].form);
  return i == b.size();
}

// The pattern runs to the next occurrence of the picture's letter in the same case.
bool Picture::parse_slots(std::string_view b, char letter, Picture& p) {
  const bool keyin = p.kind_ == Kind::KeyIn;
  std::size_t i = 0;
  bool closed = false;
  while (i < b.size()) {
    if (b[i] == letter) {
      closed = true;
      ++i;
      break;
    }
    Slot slot;
    bool literal = true;
    // In a key-in picture a backslash makes the next character a literal, also a slot character or
    // the closing letter, since the test for that letter has by then been passed.
    if (keyin && b[i] == '\\' && i + 1 < b.size()) {
      ++i;
    } else if (b[i] == '#' || b[i] == '<' ||
               (keyin && (b[i] == '@' || b[i] == '^' || b[i] == '_' || b[i] == '?' || b[i] == '|'))) {
      slot.kind = b[i++];
      literal = false;
    }
    if (literal) {
      // A literal is stored as one whole UTF-8 character, so the slot is one position wide however
      // many bytes it has.
      const std::size_t n = char_bytes(b, i);
      slot.len = static_cast<std::uint8_t>(n);
      std::copy_n(b.data() + i, n, slot.bytes);
      i += n;
    }
    // '|' marks where typing may stop and takes no position of its own.
    if (slot.kind != '|') ++p.width_;
    p.slots_.push_back(slot);
  }
  if (!closed) return false;
  if (i < b.size() && (b[i] == 'b' || b[i] == 'B')) p.blank_ = true, ++i;
  if (i != b.size() || p.width_ == 0) return false;
  if (!keyin) {
    // Only digits fill a pattern; a number of more digits than a Decimal holds cannot come.
    const auto digits = std::count_if(p.slots_.begin(), p.slots_.end(),
                                      [](const Slot& s) { return s.kind != 'L'; });
    return digits > 0 && digits <= Decimal::max_digits;
  }
  return true;
}

// parse_plain_number asks this before it takes a minus or parentheses; format_number shows a minus
// even where it is false.
bool Picture::allows_negative() const {
  return (kind_ == Kind::Number && sign_ != Sign::None) || kind_ == Kind::Scientific;
}

// ---------------------------------------------------------------------------------------
// Formatting

std::string Picture::blank() const {
  // String and key-in pictures have no fixed blank text; the others give blanks over the full
  // width, so that columns stay aligned.
  if (kind_ == Kind::String || kind_ == Kind::KeyIn) return {};
  return std::string(static_cast<std::size_t>(width_), ' ');
}

std::string Picture::overflow() const { return std::string(static_cast<std::size_t>(width_), '#'); }

std::string Picture::format(const Decimal& value) const {
  switch (kind_) {
    case Kind::Number: return format_number(value);
    case Kind::Scientific: return format_scientific(value);
    case Kind::Pattern: return format_pattern(value);
    case Kind::Date:
    case Kind::Time: {
      const auto v = to_int32(value);
      if (!v) return overflow();
      return kind_ == Kind::Date ? format_date(*v) : format_time(*v);
    }
    case Kind::String:
    case Kind::KeyIn: return format_text(plain_number_text(value));
  }
  return {};
}

std::string Picture::format_number(const Decimal& value) const {
  Digits digits;
  rounded_magnitude(value, places_, digits);
  const bool zero = digits.is_zero();
  if (zero && blank_) return blank();
  // Decided after rounding, so -0.004 at two places shows as zero without a sign.
  const bool negative = !zero && value.sign() < 0;

  // The digits with their group and decimal separators.
  std::array<char, 160> body;
  int len = 0;
  // 0.05 at two places has the digits "5": int_len is 0, a '0' goes in front, one zero fills the
  // missing place and the 5 follows, giving "0,05".
  const int int_len = std::max(digits.n - places_, 0);
  if (int_len == 0) body[static_cast<std::size_t>(len++)] = '0';
  for (int i = 0; i < int_len; ++i) {
    // A mark goes in front of a digit when the integer digits from there on are a multiple of
    // three: for 1234567 at i = 1 (six left) and i = 4 (three left).
    if (group_ && i > 0 && (int_len - i) % 3 == 0) body[static_cast<std::size_t>(len++)] = group_;
    body[static_cast<std::size_t>(len++)] = digits.d[static_cast<std::size_t>(i)];
  }
  if (places_ > 0) {
    if (decimal_) body[static_cast<std::size_t>(len++)] = decimal_;
    for (int i = digits.n - int_len; i < places_; ++i) body[static_cast<std::size_t>(len++)] = '0';
    for (int i = int_len; i < digits.n; ++i) body[static_cast<std::size_t>(len++)] = digits.d[static_cast<std::size_t>(i)];
  }

  char lead = 0, trail = 0;
  switch (sign_) {
    case Sign::None:
    case Sign::Leading: lead = negative ? '-' : 0; break;
    // A positive value keeps a blank where the '-' would be, so that the digits of a column stay
    // under each other.
    case Sign::Trailing: trail = negative ? '-' : ' '; break;
    case Sign::Parentheses:
      lead = negative ? '(' : 0;
      trail = negative ? ')' : ' ';
      break;
  }
  int total = affix_chars_ + (lead ? 1 : 0) + len + (trail ? 1 : 0);
  if (total > width_ && group_) {
    // A number that only overflows through its thousands points is shown without them:
    // "12345" in a five-wide column says more than "#####".
    int kept = 0;
    // int_len + (int_len - 1) / 3 is the length of the integer part with its marks, 5 + 1 = 6 for
    // "12.345". Characters from there on are kept even if they equal group_, so the decimal mark
    // survives.
    for (int i = 0; i < len; ++i)
      if (body[static_cast<std::size_t>(i)] != group_ || i >= int_len + (int_len - 1) / 3)
        body[static_cast<std::size_t>(kept++)] = body[static_cast<std::size_t>(i)];
    total -= len - kept;
    len = kept;
  }
  if (total > width_) return overflow();
  const auto pad = static_cast<std::size_t>(width_ - total);

  std::string out;
  out.reserve(static_cast<std::size_t>(width_) + prefix_.size() + suffix_.size());
  // Blanks go before the prefix and sign, zeros or asterisks after them: -12 in width 6 is "
  // -12" or "-00012".
  if (fill_ == Fill::Blank) out.append(pad, ' ');
  out += prefix_;
  if (lead) out += lead;
  if (fill_ != Fill::Blank) out.append(pad, fill_ == Fill::Zero ? '0' : '*');
  out.append(body.data(), static_cast<std::size_t>(len));
  if (trail) out += trail;
  out += suffix_;
  return out;
}

std::string Picture::format_scientific(const Decimal& value) const {
  if (value.is_zero() && blank_) return blank();
  const int significant = int_digits_ + places_;
  std::array<char, 48> sig;
  sig.fill('0');
  int exponent = 0;
  if (!value.is_zero()) {
    std::array<char, 48> buf;
    const std::string_view d = value.magnitude_digits(buf);
    const int n = static_cast<int>(d.size());
    // 1234.5 has the digits "12345" and scale 1; with one digit before the point the exponent is 5
    // - 1 - 1 = 3, and at one place the text is " 1.2e+003".
    exponent = n - value.scale() - int_digits_;
    std::copy_n(d.data(), std::min(n, significant), sig.data());
    // The first digit left out decides, so halves go away from zero. A shorter number needs
    // nothing here: sig was filled with zeros.
    if (n > significant && d[static_cast<std::size_t>(significant)] >= '5') {
      int i = significant - 1;
      while (i >= 0 && sig[static_cast<std::size_t>(i)] == '9') sig[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        ++sig[static_cast<std::size_t>(i)];
      } else {  // 9.99 became 10.0: one place further
        // The loop has turned all the nines to zeros, so a 1 in front and a higher exponent are
        // enough; the number of digits does not change.
        sig[0] = '1';
        ++exponent;
      }
    }
  }
  if (exponent > 999 || exponent < -999) return overflow();
  std::string out;
  out.reserve(static_cast<std::size_t>(width_));
  out += value.sign() < 0 ? '-' : ' ';
  out.append(sig.data(), static_cast<std::size_t>(int_digits_));
  out += decimal_;
  out.append(sig.data() + int_digits_, static_cast<std::size_t>(places_));
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  const int e = exponent < 0 ? -exponent : exponent;
  out += static_cast<char>('0' + e / 100);
  append_two(out, e % 100, '0');
  return out;
}

std::string Picture::format_pattern(const Decimal& value) const {
  Digits digits;
  rounded_magnitude(value, 0, digits);
  if (digits.is_zero() && blank_) return blank();
  const auto positions = std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.kind != 'L'; });
  // A pattern has no place for a sign, so a negative value overflows unless it rounds to zero.
  if ((value.sign() < 0 && !digits.is_zero()) || digits.n > positions) return overflow();
  std::string out;
  out.reserve(slots_.size() * 2);
  // 123 in five positions starts at k = 3 - 5 = -2. In "<<#-##" the two '<' then give blanks, '#'
  // takes the 1 and the text is "  1-23".
  int k = digits.n - static_cast<int>(positions);  // index into digits, negative: leading zeros
  bool leading = true;
  for (const Slot& s : slots_) {
    if (s.kind == 'L') {
      out.append(s.bytes, s.len);
      continue;
    }
    const char c = k < 0 ? '0' : digits.d[static_cast<std::size_t>(k)];
    ++k;
    if (c != '0') leading = false;
    out += s.kind == '<' && leading ? ' ' : c;
  }
  return out;
}

std::string Picture::format_keyin(std::string_view value) const {
  // An empty value shows the literals with blanks between them, or nothing at all with the 'b'
  // option; '|' adds no position.
  if (trim(value).empty()) {
    if (blank_) return {};
    std::string out;
    for (const Slot& s : slots_) {
      if (s.kind == 'L') out.append(s.bytes, s.len);
      else if (s.kind != '|') out += ' ';
    }
    return out;
  }
  // A value that does not follow the pattern is still shown, fitted to the width, rather than
  // hidden.
  if (auto typed = parse_keyin(value)) return *typed;
  return fit_string(value, width_);
}

std::string Picture::format_date(DateNum date) const {
  switch (kind_) {
    // For a picture of another kind the date goes on as a plain number or text. A time picture
    // hands over to format_time, whose own Time case ends the exchange.
    case Kind::Date: break;
    case Kind::Number:
    case Kind::Scientific:
    case Kind::Pattern: return format(Decimal(date));
    case Kind::Time: return format_time(date);
    case Kind::String:
    case Kind::KeyIn: return format_text(std::to_string(date));
  }
  // 0 stands for no date and gives blanks whether or not the picture has 'b'.
  if (date == 0) return blank();
  const Ymd ymd = to_ymd(date);
  if (date < 0 || ymd.year > 9999) return overflow();
  const Layout& layout = date_layouts[static_cast<std::size_t>(layout_)];
  const bool zero = zero_fill_ || layout.fixed;
  std::string text;
  text.reserve(static_cast<std::size_t>(width_));
  for (std::size_t i = 0; i < layout.form.size(); ++i) {
    const char c = layout.form[i];
    switch (c) {
      case 'd':
      // The leading zero turns into a blank only for the first element: 3 May 2024 in layout 5 is
      // " 3/05/24", with zero fill "03/05/24".
      case 'm': append_two(text, c == 'd' ? ymd.day : ymd.month, i == 0 && !zero ? ' ' : '0'); break;
      case 'e':
        if (zero_fill_ && !layout.fixed) append_two(text, ymd.day, '0');
        else text += std::to_string(ymd.day);
        break;
      case 'y': append_two(text, ymd.year % 100, '0'); break;
      case 'Y':
        text += static_cast<char>('0' + ymd.year / 1000);
        text += static_cast<char>('0' + ymd.year / 100 % 10);
        append_two(text, ymd.year % 100, '0');
        break;
      case 'a': text += month_abbreviations[ymd.month - 1]; break;
      case 'A': text += month_names[ymd.month - 1]; break;
      case 'w': text += weekday_names[weekday_of(date)]; break;
      case '/': text += separator_ ? separator_ : '/'; break;
      case '_': text += separator_ ? separator_ : ' '; break;
      default: text += c;
    }
  }
  // The text is right-aligned: "zondag 5 mei 2024" is 17 long and gets 10 blanks in front in
  // layout 18, which is 27 wide.
  if (static_cast<int>(text.size()) >= width_) return text;
  return std::string(static_cast<std::size_t>(width_) - text.size(), ' ') + text;
}

std::string Picture::format_time(TimeNum time) const {
  switch (kind_) {
    case Kind::Time: break;
    case Kind::Number:
    case Kind::Scientific:
    case Kind::Pattern: return format(Decimal(time));
    case Kind::Date: return format_date(time);
    case Kind::String:
    case Kind::KeyIn: return format_text(std::to_string(time));
  }
  if (time == 0) return blank();
  const Layout& layout = time_layouts[static_cast<std::size_t>(layout_)];
  const Hms hms = to_hms(time);
  const bool twelve = layout.form.find('X') != std::string_view::npos;
  // A time of more than a day can be shown up to 99 hours, but not with AM or PM, where only one
  // day makes sense.
  if (time < 0 || hms.hours > 99 || (twelve && hms.hours > 23)) return overflow();
  // Hours 0 and 12 both show as 12, and 13 as 1.
  const int hours = twelve ? (hms.hours % 12 == 0 ? 12 : hms.hours % 12) : hms.hours;
  const char separator = layout.fixed || !separator_ ? ':' : separator_;
  std::string text;
  text.reserve(static_cast<std::size_t>(width_));
  for (const char c : layout.form) {
    switch (c) {
      case 'h': append_two(text, hours, zero_fill_ ? '0' : ' '); break;
      case 'H': append_two(text, hours, '0'); break;
      case 'M': append_two(text, hms.minutes, '0'); break;
      case 'S': append_two(text, hms.seconds, '0'); break;
      case 'X': text += hms.hours < 12 ? "AM" : "PM"; break;
      case ':': text += separator; break;
      default: text += c;
    }
  }
  return text;
}

std::string Picture::format_text(std::string_view value) const {
  switch (kind_) {
    case Kind::String: return fit_string(value, width_);
    case Kind::KeyIn: return format_keyin(value);
    case Kind::Date:
    case Kind::Time: {
      // The text is taken as the stored number of a day or time, not as a typed date; typed ones
      // are read by parse_date and parse_time.
      const auto v = to_int32(number_of_text(value));
      if (!v) return overflow();
      return kind_ == Kind::Date ? format_date(*v) : format_time(*v);
    }
    case Kind::Number:
    case Kind::Scientific:
    case Kind::Pattern: return format(number_of_text(value));
  }
  return {};
}

void Picture::format_text_into(std::string& out, std::string_view value) const {
  if (kind_ == Kind::String)
    fit_string_into(out, value, width_);
  else
    out = format_text(value);
}

// ---------------------------------------------------------------------------------------
// Reading typed text

std::optional<Decimal> Picture::parse_number(std::string_view input) const {
  switch (kind_) {
    case Kind::Number: return parse_plain_number(input);
    case Kind::Scientific: return parse_scientific(input);
    case Kind::Pattern: return parse_pattern(input);
    default: return std::nullopt;
  }
}

std::optional<Decimal> Picture::parse_plain_number(std::string_view input) const {
  std::string_view s = trim(input);
  if (s.empty()) return Decimal();
  const std::string_view pre = trim(prefix_), post = trim(suffix_);
  const auto strip_affixes = [&] {
    if (!pre.empty() && s.starts_with(pre)) s = trim(s.substr(pre.size()));
    if (!post.empty() && s.ends_with(post)) s = trim(s.substr(0, s.size() - post.size()));
  };
  // The affixes are stripped before and after the sign, because both "$-5" and "-$5" may be typed.
  strip_affixes();
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = trim(s.substr(1, s.size() - 2));
  } else {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
      negative = s.front() == '-';
      s = trim(s.substr(1));
    }
    if (!s.empty() && s.back() == '-') {
      // A minus on both sides is refused rather than read as one.
      if (negative) return std::nullopt;
      negative = true;
      s = trim(s.substr(0, s.size() - 1));
    }
  }
  strip_affixes();
  while (!s.empty() && s.front() == '*') s.remove_prefix(1);
  if (s.empty() || (negative && !allows_negative())) return std::nullopt;

  // Digits, marks and, in a picture that groups with blanks, blanks.
  std::string kept;
  for (const char c : s) {
    if (c == ' ' && group_ == ' ') continue;
    if (!is_digit(c) && c != '.' && c != ',') return std::nullopt;
    kept += c;
  }
  // The picture's own decimal mark; the other one groups when it can.
  const char mark = decimal_ ? decimal_ : (group_ == ',' ? '.' : ',');
  const char other = mark == '.' ? ',' : '.';
  const auto marks = std::count(kept.begin(), kept.end(), mark);
  const auto others = std::count(kept.begin(), kept.end(), other);
  if (marks > 1) return std::nullopt;
  char point = marks == 1 ? mark : 0;
  if (others > 0) {
    // Marks of the other sort may only group, and only before the decimal mark. In a decimal-comma
    // picture "1.234" is 1234, "12.5" fails the grouping and falls to the branch that takes its
    // point as decimal, and "1,234.5" is refused.
    const std::string_view integer = std::string_view(kept).substr(0, marks ? kept.find(mark) : kept.size());
    if (std::count(integer.begin(), integer.end(), other) == others && valid_grouping(integer, other)) {
      kept.erase(std::remove(kept.begin(), kept.end(), other), kept.end());
    } else if (others == 1 && marks == 0) {
      point = other;  // "12.5" typed into a decimal-comma picture
    } else {
      return std::nullopt;
    }
  }
  std::string_view int_part = kept, frac_part;
  if (point) {
    const std::size_t at = kept.find(point);
    int_part = std::string_view(kept).substr(0, at);
    frac_part = std::string_view(kept).substr(at + 1);
  } else if (implied_point_) {
    const std::size_t f = std::min(kept.size(), static_cast<std::size_t>(places_));
    int_part = std::string_view(kept).substr(0, kept.size() - f);
    frac_part = std::string_view(kept).substr(kept.size() - f);
  }
  if (int_part.empty() && frac_part.empty()) return std::nullopt;
  while (int_part.size() > 1 && int_part.front() == '0') int_part.remove_prefix(1);
  // Leading zeros are gone by now, so they do not count against the width.
  if (static_cast<int>(int_part.size()) > std::min(width_, Decimal::max_digits)) return std::nullopt;
  // Only the first place beyond the picture's counts for rounding.
  frac_part = frac_part.substr(0, static_cast<std::size_t>(places_) + 1);
  std::string all(int_part);
  all += frac_part;
  Digits digits;
  round_digits(all, static_cast<int>(frac_part.size()), places_, digits);
  auto value = to_decimal(negative && !digits.is_zero(), digits, places_);
  // The last word is with format_number: a value whose digits fit but whose sign or affixes do not
  // is refused, so an accepted number can be shown again.
  if (!value || format_number(*value) == overflow()) return std::nullopt;
  return value;
}

std::optional<Decimal> Picture::parse_scientific(std::string_view input) const {
  std::string_view s = trim(input);
  if (s.empty()) return Decimal();
  bool negative = false;
  if (s.front() == '-' || s.front() == '+') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::string digits;
  int fraction = 0;
  bool point = false;
  std::size_t i = 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (is_digit(s[i])) {
      // Leading zeros are dropped but places after the point are still counted: "0.05" leaves the
      // digits "5" and fraction 2.
      if (!(digits.empty() && s[i] == '0')) digits += s[i];
      if (point) ++fraction;
    } else if ((s[i] == '.' || s[i] == ',') && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (i == 0 || (i == 1 && point)) return std::nullopt;
  int exponent = 0;
  if (i < s.size()) {
    ++i;
    bool negative_exponent = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative_exponent = s[i++] == '-';
    if (!read_small(s, i, exponent) || i != s.size()) return std::nullopt;
    if (negative_exponent) exponent = -exponent;
  }
  if (digits.empty()) return Decimal();
  if (digits.size() > 60) return std::nullopt;
  // "1.5e3" has the digits "15" and scale 1 - 3 = -2, so two zeros are added: 1500. "1.5e-3" has
  // scale 4 and stays 15 / 10^4.
  int scale = fraction - exponent;
  if (scale < 0) {
    if (static_cast<int>(digits.size()) - scale > Decimal::max_digits) return std::nullopt;
    digits.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  // Places beyond what a Decimal holds are rounded off, so a very small number is read as zero.
  const int places = std::min(scale, Decimal::max_scale);
  Digits rounded;
  round_digits(digits, scale, places, rounded);
  return to_decimal(negative && !rounded.is_zero(), rounded, places);
}

// Digits typed in one run fill the pattern from the right; typed in as many groups as the
// pattern has ("12345-1" for <<<<<<<#-##), each group fills its own part.
std::optional<Decimal> Picture::parse_pattern(std::string_view input) const {
  const std::string_view s = trim(input);
  if (s.empty()) return Decimal();
  std::vector<std::string_view> typed;
  for (std::size_t i = 0; i < s.size();) {
    if (is_letter(s[i])) return std::nullopt;
    if (!is_digit(s[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    typed.push_back(s.substr(start, i - start));
  }
  if (typed.empty()) return std::nullopt;
  std::vector<std::size_t> groups;
  bool in_group = false;
  for (const Slot& slot : slots_) {
    const bool digit = slot.kind != 'L';
    if (digit && !in_group) groups.push_back(0);
    if (digit) ++groups.back();
    in_group = digit;
  }
  if (typed.size() != 1 && typed.size() != groups.size()) return std::nullopt;
  if (typed.size() == 1) {
    groups.assign(1, 0);
    for (const Slot& slot : slots_) groups[0] += slot.kind != 'L';
  }
  // "12345-1" for groups of 8 and 2 becomes "00012345" and "01", so the value is 1234501; the same
  // number typed in one run fills a single group of 10.
  std::string all;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (typed[g].size() > groups[g]) return std::nullopt;
    all.append(groups[g] - typed[g].size(), '0');
    all += typed[g];
  }
  Digits digits;
  // Rounds nothing at scale 0; it is used to drop the leading zeros, which to_decimal does not
  // expect.
  round_digits(all, 0, 0, digits);
  return to_decimal(false, digits, 0);
}

std::optional<DateNum> Picture::parse_date(std::string_view input) const {
  return parse_date(input, year_of(today()));
}

std::optional<DateNum> Picture::parse_date(std::string_view input, int this_year) const {
  if (kind_ != Kind::Date) return std::nullopt;
  const std::string_view s = trim(input);
  if (s.empty()) return DateNum{0};

  // The picture's order of day, month and year.
  std::array<char, 3> order{};
  // Weekday names are no part: parts is 3, or 2 for layouts of month and year.
  std::size_t parts = 0;
  for (const char c : date_layouts[static_cast<std::size_t>(layout_)].form) {
    if (c == 'd' || c == 'e') order[parts++] = 'd';
    else if (c == 'm' || c == 'a' || c == 'A') order[parts++] = 'm';
    else if (c == 'y' || c == 'Y') order[parts++] = 'y';
  }

  std::array<std::string_view, 4> numbers;
  std::size_t count = 0;
  int named_month = 0;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (is_digit(c)) {
      const std::size_t start = i;
      while (i < s.size() && is_digit(s[i])) ++i;
      if (count == numbers.size()) return std::nullopt;
      numbers[count++] = s.substr(start, i - start);
    } else if (is_letter(c)) {
      std::string word;
      while (i < s.size() && is_letter(s[i])) word += to_lower(s[i++]);
      // A weekday is passed over and not compared with the date.
      if (is_weekday_word(word)) continue;
      const int m = month_of_word(word);
      if (m == 0 || named_month != 0) return std::nullopt;
      named_month = m;
    } else if (c == ' ' || c == '\t' || c == '/' || c == '-' || c == '.' || c == ',') {
      ++i;
    } else {
      return std::nullopt;
    }
  }

  // Digits only: two places for day and month, four or two for the year.
  std::array<std::string_view, 3> fields;
  std::array<char, 3> fields_order{};
  std::size_t fields_count = 0;
  if (named_month == 0 && count == 1 && parts > 1 && numbers[0].size() > 2) {
    const std::size_t len = numbers[0].size();
    // For three parts eight digits mean a four-digit year and six a two-digit one; for month and
    // year it is six and four.
    const std::size_t year_len = len == 2 * parts + 2 ? 4 : len == 2 * parts ? 2 : 0;
    if (year_len == 0) return std::nullopt;
    std::size_t at = 0;
    for (std::size_t k = 0; k < parts; ++k) {
      const std::size_t n = order[k] == 'y' ? year_len : 2;
      fields[fields_count] = numbers[0].substr(at, n);
      fields_order[fields_count++] = order[k];
      at += n;
    }
  } else {
    // A month name may stand anywhere and takes the place of the month number: "5 mei 2024" in a
    // month-first layout gives 5 to the day and 2024 to the year.
    if (count != parts - (named_month != 0 ? 1 : 0)) return std::nullopt;
    std::size_t next = 0;
    for (std::size_t k = 0; k < parts; ++k) {
      if (order[k] == 'm' && named_month != 0) continue;
      fields[fields_count] = numbers[next++];
      fields_order[fields_count++] = order[k];
    }
  }

  // A layout without a day gives the first of the month.
  int day = 1, month = named_month, year = 0;
  for (std::size_t k = 0; k < fields_count; ++k) {
    const std::string_view f = fields[k];
    if (f.size() > 4) return std::nullopt;
    int v = 0;
    for (const char c : f) v = v * 10 + (c - '0');
    if (fields_order[k] == 'y') {
      if (f.size() == 4) {
        year = v;
      } else if (f.size() <= 2) {
        const int first = this_year + window_start_;
        // With first = 1944, 30 gives (30 - 1944) % 100 = -14, plus 100 is 86, and 1944 + 86 =
        // 2030. The added 100 is needed because % keeps the sign of a negative number in C++.
        year = first + ((v - first) % 100 + 100) % 100;
      } else {
        return std::nullopt;
      }
    } else {
      if (f.size() > 2) return std::nullopt;
      (fields_order[k] == 'd' ? day : month) = v;
    }
  }
  // make_date is called for an existing day alone; this also catches a month or day of 0.
  if (!is_valid_date(year, month, day)) return std::nullopt;
  return make_date(year, month, day);
}

std::optional<TimeNum> Picture::parse_time(std::string_view input) const {
  if (kind_ != Kind::Time) return std::nullopt;
  std::string_view s = trim(input);
  if (s.empty()) return TimeNum{0};
  int half = 0;  // 1 AM, 2 PM
  if (s.size() >= 2) {
    const char a = to_lower(s[s.size() - 2]), m = to_lower(s.back());
    // AM or PM is accepted in whatever layout the picture has.
    if ((a == 'a' || a == 'p') && m == 'm') {
      half = a == 'a' ? 1 : 2;
      s = trim(s.substr(0, s.size() - 2));
    }
  }
  std::array<std::string_view, 3> numbers;
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (is_digit(s[i])) {
      const std::size_t start = i;
      while (i < s.size() && is_digit(s[i])) ++i;
      if (count == numbers.size()) return std::nullopt;
      numbers[count++] = s.substr(start, i - start);
    } else if (s[i] == ':' || s[i] == '.' || s[i] == ',' || s[i] == '-' || s[i] == ' ') {
      ++i;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0) return std::nullopt;
  // One run of digits: hours, then pairs for minutes and seconds ("905", "0905", "090530").
  std::array<std::string_view, 3> fields;
  std::size_t fields_count = 0;
  if (count == 1 && numbers[0].size() > 2) {
    const std::string_view run = numbers[0];
    if (run.size() > 6) return std::nullopt;
    // An odd run has a one-digit hour: "905" is 9:05 and "90530" is 9:05:30.
    const std::size_t hours_len = run.size() % 2 == 0 ? 2 : 1;
    fields[fields_count++] = run.substr(0, hours_len);
    for (std::size_t at = hours_len; at < run.size(); at += 2) fields[fields_count++] = run.substr(at, 2);
  } else {
    fields = numbers;
    fields_count = count;
  }
  std::array<int, 3> v{};
  for (std::size_t k = 0; k < fields_count; ++k) {
    if (fields[k].size() > 2) return std::nullopt;
    for (const char c : fields[k]) v[k] = v[k] * 10 + (c - '0');
  }
  int hours = v[0];
  if (half != 0) {
    if (hours < 1 || hours > 12) return std::nullopt;
    // 12 AM becomes 0 and 12 PM stays 12, through the remainder.
    hours = hours % 12 + (half == 2 ? 12 : 0);
  }
  // Parts not typed are 0 from the initialisation of v, so "9" is 9:00:00.
  if (hours > 23 || v[1] > 59 || v[2] > 59) return std::nullopt;
  return make_time(hours, v[1], v[2]);
}

std::optional<std::string> Picture::parse_text(std::string_view input) const {
  switch (kind_) {
    // Blanks in front are kept, as only the end is trimmed.
    case Kind::String: return fit_string(rtrim(input), width_);
    case Kind::KeyIn: return parse_keyin(input);
    default: return std::nullopt;
  }
}

std::optional<std::string> Picture::parse_keyin(std::string_view input) const {
  const std::string_view s = trim(input);
  // A byte of 0x80 or above counts as typed, since it may belong to a letter.
  if (std::none_of(s.begin(), s.end(), [](char c) { return is_digit(c) || is_letter(c); }) &&
      std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string();  // nothing typed but blanks and the picture's own characters
  std::string out;
  std::size_t i = 0;
  for (std::size_t k = 0; k < slots_.size(); ++k) {
    const Slot& slot = slots_[k];
    switch (slot.kind) {
      case '|':
        // Input that ends here is complete, and the slots behind it add nothing.
        if (i == s.size()) return out;
        break;
      case 'L': {
        const std::string_view literal(slot.bytes, slot.len);
        // A literal may be left out when typing but is written in any case: "1234AB" in "####", a
        // blank and "@@" becomes "1234 AB".
        if (s.substr(i).starts_with(literal)) i += literal.size();
        out += literal;
        break;
      }
      case '#':
      case '<': {
        // A run of digit positions takes the digits typed, right-aligned; positions left
        // over in front must be '<'.
        std::size_t end = k;
        while (end < slots_.size() && (slots_[end].kind == '#' || slots_[end].kind == '<')) ++end;
        // "7" in "<<#" misses two digits, both at '<', and becomes "  7"; in "##" the missing one
        // is at '#' and the text is refused.
        const std::size_t run = end - k;
        while (i < s.size() && s[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < s.size() && is_digit(s[i]) && i - start < run) ++i;
        const std::size_t missing = run - (i - start);
        for (std::size_t j = 0; j < missing; ++j)
          if (slots_[k + j].kind != '<') return std::nullopt;
        out.append(missing, ' ');
        out += s.substr(start, i - start);
        // The loop adds 1, which lands on the first slot after the run.
        k = end - 1;
        break;
      }
      case '@':
      case '^':
      case '_': {
        if (i >= s.size() || !is_letter(s[i])) return std::nullopt;
        const char c = s[i++];
        out += slot.kind == '^' ? to_upper(c) : slot.kind == '_' ? to_lower(c) : c;
        break;
      }
      case '?': {
        if (i >= s.size()) return std::nullopt;
        const std::size_t n = char_bytes(s, i);
        out += s.substr(i, n);
        i += n;
        break;
      }
      default: break;
    }
  }
  if (i != s.size()) return std::nullopt;
  return out;
}

// ---------------------------------------------------------------------------------------
// One-off conversions

namespace {

Picture picture_or_throw(std::string_view picture) {
  if (auto p = Picture::parse(picture)) return std::move(*p);
  rt::fault<std::invalid_argument>("not a picture: " + std::string(picture));
}

}  // namespace

std::string format(std::string_view picture, const Decimal& value) { return picture_or_throw(picture).format(value); }
std::string format_point(std::string_view picture, const Decimal& value) {
  // Parses by itself because picture_or_throw does not pass Marks::Point.
  const std::optional<Picture> p = Picture::parse(picture, Picture::Marks::Point);
  if (!p) rt::fault<std::invalid_argument>("not a picture: " + std::string(picture));
  return p->format(value);
}
std::string format_date(std::string_view picture, DateNum date) { return picture_or_throw(picture).format_date(date); }
std::string format_time(std::string_view picture, TimeNum time) { return picture_or_throw(picture).format_time(time); }
std::string format_text(std::string_view picture, std::string_view value) {
  return picture_or_throw(picture).format_text(value);
}
// In these four a wrong picture throws, while wrong input gives nullopt.
std::optional<Decimal> deformat_number(std::string_view picture, std::string_view input) {
  return picture_or_throw(picture).parse_number(input);
}
std::optional<DateNum> deformat_date(std::string_view picture, std::string_view input) {
  return picture_or_throw(picture).parse_date(input);
}
std::optional<TimeNum> deformat_time(std::string_view picture, std::string_view input) {
  return picture_or_throw(picture).parse_time(input);
}
std::optional<std::string> deformat_text(std::string_view picture, std::string_view input) {
  return picture_or_throw(picture).parse_text(input);
}

}  // namespace rt
