// The dialog windows of the model as Qt's own dialogs, in Dutch.

#include <QAbstractProxyModel>
#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/ui/dialog.h"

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

}  // namespace
}  // namespace rt::qt::fixture
