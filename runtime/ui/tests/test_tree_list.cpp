// The lazily loaded tree list: children are asked for only when their node opens, and a
// rebuild shows the tree as the user left it.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/ui/driver.h"
#include "runtime/ui/tree_list.h"

namespace rt::ui {
namespace {

using testing::Screen;

// Categories: id -> children, as a table of parent links would give them.
const std::map<std::string, std::vector<std::string>> categories = {
    {"", {"Dier", "Plant"}},
    {"Dier", {"Dier/Rund", "Dier/Varken"}},
    {"Dier/Rund", {"Dier/Rund/Kalf"}},
    {"Plant", {"Plant/Graan"}},
};

struct Asked {
  std::mutex mutex;
  std::vector<std::string> parents;  // whose children were read, in order
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(parents, {});
  }
};

struct TreeWindow : WindowManager {
  using WindowManager::WindowManager;
  TreeList* tree = nullptr;
  ControlId all = 0, none = 0, again = 0;
  std::vector<ControlId> moves;  // the six navigation commands, in TreeList::Move's order
  Next take_accepted(const Event& e) override {
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (e.control == moves[i]) {
        tree->navigate(static_cast<TreeList::Move>(i));
        return Next::Handled;
      }
    }
    if (e.control == all) tree->expand_all();
    else if (e.control == none) tree->collapse_all();
    else if (e.control == again) tree->rebuild();
    else return WindowManager::take_accepted(e);
    return Next::Handled;
  }
};

Response BrowseTree(Asked& asked) {
  std::string unused;  // a tree's cells come from its nodes
  WindowSpec spec{.caption = "Categorieën", .resizable = true};
  spec.controls = {
      list("?Tree", {column("Categorie", bind(unused), 120)}),
      row({button("?Plus", "+"), button("?Min", "-"), button("?Opnieuw", "Opnieuw"), button("?Sluiten", "Sluiten")}),
      row({button("?Move0", ">"), button("?Move1", "<"), button("?Move2", ">="), button("?Move3", "<="),
           button("?Move4", ">^"), button("?Move5", "<^")}),
  };
  Window w(std::move(spec));
  TreeWindow m(w, "BrowseTree");
  m.set_close_control(w.id_of("?Sluiten"), Response::Completed);
  TreeList tree(m, w.id_of("?Tree"), [&asked](const TreeList::Node* parent) {
    const std::string id = parent ? parent->id : "";
    {
      std::lock_guard lock(asked.mutex);
      asked.parents.push_back(id);
    }
    std::vector<TreeList::Node> out;
    for (const std::string& child : categories.at(id)) {
      const std::string text = child.substr(child.rfind('/') + 1);
      out.push_back({child, {text}, 0, "Categorie " + text, !categories.contains(child)});
    }
    return out;
  });
  m.tree = &tree;
  m.all = w.id_of("?Plus");
  m.none = w.id_of("?Min");
  m.again = w.id_of("?Opnieuw");
  for (int i = 0; i < 6; ++i) m.moves.push_back(w.id_of("?Move" + std::to_string(i)));
  return m.run();
}

// Each open row as its indentation, expander and text: "  - Rund".
std::vector<std::string> shown(const Screen& s) {
  std::vector<std::string> out;
  for (const ListRow& r : s.list("?Tree").rows) {
    const char* mark = r.expander == Expander::Collapsed ? "+ " : r.expander == Expander::Expanded ? "- " : "  ";
    out.push_back(std::string(static_cast<std::size_t>(r.level) * 2, ' ') + mark + r.cells[0].text);
  }
  return out;
}

