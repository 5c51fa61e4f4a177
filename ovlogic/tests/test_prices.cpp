/*
 * Checks how a sales price comes about from the list price, its quantity breaks and promotions,
 * and the discounts, levels and agreements of a customer. A fixture stores a small set of
 * articles, relations and agreements, and the price tests query it through both the typed
 * functions and the older packed ones, expecting the same answer. Runs that remember or read ahead
 * are compared with questions asked alone, so caching may change the speed but not a price. The
 * remaining tests need no price rows: they set shared record buffers or settings directly and
 * check packing, rounding, packing units and the promotion text. Those buffers and settings are
 * global, so tests clear or restore what they depend on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <vector>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/price_reading.h"
#include "ovlogic/prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/price_world.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

// A promotion price with its first and last day. The defaults stand for no promotion; with a price
// and a start, an end of 0 means that it runs on without end.
struct Promotion {
  const char* price = "0";
  rt::DateNum from = 0, to = 0;
};

// The tests build on the rows of build(), which each of them calls first. Relation numbers select
// a situation: 1 has no advantages of its own, 2 to 4 get theirs from a group or the relation
// record, 5 to 9 have agreements, and 10 inherits a level from its customer group. Changing a row
// here shifts the expected prices in several tables below.
class SalesPrices : public PriceWorld {
protected:
  // Article groups 10 (agreement discount 10) and 11 (none); customer groups 20 (3 %), 21
  // (level 2) and 22 (nothing). Articles: A100 100.00 without breaks, PBRK price breaks, KBRK discount breaks,
  // NOPRICE without a list price, three promotions.
  void build() {
    currency("EUR", "1");
    currency("USD", "0.9");
    // A100 has a list discount of 0 and so falls back on this 10 %; group 11 has 0, which keeps
    // the break and promotion articles free of a group discount.
    group(10, "A", "10");
    group(11, "A", "0");
    group(20, "D", "3");
    group(21, "D", "0", 2);
    group(22, "D", "0");
    for (const char* code : {"A100", "NOPRICE"}) article(code, 10);
    for (const char* code : {"PBRK", "KBRK", "PROMO", "FUTURE", "OPENEND", "PROMOHI"}) article(code, 11);

    list("A100", "EUR", "G", "100.00", "0");
    // The quantities are where levels 2, 3 and 4 begin; anything below 10 is level 1 at 20.00. The
    // USD row has no breaks and answers with level 0.
    list("PBRK", "EUR", "P", "20.00", "0", {10, 50, 100}, {"18.00", "16.00", "15.00"});
    list("PBRK", "USD", "G", "25.00", "0");
    // The price stays 20.00 and the discount climbs to 5 % at 10 and 10 % at 50. The closing 0
    // means that there is no fourth level.
    list("KBRK", "EUR", "K", "20.00", "0", {10, 50, 0}, {}, {"5", "10", "0"});
    list("PROMO", "EUR", "G", "50.00", "0", {}, {}, {}, {"40.00", today_ - 10, today_ + 10});
    list("FUTURE", "EUR", "G", "50.00", "0", {}, {}, {}, {"40.00", today_ + 5, 0});
    list("OPENEND", "EUR", "G", "50.00", "0", {}, {}, {}, {"40.00", today_ - 5, 0});
    // The list's own 10 % brings 50.00 down to 45.00, below the promotion's 48.00, so the
    // promotion must lose.
    list("PROMOHI", "EUR", "G", "50.00", "10", {}, {}, {}, {"48.00", today_ - 5, today_ + 5});

    relation(1, "D", 22, "0");
    relation(2, "D", 20, "0");
    relation(3, "D", 20, "7");
    relation(4, "D", 22, "0", 3);
    relation(5, "D", 22, "7");
    // An empty article with a group number makes a group agreement, and an empty currency makes it
    // hold for any currency. This one grants level 2 and no discount.
    agreement(5, "", "", 11, "K", "0", 2);
    relation(6, "D", 22, "0");
    agreement(6, "", "", 11, "K", "10");
    // Relation 6 has both kinds of agreement covering PBRK. The article's must win, giving level 2
    // at 18.00 without the group's 10 %.
    agreement(6, "", "PBRK", 0, "G", "0", 2);
    relation(7, "D", 22, "0");
    agreement(7, "", "A100", 0, "G", "5");
    relation(8, "D", 21, "7");
    agreement(8, "", "", 11, "K", "10");
    // A net price with a break of its own: 17.00, and 14.00 from 20 pieces. Being in EUR, it
    // leaves a question in USD to the group agreement above.
    agreement(8, "EUR", "PBRK", 0, "P", "0", 0, "17.00", {20, 0, 0}, {"14.00", "0", "0"});
    agreement(8, "EUR", "PROMO", 0, "G", "0", 0, "45.00");
    relation(9, "D", 22, "0");
    agreement(9, "", "", 11, "K", "2", 0, "0", {10, 0, 0}, {}, {"4", "0", "0"});
    relation(10, "D", 21, "0");
  }

  static void list(const char* article, const char* currency, const char* scheme, const char* price,
                   const char* discount, std::array<int, 3> from = {}, std::array<const char*, 3> prices = {},
                   std::array<const char*, 3> discounts = {}, Promotion promotion = {}) {
    // The row is filled inside the callback, through the shared PRV buffer, and insert stores it
    // in the given table.
    insert(Access::PRIJSVERKOOP, [&] {
      PRV.ARTIKEL = article;
      PRV.VALUTA = currency;
      PRV.STAFFELS = scheme;
      PRV.PRIJS = dec(price);
      PRV.KORTING = dec(discount);
      PRV.STAFFEL2 = from[0];
      PRV.STAFFEL3 = from[1];
      PRV.STAFFEL4 = from[2];
      // Elements that the caller left out of the array are null pointers, and these are stored as
      // 0. With {"9.00"}, PRIJS2 becomes 9.00 and the other two 0.
      PRV.PRIJS2 = dec(prices[0] ? prices[0] : "0");
      PRV.PRIJS3 = dec(prices[1] ? prices[1] : "0");
      PRV.PRIJS4 = dec(prices[2] ? prices[2] : "0");
      PRV.KORTING2 = dec(discounts[0] ? discounts[0] : "0");
      PRV.KORTING3 = dec(discounts[1] ? discounts[1] : "0");
      PRV.KORTING4 = dec(discounts[2] ? discounts[2] : "0");
      PRV.ACTIEPRIJS = dec(promotion.price);
      PRV.ACTIEDATUMIN = promotion.from;
      PRV.ACTIEDATUMUIT = promotion.to;
    });
  }
  static void agreement(int relation, const char* currency, const char* article, int group_number,
                        const char* scheme, const char* discount, int level = 0, const char* price = "0",
                        std::array<int, 3> from = {}, std::array<const char*, 3> prices = {},
                        std::array<const char*, 3> discounts = {}, rt::DateNum changed = 0) {
    // An article code with group 0 makes an article agreement, a group number with an empty code a
    // group agreement. A level of 0 grants none.
    insert(Access::PRIJSAFSPRAAK, [&] {
      PRA.RELATIE = relation;
      PRA.VALUTA = currency;
      PRA.ARTIKEL = article;
      PRA.GROEP = group_number;
      PRA.STAFFELS = scheme;
      PRA.KORTING = dec(discount);
      PRA.STAFFEL = level;
      PRA.PRIJS = dec(price);
      PRA.STAFFEL2 = from[0];
      PRA.STAFFEL3 = from[1];
      PRA.STAFFEL4 = from[2];
      PRA.PRIJS2 = dec(prices[0] ? prices[0] : "0");
      PRA.PRIJS3 = dec(prices[1] ? prices[1] : "0");
      PRA.PRIJS4 = dec(prices[2] ? prices[2] : "0");
      PRA.KORTING2 = dec(discounts[0] ? discounts[0] : "0");
      PRA.KORTING3 = dec(discounts[1] ? discounts[1] : "0");
      PRA.KORTING4 = dec(discounts[2] ? discounts[2] : "0");
      // The day of the last change, which the reminder test compares with the number of days set;
      // 0 where a test does not care.
      PRA.MUTATIEDATUM = changed;
    });
  }
};

// The order of precedence, the list's breaks and the promotions, case by case; the packed
// answer of GETVERKOOPPRIJSRELATIE and GETVERKOOPSTAFFEL say the same as the typed one.
TEST_P(SalesPrices, TheCustomerPriceFollowsTheOrderOfPrecedence) {
  build();
  struct Case {
    int relation;
    const char* article;
    const char* currency;
    const char* quantity;
    const char* price;
    const char* discount;
    int level;
    int promotion;
    const char* why;
  };
  // Several rows differ in one respect to show which rule decides. For relation 9 and KBRK, 60
  // pieces reach the list's level 3, whose discount is 10 %, but the agreement's own break at 10
  // replaces that with 4 %; the answer keeps level 3 with 4 %.
  const Case cases[] = {
      {0, "A100", "EUR", "1", "100.00", "10", 0, 0, "list discount 0 takes the article group's"},
      {1, "A100", "", "1", "100.00", "10", 0, 0, "empty currency is the base currency"},
      {1, "NOPRICE", "EUR", "1", "0", "0", 0, 0, "no list price: zeros"},
      {1, "A100", "USD", "1", "0", "0", 0, 0, "no list price in that currency"},
      {1, "PBRK", "EUR", "9", "20.00", "0", 1, 0, "below the first break"},
      {1, "PBRK", "EUR", "10", "18.00", "0", 2, 0, "at the first break"},
      {1, "PBRK", "EUR", "-60", "16.00", "0", 3, 0, "breaks go by the size of a return"},
      {1, "PBRK", "EUR", "1000", "15.00", "0", 4, 0, "highest break"},
      {1, "KBRK", "EUR", "50", "20.00", "10", 3, 0, "discount breaks"},
      {2, "A100", "EUR", "1", "100.00", "3", 0, 0, "the customer group's discount replaces the list's"},
      {3, "A100", "EUR", "1", "100.00", "7", 0, 0, "the relation's discount replaces its group's"},
      {4, "PBRK", "EUR", "1", "16.00", "0", 3, 0, "a granted level lifts the break"},
      {4, "PBRK", "EUR", "100", "15.00", "0", 4, 0, "a quantity above the granted level goes further"},
      {4, "KBRK", "EUR", "1", "20.00", "10", 3, 0, "a granted level above the highest break takes the highest"},
      {4, "A100", "EUR", "1", "100.00", "10", 0, 0, "a granted level on a list without breaks"},
      {5, "PBRK", "EUR", "1", "18.00", "0", 2, 0, "the group agreement's level beats the relation's discount"},
      {5, "A100", "EUR", "1", "100.00", "7", 0, 0, "no agreement on that group: the relation's discount"},
      {6, "PBRK", "EUR", "1", "18.00", "0", 2, 0, "an article agreement of level 2 beats a group discount"},
      {6, "KBRK", "EUR", "1", "20.00", "10", 1, 0, "the group discount where no article agreement is"},
      {7, "A100", "EUR", "1", "100.00", "5", 0, 0, "an article agreement without currency gives 5 %"},
      {8, "PBRK", "EUR", "1", "17.00", "0", 1, 0, "the net price in the document's currency wins outright"},
      {8, "PBRK", "EUR", "-25", "14.00", "0", 2, 0, "at the net price's own break, also for a return"},
      {8, "PBRK", "USD", "1", "25.00", "10", 0, 0, "another currency: the group agreement's discount"},
      {8, "KBRK", "EUR", "50", "20.00", "10", 3, 0, "no net price: the group agreement replaces all before"},
      {9, "KBRK", "EUR", "5", "20.00", "2", 1, 0, "a discount agreement below its own break"},
      {9, "KBRK", "EUR", "10", "20.00", "4", 2, 0, "a discount agreement at its own break"},
      {9, "KBRK", "EUR", "60", "20.00", "4", 3, 0, "the list's higher break stays the price's break"},
      {10, "PBRK", "EUR", "1", "18.00", "0", 2, 0, "the customer group's granted level"},
      {1, "PROMO", "EUR", "1", "40.00", "0", 0, 1, "a promotion in force below the net price"},
      {1, "FUTURE", "EUR", "1", "50.00", "0", 0, 0, "a promotion that has not started, without end"},
      {1, "OPENEND", "EUR", "1", "40.00", "0", 0, 1, "a started promotion without end"},
      {1, "PROMOHI", "EUR", "1", "50.00", "10", 0, 0, "a promotion above the net price (45.00)"},
      {8, "PROMO", "EUR", "1", "40.00", "0", 0, 1, "the promotion also undercuts a net-price agreement"},
  };
  // Alone, in a run that remembers what it read (articles in other case: its key folds), and
  // in a run that reads ahead by code, asked out of its order.
  for (const int mode : {0, 1, 2}) {
    const bool in_run = mode != 0;
    // The run is not passed to the price functions; it works by being alive while they are called.
    // It is created before the first case and ends with the mode, so later cases meet what earlier
    // ones left in it.
    std::optional<PriceRun> run;
    if (in_run) run.emplace(mode == 2 ? PriceRun::Order::ByCode : PriceRun::Order::Any);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.why) + ": relation " + std::to_string(c.relation) + " " + c.article + " " +
                   c.quantity + (in_run ? " in a run" : ""));
      const SalesPrice expected{dec(c.price), dec(c.discount), static_cast<std::uint8_t>(c.level),
                                static_cast<std::uint8_t>(c.promotion)};
      const std::string article = in_run ? rt::lower(c.article) : c.article;
      EXPECT_EQ(customer_price(c.relation, article, c.currency, dec(c.quantity), today_), expected);
      const rt::Decimal quantity = dec(c.quantity);
      // This function gets no date, so the promotion rows also require that the day it uses agrees
      // with today_.
      EXPECT_EQ(unpack_sales_price(GETVERKOOPPRIJSRELATIE(c.relation, article, c.currency, quantity)), expected);
      // Here the relation comes last instead of first, and the answer is the level alone, also
      // where a net price or promotion decided the price.
      EXPECT_EQ(GETVERKOOPSTAFFEL(article, c.currency, quantity, c.relation), c.level);
    }
  }
}

// A run by code reads the articles and their list prices a stretch of the key at a time: over
// more articles than one stretch holds, some without a price in a currency, asked in code
// order, backwards and in both cases, every price and row is the one asked alone.
TEST_P(SalesPrices, ARunByCodeAnswersWhatEachQuestionAloneAnswers) {
  build();
  std::vector<std::string> codes = {"A100", "FUTURE", "KBRK", "NOPRICE", "OPENEND", "PBRK", "PROMO", "PROMOHI"};
  {
    // One transaction covers the two tables that the loop fills. The agreements are added after
    // the commit, since their table is not among those named here.
    rt::Transaction t({Access::ARTIKEL, Access::PRIJSVERKOOP}, std::chrono::seconds(60));
    for (int i = 0; i < 150; ++i) {
      const std::string code = "G" + std::to_string(1000 + i);
      codes.push_back(code);
      article(code.c_str(), i % 3 == 0 ? 10 : 11);
      const std::string price = std::to_string(10 + i) + ".00";
      // Where i leaves 1 after division by 4 there is no EUR price, so the read-ahead meets gaps.
      // G1001 has no price at all, while G1021 has one in USD alone.
      if (i % 4 != 1) list(code.c_str(), "EUR", i % 5 == 0 ? "P" : "G", price.c_str(), i % 2 ? "5" : "0", {10, 0, 0}, {"9.00"});
      if (i % 7 == 0) list(code.c_str(), "USD", "K", price.c_str(), "0", {20, 0, 0}, {}, {"3"});
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
  }
  for (const char* code : {"G1004", "G1010"}) agreement(8, "EUR", code, 0, "G", "0", 0, "7.50");
  agreement(7, "", "G1020", 0, "K", "12");
  // The read-ahead goes by code, so the questions must follow that order; the eight fixed codes
  // then fall around the G codes.
  std::sort(codes.begin(), codes.end());
  struct Asked {
    int relation;
    std::string article;
    const char* currency;
    const char* quantity;
  };
  // 158 articles, four relations and two currencies make 1264 questions. The odd relations ask for
  // 60 pieces and so reach the breaks, the even ones ask for 1.
  std::vector<Asked> asked;
  for (const std::string& code : codes)
    for (const int relation : {0, 7, 8, 9})
      for (const char* currency : {"EUR", "USD"}) asked.push_back({relation, code, currency, relation % 2 ? "60" : "1"});
  // The groups of the articles, for a caller that tells the run the article it holds.
  std::map<std::string, std::int16_t> groups;
  {
    // Collected before any run starts, and copied out of the row at once.
    PriceTables tables(PriceTables::For::Sales);
    for (const std::string& code : codes)
      if (const ARTIKEL* row = tables.article(code)) groups[code] = static_cast<std::int16_t>(row->GROEP.value());
  }
  // What a caller may tell the run of the article it holds: nothing, its group, or its group
  // with its price row in EUR as a list's join brings it (none where it has none there).
  enum class Hand { Nothing, Group, GroupAndEuroRow };
  // Puts the questions in the order given and returns one line of text for each, so that two ways
  // of asking can be compared as whole vectors. Without an order there is no run, which gives the
  // reference answers. A group other than 0 is handed to the run as the group it covers.
  const auto answers = [&](const std::vector<Asked>& questions, std::optional<PriceRun::Order> order, bool lower,
                           std::int16_t group = 0, Hand at_hand = Hand::Nothing) {
    std::optional<PriceRun> run;
    if (order) run.emplace(*order, group);
    std::optional<PriceTables> beside;
    // A separate set of tables supplies the handed rows, as a caller's own join would, and stays
    // alive for the whole series because the run is given a pointer from it.
    if (at_hand == Hand::GroupAndEuroRow) beside.emplace(PriceTables::For::Sales);
    std::vector<std::string> out;
    for (const Asked& a : questions) {
      const std::string article = lower ? rt::lower(a.article) : a.article;
      // Told before the price is asked. The group is looked up by the code in its original case,
      // because the map, unlike the article key, distinguishes case.
      if (at_hand == Hand::Group) PriceRun::article_at_hand(article, groups[a.article]);
      if (at_hand == Hand::GroupAndEuroRow)
        PriceRun::article_at_hand(article, groups[a.article], "EUR", beside->list(article, "EUR"));
      const SalesPrice price = customer_price(a.relation, article, a.currency, dec(a.quantity), today_);
      // Level 2 is asked whatever the quantity, so the list price is checked apart from the
      // customer's own level.
      const SalesPrice list = list_price(article, a.currency, 2);
      const std::optional<ListPriceRow> row = list_price_row(article, a.currency);
      // The parts are the question, the customer's price with discount, level and promotion, then
      // the list price at level 2, then the stored row or "none".
      out.push_back(a.article + " " + std::to_string(a.relation) + " " + a.currency + " " + a.quantity + ": " +
                    price.price.to_string() + " " + price.discount.to_string() + " " + std::to_string(price.level) +
                    " " + std::to_string(price.promotion) + " / " + list.price.to_string() + " " +
                    list.discount.to_string() + " / " +
                    (row ? row->stored_scheme + " " + row->breaks.prices[0].to_string() + " " +
                               row->breaks.prices[1].to_string() + " " + row->breaks.discounts[1].to_string() + " " +
                               std::to_string(row->breaks.from[0])
                         : std::string("none")));
    }
    return out;
  };
  // The reference for the comparisons below, in the same order as the questions.
  const std::vector<std::string> alone = answers(asked, std::nullopt, false);
  EXPECT_EQ(answers(asked, PriceRun::Order::ByCode, false), alone);
  EXPECT_EQ(answers(asked, PriceRun::Order::ByCode, true), alone);
  EXPECT_EQ(answers(asked, PriceRun::Order::Any, false), alone);
  EXPECT_EQ(answers(asked, PriceRun::Order::ByCode, false, 0, Hand::Group), alone);
  EXPECT_EQ(answers(asked, PriceRun::Order::ByCode, true, 0, Hand::Group), alone);
  // The EUR row handed answers EUR alone: the USD questions on the same article read their own.
  EXPECT_EQ(answers(asked, PriceRun::Order::Any, false, 0, Hand::GroupAndEuroRow), alone);
  EXPECT_EQ(answers(asked, PriceRun::Order::Any, true, 0, Hand::GroupAndEuroRow), alone);
  // Questions and expected answers are reversed together, so that the run has to answer for codes
  // before the stretch it last read.
  std::vector<Asked> backwards(asked.rbegin(), asked.rend());
  std::vector<std::string> expected(alone.rbegin(), alone.rend());
  EXPECT_EQ(answers(backwards, PriceRun::Order::ByCode, false), expected);
  // A run over one group's articles (every third G article is of group 10), asked about that
  // group's alone or about every article.
  std::vector<Asked> of_group;
  std::vector<std::string> alone_of_group;
  // One index serves both vectors, keeping question and answer paired. The test on the letter G
  // comes first because the other codes have no number for stoi to read. A100 and NOPRICE are in
  // group 10 too but are left out.
  for (std::size_t i = 0; i < asked.size(); ++i)
    if (asked[i].article.starts_with('G') && (std::stoi(asked[i].article.substr(1)) - 1000) % 3 == 0) {
      of_group.push_back(asked[i]);
      alone_of_group.push_back(alone[i]);
    }
  // Of the numbers 0 to 149, 50 are divisible by 3, and each article has 8 questions. The count
  // guards against comparing two empty lists.
  ASSERT_EQ(of_group.size(), 50u * 8);
  EXPECT_EQ(answers(of_group, PriceRun::Order::ByCode, false, 10), alone_of_group);
  EXPECT_EQ(answers(of_group, PriceRun::Order::ByCode, true, 10), alone_of_group);
  EXPECT_EQ(answers(of_group, PriceRun::Order::ByCode, false, 10, Hand::Group), alone_of_group);
  // A run limited to a group must still answer for articles outside it, instead of taking them for
  // articles without a price.
  EXPECT_EQ(answers(asked, PriceRun::Order::ByCode, false, 10), alone);
  EXPECT_EQ(answers(asked, PriceRun::Order::ByCode, false, 11), alone);
  // A few checks that the comparison compares something.
  for (const char* line : {"G1004 8 EUR 1: 7.50 0 0 0 / 14.00 0.00 / G 14.00 9.00 0.00 10",
                           "G1020 7 EUR 60: 9.00 12.00 2 0 / 9.00 0.00 / P 30.00 9.00 0.00 10",
                           "G1001 0 EUR 1: 0 0 0 0 / 0 0 / none"})
    EXPECT_NE(std::find(alone.begin(), alone.end(), line), alone.end()) << line;
}

// The list price of one break, as a line's break field asks for it, and the range of breaks.
TEST_P(SalesPrices, OneBreakOfTheListAndTheRangeOfBreaks) {
  build();
  struct Case {
    const char* article;
    int level;
    const char* price;
    const char* discount;
    int used;
  };
  // Asking for level 0 gives level 1 on a list with breaks, and a level beyond the last gives the
  // last: 9 becomes 4 on PBRK, 4 becomes 3 on KBRK. Without breaks the level is 0. PROMO shows its
  // 50.00, since promotions play no part here.
  const Case cases[] = {
      {"PBRK", 0, "20.00", "0", 1},   {"PBRK", 1, "20.00", "0", 1}, {"PBRK", 3, "16.00", "0", 3},
      {"PBRK", 9, "15.00", "0", 4},   {"KBRK", 2, "20.00", "5", 2}, {"KBRK", 4, "20.00", "10", 3},
      {"A100", 2, "100.00", "10", 0}, {"NOPRICE", 1, "0", "0", 0},  {"PROMO", 1, "50.00", "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.article) + " break " + std::to_string(c.level));
    EXPECT_EQ(unpack_sales_price(GETVERKOOPPRIJS(c.article, "EUR", static_cast<std::uint8_t>(c.level))),
              (SalesPrice{dec(c.price), dec(c.discount), static_cast<std::uint8_t>(c.used), 0}));
  }
  // The range runs from level 1 to the last break in use, and is 0 to 0 when the list has no
  // breaks or there is no price.
  EXPECT_EQ(SETVERKOOPSTAFFEL("PBRK", "EUR"), (BreakRange{1, 4}));
  EXPECT_EQ(SETVERKOOPSTAFFEL("KBRK", "EUR"), (BreakRange{1, 3}));
  EXPECT_EQ(SETVERKOOPSTAFFEL("PBRK", "USD"), (BreakRange{0, 0}));
  EXPECT_EQ(SETVERKOOPSTAFFEL("NOPRICE", "EUR"), (BreakRange{0, 0}));
}

// The caller's rows in the buffers of the tables read stay there, and so does its place in a
// walk through the list prices.
TEST_P(SalesPrices, TheCallersBuffersAndPositionStay) {
  build();
  rt::FileManager& prices = *Access::PRIJSVERKOOP;
  ASSERT_EQ(prices.open(), rt::Severity::Benign);
  PRV.clear();
  // Starts the walk at the beginning of the article key, so that the first next() brings the first
  // row.
  prices.set(&PRV.ArtikelKey);
  ASSERT_EQ(prices.next(), rt::Severity::Benign);
  const std::string first = PRV.ARTIKEL.str();
  // These values are put in the buffers without being stored, so reading any row into one of them
  // would show.
  REL.NUMMER = 4242;
  ART.CODE = "in bewerking";
  GRP.NAAM = "in bewerking";
  PRA.RELATIE = 4242;

  // The two questions take different paths: the first ends at an article's net price with its own
  // break, the second passes over the article agreement and uses the group's.
  EXPECT_EQ(customer_price(8, "PBRK", "EUR", dec("25"), today_).price, dec("14.00"));
  EXPECT_EQ(customer_price(6, "KBRK", "EUR", dec("1"), today_).discount, dec("10"));

  EXPECT_EQ(PRV.ARTIKEL.str(), first);
  EXPECT_EQ(REL.NUMMER.value(), 4242);
  EXPECT_EQ(ART.CODE.str(), "in bewerking");
  EXPECT_EQ(GRP.NAAM.str(), "in bewerking");
  EXPECT_EQ(PRA.RELATIE.value(), 4242);
  // A walk that had been moved by the price reading would fail here or repeat itself. A100 has a
  // single price row, so the next row belongs to a later article.
  ASSERT_EQ(prices.next(), rt::Severity::Benign);
  EXPECT_GT(rt::compare_nocase(PRV.ARTIKEL.str(), first), 0);
  prices.close();
}

// A line form asking (byte 1) is told of the agreement the price came from, as the reminder
// setting says: never, always, or once the agreement is older than the days set.
TEST_P(SalesPrices, ALineFormIsRemindedOfAnAgreement) {
  build();
  // With a limit of 365 days, 400 days is old enough for a reminder and 30 is not.
  agreement(1, "", "A100", 0, "G", "5", 0, "0", {}, {}, {}, today_ - 400);
  agreement(1, "", "KBRK", 0, "G", "5", 0, "0", {}, {}, {}, today_ - 30);
  const std::string old_date = rt::format_date("@d06-", today_ - 400);
  ASSERT_EQ(old_date.find(' '), std::string::npos) << old_date;  // dd-mm-yyyy, day and month in two digits
  struct Case {
    const char* setting;
    int days;
    const char* article;
    int interactive;
    std::string shown;
  };
  const Case cases[] = {
      {"N", 0, "A100", 1, ""},
      {"A", 0, "A100", 0, ""},
      {"A", 0, "PBRK", 1, ""},  // no agreement decided this price
      {"A", 0, "A100", 1,
       "Prijsafspraak: Voor dit artikel geldt een prijsafspraak met deze klant (laatst gewijzigd op " + old_date + ")."},
      {"O", 365, "KBRK", 1, ""},
      {"O", 365, "A100", 1,
       "Prijsafspraak: De prijsafspraak met deze klant voor dit artikel is ouder dan 365 dagen (laatst gewijzigd op " +
           old_date + ")."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + c.article);
    // The messages accumulate over the cases, so the count taken here separates those of this call
    // from the earlier ones.
    const std::size_t before = shown().size();
    GLO::REMINDERPRIJSAFSPRAAK = c.setting;
    GLO::REMINDERPRIJSAFSPRAAKDAGEN = static_cast<std::int16_t>(c.days);
    GETVERKOOPPRIJSRELATIE(1, c.article, "EUR", 1, static_cast<std::uint8_t>(c.interactive));
    const std::vector<std::string> all = shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
  }
  // The settings are global and are put back so that the reminder stays off for what runs next.
  GLO::REMINDERPRIJSAFSPRAAK = "";
  GLO::REMINDERPRIJSAFSPRAAKDAGEN = 0;
}

// Runs the parameterised tests above against both stores.
OVLOGIC_ON_BOTH_STORES(SalesPrices);

using SalesPriceRules = OvlogicTest;

// The record's bytes as the callers read them by position.
TEST_F(SalesPriceRules, ThePriceRecordPacksElevenBytes) {
  // Price and discount are packed decimals, two digits to a byte, with the sign in the last half
  // byte. 12.50 becomes 00 00 00 01 25 0C and 5.00 becomes 00 50 0C; one byte for the level and
  // one for the promotion follow, 6 + 3 + 1 + 1 = 11.
  const SalesPrice record{dec("12.50"), dec("5"), 3, 1};
  const std::string bytes = pack_sales_price(record);
  // The length is given because the text contains zero bytes, at the first of which a plain C
  // string would end.
  EXPECT_EQ(bytes, std::string("\x00\x00\x00\x01\x25\x0C\x00\x50\x0C\x03\x01", 11));
  EXPECT_EQ(unpack_sales_price(bytes), record);
  // Eleven digits fill the price field and 100.00 the five digits of the discount, so these are
  // the limits, with a negative sign as well.
  for (const SalesPrice& p : {SalesPrice{dec("-999999999.99"), dec("100"), 4, 0}, SalesPrice{}})
    EXPECT_EQ(unpack_sales_price(pack_sales_price(p)), p) << p.price.to_string();
  // Six bytes hold just the price; the fields that are cut off come back as 0.
  EXPECT_EQ(unpack_sales_price(bytes.substr(0, 6)), (SalesPrice{dec("12.50"), dec("0"), 0, 0}));
}

// A list price raised by a percentage lands on the currency's rounding step: the product is
// exact and rounded once, halves away from zero.
TEST_F(SalesPriceRules, ARaisedPriceRoundsToTheStep) {
  struct Case {
    const char* price;
    const char* factor;
    const char* step;
    const char* raised;
  };
  // 123.45 x 1.05 is 129.6225, nearest to 130 in steps of 10. Rounding the product to cents first
  // would be a second rounding.
  const Case cases[] = {{"9.99", "1.1000", "0.01", "10.99"},  {"9.99", "1.1000", "1", "11"},
                        {"123.45", "1.0500", "10", "130"},    {"149.00", "1.03", "10", "150"},
                        {"20.00", "0.9000", "0.01", "18.00"}, {"12.50", "1.0250", "0.1", "12.80"}};
  for (const Case& c : cases)
    EXPECT_EQ(ROUND(dec(c.price) * dec(c.factor), dec(c.step)), dec(c.raised)) << c.price << " x" << c.factor;
}

TEST_F(SalesPriceRules, APackingUnitTakesWholeMultiples) {
  struct Case {
    const char* quantity;
    std::int64_t unit;
    int refused;
  };
  // The sign does not matter and 0 pieces is accepted, but 6.5 is refused for a unit of 6. A unit
  // of 0 sets no restriction, so even 0.3 passes.
  const Case cases[] = {{"12", 6, 0}, {"10", 6, 1}, {"0", 6, 0}, {"-12", 6, 0}, {"6.5", 6, 1}, {"7", 0, 0}, {"0.3", 0, 0}};
  for (const Case& c : cases) {
    // The check takes the unit from the article buffer, which therefore has to be filled before
    // the call.
    ART.EENHEIDVERPAKKING = c.unit;
    EXPECT_EQ(CHECKVERPAKKINGSEENHEID(dec(c.quantity)), c.refused) << c.quantity << " / " << c.unit;
  }
}

// The promotion text goes on the line once, when the administration mentions promotions.
TEST_F(SalesPriceRules, ThePromotionTextIsAddedOnce) {
  REG.clear();
  REG.OMSCHRIJVINGUITGEBREID = "Rood";
  // Without the setting, neither the description nor the invoice field changes.
  ADDACTIETEKST();
  EXPECT_EQ(REG.OMSCHRIJVINGUITGEBREID.str(), "Rood");
  EXPECT_EQ(REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value(), 0);

  PUTBASISVAR(GLO::ADMIN.load(), "Actie", "1");
  ADDACTIETEKST();
  // The second call finds the text already there and must not add it again.
  ADDACTIETEKST();
  EXPECT_EQ(REG.OMSCHRIJVINGUITGEBREID.str(), "Rood\r\n** Actie **");
  EXPECT_EQ(REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value(), 1);

  PUTBASISVAR(GLO::ADMIN.load(), "ActieTekst", "Stuntprijs");
  // Begins with an empty description, to show that the text then comes without a line break before
  // it.
  REG.clear();
  ADDACTIETEKST();
  EXPECT_EQ(REG.OMSCHRIJVINGUITGEBREID.str(), "Stuntprijs");
}

}  // namespace
}  // namespace ovlogic::testing
