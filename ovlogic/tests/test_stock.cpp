// The stock rule on a small set of documents, one line for each case the rule tells apart; the
// index moved by a line in the caller's buffer whatever sign the caller passes; the claims
// recomputed from the stored lines whatever the callers pass; free and deliverable stock; the
// byte record.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/stock.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/date.h"
#include "runtime/data/transaction.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

const std::string fertiliser = "KUNSTMEST";

struct Line {
  std::int32_t sales = 0, purchase = 0, repair = 0;  // the document the line belongs to (none: a mutation)
  int number = 0;
  std::string article = fertiliser;
  std::uint8_t warehouse = 1;
  const char* ordered = "0";
  const char* deliver = "0";
  const char* delivered_before = "0";
  const char* back_order = "0";
  rt::DateNum moved = 0;
  std::int32_t packing_slip = 0, invoice = 0;
};

void put_line_in_buffer(const Line& l) {
  REG.clear();
  REG.VERKOOPORDER = l.sales;
  REG.INKOOPID = l.purchase;
  REG.REPARATIE = l.repair;
  if (l.sales != 0) REG.VERKOOPORDERREGEL = l.number;
  if (l.purchase != 0) REG.INKOOPREGEL = l.number;
  if (l.repair != 0) REG.REPARATIEREGEL = l.number;
  REG.ARTIKEL = l.article;
  REG.MAGAZIJN = l.warehouse;
  REG.BESTELD = dec(l.ordered);
  REG.GELEVERD = dec(l.deliver);
  REG.REEDSGELEVERD = dec(l.delivered_before);
  REG.BACKORDER = dec(l.back_order);
  REG.MAGAZIJNDATUM = l.moved;
  REG.VERKOOPPAKBON = l.packing_slip;
  REG.VERKOOPFACTUUR = l.invoice;
}

void add_line(const Line& l) {
  put_line_in_buffer(l);
  ASSERT_EQ(Access::REGEL->try_insert(), rt::data::Status::Ok);
}

rt::DateNum day(int month, int d) { return rt::make_date(2026, month, d); }

using Stock = TradeTest;

