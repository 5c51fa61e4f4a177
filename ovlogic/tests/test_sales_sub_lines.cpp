// The lines a sales order keeps under a main line: one per component of a composed product and
// the follow-up article's line after them, kept in step with the main line as it is saved,
// moved and deleted, with the order's claims on the components following what is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"

namespace ovlogic::testing {
namespace {

class SubLines : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (IsSkipped() || copied()) return;
    for (const char* code : {"PAKKET", "ZAK", "EMMER", "PALLET"}) {
      ART.clear();
      ART.CODE = code;
      ART.OMSCHRIJVING = std::string("Omschrijving ") + code;
      ART.VOORRAAD = 1;
      seed(*Access::ARTIKEL);
    }
    for (const auto& [component, quantity] : {std::pair{"ZAK", "3"}, std::pair{"EMMER", "0.5"}}) {
      SAM.clear();
      SAM.PRODUCT = "PAKKET";
      SAM.ARTIKEL = component;
      SAM.REGEL = component[0] == 'Z' ? 1 : 2;
      SAM.AANTAL = dec(quantity);
      seed(*Access::SAMENSTELLING);
    }
    sales_order(1, 4);
    main_line(1, "2");
  }

  static void main_line(int number, const char* ordered) {
    REG.clear();
    REG.VERKOOPORDER = 1;
    REG.VERKOOPORDERREGEL = number;
    REG.ARTIKEL = "PAKKET";
    REG.MAGAZIJN = 1;
    REG.BESTELD = dec(ordered);
    REG.GELEVERD = dec(ordered);
    ASSERT_EQ(Access::REGEL->try_insert(), rt::data::Status::Ok);
  }

  static SubLineCall call(std::uint8_t request, const char* ordered = "2", const char* article = "PAKKET") {
    return {.kind = 'O', .document = 1, .line = dec("1"), .article = article, .per_unit = 1,
            .ordered = dec(ordered), .delivered = dec(ordered), .back_order = dec("0"), .request = request};
  }

  // The sub-lines' articles: their index rows say what their lines say (the main line's is the
  // caller's to keep).
  static void claims_follow_the_lines() {
    const StockSums sums = sums_over_lines(), rows = index_rows();
    for (const char* article : {"ZAK", "EMMER", "PALLET"}) {
      const auto sum = sums.find({article, 1});
      const auto row = rows.find({article, 1});
      EXPECT_EQ(figures_text(row == rows.end() ? StockFigures{} : row->second),
                figures_text(sum == sums.end() ? StockFigures{} : sum->second))
          << article;
    }
  }

  // "number article ordered" of each line of order 1.
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    REG.clear();
    REG.VERKOOPORDER = 1;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.VERKOOPORDER.value() == 1)
      out.push_back(REG.VERKOOPORDERREGEL.value().normalized().to_string() + " " + REG.ARTIKEL.str() + " " +
                    REG.BESTELD.value().normalized().to_string());
    return out;
  }
};

