// Random purchase orders received in random steps, on both stores (the seed is printed;
// OVRIM_SEED repeats one): order ratios 0, 1 and 12, partial and over-receipts, backorder
// chains, both booking moments, mixed and mutation prices. After every receipt the stock index
// is the sum of the lines, every journal entry balances, and per line of a chain what its
// processed documents received is what its backorder counts as already received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/receipt.h"
#include "tests/seed.h"

namespace ovtrade::purchasing::testing {
namespace {

using orders::testing::bolts;
using orders::testing::drill;
using orders::testing::memo_journal;
using orders::testing::service;
using ovlogic::testing::dec;
using ovlogic::testing::supplier;
using rt::Decimal;
using rt::data::Status;

// Fixture for the random receipts. The bool parameter chooses the store. SetUp lays down the
// ledger account and supplier prices that each run needs; the orders themselves are made inside
// the test.
class ReceiptProperty : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    // A skip raised in the base SetUp returns only from that function, so it has to be checked
    // again here before any table is opened.
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::RELATIE, Access::ARTIKEL, Access::PRIJSINKOOP, Access::VALUTA,
                                  Access::ARTIKELMUTATIEMAGAZIJNPRIJS, Access::TEONTVANGENFACTUREN, Access::MEMOSYSTEEM,
                                  Access::GROEP, Access::SCHEMA, Access::DAGBOEK})
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    GLO::ADMINVALUTA = "EUR";
    SCH.clear();
    // The same number is passed as to_receive_account when booking; change both together.
    SCH.NUMMER = 1600;
    SCH.NAAM = "Te ontvangen facturen";
    seed(*Access::SCHEMA);
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", std::to_string(orders::testing::closing_account));
    // One price row per article, so the random choice of an article also chooses the order ratio.
    for (const auto& [article, ratio] : {std::pair{bolts, 12}, std::pair{drill, 1}, std::pair{service, 0}}) {
      PRI.clear();
      PRI.RELATIE = supplier;
      PRI.VALUTA = "EUR";
      PRI.ARTIKEL = article;
      PRI.STAFFELS = "G";
      PRI.BESTELVERHOUDING = ratio;
      seed(*Access::PRIJSINKOOP);
    }
  }

  // Adds up BEDRAG per entry ID over the whole journal: lines of 100, -60 and -40 under one ID
  // balance. Sums are kept per ID so that a surplus in one entry cannot hide a shortage in
  // another. An empty journal counts as balanced. Overwrites the shared GBJ record.
  static bool balanced() {
    std::map<std::int64_t, Decimal> sums;
    GBJ.clear();
    Access::GROOTBOEKJOURNAAL->set_from(GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok) sums[GBJ.ID.value()] += GBJ.BEDRAG.value();
    for (const auto& [id, sum] : sums)
      if (!sum.is_zero()) return false;
    return true;
  }
};

