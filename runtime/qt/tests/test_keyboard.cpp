// Working by keyboard alone: Enter, Tab, Esc, Alt and F10 on the Qt front end, sent through
// QTest as a keyboard sends them (the shortcut check first, then the key to the focused widget).

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

#include <functional>
#include <utility>
#include <string>

#include "runtime/core/errors.h"
#include "runtime/qt/application.h"
#include "runtime/qt/desktop.h"
#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/ui/window_manager.h"
#include "tests/code_table.h"

namespace rt::qt {
namespace {

// Starts window procedures through `driver_`, sends real key events to their Qt widgets and checks
// where the focus, the open windows and the values end up. A test settles after a start, finds the
// window by its caption, focuses a widget and calls `key()`, which settles again so that the
// effects can be read at once. What the user did comes back as the string or outcome the procedure
// returns, so a wrong button or a lost value shows there even where the widgets look right. Each
// run has to be ended, by a button, a key or a close, before `result()` is taken. Some tests also
// read the model through a snapshot, to see that it agrees with the widgets.
class KeyboardTest : public fixture::DesktopTest {
protected:
  // Named like the free function it calls, which it hides inside the class; the qualified call is
  // needed, or it would look for itself. Tests check the pointer for null after a start, and later
  // compare it with a new lookup to see that the same window is still open.
  QMdiSubWindow* sub_window(const QString& caption) { return fixture::sub_window(desktop(), caption); }
  // A key as the keyboard gives it: to the widget that has the focus, or to an open popup.
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The target is looked up anew at each call, because the key before may have moved the focus.
    // With no focus and no popup the assertion fails and returns from this helper only: the test
    // that called it goes on, with a failure recorded.
    QWidget* focus = QApplication::focusWidget();
    // `keyClick` hands the key to exactly the widget it is given, while an open popup takes the
    // keyboard on a real desktop. Without this step a key meant for a dropped list or a menu would
    // go to the widget below it. A popup without a focused child gets the key itself.
    if (QWidget* popup = QApplication::activePopupWidget())
      focus = popup->focusWidget() ? popup->focusWidget() : popup;
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, static_cast<Qt::Key>(k), mods);
    settle();
  }
};

// A form with a field, a memo, and OK (the default button) and Annuleren; it ends with the
// button that ended it and what the fields held.
std::string form(bool ok_enabled) {
  // The bound strings are declared before the window and so outlive it; they are read again after
  // `run()` to build the result. Typing "Jansen" and ending with OK gives "OK|Jansen|", the last
  // part empty because the memo was left alone.
  std::string naam, memo, ended = "?";
  ui::WindowSpec spec{.caption = "Artikel"};
  spec.controls = {ui::row({ui::prompt("&Naam:"), ui::entry("?Naam", ui::bind(naam), "@s20")}),
                   ui::ControlSpec(ui::ControlKind::Text, "?Memo").bind(ui::bind(memo)).lines(3),
                   ui::row({ui::button("?OK", "OK").default_button().disabled(!ok_enabled),
                            ui::button("?Annuleren", "Annuleren")})};
  ui::Window w(std::move(spec));
  ui::WindowManager m(w, "Artikel");
  m.set_ok_control(w.id_of("?OK"));
  m.set_cancel_control(w.id_of("?Annuleren"));
  const ui::Response r = m.run();
  // Only `Completed` counts as OK. Every other response reads as "Annuleren", whichever way the
  // window was left.
  ended = r == ui::Response::Completed ? "OK" : "Annuleren";
  return ended + "|" + naam + "|" + memo;
}

