// The form kit's controls on the Qt front end: a form with a lookup field, a list of link
// ticks and a child list edited in place, shown and worked through the widgets; and the window
// that takes the keys when a lookup or a form closes.

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"
#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/ui/date_popup.h"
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

// The form of party 1, changed, on the thread's own tables.
ui::Response ChangePartij(PartyTables& t) {
  t.PAR.NUMMER = 1;
  if (t.par.fetch(t.PAR.NummerKey) != Severity::Benign) return ui::Response::None;
  return ui::fixture::UpdatePartij(t, ui::Request::Change, {});
}

ui::Response ChangePartij() {
  PartyTables t;
  const OpenGuard open(t.par);
  return ChangePartij(t);
}

TEST_F(FormKitDesktopTest, ALookupFieldLinkTicksAndInPlaceEditsThroughTheWidgets) {
  auto run = driver_->start("UpdatePartij", [] { return ChangePartij(); });
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Partij wijzigen");
  ASSERT_NE(form, nullptr);

  // The lookup: the typed code is found and its name shows beside it.
  run.screen().type("?PAR:LAND", "be");
  settle();
  EXPECT_EQ(form->findChild<QLineEdit*>("?PAR:LAND")->text().trimmed(), "BE");
  EXPECT_EQ(form->findChild<QLabel*>("?LandNaam")->text(), "België");
  ASSERT_NE(form->findChild<QPushButton*>("?LandZoek"), nullptr);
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

// A list of parties whose "Wijzigen" opens the form of party 1 on the list's own thread, as a
// browse calls its form: the list waits, disabled, behind the form.
struct OpensTheForm final : ui::WindowComponent {
  OpensTheForm(PartyTables& t, ui::ControlId button) : t(t), button(button) {}
  ui::Next take_event(const ui::Event& e) override {
    if (e.kind != ui::EventKind::Accepted || e.control != button) return ui::Next::Default;
    ChangePartij(t);
    return ui::Next::Handled;
  }
  PartyTables& t;
  ui::ControlId button;
};

ui::Response BrowsePartij() {
  PartyTables t;
  const OpenGuard open({t.par, t.lnx});
  ui::WindowSpec spec{.caption = "Partijen"};
  spec.controls = {ui::row({ui::button("?Wijzigen", "Wijzigen"), ui::button("?Sluiten", "Sluiten")})};
  ui::Window w(std::move(spec));
  ui::WindowManager m(w, "BrowsePartij");
  m.set_close_control(w.id_of("?Sluiten"), ui::Response::Completed);
  OpensTheForm opens(t, w.id_of("?Wijzigen"));
  m.add_item(opens);
  return m.run();
}

// A window of a thread of its own, that the user can work in beside the others.
ui::Response Notitie() {
  ui::WindowSpec spec{.caption = "Notitie"};
  spec.controls = {ui::row({ui::button("?OK", "OK")})};
  ui::Window w(std::move(spec));
  ui::WindowManager m(w, "Notitie");
  m.set_ok_control(w.id_of("?OK"));
  return m.run();
}

// The window the user works in after a lookup or a form closed: the one that opened it, in
// front, with the focus where its procedure put it, so that the keys go on there.
// A date's month grid pops up as a calendar of weeks from Monday: the keys move its day on the
// screen and in the model, Enter or a click picks a day, and the grid closed leaves none.
TEST_F(FormKitDesktopTest, TheMonthGridIsWorkedByKeysAndMouse) {
  const auto grid_of = [this](ui::WindowId id) -> QCalendarWidget* {
    QWidget* popup = desktop().view(id);
    return popup ? popup->findChild<QCalendarWidget*>("?Maand") : nullptr;
  };
  {
    auto run = driver_->start("Kalender", [] { return ui::choose_date(make_date(2026, 3, 31)); });
    settle();
    const ui::WindowId id = run.screen().ref().id();
    QCalendarWidget* grid = grid_of(id);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->selectedDate(), QDate(2026, 3, 31));
    EXPECT_EQ(grid->firstDayOfWeek(), Qt::Monday);
    EXPECT_TRUE(desktop().save_screenshot(id, "qt_month_grid.png"));
    auto* days = grid->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Right);
    settle();
    EXPECT_EQ(run.screen().value("?Maand"), std::to_string(make_date(2026, 4, 1)));
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(run.result(), make_date(2026, 4, 1));
  }
  {
    auto run = driver_->start("Kalender", [] { return ui::choose_date(make_date(2026, 3, 31)); });
    settle();
    QCalendarWidget* grid = grid_of(run.screen().ref().id());
    ASSERT_NE(grid, nullptr);
    emit grid->clicked(QDate(2026, 3, 12));  // as a click on the 12th does
    EXPECT_EQ(run.result(), make_date(2026, 3, 12));
  }
  auto run = driver_->start("Kalender", [] { return ui::choose_date(make_date(2026, 3, 31)); });
  settle();
  QWidget* popup = desktop().view(run.screen().ref().id());
  ASSERT_NE(popup, nullptr);
  popup->hide();  // a click elsewhere
  EXPECT_EQ(run.result(), std::nullopt);
}

