// Windows inside the frame's area: none outgrows it (its controls scroll instead, so that OK
// can always be reached), and the frame's navigation buttons reach the window the user works in.

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/ui/navigation.h"
#include "runtime/ui/window_manager.h"

namespace rt::qt::fixture {
namespace {

using ui::Response;

class FrameAreaTest : public DesktopTest {};

constexpr std::array<const char*, 6> names = {"?Eerste", "?PaginaOmhoog", "?Vorige",
                                              "?Volgende", "?PaginaOmlaag", "?Laatste"};

// A form of forty fields, taller than any frame: resizable or of the size its design has.
Response TallForm(bool resizable) {
  std::vector<std::string> values(40);
  ui::WindowSpec spec{.caption = "Lang formulier", .resizable = resizable};
  for (std::size_t i = 0; i < values.size(); ++i)
    spec.controls.push_back(ui::row({ui::prompt("Veld " + std::to_string(i + 1) + ":"),
                                     ui::entry("?Veld" + std::to_string(i + 1), ui::bind(values[i]), "@s40")}));
  spec.controls.push_back(ui::row({ui::button("?OK", "OK"), ui::button("?Annuleren", "Annuleren")}));
  ui::Window w(std::move(spec));
  ui::WindowManager m(w, "LangFormulier");
  m.set_ok_control(w.id_of("?OK"));
  m.set_cancel_control(w.id_of("?Annuleren"));
  return m.run();
}

TEST_F(FrameAreaTest, AWindowTallerThanTheAreaFitsInItAndItsOkCanBeScrolledToAndPressed) {
  QMainWindow* main = desktop().main_window();
  for (bool resizable : {false, true}) {
    SCOPED_TRACE(resizable ? "resizable" : "fixed size");
    main->resize(900, 500);
    settle();
    auto run = driver_->start("LangFormulier", [resizable] { return TallForm(resizable); });
    settle();
    QMdiSubWindow* view = sub_window(desktop(), "Lang formulier");
    ASSERT_NE(view, nullptr);
    const QRect room = desktop().area()->viewport()->rect();
    EXPECT_TRUE(room.contains(view->geometry())) << view->geometry().height() << " in " << room.height();
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the fields scroll";

    // The frame grows: a window of a fixed design gets its full height back, up to the room.
    main->resize(900, 2400);
    settle();
    const QRect larger = desktop().area()->viewport()->rect();
    EXPECT_TRUE(larger.contains(view->geometry()));
    if (!resizable) {
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "all of it shows";
    }
    main->resize(900, 500);
    settle();
    EXPECT_TRUE(desktop().area()->viewport()->rect().contains(view->geometry()));

    auto* ok = view->findChild<QPushButton*>("?OK");
    ASSERT_NE(ok, nullptr);
    ok->setFocus(Qt::TabFocusReason);  // as Tab brings the focus there
    settle();
    const QRect shown(ok->mapTo(scroll->viewport(), QPoint(0, 0)), ok->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << "the focus brings OK into view";
    ok->click();
    EXPECT_EQ(run.result(), Response::Completed);
  }
}

// A form whose ten rows of breaks appear while its box is ticked, as a mode's rows do.
class BreaksForm final : public ui::WindowManager {
public:
  BreaksForm(ui::Window& w, const std::string& breaks) : WindowManager(w, "Staffels"), breaks_(breaks) {}

  ui::Next take_accepted(const ui::Event& e) override {
    const ui::Next next = WindowManager::take_accepted(e);
    if (e.control == window().id_of("?Staffels"))
      for (int i = 1; i <= 10; ++i) window().hide(window().id_of("?Staffel" + std::to_string(i)), breaks_ != "1");
    return next;
  }

private:
  const std::string& breaks_;
};

Response FormWithBreaks(bool resizable) {
  std::vector<std::string> values(10);
  std::string breaks = "0";
  ui::WindowSpec spec{.caption = "Staffels", .resizable = resizable};
  spec.controls.push_back(ui::check("?Staffels", "Staffels", ui::bind(breaks)));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    spec.controls.push_back(
        ui::row({ui::prompt("Staffel " + n + ":"), ui::entry("?Staffel" + n, ui::bind(values[i]), "@s10")}).hidden());
    spec.controls.back().control.name = "?Staffel" + n;
  }
  spec.controls.push_back(ui::row({ui::button("?OK", "OK"), ui::button("?Annuleren", "Annuleren")}));
  ui::Window w(std::move(spec));
  BreaksForm m(w, breaks);
  m.set_ok_control(w.id_of("?OK"));
  m.set_cancel_control(w.id_of("?Annuleren"));
  return m.run();
}

// Rows that appear at run time make the window grow to show them, and it gives the room back
// when they go; only where the frame's area ends do they scroll.
TEST_F(FrameAreaTest, AWindowGrowsToTheRowsThatAppearAndScrollsOnlyBeyondTheArea) {
  QMainWindow* main = desktop().main_window();
  for (bool resizable : {false, true}) {
    SCOPED_TRACE(resizable ? "resizable" : "fixed size");
    main->resize(900, 700);
    settle();
    auto run = driver_->start("Staffels", [resizable] { return FormWithBreaks(resizable); });
    settle();
    QMdiSubWindow* view = sub_window(desktop(), "Staffels");
    ASSERT_NE(view, nullptr);
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const int closed = view->height();

    run.screen().check("?Staffels", true);
    settle();
    EXPECT_GT(view->height(), closed + 150) << "ten rows more";
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "all of them show";
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "no bar over the last row";
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "no bar over the last row";
    EXPECT_TRUE(desktop().area()->viewport()->rect().contains(view->geometry()));

    run.screen().check("?Staffels", false);
    settle();
    EXPECT_EQ(view->height(), closed) << "the room goes back";

    // A frame too low for them: the window takes the area's height and scrolls.
    main->resize(900, closed + 100);
    settle();
    run.screen().check("?Staffels", true);
    settle();
    EXPECT_TRUE(desktop().area()->viewport()->rect().contains(view->geometry()));
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    if (!resizable) {
      // Room again: the window takes its full size at once, and its bars go with it, not a
      // turn of the event loop later over its last row.
      main->resize(900, 700);
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
      EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    }
    run.screen().press("?Annuleren");
    run.result();
  }
}

// A window whose controls fit keeps the size they need: no scroll bar, as before.
TEST_F(FrameAreaTest, AWindowThatFitsShowsAllItsControlsWithoutScrolling) {
  desktop().main_window()->resize(900, 600);
  settle();
  auto run = driver_->start("Code", [this] {
    ui::fixture::Tables t;
    return ui::fixture::UpdateCode(t, ui::Request::Insert, settings_.get());
  });
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Nieuwe code toevoegen");
  ASSERT_NE(view, nullptr);
  auto* scroll = view->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_GE(view->height(), view->sizeHint().height());
  run.screen().press("?Annuleren");
  run.result();
}

// A small window of its own caption, with no place kept for it.
Response Small(const std::string& caption) {
  ui::WindowSpec spec{.caption = caption, .resizable = true};
  spec.controls = {ui::row({ui::prompt("Een venster zonder vaste plaats"), ui::button("?OK", "OK")})};
  ui::Window w(std::move(spec));
  ui::WindowManager m(w, "Klein");
  m.set_ok_control(w.id_of("?OK"));
  return m.run();
}

// Windows without a place of their own open as a cascade from the area's top left; a place
// that a closed window leaves is taken again by the next.
TEST_F(FrameAreaTest, WindowsWithoutAPlaceCascadeFromTheTopLeft) {
  QMainWindow* main = desktop().main_window();
  main->showNormal();
  main->resize(1200, 900);
  settle();
  std::vector<ui::testing::Run<Response>> runs;
  std::vector<QPoint> at;
  for (const char* caption : {"Eerste", "Tweede", "Derde"}) {
    runs.push_back(driver_->start(caption, [caption] { return Small(caption); }));
    settle();
    QMdiSubWindow* view = sub_window(desktop(), caption);
    ASSERT_NE(view, nullptr);
    at.push_back(view->pos());
  }
  const int step = at[1].x();
  EXPECT_EQ(at[0], QPoint(0, 0));
  EXPECT_GT(step, 10);
  EXPECT_EQ(at[1], QPoint(step, step));
  EXPECT_EQ(at[2], QPoint(2 * step, 2 * step));

  runs[1].screen().press("?OK");
  runs[1].result();
  settle();
  auto fourth = driver_->start("Vierde", [] { return Small("Vierde"); });
  settle();
  ASSERT_NE(sub_window(desktop(), "Vierde"), nullptr);
  EXPECT_EQ(sub_window(desktop(), "Vierde")->pos(), QPoint(step, step));
  for (auto* run : {&runs[0], &runs[2], &fourth}) {
    run->screen().press("?OK");
    run->result();
  }
}

// A list opens with the rows its window declares and all its columns in full, where the frame
// has the room; each column at least as wide as its header.
TEST_F(FrameAreaTest, AListOpensWithItsDeclaredRowsAndAllItsColumns) {
  QMainWindow* main = desktop().main_window();
  main->showNormal();
  main->resize(1400, 1000);
  settle();
  auto run = driver_->start("Lijst", [] {
    std::string code, naam, omschrijving;
    ui::WindowSpec spec{.caption = "Lange lijst", .resizable = true};
    spec.controls = {ui::list("?Lijst",
                              {ui::column("Code", ui::bind(code), 20), ui::column("Naam", ui::bind(naam), 200),
                               ui::column("Laatste mutatie", ui::bind(omschrijving), 24),
                               ui::column("Omschrijving", ui::bind(omschrijving), 240)},
                              16),
                     ui::row({ui::button("?OK", "OK")})};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "LangeLijst");
    m.set_ok_control(w.id_of("?OK"));
    return m.run();
  });
  settle();
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Lange lijst");
  ASSERT_NE(view, nullptr);
  auto* table = view->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->viewport()->height() / table->verticalHeader()->defaultSectionSize(), 16);
  EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << "every column in full";
  int columns = 0;
  for (int c = 0; c < table->columnCount(); ++c) {
    columns += table->columnWidth(c);
    const QString header = table->horizontalHeaderItem(c)->text();
    EXPECT_GE(table->columnWidth(c), table->horizontalHeader()->fontMetrics().horizontalAdvance(header)) << header.toStdString();
  }
  EXPECT_LE(columns, table->viewport()->width());
  EXPECT_EQ(run.screen().snapshot()->find("?Lijst")->list.page_size, 16) << "the page it reads";
  run.screen().press("?OK");
  run.result();
}