// Each case opens a fresh form, types a name, moves the focus to the case's control and presses
// Enter there. The result string tells which button was pressed; a null result means that Enter
// may not end the form at all.
TEST_F(KeyboardTest, EnterPressesTheButtonWithTheFocusOrTheDefaultButtonButMakesANewLineInAMemo) {
  struct Case {
    const char* name;
    bool ok_enabled;
    const char* focus;  // the control Enter is pressed in
    Qt::KeyboardModifiers mods;
    const char* result;  // null: the window stays open
  };
  // "focused button" has OK enabled as the default as well, so its "Annuleren|Jansen|" proves that
  // the focus goes before the default. "default disabled" expects nothing to happen: Enter may not
  // press a disabled OK, nor fall through to Annuleren.
  const Case cases[] = {
      {"field", true, "?Naam", Qt::NoModifier, "OK|Jansen|"},
      {"keypad", true, "?Naam", Qt::KeypadModifier, "OK|Jansen|"},
      {"focused button", true, "?Annuleren", Qt::NoModifier, "Annuleren|Jansen|"},
      {"memo", true, "?Memo", Qt::NoModifier, nullptr},
      {"default disabled", false, "?Naam", Qt::NoModifier, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case is captured by reference, which holds because the array outlives the loop and both
    // ways through the body take `run.result()` before the next case starts.
    auto run = driver_->start("Artikel", [&c] { return form(c.ok_enabled); });
    settle();
    QMdiSubWindow* view = sub_window("Artikel");
    ASSERT_NE(view, nullptr);
    auto* naam = view->findChild<QLineEdit*>("?Naam");
    auto* memo = view->findChild<QPlainTextEdit*>("?Memo");
    ASSERT_TRUE(naam && memo);
    EXPECT_EQ(QApplication::focusWidget(), naam);
    QTest::keyClicks(naam, "Jansen");
    view->findChild<QWidget*>(c.focus)->setFocus(Qt::TabFocusReason);
    // The comparison goes through `std::string`, since two `const char*` would compare addresses.
    // The "a" gives the memo text of its own, so that the Enter after it must give exactly "a\n":
    // a newline behind the letter, and just one.
    if (c.focus == std::string("?Memo")) QTest::keyClicks(memo, "a");
    key(Qt::Key_Return, c.mods);
    if (c.result) {
      EXPECT_EQ(run.result(), c.result);
      continue;
    }
    ASSERT_EQ(sub_window("Artikel"), view);
    if (c.focus == std::string("?Memo")) {
      EXPECT_EQ(memo->toPlainText(), "a\n");
      EXPECT_EQ(QApplication::focusWidget(), memo);
    }
    view->findChild<QPushButton*>("?Annuleren")->click();
    // "Annuleren|" is ten characters long, so only the way the form ended is compared. What
    // follows differs by case: the memo case also has the typed text and its new line.
    EXPECT_EQ(run.result().substr(0, 10), "Annuleren|");
  }
}

// A code that exists already makes the form refuse with a message box. While the box is up the
// form's contents are disabled, which takes the focus from its fields, so the program has to put
// it back when the box goes. The test follows that round and then types, to see that the keys
// really arrive.
TEST_F(KeyboardTest, AfterAMessageBoxTheFocusIsBackInTheFormAndTypingGoesThere) {
  seed({{"A1", "Appel", 1, 0}});
  auto run = browse();
  settle();
  QMdiSubWindow* codes = sub_window("Codes");
  ASSERT_NE(codes, nullptr);
  codes->findChild<QPushButton*>("?Toevoegen")->click();
  settle();
  QMdiSubWindow* form = sub_window("Nieuwe code toevoegen");
  ASSERT_NE(form, nullptr);
  auto* code = form->findChild<QLineEdit*>("?TST:CODE");
  auto* naam = form->findChild<QLineEdit*>("?TST:NAAM");
  ASSERT_TRUE(code && naam);
  QTest::keyClicks(code, "A1");  // a code that exists already
  key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), naam);
  QTest::keyClicks(naam, "Peer");
  key(Qt::Key_Return);

  // The run's current screen is now the message box instead of the form, so its id leads to the
  // box's view. Had the form accepted the code, the cast would give null and the test would stop
  // here.
  auto* box = qobject_cast<QMessageBox*>(desktop().view(run.screen().ref().id()));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(form->widget()->isEnabled());
  box->defaultButton()->click();
  settle();
  EXPECT_EQ(desktop().area()->activeSubWindow(), form);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // Either field is accepted, because the point is that the focus is back on a field of this form.
  // On a failure the name of the widget that has it is printed.
  EXPECT_TRUE(focus == code || focus == naam) << focus->objectName().toStdString();
  auto* edit = qobject_cast<QLineEdit*>(focus);
  ASSERT_NE(edit, nullptr);
  // Put there by the program, with its text selected: what is typed replaces it.
  EXPECT_FALSE(edit->text().isEmpty());
  // For an empty field this would hold without any selection, which is why the text is checked
  // first. The "X" typed next must then be all that is left: with the text merely present and not
  // selected, "A1" would become "A1X".
  EXPECT_EQ(edit->selectedText(), edit->text());
  QTest::keyClicks(edit, "X");
  EXPECT_EQ(edit->text(), "X");
  form->findChild<QPushButton*>("?Annuleren")->click();
  settle();
  // Leaving the changed form may bring up a question. If the current view is no message box the
  // cast gives null and the step is skipped, so the clean-up works either way.
  if (auto* sure = qobject_cast<QMessageBox*>(desktop().view(run.screen().ref().id())))
    sure->findChild<QPushButton*>("?Ja")->click();  // the changes go
  settle();
  codes->close();
  run.result();
}

// A Qt table by default uses Tab to go from cell to cell, so both the row and the column are
// compared, next to the focus itself. The loop does the same with Shift held, to cover leaving the
// list backwards.
TEST_F(KeyboardTest, TabLeavesAListWithoutMovingItsSelection) {
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 0}});
  auto run = browse();
  settle();
  QMdiSubWindow* codes = sub_window("Codes");
  ASSERT_NE(codes, nullptr);
  auto* list = codes->findChild<QTableWidget*>("?Browse");
  ASSERT_NE(list, nullptr);
  for (Qt::KeyboardModifiers mods : {Qt::NoModifier, Qt::ShiftModifier}) {
    list->setFocus(Qt::TabFocusReason);
    list->selectRow(1);
    settle();
    // Read after the row is selected and the events are settled, so that it is the column Tab
    // starts from and no assumption about which one `selectRow` makes current.
    const int column = list->currentColumn();
    key(Qt::Key_Tab, mods);
    EXPECT_NE(QApplication::focusWidget(), list) << "shift " << (mods != Qt::NoModifier);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->currentColumn(), column);
    // The model keeps its own selected index, counted from 0. It has to be 1 like the widget's
    // row, or the program would work on another row than the one the user sees.
    EXPECT_EQ(run.screen().snapshot()->find("?Browse")->list.selected, 1);
  }
  codes->close();
  run.result();
}

