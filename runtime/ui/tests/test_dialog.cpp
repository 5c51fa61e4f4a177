// The file, colour and printer dialogs as windows of the model: what a procedure asks reaches
// the front end whole, and each kind of answer, or none, comes back to the procedure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ui/dialog.h"
#include "runtime/ui/driver.h"

namespace rt::ui {
namespace {

using testing::Driver;
using testing::Screen;

// Each case runs show_dialog on a thread the driver starts, while the test's own thread plays the
// front end: it takes the open dialog with screen(), checks what was asked, answers or closes it,
// and only then reads result().
TEST(Dialogs, TheDriverReadsWhatEachDialogAsksAndItsAnswerOrCancelComesBack) {
  const DialogRequest open{.kind = DialogKind::OpenFile,
                           .title = "Selecteer bestand",
                           .filters = {{"CSV", "*.csv"}, {"Alle bestanden", "*"}},
                           .folder = "/srv/ovrim/Import"};
  const DialogRequest save{.kind = DialogKind::SaveFile,
                           .title = "Opslaan als PDF",
                           .filters = {{"PDF-bestanden", "*.pdf"}},
                           .file = "Landen.pdf",
                           .extension = "pdf"};
  const DialogRequest colour{.kind = DialogKind::Colour, .title = "Kleur", .colour = 0x0000FF};
  const DialogRequest printer{.kind = DialogKind::Printer, .title = "Afdrukken", .printer = "Kantoor", .pages = 12};
  struct Case {
    const char* what;
    DialogRequest request;
    DialogAnswer given;  // not chosen: "Annuleren"
    bool close = false;  // the close box instead
    // What show_dialog has to return. It differs from the given answer just in the save cases that
    // gain an extension or have no name.
    DialogAnswer expected;
  };
  // The save cases fix the rule for the extension "pdf": "/tmp/lijst" becomes "/tmp/lijst.pdf",
  // "LIJST.PDF" stays as it is because case is ignored, and "lijst.v2" becomes "lijst.v2.pdf",
  // since another extension is kept and added to, not replaced. An empty name counts as no choice,
  // even with chosen set.
  const std::vector<Case> cases = {
      {"open", open, {.chosen = true, .file = "/srv/ovrim/Import/mutaties.csv"}, false,
       {.chosen = true, .file = "/srv/ovrim/Import/mutaties.csv"}},
      {"save without the extension", save, {.chosen = true, .file = "/tmp/lijst"}, false,
       {.chosen = true, .file = "/tmp/lijst.pdf"}},
      {"save with it in capitals", save, {.chosen = true, .file = "/tmp/LIJST.PDF"}, false,
       {.chosen = true, .file = "/tmp/LIJST.PDF"}},
      {"save with another one", save, {.chosen = true, .file = "/tmp/lijst.v2"}, false,
       {.chosen = true, .file = "/tmp/lijst.v2.pdf"}},
      {"save of no name", save, {.chosen = true, .file = ""}, false, {}},
      {"colour", colour, {.chosen = true, .colour = 0xF7E8DB}, false, {.chosen = true, .colour = 0xF7E8DB}},
      {"printer", printer, {.chosen = true, .printer = "Magazijn", .from = 2, .to = 5, .copies = 3}, false,
       {.chosen = true, .printer = "Magazijn", .from = 2, .to = 5, .copies = 3}},
      {"open cancelled", open, {}, false, {}},
      {"colour closed", colour, {}, true, {}},
      {"printer cancelled", printer, {}, false, {}},
  };
  Driver d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The request is copied into the lambda, so the procedure's thread works on its own copy.
    auto run = d.start("Vrager", [r = c.request] { return show_dialog(r); });
    Screen s = run.screen();
    EXPECT_EQ(s.kind(), WindowKind::Dialog);
    EXPECT_EQ(s.caption(), c.request.title);
    EXPECT_EQ(s.dialog(), c.request);
    if (c.close) s.close();
    else s.answer(c.given);
    // Cancelling and the close box both have to come back as a default answer, so a procedure
    // cannot tell them apart.
    EXPECT_EQ(run.result(), c.expected);
  }
}

}  // namespace
}  // namespace rt::ui
