#include <cstdint>
#include <cstring>
#include "runtime/core/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace rt {

namespace {

__extension__ using Uint128 = unsigned __int128;

// 10^38 is the largest power of ten an unsigned 128-bit integer holds.
constexpr int max_pow10 = 38;

constexpr std::array<Uint128, max_pow10 + 1> make_powers_of_ten() {
  std::array<Uint128, max_pow10 + 1> p{};
  p[0] = 1;
  for (int i = 1; i <= max_pow10; ++i) p[i] = p[i - 1] * 10;
  return p;
}
constexpr auto powers_of_ten = make_powers_of_ten();

// Every mantissa stays below this: at most max_digits digits.
constexpr Uint128 mantissa_limit = powers_of_ten[Decimal::max_digits];

Uint128 magnitude(Int128 m) {
  return m < 0 ? Uint128(0) - static_cast<Uint128>(m) : static_cast<Uint128>(m);
}

int digit_count(Uint128 v) {
  int n = 0;
  while (v != 0) {
    v /= 10;
    ++n;
  }
  return n;
}

[[noreturn]] void overflow(const char* what) { throw DecimalOverflow(what); }

// v / 10^k, halves rounded up (callers work on magnitudes, so this is half away from zero).
Uint128 round_div_pow10(Uint128 v, int k) {
  if (k <= 0) return v;
  // 10^39 exceeds every 128-bit value by more than twice: the quotient rounds to 0.
  if (k > max_pow10) return 0;
  const Uint128 p = powers_of_ten[k];
  const Uint128 q = v / p, r = v % p;
  return r >= p - r ? q + 1 : q;
}

Uint128 trunc_div_pow10(Uint128 v, int k) {
  if (k <= 0) return v;
  if (k > max_pow10) return 0;
  return v / powers_of_ten[k];
}

Uint128 mul_pow10(Uint128 v, int k) {
  if (v == 0 || k <= 0) return v;
  Uint128 r;
  if (k > max_pow10 || __builtin_mul_overflow(v, powers_of_ten[k], &r)) overflow("decimal overflow");
  return r;
}

// An unsigned 256-bit integer, just wide enough for the product of two mantissas, in 64-bit
// limbs, least significant first.
struct Wide {
  std::array<std::uint64_t, 4> limb{};

  static Wide from(Uint128 v) {
    Wide w;
    w.limb[0] = static_cast<std::uint64_t>(v);
    w.limb[1] = static_cast<std::uint64_t>(v >> 64);
    return w;
  }

  static Wide product(Uint128 a, Uint128 b) {
    const std::uint64_t x[2] = {static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(a >> 64)};
    const std::uint64_t y[2] = {static_cast<std::uint64_t>(b), static_cast<std::uint64_t>(b >> 64)};
    Wide w;
    for (int i = 0; i < 2; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; j < 2; ++j) {
        const Uint128 t = static_cast<Uint128>(x[i]) * y[j] + w.limb[i + j] + carry;
        w.limb[i + j] = static_cast<std::uint64_t>(t);
        carry = static_cast<std::uint64_t>(t >> 64);
      }
      w.limb[i + 2] = carry;
    }
    return w;
  }

  void add(Uint128 v) {
    Uint128 carry = v;
    for (auto& l : limb) {
      const Uint128 t = static_cast<Uint128>(l) + static_cast<std::uint64_t>(carry);
      l = static_cast<std::uint64_t>(t);
      carry = (carry >> 64) + (t >> 64);
    }
  }

  // Divides in place and returns the remainder.
  std::uint64_t divide(std::uint64_t d) {
    Uint128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      const Uint128 cur = (rem << 64) | limb[i];
      limb[i] = static_cast<std::uint64_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<std::uint64_t>(rem);
  }

  void divide_pow10(int k) {
    while (k > 0) {
      const int step = std::min(k, 19);
      divide(static_cast<std::uint64_t>(powers_of_ten[step]));
      k -= step;
    }
  }

  bool fits128() const { return limb[2] == 0 && limb[3] == 0; }
  Uint128 low128() const { return (static_cast<Uint128>(limb[1]) << 64) | limb[0]; }

  friend std::strong_ordering operator<=>(const Wide& a, const Wide& b) {
    for (int i = 3; i >= 0; --i)
      if (a.limb[i] != b.limb[i]) return a.limb[i] <=> b.limb[i];
    return std::strong_ordering::equal;
  }
  friend bool operator==(const Wide&, const Wide&) = default;
};