// The window has no cancel button, and Esc closes it as soon as no list is open. An Esc that
// slipped past the open list would therefore end the run, which the repeated lookup of the window
// catches. Both kinds of list are tried, since they are different controls with the same popup.
TEST_F(KeyboardTest, EscOnAnOpenDropListClosesTheListNotTheWindow) {
  auto run = driver_->start("Soort", [] {
    std::string soort = "M", land = "NL";
    ui::WindowSpec spec{.caption = "Soort"};
    spec.controls = {ui::row({ui::prompt("Soort:"), ui::drop_list("?Soort", ui::bind(soort), "Maand|#M|Kwartaal|#K")}),
                     ui::row({ui::prompt("Land:"), ui::drop_combo("?Land", ui::bind(land), "NL|DE|BE")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Soort");
    m.run();
    return soort + "|" + land;
  });
  settle();
  QMdiSubWindow* view = sub_window("Soort");
  ASSERT_NE(view, nullptr);
  for (const char* name : {"?Soort", "?Land"}) {
    SCOPED_TRACE(name);
    auto* combo = view->findChild<QComboBox*>(name);
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::TabFocusReason);
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    key(Qt::Key_Escape);
    ASSERT_EQ(sub_window("Soort"), view);
    EXPECT_FALSE(combo->view()->isVisible());
    // The offscreen platform leaves the closed list the active window; a desktop gives the
    // activation back to the window below.
    desktop().main_window()->activateWindow();
    settle();
    // The focus may be on the combo itself or on a widget inside it, such as the line edit of one
    // that can be typed in, so both count as being back in the control.
    EXPECT_TRUE(combo->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == combo);
  }
  key(Qt::Key_Escape);  // with the lists closed, Esc closes the window
  // The values the window started with come back unchanged: closing a list with Esc chooses
  // nothing.
  EXPECT_EQ(run.result(), "M|NL");
}

// Each list starts on its first item, so Down lights index 1 and Enter has to choose it: "Maand"
// becomes "Kwartaal", whose stored value is the "K" after the "#", and "NL" becomes "DE". OK is
// the default button, so an Enter that reached the window would close it. The final "OK|K|DE"
// shows that both choices also reached the bound strings.
TEST_F(KeyboardTest, EnterOnAnOpenDropListChoosesTheHighlightedItemNotTheDefaultButton) {
  auto run = driver_->start("Periode", [] {
    std::string soort = "M", land = "NL";
    ui::WindowSpec spec{.caption = "Periode"};
    spec.controls = {ui::row({ui::prompt("Soort:"), ui::drop_list("?Soort", ui::bind(soort), "Maand|#M|Kwartaal|#K|Jaar|#J")}),
                     ui::row({ui::prompt("Land:"), ui::drop_combo("?Land", ui::bind(land), "NL|DE|BE")}),
                     ui::row({ui::button("?OK", "OK").default_button(), ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Periode");
    m.set_ok_control(w.id_of("?OK"));
    m.set_cancel_control(w.id_of("?Annuleren"));
    const ui::Response r = m.run();
    return std::string(r == ui::Response::Completed ? "OK" : "Annuleren") + "|" + soort + "|" + land;
  });
  settle();
  QMdiSubWindow* view = sub_window("Periode");
  ASSERT_NE(view, nullptr);
  for (const char* name : {"?Soort", "?Land"}) {
    SCOPED_TRACE(name);
    auto* combo = view->findChild<QComboBox*>(name);
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::TabFocusReason);
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(combo->view()->isVisible());
    ASSERT_EQ(sub_window("Periode"), view) << "Enter went to the window's default button";
    EXPECT_EQ(combo->currentIndex(), 1);
    desktop().main_window()->activateWindow();
    settle();
  }
  // Clicked and not pressed with Enter, so that the default button plays no part in how the run
  // ends.
  view->findChild<QPushButton*>("?OK")->click();
  EXPECT_EQ(run.result(), "OK|K|DE");
}

// The same search is done in two ways: by typing on the list itself, which keeps the focus, and in
// the locator field, where Enter then has to choose the row found. The outcome of the select
// request tells which code the caller of the lookup gets.
TEST_F(KeyboardTest, TypingOnAListFindsTheRowBeyondThePageAndEnterInALookupsLocatorChoosesIt) {
  for (int i = 1; i <= 40; ++i) {
    // The zero keeps every code at three characters, R01 to R40, so that the order of the text is
    // the order of the numbers and the first code starting with "R3" is R30.
    const std::string code = (i < 10 ? "R0" : "R") + std::to_string(i);
    seed({{code.c_str(), "Rij", i, 0}});
  }
  auto run = browse(ui::Request::Select);
  settle();
  QMdiSubWindow* codes = sub_window("Selecteer een code");
  ASSERT_NE(codes, nullptr);
  auto* list = codes->findChild<QTableWidget*>("?Browse");
  auto* locator = codes->findChild<QLineEdit*>("?LocatorCode");
  ASSERT_TRUE(list && locator);
  ASSERT_LT(list->rowCount(), 35) << "the row looked for is to lie beyond the page";
  list->setFocus(Qt::TabFocusReason);
  // Typed in lower case although the codes are in upper case: the search has to ignore case. It
  // also has to join the two keys into one search text, since "3" alone starts no code.
  QTest::keyClicks(list, "r3");
  settle();
  // Reads the selection from the model's snapshot and not from the Qt table. The index counts
  // within the rows loaded now, not within all forty; a negative one means no selection and gives
  // an empty string. Cell 1 holds the code. The snapshot is kept in `s` so that the pointer into
  // it stays valid.
  const auto selected = [&] {
    const auto s = run.screen().snapshot();
    const ui::Control* c = s->find("?Browse");
    return c->list.selected < 0 ? std::string() : c->list.rows[static_cast<std::size_t>(c->list.selected)].cells[1].text;
  };
  EXPECT_EQ(selected(), "R30");
  EXPECT_EQ(locator->text(), "r3") << "the locator shows what was typed";
  EXPECT_EQ(QApplication::focusWidget(), list);

  locator->setFocus(Qt::TabFocusReason);
  // The field still shows "r3" from the search on the list. Selected, it is replaced by what is
  // typed; otherwise the new text would be added to it and find nothing.
  locator->selectAll();
  QTest::keyClicks(locator, "R17");
  settle();
  EXPECT_EQ(selected(), "R17");
  key(Qt::Key_Return);
  // A window that is still here is closed by hand after the failure is recorded, so that
  // `result()` has an ended run to return from and the checks below still report what came out.
  if (QMdiSubWindow* still = sub_window("Selecteer een code")) {
    ADD_FAILURE() << "Enter in the locator chose nothing";
    still->close();
  }
  const ui::fixture::BrowseOutcome out = run.result();
  EXPECT_EQ(out.response, ui::Response::Completed);
  EXPECT_EQ(out.code, "R17");
}

// Each step gives a key and the tab and field it must lead to, starting from tab 0. The widget,
// the model's value and the focus are all compared, because a tab that changes in Qt alone would
// leave the program on the old one.
TEST_F(KeyboardTest, CtrlTabAndCtrlPageDownGoThroughTheTabsOfTheWindowWithTheFocusOnTheirFirstField) {
  auto run = browse();
  settle();
  QMdiSubWindow* codes = sub_window("Codes");
  ASSERT_NE(codes, nullptr);
  auto* tabs = codes->findChild<QTabWidget*>("?CurrentTab");
  auto* by_code = codes->findChild<QLineEdit*>("?LocatorCode");
  auto* by_name = codes->findChild<QLineEdit*>("?LocatorNaam");
  ASSERT_TRUE(tabs && by_code && by_name);
  by_code->setFocus(Qt::TabFocusReason);
  // The model keeps the current tab as text, the index from 0, hence the `std::to_string` in the
  // comparison.
  const auto model_tab = [&] { return run.screen().snapshot()->find("?CurrentTab")->value; };
  struct Step {
    int key;
    Qt::KeyboardModifiers mods;
    int tab;
    QLineEdit* focus;
  };
  // There are two tabs, so each step also tests the wrap: the second Ctrl+Tab goes from 1 round to
  // 0, and the last step goes back from 0 to 1. The order matters, as each step starts where the
  // one before it ended.
  for (const Step& step : {Step{Qt::Key_Tab, Qt::ControlModifier, 1, by_name},
                           Step{Qt::Key_Tab, Qt::ControlModifier, 0, by_code},
                           Step{Qt::Key_PageDown, Qt::ControlModifier, 1, by_name},
                           Step{Qt::Key_PageUp, Qt::ControlModifier, 0, by_code},
                           Step{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1, by_name}}) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(step.mods, static_cast<Qt::Key>(step.key))).toString().toStdString());
    key(step.key, step.mods);
    EXPECT_EQ(tabs->currentIndex(), step.tab);
    EXPECT_EQ(model_tab(), std::to_string(step.tab));
    EXPECT_EQ(QApplication::focusWidget(), step.focus);
    EXPECT_EQ(desktop().area()->activeSubWindow(), codes);
  }
  // From the list below the tabs both go as well, Ctrl+Tab too: the frame's next window is
  // Ctrl+F6 there.
  codes->findChild<QTableWidget*>("?Browse")->setFocus(Qt::TabFocusReason);
  // The loop ended on tab 1, so Ctrl+PgDn wraps to 0 here and the Ctrl+Tab after it goes to 1. The
  // focus is put on the list again in between, because changing tabs may have moved it to a
  // locator.
  key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 0);
  codes->findChild<QTableWidget*>("?Browse")->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(model_tab(), "1");
  EXPECT_EQ(desktop().area()->activeSubWindow(), codes);
  codes->close();
  run.result();
}