TEST(TreeList, LoadsChildrenWhenOpenedAndRebuildsAsItWasLeft) {
  testing::Driver driver;
  Asked asked;
  auto run = driver.start("BrowseTree", [&] { return BrowseTree(asked); });
  Screen s = run.screen();
  EXPECT_TRUE(s.list("?Tree").tree);
  EXPECT_EQ(shown(s), (std::vector<std::string>{"+ Dier", "+ Plant"}));
  EXPECT_EQ(asked.take(), (std::vector<std::string>{""}));

  struct Step {
    std::function<void()> act;
    std::vector<std::string> rows;
    std::vector<std::string> asked;  // only the opened node's children are read
  };
  const Step steps[] = {
      {[&] { s.select_row("?Tree", 0); s.key("?Tree", ctrl(KeyCode::Right)); },
       {"- Dier", "  + Rund", "    Varken", "+ Plant"}, {"Dier"}},
      {[&] { s.select_row("?Tree", 1); s.key("?Tree", ctrl(KeyCode::Right)); },
       {"- Dier", "  - Rund", "      Kalf", "    Varken", "+ Plant"}, {"Dier/Rund"}},
      {[&] { s.select_row("?Tree", 2); s.press("?Opnieuw"); },
       {"- Dier", "  - Rund", "      Kalf", "    Varken", "+ Plant"}, {"", "Dier", "Dier/Rund"}},
      // The window comes back: read again, as it was left.
      {[&] { s.activate(true); }, {"- Dier", "  - Rund", "      Kalf", "    Varken", "+ Plant"},
       {"", "Dier", "Dier/Rund"}},
      {[&] { s.select_row("?Tree", 0); s.key("?Tree", ctrl(KeyCode::Left)); }, {"+ Dier", "+ Plant"}, {}},
      // Closed and opened again: Rund was closed with its parent, so it comes back closed.
      {[&] { s.key("?Tree", ctrl(KeyCode::Right)); }, {"- Dier", "  - Rund", "      Kalf", "    Varken", "+ Plant"},
       {"Dier", "Dier/Rund"}},
      {[&] { s.press("?Min"); }, {"+ Dier", "+ Plant"}, {""}},
      {[&] { s.press("?Plus"); },
       {"- Dier", "  - Rund", "      Kalf", "    Varken", "- Plant", "    Graan"},
       {"", "Dier", "Dier/Rund", "Plant"}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i].act();
    EXPECT_EQ(shown(s), steps[i].rows) << "step " << i;
    EXPECT_EQ(asked.take(), steps[i].asked) << "step " << i;
  }
  s.press("?Sluiten");
  EXPECT_EQ(run.result(), Response::Completed);
}

TEST(TreeList, SelectionStaysOnItsNodeAcrossRebuildAndCollapse) {
  testing::Driver driver;
  Asked asked;
  auto run = driver.start("BrowseTree", [&] { return BrowseTree(asked); });
  Screen s = run.screen();
  s.press("?Plus");  // Dier, Rund, Kalf, Varken, Plant, Graan
  struct Step {
    int select;
    std::function<void()> act;
    std::string selected;  // the selected node's text afterwards
  };
  const Step steps[] = {
      {5, [&] { s.press("?Opnieuw"); }, "Graan"},
      {3, [&] { s.expander("?Tree", 1, false); }, "Varken"},  // above it, Rund closes
      {2, [&] { s.expander("?Tree", 0, false); }, "Dier"},    // its parent closes
      {1, [&] { s.expander("?Tree", 0, true); }, "Plant"},    // opened above it
  };
  for (const Step& step : steps) {
    s.select_row("?Tree", step.select);
    step.act();
    const ListData l = s.list("?Tree");
    ASSERT_GE(l.selected, 0);
    EXPECT_EQ(l.rows[static_cast<std::size_t>(l.selected)].cells[0].text, step.selected);
  }
  EXPECT_THROW(s.expander("?Tree", 2, true), testing::DriverError);  // Varken has no children
  s.press("?Sluiten");
  run.result();
}


// The frame's navigation walks the tree as if it were fully expanded, opening nodes on its way.
TEST(TreeList, NavigationMovesAsThroughTheFullyExpandedTreeOpeningNodes) {
  testing::Driver driver;
  Asked asked;
  auto run = driver.start("BrowseTree", [&] { return BrowseTree(asked); });
  Screen s = run.screen();
  s.select_row("?Tree", 0);
  const struct {
    const char* move;
    const char* selected;
  } steps[] = {
      {"?Move0", "  + Rund"},    // the next row: Dier opens
      {"?Move2", "    Varken"},  // the next node on Rund's level: Rund opens on the way
      {"?Move4", "+ Plant"},     // the next node one level up
      {"?Move3", "- Dier"},      // the previous node on Plant's level
      {"?Move2", "+ Plant"},
      {"?Move1", "    Varken"},  // the previous row
      {"?Move5", "- Dier"},      // the previous node one level up
      {"?Move1", "- Dier"},      // nothing before the first row: it stays
      {"?Move4", "- Dier"},      // nothing above the top level: it stays, the walk opened all
  };
  for (const auto& step : steps) {
    s.press(step.move);
    const std::vector<std::string> rows = shown(s);
    const int at = s.selected("?Tree");
    ASSERT_GE(at, 0) << step.move;
    // "+ Rund" reads "- Rund" once the walk has opened it; compare the node's name.
    EXPECT_EQ(rows[static_cast<std::size_t>(at)].substr(rows[static_cast<std::size_t>(at)].find_first_not_of(" +-")),
              std::string(step.selected).substr(std::string(step.selected).find_first_not_of(" +-")))
        << step.move;
  }
  EXPECT_EQ(shown(s), (std::vector<std::string>{"- Dier", "  - Rund", "      Kalf", "    Varken", "- Plant", "    Graan"}));
  s.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace rt::ui
