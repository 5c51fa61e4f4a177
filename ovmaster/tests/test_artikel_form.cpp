// The article form: what a new article starts with, the check-box rules per request and
// rights, the stock and price-unit guards, the refresh, saving and deleting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovlogic/settings.h"
#include "ovmaster/articles/artikel_form_regels.h"
#include "ovmaster/tests/artikel_form_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

TEST(ArtikelFormTexts, TheFeedTextsAreThePlainFiguresOfNitrogenAndPhosphate) {
  struct Case {
    double value;
    const char* nitrogen;
    const char* phosphate;
  } cases[] = {
      {0, "", ""},
      {10, "N = 62.5 RE (ruw eiwit)", "P205 = 4.364 P (fosfor)"},
      {2.5, "N = 15.625 RE (ruw eiwit)", "P205 = 1.091 P (fosfor)"},
      {8, "N = 50 RE (ruw eiwit)", "P205 = 3.4912 P (fosfor)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(artikel_regels::nitrogen_text(c.value), c.nitrogen) << c.value;
    EXPECT_EQ(artikel_regels::phosphate_text(c.value), c.phosphate) << c.value;
  }
}

// What the change triggers read while the form is open: the web flag as opened and, for a
// web-shop article, the file names of its pictures without their folders.
TEST(ArtikelFormHandOver, TheWebFlagAndThePictureNamesAsOpened) {
  struct Case {
    int web;
    Request request;
    const char* first;  // WC:SAVEAFBEELDING1 then 2
    const char* second;
  } cases[] = {
      {1, Request::Change, "kas.jpg", "zak.png"},
      {0, Request::Change, "", ""},
      {1, Request::Insert, "", ""},
  };
  for (const Case& c : cases) {
    ART.clear();
    ART.WEB = c.web;
    ART.AFBEELDING1 = "kunstmest\\kas.jpg";
    ART.AFBEELDING2 = "D:/Foto's/zak.png";
    artikel_regels::hand_over(c.request);
    EXPECT_EQ(GLO::SAVEWEBARTIKEL, c.web);
    EXPECT_EQ(WC::SAVEAFBEELDING1, c.first);
    EXPECT_EQ(WC::SAVEAFBEELDING2, c.second);
    EXPECT_EQ(WC::SAVEAFBEELDING3, "");
  }
  GLO::SAVEWEBARTIKEL = 0;
  WC::SAVEAFBEELDING1.clear();
  WC::SAVEAFBEELDING2.clear();
}

// A new article: price unit 1, on the price list, a stock article unless "VoorraadPresetting"
// is "1"; the code open, the Ctrl+W hint away, the informative price only for a non-stock one.
TEST_F(ArtikelFormTest, ANewArticleStartsWithItsDefaults) {
  seed_codes();
  for (const char* preset : {"", "0", "1"}) {
    SCOPED_TRACE(std::string("VoorraadPresetting ") + preset);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "VoorraadPresetting", preset), 0);
    auto run = form(Request::Insert);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Artikel toevoegen");
    const bool stock = std::string(preset) != "1";
    EXPECT_EQ(s.value("?ART:VOORRAAD"), stock ? "1" : "0");
    EXPECT_EQ(s.value("?ART:PRIJSLIJST"), "1");
    EXPECT_EQ(strip(s.value("?ART:EENHEIDPRIJS")), "1");
    EXPECT_TRUE(s.enabled("?ART:CODE"));
    EXPECT_EQ(s.text("?ART:CODETekst"), "");
    EXPECT_EQ(s.hidden("?TabVoorraad"), !stock);
    EXPECT_EQ(s.hidden("?VVP"), stock);
    // Without "PrijseenheidKeuze" no multiplication box.
    EXPECT_TRUE(s.hidden("?ART:EENHEIDPRIJSVERMENIGVULDIGING"));
    EXPECT_TRUE(s.hidden("?ART:EANOMVERPAKKING"));
    s.press("?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }
}

// The unit in capitals, the price unit with two decimals and its multiplication box, the
// outer-packaging EAN: each only with its setting; price unit 1 clears the multiplication.
TEST_F(ArtikelFormTest, TheSettingsShapeTheUnitFields) {
  seed_codes();
  for (const char* key : {"CAPSeenheid", "PrijseenheidKeuze", "EanOmverpakking"})
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), key, "1"), 0);
  add_article("ROL", [] {
    ART.EENHEID = "mtr";
    ART.EENHEIDPRIJSVERMENIGVULDIGING = 1;
  });
  auto run = form(Request::Change, "ROL");
  Screen s = run.screen();
  EXPECT_EQ(s.value("?ART:EENHEID"), "MTR");
  EXPECT_FALSE(s.hidden("?ART:EANOMVERPAKKING"));
  EXPECT_FALSE(s.hidden("?ART:EENHEIDPRIJSVERMENIGVULDIGING"));
  EXPECT_FALSE(s.enabled("?ART:EENHEIDPRIJSVERMENIGVULDIGING"));  // price unit 1
  s.type("?ART:EENHEIDPRIJS", "2,5");
  EXPECT_EQ(strip(s.value("?ART:EENHEIDPRIJS")), "2,50");
  EXPECT_TRUE(s.enabled("?ART:EENHEIDPRIJSVERMENIGVULDIGING"));
  s.type("?ART:EENHEID", "kg");
  EXPECT_EQ(s.value("?ART:EENHEID"), "KG");
  s.type("?ART:EENHEIDPRIJS", "1");
  s.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  ASSERT_TRUE(stored("ROL"));
  EXPECT_EQ(ART.EENHEIDPRIJSVERMENIGVULDIGING.get_int(), 0);
  EXPECT_EQ(ART.EENHEID.str(), "KG");
}

