// The runtime's default settings file: in the user's configuration folder unless a program
// points it elsewhere, and a choice put through one reference read back through a later one.
#include "runtime/core/default_ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "runtime/core/platform.h"

namespace {

TEST(DefaultIni, KeepsAChoiceInTheFolderItIsPointedAtAndFallsBackToTheUsersFolder) {
  namespace fs = std::filesystem;
  const fs::path dir = rt::temp_dir() / ("ovrim-default-ini-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  rt::set_default_ini_folder(dir);
  EXPECT_EQ(rt::default_ini().path(), dir / "ovrim.ini");
  EXPECT_EQ(rt::default_ini().get("Periodiek", "FacturenPeriodiek", "5"), "5");
  ASSERT_TRUE(rt::default_ini().put("Periodiek", "FacturenPeriodiek", "6"));
  EXPECT_EQ(rt::default_ini().get("Periodiek", "FacturenPeriodiek", "5"), "6");
  EXPECT_TRUE(fs::exists(dir / "ovrim.ini"));

  rt::set_default_ini_folder({});
  EXPECT_EQ(rt::default_ini().path(), rt::user_config_dir() / "ovrim.ini");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
