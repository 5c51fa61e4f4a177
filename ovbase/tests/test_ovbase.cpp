// The root library's life cycle: load, INIT, the managers of threads started later, unload.
#include "ovbase/ovbase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/thread.h"
#include "runtime/data/relation_manager.h"

namespace {

// How the calling thread's managers stand, table by table.
struct ManagerCensus {
  int access = 0, relate = 0;  // references set
  int paired = 0;              // relation manager wraps the file manager of its own table
  int reporting_to = 0;        // file managers reporting through the expected error object
  int untouched = 0;           // file managers neither set up nor open
};

ManagerCensus census(const rt::ErrorObject* expected) {
  ManagerCensus c;
#define OVBASE_COUNT(table, prefix)                                                      \
  c.access += Access::table != nullptr;                                                \
  c.relate += Relate::table != nullptr;                                                \
  if (Access::table && Relate::table) {                                                \
    c.paired += &Relate::table->file() == Access::table && Access::table->label() == #table; \
    c.reporting_to += &Access::table->errors() == expected;                            \
    c.untouched += !Access::table->initialized() && !Access::table->opened();          \
  }
  OVBASE_TABLES(OVBASE_COUNT)
#undef OVBASE_COUNT
  return c;
}

int trace_lines(const std::string& output) {
  std::istringstream in(output);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find("ovrim network trace") != std::string::npos;
  return n;
}

class OvbaseTest : public ::testing::Test {
protected:
  void TearDown() override {
    rt::join_all();
    Ovbase::unload();
  }

  static void load(std::vector<const char*> arguments = {}) {
    arguments.insert(arguments.begin(), "ovrim");
    Ovbase::load(static_cast<int>(arguments.size()), arguments.data());
  }
};

TEST_F(OvbaseTest, ThreadStartedAfterInitHasItsOwnManagersForItsWholeLife) {
  // Registered before the library's hooks, so that its end hook runs after theirs.
  static std::atomic<int> left_at_end{-1};
  const int probe = rt::add_thread_hooks({}, [] { left_at_end = census(nullptr).access + census(nullptr).relate; });

  load();
  rt::ErrorObject program_errors, other_errors;
  rt::SettingsStore other_settings("Ander");
  Ovbase::INIT(&program_errors, nullptr);
  Ovbase::INIT(&other_errors, &other_settings);  // a library's later INIT changes nothing
  Ovbase::KILL();
  Ovbase::INIT(&other_errors, &other_settings);

  ASSERT_EQ(Ovbase::global_errors(), &program_errors);
  ASSERT_NE(Ovbase::settings(), nullptr);
  EXPECT_EQ(Ovbase::settings()->name(), "Ovrim27");
  ManagerCensus first = census(&program_errors);
  EXPECT_EQ(first.access, 108);
  EXPECT_EQ(first.reporting_to, 108);

  ManagerCensus started;
  rt::FileManager* started_relatie = nullptr;
  rt::start("Probe", [&] {
    started = census(&program_errors);
    started_relatie = Access::RELATIE;
  });
  rt::join_all();
  rt::remove_thread_hooks(probe);

  EXPECT_EQ(started.access, 108);
  EXPECT_EQ(started.relate, 108);
  EXPECT_EQ(started.paired, 108);
  EXPECT_EQ(started.reporting_to, 108);
  EXPECT_EQ(started.untouched, 108);  // starting a thread opens nothing
  EXPECT_NE(started_relatie, Access::RELATIE);
  EXPECT_EQ(left_at_end, 0);
  EXPECT_EQ(census(nullptr).access, 108);  // the first thread's are still there
}

TEST_F(OvbaseTest, ManagersReportThroughTheOwnErrorObjectUntilInit) {
  load();
  rt::ErrorObject* own = Ovbase::global_errors();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(census(own).reporting_to, 108);

  Ovbase::INIT(nullptr, nullptr);  // nothing given: the own objects stay
  EXPECT_EQ(Ovbase::global_errors(), own);
  EXPECT_EQ(Ovbase::settings()->name(), "Ovrim27");

  // The program announcing the first thread to the runtime does not make it a second set.
  rt::FileManager* relatie = Access::RELATIE;
  ASSERT_TRUE(rt::main_thread_init());
  EXPECT_EQ(Access::RELATIE, relatie);
  rt::main_thread_exit();
  EXPECT_EQ(census(nullptr).relate, 0);
}

TEST_F(OvbaseTest, UnloadEndsTheFirstThreadsManagersAndTheReferences) {
  load();
  Ovbase::unload();
  EXPECT_EQ(census(nullptr).access, 0);
  EXPECT_EQ(census(nullptr).relate, 0);
  EXPECT_EQ(Ovbase::global_errors(), nullptr);
  EXPECT_EQ(Ovbase::settings(), nullptr);

  bool had_managers = true;
  rt::start("AfterUnload", [&] { had_managers = Access::RELATIE != nullptr; });
  rt::join_all();
  EXPECT_FALSE(had_managers);
}

TEST_F(OvbaseTest, NetworkTraceSwitchesWriteTraceLinesAtLoadAndUnload) {
  struct Case {
    const char* argument;
    int at_load, at_unload;
  };
  for (const Case& c : {Case{"/netall", 4, 3}, Case{"/netnolog", 4, 3}, Case{"/nettalklog", 4, 3},
                        Case{"/nettalklogerrors", 4, 3}, Case{"/NETERRORS", 4, 3}, Case{"/net", 0, 0},
                        Case{"netall", 0, 0}, Case{"/netall2", 0, 0}}) {
    SCOPED_TRACE(c.argument);
    testing::internal::CaptureStderr();
    load({"/admin=1", c.argument});
    const std::string at_load = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    Ovbase::unload();
    const std::string at_unload = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace_lines(at_load), c.at_load) << at_load;
    EXPECT_EQ(trace_lines(at_unload), c.at_unload) << at_unload;
  }
}

TEST_F(OvbaseTest, OwnerIsBlankAfterLoad) {
  IP::CONNECTSTRING = "server=oud";
  IPDRV::OWNER = "server=oud";
  load();
  EXPECT_EQ(IPDRV::OWNER.get(), "");
  EXPECT_EQ(IP::CONNECTSTRING.get(), "");
}

}  // namespace
