// A carrier's tracking page or label file, opened through the desktop's opener: what reaches
// it, by the rule every library's opener keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ovadmin/session/shell_open.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovtrade/shell.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"
#include "tests/temp_folder.h"

namespace ovtrade::testing {
namespace {

namespace fs = std::filesystem;

// The system module's opener, which has a seam of its own.
class RecordingShell final : public ovadmin::ShellOpener {
public:
  // Answers true for each target, so a false from shell_open in the test comes from its own
  // refusal and not from this opener.
  bool open(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  // Grows with each call; the test empties it after each case, so that a case is compared with its
  // own target alone.
  std::vector<std::string> opened;
};

// The temporary stream closes at the end of the statement, so the file is complete before its path
// is resolved. The parent folder must exist, or no file is made and no error shows.
void touch(const fs::path& file) { std::ofstream(file) << "%PDF-1.4\n"; }

TEST(ShellOpenBestand, OpensLinksAndFilesInTheLabelFolderOnly) {
  const ovtest::TempFolder temp("ovtrade-shell");
  const fs::path labels = temp / "ADM1" / "GLS";
  fs::create_directories(labels / "2026");
  touch(labels / "3SABCD.PDF");
  touch(labels / "2026" / "3SEFGH.PDF");
  touch(temp / "ADM1" / "geheim.txt");
  // Leads from the label folder up to its parent, so omhoog/geheim.txt names a file that exists:
  // its refusal rests on where it lies, not on a missing file.
  fs::create_directory_symlink(temp / "ADM1", labels / "omhoog");
  fs::create_symlink(temp / "ADM1" / "geheim.txt", labels / "naar-buiten.PDF");
  fs::create_symlink(labels / "3SABCD.PDF", labels / "binnen.PDF");
  const std::string folder = labels.string();
  // Resolved after the file is made, because canonical fails on a missing path. It also resolves
  // links in the temporary folder's own path, and so gives the form the openers are expected to
  // pass on.
  const fs::path inside = fs::canonical(labels / "3SABCD.PDF");

  const struct {
    std::string target;
    std::string opened;  // empty: nothing
  } cases[] = {
      {"https://track.voorbeeld.nl/3SABCD   ", "https://track.voorbeeld.nl/3SABCD"},
      {"http://www.voorbeeld.nl", "http://www.voorbeeld.nl"},
      {"mailto:expeditie@voorbeeld.nl", "mailto:expeditie@voorbeeld.nl"},
      {folder + "/3SABCD.PDF     ", inside.string()},
      {folder + "/2026/3SEFGH.PDF", fs::canonical(labels / "2026" / "3SEFGH.PDF").string()},
      // As the shipment row writes it: the folder, a backslash and the tracking number.
      {folder + "\\3SABCD.PDF", inside.string()},
      {folder + "/binnen.PDF", inside.string()},
      {folder + "/../geheim.txt", ""},
      {folder + "/2026/../../geheim.txt", ""},
      {folder + "/omhoog/geheim.txt", ""},
      {folder + "/naar-buiten.PDF", ""},
      {folder + "/ontbreekt.PDF", ""},
      {folder, ""},
      {folder + "/2026", ""},
      {"file://" + folder + "/3SABCD.PDF", ""},
      {"javascript:alert(1)", ""},
      {"/etc/passwd", ""},
      {"", ""},
      {"     ", ""},
  };

  auto documents = std::make_shared<ovtest::RecordingOpener>();
  const auto previous_documents = rt::office::set_document_opener(documents);
  auto shell = std::make_shared<RecordingShell>();
  const auto previous_shell = ovadmin::set_shell_opener(shell);
  GLO::GLSMAP = folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ovtrade::ShellOpenBestand(c.target);
    const bool opened = ovadmin::shell_open(c.target);
    // An empty expectation becomes an empty list, not a list holding one empty path, so a refused
    // target must not reach the opener at all.
    EXPECT_EQ(documents->take(), c.opened.empty() ? std::vector<fs::path>{} : std::vector<fs::path>{c.opened});
    EXPECT_EQ(shell->opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    EXPECT_EQ(opened, !c.opened.empty());
    shell->opened.clear();
  }
  // Without a label folder no file opens.
  GLO::GLSMAP = "";
  // This same target opened in the table above; only the emptied setting differs.
  ovtrade::ShellOpenBestand(folder + "/3SABCD.PDF");
  EXPECT_EQ(documents->take(), std::vector<fs::path>{});
  // The checks in the loop are EXPECTs, which carry on after a failure, so both earlier openers
  // are still put back.
  rt::office::set_document_opener(previous_documents);
  ovadmin::set_shell_opener(previous_shell);
}

}  // namespace
}  // namespace ovtrade::testing
