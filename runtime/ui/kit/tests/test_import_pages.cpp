// The pages of an import wizard on a small window of their own: the file entry with its search
// button, the linking of columns to fields, and the trial list with its report.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "runtime/ui/kit/import_pages.h"
#include "tests/code_table.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

// What the window's hooks saw, across threads.
struct Seen {
  // Guards the three fields below. The window's hooks write or read them while the test's own
  // thread does the same, so each access takes this lock first.
  std::mutex mutex;
  std::vector<std::string> chosen;
  int printed = 0;
  std::vector<std::vector<std::string>> rows;  // the rows the next fill reads

  // Hands over the names and leaves the list empty, so a check sees just what came in since the
  // previous call.
  std::vector<std::string> take_chosen() {
    const std::scoped_lock lock(mutex);
    return std::exchange(chosen, {});
  }
  // Unlike take_chosen this does not reset: the count runs on for the whole test.
  int prints() {
    const std::scoped_lock lock(mutex);
    return printed;
  }
};

// The headings of a "file" are the name typed, split at ";".
std::vector<std::string> split(const std::string& text) {
  // The result is never empty: "A;B" gives "A" and "B", while "" gives one empty heading, because
  // the remainder is pushed before the loop ends.
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find(';', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return out;
    at = end + 1;
  }
}

Response ImportPages(Seen& seen) {
  std::string file;
  FileChoice choice{.filters = {{"CSV", "*.csv"}}, .folder = [] { return std::string("/data/Import"); }};
  LinkChoice links_choice{.fields = {"Artikel", "Mutatie"}};
  TrialChoice trial_choice;
  WindowSpec spec{.caption = "Importeren"};
  // The rows are built from the three choices, so this has to come before those are moved into
  // their components further down.
  spec.controls = {
      file_row(choice, bind(file), "Selecteer het te importeren bestand"),
      row({source_list(), target_list(), link_buttons(links_choice)}),
      trial_list("?Proeflijst", {{"Artikel", 60}, {"Aantal", 40, Align::Right}}),
      row({trial_report_button(trial_choice), button("?Vullen", "&Vullen"), button("?Annuleren", "Annuleren")}),
  };
  Window w(std::move(spec));
  WindowManager m(w, "ImportPages");
  m.set_cancel_control(w.id_of("?Annuleren"));

  // Declared before the hook that captures it by reference and before the page that holds that
  // hook, so it is destroyed after both.
  ColumnLinks links(m, std::move(links_choice));
  choice.chosen = [&](const std::string& name) {
    {
      // The lock covers the push alone and is released before the links take their new headings.
      const std::scoped_lock lock(seen.mutex);
      seen.chosen.push_back(name);
    }
    links.set_headings(split(name));
  };
  FilePage page(m, std::move(choice));
  trial_choice.rows = [&] {
    // Returns a copy made under the lock, so the test may replace the rows between two fills.
    const std::scoped_lock lock(seen.mutex);
    return seen.rows;
  };
  trial_choice.print = [&] {
    const std::scoped_lock lock(seen.mutex);
    ++seen.printed;
  };
  TrialList trial(m, std::move(trial_choice));
  // Stands in for the wizard's own fill step: it turns a press on ?Vullen into a refill of the
  // trial list. It enters itself with the manager and takes itself out again, so the manager must
  // outlive it, as the order of the locals ensures.
  struct Fill final : WindowComponent {
    Fill(WindowManager& m, TrialList& t) : m_(m), t_(t) { m_.add_item(*this); }
    ~Fill() override { m_.remove_item(*this); }
    Next take_event(const Event& e) override {
      // Events other than an accepted ?Vullen are left to the default handling.
      if (e.kind != EventKind::Accepted || e.control != m_.window().id_of("?Vullen")) return Next::Default;
      t_.refill();
      return Next::Handled;
    }
    WindowManager& m_;
    TrialList& t_;
  } fill(m, trial);
  return m.run();
}

