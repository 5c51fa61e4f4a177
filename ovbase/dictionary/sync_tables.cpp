/*
 * Describes the ten tables of the shop and portal exchange to the runtime's dictionary and holds
 * each thread's record buffer for them. The info() functions give names and storage, and
 * register_sync_tables() adds the definitions. Most tables stand on their own: B2BSYNCIN is the
 * only one here that declares a child, and WCIN and WCKOPPELING are the only ones that name
 * parents.
 */
#include "ovbase/dictionary/sync_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using ovbase::named_by;

// Each thread has its own ten buffers, so a thread that works through a queue does not disturb the
// row another thread has loaded.
thread_local WEBSYNCOUT WSO;
thread_local B2BSYNCOUT BSO;
thread_local WCOUT WCO;
thread_local WEBSYNCIN WSI;
thread_local B2BSYNCIN BSI;
thread_local WCIN WCI;
thread_local WCKOPPELING WCK;
thread_local SYNC SNC;
thread_local WEBBESTAND WBB;
thread_local B2BBESTAND BBS;

// The only table here that states a version; raise it together with a further change to the fields
// of WEBSYNCOUT.
rt::TableInfo WEBSYNCOUT::info() {
  return {
      .label = "WEBSYNCOUT",
      .prefix = "WSO",
      .display_name = "WebSyncOut",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::WEBSYNCOUT),
      .has_owner = true,
      // 2: the kind of the row (SOORT).
      .version = 2,
  };
}

rt::TableInfo B2BSYNCOUT::info() {
  return {
      .label = "B2BSYNCOUT",
      .prefix = "BSO",
      .display_name = "B2BSyncOut",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::B2BSYNCOUT),
      .has_owner = true,
  };
}

// A row of this queue names the table it concerns by prefix, in the three-character field TABEL,
// so the prefixes used there must be no longer than that.
rt::TableInfo WCOUT::info() {
  return {
      .label = "WCOUT",
      .prefix = "WCO",
      .display_name = "WCout",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::WCOUT),
      .has_owner = true,
  };
}

rt::TableInfo WEBSYNCIN::info() {
  return {
      .label = "WEBSYNCIN",
      .prefix = "WSI",
      .display_name = "WebSyncIn",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::WEBSYNCIN),
      .has_owner = true,
  };
}

// When message 120 is deleted, the VERKOOPORDEREXTENSIE rows with BERICHTID 120 are found through
// BerichtIDKey and that field is emptied. A changed ID is not passed on, so an ID must stay as it
// is once orders refer to it.
rt::TableInfo B2BSYNCIN::info() {
  return {
      .label = "B2BSYNCIN",
      .prefix = "BSI",
      .display_name = "B2BSyncIn",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::B2BSYNCIN),
      .has_owner = true,
      .relations =
          {
              // The sales orders made from a deleted message stay; they lose only its number.
              {.child = "VERKOOPORDEREXTENSIE", .child_key = "BerichtIDKey", .links = {{"ID", "BERICHTID"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::Clear},
          },
  };
}

// Only the parent's name is given here; the key and the update and delete modes of a relation are
// stated in the parent's own info().
rt::TableInfo WCIN::info() {
  return {
      .label = "WCIN",
      .prefix = "WCI",
      .display_name = "WCin",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::WCIN),
      .has_owner = true,
      .parents = {"VERKOOPORDER"},
  };
}

rt::TableInfo WCKOPPELING::info() {
  return {
      .label = "WCKOPPELING",
      .prefix = "WCK",
      .display_name = "WCkoppeling",
      .noun = "webshopkoppeling",
      .plural = "webshopkoppelingen",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::WCKOPPELING),
      .has_owner = true,
      .parents = {"RELATIE", "MERK", "VERKOOPORDER"},
  };
}

rt::TableInfo SYNC::info() {
  return {
      .label = "SYNC",
      .prefix = "SNC",
      .display_name = "Sync",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::SYNC),
      .has_owner = true,
  };
}

// NAAM is the primary key and ignores case, so "List.csv" and "LIST.CSV" count as the same file
// and cannot both have a row.
rt::TableInfo WEBBESTAND::info() {
  return {
      .label = "WEBBESTAND",
      .prefix = "WBB",
      .display_name = "WebBestand",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::WEBBESTAND),
      .has_owner = true,
  };
}

rt::TableInfo B2BBESTAND::info() {
  return {
      .label = "B2BBESTAND",
      .prefix = "BBS",
      .display_name = "B2BBestand",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::B2BBESTAND),
      .has_owner = true,
  };
}

// A table left out here still compiles and has its buffers, but this function does not make it
// known to the dictionary.
void register_sync_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(WEBSYNCOUT::definition());
  dictionary.add(B2BSYNCOUT::definition());
  dictionary.add(WCOUT::definition());
  dictionary.add(WEBSYNCIN::definition());
  dictionary.add(B2BSYNCIN::definition());
  dictionary.add(WCIN::definition());
  dictionary.add(WCKOPPELING::definition());
  dictionary.add(SYNC::definition());
  dictionary.add(WEBBESTAND::definition());
  dictionary.add(B2BBESTAND::definition());
}