// A sheet on a tab of another (an article's prices on its "Prijzen"): Ctrl+PgDn goes through the
// inner tabs and past the last of them on to the outer tab after "Prijzen"; Ctrl+PgUp back.
TEST_F(KeyboardTest, CtrlPageDownGoesPastTheLastTabOfAnInnerSheetToTheNextOuterTab) {
  // The inner sheet sits on the second of three outer tabs, with a tab on either side, so that the
  // keys can be followed into it and out again both ways. Each tab has one field to take the
  // focus.
  auto run = driver_->start("Artikel", [] {
    std::string code, verkoop, inkoop, talen;
    ui::WindowSpec spec{.caption = "Artikel"};
    spec.controls = {ui::sheet("?Blad", {ui::tab("Algemeen", {ui::entry("?Code", ui::bind(code), "@s10")}),
                                         ui::tab("Prijzen", {ui::sheet("?PrijzenBlad",
                                                                       {ui::tab("Verkoop", {ui::entry("?Verkoop", ui::bind(verkoop), "@s10")}),
                                                                        ui::tab("Inkoop", {ui::entry("?Inkoop", ui::bind(inkoop), "@s10")})})}),
                                         ui::tab("Talen", {ui::entry("?Talen", ui::bind(talen), "@s10")})})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Artikel");
    m.run();
    return std::string();
  });
  settle();
  QMdiSubWindow* form = sub_window("Artikel");
  ASSERT_NE(form, nullptr);
  form->findChild<QLineEdit*>("?Code")->setFocus(Qt::TabFocusReason);
  auto* outer = form->findChild<QTabWidget*>("?Blad");
  auto* inner = form->findChild<QTabWidget*>("?PrijzenBlad");
  ASSERT_TRUE(outer && inner);
  struct Step {
    // `outer` and `inner` are the tabs expected after the key, not before it.
    int key, outer, inner;
  };
  // From (0, 0) going down: onto the outer tab (1, 0), through the inner sheet (1, 1), then out of
  // it (2, 1). The inner sheet keeps its tab 1 while it is out of sight, so going up enters it at
  // (1, 1), its last tab, before (1, 0) and (0, 0).
  for (const Step& step : {Step{Qt::Key_PageDown, 1, 0}, Step{Qt::Key_PageDown, 1, 1}, Step{Qt::Key_PageDown, 2, 1},
                           Step{Qt::Key_PageUp, 1, 1}, Step{Qt::Key_PageUp, 1, 0}, Step{Qt::Key_PageUp, 0, 0}}) {
    key(step.key, Qt::ControlModifier);
    EXPECT_EQ(std::pair(outer->currentIndex(), inner->currentIndex()), std::pair(step.outer, step.inner));
  }
  // The focus has followed the tabs all the way back to the field it started in. This matters
  // because the key goes to the focused widget, and from there it is decided which sheet turns.
  EXPECT_EQ(QApplication::focusWidget(), form->findChild<QLineEdit*>("?Code"));
  run.screen().close();
  run.result();
}

// A memo keeps its own keys but not Ctrl+PgDn; a tab holding a sheet is entered at the first
// field of the sheet's current tab, not at its tab bar, so that the next Ctrl+PgDn goes on from
// there.
TEST_F(KeyboardTest, CtrlPageDownLeavesAMemoAndEntersTheSheetOnTheNextTab) {
  auto run = driver_->start("Relatie", [] {
    std::string code, memo, verkoop, inkoop;
    ui::WindowSpec spec{.caption = "Relatie"};
    spec.controls = {ui::sheet("?Blad", {ui::tab("Algemeen", {ui::entry("?Code", ui::bind(code), "@s10")}),
                                         ui::tab("Memo", {ui::ControlSpec(ui::ControlKind::Text, "?Memo").bind(ui::bind(memo)).lines(4)}),
                                         ui::tab("Prijzen", {ui::sheet("?PrijzenBlad",
                                                                       {ui::tab("Verkoop", {ui::entry("?Verkoop", ui::bind(verkoop), "@s10")}),
                                                                        ui::tab("Inkoop", {ui::entry("?Inkoop", ui::bind(inkoop), "@s10")})})})})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Relatie");
    m.run();
    return std::string();
  });
  settle();
  QMdiSubWindow* form = sub_window("Relatie");
  ASSERT_NE(form, nullptr);
  auto* outer = form->findChild<QTabWidget*>("?Blad");
  auto* inner = form->findChild<QTabWidget*>("?PrijzenBlad");
  ASSERT_TRUE(outer && inner);
  form->findChild<QLineEdit*>("?Code")->setFocus(Qt::TabFocusReason);
  key(Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_EQ(outer->currentIndex(), 1);
  // Fatal when it fails, since the next key goes to whatever has the focus: from any other widget
  // it would not show that a memo lets Ctrl+PgDn through.
  ASSERT_EQ(QApplication::focusWidget(), form->findChild<QPlainTextEdit*>("?Memo"));
  key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(outer->currentIndex(), 2) << "out of the memo";
  EXPECT_EQ(QApplication::focusWidget(), form->findChild<QLineEdit*>("?Verkoop"));
  // Only from a field inside the inner sheet does this key turn that sheet, to (2, 1). With the
  // focus left on the outer sheet's tab bar, it would be the outer sheet's turn instead.
  key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(std::pair(outer->currentIndex(), inner->currentIndex()), std::pair(2, 1)) << "into the sheet on it";
  run.screen().close();
  run.result();
}

// A letter that several controls carry takes turns among all of them, prompts, boxes and
// buttons alike, and presses or ticks nothing on the way; a letter of one button alone presses it.
TEST_F(KeyboardTest, ControlsThatShareAMnemonicTakeTurns) {
  // Three controls carry B: two prompts, which stand for the fields beside them, and a check box.
  // S belongs to the button alone. The procedure returns the box's value, so that an unwanted tick
  // shows in the result too.
  auto run = driver_->start("Relatie", [] {
    std::string betaling, btw, naam, blokkeren = "0";
    ui::WindowSpec spec{.caption = "Relatie"};
    spec.controls = {ui::row({ui::prompt("&Naam:"), ui::entry("?Naam", ui::bind(naam), "@s10")}),
                     ui::row({ui::prompt("&Betalingsconditie:"), ui::entry("?Betaling", ui::bind(betaling), "@s3")}),
                     ui::row({ui::prompt("&BTW reg.nr.:"), ui::entry("?Btw", ui::bind(btw), "@s14")}),
                     ui::check("?Blokkeren", "&Blokkeren", ui::bind(blokkeren)),
                     ui::button("?Sluiten", "&Sluiten")};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Relatie");
    m.set_close_control(w.id_of("?Sluiten"), ui::Response::Completed);
    m.run();
    return blokkeren;
  });
  settle();
  QMdiSubWindow* form = sub_window("Relatie");
  ASSERT_NE(form, nullptr);
  form->findChild<QLineEdit*>("?Naam")->setFocus(Qt::TabFocusReason);
  // Starting in "?Naam", which is not one of the three, the turns go in the order of the form and
  // come round: the fourth Alt+B is back at "?Betaling".
  for (const char* expected : {"?Betaling", "?Btw", "?Blokkeren", "?Betaling"}) {
    key(Qt::Key_B, Qt::AltModifier);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), expected);
  }
  EXPECT_EQ(run.screen().value("?Blokkeren"), "0") << "the box had its turn without being ticked";
  key(Qt::Key_S, Qt::AltModifier);
  // The run ends only if Alt+S really pressed "?Sluiten", the window's close control.
  EXPECT_EQ(run.result(), "0");
}

// A discount whose term is asked for only once there is a discount: the term's field is
// enabled by the model when the discount is left.
TEST_F(KeyboardTest, TabGoesToTheFieldThatTheValueLeftEnables) {
  // When Tab is pressed the next field is still disabled; only the model, on taking the value left
  // behind, enables it. The focus must therefore be decided after the model has answered. Decided
  // at the key press, it would skip "?Binnen" and land on "?Tekst".
  auto run = driver_->start("Conditie", [] {
    std::string korting, binnen, tekst;
    ui::WindowSpec spec{.caption = "Conditie"};
    spec.controls = {ui::row({ui::prompt("Korting:"), ui::entry("?Korting", ui::bind(korting), "@s3")}),
                     ui::row({ui::prompt("binnen:"), ui::entry("?Binnen", ui::bind(binnen), "@s3").disabled()}),
                     ui::row({ui::prompt("Tekst:"), ui::entry("?Tekst", ui::bind(tekst), "@s20")})};
    ui::Window w(std::move(spec));
    class Manager final : public ui::WindowManager {
    public:
      using WindowManager::WindowManager;
      ui::Next take_accepted(const ui::Event& e) override {
        const ui::ControlId korting = window().id_of("?Korting"), binnen = window().id_of("?Binnen");
        // Runs whenever the discount is accepted and works both ways: "2" enables the term, an
        // empty field disables it again. The event then goes on to the base class, which still has
        // its own handling to do.
        if (e.control == korting) window().enable(binnen, !window().control(korting).value.empty());
        return WindowManager::take_accepted(e);
      }
    } m(w, "Conditie");
    m.run();
    return binnen;
  });
  settle();
  QMdiSubWindow* form = sub_window("Conditie");
  ASSERT_NE(form, nullptr);
  auto* korting = form->findChild<QLineEdit*>("?Korting");
  auto* binnen = form->findChild<QLineEdit*>("?Binnen");
  auto* tekst = form->findChild<QLineEdit*>("?Tekst");
  korting->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(korting, "2");
  key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), binnen);
  QTest::keyClicks(binnen, "14");
  key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), tekst);
  // A value left that closes the field: the focus goes on past it.
  korting->setFocus(Qt::TabFocusReason);
  korting->clear();
  key(Qt::Key_Tab);
  EXPECT_FALSE(binnen->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), tekst);
  run.screen().close();
  // Closing the field disabled it but did not clear it, so the "14" typed earlier is still in the
  // bound string.
  EXPECT_EQ(run.result(), "14");
}

