// Prices and groups: figures against the catalogue and the field numbering of purchase prices.
#include "ovbase/dictionary/price_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(PriceTables, EveryTableHasTheFiguresOfTheCatalogue) {
  ovbase::register_all_tables();  // with the neighbours their relations reach
  const Figures figures[] = {
      {PRIJSVERKOOP::definition(), "PRIJSVERKOOP", "PRV", "PrijsVerkoop", &BST::PRIJSVERKOOP, 20, 0, 96,
       "ArtikelKey:PNO ValutaKey:DNO", 0, 5, {"ARTIKEL", "VALUTA"}},
      {PRIJSINKOOP::definition(), "PRIJSINKOOP", "PRI", "PrijsInkoop", &BST::PRIJSINKOOP, 28, 1, 160,
       "RelatieKey:PNO ArtikelKey:DNO ValutaKey:DNO BestelCodeKey:DNO", 0, 10, {"ARTIKEL", "VALUTA", "RELATIE"}},
      {PRIJSAFSPRAAK::definition(), "PRIJSAFSPRAAK", "PRA", "PrijsAfspraak", &BST::PRIJSAFSPRAAK, 19, 0, 84,
       "RelatieKey:PNO GroepKey:DNO ArtikelKey:DNO ValutaKey:DNO", 0, 4, {"RELATIE", "ARTIKEL", "GROEP", "VALUTA"}},
      {GROEP::definition(), "GROEP", "GRP", "Groep", &BST::GROEP, 16, 0, 143,
       "NummerKey:PNOA RekeningKey:DNO BtwKey:DNO", 3, 4, {"SCHEMA", "BTWCODE"}},
  };
  for (const Figures& f : figures) table_checks::expect_declared(f);
}

// The supplier's long description sits between the order description and its print flag, so
// the fields after it are numbered one higher than their place in the record.
TEST(PriceTables, PurchasePriceMemoCountsInTheFieldNumbers) {
  const rt::TableDef& d = PRIJSINKOOP::definition();
  EXPECT_EQ(d.find_field("BESTELOMSCHRIJVING")->number, 20);
  EXPECT_EQ(d.find_field("BESTELOMSCHRIJVINGUITGEBREID")->number, 21);
  EXPECT_EQ(d.find_field("BESTELOMSCHRIJVINGUITGEBREIDORDER")->number, 22);
  EXPECT_EQ(d.find_field("PRI:MUTATIEDATUM")->number, 28);
  EXPECT_EQ(d.find_field("BESTELOMSCHRIJVINGUITGEBREIDORDER")->offset,
            d.find_field("BESTELOMSCHRIJVING")->offset + 40);
}

}  // namespace
