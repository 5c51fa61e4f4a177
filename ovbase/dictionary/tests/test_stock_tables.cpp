// Warehouses, stock, warehouse-price history and serial numbers: figures against the catalogue.
#include "ovbase/dictionary/stock_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(StockTables, EveryTableHasTheFiguresOfTheCatalogue) {
  ovbase::register_all_tables();  // with the neighbours their relations reach
  // The file is given as a pointer to the BST variable, so these rows pin which variable a table
  // uses and not a fixed name. Keys are one string of name:flags entries parted by spaces;
  // SERIENUMMER, for example, lists three. The closing list names related tables, such as ARTIKEL,
  // MAGAZIJN and REGEL for VOORRAAD.
  const Figures figures[] = {
      {MAGAZIJN::definition(), "MAGAZIJN", "MAG", "Magazijn", &BST::MAGAZIJN, 5, 0, 34, "NummerKey:PNOA", 4, 1, {}},
      {VOORRAAD::definition(), "VOORRAAD", "VRD", "Voorraad", &BST::VOORRAAD, 8, 0, 52,
       "ArtikelKey:NO MagazijnKey:DNO", 1, 0, {"ARTIKEL", "MAGAZIJN", "REGEL"}},
      {VOORRAADSUB::definition(), "VOORRAADSUB", "VRL", "VoorraadSub", &BST::VOORRAADSUB, 3, 0, 27,
       "ArtikelKey:DO", 0, 0, {"VOORRAAD"}},
      {ARTIKELMUTATIEMAGAZIJNPRIJS::definition(), "ARTIKELMUTATIEMAGAZIJNPRIJS", "AMM",
       "ArtikelMutatieMagazijnprijs", &BST::ARTIKELMUTATIEMAGAZIJNPRIJS, 5, 0, 32, "ArtikelKey:PNO", 0, 0,
       {"ARTIKEL"}},
      {SERIENUMMER::definition(), "SERIENUMMER", "SER", "Serienummer", &BST::SERIENUMMER, 10, 0, 48,
       "NummerKey:PN InkoopKey:DNO VerkoopKey:DNO", 0, 0, {"REGEL"}},
  };
  // A new stock table needs its own row above; this loop checks the rows and does not look for
  // tables left out.
  for (const Figures& f : figures) table_checks::expect_declared(f);
}

}  // namespace
