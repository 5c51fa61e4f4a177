// The wizard page engine on a small wizard of its own: three pages over the code table, the
// second one skipped on a check box of the first, each of the first two with a check, and a
// finish that stores rows in one transaction.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ui/kit/wizard.h"
#include "tests/code_table.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

struct Options {
  FinishLook look = FinishLook::InsteadOfNext;
  OtherPages others = OtherPages::Hidden;
};

// What the finish does besides storing: refuse inside the transaction after the rows are
// written, or after the commit.
enum class Failing : std::uint8_t { None, InTransaction, AfterCommit };

Response NewCodes(Options options, const std::atomic<Failing>& failing) {
  Tables t;
  std::string code, name;
  std::int32_t number = 0;
  std::uint8_t no_number = 0;
  WindowSpec spec{.caption = "Nieuwe codes"};
  spec.controls = {
      sheet("?Sheet",
            {tab("Code", {row({prompt("Code:"), entry("?Code", bind(code), "@s6")}),
                          row({prompt("Naam:"), entry("?Naam", bind(name), "@s30")}),
                          check("?GeenGetal", "Zonder getal", bind(no_number))}),
             tab("Getal", {row({prompt("Getal:"), entry("?Getal", bind(number), "@n4")})}),
             tab("Klaar", {string("?Klaar", "Klik op voltooien.")})}),
      row({button("?Vorige", "<<   Vorige"), button("?Volgende", "Volgende   >>").default_button(),
           button("?OK", "Voltooien"), button("?Annuleren", "Annuleren")}),
  };
  Window w(std::move(spec));
  WindowManager m(w, "NewCodes");
  m.set_cancel_control(w.id_of("?Annuleren"));
  t.relate.open();

  WizardSpec wizard;
  wizard.finish_look = options.look;
  wizard.other_pages = options.others;
  wizard.pages.resize(3);
  wizard.pages[0].check = [&]() -> Verdict {
    if (code.empty()) return refuse("?Code", "Geef een code op");
    t.TST.CODE = code;
    if (t.access.try_fetch(t.TST.CodeKey) == data::Status::Ok) return refuse("?Code", "Deze code bestaat al");
    return passed();
  };
  wizard.pages[1].check = [&] { return number > 999 ? refuse("?Getal") : passed(); };
  wizard.pages[1].skip = [&] { return no_number != 0; };
  wizard.tables = {&t.access};
  // Two rows, so that a rollback has more than one write to undo.
  wizard.complete = [&]() -> Verdict {
    for (const char* suffix : {"", "X"}) {
      t.TST.clear();
      t.TST.CODE = code + suffix;
      t.TST.NAAM = name;
      t.TST.GETAL = static_cast<std::int16_t>(number);
      if (t.access.insert() != Severity::Benign) return refuse({});
    }
    if (failing == Failing::InTransaction) return refuse("?Naam", "Deze naam mag niet");
    return passed();
  };
  wizard.completed = [&] { return failing == Failing::AfterCommit ? refuse({}, "Niet geopend") : passed(); };
  Wizard engine(m, std::move(wizard));
  const Response r = m.run();
  t.relate.close();
  return r;
}

class WizardTest : public CodeTableTest {
protected:
  testing::Run<Response> start(Options options = {}) {
    return driver_->start("NewCodes", [this, options] { return NewCodes(options, failing_); });
  }
  static int page(const Screen& s) { return std::stoi(s.value("?Sheet")) + 1; }
  // Answers the message box that the last action showed, and gives its text.
  template <class Run>
  static std::string told(Run& run) {
    Screen box = run.screen();
    if (box.kind() != WindowKind::Message) return {};
    const std::string text = box.message().text;
    box.answer(MessageAnswer::Ok);
    return text;
  }

  std::atomic<Failing> failing_{Failing::None};
};

