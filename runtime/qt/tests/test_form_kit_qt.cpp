// The form kit's controls on the Qt front end: a form with a lookup field, a list of link
// ticks and a child list edited in place, shown and worked through the widgets.

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "runtime/data/open_guard.h"
#include "runtime/qt/tests/desktop_fixture.h"
#include "tests/form_kit.h"

namespace rt::qt::fixture {
namespace {

using ui::fixture::PartyTables;

class FormKitDesktopTest : public DesktopTest {
protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ui::fixture::register_form_kit_tables();
    ui::fixture::seed_form_kit();
  }
};

TEST_F(FormKitDesktopTest, ALookupFieldLinkTicksAndInPlaceEditsThroughTheWidgets) {
  auto run = driver_->start("UpdatePartij", [] {
    PartyTables t;
    const OpenGuard open(t.par);
    t.PAR.NUMMER = 1;
    if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return ui::Response::None;
    return ui::fixture::UpdatePartij(t, ui::Request::Change, {});
  });
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Partij wijzigen");
  ASSERT_NE(form, nullptr);

  // The lookup: the typed code is found and its name shows beside it.
  run.screen().type("?PAR:LAND", "be");
  settle();
  EXPECT_EQ(form->findChild<QLineEdit*>("?PAR:LAND")->text().trimmed(), "BE");
  EXPECT_EQ(form->findChild<QLabel*>("?LandNaam")->text(), "België");
  ASSERT_NE(form->findChild<QPushButton*>("?LandZoek"), nullptr);
  // A date field offers its calendar beside the typed date.
  EXPECT_EQ(form->findChild<QLineEdit*>("?PAR:SINDS")->actions().size(), 1);
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_form_lookup.png"));

  auto* tabs = form->findChild<QTabWidget*>("?Sheet");
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(2);
  settle();
  auto* groups = form->findChild<QTableWidget*>("?Groepen");
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(groups->rowCount(), 3);
  EXPECT_EQ(groups->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(groups->item(1, 0)->checkState(), Qt::Unchecked);
  groups->item(1, 0)->setCheckState(Qt::Checked);  // as a click on the box does
  settle();
  EXPECT_EQ(run.screen().rows("?Groepen")[1][0], "1");
  EXPECT_EQ(groups->item(1, 0)->checkState(), Qt::Checked);
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_form_link_ticks.png"));

  tabs->setCurrentIndex(1);
  settle();
  auto* lines = form->findChild<QTableWidget*>("?Regels");
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->rowCount(), 2);
  EXPECT_FALSE(lines->item(0, 0)->flags() & Qt::ItemIsEditable);
  ASSERT_TRUE(lines->item(0, 1)->flags() & Qt::ItemIsEditable);
  lines->item(0, 1)->setText("15");  // as the cell's editor leaves it
  settle();
  EXPECT_EQ(run.screen().rows("?Regels")[0][1], " 15");
  EXPECT_EQ(lines->item(0, 1)->text(), " 15");
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), "qt_form_child_list.png"));

  run.screen().press("?OK");
  EXPECT_EQ(run.result(), ui::Response::Completed);
}

}  // namespace
}  // namespace rt::qt::fixture
