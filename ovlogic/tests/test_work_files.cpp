/*
 * Tests the names and folders that work and temporary files get, on the fixture of OvlogicTest.
 * Each test sets the globals that steer the outcome, calls the library procedures and checks the
 * returned name, or BST::DOSSIER where the procedure leaves it there. Files that the tests put
 * down first stand for what another run or user left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovlogic/table_access.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "ovlogic/work_files.h"

namespace ovlogic::testing {
namespace {

namespace fs = std::filesystem;
using namespace Ovlogic;

// The native separator is a wide character on some platforms; as a char it can be appended to the
// std::string paths below.
constexpr char sep = static_cast<char>(fs::path::preferred_separator);

using WorkFiles = OvlogicTest;

TEST_F(WorkFiles, NamesAreUniqueAcrossThreadsAndFitWhereCallersKeepThem) {
  GLO::USERMAP = (folder_ / "jan").string();
  // 8 threads of 25 rounds give 200 names of each kind, the number of notes expected at the end.
  constexpr int threads = 8, per_thread = 25;
  std::mutex mutex;
  std::vector<std::string> server, local;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < per_thread; ++i) {
        // Both names are made before the lock is taken, so that the threads really compete for
        // them; the mutex guards the two vectors alone.
        std::string s = GETTEMPFILENAME(1), l = GETTEMPFILENAME(0);
        std::lock_guard lock(mutex);
        server.push_back(s);
        local.push_back(l);
      }
    });
  for (auto& w : workers) w.join();

  EXPECT_EQ(std::set<std::string>(server.begin(), server.end()).size(), server.size());
  EXPECT_EQ(std::set<std::string>(local.begin(), local.end()).size(), local.size());
  const std::string folder = GETTEMPFOLDER();
  EXPECT_EQ(folder, (folder_ / "jan").string() + sep);
  for (const std::string& name : server) {
    EXPECT_TRUE(name.starts_with("\\001\\T123456789")) << name;
    EXPECT_LE(name.size(), 40u) << name;
  }
  for (const std::string& path : local) {
    EXPECT_TRUE(path.starts_with(folder + "OV") && path.ends_with(".txt")) << path;
    EXPECT_LE(path.size(), 80u) << path;
    EXPECT_TRUE(fs::exists(path)) << path;
  }
  // The local files are noted for the clean-up of the user's temporary files.
  EXPECT_EQ(count(userstmp_file()), threads * per_thread);
}

// The number after the one at the end of `name`.
std::string following(const std::string& name, const std::string& stem) {
  // What follows `stem` must be digits: a name ending in stem and 41 gives stem and 42.
  return stem + std::to_string(std::stoull(name.substr(stem.size())) + 1);
}

TEST_F(WorkFiles, ANameLeftByAnEarlierRunIsSkipped) {
  const std::string stem = "\\001\\T123456789";
  const std::string first = GETTEMPFILENAME(1);
  // Takes the very name the next call would give, so that the generator has to step over it.
  const std::string left_over = following(first, stem);
  BST::OPENPOSTEN = left_over;  // a work table of a run that crashed, still with its rows
  rt::FileManager work(OPP);
  ASSERT_EQ(work.open(), rt::Severity::Benign);
  work.close();
  EXPECT_EQ(GETTEMPFILENAME(1), following(left_over, stem));

  GLO::USERMAP = (folder_ / "jan").string();
  const std::string path = GETTEMPFILENAME(0);
  // Cuts the four characters of ".txt" off first, as `following` needs the bare number at the end.
  const std::string taken = following(path.substr(0, path.size() - 4), GETTEMPFOLDER() + "OV") + ".txt";
  std::ofstream(taken) << "van een ander";
  const std::string next = GETTEMPFILENAME(0);
  EXPECT_NE(next, taken);
  // An empty file shows that the name is a fresh one and not the other user's file with its text.
  EXPECT_EQ(fs::file_size(next), 0u);
}

TEST_F(WorkFiles, TempFolderIsTheUsersThenTheSettingThenTheWorkingFolders) {
  const std::string appset = (folder_ / "appset.ini").string();
  std::ofstream(appset) << "[Appset]\nTempFolder=" << (folder_ / "instelling").string() << "\n";
  GLO::SYSDIR = folder_.string();
  const std::string too_long = (folder_ / std::string(70, 'x')).string();

  struct Case {
    std::string usermap, settings_file, expected;
  };
  // In turn: the user's folder, the setting when there is none, the setting when the user's is too
  // long, and Temp under the working folder when neither is given.
  for (const Case& c : {Case{(folder_ / "jan").string(), appset, (folder_ / "jan").string() + sep},
                        Case{"", appset, (folder_ / "instelling").string() + sep},
                        Case{too_long, appset, (folder_ / "instelling").string() + sep},
                        Case{"", "", (folder_ / "Temp").string() + sep}}) {
    GLO::USERMAP = c.usermap;
    CON::VOORKEUREN = c.settings_file;
    EXPECT_EQ(GETTEMPFOLDER(), c.expected) << c.usermap;
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }
}

TEST_F(WorkFiles, DossierFileIsNamedForTheThreadOnTheDataServer) {
  GETDOSSIERFILENAME(42);
  EXPECT_EQ(BST::DOSSIER, "\\001\\DSS0000042");
  // The thread works under its own administration, 12 padded to "012", and its dossier name leaves
  // that of the main thread as it was.
  std::thread([] {
    GLO::ADMIN = 12;
    GETDOSSIERFILENAME(1234567);
    EXPECT_EQ(BST::DOSSIER, "\\012\\DSS1234567");
  }).join();
  EXPECT_EQ(BST::DOSSIER, "\\001\\DSS0000042");
}

}  // namespace
}  // namespace ovlogic::testing