// Where the program puts the focus in a text entry, at the form's start and when a rule sends
// it back to a refused value, the text is selected: what is typed replaces it.
TEST_F(FormKitDesktopTest, AnEntryTheProgramFocusesHasItsTextSelected) {
  auto partij = driver_->start("UpdatePartij", [] { return ChangePartij(); });
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Partij wijzigen");
  ASSERT_NE(form, nullptr);
  auto* first = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->text().isEmpty());
  EXPECT_EQ(first->selectedText(), first->text());

  // A discount out of range is refused: the procedure puts the focus back in its field.
  partij.screen().type("?PAR:KORTING", "99");
  settle();
  auto* korting = form->findChild<QLineEdit*>("?PAR:KORTING");
  ASSERT_NE(korting, nullptr);
  ASSERT_EQ(QApplication::focusWidget(), korting);
  EXPECT_EQ(korting->selectedText(), korting->text());
  QTest::keyClicks(korting, "7");
  EXPECT_EQ(korting->text(), "7");

  form->findChild<QPushButton*>("?Annuleren")->click();
  settle();
  if (auto* sure = qobject_cast<QMessageBox*>(desktop().view(partij.screen().ref().id())))
    sure->findChild<QPushButton*>("?Ja")->click();
  EXPECT_EQ(partij.result(), ui::Response::Cancelled);
}

