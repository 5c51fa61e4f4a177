// The composition window of a product: each component's share of the warehouse price by its
// price unit, the cost price over all rows and the calculation beside it, the stock columns on
// request, the warehouse prices behind their right, a product that would hold itself refused,
// and PRODUCT in line with the composition however the window closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/money.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/articles/samenstelling.h"
#include "ovmaster/tests/product_world.h"
#include "runtime/core/ini.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovmaster::testing {
namespace {

using rt::Decimal;
using rt::ui::testing::Screen;

Decimal dec(const char* text) { return *Decimal::parse(text); }

TEST(ComponentShare, ThePriceUnitDividesOrMultipliesAsOnAnOrderLine) {
  struct Case {
    const char *price, *quantity, *unit;
    bool multiply;
    const char* share;
  } cases[] = {
      {"12.50", "3", "100", false, "0.38"},  // 0.375, half away from zero
      {"12.50", "3", "0", false, "37.50"},   // a unit of 0 counts as 1
      {"1.25", "2", "10", true, "25.00"},
      {"1.25", "2", "0", true, "2.50"},
      {"10.00", "1", "3", false, "3.33"},
      {"-12.50", "3", "100", false, "-0.38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " x " + c.quantity + " / " + c.unit + (c.multiply ? " (x)" : ""));
    EXPECT_EQ(ovlogic::component_share(dec(c.price), dec(c.quantity), dec(c.unit), c.multiply), dec(c.share));
  }
}

TEST(SamenstellingCalculatie, NetPriceMarginAndPercentage) {
  struct Case {
    const char *kostprijs, *bruto, *korting, *netto, *marge, *procent;
  } cases[] = {
      {"120.00", "200.00", "10", "180.00", "60.00", "33.33"},
      {"120.00", "170.00", "0", "170.00", "50.00", "29.41"},
      {"12.38", "0", "0", "0.00", "-12.38", "0"},             // no net price: no percentage
      {"120.00", "200.00", "110", "-20.00", "-140.00", "700.00"},  // a discount above 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bruto) + " -" + c.korting + "% against " + c.kostprijs);
    const Calculatie r = samenstelling_calculatie(dec(c.kostprijs), dec(c.bruto), dec(c.korting));
    EXPECT_EQ(r.netto, dec(c.netto));
    EXPECT_EQ(r.marge, dec(c.marge));
    EXPECT_EQ(r.marge_procent, dec(c.procent));
  }
}

class SamenstellingTest : public ProductWorldTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
    kept_settings_ = CON::VOORKEUREN.get();
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
  }
  void TearDown() override {
    GLO::USERBEVOEGDHEID[63] = 0;
    CON::VOORKEUREN = kept_settings_;
    RelationTest::TearDown();
  }

  // P1 of three components (price units 100, 0 and multiplying), P2 holding P1, P3 holding P2,
  // and a loose article.
  void world() {
    world_articles({{"P1", "Mengvoer start", "0", "1"}, {"P2", "Mengvoer groei", "0", "1"}, {"P3", "Mengvoer eind", "0", "1"},
              {"K1", "Tarwe", "12.50", "100", 0, 1}, {"K2", "Mais", "4.00", "0"}, {"K3", "Vitaminen", "1.25", "10", 1},
              {"K4", "Zout", "2.00", "1"}});
    world_lines({{"P1", "K1", 1, "3"}, {"P1", "K2", 2, "3"}, {"P1", "K3", 3, "2"}, {"P2", "P1", 1, "1"}, {"P3", "P2", 1, "2"}});
  }

  rt::ui::testing::Run<int> browse(std::string product, int request = 0) {
    return driver_->start("BrowseSamenstelling", [product, request] {
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      BrowseSamenstelling(product);
      return int{GLOBALRESPONSE};
    });
  }

  bool has_marker(const char* product) {
    const rt::OpenGuard open(*Access::PRODUCT);
    PRD.ARTIKEL = product;
    return Access::PRODUCT->try_fetch(PRD.ArtikelKey) == rt::data::Status::Ok;
  }

  int lines(const char* product) {
    const rt::OpenGuard open(*Access::SAMENSTELLING);
    int n = 0;
    for (int regel = 1; regel <= 99; ++regel) {
      SAM.PRODUCT = product;
      SAM.REGEL = regel;
      if (Access::SAMENSTELLING->try_fetch(SAM.ProductKey) == rt::data::Status::Ok) ++n;
    }
    return n;
  }

  static std::vector<std::string> column(const Screen& s, std::size_t c) {
    std::vector<std::string> out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(strip(r.at(c)));
    return out;
  }

