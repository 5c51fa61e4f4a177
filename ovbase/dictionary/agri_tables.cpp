/*
 * Describes the livestock, feed, delivery message, dangerous goods and repair status tables to the
 * dictionary and holds a record buffer for each. An info() gives the storage, the child tables
 * that refer to the table and the values its fields accept. Links pair a field of the table with
 * the field of the child that holds it. The children are named by text, so a name has to match the
 * other table's label exactly. register_agri_tables hands the definitions to the one shared
 * dictionary.
 */
#include "ovbase/dictionary/agri_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// One buffer per thread: a row read into STL on one thread is not seen on another.
thread_local STALDIER STL;
thread_local VOERSOORT VRS;
thread_local KRINGLOOPWIJZERLEVERINGSBERICHT KLB;
thread_local ADRCODE ADR;
thread_local REPARATIESTATUS RPS;

// The codes and the labels of a list rule pair up by position: "0" is 'Staldier' and "1" is
// 'Graasdier'. The range of 1 to 99 is narrower than the Byte of CODE could hold, and its message
// repeats the bounds as text, so both change together.
rt::TableInfo STALDIER::info() {
  return {
      .label = "STALDIER",
      .prefix = "STL",
      .display_name = "Staldier",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::STALDIER),
      .has_owner = true,
      .relations =
          {
              // The mineral accounting reads the kind of booked lines: a kind in use stays.
              {.child = "REGEL", .child_key = "StaldierKey", .links = {{"CODE", "STALDIER"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
          },
      .rules =
          {
              {.field = "CODE", .kind = RuleKind::Range, .low = 1, .high = 99,
               .field_text = "Geef hier de unieke staldiercode op", .message = "1 .. 99"},
              // GRAAS has no description of its own, so its name serves as the field text.
              {.field = "GRAAS", .kind = RuleKind::InList, .codes = {"0", "1"},
               .field_text = "STL:Graas", .message = "'Staldier','Graasdier'"},
          },
  };
}

// Deleting a feed type empties VOERSOORT in the articles that carry it instead of refusing; the
// articles themselves stay. ARTIKEL names this table among its parents.
rt::TableInfo VOERSOORT::info() {
  return {
      .label = "VOERSOORT",
      .prefix = "VRS",
      .display_name = "Voersoort",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VOERSOORT),
      .has_owner = true,
      .relations =
          {
              {.child = "ARTIKEL", .child_key = "VoersoortKey", .links = {{"CODE", "VOERSOORT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
  };
}

rt::TableInfo KRINGLOOPWIJZERLEVERINGSBERICHT::info() {
  // A message outlives its invoice: the invoice side declares no update or delete rule.
  return {
      .label = "KRINGLOOPWIJZERLEVERINGSBERICHT",
      .prefix = "KLB",
      .display_name = "KringloopwijzerLeveringsBericht",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::KRINGLOOPWIJZERLEVERINGSBERICHT),
      .has_owner = true,
      .parents = {"VERKOOPFACTUUR"},
  };
}

// The lists are not in numeric order and pair with their labels by position: in MAXIMUM "-1" comes
// first as 'Geen vrijstelling' and "0" last as 'Vrijstelling', so a code may only move along with
// its label. In CATEGORIE 255, the highest value of a Byte, stands for 'Uitzondering'.
rt::TableInfo ADRCODE::info() {
  return {
      .label = "ADRCODE",
      .prefix = "ADR",
      .display_name = "AdrCode",
      .noun = "ADR-code",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::ADRCODE),
      .has_owner = true,
      .relations =
          {
              {.child = "ARTIKEL", .child_key = "AdrKey", .links = {{"CODE", "ADRCODE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .rules =
          {
              {.field = "CODE", .kind = RuleKind::Range, .low = 1, .high = 9999,
               .field_text = "Geef hier een unieke code op", .message = "1 .. 9999"},
              {.field = "CATEGORIE", .kind = RuleKind::InList, .codes = {"0", "1", "2", "3", "4", "255"},
               .field_text = "Selecteer een categorie", .message = "'0','1','2','3','4','Uitzondering'"},
              {.field = "MAXIMUM", .kind = RuleKind::InList, .codes = {"-1", "20", "50", "333", "1000", "0"},
               .field_text = "Geef hier de maximaal toegestane hoeveelheid op in kilogrammen of liters t.b.v. "
                             "ADR punten systeem",
               .message = "'Geen vrijstelling','20','50','333','1000','Vrijstelling'"},
          },
  };
}

// The child holds the status number in a field named ACTIE, hence the link from NUMMER to ACTIE. A
// changed number is carried into the repair orders.
rt::TableInfo REPARATIESTATUS::info() {
  return {
      .label = "REPARATIESTATUS",
      .prefix = "RPS",
      .display_name = "ReparatieStatus",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::REPARATIESTATUS),
      .has_owner = true,
      .relations =
          {
              // A status that repair orders carry stays: clearing it would lose where they stand.
              {.child = "REPARATIE", .child_key = "ActieKey", .links = {{"NUMMER", "ACTIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
          },
  };
}

// A new table in this group needs its own add here, next to its record and info().
void register_agri_tables() {
  auto& d = rt::Dictionary::instance();
  d.add(STALDIER::definition());
  d.add(VOERSOORT::definition());
  d.add(KRINGLOOPWIJZERLEVERINGSBERICHT::definition());
  d.add(ADRCODE::definition());
  d.add(REPARATIESTATUS::definition());
}
