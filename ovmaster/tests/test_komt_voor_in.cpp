// The where-used list: an article's products in product order with the product's own
// description, line and quantity (blank when zero), the composition opened from a row and the
// rows read again after it, and a view that opens nothing.
#include "ovmaster/articles/komt_voor_in.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/decimal.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

class KomtVoorInTest : public RelationTest, public ::testing::WithParamInterface<bool> {
protected:
  bool seed() {
    if (GetParam() && !use_data_server()) return false;
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "A";
      GRP.NAAM = "Artikelen";
    });
    for (auto [code, name] : {std::tuple{"K1", "Kunstmest korrel"}, std::tuple{"P1", "Mengsel voorjaar"},
                              std::tuple{"P2", "Mengsel zomer"}, std::tuple{"P3", "Mengsel najaar"}})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.OMSCHRIJVING = name;
        ART.GROEP = 1;
      });
    // Entered in another order than the products'; P9 names no article.
    for (auto [product, line, quantity] : {std::tuple{"P3", 2, 0}, std::tuple{"P1", 4, 250}, std::tuple{"P9", 1, 100},
                                          std::tuple{"P2", 1, 1275}})
      insert(Access::SAMENSTELLING, [&] {
        SAM.PRODUCT = product;
        SAM.REGEL = line;
        SAM.ARTIKEL = "K1";
        SAM.AANTAL = rt::Decimal::from_scaled(quantity, 2);
      });
    // Another component of P1, not listed.
    insert(Access::SAMENSTELLING, [] {
      SAM.PRODUCT = "P1";
      SAM.REGEL = 5;
      SAM.ARTIKEL = "P2";
    });
    return true;
  }

  rt::ui::testing::Run<int> list(int request) {
    return driver_->start("BrowseKomtVoorIn", [request] {
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      BrowseKomtVoorIn("K1");
      return int{GLOBALRESPONSE};
    });
  }

  static Rows shown(const Screen& s) {
    Rows out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) {
      std::vector<std::string> row;
      for (const std::string& cell : r) row.push_back(strip(cell));
      out.push_back(row);
    }
    return out;
  }
};

TEST_P(KomtVoorInTest, TheProductsInTheirOrderWithTheirOwnDescriptionAndTheRowsReadAgainAfterTheComposition) {
  if (!seed()) return;
  auto run = list(0);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Artikel K1 komt voor in");
  EXPECT_EQ(shown(s), (Rows{{"P1", "Mengsel voorjaar", "4", "2,50"},
                            {"P2", "Mengsel zomer", "1", "12,75"},
                            {"P3", "Mengsel najaar", "2", ""},
                            {"P9", "", "1", "1,00"}}));
  EXPECT_EQ(s.text("?Samenstelling"), "Wijzigen");

  // Meanwhile the article leaves P2's composition (as the composition window would remove it).
  ASSERT_EQ(Access::SAMENSTELLING->open(), rt::Severity::Benign);
  SAM.PRODUCT = "P2";
  SAM.REGEL = 1;
  ASSERT_EQ(Access::SAMENSTELLING->fetch(SAM.ProductKey), rt::Severity::Benign);
  ASSERT_EQ(Access::SAMENSTELLING->delete_record(), rt::Severity::Benign);
  Access::SAMENSTELLING->close();
  s.open_row("?Browse", 1);
  // The composition window, where there is one, closed as it came.
  if (run.screen().caption() != "Artikel K1 komt voor in") run.screen().close();
  EXPECT_EQ(shown(run.screen()).size(), 3u);
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), 1);
}

TEST_P(KomtVoorInTest, AViewOpensNoComposition) {
  if (!seed()) return;
  auto run = list(6);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?Samenstelling"));
  s.open_row("?Browse", 0);
  EXPECT_EQ(run.screen().caption(), "Artikel K1 komt voor in");
  EXPECT_EQ(shown(run.screen()).size(), 4u);
  s.close();
  run.result();
}

INSTANTIATE_TEST_SUITE_P(Stores, KomtVoorInTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovmaster::testing
