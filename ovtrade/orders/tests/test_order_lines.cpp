// The rules under the sales order form's line grid, on both stores: the totals over the lines
// the grid shows, and the writes over several lines (in and out of backorder, room for a line,
// a scanned line), each all of it or nothing when the store refuses a write.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/sync_tables.h"
#include "ovtrade/orders/order_lines.h"
#include "ovtrade/orders/tests/processing_world.h"

namespace ovtrade::orders::testing {
namespace {

class OrderLines : public Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped() || copied()) return;
    for (const auto& [code, percentage] : {std::pair{1, "21"}, std::pair{2, "9"}, std::pair{3, "0"}}) {
      BTW.clear();
      BTW.CODE = code;
      BTW.SOORT = "V";
      BTW.PERCENTAGE = dec(percentage);
      seed(*Access::BTWCODE);
    }
    ASSERT_EQ(Access::VERZENDWIJZE->open(), rt::Severity::Benign);
    VZW.clear();
    VZW.NUMMER = plain_post;
    ASSERT_EQ(Access::VERZENDWIJZE->try_fetch(VZW.NummerKey), Status::Ok);
    VZW.BTWCODE = 1;
    ASSERT_EQ(Access::VERZENDWIJZE->try_update(), Status::Ok);
    Access::VERZENDWIJZE->close();
  }

  // A line of `amount` under VAT code `code`, written as the line form writes it.
  static void line(std::int32_t order, const char* number, const char* amount, int code, const char* article = bolts,
                   const char* ordered = "10", const char* delivered = "10", const char* back_order = "0",
                   std::int32_t slip = 0) {
    REG.clear();
    REG.VERKOOPORDER = order;
    REG.VERKOOPORDERREGEL = dec(number);
    REG.ARTIKEL = article;
    REG.MAGAZIJN = std::string(article) == service ? 0 : 1;
    REG.BESTELD = dec(ordered);
    REG.GELEVERD = dec(delivered);
    REG.BACKORDER = dec(back_order);
    REG.BEDRAG = dec(amount);
    REG.BTWCODE = code;
    REG.VERKOOPPAKBON = slip;
    if (slip != 0) REG.VERKOOPPAKBONREGEL = dec(number);
    ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
  }

  static void header(std::int32_t number, std::uint8_t status, std::int16_t discount, std::uint8_t post,
                     bool production = false) {
    order({.number = number, .status = status, .discount = discount, .post = post, .production = production,
           .lines = {}});
    read(number);
  }

  static void read(std::int32_t number) {
    VKO.clear();
    VKO.NUMMER = number;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
  }

  static std::string money(const rt::Decimal& d) { return d.round(2).to_string(); }

  // Each write refused at each of its store writes leaves every table as it was; then it runs.
  template <typename World, typename Write>
  void all_or_nothing(World world, Write write) {
    world();
    const std::string before = tables_text();
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing);
    failing->fail_at(1 << 20);
    ASSERT_TRUE(write().written);
    const int writes = failing->writes();
    use_store(store_);
    ASSERT_GE(writes, 2);
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(at);
      start_again();
      world();
      failing = std::make_shared<rt::data::testing::FailingStore>(store_);
      use_store(failing);
      failing->fail_at(at);
      const LinesWritten w = write();
      use_store(store_);
      EXPECT_FALSE(w.written);
      EXPECT_FALSE(w.refused.empty());
      EXPECT_EQ(tables_text(), before);
    }
    start_again();
    world();
  }
};

