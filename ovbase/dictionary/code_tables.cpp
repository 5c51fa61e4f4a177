/*
 * Describes nine small master-data tables to the runtime: each info() returns a TableInfo with the
 * label, the storage, the file name taken through a BST member, the range rules on fields, and the
 * relations to tables that carry this table's code. Relations are declared on the parent and
 * repeated by label in the child's parents list, so both sides have to be kept in step. Tables,
 * keys and fields are linked by plain strings, so the compiler does not notice a renamed struct
 * member. register_code_tables hands all nine definitions to the shared dictionary.
 */
#include "ovbase/dictionary/code_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// One record buffer per table and per thread: a record loaded on one thread is not visible through
// the same name on another. The types and names have to match the extern declarations in the
// header.
thread_local BRANCHE BRN;
thread_local INTERESSE INT;
thread_local FUNCTIE FNC;
thread_local LAND LND;
thread_local TAAL TAL;
thread_local TAALTEKST TLT;
thread_local TAALCATEGORIE TLC;
thread_local RAYON RAY;
thread_local VERKOOPDOEL VKD;

// RELATIEBRANCHE holds the number under its own field name, hence the link from NUMMER to BRANCHE.
// Renumbering 12 to 15 rewrites the 12 in those rows as well, and deleting the record takes those
// rows with it.
rt::TableInfo BRANCHE::info() {
  return {
      .label = "BRANCHE",
      .prefix = "BRN",
      .display_name = "Branche",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::BRANCHE),
      .has_owner = true,
      .relations =
          {
              {.child = "RELATIEBRANCHE", .child_key = "BrancheKey", .links = {{"NUMMER", "BRANCHE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::Range, .low = 0, .high = 999999,
               .field_text = "Elke branche heeft een unieke code", .message = "0 .. 999999"},
          },
  };
}

// The cascade on delete stops at the PERSOONINTERESSE rows that carry the number; no relation here
// leads on to PERSOON itself, so removing an interest costs people only that entry.
rt::TableInfo INTERESSE::info() {
  return {
      .label = "INTERESSE",
      .prefix = "INT",
      .display_name = "Interesse",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::INTERESSE),
      .has_owner = true,
      .relations =
          {
              {.child = "PERSOONINTERESSE", .child_key = "InteresseKey", .links = {{"NUMMER", "INTERESSE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::Range, .low = 0, .high = 999999,
               .field_text = "Elke interesse heeft een unieke code", .message = "0 .. 999999"},
          },
  };
}

// Deleting a function keeps the people who had it and only clears their FUNCTIE field. The rule
// starts at 1, not 0 as for the other numbered tables, so a field cleared to zero cannot match an
// admitted function code.
rt::TableInfo FUNCTIE::info() {
  return {
      .label = "FUNCTIE",
      .prefix = "FNC",
      .display_name = "Functie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::FUNCTIE),
      .has_owner = true,
      .relations =
          {
              {.child = "PERSOON", .child_key = "FunctieKey", .links = {{"CODE", "FUNCTIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .rules =
          {
              {.field = "CODE", .kind = RuleKind::Range, .low = 1, .high = 99,
               .field_text = "Elke functie heeft een unieke code", .message = "1 .. 99"},
          },
      .sorts =
          {
              // The person list's function column sorts through the functions in this order.
              {.fields = {"OMSCHRIJVING"}, .since = 1},
          },
  };
}

// The delete modes differ by child. A country still used by a RELATIE or an AFLEVERADRES cannot be
// deleted, while use by a PERSOON or ARTIKEL only leads to a cleared field there. So a country
// found on three persons and one delivery address stays, and it can go once that address has
// another country. A changed code is carried into all four tables, but not into the LAND field of
// VERKOOPDOEL, which has no relation here.
rt::TableInfo LAND::info() {
  return {
      .label = "LAND",
      .prefix = "LND",
      .display_name = "Land",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::LAND),
      .has_owner = true,
      .relations =
          {
              {.child = "AFLEVERADRES", .child_key = "LandKey", .links = {{"CODE", "LAND"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "PERSOON", .child_key = "LandKey", .links = {{"CODE", "LAND"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "RELATIE", .child_key = "LandKey", .links = {{"CODE", "LAND"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "ARTIKEL", .child_key = "LandKey", .links = {{"CODE", "LAND"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .rules =
          {
              {.field = "CBS", .kind = RuleKind::Range, .low = 0, .high = 999,
               .field_text = "Geef hier de CBS code van het land op", .message = "0 .. 999"},
          },
  };
}

// Deleting a language removes what exists only in that language: article translations, category
// names and texts. A RELATIE is kept and merely loses its language code.
rt::TableInfo TAAL::info() {
  return {
      .label = "TAAL",
      .prefix = "TAL",
      .display_name = "Taal",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::TAAL),
      .has_owner = true,
      .relations =
          {
              {.child = "TAALARTIKEL", .child_key = "TaalKey", .links = {{"CODE", "TAAL"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "RELATIE", .child_key = "TaalKey", .links = {{"CODE", "TAAL"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "TAALCATEGORIE", .child_key = "TaalKey", .links = {{"CODE", "TAAL"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "TAALTEKST", .child_key = "TaalKey", .links = {{"CODE", "TAAL"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
  };
}

// The range on GROOTTE matches the 255 characters that TEKST can hold, so widening TEKST means
// revisiting this rule and the Byte type of GROOTTE. The rule bounds only the stated maximum; it
// does not compare the length of TEKST with it.
rt::TableInfo TAALTEKST::info() {
  return {
      .label = "TAALTEKST",
      .prefix = "TLT",
      .display_name = "TaalTekst",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::TAALTEKST),
      .has_owner = true,
      .parents = {"TAAL"},
      .rules =
          {
              {.field = "GROOTTE", .kind = RuleKind::Range, .low = 0, .high = 255,
               .field_text = "Maximale lengte", .message = "0 .. 255"},
          },
  };
}

// A row hangs on two parents, and the TAAL side reaches it through TaalKey: deleting a language
// removes its name for every category, and the categories themselves stay.
rt::TableInfo TAALCATEGORIE::info() {
  return {
      .label = "TAALCATEGORIE",
      .prefix = "TLC",
      .display_name = "TaalCategorie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::TAALCATEGORIE),
      .has_owner = true,
      .parents = {"CATEGORIE", "TAAL"},
  };
}

// Deleting a region leaves the routes, orders, invoices, relations and call-off contracts in place
// with an empty region code, but deletes the region's sales targets. Adding another table that
// stores a region code calls for a relation here, or its rows keep the old code after a rename.
rt::TableInfo RAYON::info() {
  return {
      .label = "RAYON",
      .prefix = "RAY",
      .display_name = "Rayon",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::RAYON),
      .has_owner = true,
      .relations =
          {
              {.child = "TRAJECT", .child_key = "RayonKey", .links = {{"CODE", "RAYON"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPORDER", .child_key = "RayonKey", .links = {{"CODE", "RAYON"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPFACTUUR", .child_key = "RayonKey", .links = {{"CODE", "RAYON"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "RELATIE", .child_key = "RayonKey", .links = {{"CODE", "RAYON"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "VERKOOPDOEL", .child_key = "RayonKey", .links = {{"CODE", "RAYON"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "VERKOOPAFROEPCONTRACT", .child_key = "RayonKey", .links = {{"CODE", "RAYON"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .rules =
          {
              {.field = "PROVISIE", .kind = RuleKind::Range, .low = 0, .high = 100,
               .field_text = "Voer hier de provisie van de verkoper in (% van de netto omzet)",
               .message = "0 .. 100"},
          },
      .sorts =
          {
              // The region's name in the order and invoice lists, each region's documents through theirs.
              {.fields = {"NAAM"}, .since = 1},
          },
  };
}

// Each parent named here needs a matching relation on its own side; RAYON::info has the one for
// regions, which cascades both ways. A LAND or GROEP value is not followed, so a renamed country
// code leaves the old code in existing targets.
rt::TableInfo VERKOOPDOEL::info() {
  // Country and group are deliberately no parents: their targets outlive them.
  return {
      .label = "VERKOOPDOEL",
      .prefix = "VKD",
      .display_name = "VerkoopDoel",
      .noun = "verkoopdoel",
      .plural = "verkoopdoelen",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VERKOOPDOEL),
      .has_owner = true,
      .parents = {"RELATIE", "RAYON", "MERK"},
  };
}

// A table takes part in the dictionary only once it is added, so a new struct needs a line here
// besides its info() and its buffer. definition() is not written in the structs; they inherit it
// from rt::Table. Relations name their children by string, which lets BRANCHE be added although
// RELATIEBRANCHE is not among these nine.
void register_code_tables() {
  // The reference matters: plain auto would ask for a copy, and the definitions would not reach
  // the shared instance.
  auto& d = rt::Dictionary::instance();
  d.add(BRANCHE::definition());
  d.add(INTERESSE::definition());
  d.add(FUNCTIE::definition());
  d.add(LAND::definition());
  d.add(TAAL::definition());
  d.add(TAALTEKST::definition());
  d.add(TAALCATEGORIE::definition());
  d.add(RAYON::definition());
  d.add(VERKOOPDOEL::definition());
}
