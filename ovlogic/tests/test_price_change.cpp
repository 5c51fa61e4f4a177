// The bulk price change's arithmetic, and the agreement rules that the subject of an agreement
// (an article or a group) and its kind decide.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/agreements.h"
#include "ovlogic/price_change.h"
#include "runtime/core/decimal.h"

namespace ovlogic::testing {
namespace {

// Dereferences the parse result unchecked, so the text must be a valid decimal.
rt::Decimal price_change_dec(const char* text) { return *rt::Decimal::parse(text); }

// The factor is 1 plus a hundredth of the percentage, and the product is rounded once to the step:
// 5 % on 123.45 gives 129.6225, which step 10 turns into 130.00. Rounding goes to the nearest
// step, not upwards: 3 % on 149.00 gives 153.47 and ends at 150.00.
TEST(PriceChange, TheFactorHasFourDecimalsAndThePriceRoundsToTheStep) {
  struct Case {
    const char* percentage;
    const char* step;
    const char* price;
    const char* expected;
  };
  for (const Case& c : {Case{"10", "0.01", "9.99", "10.99"}, Case{"10", "1", "9.99", "11.00"},
                        Case{"5", "10", "123.45", "130.00"}, Case{"3", "10", "149.00", "150.00"},
                        Case{"-10", "0.01", "20.00", "18.00"}, Case{"2.5", "0.1", "12.50", "12.80"},
                        Case{"-100", "0.01", "20.00", "0.00"}, Case{"-100", "100", "1234.56", "0.00"},
                        // A price of 0 stays 0 whatever the step; a half step rounds away from zero.
                        Case{"10", "100", "0", "0.00"}, Case{"50", "1", "1.00", "2.00"},
                        Case{"-50", "1", "-3.00", "-2.00"}}) {
    SCOPED_TRACE(std::string(c.percentage) + "% step " + c.step + " on " + c.price);
    const rt::Decimal factor = price_change_factor(price_change_dec(c.percentage));
    EXPECT_EQ(changed_price(price_change_dec(c.price), factor, price_change_dec(c.step)).to_string(), c.expected);
  }
  EXPECT_EQ(price_change_factor(price_change_dec("2.5")).to_string(), "1.0250");
  // A decrease lies below 1: 1 - 0.1234 = 0.8766, which four decimals hold exactly.
  EXPECT_EQ(price_change_factor(price_change_dec("-12.34")).to_string(), "0.8766");
}

TEST(AgreementSubject, AGroupAgreementIsNoPriceAndNamesNoArticle) {
  // The rules copy this currency into a price agreement on an article, so it needs a recognisable
  // value; it is emptied again at the end because it outlives the test.
  GLO::ADMINVALUTA = "EUR";
  struct Case {
    const char* what;
    const char* onderwerp;
    const char* soort;
    const char* artikel;
    int groep;
    // Afterwards.
    const char* soort_after;
    const char* artikel_after;
    int groep_after;
    const char* valuta_after;
  };
  for (const Case& c : {Case{"a group's price becomes a discount", "G", "P", "A1", 3, "K", "", 3, ""},
                        Case{"an article's price keeps the article", "A", "P", "A1", 3, "P", "A1", 0, "EUR"},
                        Case{"the row tells: a group without article", "", "P", "", 3, "K", "", 3, ""},
                        Case{"the row tells: an article", "", "P", "A1", 0, "P", "A1", 0, "EUR"}}) {
    SCOPED_TRACE(c.what);
    // The rules work on the shared PRA buffer as well as on the shape, so the buffer is cleared to
    // keep one case's values out of the next.
    PRA.clear();
    PRA.ARTIKEL = c.artikel;
    PRA.GROEP = c.groep;
    PRA.PRIJS = 5;
    // An empty onderwerp leaves the decision to the row: group 3 without an article counts as a
    // group agreement, article A1 with group 0 as an article agreement.
    AgreementShape shape{.soort = c.soort, .staffels = "N", .onderwerp = c.onderwerp};
    apply_agreement_rules(shape);
    EXPECT_EQ(shape.soort, c.soort_after);
    EXPECT_EQ(std::string(PRA.ARTIKEL.get_text()).substr(0, std::string(c.artikel_after).size()), c.artikel_after);
    EXPECT_EQ(PRA.GROEP.value(), c.groep_after);
    // A currency of nothing but spaces counts as empty; otherwise its first three characters are
    // compared.
    EXPECT_EQ(std::string(PRA.VALUTA.get_text()).find_first_not_of(' ') == std::string::npos
                  ? std::string()
                  : std::string(PRA.VALUTA.get_text()).substr(0, 3),
              c.valuta_after);
  }
  // A group agreement may take every level.
  PRA.clear();
  PRA.GROEP = 3;
  AgreementShape group{.soort = "S", .staffels = "N", .onderwerp = "G"};
  // The call takes the shape by name and could alter it, so the kind is checked afterwards to be
  // still S.
  EXPECT_EQ(agreement_levels(group), 4);
  EXPECT_EQ(group.soort, "S");
  GLO::ADMINVALUTA = "";
}

}  // namespace
}  // namespace ovlogic::testing
