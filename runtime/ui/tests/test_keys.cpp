// Every button and tab of a window is reached by Alt and a letter: the one its text marks, else
// one the window chooses, free among the letters the window's texts mark and its own Alt keys;
// and a window whose buttons and tabs lack a key, or share one, is found out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/ui/desktop.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui {
namespace {

using testing::Driver;
using testing::Screen;

// The letters the window gave its buttons and tabs, by name (a tab by its text).
std::map<std::string, char> chosen(const Screen& s) {
  std::map<std::string, char> out;
  for (const Control& c : s.snapshot()->controls)
    if (c.kind == ControlKind::Button || c.kind == ControlKind::Tab) out[c.name.empty() ? c.text : c.name] = c.mnemonic;
  return out;
}

TEST(WindowKeys, ButtonsAndTabsWithoutAMnemonicGetAFreeLetterOfTheirText) {
  Driver d;
  auto run = d.start("Order", [] {
    std::string relatie;
    WindowSpec spec{.caption = "Order", .keys = {Keystroke{letter('U'), modifier::Alt}}};
    spec.controls = {
        sheet("?CurrentTab", {tab("&Algemeen", {row({prompt("&Relatie:"), entry("?Relatie", bind(relatie), "@s10"),
                                                      button("?RelatieZoek", "...").lookup()})}),
                              tab("Te ontvangen", {}), tab("Historie", {})}),
        row({button("?Toevoegen", "Toevoegen"), button("?Afdrukken", "Afdrukken"), button("?Backorder", "Uit backorder"),
             button("?Pakbon", "Pakbon && Factuur"), button("?Boeken", "&Boeken"), button("?OK", "OK").default_button(),
             button("?Annuleren", "Annuleren"), button("?Vorige", "<<"), button("?Ba", "BA"),
             button("?Rb", "RB")}),
    };
    Window w(std::move(spec));
    WindowManager m(w, "Order");
    m.run();
  });
  Screen s = run.screen();
  // Each a word's start where it can, else its first free letter ("Te ontvangen" T, so
  // "Toevoegen" o, "OK" k; "Uit backorder": U is the window's own Alt+U, b is taken, so i);
  // the letters the window marks (&Algemeen, &Relatie, &Boeken) are taken; a declared
  // mnemonic, a lookup's button and a text without letters get none.
  EXPECT_EQ(chosen(s), (std::map<std::string, char>{{"&Algemeen", 0},
                                                     {"Te ontvangen", 't'},
                                                     {"Historie", 'h'},
                                                     {"?RelatieZoek", 0},
                                                     {"?Toevoegen", 'o'},
                                                     {"?Afdrukken", 'f'},
                                                     {"?Backorder", 'i'},
                                                     {"?Pakbon", 'p'},
                                                     {"?Boeken", 0},
                                                     {"?OK", 'k'},
                                                     {"?Annuleren", 'n'},
                                                     {"?Vorige", 0},
                                                     {"?Ba", 0},
                                                     {"?Rb", 'r'}}));
  // "RB" has only letters taken, but R by a prompt alone: Alt+R takes turns between the two.
  // "BA" has only letters of other buttons and tabs, and a text without letters is no fault.
  EXPECT_EQ(key_faults(*s.snapshot()), std::vector<std::string>{"button ?Ba (BA) has no key"});
  s.close();
  run.result();
}

// Where texts leave few letters, one moves to another of its letters so that each has one:
// first come, first served "Koers" would take K and "Ko" O, leaving "OK" none.
TEST(WindowKeys, AShortTextGetsALetterThatALongerOneCouldDoWithout) {
  Driver d;
  auto run = d.start("Koers", [] {
    WindowSpec spec{.caption = "Koers"};
    spec.controls = {row({button("?Koers", "Koers"), button("?Ko", "Ko"), button("?OK", "OK")})};
    Window w(std::move(spec));
    WindowManager m(w, "Koers");
    m.run();
  });
  Screen s = run.screen();
  EXPECT_EQ(chosen(s), (std::map<std::string, char>{{"?Koers", 'e'}, {"?Ko", 'k'}, {"?OK", 'o'}}));
  EXPECT_EQ(key_faults(*s.snapshot()), std::vector<std::string>{});
  s.close();
  run.result();
}

// A text that changes keeps its letter where it still has it, else gets another free one; a
// text that marks its own gives the chosen letter back.
TEST(WindowKeys, AChangedTextKeepsItsLetterWhereItCan) {
  Driver d;
  auto run = d.start("Scan", [] {
    WindowSpec spec{.caption = "Scan"};
    spec.controls = {row({button("?Scan", "Scannen"), button("?Wis", "Wissen"), button("?Knop", "OK")})};
    Window w(std::move(spec));
    struct Texts final : WindowManager {
      using WindowManager::WindowManager;
      Next take_accepted(const Event& e) override {
        if (e.control != window().id_of("?Knop")) return WindowManager::take_accepted(e);
        const std::string scan = window().control(window().id_of("?Scan")).text;
        window().set_text(window().id_of("?Scan"), scan == "Scannen" ? "Stoppen met scannen" : "Afbreken");
        if (scan != "Scannen") window().set_text(window().id_of("?Wis"), "W&is");
        return Next::Handled;
      }
    } m(w, "Scan");
    m.run();
  });
  Screen s = run.screen();
  EXPECT_EQ(chosen(s), (std::map<std::string, char>{{"?Scan", 's'}, {"?Wis", 'w'}, {"?Knop", 'o'}}));
  s.press("?Knop");
  EXPECT_EQ(chosen(s), (std::map<std::string, char>{{"?Scan", 's'}, {"?Wis", 'w'}, {"?Knop", 'o'}}));
  s.press("?Knop");
  EXPECT_EQ(chosen(s), (std::map<std::string, char>{{"?Scan", 'a'}, {"?Wis", 0}, {"?Knop", 'o'}}));
  s.close();
  run.result();
}

// What the walk of the declared windows finds: a letter marked twice where both show at once
// (on one page, or one on the window and one on a page); two pages apart do not clash, nor does
// a button hidden now.
TEST(WindowKeys, MnemonicsThatTwoControlsShowingAtOnceShareAreFound) {
  const struct {
    const char* what;
    std::vector<ControlSpec> controls;
    std::vector<std::string> faults;
  } cases[] = {
      {"on one page",
       {sheet("?CurrentTab", {tab("&Algemeen", {button("?Af", "&Afdrukken"), button("?Op", "&Opslaan")})})},
       {"tab (&Algemeen) and button ?Af (&Afdrukken) share Alt+A"}},
      {"on two pages", {sheet("?CurrentTab", {tab("&Een", {button("?A", "&Afdrukken")}), tab("&Twee", {button("?B", "&Annuleren")})})}, {}},
      {"on the window and on a page",
       {sheet("?CurrentTab", {tab("&Een", {button("?A", "&Boeken")})}), button("?B", "&Bewaren")},
       {"button ?A (&Boeken) and button ?B (&Bewaren) share Alt+B"}},
      {"one hidden", {row({button("?A", "&Boeken"), button("?B", "&Bewaren").hidden()})}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Driver d;
    auto run = d.start("Toetsen", [&c] {
      WindowSpec spec{.caption = "Toetsen"};
      spec.controls = c.controls;
      Window w(std::move(spec));
      WindowManager m(w, "Toetsen");
      m.run();
    });
    Screen s = run.screen();
    EXPECT_EQ(key_faults(*s.snapshot()), c.faults);
    s.close();
    run.result();
  }
}

}  // namespace
}  // namespace rt::ui
