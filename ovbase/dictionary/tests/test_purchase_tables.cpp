// How these tables relate to the sales tables and their shared line table is checked with
// the sales tables.
#include "ovbase/dictionary/purchase_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;
using table_checks::KeyCount;

TEST(PurchaseTables, FiguresOfEachTable) {
  const Figures cases[] = {
      {.def = VERKOOPAFROEPCONTRACT::definition(), .file = &BST::VERKOOPAFROEPCONTRACT, .fields = 19,
       .record = 158, .keys = KeyCount{8, "NummerKey", {"NummerKey"}}, .memos = 2, .blobs = 1},
      {.def = VERKOOPAFROEPREGEL::definition(), .file = &BST::VERKOOPAFROEPREGEL, .fields = 15, .record = 89,
       .keys = KeyCount{4, "IdKey", {"IdKey", "ContractKey"}}, .memos = 1, .blobs = 0},
      {.def = INKOOPORDER::definition(), .file = &BST::INKOOPORDER, .fields = 24, .record = 162,
       .keys = KeyCount{11, "IDkey", {"IDkey", "AutoNumKey"}}, .memos = 0, .blobs = 0},
      {.def = REPARATIE::definition(), .file = &BST::REPARATIE, .fields = 29, .record = 224,
       .keys = KeyCount{11, "NummerKey", {"NummerKey"}}, .memos = 3, .blobs = 0},
  };
  for (const auto& c : cases) table_checks::expect_figures(c);
}

// Forms validate a repair by field number, and the memos sit before the customer.
TEST(PurchaseTables, RepairFieldNumbersCountTheMemos) {
  const auto& d = REPARATIE::definition();
  EXPECT_EQ(d.find_field("RELATIE")->number, 8);
  EXPECT_EQ(d.find_field("VALUTA")->number, 11);
  EXPECT_EQ(d.find_field("BETALINGSCONDITIE")->number, 15);
}

TEST(PurchaseTables, NewContractLineStartsWithPriceUnitOne) {
  auto line = VERKOOPAFROEPREGEL::definition().make();
  VERKOOPAFROEPREGEL::definition().info.prime(*line);
  EXPECT_EQ(static_cast<VERKOOPAFROEPREGEL&>(*line).EENHEIDPRIJS.value(), rt::Decimal(1));
}

}  // namespace
