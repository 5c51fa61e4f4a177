// A customer's price agreement on one article: the kind rule and the break chain, the level
// range from the article's sales price, the checks before it is stored, and the form as the
// article form's list of agreements calls it, on both stores.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "runtime/ui/kit/form.h"
#include "ovmaster/articles/artikel_prijsafspraak.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/data/relation_manager.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Prepares the relations, currencies and sales prices for tests of price agreements, starts the
// agreement form and reads back what was stored. Tests of the rules fill the shared record PRA by
// hand and call the rule functions directly; tests of the form go through seed_world(), form(),
// the screen, result() and then stored(). PRA, the request and response globals and the
// administration's currency are shared state, so they are set or cleared before use. The
// administration's currency matters throughout: it is the fallback for an agreement without a
// currency of its own.
class AfspraakTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be asked for here
    // before going on.
    if (::testing::Test::IsSkipped()) return;
    GLO::ADMINVALUTA = "EUR";
  }
  void TearDown() override {
    // The currency is a global that outlives the fixture; left filled, it would change the
    // fallback in a later test.
    GLO::ADMINVALUTA = "";
    RelationTest::TearDown();
  }

  // Two customers (one in dollars), a supplier, the currencies, and article A1's sales prices:
  // three breaks in euros, none in dollars.
  void seed_world() {
    // An empty currency on 10 and USD on 20 give the form both outcomes: customer 10 falls back to
    // the administration's EUR, customer 20 brings his own.
    for (const auto& [nummer, soort, naam, valuta] :
         {std::tuple{10, "D", "Bakker Veevoer", ""}, std::tuple{20, "D", "Farm Supplies Ltd", "USD"},
          std::tuple{30, "C", "Leverancier BV", ""}}) {
      // Stored as they are: a relation's own rules (group, country) are not what these tests are about.
      ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
      // REL is one shared record, so without the clear fields of the previous relation would carry
      // over into the next.
      REL.clear();
      REL.NUMMER = nummer;
      REL.SOORT = soort;
      REL.NAAM = naam;
      REL.VALUTA = valuta;
      rt::data::RowId id = 0;
      ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, id), rt::data::Status::Ok);
      Access::RELATIE->close();
    }
    for (const auto& [code, naam] : {std::tuple{"EUR", "Euro"}, std::tuple{"USD", "Dollar"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.NAAM = naam;
        VAL.KOERS = 1;
      });
    // The base price counts as a level too: 10, then 9 from 10 pieces and 8 from 50 make the three
    // levels that the level range is tested against. The dollar row has mode G and no quantities,
    // which makes its range 0.
    insert(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "A1";
      PRV.VALUTA = "EUR";
      PRV.STAFFELS = "P";
      PRV.PRIJS = 10;
      PRV.STAFFEL2 = 10;
      PRV.PRIJS2 = 9;
      PRV.STAFFEL3 = 50;
      PRV.PRIJS3 = 8;
    });
    insert(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "A1";
      PRV.VALUTA = "USD";
      PRV.STAFFELS = "G";
      PRV.PRIJS = 12;
    });
  }

  // The stored agreements as "relation|currency|article|price|discount|level|mode|q2|q3|q4|p2|p3|p4|d2|d3|d4".
  std::vector<std::string> stored() {
    // Walks the file in the order of its relation key and uses PRA as the buffer, so whatever PRA
    // held is overwritten. A file that does not open gives an empty list, just as a file without
    // rows does.
    std::vector<std::string> out;
    rt::FileManager& file = *Access::PRIJSAFSPRAAK;
    if (file.open() != rt::Severity::Benign) return out;
    file.set(&PRA.RelatieKey);
    while (file.try_next() == rt::data::Status::Ok) {
      std::string s = PRA.RELATIE.to_display();
      // The list type is written out because the fields have different types and share only their
      // base; their order is the order of the expected strings.
      for (const rt::FieldBase* f : std::initializer_list<const rt::FieldBase*>{
               &PRA.VALUTA, &PRA.ARTIKEL, &PRA.PRIJS, &PRA.KORTING, &PRA.STAFFEL, &PRA.STAFFELS, &PRA.STAFFEL2,
               &PRA.STAFFEL3, &PRA.STAFFEL4, &PRA.PRIJS2, &PRA.PRIJS3, &PRA.PRIJS4, &PRA.KORTING2, &PRA.KORTING3,
               &PRA.KORTING4})
        s += "|" + f->to_display();
      out.push_back(s);
    }
    file.close();
    return out;
  }

  // The form as the article form's list opens it: a new agreement of article A1 (the list
  // has set the article), or the stored one of `relation` in `currency`. `key` receives the
  // portal's saved key as the form left it when it closed.
  rt::ui::testing::Run<int> form(int request, int relation = 0, std::string currency = {},
                                 ovbase::PriceAgreementKey* key = nullptr) {
    // The procedure is still running while the test works with its screen, so the arguments are
    // captured by value: a reference to currency would dangle once form() returns. The variable
    // behind key must live until result() has been asked for.
    return driver_->start("UpdateArtikelPrijsAfspraak", [request, relation, currency, key] {
      Relate::PRIJSAFSPRAAK->open();
      PRA.clear();
      PRA.ARTIKEL = "A1";
      // Relation 0 means a new agreement, with nothing but the article filled. For a stored one,
      // relation and currency join the article before the fetch, because the row is found by these
      // values; after a change of currency the new one has to be passed.
      if (relation != 0) {
        PRA.RELATIE = relation;
        PRA.VALUTA = currency;
        Access::PRIJSAFSPRAAK->fetch(PRA.RelatieKey);
      }
      // The form takes its task from this global: 1 adds, 2 changes and 6 views, as the captions
      // in these tests show. The response is 1 after a stored agreement and 2 after a cancel or a
      // view.
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateArtikelPrijsAfspraak();
      // Copied after the form has returned, so the caller sees what its closing left behind and
      // not the key as it was during the change.
      if (key != nullptr) *key = B2B::SAVEPRIJSAFRPAAKKEY;
      Relate::PRIJSAFSPRAAK->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // A new price agreement with breaks, then changed into a discount and into a level.
  void add_and_change() {
    // Two tests run this same walk, one on the default store and one on the data server. It needs
    // a store without agreements, since the expected lists name the complete contents.
    seed_world();
    auto run = form(1);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Prijs-, korting- of staffelafspraak toevoegen");
    EXPECT_EQ(f.focus(), "?PRA:RELATIE");
    EXPECT_EQ(f.value("?LOC:SOORT"), "P");
    EXPECT_EQ(f.value("?LOC:STAFFELS"), "N");
    EXPECT_EQ(f.value("?PRA:VALUTA"), "EUR");
    EXPECT_TRUE(f.hidden("?PRA:MUTATIEDATUM"));
    EXPECT_TRUE(f.hidden("?PRA:STAFFEL2"));
    // Price and discount exclude each other: kind P opens the price field and closes the discount
    // field, and choosing K later turns this round.
    EXPECT_TRUE(f.enabled("?PRA:PRIJS"));
    EXPECT_FALSE(f.enabled("?PRA:KORTING"));
    EXPECT_EQ(f.tooltip("?PRA:RELATIEZoek"), "Selecteer een klant (F7)");

    // The customer's own currency comes with him, and with it the levels of that currency: none.
    f.type("?PRA:RELATIE", "20");
    EXPECT_EQ(f.text("?PRA:RELATIENaam"), "Farm Supplies Ltd");
    EXPECT_EQ(f.value("?PRA:VALUTA"), "USD");
    EXPECT_FALSE(kind_enabled(f, "S"));
    // Amounts are typed with a decimal comma and come back from stored() with a point: 11,50
    // becomes 11.50.
    f.type("?PRA:PRIJS", "11,50");
    // Choices are made by the text on the button but read back as the stored letter: Ja gives J.
    f.choose("?LOC:STAFFELS", "Ja");
    // The breaks open one after another: the quantity of break 2 must be filled before its price
    // and the quantity of break 3 can be reached. The discounts per break stay hidden as long as
    // the kind is a price.
    EXPECT_TRUE(f.enabled("?PRA:STAFFEL2"));
    EXPECT_FALSE(f.enabled("?PRA:STAFFEL3"));
    EXPECT_FALSE(f.enabled("?PRA:PRIJS2"));
    EXPECT_TRUE(f.hidden("?PRA:KORTING2"));
    f.type("?PRA:STAFFEL2", "10");
    EXPECT_TRUE(f.enabled("?PRA:PRIJS2"));
    f.type("?PRA:PRIJS2", "11");
    f.type("?PRA:STAFFEL3", "25");
    f.type("?PRA:PRIJS3", "10,50");
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
    // The mode P says that the breaks carry prices. Break 4 was not typed and stays at 0 in
    // quantity, price and discount.
    EXPECT_EQ(stored(), std::vector<std::string>{"20|USD|A1|11.50|0.00|0|P|10|25|0|11.00|10.50|0.00|0.00|0.00|0.00"});

    // Changed into a discount: the currency goes and the discount takes the focus; the portal
    // knows the key the agreement had.
    ovbase::PriceAgreementKey key;
    auto change = form(2, 20, "USD", &key);
    Screen g = change.screen();
    EXPECT_EQ(g.caption(), "Prijs-, korting- of staffelafspraak wijzigen");
    EXPECT_EQ(g.focus(), "?PRA:PRIJS");
    EXPECT_FALSE(g.hidden("?PRA:MUTATIEDATUM"));
    EXPECT_TRUE(g.read_only("?PRA:MUTATIEDATUM"));
    EXPECT_EQ(g.value("?PRA:MUTATIEDATUM"), rt::Picture::parse("@d6-")->format_date(rt::today()));
    g.choose("?LOC:SOORT", " &Korting");
    EXPECT_EQ(g.focus(), "?PRA:KORTING");
    EXPECT_EQ(g.value("?PRA:VALUTA"), "");
    EXPECT_FALSE(g.enabled("?PRA:VALUTA"));
    EXPECT_FALSE(g.enabled("?PRA:VALUTAZoek"));
    EXPECT_TRUE(g.hidden("?PRA:PRIJS2"));
    EXPECT_FALSE(g.hidden("?PRA:KORTING2"));
    // Without a currency the levels are the administration's: three of them.
    EXPECT_TRUE(kind_enabled(g, "S"));
    g.type("?PRA:KORTING", "5");
    g.type("?PRA:KORTING2", "7");
    g.press("?OK");
    EXPECT_EQ(change.result(), 1);
    // Emptied when the form closed.
    EXPECT_EQ(key.SAVERELATIE, 0);
    EXPECT_EQ(key.SAVEARTIKEL, "");
    // The quantities 10 and 25 survive the change of kind, but the prices 11.50, 11.00 and 10.50
    // are gone and the mode went from P to K. Break 3 has no discount yet, which does not stop the
    // row from being stored.
    EXPECT_EQ(stored(), std::vector<std::string>{"20||A1|0.00|5.00|0|K|10|25|0|0.00|0.00|0.00|7.00|0.00|0.00"});

    // Changed into a level: no breaks, level 1, focus on it.
    auto level = form(2, 20, "");
    Screen h = level.screen();
    EXPECT_EQ(h.focus(), "?PRA:KORTING");
    EXPECT_EQ(h.value("?LOC:STAFFELS"), "J");
    h.choose("?LOC:SOORT", " &Staffel");
    EXPECT_EQ(h.focus(), "?PRA:STAFFEL");
    EXPECT_EQ(h.value("?LOC:STAFFELS"), "N");
    EXPECT_FALSE(h.enabled("?LOC:STAFFELS"));
    EXPECT_EQ(strip(h.value("?PRA:STAFFEL")), "1");
    // The highest level comes from the euro sales price of A1, because an agreement without
    // currency uses the administration's: the base price plus two breaks.
    EXPECT_EQ(h.control("?PRA:STAFFEL").high, 3);
    h.press("?OK");
    EXPECT_EQ(level.result(), 1);
    // Everything but the level is zero, the quantities 10 and 25 included, and the mode is G as
    // for an agreement without breaks.
    EXPECT_EQ(stored(), std::vector<std::string>{"20||A1|0.00|0.00|1|G|0|0|0|0.00|0.00|0.00|0.00|0.00|0.00"});
  }

  // Whether the kind option's radio button of `kind` can be chosen.
  static bool kind_enabled(const Screen& s, const char* kind) {
    // The buttons are controls of their own that name the option as their parent and carry their
    // letter in true_value. A button counts as open when both it and the option are enabled; an
    // unknown letter gives false. The option must be on the screen, as it is used without a null
    // test, and snap has to stay alive because option points into it.
    const auto snap = s.snapshot();
    const rt::ui::Control* option = snap->find("?LOC:SOORT");
    for (const rt::ui::Control& c : snap->controls)
      if (c.parent == option->id && c.true_value == kind) return c.enabled && option->enabled;
    return false;
  }
};

// Runs apply_agreement_rules on a filled PRA without form or store. Most cases fill fields that do
// not belong to the kind, so that a field left standing shows up as a difference. Not being on the
// fixture, the test sets and clears the administration's currency itself.
TEST(AfspraakRegels, TheKindAndTheBreaksZeroWhatTheyLeaveUnused) {
  struct Case {
    const char* what;
    ovlogic::AgreementShape in;
    const char* valuta;        // the agreement's before
    const char* klant_valuta;  // the customer's
    int prijs, korting, staffel, s2, s3, s4, p2, p3, p4, k2, k3, k4;
    // Afterwards: the shape's breaks, the currency and the row.
    const char* staffels;
    const char* valuta_after;
    int prijs_a, korting_a, staffel_a, s2_a, s3_a, s4_a, p2_a, p3_a, p4_a, k2_a, k3_a, k4_a;
  };
  GLO::ADMINVALUTA = "EUR";
  // For a price the currency is looked for in three steps: USD on the agreement wins over the
  // customer's GBP, an empty one takes GBP, and with both empty it becomes EUR. The break chain
  // stops at the first missing quantity: 10, 0, 30 with prices 8, 7, 6 leaves just 10 and 8.
  const Case cases[] = {
      {"a price keeps its currency and drops discounts", {"P", "J"}, "USD", "GBP", 9, 5, 2, 10, 20, 30, 8, 7, 6, 4, 3, 2,
       "J", "USD", 9, 0, 0, 10, 20, 30, 8, 7, 6, 0, 0, 0},
      {"a price without currency takes the customer's", {"P", "N"}, "", "GBP", 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       "N", "GBP", 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"or the administration's", {"P", "N"}, "", "", 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       "N", "EUR", 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"a discount has no currency, price or break prices", {"K", "J"}, "USD", "", 9, 5, 2, 10, 20, 30, 8, 7, 6, 4, 3, 2,
       "J", "", 0, 5, 0, 10, 20, 30, 0, 0, 0, 4, 3, 2},
      {"a level has no breaks and starts at 1", {"S", "J"}, "USD", "", 9, 5, 0, 10, 20, 30, 8, 7, 6, 4, 3, 2,
       "N", "", 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"a level keeps its level", {"S", "N"}, "", "", 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       "N", "", 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"no breaks: quantities and values go", {"K", "N"}, "", "", 0, 5, 0, 10, 20, 30, 8, 7, 6, 4, 3, 2,
       "N", "", 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"break 2 without quantity ends the chain", {"K", "J"}, "", "", 0, 5, 0, 0, 20, 30, 0, 0, 0, 4, 3, 2,
       "J", "", 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"break 3 without quantity ends break 4", {"P", "J"}, "EUR", "", 9, 0, 0, 10, 0, 30, 8, 7, 6, 0, 0, 0,
       "J", "EUR", 9, 0, 0, 10, 0, 0, 8, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRA.clear();
    PRA.VALUTA = c.valuta;
    PRA.PRIJS = c.prijs;
    PRA.KORTING = c.korting;
    PRA.STAFFEL = c.staffel;
    PRA.STAFFEL2 = c.s2;
    PRA.STAFFEL3 = c.s3;
    PRA.STAFFEL4 = c.s4;
    PRA.PRIJS2 = c.p2;
    PRA.PRIJS3 = c.p3;
    PRA.PRIJS4 = c.p4;
    PRA.KORTING2 = c.k2;
    PRA.KORTING3 = c.k3;
    PRA.KORTING4 = c.k4;
    // The rules change the shape in place as well as PRA, so they get a copy; a level that comes
    // in with J leaves with N.
    ovlogic::AgreementShape vorm = c.in;
    ovlogic::apply_agreement_rules(vorm, c.klant_valuta);
    EXPECT_EQ(vorm.staffels, c.staffels);
    EXPECT_EQ(std::string(PRA.VALUTA.get_text()), c.valuta_after);
    // Brings fields of different types to one int, so that the row can be compared as a single
    // vector. The cast cuts off decimals, which is harmless here because the cases use whole
    // numbers.
    const auto whole = [](const rt::FieldBase& f) { return static_cast<int>(std::stod(f.to_display())); };
    EXPECT_EQ((std::vector<int>{whole(PRA.PRIJS), whole(PRA.KORTING), whole(PRA.STAFFEL), whole(PRA.STAFFEL2),
                                whole(PRA.STAFFEL3), whole(PRA.STAFFEL4), whole(PRA.PRIJS2), whole(PRA.PRIJS3),
                                whole(PRA.PRIJS4), whole(PRA.KORTING2), whole(PRA.KORTING3), whole(PRA.KORTING4)}),
              (std::vector<int>{c.prijs_a, c.korting_a, c.staffel_a, c.s2_a, c.s3_a, c.s4_a, c.p2_a, c.p3_a, c.p4_a,
                                c.k2_a, c.k3_a, c.k4_a}));
  }
  GLO::ADMINVALUTA = "";
}

// A customer's own EAN code belongs to one article: only an agreement on a named article keeps
// it and lets it be typed; a group agreement loses it with its article.
TEST(AfspraakRegels, TheEanStaysWithAnAgreementOnANamedArticleOnly) {
  struct Case {
    const char* what;
    const char* onderwerp;
    const char* artikel;
    int groep;
    bool open;               // may be typed
    // A code of 13 digits does not fit a 32-bit int; a double holds it exactly, so the plain
    // comparison further on is allowed.
    double ean_after;
  };
  // The chosen subject decides first, and when it is empty the row does: a filled article opens
  // the EAN and a group alone closes it. Closed is not the same as emptied: subject A without an
  // article keeps the code but does not let it be typed.
  const Case cases[] = {
      {"an article agreement keeps it", "A", "KAS-27N", 0, true, 8712345678906.0},
      {"as the row says without a chosen subject", "", "KAS-27N", 0, true, 8712345678906.0},
      {"an article agreement without its article cannot take one yet", "A", "", 0, false, 8712345678906.0},
      {"a group agreement loses it with the article", "G", "KAS-27N", 12, false, 0.0},
      {"as does a row on a group alone", "", "", 12, false, 0.0},
  };
  GLO::ADMINVALUTA = "EUR";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRA.clear();
    PRA.ARTIKEL = c.artikel;
    PRA.GROEP = c.groep;
    PRA.EAN = 8712345678906.0;
    ovlogic::AgreementShape vorm{.soort = "K", .staffels = "N", .onderwerp = c.onderwerp};
    // The rules go first, because they can take the article away from a group agreement; whether
    // the EAN is open is asked of the row they leave.
    ovlogic::apply_agreement_rules(vorm);
    EXPECT_EQ(ovlogic::agreement_ean_open(vorm), c.open);
    EXPECT_EQ(PRA.EAN.get_real(), c.ean_after);
  }
  GLO::ADMINVALUTA = "";
}

TEST_F(AfspraakTest, TheShapeAtOpeningTheLevelRangeAndTheChecksBeforeStoring) {
  // The level range reads the sales prices and the checks need the relations, so both must be
  // stored before the parts below.
  seed_world();
  // The shape a stored row opens with.
  struct Shape {
    int staffel, korting, korting2;
    const char* staffels;
    ovlogic::AgreementShape vorm;
  };
  // A filled level goes before a discount: level 2 with discount 5 opens as S without breaks. A
  // discount on break 2 alone is enough for K with breaks. With no values at all the kind is P,
  // and the stored mode decides about breaks: P gives J and G gives N.
  for (const Shape& s : {Shape{2, 5, 0, "G", {"S", "N"}}, Shape{0, 0, 3, "K", {"K", "J"}},
                         Shape{0, 0, 0, "P", {"P", "J"}}, Shape{0, 0, 0, "G", {"P", "N"}}}) {
    PRA.clear();
    PRA.STAFFEL = s.staffel;
    PRA.KORTING = s.korting;
    PRA.KORTING2 = s.korting2;
    PRA.STAFFELS = s.staffels;
    const ovlogic::AgreementShape v = ovlogic::agreement_shape();
    EXPECT_EQ(v.soort + v.staffels, s.vorm.soort + s.vorm.staffels);
  }

  // The levels of the sales price in the agreement's currency; a level agreement on a currency
  // without breaks becomes a discount agreement.
  struct Levels {
    const char* artikel;
    const char* valuta;
    const char* soort;
    int highest;
    const char* soort_after;
    int staffel_after;
  };
  // An empty currency gives the same 3 levels as EUR. USD has no breaks and B9 has no sales price,
  // so both give 0, turn S into K and set level 2 back to 0. Kind P stays P, yet its level is
  // cleared as well.
  for (const Levels& l : {Levels{"A1", "EUR", "S", 3, "S", 2}, Levels{"A1", "", "S", 3, "S", 2},
                          Levels{"A1", "USD", "S", 0, "K", 0}, Levels{"B9", "EUR", "S", 0, "K", 0},
                          Levels{"A1", "USD", "P", 0, "P", 0}}) {
    SCOPED_TRACE(std::string(l.artikel) + "/" + l.valuta);
    PRA.clear();
    PRA.ARTIKEL = l.artikel;
    PRA.VALUTA = l.valuta;
    PRA.STAFFEL = 2;
    // Not const, because agreement_levels does more than count: it may change the kind in v and
    // the level in PRA, which is why all three are checked after the one call.
    ovlogic::AgreementShape v{l.soort, "N"};
    EXPECT_EQ(ovlogic::agreement_levels(v), l.highest);
    EXPECT_EQ(v.soort, l.soort_after);
    EXPECT_EQ(PRA.STAFFEL.value(), l.staffel_after);
  }

  struct Check {
    const char* what;
    int relation;
    ovlogic::AgreementShape vorm;
    int s2, s3, s4;
    ovlogic::AgreementFault fout;
  };
  // An empty fault means the agreement may be stored; otherwise it names the message and the field
  // to return to. Quantities must rise strictly, so 10 after 10 is refused just as 15 after 20 is.
  // Breaks that are switched off are passed over, even with 5 after 10.
  const Check checks[] = {
      {"a customer with rising breaks", 10, {"K", "J"}, 10, 20, 30, {}},
      {"no customer", 0, {"P", "N"}, 0, 0, 0, {"U heeft geen klant opgegeven.", "?PRA:RELATIE"}},
      {"a supplier", 30, {"P", "N"}, 0, 0, 0, {"U heeft een ongeldige klant opgegeven.", "?PRA:RELATIE"}},
      {"no such relation", 99, {"P", "N"}, 0, 0, 0, {"U heeft een ongeldige klant opgegeven.", "?PRA:RELATIE"}},
      {"break 3 at break 2's quantity", 10, {"P", "J"}, 10, 10, 0,
       {"Staffel 3 moet bij een groter aantal beginnen dan staffel 2.", "?PRA:STAFFEL3"}},
      {"break 4 below break 3", 10, {"K", "J"}, 10, 20, 15,
       {"Staffel 4 moet bij een groter aantal beginnen dan staffel 3.", "?PRA:STAFFEL4"}},
      {"breaks not in use are not compared", 10, {"K", "N"}, 10, 5, 0, {}},
  };
  // Kept open around the loop for the cases that must tell a customer from supplier 30 and from
  // number 99, which does not exist.
  Access::RELATIE->open();
  for (const Check& c : checks) {
    SCOPED_TRACE(c.what);
    PRA.clear();
    // The article stays empty and the first case still passes, so a missing article is no fault to
    // this function.
    PRA.RELATIE = c.relation;
    PRA.STAFFEL2 = c.s2;
    PRA.STAFFEL3 = c.s3;
    PRA.STAFFEL4 = c.s4;
    const ovlogic::AgreementFault fout = afspraak_fout(c.vorm);
    EXPECT_EQ(fout.message, c.fout.message);
    EXPECT_EQ(fout.control, c.fout.control);
  }
  Access::RELATIE->close();
}

TEST_F(AfspraakTest, APriceWithBreaksBecomesADiscountAndThenALevel) { add_and_change(); }

// Calls the two saved-key functions of the form's declaration directly, without a screen, so that
// the key can be looked at between filling and emptying; the walk through the form sees it only
// after closing.
TEST_F(AfspraakTest, AChangeKeepsTheKeyTheAgreementHadForThePortal) {
  PRA.clear();
  PRA.RELATIE = 20;
  PRA.ARTIKEL = "A1";
  PRA.VALUTA = "USD";
  // The request stands on change just while the declaration is built and goes back to 0 straight
  // after, so that it does not linger for what follows.
  GLOBALREQUEST = 2;
  const rt::ui::FormDecl decl = artikel_prijsafspraak_form();
  GLOBALREQUEST = 0;
  ASSERT_TRUE(decl.saved_key.fill && decl.saved_key.empty);
  // Takes the values PRA has at this moment, so it must come before the edits below.
  decl.saved_key.fill();
  // The user changes customer and currency: the trigger still reads the old key.
  PRA.RELATIE = 10;
  PRA.VALUTA = "";
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVERELATIE, 20);
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVEARTIKEL, "A1");
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVEVALUTA, "USD");
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVEGROEP, 0);
  decl.saved_key.empty();
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVERELATIE, 0);
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVEVALUTA, "");
}

