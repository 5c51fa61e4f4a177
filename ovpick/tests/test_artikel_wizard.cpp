// The article entry wizard through the headless driver: how it opens, its page checks, its
// field events, the warehouse price and the save of the article with its price rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovcodes/tests/portal_support.h"
#include "ovlogic/settings.h"
#include "ovpick/artikel_wizard.h"
#include "ovpick/tests/artikel_wizard_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"

namespace ovpick::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

std::string date_text(rt::DateNum d) { return rt::format_date("@d17", d); }

TEST_F(ArtikelWizardTest, OpensOnTheFirstPageAsAStockArticleUnlessThePresetIsOff) {
  seed();
  struct Case {
    const char* preset;  // nullptr: the administration has no such setting
    bool stock;
  };
  for (const Case& c : {Case{nullptr, true}, Case{"0", true}, Case{"ja", true}, Case{"1", false}}) {
    SCOPED_TRACE(c.preset ? c.preset : "none");
    if (c.preset) Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "VoorraadPresetting", c.preset);
    auto run = start_wizard();
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Nieuw artikel toevoegen");
    EXPECT_EQ(page(s), 1);
    EXPECT_FALSE(s.enabled("?Vorige"));
    EXPECT_TRUE(s.enabled("?Volgende"));
    EXPECT_FALSE(s.enabled("?OK"));
    EXPECT_EQ(s.tooltip("?OK"), "Gegevens opslaan en venster sluiten");
    EXPECT_EQ(s.tooltip("?Annuleren"), "Bewerking annuleren");
    EXPECT_FALSE(s.enabled("?ART:OMSCHRIJVINGUITGEBREIDFACTUUR"));
    EXPECT_EQ(strip(s.value("?ART:EENHEIDPRIJS")), "1");
    EXPECT_EQ(s.value("?ART:VOORRAAD"), c.stock ? "1" : "0");
    // The later pages' controls, as they will show.
    EXPECT_EQ(s.control("?ART:MINIMUMVOORRAAD").enabled, c.stock);
    EXPECT_EQ(s.control("?ART:MAXIMUMVOORRAAD").enabled, c.stock);
    EXPECT_EQ(s.value("?ART:PRIJSLIJST"), "1");
    EXPECT_FALSE(s.control("?PRV:ACTIEDATUMIN").enabled);
    EXPECT_FALSE(s.control("?PRV:ACTIEDATUMUIT").enabled);
    // Nothing typed yet: closing asks nothing.
    s.press("?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }
}

TEST_F(ArtikelWizardTest, EachPageStopsVolgendeWithItsMessageAndTheFocusOnTheField) {
  seed();
  insert(Access::ARTIKEL, [] {
    ART.CODE = "B100";
    ART.GROEP = 1;
    ART.OMSCHRIJVING = "Bestaand";
  });
  struct Case {
    const char* name;
    const char* code;
    const char* group;        // empty: none chosen
    const char* description;
    const char* price;        // page 2; nullptr: the case ends on page 1
    const char* supplier;
    int page;                 // where the wizard stays
    const char* message;
    const char* focus;
  };
  const Case cases[] = {
      {"no code", "", "Bevestiging", "Bout", nullptr, nullptr, 1,
       "U bent verplicht een artikelcode op te geven.", "?ART:CODE"},
      {"code taken", "b100", "Bevestiging", "Bout", nullptr, nullptr, 1,
       "Er bestaat al een artikel met de code b100.", "?ART:CODE"},
      {"no group", "B200", "", "Bout", nullptr, nullptr, 1,
       "U heeft geen óf een ongeldige artikelgroep opgegeven.", "?ART:GROEP"},
      {"no description", "B200", "Bevestiging", "", nullptr, nullptr, 1,
       "U bent verplicht een artikelomschrijving op te geven.", "?ART:OMSCHRIJVING"},
      {"price without supplier", "B200", "Gereedschap", "Bout", "10,00", "", 2,
       "U bent verplicht een leverancier op te geven.", "?ART:LEVERANCIER"},
      {"a debtor as supplier", "B200", "Gereedschap", "Bout", "", "200", 2,
       "U heeft geen óf een ongeldige leverancier opgegeven.", "?ART:LEVERANCIER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = start_wizard();
    Screen s = run.screen();
    s.type("?ART:CODE", c.code);
    if (*c.group != '\0') s.choose("?ART:GROEP", c.group);
    s.type("?ART:OMSCHRIJVING", c.description);
    s.press("?Volgende");
    if (c.price != nullptr) {
      ASSERT_EQ(page(s), 2);
      EXPECT_TRUE(s.enabled("?Vorige"));
      s.type("?PRI:PRIJS", c.price);
      s.type("?ART:LEVERANCIER", c.supplier);
      s.press("?Volgende");
    }
    EXPECT_EQ(told(run), std::string("Foutieve invoer: ") + c.message);
    EXPECT_EQ(page(s), c.page);
    EXPECT_EQ(s.focus(), c.focus);
    s.close();
    Screen question = run.screen();
    ASSERT_EQ(question.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(question.message().text, "Weet u zeker dat u wilt annuleren?");
    question.answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result().response, 2);
  }
  EXPECT_EQ(articles().size(), 1u);
}

// A number that names no relation opens the supplier lookup; cancelled, the number stays and
// the page refuses it. The last page has no checks and enables only "OK".
TEST_F(ArtikelWizardTest, ASupplierLeftUnknownAfterTheLookupIsRefusedAndPageThreeEnablesOk) {
  seed();
  auto run = start_wizard();
  Screen s = run.screen();
  fill_first_page(s, "B300");
  s.type("?ART:LEVERANCIER", "555");
  Screen lookup = run.screen();
  ASSERT_NE(lookup.ref(), s.ref());
  lookup.close();
  EXPECT_EQ(s.focus(), "?ART:LEVERANCIER");
  EXPECT_EQ(strip(s.value("?ART:LEVERANCIER")), "555");
  s.press("?Volgende");
  EXPECT_EQ(told(run), "Foutieve invoer: U heeft geen óf een ongeldige leverancier opgegeven.");
  EXPECT_EQ(page(s), 2);
  s.type("?ART:LEVERANCIER", "100");
  EXPECT_EQ(s.text("?ART:LEVERANCIERNaam"), "Van Dijk");
  s.press("?Volgende");
  EXPECT_EQ(page(s), 3);
  EXPECT_TRUE(s.enabled("?Vorige"));
  EXPECT_FALSE(s.enabled("?Volgende"));
  EXPECT_TRUE(s.enabled("?OK"));
  s.press("?Vorige");
  EXPECT_EQ(page(s), 2);
  EXPECT_FALSE(s.enabled("?OK"));
  s.close();
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result().response, 2);
}

TEST_F(ArtikelWizardTest, FieldEventsFollowStockDescriptionAndPromotion) {
  seed();
  auto run = start_wizard();
  Screen s = run.screen();
  // The invoice flag follows the extended description.
  s.type("?ART:OMSCHRIJVINGUITGEBREID", "Verzinkt, met moer");
  EXPECT_TRUE(s.enabled("?ART:OMSCHRIJVINGUITGEBREIDFACTUUR"));
  s.check("?ART:OMSCHRIJVINGUITGEBREIDFACTUUR", true);
  s.type("?ART:OMSCHRIJVINGUITGEBREID", "");
  EXPECT_FALSE(s.enabled("?ART:OMSCHRIJVINGUITGEBREIDFACTUUR"));
  EXPECT_EQ(s.value("?ART:OMSCHRIJVINGUITGEBREIDFACTUUR"), "0");
  fill_first_page(s, "B400");

  // The stock fields follow the check box, and lose their values when it is cleared.
  s.type("?ART:MINIMUMVOORRAAD", "5");
  s.type("?ART:MAXIMUMVOORRAAD", "50");
  s.check("?ART:VOORRAAD", false);
  EXPECT_FALSE(s.enabled("?ART:MINIMUMVOORRAAD"));
  EXPECT_EQ(strip(s.value("?ART:MINIMUMVOORRAAD")), "");
  EXPECT_EQ(strip(s.value("?ART:MAXIMUMVOORRAAD")), "");
  s.check("?ART:VOORRAAD", true);
  EXPECT_TRUE(s.enabled("?ART:MAXIMUMVOORRAAD"));
  s.press("?Volgende");
  ASSERT_EQ(page(s), 3);

  // A promotion price opens the dates: empty ones become today and tomorrow; an end before
  // the start becomes the day after it; no price empties both.
  const rt::DateNum today = rt::today();
  s.type("?PRV:ACTIEPRIJS", "7,50");
  EXPECT_TRUE(s.enabled("?PRV:ACTIEDATUMIN"));
  EXPECT_EQ(s.value("?PRV:ACTIEDATUMIN"), date_text(today));
  EXPECT_EQ(s.value("?PRV:ACTIEDATUMUIT"), date_text(today + 1));
  EXPECT_EQ(s.focus(), "?PRV:ACTIEDATUMIN");
  s.type("?PRV:ACTIEDATUMIN", date_text(today + 10));
  s.type("?PRV:ACTIEPRIJS", "7,25");
  EXPECT_EQ(s.value("?PRV:ACTIEDATUMUIT"), date_text(today + 11));
  EXPECT_EQ(s.focus(), "?PRV:ACTIEDATUMUIT");
  s.type("?PRV:ACTIEPRIJS", "");
  EXPECT_FALSE(s.enabled("?PRV:ACTIEDATUMUIT"));
  EXPECT_EQ(strip(s.value("?PRV:ACTIEDATUMIN")), "");
  EXPECT_EQ(strip(s.value("?PRV:ACTIEDATUMUIT")), "");
  s.close();
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result().response, 2);
}

