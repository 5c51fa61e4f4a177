// The program's start-up and shut-down order, with recording stand-ins for the libraries.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ovrim/program.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "tests/temp_folder.h"

namespace ovrim {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One log for the stand-ins, which must be plain functions: the entries are function pointers.
struct Log {
  std::vector<std::string> calls;
  std::vector<std::string> came_up;  // libraries in the order their INIT first acted
  std::set<std::string> initialised, killed;
  rt::ErrorObject* errors = nullptr;
  rt::SettingsStore* settings = nullptr;
  bool objects_passed_on = true;
};
Log g_log;

// What each library's INIT calls after setting itself up (its imports, in its own order).
const std::map<std::string, std::vector<std::string>>& imports() {
  static const std::map<std::string, std::vector<std::string>> chains = {
      {"Ovbase", {}},
      {"Ovlogic", {"Ovbase"}},
      {"Ovpick", {"Ovbase", "Ovlogic"}},
      {"Ovcodes", {"Ovbase", "Ovlogic", "Ovpick"}},
      {"Ovprint", {"Ovbase", "Ovlogic"}},
      {"Ovdossier", {"Ovbase", "Ovlogic"}},
      {"Ovadmin", {"Ovbase", "Ovpick", "Ovlogic", "Ovcodes", "Ovprint"}},
      {"Ovtrade", {"Ovbase", "Ovlogic", "Ovcodes", "Ovpick", "Ovprint", "Ovadmin", "Ovdossier"}},
      {"Ovmaster", {"Ovlogic", "Ovpick", "Ovbase", "Ovcodes", "Ovtrade"}},
      {"Ovledger", {"Ovlogic", "Ovprint", "Ovpick", "Ovbase", "Ovcodes", "Ovtrade", "Ovdossier"}},
      {"Ovrepair", {"Ovlogic", "Ovprint", "Ovpick", "Ovbase", "Ovcodes", "Ovtrade", "Ovdossier"}},
      {"Ovshop", {"Ovbase", "Ovlogic", "Ovpick", "Ovcodes", "Ovadmin"}},
      {"Ovcontact", {"Ovlogic", "Ovmaster", "Ovpick", "Ovbase", "Ovcodes", "Ovtrade"}},
      {"Ovmineral", {"Ovbase", "Ovlogic", "Ovpick", "Ovprint"}},
      {"Ovfreight", {"Ovbase"}},
  };
  return chains;
}

// A library's INIT as the libraries behave: acts once, adopts the objects, then brings up
// its imports with the same two objects.
void chained_init(const std::string& name, rt::ErrorObject* errors, rt::SettingsStore* settings) {
  if (errors != g_log.errors || settings != g_log.settings) g_log.objects_passed_on = false;
  if (!g_log.initialised.insert(name).second) return;
  g_log.came_up.push_back(name);
  for (const std::string& import : imports().at(name)) chained_init(import, errors, settings);
}

template <int N>
struct Library;

// Stand-ins for the thirteen entries the program calls, each recording its call.
#define OVRIM_STAND_IN(N, NAME)                                                \
  template <>                                                                  \
  struct Library<N> {                                                          \
    static void init(rt::ErrorObject* e, rt::SettingsStore* s) {               \
      g_log.calls.push_back(std::string(NAME) + ":INIT");                      \
      chained_init(NAME, e, s);                                                \
    }                                                                          \
    static void kill() { g_log.calls.push_back(std::string(NAME) + ":KILL"); } \
  };
OVRIM_STAND_IN(0, "Ovbase")
OVRIM_STAND_IN(1, "Ovmaster")
OVRIM_STAND_IN(2, "Ovadmin")
OVRIM_STAND_IN(3, "Ovlogic")
OVRIM_STAND_IN(4, "Ovledger")
OVRIM_STAND_IN(5, "Ovrepair")
OVRIM_STAND_IN(6, "Ovshop")
OVRIM_STAND_IN(7, "Ovcontact")
OVRIM_STAND_IN(8, "Ovcodes")
OVRIM_STAND_IN(9, "Ovtrade")
OVRIM_STAND_IN(10, "Ovmineral")
OVRIM_STAND_IN(11, "Ovdossier")
OVRIM_STAND_IN(12, "Ovfreight")
#undef OVRIM_STAND_IN

// The program's own list of libraries, each entry replaced by its stand-in; `missing` names
// libraries that are left out, as those not built yet are.
std::vector<LibraryEntries> stand_ins(const std::set<std::string>& missing = {}) {
  using Init = void (*)(rt::ErrorObject*, rt::SettingsStore*);
  using Kill = void (*)();
  const std::map<std::string, std::pair<Init, Kill>> by_name = {
      {"Ovbase", {Library<0>::init, Library<0>::kill}},
      {"Ovmaster", {Library<1>::init, Library<1>::kill}},
      {"Ovadmin", {Library<2>::init, Library<2>::kill}},
      {"Ovlogic", {Library<3>::init, Library<3>::kill}},
      {"Ovledger", {Library<4>::init, Library<4>::kill}},
      {"Ovrepair", {Library<5>::init, Library<5>::kill}},
      {"Ovshop", {Library<6>::init, Library<6>::kill}},
      {"Ovcontact", {Library<7>::init, Library<7>::kill}},
      {"Ovcodes", {Library<8>::init, Library<8>::kill}},
      {"Ovtrade", {Library<9>::init, Library<9>::kill}},
      {"Ovmineral", {Library<10>::init, Library<10>::kill}},
      {"Ovdossier", {Library<11>::init, Library<11>::kill}},
      {"Ovfreight", {Library<12>::init, Library<12>::kill}},
  };
  std::vector<LibraryEntries> out;
  for (const LibraryEntries& real : program_libraries()) {
    LibraryEntries e{real.name};
    if (!missing.contains(std::string(real.name))) {
      const auto& [init, kill] = by_name.at(std::string(real.name));
      e.init = init;
      e.kill = kill;
    }
    out.push_back(e);
  }
  return out;
}

class ProgramOrder : public ::testing::Test {
protected:
  void SetUp() override {
    g_log = Log{};
    g_log.errors = &errors_;
    g_log.settings = &settings_;
  }

