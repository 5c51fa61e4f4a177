// The open sales lines of one article as a person meets them through the headless driver: which
// lines each filter lists (quotes, closed orders, packing slips, the user's own region), the
// quantity still to deliver, the delivery date and the blocked order's cross; the article lookup
// before the list and on the code; the order form behind the buttons, right 251 and the form's
// hand-over to processing.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovtrade/orders/order_lines_per_article.h"
#include "ovtrade/orders/tests/list_test_support.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/data/driver.h"
#include "tests/program.h"

namespace ovtrade::orders::testing::per_article {
namespace {

using rt::ui::testing::Screen;
using Numbers = std::vector<std::string>;
using ovtrade::testing::dec;
using ovtrade::testing::strip;

constexpr int col_quantity = 0, col_order = 1, col_delivery = 3, col_name = 5;
constexpr std::int32_t jansen = 1001, pietersen = 1002;

struct Order {
  std::int32_t number;
  std::uint8_t status;
  std::int32_t customer = jansen;
  const char* region = "AB";
  int closed = 0, blocked = 0;
  rt::DateNum delivery = 0;
};

struct Line {
  std::int32_t order;
  const char* article = "KALK";
  const char* ordered = "10";
  const char* delivered_before = "0";
  std::int32_t slip = 0;
  rt::DateNum delivery = 0;
};

class LinesPerArticleTest : public ovtrade::testing::TradeTest, protected CallLog {
protected:

