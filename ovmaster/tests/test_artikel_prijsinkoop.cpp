// The purchase price form of an article: the supplier's standard discount and the net prices,
// the warehouse price in the purchase currency, the new warehouse price it proposes to the
// article form's record, the breaks, and the refusals (no supplier, a currency without rate,
// breaks that do not rise), on both stores.
#include "ovmaster/articles/artikel_prijsinkoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/tests/ovmaster_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// What the form left: its answer and the article buffer's proposed warehouse price.
struct Proposal {
  int response = 0;
  // The text of ART.MUTATIEPRIJS, "0.00" where the form proposed nothing.
  std::string mutatie;
};

// The article the form is opened from, as the article form's buffer holds it.
struct Article {
  // The defaults describe a stock article of supplier 2003 with a warehouse price of 2.50. A test
  // names only the fields in which its article differs.
  const char* code = "KUNST01";
  std::int32_t leverancier = 2003;
  int voorraad = 1;
  const char* magazijnprijs = "2.50";
};

// Fixture for the purchase price form. seed() fills the tables the form looks things up in, form()
// runs it on the driver's thread and hands back a Proposal, and stored() and
// clear_purchase_prices() look at what reached the table. The record buffers (ART, PRI and the
// others) are globals, so each helper fills or clears what it needs before using them.
class ArtikelPrijsInkoopTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    // The administration's currency is the one a new purchase price starts in, and the one a
    // proposed warehouse price is expressed in.
    GLO::ADMINVALUTA = "EUR";
  }

  void seed() {
    // The rate divides an amount in euros: at USD's rate of 2 a warehouse price of 10.30 shows as
    // 5.15. The rate of 0 makes XXX a currency that exists but cannot be calculated with.
    for (auto [code, koers, afronding] : {std::tuple{"EUR", "1", "0.01"}, std::tuple{"USD", "2", "0.05"},
                                          std::tuple{"XXX", "0", "0.01"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.NAAM = std::string("Valuta ") + code;
        VAL.KOERS = *rt::Decimal::parse(koers);
        VAL.AFRONDING = *rt::Decimal::parse(afronding);
      });
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    for (auto [nummer, soort, naam] : {std::tuple{2, "C", "Crediteuren"}, std::tuple{7, "A", "Kunstmest"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = nummer;
        GRP.SOORT = soort;
        GRP.NAAM = naam;
      });
    // 2001 has an agreement on the group, 2002 only a general discount, 2003 neither.
    for (auto [nummer, korting, levertijd] : {std::tuple{2001, 5, 5}, std::tuple{2002, 5, 1}, std::tuple{2003, 0, 0}})
      insert(Access::RELATIE, [&] {
        REL.NUMMER = nummer;
        REL.SOORT = "C";
        REL.NAAM = "Leverancier " + std::to_string(nummer);
        REL.KORTING = rt::Decimal(korting);
        REL.LEVERTIJD = levertijd;
        REL.GROEP = 2;
        REL.LAND = "NL";
      });
    // Supplier 2001 gives 10 percent on article group 7, the group of KUNST01. That must win over
    // the 5 percent on the relation itself.
    insert(Access::PRIJSAFSPRAAK, [] {
      PRA.RELATIE = 2001;
      PRA.GROEP = 7;
      PRA.KORTING = rt::Decimal(10);
      PRA.STAFFELS = "G";
    });
    insert(Access::ARTIKEL, [] {
      ART.CODE = "KUNST01";
      ART.OMSCHRIJVING = "Kalkammonsalpeter 27%";
      ART.GROEP = 7;
    });
  }

  // The form on a thread of its own, over `article` in the ARTIKEL buffer; a change opens the
  // stored row of `supplier`.
  rt::ui::testing::Run<Proposal> form(Request request, Article article, std::int32_t supplier = 0,
                                     std::string valuta = "EUR") {
    // The lambda copies its arguments, because it runs on another thread and may still need them
    // after form() has returned.
    return driver_->start("UpdateArtikelPrijsInkoop", [=] {
      Relate::PRIJSINKOOP->open();
      // The buffer is filled by hand and not fetched, so the form sees the article as given here,
      // even where it differs from the stored row of KUNST01.
      ART.clear();
      ART.CODE = article.code;
      ART.GROEP = 7;
      ART.LEVERANCIER = article.leverancier;
      ART.VOORRAAD = article.voorraad;
      ART.MAGAZIJNPRIJS = *rt::Decimal::parse(article.magazijnprijs);
      PRI.clear();
      PRI.ARTIKEL = article.code;
      // For a change the key fields must be complete before the fetch: the article is set above,
      // supplier and currency here. An insert keeps the cleared record with only its article.
      if (request != Request::Insert) {
        PRI.RELATIE = supplier;
        PRI.VALUTA = valuta;
        Access::PRIJSINKOOP->fetch(PRI.RelatieKey);
      }
      ovlogic::set_request(request);
      UpdateArtikelPrijsInkoop();
      Relate::PRIJSINKOOP->close();
      // Both values are globals the form left behind, so they are read here on the form's own
      // thread before it ends.
      return Proposal{GLOBALRESPONSE, ART.MUTATIEPRIJS.value().to_string()};
    });
  }

  // The stored purchase prices of the article, "article|supplier|currency|price|discount|breaks|2|3|4|p2|p3|p4|k2|k3|k4|unit".
  static std::vector<std::string> stored() {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::PRIJSINKOOP;
    EXPECT_EQ(file.open(), rt::Severity::Benign);
    // Starts the walk at the beginning of the key, so the rows come back in key order and not in
    // the order in which they were stored. The loop ends at the first status other than Ok.
    file.set(&PRI.RelatieKey);
    while (file.try_next() == rt::data::Status::Ok) {
      std::string row = strip(PRI.ARTIKEL.str()) + "|" + std::to_string(PRI.RELATIE.value());
      // The order of these fields is the order of the expected strings in the tests; a field added
      // or moved here changes every one of them.
      const rt::FieldBase* fields[] = {&PRI.VALUTA, &PRI.PRIJS, &PRI.KORTING,
                                     &PRI.STAFFELS, &PRI.STAFFEL2, &PRI.STAFFEL3, &PRI.STAFFEL4, &PRI.PRIJS2,
                                     &PRI.PRIJS3, &PRI.PRIJS4, &PRI.KORTING2, &PRI.KORTING3, &PRI.KORTING4,
                                     &PRI.BESTELEENHEID};
      // to_display() writes a decimal point, as in "40.00", where the form's own texts show a
      // comma, as in "40,00".
      for (const rt::FieldBase* f : fields) row += "|" + strip(f->to_display());
      out.push_back(row);
    }
    file.close();
    return out;
  }

  // Deletes every purchase price; how many there were.
  static std::size_t clear_purchase_prices() {
    // The count lets a test check that exactly one row was stored and empty the table in one go.
    // The key is walked from the start, and each record is deleted while it is the current one.
    rt::FileManager& file = *Access::PRIJSINKOOP;
    EXPECT_EQ(file.try_open(), rt::data::Status::Ok);
    std::size_t n = 0;
    file.set(&PRI.RelatieKey);
    while (file.try_next() == rt::data::Status::Ok) {
      EXPECT_EQ(file.try_delete_record(), rt::data::Status::Ok);
      ++n;
    }
    file.close();
    return n;
  }

  // Stores a row without breaks for KUNST01, so that a change has something to open.
  static void purchase_price(std::int32_t supplier, const char* valuta, int prijs) {
    insert(Access::PRIJSINKOOP, [=] {
      PRI.RELATIE = supplier;
      PRI.ARTIKEL = "KUNST01";
      PRI.VALUTA = valuta;
      PRI.PRIJS = rt::Decimal(prijs);
      PRI.STAFFELS = "G";
    });
  }
};

// Opens a new price for each supplier, types a gross price of 100, reads the net price, and then
// overrules the standard discount. Each pass is cancelled, so the cases cannot meet each other's
// rows.
TEST_F(ArtikelPrijsInkoopTest, ANewPriceStartsAtTheMainSupplierAndNetsTheSuppliersStandardDiscount) {
  seed();
  struct Case {
    std::int32_t supplier;
    const char* standaard;  // empty: the row is hidden
    const char* netto;      // of a gross price of 100
    const char* levertijd;
  };
  const Case cases[] = {
      {2001, "10%", "90,00", "Standaard is 5 dagen"},  // the group agreement before the general discount
      {2002, "5%", "95,00", "Standaard is 1 dag"},
      {2003, "", "100,00", "Standaard is onbekend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.supplier);
    auto run = form(Request::Insert, {.leverancier = c.supplier});
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Inkoopprijs toevoegen");
    EXPECT_EQ(f.snapshot()->icon, "Icons\\money_euro.ico");
    EXPECT_EQ(strip(f.value("?PRI:RELATIE")), std::to_string(c.supplier));
    EXPECT_EQ(f.value("?PRI:VALUTA"), "EUR");
    EXPECT_EQ(f.value("?PRI:STAFFELS"), "G");
    // Supplier and currency are already filled from the article and the administration, so the
    // cursor starts at the first field left to enter.
    EXPECT_EQ(f.focus(), "?PRI:PRIJS");
    EXPECT_EQ(f.text("?STANDAARDLEVERTIJD"), c.levertijd);
    f.type("?PRI:PRIJS", "100");
    // The standard discount has a row only when there is one; supplier 2003 has neither an
    // agreement nor a general discount.
    EXPECT_EQ(f.hidden("?LOC:STANDAARDKORTING"), std::string(c.standaard).empty());
    if (!f.hidden("?LOC:STANDAARDKORTING")) {
      EXPECT_EQ(strip(f.text("?LOC:STANDAARDKORTING")), c.standaard);
    }
    EXPECT_EQ(strip(f.text("?LOC:NETTO")), c.netto);
    // A discount of the row's own replaces the standard one.
    f.type("?PRI:KORTING", "20");
    // 100 less 20 percent is 80 for all three suppliers. Were the 10 percent of supplier 2001
    // taken off as well, this would read 72,00.
    EXPECT_EQ(strip(f.text("?LOC:NETTO")), "80,00");
    f.press("?Annuleren");
    // Cancelling after typing may bring up a question first. It is answered only when the run is
    // still going and a message is what is on screen.
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::Yes);
    // A cancelled form answers 2, a completed one 1.
    EXPECT_EQ(run.result().response, 2);
  }
  EXPECT_EQ(stored(), std::vector<std::string>{});
}

// The net price per unit is the price divided by the order ratio: 12 / 6 = 2.00, which differs
// from the warehouse price of 2.50 and is proposed. In dollars the same 2.00 goes back to euros at
// rate 2, so 4.00 is proposed. Where the unit price equals the warehouse price, or there is no
// price, the box cannot be used and the proposal stays 0.00.
TEST_F(ArtikelPrijsInkoopTest, TheWarehousePriceShowsInThePurchaseCurrencyAndAProposalComesBackInTheAdministrations) {
  seed();
  struct Case {
    const char* what;
    const char* valuta;
    const char* magazijnprijs;  // of the article, in euros
    const char* prijs;          // gross, in the purchase currency
    const char* verhouding;
    Request request;
    const char* shown;  // the warehouse price in the purchase currency
    bool usable, ticked;
    const char* mutatie;  // proposed on "OK"
  };
  const Case cases[] = {
      {"main supplier, stock, insert", "EUR", "2.50", "12", "6", Request::Insert, "2,50", true, true, "2.00"},
      {"another currency: shown at its rate and rounding", "USD", "10.30", "12", "6", Request::Insert, "5,15", true,
       true, "4.00"},
      {"the net price per unit is the warehouse price", "EUR", "2.00", "12", "6", Request::Insert, "2,00", false, false,
       "0.00"},
      {"no price", "EUR", "2.50", "0", "6", Request::Insert, "2,50", false, false, "0.00"},
      {"a change is not ticked by itself", "EUR", "2.50", "12", "0", Request::Change, "2,50", true, false, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row must exist before the form opens for a change. Its price of 1 is overwritten by the
    // 12 typed below.
    if (c.request == Request::Change) purchase_price(2003, c.valuta, 1);
    auto run = form(c.request, {.magazijnprijs = c.magazijnprijs}, 2003, c.valuta);
    Screen f = run.screen();
    // A new row opens in EUR and has to be given its currency. A changed row was fetched by its
    // currency and already holds it.
    if (c.request == Request::Insert) f.type("?PRI:VALUTA", c.valuta);
    f.type("?PRI:PRIJS", c.prijs);
    f.type("?PRI:BESTELVERHOUDING", c.verhouding);
    EXPECT_EQ(strip(f.text("?LOC:MAGAZIJNPRIJS")), c.shown);
    EXPECT_EQ(f.enabled("?LOC:MAGAZIJNPRIJSAANPASSEN"), c.usable);
    // Usable and ticked are separate: an insert ticks the box by itself once there is a
    // difference, while a change only makes it available.
    EXPECT_EQ(f.value("?LOC:MAGAZIJNPRIJSAANPASSEN"), c.ticked ? "1" : "0");
    f.press("?OK");
    const Proposal out = run.result();
    EXPECT_EQ(out.response, 1);
    EXPECT_EQ(out.mutatie, c.mutatie);
    // Each case stores its row; the next starts without it.
    EXPECT_EQ(clear_purchase_prices(), 1u);
  }
}

// Runs three forms over one stored row: an insert whose box the user unticks, a change whose box
// the user ticks, and a change for an article that keeps no stock.
TEST_F(ArtikelPrijsInkoopTest, TheUsersUntickStandsAndAChangeProposesOnlyWhenTicked) {
  seed();
  auto run = form(Request::Insert, {});
  Screen f = run.screen();
  f.type("?PRI:PRIJS", "12");
  EXPECT_EQ(f.value("?LOC:MAGAZIJNPRIJSAANPASSEN"), "1");
  f.check("?LOC:MAGAZIJNPRIJSAANPASSEN", false);
  // A new price works out the proposal again. That must not tick the box once the user has cleared
  // it, although 18 still differs from 2.50.
  f.type("?PRI:PRIJS", "18");
  EXPECT_EQ(f.value("?LOC:MAGAZIJNPRIJSAANPASSEN"), "0");
  f.press("?OK");
  const Proposal unticked = run.result();
  EXPECT_EQ(unticked.response, 1);
  EXPECT_EQ(unticked.mutatie, "0.00");
  EXPECT_EQ(stored().size(), 1u);

  auto change = form(Request::Change, {}, 2003);
  Screen g = change.screen();
  // Should a message come up instead of the form, its text is printed with the failure.
  EXPECT_EQ(g.caption(), "Inkoopprijs wijzigen") << g.message().text;
  g.check("?LOC:MAGAZIJNPRIJSAANPASSEN", true);
  g.type("?PRI:KORTING", "50");
  g.press("?OK");
  // The change opens the stored price of 18; less 50 percent that leaves 9.00.
  EXPECT_EQ(change.result().mutatie, "9.00");

  // Not a stock article: neither the warehouse price nor the box shows.
  auto plain = form(Request::Change, {.voorraad = 0}, 2003);
  Screen h = plain.screen();
  EXPECT_TRUE(h.hidden("?LOC:MAGAZIJNPRIJS"));
  EXPECT_TRUE(h.hidden("?LOC:MAGAZIJNPRIJSAANPASSEN"));
  h.press("?OK");
  EXPECT_EQ(plain.result().mutatie, "0.00");
}

// Takes one form through the three modes of the breaks: none, prices and discounts. What was typed
// in an earlier mode is left behind on purpose, to show that it does not reach the stored row.
TEST_F(ArtikelPrijsInkoopTest, BreaksFollowTheirModeAndEndWhereAQuantityIsMissing) {
  seed();
  auto run = form(Request::Insert, {});
  Screen f = run.screen();
  // Without breaks only the base price, its discount and net price show.
  for (const char* c : {"?PRI:STAFFEL2", "?PRI:PRIJS2", "?PRI:KORTING2", "?LOC:NETTO2"}) EXPECT_TRUE(f.hidden(c)) << c;
  f.type("?PRI:PRIJS", "40");
  f.type("?PRI:KORTING", "10");

  f.choose("?PRI:STAFFELS", "Prijzen");
  EXPECT_TRUE(f.hidden("?PRI:KORTING"));
  EXPECT_TRUE(f.hidden("?LOC:NETTO"));
  EXPECT_FALSE(f.hidden("?PRI:PRIJS2"));
  EXPECT_TRUE(f.hidden("?PRI:KORTING2"));
  f.type("?PRI:STAFFEL2", "10");
  f.type("?PRI:PRIJS2", "38");
  f.type("?PRI:STAFFEL3", "20");
  f.type("?PRI:PRIJS3", "36");
  // The chain opens one step at a time: break 3 has its quantity, so the quantity of break 4 can
  // be entered, but its price waits for that quantity.
  EXPECT_TRUE(f.enabled("?PRI:STAFFEL4"));
  EXPECT_FALSE(f.enabled("?PRI:PRIJS4"));
  // Break 2 taken away ends the chain: the later breaks go with it.
  f.type("?PRI:STAFFEL2", "0");
  EXPECT_EQ(strip(f.value("?PRI:STAFFEL3")), "");
  EXPECT_FALSE(f.enabled("?PRI:STAFFEL3"));
  EXPECT_FALSE(f.enabled("?PRI:PRIJS2"));
  EXPECT_EQ(strip(f.value("?PRI:PRIJS2")), "");

  f.choose("?PRI:STAFFELS", "Kortingen");
  EXPECT_TRUE(f.hidden("?PRI:PRIJS2"));
  f.type("?PRI:STAFFEL2", "10");
  f.type("?PRI:KORTING2", "25");
  f.type("?PRI:STAFFEL3", "20");
  // The base discount of a discount break row is the row's own; a break without discount nets the gross price.
  EXPECT_EQ(strip(f.text("?LOC:NETTO2")), "30,00");
  EXPECT_EQ(strip(f.text("?LOC:NETTO3")), "40,00");
  // Break 3 starts at 20, so a fourth break at 15 does not rise and "OK" must refuse it.
  f.type("?PRI:STAFFEL4", "15");
  f.press("?OK");
  Screen refusal = run.screen();
  EXPECT_EQ(refusal.message().text, "Staffel 4 moet bij een groter aantal beginnen dan staffel 3.");
  refusal.answer(MessageAnswer::Ok);
  // After the refusal the form is still open, with the cursor on the quantity to correct and the
  // rest of the input intact.
  EXPECT_EQ(f.focus(), "?PRI:STAFFEL4");
  f.type("?PRI:STAFFEL4", "50");
  f.type("?PRI:KORTING4", "30");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  // The prices 38 and 36 from the price mode and the base discount of 10 are all stored as 0.00.
  // Only the quantities 10, 20 and 50 and the discounts 25, 0 and 30 remain.
  EXPECT_EQ(stored(), std::vector<std::string>{"KUNST01|2003|EUR|40.00|0.00|K|10|20|50|0.00|0.00|0.00|25.00|0.00|30.00|"});
}

TEST_F(ArtikelPrijsInkoopTest, NoSupplierOrACurrencyWithoutRateIsRefusedAndNothingStored) {
  seed();
  // The setting is stored for the current administration before the form opens; with it on, the
  // typed "zak" turns into "ZAK" as soon as the field is left.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "CAPSeenheid", "1");
  struct Case {
    std::int32_t leverancier;
    const char* valuta;
    const char* message;
    const char* focus;
  };
  const Case cases[] = {
      {0, "EUR", "U heeft geen leverancier opgegeven.", "?PRI:RELATIE"},
      {2003, "XXX", "Er is geen koers bekend voor valuta XXX. Vul eerst de koers in bij de valuta's.", "?PRI:VALUTA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valuta);
    auto run = form(Request::Insert, {.leverancier = c.leverancier});
    Screen f = run.screen();
    f.type("?PRI:VALUTA", c.valuta);
    f.type("?PRI:PRIJS", "10");
    f.type("?PRI:BESTELEENHEID", "zak");
    EXPECT_EQ(strip(f.value("?PRI:BESTELEENHEID")), "ZAK");
    f.press("?OK");
    Screen refusal = run.screen();
    EXPECT_EQ(refusal.caption(), "Fout");
    EXPECT_EQ(refusal.message().text, c.message);
    refusal.answer(MessageAnswer::Ok);
    // The refusal leads the user to the field at fault: the supplier in the first case, the
    // currency in the second.
    EXPECT_EQ(f.focus(), c.focus);
    // Put right, the row is stored, its unit in capitals.
    f.type("?PRI:RELATIE", "2003");
    f.type("?PRI:VALUTA", "EUR");
    f.press("?OK");
    EXPECT_EQ(run.result().response, 1);
    EXPECT_EQ(stored(), std::vector<std::string>{"KUNST01|2003|EUR|10.00|0.00|G|0|0|0|0.00|0.00|0.00|0.00|0.00|0.00|ZAK"});
    // Without this the second case would find the row of the first under the same supplier and
    // currency.
    clear_purchase_prices();
  }
}

// A relation of kind "D" is turned down twice: in the notice line as soon as its number is
// entered, and again at "OK", which keeps the form open. A creditor's number then clears the
// notice and lets the form finish.
TEST_F(ArtikelPrijsInkoopTest, ADebtorIsRefusedAsSupplier) {
  seed();
  insert(Access::RELATIE, [] {
    REL.NUMMER = 1001;
    REL.SOORT = "D";
    REL.NAAM = "Klant 1001";
    REL.GROEP = 2;
    REL.LAND = "NL";
  });
  auto run = form(Request::Insert, {});
  Screen f = run.screen();
  f.type("?PRI:RELATIE", "1001");
  EXPECT_EQ(f.text("?Melding"), "Relatie 1001 is geen crediteur; kies een leverancier.");
  f.type("?PRI:PRIJS", "10");
  f.press("?OK");
  EXPECT_FALSE(run.ended());
  EXPECT_EQ(f.focus(), "?PRI:RELATIE");
  // Read while the form is still open, to show that the refused "OK" wrote nothing.
  EXPECT_EQ(stored(), std::vector<std::string>{});
  f.type("?PRI:RELATIE", "2003");
  EXPECT_EQ(strip(f.text("?Melding")), "");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(ArtikelPrijsInkoopTest, OnTheDataServer) {
  // Where the data server cannot be used the test ends here without checking anything.
  if (!use_data_server()) return;
  seed();
  auto run = form(Request::Insert, {.leverancier = 2001, .magazijnprijs = "1.00"});
  Screen f = run.screen();
  f.type("?PRI:PRIJS", "100");
  f.type("?PRI:BESTELVERHOUDING", "10");
  EXPECT_EQ(strip(f.text("?LOC:NETTO")), "90,00");
  f.press("?OK");
  // 100 less the agreed 10 percent is 90, and 90 / 10 per unit gives 9.00, which differs from the
  // warehouse price of 1.00 and is proposed.
  EXPECT_EQ(run.result().mutatie, "9.00");
  // The discount column stays 0.00: the supplier's standard discount counts in the net price but
  // is not copied into the row.
  EXPECT_EQ(stored(), std::vector<std::string>{"KUNST01|2001|EUR|100.00|0.00|G|0|0|0|0.00|0.00|0.00|0.00|0.00|0.00|"});
}

}  // namespace
}  // namespace ovmaster::testing
