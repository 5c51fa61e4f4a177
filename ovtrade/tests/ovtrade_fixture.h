#pragma once
// The trade library's tests run in the program's own chain: the code tables' test world (user
// "JAN" with every right, the headless driver) with this library loaded and started as well.

#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/decimal.h"
#include "tests/program.h"

namespace ovtrade::testing {

// A decimal written as the tests read it; a text that is no number is the test's own fault.
inline rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

using ovcodes::testing::strip;

class TradeTest : public ovcodes::testing::CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    Ovtrade::load();
    Ovtrade::INIT(&ovtest::program_errors(), &ovtest::program_settings());
  }
  void TearDown() override {
    driver_.reset();  // closes what is still open and waits for the procedures' threads
    Ovtrade::KILL();
    Ovtrade::unload();
    CodeTableTest::TearDown();
  }
};

// The same on the embedded store, or (parameter true) on the PostgreSQL test server.
class OnEitherStore : public TradeTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (GetParam() && !use_data_server()) return;
  }
};

}  // namespace ovtrade::testing
