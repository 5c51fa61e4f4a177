// What the lines of a document take from the article, the relation and their groups: the
// article's texts in the customer's language, the customer's own article code, the revenue,
// stock and cost accounts, and the day and week beside a date.
#include <gtest/gtest.h>

#include <string>

#include "ovlogic/article_language.h"
#include "ovlogic/day_names.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/tests/price_world.h"

namespace ovlogic::testing {
namespace {

// Article group 10 books on stock 3000, revenue 8000, cost 7000; customer group 20 has revenue
// 8100 and cost 7100 of its own, customer group 30 none. Customer 100 (group 20) reads German,
// customer 200 (group 30) has no language.
class LineLookups : public PriceWorld {
protected:
  void SetUp() override {
    PriceWorld::SetUp();
    if (IsSkipped()) return;
    BST::TAALARTIKEL = std::string("\\001\\TAALARTIKEL");
    BST::RELATIEARTIKEL = std::string("\\001\\RELATIEARTIKEL");
    accounts_group(10, "A", 3000, 8000, 7000);
    accounts_group(20, "D", 0, 8100, 7100);
    accounts_group(30, "D", 0, 0, 0);
    customer(100, 20, "DE");
    customer(200, 30, "");
    insert(Access::ARTIKEL, [] {
      ART.CODE = "A1";
      ART.OMSCHRIJVING = "Appels";
      ART.EENHEID = "kg";
      ART.GROEP = 10;
      ART.OMSCHRIJVINGUITGEBREID = "Handappels uit de Betuwe";
    });
    insert(Access::TAALARTIKEL, [] {
      TLA.ARTIKEL = "A1";
      TLA.TAAL = "DE";
      TLA.OMSCHRIJVING = "Aepfel";
      TLA.OMSCHRIJVINGUITGEBREID = "Tafelaepfel aus der Betuwe";
    });
    insert(Access::RELATIEARTIKEL, [] {
      RLA.RELATIE = 100;
      RLA.ARTIKEL = "A1";
      RLA.ARTIKELRELATIE = "KL-1";
    });
  }
  void TearDown() override {
    BST::TAALARTIKEL = std::string();
    BST::RELATIEARTIKEL = std::string();
    PriceWorld::TearDown();
  }

  static void accounts_group(int number, const char* kind, std::int32_t stock, std::int32_t revenue,
                             std::int32_t cost) {
    insert(Access::GROEP, [&] {
      GRP.NUMMER = number;
      GRP.SOORT = kind;
      GRP.NAAM = std::string("Groep ") + std::to_string(number);
      GRP.REKENING = stock;
      GRP.REKENINGOPBRENGST = revenue;
      GRP.REKENINGKOSTEN = cost;
    });
  }
  static void customer(int number, int group, const char* language) {
    insert(Access::RELATIE, [&] {
      REL.LAND = "NL";
      REL.NUMMER = number;
      REL.SOORT = "D";
      REL.NAAM = std::string("Klant ") + std::to_string(number);
      REL.GROEP = group;
      REL.TAAL = language;
    });
  }
};

TEST_P(LineLookups, TheArticleInTheCustomersLanguageInTheBuffer) {
  if (IsSkipped()) return;
  REL.clear();
  REL.NUMMER = 4711;  // the caller's customer stays in its buffer
  Ovlogic::GETARTIKELTAAL("A1", 100);
  EXPECT_EQ(ART.CODE.str(), "A1");
  EXPECT_EQ(ART.OMSCHRIJVING.str(), "Aepfel");
  EXPECT_EQ(ART.EENHEID.str(), "kg");  // no translation of the unit: the article's own
  EXPECT_EQ(ART.OMSCHRIJVINGUITGEBREID.str(), "Tafelaepfel aus der Betuwe");
  EXPECT_EQ(ART.GROEP.value(), 10);
  EXPECT_EQ(REL.NUMMER.value(), 4711);

  Ovlogic::GETARTIKELTAAL("A1", 200);
  EXPECT_EQ(ART.OMSCHRIJVING.str(), "Appels");
  EXPECT_EQ(ART.OMSCHRIJVINGUITGEBREID.str(), "Handappels uit de Betuwe");

  Ovlogic::GETARTIKELTAAL("GEEN", 100);
  EXPECT_EQ(ART.CODE.str(), "");
  EXPECT_EQ(ART.OMSCHRIJVING.str(), "");
}

TEST_P(LineLookups, TheCustomersOwnCode) {
  if (IsSkipped()) return;
  RLA.clear();
  RLA.ARTIKEL = "ZZ";
  EXPECT_EQ(Ovlogic::GETARTIKELRELATIE(100, "A1"), "KL-1");
  EXPECT_EQ(Ovlogic::GETARTIKELRELATIE(200, "A1"), "");
  EXPECT_EQ(Ovlogic::GETARTIKELRELATIE(100, "GEEN"), "");
  EXPECT_EQ(RLA.ARTIKEL.str(), "ZZ");
}

TEST_P(LineLookups, RevenueStockAndCostAccountsFromTheGroups) {
  if (IsSkipped()) return;
  const struct {
    std::int32_t relation;
    const char* article;
    std::int32_t revenue;
    CostAccounts cost;
  } cases[] = {
      {100, "A1", 8100, {3000, 7100}},  // the customer's group wins where it has its own
      {200, "A1", 8000, {3000, 7000}},  // else the article's group
      {100, "", 8100, {0, 7100}},       // without article: the customer's group alone
      {200, "", 0, {0, 0}},
      {999, "GEEN", 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.relation) + " " + c.article);
    EXPECT_EQ(Ovlogic::GETOPBRENGSTREKENING(c.relation, c.article), c.revenue);
    const std::string bytes = Ovlogic::GETKOSTENREKENING(c.relation, c.article);
    ASSERT_EQ(bytes.size(), cost_accounts_size);
    EXPECT_EQ(unpack_cost_accounts(bytes), c.cost);
  }
  // The record: two LONGs, little-endian; short bytes read as zeros.
  EXPECT_EQ(pack_cost_accounts({0x01020304, -1}), std::string("\x04\x03\x02\x01\xff\xff\xff\xff", 8));
  EXPECT_EQ(unpack_cost_accounts(std::string("\xb8\x0b", 2)), (CostAccounts{3000, 0}));
}

OVLOGIC_ON_BOTH_STORES(LineLookups);

TEST(DayNames, TheDayAndTheIsoWeek) {
  const struct {
    rt::DateNum date;
    const char* text;
  } cases[] = {
      {0, ""},
      {rt::make_date(2026, 12, 14), "ma wk51"},
      {rt::make_date(2026, 2, 19), "do wk08"},
      // The first Sunday of January can still be in the last week of the year before.
      {rt::make_date(2027, 1, 3), "zo wk53"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ovlogic::GETDAGVANDEWEEK(c.date), c.text) << c.date;
}

}  // namespace
}  // namespace ovlogic::testing
