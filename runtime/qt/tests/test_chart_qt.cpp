// Charts on screen and on paper: drawn offscreen and read back pixel by pixel, the same chart in
// a report band as a PDF rendered back by pdftoppm and read by pdftotext, the context menu, the
// accessibility tree, and a window's chart control through the mirror.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/qt/chart_view.h"
#include "runtime/qt/report_paint.h"
#include "runtime/qt/report_pdf.h"
#include "runtime/qt/tests/desktop_fixture.h"
#include "runtime/report/chart.h"
#include "runtime/report/renderer.h"
#include "runtime/ui/window_manager.h"
#include "tests/temp_folder.h"

namespace rt::qt {
namespace {

constexpr report::Colour red = 0x0000FF, blue = 0xFF0000;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p)) out.append(buffer.data(), n);
    pclose(p);
  }
  return out;
}

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

QColor colour(report::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ui::Chart sales(ui::ChartType type) {
  ui::Chart c;
  c.type = type;
  c.types = {ui::ChartType::Columns, ui::ChartType::StackedColumns, ui::ChartType::Bars, ui::ChartType::StackedBars};
  c.title = "Omzet";
  c.y_title = "Bedrag";
  const std::size_t a = c.add_series("Dit jaar", red), b = c.add_series("Vorig jaar", blue);
  for (const char* m : {"jan", "feb", "mrt"}) c.add_cluster(m);
  c.set(a, 0, 1000);
  c.set(a, 1, 500);
  c.set(a, 2, -500);
  c.set(b, 0, 250);
  c.set(b, 1, 750);
  return c;
}

// The filled boxes of a colour as a page at 96 dots per inch lays them out, in pixels.
std::vector<QRectF> boxes_in_pixels(const report::Page& page, report::Colour fill) {
  std::vector<QRectF> out;
  for (const report::Item& item : page.items)
    if (const auto* b = std::get_if<report::BoxItem>(&item); b && b->fill == fill)
      out.emplace_back(b->box.x * 0.096, b->box.y * 0.096, b->box.width * 0.096, b->box.height * 0.096);
  return out;
}

class ChartQtTest : public fixture::DesktopTest {
protected:
  void SetUp() override {
    DesktopTest::SetUp();
    folder_ = ovtest::make_temp_folder("ovrim-qt-chart");
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    DesktopTest::TearDown();
  }
  std::filesystem::path folder_;
};

TEST_F(ChartQtTest, TheChartIsDrawnWhereItsLayoutPutsEveryBarMarkerSwatchAndSlice) {
  ChartView view;
  view.set_chart(sales(ui::ChartType::Columns));
  const QSize size(600, 400);
  const QImage image = view.picture(size);
  const report::Page page = view.page(6250, 4167, 0);  // 600 by 400 pixels at 96 dots per inch
  const std::vector<QRectF> mine = boxes_in_pixels(page, red), theirs = boxes_in_pixels(page, blue);
  ASSERT_EQ(mine.size(), 4u);    // three columns and the legend's swatch, drawn last
  ASSERT_EQ(theirs.size(), 3u);  // a value of 0 draws no column
  for (const auto& [boxes, fill] : {std::pair{mine, red}, std::pair{theirs, blue}})
    for (const QRectF& r : boxes) EXPECT_EQ(image.pixelColor(r.center().toPoint()), colour(fill)) << r.x() << "," << r.y();
  // The column of 1000 is as high as its layout says, within a pixel: the rows of its colour
  // down its middle.
  const QRectF tall = mine[0];
  int rows = 0;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixelColor(static_cast<int>(tall.center().x()), y) == colour(red)) ++rows;
  EXPECT_NEAR(rows, tall.height(), 1.0);
  // The negative column hangs below the others' feet.
  EXPECT_GT(mine[2].center().y(), mine[0].bottom());
  EXPECT_NEAR(mine[2].top(), mine[0].bottom(), 1.0);
  // Between the clusters the ground is white.
  EXPECT_EQ(image.pixelColor(static_cast<int>(theirs[0].right() + 3), static_cast<int>(mine[1].bottom() - 2)), QColor(Qt::white));

  // A line's markers and a pie's first slice.
  ui::Chart line = sales(ui::ChartType::Line);
  view.set_chart(line);
  const QImage line_image = view.picture(size);
  for (const report::Item& item : view.page(6250, 4167, 0).items)
    if (const auto* p = std::get_if<report::PolygonItem>(&item); p && p->fill == blue) {
      long x = 0, y = 0;
      for (const report::Point& corner : p->points) x += corner.x, y += corner.y;
      const QPoint centre(static_cast<int>(x * 0.096 / p->points.size()), static_cast<int>(y * 0.096 / p->points.size()));
      EXPECT_EQ(line_image.pixelColor(centre), colour(blue));
    }
  ui::Chart pie = sales(ui::ChartType::Pie);
  pie.legend = ui::LegendPlace::None;
  pie.show_title = false;
  view.set_chart(pie);
  const QImage pie_image = view.picture(QSize(400, 400));
  // 1000 of 1500: the first slice runs from twelve to eight o'clock; half way down its right
  // side, at three o'clock, it is the first colour; at nine o'clock the second.
  EXPECT_EQ(pie_image.pixelColor(300, 200), colour(report::chart_palette(0)));
  EXPECT_EQ(pie_image.pixelColor(100, 200), colour(report::chart_palette(1)));
}

