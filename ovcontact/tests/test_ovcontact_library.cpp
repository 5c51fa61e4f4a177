// The library joins the program's chain: INIT and KILL once after each load, the objects it
// adopts and hands on.
#include "ovbase/dictionary/managers.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcontact/ovcontact.h"
#include "ovmaster/ovmaster.h"
#include "ovpick/ovpick.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/file_manager.h"
#include "tests/program.h"

namespace ovcontact::testing {
namespace {

using ovtest::program_errors;
using ovtest::program_settings;

// Loaded with the libraries it imports, none of them started: the test starts them.
class ContactLibraryTest : public ovcodes::testing::LibraryTest {
protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Ovtrade::load();
    Ovmaster::load();
    Ovcontact::load();
  }
  void TearDown() override {
    Ovcontact::unload();
    Ovmaster::unload();
    Ovtrade::unload();
    LibraryTest::TearDown();
  }
};

TEST_F(ContactLibraryTest, ASecondInitChangesNothingEvenWithOtherObjects) {
  // Objects a later INIT offers live as long as the test program: a library keeps the first.
  static rt::ErrorObject second_errors;
  static rt::SettingsStore second_settings("Tweede", folder_);

  Ovcontact::INIT(&program_errors(), &program_settings());
  EXPECT_EQ(Ovcontact::errors(), &program_errors());
  EXPECT_EQ(Ovcontact::settings(), &program_settings());
  // The imports got the same objects, and the activity table reports through them.
  EXPECT_EQ(Ovmaster::errors(), &program_errors());
  EXPECT_EQ(Ovpick::errors(), &program_errors());
  EXPECT_EQ(Ovbase::global_errors(), &program_errors());
  EXPECT_EQ(&Access::ACTIVITEIT->errors(), &program_errors());

  // Imports loaded afresh would adopt what a second chain gave them: there is none.
  Ovmaster::unload();
  Ovmaster::load();
  rt::ErrorObject* master_own = Ovmaster::errors();
  Ovcontact::INIT(&second_errors, &second_settings);
  EXPECT_EQ(Ovcontact::errors(), &program_errors());
  EXPECT_EQ(Ovcontact::settings(), &program_settings());
  EXPECT_EQ(Ovmaster::errors(), master_own);

  Ovcontact::KILL();
  Ovcontact::KILL();
  EXPECT_EQ(Ovcontact::errors(), &program_errors());
}

TEST_F(ContactLibraryTest, KillBeforeInitStopsTheImportsOnceAndLeavesThemStartable) {
  Ovcontact::KILL();
  // The imports were stopped by that KILL: a chain of their own starts them again.
  Ovcontact::INIT(&program_errors(), &program_settings());
  EXPECT_EQ(Ovcontact::errors(), &program_errors());
  EXPECT_EQ(Ovmaster::errors(), &program_errors());
  Ovcontact::KILL();
}

TEST_F(ContactLibraryTest, InitWithoutObjectsKeepsItsOwnStore) {
  Ovbase::INIT(&program_errors(), &program_settings());
  rt::SettingsStore* own_settings = Ovcontact::settings();
  Ovcontact::INIT(nullptr, nullptr);
  EXPECT_EQ(Ovcontact::settings(), own_settings);
  EXPECT_EQ(own_settings->name(), "Ovrim27");
  EXPECT_NE(Ovcontact::errors(), &program_errors());
}

}  // namespace
}  // namespace ovcontact::testing
