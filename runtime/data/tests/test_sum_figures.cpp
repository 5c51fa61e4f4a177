// Sums of a figure worked out per row (the larger of two differences, on the rows a comparison
// picks), asked of the store in one question: exact as the decimals are stored, the same on
// both stores as the sum of the rows read one by one, and read through the key's index.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/driver_conformance.h"
#include "tests/pg_test_server.h"

namespace rt::data {
namespace sum_figures_test {

// Order lines drawing on a contract line: ordered, delivered before, going out now, the slip.
struct DRAWLINE : rt::Table<DRAWLINE> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "DRAWLINE";
    i.prefix = "DRL";
    i.file_name = [] { return std::string("DRAWLINE"); };
    return i;
  }
  rt::Long ID{this, "ID"};
  rt::UShort CONTRACT{this, "CONTRACT"};
  rt::Dec<9, 2> BESTELD{this, "BESTELD"};
  rt::Dec<9, 2> EERDER{this, "EERDER"};
  rt::Dec<9, 2> NU{this, "NU"};
  rt::Long PAKBON{this, "PAKBON"};
  rt::Str<10> CODE{this, "CODE"};
  rt::Key IdKey{this, "IdKey", {ID}, rt::key::PRIMARY};
  rt::Key ContractKey{this, "ContractKey", {CONTRACT}, rt::key::DUP | rt::key::NOCASE | rt::key::OPT};
};

enum Field { Id, Contract, Ordered, Before, Now, Slip, Code };

struct Line {
  int contract;
  std::int64_t ordered, before, now;  // cents
  int slip;
};

// Contract 1 with more called off than ordered, less, negative corrections and zeros; contract
// 2 beside it, and lines drawing on none.
const Line lines[] = {
    {1, 3000, 0, 3000, 5},   {1, 5000, 0, 2000, 0},   {1, 2500, 0, 0, 6},     {1, 4000, 1000, 3500, 0},
    {1, 1000, 1500, 0, 0},   {1, -750, 0, -250, 0},   {1, 0, 0, 0, 0},        {1, 0, 0, -1999, 7},
    {1, 123456, 99, 1, 0},   {2, 4000, 1000, 3500, 0}, {2, 700, 0, 700, 9},   {0, 9900, 0, 9900, 0},
};

// The two figures of a contract line's balance, as the program counted them row by row: on
// order the lines without a slip, by the larger of still ordered and going out now; delivered
// those on a slip.
void counted(int contract, std::int64_t& on_order, std::int64_t& delivered) {
  on_order = delivered = 0;
  for (const Line& l : lines) {
    if (l.contract != contract) continue;
    if (l.slip != 0)
      delivered += l.now;
    else
      on_order += std::max(l.ordered - l.before, l.now);
  }
}

std::vector<SumFigure> balance_figures() {
  return {{.first = {Ordered, Before}, .or_larger = {Now}, .when = {{.field = Slip, .value = std::int64_t{0}}}},
          {.first = {Now}, .when = {{.field = Slip, .op = Condition::Op::Ne, .value = std::int64_t{0}}}}};
}

struct SumFactory {
  std::string name;
  std::function<std::unique_ptr<Store>()> make;
};
void PrintTo(const SumFactory& f, std::ostream* os) { *os << f.name; }

class SumFigures : public ::testing::TestWithParam<SumFactory> {
protected:
  void SetUp() override {
    store_ = GetParam().make();
    if (!store_) GTEST_SKIP() << "no PostgreSQL test server";
    ASSERT_EQ(store_->connection().open(DRAWLINE::definition(), "DRAWLINE", true, table_), Status::Ok)
        << store_->connection().last_error();
    int id = 0;
    for (const Line& l : lines) {
      DRAWLINE r;
      r.ID = ++id;
      r.CONTRACT = static_cast<std::uint16_t>(l.contract);
      r.BESTELD.set_int(l.ordered);
      r.EERDER.set_int(l.before);
      r.NU.set_int(l.now);
      r.PAKBON = l.slip;
      RowId row = 0;
      ASSERT_EQ(table_->insert(r, row), Status::Ok) << store_->connection().last_error();
    }
  }

