#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/file_manager.h"

namespace ovlogic::testing {
namespace {

rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

TEST(Money, RoundGoesToTheNearestStepHalvesAwayFromZero) {
  struct Case {
    const char* value;
    const char* step;
    const char* expected;
  };
  // A warehouse price of 10 and of 10.30 at rate 2 in a currency rounded to 0.05; the rest
  // are halves on both sides of zero and a step of 0, which means cents.
  for (const Case& c : {Case{"5", "0.05", "5.00"}, Case{"5.15", "0.05", "5.15"}, Case{"5.125", "0.05", "5.15"},
                        Case{"-5.125", "0.05", "-5.15"}, Case{"5.1249", "0.05", "5.10"}, Case{"2.5", "1", "3"},
                        Case{"-2.5", "1", "-3"}, Case{"0.125", "0", "0.13"}, Case{"149.99", "100", "100"}})
    EXPECT_EQ(ROUND(dec(c.value), dec(c.step)).to_string(), c.expected) << c.value << " to " << c.step;
}

TEST(Money, TheLineAmountMultipliesFirstAndRoundsOnce) {
  struct Case {
    const char* price;
    const char* discount;
    const char* quantity;
    int unit;
    bool multiply;
    const char* step;
    const char* expected;
  };
  const Case cases[] = {
      {"10.00", "10", "5", 1, false, "0.01", "45.00"},      // basis 5
      {"10.00", "10", "7", 1, false, "0.01", "63.00"},      // delivery 7 is the basis
      {"10.00", "10", "5", 100, false, "0.01", "0.45"},     // price per 100
      {"10.00", "10", "5", 2, true, "0.01", "90.00"},       // price of one unit of two
      {"10.00", "10", "-4", 1, false, "0.01", "-36.00"},    // a return
      {"10.00", "10", "5", 0, false, "0.01", "45.00"},      // unit 0 counts as 1
      {"100", "10", "1", 1, false, "0.01", "90.00"},        // net 90.00 on gross 100
      {"20.00", "5", "1", 1, false, "0.01", "19.00"},       // break 2 at discount 5
      {"0.35", "0", "1", 1, false, "0.05", "0.35"},         // a step of 0.05 keeps its multiples
      {"1.23", "0", "1", 1, false, "0.05", "1.25"},         // ... and moves the rest to the nearest
      {"1.00", "0", "1", 3, false, "0.01", "0.33"},         // one division: 1/3
      {"0.10", "0", "0.25", 1, false, "0.01", "0.03"},      // 0.025 is a half: away from zero
      {"0.10", "0", "-0.25", 1, false, "0.01", "-0.03"},
      // Rounding the unit price first would give 0.33 × 3 = 0.99: the line rounds once.
      {"1.00", "0", "3", 3, false, "0.01", "1.00"},
      {"2.99", "33.33", "7", 1, false, "0.01", "13.95"},    // 13.954031
      {"19.95", "12.5", "3", 1, false, "1", "52"},          // 52.36875 at whole units
  };
  for (const Case& c : cases) {
    const LineAmount line{dec(c.price), dec(c.discount), dec(c.quantity), c.unit, c.multiply};
    EXPECT_EQ(line_amount(line, dec(c.step)).to_string(), c.expected)
        << c.price << " -" << c.discount << "% x " << c.quantity << (c.multiply ? " * " : " / ") << c.unit;
  }
}

TEST(Money, TheRealFormTakesTheShortestTextOfEachArgument) {
  EXPECT_DOUBLE_EQ(Ovlogic::BRUTONETTO(5, 10, 10, 1, 0), 45.0);
  EXPECT_DOUBLE_EQ(Ovlogic::BRUTONETTO(5, 10, 10, 2, 1), 90.0);
  EXPECT_DOUBLE_EQ(Ovlogic::BRUTONETTO(3, 0, 1.005, 1, 0), 3.02);  // 3.015 exactly, not 3.0149999
  EXPECT_DOUBLE_EQ(Ovlogic::BRUTONETTO(0.1, 0, 0.1, 0, 0), 0.01);
  EXPECT_EQ(from_real(0.1).to_string(), "0.1");
  EXPECT_EQ(from_real(-1234.5).to_string(), "-1234.5");
}

class Rates : public OvlogicTest {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    BST::VALUTA = std::string("VAL001");
    ovbase::init_thread_managers(program_errors());
    GLO::ADMINVALUTA = "EUR";
    rt::FileManager& file = *Access::VALUTA;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    struct Row {
      const char* code;
      const char* rate;
      const char* rounding;
    };
    for (const Row& r : {Row{"EUR", "0", "0.01"}, Row{"USD", "0.9", "0.05"}, Row{"GBP", "0", "0"}}) {
      VAL.clear();
      VAL.CODE = r.code;
      VAL.KOERS = dec(r.rate);
      VAL.AFRONDING = dec(r.rounding);
      ASSERT_EQ(file.insert(), rt::Severity::Benign);
    }
    file.close();
  }
};

TEST_F(Rates, OneUnitInTheBaseCurrencyTheDocumentsFrozenRateFirstAndNeverZero) {
  struct Case {
    const char* currency;
    const char* frozen;
    const char* rate;      // nullptr: refused
    const char* rounding;
  };
  const Case cases[] = {
      {"", "0", "1", "0.01"},         // blank is the base
      {"eur", "1.5", "1", "0.01"},    // the base is 1 whatever is stored or frozen
      {"USD", "0", "0.9", "0.05"},    // the table's rate and rounding
      {"USD", "0.85", "0.85", "0.05"},// a document's own rate wins
      {"GBP", "1.2", "1.2", "0.01"},  // no stored rate, but the document has one
      {"GBP", "0", nullptr, ""},      // rate 0 in the table is no rate
      {"CHF", "0", nullptr, ""},      // no such currency
  };
  VAL.clear();
  VAL.CODE = "XXX";  // the caller's buffer survives a look-up
  for (const Case& c : cases) {
    const auto r = currency_rate(c.currency, dec(c.frozen));
    if (c.rate == nullptr) {
      EXPECT_FALSE(r) << c.currency;
      EXPECT_FALSE(r.message.empty());
      continue;
    }
    ASSERT_TRUE(r) << c.currency << ": " << r.message;
    EXPECT_EQ(r->rate, dec(c.rate)) << c.currency;
    EXPECT_EQ(r->rounding, dec(c.rounding)) << c.currency;
  }
  EXPECT_EQ(VAL.CODE.str(), "XXX");
  EXPECT_EQ(currency_rate("GBP").message,
            "Er is geen koers bekend voor valuta GBP. Vul eerst de koers in bij de valuta's.");
  EXPECT_EQ(currency_rate("CHF").message, "Valuta CHF bestaat niet.");
  // An order line of 100.00 in dollars at the order's rate 0.9 is 90.00 in the base currency.
  EXPECT_EQ(to_base(dec("100.00"), *currency_rate("USD")).to_string(), "90.00");
  EXPECT_EQ(to_base(dec("10.005"), *currency_rate("")).to_string(), "10.01");
}

}  // namespace
}  // namespace ovlogic::testing
