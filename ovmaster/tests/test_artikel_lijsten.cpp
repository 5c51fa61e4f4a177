// The lists on the article form's tabs: each shows the rows of the code the form remembered,
// with the break and discount texts computed from the row; a new row starts with that code;
// the rights 60 to 65 and a view take the buttons or the tabs; what the purchase price form
// proposes reaches the article's record, and nothing else a row form leaves in the ARTIKEL
// buffer does; a cancelled new article takes the rows stored under its code with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/articles/artikel_lijsten.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/form.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// Runs the article form with its lists on a thread of its own and checks what the lists show,
// which buttons work and what ends up in the tables. form() makes the shared state and starts
// test_form(), whose lists call the doubles as their row forms; each double notes its call in
// Seen, where the test picks it up. The remembered code in the state ties this together: the lists
// stand on it, and the stored record is read back by it afterwards. world() has to fill the tables
// before a form over A1 is started.
constexpr const char* sales = "?BROWSE:PRIJSVERKOOP";
constexpr const char* purchase = "?BROWSE:PRIJSINKOOP";
constexpr const char* agreements = "?BROWSE:PRIJSAFSPRAAK";
constexpr const char* history = "?BROWSE:MUTATIEMAGAZIJNPRIJS";
constexpr const char* texts = "?BROWSE:TALEN";

// The article form as far as the lists need it: its tabs by name, and the code of a new
// article remembered once it is typed, as the form's refresh does.
rt::ui::FormDecl test_form(const std::shared_ptr<ArtikelFormState>& state) {
  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikel";
  f.access = Access::ARTIKEL;
  f.relate = Relate::ARTIKEL;
  f.captions = {"Artikel raadplegen", "Artikel toevoegen", "Artikel wijzigen"};
  // The order matters: the fields below are put on tabs by index, 0 being Algemeen and 5 Voorraad.
  // The tests look up the hidden or locked tabs by the names given here.
  for (auto [text, name] : {std::pair{"&Algemeen", "?TabAlgemeen"}, {"Prijzen", "?TabPrijzen"},
                            {"&Verkoopprijzen", "?TabVerkoopprijzen"}, {"&Inkoopprijzen", "?TabInkoopprijzen"},
                            {"Afspraken", "?TabAfspraken"}, {"&Voorraad", "?TabVoorraad"}, {"Talen", "?TabTalen"}})
    f.tabs.push_back({.text = text, .name = name});
  f.tabs[0].fields = {{.prompt = "&Code:", .field = &ART.CODE}, {.prompt = "&Omschrijving:", .field = &ART.OMSCHRIJVING}};
  f.tabs[5].fields = {{.prompt = "&Magazijnprijs:", .field = &ART.MAGAZIJNPRIJS},
                      {.prompt = "&Nieuwe magazijnprijs:", .field = &ART.MUTATIEPRIJS}};
  // A new article starts in group 1, the group of kind A that base() stores, so it names a group
  // that exists.
  f.prime = [] { ART.GROEP = 1; };
  f.on_accepted = [state](const rt::FieldBase& field) {
    // Only the first code sticks. With a blank state, typing N1 makes N1 the remembered code; with
    // A1 remembered, typing A9 changes the field but leaves the state on A1.
    if (&field == &ART.CODE && std::string(rt::rtrim(state->code)).empty()) state->code = ART.CODE.str();
  };
  add_artikel_lijsten(f, state);
  return f;
}

// What a run leaves behind: the form's response, and the fields as read back from the table after
// the form has closed. The texts stay empty when no record is found under the remembered code.
struct Stored {
  int response = 0;
  std::string omschrijving, magazijnprijs, mutatieprijs;
};

// What the row forms saw when the lists called them.
struct Seen {
  // The doubles add notes on the form's thread while the test takes them on its own, so both go
  // through this lock.
  std::mutex m;
  std::vector<std::string> calls;  // "form request key"
  void note(const std::string& s) {
    const std::lock_guard lock(m);
    calls.push_back(s);
  }
  // Hands over the notes and leaves the list empty in one locked step, so the next check sees just
  // the calls made after this one.
  std::vector<std::string> taken() {
    const std::lock_guard lock(m);
    return std::exchange(calls, {});
  }
};
// The doubles are plain functions without arguments, so they reach the running test's Seen through
// this pointer. SetUp sets it before a form can call them, and TearDown clears it.
Seen* t_seen = nullptr;

