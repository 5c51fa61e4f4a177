// The stock information of an article through the headless driver: the figures of each regular
// warehouse with their differences, the location, the call-off contracts' remainder, the buttons
// that follow the selected row and the rights, a non-stock article emptied, and the stock card of
// the article shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/call_off.h"
#include "ovtrade/analysis/stock_info.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing::stock_information {
namespace {

using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

const rt::DateNum jan2 = rt::make_date(2026, 1, 2);

class StockInfo : public OrderWorld<ovcodes::testing::ScreensOn<TradeTest>> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 12);
    // Stand-ins for the windows the buttons open by name.
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n != "BrowseArtikelkaart" && n != "BrowseVerkoopOrderArtikelen" && n != "BrowseInkoopOrderArtikelen") return {};
      return [this, n](const std::vector<std::string>& a) {
        std::string line = n;
        for (const std::string& s : a) line += " " + s;
        const std::scoped_lock lock(mutex_);
        calls_.push_back(line);
        return rt::ui::Result();
      };
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::USERMAP = "";
    OrderWorld::TearDown();
  }

  struct Line {
    std::int32_t sales = 0, purchase = 0;
    const char* article = "KAS";
    std::uint8_t warehouse = 1;
    const char *ordered = "0", *deliver = "0";
    rt::DateNum moved = 0;
  };

  // KAS in warehouse 1: 10 in, 4 sold on an open order, 5 on a purchase order; in warehouse 2:
  // 2 in, 3 sold; warehouse 4 without anything; warehouse 3 is not a regular one. Two contracts
  // on KAS, the active one with 1,500 left. DIENST keeps no stock.
  static void world() {
    for (const auto& [number, name, regular] : {std::tuple{1, "Hoofdmagazijn", 1}, std::tuple{2, "Buitenlocatie", 1},
                                                std::tuple{3, "Consignatie", 0}, std::tuple{4, "Winkel", 1}})
      insert(Access::MAGAZIJN, [&] {
        MAG.NUMMER = number;
        MAG.NAAM = name;
        MAG.REGULIER = regular;
      });
    for (const auto& [code, description, stock] :
         {std::tuple{"KAS", "Kunstmest KAS", 1}, std::tuple{"MAIS", "Zaaimais", 1}, std::tuple{"DIENST", "Advies", 0}})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.OMSCHRIJVING = description;
        ART.VOORRAAD = stock;
      });
    insert(Access::VOORRAAD, [] {
      VRD.ARTIKEL = "KAS";
      VRD.MAGAZIJN = 1;
      VRD.LOCATIE = "A-12";
    });
    insert(Access::VERKOOPORDER, [] {
      VKO.NUMMER = 3;
      VKO.RELATIE = klant;
      VKO.STATUS = 4;
    });
    insert(Access::INKOOPORDER, [] {
      IKO.ID = 11;
      IKO.NUMMER = 11;
      IKO.STATUS = 4;
    });
    int n = 0;
    for (const Line& l : {Line{.deliver = "10", .moved = jan2}, Line{.sales = 3, .ordered = "4", .deliver = "4"},
                          Line{.purchase = 11, .ordered = "5"}, Line{.warehouse = 2, .deliver = "2", .moved = jan2},
                          Line{.sales = 3, .warehouse = 2, .ordered = "3", .deliver = "3"},
                          Line{.article = "MAIS", .deliver = "7", .moved = jan2}})
      insert(Access::REGEL, [&] {
        ++n;
        REG.VERKOOPORDER = l.sales;
        REG.INKOOPID = l.purchase;
        if (l.sales != 0) REG.VERKOOPORDERREGEL = rt::Decimal(n);
        if (l.purchase != 0) REG.INKOOPREGEL = rt::Decimal(n);
        REG.ARTIKEL = l.article;
        REG.MAGAZIJN = l.warehouse;
        REG.BESTELD = dec(l.ordered);
        REG.GELEVERD = dec(l.deliver);
        REG.MAGAZIJNDATUM = l.moved;
      });
    for (const auto& [number, status] : {std::pair{1, 2}, std::pair{2, 1}})
      insert(Access::VERKOOPAFROEPCONTRACT, [&] {
        VAC.NUMMER = number;
        VAC.RELATIE = klant;
        VAC.STATUS = status;
      });
    for (const auto& [id, contract, quantity] : {std::tuple{1, 1, 1500}, std::tuple{2, 2, 300}})
      insert(Access::VERKOOPAFROEPREGEL, [&] {
        VAR.ID = id;
        VAR.CONTACT = contract;
        VAR.POSITIE = 1;
        VAR.ARTIKEL = "KAS";
        VAR.AANTAL = quantity;
      });
  }

  template <class F>
  rt::ui::testing::Run<int> open(F procedure) {
    return driver_->start("BrowseVoorraadInfo", [procedure] {
      procedure();
      return 0;
    });
  }

  // The calls so far, once `count` came (a window started on a thread of its own comes later).
  Texts calls(std::size_t count) {
    for (int i = 0; i < 200; ++i) {
      {
        const std::scoped_lock lock(mutex_);
        if (calls_.size() >= count) return calls_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::scoped_lock lock(mutex_);
    return calls_;
  }

  void figures();

  std::mutex mutex_;
  Texts calls_;
};

void StockInfo::figures() {
  world();
  EXPECT_EQ(Ovlogic::GETRESTANTAFROEPARTIKEL("KAS"), 1500);
  EXPECT_EQ(Ovlogic::GETRESTANTAFROEPARTIKEL("MAIS"), 0);
  auto run = open([] { BrowseVoorraadInfo("KAS"); });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Actuele voorraad informatie");
  EXPECT_EQ(s.text("?ART:Omschrijving"), "Kunstmest KAS");
  EXPECT_EQ(s.text("?LOC:AfroepRestant"), "Restant afroepcontract 1.500");
  std::vector<Texts> rows;
  for (const auto& r : s.rows("?Browse")) {
    Texts t;
    for (const std::string& cell : r) t.push_back(strip(cell));
    rows.push_back(t);
  }
  // Available is stock less sold, economic adds what is on order; the location where it has one.
  EXPECT_EQ(rows, (std::vector<Texts>{{"1", "Hoofdmagazijn", "10", "4", "6", "5", "11", "A-12"},
                                      {"2", "Buitenlocatie", "2", "3", "-1", "", "-1", ""},
                                      {"4", "Winkel", "", "", "", "", "", ""}}));
  // The buttons follow the selected row.
  const struct {
    int row;
    bool sales, purchases;
  } rows_buttons[] = {{0, true, true}, {1, true, false}, {2, false, false}};
  for (const auto& c : rows_buttons) {
    SCOPED_TRACE(c.row);
    s.select_row("?Browse", c.row);
    s = run.screen();
    EXPECT_EQ(s.enabled("?Button:Verkopen"), c.sales);
    EXPECT_EQ(s.enabled("?Button:Inkopen"), c.purchases);
  }
  s.select_row("?Browse", 0);
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_voorraad_informatie.png"));
  // The article's open sales and purchase lines, each on a thread of its own.
  s.press("?Button:Verkopen");
  s = run.screen();
  s.press("?Button:Inkopen");
  s = run.screen();
  Texts started = calls(2);
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (Texts{"BrowseInkoopOrderArtikelen KAS", "BrowseVerkoopOrderArtikelen KAS"}));
  {
    const std::scoped_lock lock(mutex_);
    calls_.clear();
  }
  // Another article shown, then its card in the selected warehouse.
  s.type("?LOC:Artikel", "MAIS");
  s = run.screen();
  EXPECT_EQ(s.text("?ART:Omschrijving"), "Zaaimais");
  EXPECT_EQ(s.text("?LOC:AfroepRestant"), "");
  EXPECT_EQ(strip(s.rows("?Browse").at(0).at(2)), "7");
  s.select_row("?Browse", 0);
  s = run.screen();
  EXPECT_TRUE(s.enabled("?Button:Artikelkaart"));
  s.press("?Button:Artikelkaart");
  s = run.screen();
  EXPECT_EQ(calls(1), (Texts{"BrowseArtikelkaart MAIS 1"}));
  // A code of an article that keeps no stock: emptied, the focus on the code.
  s = run.screen();
  s.type("?LOC:Artikel", "DIENST");
  s = run.screen();
  EXPECT_EQ(s.value("?LOC:Artikel"), "");
  EXPECT_EQ(s.text("?ART:Omschrijving"), "");
  EXPECT_EQ(s.focus(), "?LOC:Artikel");
  s.close();
  run.result();
}

