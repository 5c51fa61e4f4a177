// The rules of a sales order line as the line form, the copy and the price refresh run them:
// amounts, the article a line takes, quantities, breaks, the hidden line, the checks of VAT code,
// account and delivery date, cost and margin; on the embedded store and the data server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/day_names.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovtrade::testing {
namespace {

using orders::LineRules;
using orders::RuleResult;
using rt::Decimal;

constexpr std::int32_t customer = 100;

// A customer who sees his own article codes; a crate in sixes with price breaks from 24 and 60,
// a bag without packing unit or breaks, an expired article; a sales and a purchase VAT code and
// the revenue accounts.
class LineRulesTest : public TradeTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (::testing::Test::IsSkipped()) return;
    if (std::string(GetParam()) == "postgres" && !use_data_server()) return;
    GLO::ADMINVALUTA = "EUR";
    GLO::MAGAZIJN = 3;
    seed_world();
    VKO.clear();
    VKO.NUMMER = 1;
    VKO.RELATIE = customer;
    VKO.VALUTA = "EUR";
    VKO.DATUM = order_date;
    VKO.STATUS = 4;
    REL.clear();
    REL.NUMMER = customer;
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), rt::data::Status::Ok);
    Access::RELATIE->close();
    ART.clear();
    REG.clear();
    REG.VERKOOPORDER = 1;
    REG.VERKOOPORDERREGEL = Decimal(1);
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    GLO::MAGAZIJN = 0;
    GLO::USERBEVOEGDHEID[208] = 0;
    TradeTest::TearDown();
  }

  static void seed_world() {
    for (const auto& [code, koers, afronding] : {std::tuple{"EUR", "1", "0.01"}, std::tuple{"USD", "2", "0.05"},
                                                 std::tuple{"XXX", "0", "0.01"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.NAAM = code;
        VAL.KOERS = dec(koers);
        VAL.AFRONDING = dec(afronding);
      });
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    for (const auto& [code, soort] : {std::pair{2, "V"}, std::pair{5, "I"}})
      insert(Access::BTWCODE, [&] {
        BTW.CODE = code;
        BTW.OMSCHRIJVING = std::string("Code ") + soort;
        BTW.SOORT = soort;
        BTW.PERCENTAGE = dec("21");
      });
    for (const int account : {8000, 8100})
      insert(Access::SCHEMA, [&] {
        SCH.NUMMER = account;
        SCH.NAAM = "Omzet " + std::to_string(account);
        SCH.SOORT = "W";
      });
    // Group 11 is set up wrong: a purchase VAT code and an account that is not there.
    for (const auto& [number, name, vat, revenue] :
         {std::tuple{10, "Fruit", 2, 8000}, std::tuple{11, "Verkeerd ingericht", 5, 1234}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = number;
        GRP.SOORT = "A";
        GRP.NAAM = name;
        GRP.BTWCODE = vat;
        GRP.REKENINGOPBRENGST = revenue;
      });
    insert(Access::GROEP, [] {
      GRP.NUMMER = 20;
      GRP.SOORT = "D";
      GRP.NAAM = "Klanten";
    });
    insert(Access::RELATIE, [] {
      REL.NUMMER = customer;
      REL.SOORT = "D";
      REL.NAAM = "Boerderij De Hoeve";
      REL.LAND = "NL";
      REL.GROEP = 20;
      REL.ARTIKELCODEKLANTTONEN = 1;
    });
    article("KRAT", "Krat appels", 6, /*stock=*/true, "6.00");
    article("ZAK", "Zak voer", 0, false, "0");
    article("OUD", "Oud artikel", 0, false, "0", /*expired=*/true);
    insert(Access::RELATIEARTIKEL, [] {
      RLA.RELATIE = customer;
      RLA.ARTIKEL = "KRAT";
      RLA.ARTIKELRELATIE = "K-77";
    });
    insert(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "KRAT";
      PRV.VALUTA = "EUR";
      PRV.STAFFELS = "P";
      PRV.PRIJS = dec("10.00");
      PRV.STAFFEL2 = 24;
      PRV.PRIJS2 = dec("9.00");
      PRV.STAFFEL3 = 60;
      PRV.PRIJS3 = dec("8.00");
      PRV.ADVIESPRIJS = dec("12.95");
    });
    insert(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "ZAK";
      PRV.VALUTA = "EUR";
      PRV.STAFFELS = "G";
      PRV.PRIJS = dec("4.00");
    });
  }

  static void article(const char* code, const char* name, int packing, bool stock, const char* warehouse_price,
                      bool expired = false, int group = 10) {
    insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = name;
      ART.EENHEID = "st";
      ART.GROEP = group;
      ART.EENHEIDPRIJS = Decimal(1);
      ART.EENHEIDVERPAKKING = packing;
      ART.VOORRAAD = stock ? 1 : 0;
      ART.MAGAZIJNPRIJS = dec(warehouse_price);
      ART.VERVALLEN = expired ? 1 : 0;
    });
  }

  // The rules for the order in VKO, answering every question with `yes`.
  LineRules rules(bool yes = true) {
    auto started = LineRules::start([this, yes](const rt::Message& m) {
      asked_.push_back(m);
      return yes;
    });
    EXPECT_TRUE(started) << started.message;
    LineRules r = *started;
    r.accept_line();
    return r;
  }

  // A line of `article` chosen with `ordered` already typed.
  RuleResult choose(LineRules& r, const char* article, const char* ordered = "0") {
    REG.BESTELD = dec(ordered);
    REG.ARTIKEL = article;
    return r.article_changed();
  }

  const rt::DateNum order_date = rt::make_date(2026, 12, 14);
  std::vector<rt::Message> asked_;
};

