// A window of pages chosen by buttons: the page it opens on, the blank page where that cannot
// be, the buttons that show a page and tell it, a page the user may not see.
#include "runtime/ui/kit/pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"

namespace rt::ui::kit_testing {
namespace {

using testing::Driver;
using testing::Screen;

// What the window's hooks report to the test: the pages told as shown and the controls told as
// accepted. It is held by a shared pointer because the hooks copy the pointer and the test reads
// the lists after the run has ended.
struct Seen {
  std::vector<std::string> pages, accepted;
};

PagesDecl dashboard(std::string start, std::shared_ptr<Seen> seen, bool sales_allowed = true) {
  PagesDecl d{.procedure = "WindowPaginas", .caption = "Paginas"};
  // Control names follow from a page's name with its blanks left out: "Online bestellingen" has
  // the button "?Onlinebestellingen" and the group "?PaginaOnlinebestellingen". Only "Verkoop" has
  // a condition on its use.
  d.pages = {{.name = "Financieel", .tooltip = "Liquide middelen", .controls = {string("?Saldo", "0"), button("?Vernieuw", "Vernieuwen")}},
             {.name = "Verkoop", .tooltip = {}, .controls = {string("?Omzet", "0")}, .usable = [sales_allowed] { return sales_allowed; }},
             {.name = "Online bestellingen", .tooltip = {}, .controls = {string("?Bezoek", "0")}}};
  d.below = {string("?Opmerking", "* excl. BTW")};
  d.start_page = [start] { return start; };
  d.page_shown = [seen](Window&, const std::string& page) { seen->pages.push_back(page); };
  // Writes "100" whatever control was accepted, so the text of "?Saldo" shows that the hook can
  // change a control on a page.
  d.on_accepted = [seen](Window& w, const std::string& name) {
    seen->accepted.push_back(name);
    w.set_text(w.id_of("?Saldo"), "100");
  };
  return d;
}

bool in_sight(const Screen& w, const char* group) { return !w.control(group).hidden; }

TEST(PagesWindow, OpensOnItsKeptPageAndTheButtonsShowTheOthers) {
  auto seen = std::make_shared<Seen>();
  const PagesDecl d = dashboard("Verkoop", seen);
  Driver driver;
  // The run refers to the declaration, so `d` has to stand before it and outlive it.
  auto run = driver.start("WindowPaginas", [&d] { return run_pages(d, Call{}); });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Paginas");
  EXPECT_TRUE(in_sight(w, "?PaginaVerkoop"));
  EXPECT_FALSE(in_sight(w, "?PaginaFinancieel"));
  EXPECT_FALSE(in_sight(w, "?Blanco"));
  EXPECT_TRUE(in_sight(w, "?Opmerking"));
  EXPECT_EQ(w.tooltip("?Financieel"), "Liquide middelen");
  EXPECT_EQ(w.text("?Onlinebestellingen"), "Online bestellingen");  // a name with a blank

  w.press("?Financieel");
  EXPECT_TRUE(in_sight(w, "?PaginaFinancieel"));
  EXPECT_FALSE(in_sight(w, "?PaginaVerkoop"));
  w.press("?Vernieuw");
  EXPECT_EQ(w.text("?Saldo"), "100");
  w.press("?Onlinebestellingen");
  EXPECT_TRUE(in_sight(w, "?PaginaOnlinebestellingen"));
  // "Verkoop" is not in the list although the window opened on it: a page is told only when its
  // button is pressed. The page buttons in turn do not reach `on_accepted`, which hears
  // "?Vernieuw" alone.
  EXPECT_EQ(seen->pages, (std::vector<std::string>{"Financieel", "Online bestellingen"}));
  EXPECT_EQ(seen->accepted, std::vector<std::string>{"?Vernieuw"});
  w.close();
  run.result();
}

TEST(PagesWindow, ThePageItCannotShowGivesTheBlankPage) {
  const struct {
    const char* start;
    // Three ways to have no page to open on: a page that exists but may not be used, a name no
    // page has, and an empty name.
    bool sales_allowed;
  } cases[] = {{"Verkoop", false}, {"Portefeuille", true}, {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    auto seen = std::make_shared<Seen>();
    const PagesDecl d = dashboard(c.start, seen, c.sales_allowed);
    Driver driver;
    auto run = driver.start("WindowPaginas", [&d] { return run_pages(d, Call{}); });
    Screen w = run.screen();
    EXPECT_TRUE(in_sight(w, "?Blanco"));
    for (const char* g : {"?PaginaFinancieel", "?PaginaVerkoop", "?PaginaOnlinebestellingen"}) EXPECT_FALSE(in_sight(w, g)) << g;
    // The condition that keeps the page from opening also disables its button; in the other two
    // cases the button stays usable.
    EXPECT_EQ(w.enabled("?Verkoop"), c.sales_allowed);
    w.close();
    run.result();
    // Falling back to the blank page is not told as a page shown.
    EXPECT_TRUE(seen->pages.empty());
  }
}

}  // namespace
}  // namespace rt::ui::kit_testing
