// A spin box whose picture writes text around its number ("30%"): the front end shows the
// model's number and steps from it.

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/qt/application.h"
#include "runtime/qt/desktop.h"
#include "runtime/qt/tests/desktop_fixture.h"
#include "tests/code_table.h"

namespace rt::qt {
namespace {

using fixture::sub_window;

class SpinPictureTest : public fixture::DesktopTest {};

TEST_F(SpinPictureTest, ASpinWithASuffixShowsAndStepsTheModelsNumber) {
  // The third value, 30, is the number the spin must show first and the one the step starts from.
  seed({{"A1", "Appel", 30, 0}});
  auto run = driver_->start("Verhouding", [] {
    ui::fixture::Tables t;
    t.relate.open();
    t.TST.CODE = "A1";
    t.access.fetch(t.TST.CodeKey);
    ui::WindowSpec spec{.caption = "Verhouding"};
    // The part between the tildes in the picture is literal text, so 30 shows as "30%". The
    // percent sign belongs to the display alone, and the spin runs from 0 to 100.
    spec.controls = {ui::row({ui::prompt("Verhouding:"), ui::spin(t.TST.GETAL, "@n4~%~", 0, 100)}),
                     ui::row({ui::button("?OK", "OK")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Verhouding");
    m.set_ok_control(w.id_of("?OK"));
    m.run();
    // Read after the window's loop has ended and before the tables close, so it is the record's
    // field, not the control's text.
    const std::int64_t ratio = t.TST.GETAL.get_int();
    t.relate.close();
    return ratio;
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Verhouding");
  ASSERT_NE(view, nullptr);
  auto* spin = view->findChild<QSpinBox*>("?TST:GETAL");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->value(), 30);
  EXPECT_EQ(spin->text().trimmed(), "30%");
  spin->setFocus();
  // The key goes straight to the widget, so Qt's own stepping turns 30 into 31.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(spin, &up);
  EXPECT_EQ(spin->text().trimmed(), "31%");
  view->findChild<QPushButton*>("?OK")->click();
  // Checks that the step reached the model: the thread of control in the lambda returns the field
  // itself.
  EXPECT_EQ(run.result(), 31);
}

}  // namespace
}  // namespace rt::qt