// The shipping method costs 12.50 under code 1 (21 %) up to its limit.
TEST_P(OrderLines, TheTotalsAreTheDocumentsOwnFigures) {
  if (IsSkipped()) return;
  const struct {
    const char* what;
    std::uint8_t status;
    std::int16_t discount;
    std::uint8_t post;
    std::vector<std::pair<const char*, int>> lines;  // amount, VAT code
    const char* subtotal;
    const char* discounted;
    const char* shipping;
    const char* excl;
    const char* vat;
    const char* incl;
  } cases[] = {
      // One code, the costs under it: 21 % of the whole, rounded once.
      {"one code", 4, 0, plain_post, {{"10.01", 1}, {"10.01", 1}}, "20.02", "0.00", "12.50", "32.52", "6.83", "39.35"},
      {"two codes", 4, 0, plain_post, {{"100.00", 1}, {"50.00", 2}}, "150.00", "0.00", "12.50", "162.50", "28.13",
       "190.63"},
      // A line without VAT keeps the one code of the others.
      {"code 0", 4, 0, plain_post, {{"100.00", 1}, {"40.00", 0}}, "140.00", "0.00", "12.50", "152.50", "23.63",
       "176.13"},
      {"backorder", 5, 0, plain_post, {{"100.00", 1}}, "100.00", "0.00", "0.00", "100.00", "21.00", "121.00"},
      {"discount", 4, 10, 0, {{"100.00", 1}}, "100.00", "10.00", "0.00", "90.00", "18.90", "108.90"},
  };
  std::int32_t number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    header(++number, c.status, c.discount, c.post);
    int at = 0;
    for (const auto& [amount, code] : c.lines) line(number, std::to_string(++at).c_str(), amount, code, service);
    read(number);
    const OrderTotals t = order_totals(false);
    EXPECT_EQ(t.refused, "");
    EXPECT_EQ(money(t.subtotal), c.subtotal);
    EXPECT_EQ(money(t.discount), c.discounted);
    EXPECT_EQ(money(t.shipping), c.shipping);
    EXPECT_EQ(money(t.total_excl), c.excl);
    EXPECT_EQ(money(t.vat), c.vat);
    EXPECT_EQ(money(t.total_incl), c.incl);
  }
}

// Lines on a packing slip count only with the whole order; weight and volume follow what is
// still to come and what this delivery takes; cost and margin from the warehouse price (2.50).
TEST_P(OrderLines, TheTotalsFollowTheViewWeightAndMargin) {
  if (IsSkipped()) return;
  ART.CODE = bolts;
  ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
  ART.GEWICHT = dec("0.5");
  ART.VOLUME = dec("0.01");
  ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
  Access::ARTIKEL->close();
  header(1, 4, 0, 0);
  line(1, "1", "40.00", 1, bolts, "10", "4", "6");
  line(1, "2", "20.00", 1, bolts, "5", "5", "0", 77);
  read(1);
  OrderTotals t = order_totals(false);
  EXPECT_EQ(money(t.subtotal), "40.00");
  EXPECT_EQ(t.weight.normalized().to_string(), "5");
  EXPECT_EQ(t.delivery_weight.normalized().to_string(), "2");
  EXPECT_EQ(t.volume.normalized().to_string(), "0.1");
  EXPECT_EQ(money(t.cost), "25.00");
  EXPECT_EQ(money(t.margin), "15.00");
  EXPECT_EQ(t.margin_percent.normalized().to_string(), "37.5");
  EXPECT_EQ(t.back_orders.normalized().to_string(), "6");
  t = order_totals(true);
  EXPECT_EQ(money(t.subtotal), "60.00");
  EXPECT_EQ(t.weight.normalized().to_string(), "7.5");
}

// The produced line's cost against the material's: a tick when they balance, else a cross.
TEST_P(OrderLines, AProductionOrderBalancesDebitAndCredit) {
  if (IsSkipped()) return;
  const struct {
    const char* material;
    const char* credit;
    const char* difference;
  } cases[] = {{"-20", "50.00", "0.00"}, {"-16", "40.00", "10.00"}};
  std::int32_t number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.material);
    header(++number, 4, 0, 0, true);
    line(number, "1", "0", 1, bolts, "20", "20");
    line(number, "2", "0", 1, bolts, c.material, c.material);
    read(number);
    const OrderTotals t = order_totals(false);
    EXPECT_EQ(money(t.debit), "50.00");
    EXPECT_EQ(money(t.credit), c.credit);
    EXPECT_EQ(money(t.difference), c.difference);
  }
}

