// What entering a sales order line costs: the round trip of one line on orders of 30 and of 999
// lines, as the order form's grid and the line form make it without the windows: the line read
// into the buffers with its order, the line rules started and its ordered quantity changed
// through them, OK's stock check and call-off rule, the line written with its claims and its
// follow-up and component lines in one transaction, then the order's lines read again and their
// total summed, as the grid's refill does. It prints ms a line and the ratio to the same done
// with hand-written statements (the line fetched by its key and updated, the order's lines read
// in one view and summed: no rules, no claims). Aim: under 50 ms a line at 30 lines, under 150
// ms at 999. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_order_entry
//   build/ovtrade/bench_order_entry
//   source tools/pg.sh && pg_start && build/ovtrade/bench_order_entry   # also PostgreSQL
//
// OVRIM_BENCH_SMALL runs 5 lines of each order once, as CI does.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ovlogic/stock.h"
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/orders/order_line_form.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_timing.h"

namespace ovtrade::orders::testing {
namespace {

using rt::Decimal;
using rt::ui::Request;

constexpr int articles = 200;

std::string article_code(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "ART%04d", i);
  return code;
}

class OrderEntryBenchmark : public Processing {
protected:
  // Order `number` of `lines` stock lines, as the line form leaves them; not measured.
  void seed_order(std::int32_t number, int lines) {
    rt::Transaction t({Access::VERKOOPORDER, Access::REGEL}, std::chrono::seconds(300));
    VKO.clear();
    VKO.NUMMER = number;
    VKO.RELATIE = customer;
    VKO.VALUTA = "EUR";
    VKO.BETALINGSCONDITIE = 1;
    VKO.STATUS = 4;
    rt::data::RowId id = 0;
    ASSERT_EQ(Access::VERKOOPORDER->table_store()->insert(VKO, id), Status::Ok);
    for (int l = 1; l <= lines; ++l) {
      REG.clear();
      REG.VERKOOPORDER = number;
      REG.VERKOOPORDERREGEL = l;
      REG.ARTIKEL = article_code(l % articles);
      REG.MAGAZIJN = 1;
      REG.BESTELD = 2;
      REG.GELEVERD = 2;
      REG.PRIJS = 4;
      REG.BEDRAG = 8;
      REG.BTWCODE = 2;
      ASSERT_EQ(Access::REGEL->table_store()->insert(REG, id), Status::Ok);
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }

  // The order's lines read again and their amounts summed, as the grid refills its totals.
  static Decimal total(std::int32_t number) {
    rt::View view(*Access::REGEL);
    view.order(&REG.OrderKey);
    REG.clear();
    REG.VERKOOPORDER = number;
    view.range(1);
    Decimal sum(0);
    if (view.open() == Status::Ok && view.first(1000) == Status::Ok)
      for (int i = 0; i < view.size(); ++i) sum += static_cast<const REGEL&>(view.row(i)).BEDRAG.value();
    view.close();
    return sum;
  }

  static void fetch(std::int32_t number, int line) {
    VKO.clear();
    VKO.NUMMER = number;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), Status::Ok);
    REG.clear();
    REG.VERKOOPORDER = number;
    REG.VERKOOPORDERREGEL = line;
    ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
  }

  // One line through the form's work: its ordered quantity becomes `ordered`.
  static void round_trip(std::int32_t number, int line, int ordered) {
    fetch(number, line);
    const LineOpening opening = line_opening();
    ovlogic::Outcome<LineRules> rules = LineRules::start([](const rt::Message&) { return false; });
    ASSERT_TRUE(rules) << rules.message;
    LineRules& r = *rules.value;
    r.accept_line();
    REG.BESTELD = ordered;
    r.ordered_changed();
    lower_delivery_to_stock(opening);
    apply_call_off([](const rt::Message&) {});
    rt::Transaction tx({Access::REGEL});
    ASSERT_EQ(tx.status(), Status::Ok);
    ASSERT_EQ(Access::REGEL->try_update(), Status::Ok);
    ASSERT_TRUE(line_saved(Request::Change, opening));
    ASSERT_EQ(tx.commit(), Status::Ok);
    ASSERT_FALSE(total(number).is_zero());
  }

  // The same line by hand: fetched by its key, updated, the lines summed.
  static void by_hand(std::int32_t number, int line, int ordered) {
    REG.clear();
    REG.VERKOOPORDER = number;
    REG.VERKOOPORDERREGEL = line;
    ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
    REG.BESTELD = ordered;
    REG.GELEVERD = ordered;
    REG.BEDRAG = REG.PRIJS.value() * Decimal(ordered);
    rt::Transaction tx({Access::REGEL});
    ASSERT_EQ(Access::REGEL->table_store()->update(Access::REGEL->position().row, REG, nullptr), Status::Ok);
    ASSERT_EQ(tx.commit(), Status::Ok);
    ASSERT_FALSE(total(number).is_zero());
  }
};

TEST_P(OrderEntryBenchmark, ALineRoundTrip) {
  if (IsSkipped()) return;
  const char* store = GetParam() ? "postgres" : "sqlite";
  for (int a = 0; a < articles; ++a) article(article_code(a).c_str(), true, "2.50", 0);
  {
    rt::Transaction t({Access::REGEL}, std::chrono::seconds(300));
    for (int a = 0; a < articles; ++a) {
      REG.clear();
      REG.ARTIKEL = article_code(a);
      REG.MAGAZIJN = 1;
      REG.GELEVERD = 100000;
      REG.MAGAZIJNDATUM = day(2026, 1, 2);
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }
  const int sizes[] = {30, 999};
  std::int32_t number = 0;
  for (const int size : sizes) {
    seed_order(++number, size);
    seed_order(++number, size);
  }
  for (int a = 0; a < articles; ++a) ASSERT_TRUE(ovlogic::refresh_stock_row(article_code(a), 1));
  const int changed = ovtest::bench_size(30, 5);
  number = 0;
  for (const int size : sizes) {
    const std::int32_t form_order = ++number, hand_order = ++number;
    // Lines spread over the order, each run giving them another quantity than the run before.
    int run = 0;
    const auto lines = [size, changed, &run](const std::function<void(int line, int ordered)>& each) {
      ++run;
      for (int i = 0; i < changed; ++i) each(1 + (i * size) / changed, 3 + run % 2);
    };
    const double form_ms = ovtest::best_of(3, [&] { lines([&](int l, int q) { round_trip(form_order, l, q); }); });
    const double hand_ms = ovtest::best_of(3, [&] { lines([&](int l, int q) { by_hand(hand_order, l, q); }); });
    std::printf("%s: order of %d lines: %.2f ms a line through the form's work, %.2f ms by hand: %.1f times\n", store,
                size, form_ms / changed, hand_ms / changed, form_ms / hand_ms);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderEntryBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