// The check-box rules over the request and right 405: what each control is for an article of
// each kind, and what the rules never switch on.
TEST_F(ArtikelFormTest, TheCheckBoxRulesFollowTheRecordTheRequestAndTheRights) {
  seed_codes();
  add_article("VOORRAAD", [] {
    ART.VOORRAAD = 1;
    ART.MAGAZIJNPRIJS = 12;
  });
  add_article("LOS");
  add_article("PRODUCT", [] { ART.SAMENGESTELDPRODUCT = 1; });
  add_article("OUD", [] {
    ART.VERVALLEN = 1;
    ART.WEB = 1;
  });
  add_article("WEB", [] { ART.WEB = 1; });
  struct Case {
    const char* article;
    Request request;
    std::int16_t refused;  // a right blocked for the user (0: none)
    const char* control;
    bool enabled;
    bool hidden;
  };
  const Case cases[] = {
      // A stored stock article: the warehouse price only through the pending one, and that by right 405.
      {"VOORRAAD", Request::Change, 0, "?ART:MAGAZIJNPRIJS", false, false},
      {"VOORRAAD", Request::Change, 0, "?ART:MUTATIEPRIJS", true, false},
      {"VOORRAAD", Request::Change, 0, "?LOC:ResetMagazijnprijs", true, false},
      {"VOORRAAD", Request::Change, 405, "?ART:MUTATIEPRIJS", false, false},
      {"VOORRAAD", Request::Change, 405, "?LOC:ResetMagazijnprijs", false, false},
      {"VOORRAAD", Request::View, 0, "?ART:MUTATIEPRIJS", false, false},
      {"VOORRAAD", Request::Change, 0, "?ART:SAMENGESTELDPRODUCT", false, false},
      {"VOORRAAD", Request::Change, 0, "?VVP", false, true},
      {"VOORRAAD", Request::Change, 0, "?ART:CODE", false, false},
      // Not a stock article: no Voorraad tab, the informative price instead.
      {"LOS", Request::Change, 0, "?TabVoorraad", false, true},
      {"LOS", Request::Change, 0, "?VVP", true, false},
      {"LOS", Request::Change, 0, "?ART:SAMENGESTELDPRODUCT", true, false},
      {"LOS", Request::Change, 0, "?ART:SAMENGESTELDVERDICHTEN", false, false},
      {"LOS", Request::Change, 0, "?ART:VERVOLGAANTAL", false, false},
      {"LOS", Request::Change, 0, "?TabWeb", false, false},
      {"LOS", Request::Change, 0, "?ART:OMSCHRIJVINGUITGEBREIDWEB", false, false},
      // A composed product: no stock, no price, no follow-up article.
      {"PRODUCT", Request::Change, 0, "?ART:VOORRAAD", false, false},
      {"PRODUCT", Request::Change, 0, "?VVP", false, false},
      {"PRODUCT", Request::Change, 0, "?ART:VERVOLGARTIKEL", false, false},
      {"PRODUCT", Request::Change, 0, "?ART:SAMENGESTELDVERDICHTEN", true, false},
      // Expired: off the web shop and the portal.
      {"OUD", Request::Change, 0, "?ART:WEB", false, false},
      {"OUD", Request::Change, 0, "?ART:ONLINE", false, false},
      {"WEB", Request::Change, 0, "?ART:WEB", true, false},
      {"WEB", Request::Change, 0, "?TabWeb", true, false},
      {"WEB", Request::Change, 0, "?ART:OMSCHRIJVINGUITGEBREIDWEB", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.article) + " " + std::to_string(static_cast<int>(c.request)) + " right " +
                 std::to_string(c.refused) + " " + c.control);
    if (c.refused != 0) GLO::USERBEVOEGDHEID[c.refused] = 1;
    auto run = form(c.request, c.article);
    Screen s = run.screen();
    EXPECT_EQ(s.enabled(c.control), c.enabled);
    EXPECT_EQ(s.hidden(c.control), c.hidden);
    cancel(run);
    if (c.refused != 0) GLO::USERBEVOEGDHEID[c.refused] = 0;
  }
}