// "OK" stores the article with its warehouse price and both price rows; a price of 0 leaves
// its row out. The warehouse price comes from the group agreement before the supplier's
// discount, in the supplier's currency at its rate and step.
TEST_F(ArtikelWizardTest, TheSaveStoresTheArticleWithItsWarehousePriceAndItsPriceRows) {
  seed();
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = 100;
    PRA.GROEP = 2;
    PRA.KORTING = 10;
    PRA.STAFFELS = "G";
  });
  struct Case {
    const char* code;
    const char* group;
    const char* purchase;
    const char* supplier;
    bool stock;
    const char* sale;
    const char* warehouse;
  };
  const Case cases[] = {
      {"A1", "Bevestiging", "10,00", "100", true, "14,95", "9.50"},  // supplier's discount of 5
      {"A2", "Gereedschap", "10,00", "100", true, "", "9.00"},       // the group's agreement of 10
      {"A3", "Bevestiging", "10,00", "100", false, "14,95", "0.00"},  // no stock, no warehouse price
      {"A4", "Bevestiging", "10,03", "101", true, "", "9.05"},       // USD at 0,9, to 0,05
      {"A5", "Bevestiging", "", "100", true, "3,00", "0.00"},        // no purchase price
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto run = start_wizard();
    Screen s = run.screen();
    s.type("?ART:CODE", c.code);
    s.choose("?ART:GROEP", c.group);
    s.type("?ART:OMSCHRIJVING", std::string("Artikel ") + c.code);
    s.press("?Volgende");
    s.type("?PRI:PRIJS", c.purchase);
    s.type("?ART:LEVERANCIER", c.supplier);
    s.type("?PRI:BESTELCODE", std::string("X-") + c.code);
    s.check("?ART:VOORRAAD", c.stock);
    s.press("?Volgende");
    s.type("?PRV:PRIJS", c.sale);
    s.press("?OK");
    EXPECT_EQ(run.result(), (Outcome{1, c.code}));
  }
  EXPECT_EQ(articles(), (std::vector<std::string>{
                            "A1|Artikel A1|1|1|0|0|9.50|100", "A2|Artikel A2|2|1|0|0|9.00|100",
                            "A3|Artikel A3|1|0|0|0|0.00|100", "A4|Artikel A4|1|1|0|0|9.05|101",
                            "A5|Artikel A5|1|1|0|0|0.00|100"}));
  EXPECT_EQ(sales(), (std::vector<std::string>{"A1|EUR|14.95|0.00|0|0|G", "A3|EUR|14.95|0.00|0|0|G",
                                               "A5|EUR|3.00|0.00|0|0|G"}));
  EXPECT_EQ(purchases(), (std::vector<std::string>{"A1|100|EUR|10.00|X-A1|G", "A2|100|EUR|10.00|X-A2|G",
                                                   "A3|100|EUR|10.00|X-A3|G", "A4|101|USD|10.03|X-A4|G"}));
}

