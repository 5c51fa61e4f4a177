// The dialog windows of the model as Qt's own dialogs, in Dutch.

#include <QAbstractProxyModel>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/window_manager.h"

namespace rt::qt::fixture {
namespace {

using DialogsTest = DesktopTest;

// The date the dialog's detail view shows for `file`, once its folder has been read.
QString shown_date(const QFileDialog& dialog, const QString& file) {
  const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return QStringLiteral("no detail view");
  QAbstractItemModel* shown = view->model();
  const auto* proxy = qobject_cast<QAbstractProxyModel*>(shown);
  auto* files = qobject_cast<QFileSystemModel*>(proxy ? proxy->sourceModel() : shown);
  if (files == nullptr) return QStringLiteral("no file list");
  QString text;
  for (QDeadlineTimer limit(5000); text.isEmpty() && !limit.hasExpired(); QApplication::processEvents()) {
    const QModelIndex source = files->index(file, 3);
    text = shown->data(proxy ? proxy->mapFromSource(source) : source).toString();
  }
  return text;
}

TEST_F(DialogsTest, AFileDialogIsQtsFileDialogInDutchThatGivesBackThePathChosenOrNone) {
  const std::filesystem::path folder = folder_;
  const std::filesystem::path earlier = folder / "Vorige.pdf";
  std::ofstream(earlier) << "%PDF";
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "saved" : "cancelled");
    auto run = driver_->start("Vrager", [folder] {
      return ui::ask_save_file("Opslaan als PDF", {{"PDF-bestanden", "*.pdf"}}, "Landen.pdf", "pdf", folder.string());
    });
    settle();
    const ui::WindowId id = run.screen().ref().id();
    auto* dialog = qobject_cast<QFileDialog*>(desktop().view(id));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Opslaan als PDF");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"PDF-bestanden (*.pdf)"});
    EXPECT_EQ(dialog->directory().canonicalPath(), QDir(QString::fromStdString(folder.string())).canonicalPath());
    QStringList buttons;
    auto button = [&](const QString& text) -> QPushButton* {
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) return b;
      return nullptr;
    };
    for (const QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->isVisible()) buttons << b->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(buttons.contains("Opslaan") && buttons.contains("Annuleren")) << buttons.join(", ").toStdString();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Landen.pdf");
    if (save) {
      // Whatever the desktop's language, a file's date as the program writes dates.
      const QString path = QString::fromStdString(earlier.string());
      const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
      EXPECT_EQ(shown_date(*dialog, path).toStdString(),
                dutch.toString(QFileInfo(path).lastModified(), QLocale::ShortFormat).toStdString());
      EXPECT_TRUE(desktop().save_screenshot("qt_file_dialog.png"));
      name->setText(QStringLiteral("lijst"));
      button(QStringLiteral("Opslaan"))->click();
      EXPECT_EQ(run.result(), std::optional(folder / "lijst.pdf"));
    } else {
      button(QStringLiteral("Annuleren"))->click();
      EXPECT_EQ(run.result(), std::nullopt);
    }
    settle();
    EXPECT_EQ(desktop().view(id), nullptr);
  }
}

// A folder that is not there yet (the templates' folder of a new workstation) is no file to
// open: the dialog starts in the nearest folder above it with no name filled in.
TEST_F(DialogsTest, AnOpenDialogForAFolderThatIsNotThereStartsAboveItWithoutAName) {
  const std::filesystem::path folder = folder_;
  auto run = driver_->start("Vrager", [folder] {
    return ui::ask_open_file("Selecteer document", {{"Microsoft Word documenten", "*.doc *.docx"}},
                             (folder / "Sjablonen").string());
  });
  settle();
  const ui::WindowId id = run.screen().ref().id();
  auto* dialog = qobject_cast<QFileDialog*>(desktop().view(id));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->directory().canonicalPath(), QDir(QString::fromStdString(folder.string())).canonicalPath());
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "");
  dialog->reject();
  EXPECT_EQ(run.result(), std::nullopt);
  settle();
}

// Colours cross as the runtime keeps them, blue in the high byte: the dialog starts from the
// colour given and gives back the one chosen.
TEST_F(DialogsTest, AColourDialogIsQtsColourDialogStartingFromTheColourGiven) {
  auto run = driver_->start("Vrager", [] { return ui::ask_colour("Kleur kiezen", 0x0000FF); });
  settle();
  const ui::WindowId id = run.screen().ref().id();
  auto* dialog = qobject_cast<QColorDialog*>(desktop().view(id));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Kleur kiezen");
  EXPECT_EQ(dialog->currentColor(), QColor(255, 0, 0));
  dialog->setCurrentColor(QColor(219, 232, 247));
  QPushButton* ok = nullptr;
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->isVisible() && b->text().remove(QLatin1Char('&')) == "OK") ok = b;
  ASSERT_NE(ok, nullptr);
  ok->click();
  EXPECT_EQ(run.result(), std::optional<ui::Colour>(0xF7E8DB));
}

