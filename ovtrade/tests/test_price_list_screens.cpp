// The price list through the headless driver, on the embedded store and on the PostgreSQL test
// server: the panel of the selected article, the customer's agreement summary, the EAN search,
// picking with plus, minus and a quantity typed in place, and the order it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovtrade/orders/order_list.h"
#include "ovtrade/prices/price_list.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Columns of the article list: plus, minus, quantity, favourite, web, online, flag, code.
constexpr int col_plus = 0, col_minus = 1, col_quantity = 2, col_code = 7;

// The trade test on the store of the parameter, chosen before the world is written.
class OnStore : public TradeTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (GetParam()) (void)use_data_server();
  }
};

class PriceListScreen : public OrderWorld<OnStore> {
protected:
  void SetUp() override {
    OrderWorld<OnStore>::SetUp();
    GLO::MAGAZIJN = 1;
  }
  void TearDown() override {
    GLO::MAGAZIJN = 0;
    OrderWorld<OnStore>::TearDown();
  }
  bool on_store() { return !IsSkipped(); }

  static void article(const char* code, std::int16_t group, std::int32_t packing, double ean = 0) {
    insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = std::string("Artikel ") + code;
      ART.GROEP = group;
      ART.EENHEID = "st";
      ART.EENHEIDPRIJS = dec("1");
      ART.EENHEIDVERPAKKING = packing;
      ART.VOORRAAD = 1;
      ART.EAN = ean;
    });
  }
  static void price(const char* code, const char* amount) {
    insert(Access::PRIJSVERKOOP, [&] {
      PRV.ARTIKEL = code;
      PRV.VALUTA = "EUR";
      PRV.PRIJS = dec(amount);
      PRV.STAFFELS = "G";
    });
  }
  void world() {
    insert(Access::GROEP, [] {
      GRP.NUMMER = 7;
      GRP.SOORT = "A";
      GRP.NAAM = "Kunstmest";
      GRP.AFSPRAAKKORTING = dec("10");
    });
    article("KAS-27N", 7, 0, 8712345678906);
    article("VOER-RS", 7, 6);
    price("KAS-27N", "100.00");
    price("VOER-RS", "20.00");
    insert(Access::VOORRAAD, [] {
      VRD.ARTIKEL = "KAS-27N";
      VRD.MAGAZIJN = 1;
      VRD.AANTAL = dec("10");
      VRD.VERKOPEN = dec("4");
      VRD.INKOPEN = dec("5");
    });
  }

  rt::ui::testing::Run<int> price_list(const char* relation, const char* document) {
    return driver_->start("BrowsePrijslijst", [relation, document] {
      GLOBALREQUEST = 0;
      return static_cast<int>(BrowsePrijslijst("", relation, document));
    });
  }
  // Answers the free-stock questions that come, at most `most` of them.
  template <class Run>
  static void answer_stock_questions(Run& run, MessageAnswer answer, int most) {
    for (int i = 0; i < most; ++i) {
      Screen s = run.screen();
      if (s.kind() != rt::ui::WindowKind::Message || s.message().title != "Onvoldoende voorraad") return;
      s.answer(answer);
    }
  }
  static int row_of(const Screen& s, const std::string& code) {
    const auto rows = s.rows("?Browse");
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (strip(rows[i][col_code]) == code) return static_cast<int>(i);
    return -1;
  }
};

// The group's discount stands in for a price without one: 100.00 less 10 % is 90.00; stock 10,
// sold 4 and on order 5 leave 6 available and 11 economic; a second warehouse follows, and the
// stock of the article next in code order is not the selected one's.
TEST_P(PriceListScreen, ThePanelFollowsTheSelectedArticle) {
  if (!on_store()) return;
  world();
  for (const auto& [code, warehouse] : {std::pair{"KAS-27N", 3}, std::pair{"KAS-27NA", 1}})
    insert(Access::VOORRAAD, [code, warehouse] {
      VRD.ARTIKEL = code;
      VRD.MAGAZIJN = warehouse;
      VRD.AANTAL = dec("2");
    });
  auto run = price_list("", "");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Prijslijst");
  s.select_row("?Browse", row_of(s, "KAS-27N"));
  EXPECT_EQ(strip(s.text("?PRV:PRIJS")), "100,00");
  EXPECT_EQ(strip(s.text("?PRV:KORTING")), "10%");
  EXPECT_EQ(strip(s.text("?LOC:Netto")), "90,00");
  const auto stock = s.rows("?StockList");
  ASSERT_EQ(stock.size(), 2u);
  EXPECT_EQ(stock[0][0], "01");
  EXPECT_EQ(stock[0][3], "6");
  EXPECT_EQ(stock[0][5], "11");
  EXPECT_EQ(stock[1][0], "03");
  EXPECT_EQ(stock[1][3], "2");
  EXPECT_TRUE(s.hidden("?GroupAfspraak"));
  s.select_row("?Browse", row_of(s, "VOER-RS"));
  EXPECT_TRUE(s.rows("?StockList").empty());
  // Ctrl+I swaps the two histories, and back again.
  EXPECT_FALSE(s.hidden("?HistorieVerkoop"));
  EXPECT_TRUE(s.hidden("?HistorieInkoop"));
  s.key(rt::ui::ctrl(rt::ui::letter('I')));
  s = run.screen();
  EXPECT_TRUE(s.hidden("?HistorieVerkoop"));
  EXPECT_FALSE(s.hidden("?HistorieInkoop"));
  s.key(rt::ui::ctrl(rt::ui::letter('I')));
  s = run.screen();
  EXPECT_FALSE(s.hidden("?HistorieVerkoop"));
  EXPECT_TRUE(s.hidden("?HistorieInkoop"));
  s.close();
  run.result();
}

