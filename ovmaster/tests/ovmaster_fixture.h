#pragma once
// The master-data tests run in the program's own chain: the code tables' test world (user "JAN"
// with every right, the headless driver) with this library loaded and started as well.

#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovmaster/ovmaster.h"
#include "tests/program.h"

namespace ovmaster::testing {

using ovcodes::testing::strip;

class RelationTest : public ovcodes::testing::CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    Ovmaster::load();
    Ovmaster::INIT(&ovtest::program_errors(), &ovtest::program_settings());
  }
  void TearDown() override {
    driver_.reset();  // closes what is still open and waits for the procedures' threads
    Ovmaster::KILL();
    Ovmaster::unload();
    CodeTableTest::TearDown();
  }
};

}  // namespace ovmaster::testing