  void run(std::vector<LibraryEntries> libraries) {
    run_program(
        Program{errors_, settings_, std::move(libraries), [] { g_log.calls.push_back("Hoofdmenu"); }});
  }

  rt::ErrorObject errors_;
  ovtest::TempFolder folder_{"ovrim-program"};
  rt::SettingsStore settings_{"Ovrim27", folder_.path()};
};

// A frame that returns at once, as after a cancelled login, still lets every library shut down
// once, in the order they were started.
TEST_F(ProgramOrder, StartsEveryLibraryRunsTheFrameAndStopsThemInTheSameOrder) {
  run(stand_ins());
  const std::vector<std::string> order = {"Ovbase",    "Ovmaster",  "Ovadmin",   "Ovlogic", "Ovledger",
                                          "Ovrepair",  "Ovshop",    "Ovcontact", "Ovcodes", "Ovtrade",
                                          "Ovmineral", "Ovdossier", "Ovfreight"};
  std::vector<std::string> expected;
  for (const std::string& l : order) expected.push_back(l + ":INIT");
  expected.push_back("Hoofdmenu");
  for (const std::string& l : order) expected.push_back(l + ":KILL");
  EXPECT_THAT(g_log.calls, ElementsAreArray(expected));
  EXPECT_TRUE(g_log.objects_passed_on) << "every INIT gets the program's error object and settings store";
}

// Through the libraries' own chains the first library to come up after the root library's
// neighbours is Ovlogic, third, before Ovpick; the program's own later Ovlogic INIT changes
// nothing.
TEST_F(ProgramOrder, LibrariesComeUpDepthFirstEachOnce) {
  run(stand_ins());
  EXPECT_THAT(g_log.came_up, ElementsAre("Ovbase", "Ovmaster", "Ovlogic", "Ovpick", "Ovcodes", "Ovtrade",
                                         "Ovprint", "Ovadmin", "Ovdossier", "Ovledger", "Ovrepair", "Ovshop",
                                         "Ovcontact", "Ovmineral", "Ovfreight"));
}

// Libraries that are not in the program yet are passed over; the others keep their order.
TEST_F(ProgramOrder, PassesOverLibrariesThatAreNotThere) {
  run(stand_ins({"Ovmaster", "Ovledger", "Ovrepair", "Ovshop", "Ovcontact", "Ovtrade", "Ovmineral",
                 "Ovdossier", "Ovfreight"}));
  EXPECT_THAT(g_log.calls,
              ElementsAre("Ovbase:INIT", "Ovadmin:INIT", "Ovlogic:INIT", "Ovcodes:INIT", "Hoofdmenu",
                          "Ovbase:KILL", "Ovadmin:KILL", "Ovlogic:KILL", "Ovcodes:KILL"));
}

}  // namespace
}  // namespace ovrim