// The figures of a line: "ordered/delivered/backorder break price discount amount vat account".
std::string figures() {
  return REG.BESTELD.to_display() + "/" + REG.GELEVERD.to_display() + "/" + REG.BACKORDER.to_display() + " " +
         REG.STAFFEL.to_display() + " " + REG.PRIJS.to_display() + " " + REG.KORTING.to_display() + " " +
         REG.BEDRAG.to_display() + " " + REG.BTWCODE.to_display() + " " + REG.REKENING.to_display();
}

TEST_P(LineRulesTest, TheAmountOverTheQuantityBasesAndThePriceUnit) {
  if (IsSkipped()) return;
  const struct {
    const char *ordered, *delivered, *earlier, *price, *discount, *unit;
    bool multiply;
    const char* amount;
  } cases[] = {
      {"5", "3", "0", "10.00", "10", "1", false, "45.00"},
      {"5", "7", "0", "10.00", "10", "1", false, "63.00"},
      {"5", "3", "0", "10.00", "10", "100", false, "0.45"},
      {"5", "3", "0", "10.00", "10", "2", true, "90.00"},
      // A return: the basis is negative, and so is the amount.
      {"-4", "-4", "0", "10.00", "10", "1", false, "-36.00"},
      // What came earlier is no longer to come.
      {"10", "2", "6", "10.00", "0", "1", false, "40.00"},
      // A price unit of 0 counts as 1, and the line keeps 1.
      {"5", "5", "0", "10.00", "0", "0", false, "50.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ordered) + "/" + c.delivered + " unit " + c.unit);
    REG.BESTELD = dec(c.ordered);
    REG.GELEVERD = dec(c.delivered);
    REG.REEDSGELEVERD = dec(c.earlier);
    REG.EENHEIDPRIJS = dec(c.unit);
    REG.EENHEIDPRIJSVERMENIGVULDIGING = c.multiply ? 1 : 0;
    REG.KORTING = dec(c.discount);
    REG.PRIJS = Decimal(0);
    LineRules r = rules();
    REG.PRIJS = dec(c.price);
    const RuleResult out = r.price_changed();
    EXPECT_EQ(REG.BEDRAG.value(), dec(c.amount));
    EXPECT_TRUE(out.has_changed(REG.BEDRAG));
    EXPECT_EQ(REG.EENHEIDPRIJS.value(), std::string(c.unit) == "0" ? Decimal(1) : dec(c.unit));
    // An amount asks for a VAT code and an account: the customer's, else the article group's.
    EXPECT_TRUE(r.vat_and_account_required());
  }
  EXPECT_EQ(orders::price_basis(dec("5"), dec("7")), dec("7"));
  EXPECT_EQ(orders::open_quantity(dec("10"), dec("2"), dec("6")), dec("4"));
}

TEST_P(LineRulesTest, AChosenArticleBringsItsTextsQuantityPriceAndAccounts) {
  if (IsSkipped()) return;
  const struct {
    const char *article, *ordered, *figures;
    int warehouse;
  } cases[] = {
      // A multiple of the packing unit stays; another quantity, and none, becomes the unit.
      {"KRAT", "12", "12.00/12.00/0.00 1 10.00 0.00 120.00 2 8000", 3},
      {"KRAT", "10", "6.00/6.00/0.00 1 10.00 0.00 60.00 2 8000", 3},
      {"KRAT", "0", "6.00/6.00/0.00 1 10.00 0.00 60.00 2 8000", 3},
      // Reaching a break on the way in prices at that break.
      {"KRAT", "24", "24.00/24.00/0.00 2 9.00 0.00 216.00 2 8000", 3},
      // Without packing unit a line always starts at 1; no stock, no warehouse.
      {"ZAK", "5", "1.00/1.00/0.00 0 4.00 0.00 4.00 2 8000", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.article) + " " + c.ordered);
    REG.clear();
    LineRules r = rules();
    const RuleResult out = choose(r, c.article, c.ordered);
    EXPECT_EQ(figures(), c.figures);
    EXPECT_EQ(REG.MAGAZIJN.value(), c.warehouse);
    EXPECT_EQ(REG.OMSCHRIJVING.str(), std::string(c.article) == "KRAT" ? "Krat appels" : "Zak voer");
    EXPECT_EQ(REG.EENHEID.str(), "st");
    EXPECT_EQ(out.focus, &REG.BESTELD);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_TRUE(out.has_changed(REG.PRIJS));
    EXPECT_TRUE(r.agreement_hidden());
  }
  // The crate: the customer's own code, its breaks to choose from and its advice price.
  REG.clear();
  LineRules r = rules();
  choose(r, "KRAT", "12");
  EXPECT_EQ(r.customer_code(), "K-77");
  // A line of the crate opened again shows the code from the start.
  EXPECT_EQ(rules().customer_code(), "K-77");
  EXPECT_EQ(r.break_field().range, (ovlogic::BreakRange{1, 3}));
  EXPECT_TRUE(r.break_field().enabled);
  EXPECT_EQ(r.advice_price(), dec("12.95"));
  // The bag has no breaks: the field is off and the line's break 0.
  choose(r, "ZAK");
  EXPECT_EQ(r.break_field().range, (ovlogic::BreakRange{0, 0}));
  EXPECT_FALSE(r.break_field().enabled);
  EXPECT_EQ(r.advice_price(), Decimal(0));
  // Without right 208 the break is not the user's to choose.
  GLO::USERBEVOEGDHEID[208] = 1;
  choose(r, "KRAT", "6");
  EXPECT_FALSE(r.break_field().enabled);
}

