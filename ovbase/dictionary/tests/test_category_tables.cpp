// The category tree and its three sub-level names: figures and the shared category file.
#include "ovbase/dictionary/category_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(CategoryTables, EveryTableHasTheFiguresOfTheCatalogue) {
  ovbase::register_all_tables();  // with the neighbours their relations reach
  const Figures figures[] = {
      {CATEGORIE::definition(), "CATEGORIE", "CAT", "Categorie", &BST::CATEGORIE, 10, 1, 725,
       "NummerKey:PNOA LinkKey:DNOA", 3, 0, {}},
      {SUBCATEGORIE1::definition(), "SUBCATEGORIE1", "SC1", "SubCategorie1", &BST::CATEGORIE, 10, 1, 725,
       "NummerKey:PNOA LinkKey:DNOA", 1, 0, {"CATEGORIE"}},
      {SUBCATEGORIE2::definition(), "SUBCATEGORIE2", "SC2", "SubCategorie2", &BST::CATEGORIE, 10, 1, 725,
       "NummerKey:PNOA LinkKey:DNOA", 1, 0, {"SUBCATEGORIE1"}},
      {SUBCATEGORIE3::definition(), "SUBCATEGORIE3", "SC3", "SubCategorie3", &BST::CATEGORIE, 10, 1, 725,
       "NummerKey:PNOA LinkKey:DNOA", 0, 0, {"SUBCATEGORIE2"}},
      {ARTIKELCATEGORIE::definition(), "ARTIKELCATEGORIE", "ACG", "ArtikelCategorie", &BST::ARTIKELCATEGORIE, 2, 0,
       16, "ArtikelKey:NO CategorieKey:DNO", 0, 0, {"ARTIKEL", "CATEGORIE"}},
  };
  for (const Figures& f : figures) table_checks::expect_declared(f);
}

// The sub-levels open the category file itself, so their layout must be the file's; each
// name still has a buffer of its own.
TEST(CategoryTables, SubLevelsOpenTheCategoryFileWithBuffersOfTheirOwn) {
  // The buffers are per thread and outlive a test: start from empty ones, whatever ran before.
  CAT.clear();
  SC1.clear();
  const rt::TableDef& top = CATEGORIE::definition();
  EXPECT_TRUE(top.info.alias_of.empty());
  for (const rt::TableDef* d : {&SUBCATEGORIE1::definition(), &SUBCATEGORIE2::definition(),
                                &SUBCATEGORIE3::definition()}) {
    SCOPED_TRACE(std::string(d->label()));
    EXPECT_EQ(d->info.alias_of, "CATEGORIE");
    ASSERT_EQ(d->fields.size(), top.fields.size());
    for (std::size_t i = 0; i < top.fields.size(); ++i) {
      EXPECT_EQ(d->fields[i].name, top.fields[i].name);
      EXPECT_EQ(d->fields[i].type, top.fields[i].type);
      EXPECT_EQ(d->fields[i].size, top.fields[i].size);
      EXPECT_EQ(d->fields[i].offset, top.fields[i].offset);
    }
  }

  CAT.NUMMER = 4;
  SC1.NUMMER = 9;
  SC1.OMSCHRIJVING = "Kunstmest";
  EXPECT_EQ(CAT.NUMMER, 4);
  EXPECT_TRUE(CAT.OMSCHRIJVING.empty());
  CAT.clear();
  SC1.clear();
}

}  // namespace
