// The library's life cycle and its export table.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/library_life.h"
#include "ovbase/ovbase.h"
#include "ovpick/ovpick.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/file_manager.h"

namespace ovpick::testing {
namespace {

using ovcodes::testing::program_errors;
using ovcodes::testing::program_settings;

// The code tables' start starts the lookups with the same objects.
TEST_F(LookupTest, StartedWithTheProgramsObjects) {
  EXPECT_EQ(Ovpick::errors(), &program_errors());
  EXPECT_EQ(Ovpick::settings(), &program_settings());
}

// Loaded, not started: the test starts the library itself.
class PickLibraryTest : public ovcodes::testing::LibraryTest {};

TEST_F(PickLibraryTest, OnlyTheFirstInitAndKillAfterALoadCount) {
  // Objects a later INIT offers live as long as the test program: a library keeps the first.
  static rt::ErrorObject second_errors;
  static rt::SettingsStore second_settings("Tweede", folder_);

  Ovpick::INIT(&program_errors(), &program_settings());
  Ovpick::INIT(&second_errors, &second_settings);
  EXPECT_EQ(Ovpick::errors(), &program_errors());
  EXPECT_EQ(Ovpick::settings(), &program_settings());
  EXPECT_EQ(Ovbase::global_errors(), &program_errors());
  EXPECT_EQ(&Access::REPARATIE->errors(), &program_errors());
  EXPECT_EQ(&Access::SUBCATEGORIE3->errors(), &program_errors());

  Ovpick::KILL();
  Ovpick::KILL();
  EXPECT_EQ(Ovpick::errors(), &program_errors());

  // The next load starts afresh with its own objects.
  Ovpick::unload();
  Ovpick::load();
  EXPECT_NE(Ovpick::errors(), &program_errors());
  Ovpick::INIT(&second_errors, nullptr);
  EXPECT_EQ(Ovpick::errors(), &second_errors);
  EXPECT_NE(Ovpick::settings(), &second_settings);
}

TEST_F(PickLibraryTest, InitWithoutObjectsKeepsItsOwnAndBindsItsTablesToThem) {
  // The root library already started with the program's object, so what the managers of the
  // lookups' tables report through afterwards is what this INIT handed them.
  Ovbase::INIT(&program_errors(), &program_settings());
  rt::ErrorObject* own_errors = Ovpick::errors();
  rt::SettingsStore* own_settings = Ovpick::settings();
  ASSERT_NE(own_errors, &program_errors());
  ASSERT_NE(own_settings, &program_settings());

  Ovpick::INIT(nullptr, nullptr);
  EXPECT_EQ(Ovpick::errors(), own_errors);
  EXPECT_EQ(Ovpick::settings(), own_settings);
  EXPECT_EQ(own_settings->name(), "Ovrim27");
  for (rt::FileManager* m : {Access::REPARATIE, Access::RELATIE, Access::PERSOON, Access::SUBCATEGORIE3})
    EXPECT_EQ(&m->errors(), own_errors);
  // A table none of its windows uses keeps what the root library gave it.
  EXPECT_EQ(&Access::BASIS->errors(), &program_errors());
}

TEST_F(PickLibraryTest, KillWithoutInitLeavesTheLibraryStartable) {
  Ovpick::KILL();
  Ovpick::INIT(&program_errors(), &program_settings());
  EXPECT_EQ(Ovpick::errors(), &program_errors());
  Ovpick::KILL();
}

// Numbers as the exported-name callers pass them.
TEST(ExportArguments, NumbersComeAsText) {
  const struct {
    std::string_view text;
    int as_byte;
    std::int32_t as_long;
  } cases[] = {
      {"", 0, 0},           {"12", 12, 12},         {" 7 ", 7, 7},    {"255", 255, 255},
      {"256", 0, 256},      {"-3", 0, -3},          {"1a", 0, 0},     {"2147483647", 0, 2147483647},
      {"2147483648", 0, 0}, {"-2147483648", 0, -2147483647 - 1},  {"3-", 0, 0}, {"--1", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ovbase::byte_argument(c.text), c.as_byte) << c.text;
    EXPECT_EQ(ovbase::long_argument(c.text), c.as_long) << c.text;
  }
}

}  // namespace
}  // namespace ovpick::testing
