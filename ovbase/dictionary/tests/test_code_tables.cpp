/*
 * Checks the definitions of nine code tables against literal expected figures, so a changed
 * declaration fails here until its figures change with it. The first test registers the tables and
 * passes each definition to the shared expect_declared check. The second looks closer at
 * VERKOOPDOEL, whose keys must keep their order, part counts and sort directions.
 */
#include "ovbase/dictionary/code_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(CodeTables, DeclarationsMatchTheCatalogue) {
  register_code_tables();
  const Figures cases[] = {
      {BRANCHE::definition(), "BRANCHE", "BRN", "Branche", &BST::BRANCHE, 2, 0, 44, "NummerKey:PNO"},
      {INTERESSE::definition(), "INTERESSE", "INT", "Interesse", &BST::INTERESSE, 2, 0, 44, "NummerKey:PNOA"},
      {FUNCTIE::definition(), "FUNCTIE", "FNC", "Functie", &BST::FUNCTIE, 2, 0, 31, "CodeKey:PNOA"},
      {LAND::definition(), "LAND", "LND", "Land", &BST::LAND, 4, 0, 45, "CodeKey:NO"},
      {TAAL::definition(), "TAAL", "TAL", "Taal", &BST::TAAL, 2, 0, 22, "CodeKey:PNO"},
      {TAALTEKST::definition(), "TAALTEKST", "TLT", "TaalTekst", &BST::TAALTEKST, 4, 0, 278, "TaalKey:NO"},
      {TAALCATEGORIE::definition(), "TAALCATEGORIE", "TLC", "TaalCategorie", &BST::TAALCATEGORIE, 4, 1, 44,
       "CategorieKey:PNO TaalKey:DNO"},
      {RAYON::definition(), "RAYON", "RAY", "Rayon", &BST::RAYON, 4, 0, 46, "CodeKey:PNO"},
      {VERKOOPDOEL::definition(), "VERKOOPDOEL", "VKD", "VerkoopDoel", &BST::VERKOOPDOEL, 10, 0, 116,
       "BOEKJAARKEY:O RelatieKey:DO RayonKey:DO LandKey:DO MerkKey:DO GroepKey:DO"},
  };
  for (const auto& c : cases) table_checks::expect_declared(c);
}

TEST(CodeTables, SalesTargetKeys) {
  const auto& d = VERKOOPDOEL::definition();
  // The duplicate-key message names the year key by its Dutch description.
  EXPECT_EQ(d.keys[0].description, "Extra sleutel om duplicaten te voorkomen");
  EXPECT_EQ(d.keys[1].description, "VKD:RelatieKey");
  EXPECT_EQ(d.keys[0].parts.size(), 6u);
  // The subject keys list the latest year first.
  for (const auto& k : d.keys) {
    // Index 0 is the six-part year key checked above; the two-part pattern applies only to the
    // keys after it.
    if (k.index == 0) continue;
    // Ends the test here if a key has another number of parts, before parts[1] is read.
    ASSERT_EQ(k.parts.size(), 2u) << k.name;
    EXPECT_FALSE(k.parts[0].descending) << k.name;
    EXPECT_TRUE(k.parts[1].descending) << k.name;
  }
  EXPECT_EQ(d.find_field("OMZET")->dim, 12);
  EXPECT_EQ(d.find_field("MARGE")->width, 48);
}

}  // namespace