TEST_F(AfspraakTest, OnTheDataServerAsWell) {
  // Without a data server the test ends here and passes without having checked anything. The
  // choice comes before the walk, because that starts by storing its own rows.
  if (!use_data_server()) return;
  add_and_change();
}

// Follows refusals at two moments: a wrong relation as soon as it is typed, and the missing
// customer and the break quantities when OK is pressed. After each refusal the form stays open
// with its entries, so one run can go through all of them and still end with a stored agreement.
TEST_F(AfspraakTest, ASupplierIsRefusedAtOnceAndNothingIsStoredWithoutACustomerOrWithFallingBreaks) {
  seed_world();
  auto run = form(1);
  Screen f = run.screen();
  f.type("?PRA:RELATIE", "30");
  // The run's current screen is now the message box. The handle f still belongs to the form and is
  // used again once the box has been answered.
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "U heeft een ongeldige klant opgegeven.");
  box.answer(MessageAnswer::Ok);
  // The refused number is wiped, which is why OK now complains about no customer and not about an
  // invalid one.
  EXPECT_EQ(strip(f.value("?PRA:RELATIE")), "");
  EXPECT_EQ(f.focus(), "?PRA:RELATIE");
  f.press("?OK");
  Screen refused = run.screen();
  EXPECT_EQ(refused.caption(), "Fout");
  EXPECT_EQ(refused.message().text, "U heeft geen klant opgegeven.");
  refused.answer(MessageAnswer::Ok);

  f.type("?PRA:RELATIE", "10");
  EXPECT_EQ(f.value("?PRA:VALUTA"), "EUR");
  f.choose("?LOC:SOORT", " &Korting");
  f.type("?PRA:KORTING", "4");
  f.choose("?LOC:STAFFELS", "Ja");
  f.type("?PRA:STAFFEL2", "20");
  f.type("?PRA:KORTING2", "6");
  // Equal to break 2 on purpose: a break has to start at a larger quantity, so 20 after 20 is
  // already refused.
  f.type("?PRA:STAFFEL3", "20");
  f.press("?OK");
  Screen falling = run.screen();
  EXPECT_EQ(falling.message().text, "Staffel 3 moet bij een groter aantal beginnen dan staffel 2.");
  falling.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?PRA:STAFFEL3");
  EXPECT_TRUE(stored().empty());
  // Clearing break 2 clears what followed it.
  f.type("?PRA:STAFFEL2", "0");
  EXPECT_EQ(strip(f.value("?PRA:STAFFEL3")), "");
  EXPECT_FALSE(f.enabled("?PRA:STAFFEL3"));
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // The discount of 6 went with break 2. The mode is still K although no quantity is left, because
  // breaks were never switched back to no.
  EXPECT_EQ(stored(), std::vector<std::string>{"10||A1|0.00|4.00|0|K|0|0|0|0.00|0.00|0.00|0.00|0.00|0.00"});
}

