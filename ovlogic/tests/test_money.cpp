#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/file_manager.h"
#include "tests/seed.h"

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
    const char* unit;
    bool multiply;
    const char* step;
    const char* expected;
  };
  const Case cases[] = {
      {"10.00", "10", "5", "1", false, "0.01", "45.00"},      // basis 5
      {"10.00", "10", "7", "1", false, "0.01", "63.00"},      // delivery 7 is the basis
      {"10.00", "10", "5", "100", false, "0.01", "0.45"},     // price per 100
      {"10.00", "10", "5", "2", true, "0.01", "90.00"},       // price of one unit of two
      {"10.00", "10", "-4", "1", false, "0.01", "-36.00"},    // a return
      {"10.00", "10", "5", "0", false, "0.01", "45.00"},      // unit 0 counts as 1
      {"100", "10", "1", "1", false, "0.01", "90.00"},        // net 90.00 on gross 100
      {"20.00", "5", "1", "1", false, "0.01", "19.00"},       // break 2 at discount 5
      {"0.35", "0", "1", "1", false, "0.05", "0.35"},         // a step of 0.05 keeps its multiples
      {"1.23", "0", "1", "1", false, "0.05", "1.25"},         // ... and moves the rest to the nearest
      {"1.00", "0", "1", "3", false, "0.01", "0.33"},         // one division: 1/3
      {"0.10", "0", "0.25", "1", false, "0.01", "0.03"},      // 0.025 is a half: away from zero
      {"0.10", "0", "-0.25", "1", false, "0.01", "-0.03"},
      // Rounding the unit price first would give 0.33 × 3 = 0.99: the line rounds once.
      {"1.00", "0", "3", "3", false, "0.01", "1.00"},
      {"2.99", "33.33", "7", "1", false, "0.01", "13.95"},    // 13.954031
      {"19.95", "12.5", "3", "1", false, "1", "52"},          // 52.36875 at whole units
      // An order line's price unit has two decimals, and keeps them.
      {"10.00", "10", "5", "2.50", false, "0.01", "18.00"},
      {"10.00", "10", "5", "0.50", true, "0.01", "22.50"},
  };
  for (const Case& c : cases) {
    const LineAmount line{dec(c.price), dec(c.discount), dec(c.quantity), dec(c.unit), c.multiply};
    EXPECT_EQ(line_amount(line, dec(c.step)).to_string(), c.expected)
        << c.price << " -" << c.discount << "% x " << c.quantity << (c.multiply ? " * " : " / ") << c.unit;
  }
}

// A stored line prices itself from its own fields: the price unit with its decimals (a price of
// 10.00 per 2.50 is 20.00 for five, not 25.00 as a unit cut to 2 gives), 0 counting as 1, the
// multiplication flag and the discount; a call-off contract line the same way.
TEST(Money, AStoredLinesAmountTakesItsPriceUnitWithItsDecimals) {
  const struct {
    const char *unit, *discount;
    std::uint8_t multiply;
    const char* expected;
  } cases[] = {
      {"2.50", "0", 0, "20.00"},  {"0.50", "0", 0, "100.00"}, {"0", "0", 0, "50.00"},   {"1", "0", 0, "50.00"},
      {"2.50", "0", 1, "125.00"}, {"0.50", "0", 1, "25.00"},  {"2.50", "10", 0, "18.00"}, {"1.25", "0", 0, "40.00"},
  };
  for (const auto& c : cases) {
    REG.clear();
    REG.PRIJS = dec("10.00");
    REG.KORTING = dec(c.discount);
    REG.EENHEIDPRIJS = dec(c.unit);
    REG.EENHEIDPRIJSVERMENIGVULDIGING = c.multiply;
    REG.GELEVERD = dec("5");
    EXPECT_EQ(line_amount(REG, REG.GELEVERD.value(), cent()).to_string(), c.expected)
        << c.unit << (c.multiply != 0 ? " multiplies" : " divides");
    VAR.clear();
    VAR.PRIJS = dec("10.00");
    VAR.KORTING = dec(c.discount);
    VAR.EENHEIDPRIJS = dec(c.unit);
    VAR.EENHEIDPRIJSVERMENIGVULDIGING = c.multiply;
    EXPECT_EQ(line_amount(VAR, dec("5"), cent()).to_string(), c.expected) << "call-off line, unit " << c.unit;
  }
}