// The frame's navigation buttons in Qt: on while the list is the active window, and they
// scroll it.
TEST_F(FrameAreaTest, TheFramesNavigationButtonsScrollTheActiveList) {
  seed({{"A01", "a", 0, 0}, {"A02", "b", 0, 0}, {"A03", "c", 0, 0}, {"A04", "d", 0, 0}});
  auto frame = driver_->start("Hoofdmenu", [] {
    ui::WindowSpec spec{.caption = "Ovrim", .resizable = true, .kind = ui::WindowKind::Frame};
    std::vector<ui::ControlSpec> tools;
    for (const char* n : names) tools.push_back(ui::button(n, {}).icon("Icons\\resultset_next.ico").disabled());
    spec.controls = {ui::toolbar("?TOOLBAR", std::move(tools))};
    ui::Window w(std::move(spec));
    ui::WindowManager m(w, "Hoofdmenu");
    std::array<ui::ControlId, 6> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = w.id_of(names[i]);
    ui::FrameNavigation navigation(m, ids);
    m.run();
  });
  settle();
  QMainWindow* main = desktop().main_window();
  QAction* next = main->findChild<QAction*>("?Volgende");
  QAction* last = main->findChild<QAction*>("?Laatste");
  ASSERT_TRUE(next && last);
  EXPECT_FALSE(next->isEnabled());

  auto list = browse();
  settle();
  driver_->wait_idle(frame.thread());
  settle();
  QMdiSubWindow* view = sub_window(desktop(), "Codes");
  ASSERT_NE(view, nullptr);
  desktop().area()->setActiveSubWindow(view);
  settle();
  EXPECT_TRUE(next->isEnabled());
  auto* table = view->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  const int before = table->currentRow();
  next->trigger();
  settle();
  driver_->wait_idle(list.thread());
  settle();
  EXPECT_EQ(table->currentRow(), before + 1);
  last->trigger();
  settle();
  driver_->wait_idle(list.thread());
  settle();
  ASSERT_GE(table->currentRow(), 0);
  EXPECT_EQ(table->item(table->currentRow(), 1)->text(), "A04");

  list.screen().close();
  list.result();
  driver_->wait_idle(frame.thread());
  settle();
  EXPECT_FALSE(next->isEnabled());
  frame.screen().close();
  frame.result();
}

}  // namespace
}  // namespace rt::qt::fixture