// Leaves the globals as a cancelled row form does: the request back at 0 and response 2, where
// inkoop_double answers with 1. No row is stored, so the lists keep their counts.
void answer_cancelled() {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 2;
}
// A cell without the spaces a number's width puts before it.
std::string cell(const std::string& s) {
  const std::string t = rt::rtrimmed(s);
  // For a blank cell find_first_not_of gives npos; min() turns that into the length, 0, so the
  // result is an empty string instead of an out of range error.
  return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
}

void verkoop_double() {
  // Priming has to come before the note, which reads the article code from the row buffer. For a
  // new row under A1 the note then becomes "verkoop 1 A1".
  if (GLOBALREQUEST == 1) rt::ui::PrimeScope::apply(*Access::PRIJSVERKOOP);
  t_seen->note("verkoop " + std::to_string(GLOBALREQUEST) + " " + rt::rtrimmed(PRV.ARTIKEL.str()));
  answer_cancelled();
}
void taal_double() {
  if (GLOBALREQUEST == 1) rt::ui::PrimeScope::apply(*Access::TAALARTIKEL);
  t_seen->note("taal " + std::to_string(GLOBALREQUEST) + " " + rt::rtrimmed(TLA.ARTIKEL.str()));
  answer_cancelled();
}
void afspraak_double() {
  if (GLOBALREQUEST == 1) rt::ui::PrimeScope::apply(*Access::PRIJSAFSPRAAK);
  t_seen->note("afspraak " + std::to_string(GLOBALREQUEST) + " " + rt::rtrimmed(PRA.ARTIKEL.str()));
  answer_cancelled();
}
// Each double primes a new row as a form does, and notes the article the row starts with.
// The purchase form proposes a warehouse price; it also reads another article into the
// buffer, as a form that looks something up may.
void inkoop_double() {
  if (GLOBALREQUEST == 1) rt::ui::PrimeScope::apply(*Access::PRIJSINKOOP);
  t_seen->note("inkoop " + std::to_string(GLOBALREQUEST) + " " + rt::rtrimmed(PRI.ARTIKEL.str()));
  // The description is the value that must not reach the article's record, the price on the next
  // line the one that must. Response 1 reports the form as completed, unlike the other doubles.
  ART.OMSCHRIJVING = "Gelezen door het prijsformulier";
  ART.MUTATIEPRIJS = *rt::Decimal::parse("2.00");
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 1;
}