  void expect_shares_cost_and_calculation() {
    world();
    auto run = browse("P1");
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Productsamenstelling P1 Mengvoer start");
    EXPECT_EQ(column(s, 1), (std::vector<std::string>{"K1", "K2", "K3"}));
    EXPECT_EQ(column(s, 2), (std::vector<std::string>{"Tarwe", "Mais", "Vitaminen"}));
    EXPECT_EQ(column(s, 3), (std::vector<std::string>{"3", "3", "2"}));
    // 12.50 per 100 x 3; 4.00 per 0 (as 1) x 3; 1.25 multiplied by 10, x 2.
    EXPECT_EQ(column(s, 4), (std::vector<std::string>{"0,38", "12,00", "25,00"}));
    const auto widths = [&s] {
      std::vector<int> w;
      for (const auto& c : s.list("?Browse").columns) w.push_back(c.width);
      return w;
    };
    EXPECT_EQ(widths(), (std::vector<int>{20, 60, 200, 44, 0, 0, 0, 0, 0, 0}));
    // The calculation waits for the warehouse prices.
    EXPECT_FALSE(s.enabled("?TabCalculatie"));
    s.check("?LOC:ToonMagazijnprijs", true);
    EXPECT_EQ(widths(), (std::vector<int>{20, 60, 160, 44, 56, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(s.enabled("?TabCalculatie"));
    s.choose_tab("?CurrentTab", "Calculatie");
    EXPECT_EQ(strip(s.text("?LOC:Kostprijs")), "37,38");
    s.type("?LOC:Bruto", "50");
    s.type("?LOC:Korting", "10");
    EXPECT_EQ(strip(s.text("?LOC:Netto")), "45,00");
    EXPECT_EQ(strip(s.text("?LOC:Marge")), "7,62");
    EXPECT_EQ(strip(s.text("?LOC:MargeProcent")), "16,93");
    s.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
  }

  bool on_data_server_ = false;
  std::string kept_settings_;
};

TEST_F(SamenstellingTest, SharesCostPriceAndCalculation) { expect_shares_cost_and_calculation(); }

class SamenstellingOnDataServer : public SamenstellingTest {
protected:
  SamenstellingOnDataServer() { on_data_server_ = true; }
};

TEST_F(SamenstellingOnDataServer, SharesCostPriceAndCalculation) { expect_shares_cost_and_calculation(); }

TEST_F(SamenstellingTest, WithoutRight63TheWarehousePricesStayHiddenButTheCostIsSummed) {
  world();
  GLO::USERBEVOEGDHEID[63] = 1;
  auto run = browse("P1");
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?LOC:ToonMagazijnprijs"));
  EXPECT_FALSE(s.enabled("?TabCalculatie"));
  EXPECT_EQ(strip(s.text("?LOC:Kostprijs")), "37,38");
  s.close();
  run.result();
}

TEST_F(SamenstellingTest, StockColumnsOnRequestKeptPerUser) {
  world();
  auto run = browse("P1");
  Screen s = run.screen();
  s.check("?LOC:ToonVoorraad", true);
  const rt::ui::ListData list = s.list("?Browse");
  for (std::size_t c = 5; c < 10; ++c) EXPECT_EQ(list.columns.at(c).width, 52) << c;
  // K1 is held in stock (none yet: the zero text); the others are not.
  EXPECT_EQ(column(s, 5), (std::vector<std::string>{"", "n.v.t.", "n.v.t."}));
  EXPECT_EQ(column(s, 8), (std::vector<std::string>{"", "", ""}));
  s.close();
  run.result();
  EXPECT_EQ(ovlogic::read_user_setting(rt::IniFile(CON::VOORKEUREN.get()), GLO::USER.get(), "VoorraadDirectTonen"),
            "1");

  auto again = browse("P1");
  EXPECT_EQ(again.screen().list("?Browse").columns.at(5).width, 52);
  again.screen().close();
  again.result();
}

TEST_F(SamenstellingTest, AProductNeverHoldsItselfAtAnyDepth) {
  world();
  const struct {
    const char *product, *component;
    bool refused;
  } cases[] = {
      {"P1", "P1", true},   // itself
      {"P1", "p1", true},   // codes compare without case, as the key does
      {"P1", "P2", true},   // P2 holds P1
      {"P1", "P3", true},   // P3 holds P2, which holds P1
      {"P3", "P1", false},  // the other way round is a plain composition
      {"P1", "K4", false},
      {"P2", "K1", false},  // already in it at a depth: no cycle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " <- " + c.component);
    EXPECT_EQ(!samenstelling_kring(c.product, c.component).empty(), c.refused);
  }
}

TEST_F(SamenstellingTest, TheLineFormRefusesACycleAndKeepsTheRowOut) {
  world();
  auto run = browse("P1");
  Screen s = run.screen();
  s.press("?Toevoegen");
  Screen form = driver_->screen(run.thread());
  EXPECT_EQ(form.caption(), "Nieuw artikel aan product toevoegen");
  EXPECT_EQ(strip(form.value("?SAM:REGEL")), "4");
  EXPECT_EQ(strip(form.value("?SAM:AANTAL")), "1,00");
  form.type("?SAM:ARTIKEL", "P3");
  form.press("?OK");
  // The form says why under its fields and stays open; nothing is stored.
  form = driver_->screen(run.thread());
  EXPECT_EQ(form.caption(), "Nieuw artikel aan product toevoegen");
  EXPECT_EQ(form.text("?Melding"),
            "Artikel P3 kan niet in dit product worden opgenomen: het bevat dit product zelf in zijn samenstelling.");
  form.press("?Annuleren");
  Screen ask = driver_->screen(run.thread());
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u wilt annuleren?");
  ask.answer(rt::MessageAnswer::Yes);
  EXPECT_EQ(lines("P1"), 3);
  s = run.screen();
  s.close();
  run.result();
}

// Lines count within their product; past 99 the form proposes 100, which the line rule
// refuses until a free number is typed.
TEST_F(SamenstellingTest, ANewLineFollowsTheProductsHighestEvenPast99) {
  world();
  insert(Access::SAMENSTELLING, [] {
    SAM.PRODUCT = "P2";
    SAM.ARTIKEL = "K4";
    SAM.REGEL = 99;
    SAM.AANTAL = dec("1");
  });
  auto run = browse("P2");
  Screen s = run.screen();
  s.press("?Toevoegen");
  Screen form = driver_->screen(run.thread());
  EXPECT_EQ(strip(form.value("?SAM:REGEL")), "100");
  form.type("?SAM:ARTIKEL", "K1");
  form.press("?OK");
  Screen refused = driver_->screen(run.thread());
  EXPECT_EQ(refused.message().text, "De waarde voor Geef hier het volgnummer op moet tussen de waarde 1 .. 99 liggen.");
  refused.answer(rt::MessageAnswer::Ok);
  form = driver_->screen(run.thread());
  ASSERT_EQ(form.caption(), "Nieuw artikel aan product toevoegen");
  EXPECT_EQ(lines("P2"), 2);
  form.type("?SAM:REGEL", "2");
  form.press("?OK");
  s = run.screen();
  EXPECT_EQ(column(s, 1), (std::vector<std::string>{"P1", "K1", "K4"}));
  s.close();
  run.result();
  EXPECT_EQ(lines("P2"), 3);
}

TEST_F(SamenstellingTest, ProductMarkerFollowsTheCompositionHoweverTheWindowCloses) {
  world();
  EXPECT_FALSE(has_marker("P4"));
  insert(Access::ARTIKEL, [] {
    ART.CODE = "P4";
    ART.OMSCHRIJVING = "Mengvoer los";
    ART.GROEP = 1;
  });
  // The first component, and the window closed by its close box.
  auto run = browse("P4");
  Screen s = run.screen();
  s.press("?Toevoegen");
  Screen form = driver_->screen(run.thread());
  EXPECT_EQ(strip(form.value("?SAM:REGEL")), "1");
  form.type("?SAM:ARTIKEL", "K4");
  form.press("?OK");
  s = run.screen();
  EXPECT_EQ(column(s, 1), (std::vector<std::string>{"K4"}));
  EXPECT_FALSE(has_marker("P4")) << "only when the window closes";
  s.close();
  run.result();
  EXPECT_TRUE(has_marker("P4"));

  // The last one removed, and "Sluiten".
  auto again = browse("P4");
  s = again.screen();
  s.select_row("?Browse", 0);
  s.press("?Verwijderen");
  Screen ask = driver_->screen(again.thread());
  ask.answer(rt::MessageAnswer::Yes);
  s = again.screen();
  EXPECT_TRUE(s.rows("?Browse").empty());
  s.press("?Sluiten");
  again.result();
  EXPECT_FALSE(has_marker("P4"));
  EXPECT_EQ(lines("P4"), 0);

  // A product whose rows were there all along but without its marker gets it at closing,
  // even when only viewed.
  auto view = browse("P1", 6);
  view.screen().close();
  view.result();
  EXPECT_TRUE(has_marker("P1"));
}

// The window's two tabs and its line form as the Qt front end draws them, offscreen
// (ovmaster_samenstelling_*.png beside the test program).
class SamenstellingScreens : public ovcodes::testing::ScreensOn<SamenstellingTest> {};

TEST_F(SamenstellingScreens, TheCompositionItsCalculationAndItsLineForm) {
  world();
  auto run = browse("P1");
  Screen s = run.screen();
  s.check("?LOC:ToonVoorraad", true);
  s.check("?LOC:ToonMagazijnprijs", true);
  s.select_row("?Browse", 1);
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_samenstelling_browse.png"));
  s.choose_tab("?CurrentTab", "Calculatie");
  s.type("?LOC:Bruto", "50");
  s.type("?LOC:Korting", "10");
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_samenstelling_calculatie.png"));
  s.press("?Wijzigen");
  Screen form = driver_->screen(run.thread());
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(form.ref().id(), "ovmaster_samenstelling_form.png"));
  form.press("?Annuleren");
  s = run.screen();
  // The product's print options, as wide as their caption.
  s.press("?Afdrukken");
  Screen options = driver_->wait_for("Afdrukken productsamenstelling");
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(options.ref().id(), "ovmaster_samenstelling_print.png"));
  options.press("?Annuleren");
  s = run.screen();
  s.check("?LOC:ToonVoorraad", false);
  s.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
