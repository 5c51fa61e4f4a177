/*
 * Checks how a purchase price is found, read in bulk, broken by quantity and turned into a cost
 * per stock unit. The tests on stored prices first call build, which fills the tables with a small
 * set of suppliers, articles and price rows. The lookups answer through a packed record and also
 * leave the row they found in the global PRI buffer, so the tests plant markers in the buffers
 * beforehand and inspect them afterwards. The one-by-one lookup then serves as the reference for
 * the bulk reader. The cost and packing tests at the end need no tables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ovlogic/purchase_prices.h"
#include "ovlogic/tests/price_world.h"
#include "runtime/core/text.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

class PurchasePrices : public PriceWorld {
protected:
  // Supplier 30 (discount 4) has an agreement of 8 % on article group 11; supplier 31
  // (discount 6) none; supplier 32 (discount 5) one of 0 % on group 11.
  void build() {
    currency("EUR", "1");
    currency("USD", "0.9");
    group(10, "A", "0");
    group(11, "A", "0");
    group(40, "C", "0");
    article("A100", 10);
    article("B200", 11);
    relation(30, "C", 40, "4");
    relation(31, "C", 40, "6");
    relation(32, "C", 40, "5");
    agreement(30, 11, "8");
    agreement(32, 11, "0");
    price(30, "B200", "EUR", "G", "10.00", "0", 12);
    price(30, "A100", "EUR", "G", "10.00", "0");
    price(31, "B200", "EUR", "G", "10.00", "0");
    price(32, "B200", "EUR", "G", "10.00", "0");
    price(30, "A100", "USD", "G", "10.00", "3");
    // The P row has a price for its break from 100 pieces and the K row below it a discount for
    // its break from 50; the G rows have no breaks.
    price(30, "B200", "USD", "P", "12.00", "0", 0, {100, 0, 0}, {"11.00", "0", "0"});
    price(31, "A100", "EUR", "K", "10.00", "0", 0, {50, 0, 0}, {}, {"20", "0", "0"});
    // Two rows alike but for the promotion's start, yesterday and tomorrow. 10.00 less 10 % is
    // 9.00, so the promotion of 8.50 wins in the first row, while the second still gives 10.00
    // with its 10 %.
    price(32, "A100", "EUR", "G", "10.00", "10", 0, {}, {}, {}, "8.50", today_ - 1);
    price(32, "A100", "USD", "G", "10.00", "10", 0, {}, {}, {}, "8.50", today_ + 1);
  }

  static void agreement(int supplier, int group_number, const char* discount) {
    insert(Access::PRIJSAFSPRAAK, [&] {
      PRA.RELATIE = supplier;
      PRA.GROEP = group_number;
      PRA.STAFFELS = "G";
      PRA.KORTING = dec(discount);
    });
  }
  // Each array holds the values of levels 2, 3 and 4; the amount and discount before them are the
  // base. A caller names only the levels it needs, and the remaining quantities become 0.
  static void price(int supplier, const char* article, const char* currency, const char* scheme, const char* amount,
                    const char* discount, int ratio = 0, std::array<int, 3> from = {},
                    std::array<const char*, 3> prices = {}, std::array<const char*, 3> discounts = {},
                    const char* promotion = "0", rt::DateNum promotion_from = 0) {
    insert(Access::PRIJSINKOOP, [&] {
      PRI.RELATIE = supplier;
      PRI.ARTIKEL = article;
      PRI.VALUTA = currency;
      PRI.STAFFELS = scheme;
      PRI.PRIJS = dec(amount);
      PRI.KORTING = dec(discount);
      PRI.BESTELVERHOUDING = ratio;
      PRI.STAFFEL2 = from[0];
      PRI.STAFFEL3 = from[1];
      PRI.STAFFEL4 = from[2];
      // Elements left out of the arrays are null pointers, which must become "0" before dec reads
      // them as text.
      PRI.PRIJS2 = dec(prices[0] ? prices[0] : "0");
      PRI.PRIJS3 = dec(prices[1] ? prices[1] : "0");
      PRI.PRIJS4 = dec(prices[2] ? prices[2] : "0");
      PRI.KORTING2 = dec(discounts[0] ? discounts[0] : "0");
      PRI.KORTING3 = dec(discounts[1] ? discounts[1] : "0");
      PRI.KORTING4 = dec(discounts[2] ? discounts[2] : "0");
      PRI.ACTIEPRIJS = dec(promotion);
      PRI.ACTIEDATUMIN = promotion_from;
      // Names the supplier in the row itself, so a test can tell from the buffer which supplier's
      // row was loaded.
      PRI.BESTELOMSCHRIJVING = std::string("Bij ") + std::to_string(supplier);
    });
  }
};

// Price and discount of a break, the discount a row without one takes, and the row the caller
// then finds in PRIJSINKOOP's buffer (cleared when there is none).
TEST_P(PurchasePrices, ThePriceOfABreakAndTheDiscountFallingBack) {
  build();
  struct Case {
    int supplier;
    const char* article;
    const char* currency;
    // 0 asks for the price outside any break, 1 for the base of a break scheme and 2 to 4 for its
    // breaks. Asking for 4 when only level 2 is filled gives level 2.
    int level;
    const char* price;
    const char* discount;
    const char* row;  // PRI:BESTELOMSCHRIJVING left in the buffer
    const char* why;
  };
  const Case cases[] = {
      {30, "B200", "EUR", 0, "10.00", "8", "Bij 30", "no discount: the agreement on the article's group"},
      {30, "A100", "EUR", 1, "10.00", "4", "Bij 30", "no agreement on that group: the supplier's discount"},
      {31, "B200", "EUR", 0, "10.00", "6", "Bij 31", "a supplier without agreements: its own discount"},
      {32, "B200", "EUR", 0, "10.00", "0", "Bij 32", "an agreement of 0 % is an agreement"},
      {30, "A100", "USD", 0, "10.00", "3", "Bij 30", "the row's own discount"},
      {30, "B200", "USD", 2, "11.00", "0", "Bij 30", "a price break takes no discount from elsewhere"},
      {30, "B200", "USD", 4, "11.00", "0", "Bij 30", "a break above the highest: the highest"},
      {31, "A100", "EUR", 2, "10.00", "20", "Bij 31", "a discount break"},
      {31, "A100", "EUR", 1, "10.00", "0", "Bij 31", "the base of a discount break scheme"},
      {32, "A100", "EUR", 0, "8.50", "0", "Bij 32", "a promotion in force below the net price (9.00)"},
      {32, "A100", "USD", 0, "10.00", "10", "Bij 32", "a promotion that has not started"},
      {31, "B200", "USD", 0, "0", "0", "", "no row: zeros, the buffer cleared"},
      {0, "B200", "EUR", 0, "0", "0", "", "supplier 0"},
  };
  REL.NUMMER = 4242;  // the caller's rows in the other tables read stay
  ART.CODE = "in bewerking";
  PRA.RELATIE = 4242;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + std::to_string(c.supplier) + " " + c.article + " " + c.currency);
    // A leftover text from before the call: a row found must replace it and a missing row must
    // blank it, so a lookup that leaves the buffer alone fails in both cases.
    PRI.BESTELOMSCHRIJVING = "vorige";
    const PurchasePrice expected{dec(c.price), dec(c.discount)};
    EXPECT_EQ(unpack_purchase_price(GETINKOOPPRIJS(c.supplier, c.article, c.currency, static_cast<std::uint8_t>(c.level))),
              expected);
    EXPECT_EQ(PRI.BESTELOMSCHRIJVING.str(), c.row);
  }
  // Looked up again because the last cases found no row and cleared the buffer. The ratio of 12
  // shows that columns outside the packed price and discount are loaded too.
  GETINKOOPPRIJS(30, "B200", "EUR", 0);
  EXPECT_EQ(PRI.BESTELVERHOUDING.value(), 12);
  EXPECT_EQ(REL.NUMMER.value(), 4242);
  EXPECT_EQ(ART.CODE.str(), "in bewerking");
  EXPECT_EQ(PRA.RELATIE.value(), 4242);
}

// Read along with articles in code order, the suppliers' rows are those fetched one by one:
// over more rows than a page holds, several suppliers and currencies per article, codes in
// another case, articles without rows, and questions that go back or repeat.
TEST_P(PurchasePrices, TheRowsReadAlongWithTheArticlesAreThoseFetchedApart) {
  build();
  // Padding with zeros keeps the text order equal to the number order: C009 comes before C010.
  const auto code = [](int i) {
    char text[8];
    std::snprintf(text, sizeof text, "C%03d", i);
    return std::string(text);
  };
  for (int i = 0; i < 150; ++i) {
    // Every fifth code, such as C004 and C044, gets no row at all, which gives the reader gaps to
    // step over.
    if (i % 5 == 4) continue;
    // Even codes go to supplier 30 and odd ones to 31, with the ratio equal to i; supplier 32 gets
    // 1000 + i. The ratio thus identifies the row: C002 has 2 for supplier 30 in EUR and 1002 for
    // supplier 32 in USD.
    price(30 + i % 2, code(i).c_str(), "EUR", "G", "1.00", "0", i);
    if (i % 3 != 1) price(32, code(i).c_str(), i % 4 == 0 ? "EUR" : "USD", "G", "2.00", "0", 1000 + i);
  }
  struct Question {
    int supplier;
    std::string article;
    const char* currency;
  };
  const auto row_of = [] {
    return std::to_string(PRI.RELATIE.value()) + " " + std::string(rt::rtrim(PRI.ARTIKEL.str())) + " " +
           std::string(rt::rtrim(PRI.VALUTA.str())) + " " + std::to_string(PRI.BESTELVERHOUDING.value());
  };
  std::vector<Question> every;
  for (int i = 0; i < 150; ++i)
    for (int supplier : {30, 31, 32}) every.push_back({supplier, code(i), i % 7 == 0 ? "USD" : "EUR"});
  std::vector<Question> few{{31, "a100", "EUR"}, {32, "c000", ""}, {30, code(76), "EUR"}, {31, code(147), "EUR"}};
  // C040 belongs to supplier 30, so the question for 31 misses, and misses again when repeated.
  // Then the reader must go back to C012, which exists, and forward over C044, which has no rows,
  // to C140.
  std::vector<Question> back{{31, code(40), "EUR"}, {31, code(40), "EUR"}, {30, code(12), "EUR"},
                             {31, code(44), "EUR"}, {32, code(140), "EUR"}};
  // With the ratio as the only field asked for, row_of still reads supplier, article and currency,
  // so those must be right in the buffer as well.
  const std::vector<const rt::FieldBase*> whole, ratio_only{&PRI.BESTELVERHOUDING};
  const std::pair<const std::vector<Question>*, const std::vector<const rt::FieldBase*>*> runs[] = {
      {&every, &whole}, {&few, &whole}, {&back, &whole}, {&every, &ratio_only}, {&back, &ratio_only}};
  for (const auto& [questions, fields] : runs) {
    // One reader serves all questions of a run, so its position carries over from one question to
    // the next; a new reader per question would never have to go back.
    SupplierRows rows(*fields);
    for (const Question& q : *questions) {
      SCOPED_TRACE(std::to_string(q.supplier) + " " + q.article + " " + q.currency);
      GETINKOOPPRIJS(q.supplier, q.article, q.currency, 0);
      // Written out as text before the bulk reader runs, because both fill the same buffer. A
      // blank article means the lookup found nothing and cleared it.
      const std::string apart = rt::rtrim(PRI.ARTIKEL.str()).empty() ? "none" : row_of();
      // No row has this ratio, so a hit must overwrite it and a miss must set it to 0; an
      // untouched buffer shows up either way.
      PRI.BESTELVERHOUDING = 4242;
      const bool found = rows.load(q.supplier, q.article, q.currency);
      EXPECT_EQ(found ? row_of() : "none", apart);
      if (!found) {
        EXPECT_EQ(PRI.BESTELVERHOUDING.value(), 0);
      }
    }
  }
}

// The break of a quantity goes by its size and leaves the caller's buffer alone.
TEST_P(PurchasePrices, TheBreakOfAQuantity) {
  build();
  struct Case {
    int supplier;
    const char* article;
    const char* currency;
    int quantity;
    int level;
  };
  // The limit itself belongs to the break: 99 gives level 1 and 100 gives level 2. A return of 150
  // counts as 150. A row without breaks and a missing row both give 0, whatever the quantity.
  const Case cases[] = {{30, "B200", "USD", 99, 1},  {30, "B200", "USD", 100, 2}, {30, "B200", "USD", -150, 2},
                        {31, "A100", "EUR", 50, 2},  {30, "B200", "EUR", 500, 0}, {31, "B200", "USD", 500, 0}};
  for (const Case& c : cases) {
    PRI.BESTELOMSCHRIJVING = "in bewerking";
    EXPECT_EQ(GETINKOOPSTAFFEL(c.supplier, c.article, c.currency, rt::Decimal(c.quantity)), c.level)
        << c.supplier << " " << c.article << " " << c.currency << " " << c.quantity;
    EXPECT_EQ(PRI.BESTELOMSCHRIJVING.str(), "in bewerking");
  }
}

OVLOGIC_ON_BOTH_STORES(PurchasePrices);

// Net price times rate divided by the order ratio, rounded once at the end.
TEST(PurchaseCost, OneStockUnitIsRoundedOnce) {
  struct Case {
    const char* price;
    const char* discount;
    const char* rate;
    // A ratio of 0 counts as 1: 10.00 less 10 % stays 9.00, where a ratio of 4 gives 2.25.
    std::int64_t ratio;
    const char* cost;
  };
  const Case cases[] = {
      {"10.00", "10", "1", 0, "9.00"},
      {"10.00", "10", "1", 4, "2.25"},
      {"10.00", "10", "1.5", 4, "3.38"},  // 13.50 / 4 = 3.375
      {"10.00", "0", "24", 12, "20.00"},  // rounding 10 / 12 first would give 19.92
      {"-10.00", "10", "1.5", 4, "-3.38"},
      {"0.01", "50", "1", 1, "0.01"},  // 0.005: halves away from zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(cost_per_stock_unit(dec(c.price), dec(c.discount), dec(c.rate), c.ratio), dec(c.cost))
        << c.price << " -" << c.discount << "% x" << c.rate << " /" << c.ratio;
}

TEST(PurchaseCost, ThePriceRecordPacksNineBytes) {
  const PurchasePrice record{dec("12.50"), dec("5")};
  const std::string bytes = pack_purchase_price(record);
  // The length is passed because the bytes include zeros; without it the string would end at the
  // first one and be empty.
  EXPECT_EQ(bytes, std::string("\x00\x00\x00\x01\x25\x0C\x00\x50\x0C", 9));
  EXPECT_EQ(unpack_purchase_price(bytes), record);
  // The round trip shows that the sign and both decimals survive packing.
  const PurchasePrice negative{dec("-0.01"), dec("99.99")};
  EXPECT_EQ(unpack_purchase_price(pack_purchase_price(negative)), negative);
}

}  // namespace
}  // namespace ovlogic::testing
