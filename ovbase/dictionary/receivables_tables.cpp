/*
 * Describes seven server tables for open items, reminders and booking input, and adds them to the
 * shared dictionary. The header declares the fields and keys; each info() here supplies the rest:
 * label, file name, parents, child relations and validation rules. Tables, fields and keys are
 * named as strings, so a rename in the header must be repeated here, and in the relation tables
 * that point at them.
 */
#include "ovbase/dictionary/receivables_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// Each thread has its own set of these record buffers. A row or field value that one thread puts
// in OPP is not seen through OPP in another thread.
thread_local OPENPOSTEN OPP;
thread_local AANMANING AAN;
thread_local AANMANINGFACTUUR AAF;
thread_local BOEKINGSVOORSTEL BKV;
thread_local BETAALMODULE BTM;
thread_local TEONTVANGENFACTUREN TOF;
thread_local TEBOEKEN TBK;

rt::TableInfo OPENPOSTEN::info() {
  // The name is what the opening thread's last run that prepared a work file set. The parents
  // declare no rules towards a work file, so nothing they do reaches it.
  return {
      .label = "OPENPOSTEN",
      .prefix = "OPP",
      .display_name = "Openposten",
      .storage = rt::Storage::Server,
      .file_name = [] { return BST::OPENPOSTEN; },
      .has_owner = true,
      .parents = {"ARTIKEL", "RELATIE", "BETALINGSCONDITIE"},
  };
}

// Reminder numbers run from 1 to 4, in step with the four elements of DATUMAANMANING in
// OPENPOSTEN; a fifth reminder needs both changed. The covered invoices follow their reminder when
// its ID changes and are deleted with it.
rt::TableInfo AANMANING::info() {
  return {
      .label = "AANMANING",
      .prefix = "AAN",
      .display_name = "Aanmaning",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::AANMANING),
      .has_owner = true,
      .relations =
          {
              {.child = "AANMANINGFACTUUR", .child_key = "IDKey", .links = {{"ID", "ID"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .parents = {"RELATIE"},
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::Range, .low = 1, .high = 4,
               .field_text = "Volhnummer aanmaning", .message = "1 .. 4"},
          },
  };
}

// Two keys called IDKey are involved: the rule looks in AANMANING's, which is the primary key,
// while the one of this table allows duplicates, so one reminder can cover several invoices.
rt::TableInfo AANMANINGFACTUUR::info() {
  return {
      .label = "AANMANINGFACTUUR",
      .prefix = "AAF",
      .display_name = "AanmaningFactuur",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::AANMANINGFACTUUR),
      .has_owner = true,
      .parents = {"AANMANING"},
      .rules =
          {
              {.field = "ID", .kind = RuleKind::MustExist, .table = "AANMANING", .key = "IDKey",
               .field_text = "Aanmaning", .message = "Aanmaning"},
          },
  };
}

rt::TableInfo BOEKINGSVOORSTEL::info() {
  return {
      .label = "BOEKINGSVOORSTEL",
      .prefix = "BKV",
      .display_name = "Boekingsvoorstel",
      .noun = "boekingsvoorstel",
      .plural = "boekingsvoorstellen",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::BOEKINGSVOORSTEL),
      .has_owner = true,
      .parents = {"RELATIE", "SCHEMA", "BTWCODE"},
  };
}

rt::TableInfo BETAALMODULE::info() {
  return {
      .label = "BETAALMODULE",
      .prefix = "BTM",
      .display_name = "Betaalmodule",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::BETAALMODULE),
      .has_owner = true,
      .parents = {"BETALINGSCONDITIE"},
  };
}

// INKOOPORDER is the primary key here and must exist as an order as well, so an order has at most
// one row.
rt::TableInfo TEONTVANGENFACTUREN::info() {
  return {
      .label = "TEONTVANGENFACTUREN",
      .prefix = "TOF",
      .display_name = "TeOntvangenFacturen",
      .noun = "te ontvangen factuur",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::TEONTVANGENFACTUREN),
      .has_owner = true,
      .parents = {"INKOOPORDER", "GROOTBOEKJOURNAAL", "RELATIE", "SCHEMA", "PROJECT"},
      .rules =
          {
              {.field = "INKOOPORDER", .kind = RuleKind::MustExist, .table = "INKOOPORDER", .key = "IDkey",
               .field_text = "ID van inkooporder", .message = "InkoopOrder"},
          },
  };
}

rt::TableInfo TEBOEKEN::info() {
  return {
      .label = "TEBOEKEN",
      .prefix = "TBK",
      .display_name = "TeBoeken",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::TEBOEKEN),
      .has_owner = true,
  };
}

// RELATIE names several of these tables as children, so its relations need this registration as
// well as register_relation_tables.
void register_receivables_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(OPENPOSTEN::definition());
  dictionary.add(AANMANING::definition());
  dictionary.add(AANMANINGFACTUUR::definition());
  dictionary.add(BOEKINGSVOORSTEL::definition());
  dictionary.add(BETAALMODULE::definition());
  dictionary.add(TEONTVANGENFACTUREN::definition());
  dictionary.add(TEBOEKEN::definition());
}
