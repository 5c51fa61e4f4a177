// The name a file is written under before it takes its own: beside the target, the target's
// name in front, another for every run so that two writers of one file never meet.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "runtime/core/platform.h"

namespace rt {
namespace {

TEST(TemporaryBeside, BesideTheTargetUnderItsNameAndAnotherEachTime) {
  const std::filesystem::path target = std::filesystem::path("export") / "ClieOp03.001";
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    const std::filesystem::path p = temporary_beside(target);
    EXPECT_EQ(p.parent_path(), target.parent_path());
    const std::string name = p.filename().string();
    ASSERT_EQ(name.size(), std::string("ClieOp03.001.12345678.tmp").size()) << name;
    EXPECT_TRUE(name.starts_with("ClieOp03.001.")) << name;
    EXPECT_TRUE(name.ends_with(".tmp")) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 200u);
}

}  // namespace
}  // namespace rt
