// Tables among the views: rows a hook computes, sorted by the value their header names and
// kept sorted over later fills, a selected row that drives the views after it (told in the
// hook's order whatever the sort), a context menu with and without a row, views that take
// turns in one place, and buttons on the close line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/driver.h"
#include "runtime/ui/kit/views.h"
#include "runtime/ui/window.h"

namespace rt::ui::kit_testing {
namespace {

using testing::Driver;
using testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

struct Years {
  // The hook's rows: year and amount as shown, "" for none.
  std::vector<std::vector<std::string>> rows = {{"2023", "1.200,5"}, {"2024", "-30"}, {"2022", "95"}, {"2021", ""}};
  int chosen = -1;  // the hook's row the selection last told
  std::vector<std::string> said;
};

ViewsDecl window_of(const std::shared_ptr<Years>& y) {
  ViewsDecl d{.procedure = "WindowJarenProef", .caption = "Jaren"};
  d.choices = {{.control = button("?Vernieuw", "Vernieuw"), .rebuilds = {"?Jaren"}, .always = true}};
  ViewDecl years{.name = "?Jaren", .kind = ViewKind::Rows};
  years.columns = {{.header = "Jaar", .width = 30}, {.header = "Bedrag", .width = 50, .align = Align::Right}};
  years.sortable = true;
  years.rows = [y](Window&) {
    std::vector<ListRow> out;
    for (const auto& r : y->rows) {
      ListRow row;
      for (const std::string& t : r) row.cells.push_back({.text = t});
      out.push_back(std::move(row));
    }
    return out;
  };
  years.selected = [y](Window&, int row) { y->chosen = row; };
  years.drives = {"?Maanden", "?Grafiek"};
  years.menu = {{.text = "&Toevoegen", .chosen = [y](Window&, int row) { y->said.push_back("toevoegen " + std::to_string(row)); }},
                {.text = "&Verwijderen",
                 .chosen = [y](Window&, int row) { y->said.push_back("verwijderen " + std::to_string(row)); },
                 .enabled = [](int row) { return row >= 0; }}};
  ViewDecl months{.name = "?Maanden", .kind = ViewKind::Rows, .place = "onder"};
  months.columns = {{.header = "Jaar", .width = 30}};
  months.rows = [y](Window&) {
    std::vector<ListRow> out;
    if (y->chosen >= 0) out.push_back({.cells = {{.text = y->rows[static_cast<std::size_t>(y->chosen)][0]}}});
    return out;
  };
  ViewDecl graph{.name = "?Grafiek", .place = "onder"};
  graph.build = [y](Window&, Chart& c) {
    if (y->chosen >= 0) c.add_series(y->rows[static_cast<std::size_t>(y->chosen)][0], 0x0000FF);
  };
  d.views = {years, months, graph};
  d.buttons = {{.control = button("?Grafiekknop", "Grafiek"), .pressed = [](Window&) {}}};
  return d;
}

TEST(ViewsTables, TheHeaderSortsByValueTheSelectionDrivesTheViewsInTheHooksOrder) {
  auto y = std::make_shared<Years>();
  ViewsDecl d = window_of(y);
  d.buttons = {{.control = button("?Grafiekknop", "Grafiek"), .pressed = [&d](Window& w) { show_view(w, d, "?Grafiek"); }},
               {.control = button("?Tabelknop", "Tabel"), .pressed = [&d](Window& w) { show_view(w, d, "?Maanden"); }}};
  Driver driver;
  auto run = driver.start("WindowJarenProef", [&d] { return run_views(d, Call{}); });
  Screen w = run.screen();
  // Opened in the hook's order, the first row selected and driving the views under it.
  EXPECT_EQ(w.rows("?Jaren"), (Rows{{"2023", "1.200,5"}, {"2024", "-30"}, {"2022", "95"}, {"2021", ""}}));
  EXPECT_EQ(w.selected("?Jaren"), 0);
  EXPECT_EQ(w.rows("?Maanden"), (Rows{{"2023"}}));
  EXPECT_FALSE(w.hidden("?Maanden"));
  EXPECT_TRUE(w.hidden("?Grafiek"));

  // By value, not by text: a blank counts 0, "1.200,5" more than "95".
  const struct {
    int column;
    Rows rows;
    int sort;  // the header's mark on that column
  } sorts[] = {
      {1, {{"2024", "-30"}, {"2021", ""}, {"2022", "95"}, {"2023", "1.200,5"}}, 1},
      {1, {{"2023", "1.200,5"}, {"2022", "95"}, {"2021", ""}, {"2024", "-30"}}, -1},
      {0, {{"2021", ""}, {"2022", "95"}, {"2023", "1.200,5"}, {"2024", "-30"}}, 1},
  };
  for (const auto& s : sorts) {
    SCOPED_TRACE(s.column);
    w.header_click("?Jaren", s.column);
    EXPECT_EQ(w.rows("?Jaren"), s.rows);
    EXPECT_EQ(w.list("?Jaren").columns[static_cast<std::size_t>(s.column)].sort, s.sort);
    // The selection stays on the same row where it moved to.
    EXPECT_EQ(w.rows("?Jaren")[static_cast<std::size_t>(w.selected("?Jaren"))][0], "2023");
  }
  // Sorted by year now: the shown row 1 is the hook's row 2 (2022).
  w.select_row("?Jaren", 1);
  EXPECT_EQ(y->chosen, 2);
  EXPECT_EQ(w.rows("?Maanden"), (Rows{{"2022"}}));

  // A later fill keeps the sort and the selected row.
  y->rows.push_back({"2020", "7"});
  w.press("?Vernieuw");
  EXPECT_EQ(w.rows("?Jaren")[0], (std::vector<std::string>{"2020", "7"}));
  EXPECT_EQ(w.rows("?Jaren")[static_cast<std::size_t>(w.selected("?Jaren"))][0], "2022");
  EXPECT_EQ(y->chosen, 2);

  // The other view of the place swaps in, built for the selected row, and back again.
  w.press("?Grafiekknop");
  EXPECT_TRUE(w.hidden("?Maanden"));
  EXPECT_FALSE(w.hidden("?Grafiek"));
  ASSERT_EQ(w.control("?Grafiek").chart.series.size(), 1U);
  EXPECT_EQ(w.control("?Grafiek").chart.series[0].name, "2022");
  w.press("?Tabelknop");
  EXPECT_FALSE(w.hidden("?Maanden"));
  EXPECT_TRUE(w.hidden("?Grafiek"));

  // The menu on a row selects it and tells the hook's row.
  w.context_menu("?Jaren", 4);  // 2024, the hook's row 1
  run.screen().choose_item("Verwijderen");
  EXPECT_EQ(y->chosen, 1);
  EXPECT_EQ(y->said, (std::vector<std::string>{"verwijderen 1"}));
  w.press("?Close");
  run.result();
}

TEST(ViewsTables, AnEmptyTableOffersOnlyWhatNeedsNoRowAndDrivesEmptyViews) {
  auto y = std::make_shared<Years>();
  y->rows.clear();
  const ViewsDecl d = window_of(y);
  Driver driver;
  auto run = driver.start("WindowJarenProef", [&d] { return run_views(d, Call{}); });
  Screen w = run.screen();
  EXPECT_TRUE(w.rows("?Jaren").empty());
  EXPECT_EQ(w.selected("?Jaren"), -1);
  EXPECT_EQ(y->chosen, -1);
  EXPECT_TRUE(w.rows("?Maanden").empty());
  w.context_menu("?Jaren");
  EXPECT_THROW(run.screen().choose_item("Verwijderen"), std::exception);
  run.screen().choose_item("Toevoegen");
  EXPECT_EQ(y->said, (std::vector<std::string>{"toevoegen -1"}));
  w.press("?Close");
  run.result();
}

TEST(ViewsTables, ADeclarationNamingWhatItLacksIsFaulted) {
  auto y = std::make_shared<Years>();
  ViewsDecl d = window_of(y);
  d.views[0].drives.push_back("?Nergens");
  d.views[1].rows = nullptr;
  const std::vector<std::string> faults = views_faults(d);
  EXPECT_EQ(faults, (std::vector<std::string>{"table ?Jaren drives ?Nergens, which is no view", "table ?Maanden has no rows"}));
}

}  // namespace
}  // namespace rt::ui::kit_testing
