/*
 * Gives every thread its own record buffer for the six tables and describes those tables to the
 * runtime's dictionary. Each info() states the file name, the links to parent and child tables and
 * the rules on field values, and register_crm_tables passes the resulting definitions on. Tables,
 * keys and fields refer to each other by text here, so a string has to match the name given in the
 * header; the compiler does not check it.
 */
#include "ovbase/dictionary/crm_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// Thread-local, so a record loaded into a buffer by one thread is not visible to another.
thread_local ACTIVITEIT ACT;
thread_local ACTIVITEITSOORT ASR;
thread_local TRAJECT TRJ;
thread_local PROJECT PRJ;
thread_local DOSSIERINDEX DSI;
thread_local DOSSIER DSS;

// The upper limit of both times counts hundredths of a second from midnight, plus one: 23:59:00 is
// 86340 seconds, and 86340 * 100 + 1 = 8634001. The added one leaves 0 free for no time. The seven
// MARKER codes and the seven texts of the message stand in the same order, from 1 with 'Paars' to
// 0 with 'nvt', so a change to one list needs the same change in the other.
rt::TableInfo ACTIVITEIT::info() {
  // 8634001 is the time number of 23:59:00; no time (0) is allowed.
  return {
      .label = "ACTIVITEIT",
      .prefix = "ACT",
      .display_name = "Activiteit",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::ACTIVITEIT),
      .has_owner = true,
      .parents = {"ACTIVITEITSOORT", "RELATIE", "USERS", "TRAJECT", "PERSOON"},
      .rules =
          {
              {.field = "TIJDSTART", .kind = RuleKind::Range, .low = 0, .high = 8634001,
               .field_text = "Geef hier de begintijd op", .message = "0 .. 8634001"},
              {.field = "TIJDEIND", .kind = RuleKind::Range, .low = 0, .high = 8634001,
               .field_text = "Geef hier de eindtijd op", .message = "0 .. 8634001"},
              {.field = "GEBRUIKER", .kind = RuleKind::MustExist, .table = "USERS", .key = "CodeKey",
               .field_text = "Geef hier de gebruiker op", .message = "Users"},
              {.field = "SOORT", .kind = RuleKind::MustExist, .table = "ACTIVITEITSOORT", .key = "NummerKey",
               .field_text = "Selecteer een activiteitsoort", .message = "ActiviteitSoort"},
              {.field = "MARKER", .kind = RuleKind::InList, .codes = {"1", "2", "3", "4", "5", "6", "0"},
               .field_text = "Markeer activiteit met icoon",
               .message = "'Paars','Blauw','Groen','Geel','Oranje','Rood','nvt'"},
              {.field = "KANS", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "Geef hier de scoringskans op", .message = "0 .. 100"},
          },
  };
}