TEST_F(ChartQtTest, InAReportBandTheChartPrintsToPdfInItsColoursWithItsTexts) {
  auto chart = std::make_shared<ui::Chart>(sales(ui::ChartType::Columns));
  report::Report r;
  r.font = report::Font{.family = "Arial", .size = 8};
  const report::Rect place{0, 0, 6000, 4000};
  r.bands.push_back(report::band("GRAFIEK", 4100, {report::chart(chart, place)}));
  const std::filesystem::path file = folder_ / "grafiek.pdf";
  PdfSink sink(file, {.title = "Grafiek"});
  ASSERT_TRUE(sink.ready());
  QtTextMetrics metrics;
  report::Renderer renderer(r, sink, metrics);
  renderer.row();
  renderer.finish();
  ASSERT_TRUE(sink.finish()) << sink.error();

  // The same layout as the band's, to find the columns on the rendered page.
  const std::vector<report::Item> laid = report::chart_items(*chart, place, metrics, report::chart_fonts("Arial"));
  EXPECT_EQ(run("pdftoppm -r 72 -png " + quoted(file) + " " + quoted(folder_ / "grafiek") + " 2>&1"), "");
  QImage drawn(QString::fromStdString((folder_ / "grafiek-1.png").string()));
  ASSERT_FALSE(drawn.isNull());
  const int margin = report::mm(10);
  int checked = 0;
  for (const report::Item& item : laid)
    if (const auto* b = std::get_if<report::BoxItem>(&item); b && (b->fill == red || b->fill == blue)) {
      const int x = (margin + b->box.x + b->box.width / 2) * 72 / 1000, y = (margin + b->box.y + b->box.height / 2) * 72 / 1000;
      EXPECT_EQ(drawn.pixelColor(x, y), colour(b->fill)) << b->box.x << "," << b->box.y;
      ++checked;
    }
  EXPECT_EQ(checked, 7);
  const std::string text = run("pdftotext -raw " + quoted(file) + " - 2>&1");
  for (const char* t : {"Omzet", "Bedrag", "jan", "feb", "mrt", "Dit jaar", "Vorig jaar", "1.000", "-500"})
    EXPECT_NE(text.find(t), std::string::npos) << t << " in\n" << text;
}

QAction* action(QMenu* menu, const QString& path) {
  QMenu* in = menu;
  const QStringList parts = path.split('/');
  for (int i = 0; i < parts.size(); ++i) {
    QAction* found = nullptr;
    for (QAction* a : in->actions())
      if (a->text() == parts[i]) found = a;
    if (!found) return nullptr;
    if (i + 1 == parts.size()) return found;
    in = found->menu();
    if (!in) return nullptr;
  }
  return nullptr;
}

