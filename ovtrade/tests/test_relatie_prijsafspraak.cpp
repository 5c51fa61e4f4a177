// A relation's price agreement form: as the relation form's list and the order line open it,
// the subject and kind rules on the screen, a creditor's group agreements, and the key the
// portal's message keeps, on both stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovtrade/prices/relatie_prijsafspraak.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/kit/form.h"

namespace ovtrade::testing {
namespace {

using rt::ui::testing::Screen;

class RelationAgreementTest : public OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    if (::testing::Test::IsSkipped()) return;
    GLO::ADMINVALUTA = "EUR";
    for (const auto& [code, naam] : {std::pair{"EUR", "Euro"}, std::pair{"USD", "Dollar"}})
      insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.NAAM = naam;
        VAL.KOERS = 1;
      });
    insert(Access::GROEP, [] {
      GRP.NUMMER = 3;
      GRP.NAAM = "Meststoffen";
      GRP.SOORT = "A";
    });
    for (const auto& [nummer, soort, valuta] : {std::tuple{10, "D", "USD"}, std::tuple{30, "C", ""}})
      stored_raw(Access::RELATIE, [&] {
        REL.NUMMER = nummer;
        REL.SOORT = soort;
        REL.NAAM = std::string("Relatie ") + std::to_string(nummer);
        REL.VALUTA = valuta;
      });
    stored_raw(Access::ARTIKEL, [] {
      ART.CODE = "A1";
      ART.OMSCHRIJVING = "Kalkammonsalpeter";
      ART.GROEP = 3;
    });
    // A1's sales price in euros has three breaks; in dollars none.
    stored_raw(Access::PRIJSVERKOOP, [] {
      PRV.ARTIKEL = "A1";
      PRV.VALUTA = "EUR";
      PRV.PRIJS = 20;
      PRV.STAFFELS = "K";
      PRV.STAFFEL2 = 10;
      PRV.STAFFEL3 = 50;
    });
  }
  // A row stored past the table's rules (the relation's group, the article's): what the test
  // needs of it and nothing more.
  template <class Fill>
  static void stored_raw(rt::FileManager* file, Fill fill) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    rt::data::RowId id = 0;
    EXPECT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok);
    file->close();
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    OnEitherStore::TearDown();
  }

  // The form on a thread of its own, the relation in RELATIE's buffer as its callers leave it,
  // and for a change the agreement of (relation, currency, article, group) in PRA's.
  rt::ui::testing::Run<int> form(int request, std::int32_t relation_in_buffer, std::int32_t relatie, std::string artikel,
                                 std::string valuta, std::int16_t groep, bool fetch = false) {
    return driver_->start("UpdateRelatiePrijsAfspraak", [=] {
      Relate::PRIJSAFSPRAAK->open();
      Access::RELATIE->open();
      REL.clear();
      REL.NUMMER = relation_in_buffer;
      Access::RELATIE->try_fetch(REL.NummerKey);
      PRA.clear();
      if (fetch) {
        PRA.RELATIE = relatie;
        PRA.ARTIKEL = artikel;
        PRA.VALUTA = valuta;
        PRA.GROEP = groep;
        Access::PRIJSAFSPRAAK->fetch(PRA.RelatieKey);
      } else {
        // The relation form's list primes its relation.
        PRA.RELATIE = relation_in_buffer;
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      if (fetch) UpdateRelatiePrijsAfspraak(0, "", "", 0);
      else UpdateRelatiePrijsAfspraak(relatie, artikel, valuta, groep);
      Access::RELATIE->close();
      Relate::PRIJSAFSPRAAK->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // "relation|currency|article|group|price|discount|level|breaks|q2|q3|q4|p2|d2|dated".
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::PRIJSAFSPRAAK;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&PRA.RelatieKey);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(PRA.RELATIE.value()) + "|" + strip(PRA.VALUTA.to_display()) + "|" +
                    strip(PRA.ARTIKEL.to_display()) + "|" + std::to_string(PRA.GROEP.value()) + "|" +
                    PRA.PRIJS.value().to_string() + "|" + PRA.KORTING.value().to_string() + "|" +
                    std::to_string(PRA.STAFFEL.value()) + "|" + strip(PRA.STAFFELS.to_display()) + "|" +
                    std::to_string(PRA.STAFFEL2.value()) + "|" + std::to_string(PRA.STAFFEL3.value()) + "|" +
                    std::to_string(PRA.STAFFEL4.value()) + "|" + PRA.PRIJS2.value().to_string() + "|" +
                    PRA.KORTING2.value().to_string() + "|" +
                    (PRA.MUTATIEDATUM.get_int() == rt::today() ? "today" : "undated"));
    f.close();
    return out;
  }

  static bool radio_enabled(const Screen& s, const char* group, const char* value) {
    const auto snap = s.snapshot();
    const rt::ui::Control* option = snap->find(group);
    for (const rt::ui::Control& c : snap->controls)
      if (c.parent == option->id && c.true_value == value) return c.enabled && option->enabled;
    return false;
  }
};

