/*
 * Tests the Qt desktop from both ends: procedures run on threads of their own with windows of the
 * model, while the test works the widgets that mirror them. The usual round is to start a
 * procedure, settle, find its widgets by the model's control names, act on them, settle again, and
 * compare the widgets with what the procedure saw or returned. Waiting for a procedure's result
 * also keeps its thread from outliving the test's local variables. Offscreen, nothing moves the
 * focus by itself, so the helpers imitate the focus changes and keys a user would cause.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/qt/application.h"
#include "runtime/qt/desktop.h"
#include "runtime/qt/icons.h"
#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/window_manager.h"
#include "tests/code_table.h"
#include "tests/skip.h"

namespace {

// One QApplication for the whole program, on the offscreen platform unless told otherwise.
class QtEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    // The last argument 0 keeps a platform already set in the environment, so the tests can be
    // watched on a real screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = new QApplication(argc_, argv_);
    QApplication::setStyle(QStringLiteral("Fusion"));
  }
  void TearDown() override { delete app_; }

private:
  // QApplication keeps references to argc and argv for as long as it lives, so they are members
  // here and not locals of SetUp.
  int argc_ = 1;
  char name_[16] = "rt_qt_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};
// Registered while statics are initialised, before the tests run. GoogleTest takes ownership and
// deletes the environment itself.
[[maybe_unused]] ::testing::Environment* const qt_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

namespace rt::qt {
namespace {

using ui::testing::Driver;
using ui::testing::Screen;
using ui::Next;

// Screenshots are kept beside the test program, for a person to look at.
std::string shot(const char* name) { return std::string("qt_") + name + ".png"; }

// A window manager whose events a test scripts.
struct Scripted : ui::WindowManager {
  using WindowManager::WindowManager;
  // Called from within run(), so on the procedure's thread and not on the test's. It may touch the
  // window and the procedure's locals, but not widgets.
  std::function<Next(const ui::Event&)> on_event;
  // The script goes first. Next::Default passes the event on to the normal handling; any other
  // answer takes its place.
  Next take_event(const ui::Event& e) override {
    if (on_event) {
      Next s = on_event(e);
      if (s != Next::Default) return s;
    }
    return WindowManager::take_event(e);
  }
};

using fixture::sub_window;

// Moves Qt's focus as a click or Tab would.
void move_focus(QWidget* to) {
  // Leaving a field is what gets its text accepted, so most tests move the focus after setText.
  // This handles the Qt events that are waiting; what the procedure makes of them needs a settle()
  // as well.
  to->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
}

// Sent straight to the widget, so the keys arrive before this returns. Qt::KeypadModifier is what
// tells a keypad key from the same key on the main keyboard.
void press_key(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

TEST(Icons, NamesMapToSilkPicturesThatExist) {
  struct Case {
    const char* model;
    const char* silk;
  } cases[] = {
      {"Icons\\page_white_add.ico", "page_white_add"},
      {"Icons\\Print.ico", "printer"},
      {"icons/vraagteken.ico", "help"},
      {"bolgroen", "bullet_green"},
      {"", ""},
  };
  // The folder goes whichever slash it is written with, the extension goes too, and some names are
  // translated: "Icons\Print.ico" becomes "printer", "bolgroen" becomes "bullet_green". An empty
  // name stays empty.
  for (const Case& c : cases) EXPECT_EQ(silk_name(c.model), c.silk) << c.model;

  // The names above need no pictures on disk, so they are tested before this can skip the rest.
  if (!std::filesystem::is_directory(icon_folder()))
    OVTEST_SKIP_MISSING("no silk icons installed (Debian package famfamfam-silk, tools/packages.sh)");
  for (const char* name : {"Icons\\page_white_add.ico", "Icons\\print.ico", "Icons\\cross.ico", "Icons\\stop.ico"})
    EXPECT_FALSE(icon_path(name).empty()) << name;
  EXPECT_EQ(icon_path("Icons\\no_such_picture.ico"), "");
  EXPECT_TRUE(load_icon("Icons\\no_such_picture.ico").isNull());
  EXPECT_TRUE(load_icon("").isNull());
}

class DesktopTest : public fixture::DesktopTest {};

// One long session through browse, form, popup menu and close box. The steps build on each other:
// the rows counted further on depend on the check box ticked and the code added earlier.
TEST_F(DesktopTest, ShowsTheBrowseAndPostsWhatTheUserDoes) {
  // The last value of B2 marks it as expired, which keeps it out of the list at first.
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 1}});
  auto run = browse();
  settle();

  QMdiSubWindow* codes = sub_window(desktop(), "Codes");
  ASSERT_NE(codes, nullptr);
  auto* add = codes->findChild<QPushButton*>("?Toevoegen");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->text(), "&Toevoegen");  // the letter the window chose
  EXPECT_EQ(add->toolTip(), "Een nieuwe code toevoegen");
  if (std::filesystem::is_directory(icon_folder())) {
    EXPECT_FALSE(add->icon().isNull());
    EXPECT_FALSE(codes->windowIcon().isNull());
  }
  auto* print = codes->findChild<QPushButton*>("?Afdrukken");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->toolTip(), "(F5)");
  EXPECT_TRUE(codes->findChild<QPushButton*>("?Selecteren")->isHidden());
  auto* tabs = codes->findChild<QTabWidget*>("?CurrentTab");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(1), "&Naam");

  auto* list = codes->findChild<QTableWidget*>("?Browse");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount(), 1);  // the expired code is filtered out
  // Column 0 holds the icon, 1 the code and 2 the name.
  EXPECT_EQ(list->horizontalHeaderItem(2)->text(), "Naam");
  EXPECT_EQ(list->item(0, 1)->text(), "A1");
  EXPECT_EQ(list->item(0, 2)->text(), "Appel");

  // Ticking the check box shows the expired code too, with its icon.
  codes->findChild<QCheckBox*>("?ToonVervallen")->click();
  // The click goes to the procedure, which refills the list on its own thread; before settle() the
  // table may still have one row.
  settle();
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->item(1, 1)->text(), "B2");
  EXPECT_EQ(list->item(1, 0)->toolTip(), "Vervallen");
  EXPECT_EQ(list->item(1, 1)->background().color(), QColor(219, 232, 247));
  // Leaves the selection on the first row, so that the right click on the second one further down
  // has something to change.
  list->selectRow(0);
  settle();
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), shot("browse")));

  // Through the form and back: the button, the typed texts (accepted as the focus leaves
  // them) and OK all reach the procedure.
  add->click();
  settle();
  QMdiSubWindow* form = sub_window(desktop(), "Nieuwe code toevoegen");
  ASSERT_NE(form, nullptr);
  auto* code = form->findChild<QLineEdit*>("?TST:CODE");
  auto* naam = form->findChild<QLineEdit*>("?TST:NAAM");
  ASSERT_TRUE(code && naam);
  EXPECT_EQ(QApplication::focusWidget(), code);  // where the model put the focus
  code->setText("C3");
  // Moving on to the next field has the code accepted; setText alone doesn't tell the procedure
  // anything.
  move_focus(naam);
  naam->setText("Citroen");
  settle();
  EXPECT_TRUE(desktop().save_screenshot(shot("form")));
  // A click on OK takes the focus first: the name is accepted before OK is.
  auto* ok = form->findChild<QPushButton*>("?OK");
  // click() from code doesn't move the focus as a mouse does, so this is done first. Otherwise the
  // name would still be unaccepted when OK arrives.
  move_focus(ok);
  ok->click();
  settle();
  EXPECT_EQ(sub_window(desktop(), "Nieuwe code toevoegen"), nullptr);
  // Appel, the expired Bes and the new Citroen: the box that shows expired codes is still ticked.
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(2, 2)->text(), "Citroen");

  // The right mouse button on a row selects it and opens the list's menu there.
  const QRect row = list->visualRect(list->model()->index(1, 1));
  // visualRect() counts from the viewport's corner, so the event goes to the viewport; the menu's
  // place on the screen is given separately.
  QContextMenuEvent right(QContextMenuEvent::Mouse, row.center(), list->viewport()->mapToGlobal(row.center()));
  QApplication::sendEvent(list->viewport(), &right);
  settle();
  // The run's screen is its topmost window, which is now the popup and no longer the browse.
  EXPECT_EQ(run.screen().kind(), ui::WindowKind::Popup);
  EXPECT_EQ(driver_->screen(run.thread()).items().back(), "Afdrukken");
  auto* popup = qobject_cast<QMenu*>(desktop().view(run.screen().ref().id()));
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(desktop().save_screenshot(shot("browse_menu")));
  popup->findChild<QAction*>("?Item2")->trigger();  // "&Wijzigen" of the row under the mouse
  settle();
  QMdiSubWindow* change = sub_window(desktop(), "Code wijzigen");
  ASSERT_NE(change, nullptr);
  // B2 and not A1 proves that the right click moved the selection before the menu's choice was
  // carried out.
  EXPECT_EQ(change->findChild<QLineEdit*>("?TST:CODE")->text(), "B2");
  change->findChild<QPushButton*>("?Annuleren")->click();
  settle();

  // The close box asks the procedure, which ends the browse.
  codes->close();
  // Waiting for the result also shows that the procedure really ended; were the close box not
  // passed on, it would still be running.
  EXPECT_EQ(run.result().response, ui::Response::Cancelled);
}

// A cell edited in place keeps the entries' keypad convention: a comma in a decimal-comma
// column where the workstation asks for it, the point elsewhere.
TEST_F(DesktopTest, TheKeypadTypesACommaInACellOfADecimalCommaColumn) {
  auto run = driver_->start("Regels", [] {
    std::string unused;
    ui::WindowSpec spec{.caption = "Regels"};
    // The cells are filled by hand further down, so the columns are bound to a string that plays
    // no part.
    std::vector<ui::ColumnSpec> columns{ui::column("Omschrijving", ui::bind(unused), 80),
                                        ui::column("Prijs", ui::bind(unused), 40, "@n10`2")};
    for (auto& c : columns) c.look.editable = true;
    spec.controls = {ui::list("?Regels", std::move(columns), 4)};
    ui::Window w(std::move(spec));
    ui::ListData& d = w.change(w.id_of("?Regels")).list;
    d.rows = {ui::ListRow{.cells = {{.text = "Kunstmest"}, {.text = "1,00"}}}};
    // Changed through the window before the manager runs, so the first picture of the list already
    // has its row.
    d.selected = 0;
    Scripted m(w, "Regels");
    m.run();
    return 0;
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Regels");
  ASSERT_NE(view, nullptr);
  auto* table = view->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  struct Case {
    bool setting;
    int column;
    const char* typed;
  };
  // A comma needs both the setting and a decimal-comma column: the price with the setting on gives
  // "2,", the description "2.", and the price with the setting off "2." again.
  for (Case c : {Case{true, 1, "2,"}, Case{true, 0, "2."}, Case{false, 1, "2."}}) {
    ui::set_keypad_comma_setting(c.setting);
    table->setCurrentCell(0, c.column);
    table->editItem(table->item(0, c.column));
    // The editor is a widget the table makes for the occasion, so it is found through the focus it
    // gets when it opens.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "column " << c.column;
    editor->clear();
    press_key(editor, Qt::Key_2, Qt::KeypadModifier, "2");
    press_key(editor, Qt::Key_Period, Qt::KeypadModifier, ".");
    EXPECT_EQ(editor->text(), c.typed) << "column " << c.column << " setting " << c.setting;
    // Esc drops the edit, so the next case starts from the same cells and nothing goes to the
    // procedure.
    press_key(editor, Qt::Key_Escape, Qt::NoModifier, {});
    settle();
  }
  // The setting isn't tied to a window, so it is put back for the tests that follow.
  ui::set_keypad_comma_setting(false);
  view->close();
  run.result();
}

TEST_F(DesktopTest, AFieldCheckTakesTheFocusBackAndTheKeypadTypesACommaWhereTheModelSays) {
  // The fields are bound to locals of the procedure. What it returns at the end is therefore what
  // reached it, apart from what the widgets show.
  auto run = driver_->start("Velden", [] {
    std::string code;
    Decimal bedrag(0);
    std::string naam, memo;
    int aantal = 0;
    ui::WindowSpec spec{.caption = "Velden"};
    spec.controls = {ui::row({ui::prompt("Code:"), ui::entry("?Code", ui::bind(code), "@s4")}),
                     ui::row({ui::prompt("Bedrag:"), ui::entry("?Bedrag", ui::bind(bedrag), "@n10`2")}),
                     ui::row({ui::prompt("Naam:"), ui::entry("?Naam", ui::bind(naam), "@s20")}),
                     ui::row({ui::prompt("Aantal:"), ui::ControlSpec(ui::ControlKind::Spin, "?Aantal").bind(ui::bind(aantal)).picture("@n3").range(0, 100)}),
                     ui::ControlSpec(ui::ControlKind::Text, "?Memo").bind(ui::bind(memo)).lines(3)};
    ui::Window w(std::move(spec));
    Scripted m(w, "Velden");
    // Captures by reference, which holds because the locals live until run() returns.
    m.on_event = [&](const ui::Event& e) {
      // The quiet check of a field: "XX" is refused and the field keeps the focus.
      if (e.kind == ui::EventKind::Accepted && e.control == w.id_of("?Code") && code == "XX") {
        // By the time the event comes the text is already in the variable. Selecting the field
        // puts the focus back, and Handled keeps the normal handling from moving on.
        w.select(e.control);
        return Next::Handled;
      }
      return Next::Default;
    };
    m.run();
    return code + "|" + bedrag.to_string() + "|" + std::to_string(aantal) + "|" + memo;
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Velden");
  ASSERT_NE(view, nullptr);
  auto* code = view->findChild<QLineEdit*>("?Code");
  auto* bedrag = view->findChild<QLineEdit*>("?Bedrag");
  auto* naam = view->findChild<QLineEdit*>("?Naam");
  ASSERT_TRUE(code && bedrag && naam);
  EXPECT_EQ(QApplication::focusWidget(), code);

  code->setText("XX");
  move_focus(naam);
  settle();
  // Qt had already moved to the name; the model's refusal has to win, and both sides must agree on
  // the field. With "NL" the same steps leave the focus where the user went.
  EXPECT_EQ(QApplication::focusWidget(), code);
  EXPECT_EQ(run.screen().focus(), "?Code");
  code->setText("NL");
  move_focus(naam);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), naam);
  EXPECT_EQ(run.screen().focus(), "?Naam");

  struct Case {
    bool setting;
    QLineEdit* field;
    const char* typed;
  };
  // The same three combinations as for a cell edited in place: amount with the setting on, plain
  // text with it on, amount with it off.
  for (Case c : {Case{true, bedrag, "1,"}, Case{true, naam, "1."}, Case{false, bedrag, "1."}}) {
    ui::set_keypad_comma_setting(c.setting);
    move_focus(c.field);
    c.field->clear();
    press_key(c.field, Qt::Key_1, Qt::KeypadModifier, "1");
    press_key(c.field, Qt::Key_Period, Qt::KeypadModifier, ".");
    EXPECT_EQ(c.field->text(), c.typed) << c.field->objectName().toStdString() << " setting " << c.setting;
    press_key(c.field, Qt::Key_Period, Qt::NoModifier, ".");  // the main keyboard's point stays
    // For the amount with the setting on this reads "1,.": the keypad's key became a comma and the
    // other key stayed a point.
    EXPECT_EQ(c.field->text(), QString(c.typed) + ".");
  }
  ui::set_keypad_comma_setting(true);
  move_focus(bedrag);
  bedrag->clear();
  // Typed on the keypad as 2.5 with the setting on, so the field holds "2,5" until it is left.
  for (auto [key, text] : {std::pair{Qt::Key_2, "2"}, std::pair{Qt::Key_Period, "."}, std::pair{Qt::Key_5, "5"}})
    press_key(bedrag, key, Qt::KeypadModifier, text);
  move_focus(code);
  ui::set_keypad_comma_setting(false);
  settle();
  // The picture is ten wide with two decimals: the four characters of "2,50" are filled up with
  // six spaces in front.
  EXPECT_EQ(bedrag->text(), "      2,50");
  move_focus(bedrag);
  // The procedure's value doesn't change here, so a mirror that looked for changed values alone
  // would leave "2,5" standing.
  bedrag->setText("2,5");  // the same amount once more: shown the model's way again
  move_focus(code);
  settle();
  EXPECT_EQ(bedrag->text(), "      2,50");

  // Spins and texts are read as the focus leaves them too.
  auto* aantal = view->findChild<QSpinBox*>("?Aantal");
  auto* memo = view->findChild<QPlainTextEdit*>("?Memo");
  ASSERT_TRUE(aantal && memo);
  move_focus(aantal);
  // As with the entries, the new number counts once the focus moves on to the next control.
  aantal->setValue(7);
  move_focus(memo);
  memo->setPlainText("Twee\nregels");
  move_focus(code);
  settle();
  EXPECT_TRUE(desktop().save_screenshot(run.screen().ref().id(), shot("fields")));
  view->close();
  // The amount comes back as "2.50": the comma belongs to how the field shows it, not to the
  // value. "XX" has been replaced by "NL".
  EXPECT_EQ(run.result(), "NL|2.50|7|Twee\nregels");
}

TEST_F(DesktopTest, APasswordEntryShowsDotsWhileTheProcedureReadsWhatWasTyped) {
  auto run = driver_->start("Aanmelden", [] {
    std::string code, wachtwoord;
    ui::WindowSpec spec{.caption = "Aanmelden"};
    spec.controls = {ui::row({ui::prompt("Gebruikerscode:"), ui::entry("?Code", ui::bind(code), "@s8")}),
                     ui::row({ui::prompt("Wachtwoord:"), ui::entry("?Wachtwoord", ui::bind(wachtwoord), "@s8").password()}),
                     ui::row({ui::button("?OK", "OK")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Aanmelden");
    m.set_ok_control(w.id_of("?OK"));
    m.run();
    return code + "|" + wachtwoord;
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Aanmelden");
  ASSERT_NE(view, nullptr);
  auto* code = view->findChild<QLineEdit*>("?Code");
  auto* password = view->findChild<QLineEdit*>("?Wachtwoord");
  ASSERT_TRUE(code && password);
  // The entry without password() serves as the comparison: its text stays readable.
  EXPECT_EQ(code->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  code->setText("JAN");
  move_focus(password);
  // The ninth key is refused where it is typed: the picture keeps eight.
  for (const QChar c : QStringLiteral("geheim123"))
    press_key(password, c.toUpper().unicode(), Qt::NoModifier, QString(c));
  // Nine keys went in and eight stayed; the last, "3", was dropped while typing and not cut off
  // later.
  EXPECT_EQ(password->text(), "geheim12");
  // Has the password accepted, after which the model shows the field again. That second showing is
  // where the dots might get lost.
  move_focus(code);
  settle();
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);  // still, once the model showed it again
  view->findChild<QPushButton*>("?OK")->click();
  // The procedure gets the characters themselves; the dots exist on the screen alone.
  EXPECT_EQ(run.result(), "JAN|geheim12");
}

TEST_F(DesktopTest, MessageBoxesAreDialogsWithTheirIconAndDutchButtonsOverTheWindowThatAsked) {
  struct Case {
    MessageIcon icon;
    MessageButtons buttons;
    QMessageBox::Icon shown;
    std::vector<const char*> texts;
    // The cases without a button to click show what Esc stands for: No with Yes and No, Cancel
    // where there is one, and Abort with Abort, Retry and Ignore.
    const char* click;  // null: Esc
    MessageAnswer answer;
  };
  const Case cases[] = {
      {MessageIcon::Information, MessageButtons::Ok, QMessageBox::Information, {"OK"}, "?OK", MessageAnswer::Ok},
      {MessageIcon::Question, MessageButtons::YesNo, QMessageBox::Question, {"Ja", "Nee"}, nullptr, MessageAnswer::No},
      {MessageIcon::Exclamation, MessageButtons::RetryCancel, QMessageBox::Warning, {"Opnieuw", "Annuleren"}, "?Opnieuw", MessageAnswer::Retry},
      {MessageIcon::Stop, MessageButtons::YesNoCancel, QMessageBox::Critical, {"Ja", "Nee", "Annuleren"}, nullptr, MessageAnswer::Cancel},
      {MessageIcon::Stop, MessageButtons::AbortRetryIgnore, QMessageBox::Critical, {"Afbreken", "Opnieuw", "Negeren"}, "?Negeren", MessageAnswer::Ignore},
      {MessageIcon::Stop, MessageButtons::AbortRetryIgnore, QMessageBox::Critical, {"Afbreken", "Opnieuw", "Negeren"}, nullptr, MessageAnswer::Abort},
  };
  for (const Case& c : cases) {
    // The case is captured by reference; the result is awaited within the same round of the loop,
    // so it stays valid for the thread.
    auto run = driver_->start("Vrager", [&c] {
      ui::WindowSpec spec{.caption = "Vrager"};
      spec.controls = {ui::row({ui::prompt("Omschrijving:"), ui::entry("?Omschrijving", ui::bind([] { return std::string("Rente"); }, nullptr), "@s30")}),
                       ui::row({ui::button("?Vraag", "Vraag")})};
      ui::Window w(std::move(spec));
      Scripted m(w, "Vrager");
      MessageAnswer answer = MessageAnswer::Ok;
      m.on_event = [&](const ui::Event& e) {
        if (e.kind != ui::EventKind::Accepted) return Next::Default;
        // Holds up the procedure's thread until the user answers, so the window that asked takes
        // no events meanwhile. The bar in the text becomes a line break in the box.
        answer = message_service()->show(Message{"Bevestiging", "Weet u het zeker?|Dit kan niet ongedaan worden.",
                                                 c.icon, c.buttons});
        return Next::Close;
      };
      m.run();
      return answer;
    });
    settle();
    QMdiSubWindow* asking = sub_window(desktop(), "Vrager");
    ASSERT_NE(asking, nullptr);
    asking->setGeometry(120, 80, 360, 200);
    asking->findChild<QPushButton*>("?Vraag")->click();
    settle();
    // The run's screen is the message box by now. Its id is kept to check afterwards that its view
    // is gone.
    const ui::WindowId id = run.screen().ref().id();
    auto* box = qobject_cast<QMessageBox*>(desktop().view(id));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), "Bevestiging");
    EXPECT_EQ(box->text(), "Weet u het zeker?\nDit kan niet ongedaan worden.");
    EXPECT_EQ(box->icon(), c.shown);
    std::vector<std::string> texts;
    for (QAbstractButton* b : box->buttons()) texts.push_back(b->text().toStdString());
    // Both lists are sorted, because the order in which a box puts its buttons depends on the
    // style and platform.
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected(c.texts.begin(), c.texts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_FALSE(asking->widget()->isEnabled());  // the window that asked waits for the answer
    if (c.icon == MessageIcon::Question) {
      EXPECT_TRUE(desktop().save_screenshot(shot("message")));
      EXPECT_TRUE(desktop().save_screenshot(id, shot("message_box")));
    }
    if (c.click) box->findChild<QPushButton*>(c.click)->click();
    else press_key(box, Qt::Key_Escape, Qt::NoModifier, {});
    EXPECT_EQ(run.result(), c.answer);
    settle();
    // The answer ends the box on the model's side; after settling the desktop may hold no view of
    // it any more.
    EXPECT_EQ(desktop().view(id), nullptr);
  }
}

TEST_F(DesktopTest, AFrameIsTheMainWindowWithItsMenusToolbarAndStatusBar) {
  // The fixture owns the store; the procedures get a plain pointer, which stays good because their
  // results are awaited here.
  SettingsStore* store = settings_.get();
  auto frame = [store] {
    ui::WindowSpec spec{.caption = "Ovrim 2.70a (IP)", .icon = "Icons\\ovrim.ico", .resizable = true,
                        .kind = ui::WindowKind::Frame};
    spec.controls = {
        ui::menu("?FILEMENU", "&Bestand",
                 {ui::menu_item("?PRINTSETUP", "Printerinstelling"),
                  ui::menu("?EXPORT", "Exporteren", {ui::menu_item("?EXPORTJOURNAAL", "Journaalposten")}),
                  ui::separator(), ui::menu_item("?EXIT", "Sluiten").tip("Deze applicatie afsluiten")}),
        ui::menu_item("?PROJECTENDOSSIER", "Dossier"),
        ui::menu("?WINDOWMENU", "&Venster",
                 {ui::menu_item("?TILE", "Naast elkaar").action(ui::StdAction::Tile).tip("Toon alle open vensters"),
                  ui::menu_item("?RASTER", "Raster").checked(true)}),
        ui::toolbar("?TOOLBAR",
                    {ui::button("?CUT", {}).icon("Icons\\cut.ico").tip("Verplaats selectie naar het klembord").action(ui::StdAction::Cut),
                     ui::separator(),
                     ui::entry("?LOC:ADMINISTRATIE", ui::bind([] { return std::string("001 Voorbeeld B.V."); }, nullptr), "@s60").read_only(),
                     ui::button("?BUTTON:BASIS", {}).icon("Icons\\folder_database.ico").tip("Selecteer een administratie"),
                     ui::button("?BUTTON:ONLINEORDERS", {}).icon("Icons\\cart_indicator.ico").hidden()}),
        ui::status_bar("?STATUS", {0, 90, 120, 110}),
    };
    ui::Window w(std::move(spec));
    Scripted m(w, "Hoofdmenu");
    m.set_settings(store);
    std::vector<std::string> chosen;
    // Accepted controls are recorded in the order they come and changed on the spot, so one list
    // shows both that an action arrived and that it arrived once.
    m.on_event = [&](const ui::Event& e) {
      if (e.kind != ui::EventKind::Accepted) return Next::Default;
      const std::string& name = w.control(e.control).name;
      chosen.push_back(name);
      if (name == "?PRINTSETUP") w.set_status_text(3, "Printer: PDF");
      if (name == "?BUTTON:BASIS") w.disable(w.id_of("?EXPORT"));
      // An empty look means the defaults: no tabs and no scroll bars. The end of the test uses
      // this to go back.
      if (name == "?PROJECTENDOSSIER") w.set_mdi_look({});
      return Next::Handled;
    };
    w.set_status_text(2, "Boekingsdatum: 05-03-2026");
    w.set_status_text(4, "Gebruiker: Jansen");
    w.set_mdi_look({.tabs = true, .tabs_at_bottom = true, .tab_style = 3, .scroll_bars = true});
    m.run();
    return chosen;
  };
  // Stored before the frame starts, under the name its window manager is given, so that the frame
  // opens there.
  store->update_window("Hoofdmenu", {40, 30, 1000, 680, false});
  auto run = driver_->start("Hoofdmenu", frame);
  // A second procedure on its own thread, to have a window inside the frame while the frame is
  // open.
  auto child = driver_->start("Lijst", [] {
    ui::WindowSpec spec{.caption = "Landen"};
    spec.controls = {ui::row({ui::prompt("Code:"), ui::entry("?Code", ui::bind([] { return std::string("NL"); }, nullptr), "@s2")}),
                     ui::row({ui::button("?OK", "OK"), ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Lijst");
    m.set_ok_control(w.id_of("?OK"));
    m.run();
  });
  settle();
  QMainWindow* main = desktop().main_window();
  // A frame gets no sub window: the desktop's main window itself is its view.
  EXPECT_EQ(desktop().view(run.screen().ref().id()), main);
  EXPECT_EQ(main->windowTitle(), "Ovrim 2.70a (IP)");
  EXPECT_EQ(main->geometry(), QRect(40, 30, 1000, 680));  // where the user left it
  ASSERT_NE(sub_window(desktop(), "Landen"), nullptr);  // the other windows open inside it

  QList<QAction*> menus = main->menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[1]->text(), "Dossier");  // an item on the menu bar itself
  EXPECT_EQ(menus[1]->menu(), nullptr);
  EXPECT_EQ(menus[0]->text(), "&Bestand");
  QMenu* file = menus[0]->menu();
  ASSERT_NE(file, nullptr);
  // Two items, the submenu and the separator, which counts as an action too.
  ASSERT_EQ(file->actions().size(), 4);
  EXPECT_TRUE(file->actions()[2]->isSeparator());
  EXPECT_EQ(file->actions()[3]->statusTip(), "Deze applicatie afsluiten");
  QAction* raster = main->findChild<QAction*>("?RASTER");
  ASSERT_NE(raster, nullptr);
  EXPECT_TRUE(raster->isCheckable() && raster->isChecked());

  auto* toolbar = main->findChild<QToolBar*>("?TOOLBAR");
  ASSERT_NE(toolbar, nullptr);
  QAction* basis = main->findChild<QAction*>("?BUTTON:BASIS");
  ASSERT_NE(basis, nullptr);
  EXPECT_EQ(basis->toolTip(), "Selecteer een administratie");
  // Hidden buttons still have their action, so it can be found and shown later.
  EXPECT_FALSE(main->findChild<QAction*>("?BUTTON:ONLINEORDERS")->isVisible());
  auto* administration = toolbar->findChild<QLineEdit*>("?LOC:ADMINISTRATIE");
  ASSERT_NE(administration, nullptr);
  EXPECT_EQ(administration->text(), "001 Voorbeeld B.V.");
  EXPECT_TRUE(administration->isReadOnly());

  // Zones count from 1, as in set_status_text, and a zone's label carries that number behind the
  // bar's name.
  auto zone = [&](int n) { return main->statusBar()->findChild<QLabel*>(QStringLiteral("?STATUS:%1").arg(n)); };
  ASSERT_NE(zone(4), nullptr);
  EXPECT_EQ(zone(2)->text(), "Boekingsdatum: 05-03-2026");
  EXPECT_EQ(zone(4)->text(), "Gebruiker: Jansen");

  // Menu items and toolbar buttons reach the procedure, which changes what they show.
  main->findChild<QAction*>("?PRINTSETUP")->trigger();
  basis->trigger();
  raster->trigger();
  // One settle for three actions; the handler takes them one by one, in the order they were
  // triggered.
  settle();
  EXPECT_EQ(zone(3)->text(), "Printer: PDF");
  EXPECT_FALSE(main->findChild<QMenu*>("?EXPORT")->menuAction()->isEnabled());
  EXPECT_FALSE(raster->isChecked());
  // The tick is compared on both sides: Qt turns it off at the trigger, and the model has to
  // follow. Entry 2 of the menu bar is the window menu, its item 1 the grid.
  EXPECT_EQ(run.screen().menu_bar()[2].items[1].checked, std::optional<bool>(false));

  // The user's look of the windows inside: tabs at the bottom in the square style, scroll bars.
  QMdiArea* area = desktop().area();
  EXPECT_EQ(area->viewMode(), QMdiArea::TabbedView);
  EXPECT_EQ(area->tabPosition(), QTabWidget::South);
  auto* tabs = area->findChild<QTabBar*>("?MdiTabs");
  ASSERT_NE(tabs, nullptr);
  // Tab style 3 is the square one, told by corners without rounding.
  EXPECT_TRUE(tabs->styleSheet().contains("border-radius: 0px"));
  EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  // The window menu lists the open windows below its actions, the active one ticked, and
  // brings one chosen to the front.
  QMenu* windows = main->findChild<QMenu*>("?WINDOWMENU");
  ASSERT_NE(windows, nullptr);
  for (int shown = 0; shown < 2; ++shown) {  // listed once, however often the menu opens
    // The list of windows is made when the menu is about to open; sending the signal does that
    // without a menu on the screen.
    emit windows->aboutToShow();
    const QList<QAction*> listed = windows->actions();
    // The menu's own two actions, a separator and the one window inside the frame.
    ASSERT_EQ(listed.size(), 4);
    EXPECT_TRUE(listed[2]->isSeparator());
    EXPECT_EQ(listed[3]->text(), "&1 Landen");
    // Compared with the area and not with a fixed value, since another window may be active in the
    // first round; choosing the entry then activates it for the second.
    EXPECT_EQ(listed[3]->isChecked(), area->activeSubWindow() == sub_window(desktop(), "Landen"));
    listed[3]->trigger();
    EXPECT_EQ(area->activeSubWindow(), sub_window(desktop(), "Landen"));
  }
  EXPECT_TRUE(desktop().save_screenshot(shot("frame")));
  menus[1]->trigger();  // the frame goes back to overlapping windows
  settle();
  EXPECT_EQ(area->viewMode(), QMdiArea::SubWindowView);
  EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  // Moving the main window moves the frame's placement; its close box asks the frame.
  main->setGeometry(60, 50, 900, 600);
  settle();
  // Read from the model's snapshot: the move has to travel from Qt back to the window, as the
  // placement saved at the end comes from there.
  EXPECT_EQ(run.screen().snapshot()->placement, (WindowPlacement{60, 50, 900, 600, false}));
  child.screen().press("?OK");
  main->close();
  // The close is turned into a question to the procedure, so the main window stays up until the
  // frame's thread has dealt with it.
  EXPECT_TRUE(main->isVisible());  // the frame decides, and closes its window
  // Exactly the actions triggered above, each once and in order. Choosing a window from the window
  // menu isn't among them: the desktop handles that itself.
  EXPECT_EQ(run.result(), (std::vector<std::string>{"?PRINTSETUP", "?BUTTON:BASIS", "?RASTER", "?PROJECTENDOSSIER"}));
  settle();
  EXPECT_EQ(store->fetch_window("Hoofdmenu"), (WindowPlacement{60, 50, 900, 600, false}));
  // The main window outlives the frame, so what the frame put into it has to be taken out again:
  // menus, toolbar and submenus.
  EXPECT_TRUE(main->menuBar()->actions().isEmpty());
  EXPECT_EQ(main->findChild<QToolBar*>("?TOOLBAR"), nullptr);
  EXPECT_EQ(main->findChild<QMenu*>("?EXPORT"), nullptr);
}

// The same procedure runs twice with one settings store between the runs: the first is moved and
// closed, the second has to open in that place.
TEST_F(DesktopTest, AWindowOpensWhereTheUserLeftIt) {
  SettingsStore* store = settings_.get();
  auto procedure = [store] {
    ui::WindowSpec spec{.caption = "Plaats", .resizable = true};
    spec.controls = {ui::row({ui::button("?OK", "OK")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "UpdatePlaats");
    m.set_settings(store);
    m.set_ok_control(w.id_of("?OK"));
    m.run();
  };
  auto first = driver_->start("UpdatePlaats", procedure);
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Plaats");
  ASSERT_NE(view, nullptr);
  // Stands for the user dragging and sizing the window; the settle lets the model hear of it
  // before OK ends the procedure.
  view->setGeometry(30, 20, 320, 180);
  settle();
  first.screen().press("?OK");
  first.result();
  // Stored under the name given to the window manager, not under the caption, which here is
  // "Plaats".
  EXPECT_EQ(store->fetch_window("UpdatePlaats"), (WindowPlacement{30, 20, 320, 180, false}));

  auto second = driver_->start("UpdatePlaats", procedure);
  settle();
  // Looked up again, because the first sub window went with its procedure.
  view = sub_window(desktop(), "Plaats");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->geometry(), QRect(30, 20, 320, 180));
  second.screen().close();
  second.result();
}

TEST_F(DesktopTest, ABusyWindowShowsABusyCursorUntilItIsDone) {
  auto run = driver_->start("Werk", [] {
    ui::WindowSpec spec{.caption = "Werk"};
    spec.controls = {ui::row({ui::button("?Werk", "Werk"), ui::button("?Klaar", "Klaar"), ui::button("?OK", "OK")})};
    ui::Window w(std::move(spec));
    Scripted m(w, "Werk");
    m.set_ok_control(w.id_of("?OK"));
    m.on_event = [&](const ui::Event& e) {
      // OK keeps its normal meaning and ends the window. Of the other two buttons, Werk switches
      // busy on and Klaar switches it off.
      if (e.kind != ui::EventKind::Accepted || e.control == w.id_of("?OK")) return Next::Default;
      w.set_busy(e.control == w.id_of("?Werk"));
      return Next::Handled;
    };
    m.run();
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Werk");
  ASSERT_NE(view, nullptr);
  // The cursor is checked on the content inside the sub window, not on the sub window with its
  // frame.
  QWidget* content = view->widget();
  EXPECT_NE(content->cursor().shape(), Qt::BusyCursor);
  run.screen().press("?Werk");
  settle();
  EXPECT_EQ(content->cursor().shape(), Qt::BusyCursor);
  run.screen().press("?Klaar");
  settle();
  EXPECT_NE(content->cursor().shape(), Qt::BusyCursor);
  run.screen().press("?OK");
  run.result();
}

// The frame's thread shows the sign-on over the frame before the frame takes any event, as the
// program does.
struct FrameWithSignOn final : ui::WindowManager {
  using WindowManager::WindowManager;
  ui::Response signed_on = ui::Response::None;
  // Runs on the frame's own thread, so the frame can't take events until the inner run() returns.
  // The frame stays visible under the sign-on but does nothing meanwhile.
  void ask() override {
    ui::WindowSpec spec{.caption = "Aanmelden"};
    spec.controls = {ui::row({ui::button("?OK", "OK"), ui::button("?Annuleren", "Annuleren")})};
    ui::Window w(std::move(spec));
    ui::WindowManager login(w, "Aanmelden");
    login.set_ok_control(w.id_of("?OK"));
    login.set_cancel_control(w.id_of("?Annuleren"));
    signed_on = login.run();
    // Queued, not carried out at once: the frame finds the close waiting when its own handling
    // starts below, and ends the way it would for its close box.
    if (signed_on != ui::Response::Completed) window().post_close();
    WindowManager::ask();
  }
};

TEST_F(DesktopTest, ClosingTheMainWindowClosesWhatTheFramesThreadShowsOverTheFrameAndThenTheFrame) {
  auto run = driver_->start("Hoofdmenu", [] {
    ui::WindowSpec spec{.caption = "Ovrim", .resizable = true, .kind = ui::WindowKind::Frame};
    spec.controls = {ui::menu("?FILEMENU", "&Bestand", {ui::menu_item("?EXIT", "Sluiten")})};
    ui::Window w(std::move(spec));
    FrameWithSignOn m(w, "Hoofdmenu");
    m.run();
    return m.signed_on;
  });
  settle();
  ASSERT_NE(sub_window(desktop(), "Aanmelden"), nullptr);
  // At this moment the sign-on is what the frame's thread waits in. The close must reach it first,
  // or the frame would never get round to its own.
  desktop().main_window()->close();
  // The result is the sign-on's answer: it was cancelled and not completed, which in turn makes
  // the frame close.
  EXPECT_EQ(run.result(), ui::Response::Cancelled);
  EXPECT_TRUE(ui::open_windows().empty());
}

TEST_F(DesktopTest, QtsOwnTextsAreDutch) {
  // What Qt's dialogs and standard buttons show.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Annuleren");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:").toStdString(), "Bestands&naam:");
}

TEST(Application, RunsAProcedureOnAThreadOfItsOwnUntilItReturns) {
  // Made here without the fixture, since this test runs the real event loop and not the step by
  // step settling of the others.
  Application app(Application::Options{.offscreen = true});
  app.show();
  int thread = app.start("Venster", [] {
    ui::WindowSpec spec{.caption = "Venster"};
    spec.controls = {ui::row({ui::button("?OK", "OK")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Venster");
    m.set_ok_control(w.id_of("?OK"));
    m.run();
  });
  // Number 1 is never handed to a started procedure.
  EXPECT_GT(thread, 1);
  // A person presses OK once the window is there.
  QTimer poll;
  // exec() below doesn't return while the procedure runs, so the pressing has to come from a timer
  // inside the event loop. It tries every 5 milliseconds and does nothing until the window is
  // visible.
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    for (QMdiSubWindow* w : app.desktop().area()->subWindowList())
      if (auto* ok = w->findChild<QPushButton*>("?OK"); ok && w->isVisible()) ok->click();
  });
  poll.start(5);
  // The loop ends by itself once the procedure has returned; nothing here tells the application to
  // quit.
  EXPECT_EQ(app.exec(), 0);
  EXPECT_TRUE(ui::open_windows().empty());
  // Waits for the procedure's thread to end altogether, so that none is left running into the next
  // test.
  join_all();
}

}  // namespace
}  // namespace rt::qt
