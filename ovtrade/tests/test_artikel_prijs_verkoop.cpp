// The sales price form: what a price comes to (net price, margin and percentage per level, the
// warehouse price in the price's currency), the rules that clear what a break mode leaves
// unused, and the form as the article form's price list calls it, on both stores.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/relation_manager.h"

namespace ovtrade::testing {
namespace {

using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Checks sales prices in two ways: by calling the rules and the arithmetic directly on the global
// ART and PRV buffers, and by driving the form through its screen. The direct tests fill the
// buffers and call apply_verkoopprijs_regels, verkoopprijs_cijfers or both, in that order. The
// form tests go through form(), which prepares the same buffers inside the driver's run, and then
// look at the fields, the answer code or the rows read back by stored(). Currencies are seeded
// first, because the figures depend on the rate and rounding step of the price's currency.
// add_change_and_save holds one scenario that two tests share.
class SalesPriceTest : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    // A skip raised in the base SetUp only ends that function, so this one has to stop itself as
    // well.
    if (::testing::Test::IsSkipped()) return;
    GLO::ADMINVALUTA = "EUR";
  }
  void TearDown() override {
    // The global outlives the fixture; left at EUR it would carry over into a later test in the
    // same process.
    GLO::ADMINVALUTA = "";
    TradeTest::TearDown();
  }

  // The currencies: the administration's, one with a rounding step, one without (cents), one
  // without a rate.
  void seed_currencies() {
    // The warehouse price is divided by the rate: 60 stays 60 in EUR, while 10 becomes 5 in USD
    // and 8 in GBP. CHF has a row but rate 0, which makes it the currency to refuse.
    for (const auto& [code, naam, koers, afronding] :
         {std::tuple{"EUR", "Euro", "1", "0.01"}, std::tuple{"USD", "Dollar", "2", "0.05"},
          std::tuple{"GBP", "Pond", "1.25", "0"}, std::tuple{"CHF", "Frank", "0", "0.05"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.NAAM = naam;
        VAL.KOERS = dec(koers);
        VAL.AFRONDING = dec(afronding);
      });
  }

  // The stored prices as "article|currency|mode|price|discount|q2|q3|q4|p2|p3|p4|d2|d3|d4|promo|from|to".
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::PRIJSVERKOOP;
    // A table that does not open gives an empty list, which the callers then see as a missing row.
    if (file.open() != rt::Severity::Benign) return out;
    file.set(&PRV.ArtikelKey);
    // Rows are read through PRV, so whatever the buffer held before this call is gone afterwards.
    while (file.try_next() == rt::data::Status::Ok) {
      std::string s = PRV.ARTIKEL.to_display();
      for (const rt::FieldBase* f : std::initializer_list<const rt::FieldBase*>{
               &PRV.VALUTA, &PRV.STAFFELS, &PRV.PRIJS, &PRV.KORTING, &PRV.STAFFEL2, &PRV.STAFFEL3, &PRV.STAFFEL4, &PRV.PRIJS2,
               &PRV.PRIJS3, &PRV.PRIJS4, &PRV.KORTING2, &PRV.KORTING3, &PRV.KORTING4, &PRV.ACTIEPRIJS})
        s += "|" + f->to_display();
      // Dates go in as day numbers, so that they compare with rt::today() and an unset date reads
      // 0.
      s += "|" + std::to_string(PRV.ACTIEDATUMIN.get_int()) + "|" + std::to_string(PRV.ACTIEDATUMUIT.get_int());
      out.push_back(s);
    }
    file.close();
    return out;
  }