// What "OK" refuses before it writes: a currency the store does not know and a warehouse
// price too large for its field. The wizard stays on the purchase page with what was typed.
TEST_F(ArtikelWizardTest, AnUnknownCurrencyOrAWarehousePriceTooLargeIsRefusedBeforeAnythingIsWritten) {
  seed();
  insert(Access::RELATIE, [] {
    REL.NUMMER = 102;
    REL.NAAM = "Zürich AG";
    REL.SOORT = "C";
    REL.GROEP = 9;
    REL.LAND = "NL";
    REL.VALUTA = "CHF";
  });
  struct Case {
    const char* supplier;
    const char* purchase;
    const char* message;
    const char* focus;
  };
  for (const Case& c : {Case{"102", "10,00", "De valuta CHF van de leverancier is niet vastgelegd.", "?ART:LEVERANCIER"},
                        Case{"100", "99.999.999,00",
                             "De magazijnprijs die uit deze inkoopprijs volgt is groter dan 9.999.999,99.",
                             "?PRI:PRIJS"}}) {
    SCOPED_TRACE(c.supplier);
    auto run = start_wizard();
    Screen s = run.screen();
    fill_first_page(s, "C1");
    s.type("?PRI:PRIJS", c.purchase);
    s.type("?ART:LEVERANCIER", c.supplier);
    s.press("?Volgende");
    s.press("?OK");
    EXPECT_EQ(told(run), std::string("Foutieve invoer: ") + c.message);
    EXPECT_EQ(page(s), 2);
    EXPECT_EQ(s.focus(), c.focus);
    EXPECT_EQ(strip(s.value("?ART:LEVERANCIER")), c.supplier);
    s.close();
    run.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(run.result().response, 2);
  }
  EXPECT_TRUE(articles().empty());
  EXPECT_TRUE(purchases().empty());
}