TEST_P(ReceiptProperty, IndexJournalAndChainsStaySound) {
  if (IsSkipped()) return;
  const unsigned seed_value = ovtest::test_seed(20261225);
  std::mt19937 random(seed_value);
  // Both ends are included. Each draw moves the generator on, so adding or reordering a pick
  // changes everything a known seed produces after it.
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char* articles[] = {bolts, drill, service};

  for (int order = 1; order <= 5; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    // Far apart: each chain's backorders take the next identities.
    const std::int32_t id = order * 100;
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = order;
    IKO.RELATIE = supplier;
    IKO.VALUTA = "EUR";
    IKO.STATUS = status_to_receive;
    ASSERT_EQ(Access::INKOOPORDER->try_insert(), Status::Ok);
    std::map<int, Decimal> ordered;  // per line number, in order units
    const int lines = pick(1, 3);
    for (int n = 1; n <= lines; ++n) {
      REG.clear();
      REG.INKOOPID = id;
      REG.INKOOPREGEL = Decimal(n);
      REG.ARTIKEL = articles[pick(0, 2)];
      REG.MAGAZIJN = REG.ARTIKEL.get_text() == std::string_view(service) ? 0 : 1;
      REG.BESTELD = Decimal(pick(1, 10));
      REG.PRIJS = Decimal(pick(1, 20));
      REG.EENHEIDPRIJS = Decimal(1);
      // EENHEIDPRIJS is 1, so the amount is simply price times quantity, from 1 up to 200.
      REG.BEDRAG = REG.PRIJS.value() * REG.BESTELD.value();
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
      ordered[n] = REG.BESTELD.value();
    }
    // The lines went straight into the table, so their claims are brought up to date before the
    // first receipt is compared with the index.
    for (const auto& [article, warehouse] : stock_pairs(id)) ASSERT_TRUE(ovlogic::refresh_stock_claims(article, warehouse));

    // The chain: each receipt closes its document and may leave a backorder with the rest.
    std::int64_t current = id;
    std::map<int, Decimal> received;  // per line number, in order units, over the chain
    // At most four receipts per chain; a backorder left after the last one stays open.
    for (int step = 0; step < 4 && current != 0; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      REG.clear();
      REG.INKOOPID = current;
      // Line numbers are gathered first because the next loop fetches and updates through the same
      // REG record this walk reads into.
      std::vector<Decimal> numbers;
      Access::REGEL->set_from(REG.InkoopKey);
      while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == current) numbers.push_back(REG.INKOOPREGEL.value());
      std::map<int, Decimal> now;
      for (const Decimal& number : numbers) {
        REG.clear();
        REG.INKOOPID = current;
        REG.INKOOPREGEL = number;
        ASSERT_EQ(Access::REGEL->try_fetch(REG.InkoopKey), Status::Ok);
        const Decimal open = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
        // With 10 ordered and 4 received earlier, 6 are open and the draw runs from 0 to 8: 0
        // receives nothing, 7 and 8 are over-receipts.
        const Decimal got(pick(0, static_cast<int>(open.to_int()) + 2));
        REG.GELEVERD = got;
        REG.BACKORDER = back_order_of(REG.BESTELD.value(), REG.REEDSGELEVERD.value(), got);
        ASSERT_EQ(Access::REGEL->try_update(), Status::Ok);
        now[static_cast<int>(number.to_int())] = got;
      }
      // The choices carry no document number, so the header being received is made the current IKO
      // record first.
      IKO.clear();
      IKO.ID = current;
      ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
      ReceiptChoices choices{.date = rt::make_date(2026, 3, 10 + step), .moment = pick(0, 1) == 0 ? 'M' : 'I',
                             .to_receive_account = 1600, .journal = memo_journal, .description = "Ontvangst"};
      // One draw for both flags, so mixed and mutation prices are never asked for together.
      const int price_option = pick(0, 2);
      choices.mix = price_option == 1;
      choices.mutation = price_option == 2;
      ReceiptOutcome out = book_receipt(choices);
      // Random stock can make a mixed price impossible. Only this exact message is accepted, and
      // the same receipt is then booked without mixing; any other refusal fails the test below.
      if (!out.written && out.error == "Mengprijs niet mogelijk bij negatieve voorraad") {
        choices.mix = false;
        out = book_receipt(choices);
      }
      ASSERT_TRUE(out.written) << out.error;
      // Added only once the booking is written, so a refused attempt does not count.
      for (const auto& [n, got] : now) received[n] += got;
      EXPECT_EQ(ovlogic::testing::index_rows(), ovlogic::testing::sums_over_lines());
      EXPECT_TRUE(balanced());
      current = out.backorder_id;
      if (current == 0) break;
      // The backorder counts what the chain received so far, in order units.
      REG.clear();
      REG.INKOOPID = current;
      Access::REGEL->set_from(REG.InkoopKey);
      while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == current) {
        const int n = static_cast<int>(REG.INKOOPREGEL.value().to_int());
        // A backorder keeps the original quantity, not the rest: 10 ordered with 4 and then 1
        // received gives 10 and 5. A line number the order never had would find 0 here and fail.
        EXPECT_EQ(REG.BESTELD.value(), ordered[n]) << "line " << n;
        EXPECT_EQ(REG.REEDSGELEVERD.value(), received[n]) << "line " << n;
        // A line received in full or over must not be carried into the backorder.
        EXPECT_GT(REG.BESTELD.value(), REG.REEDSGELEVERD.value()) << "line " << n;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReceiptProperty, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::purchasing::testing
