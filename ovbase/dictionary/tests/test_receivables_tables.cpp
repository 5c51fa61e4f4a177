/*
 * Pins the declarations of the receivables tables to literal figures: registration comes first,
 * then a row per table goes through table_checks::expect_declared. A row names its table file
 * either by a pointer to the table's BST variable or, for OPENPOSTEN, by the literal name that the
 * test has just put there.
 */
#include "ovbase/dictionary/receivables_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(ReceivablesTables, DeclarationsMatchTheCatalogue) {
  register_receivables_tables();
  register_ledger_tables();
  // Must be set before the checks run, because the OPENPOSTEN row expects this text and not
  // whatever the variable held before.
  BST::OPENPOSTEN = "\\001\\OPP";  // the name its run set on this thread
  const Figures cases[] = {
      {OPENPOSTEN::definition(), "OPENPOSTEN", "OPP", "Openposten", "\\001\\OPP", 26, 0, 177,
       "RelatieKey:DNO Artikelkey:DO BetalingsconditieKey:DNO"},
      {AANMANING::definition(), "AANMANING", "AAN", "Aanmaning", &BST::AANMANING, 5, 0, 17,
       "IDKey:PNOA RelatieKey:DNO"},
      {AANMANINGFACTUUR::definition(), "AANMANINGFACTUUR", "AAF", "AanmaningFactuur", &BST::AANMANINGFACTUUR, 4, 0,
       17, "IDKey:DNO FactuurKey:DNO"},
      {BOEKINGSVOORSTEL::definition(), "BOEKINGSVOORSTEL", "BKV", "Boekingsvoorstel", &BST::BOEKINGSVOORSTEL, 5, 0,
       69, "IBANkey:NO KenmerkKey:NO RelatieKey:DNO RekeningKey:DNO BtwKey:DNO"},
      {BETAALMODULE::definition(), "BETAALMODULE", "BTM", "Betaalmodule", &BST::BETAALMODULE, 2, 0, 21,
       "ModuleKey:PNO BetalingsconditieKey:DNO"},
      {TEONTVANGENFACTUREN::definition(), "TEONTVANGENFACTUREN", "TOF", "TeOntvangenFacturen",
       &BST::TEONTVANGENFACTUREN, 7, 0, 28,
       "InkoopKey:PNO BoekstukKey:NO RelatieKey:DNO RekeningKey:DNO ProjectKey:DNO"},
      {TEBOEKEN::definition(), "TEBOEKEN", "TBK", "TeBoeken", &BST::TEBOEKEN, 9, 1, 141, "NummerKey:POA"},
  };
  for (const auto& c : cases) table_checks::expect_declared(c);
  // Empties the name again, so that a later test on this thread does not inherit it.
  BST::OPENPOSTEN.clear();
}

}  // namespace