// A window whose "?Volgende" goes from its first tab to its last, which has no field, and
// hides itself for "?OK" as the default button, as the last step of a wizard does; its "?Uit"
// disables itself. Ctrl+W is its own key when asked.
std::string steps(bool own_ctrl_w) {
  // The local `keys` is only the value behind the "?Soort" list. The record of Ctrl+W is the
  // member `keys` of `Steps` below, and that is the one returned.
  std::string naam, keys;
  ui::WindowSpec spec{.caption = "Stappen"};
  if (own_ctrl_w) spec.keys = {ui::ctrl(ui::letter('W'))};
  spec.controls = {ui::sheet("?Stappen", {ui::tab("Stap 1", {ui::row({ui::prompt("Naam:"), ui::entry("?Naam", ui::bind(naam), "@s20")}),
                                                              ui::row({ui::prompt("Soort:"), ui::drop_list("?Soort", ui::bind(keys), "Maand|#M|Kwartaal|#K")})}),
                                          ui::tab("Stap 2", {ui::string("?Klaar", "Klik op Voltooien.")})}),
                   ui::row({ui::button("?Uit", "Uit"), ui::button("?Volgende", "Volgende").default_button(),
                            ui::button("?OK", "Voltooien").hidden(), ui::button("?Annuleren", "Annuleren")})};
  ui::Window w(std::move(spec));
  struct Steps final : ui::WindowManager {
    using ui::WindowManager::WindowManager;
    std::string keys;
    ui::Next take_accepted(const ui::Event& e) override {
      const std::string& name = window().control(e.control).name;
      // The step to the last tab takes away whatever could have the focus: the tab with the
      // fields, and the button itself. The sheet's value "1" is the second tab, counted with the
      // hidden first one. The default flag moves along with the visible button, or Enter would
      // still be meant for one that is hidden. `Handled` keeps the event from the base class.
      if (name == "?Volgende") {
        const ui::ControlId sheet = window().id_of("?Stappen");
        window().hide(window().children(sheet).front());
        window().set_value(sheet, "1");
        window().hide(e.control);
        window().hide(window().id_of("?OK"), false);
        window().change(e.control).default_button = false;
        window().change(window().id_of("?OK")).default_button = true;
        return ui::Next::Handled;
      }
      if (name == "?Uit") {
        window().enable(e.control, false);
        return ui::Next::Handled;
      }
      return ui::WindowManager::take_accepted(e);
    }
    ui::Next take_event(const ui::Event& e) override {
      // Reached for Ctrl+W only if the window asked for that key. Each press adds "^W", so the
      // result tells how often it came; all other events go to the base class.
      if (e.kind == ui::EventKind::Key && e.key == ui::ctrl(ui::letter('W'))) {
        keys += "^W";
        return ui::Next::Handled;
      }
      return ui::WindowManager::take_event(e);
    }
  } m(w, "Stappen");
  m.set_ok_control(w.id_of("?OK"));
  m.set_cancel_control(w.id_of("?Annuleren"));
  const ui::Response r = m.run();
  return std::string(r == ui::Response::Completed ? "OK" : "Annuleren") + "|" + m.keys;
}