// The single place where a value is rebuilt from sign, magnitude and scale; every result
// passes the digit limit here.
Decimal make(bool negative, Uint128 mag, int scale) {
  if (mag >= mantissa_limit) overflow("decimal overflow: more than 31 digits");
  // In range, from_scaled takes the mantissa as it is.
  return Decimal::from_scaled(negative ? -static_cast<Int128>(mag) : static_cast<Int128>(mag), scale);
}

// mag / 10^scale brought to `places` decimals in one step (rounding twice could turn a
// value just under a half into a half). The result carries max(places, 0) decimals, never
// more than max_scale.
Decimal rescale(bool negative, Uint128 mag, int scale, int places, bool truncate) {
  places = std::min(places, Decimal::max_scale);
  if (scale > places)
    mag = truncate ? trunc_div_pow10(mag, scale - places) : round_div_pow10(mag, scale - places);
  else
    mag = mul_pow10(mag, places - scale);
  if (places < 0) {
    mag = mul_pow10(mag, -places);
    places = 0;
  }
  return make(negative, mag, places);
}

// Splits plain decimal text into sign, digits and scale. Exponents are accepted only for the
// text of a double; the limits on digits are left to the caller.
struct ParsedNumber {
  bool negative = false;
  Uint128 mag = 0;
  int significant = 0;  // digits after leading zeros
  int fraction = 0;     // digits after the point
  long exponent = 0;
};

std::optional<ParsedNumber> split_number(std::string_view t, bool allow_exponent) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);

  ParsedNumber p;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) p.negative = t[i++] == '-';
  bool point = false;
  int digits = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (point) ++p.fraction;
      if (p.significant > 0 || c != '0') ++p.significant;
      // Beyond 38 digits the value is rejected anyway; stop accumulating before it wraps.
      if (p.significant <= max_pow10) p.mag = p.mag * 10 + static_cast<unsigned>(c - '0');
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size()) {
    if (!allow_exponent || (t[i] != 'e' && t[i] != 'E')) return std::nullopt;
    const char* first = t.data() + i + 1;
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, p.exponent);
    if (ec != std::errc() || end != last) return std::nullopt;
  }
  return p;
}

}  // namespace

Decimal::Decimal(long long v) : m_(v), s_(0) {}

Decimal Decimal::from_scaled(Int128 mantissa, int scale) {
  if (scale >= 0 && scale <= max_scale && magnitude(mantissa) < mantissa_limit) {
    Decimal d;
    d.m_ = mantissa;
    d.s_ = scale;
    return d;
  }
  return rescale(mantissa < 0, magnitude(mantissa), scale, scale, false);
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  const auto p = split_number(text, false);
  if (!p || p->fraction > max_scale || p->significant > max_digits) return std::nullopt;
  return make(p->negative, p->mag, p->fraction);
}

Decimal Decimal::from_double(double v, int places) {
  if (!std::isfinite(v)) overflow("decimal overflow: not a finite number");
  // Scientific form gives the shortest round-trip digits at every magnitude; the plain form
  // would spell a large whole double out digit by digit (91543452498936848, not ...850).
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const auto p = split_number(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), true);
  // At most 17 significant digits and a three-digit exponent.
  if (!p || p->significant > 17) overflow("decimal overflow: unreadable number text");
  if (p->mag == 0) return rescale(false, 0, 0, places, false);
  const long scale = p->fraction - p->exponent;
  return rescale(p->negative, p->mag, static_cast<int>(scale), places, false);
}

