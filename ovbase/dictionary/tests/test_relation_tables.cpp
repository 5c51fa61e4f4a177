#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;
using table_checks::KeyCount;

TEST(RelationTables, EveryTableHasTheFiguresOfTheCatalogue) {
  register_relation_tables();
  BST::RELATIE = std::string("REL.001");
  BST::PERSOON = std::string("PER.001");
  BST::AFLEVERADRES = std::string("AFL.001");
  BST::RELATIEBRANCHE = std::string("RLB.001");
  BST::PERSOONINTERESSE = std::string("PIN.001");
  const Figures figures[] = {
      {RELATIE::definition(), "RELATIE", "REL", "Relatie", "REL.001", 96, 1, 858,
       KeyCount{14, "NummerKey", {"NummerKey"}}, 27, 11,
       {"MAGAZIJN", "LAND", "SCHEMA", "GROEP", "BETALINGSCONDITIE", "VERZENDWIJZE", "RAYON", "TAAL", "VALUTA"}},
      {PERSOON::definition(), "PERSOON", "PER", "Persoon", "PER.001", 25, 0, 469,
       KeyCount{6, "NummerKey", {"NummerKey"}}, 8, 2, {"LAND", "RELATIE", "FUNCTIE"}},
      {AFLEVERADRES::definition(), "AFLEVERADRES", "AFL", "Afleveradres", "AFL.001", 18, 0, 345,
       KeyCount{3, "RelatieKey", {"RelatieKey"}}, 5, 0, {"LAND", "RELATIE", "PERSOON"}},
      {RELATIEBRANCHE::definition(), "RELATIEBRANCHE", "RLB", "RelatieBranche", "RLB.001", 2, 0, 8,
       KeyCount{2, "", {}}, 0, 2, {"BRANCHE", "RELATIE"}},
      {PERSOONINTERESSE::definition(), "PERSOONINTERESSE", "PIN", "PersoonInteresse", "PIN.001", 2, 0, 8,
       KeyCount{2, "", {}}, 0, 2, {"INTERESSE", "PERSOON"}},
      {POSTCODE::definition(), "POSTCODE", "PST", "Postcode", "POSTCODE", 4, 0, 40, KeyCount{1, "CODEKEY", {}}, 0, 0,
       {}},
  };
  for (const Figures& f : figures) table_checks::expect_figures(f);
  // The two keys whose duplicate message names a Dutch description instead of the key.
  EXPECT_EQ(PERSOON::definition().find_key("LOGINKEY")->description,
            "Extra sleutel om unieke loginID te verifieren");
  EXPECT_EQ(POSTCODE::definition().find_key("CODEKEY")->description, "Gesorteerd op postcode");
}

// Over the session, layout and relation tables and whatever other tables are registered: a
// relation's parent fields exist, its child key starts with the child fields in link order,
// and both sides declare it; a rule names a key that exists and says what it checks.
// Relations to tables not registered here are checked by name only.
TEST(RelationTables, RelationsMatchTheChildKeysOnBothSides) {
  register_session_tables();
  register_layout_tables();
  register_relation_tables();
  const std::vector<const rt::TableDef*> ours = {
      &BASIS::definition(),    &BASISJAAR::definition(),     &BASISVAR::definition(),
      &CONFIGURATIE::definition(), &USERS::definition(),     &USERSACT::definition(),
      &USERSBEV::definition(), &USERSBLK::definition(),      &USERSAGN::definition(),
      &USERSTMP::definition(), &IPHOLD::definition(),        &LAYOUT::definition(),
      &LAYOUTCONTROL::definition(), &MEMOSYSTEEM::definition(), &LOGMAIL::definition(),
      &EXPORT::definition(),   &CLIEOP03::definition(),      &RELATIE::definition(),
      &PERSOON::definition(),  &AFLEVERADRES::definition(),  &RELATIEBRANCHE::definition(),
      &PERSOONINTERESSE::definition(), &POSTCODE::definition()};
  for (const rt::TableDef* table : ours) {
    table_checks::expect_relations_agree(*table);
    table_checks::expect_rule_messages(*table);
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
