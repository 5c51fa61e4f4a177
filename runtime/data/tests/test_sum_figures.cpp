// Sums of a figure worked out per row (the larger of two differences, on the rows a comparison
// picks), asked of the store in one question: exact as the decimals are stored, the same on
// both stores as the sum of the rows read one by one, and read through the key's index.

#include <gtest/gtest.h>

#include <algorithm>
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
}

TEST_P(SumFigures, WhatNoFigureCanSayIsRefused) {
  const struct {
    const char* what;
    SumFigure figure;
  } cases[] = {
      {"a text", {.first = {Code}}},
      {"no field", {.first = {}}},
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