TEST_F(WizardTest, TheButtonsFollowThePageForBothLooks) {
  struct State {
    bool previous, next_shown, next_enabled, finish_shown, finish_enabled;
  };
  struct Case {
    Options options;
    std::vector<State> pages;  // pages 1, 2 and 3
  };
  const std::vector<Case> cases = {
      {{FinishLook::InsteadOfNext, OtherPages::Hidden},
       {{false, true, true, false, false}, {true, true, true, false, false}, {true, false, false, true, true}}},
      {{FinishLook::BesideNext, OtherPages::Disabled},
       {{false, true, true, true, false}, {true, true, true, true, false}, {true, true, false, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.look == FinishLook::InsteadOfNext ? "instead of next" : "beside next");
    auto run = start(c.options);
    Screen s = run.screen();
    s.type("?Code", "A1");
    for (int p = 1; p <= 3; ++p) {
      SCOPED_TRACE(p);
      ASSERT_EQ(page(s), p);
      const State& want = c.pages[static_cast<std::size_t>(p - 1)];
      EXPECT_EQ(s.enabled("?Vorige"), want.previous);
      EXPECT_EQ(!s.hidden("?Volgende"), want.next_shown);
      EXPECT_EQ(s.enabled("?Volgende"), want.next_enabled);
      EXPECT_EQ(!s.hidden("?OK"), want.finish_shown);
      EXPECT_EQ(s.enabled("?OK"), want.finish_enabled);
      EXPECT_EQ(s.control(want.next_enabled ? "?Volgende" : "?OK").default_button, true);
      // The tab of the page shown is the only one the user can reach.
      const auto tabs = s.snapshot()->controls;
      int reachable = 0;
      for (const Control& t : tabs)
        if (t.kind == ControlKind::Tab && t.enabled && !t.hidden) ++reachable;
      EXPECT_EQ(reachable, 1);
      if (p < 3) s.press("?Volgende");
    }
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
}

TEST_F(WizardTest, ARefusedCheckKeepsThePageTellsItsMessageAndFocusesTheField) {
  seed({{"B2", "Bestaand", 0, 0}});
  struct Case {
    const char* code;
    const char* number;  // typed on page 2; empty: the case stops on page 1
    int page;            // where the wizard stays
    const char* message;  // empty: none is shown
    const char* focus;
  };
  const std::vector<Case> cases = {
      {"", "", 1, "Geef een code op", "?Code"},
      {"B2", "", 1, "Deze code bestaat al", "?Code"},
      {"C3", "5000", 2, "", "?Getal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + std::string("/") + c.number);
    auto run = start();
    Screen s = run.screen();
    s.type("?Code", c.code);
    s.focus("?Naam");
    s.press("?Volgende");
    if (*c.number != '\0') {
      ASSERT_EQ(page(s), 2);
      s.type("?Getal", c.number);
      s.focus("?Vorige");
      s.press("?Volgende");
    }
    EXPECT_EQ(told(run), c.message);
    EXPECT_EQ(page(s), c.page);
    EXPECT_EQ(s.focus(), c.focus);
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), Response::Cancelled);
  }
}

TEST_F(WizardTest, ASkippedPageIsPassedOverBothWaysAndAChosenTabIsPutBack) {
  auto run = start({FinishLook::InsteadOfNext, OtherPages::Disabled});
  Screen s = run.screen();
  s.type("?Code", "A1");
  s.check("?GeenGetal", true);
  s.press("?Volgende");
  EXPECT_EQ(page(s), 3);
  s.press("?Vorige");
  EXPECT_EQ(page(s), 1);
  s.check("?GeenGetal", false);
  s.press("?Volgende");
  EXPECT_EQ(page(s), 2);
  // Pages change through the buttons only.
  s.ref().post(Event{.kind = EventKind::NewSelection, .control = s.control("?Sheet").id, .row = 0});
  EXPECT_EQ(page(run.screen()), 2);
}

// The finish checks every page again: a code that someone else stored meanwhile sends the
// user back to it. A finish that refuses inside its transaction leaves nothing stored.
TEST_F(WizardTest, TheFinishChecksAgainAndStoresAllOrNothing) {
  auto run = start();
  Screen s = run.screen();
  s.type("?Code", "A1");
  s.type("?Naam", "Appel");
  s.press("?Volgende");
  s.type("?Getal", "7");
  s.press("?Volgende");
  ASSERT_EQ(page(s), 3);

  seed({{"A1", "Al bezet", 0, 0}});
  s.press("?OK");
  EXPECT_EQ(told(run), "Deze code bestaat al");
  EXPECT_EQ(page(s), 1);
  EXPECT_EQ(s.focus(), "?Code");
  s.type("?Code", "D4");
  s.press("?Volgende");
  s.press("?Volgende");

  failing_ = Failing::InTransaction;
  s.press("?OK");
  EXPECT_EQ(told(run), "Deze naam mag niet");
  EXPECT_EQ(page(s), 1);
  EXPECT_EQ(s.focus(), "?Naam");
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Al bezet|0|0"}));

  // After the commit the rows stay, whatever the last step says; the wizard stays open.
  failing_ = Failing::AfterCommit;
  s.press("?Volgende");
  s.press("?Volgende");
  s.press("?OK");
  EXPECT_EQ(told(run), "Niet geopend");
  EXPECT_EQ(page(s), 3);
  EXPECT_EQ(stored(), (std::vector<std::string>{"A1|Al bezet|0|0", "D4|Appel|7|0", "D4X|Appel|7|0"}));

  // Its code is taken now: the first page's check says so again.
  failing_ = Failing::None;
  s.press("?OK");
  EXPECT_EQ(told(run), "Deze code bestaat al");
  s.type("?Code", "E5");
  s.press("?Volgende");
  s.press("?Volgende");
  s.press("?OK");
  EXPECT_EQ(run.result(), Response::Completed);
  EXPECT_EQ(stored().size(), 5u);
}

}  // namespace
}  // namespace rt::ui::fixture
