// The article duplication: what the window offers for the source article, which related rows
// each choice copies, the new prices and the warehouse price they give, the refusals of the
// code and of a change or delete request, and a row the table refuses half-way leaving
// nothing of the copy behind, on both stores.
#include "ovmaster/articles/artikel_dupliceren.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/tests/ovmaster_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// Builds one source article, BRON, with rows in every table the duplication can copy, then drives
// UpdateArtikelDupliceren through its window and reads the tables back as short strings. A test
// calls seed() first, then open(), which loads the source into the shared ART buffer and starts
// the window. After OK or a refusal, rows_of(), article(), purchase_prices() and break_modes()
// turn stored rows into text, so one comparison covers many fields. Those readers reuse the global
// record buffers, so whatever a buffer held before is lost.
class ArtikelDuplicerenTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    GLO::ADMINVALUTA = "EUR";
  }

  void seed() {
    // Rates 1 and 2 go with the two sales prices of BRON below, 20 in EUR and 40 in USD.
    for (auto [code, koers] : {std::tuple{"EUR", "1"}, std::tuple{"USD", "2"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.NAAM = std::string("Valuta ") + code;
        VAL.KOERS = *rt::Decimal::parse(koers);
      });
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    // Group 1 is for the customer, 2 for the supplier and 7 for the articles; the rows inserted
    // below refer to these numbers, so the groups come first.
    for (auto [nummer, soort] : {std::tuple{1, "D"}, std::tuple{2, "C"}, std::tuple{7, "A"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = nummer;
        GRP.SOORT = soort;
        GRP.NAAM = std::string("Groep ") + soort;
      });
    // The 5 is the supplier's general discount. It matters when a new purchase price is typed
    // without a discount of its own: 100 less 5 % is 95.
    for (auto [nummer, soort, korting] : {std::tuple{1001, "D", 0}, std::tuple{2002, "C", 5}})
      insert(Access::RELATIE, [&] {
        REL.NUMMER = nummer;
        REL.SOORT = soort;
        REL.NAAM = "Relatie " + std::to_string(nummer);
        REL.KORTING = rt::Decimal(korting);
        REL.GROEP = std::string_view(soort) == "D" ? 1 : 2;
        REL.LAND = "NL";
      });
    for (int nummer : {3, 4})
      insert(Access::CATEGORIE, [&] {
        CAT.NUMMER = nummer;
        CAT.OMSCHRIJVING = "Categorie " + std::to_string(nummer);
      });
    // The two parts have to exist as articles before the composition rows at the end of seed()
    // name them.
    for (const char* code : {"ONDER1", "ONDER2"})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.OMSCHRIJVING = std::string("Onderdeel ") + code;
        ART.GROEP = 7;
      });
    // Nearly every field here is checked in a copy: the warehouse price, EAN, web and portal
    // flags, composed flag and product information each have a place in the string article()
    // returns.
    insert(Access::ARTIKEL, [] {
      ART.CODE = "BRON";
      ART.ZOEKCODE = "BRONZOEK";
      ART.OMSCHRIJVING = "Mengvoer bron";
      ART.GROEP = 7;
      ART.LEVERANCIER = 2002;
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = rt::Decimal(3);
      ART.EAN = 8712345678906.0;
      ART.WEB = 1;
      ART.ONLINE = 1;
      ART.SAMENGESTELDPRODUCT = 1;
      ART.PRODUCTINFORMATIE = "Voor melkvee";
    });
    insert(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "BRON";
      PRV.VALUTA = "EUR";
      PRV.PRIJS = rt::Decimal(20);
      PRV.STAFFELS = "P";
    });
    // Without a break mode, as older rows have it: past the table's rules.
    ASSERT_EQ(Access::PRIJSVERKOOP->try_open(), rt::data::Status::Ok);
    // Clearing matters here: the buffer may still hold the "P" of the EUR row, and this row must
    // have a blank break mode.
    PRV.clear();
    PRV.ARTIKEL = "BRON";
    PRV.VALUTA = "USD";
    PRV.PRIJS = rt::Decimal(40);
    rt::data::RowId id = 0;
    // Writing straight to the table store skips the file manager's checks, which is why the file
    // is opened and closed by hand around it.
    EXPECT_EQ(Access::PRIJSVERKOOP->table_store()->insert(PRV, id), rt::data::Status::Ok);
    Access::PRIJSVERKOOP->close();
    insert(Access::PRIJSAFSPRAAK, [] {
      PRA.RELATIE = 1001;
      PRA.ARTIKEL = "BRON";
      PRA.VALUTA = "EUR";
      PRA.PRIJS = rt::Decimal(18);
      PRA.STAFFELS = "G";
    });
    // The order ratio 10 divides a new purchase price when the warehouse price is worked out, and
    // the order quantity, unit and packing are expected again on the copy's purchase price.
    insert(Access::PRIJSINKOOP, [] {
      PRI.RELATIE = 2002;
      PRI.ARTIKEL = "BRON";
      PRI.VALUTA = "EUR";
      PRI.PRIJS = rt::Decimal(80);
      PRI.STAFFELS = "G";
      PRI.BESTELCODE = "LEV-1";
      PRI.BESTELAANTAL = 5;
      PRI.BESTELEENHEID = "ZAK";
      PRI.BESTELVERPAKKING = 25;
      PRI.BESTELVERHOUDING = 10;
    });
    for (int c : {3, 4})
      insert(Access::ARTIKELCATEGORIE, [&] {
        ACG.ARTIKEL = "BRON";
        ACG.CATEGORIE = c;
      });
    insert(Access::PRODUCT, [] { PRD.ARTIKEL = "BRON"; });
    for (auto [regel, onderdeel] : {std::tuple{1, "ONDER1"}, std::tuple{2, "ONDER2"}})
      insert(Access::SAMENSTELLING, [&] {
        SAM.PRODUCT = "BRON";
        SAM.REGEL = regel;
        SAM.ARTIKEL = onderdeel;
        SAM.AANTAL = rt::Decimal(2);
      });
  }

  // The window for the article `code`, as the article list calls it; its answer.
  rt::ui::testing::Run<int> open(Request request = Request::Insert, std::string code = "BRON") {
    // The window outlives this call, as the returned Run is still in progress, so the lambda takes
    // its own copies of the request and the code.
    return driver_->start("UpdateArtikelDupliceren", [request, code] {
      Relate::ARTIKEL->open();
      ART.clear();
      ART.CODE = code;
      // Fills the ART buffer with the source record, which the window takes as the article to
      // copy. The relation stays open around the whole call, so the buffer and file remain usable
      // until the window ends.
      Access::ARTIKEL->fetch(ART.CodeKey);
      ovlogic::set_request(request);
      UpdateArtikelDupliceren();
      Relate::ARTIKEL->close();
      // The tests expect 1 after a completed duplication and 2 after a cancel or a refused
      // request.
      return int{GLOBALRESPONSE};
    });
  }

  // The rows of `code` in each related table, as "table:count".
  static std::vector<std::string> rows_of(const std::string& code) {
    std::vector<std::string> out;
    // Counts by walking a key: with only the article filled in a cleared buffer, set_from starts
    // at the first row of that article, and the loop stops at the first row of another article or
    // at the end of the file. The stored text is trimmed on the right before comparing, so padding
    // does not hide a match.
    const auto count = [&](const char* name, rt::FileManager& file, const rt::Key& key, rt::FieldBase& article) {
      EXPECT_EQ(file.try_open(), rt::data::Status::Ok);
      file.buffer().clear();
      article.set_text(code);
      file.set_from(key);
      int n = 0;
      while (file.try_next() == rt::data::Status::Ok && std::string(rt::rtrim(article.get_text())) == code) ++n;
      file.close();
      out.push_back(std::string(name) + ":" + std::to_string(n));
    };
    count("ART", *Access::ARTIKEL, ART.CodeKey, ART.CODE);
    count("PRV", *Access::PRIJSVERKOOP, PRV.ArtikelKey, PRV.ARTIKEL);
    count("PRA", *Access::PRIJSAFSPRAAK, PRA.ArtikelKey, PRA.ARTIKEL);
    count("PRI", *Access::PRIJSINKOOP, PRI.ArtikelKey, PRI.ARTIKEL);
    count("ACG", *Access::ARTIKELCATEGORIE, ACG.ArtikelKey, ACG.ARTIKEL);
    count("PRD", *Access::PRODUCT, PRD.ArtikelKey, PRD.ARTIKEL);
    // Composition rows are counted by the product they belong to, not by the part they name.
    // ONDER1 therefore gives SAM:0 although it is a part of BRON.
    count("SAM", *Access::SAMENSTELLING, SAM.ProductKey, SAM.PRODUCT);
    return out;
  }

  // The stored article `code`: "warehouse|composed|web|online|ean|info".
  static std::string article(const std::string& code) {
    rt::FileManager& file = *Access::ARTIKEL;
    EXPECT_EQ(file.try_open(), rt::data::Status::Ok);
    ART.clear();
    ART.CODE = code;
    // Stays the answer when the fetch fails, so a test can tell an absent article from one with
    // empty fields.
    std::string out = "missing";
    if (file.try_fetch(ART.CodeKey) == rt::data::Status::Ok)
      out = ART.MAGAZIJNPRIJS.value().to_string() + "|" + std::to_string(ART.SAMENGESTELDPRODUCT.value()) + "|" +
            std::to_string(ART.WEB.value()) + "|" + std::to_string(ART.ONLINE.value()) + "|" + ART.EAN.to_display() +
            "|" + std::string(ART.PRODUCTINFORMATIE.str());
    file.close();
    return out;
  }

  // The purchase prices of `code`: "supplier|price|discount|order code|quantity|unit|packing|ratio".
  static std::vector<std::string> purchase_prices(const std::string& code) {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::PRIJSINKOOP;
    EXPECT_EQ(file.try_open(), rt::data::Status::Ok);
    PRI.clear();
    PRI.ARTIKEL = code;
    // Same walk as in rows_of(): start at the first row of the article in key order and stop as
    // soon as the article changes.
    file.set_from(PRI.ArtikelKey);
    while (file.try_next() == rt::data::Status::Ok && std::string(rt::rtrim(PRI.ARTIKEL.str())) == code)
      out.push_back(std::to_string(PRI.RELATIE.value()) + "|" + PRI.PRIJS.value().to_string() + "|" +
                    PRI.KORTING.value().to_string() + "|" + std::string(rt::rtrim(PRI.BESTELCODE.str())) + "|" +
                    std::to_string(PRI.BESTELAANTAL.value()) + "|" + std::string(rt::rtrim(PRI.BESTELEENHEID.str())) +
                    "|" + std::to_string(PRI.BESTELVERPAKKING.value()) + "|" +
                    std::to_string(PRI.BESTELVERHOUDING.value()));
    file.close();
    return out;
  }

  // The break modes of the copied sales prices and agreements, in key order.
  static std::vector<std::string> break_modes(const std::string& code) {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::PRIJSVERKOOP;
    EXPECT_EQ(file.try_open(), rt::data::Status::Ok);
    PRV.clear();
    PRV.ARTIKEL = code;
    // The article key puts the EUR row before the USD row, and the expected lists rely on that
    // order. Each entry is "currency:mode", read from the sales prices.
    file.set_from(PRV.ArtikelKey);
    while (file.try_next() == rt::data::Status::Ok && std::string(rt::rtrim(PRV.ARTIKEL.str())) == code)
      out.push_back(std::string(rt::rtrim(PRV.VALUTA.str())) + ":" + std::string(PRV.STAFFELS.str()));
    file.close();
    return out;
  }
};