// From the relation form: a net price in the customer's currency with price breaks, then the
// same agreement turned into a discount on the group, which no price can be.
TEST_P(RelationAgreementTest, ANewPriceFromTheRelationFormThenADiscountOnTheGroup) {
  auto run = form(1, 10, 0, "", "", 0);
  Screen f = run.screen();
  ASSERT_EQ(f.caption(), "Nieuwe prijs-, korting- of staffelafspraak aanmaken") << f.message().text;
  EXPECT_EQ(f.focus(), "?PRA:ARTIKEL");
  EXPECT_EQ(f.value("?LOC:ARTIKELGROEP"), "A");
  EXPECT_EQ(f.value("?LOC:SOORT"), "P");
  EXPECT_FALSE(f.enabled("?PRA:GROEP"));
  EXPECT_TRUE(f.hidden("?PRA:MUTATIEDATUM"));
  f.type("?PRA:ARTIKEL", "A1");
  // A new price starts in the administration's currency, where A1 has breaks; in the
  // customer's it has none, and no level kind.
  EXPECT_EQ(strip(f.value("?PRA:VALUTA")), "EUR");
  EXPECT_TRUE(radio_enabled(f, "?LOC:SOORT", "S"));
  f.type("?PRA:VALUTA", "USD");
  EXPECT_FALSE(radio_enabled(f, "?LOC:SOORT", "S"));
  f.type("?PRA:VALUTA", "EUR");
  EXPECT_TRUE(radio_enabled(f, "?LOC:SOORT", "S"));
  f.type("?PRA:PRIJS", "18,50");
  f.choose("?LOC:STAFFELS", "Ja");
  EXPECT_FALSE(f.hidden("?PRA:STAFFEL2"));
  EXPECT_FALSE(f.enabled("?PRA:STAFFEL3"));
  f.type("?PRA:STAFFEL2", "25");
  f.type("?PRA:PRIJS2", "17");
  f.press("?OK");
  ASSERT_EQ(run.result(), 1);
  EXPECT_EQ(stored(), std::vector<std::string>{"10|EUR|A1|0|18.50|0.00|0|P|25|0|0|17.00|0.00|today"});

  auto change = form(2, 10, 10, "A1", "EUR", 0, true);
  Screen g = change.screen();
  ASSERT_EQ(g.caption(), "Prijs-, korting- of staffelafspraak wijzigen");
  EXPECT_EQ(g.focus(), "?PRA:PRIJS");
  g.choose("?LOC:ARTIKELGROEP", " &Groep:");
  EXPECT_EQ(g.focus(), "?PRA:GROEP");
  EXPECT_EQ(g.value("?LOC:SOORT"), "K");
  EXPECT_FALSE(radio_enabled(g, "?LOC:SOORT", "P"));
  // A group may take every level.
  EXPECT_TRUE(radio_enabled(g, "?LOC:SOORT", "S"));
  g.type("?PRA:GROEP", "3");
  g.type("?PRA:KORTING", "4");
  g.press("?OK");
  ASSERT_EQ(change.result(), 1);
  // Under its new key; the break kept its quantity and takes the discount's kind.
  EXPECT_EQ(stored(), std::vector<std::string>{"10|||3|0.00|4.00|0|K|25|0|0|0.00|0.00|today"});
}

// A creditor has group agreements only; the order line's call fills in the customer and the
// article, and a level agreement on an article follows its sales price's breaks.
TEST_P(RelationAgreementTest, ACreditorGetsGroupsOnlyAndALineSetsTheArticle) {
  auto run = form(1, 30, 0, "", "", 0);
  Screen f = run.screen();
  EXPECT_EQ(f.value("?LOC:ARTIKELGROEP"), "G");
  EXPECT_FALSE(radio_enabled(f, "?LOC:ARTIKELGROEP", "A"));
  EXPECT_FALSE(f.enabled("?PRA:ARTIKEL"));
  EXPECT_FALSE(radio_enabled(f, "?LOC:SOORT", "P"));
  f.type("?PRA:GROEP", "3");
  f.choose("?LOC:SOORT", " &Staffel:");
  EXPECT_EQ(strip(f.value("?PRA:STAFFEL")), "1");
  f.press("?OK");
  ASSERT_EQ(run.result(), 1);

  auto line = form(1, 10, 10, "A1", "EUR", 0);
  Screen g = line.screen();
  EXPECT_EQ(strip(g.value("?PRA:ARTIKEL")), "A1");
  EXPECT_EQ(g.focus(), "?PRA:ARTIKEL");
  g.choose("?LOC:SOORT", " &Staffel:");
  g.type("?PRA:STAFFEL", "3");
  g.press("?OK");
  ASSERT_EQ(line.result(), 1);
  const std::vector<std::string> rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "30|||3|0.00|0.00|1|G|0|0|0|0.00|0.00|today"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "10||A1|0|0.00|0.00|3|G|0|0|0|0.00|0.00|today"), rows.end());
}

class RelationAgreementKey : public TradeTest {};

TEST_F(RelationAgreementKey, AChangeKeepsTheKeyTheAgreementHadForThePortal) {
  PRA.clear();
  PRA.RELATIE = 20;
  PRA.ARTIKEL = "A1";
  PRA.VALUTA = "USD";
  GLOBALREQUEST = 2;
  const rt::ui::FormDecl decl = relatie_prijsafspraak_form(0, "", "", 0);
  GLOBALREQUEST = 0;
  ASSERT_TRUE(decl.saved_key.fill && decl.saved_key.empty);
  decl.saved_key.fill();
  // The user turns the price into a discount: the trigger still reads the old key.
  PRA.VALUTA = "";
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVERELATIE, 20);
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVEARTIKEL, "A1");
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVEVALUTA, "USD");
  decl.saved_key.empty();
  EXPECT_EQ(B2B::SAVEPRIJSAFRPAAKKEY.SAVERELATIE, 0);
  PRA.clear();
}

INSTANTIATE_TEST_SUITE_P(Stores, RelationAgreementTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::testing