class ImportPagesTest : public CodeTableTest {
protected:
  // The window's function keeps a pointer to the fixture, so each test cancels the window and
  // waits for its result before it ends.
  testing::Run<Response> start() {
    return driver_->start("ImportPages", [this] { return ImportPages(seen_); });
  }
  // Answers a message box if one is in front and returns its text; otherwise returns an empty text
  // and presses nothing, so a step can expect "" for no message.
  template <class Run>
  static std::string told(Run& run) {
    Screen box = run.screen();
    if (box.kind() != WindowKind::Message) return {};
    const std::string text = box.message().text;
    box.answer(MessageAnswer::Ok);
    return text;
  }
  static std::vector<std::string> column(const Screen& s, std::string_view list, std::size_t at) {
    std::vector<std::string> out;
    // A row too short for the column yields "?", which makes the comparison fail instead of
    // reading past its end.
    for (const auto& r : s.rows(list)) out.push_back(at < r.size() ? r[at] : "?");
    return out;
  }

  Seen seen_;
};

TEST_F(ImportPagesTest, AFileTypedOrChosenIsHandedOnAndACancelledDialogLeavesTheEntry) {
  auto run = start();
  Screen s = run.screen();
  s.type("?Bestand", "Artikel;Mutatie");
  EXPECT_EQ(seen_.take_chosen(), std::vector<std::string>{"Artikel;Mutatie"});

  s.press("?ZoekBestand");
  Screen dialog = run.screen();
  const DialogRequest asked = dialog.dialog();
  EXPECT_EQ(asked.title, "Selecteer bestand");
  EXPECT_EQ(asked.folder, "/data/Import");
  EXPECT_EQ(asked.filters, (std::vector<FileFilter>{{"CSV", "*.csv"}}));
  // A cancelled dialog must neither change the entry nor call the hook; the names typed earlier
  // were already taken out above.
  dialog.answer(DialogAnswer{.chosen = false});
  EXPECT_EQ(s.value("?Bestand"), "Artikel;Mutatie");
  EXPECT_TRUE(seen_.take_chosen().empty());

  s.press("?ZoekBestand");
  run.screen().answer(DialogAnswer{.chosen = true, .file = "/data/Import/Code;Aantal"});
  EXPECT_EQ(s.value("?Bestand"), "/data/Import/Code;Aantal");
  EXPECT_EQ(seen_.take_chosen(), std::vector<std::string>{"/data/Import/Code;Aantal"});
  EXPECT_EQ(s.focus(), "?Bestand");
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

TEST_F(ImportPagesTest, HeadingsLinkTheirFieldsAndTheUserChangesTheLinks) {
  auto run = start();
  Screen s = run.screen();
  // A heading matches with blanks at its end; one longer than a list shows is cut there.
  s.type("?Bestand", "Omschrijving van het artikel;Mutatie  ;Artikel");
  EXPECT_EQ(column(s, "?Bronvelden", 1), (std::vector<std::string>{"Omschrijving van het", "Mutatie  ", "Artikel"}));
  // The number is the heading's place in the file, counted from 1. The blanks of "Mutatie  " are
  // kept, hence three before its "(2)".
  EXPECT_EQ(column(s, "?Doelvelden", 2), (std::vector<std::string>{"Artikel (3)", "Mutatie   (2)"}));

  struct Step {
    int target, source;  // rows selected first; -1 leaves the selection as it is
    const char* button;
    const char* message;  // empty: none
    std::vector<std::string> links;
  };
  // The steps share one window and each starts from the links the former left: the first frees
  // Mutatie, the second fills it with heading 1, the third replaces Artikel's link to heading 3
  // with heading 2.
  const std::vector<Step> steps = {
      {1, -1, "?Ontkoppelen", "", {"Artikel (3)", ""}},
      {1, 0, "?Koppelen", "", {"Artikel (3)", "Omschrijving van het (1)"}},
      {0, 1, "?Koppelen", "", {"Mutatie   (2)", "Omschrijving van het (1)"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.button + std::to_string(step.target));
    if (step.target >= 0) s.select_row("?Doelvelden", step.target);
    if (step.source >= 0) s.select_row("?Bronvelden", step.source);
    s.press(step.button);
    EXPECT_EQ(told(run), step.message);
    EXPECT_EQ(column(s, "?Doelvelden", 2), step.links);
  }

  // A file with no columns leaves nothing to link from.
  s.type("?Bestand", "");
  // The single empty heading matches neither field, so the links made above are gone.
  EXPECT_EQ(column(s, "?Doelvelden", 2), (std::vector<std::string>{"", ""}));
  s.select_row("?Doelvelden", 0);
  s.press("?Koppelen");
  EXPECT_EQ(told(run), "");  // the one empty heading is still a column
  EXPECT_EQ(column(s, "?Doelvelden", 2), (std::vector<std::string>{" (1)", ""}));
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

TEST_F(ImportPagesTest, LinkingWithoutASelectionIsRefusedNamingWhatIsMissing) {
  auto run = start();
  Screen s = run.screen();
  // Before a file is read there are no columns to link from.
  s.select_row("?Doelvelden", 0);
  // The target is selected, so the source is the one thing missing; the message names it and the
  // focus moves to its list.
  s.press("?Koppelen");
  EXPECT_EQ(told(run), "U heeft geen bronveld geselecteerd.");
  EXPECT_EQ(s.focus(), "?Bronvelden");
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

TEST_F(ImportPagesTest, TheTrialListIsStripedSortsOnItsHeadingsAndPrintsOnlyWithRows) {
  auto run = start();
  Screen s = run.screen();
  s.press("?Vullen");
  EXPECT_TRUE(s.rows("?Proeflijst").empty());
  EXPECT_FALSE(s.enabled("?Proefverslag"));
  // With the list empty the key and the menu item must do as little as the disabled button; the
  // count of 0 below covers both.
  s.key(plain(KeyCode::F5));
  s.context_menu("?Proeflijst");
  {
    Screen menu = run.screen();
    EXPECT_THROW(menu.choose_item("Proefverslag (F5)"), std::exception) << "the item is disabled without rows";
    menu.close();
  }
  EXPECT_EQ(seen_.prints(), 0);

  {
    const std::scoped_lock lock(seen_.mutex);
    // Out of order in both columns, so that each sort below visibly moves rows.
    seen_.rows = {{"B", "10"}, {"A", "-2,5"}, {"C", "3"}};
  }
  s.press("?Vullen");
  EXPECT_TRUE(s.enabled("?Proefverslag"));
  EXPECT_EQ(column(s, "?Proeflijst", 0), (std::vector<std::string>{"B", "A", "C"}));
  // Stripes fall on odd positions counted from 0: of B, A and C only A has one.
  const ListData shown = s.list("?Proeflijst");
  for (std::size_t i = 0; i < shown.rows.size(); ++i)
    EXPECT_EQ(shown.rows[i].cells[0].colours.background, i % 2 == 1 ? stripe_colour : no_colour) << i;

  struct Click {
    int column;
    std::vector<std::string> articles;
  };
  // Numbers sort as numbers, not as text; a second click turns the order round.
  for (const Click& c : std::vector<Click>{{1, {"A", "C", "B"}}, {1, {"B", "C", "A"}}, {0, {"A", "B", "C"}}}) {
    // The clicks build on each other. Column 1 first gives -2,5, 3, 10, so A, C, B, where text
    // order would put 10 before 3; the same heading again gives B, C, A; column 0 then starts
    // ascending.
    s.header_click("?Proeflijst", c.column);
    EXPECT_EQ(column(s, "?Proeflijst", 0), c.articles) << c.column;
  }

  s.key(plain(KeyCode::F5));
  EXPECT_EQ(seen_.prints(), 1);
  s.context_menu("?Proeflijst");
  run.screen().choose_item("Proefverslag (F5)");
  EXPECT_EQ(seen_.prints(), 2);
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), Response::Cancelled);
}

}  // namespace
}  // namespace rt::ui::fixture
