// A window of choices over views: the views built at opening and again after the choices that
// name them, only on request while the window does not rebuild at once, an entry's lookup that
// refuses a value of no row, and what a declaration names wrongly.
#include "runtime/ui/kit/views.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"

namespace rt::ui::kit_testing {
namespace {

using testing::Driver;
using testing::Screen;

// Bound fields and hook records in one object: the hooks capture its shared_ptr, so it lives as
// long as the declaration does.
struct Values {
  std::int16_t year = 2024;
  std::int32_t customer = 0;
  std::uint8_t at_once = 1;
  std::string kind = "T";
  // What the hooks saw.
  std::vector<std::string> built;
  int lookups = 0;
  bool choose_answers = false;
  std::int32_t chosen = 0;
  bool closed = false;
};

// The customers there are: 1001 and 1002.
bool known(std::int32_t n) { return n == 0 || n == 1001 || n == 1002; }

ViewsDecl graph(const std::shared_ptr<Values>& v) {
  ViewsDecl d{.procedure = "WindowGrafiekProef", .caption = "Grafiek"};
  ControlSpec year(ControlKind::Spin, "?LOC:Jaar");
  year.bind(bind(v->year)).picture("@n04").range(2000, 2100);
  d.choices = {
      {.prompt = "&Selecteer grafiek:", .control = drop_list("?LOC:Soort", bind(v->kind), "Totale omzet|#T|Omzet per klant|#K"),
       .rebuilds = {"?Grafiek", "?Tweede"}},
      {.prompt = "Klant:", .prompt_name = "?KlantPrompt", .control = entry("?LOC:Relatie", bind(v->customer), "@n_8b"),
       .lookup = ChoiceLookup{.button = "?LookupKlant", .tip = "Selecteer een klant",
                              .found = [v] { return known(v->customer); },
                              .choose = [v] {
                                // Stands in for a list window: it counts the call and, when told
                                // to answer, stores the chosen row's number in the bound entry;
                                // otherwise it leaves the value alone, like a list closed without
                                // a choice.
                                ++v->lookups;
                                if (v->choose_answers) v->customer = v->chosen;
                                return v->choose_answers;
                              }},
       .after = {string("?Naam", "")},
       .rebuilds = {"?Grafiek"}},
      {.prompt = "&Boekjaar:", .control = year, .rebuilds = {"?Grafiek"}},
      {.control = check("?LOC:AutoRefresh", "Grafiek direct bijwerken", bind(v->at_once)), .same_line = true,
       .accepted = [](Window&) { return false; }},
      {.control = button("?Toon", "Toon grafiek"), .rebuilds = {"?Grafiek"}, .always = true},
  };
  ViewDecl first{.name = "?Grafiek", .chart = {}, .lines = 10};
  first.chart.title = "Omzet";
  first.build = [v](Window&, Chart& c) {
    v->built.push_back("?Grafiek");
    // The series carries the year current at the build, so its name tells whether the chart was
    // rebuilt after the year changed.
    const std::size_t s = c.add_series(std::to_string(v->year), 0xEF4836);
    const std::size_t k = c.add_cluster("1", "jan");
    // No customer (0) gives the figure 100; customer 1002 gives 1002, which makes the choice
    // visible in the chart.
    c.set(s, k, v->customer != 0 ? v->customer : 100);
  };
  ViewDecl second{.name = "?Tweede"};
  second.build = [v](Window&, Chart& c) {
    v->built.push_back("?Tweede");
    c.add_series(v->kind, 0);
  };
  d.views = {first, second};
  // Asked anew at each choice, so unticking the box takes effect from the next choice on.
  d.at_once = [v] { return v->at_once != 0; };
  d.on_close = [v](Window&) { v->closed = true; };
  return d;
}

// The swap empties the record, so each expectation sees only the builds since the last call, in
// their order.
std::vector<std::string> taken(Values& v) {
  std::vector<std::string> out;
  out.swap(v.built);
  return out;
}

TEST(ViewsWindow, ChoicesRebuildTheViewsTheyNameAtOnceOrOnRequest) {
  auto v = std::make_shared<Values>();
  const ViewsDecl d = graph(v);
  Driver driver;
  auto run = driver.start("WindowGrafiekProef", [&d] { return run_views(d, Call{}); });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Grafiek");
  // Opening builds each view once, in the order of declaration, because at_once starts as 1.
  EXPECT_EQ(taken(*v), (std::vector<std::string>{"?Grafiek", "?Tweede"}));
  const Chart opened = w.control("?Grafiek").chart;
  EXPECT_EQ(opened.title, "Omzet");  // the dress as declared, the figures from the build
  ASSERT_EQ(opened.series.size(), 1U);
  EXPECT_EQ(opened.series[0].name, "2024");
  EXPECT_EQ(opened.clusters[0].shown(), "jan");

  w.type("?LOC:Jaar", "2023");
  // The year names only the chart; ?Tweede must stay out of the record.
  EXPECT_EQ(taken(*v), std::vector<std::string>{"?Grafiek"});
  const Chart rebuilt = w.control("?Grafiek").chart;
  ASSERT_EQ(rebuilt.series.size(), 1U);  // emptied before each build, never added to
  EXPECT_EQ(rebuilt.series[0].name, "2023");
  w.choose("?LOC:Soort", "Omzet per klant");
  EXPECT_EQ(taken(*v), (std::vector<std::string>{"?Grafiek", "?Tweede"}));
  EXPECT_EQ(w.control("?Tweede").chart.series[0].name, "K");

  // Not at once: the choices wait for the button, which builds what it names.
  w.check("?LOC:AutoRefresh", false);
  // The box's accepted hook returns false, which ends the handling before any rebuild.
  EXPECT_TRUE(taken(*v).empty());
  w.type("?LOC:Jaar", "2022");
  w.choose("?LOC:Soort", "Totale omzet");
  EXPECT_TRUE(taken(*v).empty());
  // The bound year is 2022 by now, but the chart still shows the figures of its last build.
  EXPECT_EQ(w.control("?Grafiek").chart.series[0].name, "2023");
  w.press("?Toon");
  // The button is declared `always`, so it builds although at_once answers false; ?Tweede is not
  // among its names and stays as it was.
  EXPECT_EQ(taken(*v), std::vector<std::string>{"?Grafiek"});
  EXPECT_EQ(w.control("?Grafiek").chart.series[0].name, "2022");
  EXPECT_FALSE(v->closed);
  w.press("?Close");
  // Asked before looking at v->closed, since the close hook runs on the way out of run_views.
  EXPECT_EQ(run.result(), Response::Cancelled);
  EXPECT_TRUE(v->closed);
}

// Each case types one value and follows it through the found and choose hooks. 4711 is no row:
// with 1002 chosen the entry holds 1002 and the chart is built; with nothing chosen it keeps 4711
// and no build follows.
TEST(ViewsWindow, AnEntrysLookupRefusesAValueOfNoRowUnlessOneIsChosen) {
  const struct {
    const char* typed;
    bool choose_answers;
    std::int32_t chosen;
    // How often the list was opened: at most once per typed value, as the finding is not asked
    // again after a choice.
    int lookups;
    std::int32_t value;  // what the entry holds then
    bool built;
  } cases[] = {
      {"1001", false, 0, 0, 1001, true},    // a row: no lookup
      {"", false, 0, 0, 0, true},           // blank is allowed
      {"4711", true, 1002, 1, 1002, true},  // no row: the row chosen instead
      {"4711", false, 0, 1, 4711, false},   // no row, none chosen: refused, the focus stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.choose_answers ? " chosen" : ""));
    // Fresh values and a fresh window per case, so neither counts nor builds carry over.
    auto v = std::make_shared<Values>();
    v->choose_answers = c.choose_answers;
    v->chosen = c.chosen;
    const ViewsDecl d = graph(v);
    Driver driver;
    auto run = driver.start("WindowGrafiekProef", [&d] { return run_views(d, Call{}); });
    Screen w = run.screen();
    // Drops the builds of the opening; what is recorded after this comes from the typing.
    taken(*v);
    w.type("?LOC:Relatie", c.typed);
    EXPECT_EQ(v->lookups, c.lookups);
    EXPECT_EQ(v->customer, c.value);
    EXPECT_EQ(!taken(*v).empty(), c.built);
    if (!c.built) {
      EXPECT_EQ(w.focus(), "?LOC:Relatie");
    }
    w.close();
    run.result();
  }
}

// The button opens the list whatever the entry holds. The first press chooses nothing and builds
// nothing, the second stores 1002 and goes the same way as a typed value; both count, hence 2
// lookups.
TEST(ViewsWindow, TheLookupButtonTakesTheRowChosenAsTheEntrysValue) {
  auto v = std::make_shared<Values>();
  const ViewsDecl d = graph(v);
  Driver driver;
  auto run = driver.start("WindowGrafiekProef", [&d] { return run_views(d, Call{}); });
  Screen w = run.screen();
  taken(*v);
  EXPECT_EQ(w.tooltip("?LookupKlant"), "Selecteer een klant (F6)");  // the lookup key named
  w.press("?LookupKlant");  // left without a choice: nothing follows
  EXPECT_TRUE(taken(*v).empty());
  v->choose_answers = true;
  v->chosen = 1002;
  w.press("?LookupKlant");
  EXPECT_EQ(v->lookups, 2);
  EXPECT_EQ(v->customer, 1002);
  EXPECT_EQ(taken(*v), std::vector<std::string>{"?Grafiek"});
  EXPECT_EQ(w.control("?Grafiek").chart.series[0].values, std::vector<double>{1002});
  w.close();
  run.result();
}

// Each case spoils a fresh declaration in one way and expects exactly one fault, so a check that
// reports too much fails as well.
TEST(ViewsWindow, WhatADeclarationNamesWronglyIsAFault) {
  auto v = std::make_shared<Values>();
  // The unspoiled declaration must be free of faults, or the cases below would prove nothing.
  EXPECT_EQ(views_faults(graph(v)), std::vector<std::string>{});
  const struct {
    const char* what;
    // A plain function pointer is enough, as the spoiling lambdas capture nothing.
    void (*spoil)(ViewsDecl&);
    std::string fault;
  } cases[] = {
      {"a view unknown", [](ViewsDecl& d) { d.choices[2].rebuilds = {"?Tabel"}; },
       "choice ?LOC:Jaar rebuilds ?Tabel, which is no view"},
      {"no build", [](ViewsDecl& d) { d.views[1].build = nullptr; }, "view ?Tweede has no build"},
      {"a lookup without its list", [](ViewsDecl& d) { d.choices[1].lookup->choose = nullptr; },
       "the lookup of ?LOC:Relatie lacks its button, its finding or its list"},
      {"a name twice", [](ViewsDecl& d) { d.choices[1].after[0].control.name = "?loc:jaar"; },
       "choice ?LOC:Jaar is named twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ViewsDecl d = graph(v);
    // In the last case ?loc:jaar follows the customer entry and is met before the year's own
    // choice, so the fault names the later ?LOC:Jaar; it also shows that case does not tell names
    // apart.
    c.spoil(d);
    EXPECT_EQ(views_faults(d), std::vector<std::string>{c.fault});
    // No driver is needed: run_views stops at the first fault, before it makes a window.
    EXPECT_THROW(run_views(d, Call{}), std::logic_error);
  }
}

}  // namespace
}  // namespace rt::ui::kit_testing