  void SetUp() override {
    TradeTest::SetUp();
    // Not held to his own region unless a test says so.
    GLO::USERBEVOEGDHEID[257] = 1;
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n == "UpdateVerkoopOrder")
        return [this](const std::vector<std::string>&) {
          note("form " + std::to_string(GLOBALREQUEST) + " " + std::to_string(VKO.NUMMER.value()));
          GLOBALREQUEST = 0;
          GLOBALRESPONSE = 1;
          if (process_) GLO::STARTPROCESS = 1;
        };
      if (n == "PresetVerkoopOrder")
        return [this](const std::vector<std::string>& a) { note("PresetVerkoopOrder " + a.at(0)); };
      return {};
    });
  }

  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::USERBEVOEGDHEID[251] = 0;
    GLO::USERBEVOEGDHEID[257] = 0;
    GLO::USER = "JAN";
    TradeTest::TearDown();
  }

  static void world() {
    for (auto [number, name] : {std::pair{jansen, "Jansen"}, std::pair{pietersen, "Pietersen"}})
      put(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = name;
        REL.ZOEKNAAM = rt::upper(name);
      });
    for (auto [code, description] : {std::pair{"KALK", "Kalkammonsalpeter"}, std::pair{"ZAAD", "Graszaad"}})
      put(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.OMSCHRIJVING = description;
      });
  }

  static void orders(std::initializer_list<Order> list) {
    for (const Order& o : list)
      put(Access::VERKOOPORDER, [&] {
        VKO.NUMMER = o.number;
        VKO.STATUS = o.status;
        VKO.RELATIE = o.customer;
        VKO.VALUTA = "EUR";
        VKO.DATUM = rt::today();
        VKO.LEVERDATUM = o.delivery;
        VKO.RAYON = o.region;
        VKO.SLUITEN = o.closed;
        VKO.BLOKKADE = o.blocked;
      });
  }

  static void lines(std::initializer_list<Line> list) {
    int n = 0;
    for (const Line& l : list)
      put(Access::REGEL, [&] {
        REG.VERKOOPORDER = l.order;
        REG.VERKOOPORDERREGEL = dec(std::to_string(++n).c_str());
        REG.ARTIKEL = l.article;
        REG.BESTELD = dec(l.ordered);
        REG.REEDSGELEVERD = dec(l.delivered_before);
        REG.VERKOOPPAKBON = l.slip;
        REG.LEVERDATUM = l.delivery;
      });
  }

  // Orders 1 and 2 (Pietersen, region CD) open, 3 a quote, 4 a closed quote, 5 a closed
  // backorder, 6 done, 7 blocked (1) and 8 blocked otherwise; order 1 has a line on a packing
  // slip and a line of another article.
  static void seed() {
    world();
    orders({{.number = 1, .status = 4, .delivery = day(20)}, {.number = 2, .status = 4, .customer = pietersen, .region = "CD"},
            {.number = 3, .status = 0}, {.number = 4, .status = 0, .closed = 1}, {.number = 5, .status = 5, .closed = 1},
            {.number = 6, .status = 9}, {.number = 7, .status = 4, .blocked = 1, .delivery = day(20)},
            {.number = 8, .status = 2, .blocked = 2}});
    lines({{.order = 1, .ordered = "10", .delivered_before = "4"}, {.order = 1, .slip = 12}, {.order = 1, .article = "ZAAD"},
           {.order = 2, .ordered = "2,5"}, {.order = 3}, {.order = 4}, {.order = 5}, {.order = 6},
           {.order = 7, .delivery = day(25)}, {.order = 8}});
  }

  static rt::DateNum day(int d) { return rt::make_date(2026, 12, d); }

  rt::ui::testing::Run<int> list(std::string article, int request = 0) {
    return driver_->start("BrowseVerkoopOrderArtikelen", [article, request] {
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      BrowseVerkoopOrderArtikelen(article);
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  static Numbers orders_of(const Screen& s) {
    Numbers out;
    for (const auto& r : s.rows("?Browse")) out.push_back(strip(r[col_order]));
    return out;
  }


  // Each filter, and a row's cells, on the store the test runs on.
  void filters() {
    seed();
    struct Case {
      bool quotes, own;
      Numbers rows;
    };
    // A closed order of status 2 to 5 stays without the quotes and goes with them; a quote only
    // with them; a line on a packing slip, of another article or of a done order never.
    for (const Case& c : {Case{false, false, {"1", "2", "5", "7", "8"}}, Case{true, false, {"1", "2", "3", "7", "8"}},
                          Case{false, true, {"1", "5", "7", "8"}}, Case{true, true, {"1", "3", "7", "8"}}}) {
      SCOPED_TRACE(std::string(c.quotes ? "with" : "without") + " quotes" + (c.own ? ", own region" : ""));
      GLO::USERBEVOEGDHEID[257] = c.own ? 0 : 1;
      GLO::USER = "ABJAN";
      auto run = list("KALK");
      Screen s = run.screen();
      if (c.quotes) s.check("?LOC:Offertes", true);
      EXPECT_EQ(orders_of(s), c.rows);
      s.close();
      run.result();
    }
    GLO::USERBEVOEGDHEID[257] = 1;

    auto run = list("KALK");
    Screen s = run.screen();
    EXPECT_EQ(strip(s.text("?ART:Omschrijving")), "Kalkammonsalpeter");
    const rt::ui::ListData l = s.list("?Browse");
    ASSERT_EQ(l.rows.size(), 5u);
    // Ordered 10, 4 delivered before: 6 still, whatever is to be delivered now.
    EXPECT_EQ(strip(l.rows[0].cells[col_quantity].text), "6");
    EXPECT_EQ(strip(l.rows[1].cells[col_quantity].text), "2,5");
    // The line's own delivery date before the order's; neither: none.
    EXPECT_EQ(strip(l.rows[0].cells[col_delivery].text), rt::format_date("@d6-", day(20)));
    EXPECT_EQ(strip(l.rows[1].cells[col_delivery].text), "");
    EXPECT_EQ(strip(l.rows[3].cells[col_delivery].text), rt::format_date("@d6-", day(25)));
    // The cross of a blocked order, its tooltip only for a block of 1; names through the order.
    EXPECT_EQ(l.rows[0].cells[col_order].icon, 0);
    ASSERT_GT(l.rows[3].cells[col_order].icon, 0);
    EXPECT_EQ(l.icons.at(static_cast<std::size_t>(l.rows[3].cells[col_order].icon - 1)), "~Icons\\cross.ico");
    EXPECT_EQ(l.rows[3].cells[col_order].tooltip, "Geblokkeerd");
    EXPECT_GT(l.rows[4].cells[col_order].icon, 0);
    EXPECT_EQ(l.rows[4].cells[col_order].tooltip, "");
    EXPECT_EQ(strip(l.rows[1].cells[col_name].text), "Pietersen");
    EXPECT_EQ(l.rows[1].cells[col_order].colours.background, 16247003);
    // The order column sorts both ways; a name reached through the order does not sort.
    s.header_click("?Browse", col_order);
    s.header_click("?Browse", col_order);
    EXPECT_EQ(orders_of(s), (Numbers{"8", "7", "5", "2", "1"}));
    s.header_click("?Browse", col_order);
    s.header_click("?Browse", col_name);
    EXPECT_EQ(orders_of(s), (Numbers{"1", "2", "5", "7", "8"}));
    s.close();
    run.result();
    ovtest::program_settings().remove("BrowseVerkoopOrderArtikelen", "SortHeader_1");
  }

  bool process_ = false;
};

TEST_F(LinesPerArticleTest, EachFilterListsTheArticlesOpenLines) { filters(); }

TEST_F(LinesPerArticleTest, EachFilterListsTheArticlesOpenLinesOnTheDataServer) {
  if (!use_data_server()) return;
  filters();
}

// Without an article the lookup comes first: cancelled, nothing opens. A code that is no article
// opens the lookup again; its cancel keeps the list, its choice shows that article's lines.
TEST_F(LinesPerArticleTest, TheArticleLookupComesFirstAndFollowsTheCode) {
  seed();
  auto run = list("");
  Screen lookup = run.screen();
  EXPECT_EQ(lookup.procedure(), "SelectArtikel");
  lookup.close();
  EXPECT_EQ(run.result(), 2);

  run = list("");
  lookup = run.screen();
  lookup.select_row("?Browse", 0);  // KALK
  lookup.press("?Selecteren");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Verkooporders per artikel");
  EXPECT_EQ(strip(s.value("?LOC:Artikel")), "KALK");
  EXPECT_EQ(orders_of(s), (Numbers{"1", "2", "5", "7", "8"}));

  s.type("?LOC:Artikel", "ONBEKEND");
  lookup = run.screen();
  EXPECT_EQ(lookup.procedure(), "SelectArtikel");
  lookup.close();
  s = run.screen();
  EXPECT_EQ(s.focus(), "?LOC:Artikel");
  EXPECT_EQ(orders_of(s), (Numbers{"1", "2", "5", "7", "8"}));

  s.type("?LOC:Artikel", "GEEN");
  lookup = run.screen();
  lookup.select_row("?Browse", 1);  // ZAAD
  lookup.press("?Selecteren");
  s = run.screen();
  EXPECT_EQ(strip(s.value("?LOC:Artikel")), "ZAAD");
  EXPECT_EQ(strip(s.text("?ART:Omschrijving")), "Graszaad");
  EXPECT_EQ(orders_of(s), (Numbers{"1"}));

  // F9: the lookup from the article shown.
  s.key(rt::ui::plain(rt::ui::KeyCode::F9));
  lookup = run.screen();
  lookup.select_row("?Browse", 0);
  lookup.press("?Selecteren");
  s = run.screen();
  EXPECT_EQ(strip(s.value("?LOC:Artikel")), "KALK");
  EXPECT_EQ(orders_of(s).size(), 5u);
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
}

// "Raadplegen" and "Wijzigen" open the row's order with their request; the form asking for
// processing gets the processing window. Without right 251 only viewing; nothing is added or
// removed here.
TEST_F(LinesPerArticleTest, TheButtonsOpenTheOrderAndRight251LeavesOnlyViewing) {
  seed();
  auto run = list("KALK");
  Screen s = run.screen();
  EXPECT_TRUE(s.hidden("?Toevoegen"));
  EXPECT_TRUE(s.hidden("?Verwijderen"));
  s.select_row("?Browse", 1);
  s.press("?Raadplegen");
  s.select_row("?Browse", 0);
  ASSERT_TRUE(s.enabled("?Wijzigen"));
  process_ = true;
  s.press("?Wijzigen");
  s = run.screen();
  s.close();
  run.result();
  EXPECT_EQ(calls(), (std::vector<std::string>{"form 6 2", "form 2 1", "PresetVerkoopOrder 1"}));

  process_ = false;
  GLO::USERBEVOEGDHEID[251] = 1;
  run = list("KALK");
  s = run.screen();
  s.select_row("?Browse", 0);
  EXPECT_FALSE(s.enabled("?Wijzigen"));
  EXPECT_TRUE(s.enabled("?Raadplegen"));
  s.key("?Browse", rt::ui::ctrl(rt::ui::KeyCode::Enter));
  s.press("?Raadplegen");
  s.close();
  run.result();
  EXPECT_EQ(calls(), (std::vector<std::string>{"form 6 1"}));
}

}  // namespace
}  // namespace ovtrade::orders::testing::per_article