// Enter on 13 digits looks up the EAN code; an unknown code leaves the rows as they were.
TEST_P(PriceListScreen, TheEanSearchKeepsToItsArticle) {
  if (!on_store()) return;
  world();
  auto run = price_list("", "");
  Screen s = run.screen();
  s.type("?LOC:Zoekstring", "8712345678906");
  s = run.screen();
  ASSERT_EQ(s.rows("?Browse").size(), 1u);
  EXPECT_EQ(strip(s.rows("?Browse")[0][col_code]), "KAS-27N");
  s.type("?LOC:Zoekstring", "8700000000000");
  s = run.screen();
  EXPECT_EQ(s.message().text, "Artikel niet gevonden.");
  s.answer(MessageAnswer::Ok);
  s = run.screen();
  EXPECT_EQ(s.rows("?Browse").size(), 1u);
  s.close();
  run.result();
  for (const char* text : {"871234567890", "87123456789061", "87123456789O6"})
    EXPECT_FALSE(prices::is_ean_search(text)) << text;
  EXPECT_TRUE(prices::is_ean_search("8712345678906"));
}

// Plus by the packing unit, minus that removes the pick, a quantity typed in place; "Order"
// writes the header and the lines in one go and answers the new number.
TEST_P(PriceListScreen, PicksBecomeAnOrder) {
  if (!on_store()) return;
  world();
  auto run = price_list("100", "V");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Conditionele prijslijst | Boer Jansen");
  EXPECT_FALSE(s.enabled("?Order"));
  const int voer = row_of(s, "VOER-RS"), kas = row_of(s, "KAS-27N");
  s.click_cell("?Browse", voer, col_plus);
  s = run.screen();
  EXPECT_EQ(strip(s.rows("?Browse")[static_cast<std::size_t>(voer)][col_quantity]), "6");
  s.click_cell("?Browse", voer, col_minus);
  s = run.screen();
  EXPECT_EQ(strip(s.rows("?Browse")[static_cast<std::size_t>(voer)][col_quantity]), "");
  EXPECT_FALSE(s.enabled("?Order"));
  s.edit_cell("?Browse", kas, col_quantity, "3");
  s = run.screen();
  s.click_cell("?Browse", voer, col_plus);
  s = run.screen();
  ASSERT_TRUE(s.enabled("?Order"));
  s.press("?Order");
  s = run.screen();
  EXPECT_EQ(s.message().title, "Bevestiging");
  s.answer(MessageAnswer::Yes);
  // Neither article has free stock in the order lines: the rest in back order or not; not.
  answer_stock_questions(run, MessageAnswer::No, 2);
  const int number = run.result();
  ASSERT_NE(number, 0);

  Relate::VERKOOPORDER->open();
  VKO.clear();
  VKO.NUMMER = number;
  ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), rt::data::Status::Ok);
  EXPECT_EQ(VKO.STATUS.value(), 4);
  EXPECT_EQ(VKO.BETALINGSCONDITIE.value(), 2);
  EXPECT_EQ(VKO.KORTING.value(), 3);
  std::vector<std::string> lines;
  REG.clear();
  REG.VERKOOPORDER = number;
  Access::REGEL->set_from(REG.OrderKey);
  while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.VERKOOPORDER.value() == number)
    lines.push_back(strip(REG.ARTIKEL.str()) + " " + REG.BESTELD.value().to_string() + " " +
                    REG.BEDRAG.value().to_string());
  Relate::VERKOOPORDER->close();
  // KAS-27N at 100.00 less the group's 10 %, VOER-RS at 20.00 less 10 %.
  EXPECT_EQ(lines, (std::vector<std::string>{"KAS-27N 3.00 270.00", "VOER-RS 6.00 108.00"}));
}