TEST_F(StockInfo, EachRegularWarehouseShowsItsFiguresAndTheButtonsFollowTheRow) { figures(); }

TEST_F(StockInfo, TheFiguresAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  figures();
}

// Without right 301 "Inkopen" is never enabled, with 250 "Verkopen" still follows the row.
TEST_F(StockInfo, TheRightsHoldTheSalesAndPurchaseButtons) {
  world();
  const struct {
    int refused;
    bool sales, purchases;
  } cases[] = {{301, true, false}, {250, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    refuse(c.refused);
    auto run = open([] { BrowseVoorraadInfo("KAS"); });
    Screen s = run.screen();
    s.select_row("?Browse", 0);
    s = run.screen();
    EXPECT_EQ(s.enabled("?Button:Verkopen"), c.sales);
    EXPECT_EQ(s.enabled("?Button:Inkopen"), c.purchases);
    s.close();
    run.result();
    GLO::USERBEVOEGDHEID[c.refused] = 0;
  }
}

TEST_F(StockInfo, ANonStockArticleIsEmptiedAtOpening) {
  world();
  auto run = open([] { BrowseVoorraadInfo("DIENST"); });
  Screen s = run.screen();
  EXPECT_EQ(s.value("?LOC:Artikel"), "");
  EXPECT_EQ(s.rows("?Browse").size(), 3u);
  s.close();
  run.result();
}

}  // namespace
}  // namespace ovtrade::testing::stock_information