// Runs each test twice, the parameter choosing the store: false for the embedded one, true for the
// data server.
class ArtikelLijstenTest : public RelationTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    // The skip returns from SetUp at once, so neither t_seen nor the doubles are set; the test
    // body does not run, and TearDown merely resets what is still at rest.
    if (GetParam() && !use_data_server()) GTEST_SKIP();
    t_seen = &seen_;
    // The order is fixed by position: sales, purchase, agreements, texts. Two swapped entries
    // would still compile, and show up as notes with the wrong word.
    set_artikel_lijst_forms({verkoop_double, inkoop_double, afspraak_double, taal_double});
  }
  void TearDown() override {
    set_artikel_lijst_forms({});
    t_seen = nullptr;
    // The rights are global and outlive the test; one left at 1 would lock lists in the next test.
    for (std::int16_t r = 60; r <= 65; ++r) GLO::USERBEVOEGDHEID[r] = 0;
    RelationTest::TearDown();
  }

  // What articles and relations must name.
  void base() {
    // Counts up with the kinds, giving group 1 to A, 2 to D and 3 to C. article() and relation()
    // rely on these numbers, so a change in the order of the kinds has to be carried through
    // there.
    int number = 0;
    for (const char* kind : {"A", "D", "C"})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = ++number;
        GRP.SOORT = kind;
        GRP.NAAM = kind;
      });
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    for (const char* code : {"EUR", "USD"})
      insert(Access::VALUTA, [code] {
        VAL.CODE = code;
        VAL.NAAM = code;
      });
  }
  void article(const char* code, const char* description) {
    insert(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = description;
      ART.GROEP = 1;
      ART.EENHEIDPRIJS = 1;
    });
  }
  void relation(std::int32_t number, const char* kind, const char* name) {
    insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = kind;
      REL.NAAM = name;
      // Kind D gets the group that base() made for D; any other kind falls to 3, which fits just
      // C.
      REL.GROEP = std::string(kind) == "D" ? 2 : 3;
      REL.LAND = "NL";
    });
  }

  // Rows of every list for A1, and one of each for A2 that A1's lists never show.
  void world() {
    base();
    article("A1", "Kunstmest 25 kg");
    article("A2", "Veevoer");
    relation(300, "C", "Leverancier Mest");
    relation(100, "D", "Klant Jansen");
    // Both articles get the same rows, so a list that failed to filter on its article would show
    // twice as many rows under A1.
    for (const char* code : {"A1", "A2"}) {
      insert(Access::PRIJSVERKOOP, [code] {
        PRV.ARTIKEL = code;
        PRV.VALUTA = "EUR";
        PRV.PRIJS = *rt::Decimal::parse("14.95");
        PRV.KORTING = *rt::Decimal::parse("2.5");
        // The first break carries a price and the second a discount, to bring out both kinds of
        // text: 12.50 from 10 becomes "12,50 (10+)" and 5 from 100 becomes "5,00% (100+)".
        PRV.STAFFELS = "P";
        PRV.STAFFEL2 = 10;
        PRV.PRIJS2 = *rt::Decimal::parse("12.50");
        PRV.STAFFEL3 = 100;
        PRV.KORTING3 = 5;
        PRV.MUTATIEDATUM = rt::make_date(2026, 11, 3);
      });
      insert(Access::PRIJSINKOOP, [code] {
        PRI.ARTIKEL = code;
        PRI.RELATIE = 300;
        PRI.VALUTA = "EUR";
        PRI.PRIJS = 9;
        PRI.STAFFELS = "P";
        PRI.STAFFEL2 = 50;
        PRI.PRIJS2 = *rt::Decimal::parse("8.25");
      });
      insert(Access::PRIJSAFSPRAAK, [code] {
        PRA.RELATIE = 100;
        PRA.VALUTA = "EUR";
        PRA.ARTIKEL = code;
        PRA.PRIJS = *rt::Decimal::parse("13.00");
        PRA.STAFFELS = "G";
        PRA.STAFFEL = 2;
      });
      insert(Access::TAALARTIKEL, [code] {
        TLA.ARTIKEL = code;
        TLA.TAAL = "DE";
        TLA.OMSCHRIJVING = "Kunstdünger 25 kg";
        TLA.EENHEID = "ST";
      });
    }
    // A second price for A1 without an amount, for the rule that a price of 0 leaves its cell
    // blank.
    insert(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "A1";
      PRV.VALUTA = "USD";
      PRV.STAFFELS = "G";
    });
    insert(Access::ARTIKELMUTATIEMAGAZIJNPRIJS, [] {
      AMM.ARTIKEL = "A1";
      AMM.DATUM = rt::make_date(2026, 1, 2);
      AMM.TIJD = rt::make_time(9, 30, 0);
      // An old price of 0 here and a new price of 0 in the next row, because the list treats them
      // differently: the first is left blank, the second shows as 0,00.
      AMM.MAGAZIJNPRIJSOUD = 0;
      AMM.MAGAZIJNPRIJSNIEUW = *rt::Decimal::parse("7.10");
    });
    insert(Access::ARTIKELMUTATIEMAGAZIJNPRIJS, [] {
      AMM.ARTIKEL = "A1";
      AMM.DATUM = rt::make_date(2026, 6, 1);
      AMM.TIJD = rt::make_time(14, 5, 0);
      AMM.MAGAZIJNPRIJSOUD = *rt::Decimal::parse("7.10");
      AMM.MAGAZIJNPRIJSNIEUW = 0;
    });
  }

  // The form over `code` (blank: a new article) in `request`, on a thread of its own.
  rt::ui::testing::Run<Stored> form(const char* code, Request request) {
    state_ = std::make_shared<ArtikelFormState>();
    state_->request = request;
    state_->code = code;
    // The thread gets its own copy of the code and a share in the state, so neither depends on how
    // long the caller's variables live.
    return driver_->start("UpdateArtikel", [code = std::string(code), request, state = state_] {
      Stored out;
      Relate::ARTIKEL->open();
      // Emptied first, so that a blank code starts the form on an empty record and not on what an
      // earlier insert left in the buffer.
      ART.clear();
      if (!code.empty()) {
        ART.CODE = code;
        Access::ARTIKEL->fetch(ART.CodeKey);
      }
      ovlogic::set_request(request);
      ovlogic::run_form(test_form(state), nullptr);
      out.response = GLOBALRESPONSE;
      // Reads the record again by the remembered code, so the results come from the table and not
      // from the buffer the form left. try_fetch is used because a missing record is an ordinary
      // outcome, as after a cancelled new article.
      ART.CODE = state->code;
      if (Access::ARTIKEL->try_fetch(ART.CodeKey) == rt::data::Status::Ok) {
        out.omschrijving = rt::rtrimmed(ART.OMSCHRIJVING.str());
        out.magazijnprijs = ART.MAGAZIJNPRIJS.value().to_string();
        out.mutatieprijs = ART.MUTATIEPRIJS.value().to_string();
      }
      Relate::ARTIKEL->close();
      return out;
    });
  }

  // Ends the form without storing. A form that closes at once has no further screen, so ended() is
  // asked before screen(); if a question comes instead, it is answered with Yes.
  static void cancel(Screen f, rt::ui::testing::Run<Stored>& run) {
    f.press("?Annuleren");
    if (run.ended()) return;
    if (Screen ask = run.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(MessageAnswer::Yes);
  }

  // The rows of `table` under `code`, counted by reading the whole table.
  int rows_of(rt::FileManager* table, const rt::FieldBase& article, const char* code) {
    EXPECT_EQ(table->open(), rt::Severity::Benign);
    // Setting no key starts the reading at the beginning of the table; each try_next then refills
    // the buffer that `article` belongs to, so the field gives the code of the current row.
    table->set(nullptr);
    int n = 0;
    while (table->try_next() == rt::data::Status::Ok)
      if (rt::rtrimmed(std::string(article.get_text())) == code) ++n;
    table->close();
    return n;
  }

  Seen seen_;
  std::shared_ptr<ArtikelFormState> state_;
};

