/*
 * Describes the category tree to the dictionary as a chain of four tables over one file, plus the
 * table that files articles under categories. Each level names the next as its child, linked from
 * NUMMER to LINK, so renumbering and deletion are checked one level at a time.
 */
#include "ovbase/dictionary/category_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using ovbase::named_by;

thread_local CATEGORIE CAT;
thread_local SUBCATEGORIE1 SC1;
thread_local SUBCATEGORIE2 SC2;
thread_local SUBCATEGORIE3 SC3;
thread_local ARTIKELCATEGORIE ACG;

namespace {

// A category with sub-categories cannot be deleted; a new number is carried into their LINK.
rt::RelationDef sub_categories(std::string_view child) {
  // Renumbering category 12 to 30 changes LINK 12 to 30 in its children; while a child still has
  // LINK 12, deleting 12 is refused. The key name must match LinkKey in CategoryRecord.
  return {.child = child, .child_key = "LinkKey", .links = {{"NUMMER", "LINK"}},
          .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict};
}

// One level below the top, opening the category file under a name of its own.
rt::TableInfo sub_level(std::string_view label, std::string_view prefix, std::string_view display_name,
                        std::string_view parent) {
  // The file name comes from the same variable as that of CATEGORIE, so all levels follow when
  // another administration is opened.
  return {
      .label = label,
      .prefix = prefix,
      .display_name = display_name,
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::CATEGORIE),
      .alias_of = "CATEGORIE",
      .has_owner = true,
      .parents = {parent},
  };
}

}  // namespace

// Deleting a category takes its article filings and translations with it, while sub-categories
// block the deletion.
rt::TableInfo CATEGORIE::info() {
  return {
      .label = "CATEGORIE",
      .prefix = "CAT",
      .display_name = "Categorie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::CATEGORIE),
      .has_owner = true,
      .relations =
          {
              sub_categories("SUBCATEGORIE1"),
              {.child = "ARTIKELCATEGORIE", .child_key = "CategorieKey", .links = {{"NUMMER", "CATEGORIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "TAALCATEGORIE", .child_key = "CategorieKey", .links = {{"NUMMER", "CATEGORIE"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
  };
}

rt::TableInfo SUBCATEGORIE1::info() {
  // sub_level leaves the relations empty because they differ per level; they are filled in here.
  auto info = sub_level("SUBCATEGORIE1", "SC1", "SubCategorie1", "CATEGORIE");
  info.relations = {sub_categories("SUBCATEGORIE2")};
  return info;
}

rt::TableInfo SUBCATEGORIE2::info() {
  auto info = sub_level("SUBCATEGORIE2", "SC2", "SubCategorie2", "SUBCATEGORIE1");
  info.relations = {sub_categories("SUBCATEGORIE3")};
  return info;
}

// The lowest level, so it has no sub-category relation to add.
rt::TableInfo SUBCATEGORIE3::info() {
  return sub_level("SUBCATEGORIE3", "SC3", "SubCategorie3", "SUBCATEGORIE2");
}

rt::TableInfo ARTIKELCATEGORIE::info() {
  return {
      .label = "ARTIKELCATEGORIE",
      .prefix = "ACG",
      .display_name = "ArtikelCategorie",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::ARTIKELCATEGORIE),
      .has_owner = true,
      .parents = {"ARTIKEL", "CATEGORIE"},
  };
}

void register_category_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(CATEGORIE::definition());
  dictionary.add(SUBCATEGORIE1::definition());
  dictionary.add(SUBCATEGORIE2::definition());
  dictionary.add(SUBCATEGORIE3::definition());
  dictionary.add(ARTIKELCATEGORIE::definition());
}
