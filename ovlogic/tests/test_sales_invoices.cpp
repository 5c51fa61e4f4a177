// The rules of a sales invoice on both stores: a new invoice written and given up with its lines
// (all of it or nothing), room made among its own lines, and a line that leaves it.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/sales_invoices.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/data/tests/failing_store.h"

namespace ovlogic::testing {
namespace {

using rt::data::Status;

// The defaults describe an own line of the invoice: slip 0 and repair 0. A test names just the
// fields that differ, and must name them in this order because designated initializers follow the
// declaration.
struct InvoiceLine {
  const char* number = "1";
  std::int32_t slip = 0;
  std::int32_t repair = 0;
};

class SalesInvoices : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    // A skip in the base SetUp ends that function alone, so it is checked again here before a
    // manager is touched.
    if (IsSkipped()) return;
    ASSERT_EQ(Access::VERKOOPFACTUUR->open(), rt::Severity::Benign);
  }
  void TearDown() override {
    // A test skipped in SetUp (no data server) has no managers on its thread.
    if (!IsSkipped() && Access::VERKOOPFACTUUR->opened()) Access::VERKOOPFACTUUR->close();
    TradeTest::TearDown();
  }
  static void invoice(std::int32_t id, const std::vector<InvoiceLine>& lines) {
    // Seeds the header first, then one REG record per line. REG is cleared for each line so that
    // no slip or repair number carries over from the line before.
    VKF.clear();
    VKF.ID = id;
    VKF.RELATIE = customer;
    VKF.VALUTA = "EUR";
    seed(*Access::VERKOOPFACTUUR);
    for (const InvoiceLine& l : lines) {
      REG.clear();
      REG.VERKOOPFACTUUR = id;
      REG.VERKOOPPAKBON = l.slip;
      REG.VERKOOPPAKBONREGEL = dec(l.number);
      REG.REPARATIE = l.repair;
      seed(*Access::REGEL);
    }
  }
  // "slip/number" of each line of invoice `id` in key order.
  static std::vector<std::string> lines(std::int32_t id) {
    std::vector<std::string> out;
    REG.clear();
    REG.VERKOOPFACTUUR = id;
    // The key holds the slip numbers of an invoice from high to low, which is why 70/2 is expected
    // ahead of 0/1. Starting at the largest possible slip therefore puts the walk before the first
    // line of the invoice.
    REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
    Access::REGEL->set_from(REG.FactuurKey);
    // The walk ends at the first record of another invoice, or when there is no next record.
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == id)
      out.push_back(std::to_string(REG.VERKOOPPAKBON.value()) + "/" + REG.VERKOOPPAKBONREGEL.value().normalized().to_string());
    return out;
  }
  void use(const std::shared_ptr<rt::data::Store>& store) {
    use_store(store, {Access::REGEL, Access::VERKOOPORDER, Access::INKOOPORDER, Access::REPARATIE, Access::VOORRAAD,
                      Access::VOORRAADSUB, Access::VERKOOPFACTUUR});
  }
};

TEST_P(SalesInvoices, ANewInvoiceIsNumberedOnAndGivenUpWithItsLinesOrNotAtAll) {
  if (IsSkipped()) return;
  const auto world = [] {
    invoice(1, {{.number = "1"}});
    invoice(2, {{.number = "1", .slip = 70}, {.number = "1"}, {.number = "2"}});
  };
  world();
  // World leaves invoices 1 and 2, so the new one must get ID 3. NUMMER is filled beforehand to
  // show that the insert resets it to 0 while keeping the relation.
  VKF.clear();
  VKF.RELATIE = customer;
  VKF.NUMMER = 55;  // a number is the booking's, never the new invoice's
  const Outcome<std::int32_t> id = insert_new_invoice(5);
  ASSERT_TRUE(id) << id.message;
  EXPECT_EQ(*id, 3);
  EXPECT_EQ(VKF.NUMMER.value(), 0);
  EXPECT_EQ(VKF.STATUS.value(), 5);
  EXPECT_EQ(VKF.RELATIE.value(), customer);
  // Giving up invoice 3 takes the tables back to what world alone makes. The snapshot below
  // depends on that, as it is compared with a world made again without invoice 3.
  ASSERT_TRUE(discard_invoice(3));

  const std::string before = tables_text({Access::VERKOOPFACTUUR, Access::REGEL});
  // The number of writes is not known in advance, so each round fails one write later than the
  // last. The first round in which nothing failed has passed the last write, and it ends the loop.
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    start_again();
    world();
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use(failing);
    failing->fail_at(at);
    const bool discarded = discard_invoice(2);
    // The real store goes back before anything is read, so the checks see what was really stored.
    use(store_);
    if (!failing->failed()) {
      // Past the last write: every line went with the invoice, the other invoice stayed.
      ASSERT_TRUE(discarded);
      EXPECT_TRUE(lines(2).empty());
      EXPECT_EQ(invoice_line_count(2), 0);
      EXPECT_EQ(lines(1), std::vector<std::string>{"0/1"});
      // Guards against a loop that ends too early to prove anything: reaching 4 means at least
      // three separate writes were failed first.
      ASSERT_GE(at, 4);
      break;
    }
    EXPECT_FALSE(discarded);
    EXPECT_EQ(tables_text({Access::VERKOOPFACTUUR, Access::REGEL}), before);
  }
}