  static ReadSpec of_contract(int contract) {
    ReadSpec spec;
    spec.key = DRAWLINE::definition().find_key("ContractKey");
    spec.conditions = {{.field = Contract, .value = std::int64_t{contract}}};
    return spec;
  }

  std::unique_ptr<Store> store_;
  std::unique_ptr<TableStore> table_;
};

TEST_P(SumFigures, TheStoreSumsWhatTheRowsCountOneByOne) {
  const std::vector<SumFigure> figures = balance_figures();
  for (const int contract : {1, 2, 3}) {
    SCOPED_TRACE(contract);
    std::int64_t on_order = 0, delivered = 0;
    counted(contract, on_order, delivered);
    std::vector<std::int64_t> totals;
    // Twice: the second time from the statement kept.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(table_->sum_figures(of_contract(contract), figures, totals), Status::Ok)
          << store_->connection().last_error();
      EXPECT_EQ(totals, (std::vector<std::int64_t>{on_order, delivered}));
    }
  }
  // Contract 1 by hand: 50.00 + 35.00 + 0 - 2.50 + 0 + 1,233.57 on order; 30.00 + 0 - 19.99 delivered.
  std::vector<std::int64_t> totals;
  ASSERT_EQ(table_->sum_figures(of_contract(1), figures, totals), Status::Ok);
  EXPECT_EQ(totals, (std::vector<std::int64_t>{131607, 1001}));
  // A figure without a condition or a second difference: every row of the read by one field.
  ASSERT_EQ(table_->sum_figures(of_contract(2), std::vector<SumFigure>{{.first = {Now}}}, totals), Status::Ok);
  EXPECT_EQ(totals, (std::vector<std::int64_t>{4200}));
  // Rows counted beside a sum, in the same question: all of them, and those on a slip.
  const std::vector<SumFigure> counted_rows = {{.first = {Now}}, row_count(),
                                               row_count({{.field = Slip, .op = Condition::Op::Ne, .value = std::int64_t{0}}})};
  for (const auto& [contract, expected] : {std::pair{1, std::vector<std::int64_t>{6252, 9, 3}}, std::pair{2, std::vector<std::int64_t>{4200, 2, 1}},
                                           std::pair{3, std::vector<std::int64_t>{0, 0, 0}}}) {
    ASSERT_EQ(table_->sum_figures(of_contract(contract), counted_rows, totals), Status::Ok) << store_->connection().last_error();
    EXPECT_EQ(totals, expected) << contract;
  }
}

TEST_P(SumFigures, WhatNoFigureCanSayIsRefused) {
  const struct {
    const char* what;
    SumFigure figure;
  } cases[] = {
      {"a text", {.first = {Code}}},
      {"no field", {.first = {}}},
      {"rows and a field", {.first = {Now}, .rows = true}},
      {"a field past the table", {.first = {Now, 40}}},
      {"a text compared", {.first = {Now}, .when = {{.field = Code, .value = std::int64_t{1}}}}},
      {"a search", {.first = {Now}, .when = {{.field = Slip, .op = Condition::Op::Contains, .value = std::int64_t{1}}}}},
      {"a text value", {.first = {Now}, .when = {{.field = Slip, .value = std::string("1")}}}},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> totals;
    EXPECT_EQ(table_->sum_figures(of_contract(1), std::vector<SumFigure>{c.figure}, totals), Status::StoreError)
        << c.what;
    EXPECT_FALSE(store_->connection().last_error().empty()) << c.what;
  }
  std::vector<std::int64_t> totals;
  EXPECT_EQ(table_->sum_figures(of_contract(1), {}, totals), Status::StoreError);
}

