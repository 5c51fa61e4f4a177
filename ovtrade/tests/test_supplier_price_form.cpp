// The supplier's purchase price form: a new price starts in the administration's currency
// without breaks; the net price takes the supplier's group agreement, else his own discount;
// price breaks clear the discounts and a break without quantity ends the chain; the warehouse
// price in a foreign price's currency; the revaluation offered only to the main supplier, at
// the cost of a stock unit in the administration's currency; the lead time text; a stored row.
// And the form as the Qt front end draws it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/purchase_price_figures.h"
#include "ovlogic/windows.h"
#include "ovtrade/purchasing/supplier_price_form.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/relation_manager.h"

namespace ovtrade::testing {
namespace supplier_price_form_tests {

using ovcodes::testing::raw_insert;
using rt::ui::Request;
using rt::ui::testing::Screen;

constexpr std::int32_t main_supplier = 500, other_supplier = 501;

template <class Base>
class PriceFormWorld : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    GLO::ADMINVALUTA = "EUR";
    for (auto [code, rate, rounding] : {std::tuple{"EUR", "1", "0.01"}, std::tuple{"USD", "2", "0.05"}})
      raw_insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.KOERS = dec(rate);
        VAL.AFRONDING = dec(rounding);
      });
    for (auto [number, discount, days] : {std::tuple{main_supplier, "5", 5}, std::tuple{other_supplier, "0", 1}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "C";
        REL.NAAM = number == main_supplier ? "Agrarische Groothandel Noord" : "Zaadhandel Zuid";
        REL.KORTING = dec(discount);
        REL.LEVERTIJD = static_cast<std::int16_t>(days);
      });
    raw_insert(Access::GROEP, [] {
      GRP.NUMMER = 7;
      GRP.SOORT = "A";
      GRP.NAAM = "Meststoffen";
    });
    raw_insert(Access::ARTIKEL, [] {
      ART.CODE = "KAS27";
      ART.OMSCHRIJVING = "Kalkammonsalpeter 27% N";
      ART.GROEP = 7;
      ART.LEVERANCIER = main_supplier;
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = dec("2.50");
    });
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      if (name != "PresetMagazijnprijzen") return {};
      return [this](const std::vector<std::string>& a) { revalued_.push_back(a.at(0) + " " + a.at(1)); };
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::ADMINVALUTA = "";
    Base::TearDown();
  }

  void agreement(const char* discount) {
    raw_insert(Access::PRIJSAFSPRAAK, [&] {
      PRA.RELATIE = main_supplier;
      PRA.GROEP = 7;
      PRA.KORTING = dec(discount);
    });
  }

  // The form on a thread of its own for `supplier` (in RELATIE's buffer as the relation form
  // leaves it); a change opens his stored row in `currency`, an insert starts as a list in
  // `currency` primed it.
  auto form(Request request, std::int32_t supplier, std::string currency = "EUR") {
    return this->driver_->start("UpdateRelatiePrijsInkoop", [=] {
      Relate::PRIJSINKOOP->open();
      REL.clear();
      REL.NUMMER = supplier;
      Access::RELATIE->open();
      Access::RELATIE->fetch(REL.NummerKey);
      PRI.clear();
      PRI.RELATIE = supplier;
      PRI.ARTIKEL = "KAS27";
      PRI.VALUTA = currency;
      if (request != Request::Insert) Access::PRIJSINKOOP->fetch(PRI.RelatieKey);
      ovlogic::set_request(request);
      UpdateRelatiePrijsInkoop();
      Access::RELATIE->close();
      Relate::PRIJSINKOOP->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  void stored(std::int32_t supplier, const char* currency, const char* price, const char* ratio = "0") {
    raw_insert(Access::PRIJSINKOOP, [&] {
      PRI.RELATIE = supplier;
      PRI.ARTIKEL = "KAS27";
      PRI.VALUTA = currency;
      PRI.PRIJS = dec(price);
      PRI.STAFFELS = "G";
      PRI.BESTELVERHOUDING = static_cast<std::int32_t>(std::stoi(ratio));
    });
  }

  std::vector<std::string> revalued_;
};

using SupplierPriceForm = PriceFormWorld<TradeTest>;

TEST_F(SupplierPriceForm, ANewPriceStartsInTheBaseCurrencyAndNetsWithTheGroupAgreement) {
  agreement("10");
  auto run = form(Request::Insert, main_supplier, "USD");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Een nieuwe inkoopprijs toevoegen");
  EXPECT_EQ(strip(s.value("?PRI:VALUTA")), "EUR");
  EXPECT_EQ(s.value("?PRI:STAFFELS"), "G");
  EXPECT_EQ(s.text("?STANDAARDLEVERTIJD"), "Standaard is 5 dagen");
  s.type("?PRI:PRIJS", "100");
  EXPECT_EQ(strip(s.text("?LOC:NETTO")), "90,00");
  EXPECT_FALSE(s.hidden("?LOC:STANDAARDKORTING"));
  // Price breaks: no discounts, no agreement; break 3 waits for break 2.
  s.choose("?PRI:STAFFELS", "Prijzen");
  EXPECT_TRUE(s.hidden("?PRI:KORTING"));
  EXPECT_TRUE(s.hidden("?LOC:STANDAARDKORTING"));
  EXPECT_FALSE(s.enabled("?PRI:STAFFEL3"));
  s.type("?PRI:STAFFEL2", "10");
  EXPECT_TRUE(s.enabled("?PRI:STAFFEL3"));
  s.type("?PRI:PRIJS2", "95");
  s.type("?PRI:STAFFEL3", "20");
  s.type("?PRI:STAFFEL2", "0");
  EXPECT_EQ(strip(s.value("?PRI:STAFFEL3")), "");
  EXPECT_EQ(strip(s.value("?PRI:PRIJS2")), "");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  PRI.clear();
  PRI.RELATIE = main_supplier;
  PRI.ARTIKEL = "KAS27";
  PRI.VALUTA = "EUR";
  ASSERT_EQ(Access::PRIJSINKOOP->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey), rt::data::Status::Ok);
  EXPECT_EQ(PRI.PRIJS.value(), dec("100"));
  EXPECT_EQ(PRI.STAFFEL3.value(), 0);
  Access::PRIJSINKOOP->close();
}

TEST_F(SupplierPriceForm, WithoutAnAgreementTheSuppliersOwnDiscountAndZeroHidesTheLabel) {
  {
    stored(main_supplier, "EUR", "100");
    auto run = form(Request::Change, main_supplier);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Inkoopprijs wijzigen");
    EXPECT_EQ(strip(s.text("?LOC:NETTO")), "95,00");
    s.close();
    run.result();
  }
  agreement("0");
  auto run = form(Request::Change, main_supplier);
  Screen s = run.screen();
  EXPECT_EQ(strip(s.text("?LOC:NETTO")), "100,00");
  EXPECT_TRUE(s.hidden("?LOC:STANDAARDKORTING"));
  s.close();
  run.result();
}

TEST_F(SupplierPriceForm, TheRevaluationIsOfferedToTheMainSupplierAtTheCostOfAStockUnit) {
  const struct {
    std::int32_t supplier;
    const char *currency, *price, *ratio;
    bool offered;
    const char *warehouse, *proposal;
  } cases[] = {
      // 12.00 less 5 % is 11.40 a box of 6: 1.90 a piece, not the 2.50 in stock.
      {main_supplier, "EUR", "12.00", "6", true, "2,50", "KAS27 1.90"},
      // 15.79 less 5 % is 15.00 a box of 6: 2.50, as in stock.
      {main_supplier, "EUR", "15.79", "6", false, "2,50", ""},
      // The same figure at another supplier is no revaluation.
      {other_supplier, "EUR", "1.00", "0", false, "2,50", ""},
      // A dollar price of 1.00 less 5 % at 2 to the euro is 1.90 in euros; the warehouse
      // price shows in dollars: 2.50 / 2 to the 0.05.
      {main_supplier, "USD", "1.00", "1", true, "1,25", "KAS27 1.90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + " " + c.price);
    stored(c.supplier, c.currency, c.price, c.ratio);
    auto run = form(Request::Change, c.supplier, c.currency);
    Screen s = run.screen();
    EXPECT_EQ(strip(s.text("?LOC:MAGAZIJNPRIJS")), c.warehouse);
    EXPECT_EQ(s.enabled("?BUTTON:MAGAZIJNPRIJS"), c.offered);
    if (c.offered) s.press("?BUTTON:MAGAZIJNPRIJS");
    EXPECT_EQ(revalued_.empty() ? "" : revalued_.back(), c.proposal);
    revalued_.clear();
    s.close();
    run.result();
    ASSERT_EQ(Access::PRIJSINKOOP->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::PRIJSINKOOP->table_store()->empty(), rt::data::Status::Ok);
    Access::PRIJSINKOOP->close();
  }
}

TEST_F(SupplierPriceForm, AViewShowsAndChangesNothing) {
  stored(other_supplier, "EUR", "3.00");
  auto run = form(Request::View, other_supplier);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Inkoopprijs raadplegen");
  EXPECT_EQ(s.text("?STANDAARDLEVERTIJD"), "Standaard is 1 dag");
  EXPECT_FALSE(s.enabled("?BUTTON:MAGAZIJNPRIJS"));
  EXPECT_TRUE(s.read_only("?PRI:PRIJS"));
  s.press("?OK");
  run.result();
  EXPECT_EQ(ovlogic::standard_lead_time_text(0), "Standaard is onbekend");
}

using SupplierPriceFormShots = PriceFormWorld<ovcodes::testing::ScreensOn<TradeTest>>;

TEST_F(SupplierPriceFormShots, TheFormAsDrawn) {
  agreement("10");
  stored(main_supplier, "EUR", "12.00", "6");
  auto run = form(Request::Change, main_supplier);
  Screen s = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkoopprijs_leverancier.png"));
  s.close();
  run.result();
}

}  // namespace supplier_price_form_tests
}  // namespace ovtrade::testing