// A price row that cannot be stored keeps nothing: not the article, not the other row, and no
// message for the portal; the wizard stays open, and a second "OK" after the cause is gone
// stores all of it and hands the portal its sales price.
class FailingPriceRow : public ArtikelWizardTest {
protected:
  void run_case();
};

TEST_F(FailingPriceRow, KeepsNothingAndTheWizardStaysOpen) { run_case(); }

// The data server's transaction is spoilt by the refused row; the rollback still leaves it clean.
TEST_F(FailingPriceRow, KeepsNothingOnTheDataServerEither) {
  if (use_data_server()) run_case();
}

void FailingPriceRow::run_case() {
  seed();
  // A sales price left behind for the code, as an older version of the data may hold.
  insert(Access::PRIJSVERKOOP, [] {
    PRV.ARTIKEL = "D1";
    PRV.VALUTA = "EUR";
    PRV.PRIJS = 1;
    PRV.STAFFELS = "G";
  });
  auto recorder = std::make_shared<ovcodes::testing::PortalCalls>(
      [](std::string_view table, std::uint8_t action) { return std::string(table) + " " + std::to_string(action); });
  auto previous = ovbase::set_sync_producers(recorder);
  B2B::DIRECTSYNC = 1;

  auto run = start_wizard();
  Screen s = run.screen();
  fill_first_page(s, "D1");
  s.type("?PRI:PRIJS", "10,00");
  s.type("?ART:LEVERANCIER", "100");
  s.press("?Volgende");
  s.type("?PRV:PRIJS", "14,95");
  s.press("?OK");
  Screen duplicate = run.screen();
  ASSERT_EQ(duplicate.kind(), rt::ui::WindowKind::Message);
  duplicate.answer(MessageAnswer::Ok);
  Screen own = run.screen();
  ASSERT_EQ(own.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(own.caption(), "Fout");
  EXPECT_EQ(own.message().text, "De verkoopprijs kon niet worden vastgelegd.");
  EXPECT_EQ(own.message().icon, rt::MessageIcon::Information);
  own.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(page(s), 3);
  EXPECT_TRUE(articles().empty());
  EXPECT_TRUE(purchases().empty());
  EXPECT_TRUE(recorder->calls().empty());

  // The old row gone, the same entries store.
  auto cleanup = driver_->start("Opruimen", [] {
    Access::PRIJSVERKOOP->open();
    PRV.ARTIKEL = "D1";
    PRV.VALUTA = "EUR";
    const bool gone = Access::PRIJSVERKOOP->fetch(PRV.ArtikelKey) == rt::Severity::Benign &&
                      Access::PRIJSVERKOOP->delete_record() == rt::Severity::Benign;
    Access::PRIJSVERKOOP->close();
    return gone;
  });
  ASSERT_TRUE(cleanup.result());
  recorder = std::make_shared<ovcodes::testing::PortalCalls>(
      [](std::string_view table, std::uint8_t action) { return std::string(table) + " " + std::to_string(action); });
  ovbase::set_sync_producers(recorder);
  s.press("?OK");
  EXPECT_EQ(run.result(), (Outcome{1, "D1"}));
  EXPECT_EQ(articles(), std::vector<std::string>{"D1|Slotbout D1|1|1|0|0|9.50|100"});
  EXPECT_EQ(sales(), std::vector<std::string>{"D1|EUR|14.95|0.00|0|0|G"});
  EXPECT_EQ(purchases(), std::vector<std::string>{"D1|100|EUR|10.00||G"});
  EXPECT_EQ(recorder->calls(), std::vector<std::string>{"PRV 1"});

  B2B::DIRECTSYNC = 0;
  ovbase::set_sync_producers(previous);
}

TEST_F(ArtikelWizardTest, ChangeAndDeleteAreRefusedWithoutOpening) {
  for (auto [request, text] : {std::pair{2, "Met dit formulier kunt u geen item wijzigen"},
                               std::pair{3, "Met dit formulier kunt u geen item verwijderen"}}) {
    auto run = start_wizard(request);
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.caption(), "Ongeldige actie");
    EXPECT_EQ(box.message().text, text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result().response, 2);
  }
}

