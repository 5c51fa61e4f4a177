#include <gtest/gtest.h>

#include "runtime/data/definition_age.h"

namespace rt::data {
namespace {

// The stored definition against the opener's: the version decides, then the sort form; a
// table stored before versions were kept is older than any versioned definition.
TEST(DefinitionAge, VersionThenSortFormDecide) {
  const struct {
    const char* stored;
    const char* wanted;
    DefinitionAge age;
  } cases[] = {
      {"v2 dutch-1 A:1", "v2 dutch-1 A:1", DefinitionAge::Same},
      {"v1 dutch-1 A:1", "v2 dutch-1 A:1 B:3", DefinitionAge::Older},
      {"v3 dutch-1 A:1", "v2 dutch-1 A:1 B:3", DefinitionAge::Newer},
      {"v10 dutch-1 A:1", "v9 dutch-1 A:1", DefinitionAge::Newer},  // numbers, not texts
      {"v2 dutch-1 A:1", "v2 dutch-1 A:1 key K:2 +A:1", DefinitionAge::Other},
      {"dutch-1 A:1", "v1 dutch-1 A:1", DefinitionAge::Older},  // kept before versions
      {"v1 dutch-1 A:1", "v1 dutch-2 A:1", DefinitionAge::Older},
      {"v1 dutch-2 A:1", "v1 dutch-1 A:1", DefinitionAge::Newer},
      {"v1 dutch-2 A:1", "v2 dutch-1 A:1", DefinitionAge::Newer},  // its sort form is unknown here
      {"", "v1 dutch-1 A:1", DefinitionAge::Older},
      // The same keys in another order are the same table (indexes go by their names); a
      // key's own parts, its condition or the word index in another order are not.
      {"v1 dutch-2 A:1 B:2 key K:7 +A:1 key S:3 +B:2 -A:1 key T:3 +B:2 words:B",
       "v1 dutch-2 A:1 B:2 key T:3 +B:2 key K:7 +A:1 key S:3 +B:2 -A:1 words:B", DefinitionAge::Same},
      {"v1 dutch-2 A:1 B:2 key S:3 +B:2 -A:1", "v1 dutch-2 A:1 B:2 key S:3 -A:1 +B:2", DefinitionAge::Other},
      {"v1 dutch-2 A:1 B:2 key K:7 +A:1 key S:3 +B:2", "v1 dutch-2 A:1 B:2 key K:7 +A:1 key S:7 +B:2",
       DefinitionAge::Other},
      {"v1 dutch-2 A:1 B:2 key K:7 +A:1", "v1 dutch-2 B:2 A:1 key K:7 +A:1", DefinitionAge::Other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stored_age(c.stored, c.wanted), c.age) << c.stored << " / " << c.wanted;
  EXPECT_EQ(sort_form_of("v4 dutch-2 A:1"), "dutch-2");
  EXPECT_EQ(sort_form_of("dutch-1 A:1"), "dutch-1");
}

}  // namespace
}  // namespace rt::data