// The import's form of the line amount: exact at sizes a double cannot hold to the cent, halves
// away from zero on either side, a credit line as negative as its quantity.
TEST(Money, TheImportsLineAmountIsExactAndRoundsOnce) {
  const struct {
    const char *quantity, *discount, *price, *unit;
    std::uint8_t multiply;
    const char* expected;
  } cases[] = {
      {"5", "10", "10", "1", 0, "45.00"},
      {"5", "10", "10", "2", 1, "90.00"},
      {"3", "0", "1.005", "1", 0, "3.02"},  // 3.015: the half goes up
      {"-3", "0", "1.005", "1", 0, "-3.02"},
      {"0.1", "0", "0.1", "0", 0, "0.01"},
      {"1000000", "0", "123456789.015", "1", 0, "123456789015000.00"},
      {"1", "0", "9999999999999.995", "1", 0, "10000000000000.00"},
      {"-7", "33.33", "2.99", "1", 0, "-13.95"},
      {"5", "0", "10", "2.50", 0, "20.00"},  // the imported line's price unit keeps its decimals
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ovlogic::BRUTONETTO(dec(c.quantity), dec(c.discount), dec(c.price), dec(c.unit), c.multiply).to_string(),
              c.expected)
        << c.quantity << " x " << c.price;
}

#define MONEY_TABLES(X) X(VALUTA) X(BTWCODE) X(GROEP) X(RELATIE) X(ARTIKEL) X(VERZENDWIJZE) X(LAND)

// Currencies, VAT codes, groups, relations, articles and shipping methods of one administration.
class MoneyWorld : public OvlogicTest {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
#define MONEY_NAME_FILE(table) BST::table = std::string(#table "001");
    MONEY_TABLES(MONEY_NAME_FILE)
#undef MONEY_NAME_FILE
    ovbase::init_thread_managers(program_errors());
    GLO::ADMINVALUTA = "EUR";
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    struct Currency {
      const char* code;
      const char* rate;
      const char* rounding;
    };
    for (const Currency& c : {Currency{"EUR", "0", "0.01"}, Currency{"USD", "0.9", "0.05"}, Currency{"GBP", "0", "0"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = c.code;
        VAL.KOERS = dec(c.rate);
        VAL.AFRONDING = dec(c.rounding);
      });
  }
  void TearDown() override {
#define MONEY_CLEAR_NAME(table) BST::table = std::string();
    MONEY_TABLES(MONEY_CLEAR_NAME)
#undef MONEY_CLEAR_NAME
    GLO::ADMINVALUTA = "";
    OvlogicTest::TearDown();
  }

  void insert(rt::FileManager* file, const std::function<void()>& fill) {
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    EXPECT_EQ(file->insert(), rt::Severity::Benign) << file->label() << ": " << ::testing::PrintToString(shown());
    file->close();
  }
};

using Rates = MoneyWorld;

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
  // Warehouse prices shown in a currency at rate 2 rounded to 0.05; the base shows them as they are.
  struct Shown {
    const char *currency, *frozen, *price, *expected;
  };
  for (const Shown& c : {Shown{"USD", "2", "10", "5.00"}, Shown{"USD", "2", "10.30", "5.15"},
                         Shown{"USD", "2", "10.29", "5.15"}, Shown{"USD", "3", "1.00", "0.35"},
                         Shown{"EUR", "0", "10.30", "10.30"}})
    EXPECT_EQ(from_base(dec(c.price), *currency_rate(c.currency, dec(c.frozen))).to_string(), c.expected)
        << c.price << " at " << c.frozen;
}