// A promotion price brings its text to the line, to be printed on the invoice.
TEST_P(LineRulesTest, APromotionPriceAddsItsText) {
  if (IsSkipped()) return;
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Actie", "1"), 0);
  article("BAAL", "Baal stro", 0, false, "0");
  insert(Access::PRIJSVERKOOP, [] {
    PRV.ARTIKEL = "BAAL";
    PRV.VALUTA = "EUR";
    PRV.STAFFELS = "G";
    PRV.PRIJS = dec("4.00");
    PRV.ACTIEPRIJS = dec("3.50");
    PRV.ACTIEDATUMIN = rt::today() - 1;
  });
  LineRules r = rules();
  choose(r, "BAAL");
  EXPECT_EQ(figures(), "1.00/1.00/0.00 0 3.50 0.00 3.50 2 8000");
  EXPECT_EQ(REG.OMSCHRIJVINGUITGEBREID.str(), "** Actie **");
  EXPECT_EQ(REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value(), 1);
}

TEST_P(LineRulesTest, AnExpiredUnknownOrBlankArticle) {
  if (IsSkipped()) return;
  {
    LineRules no = rules(false);
    choose(no, "KRAT", "12");
    const RuleResult out = choose(no, "OUD", "12");
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].title, "Vervallen artikel");
    EXPECT_EQ(asked_[0].text, "U heeft een vervallen artikel geselecteerd, wilt u doorgaan?");
    EXPECT_EQ(asked_[0].buttons, rt::MessageButtons::YesNo);
    EXPECT_EQ(asked_[0].default_answer, rt::MessageAnswer::No);
    EXPECT_EQ(REG.ARTIKEL.str(), "KRAT");
    EXPECT_EQ(REG.OMSCHRIJVING.str(), "Krat appels");
    EXPECT_EQ(out.focus, &REG.ARTIKEL);
  }
  REG.clear();
  LineRules yes = rules(true);
  choose(yes, "OUD");
  EXPECT_EQ(REG.ARTIKEL.str(), "OUD");
  EXPECT_EQ(REG.OMSCHRIJVING.str(), "Oud artikel");

  // An unknown code goes back to the last article and changes nothing else.
  const std::string before = figures();
  RuleResult out = choose(yes, "NIETS", "7");
  EXPECT_EQ(REG.ARTIKEL.str(), "OUD");
  EXPECT_EQ(out.focus, &REG.ARTIKEL);
  REG.BESTELD = dec("1");
  EXPECT_EQ(figures(), before);
  // A blank code is taken as it is, and nothing else changes either.
  out = choose(yes, "", "1");
  EXPECT_EQ(REG.ARTIKEL.str(), "");
  EXPECT_EQ(out.focus, nullptr);
  EXPECT_EQ(figures(), before);
  // The same article again is no change.
  REG.ARTIKEL = "";
  EXPECT_TRUE(yes.article_changed().changed.empty());
}