// "Snel" on the customer's orders: the price list picks two articles, makes the order, and the
// order list stands on it.
TEST_P(PriceListScreen, QuickOrderFromTheOrderList) {
  if (!on_store()) return;
  world();
  // The order list finds the price list by name, as in the program.
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    const Ovtrade::Export* e = Ovtrade::find_export(name);
    if (e == nullptr) return {};
    return [e](const std::vector<std::string>& a) { return (*e)(std::span<const std::string>(a)); };
  });
  auto run = driver_->start("BrowseVerkoopOrder", [] {
    GLOBALREQUEST = 0;
    BrowseVerkoopOrder("100");
    return 0;
  });
  Screen orders = run.screen();
  ASSERT_TRUE(orders.enabled("?Snel"));
  orders.press("?Snel");
  Screen s = run.screen();
  ASSERT_EQ(s.caption(), "Conditionele prijslijst | Boer Jansen");
  s.click_cell("?Browse", row_of(s, "KAS-27N"), col_plus);
  s = run.screen();
  s.click_cell("?Browse", row_of(s, "VOER-RS"), col_plus);
  s = run.screen();
  s.press("?Order");
  s = run.screen();
  s.answer(MessageAnswer::Yes);
  answer_stock_questions(run, MessageAnswer::Yes, 2);
  orders = run.screen();
  EXPECT_EQ(orders.procedure(), "BrowseVerkoopOrder");
  const int at = orders.selected("?Browse");
  ASSERT_GE(at, 0);
  const auto row = orders.rows("?Browse").at(static_cast<std::size_t>(at));
  EXPECT_NE(std::find_if(row.begin(), row.end(), [](const std::string& c) { return strip(c) == "1"; }), row.end());
  orders.close();
  run.result();
  ovbase::set_procedure_finder(nullptr);
}

// The customer's terms in the panel's words: a net price with its further break.
// A customer who sees his own codes finds each in the code's tip, joined to its row; an article
// without one has no tip, and another customer's code is not his.
TEST_P(PriceListScreen, TheCustomersOwnCodesAreTheCodesTips) {
  if (!on_store()) return;
  world();
  constexpr std::int32_t own_codes = klant + 5;
  insert(Access::RELATIE, [] {
    REL.NUMMER = own_codes;
    REL.SOORT = "D";
    REL.NAAM = "Loonbedrijf Smit";
    REL.VALUTA = "EUR";
    REL.ARTIKELCODEKLANTTONEN = 1;
  });
  for (const auto& [relation, code] : {std::pair{own_codes, "KAS-EIGEN"}, std::pair{klant, "VOER-ANDER"}})
    insert(Access::RELATIEARTIKEL, [relation, code] {
      RLA.RELATIE = relation;
      RLA.ARTIKEL = std::string(code).substr(0, 3) == "KAS" ? "KAS-27N" : "VOER-RS";
      RLA.ARTIKELRELATIE = code;
    });
  auto run = price_list(std::to_string(own_codes).c_str(), "");
  Screen s = run.screen();
  const auto list = s.list("?Browse");
  const auto& rows = list.rows;
  const int kas = row_of(s, "KAS-27N"), voer = row_of(s, "VOER-RS");
  ASSERT_GE(kas, 0);
  ASSERT_GE(voer, 0);
  EXPECT_EQ(rows[static_cast<std::size_t>(kas)].cells[col_code].tooltip, "KAS-EIGEN");
  EXPECT_EQ(rows[static_cast<std::size_t>(voer)].cells[col_code].tooltip, "");
  s.close();
  run.result();
}

TEST_P(PriceListScreen, TheAgreementSummaryFollowsTheCustomerPrice) {
  if (!on_store()) return;
  world();
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = klant;
    PRA.VALUTA = "EUR";
    PRA.ARTIKEL = "KAS-27N";
    PRA.PRIJS = dec("80.00");
    PRA.STAFFELS = "P";
    PRA.STAFFEL2 = 10;
    PRA.PRIJS2 = dec("75.00");
    PRA.MUTATIEDATUM = rt::make_date(2026, 3, 9);
  });
  const rt::OpenGuard tables({Access::ARTIKEL, Access::RELATIE, Access::GROEP, Access::PRIJSVERKOOP,
                              Access::PRIJSAFSPRAAK});
  EXPECT_EQ(prices::agreement_lines(klant, "KAS-27N", "EUR"),
            (std::vector<std::string>{"Nettoprijs 80,00 (09-03-2026)", "Staffel 10+ 75,00"}));
  // Without an agreement of its own the article's group discount of the list is no agreement.
  EXPECT_TRUE(prices::agreement_lines(klant, "VOER-RS", "EUR").empty());
}

// The panel keeps the customer's terms of an article it showed until the list reads its rows
// anew: an agreement added meanwhile shows after the search is run again.
TEST_P(PriceListScreen, ThePanelReadsTheTermsAgainAfterTheListRefills) {
  if (!on_store()) return;
  world();
  auto run = price_list(std::to_string(klant).c_str(), "");
  Screen s = run.screen();
  s.select_row("?Browse", row_of(s, "VOER-RS"));
  EXPECT_EQ(strip(s.text("?LOC:Afspraak1")), "");
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = klant;
    PRA.VALUTA = "EUR";
    PRA.ARTIKEL = "VOER-RS";
    PRA.PRIJS = dec("15.00");
    PRA.STAFFELS = "G";
  });
  s.press("?Zoeken");
  s.select_row("?Browse", row_of(s, "KAS-27N"));
  s.select_row("?Browse", row_of(s, "VOER-RS"));
  EXPECT_EQ(strip(s.text("?LOC:Afspraak1")), "Nettoprijs 15,00");
  s.close();
  run.result();
}

INSTANTIATE_TEST_SUITE_P(Stores, PriceListScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::testing