TEST_F(ArtikelDuplicerenTest, TheWindowOpensOnAnEmptyCodeWithWhatTheSourceOffers) {
  seed();
  auto run = open();
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Artikel dupliceren");
  EXPECT_EQ(w.snapshot()->icon, "Icons\\copy.ico");
  EXPECT_EQ(w.text("?SAVECODE"), "BRON");
  EXPECT_EQ(w.text("?SAVEOMSCHRIJVING"), "Mengvoer bron");
  // Code and EAN identify one article, so the copy starts without them, while the search code is
  // taken over from the source.
  EXPECT_EQ(strip(w.value("?ART:CODE")), "");
  EXPECT_EQ(strip(w.value("?ART:EAN")), "");
  EXPECT_EQ(strip(w.value("?ART:ZOEKCODE")), "BRONZOEK");
  // Categories and product information are ticked from the start; the four choices in the loop
  // below have to be ticked by the user.
  EXPECT_EQ(w.value("?LOC:CATEGORIE"), "1");
  EXPECT_EQ(w.value("?LOC:PRODUCTINFO"), "1");
  for (const char* off : {"?LOC:SAMENSTELLING", "?LOC:VERKOOPPRIJZEN", "?LOC:PRIJSAFSPRAKEN", "?LOC:INKOOPPRIJZEN"})
    EXPECT_EQ(w.value(off), "0") << off;
  // A web-shop article that is composed: the note and the composition choice show.
  EXPECT_FALSE(w.hidden("?OPMERKINGWEBARTIKEL"));
  EXPECT_EQ(w.text("?OPMERKINGWEBARTIKEL"), "Artikel komt niet automatisch in webshop!");
  EXPECT_FALSE(w.hidden("?LOC:SAMENSTELLING"));
  EXPECT_TRUE(w.hidden("?ART:EANOMVERPAKKING"));
  // The agreements go only with the sales prices; a sales price copied takes no new one.
  EXPECT_FALSE(w.enabled("?LOC:PRIJSAFSPRAKEN"));
  w.check("?LOC:VERKOOPPRIJZEN", true);
  EXPECT_TRUE(w.enabled("?LOC:PRIJSAFSPRAKEN"));
  EXPECT_FALSE(w.enabled("?LOC:VERKOOPPRIJS"));
  w.check("?LOC:INKOOPPRIJZEN", true);
  EXPECT_FALSE(w.enabled("?LOC:INKOOPPRIJS"));
  EXPECT_TRUE(w.enabled("?LOC:INKOOPBESTELCODE"));
  // Cancelling may or may not bring up a question first. The next line answers Yes only if a
  // message is showing, so the test holds either way.
  w.press("?Annuleren");
  if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 2);
  EXPECT_EQ(article("KOPIE"), "missing");
}