TEST(Vat, AnAmountWithoutOrWithVatRoundedOnce) {
  struct Case {
    const char* amount;
    const char* percentage;
    bool inclusive;
    const char* vat;
  };
  for (const Case& c : {Case{"100.00", "21", false, "21.00"}, Case{"0.10", "21", false, "0.02"},  // 0.021
                        Case{"-0.10", "21", false, "-0.02"}, Case{"2.50", "9", false, "0.23"},     // 0.225: a half
                        Case{"121.00", "21", true, "21.00"}, Case{"10.00", "21", true, "1.74"},    // 1.7355...
                        Case{"109.00", "9", true, "9.00"}, Case{"50.00", "0", true, "0.00"},
                        Case{"-10.00", "21", true, "-1.74"}})
    EXPECT_EQ(vat_amount(dec(c.amount), dec(c.percentage), c.inclusive).to_string(), c.vat)
        << c.amount << " @ " << c.percentage << (c.inclusive ? " incl" : "");
}

// Codes 1 (9 %, VAT account 1510) and 2 (21 %, VAT account 1500), as a document reads them from
// the VAT table; each with discount account 8090 + code.
std::optional<VatCode> two_rates(std::int16_t code) {
  if (code == 1) return VatCode{.percentage = dec("9"), .account = 1510, .discount_account = 8091};
  if (code == 2) return VatCode{.percentage = dec("21"), .account = 1500, .discount_account = 8092};
  return std::nullopt;
}

// The bookings as "account:amount ...", in their order.
std::string bookings_text(const VatTotals& t) {
  std::string out;
  for (const VatBooking& b : t.bookings) out += std::to_string(b.account) + ":" + b.amount.to_string() + " ";
  return out;
}

// The example of the posting: two lines, 10 % invoice discount, 5.00 shipping at 21 %, which is
// never discounted, and 2 % payment discount.
VatDocument worked_example() {
  VatDocument doc;
  doc.lines = {{2, dec("100.00"), dec("1"), 8000}, {1, dec("50.00"), dec("2"), 8010}, {1, dec("0"), dec("3"), 8010}};
  doc.discount_percent = dec("10");
  doc.shipping = dec("5.00");
  doc.shipping_code = 2;
  doc.shipping_account = 8050;
  doc.payment_discount_percent = dec("2");
  return doc;
}

TEST(Vat, TheDocumentDiscountsEachCodesBaseAndRoundsTheVatPerCodeInCodeOrder) {
  const auto t = document_vat(worked_example(), two_rates);
  ASSERT_TRUE(t) << t.message;
  ASSERT_EQ(t->entries.size(), 2u);
  struct Entry {
    int code;
    const char *discount, *base, *vat;
    int account;
  };
  // The line of code 2 came first; the entries follow the codes.
  const Entry expected[] = {{1, "5.00", "45.00", "4.05", 1510}, {2, "10.00", "95.00", "19.95", 1500}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(t->entries[i].code, expected[i].code);
    EXPECT_EQ(t->entries[i].discount.to_string(), expected[i].discount);
    EXPECT_EQ(t->entries[i].base.to_string(), expected[i].base);
    EXPECT_EQ(t->entries[i].vat.to_string(), expected[i].vat);
    EXPECT_EQ(t->entries[i].account, expected[i].account);
  }
  EXPECT_EQ(t->subtotal.to_string(), "150.00");
  EXPECT_EQ(t->discount.to_string(), "15.00");
  EXPECT_EQ(t->total_excl.to_string(), "140.00");
  EXPECT_EQ(t->vat.to_string(), "24.00");
  EXPECT_EQ(t->total_incl.to_string(), "164.00");
  EXPECT_EQ(t->payment_discount_percent.to_string(), "2");
  EXPECT_EQ(t->to_pay_with_discount.to_string(), "161.20");
  EXPECT_EQ(bookings_text(*t), "1500:19.95 1510:4.05 8000:100.00 8010:50.00 8050:5.00 8091:-5.00 8092:-10.00 ");
  // The customer's revenue account takes every code's discount.
  VatDocument one_account = worked_example();
  one_account.discount_account = 8400;
  EXPECT_EQ(bookings_text(*document_vat(one_account, two_rates)),
            "1500:19.95 1510:4.05 8000:100.00 8010:50.00 8050:5.00 8400:-15.00 ");
}