TEST_P(LineRulesTest, TheOrderedQuantityRepricesOnlyOnAnotherBreak) {
  if (IsSkipped()) return;
  LineRules r = rules();
  choose(r, "KRAT", "6");
  REG.PRIJS = dec("9.50");
  r.price_changed();
  const struct {
    const char *ordered, *figures;
    bool focus;
  } steps[] = {
      // The same break: the typed price stays.
      {"12", "12.00/12.00/0.00 1 9.50 0.00 114.00 2 8000", false},
      // Another break: the list replaces the typed price.
      {"24", "24.00/24.00/0.00 2 9.00 0.00 216.00 2 8000", false},
      // Not a multiple of six: the packing unit, and the focus stays on the quantity.
      {"10", "6.00/6.00/0.00 1 10.00 0.00 60.00 2 8000", true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.ordered);
    REG.BESTELD = dec(s.ordered);
    const RuleResult out = r.ordered_changed();
    EXPECT_EQ(figures(), s.figures);
    EXPECT_EQ(out.focus, s.focus ? &REG.BESTELD : nullptr);
  }
  // A backorder already there is kept out of the delivery.
  REG.BACKORDER = dec("6");
  REG.BESTELD = dec("18");
  r.ordered_changed();
  EXPECT_EQ(figures(), "18.00/12.00/6.00 1 10.00 0.00 180.00 2 8000");
}

TEST_P(LineRulesTest, AQuoteLineDeliversWhatItOrders) {
  if (IsSkipped()) return;
  VKO.STATUS = 0;
  LineRules r = rules();
  choose(r, "KRAT", "12");
  REG.BACKORDER = dec("6");
  REG.BESTELD = dec("18");
  r.ordered_changed();
  EXPECT_EQ(figures(), "18.00/18.00/0.00 1 10.00 0.00 180.00 2 8000");
}

TEST_P(LineRulesTest, TheDeliverySplitsOffTheBackorder) {
  if (IsSkipped()) return;
  LineRules r = rules();
  choose(r, "KRAT", "12");
  const struct {
    const char *delivered, *figures;
  } steps[] = {
      {"6", "12.00/6.00/6.00 1 10.00 0.00 120.00 2 8000"},
      // More than ordered: no negative backorder, and the delivery reaches the next break.
      {"30", "12.00/30.00/0.00 2 9.00 0.00 270.00 2 8000"},
      // Not a multiple of six: the packing unit. A smaller delivery prices nothing again.
      {"8", "12.00/6.00/6.00 2 9.00 0.00 108.00 2 8000"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.delivered);
    REG.GELEVERD = dec(s.delivered);
    const RuleResult out = r.delivery_changed();
    EXPECT_EQ(figures(), s.figures);
    EXPECT_EQ(out.focus, std::string(s.delivered) == "8" ? &REG.GELEVERD : nullptr);
  }
  // A return keeps its negative backorder.
  REG.clear();
  LineRules back = rules();
  choose(back, "ZAK");
  REG.BESTELD = dec("-4");
  back.ordered_changed();
  REG.GELEVERD = dec("-2");
  back.delivery_changed();
  EXPECT_EQ(figures(), "-4.00/-2.00/-2.00 0 4.00 0.00 -16.00 2 8000");
}

