// The library's life cycle: INIT and KILL once after each load, and the views a thread leaves
// open.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_view.h"
#include "runtime/data/view.h"

namespace ovcodes::testing {
namespace {

using LibraryFrameTest = LibraryTest;

TEST_F(LibraryFrameTest, OnlyTheFirstInitsObjectsAreUsedAndKillLeavesThem) {
  // The libraries that start once per process keep the first objects they are given, so these
  // live as long as the test program.
  rt::ErrorObject& first_errors = program_errors();
  rt::SettingsStore& first_settings = program_settings();
  static rt::ErrorObject second_errors;
  static rt::SettingsStore second_settings("Tweede", folder_);

  Ovcodes::INIT(&first_errors, &first_settings);
  Ovcodes::INIT(&second_errors, &second_settings);
  EXPECT_EQ(Ovcodes::errors(), &first_errors);
  EXPECT_EQ(Ovcodes::settings(), &first_settings);
  EXPECT_EQ(Ovbase::global_errors(), &first_errors);
  // The first and the last of the library's tables, and one it does not use.
  EXPECT_EQ(&Access::BASIS->errors(), &first_errors);
  EXPECT_EQ(&Access::SUBCATEGORIE3->errors(), &first_errors);
  EXPECT_EQ(&Access::LAND->errors(), &first_errors);

  Ovcodes::KILL();
  Ovcodes::KILL();
  EXPECT_EQ(Ovcodes::errors(), &first_errors);
  EXPECT_EQ(Ovcodes::settings(), &first_settings);
}

TEST_F(LibraryFrameTest, InitWithoutObjectsKeepsTheLibrarysOwnAndStillStartsTheRootLibrary) {
  rt::ErrorObject* own_errors = Ovcodes::errors();
  rt::SettingsStore* own_settings = Ovcodes::settings();
  ASSERT_NE(own_errors, nullptr);
  ASSERT_NE(own_settings, nullptr);
  rt::ErrorObject* root_errors = Ovbase::global_errors();

  Ovcodes::INIT(nullptr, nullptr);
  EXPECT_EQ(Ovcodes::errors(), own_errors);
  EXPECT_EQ(Ovcodes::settings(), own_settings);
  EXPECT_EQ(own_settings->name(), "Ovrim27");
  // The root library was started with nothing given: its own objects stay, and a later INIT
  // of its own adopts nothing either.
  EXPECT_EQ(Ovbase::global_errors(), root_errors);
  Ovbase::INIT(&program_errors(), nullptr);
  EXPECT_EQ(Ovbase::global_errors(), root_errors);

  // After the next load the library starts afresh.
  Ovcodes::unload();
  Ovcodes::load();
  Ovcodes::INIT(&program_errors(), nullptr);
  EXPECT_EQ(Ovcodes::errors(), &program_errors());
}

TEST_F(LibraryFrameTest, AViewAThreadLeavesOpenIsClosedBeforeTheThreadsManagersGo) {
  // The end steps run in reverse order of registration: this probe, registered after the root
  // library and before this library, runs between the two, while the managers still exist.
  static std::atomic<int> open_at_end{-1};
  static std::atomic<int> noted_at_end{-1};
  Ovcodes::unload();
  const int probe = rt::add_thread_hooks({}, [] {
    open_at_end = Access::LAND != nullptr ? Access::LAND->open_count() : -2;
    noted_at_end = rt::open_thread_views();
  });
  Ovcodes::load();

  rt::start("Bewaard", [] {
    // A view kept for the thread's life, as a procedure may keep one between its calls.
    thread_local rt::View view(*Access::LAND);
    thread_local std::optional<rt::OpenView> open;
    open.emplace(view);
    EXPECT_EQ(open->status(), rt::data::Status::Ok);
    EXPECT_EQ(rt::open_thread_views(), 1);
  });
  rt::join_all();
  rt::remove_thread_hooks(probe);

  EXPECT_EQ(open_at_end, 0);
  EXPECT_EQ(noted_at_end, 0);
}

}  // namespace
}  // namespace ovcodes::testing