TEST(ArtikelLijstRegels, ABreakShowsItsPriceElseItsDiscountWithTheStartingQuantity) {
  struct Case {
    const char *price, *discount;
    std::int32_t quantity;
    const char* text;
  };
  // The texts are padded to line up: a price takes 13 places, so 12,50 gets 8 spaces and 1.234,50
  // gets 5, and a percentage takes 7 before its sign. With neither price nor discount the text is
  // empty, whatever the quantity.
  for (const Case& c : std::vector<Case>{
           {"12.50", "0", 10, "        12,50 (10+)"},
           {"0", "5", 100, "   5,00% (100+)"},
           {"12.50", "5", 10, "        12,50 (10+)"},  // the price wins
           {"0", "0", 10, ""},
           {"1234.5", "0", 1, "     1.234,50 (1+)"},
       }) {
    SCOPED_TRACE(std::string(c.price) + " " + c.discount);
    EXPECT_EQ(artikel_staffel_tekst(*rt::Decimal::parse(c.price), *rt::Decimal::parse(c.discount), c.quantity), c.text);
  }
}

TEST_P(ArtikelLijstenTest, EachListShowsTheRowsOfItsArticleWithTheTextsOfTheRow) {
  world();
  auto run = form("A1", Request::Change);
  Screen f = run.screen();

  const auto prices = f.rows(sales);
  ASSERT_EQ(prices.size(), 2u) << "another article's price never shows";
  EXPECT_EQ(prices[0][0], "EUR");
  EXPECT_EQ(cell(prices[0][1]), "14,95");
  // Columns 3 and 4 are made from the break fields of the row that world() stored, not from fields
  // holding ready text.
  EXPECT_EQ(prices[0][3], "        12,50 (10+)");
  EXPECT_EQ(prices[0][4], "   5,00% (100+)");
  EXPECT_EQ(prices[0][5], "");
  EXPECT_FALSE(prices[0][6].empty()) << "the date of the last change";
  EXPECT_EQ(cell(prices[1][1]), "") << "a price of 0 shows nothing";

  const auto bought = f.rows(purchase);
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(rt::rtrimmed(bought[0][0]), "Leverancier Mest");
  EXPECT_EQ(bought[0][4], "         8,25 (50+)");

  const auto agreed = f.rows(agreements);
  ASSERT_EQ(agreed.size(), 1u);
  EXPECT_EQ(rt::rtrimmed(agreed[0][0]), "Klant Jansen");
  EXPECT_EQ(agreed[0][4], "2");

  const auto revalued = f.rows(history);
  // The older change comes first: 2 January at 09:30, then 1 June, whose new price is the 0
  // checked below.
  ASSERT_EQ(revalued.size(), 2u);
  EXPECT_EQ(revalued[0][0], "02-01-2026");
  EXPECT_EQ(revalued[0][1], "09:30");
  EXPECT_EQ(cell(revalued[0][2]), "") << "an old price of 0 shows nothing";
  EXPECT_EQ(cell(revalued[1][3]), "0,00") << "a new price of 0 shows";

  const auto languages = f.rows(texts);
  ASSERT_EQ(languages.size(), 1u);
  EXPECT_EQ(languages[0][0], "DE");
  EXPECT_EQ(rt::rtrimmed(languages[0][1]), "Kunstdünger 25 kg");

  // The colours are not part of rows(), so the list itself is fetched to compare two neighbouring
  // rows.
  const rt::ui::ListData list = f.list(sales);
  EXPECT_NE(list.rows[1].cells[0].colours.background, list.rows[0].cells[0].colours.background) << "striped";
  cancel(f, run);
}