TEST_F(ArtikelDuplicerenTest, EachChoiceCopiesItsRowsAndTheCopyIsNeitherOnTheShopNorThePortal) {
  seed();
  struct Case {
    const char* code;
    // Ticks are applied in the order listed. ?LOC:VERKOOPPRIJZEN has to precede
    // ?LOC:PRIJSAFSPRAKEN, which is disabled until the sales prices are ticked.
    std::vector<std::pair<const char*, bool>> ticks;
    std::vector<std::string> rows;
    const char* article;  // warehouse|composed|web|online|ean|info
  };
  // K1 changes nothing, so only the two default choices act: two categories and the information
  // text. K2 adds all the others, and the warehouse price 3.00 comes along with the purchase
  // prices. K3 turns the defaults off and copies sales prices alone, which leaves the agreements
  // at zero and the warehouse price at 0.00.
  const Case cases[] = {
      {"K1", {}, {"ART:1", "PRV:0", "PRA:0", "PRI:0", "ACG:2", "PRD:0", "SAM:0"}, "0.00|0|0|0|0|Voor melkvee"},
      {"K2",
       {{"?LOC:VERKOOPPRIJZEN", true}, {"?LOC:PRIJSAFSPRAKEN", true}, {"?LOC:INKOOPPRIJZEN", true},
        {"?LOC:SAMENSTELLING", true}},
       {"ART:1", "PRV:2", "PRA:1", "PRI:1", "ACG:2", "PRD:1", "SAM:2"},
       "3.00|1|0|0|0|Voor melkvee"},
      {"K3",
       {{"?LOC:VERKOOPPRIJZEN", true}, {"?LOC:CATEGORIE", false}, {"?LOC:PRODUCTINFO", false}},
       {"ART:1", "PRV:2", "PRA:0", "PRI:0", "ACG:0", "PRD:0", "SAM:0"},
       "0.00|0|0|0|0|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto run = open();
    Screen w = run.screen();
    w.type("?ART:CODE", c.code);
    for (const auto& [box, on] : c.ticks) w.check(box, on);
    w.press("?OK");
    EXPECT_EQ(run.result(), 1);
    EXPECT_EQ(rows_of(c.code), c.rows);
    EXPECT_EQ(article(c.code), c.article);
  }
  // A copied sales price without a break mode gets "none"; the source keeps everything.
  EXPECT_EQ(break_modes("K2"), (std::vector<std::string>{"EUR:P", "USD:G"}));
  // Counting the source again shows that its rows were copied and not moved to the new code.
  EXPECT_EQ(rows_of("BRON"), (std::vector<std::string>{"ART:1", "PRV:2", "PRA:1", "PRI:1", "ACG:2", "PRD:1", "SAM:2"}));
}

TEST_F(ArtikelDuplicerenTest, NewPricesInPlaceOfCopiesSetTheWarehousePriceFromTheSuppliersTerms) {
  seed();
  auto run = open();
  Screen w = run.screen();
  w.type("?ART:CODE", "NIEUW");
  w.choose("?LOC:VERKOOPVALUTA", "USD");
  w.type("?LOC:VERKOOPPRIJS", "25");
  // No discount given: the supplier's general 5 %; the order ratio 10 of its price of the source.
  w.type("?LOC:INKOOPPRIJS", "100");
  w.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(article("NIEUW"), "9.50|0|0|0|0|Voor melkvee");
  // The discount stays 0.00 on the row, since the 5 % comes from the supplier and is only used in
  // the calculation. Quantity, unit, packing and ratio come from the source's purchase price, but
  // its order code LEV-1 does not.
  EXPECT_EQ(purchase_prices("NIEUW"), std::vector<std::string>{"2002|100.00|0.00||5|ZAK|25|10"});
  EXPECT_EQ(break_modes("NIEUW"), std::vector<std::string>{"USD:G"});

  // Copied with an order code of its own: every copy carries it.
  auto copy = open();
  Screen c = copy.screen();
  c.type("?ART:CODE", "NIEUW2");
  c.check("?LOC:INKOOPPRIJZEN", true);
  c.type("?LOC:INKOOPBESTELCODE", "LEV-2");
  c.press("?OK");
  EXPECT_EQ(copy.result(), 1);
  EXPECT_EQ(purchase_prices("NIEUW2"), std::vector<std::string>{"2002|80.00|0.00|LEV-2|5|ZAK|25|10"});
  // The warehouse price is taken over from the source here, not calculated: 80 less 5 % divided by
  // 10 would have given 7.60.
  EXPECT_EQ(article("NIEUW2"), "3.00|0|0|0|0|Voor melkvee");
}

TEST_F(ArtikelDuplicerenTest, ACodeThatIsBlankOrTakenIsRefusedAndAChangeOrDeleteOpensNothing) {
  seed();
  auto run = open();
  Screen w = run.screen();
  // Three refusals: no code, the code of another article, and the source's own code in small
  // letters, which shows that a difference in case does not make a code free.
  for (const char* code : {"", "ONDER1", "bron"}) {
    SCOPED_TRACE(code);
    w.type("?ART:CODE", code);
    w.check("?LOC:VERKOOPPRIJZEN", true);
    w.press("?OK");
    // A refusal keeps the same window open with the cursor back in the code field and a text in
    // ?Melding, so the next code can be typed straight away.
    EXPECT_FALSE(run.ended());
    EXPECT_EQ(w.focus(), "?ART:CODE");
    EXPECT_NE(w.text("?Melding"), "");
  }
  w.type("?ART:CODE", "VRIJ");
  w.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // Index 1 is the PRV entry, the second table rows_of() counts. The two sales prices show that
  // the tick set during the refused attempts still counted.
  EXPECT_EQ(rows_of("VRIJ")[1], "PRV:2");
  // ONDER1 was typed with the sales prices ticked; it still has no sales prices, so the refused
  // attempt wrote nothing under the existing code.
  EXPECT_EQ(rows_of("ONDER1"), (std::vector<std::string>{"ART:1", "PRV:0", "PRA:0", "PRI:0", "ACG:0", "PRD:0", "SAM:0"}));

  struct Case {
    Request request;
    const char* text;
  };
  for (const Case& c : {Case{Request::Change, "Met dit formulier kunt u geen item wijzigen"},
                        Case{Request::Delete, "Met dit formulier kunt u geen item verwijderen"}}) {
    // Only a message comes up for these requests, and once it is answered the procedure ends with
    // 2, the same response as a cancel.
    auto refused = open(c.request);
    Screen box = refused.screen();
    EXPECT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.message().text, c.text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(refused.result(), 2);
  }
}

// A purchase price of the source that the table's rules refuse, as an older version or an
// import may have left it, written past them.
void refused_purchase_price() {
  // Needs seed() to have run, as the row hangs on BRON. It comes beside the valid price of
  // supplier 2002, so the source then has two purchase prices, and the number 1001 lets a test
  // recognise this one in the error text.
  ASSERT_EQ(Access::PRIJSINKOOP->try_open(), rt::data::Status::Ok);
  PRI.clear();
  PRI.RELATIE = 1001;
  PRI.ARTIKEL = "BRON";
  PRI.VALUTA = "USD";
  PRI.STAFFELS = "X";
  rt::data::RowId id = 0;
  EXPECT_EQ(Access::PRIJSINKOOP->table_store()->insert(PRI, id), rt::data::Status::Ok);
  Access::PRIJSINKOOP->close();
}

TEST_F(ArtikelDuplicerenTest, ARowRefusedHalfWayLeavesNothingOfTheCopyAndSaysWhich) {
  seed();
  refused_purchase_price();
  auto run = open();
  Screen w = run.screen();
  w.type("?ART:CODE", "HALF");
  // The sales prices come first because they enable the agreements box. With everything ticked,
  // rows of several tables are involved when the purchase price is refused.
  for (const char* box : {"?LOC:VERKOOPPRIJZEN", "?LOC:PRIJSAFSPRAKEN", "?LOC:INKOOPPRIJZEN", "?LOC:SAMENSTELLING"})
    w.check(box, true);
  w.press("?OK");
  Screen error = run.screen();
  EXPECT_EQ(error.caption(), "Fout");
  // rfind with position 0 can only match at the start, so this tests the beginning of the message
  // and leaves the detail after it free.
  EXPECT_EQ(error.message().text.rfind("Het artikel is niet gedupliceerd; er is niets opgeslagen.|De inkoopprijs van "
                                       "leverancier 1001 kan niet worden toegevoegd",
                                       0),
            0u)
      << error.message().text;
  error.answer(MessageAnswer::Ok);
  // Even the article row itself must be gone, not just the rows of the table that refused.
  EXPECT_EQ(rows_of("HALF"), (std::vector<std::string>{"ART:0", "PRV:0", "PRA:0", "PRI:0", "ACG:0", "PRD:0", "SAM:0"}));
  // The window stays with the user's choices; without the purchase prices the copy goes through.
  EXPECT_EQ(w.caption(), "Artikel dupliceren");
  w.check("?LOC:INKOOPPRIJZEN", false);
  w.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // The second attempt reuses the code HALF, which works only because the first left no article
  // under it. PRI is 0 as its box is now off, and so the warehouse price below is 0.00.
  EXPECT_EQ(rows_of("HALF"), (std::vector<std::string>{"ART:1", "PRV:2", "PRA:1", "PRI:0", "ACG:2", "PRD:1", "SAM:2"}));
  EXPECT_EQ(article("HALF"), "0.00|1|0|0|0|Voor melkvee");
}

TEST_F(ArtikelDuplicerenTest, OnTheDataServer) {
  // Switching store comes before seed(), so the rows are written where the window will read them.
  // Without a data server the test ends here and checks nothing.
  if (!use_data_server()) return;
  seed();
  refused_purchase_price();
  auto run = open();
  Screen w = run.screen();
  w.type("?ART:CODE", "PG");
  for (const char* box : {"?LOC:VERKOOPPRIJZEN", "?LOC:PRIJSAFSPRAKEN", "?LOC:INKOOPPRIJZEN", "?LOC:SAMENSTELLING"})
    w.check(box, true);
  w.press("?OK");
  // run.screen() is the error message at this point; w still refers to the duplication window
  // beneath it and is used again after the answer.
  run.screen().answer(MessageAnswer::Ok);
  // The same undoing as in the test above, now asked of the server: no row may remain under PG
  // before the second attempt takes that code.
  EXPECT_EQ(rows_of("PG"), (std::vector<std::string>{"ART:0", "PRV:0", "PRA:0", "PRI:0", "ACG:0", "PRD:0", "SAM:0"}));
  w.check("?LOC:INKOOPPRIJZEN", false);
  w.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(rows_of("PG"), (std::vector<std::string>{"ART:1", "PRV:2", "PRA:1", "PRI:0", "ACG:2", "PRD:1", "SAM:2"}));
}

}  // namespace
}  // namespace ovmaster::testing
