/*
 * Describes five stock tables to the runtime's dictionary and holds each thread's record buffer
 * for them. Each info() gives a table's names and storage, and where they apply its child tables
 * and field limits; register_stock_tables() hands the resulting definitions to the one dictionary
 * instance. A relation is stated on the parent's side and names child, key and fields as text, so
 * the compiler does not notice when a name changes in the header but not here.
 */
#include "ovbase/dictionary/stock_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// One buffer per thread: a record read into MAG on one thread does not show in another thread's
// MAG. The same goes for the four buffers below.
thread_local MAGAZIJN MAG;
thread_local VOORRAAD VRD;
thread_local VOORRAADSUB VRL;
thread_local ARTIKELMUTATIEMAGAZIJNPRIJS AMM;
thread_local SERIENUMMER SER;

// When warehouse 3 becomes 7, the new number is passed on to all four children. Deletion differs
// per child: it takes the VOORRAAD rows along, is refused while a REGEL row names the warehouse,
// and empties the field in VERKOOPAFROEPREGEL and RELATIE. NUMMER starts at 1, so 0 stays free for
// "no warehouse".
rt::TableInfo MAGAZIJN::info() {
  return {
      .label = "MAGAZIJN",
      .prefix = "MAG",
      .display_name = "Magazijn",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::MAGAZIJN),
      .has_owner = true,
      .relations =
          {
              {.child = "VOORRAAD", .child_key = "MagazijnKey", .links = {{"NUMMER", "MAGAZIJN"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "REGEL", .child_key = "MagazijnKey", .links = {{"NUMMER", "MAGAZIJN"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "VERKOOPAFROEPREGEL", .child_key = "MagazijnKey", .links = {{"NUMMER", "MAGAZIJN"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
              {.child = "RELATIE", .child_key = "MagazijnKey", .links = {{"NUMMER", "MAGAZIJN"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Clear},
          },
      .rules =
          {
              {.field = "NUMMER", .kind = RuleKind::Range, .low = 1, .high = 99,
               .field_text = "Geef hier het unieke magazijnnummer op", .message = "1 .. 99"},
          },
  };
}

// The link to VOORRAADSUB needs both fields: with ARTIKEL alone, deleting an article's stock row
// in warehouse 2 would also take its extra locations in warehouse 3.
rt::TableInfo VOORRAAD::info() {
  return {
      .label = "VOORRAAD",
      .prefix = "VRD",
      .display_name = "Voorraad",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VOORRAAD),
      .has_owner = true,
      .relations =
          {
              {.child = "VOORRAADSUB", .child_key = "ArtikelKey",
               .links = {{"ARTIKEL", "ARTIKEL"}, {"MAGAZIJN", "MAGAZIJN"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
          },
      // REGEL only looks up a line's stock row through this table; it sets no rule on it.
      .parents = {"ARTIKEL", "MAGAZIJN", "REGEL"},
      // A receipt or a delivery writes the stock figures of each of its articles in one
      // transaction: room on the page for each new version keeps the indexes out of it.
      .page_fill = 50,
  };
}

rt::TableInfo VOORRAADSUB::info() {
  return {
      .label = "VOORRAADSUB",
      .prefix = "VRL",
      .display_name = "VoorraadSub",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::VOORRAADSUB),
      .has_owner = true,
      .parents = {"VOORRAAD"},
  };
}

rt::TableInfo ARTIKELMUTATIEMAGAZIJNPRIJS::info() {
  return {
      .label = "ARTIKELMUTATIEMAGAZIJNPRIJS",
      .prefix = "AMM",
      .display_name = "ArtikelMutatieMagazijnprijs",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::ARTIKELMUTATIEMAGAZIJNPRIJS),
      .has_owner = true,
      .parents = {"ARTIKEL"},
  };
}

rt::TableInfo SERIENUMMER::info() {
  return {
      .label = "SERIENUMMER",
      .prefix = "SER",
      .display_name = "Serienummer",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::SERIENUMMER),
      .has_owner = true,
      .parents = {"REGEL"},
  };
}

// definition() is not declared in the table types themselves; they inherit it from rt::Table.
void register_stock_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(MAGAZIJN::definition());
  dictionary.add(VOORRAAD::definition());
  dictionary.add(VOORRAADSUB::definition());
  dictionary.add(ARTIKELMUTATIEMAGAZIJNPRIJS::definition());
  dictionary.add(SERIENUMMER::definition());
}
