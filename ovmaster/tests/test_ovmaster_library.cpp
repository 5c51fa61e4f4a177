// The library joins the program's chain: INIT and KILL once after each load, the objects it
// adopts and hands on, and its export table.
#include <string_view>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "ovpick/ovpick.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/file_manager.h"

namespace ovmaster::testing {
namespace {

using ovtest::program_errors;
using ovtest::program_settings;

// Loaded with the libraries it imports, none of them started: the test starts them.
class MasterLibraryTest : public ovcodes::testing::LibraryTest {
protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Ovmaster::load();
  }
  void TearDown() override {
    Ovmaster::unload();
    LibraryTest::TearDown();
  }
};

TEST_F(MasterLibraryTest, ASecondInitOrKillChangesNothingAndStartsNoImportAgain) {
  // Objects a later INIT offers live as long as the test program: a library keeps the first.
  static rt::ErrorObject second_errors;
  static rt::SettingsStore second_settings("Tweede", folder_);

  Ovmaster::INIT(&program_errors(), &program_settings());
  EXPECT_EQ(Ovmaster::errors(), &program_errors());
  EXPECT_EQ(Ovmaster::settings(), &program_settings());
  // The imports got the same objects.
  EXPECT_EQ(Ovpick::errors(), &program_errors());
  EXPECT_EQ(Ovcodes::errors(), &program_errors());
  EXPECT_EQ(Ovbase::global_errors(), &program_errors());

  // Imports loaded afresh would adopt what a second chain gave them: there is none.
  Ovpick::unload();
  Ovpick::load();
  Ovcodes::unload();
  Ovcodes::load();
  rt::ErrorObject* pick_own = Ovpick::errors();
  rt::ErrorObject* codes_own = Ovcodes::errors();
  Ovmaster::INIT(&second_errors, &second_settings);
  EXPECT_EQ(Ovmaster::errors(), &program_errors());
  EXPECT_EQ(Ovmaster::settings(), &program_settings());
  EXPECT_EQ(Ovpick::errors(), pick_own);
  EXPECT_EQ(Ovcodes::errors(), codes_own);

  Ovmaster::KILL();
  Ovmaster::KILL();
  EXPECT_EQ(Ovmaster::errors(), &program_errors());
}

TEST_F(MasterLibraryTest, InitWithoutObjectsKeepsItsOwnBindsItsTablesToThemAndPassesTheNullsOn) {
  // The root library already started with the program's object (it binds every table at its
  // own start), so what the managers report through afterwards is what this INIT handed them.
  Ovbase::INIT(&program_errors(), &program_settings());
  rt::ErrorObject* own_errors = Ovmaster::errors();
  rt::SettingsStore* own_settings = Ovmaster::settings();
  ASSERT_NE(own_errors, nullptr);
  ASSERT_NE(own_errors, &program_errors());
  rt::ErrorObject* pick_own = Ovpick::errors();
  rt::ErrorObject* codes_own = Ovcodes::errors();

  Ovmaster::INIT(nullptr, nullptr);
  EXPECT_EQ(Ovmaster::errors(), own_errors);
  EXPECT_EQ(Ovmaster::settings(), own_settings);
  EXPECT_EQ(own_settings->name(), "Ovrim27");
  // Tables only this library's windows use report through its own object (the imports bind
  // theirs afterwards, each to what it has).
  for (rt::FileManager* m : {Access::MEMOSYSTEEM, Access::EXPORT}) EXPECT_EQ(&m->errors(), own_errors);
  EXPECT_EQ(Ovpick::errors(), pick_own);
  EXPECT_EQ(Ovcodes::errors(), codes_own);
  // The imports were started with nothing: a later INIT of their own adopts nothing either.
  Ovpick::INIT(&program_errors(), &program_settings());
  EXPECT_EQ(Ovpick::errors(), pick_own);
}

TEST_F(MasterLibraryTest, KillWithoutInitLeavesTheLibraryAndItsImportsStartable) {
  Ovmaster::KILL();
  Ovmaster::INIT(&program_errors(), &program_settings());
  EXPECT_EQ(Ovmaster::errors(), &program_errors());
  EXPECT_EQ(Ovpick::errors(), &program_errors());
  EXPECT_EQ(Ovcodes::errors(), &program_errors());
  Ovmaster::KILL();
}

}  // namespace
}  // namespace ovmaster::testing
