// The article form's price pages, the warehouse-price history, the texts per language and the
// web categories as the Qt front end draws them, offscreen. The pictures are kept beside the
// test program.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovmaster/tests/artikel_form_fixture.h"
#include "runtime/core/date.h"

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

using ArtikelLijstenScreens = ovcodes::testing::ScreensOn<ArtikelFormTest>;

// Fills the store with article KAS25 and the rows its pages show, then opens the article form on
// it in change mode and photographs one page after another. The rows go in before the form starts.
// What is tested is that the application settles and that a picture can be saved for each page;
// the contents of the pictures are not compared with anything. The form is cancelled at the end.
TEST_F(ArtikelLijstenScreens, ThePricePagesHistoryTextsAndCategories) {
  seed_codes();
  for (const char* code : {"EUR", "USD"})
    insert(Access::VALUTA, [code] {
      VAL.CODE = code;
      VAL.NAAM = code;
    });
  insert(Access::RELATIE, [] {
    REL.NUMMER = 100;
    REL.SOORT = "D";
    REL.GROEP = 1;
    REL.NAAM = "Loonbedrijf De Vries";
    REL.LAND = "NL";
  });
  add_article("KAS25", [] {
    ART.OMSCHRIJVING = "Kalkammonsalpeter 25 kg";
    ART.VOORRAAD = 1;
    ART.WEB = 1;
    ART.MAGAZIJNPRIJS = *rt::Decimal::parse("11.40");
  });
  // Euro breaks carry a price: 14.95 at first, 13.75 from 10 pieces, 12.50 from 40. The dollar row
  // after it carries discounts instead, 2.5 and then 5 from 100, so both kinds of break appear.
  insert(Access::PRIJSVERKOOP, [] {
    PRV.ARTIKEL = "KAS25";
    PRV.VALUTA = "EUR";
    PRV.PRIJS = *rt::Decimal::parse("14.95");
    PRV.STAFFELS = "P";
    PRV.STAFFEL2 = 10;
    PRV.PRIJS2 = *rt::Decimal::parse("13.75");
    PRV.STAFFEL3 = 40;
    PRV.PRIJS3 = *rt::Decimal::parse("12.50");
  });
  insert(Access::PRIJSVERKOOP, [] {
    PRV.ARTIKEL = "KAS25";
    PRV.VALUTA = "USD";
    PRV.PRIJS = *rt::Decimal::parse("16.90");
    PRV.KORTING = *rt::Decimal::parse("2.5");
    PRV.STAFFELS = "K";
    PRV.STAFFEL2 = 100;
    PRV.KORTING2 = 5;
  });
  insert(Access::PRIJSINKOOP, [] {
    PRI.ARTIKEL = "KAS25";
    PRI.RELATIE = 700;
    PRI.VALUTA = "EUR";
    PRI.PRIJS = *rt::Decimal::parse("10.80");
    PRI.STAFFELS = "P";
    PRI.STAFFEL2 = 48;
    PRI.PRIJS2 = *rt::Decimal::parse("10.25");
  });
  // A single price without break quantities: this customer pays 13.50 where the euro sales price
  // starts at 14.95.
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = 100;
    PRA.VALUTA = "EUR";
    PRA.ARTIKEL = "KAS25";
    PRA.PRIJS = *rt::Decimal::parse("13.50");
    PRA.STAFFELS = "G";
  });
  struct Change {
    int y, m, d, h, min;
    // The second star is needed: without it nieuw would be a single char and not a text.
    const char *oud, *nieuw;
  };
  // The changes form a chain: the second starts at 10.95, where the first ended, and ends at
  // 11.40, the warehouse price the article itself was given.
  for (const Change& c : {Change{2025, 9, 1, 8, 15, "0", "10.95"}, Change{2026, 3, 2, 16, 40, "10.95", "11.40"}})
    insert(Access::ARTIKELMUTATIEMAGAZIJNPRIJS, [&c] {
      AMM.ARTIKEL = "KAS25";
      AMM.DATUM = rt::make_date(c.y, c.m, c.d);
      AMM.TIJD = rt::make_time(c.h, c.min, 0);
      AMM.MAGAZIJNPRIJSOUD = *rt::Decimal::parse(c.oud);
      AMM.MAGAZIJNPRIJSNIEUW = *rt::Decimal::parse(c.nieuw);
    });
  for (auto [taal, tekst] : {std::pair{"DE", "Kalkammonsalpeter 25 kg Sack"}, std::pair{"UK", "Calcium ammonium nitrate 25 kg"}})
    insert(Access::TAALARTIKEL, [taal, tekst] {
      TLA.ARTIKEL = "KAS25";
      TLA.TAAL = taal;
      TLA.OMSCHRIJVING = tekst;
      TLA.EENHEID = "ZAK";
    });
  struct Category {
    int nummer, link, sortering, niveau;
    const char* omschrijving;
  };
  // LINK holds the number of the category above, with 0 at the top, and NIVEAU the depth: 5 hangs
  // under 3 and 3 under 1, at depths 2, 1 and 0. SORTERING starts again at 1 under every parent.
  for (const Category& c : {Category{1, 0, 1, 0, "Meststoffen"}, Category{2, 0, 2, 0, "Diervoeders"},
                            Category{3, 1, 1, 1, "Kunstmest"}, Category{4, 1, 2, 1, "Organische mest"},
                            Category{5, 3, 1, 2, "Stikstof"}, Category{6, 2, 1, 1, "Rundvee"}})
    insert(Access::CATEGORIE, [&c] {
      CAT.NUMMER = c.nummer;
      CAT.LINK = c.link;
      CAT.SORTERING = c.sortering;
      CAT.NIVEAU = c.niveau;
      CAT.OMSCHRIJVING = c.omschrijving;
    });
  // The whole branch is linked, from the top category 1 through 3 down to 5; categories 2, 4 and 6
  // stay without the article.
  for (int category : {1, 3, 5})
    insert(Access::ARTIKELCATEGORIE, [category] {
      ACG.ARTIKEL = "KAS25";
      ACG.CATEGORIE = category;
    });

  auto run = form(Request::Change, "KAS25");
  Screen s = run.screen();
  // The outer tab is chosen before the inner sheet, which lies on it; a null sheet means the page
  // has no inner tabs. A failed ASSERT leaves just this lambda, so the pictures after it are still
  // tried.
  const auto shot = [&](const char* tab, const char* sheet, const char* page, const char* file) {
    s.choose_tab("?CurrentTab", tab);
    if (sheet != nullptr) s.choose_tab(sheet, page);
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), file));
  };
  shot("Prijzen", "?TabPrijzenBlad", "&Verkoopprijzen", "ovmaster_artikel_verkoopprijzen.png");
  shot("Prijzen", "?TabPrijzenBlad", "&Inkoopprijzen", "ovmaster_artikel_inkoopprijzen.png");
  shot("Prijzen", "?TabPrijzenBlad", "Afspraken", "ovmaster_artikel_afspraken.png");
  shot("&Voorraad", nullptr, nullptr, "ovmaster_artikel_magazijnprijs_historie.png");
  shot("Talen", nullptr, nullptr, "ovmaster_artikel_talen.png");
  // The tab is brought to the front here so that its button can be pressed before the picture is
  // taken; shot then names the same tab once more.
  s.choose_tab("?CurrentTab", "Web / Kwarnotel");
  s.press("?PRODUCTCATEGORIEPlus");
  shot("Web / Kwarnotel", nullptr, nullptr, "ovmaster_artikel_web_categorieen.png");
  s.press("?Annuleren");
  // Cancelling may end the form at once or bring up a question first. A screen is asked for only
  // while the form still runs, and only a message is answered, with Yes.
  if (!run.ended())
    if (Screen ask = run.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(rt::MessageAnswer::Yes);
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