TEST(Vat, DiscountsSurchargesStepsCodesGSharesAndPaymentDiscountInOneTable) {
  struct Case {
    const char* name;
    std::vector<VatLine> lines;
    const char *discount = "0", *step = "0", *payment = "0";
    std::uint8_t g_share = 0;
    // Expected: per entry "code:base/vat/g-amount/rest", then excl, incl and what to pay.
    const char *entries, *excl, *incl, *to_pay;
  };
  const Case cases[] = {
      {.name = "surcharge at a step of 0.05",
       .lines = {{2, dec("33.33"), dec("1"), 8000}},
       .discount = "-7",
       .step = "0.05",
       .entries = "2:35.68/7.49/0.00/35.68 ",  // -2.3331 to 0.05: -2.35; 7.4928
       .excl = "35.68", .incl = "43.17", .to_pay = "43.17"},
      {.name = "one code: the VAT on the total",
       .lines = {{2, dec("0.12"), dec("1"), 8000}, {2, dec("0.12"), dec("2"), 8000}, {2, dec("0.12"), dec("3"), 8000}},
       .entries = "2:0.36/0.08/0.00/0.36 ",  // 0.0756; three lines rounded alone would give 0.09
       .excl = "0.36", .incl = "0.44", .to_pay = "0.44"},
      {.name = "two codes with a 5 % discount",
       .lines = {{1, dec("19.99"), dec("1"), 8000}, {2, dec("10.01"), dec("2"), 8000}},
       .discount = "5",
       .entries = "1:18.99/1.71/0.00/18.99 2:9.51/2.00/0.00/9.51 ",
       .excl = "28.50", .incl = "32.21", .to_pay = "32.21"},
      {.name = "zero lines only",
       .lines = {{1, dec("0.00"), dec("1"), 8000}, {9, dec("0.00"), dec("2"), 8000}},
       .payment = "2",
       .entries = "",
       .excl = "0.00", .incl = "0.00", .to_pay = "0.00"},
      {.name = "a G-share of 30 % with an odd cent",
       .lines = {{2, dec("33.33"), dec("1"), 8000}},
       .g_share = 30,
       .entries = "2:33.33/7.00/10.00/23.33 ",  // 9.999 → 10.00, the rest still adds up
       .excl = "33.33", .incl = "40.33", .to_pay = "40.33"},
      {.name = "no payment discount on a credit",
       .lines = {{2, dec("-100.00"), dec("1"), 8000}},
       .payment = "2",
       .entries = "2:-100.00/-21.00/0.00/-100.00 ",
       .excl = "-100.00", .incl = "-121.00", .to_pay = "-121.00"},
  };
  for (const Case& c : cases) {
    VatDocument doc;
    doc.lines = c.lines;
    doc.discount_percent = dec(c.discount);
    doc.rounding = dec(c.step);
    doc.payment_discount_percent = dec(c.payment);
    const auto rates = [&](std::int16_t code) {
      std::optional<VatCode> r = two_rates(code);
      if (r) r->g_share = c.g_share;
      return r;
    };
    const auto t = document_vat(doc, rates);
    ASSERT_TRUE(t) << c.name << ": " << t.message;
    std::string entries;
    rt::Decimal bases(0);
    for (const VatEntry& e : t->entries) {
      entries += std::to_string(e.code) + ":" + e.base.to_string() + "/" + e.vat.to_string() + "/" +
                 e.g_amount.to_string() + "/" + e.g_rest.to_string() + " ";
      bases += e.base;
    }
    EXPECT_EQ(entries, c.entries) << c.name;
    EXPECT_EQ(t->total_excl.to_string(), c.excl) << c.name;
    EXPECT_EQ(t->total_incl.to_string(), c.incl) << c.name;
    EXPECT_EQ(t->to_pay_with_discount.to_string(), c.to_pay) << c.name;
    EXPECT_EQ(bases, t->total_excl) << c.name;
    rt::Decimal booked(0);
    for (const VatBooking& b : t->bookings) booked += b.amount;
    EXPECT_EQ(booked, t->total_incl) << c.name << ": the bookings hold the document";
  }
}