TEST_P(SubLines, ComponentsThenTheFollowUpLineKeepStepWithTheMainLine) {
  if (IsSkipped()) return;
  ASSERT_TRUE(update_component_lines(call(sub_line_add)));
  SubLineCall follow = call(sub_line_add, "2", "PALLET");
  follow.per_unit = 2;
  ASSERT_TRUE(update_follow_up_line(follow));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1 PAKKET 2", "1.01 ZAK 6", "1.02 EMMER 1", "1.03 PALLET 4"}));
  claims_follow_the_lines();
  EXPECT_EQ(figures_text(index_rows().at({"ZAK", 1})), "0.00/6.00/0.00/0.00");

  // The main line now orders 4: the components follow and the follow-up line stays after them.
  REG.clear();
  REG.VERKOOPORDER = 1;
  REG.VERKOOPORDERREGEL = 1;
  ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), rt::data::Status::Ok);
  REG.BESTELD = 4;
  REG.GELEVERD = 4;
  ASSERT_EQ(Access::REGEL->try_update(), rt::data::Status::Ok);
  ASSERT_TRUE(update_component_lines(call(sub_line_change, "4")));
  follow = call(sub_line_change, "4", "PALLET");
  follow.per_unit = 2;
  ASSERT_TRUE(update_follow_up_line(follow));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1 PAKKET 4", "1.01 ZAK 12", "1.02 EMMER 2", "1.03 PALLET 8"}));
  claims_follow_the_lines();

  // The follow-up line goes on its own; a deleted product takes every sub-line with it.
  ASSERT_TRUE(update_follow_up_line(call(sub_line_delete, "4", "PALLET")));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1 PAKKET 4", "1.01 ZAK 12", "1.02 EMMER 2"}));
  ASSERT_TRUE(update_component_lines(call(sub_line_delete, "0", "")));
  EXPECT_EQ(lines(), (std::vector<std::string>{"1 PAKKET 4"}));
  claims_follow_the_lines();
  EXPECT_EQ(figures_text(index_rows().at({"ZAK", 1})), "0.00/0.00/0.00/0.00");
}

TEST_P(SubLines, AMovedMainLineTakesItsSubLinesAlong) {
  if (IsSkipped()) return;
  ASSERT_TRUE(update_component_lines(call(sub_line_add)));
  ASSERT_TRUE(update_follow_up_line(call(sub_line_add, "2", "PALLET")));
  REG.clear();
  REG.VERKOOPORDER = 1;
  REG.VERKOOPORDERREGEL = 1;
  ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), rt::data::Status::Ok);
  REG.VERKOOPORDERREGEL = 5;
  ASSERT_EQ(Access::REGEL->try_update(), rt::data::Status::Ok);
  SubLineCall moved = call(sub_line_change);
  moved.line = dec("5");
  moved.opened_line = dec("1");
  ASSERT_TRUE(update_component_lines(moved));
  EXPECT_EQ(lines(), (std::vector<std::string>{"5 PAKKET 2", "5.01 ZAK 6", "5.02 EMMER 1", "5.03 PALLET 2"}));
}

// A sub-line is priced with its article's price unit as it stands: 10.00 per 2.50 is 24.00 for
// six, per 0.50 it is 120.00 (a unit cut to a whole number gave 30.00 and, for 0.50, 60.00).
TEST_P(SubLines, ASalesSubLineKeepsThePriceUnitsDecimals) {
  if (IsSkipped()) return;
  for (const auto& [unit, expected] : {std::pair{"2.50", "24.00"}, std::pair{"0.50", "120.00"}, std::pair{"0", "60.00"}}) {
    SCOPED_TRACE(unit);
    start_again();
    ART.clear();
    ART.CODE = "BAAL";
    ART.EENHEIDPRIJS = dec(unit);
    seed(*Access::ARTIKEL);
    PRV.clear();
    PRV.ARTIKEL = "BAAL";
    PRV.VALUTA = "EUR";
    PRV.PRIJS = dec("10.00");
    seed(*Access::PRIJSVERKOOP);
    SubLineCall follow = call(sub_line_add, "2", "BAAL");
    follow.per_unit = 3;
    ASSERT_TRUE(update_follow_up_line(follow));
    REG.clear();
    REG.VERKOOPORDER = 1;
    REG.VERKOOPORDERREGEL = dec("1.01");
    ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), rt::data::Status::Ok);
    EXPECT_EQ(REG.BESTELD.value().normalized().to_string(), "6");
    EXPECT_EQ(REG.PRIJS.value().to_string(), "10.00");
    EXPECT_EQ(REG.BEDRAG.value().to_string(), expected);
  }
}

// "number article ordered price amount" of each line of purchase document 7.
std::vector<std::string> purchase_lines() {
  std::vector<std::string> out;
  REG.clear();
  REG.INKOOPID = 7;
  Access::REGEL->set_from(REG.InkoopKey);
  while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.INKOOPID.value() == 7)
    out.push_back(REG.INKOOPREGEL.value().normalized().to_string() + " " + REG.ARTIKEL.str() + " " +
                  REG.BESTELD.value().normalized().to_string() + " " + REG.PRIJS.value().to_string() + " " +
                  REG.BEDRAG.value().to_string());
  return out;
}

