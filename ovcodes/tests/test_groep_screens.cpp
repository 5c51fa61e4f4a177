// The article group's form as the Qt front end draws it, on Qt's offscreen platform: its three
// tabs, with a picture, a tree of categories and price agreements. The screenshots are kept
// beside the test program, for a person to look at.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <filesystem>
#include <memory>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/groep_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "ovcodes/trade/groep.h"
#include "runtime/qt/desktop.h"
#include "runtime/core/decimal.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;

// The group fixture's tables together with the screen support, so one test can fill tables, open
// the form and draw it.
class GroepScreens : public ScreensOn<GroepTest> {};

TEST_F(GroepScreens, TheArticleGroupsThreeTabs) {
  seed_ledger();
  const std::filesystem::path pictures = folder_ / "Afbeeldingen";
  std::filesystem::create_directories(pictures);
  {
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(QColor(0xF2, 0xE6, 0xC8));
    QPainter p(&picture);
    p.setBrush(QColor(0xC0, 0x30, 0x30));
    // A circle 80 wide and high from (40, 20) has its middle at (80, 60), the middle of the 160 by
    // 120 picture.
    p.drawEllipse(40, 20, 80, 80);
    // The painter has to let go of the image before it is saved.
    p.end();
    ASSERT_TRUE(picture.save(QString::fromStdString((pictures / "appels.png").string())));
  }
  // The group keeps only the file name appels.png; the folder comes from this setting, so it is
  // set before the form opens.
  GLO::MAPAFBEELDING = pictures.string();
  insert(Access::GROEP, [] {
    GRP.NUMMER = 12;
    GRP.NAAM = "Handfruit";
    GRP.SOORT = "A";
    GRP.REKENING = 1000;
    GRP.REKENINGOPBRENGST = 8000;
    GRP.REKENINGKOSTEN = 4000;
    GRP.BTWCODE = 1;
    GRP.BTWCODEINKOOP = 2;
    GRP.AFSPRAAKKORTING = rt::Decimal(5);
    GRP.AFBEELDING = "appels.png";
    GRP.DATASHEET = "handfruit.pdf";
    GRP.KLEUR = 0x3080C0;
  });
  // A creditor's agreement stays out of the list.
  for (auto [nr, name] : {std::pair{10010, "Groothandel De Vries"}, std::pair{10022, "Fruithuis Jansen"},
                          std::pair{20001, "Kwekerij Bakker"}}) {
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    // REL and PRA are filled again for each relation; clearing them first keeps the values of the
    // previous one out of the new row.
    REL.clear();
    REL.NUMMER = nr;
    REL.NAAM = name;
    REL.SOORT = nr == 20001 ? "C" : "D";
    rt::data::RowId id = 0;
    ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, id), rt::data::Status::Ok);
    Access::RELATIE->close();
    ASSERT_EQ(Access::PRIJSAFSPRAAK->open(), rt::Severity::Benign);
    PRA.clear();
    PRA.RELATIE = nr;
    PRA.GROEP = 12;
    // Relation 10010 gets a discount of 7.5 and STAFFEL 0, the others a discount of 0 and STAFFEL
    // 2, so the list has both sorts of agreement to show.
    PRA.KORTING = rt::Decimal::from_double(nr == 10010 ? 7.5 : 0.0, 2);
    PRA.STAFFEL = nr == 10010 ? 0 : 2;
    PRA.MUTATIEDATUM = 82000;
    ASSERT_EQ(Access::PRIJSAFSPRAAK->table_store()->insert(PRA, id), rt::data::Status::Ok);
    Access::PRIJSAFSPRAAK->close();
  }
  seed_category(1, 0, 0, "Fruit", 1);
  seed_category(2, 0, 0, "Groente", 2);
  seed_category(3, 1, 1, "Appels", 1);
  seed_category(4, 1, 1, "Peren", 2);
  seed_category(5, 3, 2, "Handappels", 1);
  seed_category(6, 2, 1, "Kool", 1);

  auto run = start_group(UpdateGroep, "A", 2, 12);
  Screen f = run.screen();
  ASSERT_EQ(f.caption(), "Groep wijzigen");
  settle();
  shot(f, "groep_algemeen");
  f.choose_tab("?CurrentTab", "A&fspraken");
  const rt::ui::ListData agreements = f.list("?Afspraken");
  // Three agreements are stored for the group, but 20001 is of kind C, so two rows are left, in
  // the order 10010, 10022.
  ASSERT_EQ(agreements.rows.size(), 2u);
  // The stored 7.50 is shown with a decimal comma and without its last zero.
  EXPECT_EQ(agreements.rows[0].cells[2].text, "7,5%");
  EXPECT_EQ(agreements.rows[1].cells[1].text, "Fruithuis Jansen");
  settle();
  shot(f, "groep_afspraken");
  f.choose_tab("?CurrentTab", "Web / online bestelsysteem");
  f.expander("?Boom", 1, true);
  // With Fruit open the rows are the root, Fruit, Appels, Peren and Groente, so row 3 ticks Peren.
  f.select_row("?Boom", 3);
  settle();
  shot(f, "groep_web");
  f.press("?Annuleren");
  if (!run.ended()) run.screen().answer(rt::MessageAnswer::Yes);
  run.result();
}

// The group form in the program's frame at 1600 by 1000: it stays inside the frame's area, and
// its OK button can be reached there.
TEST_F(GroepScreens, TheGroupFormFitsTheFrameWithItsOkReachable) {
  seed_ledger();
  insert(Access::GROEP, [] {
    GRP.NUMMER = 12;
    GRP.NAAM = "Handfruit";
    GRP.SOORT = "A";
    GRP.REKENING = 1000;
    GRP.REKENINGOPBRENGST = 8000;
    GRP.REKENINGKOSTEN = 4000;
    GRP.BTWCODE = 1;
    GRP.BTWCODEINKOOP = 2;
  });
  QMainWindow* main = app_->desktop().main_window();
  // The frame gets its size before the form opens, so the form is placed within this area.
  main->resize(1600, 1000);
  settle();
  auto run = start_group(UpdateGroep, "A", 2, 12);
  Screen f = run.screen();
  settle();
  QMdiArea* area = app_->desktop().area();
  QMdiSubWindow* view = nullptr;
  for (QMdiSubWindow* w : area->subWindowList())
    if (w->windowTitle() == "Groep wijzigen") view = w;
  ASSERT_NE(view, nullptr);
  // A subwindow's geometry is given in the coordinates of the area's viewport, so it can be
  // compared with the viewport's rect directly.
  EXPECT_TRUE(area->viewport()->rect().contains(view->geometry()));
  // Qt looks children up by object name, and the button carries its control's name.
  auto* ok = view->findChild<QPushButton*>("?OK");
  auto* scroll = view->findChild<QScrollArea*>();
  ASSERT_TRUE(ok && scroll);
  ok->setFocus(Qt::TabFocusReason);  // as Tab brings the focus there
  settle();
  // The form may be taller than its view. What counts is that the whole button, moved into the
  // viewport's coordinates, lies within the visible part once it has the focus.
  EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(ok->mapTo(scroll->viewport(), QPoint(0, 0)), ok->size())));
  EXPECT_TRUE(app_->save_screenshot("ovrim_groep_form_in_frame.png"));
  f.press("?Annuleren");
  if (!run.ended()) run.screen().answer(rt::MessageAnswer::Yes);
  run.result();
}

}  // namespace
}  // namespace ovcodes::testing
