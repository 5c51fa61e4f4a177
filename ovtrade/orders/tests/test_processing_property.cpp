// Random orders (returns, composed articles, advances, production orders) processed in random
// partial deliveries onto new and collective invoices, some runs failing at a random write.
// After every step what the stored documents say must hold together: the stock index equals the
// lines, each ordered quantity is what slips carry plus what is still open, an order is a
// backorder exactly while a line is open, every delivered line sits on one invoice with its
// amount on the delivery as the order's line entry prices it (the price unit drawn whole, with
// decimals and 0, dividing or multiplying, with the price and discount), shipping comes once per run of an order in status 4, every memo entry
// balances, advances are deducted once, and a failed run changed nothing.
//
// The seed is printed; OVRIM_PROCESSING_SEED replays one, OVRIM_PROCESSING_STEPS runs longer.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

#include "ovbase/dictionary/article_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/orders/tests/processing_world.h"

namespace ovtrade::orders::testing {
namespace {

constexpr const char* kit = "SET";  // composed of 2 bolts and 1 drill, not kept in stock

// The order's currency as the line entry rounds it.
ovlogic::CurrencyRate euro() { return {.code = "", .rate = rt::Decimal(1), .rounding = ovlogic::cent(), .base = true}; }

unsigned from_environment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

class RandomProcessing : public Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    article(kit, false, "0", 0);
    for (const auto& [component, quantity] : {std::pair{bolts, "2"}, std::pair{drill, "1"}}) {
      SAM.clear();
      SAM.PRODUCT = kit;
      SAM.ARTIKEL = component;
      SAM.REGEL = component == bolts ? 1 : 2;
      SAM.AANTAL = dec(quantity);
      seed(*Access::SAMENSTELLING);
    }
    GLO::MAGAZIJN = 1;
    Ovlogic::PUTBASISVAR(1, "RekeningSluitMateriaal", std::to_string(closing_account));
  }

  // A random order with its lines; a composed article gets its component lines.
  void TearDown() override {
    GLO::MAGAZIJN = 0;
    Processing::TearDown();
  }

