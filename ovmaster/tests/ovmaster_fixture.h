#pragma once
// The master-data tests run in the program's own chain: the code tables' test world (user "JAN"
// with every right, the headless driver) with this library loaded and started as well.

#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovmaster/ovmaster.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "tests/program.h"

namespace ovmaster::testing {

using ovcodes::testing::strip;

class RelationTest : public ovcodes::testing::CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    // The administration's folder (where the relations' document folders go) is the test's own.
    GLO::ADMINMAP = folder_.string();
    const std::string kept = GLO::ADMINMAP.get();
    ASSERT_EQ(std::string(rt::rtrim(kept)), folder_.string()) << "the test folder's path is too long";
    Ovtrade::load();
    Ovmaster::load();
    Ovmaster::INIT(&ovtest::program_errors(), &ovtest::program_settings());
  }
  void TearDown() override {
    driver_.reset();  // closes what is still open and waits for the procedures' threads
    Ovmaster::KILL();
    Ovmaster::unload();
    Ovtrade::unload();
    GLO::ADMINMAP = "";
    CodeTableTest::TearDown();
  }
};

}  // namespace ovmaster::testing