TEST_P(Stock, EachLineCountsAsTheRuleSaysPerWarehouseAtADateAndInTheIndex) {
  if (IsSkipped()) return;
  sales_order(1, 0);  // quote
  sales_order(2, 2);  // awaiting approval
  sales_order(3, 4);  // order
  sales_order(4, 5);  // back order
  sales_order(5, 9);  // history
  purchase_order(10, 2);
  purchase_order(11, 4);
  repair(20, 1);
  repair(21, 2);
  repair(22, 3);
  order_ratio(fertiliser, 6);
  const Line lines[] = {
      {.deliver = "20", .moved = day(1, 1)},                                // mutation in: +20
      {.deliver = "-3", .moved = day(3, 1)},                                // mutation out: -3
      {.purchase = 11, .number = 1, .ordered = "12", .deliver = "12", .moved = day(2, 5)},  // received, stock units: +12
      {.purchase = 11, .number = 2, .ordered = "2"},                        // on order: 2 x ratio 6
      {.purchase = 10, .number = 1, .ordered = "5"},                        // not placed: nothing
      {.sales = 3, .number = 1, .ordered = "10", .deliver = "6", .back_order = "4"},  // sold 10, back order 4
      {.sales = 3, .number = 2, .ordered = "5", .deliver = "8", .delivered_before = "2"},  // delivery above the rest: 8
      {.sales = 3, .number = 3, .ordered = "4", .deliver = "4", .moved = day(3, 10), .packing_slip = 70},  // -4
      {.sales = 3, .number = 4, .ordered = "-2", .deliver = "-2", .moved = day(3, 11), .packing_slip = 71},  // return: +2
      {.sales = 4, .number = 1, .ordered = "3", .delivered_before = "1", .back_order = "2"},  // sold 2, back order 2
      {.sales = 1, .number = 1, .ordered = "7", .deliver = "7"},            // quote: nothing
      {.sales = 2, .number = 1, .ordered = "9", .deliver = "9"},            // awaiting approval: nothing
      {.sales = 5, .number = 1, .ordered = "1", .deliver = "1"},            // history: nothing
      {.repair = 20, .number = 1, .deliver = "5"},                          // repair not started: nothing
      {.repair = 21, .number = 1, .deliver = "1"},                          // sold 1
      {.repair = 22, .number = 1, .deliver = "2", .moved = day(3, 12), .invoice = 900},  // invoiced: -2
      {.sales = 3, .number = 5, .warehouse = 2, .ordered = "1", .deliver = "1"},  // the other warehouse: sold 1
      {.warehouse = 2, .deliver = "7", .moved = day(1, 2)},                 // the other warehouse: +7
      {.sales = 3, .number = 6, .warehouse = 0, .ordered = "100", .deliver = "100"},  // no stock kept: nothing
      {.warehouse = 0, .deliver = "50", .moved = day(1, 3)},                // no stock kept: nothing
      {.article = "ZAAIZAAD", .deliver = "9", .moved = day(1, 4)},          // another article
  };
  for (const Line& l : lines) add_line(l);

  struct Case {
    const char* what;
    std::uint8_t warehouse;
    rt::DateNum date;
    std::uint8_t mode;
    const char* expected;
  };
  const Case cases[] = {
      {"main warehouse", 1, 0, 0, "25.00/21.00/12.00/6.00"},
      {"other warehouse", 2, 0, 0, "7.00/1.00/0.00/0.00"},
      {"every warehouse", 0, 0, 0, "32.00/22.00/12.00/6.00"},
      {"technical only", 1, 0, 1, "25.00/0.00/0.00/0.00"},
      {"moved on or before 1 March", 1, day(3, 1), 0, "29.00/21.00/12.00/6.00"},
      {"every warehouse on 2 January", 0, day(1, 2), 1, "27.00/0.00/0.00/0.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(figures_text(GETVOORRAADNEW(c.warehouse, fertiliser, c.date, c.mode)), c.expected) << c.what;
  EXPECT_EQ(figures_text(GETVOORRAADNEW(1, "", 0, 0)), "0.00/0.00/0.00/0.00");
  // The plain summation the other tests hold the index against agrees with the hand count.
  EXPECT_EQ(figures_text(sums_over_lines()[{fertiliser, 1}]), "25.00/21.00/12.00/6.00");

  // Nothing is written without the real-time switch; with it every warehouse's row is.
  EXPECT_TRUE(index_rows().empty());
  GETVOORRAADNEW(0, fertiliser, 0, 0, 1);
  const StockSums rows = index_rows();
  EXPECT_EQ(figures_text(rows.at({fertiliser, 1})), "25.00/21.00/12.00/6.00");
  EXPECT_EQ(figures_text(rows.at({fertiliser, 2})), "7.00/1.00/0.00/0.00");
  EXPECT_EQ(figures_text(GETVOORRAADINDEXNEW(fertiliser, 0, 0)), "32.00/22.00/12.00/6.00");
  EXPECT_EQ(figures_text(GETVOORRAADINDEXNEW(fertiliser, 0, 1)), "25.00/21.00/12.00/6.00");  // warehouse 2 is not regular
  EXPECT_EQ(figures_text(GETVOORRAADINDEXNEW(fertiliser, 2, 0)), "7.00/1.00/0.00/0.00");

  // Free stock, from the lines or (kept after every commit) from the index.
  for (const std::uint8_t realtime : {0, 1}) {
    GLO::REALTIMESYNCVOORRAADINDEX = realtime;
    EXPECT_EQ(GETVOORRAADBESCHIKBAAR(1, fertiliser), rt::Decimal(4)) << int(realtime);
    EXPECT_EQ(GETVOORRAADBESCHIKBAAR(0, fertiliser), rt::Decimal(10)) << int(realtime);
  }
  GLO::REALTIMESYNCVOORRAADINDEX = 0;
}

TEST_P(Stock, TheWalkOverTheArticlesGivesWhatEachArticleAskedApartGives) {
  if (IsSkipped()) return;
  sales_order(3, 4);
  sales_order(4, 5);
  purchase_order(10, 2);
  purchase_order(11, 4);
  purchase_order(12, 4);
  repair(21, 2);
  order_ratio(fertiliser, 6);
  order_ratio("MAIS", 10);
  const Line lines[] = {
      {.deliver = "20", .moved = day(1, 1)},
      {.purchase = 11, .number = 1, .ordered = "12", .deliver = "12", .moved = day(2, 5)},
      {.purchase = 11, .number = 2, .ordered = "2"},
      {.purchase = 10, .number = 1, .ordered = "5"},
      {.sales = 3, .number = 1, .ordered = "10", .deliver = "6", .back_order = "4"},
      {.sales = 4, .number = 1, .ordered = "3", .delivered_before = "1", .back_order = "2"},
      {.repair = 21, .number = 1, .deliver = "1"},
      {.sales = 3, .number = 2, .warehouse = 2, .ordered = "1", .deliver = "1"},
      {.warehouse = 2, .deliver = "7", .moved = day(1, 2)},
      {.warehouse = 0, .deliver = "50", .moved = day(1, 3)},
      {.article = "MAIS", .warehouse = 3, .deliver = "4", .moved = day(1, 4)},
      {.purchase = 12, .number = 1, .article = "MAIS", .warehouse = 2, .ordered = "3", .delivered_before = "1"},
      {.purchase = 11, .number = 3, .article = "MAIS", .ordered = "1"},
      {.sales = 3, .number = 3, .article = "MAIS", .warehouse = 3, .ordered = "2", .deliver = "2"},
      {.article = "ZAAIZAAD", .deliver = "9", .moved = day(1, 4)},
      {.article = "ZAAIZAAD", .warehouse = 2, .deliver = "-1", .moved = day(1, 5)},
  };
  for (const Line& l : lines) add_line(l);
  // An article whose lines fill more than one page of the read.
  {
    rt::Transaction tx({Access::REGEL});
    ASSERT_EQ(tx.status(), rt::data::Status::Ok);
    for (int i = 0; i < 1100; ++i) add_line({.article = "BULK", .warehouse = std::uint8_t(1 + i % 2), .deliver = "1", .moved = day(1, 6)});
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  const auto apart = [](const std::string& a) { return figures_text(GETVOORRAADNEW(0, a, 0, 0)); };
  ASSERT_EQ(apart("BULK"), "1100.00/0.00/0.00/0.00");
  ASSERT_EQ(apart("MAIS"), "4.00/2.00/30.00/0.00");

  struct Case {
    const char* what;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"every article in code order, some without lines",
       {"AARDAPPEL", "BULK", "GERST", fertiliser, "MAIS", "TARWE", "ZAAIZAAD", "ZZZ"}},
      {"a few of them, skipping ahead", {"KUNSTMEST", "ZAAIZAAD"}},
      {"the case of the code does not matter", {"bulk", "kunstmest  ", "Mais"}},
      {"asked again, and one back", {"MAIS", "MAIS", "BULK", "ZAAIZAAD", fertiliser}},
      {"a blank code first", {"", "ZAAIZAAD"}},
  };
  for (const Case& c : cases) {
    const StockWalk walk = stock_walk();
    // The same walk per warehouse: each warehouse's technical stock as asked of it alone, and
    // none for warehouse 0.
    const StockPerWarehouseWalk per_warehouse = stock_walk_per_warehouse();
    for (const std::string& a : c.asked) {
      const std::optional<StockFigures> f = walk(a);
      ASSERT_TRUE(f.has_value()) << c.what << ": " << a;
      EXPECT_EQ(figures_text(*f), apart(a)) << c.what << ": " << a;
      const std::optional<StockPerWarehouse> each = per_warehouse(a);
      ASSERT_TRUE(each.has_value()) << c.what << ": " << a;
      EXPECT_EQ(each->count(0), 0u) << c.what << ": " << a;
      for (const std::uint8_t w : {1, 2}) {
        const auto at = each->find(w);
        EXPECT_EQ((at == each->end() ? rt::Decimal(0) : at->second).to_string(),
                  GETVOORRAADNEW(w, a, 0, 1).technical.to_string())
            << c.what << ": " << a << " in " << int{w};
      }
    }
  }
}

TEST_P(Stock, TheIndexMovesByTheLineInTheBufferAndGoesWithTheCallersTransaction) {
  if (IsSkipped()) return;
  struct Case {
    const char* what;
    Line line;
    const char* passed;
    const char* stock_after;
  };
  // The callers pass a delivery as leaving, a receipt as coming in, a mutation signed.
  const Case cases[] = {
      {"receipt", {.purchase = 11, .number = 1, .deliver = "12"}, "12", "12.00"},
      {"delivery", {.sales = 3, .number = 1, .deliver = "5"}, "5", "7.00"},
      {"repair used", {.repair = 21, .number = 1, .deliver = "2"}, "2", "5.00"},
      {"mutation out", {.deliver = "-3"}, "-3", "2.00"},
      {"mutation in", {.deliver = "1.5"}, "1.5", "3.50"},
      {"return on a packing slip", {.sales = 3, .number = 2, .deliver = "-2"}, "-2", "5.50"},
  };
  for (const Case& c : cases) {
    put_line_in_buffer(c.line);
    rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
    ASSERT_EQ(tx.status(), rt::data::Status::Ok);
    UPDATEVOORRAADINDEX(fertiliser, 1, *rt::Decimal::parse(c.passed));
    EXPECT_EQ(tx.commit(), rt::data::Status::Ok);
    const StockFigures row = index_rows()[{fertiliser, 1}];
    EXPECT_EQ(row.technical.to_string(), c.stock_after) << c.what;
  }
  {
    put_line_in_buffer({.deliver = "100"});
    rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
    UPDATEVOORRAADINDEX(fertiliser, 1, 100);
    UPDATEVOORRAADINDEX("ZAAIZAAD", 2, 100);
    tx.rollback();
  }
  const StockSums rows = index_rows();
  EXPECT_EQ(rows.at({fertiliser, 1}).technical.to_string(), "5.50");
  EXPECT_FALSE(rows.contains({"ZAAIZAAD", 2}));
  // Lines without article or warehouse keep no stock.
  UPDATEVOORRAADINDEX("", 1, 4);
  UPDATEVOORRAADINDEX(fertiliser, 0, 4);
  EXPECT_EQ(index_rows().size(), 1u);
}

TEST_P(Stock, TheClaimsAreRecomputedFromTheLinesWhateverTheCallersPass) {
  if (IsSkipped()) return;
  sales_order(3, 4);
  purchase_order(11, 4);
  order_ratio(fertiliser, 6);
  put_line_in_buffer({.deliver = "40"});
  UPDATEVOORRAADINDEX(fertiliser, 1, 40);  // the technical figure the claims leave alone

  const auto rewrite = [](const Line& l) {
    REG.clear();
    if (l.sales != 0) {
      REG.VERKOOPORDER = l.sales;
      REG.VERKOOPORDERREGEL = l.number;
      ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), rt::data::Status::Ok);
    } else {
      REG.INKOOPID = l.purchase;
      REG.INKOOPREGEL = l.number;
      ASSERT_EQ(Access::REGEL->try_fetch(REG.InkoopKey), rt::data::Status::Ok);
    }
    REG.MAGAZIJN = l.warehouse;
    REG.BESTELD = dec(l.ordered);
    REG.GELEVERD = dec(l.deliver);
    REG.BACKORDER = dec(l.back_order);
    ASSERT_EQ(Access::REGEL->try_update(), rt::data::Status::Ok);
  };
  add_line({.sales = 3, .number = 1, .ordered = "10", .deliver = "10"});

  struct Step {
    const char* what;
    std::function<void()> change;  // the caller's write of line or header
    std::function<void()> call;    // and its call, in that caller's argument order
    const char* main;              // the rows after it, as "technical/sold/on order/back orders"
    const char* other;
  };
  const Step steps[] = {
      {"new line (order form)", [] {},
       [] { UPDATEVOORRAADINDEXECONOMISCHNEW("VKO", 4, fertiliser, 1, 0, 0, "", 0, 0, 10); },
       "40.00/10.00/0.00/0.00", ""},
      {"placed purchase line (ratio applied by the caller)", [] { add_line({.purchase = 11, .number = 1, .ordered = "3"}); },
       [] { UPDATEVOORRAADINDEXECONOMISCHNEW("IKO", 4, fertiliser, 1, 18, 0, "", 0, 0, 0); },
       "40.00/10.00/18.00/0.00", ""},
      {"line moved to the other warehouse, with nonsense quantities",
       [&] { rewrite({.sales = 3, .number = 1, .warehouse = 2, .ordered = "4", .deliver = "4"}); },
       [] { UPDATEVOORRAADINDEXECONOMISCHNEW("VKO", 4, fertiliser, 2, 999, 999, fertiliser, 1, -5, 7); },
       "40.00/0.00/18.00/0.00", "0.00/4.00/0.00/0.00"},
      {"line in back order, only the old pair named (leaving the back order)",
       [&] { rewrite({.sales = 3, .number = 1, .warehouse = 2, .ordered = "4", .back_order = "4"}); },
       [] { UPDATEVOORRAADINDEXECONOMISCHNEW("VKO", 4, "", 0, 4, 0, fertiliser, 2, 0, 0); }, "40.00/0.00/18.00/0.00",
       "0.00/4.00/0.00/4.00"},
      {"order back to a quote: nothing claimed",
       [] {
         VKO.clear();
         VKO.NUMMER = 3;
         set_status(*Access::VERKOOPORDER, VKO.NummerKey, 0);
       },
       [] { UPDATEVOORRAADINDEXECONOMISCHNEW("VKO", 0, fertiliser, 2, 0, 0, "", 0, 4, 4); },
       "40.00/0.00/18.00/0.00", "0.00/0.00/0.00/0.00"},
      {"purchase line received in part and converted",
       [&] { rewrite({.purchase = 11, .number = 1, .ordered = "1"}); },
       [] { UPDATEVOORRAADINDEXECONOMISCHNEW("IKO", 4, fertiliser, 1, 0, 0, fertiliser, 1, 18, 0); },
       "40.00/0.00/6.00/0.00", "0.00/0.00/0.00/0.00"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    {
      rt::Transaction tx({Access::REGEL, Access::VERKOOPORDER, Access::VOORRAAD});
      s.change();
      s.call();
      ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
    }
    StockSums rows = index_rows();
    EXPECT_EQ(figures_text(rows[{fertiliser, 1}]), s.main);
    const std::string other = rows.contains({fertiliser, 2}) ? figures_text(rows[{fertiliser, 2}]) : "";
    EXPECT_EQ(other, s.other);
    const StockSums sums = sums_over_lines();
    for (const int warehouse : {1, 2}) {
      const StockFigures expected = sums.contains({fertiliser, warehouse}) ? sums.at({fertiliser, warehouse}) : StockFigures{};
      const StockFigures& row = rows[{fertiliser, warehouse}];
      EXPECT_EQ(figures_text({rt::Decimal(0), row.sold, row.on_order, row.back_orders}),
                figures_text({rt::Decimal(0), expected.sold, expected.on_order, expected.back_orders}))
          << warehouse;
    }
  }

  // The callers pass the code straight from the line in the REGEL buffer, which is left as it was.
  VKO.clear();
  VKO.NUMMER = 3;
  set_status(*Access::VERKOOPORDER, VKO.NummerKey, 4);
  put_line_in_buffer({.sales = 3, .number = 1, .warehouse = 2, .ordered = "4", .deliver = "4"});
  UPDATEVOORRAADINDEXECONOMISCHNEW("VKO", 4, REG.ARTIKEL.str(), 2, 4, 0, REG.ARTIKEL.str(), 2, 0, 0);
  UPDATEVOORRAADINDEX(REG.ARTIKEL.str(), 2, 0);
  EXPECT_EQ(REG.ARTIKEL.str(), fertiliser);
  EXPECT_EQ(REG.VERKOOPORDER.value(), 3);
  EXPECT_EQ(REG.GELEVERD.value().to_string(), "4.00");
  StockSums rows = index_rows();
  EXPECT_EQ(figures_text(rows[{fertiliser, 2}]), "0.00/4.00/0.00/4.00");
}

// A caller over many articles (a receipt, an order's processing) has the claims of all its pairs
// recomputed together, their lines and index rows read a batch of articles at a time: each row
// ends as the plain rule sums it, whichever batch its article fell in, in both warehouses of an
// article, with no open lines left (a stale claim cleared), with its code in other capitals, or
// with no row yet; the rows of an article not asked stay as they were. On a data server that
// costs a few round trips a batch, not three a pair. The mixed price's index rows read together
// answer as each article's rows read apart.
TEST_P(Stock, TheClaimsOfManyPairsTogetherAreThoseOfTheLines) {
  if (IsSkipped()) return;
  constexpr int count = 140;  // more than two batches of articles
  const auto code = [](int i) {
    std::string c = std::to_string(i);
    return "A" + std::string(3 - c.size(), '0') + c;
  };
  const std::string untouched = "A000X";  // between two asked articles, never asked
  {
    rt::Transaction tx({Access::REGEL, Access::VERKOOPORDER, Access::INKOOPORDER, Access::VOORRAAD});
    ASSERT_EQ(tx.status(), rt::data::Status::Ok);
    sales_order(3, 4);
    sales_order(4, 0);  // a quote: claims nothing
    purchase_order(11, 4);
    // A second supplier's order, whose ratios are its own.
    IKO.clear();
    IKO.ID = 12;
    IKO.NUMMER = 12;
    IKO.RELATIE = customer;
    IKO.VALUTA = "EUR";
    IKO.STATUS = 4;
    ASSERT_EQ(Access::INKOOPORDER->try_insert(), rt::data::Status::Ok);
    int number = 0;
    for (int i = 0; i < count; ++i) {
      const std::string a = code(i);
      const std::string ordered = std::to_string(i % 7 + 1);
      if (i % 10 != 9) {
        add_line({.sales = 3, .number = ++number, .article = a, .ordered = ordered.c_str()});
        if (i % 3 == 0) add_line({.purchase = 11, .number = ++number, .article = a, .warehouse = 2, .ordered = "2"});
        if (i % 5 == 0) add_line({.purchase = 12, .number = ++number, .article = a, .ordered = "1"});
        if (i % 8 == 0) add_line({.sales = 4, .number = ++number, .article = a, .ordered = "5"});
        if (i % 4 == 0) add_line({.article = a, .deliver = "3", .moved = day(1, 1)});
      }
      if (i % 2 == 0) {
        put_line_in_buffer({.article = a, .deliver = "10"});
        UPDATEVOORRAADINDEX(a, 1, 10);
      }
      if (i % 10 == 9) {
        // A claim its lines no longer make.
        VRD.clear();
        VRD.ARTIKEL = a;
        VRD.MAGAZIJN = 1;
        VRD.VERKOPEN = rt::Decimal(5);
        ASSERT_EQ(Access::VOORRAAD->try_insert(), rt::data::Status::Ok);
      }
    }
    add_line({.sales = 3, .number = ++number, .article = untouched, .ordered = "4"});
    VRD.clear();
    VRD.ARTIKEL = untouched;
    VRD.MAGAZIJN = 1;
    VRD.VERKOPEN = rt::Decimal(7);
    ASSERT_EQ(Access::VOORRAAD->try_insert(), rt::data::Status::Ok);
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  for (int i = 0; i < count; i += 6) order_ratio(code(i), 6);
  for (int i = 0; i < count; i += 10) {
    PRI.clear();
    PRI.RELATIE = customer;
    PRI.ARTIKEL = code(i);
    PRI.VALUTA = "EUR";
    PRI.BESTELVERHOUDING = 4;
    seed(*Access::PRIJSINKOOP);
  }

  std::map<std::pair<std::string, std::uint8_t>, rt::Decimal> pairs;
  for (int i = 0; i < count; ++i) {
    // One code named in other capitals: its row is the one in capitals.
    const std::string a = i == 8 ? "a008" : code(i);
    pairs[{a, 1}] = rt::Decimal(i % 3);
    if (i % 3 == 0) pairs[{a, 2}] = rt::Decimal(0);
  }
  const StockSums before = index_rows();
  // Once with the technical changes, and once more without, counted once the connection has its
  // statements prepared, with the reads kept between the two as order processing keeps them: a
  // ratio and a line changed meanwhile count as they are then. A third time with the index rows
  // of most articles and the first supplier's ratios handed over as read in the transaction, as
  // a receipt hands over what it read: those are not read again (fewer round trips), the rest is.
  rt::data::Connection* connection = Access::REGEL->connection();
  ASSERT_NE(connection, nullptr);
  std::uint64_t trips = 0, trips_known = 0;
  const StockClaimsReads kept;
  for (const int run : {0, 1, 2}) {
    std::map<std::pair<std::string, std::uint8_t>, rt::Decimal> asked = pairs;
    if (run > 0)
      for (auto& [pair, change] : asked) change = rt::Decimal(0);
    if (run == 1) {
      PRI.clear();
      PRI.RELATIE = supplier;
      PRI.ARTIKEL = code(0);
      PRI.VALUTA = "EUR";
      ASSERT_EQ(Access::PRIJSINKOOP->open(), rt::Severity::Benign);
      ASSERT_EQ(Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey), rt::data::Status::Ok);
      PRI.BESTELVERHOUDING = 2;
      // Past the price rules, as the other rows here were seeded.
      ASSERT_EQ(Access::PRIJSINKOOP->table_store()->update(Access::PRIJSINKOOP->position().row, PRI, nullptr),
                rt::data::Status::Ok);
      Access::PRIJSINKOOP->close();
      rt::Transaction tx({Access::REGEL});
      add_line({.sales = 3, .number = 999, .article = code(1), .ordered = "3"});
      ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
    }
    rt::Transaction tx({Access::REGEL, Access::VERKOOPORDER, Access::INKOOPORDER, Access::VOORRAAD});
    ASSERT_EQ(tx.status(), rt::data::Status::Ok);
    ClaimsKnown known;
    StockIndex index;
    if (run == 2) {
      // Every article but the last batch's; the one asked in other capitals among them.
      std::vector<std::string> read;
      for (int i = 0; i < count - 20; ++i) read.push_back(code(i));
      index = stock_index(read, &known.index);
      ASSERT_TRUE(index(code(1)).has_value());
      for (int i = 0; i < count; ++i) known.ratios[{supplier, "EUR", code(i)}] = i == 0 ? 2 : i % 6 == 0 ? 6 : 0;
    }
    const std::uint64_t before_run = connection->round_trips();
    std::pair<std::string, std::uint8_t> failed;
    ASSERT_TRUE(refresh_stock_claims(asked, &failed, run == 2 ? &known : nullptr)) << failed.first;
    (run == 2 ? trips_known : trips) = connection->round_trips() - before_run;
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  // A few a batch of articles (its lines, the two suppliers' ratios, its index rows) and a few
  // for the transaction: about 18 here, where a question per pair made it about 600.
  if (GetParam()) {
    EXPECT_LE(trips, 30u);
    EXPECT_LT(trips_known, trips);
  }

  const StockSums rows = index_rows();
  const StockSums sums = sums_over_lines();
  for (int i = 0; i < count; ++i)
    for (const int warehouse : {1, 2}) {
      if (warehouse == 2 && i % 3 != 0) continue;
      const std::pair<std::string, int> pair{code(i), warehouse};
      ASSERT_TRUE(rows.contains(pair)) << pair.first << " in " << warehouse;
      const StockFigures expected = sums.contains(pair) ? sums.at(pair) : StockFigures{};
      const rt::Decimal technical =
          (before.contains(pair) ? before.at(pair).technical : rt::Decimal(0)) + rt::Decimal(warehouse == 1 ? i % 3 : 0);
      EXPECT_EQ(figures_text(rows.at(pair)),
                figures_text({technical, expected.sold, expected.on_order, expected.back_orders}))
          << pair.first << " in " << warehouse;
    }
  EXPECT_EQ(figures_text(rows.at({untouched, 1})), "0.00/7.00/0.00/0.00");
  EXPECT_FALSE(rows.contains({"a008", 1}));

  // The rows of the asked articles read together, asked last to first; one not among them, one
  // without rows, one in other capitals and a blank code answer as asked apart.
  std::vector<std::string> asked;
  for (int i = 0; i < count; ++i) asked.push_back(code(i));
  asked.push_back("GEEN");
  const StockIndex together = stock_index(asked);
  for (int i = count - 1; i >= 0; --i) {
    const std::optional<StockFigures> f = together(code(i));
    ASSERT_TRUE(f.has_value()) << code(i);
    const StockFigures now = *stock_from_index(code(i), 0);
    EXPECT_EQ(figures_text(*f), figures_text(now)) << code(i);
  }
  for (const std::string& a : {untouched, std::string("GEEN"), std::string("a010"), std::string()}) {
    const std::optional<StockFigures> f = together(a);
    ASSERT_TRUE(f.has_value()) << a;
    EXPECT_EQ(figures_text(*f), figures_text(*stock_from_index(a, 0))) << a;
  }
}

TEST_P(Stock, DeliversWhatIsFreeWithWhatTheLineHoldsAndNamesTheOtherLocations) {
  if (IsSkipped()) return;
  sales_order(3, 4);
  add_line({.deliver = "5", .moved = day(1, 1)});
  add_line({.sales = 3, .number = 1, .ordered = "2", .deliver = "2"});  // free: 3
  add_line({.article = "ZAAIZAAD", .deliver = "-4", .moved = day(1, 1)});  // free: -4
  struct Case {
    std::string article;
    int delivery, held, deliverable;
  };
  for (const Case& c : {Case{fertiliser, 2, 0, 2}, Case{fertiliser, 5, 0, 3}, Case{fertiliser, 5, 2, 5},
                        Case{fertiliser, 6, 2, 5}, Case{"ZAAIZAAD", 1, 1, 0}, Case{"ZAAIZAAD", 3, 6, 2}})
    EXPECT_EQ(CHECKVOORRAADBESCHIKBAAR(c.article, c.delivery, c.held, 1), rt::Decimal(c.deliverable))
        << c.article << " " << c.delivery << " " << c.held;

  for (const auto& [warehouse, location] :
       std::vector<std::pair<int, const char*>>{{1, "A-01"}, {1, "B-12"}, {2, "C"}}) {
    VRL.clear();
    VRL.ARTIKEL = fertiliser;
    VRL.MAGAZIJN = warehouse;
    VRL.LOCATIE = location;
    ASSERT_EQ(Access::VOORRAADSUB->try_insert(), rt::data::Status::Ok);
  }
  EXPECT_EQ(GETVOORRAADSUBLOCATIES(fertiliser, 1), "A-01, B-12");
  EXPECT_EQ(GETVOORRAADSUBLOCATIES(fertiliser, 2), "C");
  EXPECT_EQ(GETVOORRAADSUBLOCATIES(fertiliser, 3), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, Stock, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

TEST(StockRecord, PacksEachFigureAsTheRuntimesDecimalElevenTwo) {
  const StockFigures f{dec("12.34"), dec("-5"), dec("0"), dec("999999999.99")};
  const std::string bytes = pack_stock(f);
  const std::string expected("\x00\x00\x00\x01\x23\x4C"   // 12.34
                             "\x00\x00\x00\x00\x50\x0D"   // -5.00
                             "\x00\x00\x00\x00\x00\x0C"   // 0
                             "\x99\x99\x99\x99\x99\x9C",
                             stock_record_size);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(unpack_stock(bytes), f);
  // Beyond eleven digits the figure is held at the largest the field takes; cents are rounded.
  EXPECT_EQ(figures_text(unpack_stock(pack_stock({dec("-1234567890123"), dec("0.005"), dec("1.1"), dec("7")}))),
            "-999999999.99/0.01/1.10/7.00");
}

}  // namespace
}  // namespace ovlogic::testing