// Sums per group of the leading fields, in one question: each group as the rows count it one by
// one, split by sign where asked, only groups that have rows, in the order of their values.
TEST_P(SumFigures, GroupedSumsCountWhatTheRowsOfEachGroupCount) {
  // Many groups beside the fixed lines: contracts 100 to 249, each with a few lines of either
  // sign (seeded, so a failure is seen again).
  std::map<std::vector<std::int64_t>, std::array<std::int64_t, 3>> expected;  // contract, slip
  for (const Line& l : lines) {
    // The key leaves out the lines of no contract (it is optional), as a read through it does.
    if (l.contract == 0) continue;
    auto& e = expected[{l.contract, l.slip}];
    e[0] += l.now;
    e[l.now > 0 ? 1 : 2] += l.now > 0 || l.now < 0 ? l.now : 0;
  }
  std::uint32_t seed = 20261226;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  int id = 1000;
  for (int contract = 100; contract < 250; ++contract)
    for (int n = static_cast<int>(next() % 4); n >= 0; --n) {
      DRAWLINE r;
      r.ID = ++id;
      r.CONTRACT = static_cast<std::uint16_t>(contract);
      const std::int64_t now = static_cast<std::int64_t>(next() % 200001) - 100000;
      const int slip = static_cast<int>(next() % 3);
      r.NU.set_int(now);
      r.PAKBON = slip;
      RowId row = 0;
      ASSERT_EQ(table_->insert(r, row), Status::Ok);
      auto& e = expected[{contract, slip}];
      e[0] += now;
      if (now > 0) e[1] += now;
      if (now < 0) e[2] += now;
    }
  const std::vector<SumFigure> figures = {{.first = {Now}}, positive_part(Now), negative_part(Now)};
  ReadSpec all;
  all.key = DRAWLINE::definition().find_key("ContractKey");
  std::vector<FigureGroup> groups;
  const int by[] = {Contract, Slip};
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(table_->sum_figures_grouped(all, by, figures, groups), Status::Ok) << store_->connection().last_error();
    std::map<std::vector<std::int64_t>, std::array<std::int64_t, 3>> got;
    std::vector<std::vector<std::int64_t>> order;
    for (const FigureGroup& g : groups) {
      ASSERT_EQ(g.totals.size(), 3u);
      got[g.values] = {g.totals[0], g.totals[1], g.totals[2]};
      order.push_back(g.values);
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  }
  // One contract, by slip: the range of the read holds; a contract without lines has no group.
  const int by_slip[] = {Slip};
  ASSERT_EQ(table_->sum_figures_grouped(of_contract(1), by_slip, figures, groups), Status::Ok);
  ASSERT_EQ(groups.size(), 4u);  // slips 0, 5, 6, 7
  EXPECT_EQ(groups[0].values, std::vector<std::int64_t>{0});
  EXPECT_EQ(groups[0].totals, (std::vector<std::int64_t>{2000 + 3500 + 0 - 250 + 0 + 1, 5501, -250}));
  EXPECT_EQ(groups[3].values, std::vector<std::int64_t>{7});
  EXPECT_EQ(groups[3].totals, (std::vector<std::int64_t>{-1999, 0, -1999}));
  ASSERT_EQ(table_->sum_figures_grouped(of_contract(3), by_slip, figures, groups), Status::Ok);
  EXPECT_TRUE(groups.empty());
  // A text is no group.
  const int by_code[] = {Code};
  EXPECT_EQ(table_->sum_figures_grouped(all, by_code, figures, groups), Status::StoreError);
}

// The embedded store's plan alone: the server plans a table this small by scanning it.
class SumFiguresEmbedded : public SumFigures {};

TEST_P(SumFiguresEmbedded, TheSumReadsThroughTheKeysIndex) {
  const std::string plan = sqlite_sum_figures_plan(*table_, of_contract(1), balance_figures());
  EXPECT_NE(plan.find("USING INDEX DRAWLINE$ContractKey (CONTRACT=?)"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("SCAN t0\n"), std::string::npos) << plan;
  // Summed as the index gives the rows, not handed over one by one from a read of its own.
  EXPECT_EQ(plan.find("CO-ROUTINE"), std::string::npos) << plan;
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, SumFigures,
    ::testing::Values(SumFactory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); }},
                      SumFactory{"postgres", []() -> std::unique_ptr<Store> { return pg_test::make_store(); }}),
    [](const ::testing::TestParamInfo<SumFactory>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(
    Drivers, SumFiguresEmbedded,
    ::testing::Values(SumFactory{"sqlite", [] { return std::make_unique<SqliteStore>(conformance::fresh_store_folder()); }}),
    [](const ::testing::TestParamInfo<SumFactory>& info) { return info.param.name; });

}  // namespace sum_figures_test
}  // namespace rt::data
