#pragma once
// The lookups' tests run in the program's own chain: the code tables' library loaded and
// started (which starts this one), user "JAN" with every right, the headless driver.

#include "ovcodes/tests/ovcodes_fixture.h"

namespace ovpick::testing {

using ovcodes::testing::strip;

class LookupTest : public ovcodes::testing::CodeTableTest {};

}  // namespace ovpick::testing