// A purchase line's follow-up line: placed only while the administration asks for it, priced at
// the supplier by the break of its own quantity (a request unpriced), kept in step after the
// setting went off, and removed with its main line; the claims on order follow the lines.
TEST_P(SubLines, APurchaseLinesFollowUpLineIsPricedAtTheSupplierAndKeptInStep) {
  if (IsSkipped()) return;
  PRI.clear();
  PRI.RELATIE = supplier;
  PRI.ARTIKEL = "PALLET";
  PRI.VALUTA = "EUR";
  PRI.STAFFELS = "P";
  PRI.PRIJS = dec("10.00");
  PRI.STAFFEL2 = 10;
  PRI.PRIJS2 = dec("8.00");
  PRI.BESTELOMSCHRIJVING = "Europallet";
  seed(*Access::PRIJSINKOOP);
  purchase_order(7, 4);
  REG.clear();
  REG.INKOOPID = 7;
  REG.INKOOPREGEL = 1;
  REG.ARTIKEL = "PAKKET";
  REG.MAGAZIJN = 1;
  REG.BESTELD = 3;
  ASSERT_EQ(Access::REGEL->try_insert(), rt::data::Status::Ok);
  const auto follow = [](std::uint8_t request, const char* ordered) {
    return update_follow_up_line({.kind = 'I', .document = 7, .line = dec("1"), .article = "PALLET", .per_unit = 2,
                                  .ordered = dec(ordered), .delivered = dec("0"), .back_order = dec("0"),
                                  .request = request});
  };

  ASSERT_TRUE(follow(sub_line_add, "3"));
  EXPECT_EQ(purchase_lines(), (std::vector<std::string>{"1 PAKKET 3 0.00 0.00"})) << "the setting is off";

  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "InkooporderVolgartikel", "1"), 0);
  ASSERT_TRUE(follow(sub_line_add, "3"));
  EXPECT_EQ(purchase_lines(), (std::vector<std::string>{"1 PAKKET 3 0.00 0.00", "1.01 PALLET 6 10.00 60.00"}));
  REG.clear();
  REG.INKOOPID = 7;
  REG.INKOOPREGEL = dec("1.01");
  ASSERT_EQ(Access::REGEL->try_fetch(REG.InkoopKey), rt::data::Status::Ok);
  EXPECT_EQ(REG.OMSCHRIJVING.str(), "Europallet");
  EXPECT_EQ(REG.MAGAZIJN.value(), 1);
  claims_follow_the_lines();
  EXPECT_EQ(figures_text(index_rows().at({"PALLET", 1})), "0.00/0.00/6.00/0.00");

  // Five main units make ten pallets: the second break's price.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "InkooporderVolgartikel", "0"), 0);
  ASSERT_TRUE(follow(sub_line_change, "5"));
  EXPECT_EQ(purchase_lines(), (std::vector<std::string>{"1 PAKKET 3 0.00 0.00", "1.01 PALLET 10 8.00 80.00"}));
  claims_follow_the_lines();

  ASSERT_TRUE(follow(sub_line_delete, "0"));
  EXPECT_EQ(purchase_lines(), (std::vector<std::string>{"1 PAKKET 3 0.00 0.00"}));
  claims_follow_the_lines();

  // A request asks for prices; its lines carry none.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "InkooporderVolgartikel", "1"), 0);
  IKO.clear();
  IKO.ID = 7;
  set_status(*Access::INKOOPORDER, IKO.IDkey, 0);
  ASSERT_TRUE(follow(sub_line_add, "5"));
  EXPECT_EQ(purchase_lines(), (std::vector<std::string>{"1 PAKKET 3 0.00 0.00", "1.01 PALLET 10 0.00 0.00"}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SubLines, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
