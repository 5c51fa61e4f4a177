#include "ovbase/dictionary/sales_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;
using table_checks::KeyCount;

// The file is whatever the administration's name variable holds at the time of opening.
TEST(SalesTables, FiguresOfEachTable) {
  const Figures cases[] = {
      {.def = VERKOOPORDER::definition(), .file = &BST::VERKOOPORDER, .fields = 24, .record = 133,
       .keys = KeyCount{11, "NummerKey", {"NummerKey"}}, .memos = 0, .blobs = 0},
      {.def = VERKOOPORDEREXTENSIE::definition(), .file = &BST::VERKOOPORDEREXTENSIE, .fields = 4, .record = 10,
       .keys = KeyCount{2, "", {}}, .memos = 1, .blobs = 0},
      {.def = VERKOOPPAKBON::definition(), .file = &BST::VERKOOPPAKBON, .fields = 14, .record = 139,
       .keys = KeyCount{5, "NummerKey", {"NummerKey"}}, .memos = 0, .blobs = 0},
      {.def = VERKOOPFACTUUR::definition(), .file = &BST::VERKOOPFACTUUR, .fields = 27, .record = 162,
       .keys = KeyCount{10, "IDkey", {"IDkey"}}, .memos = 0, .blobs = 0},
      {.def = VERKOOPFACTUURBTW::definition(), .file = &BST::VERKOOPFACTUURBTW, .fields = 7, .record = 23,
       .keys = KeyCount{3, "FactuurKey", {}}, .memos = 0, .blobs = 0},
      {.def = REGEL::definition(), .file = &BST::REGEL, .fields = 46, .record = 186, .keys = KeyCount{11, "", {}},
       .memos = 1, .blobs = 0},
      {.def = VOORSCHOTNOTA::definition(), .file = &BST::VOORSCHOTNOTA, .fields = 5, .record = 21,
       .keys = KeyCount{2, "", {}}, .memos = 0, .blobs = 0},
      {.def = ZENDING::definition(), .file = &BST::ZENDING, .fields = 19, .record = 203,
       .keys = KeyCount{5, "", {}}, .memos = 2, .blobs = 0},
      {.def = TIKKIE::definition(), .file = &BST::TIKKIE, .fields = 15, .record = 191, .keys = KeyCount{6, "", {}},
       .memos = 2, .blobs = 0},
  };
  for (const auto& c : cases) table_checks::expect_figures(c);
}

TEST(SalesTables, NewLineStartsWithPriceUnitOne) {
  auto line = REGEL::definition().make();
  REGEL::definition().info.prime(*line);
  EXPECT_EQ(static_cast<REGEL&>(*line).EENHEIDPRIJS.value(), rt::Decimal(1));
}

// The relations among the sales, call-off, purchase and repair tables, and towards any table
// already in the dictionary: the parent's fields exist, the child key's leading components are
// the child's link fields in order and of the same kind, and both sides name each other; a rule
// names a key that exists and says what it checks.
TEST(SalesTables, RelationsMatchTheirChildKeys) {
  register_sales_tables();
  register_purchase_tables();
  const rt::TableDef* ours[] = {
      &VERKOOPORDER::definition(), &VERKOOPORDEREXTENSIE::definition(), &VERKOOPPAKBON::definition(),
      &VERKOOPFACTUUR::definition(), &VERKOOPFACTUURBTW::definition(), &REGEL::definition(),
      &VOORSCHOTNOTA::definition(), &ZENDING::definition(), &TIKKIE::definition(),
      &VERKOOPAFROEPCONTRACT::definition(), &VERKOOPAFROEPREGEL::definition(), &INKOOPORDER::definition(),
      &REPARATIE::definition(),
  };
  for (const rt::TableDef* table : ours) {
    ASSERT_EQ(rt::Dictionary::instance().find(table->label()), table);
    table_checks::expect_relations_agree(*table);
    table_checks::expect_rule_messages(*table);
  }
}

}  // namespace