// Typing A9 changes ART.CODE, but on_accepted leaves the state on A1 since it was not blank. A
// list that primed its rows from the field would make the doubles note A9.
TEST_P(ArtikelLijstenTest, ANewRowStartsWithTheRememberedCodeEvenWhenTheCodeIsBeingChanged) {
  world();
  auto run = form("A1", Request::Change);
  Screen f = run.screen();
  // The code typed over (Ctrl+W) is not the code the lists stand on.
  f.type("?ART:CODE", "A9");
  for (const char* list : {sales, purchase, agreements, texts}) f.press(std::string(list) + "Toevoegen");
  EXPECT_EQ(seen_.taken(), (std::vector<std::string>{"verkoop 1 A1", "inkoop 1 A1", "afspraak 1 A1", "taal 1 A1"}));
  EXPECT_EQ(f.rows(sales).size(), 2u) << "the lists stay on the remembered code";
  cancel(f, run);
}

// Starts with a blank state, on which the buttons are locked. Accepting N1 puts it in the state,
// and from then on the sales list stands on N1: it has no rows yet, and a new row is primed with
// that code.
TEST_P(ArtikelLijstenTest, ANewArticlesListsWaitForItsCodeAndThenStoreUnderIt) {
  world();
  auto run = form("", Request::Insert);
  Screen f = run.screen();
  EXPECT_FALSE(f.enabled(std::string(sales) + "Toevoegen")) << "no code yet: nothing to store a price under";
  f.type("?ART:CODE", "N1");
  f.choose_tab("?CurrentTab", "&Verkoopprijzen");
  ASSERT_TRUE(f.enabled(std::string(sales) + "Toevoegen"));
  EXPECT_TRUE(f.rows(sales).empty());
  f.press(std::string(sales) + "Toevoegen");
  EXPECT_EQ(seen_.taken(), (std::vector<std::string>{"verkoop 1 N1"}));
  cancel(f, run);
}

