// The supplier price list through the headless driver, on the embedded store and the PostgreSQL
// test server: his price, terms and breaks in the panel, the check box that keeps to his own
// articles and is remembered for the user, picking by his packing above his order quantity and
// the request it makes; then as the Qt front end draws it, with the placement's options window
// (the screenshots are kept beside the test program).
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/app_settings.h"
#include "ovtrade/purchasing/placement.h"
#include "ovtrade/purchasing/supplier_price_list.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

constexpr std::int32_t prijslijst_leverancier = 500;
// Columns of the article list: plus, minus, quantity, favourite, web, online, flag, code.
constexpr int col_plus = 0, col_minus = 1, col_quantity = 2, col_code = 7;

template <class Base>
class SupplierWorld : public OrderWorld<Base> {
protected:
  using OrderWorld<Base>::insert;
  void supplier_world() {
    insert(Access::RELATIE, [] {
      REL.NUMMER = prijslijst_leverancier;
      REL.SOORT = "C";
      REL.NAAM = "Agrifirm Inkoop";
      REL.VALUTA = "EUR";
    });
    const struct {
      const char* code;
      const char* text;
      std::int32_t main_supplier;
      const char* price;
      std::int32_t packing, quantity;
    } articles[] = {{"KAS-27N", "Kalkammonsalpeter 27% N, big bag", prijslijst_leverancier, "212.40", 12, 30},
                    {"VOER-RS", "Rundveebrok standaard 25 kg", prijslijst_leverancier, "8.15", 0, 0},
                    {"ZOUT-LK", "Liksteen 10 kg", 0, "5.10", 0, 0}};
    for (const auto& a : articles) {
      insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = a.text;
        ART.EENHEID = "st";
        ART.EENHEIDPRIJS = dec("1");
        ART.VOORRAAD = 1;
        ART.LEVERANCIER = a.main_supplier;
      });
      insert(Access::PRIJSINKOOP, [&] {
        PRI.RELATIE = prijslijst_leverancier;
        PRI.VALUTA = "EUR";
        PRI.ARTIKEL = a.code;
        PRI.PRIJS = dec(a.price);
        PRI.KORTING = dec("4");
        PRI.STAFFELS = "P";
        PRI.STAFFEL2 = 60;
        PRI.PRIJS2 = dec(a.price) * dec("0.95");
        PRI.BESTELVERPAKKING = a.packing;
        PRI.BESTELAANTAL = a.quantity;
        PRI.LEVERTIJD = 3;
        PRI.BESTELOMSCHRIJVING = std::string("KAS ") + a.code;
        PRI.BESTELOMSCHRIJVINGUITGEBREID = "Levering op pallets, franco boven 20 stuks.";
      });
      insert(Access::VOORRAAD, [&] {
        VRD.ARTIKEL = a.code;
        VRD.MAGAZIJN = 1;
        VRD.AANTAL = dec("40");
        VRD.VERKOPEN = dec("12");
        VRD.INKOPEN = dec("30");
      });
    }
    GLO::MAGAZIJN = 1;
  }
  static int row_of(const Screen& s, const std::string& code) {
    const auto rows = s.rows("?Browse");
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (strip(rows[i][col_code]) == code) return static_cast<int>(i);
    return -1;
  }
};

class OnStore : public TradeTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (GetParam()) (void)use_data_server();
  }
};

class SupplierPriceList : public SupplierWorld<OnStore> {
protected:
  rt::ui::testing::Run<int> price_list(const char* document) {
    return driver_->start("BrowsePrijslijstInkoop", [document] {
      GLOBALREQUEST = 0;
      return static_cast<int>(BrowsePrijslijstInkoop("", "500", document));
    });
  }
};

// The supplier's gross, discount and net price, his terms and breaks and his own words in the
// panel; the box that keeps to his own articles is still on when the user opens the list again.
TEST_P(SupplierPriceList, ThePanelShowsHisTermsAndTheBoxKeepsToHisArticles) {
  if (IsSkipped()) return;
  supplier_world();
  CON::VOORKEUREN = (folder_ / "appset.ini").string();
  auto run = price_list("");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Prijslijst | Agrifirm Inkoop");
  EXPECT_FALSE(s.hidden("?HistorieInkoop"));
  EXPECT_TRUE(s.hidden("?HistorieVerkoop"));
  s.select_row("?Browse", row_of(s, "KAS-27N"));
  const struct {
    const char* control;
    const char* text;
  } panel[] = {{"?LOC:Prijs", "212,40"},        {"?LOC:Korting", "4%"},          {"?LOC:Netto", "203,90"},
               {"?PRI:BestelVerpakking", "12"}, {"?PRI:BestelAantal", "30"},     {"?PRI:Levertijd", "3 dag(en)"},
               {"?PRI:Staffel2", "60+"},        {"?PRI:Prijs2", "201,78"},       {"?PRI:BestelOmschrijving", "KAS KAS-27N"}};
  for (const auto& p : panel) EXPECT_EQ(strip(s.text(p.control)), p.text) << p.control;
  EXPECT_EQ(s.rows("?StockList").at(0).at(5), "58");
  EXPECT_EQ(s.rows("?Browse").size(), 3u);
  s.check("?LOC:FILTERLEVERANCIER", true);
  s = run.screen();
  EXPECT_EQ(s.rows("?Browse").size(), 2u);
  EXPECT_EQ(row_of(s, "ZOUT-LK"), -1);
  s.close();
  run.result();
  EXPECT_EQ(ovlogic::user_flag("FilterArtikelenLeverancier"), 1);
  auto again = price_list("");
  s = again.screen();
  EXPECT_EQ(s.rows("?Browse").size(), 2u);
  s.close();
  again.result();
}

