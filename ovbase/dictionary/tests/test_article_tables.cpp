// The article master: figures, relations, priming and the protected document lines.
#include "ovbase/dictionary/article_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(ArticleTables, EveryTableHasTheFiguresOfTheCatalogue) {
  // Registering the article tables alone would check less: expect_relations_agree passes over the
  // other side of a relation when the dictionary does not know that table.
  ovbase::register_all_tables();  // with the neighbours their relations reach
  // After the key signature come the relations owned, the rules and the parents: ARTIKEL owns 17
  // relations, has 6 rules and names 6 parents. The parents are compared as whole vectors, so they
  // must stand in the order of the declaration.
  const Figures figures[] = {
      {ARTIKEL::definition(), "ARTIKEL", "ART", "Artikel", &BST::ARTIKEL, 75, 3, 1247,
       "CodeKey:PNO GroepKey:DNO LeverancierKey:DNO MerkKey:DO EanKey:NO EANomverpakkingKey:NO OemKey:DNO "
       "ZoekKey:DNO OmschrijvingKey:DNO VoersoortKey:DNO AdrKey:DNO LandKey:DNO",
       17, 6, {"GROEP", "RELATIE", "MERK", "LAND", "VOERSOORT", "ADRCODE"}},
      {TAALARTIKEL::definition(), "TAALARTIKEL", "TLA", "TaalArtikel", &BST::TAALARTIKEL, 8, 2, 159,
       "ArtikelKey:PNO TaalKey:DNO", 0, 0, {"ARTIKEL", "TAAL"}},
      {PRODUCT::definition(), "PRODUCT", "PRD", "Product", &BST::PRODUCT, 1, 0, 14, "ArtikelKey:PNO", 1, 0,
       {"ARTIKEL"}},
      {SAMENSTELLING::definition(), "SAMENSTELLING", "SAM", "Samenstelling", &BST::SAMENSTELLING, 4, 0, 33,
       "ProductKey:PNOA ArtikelKey:NO", 0, 1, {"PRODUCT", "ARTIKEL"}},
      {GERELATEERD::definition(), "GERELATEERD", "GRL", "Gerelateerd", &BST::GERELATEERD, 1, 0, 14,
       "ArtikelKey:NO", 1, 0, {"ARTIKEL"}},
      {GERELATEERDARTIKEL::definition(), "GERELATEERDARTIKEL", "GRA", "GerelateerdArtikel",
       &BST::GERELATEERDARTIKEL, 3, 0, 29, "GerelateerdKey:PNOA ArtikelKey:DNO", 0, 0, {"GERELATEERD", "ARTIKEL"}},
      {MERK::definition(), "MERK", "MRK", "Merk", &BST::MERK, 3, 0, 124, "NummerKey:PNOA", 3, 0, {}},
      {RELATIEARTIKEL::definition(), "RELATIEARTIKEL", "RLA", "RelatieArtikel", &BST::RELATIEARTIKEL, 3, 0, 32,
       "RelatieKey:O ArtikelKey:DO", 0, 2, {"RELATIE", "ARTIKEL"}},
      {FAVORIET::definition(), "FAVORIET", "FAV", "Favoriet", &BST::FAVORIET, 3, 0, 19,
       "RelatieKey:NO ArtikelKey:DO", 0, 0, {"RELATIE", "ARTIKEL"}},
  };
  for (const Figures& f : figures) table_checks::expect_declared(f);
}

// Reads the modes from the ARTIKEL definition itself; no record is stored or deleted here.
TEST(ArticleTables, DeletingAnArticleLeavesDocumentLinesAlone) {
  const auto& relations = ARTIKEL::definition().info.relations;
  // Finds the first relation with the given child. When there is none, the failure names the child
  // and a default RelationDef is returned, so the other expectations still run and the end
  // iterator is not read.
  auto to = [&](std::string_view child) {
    auto it = std::find_if(relations.begin(), relations.end(), [&](const auto& r) { return r.child == child; });
    EXPECT_NE(it, relations.end()) << child;
    return it == relations.end() ? rt::RelationDef{} : *it;
  };
  // Invoice lines are booked history: an article stays while any line names it, and a new
  // code is still carried into the lines.
  EXPECT_EQ(to("REGEL").on_delete, rt::RelationMode::Restrict);
  EXPECT_EQ(to("REGEL").on_update, rt::RelationMode::Cascade);
  EXPECT_EQ(to("VERKOOPAFROEPREGEL").on_delete, rt::RelationMode::Restrict);
  // Not every child holds the article back: the mode is Clear for a repair and Cascade for sales
  // prices.
  EXPECT_EQ(to("REPARATIE").on_delete, rt::RelationMode::Clear);
  EXPECT_EQ(to("OPENPOSTEN").on_update, rt::RelationMode::None);
  EXPECT_EQ(to("PRIJSVERKOOP").on_delete, rt::RelationMode::Cascade);
}

TEST(ArticleTables, ANewArticleIsPricedPerUnit) {
  ARTIKEL article;
  // Calls the table's priming function on a local record, with no file open. CODE stays empty
  // because CodeKey is not auto-numbered.
  ARTIKEL::definition().info.prime(article);
  EXPECT_EQ(article.EENHEIDPRIJS.value().to_string(), "1.00");
  EXPECT_TRUE(article.CODE.empty());
  // An unset prime tests as false, which is how a table without a priming function shows here.
  for (const rt::TableDef* d : {&TAALARTIKEL::definition(), &SAMENSTELLING::definition(), &MERK::definition(),
                                &RELATIEARTIKEL::definition(), &FAVORIET::definition()})
    EXPECT_FALSE(d->info.prime) << d->label();
}

}  // namespace
