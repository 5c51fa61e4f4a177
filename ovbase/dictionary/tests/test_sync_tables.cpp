// The synchronisation queues and links: figures against the catalogue.
#include "ovbase/dictionary/sync_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(SyncTables, EveryTableHasTheFiguresOfTheCatalogue) {
  ovbase::register_all_tables();  // with the neighbours their relations reach
  // The flags after a key's colon are part of what is pinned, and they differ between tables that
  // look alike: the first key of the five rows from WEBSYNCOUT to B2BSYNCIN carries PNOA, while
  // the IDkey of WCIN carries O alone. Changing a key's flags in a declaration therefore means
  // changing its row here. WCKOPPELING has as many keys as fields, seven of both.
  const Figures figures[] = {
      {WEBSYNCOUT::definition(), "WEBSYNCOUT", "WSO", "WebSyncOut", &BST::WEBSYNCOUT, 11, 2, 74, "IDkey:PNOA", 0,
       0, {}},
      {B2BSYNCOUT::definition(), "B2BSYNCOUT", "BSO", "B2BSyncOut", &BST::B2BSYNCOUT, 10, 2, 73, "IDkey:PNOA", 0,
       0, {}},
      {WCOUT::definition(), "WCOUT", "WCO", "WCout", &BST::WCOUT, 12, 2, 83, "NummerKey:PNOA", 0, 0, {}},
      {WEBSYNCIN::definition(), "WEBSYNCIN", "WSI", "WebSyncIn", &BST::WEBSYNCIN, 9, 2, 65,
       "IDkey:PNOA StatusKey:DNO", 0, 0, {}},
      {B2BSYNCIN::definition(), "B2BSYNCIN", "BSI", "B2BSyncIn", &BST::B2BSYNCIN, 10, 3, 62,
       "IDkey:PNOA StatusKey:DNO", 1, 0, {}},
      {WCIN::definition(), "WCIN", "WCI", "WCin", &BST::WCIN, 9, 1, 66, "IDkey:O StatusKey:DNO OrderKey:NO", 0, 0,
       {"VERKOOPORDER"}},
      {WCKOPPELING::definition(), "WCKOPPELING", "WCK", "WCkoppeling", &BST::WCKOPPELING, 7, 0, 33,
       "IDkey:DNO ArtikelKey:NO CategorieKey:NO BTWkey:NO MerkKey:NO RelatieKey:NO OrderKey:NO", 0, 0,
       {"RELATIE", "MERK", "VERKOOPORDER"}},
      {SYNC::definition(), "SYNC", "SNC", "Sync", &BST::SYNC, 7, 0, 24, "TypeKey:O", 0, 0, {}},
      {WEBBESTAND::definition(), "WEBBESTAND", "WBB", "WebBestand", &BST::WEBBESTAND, 3, 0, 88, "NaamKey:PNO", 0,
       0, {}},
      {B2BBESTAND::definition(), "B2BBESTAND", "BBS", "B2BBestand", &BST::B2BBESTAND, 4, 0, 129, "NaamKey:PNO", 0,
       0, {}},
  };
  // The rows do not depend on one another, so their order is free; a queue or link table added to
  // the dictionary needs a row of its own to be covered here.
  for (const Figures& f : figures) table_checks::expect_declared(f);
}

}  // namespace