// Plus takes the order quantity, then steps by the packing; minus below the order quantity
// drops the pick; "Order" asks about the request and answers the new document.
TEST_P(SupplierPriceList, PicksBecomeARequest) {
  if (IsSkipped()) return;
  supplier_world();
  auto run = price_list("A");
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?Order"));
  const int kas = row_of(s, "KAS-27N");
  const auto quantity = [&] { return strip(s.rows("?Browse")[static_cast<std::size_t>(kas)][col_quantity]); };
  const struct {
    int column;
    const char* after;
  } clicks[] = {{col_plus, "30"}, {col_plus, "42"}, {col_minus, "30"}, {col_minus, ""}, {col_minus, ""}, {col_plus, "30"}};
  for (const auto& c : clicks) {
    s.click_cell("?Browse", kas, c.column);
    s = run.screen();
    EXPECT_EQ(quantity(), c.after);
  }
  s.edit_cell("?Browse", row_of(s, "VOER-RS"), col_quantity, "5");
  s = run.screen();
  s.press("?Order");
  s = run.screen();
  EXPECT_EQ(s.message().text, "Weet u zeker dat u deze selectie aan de aanvraag wilt toevoegen?");
  s.answer(MessageAnswer::Yes);
  const int id = run.result();
  ASSERT_NE(id, 0);
  const rt::OpenGuard documents({Access::INKOOPORDER});
  IKO.clear();
  IKO.ID = id;
  ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), rt::data::Status::Ok);
  EXPECT_EQ(IKO.STATUS.value(), 0);
  EXPECT_EQ(IKO.RELATIE.value(), prijslijst_leverancier);
}

// The placement's options: the filters' entries follow their boxes, the layout shows its own
// period fields, and a customer is refused as supplier and cleared.
TEST_P(SupplierPriceList, ThePlacementOptionsRefuseACustomerAsSupplier) {
  if (IsSkipped()) return;
  supplier_world();
  auto run = driver_->start("PresetInkooporderPlacement", [] {
    PresetInkooporderPlacement();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?LOC:Relatie"));
  EXPECT_FALSE(s.hidden("?LOC:Van"));
  EXPECT_TRUE(s.hidden("?LOC:TOTJAAR"));
  s.choose("?LOC:INDELING", "Jaar");
  s = run.screen();
  EXPECT_TRUE(s.hidden("?LOC:Van"));
  EXPECT_FALSE(s.hidden("?LOC:TOTJAAR"));
  s.check("?LOC:RELATIEFILTER", true);
  s = run.screen();
  ASSERT_TRUE(s.enabled("?LOC:Relatie"));
  s.type("?LOC:Relatie", "100");
  s = run.screen();
  EXPECT_EQ(s.message().title, "Foutieve invoer");
  EXPECT_EQ(s.message().text, "U heeft een ongeldige leverancier opgegeven.");
  s.answer(MessageAnswer::Ok);
  s = run.screen();
  EXPECT_EQ(strip(s.text("?LOC:Relatie")), "");
  s.type("?LOC:Relatie", "500");
  s = run.screen();
  EXPECT_EQ(strip(s.text("?REL:Naam")), "Agrifirm Inkoop");
  s.close();
  run.result();
}

INSTANTIATE_TEST_SUITE_P(Drivers, SupplierPriceList, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

using SupplierShots = SupplierWorld<ovcodes::testing::ScreensOn<TradeTest>>;

TEST_F(SupplierShots, TheSupplierPriceListWithItsPanelAndThePlacementOptions) {
  supplier_world();
  auto run = driver_->start("BrowsePrijslijstInkoop", [] {
    GLOBALREQUEST = 0;
    return static_cast<int>(BrowsePrijslijstInkoop("", "500", "I"));
  });
  Screen s = run.screen();
  s.select_row("?Browse", 0);
  s.click_cell("?Browse", 0, col_plus);
  s = run.screen();
  s.select_row("?Browse", 0);
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_prijslijst_inkoop.png"));
  s.close();
  run.result();

  auto options = driver_->start("PresetInkooporderPlacement", [] {
    PresetInkooporderPlacement();
    return 0;
  });
  Screen o = options.screen();
  EXPECT_EQ(o.caption(), "Exporteren inkoop artikelen");
  settle();
  EXPECT_TRUE(app_->save_screenshot(o.ref().id(), "ovtrade_inkoop_placement.png"));
  o.close();
  options.result();
}

}  // namespace
}  // namespace ovtrade::testing