// A window whose button asks for a file and, once a file is read, takes that button off; OK
// (the default button) ends it with the file's name and what was typed in "Naam:".
class FileReader final : public ui::WindowManager {
public:
  FileReader(ui::Window& w, std::string folder) : WindowManager(w, "Inlezen"), folder_(std::move(folder)) {}
  std::string file;

  ui::Next take_accepted(const ui::Event& e) override {
    if (e.control != window().id_of("?Kies")) return WindowManager::take_accepted(e);
    if (const auto chosen = ui::ask_open_file("Selecteer een bestand", {{"XML", "*.xml"}}, folder_)) {
      file = chosen->filename().string();
      window().disable(e.control);
    }
    return ui::Next::Handled;
  }

private:
  std::string folder_;
};

std::string read_a_file(const std::string& folder) {
  std::string naam;
  ui::WindowSpec spec{.caption = "Inlezen"};
  spec.controls = {ui::row({ui::prompt("Naam:"), ui::entry("?Naam", ui::bind(naam), "@s20")}),
                   ui::row({ui::button("?Kies", "Kies"), ui::button("?OK", "OK").default_button(),
                            ui::button("?Annuleren", "Annuleren")})};
  ui::Window w(std::move(spec));
  FileReader m(w, folder);
  m.set_ok_control(w.id_of("?OK"));
  m.set_cancel_control(w.id_of("?Annuleren"));
  const ui::Response r = m.run();
  return std::string(r == ui::Response::Completed ? "OK" : "Annuleren") + "|" + m.file + "|" + naam;
}

// However the file dialog is answered (Enter in the file name while its completion list is
// open, the dialog's own button, Esc), the window below it is the active one again with the
// focus on one of its controls, so that the keys go on there: to the button that asked when it
// can still take them, else to the default button.
TEST_F(DialogsTest, AWindowWhoseFileDialogWasAnsweredTakesTheKeysAgain) {
  const std::filesystem::path folder = folder_;
  for (const char* name : {"alfa.xml", "alpen.xml"}) std::ofstream(folder / name) << "<a/>";
  struct Case {
    const char* how;
    const char* typed;  // in the file name, by keys
    Qt::Key key;        // then pressed in the dialog; none: its accept button
    bool completion;    // the completion list is open when the key goes
    const char* focus;  // the window's control with the focus afterwards
    const char* result;
  };
  const Case cases[] = {
      {"Enter with the completion list open", "alfa.xml", Qt::Key_Return, true, "?OK", "OK|alfa.xml|Jansen"},
      {"the accept button", "alpen.xml", Qt::Key_unknown, false, "?OK", "OK|alpen.xml|Jansen"},
      {"Esc", "", Qt::Key_Escape, false, "?Kies", "OK||Jansen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto run = driver_->start("Inlezen", [&folder] { return read_a_file(folder.string()); });
    settle();
    QMdiSubWindow* view = sub_window(desktop(), "Inlezen");
    ASSERT_NE(view, nullptr);
    auto* choose = view->findChild<QPushButton*>("?Kies");
    ASSERT_NE(choose, nullptr);
    choose->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClick(choose, Qt::Key_Space);
    settle();
    const ui::WindowId asked = run.screen().ref().id();
    auto* dialog = qobject_cast<QFileDialog*>(desktop().view(asked));
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, c.typed);
    if (c.completion) {
      // The list comes once the dialog has read its folder.
      for (QDeadlineTimer limit(5000); !QApplication::activePopupWidget() && !limit.hasExpired();)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
      ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "no completion list to leave open";
    }
    if (c.key == Qt::Key_unknown) {
      auto* box = dialog->findChild<QDialogButtonBox*>();
      ASSERT_NE(box, nullptr);
      box->button(QDialogButtonBox::Open)->click();
    } else {
      QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
      ASSERT_NE(to, nullptr);
      QTest::keyClick(to, c.key);
    }
    settle();
    ASSERT_EQ(desktop().view(asked), nullptr) << "the dialog is still there";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), desktop().main_window());
    EXPECT_EQ(desktop().area()->activeSubWindow(), view);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the keys go nowhere";
    EXPECT_EQ(focus->objectName().toStdString(), c.focus);
    // On by keyboard alone: Shift+Tab round to the name, typed, Enter for OK.
    for (int i = 0; i < 4 && QApplication::focusWidget() != view->findChild<QLineEdit*>("?Naam"); ++i) {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      settle();
    }
    auto* naam = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(naam && naam->objectName() == "?Naam");
    QTest::keyClicks(naam, "Jansen");
    QTest::keyClick(naam, Qt::Key_Return);
    EXPECT_EQ(run.result(), c.result);
  }
}

}  // namespace
}  // namespace rt::qt::fixture
