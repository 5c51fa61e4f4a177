/*
 * Defines one record object per thread for six tables, and describes to the runtime how each is
 * stored, named, linked and checked. Each info() returns a description built from plain values,
 * and register_layout_tables() puts the six definitions in the shared dictionary. Relations, keys
 * and fields are given as text, so renaming one in the header means changing the strings here as
 * well.
 */
#include "ovbase/dictionary/layout_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::fixed_name;
using ovbase::named_by;

// Each thread has its own copy of these six records, so a field filled on one thread is not seen
// through the same name on another.
thread_local LAYOUT LAY;
thread_local LAYOUTCONTROL LYC;
thread_local MEMOSYSTEEM MMS;
thread_local LOGMAIL LGM;
thread_local EXPORT EXP;
thread_local CLIEOP03 CLI;

namespace {

// BST::EXPORT exists once per thread: read it on the opening thread, when the file is opened.
std::string export_file_name() { return BST::EXPORT; }

}  // namespace

// Renumbering or deleting a layout carries through to its controls, found by the LAYOUT part of
// their LayoutKey. The SOORT codes and the names in its message run in the same order: the fifth
// code, "P", is 'Pakbon'. Add or move them in pairs.
rt::TableInfo LAYOUT::info() {
  return {
      .label = "LAYOUT",
      .prefix = "LAY",
      .display_name = "Layout",
      .noun = "lay-out",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("LAYOUT"),
      .has_owner = false,
      .relations =
          {
              {.child = "LAYOUTCONTROL", .child_key = "LayoutKey", .links = {{"NUMMER", "LAYOUT"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::Range, .low = 1, .high = 255,
               .field_text = "Elke layout heeft een uniek nummer", .message = "1 .. 255"},
              {.field = "SOORT", .kind = RuleKind::InList,
               .codes = {"R", "M", "O", "B", "P", "F", "A", "I", "V", "E", "W", "C"},
               .field_text = "Kies het type layout",
               .message = "'Rekeningoverzicht','Aanmaning','Offerte','Orderbevestiging','Pakbon',"
                          "'Factuur','Aanvraag','Inkooporder','Verzendetiket','Artikeletiket',"
                          "'Werkbon','Afroepcontract'"},
          },
  };
}

// The message for UITLIJNING has four names for three codes, because the blank value comes first
// as 'Standaard'. The size limit of 9999 is tighter than the unsigned 16-bit fields themselves.
rt::TableInfo LAYOUTCONTROL::info() {
  return {
      .label = "LAYOUTCONTROL",
      .prefix = "LYC",
      .display_name = "LayoutControl",
      .storage = rt::Storage::Local,
      .file_name = fixed_name("LAYOUTCO"),
      .has_owner = false,
      .parents = {"LAYOUT"},
      .rules =
          {
              {.field = "HOOGTE", .kind = RuleKind::Range, .low = 0, .high = 9999,
               .field_text = "Hoogte van de control", .message = "0 .. 9999"},
              {.field = "BREEDTE", .kind = RuleKind::Range, .low = 0, .high = 9999,
               .field_text = "Breedte van de control", .message = "0 .. 9999"},
              // The field text offers a "D" that the rule has never accepted; blank is standard.
              {.field = "UITLIJNING", .kind = RuleKind::InList, .codes = {"L", "R", "C"},
               .blank_allowed = true, .field_text = "Tekst uitlijnen (L,R,C,D)",
               .message = "'Standaard','Links','Rechts','Centreren'"},
          },
  };
}

// No parent is declared, so only the CODE and ID pair ties a note to its record.
rt::TableInfo MEMOSYSTEEM::info() {
  return {
      .label = "MEMOSYSTEEM",
      .prefix = "MMS",
      .display_name = "MemoSysteem",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::MEMOSYSTEEM),
      .has_owner = true,
  };
}

rt::TableInfo LOGMAIL::info() {
  return {
      .label = "LOGMAIL",
      .prefix = "LGM",
      .display_name = "LogMail",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::LOGMAIL),
      .has_owner = true,
      .parents = {"RELATIE"},
  };
}

// The file name is passed as a function, not a value, so BST::EXPORT must be set before the file
// is opened.
rt::TableInfo EXPORT::info() {
  return {
      .label = "EXPORT",
      .prefix = "EXP",
      .display_name = "Export",
      .storage = rt::Storage::Ascii,
      .file_name = export_file_name,
      .has_owner = false,
  };
}

// Uses the same name function as EXPORT: a thread that uses both must set BST::EXPORT anew before
// opening the other file.
rt::TableInfo CLIEOP03::info() {
  return {
      .label = "CLIEOP03",
      .prefix = "CLI",
      .display_name = "Clieop03",
      .storage = rt::Storage::Dos,
      .file_name = export_file_name,
      .has_owner = false,
  };
}

// A table added to this file needs its own line here.
void register_layout_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(LAYOUT::definition());
  dictionary.add(LAYOUTCONTROL::definition());
  dictionary.add(MEMOSYSTEEM::definition());
  dictionary.add(LOGMAIL::definition());
  dictionary.add(EXPORT::definition());
  dictionary.add(CLIEOP03::definition());
}