TEST_P(ArtikelLijstenTest, RightsLockTheButtonsHideTheSubTabOrTakeThePricesTab) {
  world();
  struct Case {
    std::vector<std::int16_t> refused;
    bool sales_buttons, sales_shown, purchase_buttons, purchase_shown, agreement_buttons, agreements_shown, prices_tab;
  };
  // The rights work in pairs, 60 and 61 for sales, 62 and 63 for purchase, 64 and 65 for
  // agreements. Refusing the first locks the buttons, refusing both hides the tab as well, and
  // Prijzen itself is locked once sales and purchase are both hidden.
  for (const Case& c : std::vector<Case>{
           {{}, true, true, true, true, true, true, true},
           {{60}, false, true, true, true, true, true, true},  // may see, not change
           {{61}, true, true, true, true, true, true, true},   // the second right alone counts not
           {{60, 61}, false, false, true, true, true, true, true},
           {{62, 63}, true, true, false, false, true, true, true},
           {{64, 65}, true, true, true, true, false, false, true},
           {{60, 61, 62, 63}, false, false, false, false, true, true, false},  // agreements do not count
       }) {
    std::string trace;
    for (std::int16_t r : c.refused) trace += std::to_string(r) + " ";
    SCOPED_TRACE(trace);
    // Cleared before each case, or the refusals of earlier cases would add up. The rights are in
    // place before the form starts, and each case opens a form of its own.
    for (std::int16_t r = 60; r <= 65; ++r) GLO::USERBEVOEGDHEID[r] = 0;
    for (std::int16_t r : c.refused) GLO::USERBEVOEGDHEID[r] = 1;
    auto run = form("A1", Request::Change);
    Screen f = run.screen();
    EXPECT_EQ(f.enabled(std::string(sales) + "Toevoegen"), c.sales_buttons);
    EXPECT_EQ(f.hidden("?TabVerkoopprijzen"), !c.sales_shown);
    EXPECT_EQ(f.enabled(std::string(purchase) + "Toevoegen"), c.purchase_buttons);
    EXPECT_EQ(f.hidden("?TabInkoopprijzen"), !c.purchase_shown);
    EXPECT_EQ(f.enabled(std::string(agreements) + "Toevoegen"), c.agreement_buttons);
    EXPECT_EQ(f.hidden("?TabAfspraken"), !c.agreements_shown);
    EXPECT_EQ(f.enabled("?TabPrijzen"), c.prices_tab);
    EXPECT_TRUE(f.enabled(std::string(texts) + "Toevoegen")) << "the texts need no right";
    cancel(f, run);
  }
}

TEST_P(ArtikelLijstenTest, AViewShowsTheRowsWithoutWorkingButtons) {
  world();
  auto run = form("A1", Request::View);
  Screen f = run.screen();
  EXPECT_EQ(f.rows(texts).size(), 1u);
  for (const char* list : {sales, purchase, agreements, texts})
    for (const char* button : {"Toevoegen", "Wijzigen", "Verwijderen"})
      EXPECT_FALSE(f.enabled(std::string(list) + button)) << list << button;
  f.select_row(texts, 0);
  // Opening a row is a way to the row form that does not pass the buttons, so it has to be closed
  // off separately in a view.
  f.open_row(texts, 0);
  EXPECT_TRUE(seen_.taken().empty()) << "no language form opens";
  f.press("?OK");
  (void)run.result();
}

TEST_P(ArtikelLijstenTest, OnlyTheProposedWarehousePriceComesBackFromThePurchaseForm) {
  world();
  {
    auto run = form("A1", Request::Change);
    Screen f = run.screen();
    f.press(std::string(purchase) + "Toevoegen");
    // The double has just overwritten the description in the shared buffer, so this fails if the
    // list does not put the article's record back after the call.
    EXPECT_EQ(rt::rtrimmed(f.value("?ART:OMSCHRIJVING")), "Kunstmest 25 kg") << "what the form read is not the article's";
    EXPECT_EQ(cell(f.value("?ART:MUTATIEPRIJS")), "2,00");
    f.press("?OK");
    const Stored s = run.result();
    EXPECT_EQ(s.omschrijving, "Kunstmest 25 kg");
    EXPECT_EQ(s.mutatieprijs, "2.00") << "a stored article waits for the revaluation";
    EXPECT_EQ(s.magazijnprijs, "0.00");
  }
  // The same proposal of 2.00 on a new article ends in the other field: MAGAZIJNPRIJS gets it and
  // MUTATIEPRIJS is back at 0, whereas A1 above kept it in MUTATIEPRIJS.
  auto run = form("", Request::Insert);
  Screen f = run.screen();
  f.type("?ART:CODE", "N2");
  f.type("?ART:OMSCHRIJVING", "Nieuw");
  f.choose_tab("?CurrentTab", "&Inkoopprijzen");
  f.press(std::string(purchase) + "Toevoegen");
  EXPECT_EQ(rt::rtrimmed(f.value("?ART:OMSCHRIJVING")), "Nieuw");
  f.press("?OK");
  const Stored s = run.result();
  EXPECT_EQ(s.magazijnprijs, "2.00") << "a new article takes the proposed price as its own";
  EXPECT_EQ(s.mutatieprijs, "0.00");
}