TEST_F(AfspraakTest, ALevelAgreementWhereTheArticleHasNoBreaksOpensAsADiscountAndTheEanFollowsTheSetting) {
  seed_world();
  // B9 has no sales price and so no levels to choose from; the stored level 2 therefore cannot
  // stand, and the form must open as a discount.
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = 10;
    PRA.ARTIKEL = "B9";
    PRA.STAFFEL = 2;
    PRA.STAFFELS = "G";
  });
  // Started by hand because form() always uses article A1.
  auto run = driver_->start("UpdateArtikelPrijsAfspraak", [] {
    Relate::PRIJSAFSPRAAK->open();
    PRA.clear();
    PRA.RELATIE = 10;
    PRA.ARTIKEL = "B9";
    Access::PRIJSAFSPRAAK->fetch(PRA.RelatieKey);
    // Request 6 views the agreement: the kind and the lookup button are disabled and the relation
    // is read-only. OK then closes the form with response 2, the same as a cancel.
    GLOBALREQUEST = 6;
    UpdateArtikelPrijsAfspraak();
    Relate::PRIJSAFSPRAAK->close();
    return static_cast<int>(GLOBALRESPONSE);
  });
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Prijs-, korting- of staffelafspraak raadplegen");
  EXPECT_EQ(f.value("?LOC:SOORT"), "K");
  EXPECT_EQ(strip(f.value("?PRA:STAFFEL")), "");
  EXPECT_FALSE(f.enabled("?LOC:SOORT"));
  EXPECT_TRUE(f.read_only("?PRA:RELATIE"));
  EXPECT_FALSE(f.enabled("?PRA:RELATIEZoek"));
  EXPECT_TRUE(f.hidden("?PRA:EAN"));
  f.press("?OK");
  EXPECT_EQ(run.result(), 2);

  // With the setting the EAN is there; without an article it cannot be typed.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EanRelatie", "1"), 0);
  // Again not through form(), which would fill in A1: here the article must stay empty, so that
  // the EAN is shown by the setting and yet closed for typing.
  auto blank = driver_->start("UpdateArtikelPrijsAfspraak", [] {
    Relate::PRIJSAFSPRAAK->open();
    PRA.clear();
    GLOBALREQUEST = 1;
    UpdateArtikelPrijsAfspraak();
    Relate::PRIJSAFSPRAAK->close();
    return static_cast<int>(GLOBALRESPONSE);
  });
  Screen g = blank.screen();
  EXPECT_FALSE(g.hidden("?PRA:EAN"));
  EXPECT_FALSE(g.enabled("?PRA:EAN"));
  g.press("?Annuleren");
  EXPECT_EQ(blank.result(), 2);
}

}  // namespace
}  // namespace ovmaster::testing
