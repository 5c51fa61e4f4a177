// The small rules every trade document's window shares: a relation's note, the article of a
// scanned EAN code, and a delivery date never before its document's date.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/document_rules.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/date.h"

namespace ovlogic::testing {
namespace {

using DocumentRules = TradeTest;

TEST_P(DocumentRules, ANoteIsFoundForItsOwnRelationOnly) {
  if (IsSkipped()) return;
  for (const auto& [code, id] : {std::pair{"REL", customer}, std::pair{"VKO", supplier}}) {
    MMS.clear();
    MMS.CODE = code;
    MMS.ID = id;
    MMS.MEMO = "Bellen voor levering";
    seed(*Access::MEMOSYSTEEM);
  }
  ASSERT_EQ(Access::MEMOSYSTEEM->open(), rt::Severity::Benign);
  // The supplier's number carries a note of an order, not of the relation.
  const struct {
    std::int32_t relation;
    bool note;
  } cases[] = {{customer, true}, {supplier, false}, {0, false}, {999, false}};
  for (const auto& c : cases) EXPECT_EQ(has_relation_note(c.relation), c.note) << c.relation;
  Access::MEMOSYSTEEM->close();
}

TEST_P(DocumentRules, AScannedEanGivesItsArticleOrTheMessageWhyNot) {
  if (IsSkipped()) return;
  ART.clear();
  ART.CODE = "BOUT";
  ART.EAN = 8712345678900.0;
  seed(*Access::ARTIKEL);
  ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
  const Outcome<std::string> found = article_of_ean(dec("8712345678900"));
  ASSERT_TRUE(found) << found.message;
  EXPECT_EQ(*found, "BOUT");
  EXPECT_EQ(rt::rtrimmed(ART.CODE), "BOUT");  // left in the buffer for the line to take
  const Outcome<std::string> missing = article_of_ean(dec("8712345678906"));
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.message, "EAN-code (8712345678906) niet gevonden.");
  Access::ARTIKEL->close();
}

INSTANTIATE_TEST_SUITE_P(Stores, DocumentRules, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

TEST(DeliveryDate, NeverComesBeforeTheDocumentsDate) {
  const rt::DateNum march_9 = rt::make_date(2026, 3, 9);
  const struct {
    rt::DateNum delivery;
    rt::DateNum expected;
  } cases[] = {
      {0, 0},                                          // none stays none
      {rt::make_date(2026, 3, 1), march_9},            // before: moved up
      {march_9, march_9},
      {rt::make_date(2026, 4, 1), rt::make_date(2026, 4, 1)},  // after: kept
  };
  for (const auto& c : cases) {
    VERKOOPORDER order;
    order.DATUM = march_9;
    order.LEVERDATUM = c.delivery;
    delivery_not_before(order.LEVERDATUM, order.DATUM);
    EXPECT_EQ(order.LEVERDATUM.get_int(), c.expected) << c.delivery;
  }
}

}  // namespace
}  // namespace ovlogic::testing
