// The information window through the headless driver.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/shell_open.h"
#include "runtime/ui/driver.h"

namespace ovadmin::testing {
namespace {

using rt::ui::testing::Driver;

class Opened final : public ShellOpener {
public:
  void open(const std::string& target) override { targets.push_back(target); }
  std::vector<std::string> targets;
};

TEST(AppInfo, ShowsTheVersionOpensTheWebsiteAndClosesWhenItLosesTheFocus) {
  auto opened = std::make_shared<Opened>();
  auto previous = set_shell_opener(opened);
  Driver driver;
  auto run = driver.start("AppInfo", [] { APPINFO(); });
  auto w = run.screen();
  EXPECT_EQ(w.caption(), "Ovrim 2,73c build 2675");
  w.press("?Website");
  EXPECT_EQ(opened->targets.size(), 1u);
  EXPECT_TRUE(w.open());

  w.ref().post({.kind = rt::ui::EventKind::LoseFocus});  // the user clicks elsewhere
  run.result();
  EXPECT_FALSE(w.open());
  set_shell_opener(previous);
}

}  // namespace
}  // namespace ovadmin::testing
