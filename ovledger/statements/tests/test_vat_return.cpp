// The VAT return worked out from sums per rubric code: the rates by year and period, the sign and
// rounding rules, the bases of 2a, 4a and 4b, the boxes of 5g and the periods proposed.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ovledger/statements/vat_return.h"
#include "runtime/core/date.h"

namespace ovledger::statements {
namespace {

using rt::Decimal;
using Sums = std::map<std::string, Decimal>;

Decimal d(const char* text) { return *Decimal::parse(text); }

TEST(VatReturn, RatesFollowTheYearAndThePeriod) {
  struct Case {
    std::int16_t year;
    char kind;
    std::uint8_t period;
    int high, low;
  } cases[] = {
      {2011, 'J', 0, 19, 6},  {2012, 'J', 0, 19, 6},   {2012, 'M', 9, 19, 6}, {2012, 'M', 10, 21, 6},
      {2012, 'K', 3, 19, 6},  {2012, 'K', 4, 21, 6},   {2013, 'M', 1, 21, 6}, {2018, 'K', 4, 21, 6},
      {2019, 'M', 1, 21, 9},  {2026, 'J', 0, 21, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + c.kind + std::to_string(c.period));
    const VatRates r = vat_rates(c.year, c.kind, c.period);
    EXPECT_EQ(r.high, c.high);
    EXPECT_EQ(r.low, c.low);
  }
}

TEST(VatReturn, PeriodsCountedNeverIncludeTheOpening) {
  EXPECT_EQ(vat_periods('M', 7).from, 7);
  EXPECT_EQ(vat_periods('M', 7).to, 7);
  EXPECT_EQ(vat_periods('K', 1).from, 1);
  EXPECT_EQ(vat_periods('K', 1).to, 3);
  EXPECT_EQ(vat_periods('K', 4).from, 10);
  EXPECT_EQ(vat_periods('K', 4).to, 12);
  EXPECT_EQ(vat_periods('J', 0).from, 1);
  EXPECT_EQ(vat_periods('J', 0).to, 12);
  // A period out of range counts nothing rather than period 0.
  EXPECT_EQ(vat_periods('M', 0).to, 0);
  EXPECT_EQ(vat_periods('K', 5).to, 0);
  // An administration's setting other than a month or quarter is a yearly return.
  EXPECT_EQ(vat_return_kind("M"), 'M');
  EXPECT_EQ(vat_return_kind("K"), 'K');
  for (const char* other : {"J", "", "m", "X"}) EXPECT_EQ(vat_return_kind(other), 'J') << other;
}

TEST(VatReturn, TheProposedPeriodIsTheLastOneEnded) {
  struct Case {
    char kind;
    int month;
    std::int16_t year;
    std::uint8_t period;
  } cases[] = {
      {'K', 1, 2025, 4}, {'K', 2, 2025, 4}, {'K', 3, 2026, 1}, {'K', 7, 2026, 2},  {'K', 12, 2026, 4},
      {'M', 1, 2025, 12}, {'M', 2, 2026, 1}, {'M', 3, 2026, 2}, {'J', 5, 2026, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + std::to_string(c.month));
    const ProposedPeriod p = proposed_vat_period(c.kind, rt::make_date(2026, c.month, 15), 2026);
    EXPECT_EQ(p.year, c.year);
    EXPECT_EQ(p.period, c.period);
  }
}

TEST(VatReturn, RubricsTakeTheirSignsAndWholeUnits) {
  // 1a: credits of 210.40 at 21 % give VAT 210 on a turnover of 1000; 1b at 9 %; 1e and 3b
  // turnover credited; 5b input VAT debited; a sum of -0.50 rounds away from zero.
  const Sums sums{{"1a", d("-210.40")}, {"1b", d("-90.00")}, {"1e", d("-500.49")}, {"3b", d("-1200.50")},
                  {"5b", d("150.00")},  {"5e", d("-0.50")},  {"xx", d("999")},     {"1A", d("-999")}};
  const VatReturn r = vat_return(sums, 2026, 'K', 2, 'G');
  EXPECT_EQ(r.vat.at("1a"), d("210"));
  EXPECT_EQ(r.turnover.at("1a"), d("1000"));
  EXPECT_EQ(r.vat.at("1b"), d("90"));
  EXPECT_EQ(r.turnover.at("1b"), d("1000"));
  EXPECT_EQ(r.turnover.at("1e"), d("500"));
  EXPECT_EQ(r.turnover.at("3b"), d("1201"));
  EXPECT_EQ(r.vat.at("5a"), d("300"));  // unknown and wrongly cased codes count nothing
  EXPECT_EQ(r.vat.at("5b"), d("150"));
  EXPECT_EQ(r.vat.at("5c"), d("150"));
  EXPECT_EQ(r.vat.at("5e"), d("-1"));
  EXPECT_EQ(r.vat.at("5g"), d("151"));
  EXPECT_TRUE(r.to_pay);
  EXPECT_FALSE(r.to_receive);
}

TEST(VatReturn, ReverseChargeAndImportsBookedAsBasesOrAsVat) {
  // "G": the 4b account carries the base: 1000 debited gives VAT 210 in 4b and in 5b, 5g unmoved.
  {
    const VatReturn r = vat_return({{"4b", d("1000.00")}}, 2026, 'M', 3, 'G');
    EXPECT_EQ(r.turnover.at("4b"), d("1000"));
    EXPECT_EQ(r.vat.at("4b"), d("210"));
    EXPECT_EQ(r.vat.at("5b"), d("210"));
    EXPECT_EQ(r.vat.at("5g"), d("0"));
    EXPECT_TRUE(r.to_pay);
  }
  // "B": the 4a account carries the VAT (credited): its base follows, and 5b is not raised.
  {
    const VatReturn r = vat_return({{"4a", d("-210.00")}}, 2026, 'M', 3, 'B');
    EXPECT_EQ(r.vat.at("4a"), d("210"));
    EXPECT_EQ(r.turnover.at("4a"), d("1000"));
    EXPECT_EQ(r.vat.at("5b"), d("0"));
    EXPECT_EQ(r.vat.at("5g"), d("210"));
  }
  // 2a always on the base, its VAT to 5b as well.
  {
    const VatReturn r = vat_return({{"2a", d("500.00")}}, 2012, 'J', 0, 'G');
    EXPECT_EQ(r.vat.at("2a"), d("95"));  // a yearly return over 2012: 19 %
    EXPECT_EQ(r.vat.at("5b"), d("95"));
    EXPECT_EQ(r.vat.at("5a"), d("95"));
    EXPECT_EQ(r.vat.at("5g"), d("0"));
  }
}

TEST(VatReturn, ANegativeTotalIsToBeReclaimed) {
  const VatReturn back = vat_return({{"5b", d("300.00")}, {"1a", d("-105.00")}}, 2026, 'K', 1, 'G');
  EXPECT_EQ(back.vat.at("5g"), d("-195"));
  EXPECT_TRUE(back.to_receive);
  EXPECT_FALSE(back.to_pay);
  const VatReturn nothing = vat_return({}, 2026, 'K', 1, 'G');
  EXPECT_TRUE(nothing.vat.at("5g").is_zero());
  EXPECT_TRUE(nothing.to_pay);
  EXPECT_FALSE(nothing.to_receive);
}

TEST(VatReturn, TheFormsTextsFollowTheYear) {
  auto text_of = [](const VatReturn& r, const std::string& code) {
    for (const VatLine& l : r.lines)
      if (l.code == code) return l.text.front();
    return std::string();
  };
  const VatReturn old = vat_return({}, 2009, 'K', 4, 'G');
  const VatReturn oct2012 = vat_return({}, 2012, 'M', 10, 'G');
  const VatReturn now = vat_return({}, 2026, 'K', 4, 'G');
  EXPECT_EQ(text_of(old, "1a"), "Leveringen/diensten belast met 19%");
  EXPECT_EQ(text_of(old, "4b"), "Verwervingen van goederen uit landen binnen de EU");
  EXPECT_EQ(old.lines.front().text.front(), "1     Levering en/of diensten binnenland ");
  EXPECT_EQ(text_of(oct2012, "1a"), "Leveringen/diensten belast met 21%");
  EXPECT_EQ(text_of(oct2012, "1b"), "Leveringen/diensten belast met 6%");
  EXPECT_EQ(text_of(now, "1b"), "Leveringen/diensten belast met 9%");
  EXPECT_EQ(text_of(now, "3b"), "Leveringen naar/diensten in landen binnen de EU");
  EXPECT_EQ(now.lines.front().text.front(), "1     Prestaties binnenland");
  // The rubrics in the order of the form, 1c and 1d without a turnover, 5a-5g VAT alone.
  std::string order;
  for (const VatLine& l : now.lines) {
    order += (l.code.empty() ? std::string("|") : l.code) + (l.turnover ? "t" : "") + (l.vat ? "v" : "") + " ";
  }
  EXPECT_EQ(order,
            "| 1atv 1btv 1cv 1dv 1et | 2atv | 3at 3bt 3ct | 4atv 4btv | 5av 5bv 5cv 5dv 5ev 5fv 5gv ");
}

}  // namespace
}  // namespace ovledger::statements