TEST_P(ArtikelLijstenTest, ACancelledNewArticleTakesItsSideRowsAlongAndLeavesOthers) {
  world();
  // N3 is the code to drop and n30 the near miss: it starts with the same characters once case is
  // ignored, so a match on the beginning alone would take its rows too.
  for (const char* code : {"N3", "n30"}) {
    insert(Access::PRIJSVERKOOP, [code] {
      PRV.ARTIKEL = code;
      PRV.VALUTA = "EUR";
      PRV.STAFFELS = "G";
    });
    insert(Access::PRIJSINKOOP, [code] {
      PRI.ARTIKEL = code;
      PRI.RELATIE = 300;
      PRI.VALUTA = "EUR";
      PRI.STAFFELS = "G";
    });
    insert(Access::PRIJSAFSPRAAK, [code] {
      PRA.RELATIE = 100;
      PRA.VALUTA = "EUR";
      PRA.ARTIKEL = code;
      PRA.STAFFELS = "G";
    });
    insert(Access::TAALARTIKEL, [code] {
      TLA.ARTIKEL = code;
      TLA.TAAL = "DE";
    });
  }
  // A group agreement has no article; it is no row of any article.
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = 100;
    PRA.VALUTA = "EUR";
    PRA.GROEP = 1;
    PRA.STAFFELS = "G";
  });
  // Called with a small letter while the rows are stored under N3, so the match on the code has to
  // ignore case.
  EXPECT_TRUE(drop_artikel_side_rows("n3"));
  EXPECT_EQ(rows_of(Access::PRIJSVERKOOP, PRV.ARTIKEL, "N3"), 0);
  EXPECT_EQ(rows_of(Access::PRIJSINKOOP, PRI.ARTIKEL, "N3"), 0);
  EXPECT_EQ(rows_of(Access::PRIJSAFSPRAAK, PRA.ARTIKEL, "N3"), 0);
  EXPECT_EQ(rows_of(Access::TAALARTIKEL, TLA.ARTIKEL, "N3"), 0);
  // The count for A1 differs by table: world() stores two sales prices for it, in EUR and USD, and
  // one row in each of the others.
  struct Kept {
    rt::FileManager* table;
    const rt::FieldBase* article;
    int of_a1;
  };
  for (const Kept& k : {Kept{Access::PRIJSVERKOOP, &PRV.ARTIKEL, 2}, Kept{Access::PRIJSINKOOP, &PRI.ARTIKEL, 1},
                        Kept{Access::PRIJSAFSPRAAK, &PRA.ARTIKEL, 1}, Kept{Access::TAALARTIKEL, &TLA.ARTIKEL, 1}}) {
    EXPECT_EQ(rows_of(k.table, *k.article, "n30"), 1) << "a code that only begins the same stays";
    EXPECT_EQ(rows_of(k.table, *k.article, "A1"), k.of_a1);
  }
  EXPECT_EQ(rows_of(Access::PRIJSAFSPRAAK, PRA.ARTIKEL, ""), 1);
  // The group agreement has a blank article, so a plain comparison with a blank code would match
  // and remove it. The call reports success and the count stays at 1.
  EXPECT_TRUE(drop_artikel_side_rows("")) << "a blank code names no rows";
  EXPECT_EQ(rows_of(Access::PRIJSAFSPRAAK, PRA.ARTIKEL, ""), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, ArtikelLijstenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "DataServer" : "Embedded"; });

}  // namespace
}  // namespace ovmaster::testing