TEST_F(FormKitDesktopTest, AfterALookupOrAFormTheWindowThatOpenedItIsActiveAndTakesTheKeys) {
  auto run = driver_->start("BrowsePartij", [] { return BrowsePartij(); });
  settle();
  QMdiSubWindow* list = sub_window(desktop(), "Partijen");
  ASSERT_NE(list, nullptr);
  list->findChild<QPushButton*>("?Wijzigen")->click();
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Partij wijzigen");
  ASSERT_NE(form, nullptr);
  auto* land = form->findChild<QLineEdit*>("?PAR:LAND");
  auto* naam = form->findChild<QLineEdit*>("?PAR:NAAM");
  ASSERT_TRUE(land && naam);
  auto in_front = [this](QMdiSubWindow* w) {
    return desktop().area()->activeSubWindow() == w && desktop().area()->subWindowList(QMdiArea::StackingOrder).last() == w;
  };

  // By the key on the entry, and by its button: each time a country is chosen in the lookup.
  for (const bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "key" : "button");
    land->setFocus(Qt::TabFocusReason);
    settle();
    if (by_key) {
      QTest::keyClick(land, Qt::Key_F4);
    } else {
      auto* zoek = form->findChild<QPushButton*>("?LandZoek");
      zoek->setFocus(Qt::TabFocusReason);
      QTest::keyClick(zoek, Qt::Key_Space);
    }
    settle();
    QMdiSubWindow* lookup = sub_window(desktop(), "Selecteer een land");
    ASSERT_NE(lookup, nullptr);
    EXPECT_TRUE(in_front(lookup));
    auto* rows = lookup->findChild<QTableWidget*>("?Browse");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), rows);
    QTest::keyClick(rows, by_key ? Qt::Key_Down : Qt::Key_End, by_key ? Qt::NoModifier : Qt::ControlModifier);
    settle();
    QTest::keyClick(rows, Qt::Key_Return);
    settle();
    ASSERT_EQ(sub_window(desktop(), "Selecteer een land"), nullptr);

    EXPECT_TRUE(in_front(form)) << "active: " << desktop().area()->activeSubWindow()->windowTitle().toStdString();
    EXPECT_TRUE(form->widget()->isEnabled());
    EXPECT_EQ(land->text().trimmed(), by_key ? "DE" : "NL");
    EXPECT_EQ(QApplication::focusWidget(), land);
  }

  // The list waits for its form: reaching it brings the form to the front instead.
  desktop().area()->setActiveSubWindow(list);
  settle();
  EXPECT_TRUE(in_front(form));
  EXPECT_EQ(QApplication::focusWidget(), land);

  // Going back through the windows by keyboard (Ctrl+Shift held) passes the list by, to the
  // window before it that takes input: the last one opened.
  auto note = driver_->start("Notitie", Notitie);
  settle();
  QMdiSubWindow* notitie = sub_window(desktop(), "Notitie");
  ASSERT_NE(notitie, nullptr);
  QTest::keyPress(desktop().main_window(), Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  desktop().area()->setActiveSubWindow(list);
  settle();
  QTest::keyRelease(desktop().main_window(), Qt::Key_Shift, Qt::NoModifier);
  EXPECT_TRUE(in_front(notitie));

  // A click in another field of the form goes there, and so does what is typed next.
  naam->setFocus(Qt::MouseFocusReason);
  settle();
  QTest::keyClicks(QApplication::focusWidget(), "X");
  settle();
  EXPECT_EQ(naam->text().trimmed(), "JansenX");
  EXPECT_EQ(land->text().trimmed(), "NL");

  // The form closed: the list is in front again and takes the keys.
  form->findChild<QPushButton*>("?Annuleren")->click();
  settle();
  if (auto* sure = qobject_cast<QMessageBox*>(desktop().view(run.screen().ref().id())))
    sure->findChild<QPushButton*>("?Ja")->click();
  settle();
  ASSERT_EQ(sub_window(desktop(), "Partij wijzigen"), nullptr);
  EXPECT_TRUE(in_front(list));
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus && list->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "nothing");
  list->findChild<QPushButton*>("?Sluiten")->click();
  EXPECT_EQ(run.result(), ui::Response::Completed);
  note.screen().press("?OK");
  note.result();
}

// A click into a window that is not in front chooses the control there, also where its
// procedure moved the focus while the user worked in another window.
TEST_F(FormKitDesktopTest, AClickIntoAWindowBehindGoesBeforeAnOlderMoveOfItsProcedure) {
  auto partij = driver_->start("UpdatePartij", [] { return ChangePartij(); });
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Partij wijzigen");
  ASSERT_NE(form, nullptr);
  auto other = driver_->start("Notitie", Notitie);
  settle();
  ASSERT_EQ(desktop().area()->activeSubWindow(), sub_window(desktop(), "Notitie"));
  // A discount out of range is refused: the procedure puts the focus back in its field.
  partij.screen().type("?PAR:KORTING", "99");
  settle();
  auto* naam = form->findChild<QLineEdit*>("?PAR:NAAM");
  ASSERT_NE(naam, nullptr);
  QTest::mouseClick(naam, Qt::LeftButton);
  settle();
  EXPECT_EQ(desktop().area()->activeSubWindow(), form);
  EXPECT_EQ(QApplication::focusWidget(), naam);
  other.screen().press("?OK");
  other.result();
  form->findChild<QPushButton*>("?Annuleren")->click();
  settle();
  if (auto* sure = qobject_cast<QMessageBox*>(desktop().view(partij.screen().ref().id())))
    sure->findChild<QPushButton*>("?Ja")->click();
  EXPECT_EQ(partij.result(), ui::Response::Cancelled);
}

}  // namespace
}  // namespace rt::qt::fixture
