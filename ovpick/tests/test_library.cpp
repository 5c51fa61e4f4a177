#include <gtest/gtest.h>

#include "ovpick/ovpick.h"
#include "ovpick/tests/ovpick_fixture.h"

namespace ovpick::testing {
namespace {

// The code tables' start starts the lookups with the same objects.
TEST_F(LookupTest, StartedWithTheProgramsObjects) {
  EXPECT_EQ(Ovpick::errors(), &ovcodes::testing::program_errors());
  EXPECT_EQ(Ovpick::settings(), &ovcodes::testing::program_settings());
}

}  // namespace
}  // namespace ovpick::testing