  // The form as the article form's price list opens it, for article "A1" whose warehouse
  // price is `warehouse`: a new price, or the stored one in `currency`.
  rt::ui::testing::Run<int> form(int request, const char* warehouse, std::string currency = {}) {
    // The arguments are captured by value because the form is still open when this function
    // returns its Run.
    return driver_->start("UpdateArtikelPrijsVerkoop", [request, warehouse, currency] {
      Relate::PRIJSVERKOOP->open();
      // No article row is stored: the figures take the warehouse price from the ART buffer, so
      // filling that is enough.
      ART.clear();
      ART.CODE = "A1";
      ART.MAGAZIJNPRIJS = dec(warehouse);
      PRV.clear();
      PRV.ARTIKEL = "A1";
      // Article and currency must both be in PRV before the fetch, which looks the row up by what
      // the buffer holds.
      if (!currency.empty()) {
        PRV.VALUTA = currency;
        Access::PRIJSVERKOOP->fetch(PRV.ArtikelKey);
      }
      // The tests use three requests: 1 adds, 2 changes and 6 views.
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateArtikelPrijsVerkoop();
      Relate::PRIJSVERKOOP->close();
      // Read inside the run, straight after the form closes: 1 after a price is saved, 2 after a
      // view is left with OK.
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // A new price typed in the form and a change of break mode saved at once: the row stored is
  // the one the rules leave, and the figures on the screen follow each value as it is typed.
  void add_change_and_save() {
    seed_currencies();
    auto run = form(1, "60");
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Verkoopprijs toevoegen");
    // The currency comes from GLO::ADMINVALUTA and the mode starts at G, no breaks, although
    // form() left both empty in PRV.
    EXPECT_EQ(f.value("?PRV:VALUTA"), "EUR");
    EXPECT_EQ(f.value("?PRV:STAFFELS"), "G");
    EXPECT_EQ(f.focus(), "?PRV:PRIJS");
    EXPECT_EQ(strip(f.value("?LOC:MAGAZIJNPRIJS")), "60,00");
    EXPECT_TRUE(f.hidden("?PRV:STAFFEL2"));
    f.type("?PRV:PRIJS", "100");
    f.type("?PRV:KORTING", "10");
    // 100 less 10% is 90, and less the warehouse price of 60 that leaves 30. The percentage is
    // taken of the net price, not of the cost: 30 / 90 is 33,33%.
    EXPECT_EQ(strip(f.value("?LOC:NETTO")), "90,00");
    EXPECT_EQ(strip(f.value("?LOC:MARGE")), "30,00");
    EXPECT_EQ(strip(f.value("?LOC:PROCENT")), "33,33%");

    // The screen works with labels and the row with letters: Geen is G, Prijzen is P and Kortingen
    // is K.
    f.choose("?PRV:STAFFELS", "Kortingen");
    EXPECT_FALSE(f.hidden("?PRV:STAFFEL2"));
    EXPECT_TRUE(f.hidden("?PRV:PRIJS2"));
    // The breaks open one after another: a break's discount and the next break's quantity wait
    // until its own quantity is filled.
    EXPECT_FALSE(f.enabled("?PRV:KORTING2"));
    EXPECT_FALSE(f.enabled("?PRV:STAFFEL3"));
    f.type("?PRV:STAFFEL2", "10");
    EXPECT_TRUE(f.enabled("?PRV:KORTING2"));
    EXPECT_TRUE(f.enabled("?PRV:STAFFEL3"));
    f.type("?PRV:KORTING2", "20");
    // A break discount counts from the gross price: 100 less 20% is 80, not 20% off the 90 of the
    // base. The margin is 20, and 20 / 80 is 25%.
    EXPECT_EQ(strip(f.value("?LOC:NETTO2")), "80,00");
    EXPECT_EQ(strip(f.value("?LOC:PROCENT2")), "25,00%");

    // Price breaks drop every discount at once, so the base net price is the gross price.
    f.choose("?PRV:STAFFELS", "Prijzen");
    EXPECT_TRUE(f.hidden("?PRV:KORTING"));
    EXPECT_TRUE(f.hidden("?LOC:NETTO"));
    // With the base discount of 10% gone the margin rises from 30 to 100 - 60 = 40.
    EXPECT_EQ(strip(f.value("?LOC:MARGE")), "40,00");
    f.type("?PRV:PRIJS2", "95");
    EXPECT_EQ(strip(f.value("?LOC:MARGE2")), "35,00");
    // No start date is typed: the promotion price alone makes the rules fill in today, as the
    // stored row shows.
    f.type("?PRV:ACTIEPRIJS", "85");
    EXPECT_TRUE(f.enabled("?PRV:ACTIEDATUMIN"));
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
    const std::string today = std::to_string(rt::today());
    // The quantity 10 was typed in discount mode and survives the change to P, while the discounts
    // 10 and 20 are both stored as 0. The last 0 is the end date, which was left open.
    EXPECT_EQ(stored(), std::vector<std::string>{"A1|EUR|P|100.00|0.00|10|0|0|95.00|0.00|0.00|0.00|0.00|0.00|85.00|" +
                                                 today + "|0"});

    // Back to no breaks and saved at once: nothing of the breaks is left in the row.
    auto change = form(2, "60", "EUR");
    Screen g = change.screen();
    // An ASSERT, since the steps below need this screen; if a message box came up instead, its
    // text is printed.
    ASSERT_EQ(g.caption(), "Verkoopprijs wijzigen") << g.message().text;
    EXPECT_EQ(strip(g.value("?PRV:STAFFEL2")), "10 +");
    // OK follows the choice directly, with no other field typed in between that could trigger the
    // clearing.
    g.choose("?PRV:STAFFELS", "Geen");
    g.press("?OK");
    EXPECT_EQ(change.result(), 1);
    // The quantity 10 and price 95 of break 2 are gone. The promotion does not belong to the
    // breaks, so its price and start date stay.
    EXPECT_EQ(stored(), std::vector<std::string>{"A1|EUR|G|100.00|0.00|0|0|0|0.00|0.00|0.00|0.00|0.00|0.00|85.00|" +
                                                 today + "|0"});
  }
};

TEST_F(SalesPriceTest, TheFiguresOfAPriceInItsCurrency) {
  seed_currencies();
  struct Case {
    const char* what;
    const char* valuta;
    const char* mode;
    const char* warehouse;
    const char* prijs;
    const char* korting;
    int staffel2;
    const char* prijs2;
    const char* korting2;
    // The warehouse price in the currency, then net, margin and percentage of the base and of break 2.
    const char* magazijnprijs;
    const char* netto;
    const char* marge;
    const char* procent;
    const char* netto2;
    const char* marge2;
    const char* procent2;
  };
  // 19.99 less 3% is 19.3903, which lands on the 0.05 step as 19.40; the margin is 14.40, and
  // 14.40 / 19.40 is 74.23%. For GBP 10 / 1.25 is 8, so a net price of 6.70 gives -1.30, or
  // -19.40% of 6.70. In mode P break 2 costs 95 and its 7% is dropped: 35 / 95 is 36.84%. In mode
  // K its price of 3 is dropped instead, and 20 less 5% gives 19. A net price of 0 cannot be
  // divided by, so its percentage is 0.
  const Case cases[] = {
      {"the administration's currency, 10% off", "EUR", "G", "60", "100", "10", 0, "0", "0",
       "60", "90", "30", "33.33", "0", "0", "0"},
      {"a currency at rate 2, step 0.05", "USD", "G", "10.30", "20", "0", 0, "0", "0",
       "5.15", "20", "14.85", "74.25", "0", "0", "0"},
      {"its net price on the step", "USD", "G", "10", "19.99", "3", 0, "0", "0",
       "5", "19.40", "14.40", "74.23", "0", "0", "0"},
      {"a currency without a step rounds to cents", "GBP", "G", "10", "10", "33", 0, "0", "0",
       "8", "6.70", "-1.30", "-19.40", "0", "0", "0"},
      {"a loss is a negative margin", "EUR", "G", "60", "50", "0", 0, "0", "0",
       "60", "50", "-10", "-20", "0", "0", "0"},
      {"no warehouse price: the margin is the net price", "EUR", "G", "0", "20", "0", 0, "0", "0",
       "0", "20", "20", "100", "0", "0", "0"},
      {"price breaks drop the base discount", "EUR", "P", "60", "100", "10", 10, "95", "7",
       "60", "100", "40", "40", "95", "35", "36.84"},
      {"discount breaks on the gross price", "EUR", "K", "0", "20", "0", 10, "3", "5",
       "0", "20", "20", "100", "19", "19", "100"},
      {"a break without a quantity has no figures", "EUR", "K", "10", "20", "0", 0, "0", "5",
       "10", "20", "10", "50", "0", "0", "0"},
      {"a free article has no percentage", "EUR", "G", "5", "0", "0", 0, "0", "0",
       "5", "0", "-5", "0", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ART.clear();
    ART.MAGAZIJNPRIJS = dec(c.warehouse);
    // Clearing first keeps the previous case's values out of this one.
    PRV.clear();
    PRV.VALUTA = c.valuta;
    PRV.STAFFELS = c.mode;
    PRV.PRIJS = dec(c.prijs);
    PRV.KORTING = dec(c.korting);
    PRV.STAFFEL2 = c.staffel2;
    PRV.PRIJS2 = dec(c.prijs2);
    PRV.KORTING2 = dec(c.korting2);
    // The rules run before the figures: in the price break case they drop the 10% base discount,
    // which makes the net price 100 instead of 90.
    apply_verkoopprijs_regels(rt::today());
    const auto figures = verkoopprijs_cijfers();
    // An ASSERT, because figures is dereferenced from here on.
    ASSERT_TRUE(figures) << figures.message;
    EXPECT_EQ(figures->magazijnprijs, dec(c.magazijnprijs));
    // Index 0 is the base price and index 1 is break 2.
    EXPECT_EQ(figures->netto[0], dec(c.netto));
    EXPECT_EQ(figures->marge[0], dec(c.marge));
    EXPECT_EQ(figures->procent[0], dec(c.procent));
    EXPECT_EQ(figures->netto[1], dec(c.netto2));
    EXPECT_EQ(figures->marge[1], dec(c.marge2));
    EXPECT_EQ(figures->procent[1], dec(c.procent2));
  }
}

TEST_F(SalesPriceTest, ACurrencyWithoutRowOrRateGivesNoFigures) {
  seed_currencies();
  ART.MAGAZIJNPRIJS = dec("10");
  // Two causes with one outcome: CHF is stored with rate 0 and JPY has no row at all. The message
  // has to name the code in both cases.
  for (const char* code : {"CHF", "JPY"}) {
    SCOPED_TRACE(code);
    PRV.clear();
    PRV.VALUTA = code;
    PRV.PRIJS = dec("20");
    const auto figures = verkoopprijs_cijfers();
    EXPECT_FALSE(figures);
    EXPECT_NE(figures.message.find(code), std::string::npos) << figures.message;
  }
}

// A plain TEST without the fixture: the rules work on the PRV buffer and get today as an argument,
// so no store is needed.
TEST(SalesPriceRules, WhatTheModeLeavesUnusedAndThePromotionPeriod) {
  // A fixed day keeps the expected dates independent of the clock.
  const rt::DateNum today = rt::make_date(2026, 12, 14);
  struct Case {
    const char* what;
    const char* mode;
    std::array<int, 3> quantities;
    const char* promo;
    rt::DateNum from, to;
    // Afterwards: base discount kept, the quantities, which break values are kept, the dates.
    bool discount;
    std::array<int, 3> quantities_after;
    std::array<bool, 3> prices, discounts;
    rt::DateNum from_after, to_after;
  };
  // The breaks form a chain: quantities 0, 20, 30 all end at 0, and of 10, 0, 30 only the 10
  // remains, with the values of breaks 3 and 4 cleared too. An end date before the start moves to
  // the day after the start: from today + 3 to today becomes today + 3 to today + 4.
  const Case cases[] = {
      {"no breaks", "G", {10, 20, 30}, "0", 0, 0, true, {0, 0, 0}, {false, false, false}, {false, false, false}, 0, 0},
      {"price breaks", "P", {10, 20, 30}, "0", 0, 0, false, {10, 20, 30}, {true, true, true}, {false, false, false}, 0, 0},
      {"discount breaks", "K", {10, 20, 30}, "0", 0, 0, true, {10, 20, 30}, {false, false, false}, {true, true, true}, 0, 0},
      {"break 2 cleared ends all", "K", {0, 20, 30}, "0", 0, 0, true, {0, 0, 0}, {false, false, false},
       {false, false, false}, 0, 0},
      {"break 3 cleared ends break 4", "P", {10, 0, 30}, "0", 0, 0, false, {10, 0, 0}, {true, false, false},
       {false, false, false}, 0, 0},
      {"a promotion starts today", "G", {0, 0, 0}, "5", 0, 0, true, {0, 0, 0}, {false, false, false},
       {false, false, false}, today, 0},
      {"an end before the start ends the day after", "G", {0, 0, 0}, "5", today + 3, today, true, {0, 0, 0},
       {false, false, false}, {false, false, false}, today + 3, today + 4},
      {"no promotion price, no dates", "G", {0, 0, 0}, "0", today, today + 5, true, {0, 0, 0},
       {false, false, false}, {false, false, false}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRV.clear();
    PRV.STAFFELS = c.mode;
    // Discounts and break prices all start above zero, so a zero afterwards shows that the rules
    // cleared it.
    PRV.KORTING = 5;
    PRV.STAFFEL2 = c.quantities[0];
    PRV.STAFFEL3 = c.quantities[1];
    PRV.STAFFEL4 = c.quantities[2];
    PRV.PRIJS2 = PRV.PRIJS3 = PRV.PRIJS4 = 9;
    PRV.KORTING2 = PRV.KORTING3 = PRV.KORTING4 = 7;
    PRV.ACTIEPRIJS = dec(c.promo);
    PRV.ACTIEDATUMIN = c.from;
    PRV.ACTIEDATUMUIT = c.to;
    apply_verkoopprijs_regels(today);
    EXPECT_EQ(!PRV.KORTING.value().is_zero(), c.discount);
    EXPECT_EQ((std::array<int, 3>{static_cast<int>(PRV.STAFFEL2.value()), static_cast<int>(PRV.STAFFEL3.value()),
                                  static_cast<int>(PRV.STAFFEL4.value())}),
              c.quantities_after);
    EXPECT_EQ((std::array<bool, 3>{!PRV.PRIJS2.value().is_zero(), !PRV.PRIJS3.value().is_zero(),
                                   !PRV.PRIJS4.value().is_zero()}),
              c.prices);
    EXPECT_EQ((std::array<bool, 3>{!PRV.KORTING2.value().is_zero(), !PRV.KORTING3.value().is_zero(),
                                   !PRV.KORTING4.value().is_zero()}),
              c.discounts);
    EXPECT_EQ(PRV.ACTIEDATUMIN.get_int(), c.from_after);
    EXPECT_EQ(PRV.ACTIEDATUMUIT.get_int(), c.to_after);
  }
}

TEST_F(SalesPriceTest, FiguresFollowEachValueAndTheRowStoredIsTheOneShown) { add_change_and_save(); }

TEST_F(SalesPriceTest, OnTheDataServerAsWell) {
  // The switch comes before anything is seeded, so that currencies and prices land in the same
  // store. If it returns false the test ends here.
  if (!use_data_server()) return;
  add_change_and_save();
}

TEST_F(SalesPriceTest, ACurrencyWithoutRateIsRefusedWhereItIsTypedAndOnOk) {
  seed_currencies();
  auto run = form(1, "10");
  Screen f = run.screen();
  f.type("?PRV:PRIJS", "20");
  f.type("?PRV:VALUTA", "USD");
  EXPECT_EQ(strip(f.value("?LOC:MAGAZIJNPRIJS")), "5,00");
  f.type("?PRV:VALUTA", "CHF");
  // At the field the refusal is mild: the focus stays on the currency and the reason appears in
  // ?Melding, without a box.
  EXPECT_EQ(f.focus(), "?PRV:VALUTA");
  EXPECT_NE(f.text("?Melding").find("CHF"), std::string::npos) << f.text("?Melding");
  f.press("?OK");
  // Asking the run again gives the message box that is now on top; f still refers to the form
  // underneath.
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Fout");
  EXPECT_NE(box.message().text.find("CHF"), std::string::npos);
  box.answer(MessageAnswer::Ok);
  // Refusing on OK leaves the form open, so the currency can be corrected and the price saved
  // after all.
  EXPECT_TRUE(f.open());
  f.type("?PRV:VALUTA", "GBP");
  EXPECT_EQ(strip(f.value("?LOC:MAGAZIJNPRIJS")), "8,00");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // An ASSERT guards the index below. The 15 characters compared there run up to and including the
  // separator after the price.
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].substr(0, 15), "A1|GBP|G|20.00|");
}

TEST_F(SalesPriceTest, AViewShowsTheFiguresAndStoresNothing) {
  seed_currencies();
  insert(Access::PRIJSVERKOOP, [] {
    PRV.ARTIKEL = "A1";
    PRV.VALUTA = "USD";
    PRV.STAFFELS = "G";
    PRV.PRIJS = 30;
  });
  auto run = form(6, "0", "USD");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Verkoopprijs raadplegen");
  EXPECT_EQ(strip(f.value("?LOC:NETTO")), "30,00");
  // Without a warehouse price there is no margin to show.
  EXPECT_TRUE(f.hidden("?LOC:MARGE"));
  // Calculated as usual, a warehouse price of 0 would give a margin equal to the net price, 30,
  // and a percentage of 100.
  EXPECT_TRUE(f.hidden("?LOC:PROCENT"));
  EXPECT_TRUE(f.read_only("?PRV:PRIJS"));
  EXPECT_FALSE(f.enabled("?PRV:VALUTAZoek"));
  f.press("?OK");
  // A view answers 2 even when it is left with OK, so a caller can tell it from a saved price,
  // which answers 1.
  EXPECT_EQ(run.result(), 2);
}

}  // namespace
}  // namespace ovtrade::testing
