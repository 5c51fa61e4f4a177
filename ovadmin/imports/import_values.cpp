/*
 * Turns the text of one import cell into a field value. assign() picks the branch for the kind's
 * rule and leans on read_number() or read_date() for cells that must be parsed, which in turn test
 * their pieces with all_digits() and ungrouped(). Failure to parse travels up as nullopt and
 * becomes a Dutch refusal in Assigned; a value that was altered on the way in gives a warning
 * instead. Nothing is kept between calls, so cells may be handled in any order.
 */
#include "ovadmin/imports/import_values.h"

#include <cmath>
#include <string>

#include "runtime/core/text.h"

namespace ovadmin::imports {

namespace {

// An empty piece counts as no number, which is what makes ungrouped() reject "1..234" and
// read_date() reject "5--2024".
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "1.234.567" with `group` as the grouping mark: the digits, or nullopt when the groups are not
// one to three digits followed by groups of exactly three.
std::optional<std::string> ungrouped(std::string_view whole, char group) {
  // "1.234.567" passes as "1", "234" and "567" and gives "1234567"; "12.5" fails on its second
  // group, which has one digit.
  std::string digits;
  std::size_t at = 0;
  bool first = true;
  for (;;) {
    const std::size_t mark = whole.find(group, at);
    const std::string_view part = whole.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at);
    if (!all_digits(part) || (first ? part.size() > 3 : part.size() != 3)) return std::nullopt;
    digits += part;
    if (mark == std::string_view::npos) return digits;
    first = false;
    at = mark + 1;
  }
}

std::string_view trimmed(std::string_view s) { return rt::strip(s, " \t"); }

}  // namespace

// Takes off one sign, splits at the decimal mark, removes the grouping from the whole part and has
// Decimal parse the plain digits. In Dutch style "1.234,56-" becomes whole "1.234" and fraction
// "56", then "1234.56", then -1234.56. With no comma, "1.234" is a grouped 1234.
std::optional<rt::Decimal> read_number(std::string_view cell, Numbers numbers) {
  std::string_view s = rt::strip(cell, " \t");
  if (s.empty()) return rt::Decimal(0);
  bool negative = false;
  if (s.front() == '-' || s.front() == '+') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  } else if (s.back() == '-') {
    // "12,50-" as some bookkeeping exports write a negative amount.
    negative = true;
    s.remove_suffix(1);
  }
  const char decimal = numbers == Numbers::Dutch ? ',' : '.';
  const char group = numbers == Numbers::Dutch ? '.' : ',';
  std::string_view whole = s, fraction;
  if (const std::size_t at = s.find(decimal); at != std::string_view::npos) {
    whole = s.substr(0, at);
    fraction = s.substr(at + 1);
    if (fraction.find(decimal) != std::string_view::npos || fraction.find(group) != std::string_view::npos)
      return std::nullopt;
    if (!fraction.empty() && !all_digits(fraction)) return std::nullopt;
    // "12," reads as 12 and ",5" as 0.5, but a lone decimal mark has no digit on either side and
    // is refused.
    if (whole.empty() && fraction.empty()) return std::nullopt;
  } else if (numbers == Numbers::Dutch && s.find('.') != std::string_view::npos &&
             !ungrouped(s, '.').has_value() && s.find('.') == s.rfind('.')) {
    // "12.5": a single point that groups nothing is the decimal point.
    whole = s.substr(0, s.find('.'));
    fraction = s.substr(s.find('.') + 1);
    if (!all_digits(fraction)) return std::nullopt;
  }
  std::string digits;
  if (whole.empty()) {
    digits = "0";
  } else if (whole.find(group) != std::string_view::npos) {
    const std::optional<std::string> d = ungrouped(whole, group);
    if (!d) return std::nullopt;
    digits = *d;
  } else {
    if (!all_digits(whole)) return std::nullopt;
    digits = std::string(whole);
  }
  if (!fraction.empty()) digits += "." + std::string(fraction);
  // The length tested here includes the decimal point and leading zeros.
  if (digits.size() > rt::Decimal::max_digits) return std::nullopt;
  std::optional<rt::Decimal> value = rt::Decimal::parse(digits);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