TEST_F(KeyboardTest, AControlThatGoesAwayLeavesTheFocusWhereEnterGoesOn) {
  struct Case {
    const char* focus;  // where the key is pressed
    Qt::Key key;
    const char* focus_after;
  };
  // "?Naam" does not press a button directly: Enter there presses the default "?Volgende", which
  // hides the tab the field is on. "?Uit" only disables itself, so the form stays at its first
  // step and the focus passes to the button after it.
  const Case cases[] = {
      {"?Volgende", Qt::Key_Space, "?OK"},  // the button hides itself
      {"?Uit", Qt::Key_Space, "?Volgende"},  // the button disables itself
      {"?Naam", Qt::Key_Return, "?OK"},      // its tab goes, and the next has no field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    auto run = driver_->start("Stappen", [] { return steps(false); });
    settle();
    QMdiSubWindow* view = sub_window("Stappen");
    ASSERT_NE(view, nullptr);
    view->findChild<QWidget*>(c.focus)->setFocus(Qt::TabFocusReason);
    settle();
    key(c.key);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), c.focus_after);
    // And Enter there goes on: the default button, or the one with the focus.
    key(Qt::Key_Return);
    if (c.focus_after == std::string("?OK")) {
      EXPECT_EQ(run.result(), "OK|");
      continue;
    }
    // Reached by the "?Uit" case alone. Enter pressed "?Volgende" there, which goes to the last
    // step but leaves the window open, so it is cancelled to end the run.
    view->findChild<QPushButton*>("?Annuleren")->click();
    run.result();
  }
}

// Asked for, the key must reach the program and leave the window open, also the second time: two
// presses give "Annuleren|^W^W". Not asked for, one press closes the window, and with nothing
// recorded the result is "Annuleren|".
TEST_F(KeyboardTest, CtrlWIsTheWindowsOwnKeyWhenItHasOneAndClosesItOtherwise) {
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "own key" : "no key of its own");
    auto run = driver_->start("Stappen", [own] { return steps(own); });
    settle();
    QMdiSubWindow* view = sub_window("Stappen");
    ASSERT_NE(view, nullptr);
    view->findChild<QLineEdit*>("?Naam")->setFocus(Qt::TabFocusReason);
    settle();
    key(Qt::Key_W, Qt::ControlModifier);
    if (!own) {
      EXPECT_EQ(run.result(), "Annuleren|");
      continue;
    }
    ASSERT_EQ(sub_window("Stappen"), view);
    key(Qt::Key_W, Qt::ControlModifier);
    view->findChild<QPushButton*>("?Annuleren")->click();
    EXPECT_EQ(run.result(), "Annuleren|^W^W");
  }
}

