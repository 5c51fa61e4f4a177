#pragma once
// The Qt front end on its offscreen platform over the window tests' code table: what the tests
// of the desktop, the display and the keyboard stand on.

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

#include "runtime/qt/application.h"
#include "runtime/qt/desktop.h"
#include "tests/code_table.h"

namespace rt::qt::fixture {

// The shown sub window of that caption; null when there is none.
inline QMdiSubWindow* sub_window(Desktop& d, const QString& caption) {
  for (QMdiSubWindow* w : d.area()->subWindowList())
    if (w->windowTitle() == caption && w->isVisible()) return w;
  return nullptr;
}

class DesktopTest : public ui::fixture::CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    app_ = std::make_unique<Application>(Application::Options{.offscreen = true});
    app_->show();
    desktop().main_window()->activateWindow();
  }
  void TearDown() override {
    app_.reset();
    CodeTableTest::TearDown();
  }
  Desktop& desktop() { return app_->desktop(); }
  void settle() { ASSERT_TRUE(app_->settle()); }

  std::unique_ptr<Application> app_;
};

}  // namespace rt::qt::fixture
