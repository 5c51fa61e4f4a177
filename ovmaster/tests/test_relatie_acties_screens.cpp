// The relation form's actions as the Qt front end draws them, offscreen: the row of buttons
// above the tabs and a debtor's documents on "Bestanden". The pictures are kept beside the test
// program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "ovcodes/tests/screens_support.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovmaster/tests/relatie_form_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

class RelatieActiesScreens : public ovcodes::testing::ScreensOn<RelatieFormTest> {};

TEST_F(RelatieActiesScreens, TheDebtorsDocuments) {
  seed_codes();
  // Both settings must be stored before the path is asked for, or the documents would not land in
  // the test's own folder; hence ASSERT.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolder", (folder_ / "Documenten").string()), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolderKlant", "1"), 0);
  add_relation(1042, "D", "Jansen Groothandel B.V.", [] {
    REL.WEBSITE = "www.jansen.nl";
    REL.EMAIL = "info@jansen.nl";
  });
  // With 1 as its second argument the call also creates the folder: the files are written into it
  // without a separate step.
  const std::filesystem::path folder = Ovlogic::GETDOCUMENTPATH(1042, 1);
  // Five files 77 hours apart, starting forty days ago, have different dates that all lie in the
  // past.
  auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  for (const char* name : {"Offerte 2026-114.pdf", "Orderbevestiging 2026-0871.pdf", "Leveringsvoorwaarden.docx",
                           "Prijslijst voorjaar.xlsx", "Factuur 2026-0412.pdf"}) {
    std::ofstream(folder / name) << std::string(2048, 'x');
    std::filesystem::last_write_time(folder / name, when);
    when += std::chrono::hours(77);
  }
  auto run = form(Request::Change, "D", 1042);
  Screen s = run.screen();
  s.choose_tab("?CurrentTab", "Bestanden");
  // Sorts by date, newest first, so the picture starts with the file written last.
  s.header_click("?Bestanden", 1);
  // The drawing must have come to rest before the picture is taken, or it could show a half-drawn
  // window.
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovmaster_relatie_acties_bestanden.png"));
  s.press("?Herinnering");
  Screen note = run.screen();
  note.type("?MMS:MEMO", "Levert alleen op dinsdag; bij order eerst bellen met de inkoper.");
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(note.ref().id(), "ovmaster_relatie_acties_notitie.png"));
  // The text is only there for the picture; cancelling stores nothing.
  note.press("?Annuleren");
  s.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovmaster::testing
