#pragma once
// What the sales statistics' tests share: the purchase reports' world (the administration's
// currency, the sheets kept, messages answered), on the embedded store or (parameter true) on
// the PostgreSQL test server.

#include <gtest/gtest.h>

#include "ovtrade/purchasing/tests/purchase_report_test.h"

namespace ovtrade::statistics::testing {

// On the embedded store.
class StatsWorld : public ovtrade::purchasing::testing::PurchaseReportTest {};

class StatsTest : public StatsWorld, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    StatsWorld::SetUp();
    if (GetParam()) (void)use_data_server();
  }
};

}  // namespace ovtrade::statistics::testing