TEST(Vat, InAnotherCurrencyEachLineIsRoundedAndTheDebtorBalancesBothAmounts) {
  const auto t = document_vat(worked_example(), two_rates);
  ASSERT_TRUE(t) << t.message;
  const CurrencyRate dollar{.code = "USD", .rate = dec("1.234567"), .rounding = dec("0.01")};
  const JournalAmounts j = journal_amounts(t->bookings, 1300, dollar);
  std::string lines;
  rt::Decimal base(0), foreign(0);
  for (const JournalAmount& l : j.lines) {
    lines += std::to_string(l.account) + ":" + l.amount.to_string() + "/" + l.foreign.to_string() + " ";
    base += l.amount;
    foreign += l.foreign;
  }
  EXPECT_EQ(lines,
            "1500:-24.63/-19.95 1510:-5.00/-4.05 8000:-123.46/-100.00 8010:-61.73/-50.00 8050:-6.17/-5.00 "
            "8091:6.17/5.00 8092:12.35/10.00 ");
  EXPECT_EQ(j.debtor.account, 1300);
  EXPECT_EQ(j.debtor.foreign.to_string(), "164.00");
  EXPECT_EQ(j.debtor.amount.to_string(), "202.47");  // the lines' sum, not a conversion of its own
  EXPECT_TRUE((base + j.debtor.amount).is_zero());
  EXPECT_TRUE((foreign + j.debtor.foreign).is_zero());
  // In the base currency the foreign column stays 0.
  const JournalAmounts own = journal_amounts(t->bookings, 1300, CurrencyRate{.rate = dec("1"), .base = true});
  EXPECT_EQ(own.debtor.amount.to_string(), "164.00");
  EXPECT_TRUE(own.debtor.foreign.is_zero());
  EXPECT_EQ(own.lines.front().amount.to_string(), "-19.95");
}

TEST(Vat, AnUnknownCodeRefusesTheWholeDocument) {
  VatDocument doc;
  doc.lines = {{2, dec("10.00"), dec("1")}, {7, dec("5.00"), dec("2.01")}};
  const auto t = document_vat(doc, two_rates);
  EXPECT_FALSE(t);
  EXPECT_EQ(t.message, "U heeft een ongeldige BTW-code (7) opgegeven op regel 2.01.");
  doc.lines.pop_back();
  doc.shipping = dec("4.00");
  doc.shipping_code = 9;
  EXPECT_EQ(document_vat(doc, two_rates).message, "U heeft een ongeldige BTW-code (9) opgegeven voor de verzendkosten.");
  // Code 0 is no VAT, not an unknown code; a line of amount 0 is not looked at.
  doc.shipping_code = 0;
  doc.lines.push_back({8, dec("0.00"), dec("3")});
  const auto ok = document_vat(doc, two_rates);
  ASSERT_TRUE(ok) << ok.message;
  EXPECT_EQ(ok->vat.to_string(), "2.10");
  EXPECT_EQ(ok->total_incl.to_string(), "16.10");
}

TEST(Vat, EachCodesVatIsWithinHalfACentPerLineOfItsLinesRoundedVat) {
  const unsigned seed = ovtest::test_seed(20261225);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> cents(-20000, 200000), codes(1, 2), lines(1, 40);
  for (int document = 0; document < 200; ++document) {
    VatDocument doc;
    std::map<int, rt::Decimal> line_vat;
    std::map<int, int> count;
    for (int i = lines(random); i > 0; --i) {
      const auto code = static_cast<std::int16_t>(codes(random));
      const rt::Decimal amount = rt::Decimal::from_scaled(cents(random), 2);
      doc.lines.push_back({code, amount, rt::Decimal(i)});
      line_vat[code] += vat_amount(amount, two_rates(code)->percentage);
      ++count[code];
    }
    const auto t = document_vat(doc, two_rates);
    ASSERT_TRUE(t) << t.message;
    for (const VatEntry& e : t->entries) {
      const rt::Decimal difference = (e.vat - line_vat[e.code]).abs();
      EXPECT_LE(difference, dec("0.005") * rt::Decimal(count[e.code] + 1))
          << "seed " << seed << ", document " << document << ", code " << e.code;
    }
  }
}