  void random_order(std::mt19937& random, std::int32_t number) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    order({.number = number,
           .discount = static_cast<std::int16_t>(pick(3) == 0 ? 5 : 0),
           .post = pick(4) == 0 ? carrier_post : plain_post,
           .production = pick(6) == 0,
           .lines = {}});
    const char* articles[] = {bolts, service, drill, kit};
    const char* prices[] = {"4", "10.00", "2.99", "0.35"};
    const char* discounts[] = {"0", "5", "12.5"};
    const char* units[] = {"1", "2", "100", "2.50", "0.50", "1.25", "0"};
    const int lines = 1 + pick(4);
    for (int l = 1; l <= lines; ++l) {
      const std::string article = articles[pick(4)];
      const bool giving_back = article != kit && pick(6) == 0;
      const rt::Decimal quantity = rt::Decimal(giving_back ? -(1 + pick(5)) : 1 + pick(10));
      REG.clear();
      REG.VERKOOPORDER = number;
      REG.VERKOOPORDERREGEL = l;
      REG.ARTIKEL = article;
      REG.MAGAZIJN = article == service || article == kit ? 0 : 1;
      REG.BESTELD = quantity;
      REG.PRIJS = dec(prices[pick(4)]);
      REG.KORTING = dec(discounts[pick(3)]);
      REG.EENHEIDPRIJS = dec(units[pick(7)]);
      REG.EENHEIDPRIJSVERMENIGVULDIGING = pick(4) == 0 ? 1 : 0;
      REG.BTWCODE = 2;
      // Priced as the order's line entry prices it.
      compute_line_amount(euro());
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
      if (article == kit) {
        ASSERT_TRUE(ovlogic::update_component_lines(
            {.kind = 'O', .document = number, .line = rt::Decimal(l), .article = kit, .ordered = quantity}));
      }
    }
    if (pick(3) == 0) {
      advance(number, "50");
      with_advances_.insert(number);
    }
    for (const auto& [article, line] : lines_of_order(number)) ordered_[{number, article}] += line.first;
  }

  // (article, (ordered, open)) of each line of the order, open 0 for a line on a slip.
  static std::vector<std::pair<std::string, std::pair<rt::Decimal, rt::Decimal>>> lines_of_order(std::int32_t n) {
    std::vector<std::pair<std::string, std::pair<rt::Decimal, rt::Decimal>>> out;
    REG.clear();
    REG.VERKOOPORDER = n;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == n)
      out.push_back({REG.ARTIKEL.str(), {REG.BESTELD.value(), REG.BESTELD.value() - REG.REEDSGELEVERD.value()}});
    return out;
  }

  // Puts a random part of what is open on each open line of the order to be delivered now.
  static void random_delivery(std::mt19937& random, std::int32_t n) {
    std::vector<rt::Decimal> numbers;
    REG.clear();
    REG.VERKOOPORDER = n;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == n)
      if (REG.VERKOOPPAKBON.value() == 0) numbers.push_back(REG.VERKOOPORDERREGEL.value());
    bool some = false;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      REG.clear();
      REG.VERKOOPORDER = n;
      REG.VERKOOPORDERREGEL = numbers[i];
      ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
      const rt::Decimal open = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
      rt::Decimal now = open;
      if (open.sign() > 0) now = rt::Decimal(static_cast<long long>(random() % (open.to_int() + 1)));
      if (i + 1 == numbers.size() && !some && now.is_zero()) now = open;
      some = some || !now.is_zero();
      REG.GELEVERD = now;
      REG.BACKORDER = open - now;
      ASSERT_EQ(Access::REGEL->try_update(), Status::Ok);
    }
  }

  // What the stored documents must say after every step.
  void check_invariants(const std::map<std::int32_t, int>& shipping_runs) {
    // The index equals the lines.
    const ovlogic::testing::StockSums sums = ovlogic::testing::sums_over_lines(), rows = ovlogic::testing::index_rows();
    for (const char* article : {bolts, drill}) {
      const auto sum = sums.find({article, 1});
      const auto row = rows.find({article, 1});
      EXPECT_EQ(ovlogic::testing::figures_text(row == rows.end() ? ovlogic::StockFigures{} : row->second),
                ovlogic::testing::figures_text(sum == sums.end() ? ovlogic::StockFigures{} : sum->second))
          << article;
    }
    // Ordered = on slips + open; a backorder exactly while a line is open.
    std::map<std::pair<std::int32_t, std::string>, rt::Decimal> accounted;
    std::map<std::int32_t, bool> open_lines;
    std::map<std::int32_t, int> deductions;
    Access::REGEL->set();
    while (Access::REGEL->try_next() == Status::Ok) {
      const REGEL& l = REG;
      if (l.VERKOOPORDER.value() == 0) {
        if (l.VERKOOPFACTUUR.value() != 0 && l.BEDRAG.value().sign() < 0) ++deductions[static_cast<std::int32_t>(l.VERKOOPFACTUUR.value())];
        continue;
      }
      const auto order = static_cast<std::int32_t>(l.VERKOOPORDER.value());
      if (l.VERKOOPPAKBON.value() != 0) {
        accounted[{order, l.ARTIKEL.str()}] += l.GELEVERD.value();
        if (l.PRIJS.value().sign() != 0) {
          // What the order's line entry shows for the quantity delivered.
          const std::unique_ptr<rt::Record> stored = REG.clone();
          REG.BESTELD = l.GELEVERD.value();
          REG.REEDSGELEVERD = rt::Decimal(0);
          compute_line_amount(euro());
          const rt::Decimal entered = REG.BEDRAG.value();
          REG.copy_from(*stored);
          EXPECT_EQ(REG.BEDRAG.value().to_string(), entered.to_string())
              << order << " line " << REG.VERKOOPORDERREGEL.value().to_string() << ": " << REG.GELEVERD.value().to_string()
              << " at " << REG.PRIJS.value().to_string() << " -" << REG.KORTING.value().to_string() << "% per "
              << REG.EENHEIDPRIJS.value().to_string() << (REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0 ? " (x)" : "");
        }
        if (productions_.count(order) == 0 && !(l.GELEVERD.value().is_zero() && l.BACKORDER.value().sign() != 0)) {
          EXPECT_NE(l.VERKOOPFACTUUR.value(), 0) << order;
        }
      } else {
        accounted[{order, l.ARTIKEL.str()}] += l.BESTELD.value() - l.REEDSGELEVERD.value();
        open_lines[order] = true;
      }
    }
    for (const auto& [key, quantity] : ordered_) EXPECT_EQ(accounted[key], quantity) << key.first << " " << key.second;
    for (const std::int32_t n : processed_) EXPECT_EQ(stored_status(n), open_lines[n] ? 5 : 9) << n;
    // Shipping once per run of an order in status 4, on the invoice that run used.
    for (const auto& [invoice, runs] : shipping_runs) {
      ASSERT_TRUE(invoice_read(invoice));
      EXPECT_EQ(VKF.VERZENDKOSTEN.value(), dec("12.50") * rt::Decimal(runs)) << invoice;
    }
    // Every memo entry balances.
    std::map<std::int64_t, rt::Decimal> entries;
    Access::GROOTBOEKJOURNAAL->set();
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok) entries[GBJ.ID.value()] += GBJ.BEDRAG.value();
    for (const auto& [id, balance] : entries) EXPECT_TRUE(balance.is_zero()) << id;
    // Advances once: each deducted order's advances sum to 0, one deduction per invoice.
    std::map<std::int32_t, rt::Decimal> advances;
    Access::VOORSCHOTNOTA->set();
    while (Access::VOORSCHOTNOTA->try_next() == Status::Ok)
      advances[static_cast<std::int32_t>(VSN.VERKOOPORDER.value())] += VSN.VOORSCHOT.value();
    for (const std::int32_t n : deducted_) EXPECT_TRUE(advances[n].is_zero()) << n;
    for (const auto& [invoice, count] : deductions) EXPECT_EQ(count, 1) << invoice;
  }

  std::map<std::pair<std::int32_t, std::string>, rt::Decimal> ordered_;
  std::set<std::int32_t> with_advances_, deducted_, productions_, processed_;
};

