#pragma once
// Exact fixed-point numbers: a signed integer mantissa and a count of digits after the point.
// Money and quantities never pass through binary floating point; DECIMAL(n,m) record fields
// hold values of this type rounded to m places and limited to n digits.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

__extension__ using Int128 = __int128;

// Thrown when a result needs more than Decimal::max_digits digits, or on division by zero:
// both are faults of the calling code, not of the user's input.
struct DecimalOverflow : std::overflow_error {
  using std::overflow_error::overflow_error;
};

class Decimal {
public:
  static constexpr int max_digits = 31;  // total significant digits a value may carry
  static constexpr int max_scale = 30;   // digits after the point

  constexpr Decimal() = default;
  Decimal(int v) : Decimal(static_cast<long long>(v)) {}
  Decimal(long v) : Decimal(static_cast<long long>(v)) {}
  Decimal(long long v);

  // mantissa / 10^scale
  static Decimal from_scaled(Int128 mantissa, int scale);

  // Plain decimal text: optional sign, digits, optional '.' or ',' and digits; surrounding
  // blanks allowed. Nothing else (no thousands separators: that is the pictures' job).
  static std::optional<Decimal> parse(std::string_view text);

  // A REAL converted at the given number of places, half away from zero. Uses the shortest
  // decimal text that round-trips the double, so 0.1 becomes exactly 0.1.
  static Decimal from_double(double v, int places);
  double to_double() const;

  // Text with a point and exactly scale() digits after it ("-12.50", "3"); no exponent.
  std::string to_string() const;
  // The digits of the mantissa's magnitude, most significant first, written into `buf` (no
  // sign, no point: "1250" for -12.50).
  std::string_view magnitude_digits(std::array<char, 48>& buf) const;
  // Integer part, truncated toward zero.
  long long to_int() const;

  Int128 mantissa() const { return m_; }
  int scale() const { return s_; }
  bool is_zero() const { return m_ == 0; }
  int sign() const { return m_ < 0 ? -1 : (m_ > 0 ? 1 : 0); }
  // Digits before the point (0 for |v| < 1).
  int integer_digits() const;

  // Rounded half away from zero to `places` after the point (places may be negative: -2
  // rounds to hundreds). The result has exactly max(places, 0) digits after the point.
  Decimal round(int places) const;
  // Cut toward zero to `places`.
  Decimal truncate(int places) const;
  // The nearest whole multiple of `step` (0.05, 0.25, 10, ...), halves away from zero, exact
  // and in one step. The result carries the step's digits after the point. The sign of the step
  // does not matter; a step of 0 leaves the value as it is.
  Decimal round_to(const Decimal& step) const;
  // Same value with trailing zero decimals removed.
  Decimal normalized() const;

  // Whether the value, rounded to m places, fits DECIMAL(n,m): at most n-m integer digits.
  bool fits(int n, int m) const;

  Decimal operator-() const;
  Decimal abs() const { return m_ < 0 ? -*this : *this; }
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // Quotient with division_places digits after the point beyond the operands' own,
  // rounded half away from zero; exact whenever the exact quotient has that few places.
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
  Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
  Decimal& operator*=(const Decimal& b) { return *this = *this * b; }
  Decimal& operator/=(const Decimal& b) { return *this = *this / b; }
  // Remainder with the sign of the dividend (a - b * trunc(a / b)).
  friend Decimal operator%(const Decimal& a, const Decimal& b);

  static constexpr int division_places = 12;

  // Values compare by what they are worth: 1.50 == 1.5.
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
  Int128 m_ = 0;
  int s_ = 0;
};

// Packed decimal, as fixed-layout records hold a DECIMAL: digits two to a byte, most
// significant first, the sign in the last half-byte (C positive, D negative), `width` bytes.
// The value is the decimal's scaled integer; digits beyond the bytes are left out.
void put_packed(char* out, std::int64_t scaled, int width);
std::int64_t get_packed(const char* in, int width);

}  // namespace rt