TEST_P(LineRulesTest, AChosenBreakTakesItsListPrice) {
  if (IsSkipped()) return;
  LineRules r = rules();
  choose(r, "KRAT", "12");
  REG.STAFFEL = 3;
  EXPECT_TRUE(r.break_changed().has_changed(REG.BEDRAG));
  EXPECT_EQ(figures(), "12.00/12.00/0.00 3 8.00 0.00 96.00 2 8000");
  // A discount typed afterwards keeps the break.
  REG.KORTING = dec("25");
  r.discount_changed();
  EXPECT_EQ(figures(), "12.00/12.00/0.00 3 8.00 25.00 72.00 2 8000");
}

TEST_P(LineRulesTest, AHiddenLineCarriesNoPriceUntilItIsShownAgain) {
  if (IsSkipped()) return;
  LineRules r = rules();
  choose(r, "KRAT", "24");
  REG.VERBERGEN = 1;
  r.hidden_changed();
  EXPECT_EQ(figures(), "24.00/24.00/0.00 0 0.00 0.00 0.00 0 0");
  EXPECT_FALSE(r.vat_and_account_required());
  REG.VERBERGEN = 0;
  r.hidden_changed();
  EXPECT_EQ(figures(), "24.00/24.00/0.00 2 9.00 0.00 216.00 2 8000");
  // A line without article has nothing to price again.
  REG.clear();
  LineRules text = rules();
  REG.VERBERGEN = 1;
  text.hidden_changed();
  REG.VERBERGEN = 0;
  EXPECT_TRUE(text.hidden_changed().changed.empty());
}

TEST_P(LineRulesTest, OnlySalesVatCodesAndExistingAccounts) {
  if (IsSkipped()) return;
  const std::string wrong_code = "U heeft een ongeldige BTW-code opgegeven";
  const std::string wrong_account = "U heeft een ongeldige grootboekrekening opgegeven";
  LineRules r = rules();
  choose(r, "KRAT", "12");
  const struct {
    int code;
    std::int32_t account;
    std::string error;
    int kept_code;
    std::int32_t kept_account;
  } cases[] = {
      {5, 8000, wrong_code, 0, 8000},
      {9, 8000, wrong_code, 0, 8000},
      {2, 1234, wrong_account, 2, 0},
      {2, 8100, "", 2, 8100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.account));
    REG.BTWCODE = c.code;
    REG.REKENING = c.account;
    RuleResult out = r.vat_code_changed();
    const RuleResult account = r.account_changed();
    if (out.errors.empty()) out = account;
    EXPECT_EQ(out.errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    EXPECT_EQ(REG.BTWCODE.value(), c.kept_code);
    EXPECT_EQ(REG.REKENING.value(), c.kept_account);
    if (!c.error.empty()) {
      const rt::FieldBase* refused = c.code == 2 ? static_cast<const rt::FieldBase*>(&REG.REKENING) : &REG.BTWCODE;
      EXPECT_EQ(out.focus, refused);
    }
  }
  // An article whose group books on a purchase code and on an account that is not there: both
  // are refused as the line takes them, each with its message, and the focus ends on the last.
  article("MIS", "Misgeboekt", 0, false, "0", false, 11);
  insert(Access::PRIJSVERKOOP, [] {
    PRV.ARTIKEL = "MIS";
    PRV.VALUTA = "EUR";
    PRV.STAFFELS = "G";
    PRV.PRIJS = dec("2.00");
  });
  const RuleResult both = choose(r, "MIS");
  EXPECT_EQ(both.errors, (std::vector<std::string>{wrong_code, wrong_account}));
  EXPECT_EQ(both.focus, &REG.REKENING);
  EXPECT_EQ(figures(), "1.00/1.00/0.00 0 2.00 0.00 2.00 0 0");
}