TEST_F(MoneyWorld, VatCodesComeFromTheRelationGroupElseTheArticleGroupAndShippingCostsFromTheMethod) {
  struct Group {
    int number;
    const char* kind;
    int sales, purchase;
  };
  // 10 an export customer group with its own code, 11 a plain customer group, 20 a supplier
  // group with a purchase code, 21 one without; 30 an article group.
  for (const Group& g : {Group{10, "D", 3, 0}, Group{11, "D", 0, 0}, Group{20, "C", 0, 4}, Group{21, "C", 0, 0},
                         Group{30, "A", 2, 5}})
    insert(Access::GROEP, [&] {
      GRP.NUMMER = static_cast<std::int16_t>(g.number);
      GRP.SOORT = g.kind;
      GRP.BTWCODE = static_cast<std::uint8_t>(g.sales);
      GRP.BTWCODEINKOOP = static_cast<std::uint8_t>(g.purchase);
    });
  struct Relation {
    int number;
    const char* kind;
    int group;
    bool no_shipping;
  };
  for (const Relation& r : {Relation{1, "D", 10, false}, Relation{2, "D", 11, false}, Relation{3, "C", 20, false},
                            Relation{4, "C", 21, false}, Relation{5, "D", 11, true}})
    insert(Access::RELATIE, [&] {
      REL.NUMMER = r.number;
      REL.LAND = "NL";
      REL.SOORT = r.kind;
      REL.GROEP = static_cast<std::int16_t>(r.group);
      REL.GEENVERZENDKOSTEN = r.no_shipping ? 1 : 0;
    });
  insert(Access::ARTIKEL, [] {
    ART.CODE = "KUNSTMEST";
    ART.GROEP = 30;
  });
  for (int code : {2, 3})
    insert(Access::BTWCODE, [&] {
      BTW.CODE = static_cast<std::uint8_t>(code);
      BTW.SOORT = "V";
      BTW.PERCENTAGE = dec(code == 2 ? "21" : "0");
    });
  struct Method {
    int number;
    const char *costs, *lapse;
    int code;
  };
  for (const Method& m : {Method{1, "7.50", "250.00", 2}, Method{2, "12.00", "0", 2}, Method{3, "5.00", "0", 6}})
    insert(Access::VERZENDWIJZE, [&] {
      VZW.NUMMER = static_cast<std::uint8_t>(m.number);
      VZW.VERZENDKOSTEN = dec(m.costs);
      VZW.VERZENDKOSTENVERVALLEN = dec(m.lapse);
      VZW.BTWCODE = static_cast<std::int16_t>(m.code);
    });

  // The relation as a caller that read it holds it: its buffer is left as it was.
  const auto held = [](int relation) {
    const std::unique_ptr<rt::Record> caller = REL.clone();
    EXPECT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    REL.clear();
    REL.NUMMER = relation;
    EXPECT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), rt::data::Status::Ok);
    const RelationFacts facts = relation_facts(REL);
    Access::RELATIE->close();
    REL.copy_from(*caller);
    return facts;
  };
  struct CodeCase {
    int relation;
    const char* article;
    int code;
  };
  for (const CodeCase& c : {CodeCase{1, "KUNSTMEST", 3}, CodeCase{2, "KUNSTMEST", 2}, CodeCase{3, "KUNSTMEST", 4},
                            CodeCase{4, "KUNSTMEST", 5}, CodeCase{1, "", 3}, CodeCase{2, "", 0},
                            CodeCase{2, "ONBEKEND", 0}, CodeCase{99, "KUNSTMEST", 2}})
    EXPECT_EQ(Ovlogic::GETBTWCODE(c.relation, c.article), c.code) << c.relation << " " << c.article;
  EXPECT_EQ(vat_code(held(3), "KUNSTMEST"), 4);  // a supplier's purchase code
  EXPECT_EQ(vat_code(held(4), "KUNSTMEST"), 5);

  REL.clear();
  REL.NUMMER = 42;  // the caller's buffer is left alone
  struct CostCase {
    int relation, method;
    const char *amount, *typed;
    const char *costs, *vat;
    int code;
  };
  const CostCase cases[] = {
      {2, 1, "100.00", "0", "7.50", "1.58", 2},     // 1.575: a half
      {2, 1, "250.00", "0", "0.00", "0.00", 2},     // lapses at the amount
      {2, 2, "9999.00", "0", "12.00", "2.52", 2},   // no lapse amount
      {2, 1, "0", "20.00", "20.00", "4.20", 2},     // costs typed on the document
      {5, 1, "100.00", "0", "0.00", "0.00", 2},     // a relation without shipping costs
      {5, 1, "100.00", "3.00", "3.00", "0.63", 2},  // ... unless typed
      {1, 1, "100.00", "0", "7.50", "0.00", 3},     // the relation group's code at 0 %
      {2, 9, "100.00", "0", "0.00", "0.00", 0},     // unknown method
  };
  for (const CostCase& c : cases) {
    const auto r = shipping_costs(c.relation, static_cast<std::uint8_t>(c.method), dec(c.amount), dec(c.typed));
    ASSERT_TRUE(r) << r.message;
    // Held by a caller, the relation gives the same without being read again.
    const auto from_held =
        shipping_costs(held(c.relation), static_cast<std::uint8_t>(c.method), dec(c.amount), dec(c.typed));
    ASSERT_TRUE(from_held) << from_held.message;
    EXPECT_EQ(from_held->costs, r->costs) << c.relation << "/" << c.method << " " << c.amount;
    EXPECT_EQ(from_held->vat_code, r->vat_code) << c.relation << "/" << c.method << " " << c.amount;
    EXPECT_EQ(r->costs.to_string(), c.costs) << c.relation << "/" << c.method << " " << c.amount;
    EXPECT_EQ(r->vat.to_string(), c.vat) << c.relation << "/" << c.method << " " << c.amount;
    EXPECT_EQ(r->vat_code, c.code) << c.relation << "/" << c.method << " " << c.amount;
    // The record form carries the same, by position.
    const std::string bytes = Ovlogic::GETVERZENDKOSTEN(c.relation, static_cast<std::uint8_t>(c.method),
                                                       dec(c.amount), dec(c.typed));
    ASSERT_EQ(bytes.size(), shipping_costs_size);
    const ShippingCosts back = unpack_shipping_costs(bytes);
    EXPECT_EQ(back.costs, r->costs);
    EXPECT_EQ(back.vat, r->vat);
    EXPECT_EQ(back.vat_code, r->vat_code);
  }
  EXPECT_EQ(REL.NUMMER.value(), 42);

  // A method whose VAT code is not in the table: the function says so; the record still carries
  // the costs and the code, for the document's VAT calculation to refuse.
  const auto unknown = shipping_costs(2, 3, dec("10.00"));
  EXPECT_FALSE(unknown);
  EXPECT_EQ(unknown.message, "U heeft een ongeldige BTW-code (6) opgegeven bij de verzendwijze.");
  const ShippingCosts record = unpack_shipping_costs(Ovlogic::GETVERZENDKOSTEN(2, 3, rt::Decimal(10)));
  EXPECT_EQ(record.costs.to_string(), "5.00");
  EXPECT_EQ(record.vat_code, 6);
  EXPECT_TRUE(record.vat.is_zero());
}

TEST(Vat, TheShippingRecordPacksByPosition) {
  const ShippingCosts costs{dec("-12.34"), 258, dec("99999.99")};
  const std::string bytes = pack_shipping_costs(costs);
  ASSERT_EQ(bytes.size(), 14u);
  // DECIMAL(7,2) is four bytes of packed digits with the sign last: -12.34 is 00 01 23 4D.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x01\x23\x4D", 4));
  EXPECT_EQ(bytes.substr(4, 2), std::string("\x02\x01", 2));
  EXPECT_EQ(bytes.substr(10), std::string(4, '\0'));
  const ShippingCosts back = unpack_shipping_costs(bytes);
  EXPECT_EQ(back.costs, costs.costs);
  EXPECT_EQ(back.vat_code, 258);
  EXPECT_EQ(back.vat, costs.vat);
  // A short record reads as zeros from where it ends.
  const ShippingCosts cut = unpack_shipping_costs(bytes.substr(0, 5));
  EXPECT_EQ(cut.costs, costs.costs);
  EXPECT_EQ(cut.vat_code, 2);
  EXPECT_TRUE(cut.vat.is_zero());
}

}  // namespace
}  // namespace ovlogic::testing
