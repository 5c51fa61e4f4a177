// Web sites and mail links from the relation and person forms, through the desktop's opener.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovmaster/relations/shell.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"

namespace ovmaster::testing {
namespace {


// Swaps the desktop's document opener for a recording one, runs each target through
// ShellOpenBestand and compares what reached the opener with the expected path, where an empty
// expectation means that nothing may be opened.
TEST(ShellOpenBestand, OpensWebSitesAndMailLinksOnlyClippedAndCut) {
  auto opener = std::make_shared<ovtest::RecordingOpener>();
  const auto previous = rt::office::set_document_opener(opener);
  const std::string long_path(300, 'a');
  const struct {
    std::string target;
    std::string opened;  // empty: nothing
  } cases[] = {
      {"www.voorbeeld.nl          ", "http://www.voorbeeld.nl"},
      {"voorbeeld.nl/contact", "http://voorbeeld.nl/contact"},
      {"https://www.voorbeeld.nl/a?b=1", "https://www.voorbeeld.nl/a?b=1"},
      {"HTTP://WWW.VOORBEELD.NL", "HTTP://WWW.VOORBEELD.NL"},
      {"  mailto:jan@voorbeeld.nl  ", "mailto:jan@voorbeeld.nl"},
      {"www.voorbeeld.nl/" + long_path, ("http://www.voorbeeld.nl/" + long_path).substr(0, 255)},
      // What a field may hold but no form means to open.
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"C:\\Windows\\notepad.exe", ""},
      {"/usr/bin/xterm", ""},
      {"..\\factuur.pdf", ""},
      {"-www.voorbeeld.nl", ""},
      {"localhost", ""},
      {"http://", ""},
      {"mailto:", ""},
      {"", ""},
      {"     ", ""},
  };
  for (const auto& c : cases) {
    ShellOpenBestand(c.target);
    // Exact comparison: a second opening, or one left over from an earlier case, fails too.
    EXPECT_EQ(opener->take(), c.opened.empty() ? std::vector<std::filesystem::path>{}
                                               : std::vector<std::filesystem::path>{c.opened})
        << c.target;
  }
  // The checks above are EXPECTs, so a failing case doesn't leave the test before the previous
  // opener is put back.
  rt::office::set_document_opener(previous);
}

}  // namespace
}  // namespace ovmaster::testing