TEST_P(LineRulesTest, ADeliveryDateIsNeverBeforeTheOrder) {
  if (IsSkipped()) return;
  LineRules r = rules();
  REG.LEVERDATUM = order_date - 3;
  EXPECT_TRUE(r.delivery_date_changed().has_changed(REG.LEVERDATUM));
  EXPECT_EQ(rt::DateNum(REG.LEVERDATUM), order_date);
  EXPECT_EQ(r.delivery_day(), "ma wk51");
  REG.LEVERDATUM = 0;
  r.delivery_date_spun(1);
  EXPECT_EQ(rt::DateNum(REG.LEVERDATUM), order_date);
  r.delivery_date_spun(-1);
  EXPECT_EQ(rt::DateNum(REG.LEVERDATUM), order_date);
  r.delivery_date_spun(2);
  EXPECT_EQ(rt::DateNum(REG.LEVERDATUM), order_date + 2);
  EXPECT_EQ(r.delivery_day(), "wo wk51");
}

TEST_P(LineRulesTest, CostAndMarginWhileShown) {
  if (IsSkipped()) return;
  LineRules r = rules();
  choose(r, "KRAT", "12");
  EXPECT_EQ(r.margin().cost, Decimal(0));  // not worked out while hidden
  r.show_margin(true);
  EXPECT_EQ(r.margin().cost, dec("72.00"));
  EXPECT_EQ(r.margin().margin, dec("48.00"));
  EXPECT_EQ(r.margin().percent, dec("40.0"));
  // The line's recorded warehouse price wins over the article's.
  REG.MAGAZIJNDATUM = order_date;
  REG.MAGAZIJNPRIJS = dec("90.00");
  r.after_calculation();
  EXPECT_EQ(r.margin().percent, dec("25.0"));
  // So does the price of a line on a packing slip, as the order's grid shows it.
  REG.MAGAZIJNDATUM = 0;
  REG.VERKOOPPAKBON = 7;
  EXPECT_EQ(orders::line_margin(*ovlogic::currency_rate("EUR")).cost, dec("90.00"));
  REG.VERKOOPPAKBON = 0;
  REG.MAGAZIJNDATUM = order_date;
  // An amount of 0 has a margin of 0 %.
  REG.PRIJS = Decimal(0);
  r.price_changed();
  EXPECT_EQ(r.margin().margin, dec("-90.00"));
  EXPECT_EQ(r.margin().percent, Decimal(0));

  // In another currency the cost is brought over at its rate.
  VKO.VALUTA = "USD";
  REG.clear();
  LineRules usd = rules();
  usd.show_margin(true);
  choose(usd, "KRAT", "12");
  REG.PRIJS = dec("5.00");
  usd.price_changed();
  EXPECT_EQ(REG.BEDRAG.value(), dec("60.00"));
  EXPECT_EQ(usd.margin().cost, dec("36.00"));
  EXPECT_EQ(usd.margin().percent, dec("40.0"));
}

// The copy and the price refresh price a line without a form, for the customer and currency
// they are given, the same way.
TEST_P(LineRulesTest, ARunWithoutFormPricesALineAlike) {
  if (IsSkipped()) return;
  REG.ARTIKEL = "KRAT";
  REG.BESTELD = dec("24");
  REG.GELEVERD = dec("60");
  REG.PRIJS = dec("1.00");
  REG.EENHEIDPRIJS = Decimal(0);
  orders::reprice_line(customer, "EUR", *ovlogic::currency_rate("EUR"));
  EXPECT_EQ(figures(), "24.00/60.00/0.00 3 8.00 0.00 480.00 0 0");
  EXPECT_EQ(REG.EENHEIDPRIJS.value(), Decimal(1));
  REG.KORTING = dec("50");
  orders::compute_line_amount(*ovlogic::currency_rate("USD"));
  EXPECT_EQ(REG.BEDRAG.value(), dec("240.00"));
}

TEST_P(LineRulesTest, ACurrencyWithoutRateIsRefused) {
  if (IsSkipped()) return;
  VKO.VALUTA = "XXX";
  const auto started = LineRules::start([](const rt::Message&) { return true; });
  EXPECT_FALSE(started);
  EXPECT_EQ(started.message, ovlogic::currency_rate("XXX").message);
  EXPECT_FALSE(started.message.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, LineRulesTest, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace ovtrade::testing