TEST_F(KeyboardTest, AltOrF10OpensTheMenuBarAndAMnemonicOpensItsMenu) {
  auto frame = driver_->start("Hoofdmenu", [] {
    // A question before the frame shows: once it is answered the keys go to the main window.
    message_service()->show(Message{"Ovrim", "Er is nog geen administratie.", MessageIcon::Question, MessageButtons::Ok});
    // The menus hold each case the choice of letters has to deal with: names with the same first
    // letter, one with a literal "&&", and a menu in which one item is marked and another is not.
    ui::WindowSpec spec{.caption = "Ovrim", .resizable = true, .kind = ui::WindowKind::Frame};
    spec.controls = {
        ui::menu("?FILEMENU", "Bestand",
                 {ui::menu_item("?PRINTSETUP", "&Printerinstelling"), ui::separator(), ui::menu_item("?EXIT", "Sluiten")}),
        ui::menu("?VERKOOP", "Verkoop",
                 {ui::menu_item("?ORDERS", "Orders"), ui::menu_item("?OMZETLANDEN", "Omzet landen"),
                  ui::menu_item("?VERLIESWINST", "Verlies- && winstrekening")}),
        ui::menu("?WINDOWMENU", "Venster", {ui::menu_item("?TILE", "Naast elkaar")}),
    };
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Hoofdmenu");
    m.run();
  });
  // A window inside the frame with E as a mnemonic of its own, which the frame's "Venster" menu
  // comes to share, and without V, which only the frame has.
  auto child = driver_->start("Landen", [] {
    std::string code = "NL", eenheid;
    ui::WindowSpec spec{.caption = "Landen"};
    spec.controls = {ui::row({ui::prompt("&Code:"), ui::entry("?Code", ui::bind(code), "@s2")}),
                     ui::row({ui::prompt("&Eenheid:"), ui::entry("?Eenheid", ui::bind(eenheid), "@s10")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Landen");
    m.run();
  });
  settle();
  QMainWindow* main = desktop().main_window();
  auto* question = qobject_cast<QMessageBox*>(desktop().view(frame.screen().ref().id()));
  ASSERT_NE(question, nullptr);
  question->defaultButton()->click();
  // Between the answer and its window the frame's thread shows none, which settling does not
  // wait for: the menu is there once its window is.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Settles at least once and then until the menu exists, for ten seconds at most, so that a frame
  // that never comes fails at the assertion below instead of hanging the test.
  do settle();
  while (main->findChild<QAction*>("?FILEMENU") == nullptr && std::chrono::steady_clock::now() < until);
  ASSERT_NE(main->findChild<QAction*>("?FILEMENU"), nullptr);
  settle();
  EXPECT_EQ(QApplication::activeWindow(), main);
  QMenuBar* bar = main->menuBar();
  auto text = [main](const char* name) { return main->findChild<QAction*>(name)->text().toStdString(); };
  // Menus without any mnemonic get one each, a free letter; one that has its own keeps it.
  EXPECT_EQ(text("?FILEMENU"), "&Bestand");
  // "Verkoop" comes first and takes V, which leaves "Venster" its E. Among the items "Orders"
  // takes O, so "Omzet landen" gets the L that starts its second word and not the M next in the
  // first. "Sluiten" stays bare because its menu already has a marked item.
  EXPECT_EQ(text("?VERKOOP"), "&Verkoop");
  EXPECT_EQ(text("?WINDOWMENU"), "V&enster");
  EXPECT_EQ(text("?ORDERS"), "&Orders");
  EXPECT_EQ(text("?OMZETLANDEN"), "Omzet &landen");
  EXPECT_EQ(text("?VERLIESWINST"), "&Verlies- && winstrekening");
  EXPECT_EQ(text("?PRINTSETUP"), "&Printerinstelling");
  EXPECT_EQ(text("?EXIT"), "Sluiten");

  QMdiSubWindow* landen = sub_window("Landen");
  ASSERT_NE(landen, nullptr);
  auto* code = landen->findChild<QLineEdit*>("?Code");
  struct Case {
    const char* name;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    const char* menu;   // null: no menu opens
    const char* focus;  // no menu: where the focus is after the key
  };
  const Case cases[] = {
      {"F10, B", {{Qt::Key_F10, Qt::NoModifier}, {Qt::Key_B, Qt::NoModifier}}, "?FILEMENU", nullptr},
      {"Alt, E", {{Qt::Key_Alt, Qt::NoModifier}, {Qt::Key_E, Qt::NoModifier}}, "?WINDOWMENU", nullptr},
      {"Alt+E", {{Qt::Key_E, Qt::AltModifier}}, nullptr, "?Eenheid"},  // "&Eenheid:" before "V&enster"
      // A letter the window does not use never reaches the frame's menu from inside the window:
      // what the user types next stays in the window.
      {"Alt+V", {{Qt::Key_V, Qt::AltModifier}}, nullptr, "?Code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    code->setFocus(Qt::TabFocusReason);
    settle();
    if (!c.menu) {
      // Every time: Qt would let the two owners of one mnemonic take turns.
      for (int time = 1; time <= 2; ++time) {
        code->setFocus(Qt::TabFocusReason);
        // Both cases send one key with Alt held. The letter belongs to the window the user is in:
        // E goes to its own field, and V, which it does not use, leaves the focus in "?Code" and
        // opens nothing.
        key(c.keys[0].first, c.keys[0].second);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << time;
        EXPECT_EQ(QApplication::focusWidget(), landen->findChild<QLineEdit*>(c.focus)) << time;
        if (QApplication::activePopupWidget()) key(Qt::Key_Escape);
      }
      continue;
    }
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      // The keys go one at a time, because after the first, F10 or Alt alone, the focus must be on
      // the menu bar. Only then is a bare letter a mnemonic; in the field it would be typed as
      // text.
      key(c.keys[i].first, c.keys[i].second);
      if (i + 1 < c.keys.size()) {
        // The menu bar is open: its first menu lit, the keys its own, no menu dropped yet.
        EXPECT_EQ(QApplication::focusWidget(), bar);
        EXPECT_EQ(bar->activeAction(), bar->actions().front());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
      }
    }
    // The menu and the action that opens it have the same object name; the type asked for tells
    // them apart.
    auto* menu = main->findChild<QMenu*>(c.menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    // Esc closes the menu, and Esc again leaves the menu bar for the field the user was in.
    key(Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(sub_window("Landen"), landen);
    // Sent only while the bar still has the focus. Once that is back in the field, another Esc
    // would go to the "Landen" window, and Esc closes a window with nothing else open.
    if (QApplication::focusWidget() == bar) key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), code);
    ASSERT_EQ(sub_window("Landen"), landen);
  }
  // The inner window is ended before the frame it is shown in, each by a close followed by its
  // result.
  child.screen().close();
  child.result();
  frame.screen().close();
  frame.result();
}

// U is wanted twice: as the mnemonic of "N&ummer:" and as a key the window asked for. The window's
// key has to win, which shows in two ways: the focus stays in "?Naam", and the program counts the
// press.
TEST_F(KeyboardTest, AKeyTheWindowAsksForGoesBeforeAMnemonicOfTheSameLetter) {
  auto run = driver_->start("Basis", [] {
    // Counts the window's own Alt+U.
    class Manager final : public ui::WindowManager {
    public:
      using WindowManager::WindowManager;
      std::string seen;
      ui::Next take_event(const ui::Event& e) override {
        // The modifiers must be Alt exactly, so U with another or a further modifier is left to
        // the base class.
        if (e.kind != ui::EventKind::Key || e.key.key != ui::letter('U') || e.key.modifiers != ui::modifier::Alt)
          return WindowManager::take_event(e);
        seen += "U";
        return ui::Next::Handled;
      }
    };
    std::string nummer, naam;
    ui::WindowSpec spec{.caption = "Basis"};
    spec.controls = {ui::row({ui::prompt("N&ummer:"), ui::entry("?Nummer", ui::bind(nummer), "@s3")}),
                     ui::row({ui::prompt("&Naam:"), ui::entry("?Naam", ui::bind(naam), "@s10")})};
    ui::Window w(std::move(spec));
    w.add_key({ui::letter('U'), ui::modifier::Alt});
    Manager m(w, "Basis");
    m.run();
    return m.seen;
  });
  settle();
  QMdiSubWindow* basis = sub_window("Basis");
  ASSERT_NE(basis, nullptr);
  auto* naam = basis->findChild<QLineEdit*>("?Naam");
  // Pressed twice because one press could not show an alternation between two owners of the same
  // key. "UU" then means one event for each press, none lost and none doubled.
  for (int time = 1; time <= 2; ++time) {
    naam->setFocus(Qt::TabFocusReason);
    key(Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), naam) << time;
  }
  run.screen().close();
  EXPECT_EQ(run.result(), "UU");
}

// A form's buttons whose texts mark no mnemonic show the letter the window chose and are pressed
// by it; Tab from a lookup's field goes past the lookup's button to the next field; and Enter in
// a grid edited in place, no cell open, presses the default button.
TEST_F(KeyboardTest, ChosenMnemonicsPressTabPassesALookupsButtonAndEnterInAGridPressesTheDefault) {
  // The steps share one form, and the returned string records them in order: the buttons and rows
  // accepted, then the text of "?Referentie". A step that goes astray therefore changes the
  // result, even if the form still closes with OK.
  auto run = driver_->start("Order", [] {
    std::string relatie, referentie, pressed, unused;
    ui::WindowSpec spec{.caption = "Order"};
    spec.controls = {
        ui::row({ui::prompt("&Relatie:"), ui::entry("?Relatie", ui::bind(relatie), "@s10"),
                 ui::button("?RelatieZoek", "...").lookup()}),
        ui::row({ui::prompt("Re&ferentie:"), ui::entry("?Referentie", ui::bind(referentie), "@s10")}),
        ui::list("?Regels", {ui::column("Artikel", ui::bind(unused), 40)}, 3),
        ui::row({ui::button("?Afdrukken", "Afdrukken"), ui::button("?OK", "OK").default_button(),
                 ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    // The grid is filled before the window runs. It has one row, selected, with an editable column
    // and `enter_moves_on` set, so Enter has a meaning of its own inside a cell; the test is about
    // Enter while no cell is open.
    ui::ListData& lines = w.change(w.id_of("?Regels")).list;
    lines.enter_moves_on = true;
    lines.columns[0].editable = true;
    lines.rows = {ui::ListRow{.cells = {{.text = "A1"}}}};
    lines.selected = 0;
    struct Pressed final : ui::WindowManager {
      using WindowManager::WindowManager;
      std::string* pressed = nullptr;
      ui::Next take_accepted(const ui::Event& e) override {
        if (e.control == window().id_of("?Afdrukken")) *pressed += "Afdrukken;";
        // Here to catch the wrong outcome: if Enter in the grid were accepted as a choice of the
        // row, "regel;" would turn up in the result.
        if (e.control == window().id_of("?Regels")) *pressed += "regel;";
        return WindowManager::take_accepted(e);
      }
    } m(w, "Order");
    m.pressed = &pressed;
    m.set_ok_control(w.id_of("?OK"));
    m.set_cancel_control(w.id_of("?Annuleren"));
    const ui::Response r = m.run();
    return std::string(r == ui::Response::Completed ? "OK|" : "Annuleren|") + pressed + referentie;
  });
  settle();
  QMdiSubWindow* view = sub_window("Order");
  ASSERT_NE(view, nullptr);
  auto* afdrukken = view->findChild<QPushButton*>("?Afdrukken");
  ASSERT_NE(afdrukken, nullptr);
  EXPECT_EQ(afdrukken->text(), "&Afdrukken");
  EXPECT_EQ(view->findChild<QPushButton*>("?OK")->text(), "&OK");
  // A text without a letter has nothing to mark and stays as it is.
  EXPECT_EQ(view->findChild<QPushButton*>("?RelatieZoek")->text(), "...");
  auto* relatie = view->findChild<QLineEdit*>("?Relatie");
  relatie->setFocus(Qt::TabFocusReason);
  key(Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(sub_window("Order"), view);
  // The focus is put back first, since pressing a button by its letter may have moved it and the
  // Tab has to start from the lookup's field.
  relatie->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), view->findChild<QLineEdit*>("?Referentie"));
  // Typed into whatever has the focus, not into a widget looked up by name, so that "R12" ends up
  // in the result only if Tab really came to "?Referentie".
  QTest::keyClicks(QApplication::focusWidget(), "R12");
  auto* regels = view->findChild<QTableWidget*>("?Regels");
  regels->setFocus(Qt::TabFocusReason);
  settle();
  key(Qt::Key_Return);
  // "Afdrukken;" appears once, from the single Alt+A, and no "regel;" follows it: the Enter in the
  // grid went straight to the default button.
  EXPECT_EQ(run.result(), "OK|Afdrukken;R12");
}

}  // namespace
}  // namespace rt::qt
