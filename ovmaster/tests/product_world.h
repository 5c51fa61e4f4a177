#pragma once
// The little feed-mill world that the composition window and the product reports are tested in:
// article group 1 "Voer", its articles and the products' composition lines, each test with rows
// of its own.

#include <initializer_list>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "ovbase/dictionary/globals_session.h"
#include "runtime/core/decimal.h"
#include "runtime/report/preview.h"
#include "runtime/ui/driver.h"
#include "tests/report_fixture.h"

namespace ovmaster::testing {

class ProductWorldTest : public RelationTest {
protected:
  struct WorldArticle {
    const char *code, *name, *price, *unit;
    int multiply = 0;  // ART:EenheidPrijsVermenigvuldiging
    int stock = 0;     // ART:Voorraad
    int extended = 0;  // an extended description that prints on order and invoice
  };
  struct WorldLine {
    const char *product, *artikel;
    int regel;
    const char* aantal;
  };

  // Group 1 "Voer" and the articles in it.
  static void world_articles(std::initializer_list<WorldArticle> list) {
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.NAAM = "Voer";
      GRP.SOORT = "A";
    });
    for (const WorldArticle& a : list)
      insert(Access::ARTIKEL, [&] {
        ART.CODE = a.code;
        ART.OMSCHRIJVING = a.name;
        ART.GROEP = 1;
        ART.MAGAZIJNPRIJS = *rt::Decimal::parse(a.price);
        ART.EENHEIDPRIJS = *rt::Decimal::parse(a.unit);
        ART.EENHEIDPRIJSVERMENIGVULDIGING = a.multiply;
        ART.VOORRAAD = a.stock;
        ART.OMSCHRIJVINGUITGEBREIDFACTUUR = a.extended;
        ART.OMSCHRIJVINGUITGEBREID = a.extended ? "Gebroken, gedroogd" : "";
      });
  }

  static void world_lines(std::initializer_list<WorldLine> list) {
    for (const WorldLine& l : list)
      insert(Access::SAMENSTELLING, [&] {
        SAM.PRODUCT = l.product;
        SAM.ARTIKEL = l.artikel;
        SAM.REGEL = l.regel;
        SAM.AANTAL = *rt::Decimal::parse(l.aantal);
      });
  }

  // The texts of the first page that `report` puts in the preview "Afdrukvoorbeeld <title>",
  // without the blanks the pictures pad with (check boxes as "[x]"/"[ ]" with `checks`); the
  // preview closed.
  template <class F>
  std::vector<std::string> printed(const char* name, const char* title, F report, bool checks = false) {
    auto run = driver_->start(name, [report] {
      report();
      return int{GLOBALRESPONSE};
    });
    rt::ui::testing::Screen preview = driver_->wait_for(std::string("Afdrukvoorbeeld ") + title);
    const auto pages = rt::report::preview_pages(preview.ref().id());
    std::vector<std::string> texts;
    if (pages && pages->count() > 0)
      for (const std::string& t : checks ? rt::report::fixture::reading_order_with_checks(*pages->page(0))
                                         : rt::report::fixture::reading_order(*pages->page(0)))
        if (!ovcodes::testing::strip(t).empty()) texts.push_back(ovcodes::testing::strip(t));
    preview.press("?Sluiten");
    EXPECT_EQ(run.result(), 1);
    return texts;
  }
};

}  // namespace ovmaster::testing
