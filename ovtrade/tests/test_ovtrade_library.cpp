// The library joins the program's chain: INIT and KILL once after each load, the objects it
// adopts and hands on, and the tables it binds.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ovbase/dictionary/managers.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovpick/ovpick.h"
#include "ovprint/ovprint.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/file_manager.h"

namespace ovtrade::testing {
namespace {

using ovtest::program_errors;
using ovtest::program_settings;

// Loaded with the libraries it imports, none of them started: the test starts them.
class TradeLibraryTest : public ovcodes::testing::LibraryTest {
protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Ovprint::load();
    Ovtrade::load();
  }
  void TearDown() override {
    Ovtrade::unload();
    Ovprint::unload();
    LibraryTest::TearDown();
  }
};

TEST_F(TradeLibraryTest, ASecondInitOrKillChangesNothingAndStartsNoImportAgain) {
  // Objects a later INIT offers live as long as the test program: a library keeps the first.
  static rt::ErrorObject second_errors;
  static rt::SettingsStore second_settings("Tweede", folder_);

  Ovtrade::INIT(&program_errors(), &program_settings());
  EXPECT_EQ(Ovtrade::errors(), &program_errors());
  EXPECT_EQ(Ovtrade::settings(), &program_settings());
  EXPECT_EQ(Ovpick::errors(), &program_errors());
  EXPECT_EQ(Ovcodes::errors(), &program_errors());
  EXPECT_EQ(Ovprint::errors(), &program_errors());
  EXPECT_EQ(Ovbase::global_errors(), &program_errors());
  const std::size_t exported = Ovtrade::exports().size();

  // Imports loaded afresh would adopt what a second chain gave them: there is none.
  Ovpick::unload();
  Ovpick::load();
  Ovprint::unload();
  Ovprint::load();
  rt::ErrorObject* pick_own = Ovpick::errors();
  rt::ErrorObject* print_own = Ovprint::errors();
  Ovtrade::INIT(&second_errors, &second_settings);
  EXPECT_EQ(Ovtrade::errors(), &program_errors());
  EXPECT_EQ(Ovtrade::settings(), &program_settings());
  EXPECT_EQ(Ovpick::errors(), pick_own);
  EXPECT_EQ(Ovprint::errors(), print_own);
  EXPECT_EQ(Ovtrade::exports().size(), exported);

  Ovtrade::KILL();
  Ovtrade::KILL();
  EXPECT_EQ(Ovtrade::errors(), &program_errors());
  EXPECT_NE(Ovtrade::find_export("PROCESSVERKOOPORDER"), nullptr);
}

TEST_F(TradeLibraryTest, InitWithoutObjectsKeepsItsOwnBindsItsTablesToThemAndPassesTheNullsOn) {
  // The root library already started with the program's object (it binds every table at its
  // own start), so what a manager reports through afterwards is what a later INIT handed it.
  Ovbase::INIT(&program_errors(), &program_settings());
  rt::ErrorObject* own_errors = Ovtrade::errors();
  rt::SettingsStore* own_settings = Ovtrade::settings();
  ASSERT_NE(own_errors, nullptr);
  ASSERT_NE(own_errors, &program_errors());
  rt::ErrorObject* print_own = Ovprint::errors();
  rt::ErrorObject* pick_own = Ovpick::errors();

  Ovtrade::INIT(nullptr, nullptr);
  EXPECT_EQ(Ovtrade::errors(), own_errors);
  EXPECT_EQ(Ovtrade::settings(), own_settings);
  EXPECT_EQ(own_settings->name(), "Ovrim27");
  // Every table it names is one of the dictionary's; the one no import binds afterwards reports
  // through the library's own object.
  for (std::string_view table : Ovtrade::tables())
    EXPECT_NE(rt::find_file_manager(table), nullptr) << table;
  EXPECT_EQ(&Access::KRINGLOOPWIJZERLEVERINGSBERICHT->errors(), own_errors);
  EXPECT_EQ(Ovprint::errors(), print_own);
  EXPECT_EQ(Ovpick::errors(), pick_own);
}

TEST_F(TradeLibraryTest, AnErrorObjectWithoutSettingsKeepsTheOwnSettings) {
  rt::SettingsStore* own_settings = Ovtrade::settings();
  Ovtrade::INIT(&program_errors(), nullptr);
  EXPECT_EQ(Ovtrade::errors(), &program_errors());
  EXPECT_EQ(Ovtrade::settings(), own_settings);
  EXPECT_EQ(&Access::KRINGLOOPWIJZERLEVERINGSBERICHT->errors(), &program_errors());
}

TEST_F(TradeLibraryTest, KillBeforeInitLeavesTheLibraryStartable) {
  Ovtrade::KILL();
  Ovtrade::INIT(&program_errors(), &program_settings());
  EXPECT_EQ(Ovtrade::errors(), &program_errors());
  EXPECT_EQ(Ovprint::errors(), &program_errors());
  Ovtrade::KILL();
}

}  // namespace
}  // namespace ovtrade::testing
