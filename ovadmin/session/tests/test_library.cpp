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

// Only web and mail links reach the desktop: a file or another scheme would start whatever
// program the desktop has for it.
TEST(ShellOpen, HandsOnlyWebAndMailLinksToTheOpenerClipped) {
  auto recorder = std::make_shared<RecordingOpener>();
  auto previous = set_shell_opener(recorder);
  const std::string long_path(300, 'x');
  const struct {
    std::string target;
    std::string opened;  // empty: nothing
  } cases[] = {
      {"https://www.example.org/ovrim   ", "https://www.example.org/ovrim"},
      {"mailto:info@example.org", "mailto:info@example.org"},
      {"www.example.org/" + long_path, ("http://www.example.org/" + long_path).substr(0, 255)},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"smb://server/share/run.exe", ""},
      {"C:\\Windows\\notepad.exe", ""},
      {long_path, ""},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    recorder->opened.clear();
    EXPECT_EQ(shell_open(c.target), !c.opened.empty()) << c.target;
    EXPECT_EQ(recorder->opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened})
        << c.target;
  }
  set_shell_opener(previous);
}

}  // namespace
}  // namespace ovadmin::testing