// Ctrl+H puts back what the last completion on the same thread stored; a view shows the
// pages without letting anything change or move.
TEST_F(ArtikelWizardTest, CtrlHRecallsTheLastArticleOfTheThreadAndAViewChangesNothing) {
  seed();
  auto run = driver_->start("UpdateArtikelWizard", [] {
    for (int i = 0; i < 2; ++i) {
      GLOBALREQUEST = 1;
      UpdateArtikelWizard();
    }
    GLOBALREQUEST = 6;
    UpdateArtikelWizard();
    return int{GLOBALRESPONSE};
  });
  Screen first = run.screen();
  fill_first_page(first, "H1");
  first.type("?ART:LEVERANCIER", "100");
  first.type("?ART:MINIMUMVOORRAAD", "4");
  first.press("?Volgende");
  first.press("?OK");

  Screen second = run.screen();
  ASSERT_NE(second.ref(), first.ref());
  for (const char* name : {"?ART:OMSCHRIJVING", "?ART:EENHEIDPRIJS"}) second.key(name, rt::ui::ctrl(rt::ui::letter('h')));
  EXPECT_EQ(second.value("?ART:OMSCHRIJVING"), "Slotbout H1");
  second.type("?ART:CODE", "H2");
  second.choose("?ART:GROEP", "Gereedschap");
  second.press("?Volgende");
  for (const char* name : {"?ART:LEVERANCIER", "?ART:MINIMUMVOORRAAD"}) second.key(name, rt::ui::ctrl(rt::ui::letter('h')));
  EXPECT_EQ(strip(second.value("?ART:LEVERANCIER")), "100");
  EXPECT_EQ(strip(second.value("?ART:MINIMUMVOORRAAD")), "4");
  second.press("?Volgende");
  second.press("?OK");

  Screen view = run.screen();
  EXPECT_EQ(view.caption(), "");
  EXPECT_FALSE(view.enabled("?Vorige"));
  EXPECT_FALSE(view.enabled("?Volgende"));
  EXPECT_TRUE(view.read_only("?ART:CODE"));
  EXPECT_FALSE(view.control("?ART:GROEP").enabled && !view.control("?ART:GROEP").read_only);
  EXPECT_FALSE(view.control("?ART:LEVERANCIERZoek").enabled);
  view.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);
  EXPECT_EQ(articles(), (std::vector<std::string>{"H1|Slotbout H1|1|1|4|0|0.00|100", "H2|Slotbout H1|2|1|4|0|0.00|100"}));
}

TEST_F(ArtikelWizardTest, OnTheDataServerTheArticleAndItsPricesAreStoredTogether) {
  if (!use_data_server()) return;
  seed();
  auto run = start_wizard();
  Screen s = run.screen();
  fill_first_page(s, "P1");
  s.type("?PRI:PRIJS", "10,00");
  s.type("?ART:LEVERANCIER", "100");
  s.press("?Volgende");
  s.type("?PRV:PRIJS", "14,95");
  s.press("?OK");
  EXPECT_EQ(run.result(), (Outcome{1, "P1"}));
  EXPECT_EQ(articles(), std::vector<std::string>{"P1|Slotbout P1|1|1|0|0|9.50|100"});
  EXPECT_EQ(sales(), std::vector<std::string>{"P1|EUR|14.95|0.00|0|0|G"});
  EXPECT_EQ(purchases(), std::vector<std::string>{"P1|100|EUR|10.00||G"});
}

}  // namespace
}  // namespace ovpick::testing