double Decimal::to_double() const {
  // A mantissa and a power of ten that a double both holds exactly give the nearest double in
  // one division, as reading the digits would: the usual amounts take no detour through text.
  constexpr Int128 exact = Int128(1) << 53;
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (m_ > -exact && m_ < exact && s_ >= 0 && s_ <= 22)
    return static_cast<double>(static_cast<long long>(m_)) / powers[s_];
  const std::string s = to_string();
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

std::string_view Decimal::magnitude_digits(std::array<char, 48>& buf) const {
  Uint128 mag = magnitude(m_);
  std::size_t pos = buf.size();
  // The digits beyond 64 bits first by 128-bit division, the rest (nearly always all) by the
  // many times quicker 64-bit one.
  while (mag > std::numeric_limits<std::uint64_t>::max()) {
    buf[--pos] = static_cast<char>('0' + static_cast<int>(mag % 10));
    mag /= 10;
  }
  auto small = static_cast<std::uint64_t>(mag);
  do {
    buf[--pos] = static_cast<char>('0' + static_cast<int>(small % 10));
    small /= 10;
  } while (small != 0);
  return {buf.data() + pos, buf.size() - pos};
}

std::string Decimal::to_string() const {
  std::array<char, 48> buf;
  const std::string_view digits = magnitude_digits(buf);
  const auto n = static_cast<int>(digits.size());
  std::string out;
  if (m_ < 0) out.push_back('-');
  if (n <= s_) {  // below 1: a zero before the point, zeros after it up to the digits
    out += "0.";
    out.append(static_cast<std::size_t>(s_ - n), '0');
    out += digits;
  } else if (s_ > 0) {
    out += digits.substr(0, static_cast<std::size_t>(n - s_));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n - s_));
  } else {
    out += digits;
  }
  return out;
}

long long Decimal::to_int() const {
  const Uint128 whole = trunc_div_pow10(magnitude(m_), s_);
  const Uint128 limit = m_ < 0 ? Uint128(LLONG_MAX) + 1 : Uint128(LLONG_MAX);
  if (whole > limit) overflow("decimal overflow: integer part too large");
  return m_ < 0 ? static_cast<long long>(Uint128(0) - whole) : static_cast<long long>(whole);
}

int Decimal::integer_digits() const {
  return digit_count(trunc_div_pow10(magnitude(m_), s_));
}

Decimal Decimal::round(int places) const {
  return rescale(m_ < 0, magnitude(m_), s_, places, false);
}

Decimal Decimal::truncate(int places) const {
  return rescale(m_ < 0, magnitude(m_), s_, places, true);
}

Decimal Decimal::round_to(const Decimal& step) const {
  if (step.m_ == 0) return *this;
  // Both brought to one scale, the value is x units and the step s units of 10^-scale; the
  // result is round(x / s) steps, so its mantissa is that count times the step's own.
  const int scale = std::max(s_, step.s_);
  const Uint128 x = mul_pow10(magnitude(m_), scale - s_);
  const Uint128 s = mul_pow10(magnitude(step.m_), scale - step.s_);
  Uint128 n = x / s;
  const Uint128 r = x % s;
  if (r >= s - r) ++n;
  Uint128 mag;
  if (__builtin_mul_overflow(n, magnitude(step.m_), &mag)) overflow("decimal overflow");
  return make(m_ < 0 && mag != 0, mag, step.s_);
}

Decimal Decimal::normalized() const {
  Decimal d = *this;
  while (d.s_ > 0 && d.m_ % 10 == 0) {
    d.m_ /= 10;
    --d.s_;
  }
  return d;
}

