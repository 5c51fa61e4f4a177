// What the front end shows as a person sees it: the print preview's page, forms that only
// show a row, window sizes and the lining up of fields, and a list after a header sort. The
// windows run in the program's own Application, as the program builds it.

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/qt/application.h"
#include "runtime/qt/desktop.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/tests/code_table.h"

namespace rt::qt {
namespace {

QMdiSubWindow* sub_window(Desktop& d, const QString& caption) {
  for (QMdiSubWindow* w : d.area()->subWindowList())
    if (w->windowTitle() == caption && w->isVisible()) return w;
  return nullptr;
}

class DisplayTest : public ui::fixture::CodeTableTest {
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

// Pixels of the picture that are neither the grey around the paper nor the paper itself: ink.
int ink(const QImage& picture) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 100) ++n;
  return n;
}

TEST_F(DisplayTest, ThePrintPreviewPaintsThePageInTheProgramsWindow) {
  std::shared_ptr<report::Devices> before = report::set_devices(make_report_devices());
  auto run = driver_->start("ReportLanden", [] {
    std::string code;
    report::Report r;
    r.header = report::band("HEADER", 700, {report::text("Landen", {0, 0, 3000, 0}).bold().size(14)});
    r.bands.push_back(report::band("DETAIL", 200, {report::value(ui::bind(code), "@s3", {50, 0, 800, 0})}));
    report::PrintJob job(r, report::Output{});
    for (int i = 1; i <= 60; ++i) {
      code = "L" + std::to_string(i);
      job.row();
    }
    return job.finish();
  });
  settle();
  ui::testing::Screen preview = run.screen();
  QMdiSubWindow* view = sub_window(desktop(), QString::fromStdString(preview.caption()));
  ASSERT_NE(view, nullptr);
  QWidget* pages = view->findChild<QWidget*>(QStringLiteral("?Paginas"));
  ASSERT_NE(pages, nullptr);
  EXPECT_GT(ink(pages->grab().toImage()), 500);  // the title and the codes
  EXPECT_TRUE(desktop().save_screenshot(preview.ref().id(), "qt_display_preview.png"));
  // The second page and another zoom are drawn too.
  preview.press("?Volgende");
  preview.choose("?Zoom", "50%");
  settle();
  EXPECT_GT(ink(pages->grab().toImage()), 50);
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), report::Outcome::Cancelled);
  report::set_devices(before);
}

}  // namespace
}  // namespace rt::qt
