/*
 * Checks a decimal number type that holds at most 31 digits, of which at most 30 are decimals, and
 * throws DecimalOverflow when a result cannot be held. Values mostly enter as text through dec and
 * are compared as text, so that the number of decimals is checked along with the value. Parsing
 * and printing therefore carry the other tests: when they fail, look there first. Comparison with
 * == ignores trailing zeros and is used where only the value matters.
 */
#include "runtime/core/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using rt::Decimal;
using rt::DecimalOverflow;

// ADD_FAILURE and not FAIL, which returns without a value and so cannot stand in a function that
// gives one. The test is marked as failed and goes on with zero.
Decimal dec(const char* text) {
  const auto d = Decimal::parse(text);
  if (!d) ADD_FAILURE() << "test value does not parse: " << text;
  return d.value_or(Decimal());
}

// The largest value the type holds; with tiny30, the smallest step, it marks the two ends that the
// limit tests use.
const std::string nines31(31, '9');
const std::string tiny30 = "0." + std::string(29, '0') + "1";  // 1e-30

// The whole remainder decides and not just the next digit: 0.124999 to 2 places is 0.12, where
// rounding by way of 0.125 would give 0.13. Negative places round before the point, places past 30
// count as 30, and a result of zero loses its minus sign.
TEST(Decimal, RoundsHalfAwayFromZero) {
  struct Case {
    const char* value;
    int places;
    const char* expected;
  };
  const Case cases[] = {
      {"2.5", 0, "3"},          {"-2.5", 0, "-3"},         {"0.5", 0, "1"},
      {"-0.5", 0, "-1"},        {"0.49", 0, "0"},          {"0.125", 2, "0.13"},
      {"-0.125", 2, "-0.13"},   {"0.124999", 2, "0.12"},   {"-0.124999", 2, "-0.12"},
      {"99.995", 2, "100.00"},  {"-99.995", 2, "-100.00"}, {"-0.004", 2, "0.00"},
      {"1250", -2, "1300"},     {"-1250", -2, "-1300"},    {"1249.99", -2, "1200"},
      {"1500", -3, "2000"},     {"499", -3, "0"},          {"3", 2, "3.00"},
      {"-1.5", 3, "-1.500"},    {"7.25", 40, "7.250000000000000000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dec(c.value).round(c.places).to_string(), c.expected) << c.value << " @ " << c.places;
}

// The value is rounded to a whole number of steps: 5.125 / 0.05 is 102.5, which becomes 103 steps
// or 5.15. The result has the decimals of the step, the sign of the step does not matter, and a
// step of 0 leaves the value as it is.
TEST(Decimal, RoundsToAStepHalvesAwayFromZero) {
  struct Case {
    const char* value;
    const char* step;
    const char* expected;
  };
  const Case cases[] = {
      {"5.15", "0.05", "5.15"},    {"5.124", "0.05", "5.10"},  {"5.125", "0.05", "5.15"},
      {"-5.125", "0.05", "-5.15"}, {"5.1249", "0.05", "5.10"}, {"0.025", "0.05", "0.05"},
      {"-0.0249", "0.05", "0.00"}, {"12.5", "5", "15"},        {"-12.5", "5", "-15"},
      {"12.4", "5", "10"},         {"1250", "100", "1300"},    {"0.125", "0.01", "0.13"},
      {"0.375", "0.25", "0.50"},   {"0.374", "0.25", "0.25"},  {"7", "0.05", "7.00"},
      {"2.5", "-1", "3"},          {"1.234", "0", "1.234"},    {"3.3333", "0.1", "3.3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dec(c.value).round_to(dec(c.step)).to_string(), c.expected) << c.value << " to " << c.step;
  // Far below the step both ways still gives a clean zero; a huge value with a fine step fails
  // loudly instead of wrapping.
  EXPECT_EQ(dec("-0.001").round_to(dec("10")).to_string(), "0");
  // About 10^31 in steps of 10^-30 makes a count of some 61 digits.
  EXPECT_THROW(Decimal::parse(nines31)->round_to(dec(tiny30.c_str())), DecimalOverflow);
}

// Cuts toward zero on both sides, so -2.59 gives -2.5. Asking for more places than there are adds
// zeros, as rounding does.
TEST(Decimal, TruncatesTowardZero) {
  EXPECT_EQ(dec("2.59").truncate(1).to_string(), "2.5");
  EXPECT_EQ(dec("-2.59").truncate(1).to_string(), "-2.5");
  EXPECT_EQ(dec("-1299").truncate(-2).to_string(), "-1200");
  EXPECT_EQ(dec("-0.99").truncate(0).to_string(), "0");
  EXPECT_EQ(dec("4").truncate(2).to_string(), "4.00");
}

// Point and comma both serve as the decimal sign, and blanks or tabs around the number are passed
// over. The decimals written are kept, so "007.10" gives 7.10 with its zero.
TEST(Decimal, ParseAcceptsPlainDecimalText) {
  struct Case {
    std::string text;
    const char* expected;
  };
  // Built before the table: g++ 12 warns of bounds it misreads in a concatenation inside it.
  const std::string one_and_zeros = "1." + std::string(30, '0');
  const std::string zeros_and_one = std::string(40, '0') + "1";
  const Case cases[] = {
      {"  -12,50 ", "-12.50"},
      {"+3", "3"},
      {".5", "0.5"},
      {"5.", "5"},
      {"-.5", "-0.5"},
      {"\t7\t", "7"},
      {"-0", "0"},
      {"-0.00", "0.00"},
      {"007.10", "7.10"},
      {nines31, nines31.c_str()},
      {tiny30, tiny30.c_str()},
      {"-0.999999999999999999999999999999", "-0.999999999999999999999999999999"},
      {one_and_zeros, "1.000000000000000000000000000000"},
      // Leading zeros carry no digits of the value.
      {zeros_and_one, "1"},
  };
  for (const auto& c : cases) {
    const auto d = Decimal::parse(c.text);
    // ASSERT and not EXPECT, since the next line reads the optional and must not run when it is
    // empty.
    ASSERT_TRUE(d.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(d->to_string(), c.expected) << '"' << c.text << '"';
  }
}

// Two separators in one text are refused and not taken as grouping of thousands. Zeros behind the
// point do count toward the 31 digits, unlike leading ones, and a 31st decimal is refused instead
// of rounded.
TEST(Decimal, ParseRejectsEverythingElse) {
  const std::string rejected[] = {
      "", "   ", "-", "+", ".", "-.", "1.2.3", "1,2.3", "1.000,50", "1 000", "1e5", "12a",
      "0x10", "--1", "+-1", "- 1", "1-", "5%",
      "1" + nines31,                        // 32 digits
      "10." + std::string(30, '0'),         // 32 digits
      "0." + std::string(30, '0') + "1",    // 31 decimals
  };
  for (const auto& t : rejected) EXPECT_FALSE(Decimal::parse(t).has_value()) << '"' << t << '"';
}

TEST(Decimal, TextHasExactlyScaleDecimalsAndNoNegativeZero) {
  // The minus sign has to be printed although the part before the point is 0.
  EXPECT_EQ(Decimal::from_scaled(-50, 2).to_string(), "-0.50");
  EXPECT_EQ(Decimal::from_scaled(-50, 2).scale(), 2);
  EXPECT_EQ(Decimal::from_scaled(5, 30).to_string(), "0.000000000000000000000000000005");
  // A negative scale is worked into the digits, which leaves scale 0.
  EXPECT_EQ(Decimal::from_scaled(12345, -2).to_string(), "1234500");
  EXPECT_EQ(Decimal::from_scaled(12345, -2).scale(), 0);
  // Here a 31st decimal is rounded, not refused as in parse: 1.5e-30 becomes 2e-30.
  EXPECT_EQ(Decimal::from_scaled(15, 31).to_string(), "0.000000000000000000000000000002");
  EXPECT_EQ((-Decimal::from_scaled(0, 2)).to_string(), "0.00");
  EXPECT_EQ((dec("-1.50") + dec("1.5")).to_string(), "0.00");
  EXPECT_EQ((dec("-2") * dec("0.00")).to_string(), "0.00");
  EXPECT_EQ(Decimal(-42).to_string(), "-42");
  EXPECT_EQ(Decimal(std::numeric_limits<long long>::min()).to_string(), "-9223372036854775808");

  // Only zeros behind the point are dropped; the zeros of -100 are part of its value.
  EXPECT_EQ(dec("12.500").normalized().to_string(), "12.5");
  EXPECT_EQ(dec("-100").normalized().to_string(), "-100");
  EXPECT_EQ(dec("0.000").normalized().to_string(), "0");
}

TEST(Decimal, IntegerPartAndDouble) {
  // A zero before the point counts as no digit.
  EXPECT_EQ(dec("0.99").integer_digits(), 0);
  EXPECT_EQ(dec("-12.5").integer_digits(), 2);
  EXPECT_EQ(dec("100.00").integer_digits(), 3);
  EXPECT_EQ(dec("12.99").to_int(), 12);
  EXPECT_EQ(dec("-12.99").to_int(), -12);
  // The decimals are cut off before the range is tested, so the smallest long long with .9 behind
  // it still fits. The next line is one above the largest.
  EXPECT_EQ(dec("-9223372036854775808.9").to_int(), std::numeric_limits<long long>::min());
  EXPECT_THROW(dec("9223372036854775808").to_int(), DecimalOverflow);
  EXPECT_EQ(dec("0.1").to_double(), 0.1);
  EXPECT_EQ(dec("-1234.56").to_double(), -1234.56);
}

// The double is the one nearest to the decimal, as reading its digits gives, on both sides of
// the limits of the quick division (mantissas of 2^53, scales past 22).
TEST(Decimal, ToDoubleIsTheNearestDouble) {
  const std::vector<std::string> cases = {
      "0.3",           "-0.7",  "12345.6789", "9007199254740991",   "9007199254740993",     "0.9007199254740993",
      "1e-22",         "123e-23", "4.35",     "-90071992547409.91", "1180591620717411303424.5", "0.000000000000000000000000000001"};
  // A fixed start value gives the same texts on each run, so a failure can be repeated. The
  // multiplication wraps modulo 2^64, which is defined for unsigned numbers.
  std::uint64_t h = 12345;
  std::vector<std::string> all = cases;
  for (int i = 0; i < 2000; ++i) {
    h = h * 6364136223846793005u + 1442695040888963407u;
    // The shift of 0 to 39 bits varies the length, so that mantissas on both sides of 2^53 occur.
    std::string digits = std::to_string(h >> (h % 40));
    // The number of decimals, 0 to 6 and no more than there are digits. With "123" and 3 the point
    // lands in front, giving ".123", and the zero added below makes it "0.123".
    const auto point = static_cast<std::size_t>(h % 7 % (digits.size() + 1));
    if (point > 0) digits.insert(digits.size() - point, ".");
    if (digits.front() == '.') digits.insert(0, "0");
    all.push_back((h & 1 ? "-" : "") + digits);
  }
  for (const std::string& text : all) {
    const auto d = Decimal::parse(text);
    if (!d) continue;  // a form the parser does not take
    const std::string exact = d->to_string();
    double nearest = 0;
    // from_chars gives the double nearest to the text, which makes it the reference. It reads the
    // decimal's own text, and the comparison allows no tolerance.
    std::from_chars(exact.data(), exact.data() + exact.size(), nearest);
    EXPECT_EQ(d->to_double(), nearest) << text;
  }
}

// A sum takes the larger scale of its operands, a product the two scales added: 1.25 * -0.2 has 2
// + 1 decimals, hence -0.250.
TEST(Decimal, ArithmeticAlignsScales) {
  EXPECT_EQ((dec("1.5") + dec("2.25")).to_string(), "3.75");
  EXPECT_EQ((dec("0.1") - dec("0.3")).to_string(), "-0.2");
  EXPECT_EQ((Decimal(1) + dec(tiny30.c_str())).to_string(), "1." + std::string(29, '0') + "1");
  EXPECT_EQ((dec("1.25") * dec("-0.2")).to_string(), "-0.250");
  EXPECT_EQ((dec("-1234567.123456") * dec("-1234567.123456")).to_string(),
            "1524155982318.422345383936");
  Decimal total = dec("10.00");
  total -= dec("0.01");
  total *= Decimal(3);
  EXPECT_EQ(total.to_string(), "29.97");
}

// The first product is 5e-31, half of the last place, and goes away from zero to 1e-30 with either
// sign. With 4e-31 it falls to zero but keeps its 30 decimals.
TEST(Decimal, ProductBeyondThirtyDecimalsIsRounded) {
  const Decimal a = dec("0.000000000000001");   // 1e-15
  const Decimal half = dec("0.0000000000000005");  // 5e-16
  EXPECT_EQ((a * half).to_string(), tiny30);
  EXPECT_EQ((-a * half).to_string(), "-" + tiny30);
  EXPECT_EQ((a * dec("0.0000000000000004")).to_string(), "0." + std::string(30, '0'));
}

TEST(Decimal, ThirtyOneDigitsIsTheLimit) {
  const Decimal big = dec(nines31.c_str());
  EXPECT_THROW(big + Decimal(1), DecimalOverflow);
  EXPECT_THROW(-big - Decimal(1), DecimalOverflow);
  EXPECT_THROW(big + dec("0.1"), DecimalOverflow);  // aligning would need 32 digits
  EXPECT_EQ((big - Decimal(1) + Decimal(1)).to_string(), nines31);
  // The mantissa becomes 10^31, which has 32 digits. It is refused even though one decimal is a
  // zero that could be shed.
  EXPECT_THROW(Decimal::from_scaled(big.mantissa() + 1, 1), DecimalOverflow);
  // Rounding to one place would have to add a zero as the 32nd digit.
  EXPECT_THROW(big.round(1), DecimalOverflow);

  // The square is 10^30, which has 31 digits already: times 9 still fits, times 10 does not.
  const Decimal e15 = dec("1000000000000000");
  EXPECT_EQ((e15 * e15 * Decimal(9)).integer_digits(), 31);
  EXPECT_THROW(e15 * e15 * Decimal(10), DecimalOverflow);
  EXPECT_THROW(big * big, DecimalOverflow);
  // Exact product of 34 digits with nothing to shed.
  EXPECT_THROW(dec("99999999999999999999") * dec("0.1234567890123"), DecimalOverflow);
  // Zero decimals are shed rather than overflowing.
  EXPECT_TRUE(dec("1234567890123456789012.123456") * dec("1.000000000") ==
              dec("1234567890123456789012.123456"));
}

// The quotient has 12 decimals more than the operand with the larger scale, up to 30: 12.34 / 1
// gets 2 + 12 = 14. Where that would pass 31 digits the decimals give way: 10^25 / 3 has 25 digits
// before the point and keeps 6 behind it.
TEST(Decimal, DivisionRoundsAtTwelvePlacesBeyondTheOperands) {
  struct Case {
    const char* a;
    const char* b;
    const char* expected;
  };
  const Case cases[] = {
      {"1", "3", "0.333333333333"},
      {"2", "3", "0.666666666667"},
      {"-2", "3", "-0.666666666667"},
      {"2", "-3", "-0.666666666667"},
      {"-2", "-3", "0.666666666667"},
      {"10", "4", "2.500000000000"},
      {"12.34", "1", "12.34000000000000"},  // exact: the places filled with zeros
      {"-0.5", "0.25", "-2.00000000000000"},
      {"1.00", "3", "0.33333333333333"},
      {"1", "0.003", "333.333333333333333"},
      {"1", "2000000000000", "0.000000000001"},  // half at the 13th place
      {"-1", "2000000000000", "-0.000000000001"},
      {"1", "2000000000001", "0.000000000000"},
      {"0.0000000000000000000000001", "3", "0.000000000000000000000000033333"},  // capped at 30
      // A large quotient keeps as many decimals as 31 digits allow.
      {"10000000000000000000000000", "3", "3333333333333333333333333.333333"},
      {"9999999999999999999999999999999", "1", "9999999999999999999999999999999"},
  };
  for (const auto& c : cases)
    EXPECT_EQ((dec(c.a) / dec(c.b)).to_string(), c.expected) << c.a << " / " << c.b;
  EXPECT_TRUE(dec("10") / dec("4") == dec("2.5"));
  EXPECT_TRUE(dec("-7.5") / dec("2.5") == Decimal(-3));
}

// Division by zero throws the same exception as a result that is too large, and the remainder does
// likewise. The last quotient lies just above 10^31, so it needs 32 digits.
TEST(Decimal, DivisionFailures) {
  EXPECT_THROW(Decimal(1) / Decimal(0), DecimalOverflow);
  EXPECT_THROW(dec("1.5") / dec("0.00"), DecimalOverflow);
  EXPECT_THROW(Decimal(1) % dec("0.0"), DecimalOverflow);
  EXPECT_THROW(dec("1000000000000000000000000000000") / dec("0.001"), DecimalOverflow);
  EXPECT_THROW(dec(nines31.c_str()) / dec("0.999999999999999999999999999999"), DecimalOverflow);
}

// The quotient is cut toward zero, which leaves the dividend's sign: -7 is 3 * -2 - 1. The last
// two rows need an exact remainder where a rounded quotient or a common scale would not fit in 31
// digits; 1e-30 by the largest value is simply 1e-30 again.
TEST(Decimal, RemainderTakesTheDividendsSign) {
  struct Case {
    const char* a;
    const char* b;
    const char* expected;
  };
  const Case cases[] = {
      {"7", "3", "1"},
      {"-7", "3", "-1"},
      {"7", "-3", "1"},
      {"-7", "-3", "-1"},
      {"5.5", "2", "1.5"},
      {"1", "0.3", "0.1"},
      {"-1", "0.3", "-0.1"},
      {"6", "3", "0"},
      {"0.001", "1000000", "0.001"},
      {"1000000000000000000000000000000", "0.7", "0.3"},  // 10^30 = 0.7 * k + 0.3
      {tiny30.c_str(), nines31.c_str(), tiny30.c_str()},
  };
  for (const auto& c : cases)
    EXPECT_EQ((dec(c.a) % dec(c.b)).to_string(), c.expected) << c.a << " % " << c.b;
}

TEST(Decimal, ComparesByValueAcrossScales) {
  EXPECT_TRUE(dec("1.50") == dec("1.5"));
  EXPECT_TRUE(dec("1.5") == dec("1.500000000000000000000000000000"));
  EXPECT_TRUE(dec("0.00") == Decimal(0));
  EXPECT_TRUE(dec("-0.00") == dec("0"));
  EXPECT_FALSE(dec("1.5") == dec("1.51"));
  EXPECT_TRUE(dec("-1.5") < dec("-1.49"));
  EXPECT_TRUE(dec("-0.001") < Decimal(0));
  EXPECT_TRUE(Decimal(2) > dec("1.999999999999999999999999999999"));
  // Giving both sides 30 decimals would take 61 digits, so comparing must neither overflow nor
  // throw here.
  EXPECT_TRUE(dec("1000000000000000000000000000000") > dec("9.999999999999999999999999999999"));
  EXPECT_TRUE(dec("-1000000000000000000000000000000") < dec("-9.999999999999999999999999999999"));
  EXPECT_EQ(dec("2.50") <=> dec("2.5"), std::strong_ordering::equal);

  // 0.10 and 0.1 are equal, so a stable sort keeps them in the order they came. The text shows
  // that they still differ in scale.
  std::vector<Decimal> v = {dec("0.10"), dec("-3"), dec("0.1"), dec("-2.999"), dec("12")};
  std::stable_sort(v.begin(), v.end());
  std::string order;
  for (const auto& d : v) order += d.to_string() + " ";
  EXPECT_EQ(order, "-3 -2.999 0.10 0.1 12 ");
}

// The double is first taken as the shortest decimal text that reads back as the same double, and
// that text is rounded. So 0.1 + 0.2, which is 0.30000000000000004, gives 0.30, and 1.5e-7 at 7
// places is one and a half units and goes up to 0.0000002.
TEST(Decimal, FromDoubleUsesTheShortestText) {
  struct Case {
    double v;
    int places;
    const char* expected;
  };
  const Case cases[] = {
      {0.1, 2, "0.10"},
      {1.005, 2, "1.01"},  // binary 1.00499999..., text "1.005"
      {-1.005, 2, "-1.01"},
      {2.675, 2, "2.68"},
      {0.1 + 0.2, 2, "0.30"},
      {-0.0, 2, "0.00"},
      {5e-324, 2, "0.00"},
      {1e-20, 2, "0.00"},
      {1.5e-7, 7, "0.0000002"},
      {1.5e-7, 9, "0.000000150"},
      {1e20, 0, "100000000000000000000"},
      {91543452498936848.0, 2, "91543452498936850.00"},  // shortest digits, not every digit
      {123.456, -1, "120"},
      {-0.5, 0, "-1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Decimal::from_double(c.v, c.places).to_string(), c.expected) << c.v << " @ " << c.places;
  // 1e31 has 32 digits by itself; 1e30 has 31 and would need 33 with its two places.
  EXPECT_THROW(Decimal::from_double(1e31, 0), DecimalOverflow);
  EXPECT_THROW(Decimal::from_double(1e30, 2), DecimalOverflow);
  EXPECT_THROW(Decimal::from_double(std::nan(""), 2), DecimalOverflow);
  EXPECT_THROW(Decimal::from_double(-std::numeric_limits<double>::infinity(), 2), DecimalOverflow);
}

TEST(Decimal, FitsFieldAfterRounding) {
  struct Case {
    const char* value;
    int n, m;
    bool fits;
  };
  const Case cases[] = {
      {"999999999.99", 11, 2, true},     {"-999999999.99", 11, 2, true},
      {"1000000000.00", 11, 2, false},   {"999999999.994", 11, 2, true},
      {"999999999.995", 11, 2, false},   {"123.456", 5, 2, true},
      {"1234.5", 5, 2, false},           {"0.994", 2, 2, true},
      {"0.995", 2, 2, false},            {"1234567.1234567", 13, 6, true},
      {"12345678", 13, 6, false},        {"0", 1, 0, true},
      {nines31.c_str(), 5, 2, false},    {tiny30.c_str(), 1, 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dec(c.value).fits(c.n, c.m), c.fits) << c.value << " DECIMAL(" << c.n << "," << c.m << ")";
}

}  // namespace
