/*
 * Compares the ledger table definitions with expected rows, then looks closer at the VAT code
 * table: which relations block a delete, and how its memo affects field numbers. The tests only
 * read definitions and open no files.
 */
#include "ovbase/dictionary/ledger_tables.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(LedgerTables, DeclarationsMatchTheCatalogue) {
  register_ledger_tables();
  register_receivables_tables();
  // The rows pass the address of each BST name instead of a text, so this test has no file names
  // to set beforehand.
  const Figures cases[] = {
      {SCHEMA::definition(), "SCHEMA", "SCH", "Schema", &BST::SCHEMA, 9, 0, 57,
       "NummerKey:PNO RubriekKey:DNO ValutaKey:DNO RGSkey:DO"},
      {RUBRIEK::definition(), "RUBRIEK", "RUB", "Rubriek", &BST::RUBRIEK, 5, 0, 44, "NummerKey:PNO"},
      {REFERENTIEGROOTBOEKSCHEMA::definition(), "REFERENTIEGROOTBOEKSCHEMA", "RGS", "ReferentieGrootboekSchema",
       &BST::REFERENTIEGROOTBOEKSCHEMA, 6, 0, 293, "CodeKey:PO NummerKey:NO"},
      {DAGBOEK::definition(), "DAGBOEK", "DGB", "Dagboek", &BST::DAGBOEK, 8, 0, 78, "NummerKey:PNOA RekeningKey:DNO"},
      {DAGBOEKJOURNAAL::definition(), "DAGBOEKJOURNAAL", "DBJ", "Dagboekjournaal", &BST::DAGBOEKJOURNAAL, 22, 0, 93,
       "IDkey:PNOA BoekjaarKey:OA DagboekKey:DNO RekeningKey:DNO RelatieKey:DNO ValutaKey:DNO "
       "BetalingsconditieKey:DNO ProjectKey:DNO"},
      {GROOTBOEKJOURNAAL::definition(), "GROOTBOEKJOURNAAL", "GBJ", "GrootboekJournaal", &BST::GROOTBOEKJOURNAAL, 17,
       0, 86,
       "IDkey:PNOA BoekjaarRekeningKey:DNO BoekjaarRelatieKey:DNO RekeningKey:DNO RelatieKey:DNO "
       "KostenplaatsKey:DNO BtwKey:DNO"},
      {BOEKINGSREGEL::definition(), "BOEKINGSREGEL", "BKR", "Boekingsregel", &BST::BOEKINGSREGEL, 2, 0, 8,
       "RekeningKey:NO"},
      {BTWCODE::definition(), "BTWCODE", "BTW", "BtwCode", &BST::BTWCODE, 13, 1, 55, "CodeKey:PNOA RekeningKey:DNO"},
      {KOSTENPLAATS::definition(), "KOSTENPLAATS", "KST", "Kostenplaats", &BST::KOSTENPLAATS, 4, 0, 39,
       "NummerKey:PNOA"},
  };
  for (const auto& c : cases) table_checks::expect_declared(c);
}

// Posted ledger lines, invoice lines and invoice VAT rows keep their VAT code: the code cannot
// be deleted while any of them uses it. Only a posting suggestion lets go of it.
TEST(LedgerTables, DeletingAVatCodeNeverRewritesBookedHistory) {
  struct Expected {
    std::string_view child;
    rt::RelationMode on_delete;
  };
  // Row i is compared with relation i, so the order counts: a relation that is added, dropped or
  // moved in the definition needs the same change here.
  const Expected expected[] = {
      {"VERZENDWIJZE", rt::RelationMode::Restrict},  {"VERKOOPFACTUURBTW", rt::RelationMode::Restrict},
      {"REGEL", rt::RelationMode::Restrict},         {"GROOTBOEKJOURNAAL", rt::RelationMode::Restrict},
      {"GROEP", rt::RelationMode::Restrict},         {"BOEKINGSVOORSTEL", rt::RelationMode::Clear},
  };
  const auto& rels = BTWCODE::definition().info.relations;
  // This has to be an ASSERT: the loop below runs to rels.size(), and a longer relation list would
  // index past the end of expected.
  ASSERT_EQ(rels.size(), std::size(expected));
  for (std::size_t i = 0; i < rels.size(); ++i) {
    // Adds the child table's name to a failure, which would otherwise not tell which pass of the
    // loop it came from.
    SCOPED_TRACE(std::string(expected[i].child));
    EXPECT_EQ(rels[i].child, expected[i].child);
    EXPECT_EQ(rels[i].on_delete, expected[i].on_delete);
    EXPECT_EQ(rels[i].on_update, rt::RelationMode::Cascade);  // renumbering still follows
  }
}

// The reverse-charge memo comes first, so validation sees every record field one place on.
TEST(LedgerTables, TheVatCodeMemoShiftsTheFieldNumbers) {
  const rt::TableDef& d = BTWCODE::definition();
  // The memo takes number 1 and pushes the rest up: without it CODE would be 1, SOORT 3 and
  // VERLEGDPERCENTAGE 9. Code that refers to a field by number has to count the memo too.
  EXPECT_EQ(d.find_field("VERLEGDOMSCHRIJVING")->number, 1);
  EXPECT_EQ(d.find_field("CODE")->number, 2);
  EXPECT_EQ(d.find_field("SOORT")->number, 4);
  EXPECT_EQ(d.find_field("VERLEGDPERCENTAGE")->number, 10);
  // CODE is field 2 yet starts at offset 0, since the memo takes a number but no room in the
  // record.
  EXPECT_EQ(d.find_field("CODE")->offset, 0);
}

}  // namespace