// What the rules switch off says why in its tooltip, with the box that brings it back; once
// that box is ticked the control has its own tooltip again.
TEST_F(ArtikelFormTest, ADisabledControlSaysWhyUntilTheRuleLetsItGo) {
  seed_codes();
  add_article("VOORRAAD", [] { ART.VOORRAAD = 1; });
  add_article("LOS");
  add_article("PRODUCT", [] { ART.SAMENGESTELDPRODUCT = 1; });
  add_article("OUD", [] { ART.VERVALLEN = 1; });
  const struct {
    const char* article;
    const char* control;
    const char* says;
  } cases[] = {
      {"VOORRAAD", "?ART:SAMENGESTELDPRODUCT", "zet eerst \"Artikel opnemen in voorraadadministratie\" uit"},
      {"VOORRAAD", "?BUTTON:SAMENGESTELDPRODUCT", "zet eerst \"Artikel opnemen in voorraadadministratie\" uit"},
      {"LOS", "?BUTTON:SAMENGESTELDPRODUCT", "vink eerst \"Artikel is een samengesteld product\" aan"},
      {"LOS", "?ART:SAMENGESTELDVERDICHTEN", "vink eerst \"Artikel is een samengesteld product\" aan"},
      {"LOS", "?TabWeb", "\"Artikel vermelden op website\""},
      {"PRODUCT", "?ART:VOORRAAD", "zet eerst \"Artikel is een samengesteld product\" uit"},
      {"OUD", "?ART:WEB", "Een vervallen artikel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.article) + " " + c.control);
    auto run = form(Request::Change, c.article);
    Screen s = run.screen();
    EXPECT_FALSE(s.enabled(c.control));
    EXPECT_NE(s.tooltip(c.control).find(c.says), std::string::npos) << s.tooltip(c.control);
    cancel(run);
  }

  auto run = form(Request::Change, "LOS");
  Screen s = run.screen();
  s.check("?ART:SAMENGESTELDPRODUCT", true);
  EXPECT_TRUE(s.enabled("?BUTTON:SAMENGESTELDPRODUCT"));
  EXPECT_EQ(s.tooltip("?BUTTON:SAMENGESTELDPRODUCT"), "Samenstelling van product wijzigen");
  EXPECT_NE(s.tooltip("?ART:VOORRAAD").find("samengesteld product"), std::string::npos);
  cancel(run);
}

// Opening applies the rules to the record: an expired web article leaves the web shop and the
// portal, a composed product loses its warehouse price and follow-up article; saving stores it.
TEST_F(ArtikelFormTest, OpeningClearsWhatTheRulesForbidAndSavingStoresIt) {
  seed_codes();
  add_article("OUD", [] {
    ART.VERVALLEN = 1;
    ART.WEB = 1;
    ART.ONLINE = 1;
  });
  add_article("PRODUCT", [] {
    ART.SAMENGESTELDPRODUCT = 1;
    ART.SAMENGESTELDVERDICHTEN = 1;
    ART.MAGAZIJNPRIJS = 40;
    ART.VERVOLGARTIKEL = "OUD";
    ART.WEBTOP = 1;
  });
  for (const char* code : {"OUD", "PRODUCT"}) {
    auto run = form(Request::Change, code);
    Screen s = run.screen();
    s.press("?OK");
    const Outcome out = run.result();
    EXPECT_EQ(out.response, 1) << code;
    // The change triggers saw the web flag as it was when the form opened; closed, it is gone.
    EXPECT_EQ(out.save_web, 0);
    EXPECT_EQ(out.save_picture, "");
  }
  ASSERT_TRUE(stored("OUD"));
  EXPECT_EQ(ART.WEB.get_int() + ART.ONLINE.get_int(), 0);
  ASSERT_TRUE(stored("PRODUCT"));
  EXPECT_TRUE(ART.MAGAZIJNPRIJS.is_blank());
  EXPECT_TRUE(ART.VERVOLGARTIKEL.is_blank());
  EXPECT_EQ(ART.SAMENGESTELDVERDICHTEN.get_int(), 1);
  EXPECT_EQ(ART.WEBTOP.get_int(), 0);  // neither web flag: no top product
}

// The warranty is shown in months, up to three figures, and blank without one.
TEST_F(ArtikelFormTest, TheWarrantyShowsItsMonths) {
  seed_codes();
  const struct {
    const char* code;
    int months;
    const char* shown;
  } cases[] = {{"KORT", 6, "6 mnd"}, {"LANG", 120, "120 mnd"}, {"GEEN", 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    add_article(c.code, [&] { ART.GARANTIE = c.months; });
    auto run = form(Request::Change, c.code);
    Screen s = run.screen();
    EXPECT_EQ(strip(s.value("?ART:GARANTIE")), c.shown);
    s.press("?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }
}

// The stock flag and the price unit stay while the article has stock.
TEST_F(ArtikelFormTest, StockKeepsTheStockFlagAndThePriceUnit) {
  seed_codes();
  for (const char* code : {"MET", "ZONDER"}) {
    add_article(code, [] {
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = 3;
    });
  }
  add_stock("MET", 5);
  struct Case {
    const char* article;
    bool refused;
  } cases[] = {{"MET", true}, {"ZONDER", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.article);
    auto run = form(Request::Change, c.article);
    Screen s = run.screen();
    s.check("?ART:VOORRAAD", false);
    if (c.refused) {
      Screen box = run.screen();
      ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
      EXPECT_EQ(box.caption() + ": " + box.message().text,
                "Voorraad controle: U kunt de voorraad status niet opheffen zolang er voorraad van dit artikel "
                "aanwezig is.");
      box.answer(MessageAnswer::Ok);
    }
    EXPECT_EQ(s.value("?ART:VOORRAAD"), c.refused ? "1" : "0");
    EXPECT_EQ(s.hidden("?TabVoorraad"), !c.refused);
    if (c.refused) {
      s.type("?ART:EENHEIDPRIJS", "10");
      Screen box = run.screen();
      ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
      EXPECT_EQ(box.message().text,
                "U kunt de prijseenheid alleen wijzigen indien er geen voorraad van dit artikel aanwezig is.");
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(strip(s.value("?ART:EENHEIDPRIJS")), "1");
    } else {
      s.type("?ART:EENHEIDPRIJS", "10");
      EXPECT_EQ(strip(s.value("?ART:EENHEIDPRIJS")), "10");
    }
    cancel(run);
  }
}

// The follow-up quantity follows its article; the reset tick makes the pending price -1 and a
// change with a pending price is saved with the revaluation message.
TEST_F(ArtikelFormTest, FollowUpQuantityResetTickAndThePendingPriceMessage) {
  seed_codes();
  add_article("VOORRAAD", [] {
    ART.VOORRAAD = 1;
    ART.MAGAZIJNPRIJS = 12;
  });
  auto run = form(Request::Change, "VOORRAAD");
  Screen s = run.screen();
  s.type("?ART:VERVOLGARTIKEL", "STATIEGELD");
  EXPECT_EQ(strip(s.value("?ART:VERVOLGAANTAL")), "1");
  EXPECT_TRUE(s.enabled("?ART:VERVOLGAANTAL"));
  s.type("?ART:VERVOLGARTIKEL", "");
  EXPECT_EQ(strip(s.value("?ART:VERVOLGAANTAL")), "");
  EXPECT_FALSE(s.enabled("?ART:VERVOLGAANTAL"));
  s.check("?LOC:ResetMagazijnprijs", true);
  EXPECT_FALSE(s.enabled("?ART:MUTATIEPRIJS"));
  s.press("?OK");
  Screen box = run.screen();
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.caption(), "Nieuwe magazijnprijs");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result().response, 1);
  ASSERT_TRUE(stored("VOORRAAD"));
  EXPECT_EQ(ART.MUTATIEPRIJS.value().to_string(), "-1.00");
  EXPECT_EQ(ART.MAGAZIJNPRIJS.value().to_string(), "12.00");
}

// A group of another kind is refused and cleared; a code CHECKARTIKELCODE refuses keeps the
// focus; a new article is stored with its code and a follow-up article that does not exist is
// warned about after the save.
class NewArticleTest : public ArtikelFormTest {
protected:
  void checked_stored_and_warned();
};

TEST_F(NewArticleTest, ANewArticleIsCheckedStoredAndItsFollowUpWarnedAbout) { checked_stored_and_warned(); }

TEST_F(NewArticleTest, ANewArticleIsStoredOnTheDataServer) {
  if (!use_data_server()) return;
  checked_stored_and_warned();
}

void NewArticleTest::checked_stored_and_warned() {
  seed_codes();
  add_article("BESTAAT");
  auto run = form(Request::Insert);
  Screen s = run.screen();
  s.type("?ART:CODE", "BESTAAT");
  EXPECT_EQ(s.focus(), "?ART:CODE");
  EXPECT_EQ(s.text("?Melding"), "Er bestaat al een artikel met de code BESTAAT.");
  s.type("?ART:CODE", "NIEUW");
  s.type("?ART:OMSCHRIJVING", "Nieuw artikel");
  s.type("?ART:GROEP", "1");  // a customer group
  Screen box = run.screen();
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.message().text, "U heeft een ongeldige artikelgroep opgegeven.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(strip(s.value("?ART:GROEP")), "");
  s.type("?ART:GROEP", "20");
  EXPECT_EQ(s.text("?ART:GROEPNaam"), "Veevoer");
  s.type("?ART:VERVOLGARTIKEL", "WEG");
  s.press("?OK");
  Screen warning = run.screen();
  ASSERT_EQ(warning.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(warning.caption() + ": " + warning.message().text, "Waarschuwing: Het vervolgartikel bestaat niet (meer)!");
  warning.answer(MessageAnswer::Ok);
  const Outcome out = run.result();
  EXPECT_EQ(out.response, 1);
  EXPECT_EQ(out.code, "NIEUW");
  ASSERT_TRUE(stored("NIEUW"));
  EXPECT_EQ(ART.GROEP.get_int(), 20);
  EXPECT_EQ(ART.VOORRAAD.get_int(), 1);
  EXPECT_EQ(ART.VERVOLGAANTAL.get_int(), 1);
}

// Rows the side lists wrote under a new article's code go when the insert is cancelled; those of
// a stored article stay when its change is.
TEST_F(ArtikelFormTest, ACancelledInsertTakesTheRowsItsListsWroteWithIt) {
  seed_codes();
  add_article("OUD");
  const auto text_of = [this](const char* code) {
    insert(Access::TAALARTIKEL, [&] {
      TLA.ARTIKEL = code;
      TLA.TAAL = "UK";
      TLA.OMSCHRIJVING = "Text";
    });
  };
  const auto has_text = [](const char* code) {
    Access::TAALARTIKEL->open();
    TLA.ARTIKEL = code;
    TLA.TAAL = "UK";
    const bool found = Access::TAALARTIKEL->try_fetch(TLA.ArtikelKey) == rt::data::Status::Ok;
    Access::TAALARTIKEL->close();
    return found;
  };
  auto run = form(Request::Insert);
  Screen s = run.screen();
  s.type("?ART:CODE", "NIEUW");
  s.type("?ART:OMSCHRIJVING", "Nieuw");  // the code is taken as the side lists' code
  text_of("NIEUW");
  cancel(run);
  EXPECT_FALSE(has_text("NIEUW"));

  text_of("OUD");
  auto change = form(Request::Change, "OUD");
  cancel(change);
  EXPECT_TRUE(has_text("OUD"));
}

// A stock article and a web-shop article are not deleted: the form answers 0.
TEST_F(ArtikelFormTest, ADeleteOfAStockOrWebArticleIsRefusedWithZero) {
  seed_codes();
  add_article("VOORRAAD", [] {
    ART.VOORRAAD = 1;
    ART.WEB = 1;
  });
  add_article("WEB", [] { ART.WEB = 1; });
  add_article("LOS");
  struct Case {
    const char* article;
    const char* title;
  } cases[] = {{"VOORRAAD", "Voorraadartikel"}, {"WEB", "Webartikel"}};
  for (const Case& c : cases) {
    auto run = form(Request::Delete, c.article);
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), c.title);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result().response, 0);
    EXPECT_TRUE(stored(c.article));
  }
  auto run = form(Request::Delete, "LOS");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result().response, 1);
  EXPECT_FALSE(stored("LOS"));
}

}  // namespace
}  // namespace ovmaster::testing
