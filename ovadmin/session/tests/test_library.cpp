#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/shell_open.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovlogic/adopted.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovpick/ovpick.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "tests/temp_folder.h"

namespace ovadmin::testing {
namespace {

TEST(OvadminLibrary, OnlyTheFirstInitBindsTheLibraryAndTheLibrariesItStarts) {
  // The test program's start ran the first INIT; another library's chain calls it again.
  rt::ErrorObject other_errors;
  rt::SettingsStore other_settings("Ander", ovtest::program_subfolder());
  Ovadmin::INIT(&other_errors, &other_settings);
  Ovadmin::INIT(nullptr, nullptr);
  EXPECT_EQ(Ovadmin::errors(), &program_errors());
  EXPECT_EQ(Ovadmin::settings(), &program_settings());
  EXPECT_EQ(Ovbase::global_errors(), &program_errors());
  EXPECT_EQ(ovlogic::adopted_errors(), &program_errors());
  EXPECT_EQ(Ovpick::errors(), &program_errors());
  EXPECT_EQ(Ovcodes::errors(), &program_errors());
  std::filesystem::remove_all(other_settings.file().parent_path());
}

class RecordingOpener final : public ShellOpener {
public:
  bool open(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  std::vector<std::string> opened;
};

// Web and mail links reach the desktop (the rule of every library's opener, tested in full with
// the trade library's): a file elsewhere or another scheme would start whatever program the
// desktop has for it.
TEST(ShellOpen, HandsOnlyWebAndMailLinksToTheOpener) {
  auto recorder = std::make_shared<RecordingOpener>();
  auto previous = set_shell_opener(recorder);
  EXPECT_TRUE(shell_open("https://www.example.org/ovrim   "));
  EXPECT_FALSE(shell_open("file:///etc/passwd"));
  EXPECT_FALSE(shell_open("smb://server/share/run.exe"));
  EXPECT_FALSE(shell_open("   "));
  set_shell_opener(previous);
  EXPECT_EQ(recorder->opened, std::vector<std::string>{"https://www.example.org/ovrim"});
}

}  // namespace
}  // namespace ovadmin::testing
