// A tree list on the screen: nodes indented under their parents with their expanders, a click
// on an expander opens the node, and a two-line cell shows both lines.

#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/ui/tree_list.h"

namespace rt::qt {
namespace {

using fixture::sub_window;

// Children by parent name, with the roots under the empty name. A name that is no key, such as
// "Varkens", is a leaf.
const std::map<std::string, std::vector<std::string>> categories = {
    {"", {"Diervoeders", "Kunstmest", "Zaaizaad"}},
    {"Diervoeders", {"Rundvee", "Varkens", "Pluimvee"}},
    {"Rundvee", {"Kalveren", "Melkvee"}},
    {"Kunstmest", {"Stikstof"}},
    {"Zaaizaad", {"Gras", "Mais"}},
};

struct TreeWindow : ui::WindowManager {
  using ui::WindowManager::WindowManager;
};

ui::Response BrowseCategorie() {
  // Both columns bind to this one string as a placeholder; the cell texts come from the nodes
  // built below.
  std::string unused;
  ui::WindowSpec spec{.caption = "Productcategorieën", .resizable = true};
  spec.controls = {
      ui::list("?Tree", {ui::column("Categorie", ui::bind(unused), 140), ui::column("Artikelen", ui::bind(unused), 60)}, 12)
          .icons({"Icons\\folder.ico", "Icons\\page_white.ico"}),
      ui::button("?Sluiten", "Sluiten"),
  };
  ui::Window w(std::move(spec));
  TreeWindow m(w, "BrowseCategorie");
  m.set_close_control(w.id_of("?Sluiten"), ui::Response::Completed);
  // Supplies one level at a time: a null parent asks for the roots, any other for the children of
  // its id. A leaf must not be asked, since at() throws for a name that is no key.
  ui::TreeList tree(m, w.id_of("?Tree"), [](const ui::TreeList::Node* parent) {
    std::vector<ui::TreeList::Node> out;
    for (const std::string& child : categories.at(parent ? parent->id : "")) {
      const bool leaf = !categories.contains(child);
      // The second cell is a number derived from the name's length, so it is the same on each run:
      // "Rundvee" has 7 letters and gives "21".
      out.push_back({child, {child, std::to_string(child.size() * 3)}, leaf ? 2 : 1, "Categorie " + child, leaf});
    }
    return out;
  });
  return m.run();
}

class TreeQtTest : public fixture::DesktopTest {};

TEST_F(TreeQtTest, ShowsNodesIndentedWithExpandersThatOpenOnAClick) {
  auto run = driver_->start("BrowseCategorie", [] { return BrowseCategorie(); });
  settle();
  QMdiSubWindow* window = sub_window(desktop(), "Productcategorieën");
  ASSERT_NE(window, nullptr);
  auto* list = window->findChild<QTableWidget*>("?Tree");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(0, 0)->text(), QString::fromUtf8("\u25B8 Diervoeders"));
  // All its nodes show at once: the handle fills the scroll bar, which has nowhere to go.
  QScrollBar* bar = nullptr;
  // Looks only at direct children of the list's parent, so the scroll bars inside the table widget
  // itself are not picked up by mistake.
  for (QScrollBar* b : list->parentWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    if (b->orientation() == Qt::Vertical) bar = b;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), bar->minimum());

  // A click on the first node's expander, then on the one of its first child.
  auto click_expander = [&](int row) {
    // Fetched anew on each call, because opening a node adds rows and shifts the ones below.
    QTableWidgetItem* item = list->item(row, 0);
    const QRect cell = list->visualItemRect(item);
    const int level = item->data(Qt::UserRole + 1).toInt();
    // Steps over the indent, a margin and the icon if there is one, then 2 pixels into the
    // expander. Without an icon, level 1 gives 16 + 4 + 2 = 22 pixels from the cell's left edge.
    // These numbers must follow the list's drawing, or the click misses.
    const QPointF at(cell.left() + level * 16 + 4 + (item->icon().isNull() ? 0 : list->iconSize().width() + 4) + 2,
                     cell.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Item views take mouse events on their viewport, and visualItemRect gives viewport
    // coordinates, so the point needs no conversion.
    QApplication::sendEvent(list->viewport(), &press);
    settle();
  };
  click_expander(0);
  // The 3 roots plus the 3 children of "Diervoeders", which come directly below it as rows 1 to 3.
  ASSERT_EQ(list->rowCount(), 6);
  EXPECT_EQ(list->item(1, 0)->text(), QString::fromUtf8("\u25B8 Rundvee"));
  EXPECT_EQ(list->item(1, 0)->data(Qt::UserRole + 1).toInt(), 1);
  click_expander(1);
  // "Rundvee" in row 1 adds its 2 children, so 6 becomes 8 and "Kalveren" lands in row 2.
  ASSERT_EQ(list->rowCount(), 8);
  EXPECT_EQ(list->item(2, 0)->text(), QString::fromUtf8("   Kalveren"));  // a leaf: no expander
  EXPECT_EQ(list->item(2, 0)->data(Qt::UserRole + 1).toInt(), 2);
  EXPECT_EQ(list->item(2, 0)->toolTip(), "Categorie Kalveren");
  list->selectRow(2);
  settle();
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_tree.png"));

  run.screen().press("?Sluiten");
  EXPECT_EQ(run.result(), ui::Response::Completed);
}

}  // namespace
}  // namespace rt::qt