// Splits the cell into exactly three parts with one and the same mark, then decides their order by
// the length of the first. "5-3-2024" and "05/03/2024" both give 5 March 2024.
std::optional<rt::DateNum> read_date(std::string_view cell) {
  const std::string_view s = trimmed(cell);
  if (s.empty()) return rt::DateNum(0);
  const auto number = [](std::string_view part) -> int {
    if (!all_digits(part) || part.size() > 4) return -1;
    return std::stoi(std::string(part));
  };
  // The parts around '-' or '/', or ISO's year first.
  std::string_view parts[3];
  std::size_t count = 0, at = 0;
  char mark = 0;
  // The loop runs one step past the last character so that the end of the text closes the third
  // part.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '-' || s[i] == '/') {
      if (i < s.size()) {
        if (mark == 0) mark = s[i];
        else if (mark != s[i]) return std::nullopt;
      }
      if (count == 3) return std::nullopt;
      parts[count++] = s.substr(at, i - at);
      at = i + 1;
    }
  }
  if (count != 3) return std::nullopt;
  int day = 0, month = 0, year = 0;
  // Year first is accepted with '-' alone: "2024-03-05" is read here, while "2024/03/05" falls to
  // the other branch and fails on its four-digit day.
  if (parts[0].size() == 4 && mark == '-') {
    year = number(parts[0]);
    month = parts[1].size() <= 2 ? number(parts[1]) : -1;
    day = parts[2].size() <= 2 ? number(parts[2]) : -1;
  } else {
    day = parts[0].size() <= 2 ? number(parts[0]) : -1;
    month = parts[1].size() <= 2 ? number(parts[1]) : -1;
    year = parts[2].size() == 4 ? number(parts[2]) : -1;
  }
  // The tests below 1 also catch the -1 that number() gives for a part that is no number.
  if (day < 1 || month < 1 || year < 1801 || !rt::is_valid_date(year, month, day)) return std::nullopt;
  return rt::make_date(year, month, day);
}

// A cell that cannot be parsed leaves the field as it was; a value that was set and then fails the
// field's own check is cleared again. Callers must look at `refused` before using the field.
Assigned assign(rt::FieldBase& field, Rule rule, std::string_view cell, Numbers numbers) {
  Assigned out;
  switch (rule) {
    case Rule::Text:
    case Rule::Upper: {
      const std::string text = rule == Rule::Upper ? rt::upper(cell) : std::string(cell);
      field.set_text(text);
      const std::size_t kept = rt::char_count(field.get_text());
      // Trailing blanks are left out of the count, so losing them gives no warning that the text
      // was cut.
      const std::size_t given = rt::char_count(rt::rtrim(text));
      if (kept < given)
        out.warning = "De tekst is ingekort tot " + std::to_string(kept) + " tekens.";
      if (field.check() != rt::data::Status::Ok) {
        out.refused = "De tekst bevat tekens die niet kunnen worden opgeslagen.";
        field.clear();
      }
      return out;
    }
    case Rule::Whole: {
      // "12,0" equals its truncated value and passes; "12,5" does not and is refused rather than
      // rounded.
      const std::optional<rt::Decimal> v = read_number(cell, numbers);
      if (!v) {
        out.refused = "Geen geldig getal.";
      } else if (*v != v->truncate(0)) {
        out.refused = "Geen geheel getal.";
      } else if (v->integer_digits() > 18) {
        out.refused = "Het getal is te groot voor dit veld.";
      } else {
        field.set_int(v->to_int());
        if (field.check() != rt::data::Status::Ok) {
          out.refused = "Het getal is te groot voor dit veld.";
          field.clear();
        }
      }
      return out;
    }
    case Rule::Decimal: {
      const std::optional<rt::Decimal> v = read_number(cell, numbers);
      if (!v) {
        out.refused = "Geen geldig getal.";
        return out;
      }
      // Rounding comes before the size test because it can add a digit: 999,999 at two decimals
      // becomes 1000,00.
      const rt::Decimal rounded = v->round(field.decimals());
      auto* d = dynamic_cast<rt::DecimalField*>(&field);
      if (d == nullptr) {
        field.set_real(rounded.to_double());
      } else if (!rounded.fits(field.size(), field.decimals())) {
        out.refused = "Het getal is te groot voor dit veld.";
      } else {
        *d = rounded;
        if (rounded != *v)
          out.warning = "Afgerond op " + std::to_string(field.decimals()) + " decimalen.";
      }
      return out;
    }
    case Rule::Real: {
      const std::optional<rt::Decimal> v = read_number(cell, numbers);
      if (!v) out.refused = "Geen geldig getal.";
      else field.set_real(v->to_double());
      return out;
    }
    case Rule::Date: {
      const std::optional<rt::DateNum> d = read_date(cell);
      if (!d) out.refused = "Geen geldige datum (dd-mm-jjjj).";
      else field.set_int(*d);
      return out;
    }
    case Rule::FlagJN:
    case Rule::FlagJ: {
      const std::string s = rt::upper(rt::strip(cell, " \t"));
      // "Ja" sets the flag under FlagJN but not under FlagJ. Anything else, an empty cell
      // included, gives 0 and is never refused.
      const bool on = s == "1" || (rule == Rule::FlagJN ? s.starts_with('J') : s == "J");
      field.set_int(on ? 1 : 0);
      return out;
    }
  }
  return out;
}

}  // namespace ovadmin::imports
