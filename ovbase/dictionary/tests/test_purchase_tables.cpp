// How these tables relate to the sales tables and their shared line table is checked with
// the sales tables.
#include "ovbase/dictionary/purchase_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"

namespace {

struct Figures {
  const rt::TableDef& def;
  int fields, keys, memos, blobs, record;
  const char* primary;
  std::vector<std::string> numbered;
  rt::SharedValue<std::string>* file;
};

int count_type(const rt::TableDef& d, rt::FieldType t) {
  return static_cast<int>(std::count_if(d.fields.begin(), d.fields.end(), [t](const rt::FieldDef& f) {
    return f.type == t;
  }));
}

TEST(PurchaseTables, FiguresOfEachTable) {
  const Figures cases[] = {
      {VERKOOPAFROEPCONTRACT::definition(), 19, 8, 2, 1, 158, "NummerKey", {"NummerKey"},
       &BST::VERKOOPAFROEPCONTRACT},
      {VERKOOPAFROEPREGEL::definition(), 15, 4, 1, 0, 89, "IdKey", {"IdKey", "ContractKey"},
       &BST::VERKOOPAFROEPREGEL},
      {INKOOPORDER::definition(), 24, 11, 0, 0, 162, "IDkey", {"IDkey", "AutoNumKey"}, &BST::INKOOPORDER},
      {REPARATIE::definition(), 29, 11, 3, 0, 224, "NummerKey", {"NummerKey"}, &BST::REPARATIE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.def.label()));
    EXPECT_EQ(static_cast<int>(c.def.fields.size()), c.fields);
    EXPECT_EQ(static_cast<int>(c.def.keys.size()), c.keys);
    EXPECT_EQ(count_type(c.def, rt::FieldType::Memo), c.memos);
    EXPECT_EQ(count_type(c.def, rt::FieldType::Blob), c.blobs);
    EXPECT_EQ(c.def.record_size, c.record);
    for (const auto& k : c.def.keys) {
      EXPECT_EQ(k.primary(), c.primary && k.name == c.primary) << k.name;
      bool numbered = std::find(c.numbered.begin(), c.numbered.end(), k.name) != c.numbered.end();
      EXPECT_EQ(k.autonumbered(), numbered) << k.name;
    }
    EXPECT_EQ(c.def.info.storage, rt::Storage::Server);
    EXPECT_TRUE(c.def.info.has_owner);
    c.file->set("adm7/" + std::string(c.def.label()));
    EXPECT_EQ(c.def.info.file_name(), "adm7/" + std::string(c.def.label()));
    c.file->set("");
  }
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