TEST_P(RandomProcessing, WhatTheDocumentsSayHoldsTogetherAfterEveryStep) {
  if (IsSkipped()) return;
  const unsigned seed = from_environment("OVRIM_PROCESSING_SEED", 20261216);
  const unsigned steps = from_environment("OVRIM_PROCESSING_STEPS", 30);
  std::printf("processing property: seed %u, %u steps (OVRIM_PROCESSING_SEED replays it)\n", seed, steps);
  RecordProperty("seed", std::to_string(seed));
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  constexpr int orders = 8;
  for (std::int32_t n = 1; n <= orders; ++n) {
    random_order(random, n);
    if (VKO.PRODUCTIEORDER.value() != 0) productions_.insert(n);
  }
  for (const char* article : {bolts, drill}) ASSERT_TRUE(ovlogic::refresh_stock_row(article, 1));

  std::map<std::int32_t, int> shipping_runs;
  std::int32_t slip = 1000;
  int kept = 0, failed = 0;
  for (unsigned step = 1; step <= steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::vector<std::int32_t> open;
    for (std::int32_t n = 1; n <= orders; ++n)
      if (stored_status(n) != 9) open.push_back(n);
    if (open.empty()) break;
    const std::int32_t n = open[random() % open.size()];
    const std::int64_t status = stored_status(n);
    random_delivery(random, n);
    const ProcessArguments arguments{.order = n, .slip = ++slip, .date = day(2026, 3, 10),
                                     .collective = static_cast<std::uint8_t>(random() % 3)};
    bool done = false;
    if (random() % 3 == 0) {
      const std::string before = tables_text();
      auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
      use_store(failing);
      failing->fail_at(1 + static_cast<int>(random() % 30));
      const ProcessOutcome out = run(arguments);
      use_store(store_);
      // All or nothing: a failure the run reports left every table as it was; one it did not
      // notice (the reservation register's clean-up after the commit) left a whole run.
      if (!out.error.empty()) {
        ++failed;
        EXPECT_TRUE(failing->failed());
        EXPECT_EQ(tables_text(), before);
      } else {
        done = true;
      }
    }
    if (!done) {
      ASSERT_EQ(run(arguments).error, "");
    }
    ++kept;
    processed_.insert(n);
    {
      // The invoice the run used, from a delivered line of this slip.
      std::int32_t invoice = 0;
      REG.clear();
      REG.VERKOOPPAKBON = slip;
      Access::REGEL->set_from(REG.PakbonKey);
      while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPPAKBON.value() == slip)
        if (REG.VERKOOPFACTUUR.value() != 0) invoice = static_cast<std::int32_t>(REG.VERKOOPFACTUUR.value());
      if (status == 4 && invoice != 0) ++shipping_runs[invoice];
      if (invoice != 0 && with_advances_.count(n) != 0) deducted_.insert(n);
    }
    check_invariants(shipping_runs);
    if (HasFailure()) return;
  }
  std::printf("processing property: %d runs kept, %d failed as injected\n", kept, failed);
  EXPECT_GT(kept, 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RandomProcessing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