bool Decimal::fits(int n, int m) const {
  // Counted on the rounded magnitude itself, so a value far too large answers false
  // instead of overflowing on the way.
  Uint128 mag = magnitude(m_);
  int scale = s_;
  if (m < s_) {
    mag = round_div_pow10(mag, s_ - m);
    scale = m;
  }
  const int integer = mag == 0 ? 0 : std::max(0, digit_count(mag) - scale);
  return integer <= n - m;
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.m_ = -m_;
  return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  const int scale = std::max(a.s_, b.s_);
  // Only the operand with fewer decimals is widened, and the other stays below 10^31, so an
  // overflow of the 128-bit sum or widening means the true sum is far beyond 31 digits too.
  Int128 x, y, sum;
  if (__builtin_mul_overflow(a.m_, static_cast<Int128>(powers_of_ten[scale - a.s_]), &x) ||
      __builtin_mul_overflow(b.m_, static_cast<Int128>(powers_of_ten[scale - b.s_]), &y) ||
      __builtin_add_overflow(x, y, &sum))
    overflow("decimal overflow: more than 31 digits");
  return make(sum < 0, magnitude(sum), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }

Decimal operator*(const Decimal& a, const Decimal& b) {
  const bool negative = (a.m_ < 0) != (b.m_ < 0);
  Wide p = Wide::product(magnitude(a.m_), magnitude(b.m_));
  int scale = a.s_ + b.s_;
  if (scale > Decimal::max_scale) {
    const int k = scale - Decimal::max_scale;
    p.add(5 * powers_of_ten[k - 1]);
    p.divide_pow10(k);
    scale = Decimal::max_scale;
  }
  // Trailing zero decimals carry nothing: shed them (exactly) before giving up on size.
  const Wide limit = Wide::from(mantissa_limit);
  while (p >= limit && scale > 0) {
    Wide q = p;
    if (q.divide(10) != 0) break;
    p = q;
    --scale;
  }
  if (!p.fits128()) overflow("decimal overflow: more than 31 digits");
  return make(negative, p.low128(), scale);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.m_ == 0) overflow("decimal division by zero");
  const bool negative = (a.m_ < 0) != (b.m_ < 0);
  const Uint128 divisor = magnitude(b.m_);
  const int target = std::min(std::max(a.s_, b.s_) + Decimal::division_places, Decimal::max_scale);

  // Long division, one decimal at a time: q / 10^scale is the quotient cut at `scale`
  // places and r / divisor what is left of the next unit.
  const Uint128 dividend = magnitude(a.m_);
  Uint128 q = dividend / divisor, r = dividend % divisor;
  int scale = a.s_ - b.s_;
  while (scale < target) {
    if (r == 0) {
      // An exact quotient: the digits left are zeros, appended without dividing.
      while (scale < target) {
        if (q > (mantissa_limit - 1) / 10) {
          if (scale < 0) overflow("decimal overflow: quotient too large");
          break;
        }
        q *= 10;
        ++scale;
      }
      break;
    }
    const Uint128 r10 = r * 10;  // r < divisor < 10^31
    const Uint128 digit = r10 / divisor;
    if (q > (mantissa_limit - 1 - digit) / 10) {
      // A large quotient gets fewer decimals rather than failing, as long as its integer
      // part fits.
      if (scale < 0) overflow("decimal overflow: quotient too large");
      break;
    }
    q = q * 10 + digit;
    r = r10 % divisor;
    ++scale;
  }
  // Rounding up cannot reach 10^31 here: that would need a divisor below 1 with more
  // digits than a mantissa holds.
  if (r >= divisor - r) ++q;
  return make(negative, q, scale);
}

Decimal operator%(const Decimal& a, const Decimal& b) {
  if (b.m_ == 0) overflow("decimal division by zero");
  const Uint128 x = magnitude(a.m_), y = magnitude(b.m_);
  Uint128 rem;
  if (a.s_ >= b.s_) {
    Uint128 wide_y;
    const bool too_big = __builtin_mul_overflow(y, powers_of_ten[a.s_ - b.s_], &wide_y);
    rem = too_big || wide_y > x ? x : x % wide_y;
  } else {
    // x * 10^k mod y, without forming x * 10^k.
    rem = x % y;
    for (int k = b.s_ - a.s_; k > 0; --k) rem = rem * 10 % y;
  }
  return make(a.m_ < 0, rem, std::max(a.s_, b.s_));
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.sign() != b.sign()) return a.sign() <=> b.sign();
  const int scale = std::max(a.s_, b.s_);
  const Wide x = Wide::product(magnitude(a.m_), powers_of_ten[scale - a.s_]);
  const Wide y = Wide::product(magnitude(b.m_), powers_of_ten[scale - b.s_]);
  return a.m_ < 0 ? y <=> x : x <=> y;
}

void put_packed(char* p, std::int64_t v, int width) {
  std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  std::memset(p, 0, static_cast<std::size_t>(width));
  const int nibbles = 2 * width;
  auto set = [&](int i, unsigned nib) {
    auto& b = reinterpret_cast<unsigned char&>(p[i / 2]);
    b = static_cast<unsigned char>(i % 2 ? (b & 0xF0) | nib : (b & 0x0F) | nib << 4);
  };
  set(nibbles - 1, v < 0 ? 0xD : 0xC);
  for (int i = nibbles - 2; i >= 0 && mag; --i, mag /= 10) set(i, static_cast<unsigned>(mag % 10));
}

std::int64_t get_packed(const char* p, int width) {
  auto nib = [&](int i) {
    unsigned b = static_cast<unsigned char>(p[i / 2]);
    return i % 2 ? b & 0x0F : b >> 4;
  };
  const int nibbles = 2 * width;
  std::uint64_t mag = 0;  // at most 19 digits: fits
  for (int i = 0; i < nibbles - 1; ++i) mag = mag * 10 + std::min(nib(i), 9u);
  const std::int64_t v = mag > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(mag);
  const unsigned sign = nib(nibbles - 1);
  return sign == 0xD || sign == 0xB ? -v : v;
}

}  // namespace rt