TEST_P(SalesInvoices, RoomIsMadeAmongTheOwnLinesAfterTheSelectedOneAndItsSubLines) {
  if (IsSkipped()) return;
  invoice(1, {{.number = "2", .slip = 70}, {.number = "1"}, {.number = "2"}, {.number = "2.01"}, {.number = "3"}});
  ASSERT_TRUE(make_room_in_invoice(1, dec("2")));
  EXPECT_EQ(lines(1), (std::vector<std::string>{"70/2", "0/1", "0/2", "0/2.01", "0/4"}));
  // With the last line at 999 the call still succeeds and both lines keep their numbers, as 2 is
  // free already.
  invoice(2, {{.number = "1"}, {.number = "999"}});
  ASSERT_TRUE(make_room_in_invoice(2, dec("1")));
  EXPECT_EQ(lines(2), (std::vector<std::string>{"0/1", "0/999"}));
}

TEST_P(SalesInvoices, AnOwnLineIsTheLineFormsAndALineFromElsewhereLeavesTheInvoiceWhenAllowed) {
  if (IsSkipped()) return;
  // An own line gives Form even with the right refused and detaching not allowed. A slip or repair
  // line is detached only if the right is not refused and detaching is allowed; either one missing
  // gives Refused.
  const struct {
    std::int32_t slip, repair;
    bool right_refused, allowed;
    InvoiceLineDelete rule;
  } cases[] = {
      {0, 0, true, false, InvoiceLineDelete::Form},
      {70, 0, false, true, InvoiceLineDelete::Detach},
      {70, 0, true, true, InvoiceLineDelete::Refused},
      {70, 0, false, false, InvoiceLineDelete::Refused},
      {0, 9, false, true, InvoiceLineDelete::Detach},
  };
  for (const auto& c : cases) {
    REG.clear();
    REG.VERKOOPPAKBON = c.slip;
    REG.REPARATIE = c.repair;
    EXPECT_EQ(invoice_line_delete(c.right_refused, c.allowed), c.rule) << c.slip << "/" << c.repair;
  }
  // A repair line loses its number on the invoice with it; a slip's line keeps its own.
  invoice(1, {{.number = "1", .slip = 70}, {.number = "4", .repair = 9}, {.number = "1"}});
  // Detaching takes no argument and works on the line in REG, so each line is fetched by its full
  // key first.
  for (const InvoiceLine& l : {InvoiceLine{.number = "1", .slip = 70}, InvoiceLine{.number = "4", .repair = 9}}) {
    REG.clear();
    REG.VERKOOPFACTUUR = 1;
    REG.VERKOOPPAKBON = l.slip;
    REG.VERKOOPPAKBONREGEL = dec(l.number);
    ASSERT_EQ(Access::REGEL->try_fetch(REG.FactuurKey), Status::Ok);
    ASSERT_TRUE(detach_invoice_line());
  }
  EXPECT_EQ(lines(1), std::vector<std::string>{"0/1"});
  // The slip's line is now found under invoice 0 with its number 1. The repair line, with invoice,
  // slip and number all 0, is not expected in this key, so the check below walks the table without
  // it.
  EXPECT_EQ(lines(0), std::vector<std::string>{"70/1"});
  std::vector<std::string> repair;
  Access::REGEL->set();
  while (Access::REGEL->try_next() == Status::Ok)
    if (REG.REPARATIE.value() == 9)
      repair.push_back(std::to_string(REG.VERKOOPFACTUUR.value()) + "/" + REG.VERKOOPPAKBONREGEL.value().normalized().to_string());
  EXPECT_EQ(repair, std::vector<std::string>{"0/0"});
}

INSTANTIATE_TEST_SUITE_P(Stores, SalesInvoices, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovlogic::testing