// Stock 12 of bolts. "In backorder" keeps every open line's delivery back, the lines on a slip
// untouched (also one whose rest is in backorder); "Uit backorder" delivers it again, under 'S' only what the user allows for a line
// the free stock cannot cover, under 'B' none of those, under 'G' all without a question.
TEST_P(OrderLines, InAndOutOfBackorderUnderEachStockControl) {
  if (IsSkipped()) return;
  const auto world = [] {
    stock(bolts, "12");
    header(1, 4, 0, 0);
    line(1, "1", "40", 1, bolts, "10", "10");
    line(1, "2", "20", 1, bolts, "8", "5", "3");
    line(1, "3", "20", 1, service, "2", "2");
    line(1, "4", "20", 1, bolts, "4", "4", "0", 77);
    // Delivered in part on slip 77: its rest is a line of its own, so this one stays as the slip has it.
    line(1, "5", "20", 1, service, "6", "4", "2", 77);
    ASSERT_TRUE(ovlogic::refresh_stock_claims(bolts, 1));
    read(1);
  };
  all_or_nothing(world, [] { return ovlogic::sales_lines_to_backorder(1); });
  ASSERT_TRUE(ovlogic::sales_lines_to_backorder(1).written);
  EXPECT_EQ(lines(1), (std::vector<std::string>{"1:10/10/0", "2:8/8/0", "3:2/2/0", "4:4/0/4", "5:6/2/4"}));
  EXPECT_EQ(sold(bolts), "18/18");

  const struct {
    const char* control;
    bool yes;
    std::vector<std::string> asked;
    std::vector<std::string> lines;
  } cases[] = {
      {"G", false, {}, {"1:10/0/10", "2:8/0/8", "3:2/0/2", "4:4/0/4", "5:6/2/4"}},
      // 12 in stock against 18 claimed: both bolt lines are short.
      {"S", true,
       {"Er is onvoldoende voorraad, wilt u regel 1 uit backorder halen?",
        "Er is onvoldoende voorraad, wilt u regel 2 uit backorder halen?"},
       {"1:10/0/10", "2:8/0/8", "3:2/0/2", "4:4/0/4", "5:6/2/4"}},
      {"S", false,
       {"Er is onvoldoende voorraad, wilt u regel 1 uit backorder halen?",
        "Er is onvoldoende voorraad, wilt u regel 2 uit backorder halen?"},
       {"1:10/10/0", "2:8/8/0", "3:2/0/2", "4:4/0/4", "5:6/2/4"}},
      {"B", false,
       {"Regel 1 kan niet uit backorder worden gehaald.", "Regel 2 kan niet uit backorder worden gehaald."},
       {"1:10/10/0", "2:8/8/0", "3:2/0/2", "4:4/0/4", "5:6/2/4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + (c.yes ? " yes" : " no"));
    start_again();
    world();
    ASSERT_TRUE(ovlogic::sales_lines_to_backorder(1).written);
    GLO::VOORRAADCONTROLE = c.control;
    std::vector<std::string> asked;
    const LinesWritten w = ovlogic::sales_lines_from_backorder(1, [&](const rt::Message& m) {
      asked.push_back(m.text);
      return c.yes;
    });
    EXPECT_TRUE(w.written);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(lines(1), c.lines);
  }
  start_again();
  GLO::VOORRAADCONTROLE = "G";
  all_or_nothing([&] { world(); ASSERT_TRUE(ovlogic::sales_lines_to_backorder(1).written); },
                 [] { return ovlogic::sales_lines_from_backorder(1, [](const rt::Message&) { return true; }); });
  GLO::VOORRAADCONTROLE = "";
}

// Shift+Ins on line 3 of 1..5 (with a sub-line under 3 and 5): 5 becomes 6, 4 becomes 5, the
// serial numbers move with their lines; with a line at 999 nothing moves.
TEST_P(OrderLines, RoomForALineMovesTheLinesAfterItWithTheirSerialNumbers) {
  if (IsSkipped()) return;
  const auto world = [] {
    header(1, 4, 0, 0);
    for (const char* n : {"1", "2", "3", "3.01", "4", "5", "5.01"}) line(1, n, "10", 1, service, "1", "1", "0", n == std::string("4") ? 77 : 0);
    for (const auto& [serial, at] : {std::pair{"SN-4", "4"}, std::pair{"SN-5", "5.01"}, std::pair{"SN-3", "3"}}) {
      SER.clear();
      SER.NUMMER = serial;
      SER.VERKOOPORDER = 1;
      SER.VERKOOPREGEL = dec(at);
      seed(*Access::SERIENUMMER);
    }
    read(1);
  };
  all_or_nothing(world, [] { return ovlogic::make_room_in_sales_order(1, dec("3")); });
  ASSERT_TRUE(ovlogic::make_room_in_sales_order(1, dec("3")).written);
  EXPECT_EQ(lines(1), (std::vector<std::string>{"1:1/0/1", "2:1/0/1", "3:1/0/1", "3.01:1/0/1", "5:1/0/1",
                                                "6:1/0/1", "6.01:1/0/1"}));
  std::vector<std::string> serials;
  SER.clear();
  Access::SERIENUMMER->set_from(SER.NummerKey);
  while (Access::SERIENUMMER->try_next() == Status::Ok)
    serials.push_back(SER.NUMMER.str().substr(0, 4) + "@" + SER.VERKOOPREGEL.value().normalized().to_string());
  EXPECT_EQ(serials, (std::vector<std::string>{"SN-3@3", "SN-4@5", "SN-5@6.01"}));
  // The last line: nothing after it.
  EXPECT_TRUE(ovlogic::make_room_in_sales_order(1, dec("6")).written);

  header(2, 4, 0, 0);
  line(2, "1", "10", 1, service);
  line(2, "999", "10", 1, service);
  read(2);
  const LinesWritten w = ovlogic::make_room_in_sales_order(2, dec("1"));
  EXPECT_FALSE(w.written);
  EXPECT_EQ(w.refused, "Er is geen ruimte voor een nieuwe regel: de laatste regel heeft al nummer 999.");
  EXPECT_EQ(lines(2), (std::vector<std::string>{"1:10/0/10", "999:10/0/10"}));
}

// An unknown EAN adds nothing; a known one a line of its article at the packing unit, numbered
// above the highest main line, also above the lines on a slip, with its claim.
TEST_P(OrderLines, AScannedEanAddsALineAboveTheHighest) {
  if (IsSkipped()) return;
  const auto world = [] {
    Ovlogic::PUTBASISVAR(1, "Standaardmagazijn", "2");
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    ART.CODE = bolts;
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.EAN = 8712345678906.0;
    ART.EENHEIDVERPAKKING = 6;
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    Access::ARTIKEL->close();
    header(1, 4, 0, 0);
    line(1, "1", "10", 1, service);
    line(1, "4", "10", 1, service, "1", "1", "0", 77);
    line(1, "4.01", "10", 1, service, "1", "1", "0", 77);
    read(1);
  };
  world();
  LinesWritten w = add_scanned_line(8712345678900.0);
  EXPECT_FALSE(w.written);
  EXPECT_EQ(w.refused, "EAN-code (8712345678900) niet gevonden.");
  EXPECT_EQ(lines(1).size(), 3u);
  start_again();
  all_or_nothing(world, [] {
    read(1);
    return add_scanned_line(8712345678906.0);
  });
  read(1);
  w = add_scanned_line(8712345678906.0);
  ASSERT_TRUE(w.written) << w.refused;
  EXPECT_EQ(lines(1).back(), "5:6/0/6");
  REG.VERKOOPORDER = 1;
  REG.VERKOOPORDERREGEL = dec("5");
  ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
  EXPECT_EQ(REG.MAGAZIJN.value(), 2);
  EXPECT_EQ(REG.ARTIKEL.str().substr(0, 4), bolts);
  const std::optional<ovlogic::StockFigures> f = ovlogic::stock_from_index(bolts, 2);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->sold.normalized().to_string(), "6");
}

// The WooCommerce check: the shop's total against the order's, both as amounts with a comma.
TEST_P(OrderLines, AWebOrderWhoseTotalDiffersFromTheShopsIsTold) {
  if (IsSkipped()) return;
  header(1, 2, 0, 0);
  WCI.clear();
  WCI.ID = 77;
  WCI.ORDER = 1;
  WCI.TOTAAL = dec("121");
  seed(*Access::WCIN);
  read(1);
  EXPECT_EQ(ovlogic::web_total_warning(dec("121")), "");
  EXPECT_EQ(ovlogic::web_total_warning(dec("108.9")),
            "Het WooCommerce totaal wijkt af van de huidige orderwaarde.|WooCommerce:      121,00|Ovrim order:      "
            "108,90");
  header(2, 2, 0, 0);
  EXPECT_EQ(ovlogic::web_total_warning(dec("5")), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderLines, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