// Restrict keeps a kind from being deleted while activities use it, and Cascade carries a changed
// NUMMER into their SOORT. Together they uphold the MustExist rule on SOORT in ACTIVITEIT.
rt::TableInfo ACTIVITEITSOORT::info() {
  return {
      .label = "ACTIVITEITSOORT",
      .prefix = "ASR",
      .display_name = "ActiviteitSoort",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::ACTIVITEITSOORT),
      .has_owner = true,
      .relations =
          {
              {.child = "ACTIVITEIT", .child_key = "SoortKey", .links = {{"NUMMER", "SOORT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
          },
  };
}

// Activities outlive their trajectory: on deletion Clear empties their TRAJECT field, which also
// takes them out of the optional TrajectKey.
rt::TableInfo TRAJECT::info() {
  return {
      .label = "TRAJECT",
      .prefix = "TRJ",
      .display_name = "Traject",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::TRAJECT),
      .has_owner = true,
      .relations =
          {
              {.child = "ACTIVITEIT", .child_key = "TrajectKey", .links = {{"NUMMER", "TRAJECT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .parents = {"RELATIE", "RAYON"},
      .rules =
          {
              {.field = "STATUS", .kind = RuleKind::InList, .codes = {"0", "1", "2", "3"},
               .field_text = "Status traject",
               .message = "'Open','Gesloten (positief)','Gesloten (onbepaald)','Gesloten (negatief)'"},
          },
      .prime =
          [](rt::Record& r) {
            // The cast is unchecked and relies on being handed a TRAJECT record, which is why this
            // function belongs in TRAJECT's own definition.
            auto& t = static_cast<TRAJECT&>(r);
            t.SOORT = "V";
          },
  };
}

// All eight links start from DOSSIER, never from the PROJECT number. A child's PROJECT column
// therefore holds the dossier number: with DOSSIER 12 and PROJECT 0, a linked order carries 12.
// Indexed documents block a deletion; the other seven children stay and have their PROJECT
// cleared.
rt::TableInfo PROJECT::info() {
  return {
      .label = "PROJECT",
      .prefix = "PRJ",
      .display_name = "Project",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::PROJECT),
      .has_owner = true,
      .relations =
          {
              {.child = "DOSSIERINDEX", .child_key = "DossierKey", .links = {{"DOSSIER", "DOSSIER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "VERKOOPORDER", .child_key = "ProjectKey", .links = {{"DOSSIER", "PROJECT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "INKOOPORDER", .child_key = "ProjectKey", .links = {{"DOSSIER", "PROJECT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPFACTUUR", .child_key = "ProjectKey", .links = {{"DOSSIER", "PROJECT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "REPARATIE", .child_key = "ProjectKey", .links = {{"DOSSIER", "PROJECT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPPAKBON", .child_key = "ProjectKey", .links = {{"DOSSIER", "PROJECT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "DAGBOEKJOURNAAL", .child_key = "ProjectKey", .links = {{"DOSSIER", "PROJECT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "TEONTVANGENFACTUREN", .child_key = "ProjectKey", .links = {{"DOSSIER", "PROJECT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .parents = {"RELATIE"},
  };
}

// The MustExist rule searches DossierKey of PROJECT, so the PROJECT record has to exist before a
// document can be indexed under its dossier.
rt::TableInfo DOSSIERINDEX::info() {
  return {
      .label = "DOSSIERINDEX",
      .prefix = "DSI",
      .display_name = "DossierIndex",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::DOSSIERINDEX),
      .has_owner = true,
      // Deleting an index record leaves the document's contents in the dossier file.
      .relations =
          {
              {.child = "DOSSIER", .child_key = "DocumentKey", .links = {{"DOCUMENTID", "DOCUMENTID"}},
               .on_update = RelationMode::None, .on_delete = RelationMode::None},
          },
      .parents = {"PROJECT"},
      .rules =
          {
              {.field = "DOSSIER", .kind = RuleKind::MustExist, .table = "PROJECT", .key = "DossierKey",
               .field_text = "Koppelveld met dossier/project", .message = "Project"},
          },
  };
}

// The file name is a lambda that evaluates BST::DOSSIER at each call. Storing the text itself
// would fix the name held by the thread that ran the registration.
rt::TableInfo DOSSIER::info() {
  return {
      .label = "DOSSIER",
      .prefix = "DSS",
      .display_name = "Dossier",
      .storage = rt::Storage::Server,
      // Read on the opening thread: each thread names its own dossier file.
      .file_name = [] { return BST::DOSSIER; },
      .has_owner = true,
      .parents = {"DOSSIERINDEX"},
  };
}

// Has no guard of its own against a second run; register_all_tables calls it inside its call_once.
// A new table of this group needs a line here to reach the dictionary.
void register_crm_tables() {
  auto& d = rt::Dictionary::instance();
  d.add(ACTIVITEIT::definition());
  d.add(ACTIVITEITSOORT::definition());
  d.add(TRAJECT::definition());
  d.add(PROJECT::definition());
  d.add(DOSSIERINDEX::definition());
  d.add(DOSSIER::definition());
}
