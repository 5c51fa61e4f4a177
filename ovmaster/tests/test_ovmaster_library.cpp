// The library joins the program's chain.
#include "ovmaster/tests/ovmaster_fixture.h"

namespace ovmaster::testing {
namespace {

TEST_F(RelationTest, ExportsTheRelationWindowsByName) {
  EXPECT_NE(Ovmaster::find_export("browserelatie"), nullptr);
  EXPECT_EQ(Ovmaster::find_export("BROWSENIETS"), nullptr);
}

}  // namespace
}  // namespace ovmaster::testing
