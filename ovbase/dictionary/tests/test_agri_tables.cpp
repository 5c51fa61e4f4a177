/*
 * Compares the five tables of this subject with their rows in the catalogue; expect_declared takes
 * each row through its figures, rule messages and relations. The tables must be registered first,
 * since the checks look them up in the dictionary by label.
 */
#include "ovbase/dictionary/agri_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(AgriTables, DeclarationsMatchTheCatalogue) {
  register_agri_tables();
  const Figures cases[] = {
      {STALDIER::definition(), "STALDIER", "STL", "Staldier", &BST::STALDIER, 3, 0, 32, "CodeKey:PO"},
      {VOERSOORT::definition(), "VOERSOORT", "VRS", "Voersoort", &BST::VOERSOORT, 2, 0, 42, "CodeKey:PO"},
      {KRINGLOOPWIJZERLEVERINGSBERICHT::definition(), "KRINGLOOPWIJZERLEVERINGSBERICHT", "KLB",
       "KringloopwijzerLeveringsBericht", &BST::KRINGLOOPWIJZERLEVERINGSBERICHT, 7, 2, 33,
       "IDkey:POA FactuurKey:DO StatusKey:DO"},
      {ADRCODE::definition(), "ADRCODE", "ADR", "AdrCode", &BST::ADRCODE, 6, 1, 47, "CodeKey:POA"},
      {REPARATIESTATUS::definition(), "REPARATIESTATUS", "RPS", "ReparatieStatus", &BST::REPARATIESTATUS, 2, 0, 31,
       "NummerKey:PNOA"},
  };
  for (const auto& c : cases) table_checks::expect_declared(c);
  // Validation reaches fields by number, and the memo takes its place in the numbering.
  EXPECT_EQ(ADRCODE::definition().find_field("CATEGORIE")->number, 4);
  // ADRCODE has six fields, one of them a memo; leaving the memo out of the numbering would put
  // MAXIMUM at 5.
  EXPECT_EQ(ADRCODE::definition().find_field("MAXIMUM")->number, 6);
}

}  // namespace
