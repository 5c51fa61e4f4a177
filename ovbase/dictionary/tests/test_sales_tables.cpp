#include "ovbase/dictionary/sales_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/purchase_tables.h"

namespace {

struct Figures {
  const rt::TableDef& def;
  int fields, keys, memos, blobs, record;
  const char* primary;                // nullptr: no PRIMARY key
  std::vector<std::string> numbered;  // keys with automatic numbering
  rt::SharedValue<std::string>* file;
};

int count_type(const rt::TableDef& d, rt::FieldType t) {
  return static_cast<int>(std::count_if(d.fields.begin(), d.fields.end(), [t](const rt::FieldDef& f) {
    return f.type == t;
  }));
}

TEST(SalesTables, FiguresOfEachTable) {
  const Figures cases[] = {
      {VERKOOPORDER::definition(), 24, 11, 0, 0, 133, "NummerKey", {"NummerKey"}, &BST::VERKOOPORDER},
      {VERKOOPORDEREXTENSIE::definition(), 4, 2, 1, 0, 10, nullptr, {}, &BST::VERKOOPORDEREXTENSIE},
      {VERKOOPPAKBON::definition(), 14, 5, 0, 0, 139, "NummerKey", {"NummerKey"}, &BST::VERKOOPPAKBON},
      {VERKOOPFACTUUR::definition(), 27, 10, 0, 0, 162, "IDkey", {"IDkey"}, &BST::VERKOOPFACTUUR},
      {VERKOOPFACTUURBTW::definition(), 7, 3, 0, 0, 23, "FactuurKey", {}, &BST::VERKOOPFACTUURBTW},
      {REGEL::definition(), 46, 11, 1, 0, 186, nullptr, {}, &BST::REGEL},
      {VOORSCHOTNOTA::definition(), 5, 2, 0, 0, 21, nullptr, {}, &BST::VOORSCHOTNOTA},
      {ZENDING::definition(), 19, 5, 2, 0, 203, nullptr, {}, &BST::ZENDING},
      {TIKKIE::definition(), 15, 6, 2, 0, 191, nullptr, {}, &BST::TIKKIE},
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
    // The file is whatever the administration's name variable holds at the time of opening.
    c.file->set("adm7/" + std::string(c.def.label()));
    EXPECT_EQ(c.def.info.file_name(), "adm7/" + std::string(c.def.label()));
    c.file->set("");
  }
}

TEST(SalesTables, NewLineStartsWithPriceUnitOne) {
  auto line = REGEL::definition().make();
  REGEL::definition().info.prime(*line);
  EXPECT_EQ(static_cast<REGEL&>(*line).EENHEIDPRIJS.value(), rt::Decimal(1));
}

// The relations among the sales, call-off, purchase and repair tables, and towards any table
// already in the dictionary: the parent's fields exist, the child key's leading components are
// the child's link fields in order and of the same kind, and both sides name each other.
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
  auto& dictionary = rt::Dictionary::instance();
  for (const rt::TableDef* parent : ours) {
    ASSERT_EQ(dictionary.find(parent->label()), parent);
    for (const auto& rel : parent->info.relations) {
      SCOPED_TRACE(std::string(parent->label()) + " -> " + std::string(rel.child));
      ASSERT_FALSE(rel.links.empty());
      for (const auto& [pf, cf] : rel.links) EXPECT_NE(parent->find_field(pf), nullptr) << pf;
      const rt::TableDef* child = dictionary.find(rel.child);
      if (!child) continue;  // declared with the other tables
      const auto& parents = child->info.parents;
      EXPECT_TRUE(std::find(parents.begin(), parents.end(), parent->label()) != parents.end())
          << rel.child << " does not name " << parent->label() << " as a parent";
      const rt::KeyDef* key = child->find_key(rel.child_key);
      ASSERT_NE(key, nullptr) << rel.child_key;
      ASSERT_GE(key->parts.size(), rel.links.size());
      for (std::size_t i = 0; i < rel.links.size(); ++i) {
        const rt::FieldDef& component = child->fields[key->parts[i].field];
        EXPECT_EQ(component.name, rel.links[i].second);
        EXPECT_EQ(component.storage, parent->find_field(rel.links[i].first)->storage) << component.name;
      }
    }
    for (std::string_view label : parent->info.parents) {
      const rt::TableDef* p = dictionary.find(label);
      if (!p) continue;
      const auto& rels = p->info.relations;
      EXPECT_TRUE(std::any_of(rels.begin(), rels.end(), [&](const rt::RelationDef& r) {
        return r.child == parent->label();
      })) << label << " declares no relation to " << parent->label();
    }
    for (const auto& rule : parent->info.rules) {
      if (rule.kind != rt::RuleKind::MustExist) continue;
      const rt::TableDef* other = dictionary.find(rule.table);
      if (other) {
        EXPECT_NE(other->find_key(rule.key), nullptr) << rule.table << ":" << rule.key;
      }
    }
  }
}

}  // namespace