TEST_F(ChartQtTest, TheContextMenuShowsTheChartOtherwiseAndKeepsThatOverNewFigures) {
  ChartView view;
  view.resize(500, 300);
  view.show();
  ui::Chart chart = sales(ui::ChartType::Columns);
  chart.types = {ui::ChartType::Columns, ui::ChartType::Bars};
  view.set_chart(chart);
  std::unique_ptr<QMenu> menu(view.make_menu(nullptr));
  // Only the types the window allows.
  ASSERT_NE(action(menu.get(), "Soort grafiek/Staven"), nullptr);
  EXPECT_EQ(action(menu.get(), "Soort grafiek/Taart"), nullptr);
  EXPECT_TRUE(action(menu.get(), "Soort grafiek/Kolommen")->isChecked());
  for (const char* item : {"Titel tonen", "Zoom/500%", "Zoom/25%", "Legenda/Links", "Legenda/Kader om de legenda",
                           "Rasterlijnen/Geen", "Asnamen tonen", "Afdrukken...", "Passend afdrukken...",
                           "Opslaan als afbeelding (PNG)...", "Opslaan als PDF..."})
    EXPECT_NE(action(menu.get(), item), nullptr) << item;

  action(menu.get(), "Soort grafiek/Staven")->trigger();
  action(menu.get(), "Legenda/Geen")->trigger();
  action(menu.get(), "Titel tonen")->trigger();
  EXPECT_EQ(view.shown().type, ui::ChartType::Bars);
  EXPECT_EQ(view.shown().legend, ui::LegendPlace::None);
  EXPECT_FALSE(view.shown().show_title);
  // New figures from the window keep the user's choices.
  chart.set(0, 0, 2000);
  view.set_chart(chart);
  EXPECT_EQ(view.shown().type, ui::ChartType::Bars);
  EXPECT_EQ(view.shown().value(0, 0), 2000);
  // A fresh menu shows the choices made; the title turns back on.
  menu.reset(view.make_menu(nullptr));
  EXPECT_TRUE(action(menu.get(), "Soort grafiek/Staven")->isChecked());
  EXPECT_FALSE(action(menu.get(), "Titel tonen")->isChecked());
  action(menu.get(), "Titel tonen")->trigger();
  EXPECT_TRUE(view.shown().show_title);

  // Zoom: twice as large and scrolled, back at 100 % as large as the view.
  action(menu.get(), "Zoom/200%")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(view.widget()->width(), view.viewport()->width() * 2);
  action(menu.get(), "Zoom/100%")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(view.widget()->width(), view.viewport()->width());

  // Saved as a picture and as a PDF, both readable; an unwritable place told in Dutch.
  EXPECT_EQ(view.save_png(folder_ / "grafiek.png"), "");
  EXPECT_FALSE(QImage(QString::fromStdString((folder_ / "grafiek.png").string())).isNull());
  EXPECT_EQ(view.save_pdf(folder_ / "grafiek.pdf"), "");
  const std::string saved = run("pdftotext -raw " + quoted(folder_ / "grafiek.pdf") + " - 2>&1");
  EXPECT_NE(saved.find("Omzet"), std::string::npos) << saved;  // the legend was switched off
  EXPECT_NE(view.save_png(folder_ / "geen" / "map" / "grafiek.png").find("kon niet worden opgeslagen"), std::string::npos);
}

// A window that shows a chart and fills it anew on a button, as the dashboards do.
class ChartWindow final : public ui::WindowManager {
public:
  using ui::WindowManager::WindowManager;
  ui::Next take_accepted(const ui::Event& e) override {
    if (e.control != window().id_of("?Vernieuw")) return ui::WindowManager::take_accepted(e);
    ui::Chart& chart = window().change(window().id_of("?Grafiek")).chart;
    chart.clear_data();
    const std::size_t s = chart.add_series("Omzet", red);
    chart.add_cluster("1", "week 1");
    chart.add_cluster("2", "week 2");
    chart.set(s, 0, 12.5);
    chart.set(s, 1, 40);
    return ui::Next::Handled;
  }
};

TEST_F(ChartQtTest, AWindowsChartControlShowsItsFiguresAndGivesThemToTheAccessibilityTree) {
  auto job = driver_->start("Grafiek", [] {
    ui::Chart dress;
    dress.title = "Verkoop";
    ui::WindowSpec spec{.caption = "Grafiek"};
    spec.controls = {ui::chart("?Grafiek", dress).width(300).lines(12),
                     ui::row({ui::button("?Vernieuw", "Vernieuwen"), ui::button("?Sluiten", "Sluiten")})};
    ui::Window w(std::move(spec));
    w.change(w.id_of("?Grafiek")).chart = sales(ui::ChartType::Columns);
    ChartWindow m(w, "Grafiek");
    m.set_cancel_control(w.id_of("?Sluiten"));
    m.run();
  });
  settle();
  QMdiSubWindow* sub = fixture::sub_window(desktop(), "Grafiek");
  ASSERT_NE(sub, nullptr);
  auto* view = sub->findChild<ChartView*>("?Grafiek");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->shown().series.size(), 2u);
  EXPECT_TRUE(desktop().save_screenshot(job.screen().ref().id(), "qt_chart_window.png"));

  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->role(), QAccessible::Chart);
  EXPECT_EQ(tree->text(QAccessible::Name), "Omzet");
  ASSERT_EQ(tree->childCount(), 2);
  EXPECT_EQ(tree->child(0)->text(QAccessible::Name), "Dit jaar");
  EXPECT_EQ(tree->child(0)->text(QAccessible::Description), "jan: 1.000; feb: 500; mrt: -500");
  EXPECT_EQ(tree->child(1)->text(QAccessible::Description), "jan: 250; feb: 750; mrt: 0");
  EXPECT_EQ(tree->indexOfChild(tree->child(1)), 1);

  // The headless side reads the same figures; a refill reaches the screen.
  EXPECT_EQ(job.screen().control("?Grafiek").chart.series.size(), 2u);
  job.screen().press("?Vernieuw");
  settle();
  ASSERT_EQ(view->shown().series.size(), 1u);
  ASSERT_EQ(tree->childCount(), 1);
  EXPECT_EQ(tree->child(0)->text(QAccessible::Description), "week 1: 12,5; week 2: 40");
  job.screen().press("?Sluiten");
  job.result();
}

}  // namespace
}  // namespace rt::qt
