// A document's line grid on the Qt front end, worked by keyboard alone: Ins adds a line and
// opens its first cell, Enter goes from cell to cell (also from one left as it was), Del asks
// before a line goes. The Menu key opens the grid's context menu once.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/ui/kit/tests/document_fixture.h"

namespace rt::qt::fixture {
namespace {

class DocumentDesktopTest : public DesktopTest {
protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ui::document_testing::register_document_tables();
    ui::document_testing::seed_document();
  }
  // A key as the keyboard gives it, to the widget that has the focus.
  void type_key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, k, mods);
    settle();
  }
};

// A cell's editor is open in the grid, with the focus.
bool editing(const QTableWidget* grid) {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && focus != grid && grid->isAncestorOf(focus);
}

TEST_F(DocumentDesktopTest, TheLineGridIsWorkedByKeyboard) {
  auto run = driver_->start("UpdateDocument", [] { return ui::document_testing::UpdateDocument(ui::Request::Change); });
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Document wijzigen");
  ASSERT_NE(form, nullptr);
  auto* tabs = form->findChild<QTabWidget*>("?CurrentTab");
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);
  settle();
  auto* grid = form->findChild<QTableWidget*>("?Regels");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rowCount(), 2);
  run.screen().select_row("?Regels", 0);
  settle();
  grid->setFocus();
  settle();

  type_key(Qt::Key_Insert);
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_TRUE(editing(grid));
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(grid->currentColumn(), 1);
  QTest::keyClicks(QApplication::focusWidget(), "KIWI");
  type_key(Qt::Key_Return);
  EXPECT_EQ(run.screen().rows("?Regels")[1][1], "KIWI");
  EXPECT_TRUE(editing(grid));
  EXPECT_EQ(grid->currentColumn(), 2);
  type_key(Qt::Key_Return);  // the description left as primed
  EXPECT_TRUE(editing(grid));
  EXPECT_EQ(grid->currentColumn(), 3);
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_document_grid.png"));
  type_key(Qt::Key_Escape);  // closes the cell, not the window
  ASSERT_TRUE(form->isVisible());

  grid->setFocus();
  settle();
  type_key(Qt::Key_Delete);
  ui::testing::Screen ask = run.screen();
  ASSERT_EQ(ask.kind(), ui::WindowKind::Message);
  ask.answer(MessageAnswer::Yes);
  settle();
  // The new line went (it was the selected one): nothing is left to save, so "Annuleren"
  // closes without asking.
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(run.screen().rows("?Regels")[1][1], "PEER");
  run.screen().press("?Annuleren");
  EXPECT_EQ(run.result(), ui::Response::Cancelled);
}

// On X11 the Menu key comes as the keyboard's context-menu event and as the key, which the grid
// takes as a key of its window: one menu, not a second after the first.
TEST_F(DocumentDesktopTest, TheMenuKeyOpensTheGridsMenuOnce) {
  static int pressed = 0;
  pressed = 0;
  auto run = driver_->start("UpdateDocument", [] {
    using namespace ui::document_testing;
    Tables t;
    Totals totals;
    const OpenGuard open(t.dkp);
    t.DKP.NUMMER = 1;
    EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
    ui::DocumentDecl d = document(t, totals);
    d.grid.buttons = {{.name = "?Bij", .text = "Bij", .action = [] { ++pressed; }, .menu_text = "&Bij"}};
    return ui::run_document(d, ui::Call{.request = ui::Request::Change});
  });
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Document wijzigen");
  ASSERT_NE(form, nullptr);
  form->findChild<QTabWidget*>("?CurrentTab")->setCurrentIndex(1);
  settle();
  auto* grid = form->findChild<QTableWidget*>("?Regels");
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  settle();

  QContextMenuEvent by_keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), grid->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(grid, &by_keyboard);
  type_key(Qt::Key_Menu);
  ASSERT_EQ(run.screen().kind(), ui::WindowKind::Popup);
  auto* popup = qobject_cast<QMenu*>(desktop().view(run.screen().ref().id()));
  ASSERT_NE(popup, nullptr);
  popup->findChild<QAction*>("?Item1")->trigger();  // "&Bij"
  settle();
  EXPECT_EQ(pressed, 1);
  EXPECT_NE(run.screen().kind(), ui::WindowKind::Popup) << "the menu opened a second time";
  run.screen().press("?Annuleren");
  EXPECT_EQ(run.result(), ui::Response::Cancelled);
}

}  // namespace
}  // namespace rt::qt::fixture
