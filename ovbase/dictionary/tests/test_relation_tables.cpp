#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"

namespace {

struct Figures {
  std::string_view label, prefix, display_name;
  std::string_view file;  // the name opened, with the BST variables set by the test
  int fields, memos, record, keys;
  std::string_view primary;                // "" when the table has none
  std::vector<std::string_view> numbered;  // auto-numbered keys
  int relations, rules;
  std::vector<std::string_view> parents;
};

const std::vector<Figures>& relation_tables() {
  static const std::vector<Figures> figures = {
      {"RELATIE", "REL", "Relatie", "REL.001", 96, 1, 858, 14, "NummerKey", {"NummerKey"}, 27, 11,
       {"MAGAZIJN", "LAND", "SCHEMA", "GROEP", "BETALINGSCONDITIE", "VERZENDWIJZE", "RAYON", "TAAL", "VALUTA"}},
      {"PERSOON", "PER", "Persoon", "PER.001", 25, 0, 469, 6, "NummerKey", {"NummerKey"}, 8, 2,
       {"LAND", "RELATIE", "FUNCTIE"}},
      {"AFLEVERADRES", "AFL", "Afleveradres", "AFL.001", 18, 0, 345, 3, "RelatieKey", {"RelatieKey"}, 5, 0,
       {"LAND", "RELATIE", "PERSOON"}},
      {"RELATIEBRANCHE", "RLB", "RelatieBranche", "RLB.001", 2, 0, 8, 2, "", {}, 0, 2, {"BRANCHE", "RELATIE"}},
      {"PERSOONINTERESSE", "PIN", "PersoonInteresse", "PIN.001", 2, 0, 8, 2, "", {}, 0, 2,
       {"INTERESSE", "PERSOON"}},
      {"POSTCODE", "PST", "Postcode", "POSTCODE", 4, 0, 40, 1, "CODEKEY", {}, 0, 0, {}},
  };
  return figures;
}

TEST(RelationTables, EveryTableHasTheFiguresOfTheCatalogue) {
  register_relation_tables();
  BST::RELATIE = std::string("REL.001");
  BST::PERSOON = std::string("PER.001");
  BST::AFLEVERADRES = std::string("AFL.001");
  BST::RELATIEBRANCHE = std::string("RLB.001");
  BST::PERSOONINTERESSE = std::string("PIN.001");
  for (const Figures& f : relation_tables()) {
    SCOPED_TRACE(std::string(f.label));
    const rt::TableDef* d = rt::Dictionary::instance().find(f.label);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->prefix(), f.prefix);
    EXPECT_EQ(d->info.display_name, f.display_name);
    EXPECT_EQ(d->info.storage, rt::Storage::Server);
    EXPECT_TRUE(d->info.has_owner);
    EXPECT_EQ(d->info.file_name(), f.file);
    EXPECT_EQ(static_cast<int>(d->fields.size()), f.fields);
    EXPECT_EQ(std::count_if(d->fields.begin(), d->fields.end(),
                            [](const rt::FieldDef& x) { return x.offset < 0; }),
              f.memos);
    EXPECT_EQ(d->record_size, f.record);
    ASSERT_EQ(static_cast<int>(d->keys.size()), f.keys);
    EXPECT_EQ(!d->keys.empty() && d->keys[0].primary() ? std::string_view(d->keys[0].name) : "", f.primary);
    std::vector<std::string_view> numbered;
    for (const auto& k : d->keys)
      if (k.autonumbered()) numbered.push_back(k.name);
    EXPECT_EQ(numbered, f.numbered);
    EXPECT_EQ(static_cast<int>(d->info.relations.size()), f.relations);
    EXPECT_EQ(static_cast<int>(d->info.rules.size()), f.rules);
    EXPECT_EQ(d->info.parents, f.parents);
  }
  // The two keys whose duplicate message names a Dutch description instead of the key.
  EXPECT_EQ(PERSOON::definition().find_key("LOGINKEY")->description,
            "Extra sleutel om unieke loginID te verifieren");
  EXPECT_EQ(POSTCODE::definition().find_key("CODEKEY")->description, "Gesorteerd op postcode");
}

// Over the session, layout and relation tables and whatever other tables are registered: a
// relation's parent fields exist, its child key starts with the child fields in link order,
// and both sides declare it. Relations to tables not registered here are checked by name only.
TEST(RelationTables, RelationsMatchTheChildKeysOnBothSides) {
  register_session_tables();
  register_layout_tables();
  register_relation_tables();
  const auto& dictionary = rt::Dictionary::instance();
  const std::vector<const rt::TableDef*> ours = {
      &BASIS::definition(),    &BASISJAAR::definition(),     &BASISVAR::definition(),
      &CONFIGURATIE::definition(), &USERS::definition(),     &USERSACT::definition(),
      &USERSBEV::definition(), &USERSBLK::definition(),      &USERSAGN::definition(),
      &USERSTMP::definition(), &IPHOLD::definition(),        &LAYOUT::definition(),
      &LAYOUTCONTROL::definition(), &MEMOSYSTEEM::definition(), &LOGMAIL::definition(),
      &EXPORT::definition(),   &CLIEOP03::definition(),      &RELATIE::definition(),
      &PERSOON::definition(),  &AFLEVERADRES::definition(),  &RELATIEBRANCHE::definition(),
      &PERSOONINTERESSE::definition(), &POSTCODE::definition()};
  for (const rt::TableDef* parent : ours) {
    for (const auto& r : parent->info.relations) {
      SCOPED_TRACE(std::string(parent->label()) + " -> " + std::string(r.child));
      ASSERT_FALSE(r.links.empty());
      for (const auto& [parent_field, child_field] : r.links) EXPECT_NE(parent->find_field(parent_field), nullptr);
      const rt::TableDef* child = dictionary.find(r.child);
      if (!child) continue;
      const rt::KeyDef* key = child->find_key(r.child_key);
      ASSERT_NE(key, nullptr);
      ASSERT_LE(r.links.size(), key->parts.size());
      for (std::size_t i = 0; i < r.links.size(); ++i)
        EXPECT_EQ(child->fields[key->parts[i].field].name, r.links[i].second);
      const auto& parents = child->info.parents;
      EXPECT_TRUE(std::find(parents.begin(), parents.end(), parent->label()) != parents.end())
          << "the child does not name its parent";
    }
    for (std::string_view label : parent->info.parents) {
      const rt::TableDef* other = dictionary.find(label);
      if (!other) continue;
      SCOPED_TRACE(std::string(parent->label()) + " <- " + std::string(label));
      const auto& rel = other->info.relations;
      EXPECT_TRUE(std::any_of(rel.begin(), rel.end(), [&](const auto& r) { return r.child == parent->label(); }));
    }
    for (const auto& rule : parent->info.rules) {
      if (rule.kind != rt::RuleKind::MustExist) continue;
      const rt::TableDef* other = dictionary.find(rule.table);
      if (!other) continue;
      EXPECT_NE(other->find_key(rule.key), nullptr) << parent->label() << ":" << rule.field;
    }
  }
}

TEST(RelationTables, NewPersonsAndAddressesStartInTheNetherlands) {
  PERSOON person;
  PERSOON::definition().info.prime(person);
  EXPECT_EQ(person.ONLINEPRIJS, 1);
  EXPECT_EQ(person.LAND.str(), "NL");

  AFLEVERADRES address;
  AFLEVERADRES::definition().info.prime(address);
  EXPECT_EQ(address.LAND.str(), "NL");
}

}  // namespace
