#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/qt/desktop.h"
#include "runtime/qt/icons.h"
#include "runtime/ui/tests/code_table.h"

namespace {

// One QApplication for the whole program, on the offscreen platform unless told otherwise.
class QtEnvironment final : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = new QApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

private:
  int argc_ = 1;
  char name_[16] = "rt_qt_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};
[[maybe_unused]] ::testing::Environment* const qt_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

namespace rt::qt {
namespace {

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
  for (const Case& c : cases) EXPECT_EQ(silk_name(c.model), c.silk) << c.model;

  if (!std::filesystem::is_directory(icon_folder())) GTEST_SKIP() << "no silk icons installed";
  for (const char* name : {"Icons\\page_white_add.ico", "Icons\\print.ico", "Icons\\cross.ico", "Icons\\stop.ico"})
    EXPECT_FALSE(icon_path(name).empty()) << name;
  EXPECT_EQ(icon_path("Icons\\no_such_picture.ico"), "");
  EXPECT_TRUE(load_icon("Icons\\no_such_picture.ico").isNull());
  EXPECT_TRUE(load_icon("").isNull());
}

class DesktopTest : public ui::fixture::CodeTableTest {
protected:
  // Lets the queued changes reach the widgets until the procedure's thread is idle again.
  void settle(int thread) {
    for (int i = 0; i < 5; ++i) {
      driver_->wait_idle(thread);
      QApplication::processEvents();
    }
  }

  QMdiSubWindow* window(Desktop& d, const QString& caption) {
    for (QMdiSubWindow* w : d.area()->subWindowList())
      if (w->windowTitle() == caption && w->isVisible()) return w;
    return nullptr;
  }
};

TEST_F(DesktopTest, ShowsTheBrowseAndPostsWhatTheUserDoes) {
  seed({{"A1", "Appel", 1, 0}, {"B2", "Bes", 2, 1}});
  auto run = browse();
  Desktop desktop;
  desktop.main_window()->show();
  settle(run.thread());

  QMdiSubWindow* codes = window(desktop, "Codes");
  ASSERT_NE(codes, nullptr);
  auto* add = codes->findChild<QPushButton*>("?Toevoegen");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->text(), "Toevoegen");
  EXPECT_EQ(add->toolTip(), "Een nieuwe code toevoegen");
  if (std::filesystem::is_directory(icon_folder())) {
    EXPECT_FALSE(add->icon().isNull());
  }
  auto* print = codes->findChild<QPushButton*>("?Afdrukken");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->toolTip(), "(F5)");
  EXPECT_TRUE(codes->findChild<QPushButton*>("?Selecteren")->isHidden());
  auto* tabs = codes->findChild<QTabWidget*>("?CurrentTab");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(1), "Naam");

  auto* list = codes->findChild<QTableWidget*>("?Browse");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount(), 1);  // the expired code is filtered out
  EXPECT_EQ(list->horizontalHeaderItem(2)->text(), "Naam");
  EXPECT_EQ(list->item(0, 1)->text(), "A1");
  EXPECT_EQ(list->item(0, 2)->text(), "Appel");

  QPixmap shot = desktop.main_window()->grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save("qt_desktop_browse.png"));

  // Ticking the check box shows the expired code too, with its icon.
  codes->findChild<QCheckBox*>("?ToonVervallen")->click();
  settle(run.thread());
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->item(1, 1)->text(), "B2");
  EXPECT_EQ(list->item(1, 0)->toolTip(), "Vervallen");
  EXPECT_EQ(list->item(1, 1)->background().color(), QColor(219, 232, 247));

  // Through the form and back: the button, the typed texts and OK all reach the procedure.
  add->click();
  settle(run.thread());
  QMdiSubWindow* form = window(desktop, "Nieuwe code toevoegen");
  ASSERT_NE(form, nullptr);
  for (auto [name, text] : {std::pair{"?TST:CODE", "C3"}, std::pair{"?TST:NAAM", "Citroen"}}) {
    auto* edit = form->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
    settle(run.thread());
  }
  form->findChild<QPushButton*>("?OK")->click();
  settle(run.thread());
  EXPECT_EQ(window(desktop, "Nieuwe code toevoegen"), nullptr);
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(2, 2)->text(), "Citroen");
  desktop.main_window()->grab().save("qt_desktop_after_add.png");

  // The close box asks the procedure, which ends the browse.
  codes->close();
  EXPECT_EQ(run.result().response, ui::Response::Cancelled);
  QApplication::processEvents();
}

}  // namespace
}  // namespace rt::qt
